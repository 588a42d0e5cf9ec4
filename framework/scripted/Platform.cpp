#include "framework/Platform.h"

#include "framework/scripted/Scripted.h"

#include <algorithm>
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

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, text[i]);
        }
    }
    return out;
}

} // namespace fw::scripted

namespace {

// Windows-1252's characters at 0x80 to 0x9F; 0 where it has none.
const char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The few double-byte characters of code page 932 the tests use.
const struct {
    char16_t c;
    unsigned char lead, trail;
} k932[] = {
    {0x30BD, 0x83, 0x5C}, // ソ
    {0x30D5, 0x83, 0x74}, // フ
    {0x30C8, 0x83, 0x67}, // ト
    {0x8868, 0x95, 0x5C}, // 表
    {0x5341, 0x8F, 0x5C}, // 十
    {0x80FD, 0x94, 0x5C}, // 能
    {0x4E88, 0x97, 0x5C}, // 予
    {0x5730, 0x92, 0x6E}, // 地
    {0x5F62, 0x8C, 0x60}, // 形
    {0x9AD8, 0x8D, 0x82}, // 高
    {0x5EA6, 0x93, 0x78}, // 度
    {0x56F3, 0x90, 0x7D}, // 図
    {0x5C71, 0x8E, 0x52}, // 山
    {0x8C37, 0x92, 0x4A}, // 谷
    {0x6CB3, 0x89, 0xCD}, // 河
    {0x5DDD, 0x90, 0xEC}, // 川
};

// Windows' best-fit look-alikes, used unless WC_NO_BEST_FIT_CHARS asks not to.
const struct {
    UINT codePage; // 0: both
    char16_t c;
    char byte;
} kBestFit[] = {
    {0, 0x015D, 's'},                        // ŝ
    {0, 0x2215, '/'},                        // division slash
    {0, 0xFF0E, '.'},                        // full-width full stop
    {fw::scripted::kJapanese, 0x00A5, '\\'}, // ¥
};

// The bytes of one character in a code page; empty where it has no form.
std::string Encode(UINT codePage, char16_t c) {
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    if (codePage == fw::scripted::kWestern) {
        if (c >= 0xA0 && c <= 0xFF)
            return std::string(1, static_cast<char>(c));
        for (int i = 0; i < 32; ++i)
            if (kHigh1252[i] == c)
                return std::string(1, static_cast<char>(0x80 + i));
        return {};
    }
    if (c >= 0xFF61 && c <= 0xFF9F) // half-width katakana, one byte each
        return std::string(1, static_cast<char>(0xA1 + (c - 0xFF61)));
    for (const auto& entry : k932)
        if (entry.c == c)
            return {static_cast<char>(entry.lead), static_cast<char>(entry.trail)};
    return {};
}

int Fail(DWORD& error, DWORD code) {
    error = code;
    return 0;
}

} // namespace

namespace fw::platform {

void ModuleLoaded(void*) {}

size_t ModuleFileName(char16_t* path, size_t size) {
    // As Windows: a path that does not fit is cut, and the whole buffer reported.
    // Kept between calls: a box reads it again each time, and a path can be long.
    static std::string from;
    static std::u16string full;
    if (full.empty() || from != scripted::Get().modulePath) {
        from = scripted::Get().modulePath;
        full = scripted::Utf16(from);
    }
    if (size == 0)
        return 0;
    const size_t length = full.size() < size ? full.size() : size - 1;
    std::memcpy(path, full.data(), length * sizeof(char16_t));
    path[length] = 0;
    return full.size() < size ? full.size() : size;
}

void* Allocate(size_t bytes) {
    auto& state = scripted::Get();
    ++state.allocations;
    if (state.failAllocation > 0) {
        --state.failAllocation;
        if (state.failAllocation == 0) {
            ++state.refusedAllocations;
            return nullptr;
        }
    }
    if (state.failFrom > 0) {
        if (state.failFrom > 1) {
            --state.failFrom;
        } else {
            ++state.refusedAllocations;
            return nullptr;
        }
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
    state.boxes.push_back({caption, text, flags, caption});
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
    const std::u16string typed = scripted::Utf16(answer.path);
    if (typed.size() >= request.bufferChars) {
        error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(path, typed.c_str(), (typed.size() + 1) * sizeof(char16_t));
    error = 0;
    return true;
}

UINT CodePage() {
    return scripted::Get().codePage;
}

// As Windows documents WideCharToMultiByte, so a call Windows would refuse
// fails here too, even where Wine lets it pass.
int WideToMultiByte(UINT codePage, DWORD flags, const char16_t* text, int units, char* out,
                    int size, BOOL* usedDefault, DWORD& error) {
    const UINT page = codePage == CP_ACP ? scripted::Get().codePage : codePage;
    error = 0;
    if (!text || units == 0 || units < -1 || size < 0 || (size > 0 && !out))
        return Fail(error, ERROR_INVALID_PARAMETER);
    if (page == scripted::kUtf8 && ((flags & ~WC_ERR_INVALID_CHARS) != 0 || usedDefault))
        return Fail(error, ERROR_INVALID_PARAMETER);
    if (page != scripted::kUtf8 && page != scripted::kWestern && page != scripted::kJapanese)
        return Fail(error, ERROR_INVALID_PARAMETER);
    if (page != scripted::kUtf8 && (flags & ~WC_NO_BEST_FIT_CHARS) != 0)
        return Fail(error, ERROR_INVALID_PARAMETER);

    const size_t count =
        units == -1 ? std::char_traits<char16_t>::length(text) + 1 : static_cast<size_t>(units);
    std::string bytes;
    bool defaulted = false;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (page == scripted::kUtf8) {
            if (scripted::IsHigh(c) && i + 1 < count && scripted::IsLow(text[i + 1])) {
                scripted::AppendUtf8(bytes,
                                     0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                ++i;
            } else if (scripted::IsHigh(c) || scripted::IsLow(c)) {
                if (flags & WC_ERR_INVALID_CHARS)
                    return Fail(error, ERROR_NO_UNICODE_TRANSLATION);
                scripted::AppendUtf8(bytes, 0xFFFD);
            } else {
                scripted::AppendUtf8(bytes, c);
            }
            continue;
        }
        std::string one = Encode(page, c);
        if (one.empty() && !(flags & WC_NO_BEST_FIT_CHARS))
            for (const auto& fit : kBestFit)
                if (fit.c == c && (fit.codePage == 0 || fit.codePage == page))
                    one = std::string(1, fit.byte);
        if (one.empty()) {
            one = "?";
            defaulted = true;
        }
        bytes += one;
    }
    if (size > 0) {
        if (bytes.size() > static_cast<size_t>(size))
            return Fail(error, ERROR_INSUFFICIENT_BUFFER);
        std::copy(bytes.begin(), bytes.end(), out); // no NUL, as Windows
    }
    if (usedDefault)
        *usedDefault = defaulted ? TRUE : FALSE;
    return static_cast<int>(bytes.size());
}

size_t ShortPathName(const char16_t* path, char16_t* out, size_t size) {
    auto& state = scripted::Get();
    const std::string folder = scripted::Utf8(path);
    state.shortNamesAsked.push_back(folder);
    const auto found = state.shortNames.find(folder);
    if (found == state.shortNames.end())
        return 0;
    // As Windows: a short form that does not fit gives the size it needs.
    const std::u16string name = scripted::Utf16(found->second);
    if (name.size() >= size)
        return name.size() + 1;
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    return name.size();
}

} // namespace fw::platform
