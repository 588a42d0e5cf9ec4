// The caption of every box: the module's file title, as the module is loaded.
#pragma once

#include <stddef.h>

namespace fw {

// The module's file name without folder and extension, in the code page, cut
// between characters to fit `size`; the module's built name when there is no
// such title or the code page has no exact form for it.
void ModuleTitle(const char16_t* modulePath, char* title, size_t size);

// The caption every box carries.
const char* AppTitle();

} // namespace fw
