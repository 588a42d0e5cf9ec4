// What a plug-in costs a host that loads it many times in one process, set
// against the floor DLL: TLS slots, kernel handles and heap per load/init/unload
// cycle and per export, the file's size, and the time of a cycle.
//
//   footprint [--check] [--cycles N] [--exports N] [--rounds N] [--slow-down F]
//             [--times TICKS_A_SECOND A:B,A:B...] FLOOR DLL
//
// Prints a table and every figure over its limit; with --check, exits 1 if
// there is one. N of 0 leaves that phase out (defaults: 2000 load/init/unload
// cycles, 500 exports half answered and half cancelled, 300 timing rounds).
// --slow-down stretches each of DLL's timed cycles by that fraction, to show
// the time check catches it. --times gives the cycles' ticks, the floor's and
// the DLL's side by side, instead of timing them: the figures worked out from
// cycles known beforehand.
#include "tests/footprint/Plugin.h"
#include "tests/footprint/Usage.h"
#include "tests/wine/WinePath.h"

#include "hostapi/HostTypes.h"
#include "standin/Host.h"
#include "standin/Terrain.h"
#include "standin/win32/DialogWatcher.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace footprint;

constexpr int kWarmUp = 20;       // first loads fill the loader's and Wine's caches
constexpr int kWarmUpExports = 2; // and the first dialogs the shell's
constexpr DWORD kTlsReserve = 64; // cycles stop here rather than let a leaking DLL abort us
constexpr int kTlsCheckEvery = 16;

// What a long-lived host can afford of a plug-in, over the floor's own figures.
constexpr double kHeapPerCycle = 64;
constexpr double kHeapPerExport = 64;
constexpr long kMaxSize = 64 * 1024;
constexpr double kMaxTimeRatio = 1.02;

// What the exports' save dialog is answered with, and what came up.
struct Answers {
    std::string path; // empty: cancel
    bool answered = false;
    int boxes = 0; // message boxes, answered OK
} g_answers;

void Answer(HWND window, standin::DialogKind kind) {
    if (kind == standin::DialogKind::Box) {
        ++g_answers.boxes;
        standin::Press(window, IDOK);
    } else if (!g_answers.answered) {
        g_answers.answered = true;
        if (g_answers.path.empty()) {
            standin::Press(window, IDCANCEL);
        } else {
            SetDlgItemTextA(window, standin::kFileNameComboId, g_answers.path.c_str());
            SetDlgItemTextA(window, standin::kFileNameEditId, g_answers.path.c_str());
            standin::Press(window, IDOK);
        }
    }
}

std::string Boundary(const standin::Host& host) {
    std::string text = std::to_string(host.Lookups().size()) + " names";
    for (const auto& r : host.Registrations())
        text += ", " + r.function + ":" + std::to_string(Number(r.resultType)) + ":" +
                std::to_string(r.value);
    for (const auto& m : host.Menu())
        text += ", \"" + m.caption + "\"=" + m.function;
    return text;
}

struct ExportRun {
    Cost cost;
    int writes = 0;  // bitmaps handed to the host's writer
    int reports = 0; // errors the plug-in reported to the host
    int boxes = 0;
    int unanswered = 0; // no save dialog came up
};

struct Timing {
    int rounds = 0;
    double usA = 0, usB = 0; // median cycle
    double ratio = 0;        // median of the neighbouring cycles' B/A
    double excessUs = 0;     // median of the neighbouring cycles' B - A
    double ratioOfMedians = 0;
};

struct Figures {
    long size = -1;
    std::string boundary; // what init asked of the host
    bool unloads = false;
    Cost cycles;
    ExportRun answered, cancelled;
};

