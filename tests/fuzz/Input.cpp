#include "tests/fuzz/Input.h"

#include "framework/scripted/CodePages.h"
#include "standin/Host.h"
#include "standin/HostNames.h"
#include "standin/Terrain.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace fuzz {

namespace {

constexpr std::size_t kAnswers = 112;
static_assert(kAnswers + kMostOps * kAnswerSlots == Input::kHeader, "the header's fields in a row");

// The escapes in a text of units, noncharacters all.
constexpr char16_t kDrawExact = 0xFDD0, kDrawNone = 0xFDD1, kDrawBestFit = 0xFDD2,
                   kDrawTrailBackslash = 0xFDD3, kRepeat = 0xFDD4;

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// `text` with what came since `mark` repeated `times` more times. Where that
// runs past `most`, the text ends instead a few units either side of one of
// `near`, the lengths the plug-in compares against; false then.
template <typename Text>
bool Repeat(Text& text, std::size_t mark, std::size_t times, std::size_t most,
            std::initializer_list<std::size_t> near) {
    const Text piece = text.substr(mark);
    for (std::size_t t = 0; t < times && !piece.empty() && text.size() < most; ++t)
        text += piece;
    if (text.size() < most)
        return true;
    std::size_t end = most;
    if (near.size() != 0 && times >= 2)
        end = std::min(most, near.begin()[times % near.size()] + times / near.size() % 5 - 2);
    text.resize(end);
    return false;
}

// The nth unit of a kind in the page's whole table; a page with none of that
// kind draws from 932's.
char16_t Draw(UINT page, char16_t kind, std::size_t n) {
    using fw::scripted::Form;
    const auto& list = [&]() -> const std::vector<char16_t>& {
        switch (kind) {
        case kDrawExact:
            return fw::scripted::UnitsOf(page, Form::Exact);
        case kDrawNone:
            return fw::scripted::UnitsOf(page, Form::None);
        case kDrawBestFit:
            return fw::scripted::UnitsOf(page, Form::BestFit);
        case kDrawTrailBackslash:
            return fw::scripted::TrailBackslash(page);
        default:
            return fw::scripted::UnitsOf(page, Form::Exact);
        }
    }();
    if (!list.empty())
        return list[n % list.size()];
    return page == fw::scripted::kJapanese ? u'x' : Draw(fw::scripted::kJapanese, kind, n);
}

std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        word |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return word;
}

// The 8.3 name Windows makes up for a long folder name: its first letters or
// "_", then "~" and a number.
std::u16string MadeUpShortName(const std::u16string& name, std::size_t n) {
    std::u16string made;
    for (char16_t c : name) {
        if (made.size() == 6)
            break;
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            made += c;
        else if (c >= u'a' && c <= u'z')
            made += static_cast<char16_t>(c - u'a' + u'A');
        else if (c != u'.' && c != u' ')
            made += u'_';
    }
    return made + u"~" + static_cast<char16_t>(u'1' + n % 9);
}

} // namespace

Input::Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    for (std::size_t at = kHeader; at + 4 <= size;) {
        const char tag = static_cast<char>(data[at]);
        const int index = data[at + 1];
        const std::size_t length = data[at + 2] | std::size_t{data[at + 3]} << 8;
        at += 4;
        const std::size_t taken = std::min(length, size - at);
        records_.emplace(std::make_pair(tag, index),
                         std::string(reinterpret_cast<const char*>(data + at), taken));
        at += taken;
    }
}

std::uint8_t Input::At(std::size_t offset) const {
    return offset < size_ ? data_[offset] : 0;
}

const std::string* Input::Record(char tag, int index) const {
    const auto found = records_.find({tag, index});
    return found == records_.end() ? nullptr : &found->second;
}

std::uint32_t Input::NumberAt(int index, std::uint32_t otherwise) const {
    const std::string* number = Record('N', index);
    return number ? Word(*number, 0) : otherwise;
}

std::u16string Input::Units(const std::string& bytes, std::size_t most,
                            std::initializer_list<std::size_t> near) const {
    const UINT page = CodePage();
    std::u16string units;
    std::size_t mark = 0;
    for (std::size_t i = 0; i + 1 < bytes.size() && units.size() < most; i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit >= kDrawExact && unit <= kRepeat && i + 3 < bytes.size()) {
            i += 2;
            const std::size_t n = static_cast<unsigned char>(bytes[i]) |
                                  std::size_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
            if (unit == kRepeat) {
                if (!Repeat(units, mark, n, most, near))
                    return units;
                mark = units.size();
                continue;
            }
            const char16_t drawn = Draw(page, unit, n);
            units += drawn ? drawn : u'x'; // a NUL would end the text
            continue;
        }
        units += unit ? unit : u'x'; // a NUL would end the text
    }
    units.resize(std::min(units.size(), most));
    return units;
}

UINT Input::CodePage() const {
    return fw::scripted::kCodePages[At(0) % std::size(fw::scripted::kCodePages)];
}

std::optional<std::u16string> Input::ModulePath() const {
    const std::string* path = Record('M', 0);
    if (At(1) < 200 || !path)
        return std::nullopt;
    // Near the first buffer, the second, and what Windows holds.
    return Units(*path, 40000, {260, 520, 32767, 33280});
}

MapPlan Input::Map(int which) const {
    MapPlan plan;
    const auto pick = At(2 + static_cast<std::size_t>(which));
    if (pick >= 240) {
        plan.present = false;
        return plan;
    }
    plan.unflagged = pick >= 220;
    if (pick >= 200 && pick < 220)
        plan.type = pick % 2 ? standin::kHeightfieldType : standin::kTextureType;
    if (pick >= 190 && pick < 200)
        plan.type = HostMapType{NumberAt(252 + which, pick * 0x01010101u)};
    return plan;
}

