// Wide texts and paths, for the host program and the Wine tests alike: paths
// stay UTF-16 until they are shown.
#pragma once

#include <windows.h>

#include <string>

namespace quarnhost {

// A UTF-16 text in a code page (CP_UTF8, CP_ACP, ...); empty for null.
std::string InCodePage(UINT codePage, const wchar_t* text);
std::string Utf8(const wchar_t* text);
// A module's whole path, however long; null for the program itself.
std::wstring ModulePathOf(HMODULE module);

} // namespace quarnhost
