/*
 * Converts UTF-16 to a code page and fetches module paths, sizing each buffer to fit.
 */
#include "standin/win32/WideText.h"

namespace quarnhost {

std::string InCodePage(UINT codePage, const wchar_t* text) {
    if (!text)
        return std::string();
    const int bytes = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating null: "ab" gives 3, so the string gets 2 bytes.
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(codePage, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string Utf8(const wchar_t* text) {
    return InCodePage(CP_UTF8, text);
}

std::wstring ModulePathOf(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A truncated path returns the full buffer size, so only a smaller length is complete.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace quarnhost
