// The scripted code pages held to the real WideCharToMultiByte, unit by unit:
// every UTF-16 unit in 1252, 932, 936 and UTF-8 with each flag set the plug-in
// passes and with none, surrogates alone and in pairs, every buffer size a few
// texts take, and the refusals. Each comparison is of the count, the bytes
// (the whole buffer, so a write past the count shows), the used-default flag
// and, on failure, the error code. 932 and 936 are named to the call, so no
// locale is needed.
#include "framework/scripted/CodePages.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using fw::scripted::Form;

// Neither TRUE nor FALSE, so a call that leaves the used-default flag alone can be told from one
// that writes either answer into it.
constexpr BOOL kUntouched = 7;
// Laid over the whole buffer before each call, so bytes past the count show whether anything wrote
// there. It is also the letter U, which matters when an answer is printed.
constexpr unsigned char kFill = 0x55;
// The real size of the output buffer in bytes. A positive Call::size must stay within it, since
// both converters are told that size and may write that far.
constexpr int kBuffer = 64;

// One conversion as both sides are asked to make it. The lengths are kept apart from the text so
// that a test can pass ones that do not match it, such as 0, -1 or -2.
struct Call {
    UINT page;
    DWORD flags;
    std::u16string text; // what the call reads
    int units;           // as passed: -1 for up to the NUL
    int size;            // of the buffer, as passed
    bool askUsed;        // a used-default pointer
    bool nullText = false;
    bool nullOut = false;
    bool sameBuffer = false; // the text's own buffer as the output
};

// All that a caller can observe of one conversion; two answers agree only when the four fields do.
struct Answer {
    int count;
    DWORD error; // 0 on success
    BOOL usedDefault;
    std::string buffer;

    bool operator==(const Answer& other) const {
        return count == other.count && error == other.error && usedDefault == other.usedDefault &&
               buffer == other.buffer;
    }
};

// Sets up the same memory for either converter, runs it once and collects what it left behind. The
// zeroed tail of the text vector ends the text for negative lengths, and its 64 extra units are
// more than the 64 bytes written when the output shares the buffer.
template <typename Convert> Answer Ask(const Call& call, Convert convert) {
    // The text, its NUL, and room for the output when it goes there too.
    std::vector<char16_t> text(call.text.size() + kBuffer, 0);
    std::copy(call.text.begin(), call.text.end(), text.begin());
    char buffer[kBuffer];
    std::memset(buffer, kFill, sizeof buffer);
    // With a shared buffer there is no fill: the bytes compared are the text itself, with whatever
    // the call wrote over it.
    char* const written = call.sameBuffer ? reinterpret_cast<char*>(text.data()) : buffer;
    BOOL used = kUntouched;
    Answer answer{};
    answer.count = convert(call.nullText ? nullptr : text.data(), call.nullOut ? nullptr : written,
                           call.askUsed ? &used : nullptr, answer.error);
    answer.usedDefault = used;
    // The whole buffer is taken, whatever the count, so a partial write by a failing call is
    // compared too.
    answer.buffer.assign(written, kBuffer);
    // A count of 0 is the failure answer. After a success the last-error value means nothing, so
    // it is dropped rather than compared.
    if (answer.count != 0)
        answer.error = 0;
    return answer;
}

Answer Windows(const Call& call) {
    return Ask(call, [&](const char16_t* text, char* out, BOOL* used, DWORD& error) {
        // Cleared first, so that an error left by an earlier call is not read as this one's.
        SetLastError(0);
        const int count =
            WideCharToMultiByte(call.page, call.flags, reinterpret_cast<const WCHAR*>(text),
                                call.units, out, call.size, nullptr, used);
        error = GetLastError();
        return count;
    });
}

