// What a DLL built on the framework tells the program that loads it about its
// start-up and tear-down, through two functions that program exports
// (StartupTest.cpp): each step, and the stack guard the step sees.
#pragma once

#include "hostapi/Boundary.h"

#include <windows.h>

#include <stdint.h>

extern "C" uintptr_t __stack_chk_guard;

namespace startup {

using TellFn = void (*)(const char* step, const char* object, uint32_t guard);
using AcceptsFn = int (*)();

inline void Tell(const char* step, const char* object) {
    const auto tell = ExportAs<TellFn>(GetProcAddress(GetModuleHandleW(nullptr), "StartupTell"));
    if (tell)
        tell(step, object, static_cast<uint32_t>(__stack_chk_guard));
}

// Whether the application's start-up is to succeed; without the program's
// answer it refuses.
inline bool Accepts() {
    const auto accepts =
        ExportAs<AcceptsFn>(GetProcAddress(GetModuleHandleW(nullptr), "StartupAccepts"));
    return accepts && accepts() != 0;
}

// A static object that tells when it is built and when it is destroyed.
class Tracked {
  public:
    explicit Tracked(const char* name) : m_name(name) { Tell("build", m_name); }
    ~Tracked() { Tell("destroy", m_name); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

  private:
    const char* m_name;
};

} // namespace startup
