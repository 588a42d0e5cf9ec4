/*
 * Loads a file into memory and decodes its PE32 headers, export table and import table into an
 * Image. ReadFile supplies the bytes and Parse walks them through Reader, whose reads return false
 * instead of running past the end. The tables refer to each other by RVA, an address in the loaded
 * image, and FileOffset turns that into a file position using the section table. The sections must
 * therefore be collected before either directory is followed. The first failed read or lookup ends
 * the parse with a reason in error.
 */
#include "tests/wine/PeFile.h"

#include <cstdio>

namespace pe {

namespace {

// Positions in the optional header's data directory, fixed by the PE format.
constexpr std::uint32_t kExportDirectory = 0;
constexpr std::uint32_t kImportDirectory = 1;

// Where a section lies in memory and where in the file. The two sizes can differ: memory beyond
// rawSize is zero-filled and has no bytes in the file.
struct Section {
    std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// Every read is bounds-checked: a damaged file must fail the parse, not the test program.
class Reader {
  public:
    // Keeps a reference, not a copy, so the vector must outlive the Reader.
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool U16(std::uint64_t offset, std::uint16_t& out) const {
        // The offset is 64-bit, so sums built from 32-bit file values don't wrap round and slip
        // past this test.
        if (offset + 2 > bytes_.size())
            return false;
        out = static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
        return true;
    }
    bool U32(std::uint64_t offset, std::uint32_t& out) const {
        if (offset + 4 > bytes_.size())
            return false;
        out = 0;
        // Little-endian, taken from the highest byte down: 50 45 00 00 becomes 0x00004550.
        for (int i = 3; i >= 0; --i)
            out = out << 8 | bytes_[offset + static_cast<unsigned>(i)];
        return true;
    }
    // Succeeds only if a terminating zero comes before the end of the file. On failure out holds
    // the partial text.
    bool Text(std::uint64_t offset, std::string& out) const {
        out.clear();
        for (std::uint64_t at = offset; at < bytes_.size(); ++at) {
            if (bytes_[at] == 0)
                return true;
            out += static_cast<char>(bytes_[at]);
        }
        return false;
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
};

bool FileOffset(const std::vector<Section>& sections, std::uint32_t rva, std::uint64_t& offset) {
    for (const Section& s : sections) {
        const std::uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
        // The first test keeps the subtractions from wrapping. With virtualAddress 0x1000,
        // virtualSize 0x300, rawSize 0x200 and rawOffset 0x400, RVA 0x1010 maps to 0x410, while
        // 0x1250 is refused because no file bytes back it.
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent &&
            rva - s.virtualAddress < s.rawSize) {
            offset = std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
            return true;
        }
    }
    return false;
}

} // namespace

// Resets image first, so a reused one carries nothing over. After a failure it may be partly
// filled, so use it only when the result is true.
bool Parse(const std::vector<std::uint8_t>& bytes, Image& image, std::string& error) {
    image = Image{};
    const Reader r(bytes);
    std::uint16_t mz = 0;
    std::uint32_t peOffset = 0, signature = 0;
    if (!r.U16(0, mz) || mz != 0x5A4D || !r.U32(0x3C, peOffset)) {
        error = "no MZ header";
        return false;
    }
    if (!r.U32(peOffset, signature) || signature != 0x00004550) {
        error = "no PE signature";
        return false;
    }
    const std::uint64_t file = peOffset + 4u;
    std::uint16_t sectionCount = 0, optionalSize = 0;
    if (!r.U16(file, image.machine) || !r.U16(file + 2, sectionCount) ||
        !r.U32(file + 4, image.timestamp) || !r.U16(file + 16, optionalSize) ||
        !r.U16(file + 18, image.characteristics)) {
        error = "short file header";
        return false;
    }
    const std::uint64_t optional = file + 20;
    // The offsets 92 and 96 used below hold only for PE32; the 64-bit format places these fields
    // further on.
    if (!r.U16(optional, image.optionalMagic) || image.optionalMagic != 0x10B) {
        error = "not a PE32 optional header";
        return false;
    }
    std::uint32_t directoryCount = 0;
    if (!r.U32(optional + 92, directoryCount)) {
        error = "short optional header";
        return false;
    }
    // An index beyond the stored count is an absent directory: it succeeds with a zero RVA. Only
    // running out of bytes fails. The import entry, index 1, has its RVA at optional + 104 and its
    // size at optional + 108.
    auto directory = [&](std::uint32_t index, std::uint32_t& rva, std::uint32_t& size) {
        rva = size = 0;
        if (index >= directoryCount)
            return true;
        return r.U32(optional + 96 + 8 * index, rva) && r.U32(optional + 100 + 8 * index, size);
    };

    std::vector<Section> sections;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        // The section table follows the optional header, whose length comes from the file header.
        const std::uint64_t at = optional + optionalSize + 40u * i;
        Section s{};
        if (!r.U32(at + 8, s.virtualSize) || !r.U32(at + 12, s.virtualAddress) ||
            !r.U32(at + 16, s.rawSize) || !r.U32(at + 20, s.rawOffset)) {
            error = "short section table";
            return false;
        }
        sections.push_back(s);
    }
    auto at = [&](std::uint32_t rva, std::uint64_t& offset) {
        return FileOffset(sections, rva, offset);
    };

