// The PE reader's bounds on small images built here: no field is read past
// the load config's own Size or past the image, whichever ends first, in a
// file and in a module as mapped (the host's Control Flow Guard check arms
// itself from the latter).
#include "standin/win32/PeFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Laid out as mapped, each RVA its own offset, and one section from kSlotAt to
// the end, so the bytes read alike as a file and as a module: the check
// pointer's slot, the table of targets, the load config, which ends the image.
constexpr std::uint32_t kSlotAt = 0x180, kTableAt = 0x190, kConfigAt = 0x200, kEnd = 0x278;
constexpr std::uint32_t kCount = 4;
constexpr std::uint32_t kFlags = 0x10500; // CF_INSTRUMENTED, CF_FUNCTION_TABLE_PRESENT, ...

template <typename T> void Put(std::vector<std::uint8_t>& bytes, std::uint32_t at, const T& value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The Control Flow Guard fields hold addresses from `base`: the module's own
// address for a mapped image, ImageBase for a file.
std::vector<std::uint8_t> GuardedImage(std::uint32_t configSize) {
    std::vector<std::uint8_t> bytes(kEnd);
    IMAGE_DOS_HEADER dos = {};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = 0x40;
    Put(bytes, 0, dos);
    IMAGE_NT_HEADERS32 nt = {};
    nt.Signature = IMAGE_NT_SIGNATURE;
    nt.FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
    nt.FileHeader.NumberOfSections = 1;
    nt.FileHeader.SizeOfOptionalHeader = sizeof nt.OptionalHeader;
    nt.FileHeader.Characteristics = IMAGE_FILE_DLL | IMAGE_FILE_EXECUTABLE_IMAGE;
    nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    nt.OptionalHeader.ImageBase = 0x10000000;
    nt.OptionalHeader.SizeOfImage = kEnd;
    nt.OptionalHeader.DllCharacteristics = IMAGE_DLLCHARACTERISTICS_GUARD_CF;
    nt.OptionalHeader.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    // The directory's 64 bytes, as the release DLL's: the structure's Size rules.
    nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG] = {kConfigAt, 64};
    Put(bytes, 0x40, nt);
    IMAGE_SECTION_HEADER section = {};
    std::memcpy(section.Name, ".rdata", 6);
    section.VirtualAddress = section.PointerToRawData = kSlotAt;
    section.Misc.VirtualSize = section.SizeOfRawData = kEnd - kSlotAt;
    section.Characteristics = IMAGE_SCN_MEM_READ | IMAGE_SCN_CNT_INITIALIZED_DATA;
    Put(bytes, 0x40 + sizeof nt, section);
    Put(bytes, kConfigAt, configSize);
    Put(bytes, kConfigAt + 0x3C, std::uint32_t{0x10000000 + kSlotAt}); // SecurityCookie
    Put(bytes, kConfigAt + 0x54, kCount);
    // Whatever Size says, the bytes of a whole structure are there, so a read
    // past Size finds good fields and is seen only by what it accepts.
    Put(bytes, kConfigAt + 0x58, kFlags);
    return bytes;
}

void PlaceGuard(std::vector<std::uint8_t>& bytes, std::uint32_t base, std::int64_t slot,
                std::int64_t table) {
    Put(bytes, kConfigAt + 0x48, static_cast<std::uint32_t>(base + slot));
    Put(bytes, kConfigAt + 0x50, static_cast<std::uint32_t>(base + table));
}

std::uint32_t AddressOf(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes.data()));
}

// Each row at one end of a range or just past it; an empty refusal arms.
struct Row {
    const char* what;
    std::uint32_t configSize;
    std::uint32_t imageSize; // the bytes the module is said to have
    std::int64_t slot;       // RVAs of the check pointer and the table
    std::int64_t table;
    std::uint32_t count;
    const char* refusal;
    std::uint32_t flags = kFlags; // the top four bits: metadata bytes after each RVA
};
constexpr const char* kNoGuard = "no check pointer and table of targets";
constexpr const char* kDamaged = "damaged load config";
constexpr const char* kOutside = "lies outside the image";
const Row kRows[] = {
    {"the whole structure", 0x78, kEnd, kSlotAt, kTableAt, kCount, ""},
    {"Size ends with GuardFlags", 0x5C, kEnd, kSlotAt, kTableAt, kCount, ""},
    {"Size ends a byte short of GuardFlags' end", 0x5B, kEnd, kSlotAt, kTableAt, kCount, kNoGuard},
    {"Size ends three bytes short of GuardFlags' end", 0x59, kEnd, kSlotAt, kTableAt, kCount,
     kNoGuard},
    {"Size ends before GuardFlags", 0x58, kEnd, kSlotAt, kTableAt, kCount, kNoGuard},
    {"the image ends with GuardFlags", 0x78, kConfigAt + 0x5C, kSlotAt, kTableAt, kCount, ""},
    {"the image ends a byte short of GuardFlags' end", 0x78, kConfigAt + 0x5B, kSlotAt, kTableAt,
     kCount, kDamaged},
    {"the table ends with the image", 0x78, kEnd, kSlotAt, kEnd - 4 * kCount, kCount, ""},
    {"the table ends a byte past the image", 0x78, kEnd, kSlotAt, kEnd - 4 * kCount + 1, kCount,
     kOutside},
    {"the table's size wraps around 32 bits", 0x78, kEnd, kSlotAt, kTableAt, 0x40000001, kOutside},
    {"the table starts before the image", 0x78, kEnd, kSlotAt, -4, 1, kOutside},
    {"a table of five-byte entries ends with the image", 0x78, kEnd, kSlotAt, kEnd - 5 * kCount,
     kCount, "", kFlags | 0x10000000},
    {"a table of five-byte entries ends a byte past the image", 0x78, kEnd, kSlotAt,
     kEnd - 5 * kCount + 1, kCount, kOutside, kFlags | 0x10000000},
    {"the pointer ends with the image", 0x78, kEnd, kEnd - 4, kTableAt, kCount, ""},
    {"the pointer ends a byte past the image", 0x78, kEnd, kEnd - 3, kTableAt, kCount, kOutside},
    {"the pointer lies before the image", 0x78, kEnd, -4, kTableAt, kCount, kOutside},
};

