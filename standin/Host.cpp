/*
 * Keeps the state behind the host functions and the records that tests read back. Constructing a
 * Host makes it the active one, on which the entries then work, and destroying it puts the
 * previous one back, so nested hosts must end in reverse order. Maps, variables and formats draw
 * their handles from one counter, so a number is not shared between them. Calls are logged through
 * Record, while lookups are kept in a list of their own.
 */
#include "standin/Host.h"

#include "standin/Characters.h"
#include "standin/Entries.h"
#include "standin/Terrain.h"

namespace standin {

namespace {

Host* g_active = nullptr;

} // namespace

Host::Host() : previous_(g_active), writer_(&WriteBitmap) {
    g_active = this;
    AddFormat("bmp", kHeightfieldType);
    AddFormat("bmp", kTextureType);
    SetCodePage(1252);
}

void Host::SetCodePage(unsigned codePage) {
    nextChar_ = [codePage](const char* at) { return NextChar(codePage, at); };
}

Host::~Host() {
    g_active = previous_;
}

Host* Host::Active() {
    return g_active;
}

HostLookupFn Host::Lookup() const {
    return EntryLookup();
}

bool Host::Offers(const std::string& function) const {
    return !faults_.Absent(function) && EntryAddress(function) != nullptr;
}

// A map of the same name is replaced under a new handle, so a handle obtained earlier for it no
// longer finds anything.
HostHandle Host::SetMap(Map map) {
    RemoveMap(map.name);
    const HostHandle handle = NewHandle();
    maps_[handle] = std::move(map);
    return handle;
}

void Host::RemoveMap(const std::string& name) {
    for (auto it = maps_.begin(); it != maps_.end(); ++it)
        if (it->second.name == name) {
            // Erasing invalidates the iterator, so the loop has to end here.
            maps_.erase(it);
            return;
        }
}

Map* Host::FindMap(const std::string& name) {
    for (auto& entry : maps_)
        if (entry.second.name == name)
            return &entry.second;
    return nullptr;
}

// Adding a known pair again gives back its first handle and uses up no number.
HostHandle Host::AddFormat(const std::string& ext, HostMapType mapType) {
    const HostHandle known = FormatFor(ext, mapType);
    if (known != HostHandle::None)
        return known;
    const HostHandle handle = NewHandle();
    formats_[handle] = Format{ext, mapType};
    return handle;
}

HostHandle Host::FormatFor(const std::string& ext, HostMapType mapType) const {
    for (const auto& entry : formats_)
        if (entry.second.ext == ext && entry.second.mapType == mapType)
            return entry.first;
    return HostHandle::None;
}

HostHandle Host::NewVariable(HostTypeID type, const std::string& name) {
    const HostHandle handle = NewHandle();
    vars_[handle] = Variable{type, name, false, {}, {}};
    return handle;
}

const Variable* Host::FindVariable(HostHandle handle) const {
    const auto found = vars_.find(handle);
    return found == vars_.end() ? nullptr : &found->second;
}

Variable* Host::Var(HostHandle handle) {
    const auto found = vars_.find(handle);
    return found == vars_.end() ? nullptr : &found->second;
}

Map* Host::MapByHandle(HostHandle handle) {
    const auto found = maps_.find(handle);
    return found == maps_.end() ? nullptr : &found->second;
}

std::size_t Host::LiveTemporaries() const {
    std::size_t live = 0;
    for (const auto& entry : vars_)
        live += entry.second.temporary ? 1 : 0;
    return live;
}

std::vector<std::string> Host::CallNames() const {
    std::vector<std::string> names;
    names.reserve(calls_.size());
    for (const Call& call : calls_)
        names.push_back(call.function);
    return names;
}

// Variables, maps, formats and the call counts in faults_ stay, so the nth call of a fault is
// still counted from construction.
void Host::ClearRecords() {
    lookups_.clear();
    calls_.clear();
    registrations_.clear();
    menu_.clear();
    reports_.clear();
    saves_.clear();
    paths_.clear();
    temporariesCreated_.clear();
    deleteRequests_.clear();
    wrongIdCalls_ = 0;
}

// A call with a wrong ID is counted and still logged. The call is stored before the hook runs, and
// the hook's line is built from the stored copy because the texts have been moved.
void Host::Record(HostHandle id, const char* function, std::string args, std::string result) {
    if (id != kPluginId)
        ++wrongIdCalls_;
    calls_.push_back({function, std::move(args), std::move(result), id});
    if (onLog_)
        onLog_(Line(calls_.back(), kPluginId));
}

} // namespace standin
