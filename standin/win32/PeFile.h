// Reads a 32-bit PE image through <winnt.h>'s own structures: from a file's
// bytes, so a check does not depend on the loader that runs it, or from a
// module as loaded. Every read is bounds-checked: damaged bytes fail the parse.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pe {

struct Section {
    std::string name;
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
    std::uint32_t characteristics = 0;
    std::uint32_t fileOffset = 0; // where its bytes lie in the file, and how many
    std::uint32_t fileSize = 0;
};

struct Export {
    std::string name; // empty when exported by ordinal only
    std::uint32_t ordinal = 0;
    std::uint32_t rva = 0;
    bool forwarded = false;
};

struct ImportedFunction {
    std::string name;          // imports by ordinal are left out
    std::uint32_t slotRva = 0; // where the loader puts its address
};

struct Import {
    std::string dll;
    bool delayed = false; // bound at the first call, not at load
    std::vector<ImportedFunction> functions;
};

// The load config's Control Flow Guard fields, addresses as the image holds them.
struct GuardFields {
    std::uint32_t checkPointer = 0; // GuardCFCheckFunctionPointer
    std::uint32_t table = 0;        // GuardCFFunctionTable
    std::uint32_t count = 0;
    std::uint32_t flags = 0;
};

struct Image {
    IMAGE_FILE_HEADER header = {};
    std::uint16_t optionalMagic = 0;
    std::uint32_t imageBase = 0;
    std::uint16_t dllCharacteristics = 0;
    std::vector<Section> sections;
    // Each field of the load config is read only when the structure's own Size
    // holds it whole: an older or shorter structure ends before it.
    bool loadConfig = false;          // the image has a load-config directory
    std::uint32_t loadConfigSize = 0; // the structure's own Size
    std::uint32_t securityCookie = 0; // its SecurityCookie, an address; 0 for none
    bool guard = false;               // Size holds the fields up to GuardFlags
    GuardFields guardFields;
    std::string exportName; // the module name in the export directory
    std::uint32_t ordinalBase = 0;
    std::vector<Export> exports; // by ordinal
    std::vector<Import> imports; // in table order, delayed ones last
};

// Only the DOS and file headers: enough to tell what a file was built for.
bool ReadHeader(const std::vector<std::uint8_t>& bytes, IMAGE_FILE_HEADER& header,
                std::string& error);

bool ParseFile(const std::vector<std::uint8_t>& bytes, Image& image, std::string& error);
bool ParseModule(HMODULE module, Image& image, std::string& error);

bool ReadFile(const std::wstring& path, std::vector<std::uint8_t>& bytes);

// A module's Control Flow Guard as mapped, the image being the `size` bytes at
// `base`: the check pointer and the table of valid targets, each lying whole
// in the image. Reads nothing outside it, nor past the load config's Size.
struct Guard {
    void** checkPointer = nullptr;
    const std::uint8_t* table = nullptr;
    std::uint32_t count = 0;
    std::uint32_t stride = 4; // an RVA, then the flags' count of metadata bytes
};
bool ReadGuard(const std::uint8_t* base, std::size_t size, Guard& guard, std::string& error);

} // namespace pe
