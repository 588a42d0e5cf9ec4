#include "standin/Host.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace standin {

const std::vector<std::string>& HostFunctionNames() {
    // Quarn's plug-in interface, family by family; new names only ever go last.
    static const std::vector<std::string> names = [] {
        const char* const families[] = {
            "app.ReportError",
            "var.Create var.CreateTemp var.Delete var.Rename var.GetVar var.GetName var.GetTypeID "
            "var.IsType var.GetValue var.SetValue var.GetValueEx var.SetValueEx var.CopyValue "
            "var.SetVarRef var.EditUI",
            "type.GetTypeID type.GetTypeName",
            "str.GetText str.SetText",
            "list.nItems list.CreateItem list.GetItemI list.GetItemA list.DelItemI list.DelItemA "
            "list.DelAll",
            "map.Init map.Free map.GetMapType map.GetPixelSize map.GetWrapFlag map.GetWidth "
            "map.GetHeight map.GetPixel map.SetPixel map.GetMinMaxAlt map.GetHorizScale "
            "map.GetMosaicFlag map.GetMosaicTileSize map.GetMosaicTilesX map.GetMosaicTilesY "
            "map.GetFlag map.SetFlag map.GetSettingsList map.SaveFile map.LoadFile "
            "map.GetNameInProject",
            "tile.GetMinMaxAlt tile.GetPixel tile.SetPixel tile.GetTileCoords",
            "format.Create format.CreateGeneric format.SetFlags format.SetInfoStr format.GetExt "
            "format.GetOptionList format.GetOptionValue format.SetOptionValue "
            "format.GetFormatByExt format.GetFormatList format.IsMosaic format.IsNative",
            "progbox.ShowWnd progbox.HideWnd progbox.SetTitle progbox.SetProgress",
            "combosel.SetOptions combosel.GetOptions combosel.SetCurSel combosel.GetCurSel",
            "buffer.Init buffer.Free buffer.nItems buffer.MemSize buffer.ItemSize buffer.GetPtr "
            "buffer.GetValue buffer.SetValue",
            "project.GetHeightfieldRange project.GetMap",
            "view.ShowMap",
            "calc.AM.GetPixelColour calc.AM.GetIDfromColour",
            "file.GetExt file.GetFilenameNoExt file.GetDir file.GetFilenameNoDir file.FileExists",
            "kivfunc.LoadFunc kivfunc.LoadFuncEx kivfunc.GetFunc kivfunc.GetReturnTypeID "
            "kivfunc.GetArgListPrototype kivfunc.Execute",
            "menu.InsertItem",
        };
        std::vector<std::string> all;
        for (const char* family : families) {
            std::string word;
            for (const char* c = family;; ++c) {
                if (*c == ' ' || *c == '\0') {
                    if (!word.empty())
                        all.push_back(word);
                    word.clear();
                    if (*c == '\0')
                        break;
                } else {
                    word.push_back(*c);
                }
            }
        }
        return all;
    }();
    return names;
}

namespace {

Host* g_active = nullptr;

std::string Num(std::uint64_t value) {
    return std::to_string(value);
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string Quote(const char* text) {
    if (!text)
        return "null";
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            out.push_back(*c);
        }
    }
    return out + "\"";
}

// The entry points the plug-in calls; each finds the active host and works on it.
struct Host::Impl {
    static Host& H() { return *g_active; }

    static void* HOSTCALL Lookup(HostHandle id, const char* name);

    static HostBool HOSTCALL AppReportError(HostHandle id, const char* message) {
        Host& h = H();
        const std::string text = message ? message : "";
        h.Record(id, "app.ReportError", Quote(message), "");
        h.reports.push_back(text);
        if (h.onReport)
            h.onReport(text);
        return h.Failing("app.ReportError") ? 0 : 1;
    }

    static HostHandle NewVar(HostTypeID type, std::string name, bool temporary) {
        Host& h = H();
        const HostHandle handle = ++h.next_;
        h.vars_[handle] = Variable{type, std::move(name), temporary, {}, {}};
        if (temporary)
            h.temporariesCreated.insert(handle);
        return handle;
    }

