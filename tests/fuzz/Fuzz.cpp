// Inputs nobody planned: each input decides what the stand-in host offers and
// answers at each init, under which ID and through which callback, what the
// user types and in which code page, where the module lies, which allocations
// fail and in what order the host calls the exports. Every host call, lookup,
// box and dialog goes into one transcript, and after each export call a model
// of the plug-in, written here from what the host and the user are promised,
// walks it: the right calls in the right order with the right arguments, the
// one right message, nothing after a failure. A broken promise aborts with a
// line that names it and the step where it broke, so the fuzzer keeps the input.
#include "framework/Platform.h"
#include "framework/scripted/Scripted.h"
#include "hostapi/ExtAPI.h"
#include "hostapi/HostFunctions.h" // the entries' types, to sit between plug-in and host
#include "plugin/Exports.h"
#include "standin/Host.h"
#include "standin/HostNames.h"
#include "standin/Terrain.h"

#include TERVIK_FUZZED_DATA_PROVIDER

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The texts as the user reads them.
namespace text {
const char kNoHeightfield[] = "Tervik error:\r\n - cannot get heightfield.";
const char kHeightfieldUnflagged[] = "Tervik error:\r\n - heightfield is not initialised properly.";
const char kNoTexture[] = "Tervik error:\r\n - cannot get texture map.";
const char kTextureUnflagged[] = "Tervik error:\r\n - texture map is not initialised properly.";
const char kNoHeightfieldFormat[] = "Tervik error:\r\n - cannot get heightfield bitmap format.";
const char kNoTextureFormat[] = "Tervik error:\r\n - cannot get texture map bitmap format.";
const char kNoBaseName[] = "Tervik error:\r\n - error calling GetFilenameNoExt.";
const char kHeightmapNotSaved[] = "Tervik error:\r\n - error calling SaveFile for heightfield.";
const char kTextureNotSaved[] = "Tervik error:\r\n - error calling SaveFile for texture map.";
const char kNameTooLong[] = "Tervik error:\r\n - file name is too long.";
const char kNameNotInCodePage[] =
    "Tervik error:\r\n - file name has characters outside the system code page.";
const char kOutOfMemory[] = "Tervik error:\r\n - out of memory.";
const char kInvalidCallback[] = "CBrennetApp::InitAPI error:\r\n - Invalid callback handle";
const char kInvalidId[] = "CBrennetApp::InitAPI error:\r\n - Invalid ID handle";
const char kInitFailed[] = "CTervik::ExtInitPlugin error:\r\n - cannot load Quarn functions";
const char kNameNotFound[] = "CExtAPI::GetFuncHandle error - Function not found";
const char kAboutStart[] = "Tervik is a plugin to export the heightmap and texture in formats "
                           "readily digestable by TV3D.\r\n\r\n";
const char kBuiltName[] = "Tervik";

std::string DialogFailed(DWORD error) {
    char line[80];
    std::snprintf(line, sizeof line, "Tervik error:\r\n - save dialog failed (error 0x%04X).",
                  static_cast<unsigned>(error));
    return line;
}

// A wrapper's report when the host lacks its function: "map.SaveFile" is map_SaveFile.
std::string Missing(const std::string& function) {
    std::string wrapper = function;
    for (char& c : wrapper)
        if (c == '.')
            c = '_';
    return "CExtAPI::" + wrapper + " error - function not found";
}
} // namespace text

// Message box flags as Windows numbers them.
constexpr UINT kBoxError = 0x10;       // MB_OK | MB_ICONERROR
constexpr UINT kBoxExclamation = 0x30; // MB_OK | MB_ICONEXCLAMATION
constexpr UINT kBoxInformation = 0x40; // MB_OK | MB_ICONINFORMATION

// The longest path an ANSI host holds: a char[MAX_PATH] less its NUL.
constexpr std::size_t kHostPathBytes = 259;
// What the save dialog's buffer holds, its NUL included.
constexpr std::size_t kDialogChars = 260;

// One thing the plug-in did, in the order it did it.
struct Event {
    enum class Kind { Lookup, Call, Box, Dialog } kind = Kind::Call;
    std::string name; // the host function called or looked up
    HostHandle id = HostHandle::None;
    int via = -1;                           // a lookup: which of the callbacks
    HostHandle handle = HostHandle::None;   // the variable or map it is about
    std::uint32_t n1 = 0, n2 = 0, n3 = 0;   // its other numbers, in order
    std::optional<std::string> text, text2; // its texts, in order
    std::uint32_t answer = 0;               // what the plug-in was given back
    std::optional<std::string> answerText;  // str.GetText's answer
    std::string caption;                    // a box's
    UINT flags = 0;                         // a box's or a dialog's
    bool openForm = false;                  // a dialog's
    std::string defaultExt, initialName, filter;
    unsigned structSize = 0, bufferChars = 0;
};

struct Run {
    FuzzedDataProvider* in = nullptr;
    standin::Host* host = nullptr;
    void* real[kHostFunctionCount] = {};
    std::vector<Event> events;
    std::set<std::string> refusing; // what the lookup refuses in this init
    std::vector<HostHandle> known;  // handles a confused host might hand back
    std::string road;               // how the last export ended, for picking seeds
    bool titleKnown = false;        // the module's title as the code page writes it
    std::optional<std::string> title;
    std::size_t pathUnits = 0;
};

Run* g_run = nullptr;

// On one line: a step can be named by its message, line breaks and all.
std::string OneLine(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, " ");
    return text;
}

[[noreturn]] void Broken(const std::string& promise, const std::string& detail = "") {
    std::fprintf(stderr, "\nbroken promise: %s\n%s%s", OneLine(promise).c_str(),
                 detail.empty() ? "" : "  detail: ", detail.empty() ? "" : (detail + "\n").c_str());
    std::abort();
}

void Expect(bool kept, const std::string& promise, const std::string& detail = "") {
    if (!kept)
        Broken(promise, detail);
}

FuzzedDataProvider& In() {
    return *g_run->in;
}

