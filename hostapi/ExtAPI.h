// The plug-in's only road to the host: the functions bound by name, one wrapper
// for each that the plug-in calls, and the single error-report path.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostFunctions.h"
#include "hostapi/HostTypes.h"

// A text on its way to the host. Made from a CString it remembers whether the
// string lost its text to a lack of memory: no wrapper hands such a text on,
// so a caller that forgets to ask cannot send the host an empty name.
class HostText {
  public:
    HostText(const char* text) : m_text(text) {} // NOLINT: as a C string
    HostText(const CString& text) : m_text(text), m_lost(text.IsOutOfMemory()) {} // NOLINT
    const char* Text() const { return m_text; }
    bool Lost() const { return m_lost; }

  private:
    const char* m_text;
    bool m_lost = false;
};

class CExtAPI : public CObject {
  public:
    CExtAPI();
    ~CExtAPI() override;
    CExtAPI(const CExtAPI&) = delete;
    CExtAPI& operator=(const CExtAPI&) = delete;

    bool InitAPI(HostLookupFn lookup, HostHandle id);
    void* GetFuncHandle(const char* name);
    // A lost message is reported as running out of memory.
    void ReportError(HostText message);
    HostHandle GetMapFormatByExt(HostHandle map, HostText ext);

    HostHandle var_Create(HostTypeID type, HostText name);
    HostHandle var_CreateTemp(HostTypeID type);
    bool var_Delete(HostHandle var);
    bool var_SetValueEx(HostHandle var, HostTypeID type, const void* value);
    const char* str_GetText(HostHandle str);
    HostMapType map_GetMapType(HostHandle map);
    bool map_GetFlag(HostHandle map, HostMapFlag flag);
    bool map_SaveFile(HostHandle map, HostText fileName, HostHandle format, uint32_t first,
                      uint32_t second);
    bool map_GetNameInProject(HostHandle map, HostHandle str);
    HostHandle format_GetFormatByExt(HostText mapName, HostMapType mapType, HostText ext);
    HostHandle project_GetMap(HostText name);
    bool file_GetFilenameNoExt(HostHandle str, HostText path);
    uint32_t kivfunc_LoadFunc(HostText function, HostTypeID resultType, uint32_t value);
    bool menu_InsertItem(HostText function, HostText caption);

  private:
    // False, after saying the name is too long, for a path the host cannot hold.
    bool HostHolds(HostText path);
    template <HostFn F, typename R, typename... Args> R Call(R fallback, Args... args);

    HostHandle m_id;
    HostLookupFn m_lookup;
    void* m_fn[kHostFunctionCount]; // slot 0 is the error reporter
};

extern CExtAPI& theAPI;
