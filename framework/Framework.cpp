/*
 * Gives the plug-in a small set of framework classes on top of the platform layer: application
 * object, heap wrappers, message box, 8-bit string and file dialog. The CWinApp constructor
 * registers itself in g_app, which module attach and detach, AfxGetApp and AppTitle then read. A
 * message box takes its caption from that object or, when it has no title, from the module's file
 * name. The dialog hands its converted path to a CString, whose storage comes from fw::Allocate
 * and whose allocation failures show as a flag rather than an exception.
 */
#include "framework/Framework.h"

#include "framework/CodePage.h"
#include "framework/Platform.h"

#include <stdarg.h>
#include <string.h>

const CRuntimeClass CObject::classCObject = {"CObject"};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

namespace {
// A file title of up to 260 UTF-16 units in any code page.
constexpr size_t kTitleBytes = fw::WorstCaseBytes(fw::kPathBufferChars);
// Windows' longest path, in UTF-16 units.
constexpr size_t kLongestPath = 32768;
// The caption when the module's own file title cannot be had exactly: the
// name the module is built under.
const char kBuiltName[] = "Tervik";
// Not owned: the constructor sets it and the destructor of the same object clears it.
CWinApp* g_app = nullptr;
// Static because AppTitle returns a pointer to it and also leaves that pointer in the application
// object; a later call overwrites the text in place.
char g_title[kTitleBytes];

// The module's path read in full: a path the first buffer cannot hold is read
// again into a larger one from the heap. Text() is null when it cannot be read.
class ModulePath {
  public:
    ModulePath() {
        char16_t* buffer = m_local;
        // Sizes run 260, 520, 1040 and so on up to 33280, the first at or above kLongestPath; if
        // that read does not fit either, the text stays null.
        for (size_t size = fw::kPathBufferChars;; size *= 2) {
            const size_t length = fw::platform::ModuleFileName(buffer, size);
            // A length equal to the buffer size counts as cut short, so the path is accepted only
            // when there was room to spare.
            if (length > 0 && length < size) {
                m_text = buffer;
                return;
            }
            if (length == 0 || size >= kLongestPath)
                return;
            // Nothing in the old block is worth keeping, since the whole path is read again. If
            // the next allocation fails, m_heap is null and the destructor has nothing to free.
            fw::Free(m_heap);
            m_heap = static_cast<char16_t*>(fw::Allocate(2 * size * sizeof(char16_t)));
            if (!m_heap)
                return;
            buffer = m_heap;
        }
    }
    ~ModulePath() { fw::Free(m_heap); }
    // m_text may point into m_local or m_heap, so a member-by-member copy would refer to another
    // object's buffer and free the heap block twice.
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

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

CWinApp* AfxGetApp() {
    return g_app;
}

namespace fw {

void* Allocate(size_t bytes) {
    return platform::Allocate(bytes);
}

// Null is accepted here, which lets CString::Clear and the ModulePath destructor call it without a
// check.
void Free(void* block) {
    if (block)
        platform::Free(block);
}

// Takes the last path component up to its last dot, so a file named "a.b.dll" gives "a.b". A null
// path, or a name such as ".dll" with nothing before the dot, ends with kBuiltName.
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
        // Only a lack of room can be cured by shortening; any other refusal goes to the built-in
        // name.
        if (result != Conversion::NoRoom)
            break;
        // With "ab" and a surrogate pair there are 4 units: dropping one leaves the high half at
        // the end, so that goes too and 2 remain.
        --units;
        if (units > 0 && IsHighSurrogate(name[units - 1]))
            --units;
    }
    // The fallback is cut to the buffer as well: a size of 4 gives "Ter" and its NUL.
    const size_t length = sizeof kBuiltName - 1 < size ? sizeof kBuiltName - 1 : size - 1;
    memcpy(title, kBuiltName, length);
    title[length] = '\0';
}

const char* AppTitle() {
    // Worked out afresh each time, so the caption follows the module's file as loaded.
    if (g_app && g_app->m_pszAppName && g_app->m_pszAppName != g_title)
        return g_app->m_pszAppName;
    const ModulePath path;
    ModuleTitle(path.Text(), g_title, sizeof g_title);
    // Lets code reading m_pszAppName see the caption in use. The pointer comparison above tells
    // this stored title from one the application was built with, so the next call still rebuilds
    // it.
    if (g_app)
        g_app->m_pszAppName = g_title;
    return g_title;
}

UINT MessageBoxFlags(UINT flags) {
    // Only a plain OK box without an icon gets the exclamation mark; flags of MB_YESNO, or ones
    // that already name an icon, pass unchanged.
    if ((flags & MB_ICONMASK) == 0 && (flags & MB_TYPEMASK) == MB_OK)
        flags |= MB_ICONEXCLAMATION;
    return flags;
}

bool ModuleAttach(void* module) {
    // The platform layer is told of the module before InitInstance, so an override runs with that
    // already done.
    platform::ModuleLoaded(module);
    // Without an application object there is nothing to start, and attaching succeeds.
    return g_app ? g_app->InitInstance() != FALSE : true;
}

void ModuleDetach() {
    if (g_app)
        g_app->ExitInstance();
}

} // namespace fw

int AfxMessageBox(const char* text, UINT flags) {
    return fw::platform::ShowMessageBox(fw::AppTitle(), text ? text : "",
                                        fw::MessageBoxFlags(flags));
}

CString::CString(const char* text) {
    if (text)
        Assign(text, strlen(text));
}

CString::CString(const CString& other) {
    *this = other;
}