// The one init whose host calls are kept: the floor must ask what the DLL asks.
bool FirstLoad(Plugin& plugin, standin::Host& host, Figures& f) {
    f.size = FileSize(plugin.Path());
    const bool ok = plugin.Load() && plugin.Init(host);
    if (ok)
        f.boundary = Boundary(host);
    plugin.Unload();
    host.ClearRecords();
    f.unloads = GetModuleHandleW(plugin.Path().c_str()) == nullptr;
    return ok;
}

Cost RunCycles(Plugin& plugin, standin::Host& host, int cycles) {
    for (int i = 0; i < kWarmUp; ++i)
        plugin.Cycle(host);
    const Usage before = Measure();
    int done = 0;
    while (done < cycles) {
        if (done % kTlsCheckEvery == 0 && FreeTlsSlots() < kTlsReserve)
            break;
        if (!plugin.Cycle(host))
            break;
        ++done;
    }
    return Between(before, Measure(), done);
}

void OneExport(Plugin& plugin, standin::Host& host, HostHandle result, ExportRun& run) {
    g_answers.answered = false;
    g_answers.boxes = 0;
    plugin.Export(result);
    run.writes += static_cast<int>(host.Saves().size());
    run.reports += static_cast<int>(host.Reports().size());
    run.boxes += g_answers.boxes;
    run.unanswered += g_answers.answered ? 0 : 1;
    host.ClearRecords();
}

// Exports in a plug-in loaded and initialised once, the dialog answered with
// `answer` or, when empty, cancelled.
ExportRun RunExports(Plugin& plugin, standin::Host& host, HostHandle result,
                     const std::string& answer, int count) {
    g_answers.path = answer;
    ExportRun warm;
    for (int i = 0; i < kWarmUpExports; ++i)
        OneExport(plugin, host, result, warm);
    // Two windows of `count` exports. Wine 10's heaps take a block now and then
    // whatever the caller does, which one window may catch; a cost of the
    // plug-in's own shows in both. The smaller heap growth counts, and the
    // larger TLS and handle counts.
    ExportRun run, again;
    const Usage before = Measure();
    for (int i = 0; i < count; ++i)
        OneExport(plugin, host, result, run);
    const Usage middle = Measure();
    for (int i = 0; i < count; ++i)
        OneExport(plugin, host, result, again);
    const Cost first = Between(before, middle, count), second = Between(middle, Measure(), count);
    run.cost = first.heap <= second.heap ? first : second;
    run.cost.tls = std::max(first.tls, second.tls);
    run.cost.handles = std::max(first.handles, second.handles);
    run.unanswered += warm.unanswered + again.unanswered;
    run.reports += warm.reports + again.reports;
    run.boxes += warm.boxes + again.boxes;
    return run;
}

void RunExportPhase(Plugin& plugin, standin::Host& host, int count, const std::string& answer,
                    Figures& f) {
    if (!plugin.Load() || !plugin.Init(host)) {
        plugin.Unload();
        return;
    }
    host.ClearRecords();
    const HostHandle result = host.NewVariable(HostType::Bool, "");
    f.answered = RunExports(plugin, host, result, answer, count / 2);
    f.cancelled = RunExports(plugin, host, result, "", count - count / 2);
    plugin.Unload();
    host.ClearRecords();
}

// With a slow-down, the cycle is stretched by that fraction of itself: a DLL
// that much slower in every respect.
LONGLONG TimeCycle(Plugin& plugin, standin::Host& host, double slowDown) {
    const LONGLONG start = Now();
    plugin.Cycle(host);
    const LONGLONG taken = Now() - start;
    const LONGLONG until =
        start + taken + static_cast<LONGLONG>(slowDown * static_cast<double>(taken));
    while (slowDown > 0 && Now() < until) {
    }
    return Now() - start;
}