int Input::Ops() const {
    return 1 + At(4) % kMostOps;
}

Op Input::Kind(int op) const {
    const auto kind = OpAt(op, 0);
    return kind < 112   ? Op::Init
           : kind < 124 ? Op::About
           : kind < 128 ? Op::Version
           : kind < 248 ? Op::Export
                        : Op::ExportWithoutResult;
}

HeapPlan Input::Heap(int op) const {
    HeapPlan plan;
    const auto heap = OpAt(op, 1);
    if (heap >= 160)
        (heap >= 216 ? plan.failFrom : plan.failAllocation) = 1 + OpAt(op, 2) % 48;
    return plan;
}

InitPlan Input::Init(int op) const {
    InitPlan plan;
    const auto how = OpAt(op, 3);
    plan.via = how % 8 == 7 ? -1 : how % 2;
    const int pick = how / 8 % 8;
    plan.id = pick == 7   ? HostHandle::None
              : pick == 6 ? HostHandle{NumberAt(240 + op, how * 0x01010101u)}
              : pick >= 4 ? HostHandle{0x5EED}
                          : standin::Host::kPluginId;
    // Which of the host's names the lookup refuses this time: none, a few, or any set.
    const auto& names = standin::HostFunctionNames();
    const auto& called = Between::CalledNames();
    const auto mode = OpAt(op, 4);
    if (mode < 112)
        return plan;
    if (mode < 208) {
        for (std::size_t i = 0; i <= mode % 4; ++i) {
            // Mostly one of those the plug-in calls.
            const auto one = OpAt(op, 5 + i);
            plan.refusing.insert(one < 192 ? called[one % called.size()]
                                           : names[one % names.size()]);
        }
        return plan;
    }
    const std::string* bits = Record('R', op);
    for (std::size_t i = 0; bits && i < names.size(); ++i)
        if (i / 8 < bits->size() && (static_cast<unsigned char>((*bits)[i / 8]) >> (i % 8) & 1))
            plan.refusing.insert(names[i]);
    return plan;
}

DialogPlan Input::Dialog(int op) const {
    DialogPlan plan;
    const auto pick = OpAt(op, 9);
    if (pick >= 224) {
        static const DWORD kErrors[] = {0,
                                        0,
                                        CDERR_DIALOGFAILURE,
                                        CDERR_INITIALIZATION,
                                        FNERR_BUFFERTOOSMALL,
                                        FNERR_INVALIDFILENAME};
        const auto error = OpAt(op, 10);
        plan.end.error = pick % 2 ? NumberAt(246 + op, error) : kErrors[error % std::size(kErrors)];
        return plan;
    }
    plan.end.chosen = true;
    const std::string* typed = Record('D', op);
    // Near what the host holds, in units of one, two and three bytes.
    plan.end.typed = typed ? Units(*typed, 400, {86, 130, 256, 259}) : u"C:\\maps\\terrain.bmp";
    // The folders on the way, from the left: those picked have a short name,
    // Windows' own kind or the input's, and the short form of each folder has
    // the short names of every folder up to it.
    const std::u16string& path = plan.end.typed;
    std::u16string shortForm;
    std::size_t start = 0, folder = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!IsSeparator(path[i]))
            continue;
        const std::u16string name = path.substr(start, i - start);
        const std::string* given = Record('S', 8 * op + static_cast<int>(folder));
        const bool named = folder < 8 && (OpAt(op, 11) >> folder & 1);
        shortForm += !named ? name : given ? Units(*given, 300, {}) : MadeUpShortName(name, folder);
        plan.shortForms[path.substr(0, i)] = shortForm;
        if (folder < 8 && (OpAt(op, 12) >> folder & 1))
            plan.missing.insert(path.substr(0, i));
        shortForm += path[i];
        start = i + 1;
        ++folder;
    }
    return plan;
}

std::uint8_t Input::Pick(int op, std::size_t slot) {
    return At(kAnswers + kAnswerSlots * static_cast<std::size_t>(op) + slot);
}

std::uint32_t Input::Number(int op, std::size_t slot) {
    const auto pick = Pick(op, slot);
    return NumberAt(static_cast<int>(kAnswerSlots * static_cast<std::size_t>(op) + slot),
                    pick * 0x01010101u ^ static_cast<std::uint32_t>(slot));
}

std::optional<std::string> Input::Text(int op, std::size_t nth) {
    const std::string* text = Record('T', 4 * op + static_cast<int>(nth));
    if (!text)
        return std::nullopt;
    // Bytes as they come, where FF FE n n repeats what came since the last.
    std::string bytes;
    std::size_t mark = 0;
    for (std::size_t i = 0; i < text->size() && bytes.size() < 5000; ++i) {
        if (i + 3 < text->size() && (*text)[i] == '\xFF' && (*text)[i + 1] == '\xFE') {
            const std::size_t n = static_cast<unsigned char>((*text)[i + 2]) |
                                  std::size_t{static_cast<unsigned char>((*text)[i + 3])} << 8;
            // With "-HM.bmp" past the host's limit, and as it is.
            if (!Repeat(bytes, mark, n, 5000, {252, 259, 260}))
                return bytes;
            mark = bytes.size();
            i += 3;
            continue;
        }
        bytes += (*text)[i];
    }
    bytes.resize(std::min<std::size_t>(bytes.size(), 5000));
    return bytes;
}

} // namespace fuzz
