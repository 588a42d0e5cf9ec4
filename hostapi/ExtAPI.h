// The plug-in's only road to the host: the functions bound by name, one wrapper
// for each that the plug-in calls, and the single error-report path.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostFunctions.h"
#include "hostapi/HostTypes.h"

class CExtAPI : public CObject {
  public:
    CExtAPI();
    ~CExtAPI() override;
    CExtAPI(const CExtAPI&) = delete;
    CExtAPI& operator=(const CExtAPI&) = delete;

    bool InitAPI(HostLookupFn lookup, HostHandle id);
    void* GetFuncHandle(const char* name);
    void ReportError(const char* message);
    HostHandle GetMapFormatByExt(HostHandle map, const char* ext);

    HostHandle var_Create(HostTypeID type, const char* name);
    HostHandle var_CreateTemp(HostTypeID type);
    bool var_Delete(HostHandle var);
    bool var_SetValueEx(HostHandle var, HostTypeID type, const void* value);
    const char* str_GetText(HostHandle str);
    uint32_t map_GetMapType(HostHandle map);
    bool map_GetFlag(HostHandle map, uint32_t flag);
    bool map_SaveFile(HostHandle map, const char* fileName, HostHandle format, uint32_t first,
                      uint32_t second);
    bool map_GetNameInProject(HostHandle map, HostHandle str);
    HostHandle format_GetFormatByExt(const char* mapName, uint32_t mapType, const char* ext);
    HostHandle project_GetMap(const char* name);
    bool file_GetFilenameNoExt(HostHandle str, const char* path);
    uint32_t kivfunc_LoadFunc(const char* function, HostTypeID resultType, uint32_t value);
    bool menu_InsertItem(const char* function, const char* caption);

  private:
    template <HostFn F, typename R, typename... Args> R Call(R fallback, Args... args);
    // One copy for every wrapper, out of their way: it runs only for a host that lacks one.
    __attribute__((cold, noinline)) void ReportMissing(size_t slot);

    HostHandle m_id;
    HostLookupFn m_lookup;
    void* m_fn[kHostFunctionCount]; // slot 0 is the error reporter
};

extern CExtAPI theAPI;
