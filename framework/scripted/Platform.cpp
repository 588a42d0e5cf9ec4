/*
 * Answers the framework's platform calls from one in-memory State, so code built on them runs with
 * no real dialog, message box or module path behind it. A test sets fields of that State, runs the
 * code, then reads back what was recorded; hooks see a box or dialog after it is recorded and
 * before the call returns. Paths and names are kept in UTF-8 and converted to UTF-16 where a call
 * hands them out. The State outlives each test, so Reset has to run between tests that must not
 * see each other's settings.
 */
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

// Assigns over the same object, so references from Get() stay valid, while records, hooks and
// pending failures go. The live count is carried over because a block allocated before the reset
// may be freed after it, which would take a count restarted at 0 below zero.
void Reset() {
    const int liveBlocks = Get().liveBlocks; // blocks still held by the plug-in's globals
    Get() = State();
    Get().liveBlocks = liveBlocks;
}

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes, and 0x3F >> extra masks off its
        // length bits. E2 82 AC: extra is 2, E2 & 0x0F is 2, and two shifts by six give 0x20AC.
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the top ten bits give D83D, the low ten DE00.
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
            // Undoes the split in Utf16. A surrogate without its partner takes the other branch
            // and is written as three bytes of its own.
            AppendUtf8(out, 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, text[i]);
        }
    }
    return out;
}

} // namespace fw::scripted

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
    // One unit is reserved for the NUL. A 30-unit path in a buffer of 10 gives 9 units and returns
    // 10, so a result equal to size means the path was cut.
    const size_t length = full.size() < size ? full.size() : size - 1;
    std::memcpy(path, full.data(), length * sizeof(char16_t));
    path[length] = 0;
    return full.size() < size ? full.size() : size;
}

void* Allocate(size_t bytes) {
    auto& state = scripted::Get();
    ++state.allocations;
    // Counts down to a single refusal and disarms itself: 2 lets one call through, refuses the
    // next, then stays at 0.
    if (state.failAllocation > 0) {
        --state.failAllocation;
        if (state.failAllocation == 0) {
            ++state.refusedAllocations;
            return nullptr;
        }
    }
    // Stops at 1 rather than 0, so once reached the refusal lasts until a test changes the field.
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

// The length excludes the NUL, so FormatInto needs one byte more. vsnprintf leaves args
// indeterminate; a second pass needs its own copy.
int FormatLength(const char* format, va_list args) {
    return std::vsnprintf(nullptr, 0, format, args);
}

void FormatInto(char* out, size_t size, const char* format, va_list args) {
    std::vsnprintf(out, size, format, args);
}

int ShowMessageBox(const char* caption, const char* text, UINT flags) {
    auto& state = scripted::Get();
    // The first caption is a copy that outlives the call; the last is the caller's own pointer.
    state.boxes.push_back({caption, text, flags, caption});
    if (state.onBox)
        state.onBox(state.boxes.back());
    return IDOK;
}

bool ShowFileDialog(const FileDialogRequest& request, char16_t (&path)[kPathBufferChars],
                    DWORD& error) {
    auto& state = scripted::Get();
    state.dialogs.push_back(request);
    // Runs before the answer is read, so the hook can still choose the answer to this very dialog.
    if (state.onDialog)
        state.onDialog(request);
    // The answer is not used up: later dialogs get it too until it is changed.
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

int WideToMultiByte(UINT codePage, DWORD flags, const char16_t* text, int units, char* out,
                    int size, BOOL* usedDefault, DWORD& error) {
    // CP_ACP is resolved here because the scripted converter refuses it.
    return scripted::WideToMultiByte(codePage == CP_ACP ? scripted::Get().codePage : codePage,
                                     flags, text, units, out, size, usedDefault, error);
}

size_t ShortPathName(const char16_t* path, char16_t* out, size_t size) {
    auto& state = scripted::Get();
    const std::string asked = scripted::Utf8(path);
    state.shortNamesAsked.push_back(asked);
    // A match must end at a separator or at the end of the path: a missing "C:\Foo" covers
    // "C:\Foo\a" but not "C:\Foobar".
    for (const std::string& missing : state.missing)
        if (asked.compare(0, missing.size(), missing) == 0 &&
            (asked.size() == missing.size() || asked[missing.size()] == '\\' ||
             asked[missing.size()] == '/'))
            return 0;
    // As Windows: a path with no short form is given back as it is, and a
    // form that does not fit gives the size it needs.
    const auto found = state.shortNames.find(asked);
    const std::u16string name =
        found == state.shortNames.end() ? std::u16string(path) : scripted::Utf16(found->second);
    // The size needed counts the NUL, the length on success does not: a 10-unit name returns 11
    // for size 10, and 10 for size 11.
    if (name.size() >= size)
        return name.size() + 1;
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    return name.size();
}

} // namespace fw::platform
