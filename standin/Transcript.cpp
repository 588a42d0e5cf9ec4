/*
 * Formats calls and values as transcript text. Line joins the parts of a call that the caller has
 * already printed with Quote, Num and Bool, and adds the optional result and the note about a
 * foreign handle.
 */
#include "standin/Transcript.h"

namespace standin {

std::string Line(const Call& call, HostHandle pluginId) {
    std::string line = call.function + "(" + call.args + ")";
    if (!call.result.empty())
        line += " = " + call.result;
    if (call.id != pluginId)
        line += " [wrong ID handle " + Num(call.id) + "]";
    return line;
}

// Escaping line breaks keeps a text with several lines on one transcript line; escaping quotes and
// backslashes keeps it unambiguous. Other bytes pass through unchanged.
std::string Quote(const char* text) {
    if (!text)
        return "null";
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            out.push_back(*c);
        }
    }
    return out + "\"";
}

std::string Num(std::uint64_t value) {
    return std::to_string(value);
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

} // namespace standin