    static HostHandle HOSTCALL VarCreate(HostHandle id, HostTypeID type, const char* name) {
        Host& h = H();
        const HostHandle handle = h.Failing("var.Create") || !name ? 0 : NewVar(type, name, false);
        h.Record(id, "var.Create", Num(type) + ", " + Quote(name), Num(handle));
        return handle;
    }

    static HostHandle HOSTCALL VarCreateTemp(HostHandle id, HostTypeID type) {
        Host& h = H();
        const HostHandle handle = h.Failing("var.CreateTemp") ? 0 : NewVar(type, "", true);
        h.Record(id, "var.CreateTemp", Num(type), Num(handle));
        return handle;
    }

    static HostBool HOSTCALL VarDelete(HostHandle id, HostHandle var) {
        Host& h = H();
        h.deleteRequests.insert(var);
        const bool ok = !h.Failing("var.Delete") && h.vars_.erase(var) != 0;
        h.Record(id, "var.Delete", Num(var), Bool(ok));
        return ok;
    }

    static HostBool HOSTCALL VarSetValueEx(HostHandle id, HostHandle var, HostTypeID type,
                                           const void* value) {
        Host& h = H();
        Variable* v = h.Var(var);
        bool ok = !h.Failing("var.SetValueEx") && v && v->type == type && value;
        std::string shown = value ? "&?" : "null";
        if (value && type == HostType::Bool)
            shown = "&" + Num(*static_cast<const std::uint8_t*>(value));
        if (ok) {
            const auto* bytes = static_cast<const std::uint8_t*>(value);
            if (type == HostType::String)
                v->text = static_cast<const char*>(value);
            else
                v->value.assign(bytes, bytes + (type == HostType::Bool ? 1 : 4));
        }
        h.Record(id, "var.SetValueEx", Num(var) + ", " + Num(type) + ", " + shown, Bool(ok));
        return ok;
    }

    static const char* HOSTCALL StrGetText(HostHandle id, HostHandle str) {
        Host& h = H();
        Variable* v = h.Var(str);
        const char* text = !h.Failing("str.GetText") && v && v->type == HostType::String
                               ? v->text.c_str()
                               : nullptr;
        h.Record(id, "str.GetText", Num(str), Quote(text));
        return text;
    }

