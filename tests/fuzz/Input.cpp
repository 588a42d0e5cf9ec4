#include "tests/fuzz/Input.h"

#include "framework/scripted/Scripted.h"
#include "standin/HostNames.h"
#include "standin/Terrain.h"

#include TERVIK_FUZZED_DATA_PROVIDER

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace fuzz {

struct Input::Reader {
    Reader(const std::uint8_t* data, std::size_t size) : in(data, size) {}
    FuzzedDataProvider in;
};

namespace {

// Where a repeated piece runs past `most`, the text ends instead a few units
// either side of one of `near`: the lengths the plug-in compares against.
template <typename Text>
bool EndNear(Text& text, std::size_t most, std::size_t times,
             std::initializer_list<std::size_t> near) {
    if (text.size() < most || times < 2 || near.size() == 0)
        return false;
    const std::size_t target = near.begin()[times % near.size()] + times / near.size() % 5 - 2;
    text.resize(std::min(target, most));
    return true;
}

// Bytes from the input: pieces taken as they come, some repeated, so that a
// long text costs a few bytes and the comparisons' hints land in it whole.
std::string Bytes(FuzzedDataProvider& in, std::size_t most,
                  std::initializer_list<std::size_t> near = {}) {
    std::string bytes;
    const int pieces = in.ConsumeIntegralInRange(0, 6);
    for (int p = 0; p < pieces && bytes.size() < most; ++p) {
        std::string piece = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 40));
        const auto times = in.ConsumeIntegral<std::uint8_t>() >= 224
                               ? in.ConsumeIntegralInRange<std::size_t>(1, 1200)
                               : std::size_t{1};
        for (std::size_t t = 0; t < times && bytes.size() < most; ++t)
            bytes += piece;
        if (EndNear(bytes, most, times, near))
            return bytes;
    }
    bytes.resize(std::min(bytes.size(), most));
    return bytes;
}

// Units a path is made of: mostly what paths hold, then characters each code
// page holds or not, look-alikes, surrogates, and any unit at all.
char16_t Unit(FuzzedDataProvider& in) {
    static const char16_t kPlain[] = u"C:\\maps/terrain.-HMbmp~ ";
    static const char16_t kOther[] = {
        0x30BD, 0x8868, 0x5730, 0xFF71, 0x00E9, 0x00FF, 0x20AC, 0x0152, 0x0416, 0x015D,
        0x2215, 0xFF0E, 0x00A5, 0xFFFD, 0xD83D, 0xDE00, 0xD800, 0xDFFF, 0x0001, 0x007F,
    };
    const auto kind = in.ConsumeIntegral<std::uint8_t>();
    if (kind < 160)
        return kPlain[kind % (sizeof kPlain / sizeof kPlain[0] - 1)];
    if (kind < 240)
        return kOther[kind % (sizeof kOther / sizeof kOther[0])];
    const auto any = in.ConsumeIntegral<std::uint16_t>();
    return any ? static_cast<char16_t>(any) : u'x';
}

// A text of UTF-16 units, as the dialog and the loader hand it over: pieces
// from the table above or straight from the input two bytes a unit (little
// end first), some repeated, so that a long path costs a few bytes.
std::u16string Units(FuzzedDataProvider& in, std::size_t most,
                     std::initializer_list<std::size_t> near = {}) {
    std::u16string units;
    const int pieces = in.ConsumeIntegralInRange(1, 6);
    for (int p = 0; p < pieces && units.size() < most; ++p) {
        std::u16string piece;
        const auto kind = in.ConsumeIntegral<std::uint8_t>();
        const auto length = in.ConsumeIntegralInRange<std::size_t>(0, 40);
        if (kind < 128) {
            for (std::size_t i = 0; i < length; ++i)
                piece.push_back(Unit(in));
        } else {
            const std::string raw = in.ConsumeBytesAsString(2 * length);
            for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
                const auto unit =
                    static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                          static_cast<unsigned char>(raw[i + 1]) << 8);
                piece.push_back(unit ? unit : u'x');
            }
        }
        const auto times =
            kind % 8 == 7 ? in.ConsumeIntegralInRange<std::size_t>(1, 1200) : std::size_t{1};
        for (std::size_t t = 0; t < times && units.size() < most; ++t)
            units += piece;
        if (EndNear(units, most, times, near))
            return units;
    }
    units.resize(std::min(units.size(), most));
    return units;
}

constexpr UINT kCodePages[] = {fw::scripted::kWestern, fw::scripted::kJapanese,
                               fw::scripted::kUtf8};

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

} // namespace

Input::Input(const std::uint8_t* data, std::size_t size)
    : in_(std::make_unique<Reader>(data, size)) {}

Input::~Input() = default;

UINT Input::CodePage() {
    return kCodePages[in_->in.ConsumeIntegralInRange<std::size_t>(0, 2)];
}

std::optional<std::u16string> Input::ModulePath() {
    FuzzedDataProvider& in = in_->in;
    if (in.ConsumeIntegral<std::uint8_t>() < 200)
        return std::nullopt;
    // Near the first buffer, the second, and what Windows holds.
    return Units(in, 40000, {260, 520, 32767, 33280});
}

