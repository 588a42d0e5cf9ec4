// The host program's output: the transcript on stdout, one line per event,
// and its own errors on stderr with the exit code they end the run with.
#pragma once

#include "standin/win32/WideText.h"

#include <windows.h>

#include <string>

namespace quarnhost {

enum Exit {
    kExitOk = 0,
    kExitUsage = 1,
    kExitNotLoadable = 2,
    kExitNoExport = 3,
    kExitInitFailed = 4,
    kExitNoCommand = 5,
    kExitTimeout = 6,
    kExitCrash = 7,
};

void Print(const std::string& line);
// Says what went wrong; returns the code for the caller to exit with.
int Fatal(int code, const std::string& message);

std::string Hex(unsigned value);
// A UTF-16 text quoted as the transcript quotes 8-bit text, in UTF-8.
std::string QuoteWide(const wchar_t* text);
std::string LastErrorText(DWORD error);
// The file name at the end of a path, in the system code page as the
// transcript prints it.
std::string FileNameOf(const std::wstring& path);

} // namespace quarnhost