    static std::uint32_t HOSTCALL MapGetMapType(HostHandle id, HostHandle map) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        const std::uint32_t type = !h.Failing("map.GetMapType") && m ? m->mapType : 0;
        h.Record(id, "map.GetMapType", Num(map), Num(type));
        return type;
    }

    static HostBool HOSTCALL MapGetFlag(HostHandle id, HostHandle map, std::uint32_t flag) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        const bool set = !h.Failing("map.GetFlag") && m && m->flags.count(flag) != 0;
        h.Record(id, "map.GetFlag", Num(map) + ", " + Num(flag), Bool(set));
        return set;
    }

    static HostBool HOSTCALL MapSaveFile(HostHandle id, HostHandle map, const char* file,
                                         HostHandle format, std::uint32_t first,
                                         std::uint32_t second) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        bool knownFormat = false;
        for (const auto& entry : h.formats_)
            knownFormat = knownFormat || entry.second == format;
        bool ok = !h.Failing("map.SaveFile") && m && file && *file && knownFormat;
        if (ok)
            ok = h.writer ? h.writer(*m, file) : true;
        if (m && file)
            h.saves.push_back({m->name, file, format, first, second, ok});
        h.Record(id, "map.SaveFile",
                 Num(map) + ", " + Quote(file) + ", " + Num(format) + ", " + Num(first) + ", " +
                     Num(second),
                 Bool(ok));
        return ok;
    }

    static HostBool HOSTCALL MapGetNameInProject(HostHandle id, HostHandle map, HostHandle str) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        Variable* v = h.Var(str);
        const bool ok = !h.Failing("map.GetNameInProject") && m && v && v->type == HostType::String;
        if (ok)
            v->text = m->name;
        h.Record(id, "map.GetNameInProject", Num(map) + ", " + Num(str), Bool(ok));
        return ok;
    }

    static HostHandle HOSTCALL FormatGetFormatByExt(HostHandle id, const char* mapName,
                                                    std::uint32_t mapType, const char* ext) {
        Host& h = H();
        HostHandle format = 0;
        const auto found = ext ? h.formats_.find(ext) : h.formats_.end();
        if (!h.Failing("format.GetFormatByExt") && mapName && found != h.formats_.end()) {
            Map* m = h.FindMap(mapName);
            if (m && m->mapType == mapType)
                format = found->second;
        }
        h.Record(id, "format.GetFormatByExt",
                 Quote(mapName) + ", " + Num(mapType) + ", " + Quote(ext), Num(format));
        return format;
    }

    static HostHandle HOSTCALL ProjectGetMap(HostHandle id, const char* name) {
        Host& h = H();
        HostHandle handle = 0;
        if (!h.Failing("project.GetMap") && name)
            for (const auto& entry : h.maps_)
                if (entry.second.name == name)
                    handle = entry.first;
        h.Record(id, "project.GetMap", Quote(name), Num(handle));
        return handle;
    }

    static HostBool HOSTCALL FileGetFilenameNoExt(HostHandle id, HostHandle str, const char* path) {
        Host& h = H();
        Variable* v = h.Var(str);
        const bool ok =
            !h.Failing("file.GetFilenameNoExt") && v && v->type == HostType::String && path;
        if (ok) {
            std::string text = path;
            const auto slash = text.find_last_of("\\/");
            const auto dot = text.find_last_of('.');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                text.erase(dot);
            v->text = text;
        }
        h.Record(id, "file.GetFilenameNoExt", Num(str) + ", " + Quote(path), Bool(ok));
        return ok;
    }

    static std::uint32_t HOSTCALL KivfuncLoadFunc(HostHandle id, const char* function,
                                                  HostTypeID type, std::uint32_t value) {
        Host& h = H();
        const bool ok = !h.Failing("kivfunc.LoadFunc") && function;
        if (ok)
            h.registrations.push_back({function, type, value});
        h.Record(id, "kivfunc.LoadFunc", Quote(function) + ", " + Num(type) + ", " + Num(value),
                 ok ? "1" : "0");
        return ok ? 1 : 0;
    }

    static HostBool HOSTCALL MenuInsertItem(HostHandle id, const char* function,
                                            const char* caption) {
        Host& h = H();
        const bool ok = !h.Failing("menu.InsertItem") && function && caption;
        if (ok)
            h.menu.push_back({function, caption});
        h.Record(id, "menu.InsertItem", Quote(function) + ", " + Quote(caption), Bool(ok));
        return ok;
    }

    // Functions the plug-in binds but has no business calling: each records itself.
    template <std::size_t N> static std::uint32_t HOSTCALL Unwired(HostHandle id) {
        H().Record(id, HostFunctionNames()[N].c_str(), "unexpected", "0");
        return 0;
    }

    template <std::size_t... N>
    static std::array<void*, sizeof...(N)> UnwiredTable(std::index_sequence<N...>) {
        return {reinterpret_cast<void*>(&Unwired<N>)...};
    }

    static void* Address(const std::string& name) {
        static const std::map<std::string, void*> wired = {
            {"app.ReportError", reinterpret_cast<void*>(&AppReportError)},
            {"var.Create", reinterpret_cast<void*>(&VarCreate)},
            {"var.CreateTemp", reinterpret_cast<void*>(&VarCreateTemp)},
            {"var.Delete", reinterpret_cast<void*>(&VarDelete)},
            {"var.SetValueEx", reinterpret_cast<void*>(&VarSetValueEx)},
            {"str.GetText", reinterpret_cast<void*>(&StrGetText)},
            {"map.GetMapType", reinterpret_cast<void*>(&MapGetMapType)},
            {"map.GetFlag", reinterpret_cast<void*>(&MapGetFlag)},
            {"map.SaveFile", reinterpret_cast<void*>(&MapSaveFile)},
            {"map.GetNameInProject", reinterpret_cast<void*>(&MapGetNameInProject)},
            {"format.GetFormatByExt", reinterpret_cast<void*>(&FormatGetFormatByExt)},
            {"project.GetMap", reinterpret_cast<void*>(&ProjectGetMap)},
            {"file.GetFilenameNoExt", reinterpret_cast<void*>(&FileGetFilenameNoExt)},
            {"kivfunc.LoadFunc", reinterpret_cast<void*>(&KivfuncLoadFunc)},
            {"menu.InsertItem", reinterpret_cast<void*>(&MenuInsertItem)},
        };
        static const auto unwired = UnwiredTable(std::make_index_sequence<97>());
        const auto found = wired.find(name);
        if (found != wired.end())
            return found->second;
        const auto& names = HostFunctionNames();
        for (std::size_t i = 0; i < names.size() && i < unwired.size(); ++i)
            if (names[i] == name)
                return unwired[i];
        return nullptr;
    }
};

