// The caption of every box: the module's file title, as the module is loaded.
#pragma once

#include "framework/CodePage.h"

#include <stddef.h>

namespace fw {

// Room for one box's caption: a file title of up to 260 UTF-16 units in any
// code page.
constexpr size_t kCaptionBytes = WorstCaseBytes(kPathBufferChars);

// The module's file name without folder and extension, in the code page, cut
// between characters to fit `size`; the module's built name when there is no
// such title or the code page has no exact form for it.
void ModuleTitle(const char16_t* modulePath, char* title, size_t size);

// The caption a box carries: the application's name where it was built with
// one, else the module's file title, worked out into the box's own buffer.
const char* AppTitle(char (&caption)[kCaptionBytes]);

} // namespace fw
