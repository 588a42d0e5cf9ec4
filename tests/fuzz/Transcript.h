// What the plug-in did, in the order it did it: every lookup, host call, box
// and dialog. The host in between writes it; the model reads it.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

struct Event {
    enum class Kind { Lookup, Call, Box, Dialog } kind = Kind::Call;
    std::string name; // the host function called or looked up
    HostHandle id = HostHandle::None;
    int via = -1;                           // a lookup: which of the callbacks
    HostHandle handle = HostHandle::None;   // the variable or map it is about
    std::uint32_t n1 = 0, n2 = 0, n3 = 0;   // its other numbers, in order
    std::optional<std::string> text, text2; // its texts, in order
    std::uint32_t answer = 0;               // what the plug-in was given back
    std::optional<std::string> answerText;  // str.GetText's answer
    std::string caption;                    // a box's
    UINT flags = 0;                         // a box's or a dialog's
    bool openForm = false;                  // a dialog's
    std::string defaultExt, initialName, filter;
    unsigned structSize = 0, bufferChars = 0;
};

using Transcript = std::vector<Event>;

} // namespace fuzz