// Where a repeated piece runs past `most`, the text ends instead a few units
// either side of one of `near`: the lengths the plug-in compares against.
template <typename Text>
bool EndNear(Text& text, std::size_t most, std::size_t times,
             std::initializer_list<std::size_t> near) {
    if (text.size() < most || times < 2 || near.size() == 0)
        return false;
    const std::size_t target = near.begin()[times % near.size()] + times / near.size() % 5 - 2;
    text.resize(std::min(target, most));
    return true;
}

// Bytes from the input: pieces taken as they come, some repeated, so that a
// long text costs a few bytes and the comparisons' hints land in it whole.
std::string Bytes(FuzzedDataProvider& in, std::size_t most,
                  std::initializer_list<std::size_t> near = {}) {
    std::string bytes;
    const int pieces = in.ConsumeIntegralInRange(0, 6);
    for (int p = 0; p < pieces && bytes.size() < most; ++p) {
        std::string piece = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 40));
        const auto times = in.ConsumeIntegral<std::uint8_t>() >= 224
                               ? in.ConsumeIntegralInRange<std::size_t>(1, 1200)
                               : std::size_t{1};
        for (std::size_t t = 0; t < times && bytes.size() < most; ++t)
            bytes += piece;
        if (EndNear(bytes, most, times, near))
            return bytes;
    }
    bytes.resize(std::min(bytes.size(), most));
    return bytes;
}