// The scripted converter hands its error back through the reference, so the thread's last error
// plays no part on this side.
Answer Scripted(const Call& call) {
    return Ask(call, [&](const char16_t* text, char* out, BOOL* used, DWORD& error) {
        return fw::scripted::WideToMultiByte(call.page, call.flags, text, call.units, out,
                                             call.size, used, error);
    });
}

// Digits is a least width, padded with zeros: Hex(0x41, 4) gives 0041, and a width of 0 gives just
// the digits needed.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Describe(const Call& call) {
    std::string text =
        "page " + std::to_string(call.page) + ", flags 0x" + Hex(call.flags, 0) + ", text";
    for (const char16_t c : call.text)
        text += " U+" + Hex(c, 4);
    text += ", units " + std::to_string(call.units) + ", size " + std::to_string(call.size);
    text += call.askUsed ? ", used-default asked" : "";
    text += call.nullText ? ", no text" : "";
    text += call.nullOut ? ", no buffer" : "";
    text += call.sameBuffer ? ", the text's buffer as the output" : "";
    return text;
}

std::string Describe(const Answer& answer) {
    std::string text = std::to_string(answer.count) + ", error " + std::to_string(answer.error) +
                       ", used-default ";
    text += answer.usedDefault == kUntouched ? "untouched" : std::to_string(answer.usedDefault);
    text += ", bytes";
    // Trailing fill is trimmed for reading only; the comparison has already used the full buffer.
    // An output that really ends in the letter U loses it here, so the count is the figure to
    // trust.
    size_t end = answer.buffer.size();
    while (end > 0 && static_cast<unsigned char>(answer.buffer[end - 1]) == kFill)
        --end;
    for (size_t i = 0; i < end; ++i)
        text += " " + Hex(static_cast<unsigned char>(answer.buffer[i]), 2);
    return text;
}

// The flag sets the plug-in passes in each page, and none: best fit. With
// them, the used-default question where the page takes it.
struct FlagSet {
    DWORD flags;
    bool askUsed;
};
// UTF-8 is never asked for the used-default flag here, because it refuses that pointer; the
// refusals test covers that case.
std::vector<FlagSet> FlagSets(UINT page) {
    if (page == CP_UTF8)
        return {{WC_ERR_INVALID_CHARS, false}, {0, false}};
    return {{WC_NO_BEST_FIT_CHARS, true}, {0, true}, {WC_NO_BEST_FIT_CHARS, false}};
}

// Compares each call, failing once, at the first that differs.
class Comparison {
  public:
    explicit Comparison(std::string what) : what_(std::move(what)) {}
    // The report waits for the end of the scope, so where the object is declared decides how
    // failures are grouped: inside the flag-set loop, each page and flag set gives at most one.
    ~Comparison() {
        if (differ_ > 0)
            ADD_FAILURE() << what_ << ": " << differ_ << " of " << calls_
                          << " calls differ; the first: " << first_;
    }
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    void Check(const Call& call) {
        ++calls_;
        const Answer windows = Windows(call), scripted = Scripted(call);
        if (windows == scripted)
            return;
        // Only the first difference is described; the later ones are just counted, which keeps a
        // run of thousands of differing calls readable.
        if (differ_++ == 0)
            first_ = Describe(call) + "\n  Windows (Wine): " + Describe(windows) +
                     "\n  scripted:       " + Describe(scripted);
    }

  private:
    std::string what_;
    std::string first_;
    int calls_ = 0;
    int differ_ = 0;
};

Call One(UINT page, FlagSet set, std::u16string text) {
    // Read before the text is moved into the Call, after which its size could no longer be relied
    // on.
    const int units = static_cast<int>(text.size());
    // 16 bytes hold any text of up to five units, at no more than three UTF-8 bytes a unit; the
    // longest passed here has four.
    return {page, set.flags, std::move(text), units, 16, set.askUsed};
}

