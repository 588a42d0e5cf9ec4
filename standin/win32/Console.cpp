/*
 * Writes the transcript and error output and turns Windows values into printable text. Print and
 * Fatal flush each message as it is written, and the other functions return strings for use in
 * such lines.
 */
#include "standin/win32/Console.h"

#include "standin/Transcript.h"

#include <cstdio>

namespace quarnhost {

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // What has been printed survives if the process dies later in the run.
    std::fflush(stdout);
}

int Fatal(int code, const std::string& message) {
    // Pushes out the transcript first, so the error follows it when both streams go to one place.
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

std::string QuoteWide(const wchar_t* text) {
    return text ? standin::Quote(Utf8(text).c_str()) : "null";
}

// The system allocates the text, so it is released with LocalFree; it stays null when the error
// has no message. System messages end in a line break, which is trimmed to keep the result on one
// line, as in "error 5 (Access is denied.)".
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

// Split in UTF-16: in a double-byte code page a second byte can be 0x5C, "\".
std::string FileNameOf(const std::wstring& path) {
    // Without a separator the whole path is the name; a path ending in one gives an empty name.
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return InCodePage(CP_ACP, name.c_str());
}

} // namespace quarnhost
