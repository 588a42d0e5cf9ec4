#include "hostapi/ExtVar.h"

#include "hostapi/ExtAPI.h"

CExtVar::~CExtVar() {
    if (m_handle != 0)
        Release();
}

bool CExtVar::Release() {
    if (m_handle == 0)
        return true;
    if (!m_owns) {
        Detach();
        return true;
    }
    const HostHandle handle = m_handle;
    m_handle = 0; // forgotten whether or not the host deleted it
    return theAPI.var_Delete(handle);
}

bool CExtVar::Attach(HostHandle handle) {
    if (m_handle != 0)
        Release();
    if (handle == 0)
        return false;
    m_handle = handle;
    m_owns = false;
    return true;
}

bool CExtVar::Create(HostTypeID type, const char* name) {
    if (m_handle != 0)
        Release();
    m_handle = name ? theAPI.var_Create(type, name) : theAPI.var_CreateTemp(type);
    if (m_handle == 0)
        return false;
    m_owns = true;
    return true;
}

bool CExtVar::SetValueEx(HostTypeID type, const void* value) {
    return m_handle != 0 && theAPI.var_SetValueEx(m_handle, type, value);
}

bool CExtMap::GetFlag(uint32_t flag) {
    return GetHandle() != 0 && theAPI.map_GetFlag(GetHandle(), flag);
}

bool CExtMap::SaveFile(const char* fileName, HostHandle format, uint32_t first, uint32_t second) {
    return GetHandle() != 0 && theAPI.map_SaveFile(GetHandle(), fileName, format, first, second);
}

const char* CExtStr::GetText() {
    return GetHandle() != 0 ? theAPI.str_GetText(GetHandle()) : nullptr;
}

bool CExtFormat::AttachByExt(HostHandle map, const char* ext) {
    return Attach(theAPI.GetMapFormatByExt(map, ext));
}
