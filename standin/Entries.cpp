// The host functions' bodies. Each is checked at compile time against the
// signature the plug-in's table declares for it.
#include "standin/Entries.h"

#include "hostapi/HostFunctions.h"
#include "standin/Host.h"
#include "standin/HostNames.h"

#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <type_traits>
#include <utility>

namespace standin {

namespace {

// A true/false answer as the host puts it in the return register.
using WideBool = std::uint32_t;

// True goes out as 0x2 and false as 0x100, whose low byte is 0. A caller has to read one byte and
// test it for non-zero: comparing with 1 would miss a true.
WideBool Answer(bool value) {
    return value ? kAnswerTrue : kAnswerFalse;
}

// What an ANSI host does with a path longer than its buffer: refuses it, and
// the transcript says so after the answer.
bool Fits(const char* path) {
    // A null path passes, leaving each caller to judge null by its own test. The length is in
    // bytes, not characters: 259 passes and, with its terminator, fills 260; a path of 260 is
    // refused.
    return !path || std::strlen(path) <= kLongestPath;
}
std::string Refused(const char* path) {
    return "false (refused: a path of " + Num(std::strlen(path)) + " bytes, more than " +
           Num(kLongestPath) + ")";
}

// An entry serves a declared signature when it takes the same arguments, with
// the same calling convention, and returns the same type; a HostBool may be
// answered wide.
template <typename Declared, typename Entry> struct Serves : std::false_type {};
template <typename R, typename... Args>
struct Serves<R(HOSTCALL*)(Args...), R(HOSTCALL*)(Args...)> : std::true_type {};
// The declared side reads one byte of the answer, so the entry may fill the whole 32-bit word. The
// reverse, a one-byte answer for a 32-bit declaration, stays refused.
template <typename... Args>
struct Serves<HostBool(HOSTCALL*)(Args...), WideBool(HOSTCALL*)(Args...)> : std::true_type {};

// The functions that have a declared signature of their own, not HostUncalled.
constexpr std::size_t kCalledFunctions = 0
// NOLINTNEXTLINE(bugprone-macro-parentheses): each expansion is one term of the sum.
#define TERVIK_CALLED(name, ident, signature) +(std::is_same_v<signature, HostUncalled> ? 0 : 1)
    TERVIK_HOST_FUNCTIONS(TERVIK_CALLED)
#undef TERVIK_CALLED
    ;

} // namespace

// Static functions gathered in a struct, so that one friend declaration in Host opens its private
// state to them all. A body does its work, hands arguments and result to Record, then answers.
// Failing stands first in the conditions that use it, so a call with bad arguments still counts
// towards the nth call that is to fail.
struct Entries {
    // A Host must be alive whenever the plug-in calls, since the pointer is followed untested.
    static Host& H() { return *Host::Active(); }

    // Each name asked for is noted, found or not, null as an empty text. A wrong ID is counted
    // here because lookups do not go through Record; it does not change the answer.
    static void* HOSTCALL Lookup(HostHandle id, const char* name) {
        Host& h = H();
        const std::string wanted = name ? name : "";
        h.lookups_.push_back(wanted);
        if (id != Host::kPluginId)
            ++h.wrongIdCalls_;
        return h.Offers(wanted) ? Address(wanted) : nullptr;
    }

    // The text is stored before the hook runs, so the hook can already find it in Reports. Failing
    // is asked last and decides the answer alone: a report set to fail has still been stored and
    // passed on.
    static WideBool HOSTCALL AppReportError(HostHandle id, const char* message) {
        Host& h = H();
        const std::string text = message ? message : "";
        h.Record(id, "app.ReportError", Quote(message), "");
        h.reports_.push_back(text);
        if (h.onReport_)
            h.onReport_(text);
        return Answer(!h.faults_.Failing("app.ReportError"));
    }

    // Both create calls end here. A temporary's handle goes into a set that VarDelete leaves
    // alone, so the temporaries made can later be compared with the delete requests.
    static HostHandle NewVar(HostTypeID type, std::string name, bool temporary) {
        Host& h = H();
        const HostHandle handle = h.NewHandle();
        h.vars_[handle] = Variable{type, std::move(name), temporary, {}, {}};
        if (temporary)
            h.temporariesCreated_.insert(handle);
        return handle;
    }

