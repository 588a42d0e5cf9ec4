/*
 * Reads the whole file and tests it step by step: readable, PE headers present, 32-bit x86
 * machine, marked as a DLL. The first test that fails writes the message and ends the check, so
 * true means only that these tests passed, not that the loader will accept the file.
 */
#include "standin/win32/ModuleCheck.h"

#include "standin/win32/Console.h"
#include "standin/win32/PeFile.h"

#include <windows.h>

namespace quarnhost {

bool CheckModuleFile(const std::wstring& path, std::string& error) {
    const std::string shown = Utf8(path.c_str());
    std::vector<std::uint8_t> bytes;
    if (!pe::ReadFile(path, bytes)) {
        // Asked only after the read has failed, to word the error for a missing file differently
        // from one that exists.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        error = attributes == INVALID_FILE_ATTRIBUTES ? shown + ": no such file"
                                                      : shown + ": cannot be read";
        return false;
    }
    IMAGE_FILE_HEADER header;
    std::string fault;
    if (!pe::ReadHeader(bytes, header, fault)) {
        error = shown + ": not a Windows DLL (" + fault + ")";
        return false;
    }
    if (header.Machine == IMAGE_FILE_MACHINE_AMD64) {
        error = shown + ": a 64-bit (x86-64) DLL; Quarn is 32-bit and loads only 32-bit plug-ins";
        return false;
    }
    if (header.Machine != IMAGE_FILE_MACHINE_I386) {
        error =
            shown + ": built for machine " + Hex(header.Machine) + ", not for 32-bit x86 Windows";
        return false;
    }
    if (!(header.Characteristics & IMAGE_FILE_DLL)) {
        error = shown + ": a program, not a DLL";
        return false;
    }
    return true;
}

} // namespace quarnhost