// The i-th A and the i-th B ran next to each other: another process taking
// the CPU for a while lengthens both, and the median drops the pairs where it
// hit only one.
Timing TimingOf(const std::vector<double>& timesA, const std::vector<double>& timesB,
                double ticksPerSecond) {
    Timing t;
    t.rounds = static_cast<int>(timesA.size() / 2);
    if (t.rounds == 0 || timesB.size() != timesA.size())
        return t;
    std::vector<double> ratios, excesses;
    for (size_t i = 0; i < timesA.size(); ++i) {
        ratios.push_back(timesB[i] / timesA[i]);
        excesses.push_back(timesB[i] - timesA[i]);
    }
    t.ratio = Median(ratios);
    t.ratioOfMedians = Median(timesB) / Median(timesA);
    const double usPerTick = 1e6 / ticksPerSecond;
    t.excessUs = Median(excesses) * usPerTick;
    t.usA = Median(timesA) * usPerTick;
    t.usB = Median(timesB) * usPerTick;
    return t;
}

// "A:B,A:B...": each pair's ticks.
Timing TimingOfText(double ticksPerSecond, const std::wstring& pairs) {
    std::vector<double> timesA, timesB;
    for (const wchar_t* p = pairs.c_str(); *p;) {
        wchar_t* end = nullptr;
        timesA.push_back(std::wcstod(p, &end));
        if (*end != L':')
            return {};
        timesB.push_back(std::wcstod(end + 1, &end));
        if (*end != L',' && *end != L'\0')
            return {};
        p = *end ? end + 1 : end;
    }
    return TimingOf(timesA, timesB, ticksPerSecond);
}

Timing RunTiming(Plugin& a, Plugin& b, standin::Host& host, int rounds, double slowDown) {
    for (int i = 0; i < kWarmUp; ++i) {
        a.Cycle(host);
        b.Cycle(host);
    }
    std::vector<double> timesA, timesB;
    for (int r = 0; r < rounds; ++r) {
        // Seldom: counting slots slows the load that follows it.
        if (r % 16 == 0 && FreeTlsSlots() < kTlsReserve + 64)
            break;
        // A B B A, then B A A B: neither a drift of the machine's speed nor a
        // place in the round favours one side.
        for (int place = 0; place < 4; ++place) {
            if ((place == 0 || place == 3) == (r % 2 == 0))
                timesA.push_back(static_cast<double>(TimeCycle(a, host, 0)));
            else
                timesB.push_back(static_cast<double>(TimeCycle(b, host, slowDown)));
        }
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return TimingOf(timesA, timesB, static_cast<double>(frequency.QuadPart));
}

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FileName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return quarnhost::Utf8((slash == std::wstring::npos ? path : path.substr(slash + 1)).c_str());
}

void Row(const std::string& label, const std::string& a, const std::string& b,
         const std::string& limit) {
    std::printf("%-40s %14s %14s   %s\n", label.c_str(), a.c_str(), b.c_str(), limit.c_str());
}

struct Verdict {
    std::vector<std::string> failures;
    void Expect(bool ok, const std::string& what) {
        if (!ok)
            failures.push_back(what);
    }
};

void CostRows(const char* what, int asked, const Cost& a, const Cost& b, double heapLimit,
              Verdict& v) {
    const std::string unit = std::string(" per ") + what;
    Row(std::string(what) + "s run", std::to_string(a.runs), std::to_string(b.runs), "");
    Row("TLS slots taken" + unit, Fixed(Per(a.tls, a.runs), 3), Fixed(Per(b.tls, b.runs), 3),
        "the floor's");
    Row("kernel handles" + unit, Fixed(Per(a.handles, a.runs), 3), Fixed(Per(b.handles, b.runs), 3),
        "the floor's");
    Row("heap bytes" + unit, Fixed(Per(a.heap, a.runs), 1), Fixed(Per(b.heap, b.runs), 1),
        "under the floor's + " + Fixed(heapLimit, 0));
    v.Expect(a.runs == asked && b.runs == asked,
             std::string(what) + "s run: " + std::to_string(a.runs) + " and " +
                 std::to_string(b.runs) + " of " + std::to_string(asked));
    v.Expect(b.tls <= a.tls, "TLS slots" + unit + ": " + Fixed(Per(b.tls, b.runs), 3) +
                                 " against the floor's " + Fixed(Per(a.tls, a.runs), 3));
    v.Expect(b.handles <= a.handles,
             "kernel handles" + unit + ": " + Fixed(Per(b.handles, b.runs), 3) +
                 " against the floor's " + Fixed(Per(a.handles, a.runs), 3));
    v.Expect(Per(b.heap, b.runs) < Per(a.heap, a.runs) + heapLimit,
             "heap bytes" + unit + ": " + Fixed(Per(b.heap, b.runs), 1) + " against the floor's " +
                 Fixed(Per(a.heap, a.runs), 1));
}

