// How the module mixes a process's values into its stack guard: apart from
// Windows, so that it is the same code wherever it is tested.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace fw {

// Each value is mixed in by steps that are each one-to-one in the old guard:
// a rotation, a multiplication by an odd constant, an addition. So the guard
// never holds less than the loader gave it, even where the loader seeded it
// by XOR from these same values, which an XOR would cancel.
template <size_t N> constexpr uint32_t MixIntoGuard(uint32_t guard, const uint32_t (&values)[N]) {
    for (uint32_t value : values)
        guard = ((guard << 7) | (guard >> 25)) * 0x9E3779B1u + value;
    return guard;
}

} // namespace fw
