#include "framework/Platform.h"

#include "framework/scripted/Scripted.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw::scripted {

State& Get() {
    static State state;
    return state;
}

void Reset() {
    const int liveBlocks = Get().liveBlocks; // blocks still held by the plug-in's globals
    Get() = State();
    Get().liveBlocks = liveBlocks;
}

} // namespace fw::scripted

namespace {

// UTF-8 to UTF-16; the tests type well-formed text.
bool Utf16(const std::string& text, char16_t* out, size_t size) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000) {
            if (n + 2 >= size)
                return false;
            out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            if (n + 1 >= size)
                return false;
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    out[n] = 0;
    return true;
}

// Windows-1252's characters at 0x80 to 0x9F; 0 where it has none.
const char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int To1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

namespace fw::platform {

void ModuleLoaded(void*) {}

void ModuleFileName(char* path, size_t size) {
    std::snprintf(path, size, "%s", scripted::Get().modulePath.c_str());
}

void* Allocate(size_t bytes) {
    auto& state = scripted::Get();
    ++state.allocations;
    if (state.failAllocation > 0) {
        --state.failAllocation;
        if (state.failAllocation == 0)
            return nullptr;
    }
    void* block = std::malloc(bytes);
    if (block)
        ++state.liveBlocks;
    return block;
}

void Free(void* block) {
    --scripted::Get().liveBlocks;
    std::free(block);
}

int FormatLength(const char* format, va_list args) {
    return std::vsnprintf(nullptr, 0, format, args);
}

void FormatInto(char* out, size_t size, const char* format, va_list args) {
    std::vsnprintf(out, size, format, args);
}

int ShowMessageBox(const char* caption, const char* text, UINT flags) {
    auto& state = scripted::Get();
    state.boxes.push_back({caption, text, flags});
    if (state.onBox)
        state.onBox(state.boxes.back());
    return IDOK;
}

bool ShowFileDialog(const FileDialogRequest& request, char16_t (&path)[kPathBufferChars],
                    DWORD& error) {
    auto& state = scripted::Get();
    state.dialogs.push_back(request);
    if (state.onDialog)
        state.onDialog(request);
    const scripted::DialogAnswer& answer = state.nextAnswer;
    if (!answer.chosen) {
        error = answer.error;
        return false;
    }
    // As the real dialog: a name that does not fit the buffer is its failure.
    if (!Utf16(answer.path, path, request.bufferChars)) {
        error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    error = 0;
    return true;
}

bool ToCodePage(const char16_t* text, char* out, size_t size) {
    size_t n = 0;
    for (; *text; ++text) {
        const int byte = To1252(*text);
        if (byte < 0 || n + 1 >= size)
            return false;
        out[n++] = static_cast<char>(byte);
    }
    out[n] = '\0';
    return true;
}

} // namespace fw::platform