void ExportRows(const char* how, int asked, const ExportRun& a, const ExportRun& b, Verdict& v) {
    std::printf("exports, dialog %s:\n", how);
    CostRows("export", asked, a.cost, b.cost, kHeapPerExport, v);
    Row("bitmaps handed to the host per export", Fixed(Per(a.writes, a.cost.runs), 1),
        Fixed(Per(b.writes, b.cost.runs), 1), "");
    const auto troubles = [](const ExportRun& r) {
        return std::to_string(r.reports) + " / " + std::to_string(r.boxes) + " / " +
               std::to_string(r.unanswered);
    };
    Row("errors reported / boxes / no dialog", troubles(a), troubles(b), "none");
    v.Expect(a.reports + a.boxes + a.unanswered + b.reports + b.boxes + b.unanswered == 0,
             std::string("exports, dialog ") + how + ": errors reported, boxes or no dialog");
}

int PrintUsage() {
    std::fprintf(stderr, "usage: footprint [--check] [--cycles N] [--exports N] [--rounds N] "
                         "[--slow-down FRACTION] [--times TICKS_A_SECOND A:B,...] FLOOR.dll "
                         "PLUGIN.dll\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    bool check = false;
    int cycles = 2000, exports = 500, rounds = 300;
    double slowDown = 0, ticksPerSecond = 0;
    std::wstring givenTimes;
    std::vector<std::wstring> dlls;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool valued = i + 1 < argc;
        if (arg == L"--check")
            check = true;
        else if (arg == L"--cycles" && valued)
            cycles = _wtoi(argv[++i]);
        else if (arg == L"--exports" && valued)
            exports = _wtoi(argv[++i]);
        else if (arg == L"--rounds" && valued)
            rounds = _wtoi(argv[++i]);
        else if (arg == L"--slow-down" && valued)
            slowDown = _wtof(argv[++i]);
        else if (arg == L"--times" && i + 2 < argc) {
            ticksPerSecond = _wtof(argv[++i]);
            givenTimes = argv[++i];
        } else if (arg.rfind(L"--", 0) == 0)
            return PrintUsage();
        else
            dlls.push_back(WinePath(arg));
    }
    if (dlls.size() != 2)
        return PrintUsage();

    // A real host has both loaded before any plug-in.
    LoadLibraryA("user32.dll");
    LoadLibraryA("comdlg32.dll");
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string answer = std::string(temp) + "footprint-answer.bmp";

    standin::Host host;
    host.SetMap(standin::GeneratedHeightfield(16, 7));
    host.SetMap(standin::TextureFor(*host.FindMap("HF")));
    // The host's own writing is not the plug-in's cost.
    host.SetWriter([](const standin::Map&, const std::string&) { return true; });
    const standin::DialogWatcher watcher(&Answer);

    Plugin a(dlls[0]), b(dlls[1]);
    Figures fa, fb;
    for (auto [plugin, f] : {std::pair{&a, &fa}, std::pair{&b, &fb}})
        if (!FirstLoad(*plugin, host, *f)) {
            std::fprintf(stderr, "footprint: %s does not load and initialise\n",
                         quarnhost::Utf8(plugin->Path().c_str()).c_str());
            return 2;
        }
    // The cycles first: a DLL that leaks a TLS slot per load leaves the other
    // phases too few. A phase asked for 0 times is left out.
    if (cycles > 0)
        for (auto [plugin, f] : {std::pair{&a, &fa}, std::pair{&b, &fb}})
            f->cycles = RunCycles(*plugin, host, cycles);
    if (exports > 0)
        for (auto [plugin, f] : {std::pair{&a, &fa}, std::pair{&b, &fb}})
            RunExportPhase(*plugin, host, exports, answer, *f);
    std::vector<Timing> times;
    if (!givenTimes.empty()) {
        times.push_back(TimingOfText(ticksPerSecond, givenTimes));
    } else if (rounds > 0) {
        times.push_back(RunTiming(a, b, host, rounds, slowDown));
        // A ratio over the limit is measured once more, so that a burst of work
        // elsewhere on the machine does not fail the check; a slow DLL is slow twice.
        if (check && times[0].ratio > kMaxTimeRatio)
            times.push_back(RunTiming(a, b, host, rounds, slowDown));
    }

    Verdict v;
    Row("", FileName(a.Path()), FileName(b.Path()), "allowed for the plug-in");
    Row("size, bytes", std::to_string(fa.size), std::to_string(fb.size),
        "at most " + std::to_string(kMaxSize));
    v.Expect(fb.size >= 0 && fb.size <= kMaxSize, "size: " + std::to_string(fb.size) + " bytes");
    std::printf("init asked of the host:\n  %s: %s\n  %s: %s\n", FileName(a.Path()).c_str(),
                fa.boundary.c_str(), FileName(b.Path()).c_str(), fb.boundary.c_str());
    v.Expect(fa.boundary == fb.boundary, "the floor's init asks the host for something else");
    Row("unloaded by FreeLibrary", fa.unloads ? "yes" : "no", fb.unloads ? "yes" : "no", "yes");
    v.Expect(fa.unloads && fb.unloads, "a DLL stays loaded after FreeLibrary");
    if (cycles > 0) {
        std::printf("load/init/unload cycles in one process:\n");
        CostRows("cycle", cycles, fa.cycles, fb.cycles, kHeapPerCycle, v);
    }
    if (exports > 0) {
        ExportRows("answered", exports / 2, fa.answered, fb.answered, v);
        ExportRows("cancelled", exports - exports / 2, fa.cancelled, fb.cancelled, v);
    }
    double best = 0;
    for (const Timing& t : times) {
        std::printf("time of load/init/unload, USER32 and COMDLG32 loaded, %d rounds A B B A / B A "
                    "A B:\n",
                    t.rounds);
        Row("microseconds per cycle, median", Fixed(t.usA, 1), Fixed(t.usB, 1), "");
        Row("ratio to the floor, median of pairs", "", Fixed(t.ratio, 4),
            "at most " + Fixed(kMaxTimeRatio, 2));
        Row("ratio of the medians", "", Fixed(t.ratioOfMedians, 4), "");
        Row("microseconds over the floor, median of pairs", "", Fixed(t.excessUs, 1), "");
        v.Expect(t.rounds > 0, "time: no round could run, too few TLS slots left");
        if (t.rounds > 0 && (best == 0 || t.ratio < best))
            best = t.ratio;
    }
    if (slowDown > 0)
        std::printf("(%s's cycles stretched by %s)\n", FileName(b.Path()).c_str(),
                    Fixed(slowDown, 3).c_str());
    if (!times.empty())
        v.Expect(best <= kMaxTimeRatio, "time ratio to the floor: " + Fixed(best, 4));

    for (const std::string& failure : v.failures)
        std::printf("OVER: %s\n", failure.c_str());
    if (!check)
        return 0;
    std::printf("footprint: %s\n",
                v.failures.empty() ? "every figure within its limit" : "figures over their limits");
    return v.failures.empty() ? 0 : 1;
}
