// CTest hands over Unix paths; Wine's own converter (what winepath -w uses)
// gives the Windows path for one.
#pragma once

#include <windows.h>

#include <string>

inline std::string WinePath(const std::string& unixPath) {
    using Converter = WCHAR*(CDECL*)(LPCSTR);
    const auto convert = reinterpret_cast<Converter>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* wide = convert ? convert(unixPath.c_str()) : nullptr;
    if (!wide)
        return unixPath; // not under Wine, or not a Unix path
    char path[MAX_PATH * 4] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, path, sizeof path, nullptr, nullptr);
    HeapFree(GetProcessHeap(), 0, wide);
    return path;
}
