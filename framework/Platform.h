// What the framework needs from the system beneath it: one implementation for
// Windows, one scripted for the native tests.
#pragma once

#include "framework/Framework.h"

#include <stdarg.h>

namespace fw::platform {

void ModuleLoaded(void* module); // remembers the module and the loading thread
// The module's path, wide, as GetModuleFileNameW gives it: its length, `size`
// when it was cut to fit, 0 on failure.
size_t ModuleFileName(char16_t* path, size_t size);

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

// The system's ANSI code page (GetACP).
UINT CodePage();

// WideCharToMultiByte, with its documented rules: `units` UTF-16 units in,
// the bytes written out (no NUL added), or 0 with the system's error code.
int WideToMultiByte(UINT codePage, DWORD flags, const char16_t* text, int units, char* out,
                    int size, BOOL* usedDefault, DWORD& error);

// GetShortPathNameW: the short form of an existing path and its length (the
// path as it is where it has none), the size it needs when it does not fit
// `size`, 0 when the path does not exist.
size_t ShortPathName(const char16_t* path, char16_t* out, size_t size);

} // namespace fw::platform
