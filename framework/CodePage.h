// Text from the system's UTF-16 into the code page the host's 8-bit functions
// take, and the dialog's paths made fit for them.
#pragma once

#include "framework/CFileDialog.h"

#include <stddef.h>

namespace fw {

enum class Conversion {
    Exact,       // every character has its own form in the code page
    NoExactForm, // a character it has no form for, or only a look-alike
    NoRoom,      // the text does not fit `out`
    Refused,     // the system refused the request itself; see `error`
};

// UTF-8 takes up to three bytes a UTF-16 unit (four for a pair), a double-byte
// code page two: the bytes any text of `units` units may need, with the NUL.
constexpr size_t WorstCaseBytes(size_t units) {
    return 3 * units + 1;
}

// The longest path the host is ever handed, in bytes of the system code page:
// MAX_PATH less its NUL. The host is an ANSI program that keeps a path in a
// char[MAX_PATH] buffer, and its ANSI file calls fail past that on Windows
// anyway: a longer text could overflow a buffer inside the host's process.
// The dialog's choice, the names derived from it and every other path the
// plug-in passes on are held to it.
constexpr size_t kLongestHostPath = 259;
bool FitsHost(const char* path);

size_t Length(const char16_t* text);
bool IsSeparator(char16_t c);

// `units` units of `text` into `out`, NUL-ended.
Conversion ToCodePage(const char16_t* text, size_t units, char* out, size_t size, DWORD& error);

// A path the dialog gave, in the code page, when it can name the same file:
// folders the code page cannot hold are reached by their short names. Chosen
// when `out` holds the path; else why not, with the system's code in `error`.
DialogFailure PathToCodePage(const char16_t* path, char* out, size_t size, DWORD& error);

} // namespace fw
