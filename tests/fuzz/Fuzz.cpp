// Inputs nobody planned: each input decides what the stand-in host offers and
// answers, what the user types and in which code page, where the module lies,
// which allocation fails and in what order the host calls the exports. After
// every export the plug-in's promises are checked; a broken one aborts with a
// line that names it, so the fuzzer keeps the input.
#include "framework/CodePage.h"
#include "framework/scripted/Scripted.h"
#include "hostapi/ExtAPI.h"
#include "hostapi/HostFunctions.h"
#include "hostapi/Messages.h"
#include "plugin/Exports.h"
#include "standin/Host.h"
#include "standin/Terrain.h"

#include TERVIK_FUZZED_DATA_PROVIDER

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One call of a host function as the plug-in made it and saw its answer.
struct Call {
    HostFn fn = HostFn::Count;
    HostHandle id = HostHandle::None;
    HostHandle handle = HostHandle::None; // the variable or map it was about
    std::optional<std::string> text;      // the path, name or message handed over
    std::uint32_t answer = 0;             // what the plug-in was given back
    std::optional<std::string> answerText;
    // map.SaveFile keeps its format handle here as well, and CheckExport casts it back to compare.
    // It stays -1 when var.SetValueEx got a null value or a type other than Bool, so such a call
    // matches neither 0 nor 1.
    int value = -1; // var.SetValueEx: the byte written
};

// What one input has set up and what has happened so far. The logs only grow during an input, so a
// check covers one operation by starting at the sizes noted before it.
struct Run {
    FuzzedDataProvider* in = nullptr;
    standin::Host* host = nullptr;
    void* real[kHostFunctionCount] = {};
    std::vector<Call> calls;
    std::vector<std::string> lookups;
    std::vector<HostHandle> known; // handles a confused host might hand back
    std::string road;              // how the last export ended, for picking seeds
};

// The host's entry points carry no context argument, so the wrappers find the current input here.
// It must be set before anything calls In(), and is cleared at the end because the Run it points
// to is a local.
Run* g_run = nullptr;

