// Swaps one imported function of a loaded module for a recorder of ours, so a
// host or a test sees exactly what the module asked Windows for.
#pragma once

#include <windows.h>

#include <cstdint>

namespace standin {

// Writes `value` into the import slot at `slotRva`, the page's protection put
// back after; what the slot held goes to `original` when given.
bool WriteImportSlot(HMODULE module, std::uint32_t slotRva, void* value, void** original = nullptr);

// Returns the function that was imported, or null when the module does not
// import `function` from `dll`.
void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement);

} // namespace standin
