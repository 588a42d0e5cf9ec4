// How the stand-in host writes down what the plug-in asked of it: one line per
// call, the same on every run, so two runs can be diffed.
#pragma once

#include "hostapi/HostTypes.h"

#include <cstdint>
#include <string>

namespace standin {

struct Call {
    std::string function;
    std::string args; // as printed
    std::string result;
    HostHandle id = HostHandle::None;
};

// "function(args) = result", and the ID handle when it is not the plug-in's.
std::string Line(const Call& call, HostHandle pluginId);

// A C string as a literal: quoted, with \r, \n, \\ and \" escaped; "null" for none.
std::string Quote(const char* text);
std::string Num(std::uint64_t value);
inline std::string Num(HostHandle value) {
    return Num(Number(value));
}
inline std::string Num(HostTypeID value) {
    return Num(Number(value));
}
inline std::string Num(HostMapType value) {
    return Num(Number(value));
}
inline std::string Num(HostMapFlag value) {
    return Num(Number(value));
}
std::string Bool(bool value);

} // namespace standin
