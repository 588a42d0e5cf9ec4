// Holders of host handles: each remembers whether the plug-in created the
// variable (and so deletes it) or only borrowed it from the host.
#pragma once

#include "hostapi/ExtAPI.h"
#include "hostapi/HostTypes.h"

class CExtVar {
  public:
    CExtVar() = default;
    explicit CExtVar(HostHandle handle) : m_handle(handle) {}
    ~CExtVar();
    CExtVar(const CExtVar&) = delete;
    CExtVar& operator=(const CExtVar&) = delete;

    HostHandle GetHandle() const { return m_handle; }
    bool Owns() const { return m_handle != HostHandle::None && m_owns; }

    void Detach() { m_handle = HostHandle::None; }
    bool Release();
    bool Attach(HostHandle handle);
    bool Create(HostTypeID type, HostText name);
    bool SetValueEx(HostTypeID type, const void* value);

  private:
    HostHandle m_handle = HostHandle::None;
    bool m_owns = false;
};

class CExtMap : public CExtVar {
  public:
    CExtMap() { Create(nullptr); }
    bool Create(HostText name) { return CExtVar::Create(HostType::Map, name); }
    bool GetFlag(HostMapFlag flag);
    bool SaveFile(HostText fileName, HostHandle format, uint32_t first, uint32_t second);
};

class CExtStr : public CExtVar {
  public:
    CExtStr() { Create(nullptr); }
    bool Create(HostText name) { return CExtVar::Create(HostType::String, name); }
    // The host's text, valid until the variable is deleted; null when empty.
    const char* GetText();
};

// File formats are always borrowed: no holder ever deletes one.
class CExtFormat : public CExtVar {
  public:
    bool AttachByExt(HostHandle map, HostText ext);
};
