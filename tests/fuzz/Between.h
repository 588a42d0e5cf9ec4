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

// Where the answers come from, one decision each.
class Answers {
  public:
    virtual ~Answers() = default;
    virtual std::uint8_t Pick() = 0;                  // the host's own answer, or which other
    virtual std::uint32_t Number() = 0;               // any number at all
    virtual std::size_t Index(std::size_t count) = 0; // one of `count`
    virtual bool Flip() = 0;
    virtual std::string BaseText() = 0; // the base name's bytes as an ANSI host hands them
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
    HostHandle AnswerHandle(HostHandle real);
    HostBool AnswerBool(HostBool real);
    const char* AnswerText(const char* real);
    Answers& In() { return answers_; }

  private:
    standin::Host& host_;
    Answers& answers_;
    void* real_[kHostFunctionCount] = {};
    Transcript events_;
    std::set<std::string> refusing_;
    std::vector<HostHandle> known_;
    std::string text_; // the last text answered, alive as the plug-in reads it
};

} // namespace fuzz
