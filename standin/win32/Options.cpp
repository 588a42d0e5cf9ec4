#include "standin/win32/Options.h"

#include "standin/win32/Console.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace quarnhost {

namespace {

const char kUsage[] =
    "usage: QuarnHost [options] PATH\\TO\\Tervik.dll\n"
    "  --run CAPTION        run that Plug-ins menu entry, then exit (repeatable)\n"
    "  --quit               exit after init without running anything\n"
    "  --answer-save PATH   answer the save dialog with PATH\n"
    "  --type-save TEXT     the same, TEXT typed as given, characters outside the code page too\n"
    "  --cancel-save        dismiss the save dialog\n"
    "  --overwrite yes|no   answer the overwrite question (default no)\n"
    "  --heightfield FILE   heightfield from an image file instead of generated terrain\n"
    "  --size N, --seed N   size and seed of the generated terrain (256, 7)\n"
    "  --no-heightfield, --no-texture   leave that map out of the project\n"
    "  --unflag HF|TX       leave map flag 1 unset on that map\n"
    "  --without NAME       the host does not offer that function (repeatable)\n"
    "  --fail NAME[:N]      that function fails, every call or only the Nth (repeatable)\n"
    "  --timeout SECONDS    fallback for scripted runs (60)\n"
    "  --linger SECONDS     scripted answers wait that long, for pictures\n"
    "  --open-menu, --hold SECONDS   open the Plug-ins menu and stay that long\n"
    "  --enforce-cfg        check the plug-in's indirect calls as a CFG loader would, count them\n"
    "                       and print each target of its table the first time it passes\n"
    "Without --run or --quit the window stays until closed.\n";

// Argument i as Unicode: the 8-bit argv has already lost what the code page
// cannot hold, and Wine hands a Unix program's UTF-8 arguments over intact.
std::wstring WideArgument(int argc, char** argv, int i) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring out;
    // The wide list is used only if it splits into as many arguments as argv, since otherwise
    // index i could name a different one.
    if (wide && count == argc) {
        out = wide[i];
    } else {
        // With -1 as the length the count includes the closing null: "abc" gives 4, and the string
        // is sized to 3. A failed conversion gives 0 and an empty string.
        const int n = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
        out.assign(n > 0 ? n - 1 : 0, L'\0');
        if (n > 1)
            MultiByteToWideChar(CP_ACP, 0, argv[i], -1, &out[0], n);
    }
    // The list and its strings are one block, so one call frees them; null is allowed here.
    LocalFree(wide);
    return out;
}

} // namespace

bool ParseNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An empty text fails, and so does one with anything after the digits, such as "12x". A number
    // too large for long is clamped by strtol and then fails the upper limit. On failure out keeps
    // its value.
    if (!*text || *end || value < 0 || value > 100000)
        return false;
    out = static_cast<int>(value);
    return true;
}

int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value, whatever it looks like, and leaves i on it so that
        // the loop goes on behind it: "--run --quit" asks for an entry called "--quit". With no
        // argument left it returns false, and the option ends in the usage error.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        int n = 0;
        // A value that is out of range falls through to the last branch: "--size 1" fails n >= 2,
        // matches no later name and ends as a usage error that names --size.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg == "--run" && value(v)) {
            options.run.push_back(v);
        } else if (arg == "--quit") {
            options.quit = true;
        } else if ((arg == "--answer-save" || arg == "--type-save") && value(v) && !v.empty()) {
            options.answer = true;
            // i already stands on the value here, so it is the index of the same text in its wide
            // form.
            options.answerText = WideArgument(argc, argv, i);
        } else if (arg == "--cancel-save") {
            options.cancelSave = true;
        } else if (arg == "--overwrite" && value(v) && (v == "yes" || v == "no")) {
            options.overwrite = v == "yes";
        } else if (arg == "--heightfield" && value(v)) {
            options.heightfieldFile = WideArgument(argc, argv, i);
        } else if (arg == "--no-heightfield") {
            options.noHeightfield = true;
        } else if (arg == "--no-texture") {
            options.noTexture = true;
        } else if (arg == "--unflag" && value(v) && (v == "HF" || v == "TX")) {
            options.unflag.insert(v);
        } else if (arg == "--without" && value(v)) {
            options.without.push_back(v);
        } else if (arg == "--fail" && value(v)) {
            options.fail.push_back(v);
        } else if (arg == "--size" && value(v) && ParseNumber(v.c_str(), n) && n >= 2) {
            options.size = n;
        } else if (arg == "--seed" && value(v) && ParseNumber(v.c_str(), n)) {
            options.seed = static_cast<unsigned>(n);
        } else if (arg == "--timeout" && value(v) && ParseNumber(v.c_str(), n) && n > 0) {
            options.timeoutSeconds = n;
        } else if (arg == "--linger" && value(v) && ParseNumber(v.c_str(), n)) {
            options.lingerSeconds = n;
        } else if (arg == "--open-menu") {
            options.openMenu = true;
        } else if (arg == "--hold" && value(v) && ParseNumber(v.c_str(), n)) {
            options.holdSeconds = n;
        } else if (arg == "--enforce-cfg") {
            options.enforceCfg = true;
        } else if (!arg.empty() && arg[0] != '-' && options.dll.empty()) {
            // Only the first argument without a dash gets here; a second finds dll filled and is a
            // usage error.
            options.dll = WideArgument(argc, argv, i);
        } else {
            std::fputs(kUsage, stderr);
            return Fatal(kExitUsage, "bad or incomplete option \"" + arg + "\"");
        }
    }
    if (options.dll.empty()) {
        std::fputs(kUsage, stderr);
        return Fatal(kExitUsage, "no plug-in DLL given");
    }
    // Tested after the loop, so the order of the two options does not matter.
    if (options.answer && options.cancelSave)
        return Fatal(kExitUsage, "--answer-save and --cancel-save exclude each other");
    return -1;
}

} // namespace quarnhost
