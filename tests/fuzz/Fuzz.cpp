// Inputs nobody planned: each input decides what the stand-in host offers and
// answers at each init, under which ID and through which callback, what the
// user types and in which code page, where the module lies, which allocations
// fail and in what order the host calls the exports (Input.h). The host in
// between records every call, lookup, box and dialog into one transcript
// (Between.h), and after each export call the model, written from what the
// host and the user are promised, walks it (Model.h). A broken promise aborts
// with a line that names it and the step where it broke, so the fuzzer keeps
// the input.
#include "framework/Platform.h"
#include "framework/scripted/Scripted.h"
#include "hostapi/ExtAPI.h"
#include "plugin/Exports.h"
#include "standin/Host.h"
#include "standin/Terrain.h"
#include "tests/fuzz/Between.h"
#include "tests/fuzz/Input.h"
#include "tests/fuzz/Model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using fuzz::Event;
using fuzz::Expect;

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

// The loader always names a file, and no file or folder name is longer than
// 255 units on Windows.
std::u16string AsWindowsNames(std::u16string path) {
    if (path.empty())
        path = u"Tervik.dll";
    std::size_t name = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        name = IsSeparator(path[i]) ? 0 : name + 1;
        if (name > 255) {
            path.insert(i, 1, u'\\');
            name = 0;
        }
    }
    return path;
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

std::string RoadOf(const fuzz::Transcript& events, bool ok, std::size_t from) {
    std::string road = ok ? "written" : "failed";
    for (std::size_t i = from; i < events.size(); ++i) {
        const Event& e = events[i];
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
    fuzz::Input in(data, size);
    fw::scripted::Reset();
    ResetPlugin();
    standin::Host host;
    fuzz::Between between(host, in);
    host.SetWriter([](const standin::Map&, const std::string&) { return true; });

    auto& state = fw::scripted::Get();
    state.onBox = [](const fw::scripted::Box& box) {
        fuzz::Between::Active().Box(box.caption, box.text, box.flags);
    };
    state.onDialog = [](const fw::FileDialogRequest& request) {
        fuzz::Between::Active().Dialog(request);
    };
    state.codePage = in.CodePage();
    host.SetCodePage(state.codePage);
    if (const auto path = in.ModulePath())
        state.modulePath = fw::scripted::Utf8(AsWindowsNames(*path));
    fuzz::World world;
    world.codePage = state.codePage;
    world.modulePath = fw::scripted::Utf16(state.modulePath);
    world.written = Written;
    // As GetShortPathNameW: the long form of a folder that has no short name.
    world.shortPath = [](const std::u16string& folder) -> std::optional<std::u16string> {
        // Nothing for a folder that is not there, nor for any below it.
        for (const std::string& gone : fw::scripted::Get().missing) {
            const std::u16string missing = fw::scripted::Utf16(gone);
            if (folder.compare(0, missing.size(), missing) == 0 &&
                (folder.size() == missing.size() || IsSeparator(folder[missing.size()])))
                return std::nullopt;
        }
        const auto& names = fw::scripted::Get().shortNames;
        const auto found = names.find(fw::scripted::Utf8(folder));
        return found == names.end() ? folder : fw::scripted::Utf16(found->second);
    };
    fuzz::Model model(world);

    standin::Map hf = standin::GeneratedHeightfield(4, 1);
    standin::Map tx = standin::TextureFor(hf);
    int which = 0;
    for (standin::Map* map : {&hf, &tx}) {
        const fuzz::MapPlan plan = in.Map(which++);
        if (!plan.present)
            continue;
        if (plan.unflagged)
            map->flags.clear();
        if (plan.type)
            map->mapType = *plan.type;
        between.Know(host.SetMap(*map));
    }
    const HostHandle result = host.NewVariable(HostType::Bool, "result");
    between.Know(result);
    between.Know(HostHandle{0x1000}); // the bitmap writers
    between.Know(HostHandle{0x1001});

    fuzz::Transcript& events = between.Events();
    std::vector<std::string> roads;
    const int ops = in.Ops();
    for (int op = 0; op < ops; ++op) {
        between.StartCall(op);
        const std::size_t from = events.size();
        const int liveBlocks = state.liveBlocks;
        const int refusedBefore = state.refusedAllocations;
        const fuzz::Op kind = in.Kind(op);
        const fuzz::HeapPlan heap = in.Heap(op);
        state.failAllocation = heap.failAllocation;
        state.failFrom = heap.failFrom;
        const auto ranOut = [&] { return state.refusedAllocations != refusedBefore; };
        switch (kind) {
        case fuzz::Op::Init: {
            fuzz::InitPlan plan = in.Init(op);
            between.Refuse(plan.refusing);
            const bool ok = ExtInitPlugin(fuzz::Between::Callback(plan.via), plan.id);
            Expect(ok == model.Init(events, from, ranOut(), plan.via, plan.id, plan.refusing),
                   "an init is true exactly when it had a callback and an ID");
            roads.push_back(ok ? "init" : "refused init");
            break;
        }
        case fuzz::Op::About: {
            const bool ok = ExtAbout(result, HostHandle::None);
            model.About(events, from, ranOut());
            Expect(ok, "About is true");
            roads.push_back("about");
            break;
        }
        case fuzz::Op::Version:
            Expect(std::strcmp(ExtGetApiVersion(), "1.6") == 0, "the version is 1.6");
            Expect(events.size() == from, "the version call calls nothing");
            roads.push_back("version");
            break;
        case fuzz::Op::Export:
        case fuzz::Op::ExportWithoutResult: {
            const fuzz::DialogPlan dialog = in.Dialog(op);
            state.shortNames.clear();
            for (const auto& [folder, shortForm] : dialog.shortForms)
                state.shortNames[fw::scripted::Utf8(folder)] = fw::scripted::Utf8(shortForm);
            state.missing.clear();
            for (const std::u16string& folder : dialog.missing)
                state.missing.insert(fw::scripted::Utf8(folder));
            state.nextAnswer = {dialog.end.chosen, fw::scripted::Utf8(dialog.end.typed),
                                dialog.end.error};
            const HostHandle given = kind == fuzz::Op::Export ? result : HostHandle::None;
            const bool ok = ExtTervik(given, HostHandle::None);
            const bool wanted = model.Export(events, from, ranOut(), given, dialog.end);
            Expect(ok == wanted, "the export is true only when written or dismissed",
                   ok ? "true" : "false");
            std::string road = RoadOf(events, ok, from);
            for (std::size_t i = from; i < events.size(); ++i)
                if (events[i].name == "file.GetFilenameNoExt" && events[i].text)
                    road += " (a name of " + std::to_string(events[i].text->size()) + " bytes in " +
                            std::to_string(state.codePage) + ")";
            roads.push_back(road);
            break;
        }
        }
        state.failAllocation = 0;
        state.failFrom = 0;
        Expect(state.liveBlocks == liveBlocks, "no heap block outlives the call",
               std::to_string(state.liveBlocks - liveBlocks) + " left");
        const auto unwired = between.Unwired();
        Expect(!unwired, "only the functions the plug-in needs are called", unwired.value_or(""));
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
    return 0;
}
