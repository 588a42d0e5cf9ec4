// The scripted back end of the framework, for the native tests: it records
// every box and dialog, answers dialogs as scripted, stands in for the system
// code page (CodePages.h: 1252, 932, 936 and UTF-8, whole) and for the short
// names of folders, and can make the module's heap run out.
#pragma once

#include "framework/Framework.h"
#include "framework/scripted/CodePages.h" // kWestern, kJapanese, kChinese, kUtf8

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fw::scripted {

struct Box {
    std::string caption;
    std::string text;
    UINT flags;
    const char* captionAsGiven = nullptr; // the caller's, readable while the box is up
};

struct DialogAnswer {
    bool chosen = false; // false: the dialog gave no name
    std::string path;    // as typed, in UTF-8
    DWORD error = 0;     // when not chosen: the common dialog's error, 0 for a dismissal
};

struct State {
    std::string modulePath = "C:\\Quarn\\Plugins\\Tervik.dll"; // UTF-8
    UINT codePage = kWestern;
    // Folders that have a short name, as typed (UTF-8), and the short path the
    // system gives for each; every other path exists and is its own short
    // form, but those in `missing` and below them. Every path asked about, in
    // order.
    std::map<std::string, std::string> shortNames;
    std::set<std::string> missing;
    std::vector<std::string> shortNamesAsked;
    std::vector<Box> boxes;
    std::vector<FileDialogRequest> dialogs;
    DialogAnswer nextAnswer;
    std::function<void(const Box&)> onBox;                  // sees each box as it is shown
    std::function<void(const FileDialogRequest&)> onDialog; // sees each dialog as it is shown
    // The heap fails its nth allocation from now on (1 for the next); 0 never.
    int failAllocation = 0;
    // The heap fails every allocation from its nth from now on; 0 never.
    int failFrom = 0;
    int refusedAllocations = 0; // failed so far
    int allocations = 0;        // made so far
    int liveBlocks = 0;         // allocated and not yet freed
};

State& Get();
void Reset();

// UTF-8 to UTF-16 and back; the tests write well-formed text.
std::u16string Utf16(const std::string& text);
std::string Utf8(const std::u16string& text);

} // namespace fw::scripted
