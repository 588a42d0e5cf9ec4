// The DLL under measurement, loaded and freed by path, its entry points found
// by name as a host finds them.
#pragma once

#include "hostapi/Boundary.h"
#include "standin/Host.h"

#include <windows.h>

#include <string>

namespace footprint {

// Load must have returned true before Init or Export, as both call through the found pointers
// unchecked. Unload leaves init_ and tervik_ as they were, so they are stale until the next Load.
class Plugin {
  public:
    explicit Plugin(const std::wstring& path) : path_(path) {}

    bool Load() {
        module_ = LoadLibraryW(path_.c_str());
        if (!module_)
            return false;
        init_ = ExportAs<ExtInitPluginFn>(GetProcAddress(module_, "ExtInitPlugin"));
        tervik_ = ExportAs<ExtCommandFn>(GetProcAddress(module_, "ExtTervik"));
        return init_ && tervik_;
    }
    bool Init(standin::Host& host) { return init_(host.Lookup(), host.PluginId()) != 0; }
    bool Export(HostHandle result) { return tervik_(result, HostHandle::None) != 0; }
    void Unload() {
        FreeLibrary(module_);
        module_ = nullptr;
    }
    // A failed Load skips Init, yet the host's records are cleared either way, so they do not pile
    // up from cycle to cycle.
    bool Cycle(standin::Host& host) {
        const bool ok = Load() && Init(host);
        Unload();
        host.ClearRecords();
        return ok;
    }
    const std::wstring& Path() const { return path_; }

  private:
    std::wstring path_;
    HMODULE module_ = nullptr;
    ExtInitPluginFn init_ = nullptr;
    ExtCommandFn tervik_ = nullptr;
};

// Gives -1 when the attributes cannot be read, so a missing file differs from an empty one.
inline long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return static_cast<long>(data.nFileSizeLow);
}

} // namespace footprint
