// What the host program is told on its command line.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace quarnhost {

// Paths are wide, as given: the 8-bit argv holds only what the code page can.
struct Options {
    std::wstring dll;
    std::vector<std::string> run;
    bool quit = false;
    bool answer = false;     // --answer-save or --type-save given
    std::wstring answerText; // typed into the save dialog as it is
    bool cancelSave = false;
    bool overwrite = false;
    std::wstring heightfieldFile;
    bool noHeightfield = false;
    bool noTexture = false;
    std::set<std::string> unflag;
    std::vector<std::string> without;
    std::vector<std::string> fail;
    int size = 256;
    unsigned seed = 7;
    int timeoutSeconds = 60;
    int lingerSeconds = 0;
    bool openMenu = false;
    int holdSeconds = 0;
    bool enforceCfg = false; // the host's own Control Flow Guard check on the plug-in

    bool Scripted() const { return quit || !run.empty(); }
};

// Fills `options` from the command line; returns -1 when the run goes on,
// else the code to exit with (0 after --help).
int ParseOptions(int argc, char** argv, Options& options);

// A decimal number from 0 to 100000.
bool ParseNumber(const char* text, int& out);

} // namespace quarnhost
