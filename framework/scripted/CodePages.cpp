/*
 * Plays the part of WideCharToMultiByte from tables, and answers questions about the same tables.
 * Each page's source is expanded once, on first use, into an array indexed by UTF-16 unit, and
 * both the conversion and the lookups read that array, so they agree on what a unit becomes. UTF-8
 * has no table: its bytes are computed, and the lookups give it branches of their own or fall back
 * to an empty answer.
 */
#include "framework/scripted/CodePages.h"

#include <string>
#include <string_view>
#include <utility>

namespace fw::scripted {

namespace {

using namespace std::literals;

// A page as tools/codepage-tables.py writes it: the lead byte ranges; lines
// of units in the order of their exact forms; the units written as another
// unit's exact form by best fit.
struct Line {
    unsigned char lead; // 0: single bytes
    unsigned char first;
    std::u16string_view units; // U+FFFF: no unit has these bytes
};
struct LookAlikes {
    // The unit whose bytes are borrowed; it needs its own place in the lines, since Build copies
    // its entry.
    char16_t as;
    std::u16string_view units;
};
struct Source {
    UINT page;
    std::vector<std::pair<unsigned char, unsigned char>> leads;
    std::vector<Line> lines;
    std::vector<LookAlikes> bestFit;
};

constexpr char16_t kNoUnit = 0xFFFF;

struct Written {
    Form form = Form::None;
    unsigned char length = 0;
    unsigned char bytes[2] = {};
};

struct Page {
    UINT number = 0;
    bool lead[256] = {};
    // One entry for each possible char16_t, so a unit indexes it without a range check.
    std::vector<Written> units = std::vector<Written>(0x10000); // by unit
    std::vector<char16_t> of[3];                                // by Form
    std::vector<char16_t> trailBackslash;
};

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Exact forms go in first because best fit copies them, and the sweep comes last because it sorts
// units by their final form.
Page Build(const Source& source) {
    Page page;
    page.number = source.page;
    // The counter is an int: an unsigned char would wrap at a range ending in 0xFF and loop for
    // ever.
    for (const auto& [first, last] : source.leads)
        for (int b = first; b <= last; ++b)
            page.lead[b] = true;
    for (const Line& line : source.lines)
        for (size_t i = 0; i < line.units.size(); ++i) {
            // A gap is skipped but still counts in i, so the units after it keep their own bytes.
            if (line.units[i] == kNoUnit)
                continue;
            Written& w = page.units[line.units[i]];
            w.form = Form::Exact;
            // With lead 0x81 and first 0x40, the third unit (i = 2) gets the bytes 81 42.
            const auto at = static_cast<unsigned char>(line.first + i);
            if (line.lead == 0) {
                w.length = 1;
                w.bytes[0] = at;
            } else {
                w.length = 2;
                w.bytes[0] = line.lead;
                w.bytes[1] = at;
            }
        }
    for (const LookAlikes& fit : source.bestFit)
        for (const char16_t unit : fit.units) {
            page.units[unit] = page.units[fit.as];
            page.units[unit].form = Form::BestFit;
        }
    // Wider than char16_t so that the loop can end after 0xFFFF. Surrogates go into no list, not
    // even the one for units without a form.
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const auto c = static_cast<char16_t>(unit);
        if (IsSurrogate(c))
            continue;
        const Written& w = page.units[c];
        page.of[static_cast<int>(w.form)].push_back(c);
        // 0x5C is also the backslash, so code that reads a path byte by byte can take the second
        // half of such a character for a separator.
        if (w.form == Form::Exact && w.length == 2 && w.bytes[1] == 0x5C)
            page.trailBackslash.push_back(c);
    }
    return page;
}

// Null for a number without a table. The pages are static, so pointers and references into them
// stay valid for later callers.
const Page* PageOf(UINT number) {
    static const Page western = Build({
#include "framework/scripted/CodePage1252.inc"
    });
    static const Page japanese = Build({
#include "framework/scripted/CodePage932.inc"
    });
    static const Page chinese = Build({
#include "framework/scripted/CodePage936.inc"
    });
    for (const Page* page : {&western, &japanese, &chinese})
        if (page->number == number)
            return page;
    return nullptr;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC. Surrogates are not checked here; the
// caller pairs or replaces them first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int Fail(DWORD& error, DWORD code) {
    error = code;
    return 0;
}

} // namespace

