// The input decoder: what each input decides about the world, the host and
// the user, read out of its bytes.
#pragma once

#include "framework/Framework.h"
#include "hostapi/HostTypes.h"
#include "tests/fuzz/Between.h"
#include "tests/fuzz/Model.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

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

// How the save dialog ends, and which folders on the way have short names.
struct DialogPlan {
    DialogEnd end;
    std::map<std::u16string, std::u16string> shortNames;
};

enum class Op { Init, About, Version, Export, ExportWithoutResult };

class Input : public Answers {
  public:
    Input(const std::uint8_t* data, std::size_t size);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    UINT CodePage();
    std::optional<std::u16string> ModulePath(); // none: the loader's plain one
    MapPlan Map(int which);                     // 0 the heightfield, 1 the texture map
    int Ops();
    bool More(int op); // whether op `op` is there to run
    Op Kind(int op);
    HeapPlan Heap(int op);
    InitPlan Init(int op);
    DialogPlan Dialog(int op);

    std::uint8_t Pick() override;
    std::uint32_t Number() override;
    std::size_t Index(std::size_t count) override;
    bool Flip() override;
    std::string BaseText() override;

  private:
    struct Reader;
    std::unique_ptr<Reader> in_;
};

} // namespace fuzz
