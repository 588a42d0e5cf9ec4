// Stepping through 8-bit text character by character, as Windows' CharNextA
// does: in a double-byte code page a second byte can be 0x5C, a "\" to
// anything that reads byte by byte.
#pragma once

namespace standin {

// The character after the one at `at` in the code page; `at` itself at the end.
const char* NextChar(unsigned codePage, const char* at);

} // namespace standin
