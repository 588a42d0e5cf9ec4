#include "tests/fuzz/Model.h"

#include "standin/HostNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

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
// What a box's caption holds, in bytes: the worst case of the dialog's
// buffer, three a unit.
constexpr std::size_t kCaptionBytes = 3 * kDialogChars;

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// On one line: a step can be named by its message, line breaks and all.
std::string OneLine(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, " ");
    return text;
}

} // namespace

[[noreturn]] void Broken(const std::string& promise, const std::string& detail) {
    std::fprintf(stderr, "\nbroken promise: %s\n%s%s", OneLine(promise).c_str(),
                 detail.empty() ? "" : "  detail: ", detail.empty() ? "" : (detail + "\n").c_str());
    std::abort();
}

void Expect(bool kept, const std::string& promise, const std::string& detail) {
    if (!kept)
        Broken(promise, detail);
}

// The caption a box must carry: the module's file title as the code page
// writes it, or the built name when it has no exact form or cannot be read.
bool Model::CaptionKept(const std::string& caption, bool outOfMemory) {
    if (!titleKnown_) {
        const std::u16string& path = world_.modulePath;
        std::size_t start = 0;
        for (std::size_t i = 0; i < path.size(); ++i)
            if (IsSeparator(path[i]))
                start = i + 1;
        std::u16string title = path.substr(start);
        const std::size_t dot = title.rfind(u'.');
        if (dot != std::u16string::npos)
            title.resize(dot);
        // A title longer than a caption holds: its longest start that fits
        // and ends between characters.
        if (!title.empty() && world_.written(title)) {
            std::string cut;
            for (std::size_t i = 0; i < title.size();) {
                const std::size_t n =
                    IsHigh(title[i]) && i + 1 < title.size() && IsLow(title[i + 1]) ? 2 : 1;
                const std::string one = world_.written(title.substr(i, n)).value_or("");
                if (cut.size() + one.size() > kCaptionBytes)
                    break;
                cut += one;
                i += n;
            }
            title_ = cut;
        }
        titleKnown_ = true;
    }
    if (caption == text::kBuiltName &&
        (!title_ || outOfMemory || world_.modulePath.size() >= 32768)) // past what Windows holds
        return true;
    return title_ && caption == *title_;
}

// The model walks the transcript from `at`, one expected event at a time.
class Model::Road {
  public:
    Road(Model& model, const Transcript& events, std::size_t at, bool outOfMemory)
        : model_(model), table_(model.table_), events_(events), at_(at), outOfMemory_(outOfMemory) {
    }

    void Step(const char* step) { step_ = step; }

