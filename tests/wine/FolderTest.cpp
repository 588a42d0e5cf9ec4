// The host's current folder given back after each ending of the save dialog,
// whatever its length. Wine 8 takes a current folder up to its Unix path
// limit but holds it in a buffer of 260 characters, written past beyond 258:
// the long folders here are the ones a long-path-aware Windows host can have,
// shown to the real Tervik.dll through its own imports of the two folder
// calls. Its frees are scribbled over, so a folder set back from a freed
// block is seen.
#include "tests/wine/WinePath.h"

#include "hostapi/Boundary.h"
#include "hostapi/HostTypes.h"
#include "standin/Host.h"
#include "standin/Terrain.h"
#include "standin/win32/DialogWatcher.h"
#include "standin/win32/ImportHook.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Windows path of the product, set by DllTest.cpp's wmain.
std::wstring g_folderTestDll;

namespace {

// The process's folder as the DLL sees it, and what it asks of it.
struct FolderScript {
    std::wstring folder;
    int reads = 0;
    int zeroOnRead = 0; // the read that answers 0, counting from 1; 0 for none
    bool setFails = false;
    std::vector<std::wstring> sets;
} g_script;

using HeapFreeFn = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID);
HeapFreeFn g_heapFree = nullptr;

// As Windows documents it: the length without the NUL when it fits, else the
// size it needs with the NUL.
DWORD WINAPI ScriptedGetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
    if (++g_script.reads == g_script.zeroOnRead) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(g_script.folder.size());
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, g_script.folder.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}

BOOL WINAPI ScriptedSetCurrentDirectoryW(LPCWSTR folder) {
    g_script.sets.push_back(folder);
    if (g_script.setFails) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    g_script.folder = folder;
    return TRUE;
}

BOOL WINAPI ScribblingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
    if (block) {
        const SIZE_T size = HeapSize(heap, 0, block);
        if (size != static_cast<SIZE_T>(-1))
            std::memset(block, 0, size);
    }
    return g_heapFree(heap, flags, block);
}

// A folder of exactly `length` characters.
std::wstring FolderOf(size_t length) {
    std::wstring folder = L"C:\\kept";
    while (folder.size() < length) {
        const size_t left = length - folder.size();
        folder += left > 2 ? L"\\" + std::wstring(std::min<size_t>(left - 1, 200), L'f')
                           : std::wstring(left, L'g');
    }
    return folder;
}

enum class Ending { Chosen, Dismissed, Refused };

struct Answer {
    Ending ending = Ending::Dismissed;
    std::wstring chosen;
    int dialogs = 0;
} g_answer;

void AnswerDialog(HWND window, standin::DialogKind kind) {
    if (kind != standin::DialogKind::FileDialog || g_answer.dialogs++ > 0)
        return;
    switch (g_answer.ending) {
    case Ending::Chosen:
        SetDlgItemTextW(window, standin::kFileNameComboId, g_answer.chosen.c_str());
        SetDlgItemTextW(window, standin::kFileNameEditId, g_answer.chosen.c_str());
        standin::Press(window, IDOK);
        break;
    case Ending::Dismissed:
        standin::Press(window, IDCANCEL);
        break;
    case Ending::Refused:
        SetDlgItemTextW(window, standin::kFileNameComboId, L"terrain-\u015D");
        SetDlgItemTextW(window, standin::kFileNameEditId, L"terrain-\u015D");
        standin::Press(window, IDOK);
        break;
    }
}

