#include "framework/CodePage.h"

#include "framework/Platform.h"

#include <string.h>

namespace fw {

namespace {

constexpr size_t kComponentBytes = WorstCaseBytes(kPathBufferChars);

const char16_t* LastComponent(const char16_t* path) {
    const char16_t* name = path;
    for (const char16_t* c = path; *c; ++c)
        if (IsSeparator(*c))
            name = c + 1;
    return name;
}

bool IsExact(const char16_t* text, size_t units) {
    char bytes[kComponentBytes];
    DWORD error = 0;
    return ToCodePage(text, units, bytes, sizeof bytes, error) == Conversion::Exact;
}

// The folder `path[0, end)` by its short name, as one component, into `out`;
// else why it cannot be reached so.
DialogFailure ShortFolderName(const char16_t* path, size_t end, const char16_t*& name,
                              char16_t (&out)[kPathBufferChars]) {
    char16_t folder[kPathBufferChars];
    memcpy(folder, path, end * sizeof *path);
    folder[end] = 0;
    const size_t length = platform::ShortPathName(folder, out, kPathBufferChars);
    // A short form the buffer cannot hold is longer than any path the host takes.
    if (length >= kPathBufferChars)
        return DialogFailure::NameTooLong;
    if (length == 0)
        return DialogFailure::NameNotInCodePage;
    name = LastComponent(out);
    return *name && IsExact(name, Length(name)) ? DialogFailure::Chosen
                                                : DialogFailure::NameNotInCodePage;
}

// `path` with each folder the code page cannot hold replaced by its short name,
// and nothing else changed. The file name itself must fit as it is: the files
// to be written do not exist yet and have no short names.
DialogFailure ThroughShortNames(const char16_t* path, char16_t (&out)[kPathBufferChars]) {
    size_t n = 0;
    for (const char16_t* component = path;;) {
        const char16_t* end = component;
        while (*end && !IsSeparator(*end))
            ++end;
        const char16_t* keep = component;
        size_t units = static_cast<size_t>(end - component);
        char16_t shortName[kPathBufferChars];
        if (!IsExact(component, units)) {
            if (!*end)
                return DialogFailure::NameNotInCodePage;
            const DialogFailure folder =
                ShortFolderName(path, static_cast<size_t>(end - path), keep, shortName);
            if (folder != DialogFailure::Chosen)
                return folder;
            units = Length(keep);
        }
        if (n + units + 1 > kPathBufferChars) // a short name can be the longer one
            return DialogFailure::NameTooLong;
        memcpy(out + n, keep, units * sizeof *keep);
        n += units;
        if (!*end) {
            out[n] = 0;
            return DialogFailure::Chosen;
        }
        out[n++] = *end;
        component = end + 1;
    }
}

// The system's code is kept only for a refusal of its own.
DialogFailure Converted(const char16_t* path, char* out, size_t size, DWORD& error) {
    const Conversion result = ToCodePage(path, Length(path), out, size, error);
    if (result != Conversion::Refused)
        error = 0;
    switch (result) {
    case Conversion::Exact:
        // No more than an ANSI dialog's buffer of MAX_PATH bytes holds.
        if (FitsHost(out))
            return DialogFailure::Chosen;
        out[0] = '\0';
        return DialogFailure::NameTooLong;
    case Conversion::NoExactForm:
        return DialogFailure::NameNotInCodePage;
    case Conversion::NoRoom:
        return DialogFailure::NameTooLong;
    case Conversion::Refused:
        break;
    }
    return DialogFailure::SystemError;
}

} // namespace

bool FitsHost(const char* path) {
    return strlen(path) <= kLongestHostPath;
}

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

Conversion ToCodePage(const char16_t* text, size_t units, char* out, size_t size, DWORD& error) {
    error = 0;
    if (size == 0)
        return Conversion::NoRoom;
    out[0] = '\0';
    if (units == 0)
        return Conversion::Exact;
    const int room = static_cast<int>(size - 1);
    const int count = static_cast<int>(units);
    BOOL usedDefault = FALSE;
    int bytes = 0;
    // UTF-8 holds every character; Windows refuses both the best-fit flag and
    // the used-default question for it.
    if (platform::CodePage() == CP_UTF8)
        bytes = platform::WideToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, count, out, room,
                                          nullptr, error);
    else
        bytes = platform::WideToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, count, out, room,
                                          &usedDefault, error);
    if (bytes <= 0) {
        out[0] = '\0';
        if (error == ERROR_INSUFFICIENT_BUFFER)
            return Conversion::NoRoom;
        return error == ERROR_NO_UNICODE_TRANSLATION ? Conversion::NoExactForm
                                                     : Conversion::Refused;
    }
    out[bytes] = '\0';
    if (usedDefault) {
        out[0] = '\0';
        return Conversion::NoExactForm;
    }
    return Conversion::Exact;
}

DialogFailure PathToCodePage(const char16_t* path, char* out, size_t size, DWORD& error) {
    const DialogFailure failure = Converted(path, out, size, error);
    if (failure != DialogFailure::NameNotInCodePage)
        return failure;
    error = 0;
    char16_t shortened[kPathBufferChars];
    const DialogFailure road = ThroughShortNames(path, shortened);
    return road == DialogFailure::Chosen ? Converted(shortened, out, size, error) : road;
}

} // namespace fw
