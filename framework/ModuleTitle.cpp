#include "framework/ModuleTitle.h"

#include "framework/Application.h"
#include "framework/CodePage.h"
#include "framework/Platform.h"

#include <string.h>

namespace {
// Windows' longest path, in UTF-16 units.
constexpr size_t kLongestPath = 32768;
// The caption when the module's own file title cannot be had exactly: the
// name the module is built under.
const char kBuiltName[] = "Tervik";

// The module's path read in full: a path the first buffer cannot hold is read
// again into a larger one from the heap. Text() is null when it cannot be read.
class ModulePath {
  public:
    ModulePath() {
        char16_t* buffer = m_local;
        for (size_t size = fw::kPathBufferChars;; size *= 2) {
            const size_t length = fw::platform::ModuleFileName(buffer, size);
            if (length > 0 && length < size) {
                m_text = buffer;
                return;
            }
            if (length == 0 || size >= kLongestPath)
                return;
            fw::Free(m_heap);
            m_heap = static_cast<char16_t*>(fw::Allocate(2 * size * sizeof(char16_t)));
            if (!m_heap)
                return;
            buffer = m_heap;
        }
    }
    ~ModulePath() { fw::Free(m_heap); }
    ModulePath(const ModulePath&) = delete;
    ModulePath& operator=(const ModulePath&) = delete;

    const char16_t* Text() const { return m_text; }

  private:
    char16_t m_local[fw::kPathBufferChars];
    char16_t* m_heap = nullptr;
    const char16_t* m_text = nullptr;
};

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

namespace fw {

void ModuleTitle(const char16_t* modulePath, char* title, size_t size) {
    if (size == 0)
        return;
    const char16_t* name = modulePath ? modulePath : u"";
    for (const char16_t* c = name; *c; ++c)
        if (IsSeparator(*c))
            name = c + 1;
    size_t units = Length(name);
    for (size_t i = units; i > 0; --i)
        if (name[i - 1] == u'.') {
            units = i - 1;
            break;
        }
    // Cut between characters to fit; a title the code page has no exact form
    // for, like one that cannot be read, is never shown as look-alikes or "?".
    for (;;) {
        DWORD error = 0;
        const Conversion result =
            units ? ToCodePage(name, units, title, size, error) : Conversion::NoExactForm;
        if (result == Conversion::Exact)
            return;
        if (result != Conversion::NoRoom)
            break;
        --units;
        if (units > 0 && IsHighSurrogate(name[units - 1]))
            --units;
    }
    const size_t length = sizeof kBuiltName - 1 < size ? sizeof kBuiltName - 1 : size - 1;
    memcpy(title, kBuiltName, length);
    title[length] = '\0';
}

const char* AppTitle(char (&caption)[kCaptionBytes]) {
    // Worked out afresh for each box, so the caption follows the module's file
    // as loaded, and into that box's buffer, so boxes that two threads show at
    // once share none.
    CWinApp* const app = AfxGetApp();
    if (app && app->m_pszAppName)
        return app->m_pszAppName;
    const ModulePath path;
    ModuleTitle(path.Text(), caption, sizeof caption);
    return caption;
}

} // namespace fw