// A size of 0 writes nothing and returns the bytes needed. A negative count takes in the closing
// NUL, which is then converted and counted too.
int WideToMultiByte(UINT codePage, DWORD flags, const char16_t* text, int units, char* out,
                    int size, BOOL* usedDefault, DWORD& error) {
    error = 0;
    // Checked in the order Wine checks them. Wine takes any negative count as
    // -1; Windows documents only -1.
    if (!text || units == 0 || size < 0 || (size > 0 && !out))
        return Fail(error, ERROR_INVALID_PARAMETER);
    const Page* page = PageOf(codePage);
    if (!page && codePage != kUtf8)
        return Fail(error, ERROR_INVALID_PARAMETER);
    // WC_ERR_INVALID_CHARS is for UTF-8 (and GB 18030) alone; the rest that
    // Windows takes in the other pages are not modelled.
    if ((flags & ~(page ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS)) != 0)
        return Fail(error, ERROR_INVALID_FLAGS);
    // What Windows refuses and Wine does not check at all.
    if (out && static_cast<const void*>(out) == static_cast<const void*>(text))
        return Fail(error, ERROR_INVALID_PARAMETER);
    // No page at this point means UTF-8, the other numbers having been refused above.
    if (!page && usedDefault)
        return Fail(error, ERROR_INVALID_PARAMETER);

    const size_t count =
        units < 0 ? std::char_traits<char16_t>::length(text) + 1 : static_cast<size_t>(units);
    // Written unit by unit: one that does not fit ends the conversion, what
    // came before it left in `out` and told in `usedDefault`.
    size_t written = 0;
    bool defaulted = false, invalid = false;
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        bytes.clear();
        bool pair = false, isDefault = false;
        if (!page) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A high half that is last in the
            // count is treated as unpaired, without reading past the end.
            if (IsHigh(c) && i + 1 < count && IsLow(text[i + 1])) {
                AppendUtf8(bytes, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                pair = true;
            } else if (IsSurrogate(c)) {
                AppendUtf8(bytes, 0xFFFD);
                invalid = true;
            } else {
                AppendUtf8(bytes, c);
            }
        } else {
            // A best-fit form is written without setting isDefault, so only WC_NO_BEST_FIT_CHARS
            // makes a look-alike show in usedDefault.
            const Written& w = page->units[c];
            // Each half of a surrogate pair is a character of its own, with no form.
            const bool own = w.form == Form::Exact ||
                             (w.form == Form::BestFit && !(flags & WC_NO_BEST_FIT_CHARS));
            if (own && !IsSurrogate(c)) {
                // The explicit length keeps a zero byte, which a plain C string copy would drop.
                bytes.assign(reinterpret_cast<const char*>(w.bytes), w.length);
            } else {
                bytes = "?";
                isDefault = true;
            }
        }
        if (size > 0) {
            // A character is never split: with size 3 and two double-byte units, the second would
            // need 4, so the call fails with the first one's two bytes in place.
            if (written + bytes.size() > static_cast<size_t>(size)) {
                if (usedDefault)
                    *usedDefault = defaulted ? TRUE : FALSE;
                return Fail(error, ERROR_INSUFFICIENT_BUFFER);
            }
            bytes.copy(out + written, bytes.size());
        }
        written += bytes.size();
        // Updated only after the room check, so a unit that did not fit is not reported as
        // defaulted.
        defaulted = defaulted || isDefault;
        if (pair)
            ++i;
    }
    // Tested after the loop, so running out of room is reported ahead of an unpaired surrogate,
    // and `out` has already been written when this fails.
    if (invalid && (flags & WC_ERR_INVALID_CHARS))
        return Fail(error, ERROR_NO_UNICODE_TRANSLATION);
    if (usedDefault)
        *usedDefault = defaulted ? TRUE : FALSE;
    return static_cast<int>(written);
}

// An unknown page gives the same answer as a unit without a form.
Form FormOf(UINT codePage, char16_t unit) {
    if (codePage == kUtf8)
        return IsSurrogate(unit) ? Form::None : Form::Exact;
    const Page* page = PageOf(codePage);
    return page && !IsSurrogate(unit) ? page->units[unit].form : Form::None;
}

const std::vector<char16_t>& UnitsOf(UINT codePage, Form form) {
    static const std::vector<char16_t> none;
    if (codePage == kUtf8) {
        // Filled on the first UTF-8 request and kept, since the caller receives a reference.
        static const std::vector<char16_t> all = [] {
            std::vector<char16_t> units;
            for (unsigned unit = 0; unit < 0x10000; ++unit)
                if (!IsSurrogate(static_cast<char16_t>(unit)))
                    units.push_back(static_cast<char16_t>(unit));
            return units;
        }();
        return form == Form::Exact ? all : none;
    }
    const Page* page = PageOf(codePage);
    return page ? page->of[static_cast<int>(form)] : none;
}

// Empty for UTF-8 as well, where every byte of a multi-byte character is 0x80 or above.
const std::vector<char16_t>& TrailBackslash(UINT codePage) {
    static const std::vector<char16_t> none;
    const Page* page = PageOf(codePage);
    return page ? page->trailBackslash : none;
}

bool IsLeadByte(UINT codePage, unsigned char byte) {
    const Page* page = PageOf(codePage);
    return page && page->lead[byte];
}

} // namespace fw::scripted
