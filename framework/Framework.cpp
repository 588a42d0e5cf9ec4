#include "framework/Framework.h"

#include "framework/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

const CRuntimeClass CObject::classCObject = {"CObject"};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

namespace {
CWinApp* g_app = nullptr;
std::string g_title;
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

std::string ModuleTitle(const char* modulePath) {
    std::string path = modulePath ? modulePath : "";
    const auto slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

UINT MessageBoxFlags(UINT flags) {
    if ((flags & MB_ICONMASK) == 0 && (flags & MB_TYPEMASK) == MB_OK)
        flags |= MB_ICONEXCLAMATION;
    return flags;
}

bool ModuleAttach(const char* modulePath) {
    platform::ModuleLoaded();
    g_title = ModuleTitle(modulePath);
    if (g_app && !g_app->m_pszAppName)
        g_app->m_pszAppName = g_title.c_str();
    return g_app ? g_app->InitInstance() != FALSE : true;
}

void ModuleDetach() {
    if (g_app)
        g_app->ExitInstance();
}

} // namespace fw

int AfxMessageBox(const char* text, UINT flags) {
    const char* caption = g_app && g_app->m_pszAppName ? g_app->m_pszAppName : g_title.c_str();
    return fw::platform::ShowMessageBox(caption, text ? text : "", fw::MessageBoxFlags(flags));
}

CString& CString::operator=(const char* text) {
    m_text = text ? text : "";
    return *this;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        m_text.clear();
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    m_text.assign(buffer.data(), static_cast<std::size_t>(length));
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(m_text.substr(0, static_cast<std::size_t>(count)).c_str());
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    const auto n = static_cast<std::size_t>(count);
    return CString(n >= m_text.size() ? m_text.c_str() : m_text.substr(m_text.size() - n).c_str());
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter) {
    m_request.openForm = openFileDialog != FALSE;
    m_request.defaultExt = defaultExt ? defaultExt : "";
    m_request.initialName = fileName ? fileName : "";
    m_request.flags = flags | OFN_EXPLORER;
    m_request.structSize = fw::kOpenFileNameOldSize;
    m_request.bufferChars = fw::kPathBufferChars;
    // The common dialog wants NUL-separated pairs ending in an empty string.
    std::string converted = filter ? filter : "";
    for (char& c : converted)
        if (c == '|')
            c = '\0';
    if (!converted.empty())
        converted.push_back('\0');
    m_request.filter = converted;
}

int CFileDialog::DoModal() {
    m_path.clear();
    std::string path;
    const int answer = fw::platform::ShowFileDialog(m_request, path);
    if (answer != IDOK)
        return IDCANCEL;
    m_path = path;
    return IDOK;
}