void* HOSTCALL Host::Impl::Lookup(HostHandle id, const char* name) {
    Host& h = H();
    const std::string wanted = name ? name : "";
    h.lookups.push_back(wanted);
    if (id != kPluginId)
        ++h.wrongIdCalls;
    return h.Offers(wanted) ? Address(wanted) : nullptr;
}

Host::Host() : writer(&WriteBitmap), previous_(g_active) {
    g_active = this;
    AddFormat("bmp");
}

Host::~Host() {
    g_active = previous_;
}

Host* Host::Active() {
    return g_active;
}

HostLookupFn Host::Lookup() const {
    return &Impl::Lookup;
}

bool Host::Offers(const std::string& function) const {
    return absent_.count(function) == 0 && Impl::Address(function) != nullptr;
}

bool Host::Failing(const std::string& function) {
    const int nth = ++callCounts_[function];
    const auto from = failingFrom_.find(function);
    const auto nthCalls = failingCalls_.find(function);
    return (from != failingFrom_.end() && nth >= from->second) ||
           (nthCalls != failingCalls_.end() && nthCalls->second.count(nth) != 0);
}

HostHandle Host::SetMap(Map map) {
    RemoveMap(map.name);
    const HostHandle handle = ++next_;
    maps_[handle] = std::move(map);
    return handle;
}

void Host::RemoveMap(const std::string& name) {
    for (auto it = maps_.begin(); it != maps_.end(); ++it)
        if (it->second.name == name) {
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

HostHandle Host::AddFormat(const std::string& ext) {
    const auto found = formats_.find(ext);
    if (found != formats_.end())
        return found->second;
    return formats_[ext] = ++next_;
}

HostHandle Host::NewVariable(HostTypeID type, const std::string& name) {
    const HostHandle handle = ++next_;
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
    for (const Call& call : calls)
        names.push_back(call.function);
    return names;
}

void Host::ClearRecords() {
    lookups.clear();
    calls.clear();
    registrations.clear();
    menu.clear();
    reports.clear();
    saves.clear();
    temporariesCreated.clear();
    deleteRequests.clear();
    wrongIdCalls = 0;
}

std::string Host::Line(const Call& call) {
    std::string line = call.function + "(" + call.args + ")";
    if (!call.result.empty())
        line += " = " + call.result;
    if (call.id != kPluginId)
        line += " [wrong ID handle " + Num(call.id) + "]";
    return line;
}

void Host::Record(HostHandle id, const char* function, std::string args, std::string result) {
    if (id != kPluginId)
        ++wrongIdCalls;
    calls.push_back({function, std::move(args), std::move(result), id});
    if (onLog)
        onLog(Line(calls.back()));
}

} // namespace standin