    static HostHandle HOSTCALL VarCreate(HostHandle id, HostTypeID type, const char* name) {
        Host& h = H();
        const HostHandle handle =
            h.faults_.Failing("var.Create") || !name ? HostHandle::None : NewVar(type, name, false);
        h.Record(id, "var.Create", Num(type) + ", " + Quote(name), Num(handle));
        return handle;
    }

    static HostHandle HOSTCALL VarCreateTemp(HostHandle id, HostTypeID type) {
        Host& h = H();
        const HostHandle handle =
            h.faults_.Failing("var.CreateTemp") ? HostHandle::None : NewVar(type, "", true);
        h.Record(id, "var.CreateTemp", Num(type), Num(handle));
        return handle;
    }

    static WideBool HOSTCALL VarDelete(HostHandle id, HostHandle var) {
        Host& h = H();
        h.deleteRequests_.insert(var);
        // With a fault set, erase is skipped and the variable lives on. Erasing an unknown or
        // already deleted handle removes 0 entries, so a second delete answers false.
        const bool ok = !h.faults_.Failing("var.Delete") && h.vars_.erase(var) != 0;
        h.Record(id, "var.Delete", Num(var), Bool(ok));
        return Answer(ok);
    }

    static WideBool HOSTCALL VarSetValueEx(HostHandle id, HostHandle var, HostTypeID type,
                                           const void* value) {
        Host& h = H();
        Variable* v = h.Var(var);
        const bool ok = !h.faults_.Failing("var.SetValueEx") && v && v->type == type && value;
        std::string shown = value ? "&?" : "null";
        if (value && type == HostType::Bool)
            shown = "&" + Num(*static_cast<const std::uint8_t*>(value));
        if (ok) {
            const auto* bytes = static_cast<const std::uint8_t*>(value);
            // The type decides how much is copied from the caller: a String up to its terminator,
            // a Bool 1 byte, anything else 4, as for a Map variable (type 60).
            if (type == HostType::String)
                v->text = static_cast<const char*>(value);
            else
                v->value.assign(bytes, bytes + (type == HostType::Bool ? 1 : 4));
        }
        h.Record(id, "var.SetValueEx", Num(var) + ", " + Num(type) + ", " + shown, Bool(ok));
        return Answer(ok);
    }

    static const char* HOSTCALL StrGetText(HostHandle id, HostHandle str) {
        Host& h = H();
        Variable* v = h.Var(str);
        // The pointer is into the variable's own text, so it holds until that text is changed or
        // the variable deleted. Creating others does not move it, as a std::map keeps its entries
        // in place.
        const char* text = !h.faults_.Failing("str.GetText") && v && v->type == HostType::String
                               ? v->text.c_str()
                               : nullptr;
        h.Record(id, "str.GetText", Num(str), Quote(text));
        return text;
    }

    static HostMapType HOSTCALL MapGetMapType(HostHandle id, HostHandle map) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        const HostMapType type =
            !h.faults_.Failing("map.GetMapType") && m ? m->mapType : HostMapType{};
        h.Record(id, "map.GetMapType", Num(map), Num(type));
        return type;
    }

