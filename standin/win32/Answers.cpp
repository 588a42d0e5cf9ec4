/*
 * Reports and, in scripted runs, answers the windows that a DialogWatcher sees becoming active.
 * AskedBox leaves a note before a box opens; OnBox takes that note when the window appears and
 * prints who asked. OnSaveDialog handles file dialogs, and the two share g_saveDialog and
 * g_answerRefused so that a dialog left open by a refused answer gets a second one. Answers go
 * through Act, which runs them at once or from a timer.
 */
#include "standin/win32/Answers.h"

#include "standin/Transcript.h"
#include "standin/win32/Console.h"
#include "standin/win32/DialogWatcher.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace quarnhost {

namespace {

struct PendingBox {
    const char* from;
    UINT flags;
};

const Options* g_options = nullptr;
HWND g_main = nullptr;
std::unique_ptr<standin::DialogWatcher> g_watcher;
// Used as a stack: a box opened while another request is waiting belongs to the latest one.
std::vector<PendingBox> g_pending; // asked for, window not yet seen
std::set<HWND> g_seen;
HWND g_saveDialog = nullptr;
bool g_answerRefused = false; // a box refused the dialog's answer; the dialog stays
// Delayed actions by timer id, since a timer callback can't carry a closure.
std::map<UINT_PTR, std::function<void()>> g_later;

// A Windows timer repeats until killed, so it is stopped first. The action is copied out and its
// entry erased before it runs, so the map is already up to date if the action leads to more
// timers.
void CALLBACK RunLater(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const auto found = g_later.find(timer);
    if (found == g_later.end())
        return;
    const std::function<void()> action = found->second;
    g_later.erase(found);
    action();
}

// At once, or after --linger so the window can be photographed.
void Act(std::function<void()> action) {
    if (g_options->lingerSeconds == 0) {
        action();
        return;
    }
    // With no window given, Windows chooses a new timer id, which serves as the key. The callback
    // runs only when the thread dispatches messages, so the entry below is in place by then.
    const UINT_PTR timer =
        SetTimer(nullptr, 0, static_cast<UINT>(g_options->lingerSeconds) * 1000, &RunLater);
    g_later[timer] = std::move(action);
}

std::string IconName(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return "error";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "exclamation";
    case MB_ICONINFORMATION:
        return "information";
    default:
        return "none";
    }
}

// The icon the box really shows, from its icon control (id 0x14 on Windows,
// stc1 on Wine) against the shared system icons.
std::string ShownIcon(HWND box) {
    HWND control = GetDlgItem(box, 0x14);
    if (!control)
        control = GetDlgItem(box, 0x440);
    if (!control || !(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE))
        return "none";
    const HICON icon = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    if (!icon)
        return "none";
    const struct {
        LPCSTR id;
        const char* name;
    } icons[] = {{IDI_HAND, "error"},
                 {IDI_QUESTION, "question"},
                 {IDI_EXCLAMATION, "exclamation"},
                 {IDI_ASTERISK, "information"}};
    for (const auto& known : icons)
        if (LoadIconA(nullptr, known.id) == icon)
            return known.name;
    return "other";
}

void OnBox(HWND box) {
    // Activation comes again when focus returns to a box; only the first one for a handle is
    // reported and answered.
    if (!g_seen.insert(box).second)
        return;
    // A box that nobody announced is printed as "system". Its flags are unknown, so they are left
    // out of the line.
    PendingBox asked{"system", 0};
    if (!g_pending.empty()) {
        asked = g_pending.back();
        g_pending.pop_back();
    }
    std::string line =
        std::string(asked.from) + " box " + standin::Quote(standin::WindowText(box).c_str());
    line += " icon=" + ShownIcon(box);
    if (asked.flags || std::strcmp(asked.from, "system") != 0)
        line += " flags=" + Hex(asked.flags) + " (" + IconName(asked.flags) + ")";
    line += " owner=" + OwnerName(GetWindow(box, GW_OWNER));
    line += std::string(" host-window=") + (IsWindowEnabled(g_main) ? "enabled" : "disabled");
    line += " text=" +
            standin::Quote(standin::WindowText(GetDlgItem(box, standin::kBoxTextId)).c_str());
    if (g_options->Scripted()) {
        // The second test matters when no save dialog is open: a box without an owner would
        // otherwise match, null against null.
        const bool fromDialog = GetWindow(box, GW_OWNER) == g_saveDialog && g_saveDialog;
        int button = IDOK;
        if (GetDlgItem(box, IDYES)) {
            // The only question a plug-in run brings up is the dialog's overwrite question.
            const bool yes = g_options->overwrite;
            // After No the save dialog stays open and becomes active again. This flag tells
            // OnSaveDialog that the activation needs an answer and is not just focus coming back.
            g_answerRefused = fromDialog && !yes;
            line += yes ? " answer=Yes" : " answer=No";
            button = yes ? IDYES : IDNO;
        } else {
            // A complaint of the dialog's own (a folder that is not there, say).
            g_answerRefused = fromDialog;
            line += " answer=OK";
        }
        // Press only posts the click, so the line below is printed before the box closes. The
        // handle is captured by value because a delayed action runs after this function has
        // returned.
        Act([box, button] { standin::Press(box, button); });
    }
    Print(line);
}

