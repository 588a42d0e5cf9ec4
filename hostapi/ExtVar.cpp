/*
 * Holds one host handle at a time and deletes on the host's side only a variable it created
 * itself. Create and Attach first release what is held, then set the handle and the ownership flag
 * together; the flag means something only while a handle is held. Release, which the destructor
 * also goes through, deletes an owned variable and merely forgets a borrowed one. The calls that
 * use the held handle test it first, so an empty holder answers false or null without troubling
 * the host.
 */
#include "hostapi/ExtVar.h"

#include "hostapi/ExtAPI.h"

CExtVar::~CExtVar() {
    if (m_handle != HostHandle::None)
        Release();
}

bool CExtVar::Release() {
    if (m_handle == HostHandle::None)
        return true;
    if (!m_owns) {
        Detach();
        return true;
    }
    const HostHandle handle = m_handle;
    m_handle = HostHandle::None; // forgotten whether or not the host deleted it
    return theAPI.var_Delete(handle);
}

bool CExtVar::Attach(HostHandle handle) {
    // A CExtMap or CExtStr already owns a temporary from its constructor; without this release,
    // borrowing another handle would leave that temporary undeleted in the host.
    if (m_handle != HostHandle::None)
        Release();
    if (handle == HostHandle::None)
        return false;
    m_handle = handle;
    m_owns = false;
    return true;
}

bool CExtVar::Create(HostTypeID type, HostText name) {
    if (m_handle != HostHandle::None)
        Release();
    // A null name selects a temporary variable; the default constructors of CExtMap and CExtStr
    // come this way.
    m_handle = name.Text() ? theAPI.var_Create(type, name) : theAPI.var_CreateTemp(type);
    if (m_handle == HostHandle::None)
        return false;
    m_owns = true;
    return true;
}

bool CExtVar::SetValueEx(HostTypeID type, const void* value) {
    return m_handle != HostHandle::None && theAPI.var_SetValueEx(m_handle, type, value);
}

bool CExtMap::GetFlag(HostMapFlag flag) {
    return GetHandle() != HostHandle::None && theAPI.map_GetFlag(GetHandle(), flag);
}

bool CExtMap::SaveFile(HostText fileName, HostHandle format, uint32_t first, uint32_t second) {
    return GetHandle() != HostHandle::None &&
           theAPI.map_SaveFile(GetHandle(), fileName, format, first, second);
}

const char* CExtStr::GetText() {
    return GetHandle() != HostHandle::None ? theAPI.str_GetText(GetHandle()) : nullptr;
}

bool CExtFormat::AttachByExt(HostHandle map, HostText ext) {
    return Attach(theAPI.GetMapFormatByExt(map, ext));
}