    static WideBool HOSTCALL MapGetFlag(HostHandle id, HostHandle map, HostMapFlag flag) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        const bool set = !h.faults_.Failing("map.GetFlag") && m && m->flags.count(flag) != 0;
        h.Record(id, "map.GetFlag", Num(map) + ", " + Num(flag), Bool(set));
        return Answer(set);
    }

    static WideBool HOSTCALL MapSaveFile(HostHandle id, HostHandle map, const char* file,
                                         HostHandle format, std::uint32_t first,
                                         std::uint32_t second) {
        Host& h = H();
        h.Given("map.SaveFile", file);
        Map* m = h.MapByHandle(map);
        // A format writes only maps of its own type.
        const auto writer = h.formats_.find(format);
        const bool fits = m && writer != h.formats_.end() && writer->second.mapType == m->mapType;
        bool ok = !h.faults_.Failing("map.SaveFile") && fits && file && *file && Fits(file);
        // The writer runs only for a call that has passed the checks, and its result becomes the
        // answer. With an empty writer the save counts as done though no file is written.
        if (ok)
            ok = h.writer_ ? h.writer_(*m, file) : true;
        // Failed saves are listed too, with ok false, as long as the map is known and a path was
        // given.
        if (m && file)
            h.saves_.push_back({m->name, file, format, first, second, ok});
        h.Record(id, "map.SaveFile",
                 Num(map) + ", " + Quote(file) + ", " + Num(format) + ", " + Num(first) + ", " +
                     Num(second),
                 Fits(file) ? Bool(ok) : Refused(file));
        return Answer(ok);
    }

    static WideBool HOSTCALL MapGetNameInProject(HostHandle id, HostHandle map, HostHandle str) {
        Host& h = H();
        Map* m = h.MapByHandle(map);
        Variable* v = h.Var(str);
        const bool ok =
            !h.faults_.Failing("map.GetNameInProject") && m && v && v->type == HostType::String;
        // The name goes into the caller's own String variable, whose old text stays when the call
        // fails.
        if (ok)
            v->text = m->name;
        h.Record(id, "map.GetNameInProject", Num(map) + ", " + Num(str), Bool(ok));
        return Answer(ok);
    }

    static HostHandle HOSTCALL FormatGetFormatByExt(HostHandle id, const char* mapName,
                                                    HostMapType mapType, const char* ext) {
        Host& h = H();
        HostHandle format = HostHandle::None;
        if (!h.faults_.Failing("format.GetFormatByExt") && mapName && ext) {
            // The named map must exist and have the type asked for, though the format is then
            // chosen by extension and type alone. FormatFor compares exactly: with the two
            // starting formats, "bmp" is found and ".bmp" is not.
            Map* m = h.FindMap(mapName);
            if (m && m->mapType == mapType)
                format = h.FormatFor(ext, mapType);
        }
        h.Record(id, "format.GetFormatByExt",
                 Quote(mapName) + ", " + Num(mapType) + ", " + Quote(ext), Num(format));
        return format;
    }

    static HostHandle HOSTCALL ProjectGetMap(HostHandle id, const char* name) {
        Host& h = H();
        HostHandle handle = HostHandle::None;
        if (!h.faults_.Failing("project.GetMap") && name)
            for (const auto& entry : h.maps_)
                if (entry.second.name == name)
                    handle = entry.first;
        h.Record(id, "project.GetMap", Quote(name), Num(handle));
        return handle;
    }

    static WideBool HOSTCALL FileGetFilenameNoExt(HostHandle id, HostHandle str, const char* path) {
        Host& h = H();
        h.Given("file.GetFilenameNoExt", path);
        Variable* v = h.Var(str);
        const bool ok = !h.faults_.Failing("file.GetFilenameNoExt") && v &&
                        v->type == HostType::String && path && Fits(path);
        if (ok) {
            // By characters: a second byte 0x5C is no folder's end.
            const char* dot = nullptr;
            // A separator clears the dot found so far, so only the last dot of the last part
            // counts: C:\a.b\map.v2.bmp gives C:\a.b\map.v2, and C:\a.b\map stays whole. nextChar_
            // must move forward on each step or the loop would not end.
            for (const char* at = path; *at; at = h.nextChar_(at))
                if (*at == '\\' || *at == '/')
                    dot = nullptr;
                else if (*at == '.')
                    dot = at;
            v->text = dot ? std::string(path, dot) : std::string(path);
            // The fixed answer replaces the text only after the checks, so a refused or failing
            // call stays so.
            if (h.baseName_)
                v->text = *h.baseName_;
        }
        h.Record(id, "file.GetFilenameNoExt", Num(str) + ", " + Quote(path),
                 Fits(path) ? Bool(ok) : Refused(path));
        return Answer(ok);
    }

    static std::uint32_t HOSTCALL KivfuncLoadFunc(HostHandle id, const char* function,
                                                  HostTypeID type, std::uint32_t value) {
        Host& h = H();
        // Only the function name is checked: type and value are stored as given, and a name
        // registered twice is listed twice.
        const bool ok = !h.faults_.Failing("kivfunc.LoadFunc") && function;
        if (ok)
            h.registrations_.push_back({function, type, value});
        h.Record(id, "kivfunc.LoadFunc", Quote(function) + ", " + Num(type) + ", " + Num(value),
                 ok ? "1" : "0");
        return ok ? 1 : 0;
    }

    static WideBool HOSTCALL MenuInsertItem(HostHandle id, const char* function,
                                            const char* caption) {
        Host& h = H();
        const bool ok = !h.faults_.Failing("menu.InsertItem") && function && caption;
        if (ok)
            h.menu_.push_back({function, caption});
        h.Record(id, "menu.InsertItem", Quote(function) + ", " + Quote(caption), Bool(ok));
        return Answer(ok);
    }

    // Functions the plug-in binds but has no business calling: each records itself.
    template <std::size_t N> static std::uint32_t HOSTCALL Unwired(HostHandle id) {
        // N is the function's place in HostFunctionNames, so each instance can record its own name
        // without being told it.
        H().Record(id, HostFunctionNames()[N].c_str(), "unexpected", "0");
        return 0;
    }
    static_assert(Serves<HostPointer<HostUncalled>::type, decltype(&Unwired<0>)>::value,
                  "an unwired entry takes what HostUncalled declares");

    template <std::size_t... N>
    static std::array<void*, sizeof...(N)> UnwiredTable(std::index_sequence<N...>) {
        // Slot i holds the instance for N = i, so an index into the names is also an index here.
        return {reinterpret_cast<void*>(&Unwired<N>)...};
    }

    struct Wired {
        const char* name;
        void* address;
    };

    // F serves only the compile-time check, and nothing here compares it with the name, so each
    // row has to pair the two itself. The cast to void* then drops the signature.
    template <HostFn F, typename Entry> static Wired Wire(const char* name, Entry entry) {
        static_assert(Serves<HostFnPtr<F>, Entry>::value,
                      "the entry does not take or give what the plug-in's table declares");
        return {name, reinterpret_cast<void*>(entry)};
    }

    static void* Address(const std::string& name) {
        static const Wired wired[] = {
            Wire<HostFn::app_ReportError>("app.ReportError", &AppReportError),
            Wire<HostFn::var_Create>("var.Create", &VarCreate),
            Wire<HostFn::var_CreateTemp>("var.CreateTemp", &VarCreateTemp),
            Wire<HostFn::var_Delete>("var.Delete", &VarDelete),
            Wire<HostFn::var_SetValueEx>("var.SetValueEx", &VarSetValueEx),
            Wire<HostFn::str_GetText>("str.GetText", &StrGetText),
            Wire<HostFn::map_GetMapType>("map.GetMapType", &MapGetMapType),
            Wire<HostFn::map_GetFlag>("map.GetFlag", &MapGetFlag),
            Wire<HostFn::map_SaveFile>("map.SaveFile", &MapSaveFile),
            Wire<HostFn::map_GetNameInProject>("map.GetNameInProject", &MapGetNameInProject),
            Wire<HostFn::format_GetFormatByExt>("format.GetFormatByExt", &FormatGetFormatByExt),
            Wire<HostFn::project_GetMap>("project.GetMap", &ProjectGetMap),
            Wire<HostFn::file_GetFilenameNoExt>("file.GetFilenameNoExt", &FileGetFilenameNoExt),
            Wire<HostFn::kivfunc_LoadFunc>("kivfunc.LoadFunc", &KivfuncLoadFunc),
            Wire<HostFn::menu_InsertItem>("menu.InsertItem", &MenuInsertItem),
        };
        // Compares two counts: 15 rows against the signatures other than HostUncalled. Giving a
        // function its own signature without adding a row stops the build.
        static_assert(std::size(wired) == kCalledFunctions,
                      "every function the plug-in calls is wired, and only those");
        static const auto unwired = UnwiredTable(std::make_index_sequence<97>());
        // The bodies are searched first, so a name that also stands in HostFunctionNames gets its
        // body and not the unwired slot of the same index.
        for (const Wired& w : wired)
            if (name == w.name)
                return w.address;
        const auto& names = HostFunctionNames();
        for (std::size_t i = 0; i < names.size() && i < unwired.size(); ++i)
            if (names[i] == name)
                return unwired[i];
        return nullptr;
    }
};

HostLookupFn EntryLookup() {
    return &Entries::Lookup;
}

void* EntryAddress(const std::string& name) {
    return Entries::Address(name);
}

} // namespace standin