MapPlan Input::Map(int) {
    FuzzedDataProvider& in = in_->in;
    MapPlan plan;
    const auto pick = in.ConsumeIntegral<std::uint8_t>();
    if (pick >= 240) {
        plan.present = false;
        return plan;
    }
    plan.unflagged = pick >= 220;
    if (pick >= 200 && pick < 220)
        plan.type = pick % 2 ? standin::kHeightfieldType : standin::kTextureType;
    if (pick >= 190 && pick < 200)
        plan.type = HostMapType{in.ConsumeIntegral<std::uint32_t>()};
    return plan;
}

int Input::Ops() {
    return in_->in.ConsumeIntegralInRange(1, 6);
}

bool Input::More(int op) {
    return op == 0 || in_->in.remaining_bytes() > 0;
}

Op Input::Kind(int) {
    const auto kind = in_->in.ConsumeIntegral<std::uint8_t>();
    return kind < 112   ? Op::Init
           : kind < 124 ? Op::About
           : kind < 128 ? Op::Version
           : kind < 248 ? Op::Export
                        : Op::ExportWithoutResult;
}

HeapPlan Input::Heap(int) {
    FuzzedDataProvider& in = in_->in;
    HeapPlan plan;
    const auto heap = in.ConsumeIntegral<std::uint8_t>();
    if (heap >= 160)
        (heap >= 216 ? plan.failFrom : plan.failAllocation) = in.ConsumeIntegralInRange(1, 48);
    return plan;
}

InitPlan Input::Init(int) {
    FuzzedDataProvider& in = in_->in;
    InitPlan plan;
    const auto how = in.ConsumeIntegral<std::uint8_t>();
    plan.via = how % 8 == 7 ? -1 : how % 2;
    const int pick = how / 8 % 8;
    plan.id = pick == 7   ? HostHandle::None
              : pick == 6 ? HostHandle{in.ConsumeIntegral<std::uint32_t>()}
              : pick >= 4 ? HostHandle{0x5EED}
                          : standin::Host::kPluginId;
    // Which of the host's names the lookup refuses this time: none, a few, or any set.
    const auto& names = standin::HostFunctionNames();
    const auto& called = Between::CalledNames();
    const auto mode = in.ConsumeIntegral<std::uint8_t>();
    if (mode < 112)
        return plan;
    if (mode < 208) {
        const auto count = in.ConsumeIntegralInRange<int>(1, 4);
        for (int i = 0; i < count; ++i) {
            // Mostly one of those the plug-in calls.
            const auto one = in.ConsumeIntegral<std::uint8_t>();
            plan.refusing.insert(one < 192 ? called[one % called.size()]
                                           : names[one % names.size()]);
        }
        return plan;
    }
    for (const std::string& name : names)
        if (in.ConsumeBool())
            plan.refusing.insert(name);
    return plan;
}

DialogPlan Input::Dialog(int) {
    FuzzedDataProvider& in = in_->in;
    DialogPlan plan;
    const auto pick = in.ConsumeIntegral<std::uint8_t>();
    if (pick >= 224) {
        static const DWORD kErrors[] = {0,
                                        0,
                                        CDERR_DIALOGFAILURE,
                                        CDERR_INITIALIZATION,
                                        FNERR_BUFFERTOOSMALL,
                                        FNERR_INVALIDFILENAME};
        plan.end.error =
            pick % 2 ? in.ConsumeIntegral<DWORD>() : kErrors[pick % std::size(kErrors)];
        return plan;
    }
    // Near what the host holds, in units of one, two and three bytes.
    plan.end.chosen = true;
    plan.end.typed = Units(in, 400, {86, 130, 256, 259});
    const std::u16string& typed = plan.end.typed;
    // Some folders on the way have a short name: plain, long, or itself odd.
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (!IsSeparator(typed[i]) || !in.ConsumeBool())
            continue;
        const std::u16string folder = typed.substr(0, i);
        std::u16string shortName;
        switch (in.ConsumeIntegral<std::uint8_t>() % 3) {
        case 0:
            shortName = u"C:\\SHORT~" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9));
            break;
        case 1:
            shortName = folder.substr(0, folder.rfind(u'\\') + 1) + Units(in, 300);
            break;
        default:
            shortName = Units(in, 20);
        }
        plan.shortNames[folder] = shortName;
    }
    return plan;
}

std::uint8_t Input::Pick() {
    return in_->in.ConsumeIntegral<std::uint8_t>();
}

std::uint32_t Input::Number() {
    return in_->in.ConsumeIntegral<std::uint32_t>();
}

std::size_t Input::Index(std::size_t count) {
    return in_->in.ConsumeIntegralInRange<std::size_t>(0, count - 1);
}

bool Input::Flip() {
    return in_->in.ConsumeBool();
}

std::string Input::BaseText() {
    return Bytes(in_->in, 5000, {252, 259, 260}); // with "-HM.bmp", and as it is
}

} // namespace fuzz
