// CTest hands over Unix paths. The test programs take them from their wide
// command line (wmain): the 8-bit argv holds only what the code page can, so a
// checkout under /tmp/Иван would arrive as "????". Wine's converter (what
// winepath -w uses) takes UTF-8 and gives the Windows path in UTF-16.
#pragma once

#include <windows.h>

#include <string>

inline std::string Utf8(const std::wstring& text) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

inline std::wstring WinePath(const std::wstring& unixPath) {
    using Converter = WCHAR*(CDECL*)(LPCSTR);
    const auto convert = reinterpret_cast<Converter>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* wide = convert ? convert(Utf8(unixPath).c_str()) : nullptr;
    if (!wide)
        return unixPath; // not under Wine, or not a Unix path
    std::wstring path = wide;
    HeapFree(GetProcessHeap(), 0, wide);
    return path;
}
