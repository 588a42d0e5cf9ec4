// A model of the plug-in, written from what the host and the user are
// promised, not from the plug-in: it walks a transcript call by call and
// aborts with a line `broken promise: ...` that names the promise and the step
// where it broke. It knows the world only through World, so it can judge a
// transcript from any road that records one.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostTypes.h"
#include "tests/fuzz/Transcript.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace fuzz {

[[noreturn]] void Broken(const std::string& promise, const std::string& detail = "");
void Expect(bool kept, const std::string& promise, const std::string& detail = "");

// What the platform is and gave: the model asks it, never the plug-in.
struct World {
    UINT codePage = 1252;
    std::u16string modulePath; // as the loader names the module
    // The text as the system code page writes it when it has an exact form
    // for every character; none when it has not.
    std::function<std::optional<std::string>(const std::u16string&)> written;
    // The short form the platform gives for a folder (GetShortPathNameW: the
    // long form where it has no short name); none when it gives none.
    std::function<std::optional<std::u16string>(const std::u16string&)> shortPath;
};

// How the save dialog ended, as the user made it end.
struct DialogEnd {
    bool chosen = false;
    std::u16string typed; // the name as typed, when chosen
    DWORD error = 0;      // else the common dialog's error, 0 for a dismissal
};

class Model {
  public:
    explicit Model(World world) : world_(std::move(world)) {}
    World& Platform() { return world_; } // what it gives may change between calls

    // Each judges the events from `from` to the end, which the call made;
    // `ranOut` when an allocation was refused during it.
    // An init through callback `via` (-1: none) with `id`, the lookup refusing
    // `refusing`: whether it must return true.
    bool Init(const Transcript& events, std::size_t from, bool ranOut, int via, HostHandle id,
              const std::set<std::string>& refusing);
    void About(const Transcript& events, std::size_t from, bool ranOut);
    // The export with result variable `result`: whether it must return true.
    bool Export(const Transcript& events, std::size_t from, bool ranOut, HostHandle result,
                const DialogEnd& dialog);

    // The host functions as the plug-in has them bound: after no init, none.
    struct Table {
        bool bound = false;
        HostHandle id = HostHandle::None;
        int via = -1;
        std::set<std::string> refused;

        bool Offers(const std::string& name) const { return bound && refused.count(name) == 0; }
    };

    class Road; // walks one call's events

  private:
    bool CaptionKept(const std::string& caption, bool outOfMemory);
    bool InitWalk(Road& road, int via, HostHandle id, const std::set<std::string>& refusing);
    bool Walk(Road& road, HostHandle result, const DialogEnd& answer);

    World world_;
    Table table_;
    bool titleKnown_ = false; // the module's title as the code page writes it
    std::optional<std::string> title_;
};

} // namespace fuzz
