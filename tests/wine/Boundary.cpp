/*
 * Compares a parsed PE image with the shape the built DLL must have and returns one sentence for
 * each mismatch, so an empty list is a pass. Headers, file size, export table and imports are gone
 * through in turn, and no mismatch stops the later checks. Exports are matched both ways against
 * kExports: what is found must be wanted, and what is wanted must be found.
 */
#include "tests/wine/Boundary.h"

#include "hostapi/Boundary.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace pe {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// DLLs that every 32-bit Windows has; the mingw run-times are not among them.
bool SystemDll(const std::string& name) {
    // Entries must be in lower case: the name is lowered before the comparison, so "KERNEL32.dll"
    // matches.
    static const char* const allowed[] = {
        "kernel32.dll", "user32.dll", "comdlg32.dll", "msvcrt.dll", "gdi32.dll",    "advapi32.dll",
        "shell32.dll",  "ntdll.dll",  "comctl32.dll", "ole32.dll",  "oleaut32.dll", "version.dll"};
    const std::string lower = Lower(name);
    return std::find(std::begin(allowed), std::end(allowed), lower) != std::end(allowed);
}

} // namespace

std::vector<std::string> BoundaryDifferences(const Image& image, std::size_t fileSize) {
    std::vector<std::string> out;
    auto differ = [&](const std::string& what) { out.push_back(what); };

    if (image.header.Machine != IMAGE_FILE_MACHINE_I386)
        differ("machine is " + std::to_string(image.header.Machine) + ", not i386");
    if ((image.header.Characteristics & IMAGE_FILE_DLL) == 0)
        differ("not flagged as a DLL");
    if ((image.header.Characteristics & IMAGE_FILE_32BIT_MACHINE) == 0)
        differ("not flagged as a 32-bit machine image");
    if (image.header.TimeDateStamp != 0)
        differ("link timestamp " + std::to_string(image.header.TimeDateStamp) + ", not 0");
    // The limit itself is refused: 524287 bytes pass, 524288 do not.
    if (fileSize >= 512 * 1024)
        differ("file is " + std::to_string(fileSize) + " bytes, 512 KiB or more");

    if (image.exportName != "Tervik.dll")
        differ("export table names the module \"" + image.exportName + "\"");
    if (image.ordinalBase != 1)
        differ("ordinal base " + std::to_string(image.ordinalBase));

    std::map<std::string, std::uint32_t> wanted;
    for (const ExportName& e : kExports)
        wanted[e.name] = e.ordinal;
    std::map<std::string, std::uint32_t> seen;
    for (const Export& e : image.exports) {
        // An export without a name is shown by its ordinal. Its empty name is not in the wanted
        // list, so it is reported as unexpected.
        const std::string label =
            e.name.empty() ? "ordinal " + std::to_string(e.ordinal) : "\"" + e.name + "\"";
        const auto it = wanted.find(e.name);
        if (it == wanted.end())
            differ("unexpected export " + label);
        else if (it->second != e.ordinal)
            differ("export " + label + " has ordinal " + std::to_string(e.ordinal));
        if (e.forwarded)
            differ("export " + label + " is forwarded");
        // emplace leaves an existing entry alone and says so in second. Nameless exports are left
        // out, since several would share the empty key.
        if (!e.name.empty() && !seen.emplace(e.name, e.ordinal).second)
            differ("export " + label + " appears twice");
    }
    // A wanted name found under a wrong ordinal is in seen as well, so it is reported once, not
    // also as missing.
    for (const auto& [name, ordinal] : wanted)
        if (seen.count(name) == 0)
            differ("missing export \"" + name + "\" @" + std::to_string(ordinal));

    for (const Import& import : image.imports)
        if (!SystemDll(import.dll))
            differ("imports " + import.dll);
    return out;
}

} // namespace pe
