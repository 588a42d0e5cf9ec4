// The canary that -fstack-protector-strong checks, and its seeding at attach.
#pragma once

namespace fw {

// Mixes per-process values into the guard: all it has where no loader seeded
// it through the load config, more where one did. Call it first at attach,
// before any constructor, from a frame that holds no canary: a live frame that
// holds one would fail on return. The entry point's frame (Startup.cpp) holds none.
void SeedStackGuard();

} // namespace fw