    const Event* Peek() const { return at_ < events_.size() ? &events_[at_] : nullptr; }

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
        Expect(model_.CaptionKept(e->caption, outOfMemory_),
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

    bool OutOfMemory() const { return outOfMemory_; }

  private:
    Model& model_;
    const Model::Table& table_;
    const Transcript& events_;
    std::size_t at_;
    bool outOfMemory_;
    const char* step_ = "the start";
};

namespace {

using Road = Model::Road;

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

// The dialog's choice as the host must get it, or the one message that
// refuses it. The rule where two refusals could apply: the name goes through
// its checks in this order and the first that fails decides.
//  1. The dialog's buffer: 260 units or more is too long (the dialog's own).
//  2. A name the code page writes exactly is kept as typed: over 259 bytes is
//     too long.
//  3. Else the name is read from the left one component at a time, as the
//     system resolves it. A component the code page holds stays as typed; a
//     folder it cannot hold is reached by the short name the platform gives
//     for it, the last component of the folder's short form; the file's own
//     name has none (the files to be written do not exist yet). A file's own
//     name outside the code page, a folder with no short form or one whose
//     short name the code page cannot hold either: outside the code page. A
//     short form of 260 units or more, or the path so far with this component
//     and what follows it (a separator, or the end) past 260 units: too long.
//  4. The path so made, over 259 bytes: too long.
struct Chosen {
    std::string path;              // what reaches the host when the name goes on
    const char* refusal = nullptr; // else the one message
};

Chosen Choice(const World& world, const std::u16string& typed) {
    Chosen chosen;
    if (typed.size() >= kDialogChars) {
        chosen.refusal = text::kNameTooLong;
        return chosen;
    }
    if (const auto written = world.written(typed)) {
        chosen.path = *written;
        if (written->size() > kHostPathBytes)
            chosen.refusal = text::kNameTooLong;
        return chosen;
    }
    std::u16string path;
    for (std::size_t start = 0;;) {
        std::size_t end = start;
        while (end < typed.size() && !IsSeparator(typed[end]))
            ++end;
        std::u16string component = typed.substr(start, end - start);
        const bool file = end == typed.size();
        if (!world.written(component)) {
            if (file) {
                chosen.refusal = text::kNameNotInCodePage;
                return chosen;
            }
            const auto folder = world.shortPath(typed.substr(0, end));
            if (folder && folder->size() >= kDialogChars) {
                chosen.refusal = text::kNameTooLong;
                return chosen;
            }
            std::size_t last = 0;
            for (std::size_t i = 0; folder && i < folder->size(); ++i)
                if (IsSeparator((*folder)[i]))
                    last = i + 1;
            if (folder)
                component = folder->substr(last);
            if (!folder || component.empty() || !world.written(component)) {
                chosen.refusal = text::kNameNotInCodePage;
                return chosen;
            }
        }
        if (path.size() + component.size() + 1 > kDialogChars) {
            chosen.refusal = text::kNameTooLong;
            return chosen;
        }
        path += component;
        if (file)
            break;
        path += typed[end];
        start = end + 1;
    }
    chosen.path = world.written(path).value_or("");
    if (chosen.path.size() > kHostPathBytes)
        chosen.refusal = text::kNameTooLong;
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

} // namespace

bool Model::Export(const Transcript& events, std::size_t from, bool ranOut, HostHandle result,
                   const DialogEnd& answer) {
    Road road(*this, events, from, ranOut);
    const bool wanted = Walk(road, result, answer);
    road.End();
    return wanted;
}

// The export, from its answers: what it must call, show and return.
bool Model::Walk(Road& road, HostHandle result, const DialogEnd& answer) {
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
    if (!answer.chosen) {
        if (answer.error == 0)
            return true; // dismissed: no message
        if (road.RanOut())
            return false;
        road.Report(answer.error == FNERR_BUFFERTOOSMALL ? std::string(text::kNameTooLong)
                                                         : text::DialogFailed(answer.error));
        return false;
    }
    const Chosen chosen = Choice(world_, answer.typed);
    if (road.RanOut())
        return false;
    if (chosen.refusal) {
        road.Report(chosen.refusal);
        return false;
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
        Expect(path == chosen.path,
               "the name typed reaches the host as the code page writes it, each folder it "
               "cannot hold by the short name the platform gives",
               Road::Quoted(path) + " for " + Road::Quoted(chosen.path));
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
bool Model::Init(const Transcript& events, std::size_t from, bool ranOut, int via, HostHandle id,
                 const std::set<std::string>& refusing) {
    Road road(*this, events, from, ranOut);
    const bool ok = InitWalk(road, via, id, refusing);
    road.End();
    return ok;
}

bool Model::InitWalk(Road& road, int via, HostHandle id, const std::set<std::string>& refusing) {
    Table& table = table_;
    road.Step("a refused init");
    if (via < 0 || id == HostHandle::None) {
        road.Box(via >= 0 ? text::kInvalidId : text::kInvalidCallback, kBoxExclamation);
        road.Box(text::kInitFailed, kBoxExclamation);
        return false;
    }
    const Table before = table;
    table.bound = true;
    table.id = id;
    table.via = via;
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

void Model::About(const Transcript& events, std::size_t from, bool ranOut) {
    Road road(*this, events, from, ranOut);
    road.Step("About");
    const Event& box = road.Take(Event::Kind::Box, "the About box");
    const std::string shown = box.text.value_or("");
    const std::size_t start = std::strlen(text::kAboutStart);
    Expect(shown.compare(0, start, text::kAboutStart) == 0 && shown.size() > start &&
               shown.find("\r\n", start) == std::string::npos && box.flags == kBoxInformation &&
               CaptionKept(box.caption, ranOut),
           "About shows its sentence and one line of credits, with the information icon",
           Road::Quoted(shown));
    road.End();
}

} // namespace fuzz