    std::uint32_t exportRva = 0, exportSize = 0;
    if (!directory(kExportDirectory, exportRva, exportSize)) {
        error = "short data directories";
        return false;
    }
    if (exportRva != 0) {
        std::uint64_t dir = 0, names = 0, ordinals = 0, functions = 0, nameOffset = 0;
        std::uint32_t nameRva = 0, functionCount = 0, nameCount = 0, functionsRva = 0, namesRva = 0,
                      ordinalsRva = 0;
        // Evaluated left to right, so each RVA is read before it is mapped. The arrays are mapped
        // only when their counts are nonzero, since an empty table needs no valid address.
        if (!at(exportRva, dir) || !r.U32(dir + 12, nameRva) ||
            !r.U32(dir + 16, image.ordinalBase) || !r.U32(dir + 20, functionCount) ||
            !r.U32(dir + 24, nameCount) || !r.U32(dir + 28, functionsRva) ||
            !r.U32(dir + 32, namesRva) || !r.U32(dir + 36, ordinalsRva) ||
            !at(nameRva, nameOffset) || !r.Text(nameOffset, image.exportName) ||
            (functionCount && !at(functionsRva, functions)) ||
            (nameCount && (!at(namesRva, names) || !at(ordinalsRva, ordinals)))) {
            error = "damaged export directory";
            return false;
        }
        for (std::uint32_t i = 0; i < functionCount; ++i) {
            Export e;
            // Counted by slot, so gaps keep their numbers: base 1 with the middle of three slots
            // empty gives ordinals 1 and 3.
            e.ordinal = image.ordinalBase + i;
            if (!r.U32(functions + 4u * i, e.rva)) {
                error = "damaged export address table";
                return false;
            }
            if (e.rva == 0)
                continue; // a gap in the ordinals
            // An RVA inside the export directory itself points to the text naming another DLL's
            // function, not to code.
            e.forwarded = e.rva >= exportRva && e.rva < exportRva + exportSize;
            image.exports.push_back(e);
        }
        for (std::uint32_t i = 0; i < nameCount; ++i) {
            std::uint32_t rva = 0;
            std::uint16_t index = 0;
            std::uint64_t offset = 0;
            std::string name;
            // The name and ordinal arrays run in parallel. The second holds slot indexes without
            // the base, so base 1 and index 3 mean ordinal 4.
            if (!r.U32(names + 4u * i, rva) || !r.U16(ordinals + 2u * i, index) ||
                !at(rva, offset) || !r.Text(offset, name)) {
                error = "damaged export name table";
                return false;
            }
            bool placed = false;
            for (Export& e : image.exports) {
                if (e.ordinal == image.ordinalBase + index && e.name.empty()) {
                    e.name = name;
                    placed = true;
                    break;
                }
            }
            if (!placed) {
                // A second name for one function shows up as its own entry.
                Export e;
                // Also reached when the index names a gap or lies beyond the address table. The
                // entry goes at the end of the list and its rva stays 0.
                e.name = name;
                e.ordinal = image.ordinalBase + index;
                image.exports.push_back(e);
            }
        }
    }

    std::uint32_t importRva = 0, importSize = 0;
    if (!directory(kImportDirectory, importRva, importSize)) {
        error = "short data directories";
        return false;
    }
    if (importRva != 0) {
        std::uint64_t descriptor = 0;
        if (!at(importRva, descriptor)) {
            error = "damaged import directory";
            return false;
        }
        // Descriptors are 20 bytes each and a zero name RVA ends the list. importSize isn't used
        // as a limit; without a terminator the loop ends when a read or lookup fails.
        for (;; descriptor += 20) {
            std::uint32_t nameRva = 0;
            std::uint64_t offset = 0;
            std::string name;
            if (!r.U32(descriptor + 12, nameRva)) {
                error = "damaged import directory";
                return false;
            }
            if (nameRva == 0)
                break;
            if (!at(nameRva, offset) || !r.Text(offset, name)) {
                error = "damaged import name";
                return false;
            }
            image.imports.push_back(name);
        }
    }
    return true;
}

// An empty file succeeds with no bytes.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, so the stream must be asked before it is
    // closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace pe