void OnSaveDialog(HWND dialog) {
    const bool again = g_saveDialog == dialog;
    if (again && !g_answerRefused)
        return; // focus coming back after a box, nothing to answer
    g_saveDialog = dialog;
    std::string line = "save dialog " + standin::Quote(standin::WindowText(dialog).c_str()) +
                       " owner=" + OwnerName(GetWindow(dialog, GW_OWNER));
    if (again)
        line += " still open";
    if (g_options->Scripted()) {
        // The scripted name is tried once. If the same dialog comes back after a refusal it is
        // cancelled, so the run can't go round for ever on a name the dialog won't take.
        if (g_options->answer && !again) {
            line += " answer=" + QuoteWide(g_options->answerText.c_str());
            Act([dialog] {
                // Typed as a person would, whatever the code page can hold.
                const wchar_t* text = g_options->answerText.c_str();
                // The name control differs between dialog styles, so both ids are tried; the one
                // that exists takes the text.
                SetDlgItemTextW(dialog, standin::kFileNameComboId, text);
                SetDlgItemTextW(dialog, standin::kFileNameEditId, text);
                standin::Press(dialog, IDOK);
            });
        } else {
            line += " answer=Cancel";
            Act([dialog] { standin::Press(dialog, IDCANCEL); });
        }
        // Used up here, so the next activation without a new refusal is ignored.
        g_answerRefused = false;
    }
    Print(line);
}

} // namespace

// Keeps the address of the options, not a copy: they must stay alive while boxes are answered and
// delayed actions are waiting.
void StartAnswering(const Options& options, HWND mainWindow) {
    g_options = &options;
    g_main = mainWindow;
    g_watcher = std::make_unique<standin::DialogWatcher>([](HWND window, standin::DialogKind kind) {
        if (kind == standin::DialogKind::Box)
            OnBox(window);
        else
            OnSaveDialog(window);
    });
}

void StopAnswering() {
    g_watcher.reset();
}

// Remembers the stack's height with this request on it. With one request already waiting, depth_
// is 2; once OnBox takes this one the size drops to 1 and Shown() becomes true.
AskedBox::AskedBox(const char* from, UINT flags) : depth_(g_pending.size() + 1) {
    g_pending.push_back({from, flags});
}

// Takes back a request whose window never came, which would otherwise be matched to the next box.
// It removes the top entry, so these objects must end in the reverse order of their creation.
AskedBox::~AskedBox() {
    if (!Shown())
        g_pending.pop_back();
}

bool AskedBox::Shown() const {
    return g_pending.size() < depth_;
}

// Forgets the previous dialog, so that a new one that happens to get the same handle isn't taken
// for it.
void SaveDialogOpening() {
    g_saveDialog = nullptr;
    g_answerRefused = false;
}

void SaveDialogClosed() {
    g_saveDialog = nullptr;
}

std::string OwnerName(HWND owner) {
    // Must come first: g_saveDialog is null while no dialog is open, and a null owner would match
    // it.
    if (!owner)
        return "none";
    if (owner == g_main)
        return "host";
    if (owner == g_saveDialog)
        return "save-dialog";
    return "other";
}

} // namespace quarnhost
