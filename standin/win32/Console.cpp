#include "standin/win32/Console.h"

#include "standin/Transcript.h"

#include <cstdio>

namespace quarnhost {

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fatal(int code, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "QuarnHost: error: %s\n", message.c_str());
    std::fflush(stderr);
    return code;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Utf8(const wchar_t* text) {
    if (!text)
        return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string QuoteWide(const wchar_t* text) {
    return text ? standin::Quote(Utf8(text).c_str()) : "null";
}

std::string LastErrorText(DWORD error) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = text ? text : "";
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return "error " + std::to_string(error) + (out.empty() ? "" : " (" + out + ")");
}

// By characters: in a double-byte code page a second byte can be 0x5C, "\".
std::string FileNameOf(const std::string& path) {
    const char* title = path.c_str();
    for (const char* at = title; *at != '\0'; at = CharNextA(at))
        if (*at == '\\' || *at == '/')
            title = at + 1;
    return title;
}

} // namespace quarnhost
