/*
 * Forwards to the platform's heap, dropping a null block before freeing.
 */
#include "framework/Heap.h"

#include "framework/Platform.h"

namespace fw {

void* Allocate(size_t bytes) {
    return platform::Allocate(bytes);
}

void Free(void* block) {
    if (block)
        platform::Free(block);
}

} // namespace fw