TEST(CodePages, EveryUnitAloneAsWindowsWritesIt) {
    for (const UINT page : fw::scripted::kCodePages)
        for (const FlagSet set : FlagSets(page)) {
            Comparison comparison("every unit alone");
            // The counter is wider than char16_t, which would wrap at 0xFFFF and never end the
            // loop. Unit 0 is converted like any other, as the length is passed as 1.
            for (unsigned unit = 0; unit < 0x10000; ++unit)
                comparison.Check(One(page, set, std::u16string(1, static_cast<char16_t>(unit))));
        }
}

TEST(CodePages, SurrogatesInPairsAndOutOfThem) {
    // Both ends of the low range and two values inside it. Every high half meets these four, and
    // every low half meets the three highs below, instead of all 1024 x 1024 pairs.
    const char16_t someLows[] = {0xDC00, 0xDC01, 0xDE00, 0xDFFF};
    const char16_t someHighs[] = {0xD800, 0xD83D, 0xDBFF};
    for (const UINT page : fw::scripted::kCodePages)
        for (const FlagSet set : FlagSets(page)) {
            Comparison comparison("surrogates");
            for (char16_t high = 0xD800; high <= 0xDBFF; ++high) {
                for (const char16_t low : someLows)
                    comparison.Check(One(page, set, {high, low}));
                // A high half before a letter, then at the very end of the text: the two ways it
                // can lack its partner.
                comparison.Check(One(page, set, {high, u'a'}));
                comparison.Check(One(page, set, {u'a', high}));
            }
            for (char16_t low = 0xDC00; low <= 0xDFFF; ++low) {
                for (const char16_t high : someHighs) {
                    comparison.Check(One(page, set, {high, low}));
                    // The halves in the wrong order make no pair, so each must be treated as a
                    // lone one.
                    comparison.Check(One(page, set, {low, high}));
                }
                comparison.Check(One(page, set, {u'a', low}));
            }
            // Two whole pairs in a row, U+1F600 twice: 0x10000 + 0x3D * 0x400 + 0x200. The next
            // two put a lone high before a pair and a lone low after one, where a converter that
            // steps by the wrong number of units would pair the wrong halves.
            comparison.Check(One(page, set, {0xD83D, 0xDE00, 0xD83D, 0xDE00}));
            comparison.Check(One(page, set, {0xD83D, 0xD83D, 0xDE00}));
            comparison.Check(One(page, set, {0xD83D, 0xDE00, 0xDE00}));
        }
}

// A text of each kind of unit the page has, a pair and a lone half among them.
std::u16string Mixed(UINT page) {
    std::u16string text = u"a";
    for (const Form form : {Form::Exact, Form::BestFit, Form::None}) {
        const auto& units = fw::scripted::UnitsOf(page, form);
        // The middle unit and the last. With two units the middle index, 2 / 2 = 1, is already the
        // last, so the last is added only from three up.
        if (!units.empty())
            text += units[units.size() / 2];
        if (units.size() > 2)
            text += units.back();
    }
    // The forms add at most six units to the first letter, so at least one place is left below the
    // limit of eight for a character whose second byte is a backslash.
    for (const char16_t c : fw::scripted::TrailBackslash(page))
        if (text.size() < 8)
            text += c;
    // The z also ends the hex escape before it; a letter from a to f there would be read as part
    // of the number. With these four the text has at most 12 units, or 30 bytes in UTF-8, so with
    // its NUL it fits well inside the largest size tried.
    return text + u"\xD83D\xDE00z\xDC00";
}

TEST(CodePages, EveryBufferSizeUpToTheNulAndPastIt) {
    for (const UINT page : fw::scripted::kCodePages)
        for (const FlagSet set : FlagSets(page)) {
            // Size 0 asks for the count needed, and the sizes after it run through every cut,
            // including one inside a multi-byte character and one just short of the NUL. The
            // length -2 checks that both sides agree on a negative other than -1.
            Comparison comparison("buffer sizes");
            const std::u16string texts[] = {Mixed(page), u"ab", u"\xD83D\xDE00"};
            for (const std::u16string& text : texts)
                for (const int units : {static_cast<int>(text.size()), -1, -2})
                    for (int size = 0; size <= 40; ++size)
                        comparison.Check({page, set.flags, text, units, size, set.askUsed});
        }
}