TEST(PeBounds, TheGuardIsReadWithinTheLoadConfigsSizeAndTheImage) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        std::vector<std::uint8_t> bytes = GuardedImage(row.configSize);
        PlaceGuard(bytes, AddressOf(bytes), row.slot, row.table);
        Put(bytes, kConfigAt + 0x54, row.count);
        Put(bytes, kConfigAt + 0x58, row.flags);
        pe::Guard guard;
        std::string error;
        const bool armed = pe::ReadGuard(bytes.data(), row.imageSize, guard, error);
        if (*row.refusal) {
            EXPECT_FALSE(armed);
            EXPECT_NE(error.find(row.refusal), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(armed) << error;
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(guard.checkPointer),
                  bytes.data() + row.slot);
        EXPECT_EQ(guard.table, bytes.data() + row.table);
        EXPECT_EQ(guard.count, row.count);
        EXPECT_EQ(guard.stride, 4 + (row.flags >> 28));
    }
}

TEST(PeBounds, AModuleThatIsNoGuardedImageIsRefused) {
    std::vector<std::uint8_t> bytes = GuardedImage(0x78);
    PlaceGuard(bytes, AddressOf(bytes), kSlotAt, kTableAt);
    pe::Guard guard;
    std::string error;
    ASSERT_TRUE(pe::ReadGuard(bytes.data(), bytes.size(), guard, error)) << error;

    std::vector<std::uint8_t> unflagged = bytes;
    Put(unflagged,
        0x40 + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
            offsetof(IMAGE_OPTIONAL_HEADER32, DllCharacteristics),
        WORD{0});
    EXPECT_FALSE(pe::ReadGuard(unflagged.data(), unflagged.size(), guard, error));
    EXPECT_NE(error.find("no GUARD_CF"), std::string::npos) << error;
    // The headers cut short: the NT headers lie past the image's end.
    EXPECT_FALSE(pe::ReadGuard(bytes.data(), 0x100, guard, error));
    std::vector<std::uint8_t> farHeaders = bytes;
    Put(farHeaders, offsetof(IMAGE_DOS_HEADER, e_lfanew), LONG{kEnd - 4});
    Put(farHeaders, kEnd - 4, DWORD{IMAGE_NT_SIGNATURE}); // the file header would follow it
    EXPECT_FALSE(pe::ReadGuard(farHeaders.data(), farHeaders.size(), guard, error));
    // Flags without CF_INSTRUMENTED or without the table.
    for (const std::uint32_t flags : {0x10400u, 0x10100u}) {
        std::vector<std::uint8_t> partial = bytes;
        Put(partial, kConfigAt + 0x58, flags);
        EXPECT_FALSE(pe::ReadGuard(partial.data(), partial.size(), guard, error)) << flags;
        EXPECT_NE(error.find(kNoGuard), std::string::npos) << error;
    }
}

// The file's reader: the cookie and the guard's fields each only where Size
// holds them whole.
TEST(PeBounds, AFilesLoadConfigFieldsAreReadWithinItsSize) {
    const struct {
        std::uint32_t size;
        bool cookie;
        bool guard;
    } rows[] = {{0x3F, false, false}, {0x40, true, false}, {0x5B, true, false}, {0x5C, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE("Size " + std::to_string(row.size));
        std::vector<std::uint8_t> bytes = GuardedImage(row.size);
        PlaceGuard(bytes, 0x10000000, kSlotAt, kTableAt);
        pe::Image image;
        std::string error;
        ASSERT_TRUE(pe::ParseFile(bytes, image, error)) << error;
        EXPECT_TRUE(image.loadConfig);
        EXPECT_EQ(image.loadConfigSize, row.size);
        EXPECT_EQ(image.securityCookie, row.cookie ? 0x10000000 + kSlotAt : 0u);
        EXPECT_EQ(image.guard, row.guard);
        EXPECT_EQ(image.guardFields.flags, row.guard ? kFlags : 0u);
    }
    // The file ends within the cookie: refused, not read past.
    std::vector<std::uint8_t> cut = GuardedImage(0x78);
    cut.resize(kConfigAt + 0x3E);
    pe::Image image;
    std::string error;
    EXPECT_FALSE(pe::ParseFile(cut, image, error));
}

} // namespace
