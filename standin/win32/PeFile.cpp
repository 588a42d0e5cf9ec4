#include "standin/win32/PeFile.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace pe {

namespace {

// A bounds-checked view of bytes that it does not own, so they have to outlive it.
class Reader {
  public:
    // A file's bytes place sections by their raw offsets; a loaded module's by address.
    Reader(const std::uint8_t* data, std::size_t size, bool loaded)
        : data_(data), size_(size), loaded_(loaded) {}

    template <typename T> bool At(std::uint64_t offset, T& out) const {
        // Subtracting instead of adding keeps a huge offset from wrapping round. With size 100 and
        // offset 98, a DWORD fails because only 2 bytes are left.
        if (offset > size_ || size_ - offset < sizeof(T))
            return false;
        // Copied, not cast, because the offset may not be aligned for T.
        std::memcpy(&out, data_ + offset, sizeof(T));
        return true;
    }

    // Succeeds only if a zero byte ends the text inside the data; otherwise out holds what was
    // read up to the end.
    bool Text(std::uint64_t offset, std::string& out) const {
        out.clear();
        for (std::uint64_t at = offset; at < size_; ++at) {
            if (data_[at] == 0)
                return true;
            out += static_cast<char>(data_[at]);
        }
        return false;
    }

    // The offset of a relative virtual address, or false when no section holds it.
    bool Offset(std::uint32_t rva, std::uint64_t& offset) const {
        if (loaded_) {
            offset = rva;
            return rva < size_;
        }
        for (const IMAGE_SECTION_HEADER& s : sections_) {
            // A virtual size of zero is taken to mean the raw size.
            const std::uint32_t extent = s.Misc.VirtualSize ? s.Misc.VirtualSize : s.SizeOfRawData;
            // The address has to lie within both sizes. For a section at 0x1000 with virtual size
            // 0x800, raw size 0x400 and raw pointer 0x600, address 0x1100 gives offset 0x700, but
            // 0x1500 gives false: that part exists only in memory, not in the file.
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent &&
                rva - s.VirtualAddress < s.SizeOfRawData) {
                offset = std::uint64_t{s.PointerToRawData} + (rva - s.VirtualAddress);
                return true;
            }
        }
        return false;
    }

    template <typename T> bool AtRva(std::uint32_t rva, T& out) const {
        std::uint64_t offset = 0;
        return Offset(rva, offset) && At(offset, out);
    }

    bool TextAtRva(std::uint32_t rva, std::string& out) const {
        std::uint64_t offset = 0;
        return Offset(rva, offset) && Text(offset, out);
    }

    // Filled by Parse; Offset searches it for a file and ignores it for a loaded module.
    std::vector<IMAGE_SECTION_HEADER> sections_;

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool loaded_;
};

// Whether a structure or directory of `size` bytes holds a field of `width` bytes at `at` whole.
constexpr bool Holds(std::uint32_t size, std::uint32_t at, std::uint32_t width) {
    return at <= size && size - at >= width;
}