// Where Wine lets a call pass that Windows documents it refuses
// (WideCharToMultiByte's page, "Parameters" and "Remarks"), and the flags the
// scripted world does not model: it refuses them all, and this is the one
// place that says so. Wine 8 and Wine 10 alike.
struct Refusal {
    DWORD error;
    const char* rule;
};
const Refusal* WindowsRefuses(const Call& call) {
    // Static, so each rule keeps one address for the whole run: the caller may hold the pointer,
    // and tells the rules apart by it.
    static const Refusal kSameBuffers = {ERROR_INVALID_PARAMETER,
                                         "the two buffers must not be the same"};
    static const Refusal kUtf8Flags = {ERROR_INVALID_FLAGS,
                                       "UTF-8 takes no flag but WC_ERR_INVALID_CHARS"};
    static const Refusal kUtf8Used = {ERROR_INVALID_PARAMETER,
                                      "UTF-8 takes no used-default pointer"};
    static const Refusal kInvalidChars = {ERROR_INVALID_FLAGS,
                                          "WC_ERR_INVALID_CHARS is for UTF-8 and GB 18030 alone"};
    static const Refusal kNotModelled = {
        ERROR_INVALID_FLAGS,
        "not modelled: WC_COMPOSITECHECK and the flags that go with it, which the plug-in "
        "never passes (Windows takes them too)"};
    // Where two apply, the flags first, as Wine checks those it checks.
    if (call.page == CP_UTF8 && (call.flags & ~WC_ERR_INVALID_CHARS) != 0)
        return &kUtf8Flags;
    // Tested before the general flag check, so 1252 with WC_NO_BEST_FIT_CHARS and
    // WC_ERR_INVALID_CHARS together is put down to this rule.
    if (call.page != CP_UTF8 && (call.flags & WC_ERR_INVALID_CHARS) != 0)
        return &kInvalidChars;
    if (call.page != CP_UTF8 && (call.flags & ~(WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS)) != 0)
        return &kNotModelled;
    if (call.sameBuffer)
        return &kSameBuffers;
    if (call.page == CP_UTF8 && call.askUsed)
        return &kUtf8Used;
    // Null means that no rule listed here applies, and the real call's answer is the one to match.
    return nullptr;
}

TEST(CodePages, RefusalsAsWindowsDocumentsThem) {
    std::vector<Call> calls;
    for (const UINT page : {1252u, 932u, 936u, 65001u, 12345u, 54936u}) {
        // No flag, two flags that do not belong together, and below them each of the 32 bits
        // alone: 34 sets. With 6 pages, the used-default pointer or not, and 6 variants, that
        // makes 2448 calls.
        std::vector<DWORD> flagSets = {0, WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS};
        for (int bit = 0; bit < 32; ++bit)
            flagSets.push_back(DWORD{1} << bit);
        for (const DWORD flags : flagSets)
            for (const bool askUsed : {false, true}) {
                const Call call{page, flags, u"a\x0416", 2, 16, askUsed};
                calls.push_back(call);
                // Each variant starts again from the plain call, so it carries one change of its
                // own on top of the page, flags and pointer.
                Call c = call;
                c.units = 0;
                calls.push_back(c);
                c = call;
                c.nullText = true;
                calls.push_back(c);
                c = call;
                c.size = -1;
                calls.push_back(c);
                c = call;
                c.nullOut = true;
                calls.push_back(c);
                c = call;
                c.sameBuffer = true;
                calls.push_back(c);
            }
    }
    std::set<const Refusal*> shown;
    Comparison comparison("refusals");
    for (const Call& call : calls) {
        const Refusal* refusal = WindowsRefuses(call);
        const Answer wine = Windows(call);
        // Where no rule applies, or Wine refuses as well, the two must agree in full, error code
        // included. Only where a rule applies and Wine converts anyway is the scripted answer held
        // to the rule instead.
        if (!refusal || wine.count == 0) {
            comparison.Check(call);
            continue;
        }
        const Answer scripted = Scripted(call);
        EXPECT_EQ(scripted.count, 0) << Describe(call) << ": " << refusal->rule;
        EXPECT_EQ(scripted.error, refusal->error) << Describe(call) << ": " << refusal->rule;
        // Prints one example for each rule, the first time it comes up, though many calls may fall
        // under it.
        if (shown.insert(refusal).second)
            std::printf("Wine answers %s\n  the scripted world error %lu: %s\n  to %s\n",
                        Describe(wine).c_str(), refusal->error, refusal->rule,
                        Describe(call).c_str());
    }
}

