// A stand-in for Quarn: serves its plug-in functions by name, keeps variables,
// the project's maps and file formats, records every call, and can leave out
// or fail any function. Tests drive the plug-in through it; the Windows host
// program is this same library plus a window.
#pragma once

#include "hostapi/HostTypes.h"
#include "standin/Faults.h"
#include "standin/Map.h"
#include "standin/Transcript.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct Registration {
    std::string function;
    HostTypeID resultType;
    std::uint32_t value;
};

struct MenuItem {
    std::string function;
    std::string caption;
};

struct Save {
    std::string map;
    std::string path;
    HostHandle format;
    std::uint32_t first, second;
    bool ok;
};

// What the host answers for true and false: the one byte a plug-in may read,
// with bits above it that a plug-in reading more would take for true.
constexpr std::uint32_t kAnswerTrue = 0x2;
constexpr std::uint32_t kAnswerFalse = 0x100;

// The longest path this host takes, in bytes: it is an ANSI program, whose
// paths live in char[MAX_PATH] buffers. A longer one is refused, not cut.
constexpr std::size_t kLongestPath = 259;

class Host {
  public:
    static constexpr HostHandle kPluginId{0x7E51};

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* Active(); // the host the plug-in's calls reach

    HostLookupFn Lookup() const;
    HostHandle PluginId() const { return kPluginId; }

    // Set-up.
    void Without(const std::string& function) { faults_.Without(function); }
    void Fail(const std::string& function) { faults_.FailFrom(function, 1); }
    void FailFrom(const std::string& function, int nth) { faults_.FailFrom(function, nth); }
    void FailCall(const std::string& function, int nth) { faults_.FailCall(function, nth); }
    HostHandle SetMap(Map map);
    void RemoveMap(const std::string& name);
    Map* FindMap(const std::string& name);
    // The writer for files with that extension, for maps of that type: one
    // object for each pair, as a real host has.
    HostHandle AddFormat(const std::string& ext, HostMapType mapType);
    HostHandle NewVariable(HostTypeID type, const std::string& name);
    // The system code page of its 8-bit texts (1252 until told); paths are
    // split between its characters.
    void SetCodePage(unsigned codePage);
    // Steps through a text by characters its own way: the Windows host program's CharNextA.
    void SetCharNext(std::function<const char*(const char*)> next) { nextChar_ = std::move(next); }
    // The text "file.GetFilenameNoExt" answers with, whatever path it is given.
    void AnswerBaseName(std::string text) { baseName_ = std::move(text); }

    // Hooks.
    void OnLog(std::function<void(const std::string& line)> log) { onLog_ = std::move(log); }
    void OnReport(std::function<void(const std::string& message)> report) {
        onReport_ = std::move(report);
    }
    // Writes a map to a file; the default writes a real bitmap.
    void SetWriter(std::function<bool(const Map& map, const std::string& path)> writer) {
        writer_ = std::move(writer);
    }

    // Observations, since construction or the last ClearRecords.
    const std::vector<std::string>& Lookups() const { return lookups_; }
    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<std::string> CallNames() const;
    const std::vector<Registration>& Registrations() const { return registrations_; }
    const std::vector<MenuItem>& Menu() const { return menu_; }
    const std::vector<std::string>& Reports() const { return reports_; }
    const std::vector<Save>& Saves() const { return saves_; }
    // Every path an entry was handed, refused or not: (function, path).
    const std::vector<std::pair<std::string, std::string>>& Paths() const { return paths_; }
    const std::set<HostHandle>& TemporariesCreated() const { return temporariesCreated_; }
    const std::set<HostHandle>& DeleteRequests() const { return deleteRequests_; }
    int WrongIdCalls() const { return wrongIdCalls_; }
    const Variable* FindVariable(HostHandle handle) const;
    std::size_t LiveTemporaries() const;
    void ClearRecords();

  private:
    friend struct Entries; // the host functions' bodies

    struct Format {
        std::string ext;
        HostMapType mapType;
    };

    bool Offers(const std::string& function) const;
    void Record(HostHandle id, const char* function, std::string args, std::string result);
    void Given(const char* function, const char* path) {
        if (path)
            paths_.emplace_back(function, path);
    }
    Variable* Var(HostHandle handle);
    Map* MapByHandle(HostHandle handle);
    HostHandle FormatFor(const std::string& ext, HostMapType mapType) const;
    HostHandle NewHandle() { return HostHandle{++next_}; }

    Faults faults_;
    std::map<HostHandle, Variable> vars_;
    std::map<HostHandle, Map> maps_; // by handle
    std::map<HostHandle, Format> formats_;
    // The two bitmap writers take the first handles, so maps and variables
    // number from 4098 (0x1002) on.
    std::uint32_t next_ = 0x0FFF;
    Host* previous_;

    std::function<void(const std::string&)> onLog_;
    std::function<void(const std::string&)> onReport_;
    std::function<bool(const Map&, const std::string&)> writer_;
    std::function<const char*(const char*)> nextChar_;
    std::optional<std::string> baseName_;

    std::vector<std::string> lookups_;
    std::vector<Call> calls_;
    std::vector<Registration> registrations_;
    std::vector<MenuItem> menu_;
    std::vector<std::string> reports_;
    std::vector<Save> saves_;
    std::vector<std::pair<std::string, std::string>> paths_;
    std::set<HostHandle> temporariesCreated_;
    std::set<HostHandle> deleteRequests_;
    int wrongIdCalls_ = 0;
};

} // namespace standin
