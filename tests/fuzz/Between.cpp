#include "tests/fuzz/Between.h"

#include <cstring>
#include <iterator>

namespace fuzz {

namespace {

// Set by the constructor and cleared by the destructor, so only one Between can be in use at a
// time, and no entry or callback may run outside its lifetime.
Between* g_active = nullptr;

Between& B() {
    return *g_active;
}

// F picks both the index into real_ and the type the untyped address is cast back to, so the two
// cannot drift apart. The address is there only once Bind has found that function.
template <HostFn F> HostFnPtr<F> Real() {
    return reinterpret_cast<HostFnPtr<F>>(B().Real(static_cast<std::size_t>(F)));
}

// Keeps a null pointer apart from an empty string, and copies the text so that the event does not
// depend on the caller's buffer.
std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The host functions the plug-in calls, each between the plug-in and the
// stand-in's own entry, with exactly the type the plug-in calls it by.
namespace entry {

HostBool HOSTCALL ReportError(HostHandle id, const char* message) {
    Event& e = B().Begin("app.ReportError", id);
    e.text = Text(message);
    e.answer = B().AnswerBool(Real<HostFn::app_ReportError>()(id, message));
    return static_cast<HostBool>(e.answer);
}

HostHandle HOSTCALL VarCreate(HostHandle id, HostTypeID type, const char* name) {
    const HostHandle real = Real<HostFn::var_Create>()(id, type, name);
    Event& e = B().Begin("var.Create", id);
    e.n1 = Number(type);
    e.text = Text(name);
    e.answer = Number(B().AnswerHandle(real));
    return HostHandle{e.answer};
}

HostHandle HOSTCALL VarCreateTemp(HostHandle id, HostTypeID type) {
    const HostHandle real = Real<HostFn::var_CreateTemp>()(id, type);
    Event& e = B().Begin("var.CreateTemp", id);
    e.n1 = Number(type);
    e.answer = Number(B().AnswerHandle(real));
    // Remembers the handle as answered, not as created, so a later AnswerHandle can hand the same
    // one out again for a different question. Zero is left out.
    if (e.answer != 0)
        B().Know(HostHandle{e.answer});
    return HostHandle{e.answer};
}

HostBool HOSTCALL VarDelete(HostHandle id, HostHandle var) {
    const HostBool real = Real<HostFn::var_Delete>()(id, var);
    Event& e = B().Begin("var.Delete", id);
    e.handle = var;
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostBool HOSTCALL VarSetValueEx(HostHandle id, HostHandle var, HostTypeID type, const void* value) {
    const HostBool real = Real<HostFn::var_SetValueEx>()(id, var, type, value);
    Event& e = B().Begin("var.SetValueEx", id);
    e.handle = var;
    e.n1 = Number(type);
    // Only the first byte of the value is recorded. A null pointer becomes 0x100, which no byte
    // can equal.
    e.n2 = value ? *static_cast<const std::uint8_t*>(value) : 0x100;
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

const char* HOSTCALL StrGetText(HostHandle id, HostHandle str) {
    const char* const real = Real<HostFn::str_GetText>()(id, str);
    Event& e = B().Begin("str.GetText", id);
    const char* text = B().AnswerText(real);
    // The event gets its own copy of the text, since the pointer returned may lead into text_,
    // which a later answer overwrites.
    e.handle = str;
    e.answerText = Text(text);
    return text;
}

HostMapType HOSTCALL MapGetMapType(HostHandle id, HostHandle map) {
    const HostMapType real = Real<HostFn::map_GetMapType>()(id, map);
    Event& e = B().Begin("map.GetMapType", id);
    e.handle = map;
    const auto pick = B().Pick();
    // Picks below 200 keep the real type. Above that, 201 gives any number, while 202 flips the
    // two low bits, turning 1 into 2 and 2 into 1.
    e.answer = pick < 200 ? Number(real)
               : pick % 2 ? B().AnyNumber()
                          : Number(real) ^ 3; // the other map's type
    return HostMapType{e.answer};
}

HostBool HOSTCALL MapGetFlag(HostHandle id, HostHandle map, HostMapFlag flag) {
    const HostBool real = Real<HostFn::map_GetFlag>()(id, map, flag);
    Event& e = B().Begin("map.GetFlag", id);
    e.handle = map;
    e.n1 = Number(flag);
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostBool HOSTCALL MapSaveFile(HostHandle id, HostHandle map, const char* file, HostHandle format,
                              std::uint32_t first, std::uint32_t second) {
    const HostBool real = Real<HostFn::map_SaveFile>()(id, map, file, format, first, second);
    Event& e = B().Begin("map.SaveFile", id);
    e.handle = map;
    e.text = Text(file);
    e.n1 = Number(format);
    e.n2 = first;
    e.n3 = second;
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostBool HOSTCALL MapGetNameInProject(HostHandle id, HostHandle map, HostHandle str) {
    const HostBool real = Real<HostFn::map_GetNameInProject>()(id, map, str);
    Event& e = B().Begin("map.GetNameInProject", id);
    e.handle = map;
    e.n1 = Number(str);
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

HostHandle HOSTCALL FormatGetFormatByExt(HostHandle id, const char* mapName, HostMapType mapType,
                                         const char* ext) {
    const HostHandle real = Real<HostFn::format_GetFormatByExt>()(id, mapName, mapType, ext);
    Event& e = B().Begin("format.GetFormatByExt", id);
    e.text = Text(mapName);
    e.n1 = Number(mapType);
    e.text2 = Text(ext);
    e.answer = Number(B().AnswerHandle(real));
    return HostHandle{e.answer};
}

HostHandle HOSTCALL ProjectGetMap(HostHandle id, const char* name) {
    const HostHandle real = Real<HostFn::project_GetMap>()(id, name);
    Event& e = B().Begin("project.GetMap", id);
    e.text = Text(name);
    e.answer = Number(B().AnswerHandle(real));
    return HostHandle{e.answer};
}

HostBool HOSTCALL FileGetFilenameNoExt(HostHandle id, HostHandle str, const char* path) {
    const HostBool real = Real<HostFn::file_GetFilenameNoExt>()(id, str, path);
    Event& e = B().Begin("file.GetFilenameNoExt", id);
    e.handle = str;
    e.text = Text(path);
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

std::uint32_t HOSTCALL KivfuncLoadFunc(HostHandle id, const char* function, HostTypeID type,
                                       std::uint32_t value) {
    const std::uint32_t real = Real<HostFn::kivfunc_LoadFunc>()(id, function, type, value);
    Event& e = B().Begin("kivfunc.LoadFunc", id);
    e.text = Text(function);
    e.n1 = Number(type);
    e.n2 = value;
    // Replaced from 128 up, half of the pick's range, where handles and flags are replaced only
    // from 200.
    e.answer = B().Pick() >= 128 ? B().AnyNumber() : real;
    return e.answer;
}

HostBool HOSTCALL MenuInsertItem(HostHandle id, const char* function, const char* caption) {
    const HostBool real = Real<HostFn::menu_InsertItem>()(id, function, caption);
    Event& e = B().Begin("menu.InsertItem", id);
    e.text = Text(function);
    e.text2 = Text(caption);
    e.answer = B().AnswerBool(real);
    return static_cast<HostBool>(e.answer);
}

} // namespace entry

// The host's names, as the host spells them, the entries that stand between,
// and how many of each call's questions to the host have an answer slot of
// their own in the input: one export asks var.CreateTemp five times.
const struct {
    const char* name;
    HostFn fn;
    void* entry;
    // Slots lie one after another in table order, so a changed count or a row put in between moves
    // the slots of all rows after it. The counts add up to 37, which has to stay within
    // kAnswerSlots.
    std::size_t slots;
} kWrapped[] = {
    {"app.ReportError", HostFn::app_ReportError, reinterpret_cast<void*>(&entry::ReportError), 4},
    {"var.Create", HostFn::var_Create, reinterpret_cast<void*>(&entry::VarCreate), 1},
    {"var.CreateTemp", HostFn::var_CreateTemp, reinterpret_cast<void*>(&entry::VarCreateTemp), 5},
    {"var.Delete", HostFn::var_Delete, reinterpret_cast<void*>(&entry::VarDelete), 5},
    {"var.SetValueEx", HostFn::var_SetValueEx, reinterpret_cast<void*>(&entry::VarSetValueEx), 2},
    {"str.GetText", HostFn::str_GetText, reinterpret_cast<void*>(&entry::StrGetText), 3},
    {"map.GetMapType", HostFn::map_GetMapType, reinterpret_cast<void*>(&entry::MapGetMapType), 2},
    {"map.GetFlag", HostFn::map_GetFlag, reinterpret_cast<void*>(&entry::MapGetFlag), 2},
    {"map.SaveFile", HostFn::map_SaveFile, reinterpret_cast<void*>(&entry::MapSaveFile), 2},
    {"map.GetNameInProject", HostFn::map_GetNameInProject,
     reinterpret_cast<void*>(&entry::MapGetNameInProject), 2},
    {"format.GetFormatByExt", HostFn::format_GetFormatByExt,
     reinterpret_cast<void*>(&entry::FormatGetFormatByExt), 2},
    {"project.GetMap", HostFn::project_GetMap, reinterpret_cast<void*>(&entry::ProjectGetMap), 2},
    {"file.GetFilenameNoExt", HostFn::file_GetFilenameNoExt,
     reinterpret_cast<void*>(&entry::FileGetFilenameNoExt), 1},
    {"kivfunc.LoadFunc", HostFn::kivfunc_LoadFunc, reinterpret_cast<void*>(&entry::KivfuncLoadFunc),
     2},
    {"menu.InsertItem", HostFn::menu_InsertItem, reinterpret_cast<void*>(&entry::MenuInsertItem),
     2},
};

// The 16 is the length of asked_, which Begin indexes by row of this table.
static_assert(std::size(kWrapped) <= 16, "each function is counted");

// Two callbacks, so that an init can hand over another one than the last.
template <int Via> void* HOSTCALL LookupVia(HostHandle id, const char* name) {
    // Via reaches the event, so the transcript shows which callback a lookup came through. Both
    // callbacks fill the same real_ table.
    return B().Bind(Via, id, name);
}

const HostLookupFn kCallbacks[] = {&LookupVia<0>, &LookupVia<1>};

} // namespace

Between::Between(standin::Host& host, Answers& answers) : host_(host), answers_(answers) {
    g_active = this;
}

Between::~Between() {
    g_active = nullptr;
}

Between& Between::Active() {
    return *g_active;
}

const std::vector<std::string>& Between::CalledNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& wrapped : kWrapped)
            all.emplace_back(wrapped.name);
        return all;
    }();
    return names;
}

HostLookupFn Between::Callback(int via) {
    // A negative number stands for no callback. Others wrap around the two, so 2 gives the first
    // again.
    return via < 0 ? nullptr : kCallbacks[via % 2];
}

void Between::StartCall(int op) {
    op_ = op;
    // Without this the counts would run on from the previous call, and its questions would use up
    // the slots of this one.
    for (std::size_t& asked : asked_)
        asked = 0;
}

Event& Between::Begin(const char* name, HostHandle id) {
    slot_ = kNoSlot;
    std::size_t base = 0;
    // Adds up the slots of the rows passed until the name matches. The second var.Delete of a call
    // has 4 + 1 + 5 = 10 slots before it and nth_ 1, so it gets slot 11. A sixth has nth_ 5,
    // beyond its five slots, and keeps kNoSlot.
    for (std::size_t w = 0; w < std::size(kWrapped); base += kWrapped[w].slots, ++w)
        if (std::strcmp(kWrapped[w].name, name) == 0) {
            nth_ = asked_[w]++;
            if (nth_ < kWrapped[w].slots && base + nth_ < kAnswerSlots)
                slot_ = base + nth_;
        }
    Event& e = events_.emplace_back();
    e.name = name;
    e.id = id;
    return e;
}

void* Between::Bind(int via, HostHandle id, const char* name) {
    // Recorded before anything is decided, so refused, unknown and null names appear in the
    // transcript too.
    Event& e = events_.emplace_back();
    e.kind = Event::Kind::Lookup;
    e.name = name ? name : "(null)";
    e.id = id;
    e.via = via;
    if (!name || refusing_.count(name) != 0)
        return nullptr;
    void* const found = host_.Lookup()(standin::Host::kPluginId, name);
    if (!found)
        return found;
    for (const auto& wrapped : kWrapped)
        if (std::strcmp(wrapped.name, name) == 0) {
            // Has to be stored before the entry is handed out, as the entry calls through real_
            // without checking it.
            real_[static_cast<std::size_t>(wrapped.fn)] = found;
            return wrapped.entry;
        }
    return found; // the stand-in's own, which records itself as unexpected
}

// The host's answers: mostly its own, sometimes whatever the input says.
std::uint8_t Between::Pick() {
    return slot_ == kNoSlot ? 0 : answers_.Pick(op_, slot_);
}

std::uint32_t Between::AnyNumber() {
    return slot_ == kNoSlot ? 0 : answers_.Number(op_, slot_);
}

HostHandle Between::AnswerHandle(HostHandle real) {
    const auto pick = Pick();
    if (pick < 200)
        return real;
    // From 200 up the remainder chooses: 200 gives none, 201 a known handle, 202 any number and
    // 203 the real handle plus one.
    switch (pick % 4) {
    case 0:
        return HostHandle::None;
    case 1:
        // Dividing by 4 removes the part already used for the case. With four known handles, pick
        // 201 gives 50 % 4 = 2, the third one. An empty list falls back to the real handle, which
        // also avoids a remainder by zero.
        return known_.empty() ? real : known_[pick / 4 % known_.size()];
    case 2:
        return HostHandle{AnyNumber()};
    default:
        return HostHandle{Number(real) + 1};
    }
}

HostBool Between::AnswerBool(HostBool real) {
    const auto pick = Pick();
    if (pick < 200)
        return real;
    // An odd pick turns the answer round. An even one passes on the input's number, so the plug-in
    // can meet values other than 0 and 1.
    return pick % 2 ? static_cast<HostBool>(!real) : static_cast<HostBool>(AnyNumber());
}

// The base name's text as an ANSI host would hand it: its own, none, empty,
// or bytes straight from the input.
const char* Between::AnswerText(const char* real) {
    const auto pick = Pick();
    if (pick < 160)
        return real;
    // 160 gives null, 161 an empty string, and 162 and 163 the input's text, or the real one if
    // the input has none.
    switch (pick % 4) {
    case 0:
        return nullptr;
    case 1:
        return "";
    default: {
        const auto given = answers_.Text(op_, nth_);
        if (!given)
            return real;
        // Held in the member so that the pointer outlives this function. It stays good until the
        // next text taken from the input replaces it.
        text_ = *given;
        text_.resize(std::strlen(text_.c_str())); // as the host's C string holds it
        return text_.c_str();
    }
    }
}

void Between::Box(const std::string& caption, const std::string& text, UINT flags) {
    Event& e = events_.emplace_back();
    e.kind = Event::Kind::Box;
    e.text = text;
    e.caption = caption;
    e.flags = flags;
}

void Between::Dialog(const fw::FileDialogRequest& request) {
    Event& e = events_.emplace_back();
    e.kind = Event::Kind::Dialog;
    e.openForm = request.openForm;
    e.defaultExt = request.defaultExt;
    e.initialName = request.initialName;
    // Copied by length, because a file dialog's filter is a list of strings with zero bytes
    // between them, and a plain C string copy would stop at the first.
    e.filter.assign(request.filter, request.filterBytes);
    e.flags = request.flags;
    e.structSize = request.structSize;
    e.bufferChars = request.bufferChars;
}

std::optional<std::string> Between::Unwired() const {
    // Gives the first such call's function name, or nothing when every recorded call was expected.
    for (const standin::Call& c : host_.Calls())
        if (c.args == "unexpected")
            return c.function;
    return std::nullopt;
}

} // namespace fuzz