class FolderKept : public testing::Test {
  protected:
    void SetUp() override {
        GetCurrentDirectoryW(MAX_PATH, processFolder);
        WCHAR temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        g_answer.chosen = std::wstring(temp) + L"folder-kept.bmp";
        host.SetMap(standin::GeneratedHeightfield(16, 7));
        host.SetMap(standin::TextureFor(*host.FindMap("HF")));
        host.SetWriter([](const standin::Map&, const std::string&) { return true; });
        module = LoadLibraryW(g_folderTestDll.c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        const auto init = ExportAs<ExtInitPluginFn>(GetProcAddress(module, "ExtInitPlugin"));
        tervik = ExportAs<ExtCommandFn>(GetProcAddress(module, "ExtTervik"));
        ASSERT_TRUE(init && tervik);
        ASSERT_TRUE(init(host.Lookup(), host.PluginId()));
        const struct {
            const char* name;
            void* replacement;
        } hooks[] = {
            {"GetCurrentDirectoryW", reinterpret_cast<void*>(&ScriptedGetCurrentDirectoryW)},
            {"SetCurrentDirectoryW", reinterpret_cast<void*>(&ScriptedSetCurrentDirectoryW)},
            {"HeapFree", reinterpret_cast<void*>(&ScribblingHeapFree)},
        };
        for (const auto& hook : hooks) {
            void* original =
                standin::ReplaceImport(module, "KERNEL32.dll", hook.name, hook.replacement);
            ASSERT_NE(original, nullptr) << "the DLL does not import " << hook.name;
            if (hook.replacement == reinterpret_cast<void*>(&ScribblingHeapFree))
                std::memcpy(&g_heapFree, &original, sizeof original);
        }
        result = host.NewVariable(HostType::Bool, "");
    }
    void TearDown() override {
        if (module)
            FreeLibrary(module);
    }

    // One export, the folder as given, the dialog ended as asked; the process's
    // own folder, which the dialog moves, put back after it.
    bool Export(const std::wstring& folder, Ending ending) {
        g_script.folder = folder;
        g_script.reads = 0;
        g_script.sets.clear();
        g_answer.ending = ending;
        g_answer.dialogs = 0;
        host.ClearRecords();
        const standin::DialogWatcher watcher(&AnswerDialog);
        const bool returned = tervik(result, HostHandle::None) != 0;
        SetCurrentDirectoryW(processFolder);
        return returned;
    }

    WCHAR processFolder[MAX_PATH] = {};
    standin::Host host;
    HMODULE module = nullptr;
    ExtCommandFn tervik = nullptr;
    HostHandle result = HostHandle::None;
};

std::string Narrow(const std::wstring& text) {
    return quarnhost::Utf8(text.c_str());
}

TEST_F(FolderKept, EachEndingOfTheDialogGivesTheFolderBackWhateverItsLength) {
    // 259 fills the object's own buffer; 260 is the shortest it keeps on the
    // heap; 32,766 the longest a long-path-aware Windows host can have.
    const size_t lengths[] = {258, 259, 260, 4000, 32766};
    const struct {
        Ending ending;
        const char* what;
        size_t saves, reports;
    } endings[] = {
        {Ending::Chosen, "chosen", 2, 0},
        {Ending::Dismissed, "dismissed", 0, 0},
        {Ending::Refused, "refused", 0, 1},
    };
    for (const size_t length : lengths) {
        const std::wstring folder = FolderOf(length);
        ASSERT_EQ(folder.size(), length);
        for (const auto& e : endings) {
            SCOPED_TRACE(std::to_string(length) + " characters, " + e.what);
            Export(folder, e.ending);
            EXPECT_EQ(g_answer.dialogs, 1);
            EXPECT_EQ(host.Saves().size(), e.saves);
            EXPECT_EQ(host.Reports().size(), e.reports);
            ASSERT_EQ(g_script.sets.size(), 1u);
            EXPECT_TRUE(g_script.sets[0] == folder)
                << "set back to " << g_script.sets[0].size() << " characters: \""
                << Narrow(g_script.sets[0].substr(0, 40)) << "...\"";
        }
    }
}

// A folder that cannot be read whole is not given to the dialog to move, and
// nothing is set back from a block never written.
TEST_F(FolderKept, AFolderNotReadIsNeitherMovedNorSetBack) {
    const struct {
        const char* what;
        size_t length;
        int zeroOnRead;
    } cases[] = {
        {"the first read fails", 100, 1},
        {"the first read fails, a long folder", 300, 1},
        {"the second read of a long folder fails", 300, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_script.zeroOnRead = c.zeroOnRead;
        EXPECT_FALSE(Export(FolderOf(c.length), Ending::Chosen));
        g_script.zeroOnRead = 0;
        EXPECT_EQ(g_answer.dialogs, 0);
        EXPECT_TRUE(g_script.sets.empty()) << g_script.sets.size() << " folders set";
        ASSERT_EQ(host.Reports().size(), 1u);
        EXPECT_NE(host.Reports()[0].find("save dialog failed"), std::string::npos)
            << host.Reports()[0];
        EXPECT_TRUE(host.Saves().empty());
    }
}

// Setting it back fails only when the folder is gone: the export the user
// asked for goes on as if it had not, with nothing said.
TEST_F(FolderKept, AFolderThatCannotBeSetBackChangesNothingElse) {
    g_script.setFails = true;
    const bool returned = Export(FolderOf(300), Ending::Chosen);
    g_script.setFails = false;
    EXPECT_TRUE(returned);
    EXPECT_EQ(g_script.sets.size(), 1u);
    EXPECT_EQ(host.Saves().size(), 2u);
    EXPECT_TRUE(host.Reports().empty());
}

} // namespace