bool Header(const Reader& r, LONG& ntOffset, IMAGE_FILE_HEADER& header, std::string& error) {
    IMAGE_DOS_HEADER dos;
    // e_lfanew is signed, so it has to be positive before it is cast to an unsigned offset.
    if (!r.At(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) {
        error = "no MZ header";
        return false;
    }
    DWORD signature = 0;
    if (!r.At(static_cast<std::uint64_t>(dos.e_lfanew), signature) ||
        signature != IMAGE_NT_SIGNATURE ||
        !r.At(static_cast<std::uint64_t>(dos.e_lfanew) + sizeof signature, header)) {
        error = "no PE header";
        return false;
    }
    ntOffset = dos.e_lfanew;
    return true;
}

bool Exports(const Reader& r, const IMAGE_DATA_DIRECTORY& dir, Image& image, std::string& error) {
    if (dir.VirtualAddress == 0)
        return true;
    IMAGE_EXPORT_DIRECTORY exports;
    if (!Holds(dir.Size, 0, sizeof exports) || !r.AtRva(dir.VirtualAddress, exports) ||
        !r.TextAtRva(exports.Name, image.exportName)) {
        error = "damaged export directory";
        return false;
    }
    image.ordinalBase = exports.Base;
    for (DWORD i = 0; i < exports.NumberOfFunctions; ++i) {
        Export e;
        e.ordinal = exports.Base + i;
        if (!r.AtRva(exports.AddressOfFunctions + 4 * i, e.rva)) {
            error = "damaged export address table";
            return false;
        }
        if (e.rva == 0)
            continue; // a gap in the ordinals
        e.forwarded = e.rva >= dir.VirtualAddress && e.rva - dir.VirtualAddress < dir.Size;
        image.exports.push_back(e);
    }
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        DWORD nameRva = 0;
        WORD index = 0;
        std::string name;
        if (!r.AtRva(exports.AddressOfNames + 4 * i, nameRva) ||
            !r.AtRva(exports.AddressOfNameOrdinals + 2 * i, index) || !r.TextAtRva(nameRva, name)) {
            error = "damaged export name table";
            return false;
        }
        bool placed = false;
        for (Export& e : image.exports)
            if (e.ordinal == exports.Base + index && e.name.empty()) {
                e.name = name;
                placed = true;
                break;
            }
        if (!placed) {
            // A second name for one function shows up as its own entry.
            Export e;
            e.name = name;
            e.ordinal = exports.Base + index;
            image.exports.push_back(e);
        }
    }
    return true;
}

// One DLL's names and the slots the loader (or, delayed, the first call) fills.
bool ImportedNames(const Reader& r, DWORD dllName, DWORD names, DWORD slots, bool delayed,
                   Image& image, std::string& error) {
    Import import;
    import.delayed = delayed;
    if (!r.TextAtRva(dllName, import.dll)) {
        error = "damaged import name";
        return false;
    }
    // The two tables run in parallel: entry i of names describes slot i of slots. A zero entry
    // ends them.
    for (DWORD i = 0;; ++i) {
        IMAGE_THUNK_DATA32 thunk;
        if (!r.AtRva(names + i * sizeof thunk, thunk)) {
            error = "damaged import lookup table";
            return false;
        }
        if (thunk.u1.AddressOfData == 0)
            break;
        // An import by ordinal has no name to record, but i still counts it, so the slots after it
        // stay right.
        if (IMAGE_SNAP_BY_ORDINAL32(thunk.u1.Ordinal))
            continue;
        ImportedFunction function;
        // IMAGE_IMPORT_BY_NAME: a two-byte hint, then the name.
        if (!r.TextAtRva(thunk.u1.AddressOfData + sizeof(WORD), function.name)) {
            error = "damaged import name";
            return false;
        }
        // Each thunk has four bytes, so with slots at 0x3000 the third one's slot is 0x3008.
        function.slotRva = slots + i * sizeof thunk;
        import.functions.push_back(function);
    }
    image.imports.push_back(import);
    return true;
}

bool Imports(const Reader& r, const IMAGE_DATA_DIRECTORY& dir, Image& image, std::string& error) {
    if (dir.VirtualAddress == 0)
        return true;
    for (DWORD at = dir.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        if (!Holds(dir.Size, at - dir.VirtualAddress, sizeof descriptor) ||
            !r.AtRva(at, descriptor)) {
            error = "damaged import directory";
            return false;
        }
        if (descriptor.Name == 0)
            return true;
        // The names table; a loaded module's address table holds addresses by now.
        const DWORD names =
            descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
        if (!ImportedNames(r, descriptor.Name, names, descriptor.FirstThunk, false, image, error))
            return false;
    }
}

