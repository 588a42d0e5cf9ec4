// The host's typed numbers as tests write and print them.
#pragma once

#include "hostapi/HostTypes.h"

#include <ostream>

// Test literals such as 5_h become handles; the cast keeps the low 32 bits, so 0x100000001_h
// equals 1_h.
constexpr HostHandle operator""_h(unsigned long long value) {
    return HostHandle{static_cast<uint32_t>(value)};
}

// GoogleTest picks up these operators, so a failed comparison prints the plain number instead of
// raw bytes.
inline std::ostream& operator<<(std::ostream& out, HostHandle value) {
    return out << Number(value);
}
inline std::ostream& operator<<(std::ostream& out, HostTypeID value) {
    return out << Number(value);
}
inline std::ostream& operator<<(std::ostream& out, HostMapType value) {
    return out << Number(value);
}
inline std::ostream& operator<<(std::ostream& out, HostMapFlag value) {
    return out << Number(value);
}
