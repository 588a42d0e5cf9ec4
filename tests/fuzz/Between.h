// The host in between: stands between the plug-in and the stand-in host,
// records every lookup and call into the transcript with exactly the types
// the plug-in calls them by, and answers mostly as the host does, sometimes
// as the input says.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostFunctions.h"
#include "standin/Host.h"
#include "tests/fuzz/Transcript.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// Each host call's questions to the host have their slots, by function and by
// how often that function was asked in the call.
constexpr std::size_t kAnswerSlots = 40;

// Where the answers come from, one decision each.
class Answers {
  public:
    virtual ~Answers() = default;
    // The answer in call `op`'s slot: 0 the host's own, others which other.
    virtual std::uint8_t Pick(int op, std::size_t slot) = 0;
    virtual std::uint32_t Number(int op, std::size_t slot) = 0; // when any number at all
    // The text of call `op`'s nth str.GetText, as an ANSI host hands it.
    virtual std::optional<std::string> Text(int op, std::size_t nth) = 0;
};

class Between {
  public:
    Between(standin::Host& host, Answers& answers);
    ~Between();
    Between(const Between&) = delete;
    Between& operator=(const Between&) = delete;

    // The host functions the plug-in calls, which it stands between.
    static const std::vector<std::string>& CalledNames();
    // Two callbacks, so that an init can hand over another than the last; -1: none.
    static HostLookupFn Callback(int via);

    Transcript& Events() { return events_; }
    void StartCall(int op); // the host's call `op` begins
    // What the lookup refuses from now on.
    void Refuse(std::set<std::string> names) { refusing_ = std::move(names); }
    // A handle a confused host might hand back.
    void Know(HostHandle handle) { known_.push_back(handle); }

    void Box(const std::string& caption, const std::string& text, UINT flags);
    void Dialog(const fw::FileDialogRequest& request);

    // A host function the plug-in called that it has no need of.
    std::optional<std::string> Unwired() const;

    // For the entries.
    static Between& Active();
    Event& Begin(const char* name, HostHandle id);
    void* Real(std::size_t fn) const { return real_[fn]; }
    void* Bind(int via, HostHandle id, const char* name);
    std::uint8_t Pick();
    std::uint32_t AnyNumber();
    HostHandle AnswerHandle(HostHandle real);
    HostBool AnswerBool(HostBool real);
    const char* AnswerText(const char* real);

  private:
    standin::Host& host_;
    Answers& answers_;
    void* real_[kHostFunctionCount] = {};
    Transcript events_;
    std::set<std::string> refusing_;
    std::vector<HostHandle> known_;
    std::string text_; // the last text answered, alive as the plug-in reads it
    static constexpr std::size_t kNoSlot = ~std::size_t{0};
    int op_ = 0;
    std::size_t asked_[16] = {}; // how often each function was asked in this call
    std::size_t slot_ = kNoSlot, nth_ = 0;
};

} // namespace fuzz
