#include "hostapi/ExtAPI.h"

#include "framework/CodePage.h"
#include "hostapi/Messages.h"

// theAPI itself is defined beside theApp (plugin/TervikApp.cpp), which sets their order.
CExtAPI::CExtAPI() : m_id(HostHandle::None), m_lookup(nullptr), m_fn() {}

CExtAPI::~CExtAPI() {}

namespace {

// What the host function receives for each argument: a text as its C string.
template <typename T> T Passed(T value) {
    return value;
}
const char* Passed(HostText text) {
    return text.Text();
}
template <typename T> bool Lost(T) {
    return false;
}
bool Lost(HostText text) {
    return text.Lost();
}

} // namespace

// Through the declared signature only: its HostBool is the host's one byte, so
// whatever the host leaves above it is never read.
template <HostFn F, typename R, typename... Args> R CExtAPI::Call(R fallback, Args... args) {
    const auto slot = static_cast<size_t>(F);
    if (!m_fn[slot]) {
        ReportError(HostMissing<F>::message);
        return fallback;
    }
    if ((Lost(args) || ...)) {
        ReportError(msg::kOutOfMemory);
        return fallback;
    }
    return reinterpret_cast<HostFnPtr<F>>(m_fn[slot])(m_id, Passed(args)...);
}

bool CExtAPI::InitAPI(HostLookupFn lookup, HostHandle id) {
    if (!lookup) {
        AfxMessageBox(msg::kInvalidCallback, MB_OK);
        return false;
    }
    if (id == HostHandle::None) {
        AfxMessageBox(msg::kInvalidId, MB_OK);
        return false;
    }
    m_lookup = lookup;
    m_id = id;
    // The reporter is bound first, so every later failed lookup already reaches it.
    for (size_t i = 0; i < kHostFunctionCount; ++i)
        m_fn[i] = GetFuncHandle(kHostFunctionNames[i]);
    return true;
}

void* CExtAPI::GetFuncHandle(const char* name) {
    if (!m_lookup) {
        ReportError(msg::kNotInitialised);
        return nullptr;
    }
    void* fn = m_lookup(m_id, name);
    if (!fn)
        ReportError(msg::kFunctionNotFound);
    return fn;
}

void CExtAPI::ReportError(HostText message) {
    const char* text = message.Lost() ? msg::kOutOfMemory : message.Text();
    void* reporter = m_fn[static_cast<size_t>(HostFn::app_ReportError)];
    if (reporter) {
        reinterpret_cast<HostFnPtr<HostFn::app_ReportError>>(reporter)(m_id, text);
        return;
    }
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// The export refuses a long name before it gets here; this keeps any other
// road from handing the host a path longer than it holds.
bool CExtAPI::HostHolds(HostText path) {
    if (!path.Text() || fw::FitsHost(path.Text()))
        return true;
    ReportError(msg::kNameTooLong);
    return false;
}

HostHandle CExtAPI::GetMapFormatByExt(HostHandle map, HostText ext) {
    // No step tests an earlier one: the host sees all six calls whatever it answers.
    const HostHandle name = var_CreateTemp(HostType::String);
    map_GetNameInProject(map, name);
    const HostMapType mapType = map_GetMapType(map);
    const char* text = str_GetText(name);
    const HostHandle format = format_GetFormatByExt(text, mapType, ext);
    var_Delete(name);
    return format;
}

HostHandle CExtAPI::var_Create(HostTypeID type, HostText name) {
    return Call<HostFn::var_Create>(HostHandle::None, type, name);
}

HostHandle CExtAPI::var_CreateTemp(HostTypeID type) {
    return Call<HostFn::var_CreateTemp>(HostHandle::None, type);
}

bool CExtAPI::var_Delete(HostHandle var) {
    return Call<HostFn::var_Delete>(false, var);
}

bool CExtAPI::var_SetValueEx(HostHandle var, HostTypeID type, const void* value) {
    return Call<HostFn::var_SetValueEx>(false, var, type, value);
}

const char* CExtAPI::str_GetText(HostHandle str) {
    return Call<HostFn::str_GetText>(static_cast<const char*>(nullptr), str);
}

HostMapType CExtAPI::map_GetMapType(HostHandle map) {
    return Call<HostFn::map_GetMapType>(HostMapType{0}, map);
}

bool CExtAPI::map_GetFlag(HostHandle map, HostMapFlag flag) {
    return Call<HostFn::map_GetFlag>(false, map, flag);
}

bool CExtAPI::map_SaveFile(HostHandle map, HostText fileName, HostHandle format, uint32_t first,
                           uint32_t second) {
    if (!HostHolds(fileName))
        return false;
    return Call<HostFn::map_SaveFile>(false, map, fileName, format, first, second);
}

bool CExtAPI::map_GetNameInProject(HostHandle map, HostHandle str) {
    return Call<HostFn::map_GetNameInProject>(false, map, str);
}

HostHandle CExtAPI::format_GetFormatByExt(HostText mapName, HostMapType mapType, HostText ext) {
    return Call<HostFn::format_GetFormatByExt>(HostHandle::None, mapName, mapType, ext);
}

HostHandle CExtAPI::project_GetMap(HostText name) {
    return Call<HostFn::project_GetMap>(HostHandle::None, name);
}

bool CExtAPI::file_GetFilenameNoExt(HostHandle str, HostText path) {
    if (!HostHolds(path))
        return false;
    return Call<HostFn::file_GetFilenameNoExt>(false, str, path);
}

uint32_t CExtAPI::kivfunc_LoadFunc(HostText function, HostTypeID resultType, uint32_t value) {
    return Call<HostFn::kivfunc_LoadFunc>(uint32_t{0}, function, resultType, value);
}

bool CExtAPI::menu_InsertItem(HostText function, HostText caption) {
    return Call<HostFn::menu_InsertItem>(false, function, caption);
}