// DLLs bound at their first call rather than at load.
bool DelayedImports(const Reader& r, const IMAGE_DATA_DIRECTORY& dir, Image& image,
                    std::string& error) {
    if (dir.VirtualAddress == 0)
        return true;
    for (DWORD at = dir.VirtualAddress;; at += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
        IMAGE_DELAYLOAD_DESCRIPTOR descriptor;
        if (!Holds(dir.Size, at - dir.VirtualAddress, sizeof descriptor) ||
            !r.AtRva(at, descriptor)) {
            error = "damaged delay import directory";
            return false;
        }
        if (descriptor.DllNameRVA == 0)
            return true;
        if (!descriptor.Attributes.RvaBased) {
            error = "delay import directory of the old, address-based form";
            return false;
        }
        if (!ImportedNames(r, descriptor.DllNameRVA, descriptor.ImportNameTableRVA,
                           descriptor.ImportAddressTableRVA, true, image, error))
            return false;
    }
}

// The stack guard's address and the Control Flow Guard fields: the structure's
// own Size says which fields it has, the directory's may say only 64 bytes.
bool LoadConfig(const Reader& r, const IMAGE_DATA_DIRECTORY& dir, Image& image,
                std::string& error) {
    if (dir.VirtualAddress == 0)
        return true;
    constexpr DWORD cookieAt = offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SecurityCookie);
    // The Control Flow Guard fields lie past the structure older <winnt.h> declare.
    constexpr DWORD pointerAt = 0x48, tableAt = 0x50, countAt = 0x54, flagsAt = 0x58;
    DWORD size = 0;
    if (!r.AtRva(dir.VirtualAddress, size)) {
        error = "damaged load config";
        return false;
    }
    auto field = [&](DWORD at, std::uint32_t& out) {
        return !Holds(size, at, sizeof out) || r.AtRva(dir.VirtualAddress + at, out);
    };
    GuardFields& guard = image.guardFields;
    if (!field(cookieAt, image.securityCookie) || !field(pointerAt, guard.checkPointer) ||
        !field(tableAt, guard.table) || !field(countAt, guard.count) ||
        !field(flagsAt, guard.flags)) {
        error = "damaged load config";
        return false;
    }
    image.loadConfig = true;
    image.loadConfigSize = size;
    image.guard = Holds(size, flagsAt, sizeof guard.flags);
    return true;
}

// The headers and the section table; the optional header for its directories.
bool Headers(Reader& r, Image& image, IMAGE_OPTIONAL_HEADER32& optional, std::string& error) {
    image = Image{};
    LONG nt = 0;
    if (!Header(r, nt, image.header, error))
        return false;
    const std::uint64_t optionalAt =
        static_cast<std::uint64_t>(nt) + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    if (!r.At(optionalAt, optional.Magic) || optional.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        error = "not a PE32 optional header";
        return false;
    }
    if (image.header.SizeOfOptionalHeader < sizeof optional || !r.At(optionalAt, optional)) {
        error = "short optional header";
        return false;
    }
    image.optionalMagic = optional.Magic;
    image.imageBase = optional.ImageBase;
    image.dllCharacteristics = optional.DllCharacteristics;
    const std::uint64_t sectionsAt = optionalAt + image.header.SizeOfOptionalHeader;
    for (WORD i = 0; i < image.header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s;
        if (!r.At(sectionsAt + i * sizeof s, s)) {
            error = "short section table";
            return false;
        }
        r.sections_.push_back(s);
        const char* name = reinterpret_cast<const char*>(s.Name);
        image.sections.push_back({std::string(name, strnlen(name, IMAGE_SIZEOF_SHORT_NAME)),
                                  s.VirtualAddress, s.Misc.VirtualSize, s.Characteristics,
                                  s.PointerToRawData, s.SizeOfRawData});
    }
    return true;
}

IMAGE_DATA_DIRECTORY Directory(const IMAGE_OPTIONAL_HEADER32& optional, DWORD index) {
    return index < optional.NumberOfRvaAndSizes ? optional.DataDirectory[index]
                                                : IMAGE_DATA_DIRECTORY{};
}

