// Reads the headers, export table and import table of a 32-bit PE file from
// its bytes alone, so the checks do not depend on the loader that runs them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {

struct Export {
    std::string name; // empty when exported by ordinal only
    std::uint32_t ordinal = 0;
    std::uint32_t rva = 0;
    bool forwarded = false;
};

struct Image {
    std::uint16_t machine = 0;
    std::uint16_t characteristics = 0;
    std::uint32_t timestamp = 0;
    std::uint16_t optionalMagic = 0;
    std::string exportName; // the module name in the export directory
    std::uint32_t ordinalBase = 0;
    std::vector<Export> exports;      // by ordinal
    std::vector<std::string> imports; // imported DLL names, in table order
};

// False with a reason when the bytes are not a well-formed PE image.
bool Parse(const std::vector<std::uint8_t>& bytes, Image& image, std::string& error);

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes);

} // namespace pe
