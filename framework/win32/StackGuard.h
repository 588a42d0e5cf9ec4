// The canary that -fstack-protector-strong checks, and its seeding where no
// loader seeded it.
#pragma once

namespace fw {

// Gives the guard a per-process value unless the loader did, through the load
// config. Call it first at attach, from a frame that holds no canary: every
// frame below it that holds one would fail on return.
void SeedStackGuard();

} // namespace fw