CString::CString(CString&& other) noexcept {
    *this = static_cast<CString&&>(other);
}

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        Assign(other.m_text, other.m_length);
        m_outOfMemory = m_outOfMemory || other.m_outOfMemory;
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Clear();
        m_text = other.m_text;
        m_length = other.m_length;
        m_outOfMemory = other.m_outOfMemory;
        // The source is left empty so that its destructor does not free the block now owned here.
        other.m_text = nullptr;
        other.m_length = 0;
        other.m_outOfMemory = false;
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    if (text)
        Assign(text, strlen(text));
    else
        Clear();
    return *this;
}

CString::~CString() {
    Clear();
}

void CString::Clear() {
    fw::Free(m_text);
    m_text = nullptr;
    m_length = 0;
    m_outOfMemory = false;
}

void CString::Assign(const char* text, size_t length) {
    if (length == 0) {
        Clear();
        return;
    }
    // Copying comes before Clear, since the text may be part of this string's own block.
    char* copy = static_cast<char*>(fw::Allocate(length + 1));
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    Clear();
    m_text = copy;
    m_length = copy ? length : 0;
    m_outOfMemory = !copy;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
}

void CString::Format(const char* format, const CString& text) {
    // A failed text reads as "", so formatting it would give a plausible but wrong result, such as
    // a path of only "-HM.bmp"; the failure is passed on instead.
    if (text.m_outOfMemory) {
        Clear();
        m_outOfMemory = true;
        return;
    }
    FormatAny(format, static_cast<const char*>(text));
}

void CString::Format(const char* format, const char* text) {
    FormatAny(format, text);
}

void CString::FormatAny(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
}

void CString::FormatList(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = fw::platform::FormatLength(format, args);
    // Arguments must not point into this string, whose block goes here, before the second pass
    // reads them. A length of zero or less then leaves it empty without the out-of-memory flag.
    Clear();
    if (length > 0) {
        const size_t bytes = static_cast<size_t>(length) + 1;
        m_text = static_cast<char*>(fw::Allocate(bytes));
        if (m_text) {
            fw::platform::FormatInto(m_text, bytes, format, again);
            m_length = static_cast<size_t>(length);
        } else {
            m_outOfMemory = true;
        }
    }
    va_end(again);
}

bool CString::operator==(const char* other) const {
    return strcmp(*this, other ? other : "") == 0;
}

CString CString::Left(int count) const {
    CString part;
    if (count > 0)
        part.Assign(m_text, static_cast<size_t>(count) < m_length ? count : m_length);
    // A cut of a failed string is empty as well; the flag keeps it from passing for a genuinely
    // empty one.
    part.m_outOfMemory = part.m_outOfMemory || m_outOfMemory;
    return part;
}

CString CString::Right(int count) const {
    CString part;
    if (count > 0) {
        // Limiting the count to the length keeps the start from falling before the text: 9 of a
        // 4-character string gives n = 4 and offset 0.
        const size_t n = static_cast<size_t>(count) < m_length ? count : m_length;
        part.Assign(m_text + (m_length - n), n);
    }
    part.m_outOfMemory = part.m_outOfMemory || m_outOfMemory;
    return part;
}

namespace {

// Copies up to `size - 1` bytes and reports whether all of `text` fitted.
bool CopyText(char* out, size_t size, const char* text) {
    const size_t length = text ? strlen(text) : 0;
    // The NUL needs a byte too, so a text exactly as long as the buffer is refused and leaves an
    // empty string, not a shortened one.
    if (length >= size) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text ? text : "", length + 1);
    return true;
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter) {
    m_request.openForm = openFileDialog != FALSE;
    CopyText(m_request.defaultExt, sizeof m_request.defaultExt, defaultExt);
    CopyText(m_request.initialName, sizeof m_request.initialName, fileName);
    m_request.flags = flags | OFN_EXPLORER;
    m_request.structSize = fw::kOpenFileNameOldSize;
    m_request.bufferChars = fw::kPathBufferChars;
    // The common dialog wants NUL-separated pairs ended by an empty string; a
    // filter too long to keep is left out rather than cut mid-pair.
    if (filter && *filter && CopyText(m_request.filter, sizeof m_request.filter - 1, filter)) {
        const size_t length = strlen(m_request.filter);
        for (size_t i = 0; i < length; ++i)
            if (m_request.filter[i] == '|')
                m_request.filter[i] = '\0';
        m_request.filter[length] = '\0';
        // A trailing bar has already become one of the two closing NULs, so only one more byte is
        // counted; otherwise two are.
        m_request.filterBytes = m_request.filter[length - 1] == '\0' ? length + 1 : length + 2;
    }
}

int CFileDialog::DoModal() {
    m_path = nullptr;
    m_failure = fw::DialogFailure::Dismissed;
    m_error = 0;

    char16_t typed[fw::kPathBufferChars] = {};
    if (!fw::platform::ShowFileDialog(m_request, typed, m_error)) {
        // A chosen name too long for the buffer arrives as a common dialog error, and is told
        // apart here so the caller can report it as such. Code 0 means the user closed the dialog.
        if (m_error == FNERR_BUFFERTOOSMALL)
            m_failure = fw::DialogFailure::NameTooLong;
        else if (m_error != 0)
            m_failure = fw::DialogFailure::SystemError;
        return IDCANCEL;
    }
    // Sized for the worst case, 3 * 260 + 1 = 781 bytes, so a path over the host's limit can be
    // converted whole and then measured in bytes.
    char name[fw::WorstCaseBytes(fw::kPathBufferChars)];
    m_failure = fw::PathToCodePage(typed, name, sizeof name, m_error);
    if (m_failure != fw::DialogFailure::Chosen)
        return IDCANCEL;
    m_path = name;
    // Without this check a failed copy would return IDOK with an empty path.
    if (m_path.IsOutOfMemory()) {
        m_failure = fw::DialogFailure::OutOfMemory;
        return IDCANCEL;
    }
    return IDOK;
}
