// What the framework needs from the system beneath it: one implementation for
// Windows, one scripted for the native tests.
#pragma once

#include "framework/Framework.h"

#include <stdarg.h>

namespace fw::platform {

void ModuleLoaded(void* module); // remembers the module and the loading thread
void ModuleFileName(char* path, size_t size);

void* Allocate(size_t bytes);
void Free(void* block);

// The length `format` gives, without the closing NUL, or -1.
int FormatLength(const char* format, va_list args);
void FormatInto(char* out, size_t size, const char* format, va_list args);

int ShowMessageBox(const char* caption, const char* text, UINT flags);

// True with the name exactly as typed; false with the common dialog's error
// code, 0 when the user dismissed it.
bool ShowFileDialog(const FileDialogRequest& request, char16_t (&path)[kPathBufferChars],
                    DWORD& error);

// The text in the system code page, only when every character has an exact
// form there: no look-alike substitutes, no default character.
bool ToCodePage(const char16_t* text, char* out, size_t size);

} // namespace fw::platform
