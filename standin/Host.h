// A stand-in for Quarn: serves its plug-in functions by name, keeps variables,
// the project's maps and file formats, records every call, and can leave out
// or fail any function. Tests drive the plug-in through it; the Windows host
// program is this same library plus a window.
#pragma once

#include "hostapi/HostTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace standin {

// The names the host offers, in its own order.
extern const std::vector<std::string>& HostFunctionNames();

struct Map {
    std::string name; // the project's name for it: "HF", "TX"
    std::uint32_t mapType = 0;
    std::set<std::uint32_t> flags;
    int width = 0;
    int height = 0;
    std::vector<float> heights;       // heightfield: width * height altitudes
    std::vector<std::uint8_t> colour; // texture map: width * height RGB triples
};

struct Variable {
    HostTypeID type = 0;
    std::string name; // empty for temporaries
    bool temporary = false;
    std::vector<std::uint8_t> value;
    std::string text;
};

struct Call {
    std::string function;
    std::string args; // as printed
    std::string result;
    HostHandle id = 0;
};

struct Registration {
    std::string function;
    HostTypeID resultType;
    std::uint32_t value;
};

struct MenuItem {
    std::string function;
    std::string caption;
};

struct Save {
    std::string map;
    std::string path;
    HostHandle format;
    std::uint32_t first, second;
    bool ok;
};

class Host {
  public:
    static constexpr HostHandle kPluginId = 0x7E51;

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* Active(); // the host the plug-in's calls reach

    HostLookupFn Lookup() const;
    HostHandle PluginId() const { return kPluginId; }

    // Set-up.
    void Without(const std::string& function) { absent_.insert(function); }
    void Fail(const std::string& function) { FailFrom(function, 1); }
    // Fails every call of the function from the nth on (from 1).
    void FailFrom(const std::string& function, int nth) { failingFrom_[function] = nth; }
    // Fails only the nth call of the function (from 1), so a later call can
    // fail after an earlier one succeeded: the second of two saves, say.
    void FailCall(const std::string& function, int nth) { failingCalls_[function].insert(nth); }
    HostHandle SetMap(Map map);
    void RemoveMap(const std::string& name);
    Map* FindMap(const std::string& name);
    HostHandle AddFormat(const std::string& ext);
    HostHandle NewVariable(HostTypeID type, const std::string& name);

    // Observations.
    std::vector<std::string> lookups;
    std::vector<Call> calls;
    std::vector<Registration> registrations;
    std::vector<MenuItem> menu;
    std::vector<std::string> reports;
    std::vector<Save> saves;
    std::set<HostHandle> temporariesCreated;
    std::set<HostHandle> deleteRequests;
    int wrongIdCalls = 0;
    const Variable* FindVariable(HostHandle handle) const;
    std::size_t LiveTemporaries() const;
    std::vector<std::string> CallNames() const;
    void ClearRecords();

    // Hooks.
    std::function<void(const std::string& line)> onLog; // one line per call
    std::function<void(const std::string& message)> onReport;
    // Writes a map to a file; the default writes a real bitmap.
    std::function<bool(const Map& map, const std::string& path)> writer;

    static std::string Line(const Call& call);

    // The host functions' bodies, reached through the static entry points.
    struct Impl;

  private:
    friend struct Impl;
    bool Offers(const std::string& function) const;
    bool Failing(const std::string& function); // counts the call
    void Record(HostHandle id, const char* function, std::string args, std::string result);
    Variable* Var(HostHandle handle);
    Map* MapByHandle(HostHandle handle);

    std::set<std::string> absent_;
    std::map<std::string, int> failingFrom_;
    std::map<std::string, std::set<int>> failingCalls_;
    std::map<std::string, int> callCounts_;
    std::map<HostHandle, Variable> vars_;
    std::map<HostHandle, Map> maps_;            // by handle
    std::map<std::string, HostHandle> formats_; // by extension
    HostHandle next_ = 0x1000;
    Host* previous_;
};

// A terrain to work on without set-up: fBm noise and a texture coloured from it.
Map GeneratedHeightfield(int size, unsigned seed);
Map TextureFor(const Map& heightfield);
// An image file (any format stb can read) as a heightfield from its luminance.
bool LoadHeightfield(const std::string& path, Map& out, std::string& error);

// Writes the map as a Windows bitmap: the heightfield grey, scaled from its
// range; the texture as RGB.
bool WriteBitmap(const Map& map, const std::string& path);

std::string Quote(const char* text);

} // namespace standin