TEST(CodePages, FormsLeadBytesAndTrailBackslashesAsWindowsHasThem) {
    for (const UINT page : fw::scripted::kCodePages) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Indexed by the value of Form, so its three enumerators must stay 0, 1 and 2.
        std::vector<char16_t> of[3], trailBackslash;
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            const auto c = static_cast<char16_t>(unit);
            const WCHAR w = c;
            char out[8];
            BOOL used = FALSE;
            Form form = Form::None;
            if (page == CP_UTF8) {
                // With this flag a lone surrogate fails instead of becoming a replacement
                // character, so in UTF-8 a unit is either Exact or None, never BestFit.
                if (WideCharToMultiByte(page, WC_ERR_INVALID_CHARS, &w, 1, out, 8, nullptr,
                                        nullptr) > 0)
                    form = Form::Exact;
            } else {
                const int count =
                    WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, &w, 1, out, 8, nullptr, &used);
                // With best fit forbidden, an unset flag means that the page has the character
                // itself.
                if (!used) {
                    form = Form::Exact;
                    // The second byte is the one that looks like a path separator: U+8868 in 932
                    // is 95 5C.
                    if (count == 2 && out[1] == '\\')
                        trailBackslash.push_back(c);
                } else {
                    // Asked again with best fit allowed. If the default character is still used,
                    // there is no form at all; otherwise there is a near one, as U+0100 becomes A
                    // in 1252.
                    WideCharToMultiByte(page, 0, &w, 1, out, 8, nullptr, &used);
                    form = used ? Form::None : Form::BestFit;
                }
            }
            if (fw::scripted::FormOf(page, c) != form) {
                ADD_FAILURE() << "U+" << Hex(c, 4) << " in " << page << ": form "
                              << static_cast<int>(fw::scripted::FormOf(page, c)) << ", Windows "
                              << static_cast<int>(form);
                // One wrong unit is enough to report. The lists gathered so far are then
                // incomplete, so the comparisons after the loop may fail as a consequence.
                break;
            }
            // Surrogates have their form checked above but are kept out of the lists, so UnitsOf
            // must leave them out too.
            if (c < 0xD800 || c > 0xDFFF)
                of[static_cast<int>(form)].push_back(c);
        }
        for (const Form form : {Form::Exact, Form::BestFit, Form::None})
            EXPECT_EQ(fw::scripted::UnitsOf(page, form), of[static_cast<int>(form)])
                << "form " << static_cast<int>(form);
        // Both this list and those of the forms were gathered by rising unit, and vectors compare
        // in order, so the scripted tables must be sorted the same way.
        EXPECT_EQ(fw::scripted::TrailBackslash(page), trailBackslash);
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_EQ(fw::scripted::IsLeadByte(page, static_cast<unsigned char>(byte)),
                      IsDBCSLeadByteEx(page, static_cast<BYTE>(byte)) != FALSE)
                << "byte 0x" << Hex(static_cast<unsigned>(byte), 2);
    }
}

} // namespace