// The host's answers: mostly its own, sometimes whatever the input says.
HostHandle AnswerHandle(HostHandle real) {
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    if (pick < 200)
        return real;
    switch (pick % 4) {
    case 0:
        return HostHandle::None;
    case 1:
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
    return pick % 2 ? static_cast<HostBool>(!real) : In().ConsumeIntegral<HostBool>();
}

// The base name's text as an ANSI host would hand it: its own, none, empty,
// or bytes straight from the input.
const char* AnswerText(const char* real, std::string& keep) {
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    if (pick < 160)
        return real;
    switch (pick % 4) {
    case 0:
        return nullptr;
    case 1:
        return "";
    default:
        keep = Bytes(In(), 5000, {252, 259, 260}); // with "-HM.bmp", and as it is
        keep.resize(std::strlen(keep.c_str()));    // as the host's C string holds it
        return keep.c_str();
    }
}

template <HostFn F> HostFnPtr<F> Real() {
    return reinterpret_cast<HostFnPtr<F>>(g_run->real[static_cast<std::size_t>(F)]);
}

Event& Begin(const char* name, HostHandle id) {
    Event& e = g_run->events.emplace_back();
    e.name = name;
    e.id = id;
    return e;
}

std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The host functions the plug-in calls, each between the plug-in and the
// stand-in's own entry, with exactly the type the plug-in calls it by.
namespace entry {

HostBool HOSTCALL ReportError(HostHandle id, const char* message) {
    Event& e = Begin("app.ReportError", id);
    e.text = Text(message);
    e.answer = AnswerBool(Real<HostFn::app_ReportError>()(id, message));
    return static_cast<HostBool>(e.answer);
}

HostHandle HOSTCALL VarCreate(HostHandle id, HostTypeID type, const char* name) {
    const HostHandle real = Real<HostFn::var_Create>()(id, type, name);
    Event& e = Begin("var.Create", id);
    e.n1 = Number(type);
    e.text = Text(name);
    e.answer = Number(AnswerHandle(real));
    return HostHandle{e.answer};
}

HostHandle HOSTCALL VarCreateTemp(HostHandle id, HostTypeID type) {
    const HostHandle real = Real<HostFn::var_CreateTemp>()(id, type);
    Event& e = Begin("var.CreateTemp", id);
    e.n1 = Number(type);
    e.answer = Number(AnswerHandle(real));
    if (e.answer != 0)
        g_run->known.push_back(HostHandle{e.answer});
    return HostHandle{e.answer};
}

HostBool HOSTCALL VarDelete(HostHandle id, HostHandle var) {
    const HostBool real = Real<HostFn::var_Delete>()(id, var);
    Event& e = Begin("var.Delete", id);
    e.handle = var;
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostBool HOSTCALL VarSetValueEx(HostHandle id, HostHandle var, HostTypeID type, const void* value) {
    const HostBool real = Real<HostFn::var_SetValueEx>()(id, var, type, value);
    Event& e = Begin("var.SetValueEx", id);
    e.handle = var;
    e.n1 = Number(type);
    e.n2 = value ? *static_cast<const std::uint8_t*>(value) : 0x100;
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

const char* HOSTCALL StrGetText(HostHandle id, HostHandle str) {
    static std::string kept;
    const char* text = AnswerText(Real<HostFn::str_GetText>()(id, str), kept);
    Event& e = Begin("str.GetText", id);
    e.handle = str;
    e.answerText = Text(text);
    return text;
}

HostMapType HOSTCALL MapGetMapType(HostHandle id, HostHandle map) {
    const HostMapType real = Real<HostFn::map_GetMapType>()(id, map);
    Event& e = Begin("map.GetMapType", id);
    e.handle = map;
    const auto pick = In().ConsumeIntegral<std::uint8_t>();
    e.answer = pick < 200 ? Number(real)
               : pick % 2 ? In().ConsumeIntegral<std::uint32_t>()
                          : Number(real) ^ 3; // the other map's type
    return HostMapType{e.answer};
}

HostBool HOSTCALL MapGetFlag(HostHandle id, HostHandle map, HostMapFlag flag) {
    const HostBool real = Real<HostFn::map_GetFlag>()(id, map, flag);
    Event& e = Begin("map.GetFlag", id);
    e.handle = map;
    e.n1 = Number(flag);
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostBool HOSTCALL MapSaveFile(HostHandle id, HostHandle map, const char* file, HostHandle format,
                              std::uint32_t first, std::uint32_t second) {
    const HostBool real = Real<HostFn::map_SaveFile>()(id, map, file, format, first, second);
    Event& e = Begin("map.SaveFile", id);
    e.handle = map;
    e.text = Text(file);
    e.n1 = Number(format);
    e.n2 = first;
    e.n3 = second;
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostBool HOSTCALL MapGetNameInProject(HostHandle id, HostHandle map, HostHandle str) {
    const HostBool real = Real<HostFn::map_GetNameInProject>()(id, map, str);
    Event& e = Begin("map.GetNameInProject", id);
    e.handle = map;
    e.n1 = Number(str);
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostHandle HOSTCALL FormatGetFormatByExt(HostHandle id, const char* mapName, HostMapType mapType,
                                         const char* ext) {
    const HostHandle real = Real<HostFn::format_GetFormatByExt>()(id, mapName, mapType, ext);
    Event& e = Begin("format.GetFormatByExt", id);
    e.text = Text(mapName);
    e.n1 = Number(mapType);
    e.text2 = Text(ext);
    e.answer = Number(AnswerHandle(real));
    return HostHandle{e.answer};
}

HostHandle HOSTCALL ProjectGetMap(HostHandle id, const char* name) {
    const HostHandle real = Real<HostFn::project_GetMap>()(id, name);
    Event& e = Begin("project.GetMap", id);
    e.text = Text(name);
    e.answer = Number(AnswerHandle(real));
    return HostHandle{e.answer};
}

HostBool HOSTCALL FileGetFilenameNoExt(HostHandle id, HostHandle str, const char* path) {
    const HostBool real = Real<HostFn::file_GetFilenameNoExt>()(id, str, path);
    Event& e = Begin("file.GetFilenameNoExt", id);
    e.handle = str;
    e.text = Text(path);
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

std::uint32_t HOSTCALL KivfuncLoadFunc(HostHandle id, const char* function, HostTypeID type,
                                       std::uint32_t value) {
    const std::uint32_t real = Real<HostFn::kivfunc_LoadFunc>()(id, function, type, value);
    Event& e = Begin("kivfunc.LoadFunc", id);
    e.text = Text(function);
    e.n1 = Number(type);
    e.n2 = value;
    e.answer = In().ConsumeBool() ? In().ConsumeIntegral<std::uint32_t>() : real;
    return e.answer;
}

HostBool HOSTCALL MenuInsertItem(HostHandle id, const char* function, const char* caption) {
    const HostBool real = Real<HostFn::menu_InsertItem>()(id, function, caption);
    Event& e = Begin("menu.InsertItem", id);
    e.text = Text(function);
    e.text2 = Text(caption);
    e.answer = AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

} // namespace entry

// The host's names, as the host spells them, and the entries that stand between.
const struct {
    const char* name;
    HostFn fn;
    void* entry;
} kWrapped[] = {
    {"app.ReportError", HostFn::app_ReportError, reinterpret_cast<void*>(&entry::ReportError)},
    {"var.Create", HostFn::var_Create, reinterpret_cast<void*>(&entry::VarCreate)},
    {"var.CreateTemp", HostFn::var_CreateTemp, reinterpret_cast<void*>(&entry::VarCreateTemp)},
    {"var.Delete", HostFn::var_Delete, reinterpret_cast<void*>(&entry::VarDelete)},
    {"var.SetValueEx", HostFn::var_SetValueEx, reinterpret_cast<void*>(&entry::VarSetValueEx)},
    {"str.GetText", HostFn::str_GetText, reinterpret_cast<void*>(&entry::StrGetText)},
    {"map.GetMapType", HostFn::map_GetMapType, reinterpret_cast<void*>(&entry::MapGetMapType)},
    {"map.GetFlag", HostFn::map_GetFlag, reinterpret_cast<void*>(&entry::MapGetFlag)},
    {"map.SaveFile", HostFn::map_SaveFile, reinterpret_cast<void*>(&entry::MapSaveFile)},
    {"map.GetNameInProject", HostFn::map_GetNameInProject,
     reinterpret_cast<void*>(&entry::MapGetNameInProject)},
    {"format.GetFormatByExt", HostFn::format_GetFormatByExt,
     reinterpret_cast<void*>(&entry::FormatGetFormatByExt)},
    {"project.GetMap", HostFn::project_GetMap, reinterpret_cast<void*>(&entry::ProjectGetMap)},
    {"file.GetFilenameNoExt", HostFn::file_GetFilenameNoExt,
     reinterpret_cast<void*>(&entry::FileGetFilenameNoExt)},
    {"kivfunc.LoadFunc", HostFn::kivfunc_LoadFunc,
     reinterpret_cast<void*>(&entry::KivfuncLoadFunc)},
    {"menu.InsertItem", HostFn::menu_InsertItem, reinterpret_cast<void*>(&entry::MenuInsertItem)},
};

// Two callbacks, so that an init can hand over another one than the last.
template <int Via> void* HOSTCALL LookupVia(HostHandle id, const char* name) {
    Event& e = g_run->events.emplace_back();
    e.kind = Event::Kind::Lookup;
    e.name = name ? name : "(null)";
    e.id = id;
    e.via = Via;
    if (!name || g_run->refusing.count(name) != 0)
        return nullptr;
    void* const found = g_run->host->Lookup()(standin::Host::kPluginId, name);
    if (!found)
        return found;
    for (const auto& wrapped : kWrapped)
        if (std::strcmp(wrapped.name, name) == 0) {
            g_run->real[static_cast<std::size_t>(wrapped.fn)] = found;
            return wrapped.entry;
        }
    return found; // the stand-in's own, which records itself as unexpected
}

const HostLookupFn kCallbacks[] = {&LookupVia<0>, &LookupVia<1>};

// Units a path is made of: mostly what paths hold, then characters each code
// page holds or not, look-alikes, surrogates, and any unit at all.
char16_t Unit(FuzzedDataProvider& in) {
    static const char16_t kPlain[] = u"C:\\maps/terrain.-HMbmp~ ";
    static const char16_t kOther[] = {
        0x30BD, 0x8868, 0x5730, 0xFF71, 0x00E9, 0x00FF, 0x20AC, 0x0152, 0x0416, 0x015D,
        0x2215, 0xFF0E, 0x00A5, 0xFFFD, 0xD83D, 0xDE00, 0xD800, 0xDFFF, 0x0001, 0x007F,
    };
    const auto kind = in.ConsumeIntegral<std::uint8_t>();
    if (kind < 160)
        return kPlain[kind % (sizeof kPlain / sizeof kPlain[0] - 1)];
    if (kind < 240)
        return kOther[kind % (sizeof kOther / sizeof kOther[0])];
    const auto any = in.ConsumeIntegral<std::uint16_t>();
    return any ? static_cast<char16_t>(any) : u'x';
}

// A text of UTF-16 units, as the dialog and the loader hand it over: pieces
// from the table above or straight from the input two bytes a unit (little
// end first), some repeated, so that a long path costs a few bytes.
std::u16string Units(FuzzedDataProvider& in, std::size_t most,
                     std::initializer_list<std::size_t> near = {}) {
    std::u16string units;
    const int pieces = in.ConsumeIntegralInRange(1, 6);
    for (int p = 0; p < pieces && units.size() < most; ++p) {
        std::u16string piece;
        const auto kind = in.ConsumeIntegral<std::uint8_t>();
        const auto length = in.ConsumeIntegralInRange<std::size_t>(0, 40);
        if (kind < 128) {
            for (std::size_t i = 0; i < length; ++i)
                piece.push_back(Unit(in));
        } else {
            const std::string raw = in.ConsumeBytesAsString(2 * length);
            for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
                const auto unit =
                    static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                          static_cast<unsigned char>(raw[i + 1]) << 8);
                piece.push_back(unit ? unit : u'x');
            }
        }
        const auto times =
            kind % 8 == 7 ? in.ConsumeIntegralInRange<std::size_t>(1, 1200) : std::size_t{1};
        for (std::size_t t = 0; t < times && units.size() < most; ++t)
            units += piece;
        if (EndNear(units, most, times, near))
            return units;
    }
    units.resize(std::min(units.size(), most));
    return units;
}

constexpr UINT kCodePages[] = {fw::scripted::kWestern, fw::scripted::kJapanese,
                               fw::scripted::kUtf8};

// The text as the system code page writes it, when it has a form of its own
// for every character; no look-alike, no default character.
std::optional<std::string> Written(const std::u16string& units) {
    if (units.empty())
        return std::string();
    const bool utf8 = fw::scripted::Get().codePage == fw::scripted::kUtf8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    DWORD error = 0;
    const int count = static_cast<int>(units.size());
    const int size = fw::platform::WideToMultiByte(CP_ACP, flags, units.data(), count, nullptr, 0,
                                                   utf8 ? nullptr : &defaulted, error);
    if (size <= 0 || defaulted)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    fw::platform::WideToMultiByte(CP_ACP, flags, units.data(), count, bytes.data(), size, nullptr,
                                  error);
    return bytes;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The project: each map there or not, flagged or not, of its own type or not.
void SetProject(FuzzedDataProvider& in, standin::Host& host) {
    standin::Map hf = standin::GeneratedHeightfield(4, 1);
    standin::Map tx = standin::TextureFor(hf);
    for (standin::Map* map : {&hf, &tx}) {
        const auto pick = in.ConsumeIntegral<std::uint8_t>();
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

// Which of the host's names the lookup refuses this time: none, a few, or any set.
std::set<std::string> Refusals(FuzzedDataProvider& in) {
    const auto& names = standin::HostFunctionNames();
    std::set<std::string> refused;
    const auto mode = in.ConsumeIntegral<std::uint8_t>();
    if (mode < 112)
        return refused;
    if (mode < 208) {
        const auto count = in.ConsumeIntegralInRange<int>(1, 4);
        for (int i = 0; i < count; ++i) {
            // Mostly one of those the plug-in calls.
            const auto pick = in.ConsumeIntegral<std::uint8_t>();
            refused.insert(pick < 192 ? kWrapped[pick % std::size(kWrapped)].name
                                      : names[pick % names.size()]);
        }
        return refused;
    }
    for (const std::string& name : names)
        if (in.ConsumeBool())
            refused.insert(name);
    return refused;
}

// How the save dialog ends this time, and which folders have short names.
void SetDialog(FuzzedDataProvider& in) {
    auto& state = fw::scripted::Get();
    state.shortNames.clear();
    const auto pick = in.ConsumeIntegral<std::uint8_t>();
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
    // Near what the host holds, in units of one, two and three bytes.
    const std::u16string typed = Units(in, 400, {86, 130, 256, 259});
    state.nextAnswer = {true, fw::scripted::Utf8(typed), 0};
    // Some folders on the way have a short name: plain, long, or itself odd.
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (!IsSeparator(typed[i]) || !in.ConsumeBool())
            continue;
        const std::u16string folder = typed.substr(0, i);
        std::u16string shortName;
        switch (in.ConsumeIntegral<std::uint8_t>() % 3) {
        case 0:
            shortName = u"C:\\SHORT~" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9));
            break;
        case 1:
            shortName = folder.substr(0, folder.rfind(u'\\') + 1) + Units(in, 300);
            break;
        default:
            shortName = Units(in, 20);
        }
        state.shortNames[fw::scripted::Utf8(folder)] = fw::scripted::Utf8(shortName);
    }
}

// The host functions as the plug-in has them bound: after no init, none.
struct Table {
    bool bound = false;
    HostHandle id = HostHandle::None;
    int via = -1;
    std::set<std::string> refused;

    bool Offers(const std::string& name) const { return bound && refused.count(name) == 0; }
};

// The caption a box must carry: the module's file title as the code page
// writes it, or the built name when it has no exact form or cannot be read.
bool CaptionKept(const std::string& caption, bool outOfMemory) {
    Run& run = *g_run;
    if (!run.titleKnown) {
        const std::u16string path = fw::scripted::Utf16(fw::scripted::Get().modulePath);
        std::size_t start = 0;
        for (std::size_t i = 0; i < path.size(); ++i)
            if (IsSeparator(path[i]))
                start = i + 1;
        std::u16string title = path.substr(start);
        const std::size_t dot = title.rfind(u'.');
        if (dot != std::u16string::npos)
            title.resize(dot);
        run.title = title.empty() ? std::nullopt : Written(title);
        run.pathUnits = path.size();
        run.titleKnown = true;
    }
    const std::optional<std::string>& written = run.title;
    if (caption == text::kBuiltName &&
        (!written || outOfMemory || run.pathUnits >= 32768)) // past what Windows holds
        return true;
    if (!written)
        return false;
    // A title longer than a caption holds is cut between characters.
    return caption == *written || (written->size() > kHostPathBytes && !caption.empty() &&
                                   written->compare(0, caption.size(), caption) == 0);
}

// The model walks the transcript from `at`, one expected event at a time.
class Road {
  public:
    Road(const Table& table, std::size_t at, bool outOfMemory)
        : table_(table), at_(at), outOfMemory_(outOfMemory) {}

    void Step(const char* step) { step_ = step; }

    const Event* Peek() const { return at_ < g_run->events.size() ? &g_run->events[at_] : nullptr; }

    [[noreturn]] void Off(const std::string& wanted) const {
        const Event* e = Peek();
        Broken(std::string("the plug-in takes the road its answers lead to, at ") + step_,
               "wanted " + wanted + ", got " + (e ? Shown(*e) : std::string("nothing more")));
    }

    // The host's call of `name` as the wrapper makes it, or the wrapper's own
    // report when the table lacks it: null then.
    const Event* Host(const char* name) {
        if (!table_.Offers(name)) {
            Report(text::Missing(name));
            return nullptr;
        }
        const Event* e = Peek();
        if (!e || e->kind != Event::Kind::Call || e->name != name)
            Off(name);
        ++at_;
        Expect(e->id == table_.id,
               std::string("every host call carries the ID it was given, at ") + step_, Shown(*e));
        return e;
    }

    // A report through the host's reporter, or a box when the host has none.
    void Report(const std::string& message) { Report(message, table_.Offers("app.ReportError")); }
    void Report(const std::string& message, bool throughHost) {
        if (!throughHost) {
            Box(message, kBoxError);
            return;
        }
        const Event* e = Peek();
        if (!e || e->kind != Event::Kind::Call || e->name != "app.ReportError" ||
            e->text != message)
            Off("the report " + Quoted(message));
        Expect(e->id == table_.id,
               std::string("every host call carries the ID it was given, at ") + step_);
        ++at_;
    }

    void Box(const std::string& message, UINT flags) {
        const Event* e = Peek();
        if (!e || e->kind != Event::Kind::Box || e->text != message)
            Off("the box " + Quoted(message));
        Expect(e->flags == flags, std::string("each box has its own icon and button, at ") + step_,
               std::to_string(e->flags));
        Expect(CaptionKept(e->caption, outOfMemory_),
               std::string("a box's caption is the module's title, at ") + step_,
               Quoted(e->caption));
        ++at_;
    }

    // With the heap run out, the next thing may be the report that says so.
    bool RanOut() {
        if (!outOfMemory_)
            return false;
        const Event* e = Peek();
        const bool reported = e && e->text == text::kOutOfMemory &&
                              ((e->kind == Event::Kind::Call && e->name == "app.ReportError") ||
                               e->kind == Event::Kind::Box);
        if (reported)
            Report(text::kOutOfMemory);
        return reported;
    }

    const Event& Take(Event::Kind kind, const char* what) {
        const Event* e = Peek();
        if (!e || e->kind != kind)
            Off(what);
        ++at_;
        return *e;
    }

    void End() const {
        if (Peek())
            Off("nothing more");
    }

    static std::string Quoted(const std::string& text) {
        std::string shown = "\"";
        for (char c : text)
            shown += c == '\r'   ? std::string("\\r")
                     : c == '\n' ? std::string("\\n")
                                 : std::string(1, c);
        return shown.size() > 300 ? shown.substr(0, 300) + "...\"" : shown + "\"";
    }

    static std::string Shown(const Event& e) {
        switch (e.kind) {
        case Event::Kind::Lookup:
            return "lookup of " + e.name;
        case Event::Kind::Box:
            return "box " + Quoted(e.text.value_or(""));
        case Event::Kind::Dialog:
            return "the save dialog";
        case Event::Kind::Call:
            break;
        }
        return e.name + "(" + std::to_string(Number(e.handle)) + ", " +
               (e.text ? Quoted(*e.text) : std::string("-")) + ")";
    }

  private:
    const Table& table_;
    std::size_t at_;
    bool outOfMemory_;
    const char* step_ = "the start";
};

bool Truthy(const Event* e) {
    return e && (e->answer & 0xFF) != 0;
}

HostHandle Handle(const Event* e) {
    return e ? HostHandle{e->answer} : HostHandle::None;
}

// A map taken from the project and checked, or the message that ends the export.
HostHandle ProjectMap(Road& road, const char* name, const char* missing, const char* unflagged,
                      bool& failed) {
    road.Step(missing);
    const Event* temp = road.Host("var.CreateTemp");
    Expect(!temp || temp->n1 == 60, "a map holder's temporary is a map variable");
    const Event* got = road.Host("project.GetMap");
    Expect(!got || got->text == name, std::string("the map asked for is ") + name);
    if (Handle(temp) != HostHandle::None) {
        const Event* gone = road.Host("var.Delete");
        Expect(!gone || gone->handle == Handle(temp),
               "a map holder's temporary is deleted when the project's map is attached");
    }
    const HostHandle map = Handle(got);
    if (map == HostHandle::None) {
        road.Report(missing);
        failed = true;
        return map;
    }
    road.Step(unflagged);
    const Event* flag = road.Host("map.GetFlag");
    Expect(!flag || (flag->handle == map && flag->n1 == 1), "flag 1 is asked of the map just got");
    if (!Truthy(flag)) {
        road.Report(unflagged);
        failed = true;
    }
    return map;
}

// The "bmp" format for a map: all six calls whatever the host answers.
HostHandle MapFormat(Road& road, HostHandle map, const char* missing, bool& failed) {
    road.Step(missing);
    const Event* temp = road.Host("var.CreateTemp");
    Expect(!temp || temp->n1 == 11, "the format look-up's temporary is a string variable");
    const HostHandle name = Handle(temp);
    const Event* named = road.Host("map.GetNameInProject");
    Expect(!named || (named->handle == map && HostHandle{named->n1} == name),
           "the map's name goes into the look-up's temporary");
    const Event* type = road.Host("map.GetMapType");
    Expect(!type || type->handle == map, "the map's type is asked of that map");
    const Event* read = road.Host("str.GetText");
    Expect(!read || read->handle == name, "the name is read from the look-up's temporary");
    const Event* format = road.Host("format.GetFormatByExt");
    Expect(!format || (format->text == (read ? read->answerText : std::nullopt) &&
                       format->n1 == (type ? type->answer : 0) && format->text2 == "bmp"),
           "the format is asked for by the map's name and type and \"bmp\"");
    const Event* gone = road.Host("var.Delete");
    Expect(!gone || gone->handle == name, "the look-up's temporary is deleted");
    if (Handle(format) == HostHandle::None) {
        road.Report(missing);
        failed = true;
    }
    return Handle(format);
}

// The dialog's choice as the host must get it, or the message that refuses it:
// an exact form of the name as typed, or one that reaches the same file through
// short names of its folders, of no more than the host holds.
struct Chosen {
    std::optional<std::string> exact; // the one path when the typed name has an exact form
    std::string file;                 // else: the file's own name, which the path ends with
    const char* refusal = nullptr;    // the one message when the name cannot go on
    bool mayRefuse = false;           // the short names may or may not reach it
    bool orTooLong = false;           // the refusal may be that the name is too long
};

Chosen Choice(const std::u16string& typed) {
    Chosen chosen;
    if (typed.size() >= kDialogChars) {
        chosen.refusal = text::kNameTooLong; // the dialog's own buffer
        return chosen;
    }
    if (const auto written = Written(typed)) {
        if (written->size() > kHostPathBytes)
            chosen.refusal = text::kNameTooLong;
        chosen.exact = written;
        return chosen;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (IsSeparator(typed[i]))
            start = i + 1;
    const auto file = Written(typed.substr(start));
    if (!file || start == 0) {
        chosen.refusal = text::kNameNotInCodePage; // a file to be written has no short name
        // Its folders come first: one reached by a short name too long to hold
        // makes the name too long before the file's own name is looked at.
        chosen.orTooLong = start > 0 && !fw::scripted::Get().shortNames.empty();
        return chosen;
    }
    chosen.file = *file;
    chosen.mayRefuse = true;
    return chosen;
}

std::string Trimmed(std::string base) {
    if (base.size() >= 3 && base.compare(base.size() - 3, 3, "-HM") == 0)
        base.resize(base.size() - 3);
    return base;
}

// One map written to its own path with its own format, 0 and 1, or the
// message that ends the export.
bool Saved(Road& road, HostHandle map, const std::string& path, HostHandle format,
           const char* failure, const char* promise) {
    road.Step(failure);
    const Event* saved = road.Host("map.SaveFile");
    Expect(!saved || (saved->handle == map && saved->text == path &&
                      HostHandle{saved->n1} == format && saved->n2 == 0 && saved->n3 == 1),
           promise,
           saved ? Road::Quoted(saved->text.value_or("(null)")) + " for " + Road::Quoted(path)
                 : "");
    if (Truthy(saved))
        return true;
    road.Report(failure);
    return false;
}

// The export, from its answers: what it must call, show and return.
bool ModelExport(Road& road, HostHandle result) {
    road.Step("setting the result to false");
    if (result != HostHandle::None) {
        const Event* set = road.Host("var.SetValueEx");
        Expect(!set || (set->handle == result && set->n1 == 3 && set->n2 == 0),
               "the result is set to a one-byte false first");
    }
    bool failed = false;
    const HostHandle hf =
        ProjectMap(road, "HF", text::kNoHeightfield, text::kHeightfieldUnflagged, failed);
    if (failed)
        return false;
    const HostHandle tx = ProjectMap(road, "TX", text::kNoTexture, text::kTextureUnflagged, failed);
    if (failed)
        return false;
    const HostHandle hfFormat = MapFormat(road, hf, text::kNoHeightfieldFormat, failed);
    if (failed)
        return false;
    const HostHandle txFormat = MapFormat(road, tx, text::kNoTextureFormat, failed);
    if (failed)
        return false;

    road.Step("the save dialog");
    const Event& dialog = road.Take(Event::Kind::Dialog, "the save dialog");
    Expect(!dialog.openForm && dialog.defaultExt == "bmp" && dialog.initialName.empty() &&
               (dialog.flags & 6) == 6 && dialog.structSize == 76 &&
               dialog.bufferChars == kDialogChars &&
               dialog.filter == std::string("Bitmap images (*.bmp)\0*.bmp\0\0", 29),
           "the save dialog is the one for bitmaps");
    const auto& answer = fw::scripted::Get().nextAnswer;
    if (!answer.chosen) {
        if (answer.error == 0)
            return true; // dismissed: no message
        if (road.RanOut())
            return false;
        road.Report(answer.error == FNERR_BUFFERTOOSMALL ? std::string(text::kNameTooLong)
                                                         : text::DialogFailed(answer.error));
        return false;
    }
    const Chosen chosen = Choice(fw::scripted::Utf16(answer.path));
    if (road.RanOut())
        return false;
    if (chosen.refusal) {
        const Event* e = road.Peek();
        road.Report(chosen.orTooLong && e && e->text == text::kNameTooLong ? text::kNameTooLong
                                                                           : chosen.refusal);
        return false;
    }
    if (chosen.mayRefuse) {
        const Event* e = road.Peek();
        for (const char* refusal : {text::kNameTooLong, text::kNameNotInCodePage})
            if (e && e->text == refusal) {
                road.Report(refusal);
                return false;
            }
    }

    road.Step(text::kNoBaseName);
    const Event* made = road.Host("var.CreateTemp");
    Expect(!made || made->n1 == 11, "the name variable is a string variable");
    const HostHandle name = Handle(made);
    const Event* noExt = road.Host("file.GetFilenameNoExt");
    if (noExt) {
        Expect(noExt->handle == name, "the base name goes into the name variable");
        const std::string path = noExt->text.value_or("(null)");
        Expect(noExt->text.has_value() && path.size() <= kHostPathBytes,
               "no path longer than the host holds reaches it", std::to_string(path.size()));
        if (chosen.exact)
            Expect(path == *chosen.exact,
                   "the name typed reaches the host as the code page writes it",
                   Road::Quoted(path) + " for " + Road::Quoted(*chosen.exact));
        else
            Expect(path.size() > chosen.file.size() &&
                       path.compare(path.size() - chosen.file.size(), std::string::npos,
                                    chosen.file) == 0,
                   "a name reached through short folder names keeps its file's own name",
                   Road::Quoted(path) + " for " + Road::Quoted(chosen.file));
    }
    // Whatever follows, the name variable is deleted last.
    const auto done = [&](bool ok) {
        road.Step("releasing the name variable");
        if (name != HostHandle::None) {
            const Event* gone = road.Host("var.Delete");
            Expect(!gone || gone->handle == name, "the name variable is deleted");
        }
        return ok;
    };
    if (!Truthy(noExt)) {
        road.Report(text::kNoBaseName);
        return done(false);
    }
    std::optional<std::string> base;
    if (name != HostHandle::None) {
        const Event* read = road.Host("str.GetText");
        Expect(!read || read->handle == name, "the base name is read from the name variable");
        if (read)
            base = read->answerText;
    }
    if (!base || base->empty()) {
        road.Report(text::kNoBaseName);
        return done(false);
    }
    road.Step(text::kNameTooLong);
    if (road.RanOut())
        return done(false);
    const std::string heightmap = Trimmed(*base) + "-HM.bmp";
    const std::string texture = Trimmed(*base) + "-TX.bmp";
    if (heightmap.size() > kHostPathBytes || texture.size() > kHostPathBytes) {
        road.Report(text::kNameTooLong);
        return done(false);
    }

    if (!Saved(road, hf, heightmap, hfFormat, text::kHeightmapNotSaved,
               "the heightfield is saved as <base>-HM.bmp with its own format, 0 and 1") ||
        !Saved(road, tx, texture, txFormat, text::kTextureNotSaved,
               "the texture map is saved as <base>-TX.bmp with its own format, 0 and 1"))
        return done(false);
    road.Step("setting the result to true");
    if (result != HostHandle::None) {
        const Event* set = road.Host("var.SetValueEx");
        Expect(!set || (set->handle == result && set->n1 == 3 && set->n2 == 1),
               "a written pair sets the result to a one-byte true");
    }
    return done(true);
}

// An init, from its arguments and what the lookup refused: the new table.
bool ModelInit(Road& road, Table& table, HostLookupFn lookup, HostHandle id,
               const std::set<std::string>& refusing) {
    road.Step("a refused init");
    if (!lookup || id == HostHandle::None) {
        road.Box(lookup ? text::kInvalidId : text::kInvalidCallback, kBoxExclamation);
        road.Box(text::kInitFailed, kBoxExclamation);
        return false;
    }
    const Table before = table;
    table.bound = true;
    table.id = id;
    table.via = lookup == kCallbacks[0] ? 0 : 1;
    table.refused = refusing;
    road.Step("binding");
    bool first = true;
    for (const std::string& name : standin::HostFunctionNames()) {
        const Event& e = road.Take(Event::Kind::Lookup, ("the lookup of " + name).c_str());
        Expect(
            e.name == name && e.id == id && e.via == table.via,
            "an init looks up the host's names in its order, with the ID and callback it was given",
            Road::Shown(e) + " for " + name);
        // The reporter's own slot is written only once its lookup has answered.
        if (refusing.count(name) != 0)
            road.Report(text::kNameNotFound,
                        first ? before.Offers("app.ReportError") : table.Offers("app.ReportError"));
        first = false;
    }
    road.Step("registration");
    const struct {
        const char* host;
        const char* function;
        std::uint32_t type;
        const char* caption;
    } kCommands[] = {{"kivfunc.LoadFunc", "ExtTervik", 3, nullptr},
                     {"kivfunc.LoadFunc", "ExtAbout", 1, nullptr},
                     {"menu.InsertItem", "ExtTervik", 0, "Tervik"},
                     {"menu.InsertItem", "ExtAbout", 0, "About"}};
    for (const auto& command : kCommands) {
        const Event* e = road.Host(command.host);
        if (!e)
            continue;
        Expect(e->text == command.function &&
                   (command.caption ? e->text2 == command.caption
                                    : e->n1 == command.type && e->n2 == 0),
               "an init registers the export and About, then lists both, in that order",
               Road::Shown(*e));
    }
    return true;
}

void CheckUnwired(const standin::Host& host) {
    for (const standin::Call& c : host.Calls())
        Expect(c.args != "unexpected", "only the functions the plug-in needs are called",
               c.function);
}

void ResetPlugin() {
    // The table is one global; every input starts from the state after load.
    theAPI.~CExtAPI();
    new (&theAPI) CExtAPI();
}

// With TERVIK_FUZZ_ROADS set, each input prints how each export ended: how seeds are picked.
bool PrintRoads() {
    static const bool wanted = std::getenv("TERVIK_FUZZ_ROADS") != nullptr;
    return wanted;
}

std::string RoadOf(bool ok, std::size_t from) {
    std::string road = ok ? "written" : "failed";
    for (std::size_t i = from; i < g_run->events.size(); ++i) {
        const Event& e = g_run->events[i];
        if (e.kind == Event::Kind::Dialog && ok)
            road = "dismissed";
        if (e.name == "map.SaveFile" && ok)
            road = "written";
        if (e.text && e.text->rfind("Tervik error:", 0) == 0 &&
            (e.kind == Event::Kind::Box || e.name == "app.ReportError"))
            road = *e.text;
    }
    return road;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fw::scripted::Reset();
    ResetPlugin();
    standin::Host host;
    Run run;
    run.in = &in;
    run.host = &host;
    g_run = &run;
    host.SetWriter([](const standin::Map&, const std::string&) { return true; });

    auto& state = fw::scripted::Get();
    state.onBox = [](const fw::scripted::Box& box) {
        Event& e = g_run->events.emplace_back();
        e.kind = Event::Kind::Box;
        e.text = box.text;
        e.caption = box.caption;
        e.flags = box.flags;
    };
    state.onDialog = [](const fw::FileDialogRequest& request) {
        Event& e = g_run->events.emplace_back();
        e.kind = Event::Kind::Dialog;
        e.openForm = request.openForm;
        e.defaultExt = request.defaultExt;
        e.initialName = request.initialName;
        e.filter.assign(request.filter, request.filterBytes);
        e.flags = request.flags;
        e.structSize = request.structSize;
        e.bufferChars = request.bufferChars;
    };
    state.codePage = kCodePages[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
    host.SetCodePage(state.codePage);
    if (in.ConsumeIntegral<std::uint8_t>() >= 200) {
        // Near the first buffer, the second, and what Windows holds.
        std::u16string path = Units(in, 40000, {260, 520, 32767, 33280});
        if (path.empty())
            path = u"Tervik.dll"; // the loader always names a file
        // No file or folder name is longer than 255 units on Windows.
        std::size_t name = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            name = IsSeparator(path[i]) ? 0 : name + 1;
            if (name > 255) {
                path.insert(i, 1, u'\\');
                name = 0;
            }
        }
        state.modulePath = fw::scripted::Utf8(path);
    }
    SetProject(in, host);
    const HostHandle result = host.NewVariable(HostType::Bool, "result");
    run.known.push_back(result);
    run.known.push_back(HostHandle{0x1000}); // the bitmap writers
    run.known.push_back(HostHandle{0x1001});

    Table table;
    std::vector<std::string> roads;
    const int ops = in.ConsumeIntegralInRange(1, 6);
    for (int op = 0; op < ops && (op == 0 || in.remaining_bytes() > 0); ++op) {
        const std::size_t from = run.events.size();
        const int liveBlocks = state.liveBlocks;
        const int refusedBefore = state.refusedAllocations;
        const auto kind = in.ConsumeIntegral<std::uint8_t>();
        // One allocation fails, or every one from the nth on.
        const auto heap = in.ConsumeIntegral<std::uint8_t>();
        state.failAllocation = 0;
        state.failFrom = 0;
        if (heap >= 160)
            (heap >= 216 ? state.failFrom : state.failAllocation) =
                in.ConsumeIntegralInRange(1, 48);
        const auto ranOut = [&] { return state.refusedAllocations != refusedBefore; };
        if (kind < 112) {
            const auto how = in.ConsumeIntegral<std::uint8_t>();
            const HostLookupFn lookup = how % 8 == 7 ? nullptr : kCallbacks[how % 2];
            const int pick = how / 8 % 8;
            const HostHandle id = pick == 7   ? HostHandle::None
                                  : pick == 6 ? HostHandle{in.ConsumeIntegral<std::uint32_t>()}
                                  : pick >= 4 ? HostHandle{0x5EED}
                                              : standin::Host::kPluginId;
            run.refusing = Refusals(in);
            const bool ok = ExtInitPlugin(lookup, id);
            Road road(table, from, ranOut());
            Expect(ok == ModelInit(road, table, lookup, id, run.refusing),
                   "an init is true exactly when it had a callback and an ID");
            road.End();
            roads.push_back(ok ? "init" : "refused init");
        } else if (kind < 124) {
            const bool ok = ExtAbout(result, HostHandle::None);
            Road road(table, from, ranOut());
            road.Step("About");
            const Event& box = road.Take(Event::Kind::Box, "the About box");
            const std::string shown = box.text.value_or("");
            const std::size_t start = std::strlen(text::kAboutStart);
            Expect(shown.compare(0, start, text::kAboutStart) == 0 && shown.size() > start &&
                       shown.find("\r\n", start) == std::string::npos &&
                       box.flags == kBoxInformation && CaptionKept(box.caption, ranOut()),
                   "About shows its sentence and one line of credits, with the information icon",
                   Road::Quoted(shown));
            road.End();
            Expect(ok, "About is true");
            roads.push_back("about");
        } else if (kind < 128) {
            Expect(std::strcmp(ExtGetApiVersion(), "1.6") == 0, "the version is 1.6");
            Expect(run.events.size() == from, "the version call calls nothing");
            roads.push_back("version");
        } else {
            SetDialog(in);
            const HostHandle given = kind >= 248 ? HostHandle::None : result;
            const bool ok = ExtTervik(given, HostHandle::None);
            Road road(table, from, ranOut());
            const bool wanted = ModelExport(road, given);
            road.End();
            Expect(ok == wanted, "the export is true only when written or dismissed",
                   ok ? "true" : "false");
            run.road = RoadOf(ok, from);
            for (std::size_t i = from; i < run.events.size(); ++i)
                if (run.events[i].name == "file.GetFilenameNoExt" && run.events[i].text)
                    run.road += " (a name of " + std::to_string(run.events[i].text->size()) +
                                " bytes in " + std::to_string(state.codePage) + ")";
            roads.push_back(run.road);
        }
        state.failAllocation = 0;
        state.failFrom = 0;
        Expect(state.liveBlocks == liveBlocks, "no heap block outlives the call",
               std::to_string(state.liveBlocks - liveBlocks) + " left");
        CheckUnwired(host);
    }
    if (PrintRoads()) {
        std::string line;
        for (const std::string& road : roads) {
            std::string shown;
            for (char c : road)
                shown += c == '\r'   ? std::string()
                         : c == '\n' ? std::string(" ")
                                     : std::string(1, c);
            line += (line.empty() ? "" : " | ") + shown;
        }
        std::fprintf(stderr, "road: %s (module path of %zu units)\n", line.c_str(),
                     fw::scripted::Utf16(state.modulePath).size());
    }
    state.onBox = nullptr;
    state.onDialog = nullptr;
    g_run = nullptr;
    return 0;
}
