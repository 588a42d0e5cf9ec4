#include "hostapi/ExtAPI.h"

#include <string.h>

// Built after the application object, destroyed before it.
CExtAPI theAPI __attribute__((init_priority(2001)));

CExtAPI::CExtAPI() : m_id(0), m_lookup(nullptr), m_fn() {}

CExtAPI::~CExtAPI() {}

// Through the declared signature only: its HostBool is the host's one byte, so
// whatever the host leaves above it is never read.
template <HostFn F, typename R, typename... Args> R CExtAPI::Call(R fallback, Args... args) {
    const auto slot = static_cast<size_t>(F);
    if (!m_fn[slot]) {
        ReportMissing(slot);
        return fallback;
    }
    return reinterpret_cast<HostFnPtr<F>>(m_fn[slot])(m_id, args...);
}

// Put together only when needed: a table of 97 whole messages would cost the
// host a page of the DLL on every load.
void CExtAPI::ReportMissing(size_t slot) {
    static const char prefix[] = "CExtAPI::";
    static const char suffix[] = " error - function not found";
    char message[sizeof prefix + 64 + sizeof suffix];
    const char* wrapper = kHostFunctionWrappers[slot];
    const size_t length = strnlen(wrapper, 64);
    memcpy(message, prefix, sizeof prefix - 1);
    memcpy(message + sizeof prefix - 1, wrapper, length);
    memcpy(message + sizeof prefix - 1 + length, suffix, sizeof suffix);
    ReportError(message);
}

bool CExtAPI::InitAPI(HostLookupFn lookup, HostHandle id) {
    if (!lookup) {
        AfxMessageBox("CBrennetApp::InitAPI error:\r\n - Invalid callback handle", MB_OK);
        return false;
    }
    if (id == 0) {
        AfxMessageBox("CBrennetApp::InitAPI error:\r\n - Invalid ID handle", MB_OK);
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
        ReportError("CExtAPI::GetFuncHandle error - API not initialised");
        return nullptr;
    }
    void* fn = m_lookup(m_id, name);
    if (!fn)
        ReportError("CExtAPI::GetFuncHandle error - Function not found");
    return fn;
}

void CExtAPI::ReportError(const char* message) {
    void* reporter = m_fn[static_cast<size_t>(HostFn::app_ReportError)];
    if (reporter) {
        reinterpret_cast<HostFnPtr<HostFn::app_ReportError>>(reporter)(m_id, message);
        return;
    }
    AfxMessageBox(message, MB_OK | MB_ICONERROR);
}

HostHandle CExtAPI::GetMapFormatByExt(HostHandle map, const char* ext) {
    // No step tests an earlier one: the host sees all six calls whatever it answers.
    const HostHandle name = var_CreateTemp(HostType::String);
    map_GetNameInProject(map, name);
    const uint32_t mapType = map_GetMapType(map);
    const char* text = str_GetText(name);
    const HostHandle format = format_GetFormatByExt(text, mapType, ext);
    var_Delete(name);
    return format;
}

HostHandle CExtAPI::var_Create(HostTypeID type, const char* name) {
    return Call<HostFn::var_Create>(HostHandle{0}, type, name);
}

HostHandle CExtAPI::var_CreateTemp(HostTypeID type) {
    return Call<HostFn::var_CreateTemp>(HostHandle{0}, type);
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

uint32_t CExtAPI::map_GetMapType(HostHandle map) {
    return Call<HostFn::map_GetMapType>(uint32_t{0}, map);
}

bool CExtAPI::map_GetFlag(HostHandle map, uint32_t flag) {
    return Call<HostFn::map_GetFlag>(false, map, flag);
}

bool CExtAPI::map_SaveFile(HostHandle map, const char* fileName, HostHandle format, uint32_t first,
                           uint32_t second) {
    return Call<HostFn::map_SaveFile>(false, map, fileName, format, first, second);
}

bool CExtAPI::map_GetNameInProject(HostHandle map, HostHandle str) {
    return Call<HostFn::map_GetNameInProject>(false, map, str);
}

HostHandle CExtAPI::format_GetFormatByExt(const char* mapName, uint32_t mapType, const char* ext) {
    return Call<HostFn::format_GetFormatByExt>(HostHandle{0}, mapName, mapType, ext);
}

HostHandle CExtAPI::project_GetMap(const char* name) {
    return Call<HostFn::project_GetMap>(HostHandle{0}, name);
}

bool CExtAPI::file_GetFilenameNoExt(HostHandle str, const char* path) {
    return Call<HostFn::file_GetFilenameNoExt>(false, str, path);
}

uint32_t CExtAPI::kivfunc_LoadFunc(const char* function, HostTypeID resultType, uint32_t value) {
    return Call<HostFn::kivfunc_LoadFunc>(uint32_t{0}, function, resultType, value);
}

bool CExtAPI::menu_InsertItem(const char* function, const char* caption) {
    return Call<HostFn::menu_InsertItem>(false, function, caption);
}