[[noreturn]] void Broken(const char* promise, const std::string& detail = "") {
    std::fprintf(stderr, "\nbroken promise: %s%s%s\n", promise, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

// The detail is built by the caller even when the promise holds, so its expression must be valid
// in both cases.
void Expect(bool kept, const char* promise, const std::string& detail = "") {
    if (!kept)
        Broken(promise, detail);
}

FuzzedDataProvider& In() {
    return *g_run->in;
}

// The host's answers: mostly its own, sometimes whatever the input says.
HostHandle AnswerHandle(HostHandle real) {
    // 200 of the 256 byte values keep the real answer, so a chain of calls can still go through
    // undisturbed. A provider with no bytes left yields 0, which also means the real answer.
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    if (pick < 200)
        return real;
    switch (pick % 4) {
    case 0:
        return HostHandle::None;
    case 1:
        // A handle the host knows but perhaps of the wrong kind, such as a map where a variable
        // was expected. With nothing known the real one stands, as size() - 1 would wrap round.
        return g_run->known.empty() ? real
                                    : g_run->known[In().ConsumeIntegralInRange<std::size_t>(
                                          0, g_run->known.size() - 1)];
    case 2:
        return HostHandle{In().ConsumeIntegral<std::uint32_t>()};
    default:
        return HostHandle{Number(real) + 1};
    }
}

HostBool AnswerBool(HostBool real) {
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    if (pick < 200)
        return real;
    // Odd picks flip the answer; even ones take whatever the input holds, and the checks count
    // each non-zero answer as true.
    return pick % 2 ? static_cast<HostBool>(!real) : In().ConsumeIntegral<HostBool>();
}

// The invented text lives in keep, which must outlast the plug-in's use of the pointer. Null and
// the empty string are separate cases, so the plug-in has to cope with both.
const char* AnswerText(const char* real, std::string& keep) {
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    if (pick < 200)
        return real;
    switch (pick % 3) {
    case 0:
        return nullptr;
    case 1:
        return "";
    default:
        keep = In().ConsumeRandomLengthString(5000);
        return keep.c_str();
    }
}

// Gives back the type that Lookup erased when it stored the address as void*. F picks both the
// slot and the signature, so the two cannot drift apart.
template <HostFn F> HostFnPtr<F> Real() {
    return reinterpret_cast<HostFnPtr<F>>(g_run->real[static_cast<std::size_t>(F)]);
}

// The reference is good only until the next Begin, since the vector may move its elements as it
// grows. A wrapper therefore has to finish its record before it returns to the plug-in.
Call& Begin(HostFn fn, HostHandle id) {
    Call& call = g_run->calls.emplace_back();
    call.fn = fn;
    call.id = id;
    return call;
}

// Copies the text at the time of the call, as the caller's buffer may change afterwards. Null
// becomes nullopt, so null and empty stay apart in the checks.
std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The host functions the plug-in calls, each between the plug-in and the
// stand-in's own entry, with exactly the type the plug-in calls it by.
namespace entry {

HostBool HOSTCALL ReportError(HostHandle id, const char* message) {
    Call& c = Begin(HostFn::app_ReportError, id);
    c.text = Text(message);
    c.answer = AnswerBool(Real<HostFn::app_ReportError>()(id, message));
    return static_cast<HostBool>(c.answer);
}

HostHandle HOSTCALL VarCreate(HostHandle id, HostTypeID type, const char* name) {
    const HostHandle real = Real<HostFn::var_Create>()(id, type, name);
    Call& c = Begin(HostFn::var_Create, id);
    c.text = Text(name);
    c.answer = Number(AnswerHandle(real));
    return HostHandle{c.answer};
}

HostHandle HOSTCALL VarCreateTemp(HostHandle id, HostTypeID type) {
    const HostHandle real = Real<HostFn::var_CreateTemp>()(id, type);
    Call& c = Begin(HostFn::var_CreateTemp, id);
    c.answer = Number(AnswerHandle(real));
    return HostHandle{c.answer};
}

HostBool HOSTCALL VarDelete(HostHandle id, HostHandle var) {
    const HostBool real = Real<HostFn::var_Delete>()(id, var);
    Call& c = Begin(HostFn::var_Delete, id);
    c.handle = var;
    // The answer may be bent to a failure after the real delete; CheckExport counts the attempt
    // whatever was answered.
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

HostBool HOSTCALL VarSetValueEx(HostHandle id, HostHandle var, HostTypeID type, const void* value) {
    const HostBool real = Real<HostFn::var_SetValueEx>()(id, var, type, value);
    Call& c = Begin(HostFn::var_SetValueEx, id);
    c.handle = var;
    if (value && type == HostType::Bool)
        c.value = *static_cast<const std::uint8_t*>(value);
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

const char* HOSTCALL StrGetText(HostHandle id, HostHandle str) {
    // Static, so an invented text stays valid after the return, until a later call replaces it.
    static std::string kept;
    const char* text = AnswerText(Real<HostFn::str_GetText>()(id, str), kept);
    Call& c = Begin(HostFn::str_GetText, id);
    c.handle = str;
    c.answerText = Text(text);
    return text;
}

HostMapType HOSTCALL MapGetMapType(HostHandle id, HostHandle map) {
    const HostMapType real = Real<HostFn::map_GetMapType>()(id, map);
    Call& c = Begin(HostFn::map_GetMapType, id);
    c.handle = map;
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    // Pick 201 gives any number, 202 the swap: XOR with 3 turns 1 into 2 and 2 into 1.
    c.answer = pick < 200 ? Number(real)
               : pick % 2 ? In().ConsumeIntegral<std::uint32_t>()
                          : Number(real) ^ 3; // the other map's type
    return HostMapType{c.answer};
}

HostBool HOSTCALL MapGetFlag(HostHandle id, HostHandle map, HostMapFlag flag) {
    const HostBool real = Real<HostFn::map_GetFlag>()(id, map, flag);
    Call& c = Begin(HostFn::map_GetFlag, id);
    c.handle = map;
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

HostBool HOSTCALL MapSaveFile(HostHandle id, HostHandle map, const char* file, HostHandle format,
                              std::uint32_t first, std::uint32_t second) {
    Expect(!file || std::strlen(file) < 260, "no path of 260 bytes or more reaches the host",
           "map.SaveFile");
    const HostBool real = Real<HostFn::map_SaveFile>()(id, map, file, format, first, second);
    Call& c = Begin(HostFn::map_SaveFile, id);
    c.handle = map;
    c.text = Text(file);
    c.value = static_cast<int>(Number(format));
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

HostBool HOSTCALL MapGetNameInProject(HostHandle id, HostHandle map, HostHandle str) {
    const HostBool real = Real<HostFn::map_GetNameInProject>()(id, map, str);
    Call& c = Begin(HostFn::map_GetNameInProject, id);
    c.handle = map;
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

HostHandle HOSTCALL FormatGetFormatByExt(HostHandle id, const char* mapName, HostMapType mapType,
                                         const char* ext) {
    const HostHandle real = Real<HostFn::format_GetFormatByExt>()(id, mapName, mapType, ext);
    Call& c = Begin(HostFn::format_GetFormatByExt, id);
    c.text = Text(mapName);
    c.answer = Number(AnswerHandle(real));
    return HostHandle{c.answer};
}

HostHandle HOSTCALL ProjectGetMap(HostHandle id, const char* name) {
    const HostHandle real = Real<HostFn::project_GetMap>()(id, name);
    Call& c = Begin(HostFn::project_GetMap, id);
    c.text = Text(name);
    // After a bent answer the plug-in goes on with a handle that may be no map at all, and
    // CheckExport wants the save made from that same handle.
    c.answer = Number(AnswerHandle(real));
    return HostHandle{c.answer};
}

HostBool HOSTCALL FileGetFilenameNoExt(HostHandle id, HostHandle str, const char* path) {
    Expect(!path || std::strlen(path) < 260, "no path of 260 bytes or more reaches the host",
           "file.GetFilenameNoExt");
    const HostBool real = Real<HostFn::file_GetFilenameNoExt>()(id, str, path);
    Call& c = Begin(HostFn::file_GetFilenameNoExt, id);
    c.handle = str;
    c.text = Text(path);
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

std::uint32_t HOSTCALL KivfuncLoadFunc(HostHandle id, const char* function, HostTypeID type,
                                       std::uint32_t value) {
    const std::uint32_t real = Real<HostFn::kivfunc_LoadFunc>()(id, function, type, value);
    Call& c = Begin(HostFn::kivfunc_LoadFunc, id);
    c.text = Text(function);
    // An even chance here, not the 200 in 256 used for the other answers; CheckInit wants the init
    // to succeed whichever number comes back.
    c.answer = In().ConsumeBool() ? In().ConsumeIntegral<std::uint32_t>() : real;
    return c.answer;
}

HostBool HOSTCALL MenuInsertItem(HostHandle id, const char* function, const char* caption) {
    const HostBool real = Real<HostFn::menu_InsertItem>()(id, function, caption);
    Call& c = Begin(HostFn::menu_InsertItem, id);
    c.text = Text(function);
    c.answer = AnswerBool(real);
    return static_cast<HostBool>(c.answer);
}

} // namespace entry

// The functions that get a wrapper. The cast to void* stops the compiler from checking signatures,
// so each entry must have exactly the type HostFnPtr gives for its HostFn. A function left out
// here never shows up in g_run->calls.
const struct {
    HostFn fn;
    void* entry;
} kWrapped[] = {
    {HostFn::app_ReportError, reinterpret_cast<void*>(&entry::ReportError)},
    {HostFn::var_Create, reinterpret_cast<void*>(&entry::VarCreate)},
    {HostFn::var_CreateTemp, reinterpret_cast<void*>(&entry::VarCreateTemp)},
    {HostFn::var_Delete, reinterpret_cast<void*>(&entry::VarDelete)},
    {HostFn::var_SetValueEx, reinterpret_cast<void*>(&entry::VarSetValueEx)},
    {HostFn::str_GetText, reinterpret_cast<void*>(&entry::StrGetText)},
    {HostFn::map_GetMapType, reinterpret_cast<void*>(&entry::MapGetMapType)},
    {HostFn::map_GetFlag, reinterpret_cast<void*>(&entry::MapGetFlag)},
    {HostFn::map_SaveFile, reinterpret_cast<void*>(&entry::MapSaveFile)},
    {HostFn::map_GetNameInProject, reinterpret_cast<void*>(&entry::MapGetNameInProject)},
    {HostFn::format_GetFormatByExt, reinterpret_cast<void*>(&entry::FormatGetFormatByExt)},
    {HostFn::project_GetMap, reinterpret_cast<void*>(&entry::ProjectGetMap)},
    {HostFn::file_GetFilenameNoExt, reinterpret_cast<void*>(&entry::FileGetFilenameNoExt)},
    {HostFn::kivfunc_LoadFunc, reinterpret_cast<void*>(&entry::KivfuncLoadFunc)},
    {HostFn::menu_InsertItem, reinterpret_cast<void*>(&entry::MenuInsertItem)},
};

void* HOSTCALL Lookup(HostHandle id, const char* name) {
    Expect(id == standin::Host::kPluginId, "every lookup carries the plug-in's ID");
    g_run->lookups.push_back(name ? name : "");
    void* const found = g_run->host->Lookup()(id, name);
    if (!found || !name)
        return found;
    for (const auto& wrapped : kWrapped)
        if (std::strcmp(kHostFunctionNames[static_cast<std::size_t>(wrapped.fn)], name) == 0) {
            g_run->real[static_cast<std::size_t>(wrapped.fn)] = found;
            return wrapped.entry;
        }
    return found; // the stand-in's own, which records itself as unexpected
}

// What each wrapper says when the host lacks its function.
const char* const kMissing[kHostFunctionCount] = {
#define TERVIK_MISSING_TEXT(name, ident, signature) HostMissing<HostFn::ident>::message,
    TERVIK_HOST_FUNCTIONS(TERVIK_MISSING_TEXT)
#undef TERVIK_MISSING_TEXT
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Units a path is made of: mostly what paths hold, then characters each code
// page holds or not, look-alikes, surrogates, and any unit at all.
char16_t Unit(FuzzedDataProvider& in) {
    static const char16_t kPlain[] = u"C:\\maps/terrain.-HMbmp~ ";
    static const char16_t kOther[] = {
        0x30BD, 0x8868, 0x5730, 0xFF71, 0x00E9, 0x00FF, 0x20AC, 0x0152, 0x0416, 0x015D,
        0x2215, 0xFF0E, 0x00A5, 0xFFFD, 0xD83D, 0xDE00, 0xD800, 0xDFFF, 0x0001, 0x007F,
    };
    const auto kind = in.ConsumeIntegral<std::uint8_t>();
    // The minus 1 keeps the closing zero of the literal out: 24 units remain, so kind 26 picks
    // index 2, the backslash. 160 of the 256 kinds land here, 80 in kOther and 16 in the free
    // choice below.
    if (kind < 160)
        return kPlain[kind % (sizeof kPlain / sizeof kPlain[0] - 1)];
    if (kind < 240)
        return kOther[kind % (sizeof kOther / sizeof kOther[0])];
    const auto any = in.ConsumeIntegral<std::uint16_t>();
    // A zero unit would end the text early wherever it is read as a C string.
    return any ? static_cast<char16_t>(any) : u'x';
}

// Gives 0 to 63 units and, on a coin toss, up to most further ones, so at most 63 + 400 = 463 for
// a typed path. The length is settled first; once the bytes run out, kind is 0 and each further
// unit is a C, so the loop still ends.
std::u16string Units(FuzzedDataProvider& in, std::size_t most) {
    std::size_t length = in.ConsumeIntegral<std::uint8_t>() % 64;
    if (in.ConsumeBool())
        length += in.ConsumeIntegralInRange<std::size_t>(0, most);
    std::u16string units;
    for (std::size_t i = 0; i < length; ++i)
        units.push_back(Unit(in));
    return units;
}

constexpr UINT kCodePages[] = {fw::scripted::kWestern, fw::scripted::kJapanese,
                               fw::scripted::kUtf8};

// The project: each map there or not, flagged or not, of its own type or not.
void SetProject(FuzzedDataProvider& in, standin::Host& host) {
    standin::Map hf = standin::GeneratedHeightfield(4, 1);
    // Made before the loop may alter hf, so the texture always derives from the heightfield as
    // generated.
    standin::Map tx = standin::TextureFor(hf);
    for (standin::Map* map : {&hf, &tx}) {
        const auto pick = in.ConsumeIntegral<std::uint8_t>();
        // One byte settles each map's fate: 0 to 189 as generated, 190 to 199 any type number, 200
        // to 219 one of the two known types, 220 to 239 no flags, 240 and up absent. The ranges do
        // not overlap, so a map has at most one oddity.
        if (pick >= 240)
            continue; // not in the project
        if (pick >= 220)
            map->flags.clear();
        if (pick >= 200 && pick < 220)
            map->mapType = pick % 2 ? standin::kHeightfieldType : standin::kTextureType;
        if (pick >= 190 && pick < 200)
            map->mapType = HostMapType{in.ConsumeIntegral<std::uint32_t>()};
        g_run->known.push_back(host.SetMap(*map));
    }
}

// Which of the 97 names the lookup refuses: none, a few, or any set.
std::set<std::string> Refusals(FuzzedDataProvider& in) {
    std::set<std::string> refused;
    const auto mode = in.ConsumeIntegral<std::uint8_t>();
    if (mode < 128)
        return refused;
    if (mode < 224) {
        // The same name may be drawn twice, and the set then holds it once. That keeps
        // refused.size() equal to the number of names the host lacks, which CheckInit compares
        // with the reports.
        const auto count = in.ConsumeIntegralInRange<int>(1, 4);
        for (int i = 0; i < count; ++i)
            refused.insert(kHostFunctionNames[in.ConsumeIntegralInRange<std::size_t>(
                0, kHostFunctionCount - 1)]);
        return refused;
    }
    // A toss for each name, so var.Delete and var.SetValueEx may be gone too; CheckExport relaxes
    // the checks that need those two.
    for (std::size_t i = 0; i < kHostFunctionCount; ++i)
        if (in.ConsumeBool())
            refused.insert(kHostFunctionNames[i]);
    return refused;
}

// How the save dialog ends this time, and which folders have short names.
void SetDialog(FuzzedDataProvider& in) {
    auto& state = fw::scripted::Get();
    state.shortNames.clear();
    const auto pick = in.ConsumeIntegral<std::uint8_t>();
    // 32 of 256 picks end the dialog without a file. Odd ones carry any error code, even ones an
    // entry of kErrors: 228 % 6 is 0 and gives error 0, a plain dismissal, which CheckExport
    // accepts as a success without saves.
    if (pick >= 224) {
        static const DWORD kErrors[] = {0,
                                        0,
                                        CDERR_DIALOGFAILURE,
                                        CDERR_INITIALIZATION,
                                        FNERR_BUFFERTOOSMALL,
                                        FNERR_INVALIDFILENAME};
        state.nextAnswer = {false, "",
                            pick % 2 ? in.ConsumeIntegral<DWORD>()
                                     : kErrors[pick % (sizeof kErrors / sizeof *kErrors)]};
        return;
    }
    const std::u16string typed = Units(in, 400);
    state.nextAnswer = {true, fw::scripted::Utf8(typed), 0};
    // Some folders on the way have a short name: plain, long, or itself odd.
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // A separator ends a folder, and a toss decides whether that folder gets a short name. In
        // C:\maps\a the one at 2 gives the folder C: and the one at 7 gives C:\maps.
        if (!fw::IsSeparator(typed[i]) || !in.ConsumeBool())
            continue;
        const std::u16string folder = typed.substr(0, i);
        std::u16string shortName;
        switch (in.ConsumeIntegral<std::uint8_t>() % 3) {
        case 0:
            // The remainder keeps the digit between 1 and 9: a separator at 7 gives C:\SHORT~8.
            shortName = u"C:\\SHORT~" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9));
            break;
        case 1:
            // Keeps the parent and replaces the last part, so the short name can be far longer
            // than the folder. Without a backslash rfind gives npos, npos + 1 is 0 and the parent
            // is empty.
            shortName = folder.substr(0, folder.rfind(u'\\') + 1) + Units(in, 300);
            break;
        default:
            shortName = Units(in, 20);
        }
        state.shortNames[fw::scripted::Utf8(folder)] = fw::scripted::Utf8(shortName);
    }
}

bool IsTervikError(const std::string& text) {
    return StartsWith(text, "Tervik error:");
}

// Every message since `box` boxes were shown and `call` calls made.
std::vector<std::string> Messages(std::size_t box, std::size_t call) {
    std::vector<std::string> messages;
    for (std::size_t i = call; i < g_run->calls.size(); ++i)
        if (g_run->calls[i].fn == HostFn::app_ReportError && g_run->calls[i].text)
            messages.push_back(*g_run->calls[i].text);
    const auto& boxes = fw::scripted::Get().boxes;
    for (std::size_t i = box; i < boxes.size(); ++i)
        messages.push_back(boxes[i].text);
    return messages;
}

// The plug-in's state as the promises need it across exports.
struct Plugin {
    // Not set back by a later refused init, as CheckInit returns before it gets here.
    bool bound = false; // an init succeeded: the plug-in has the host's functions
    std::set<std::string> refused;
    HostHandle result = HostHandle::None;
};

// A missing function is reported only when the host refused it.
void CheckMissingReports(const Plugin& plugin, const std::vector<std::string>& messages) {
    // Until an init has succeeded each text passes, since the plug-in has no host functions yet.
    // The names and kMissing are read with one index, so both must keep the order of HostFn.
    for (const std::string& text : messages)
        for (std::size_t i = 0; i < kHostFunctionCount; ++i)
            if (text == kMissing[i])
                Expect(!plugin.bound || plugin.refused.count(kHostFunctionNames[i]) != 0,
                       "a function is reported missing only when the host lacks it", text);
}

// The three sizes are those of the logs before the init, so only what it added is judged. Names
// the host lacks do not excuse a failed init; they only have to be reported.
void CheckInit(Plugin& plugin, bool valid, bool ok, std::size_t box, std::size_t call,
               std::size_t lookup) {
    const auto& calls = g_run->calls;
    if (!valid) {
        Expect(!ok, "an init without callback or ID is refused");
        Expect(calls.size() == call && g_run->lookups.size() == lookup,
               "a refused init calls nothing of the host");
        return;
    }
    Expect(ok, "an init with a callback and an ID succeeds");
    plugin.bound = true;
    const std::vector<std::string> wanted(kHostFunctionNames,
                                          kHostFunctionNames + kHostFunctionCount);
    // Comparing whole lists catches a missing, doubled or reordered name at once. The slice is
    // needed because a second init in the same input appends its lookups to those of the first.
    Expect(std::vector<std::string>(g_run->lookups.begin() + static_cast<long>(lookup),
                                    g_run->lookups.end()) == wanted,
           "an init looks up the 97 names, once each, in the host's order");
    // While binding, only the reports of names the host lacks.
    std::size_t notFound = 0;
    for (const std::string& text : Messages(box, call))
        notFound += text == msg::kFunctionNotFound;
    Expect(notFound == plugin.refused.size(), "one report for each name the host lacks");
    for (std::size_t i = call; i < calls.size(); ++i)
        Expect(calls[i].id == standin::Host::kPluginId, "every host call carries the plug-in's ID");
    for (std::size_t i = call; i < calls.size(); ++i)
        Expect(calls[i].fn == HostFn::app_ReportError || calls[i].fn == HostFn::kivfunc_LoadFunc ||
                   calls[i].fn == HostFn::menu_InsertItem,
               "an init only binds, reports and registers",
               kHostFunctionNames[static_cast<std::size_t>(calls[i].fn)]);
}

// The base name as the plug-in must derive it from the host's text.
std::string Trimmed(std::string base) {
    // Case counts and only one suffix goes: terrain-HM gives terrain, a-HM-HM gives a-HM, and -HM
    // alone gives an empty base.
    if (base.size() >= 3 && base.compare(base.size() - 3, 3, "-HM") == 0)
        base.resize(base.size() - 3);
    return base;
}

// Replays the calls of one export to rebuild what the plug-in was told, then holds saves,
// messages, result and variables against it. The expectations come from the bent answers, so a
// lying host does not excuse a wrong path, a wrong handle or a forgotten delete. The way the
// export ended is left in g_run->road.
void CheckExport(const Plugin& plugin, bool ok, HostHandle result, std::size_t box,
                 std::size_t call, std::size_t dialogs) {
    const auto& calls = g_run->calls;
    const auto& state = fw::scripted::Get();
    if (!plugin.bound)
        Expect(calls.size() == call, "no host function is called before a successful init");

    // Each map as the plug-in got it, its format, and the text of the name it had made.
    HostHandle maps[2] = {HostHandle::None, HostHandle::None};
    HostHandle formats[2] = {HostHandle::None, HostHandle::None};
    int mapsSeen = 0, formatsSeen = 0;
    HostHandle nameVar = HostHandle::None;
    bool named = false;
    std::optional<std::string> nameText;
    // Pointers into g_run->calls, valid because nothing calls the host while the check runs.
    std::vector<const Call*> saves;
    // Multisets, as a confused host may hand out the same handle twice, and each time counts.
    std::multiset<HostHandle> created, deleted;
    std::vector<int> results;
    for (std::size_t i = call; i < calls.size(); ++i) {
        const Call& c = calls[i];
        Expect(c.id == standin::Host::kPluginId, "every host call carries the plug-in's ID");
        switch (c.fn) {
        case HostFn::project_GetMap:
            // Position decides the role: the first map asked for counts as the heightfield and the
            // second as the texture, and the formats follow the same rule. A plug-in that asked in
            // another order would fail the save checks.
            if (mapsSeen < 2)
                maps[mapsSeen++] = HostHandle{c.answer};
            break;
        case HostFn::format_GetFormatByExt:
            if (formatsSeen < 2)
                formats[formatsSeen++] = HostHandle{c.answer};
            break;
        case HostFn::var_Create:
        case HostFn::var_CreateTemp:
            if (HostHandle{c.answer} != HostHandle::None)
                created.insert(HostHandle{c.answer});
            break;
        case HostFn::var_Delete:
            deleted.insert(c.handle);
            break;
        case HostFn::var_SetValueEx:
            if (c.handle == result)
                results.push_back(c.value);
            break;
        case HostFn::file_GetFilenameNoExt:
            nameVar = c.handle;
            // The last call decides: after a later failure str.GetText no longer updates the base
            // name.
            named = c.answer != 0;
            break;
        case HostFn::str_GetText:
            if (named && c.handle == nameVar)
                nameText = c.answerText;
            break;
        case HostFn::map_SaveFile:
            saves.push_back(&c);
            break;
        default:
            break;
        }
    }

    // Only ever <base>-HM.bmp, and then <base>-TX.bmp after it was written.
    Expect(saves.size() <= 2, "at most two saves");
    if (!saves.empty()) {
        Expect(nameText.has_value() && !nameText->empty(),
               "a save only after the host gave a base name");
        // If the host's text is terrain-HM, the base is terrain and the files must be
        // terrain-HM.bmp and terrain-TX.bmp. A null path is a nullopt and so equals neither.
        const std::string base = Trimmed(*nameText);
        Expect(saves[0]->text == base + "-HM.bmp", "the heightmap is saved as <base>-HM.bmp",
               saves[0]->text.value_or("(null)") + " for base " + base);
        Expect(saves[0]->handle == maps[0] &&
                   static_cast<std::uint32_t>(saves[0]->value) == Number(formats[0]),
               "the heightmap is saved from the heightfield with its format");
        if (saves.size() == 2) {
            Expect(saves[0]->answer != 0, "the texture only after the heightmap was written");
            Expect(saves[1]->text == base + "-TX.bmp", "the texture is saved as <base>-TX.bmp",
                   saves[1]->text.value_or("(null)") + " for base " + base);
            Expect(saves[1]->handle == maps[1] &&
                       static_cast<std::uint32_t>(saves[1]->value) == Number(formats[1]),
                   "the texture is saved from the texture map with its format");
        }
    }

    // One message for a failure, none otherwise; the result follows.
    const std::vector<std::string> messages = Messages(box, call);
    CheckMissingReports(plugin, messages);
    std::size_t errors = 0;
    for (const std::string& text : messages)
        errors += IsTervikError(text);
    // A heightmap alone is not a written export; with one save, or a second one answered with 0,
    // only a reported failure passes below.
    const bool written = saves.size() == 2 && saves[1]->answer != 0;
    // The count of dialogs matters because nextAnswer is prepared for each export, whether or not
    // the plug-in got as far as opening the dialog.
    const bool dismissed = state.dialogs.size() == dialogs + 1 && !state.nextAnswer.chosen &&
                           state.nextAnswer.error == 0;
    // Without a binding, a handle or var.SetValueEx the plug-in cannot set the result, so its
    // writes are then not demanded.
    const bool setsResult =
        plugin.bound && result != HostHandle::None && plugin.refused.count("var.SetValueEx") == 0;
    // Written as i + 1 < size() because size() - 1 would wrap round on an empty list. Each write
    // but the last has to be 0, so a 1 can only come at the end.
    for (std::size_t i = 0; i + 1 < results.size(); ++i)
        Expect(results[i] == 0, "the result is set to 0 before anything else");
    if (setsResult)
        Expect(!results.empty() && results[0] == 0, "the result is set to 0 first");
    if (!ok) {
        g_run->road = "failed silently";
        for (const std::string& text : messages)
            if (IsTervikError(text))
                g_run->road = text;
        Expect(errors == 1, "a failed export shows exactly one message",
               std::to_string(errors) + " shown");
        Expect(results.empty() || results.back() == 0, "a failed export leaves the result 0");
    } else if (written) {
        g_run->road = "written";
        Expect(errors == 0, "a written export shows no message");
        // Exactly two writes, 0 and then 1; a third would mean the result was touched again on the
        // way.
        if (setsResult)
            Expect(results.size() == 2 && results.back() == 1,
                   "a written export sets the result to 1");
    } else {
        g_run->road = "dismissed";
        Expect(dismissed && saves.empty(), "an export succeeds only when written or dismissed");
        Expect(errors == 0, "a dismissal shows no message");
        Expect(results.empty() || results.back() == 0, "a dismissal leaves the result 0");
    }

    // Every variable taken from the host is given back, once; nothing else is deleted.
    const bool canDelete = plugin.bound && plugin.refused.count("var.Delete") == 0;
    for (HostHandle handle : deleted)
        Expect(handle == HostHandle::None || created.count(handle) != 0,
               "only what the plug-in created is deleted", std::to_string(Number(handle)));
    // Without var.Delete nothing can be given back, so only the check against wrongful deletes
    // stays. Otherwise the counts must match: a handle answered twice needs two deletes, and a
    // third breaks the promise as well.
    if (canDelete)
        for (HostHandle handle : created)
            Expect(deleted.count(handle) == created.count(handle),
                   "every variable taken from the host is given back",
                   std::to_string(Number(handle)));
}

void CheckUnwired(const standin::Host& host) {
    for (const standin::Call& c : host.Calls())
        Expect(c.args != "unexpected", "only the functions the plug-in needs are called",
               c.function);
}

void ResetPlugin() {
    // The table is one global; every input starts from the state after load.
    theAPI.~CExtAPI();
    // Built again in the same storage, so references to theAPI stay good while the pointers bound
    // by the previous input go. Left in place, they would let an export call wrappers before this
    // input's init has filled Run::real.
    new (&theAPI) CExtAPI();
}

// With TERVIK_FUZZ_ROADS set, each input prints how each export ended: how seeds are picked.
bool PrintRoads() {
    // Looked up once per process. It is enough that the variable exists; its value is not read.
    static const bool wanted = std::getenv("TERVIK_FUZZ_ROADS") != nullptr;
    return wanted;
}

} // namespace

// Builds the host's world from the input, then runs up to six operations, each between a note of
// the log sizes and its checks. The order of the draws is part of what a stored input means, so
// adding or moving one changes what existing seeds do.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fw::scripted::Reset();
    ResetPlugin();
    standin::Host host;
    Run run;
    run.in = &in;
    run.host = &host;
    g_run = &run;
    // The writer only claims success and writes no bitmap.
    host.SetWriter([](const standin::Map&, const std::string&) { return true; });

    auto& state = fw::scripted::Get();
    // The upper bound is the last index of kCodePages and has to change with that array.
    state.codePage = kCodePages[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
    host.SetCodePage(state.codePage);
    // 56 of 256 picks move the module, to a path of at most 663 or at most 40063 units, as Units
    // adds up to 63 of its own.
    if (in.ConsumeIntegral<std::uint8_t>() >= 200)
        state.modulePath = fw::scripted::Utf8(Units(in, in.ConsumeBool() ? 600 : 40000));
    SetProject(in, host);
    Plugin plugin;
    plugin.refused = Refusals(in);
    for (const std::string& name : plugin.refused)
        host.Without(name);
    const HostHandle result = host.NewVariable(HostType::Bool, "result");
    run.known.push_back(result);
    run.known.push_back(HostHandle{0x1000}); // the bitmap writers
    run.known.push_back(HostHandle{0x1001});

    std::vector<std::string> roads;
    const int ops = in.ConsumeIntegralInRange(1, 6);
    // The first operation runs even on an empty input. Later ones need bytes left, as kind would
    // otherwise be 0 and merely repeat the init.
    for (int op = 0; op < ops && (op == 0 || in.remaining_bytes() > 0); ++op) {
        const std::size_t box = state.boxes.size(), call = run.calls.size(),
                          lookup = run.lookups.size(), dialogs = state.dialogs.size();
        const int liveBlocks = state.liveBlocks;
        const auto kind = in.ConsumeIntegral<std::uint8_t>();
        // On a toss one allocation, numbered 1 to 48, is made to fail; 0 switches this off.
        // CheckInit and CheckExport make no allowance for it.
        state.failAllocation = in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 48) : 0;
        // Half of the kinds, 128 and up, are exports, and nothing forces an init before them, so
        // an unbound plug-in is tried as well.
        if (kind < 96) {
            const bool ok = ExtInitPlugin(&Lookup, standin::Host::kPluginId);
            CheckInit(plugin, true, ok, box, call, lookup);
            roads.push_back("init");
        } else if (kind < 112) {
            // The remainder by 4 covers the four cases: 96 has both arguments, 97 only the ID, 98
            // only the callback and 99 neither.
            const bool withLookup = kind % 2 == 0;
            const bool ok =
                ExtInitPlugin(withLookup ? &Lookup : nullptr,
                              kind % 4 < 2 ? standin::Host::kPluginId : HostHandle::None);
            CheckInit(plugin, withLookup && kind % 4 < 2, ok, box, call, lookup);
            roads.push_back(ok ? "init" : "refused init");
        } else if (kind < 124) {
            Expect(ExtAbout(result, HostHandle::None), "About succeeds");
            const auto& boxes = state.boxes;
            Expect(boxes.size() == box + 1 && boxes.back().text == msg::kAbout,
                   "About shows its one box");
            Expect(run.calls.size() == call && run.lookups.size() == lookup,
                   "About calls nothing of the host");
            roads.push_back("about");
        } else if (kind < 128) {
            Expect(std::strcmp(ExtGetApiVersion(), "1.6") == 0, "the version is 1.6");
            roads.push_back("version");
        } else {
            // Has to come before the call, since the dialog's answer is taken while ExtTervik
            // runs.
            SetDialog(in);
            // 8 of the 128 export kinds pass no result variable.
            const HostHandle given = kind >= 248 ? HostHandle::None : result;
            const bool ok = ExtTervik(given, HostHandle::None);
            CheckExport(plugin, ok, given, box, call, dialogs);
            Expect(run.lookups.size() == lookup, "an export looks nothing up");
            roads.push_back(run.road);
        }
        state.failAllocation = 0;
        // Holds after a forced allocation failure too, so each early exit has to free what was
        // already taken.
        Expect(state.liveBlocks == liveBlocks, "no heap block outlives the call",
               std::to_string(state.liveBlocks - liveBlocks) + " left");
        CheckUnwired(host);
    }
    if (PrintRoads()) {
        std::string line;
        for (const std::string& road : roads) {
            std::string shown;
            // Carriage returns vanish and line feeds become blanks, so each input prints a single
            // line, such as road: init | written.
            for (char c : road)
                shown += c == '\r'   ? std::string()
                         : c == '\n' ? std::string(" ")
                                     : std::string(1, c);
            line += (line.empty() ? "" : " | ") + shown;
        }
        std::fprintf(stderr, "road: %s\n", line.c_str());
    }
    g_run = nullptr;
    return 0;
}
