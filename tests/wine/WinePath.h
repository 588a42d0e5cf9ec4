// CTest hands over Unix paths. The test programs take them from their wide
// command line (wmain): the 8-bit argv holds only what the code page can, so a
// checkout under /tmp/Иван would arrive as "????". Wine's converter (what
// winepath -w uses) takes UTF-8 and gives the Windows path in UTF-16.
#pragma once

#include "standin/win32/WideText.h"

#include <windows.h>

#include <string>

inline std::wstring WinePath(const std::wstring& unixPath) {
    using Converter = WCHAR*(CDECL*)(LPCSTR);
    const auto convert = reinterpret_cast<Converter>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* wide = convert ? convert(quarnhost::Utf8(unixPath.c_str()).c_str()) : nullptr;
    if (!wide)
        return unixPath; // not under Wine, or not a Unix path
    std::wstring path = wide;
    HeapFree(GetProcessHeap(), 0, wide);
    return path;
}
