// The input decoder: what each input decides about the world, the host and
// the user. Each decision has a place of its own, so that changing one leaves
// every other where it was:
//
//   header, fixed offsets (a byte past the input's end reads as 0)
//     0          the code page: 1252, 932, 936, 65001 (the byte mod 4)
//     1          the module's path: < 200 the loader's plain one, else record M
//     2, 3       the heightfield, the texture map: there, flagged, of which type
//     4          how many calls the host makes: 1 + the byte mod 6
//     16 + 16k   call k (k < 6), 16 bytes:
//                  +0 which export          +1, +2 which allocation fails
//                  +3 callback and ID       +4 .. +8 which names the lookup refuses
//                  +9, +10 how the dialog ends
//                  +11 which of the first eight folders have short names
//                  +12 which of them are not there (the platform gives no short form)
//     112 + 40k  call k's host answers: one byte for each question the host is
//                asked, by function and by how often it was asked (Between.cpp)
//   records from byte 352 on, in any order: tag, index, length (2 bytes, little
//   end first), that many bytes; the first of a tag and index counts
//     D k        the name typed in call k's dialog (units)
//     M 0        the module's path (units)
//     S 8k+f     the short name of call k's folder f, counted from the left (units)
//     T 4k+n     the text of call k's nth str.GetText (bytes, as the host hands them)
//     R k        call k's refused names: one bit each, in the host's order
//     N i        a number: answer slot i of 240 (40k + slot), 240 + k call k's
//                ID, 246 + k call k's dialog error, 252, 253 the maps' types
//
// Units are UTF-16, little end first, as the dialog and the loader hand them
// over, where U+FDD0 to U+FDD4 (noncharacters) draw from the code page's whole
// table with the unit that follows: FDD0 n the nth unit with an exact form,
// FDD1 n one without any, FDD2 n one with only a best-fit look-alike, FDD3 n a
// double-byte character whose second byte is "\"; FDD4 n repeats what came
// since the last repeat n more times. Bytes repeat the same way with FF FE n n.
// A repeat that runs past a text's most ends instead a few units either side of
// a length the plug-in compares against.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostTypes.h"
#include "tests/fuzz/Between.h"
#include "tests/fuzz/Model.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace fuzz {

// A map of the project: there or not, flagged or not, of its own type or not.
struct MapPlan {
    bool present = true;
    bool unflagged = false;
    std::optional<HostMapType> type;
};

// One allocation fails, or every one from the nth on; 0: none.
struct HeapPlan {
    int failAllocation = 0;
    int failFrom = 0;
};

struct InitPlan {
    int via = 0; // which callback; -1: none
    HostHandle id = HostHandle::None;
    std::set<std::string> refusing; // what the lookup refuses in this init
};

// How the save dialog ends, and the short forms the platform gives for the
// folders on the way (each folder that has a short name by it).
struct DialogPlan {
    DialogEnd end;
    std::map<std::u16string, std::u16string> shortForms;
    std::set<std::u16string> missing; // with every path below each
};

enum class Op { Init, About, Version, Export, ExportWithoutResult };

constexpr int kMostOps = 6;

class Input : public Answers {
  public:
    Input(const std::uint8_t* data, std::size_t size);

    UINT CodePage() const;
    std::optional<std::u16string> ModulePath() const; // none: the loader's plain one
    MapPlan Map(int which) const;                     // 0 the heightfield, 1 the texture map
    int Ops() const;
    Op Kind(int op) const;
    HeapPlan Heap(int op) const;
    InitPlan Init(int op) const;
    DialogPlan Dialog(int op) const;

    std::uint8_t Pick(int op, std::size_t slot) override;
    std::uint32_t Number(int op, std::size_t slot) override;
    std::optional<std::string> Text(int op, std::size_t nth) override;

    static constexpr std::size_t kHeader = 352;

  private:
    std::uint8_t At(std::size_t offset) const;
    std::uint8_t OpAt(int op, std::size_t field) const { return At(16 + 16 * op + field); }
    const std::string* Record(char tag, int index) const;
    std::uint32_t NumberAt(int index, std::uint32_t otherwise) const;
    std::u16string Units(const std::string& bytes, std::size_t most,
                         std::initializer_list<std::size_t> near) const;

    const std::uint8_t* data_;
    std::size_t size_;
    std::map<std::pair<char, int>, std::string> records_;
};

} // namespace fuzz
