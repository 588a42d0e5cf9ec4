// The module's heap: the framework allocates nothing through the C++ library.
#pragma once

#include <stddef.h>

namespace fw {

// Null when memory runs out.
void* Allocate(size_t bytes);
void Free(void* block);

} // namespace fw