bool Parse(Reader& r, Image& image, std::string& error) {
    IMAGE_OPTIONAL_HEADER32 optional;
    if (!Headers(r, image, optional, error))
        return false;
    auto directory = [&](DWORD index) { return Directory(optional, index); };
    return Exports(r, directory(IMAGE_DIRECTORY_ENTRY_EXPORT), image, error) &&
           Imports(r, directory(IMAGE_DIRECTORY_ENTRY_IMPORT), image, error) &&
           DelayedImports(r, directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT), image, error) &&
           LoadConfig(r, directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG), image, error);
}

} // namespace

// Stops before the optional header, so a 64-bit file passes here and CheckModuleFile can name its
// machine, whereas Parse rejects it.
bool ReadHeader(const std::vector<std::uint8_t>& bytes, IMAGE_FILE_HEADER& header,
                std::string& error) {
    const Reader r(bytes.data(), bytes.size(), false);
    LONG nt = 0;
    return Header(r, nt, header, error);
}

bool ParseFile(const std::vector<std::uint8_t>& bytes, Image& image, std::string& error) {
    Reader r(bytes.data(), bytes.size(), false);
    return Parse(r, image, error);
}

bool ParseModule(HMODULE module, Image& image, std::string& error) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    if (!base) {
        error = "no module";
        return false;
    }
    // The headers first, for the size of the whole image in memory: they lie
    // in its first page, which the loader maps whatever SizeOfHeaders says.
    constexpr std::size_t kPage = 4096;
    const Reader headers(base, kPage, true);
    LONG nt = 0;
    IMAGE_FILE_HEADER header;
    DWORD sizeOfImage = 0;
    if (!Header(headers, nt, header, error))
        return false;
    if (!headers.At(static_cast<std::uint64_t>(nt) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                        offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfImage),
                    sizeOfImage)) {
        error = "short optional header";
        return false;
    }
    Reader r(base, sizeOfImage, true);
    return Parse(r, image, error);
}

bool ReadGuard(const std::uint8_t* base, std::size_t size, Guard& guard, std::string& error) {
    Reader r(base, size, true);
    Image image;
    IMAGE_OPTIONAL_HEADER32 optional;
    if (!Headers(r, image, optional, error) ||
        !LoadConfig(r, Directory(optional, IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG), image, error))
        return false;
    if (!(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_GUARD_CF) || !image.loadConfig) {
        error = "not built with Control Flow Guard (no GUARD_CF, no load config)";
        return false;
    }
    constexpr std::uint32_t kInstrumented = 0x100, kTablePresent = 0x400;
    const GuardFields& fields = image.guardFields;
    if (!image.guard ||
        (fields.flags & (kInstrumented | kTablePresent)) != (kInstrumented | kTablePresent)) {
        error = "the load config has no check pointer and table of targets";
        return false;
    }
    const std::uint32_t stride = 4 + (fields.flags >> 28);
    // Both whole in the image: at most `size` less their length past its start
    // (an address before the start wraps round to one far past it).
    const auto within = [&](std::uint32_t address, std::uint64_t length) {
        const std::uint32_t offset =
            address - static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base));
        return length <= size && offset <= size - length;
    };
    if (!within(fields.checkPointer, sizeof(void*)) ||
        !within(fields.table, std::uint64_t{fields.count} * stride)) {
        error = "the load config's check pointer or table of targets lies outside the image";
        return false;
    }
    guard.checkPointer = reinterpret_cast<void**>(static_cast<std::uintptr_t>(fields.checkPointer));
    guard.table = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(fields.table));
    guard.count = fields.count;
    guard.stride = stride;
    return true;
}

bool ReadFile(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return false;
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart
    // afterwards. An empty file is a success with no bytes.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace pe
