// The scripted code pages' exact forms against glibc's iconv, a source kept in
// Debian: every unit but the surrogates is written alike, save the units
// listed, where Windows (as measured under Wine) and iconv differ. The
// comparison with the real function is tests/wine/CodePagesTest.cpp; this
// grounds the measured tables in the field's own and names where they part.
#include "framework/scripted/CodePages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>

namespace {

using fw::scripted::Form;

// The bytes iconv writes for one unit, empty when it has no form for it.
class Iconv {
  public:
    explicit Iconv(const char* name) : cd_(iconv_open(name, "UTF-16LE")) {}
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(char16_t unit) {
        char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        char out[8];
        char* from = in;
        char* to = out;
        size_t left = sizeof in, room = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &from, &left, &to, &room) == static_cast<size_t>(-1) || left != 0)
            return {};
        return std::string(out, static_cast<size_t>(to - out));
    }

  private:
    iconv_t cd_;
};

std::string Exact(UINT page, char16_t unit) {
    if (fw::scripted::FormOf(page, unit) != Form::Exact)
        return {};
    char out[8];
    DWORD error = 0;
    const int count = fw::scripted::WideToMultiByte(page, WC_NO_BEST_FIT_CHARS, &unit, 1, out,
                                                    sizeof out, nullptr, error);
    return std::string(out, count > 0 ? static_cast<size_t>(count) : 0);
}

std::string Hex(const std::string& bytes) {
    if (bytes.empty())
        return "none";
    std::string text;
    for (const char b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(b));
        text += two;
    }
    return text;
}

// Where Windows and iconv part, each a run of units.
const struct {
    UINT page;
    char16_t first, last;
    const char* why;
} kDiffer[] = {
    // Windows writes the five C1 units 1252 leaves undefined as their own byte.
    {1252, 0x0081, 0x0081, "a byte of its own in Windows"},
    {1252, 0x008D, 0x008D, "a byte of its own in Windows"},
    {1252, 0x008F, 0x0090, "a byte of its own in Windows"},
    {1252, 0x009D, 0x009D, "a byte of its own in Windows"},
    {932, 0x0080, 0x0080, "a byte of its own in Windows"},
    {932, 0xF8F0, 0xF8F3, "0xA0, 0xFD-0xFF in Windows"},
    // iconv writes the Shift JIS form, Windows only the full-width one (or, for
    // the yen sign and the overline, none but a best fit).
    {932, 0x00A2, 0x00A3, "iconv's Shift JIS form"},
    {932, 0x00A5, 0x00A5, "iconv's 5C, the path separator"},
    {932, 0x00AC, 0x00AC, "iconv's Shift JIS form"},
    {932, 0x2014, 0x2014, "iconv's Shift JIS form"},
    {932, 0x2016, 0x2016, "iconv's Shift JIS form"},
    {932, 0x203E, 0x203E, "iconv's 7E"},
    {932, 0x2212, 0x2212, "iconv's Shift JIS form"},
    {932, 0x301C, 0x301C, "iconv's Shift JIS form"},
    // Windows' user-defined area, which iconv leaves out.
    {936, 0xE000, 0xE864, "Windows' user-defined area"},
    {936, 0xF8F5, 0xF8F5, "Windows' user-defined area"},
};

const char* Differs(UINT page, char16_t unit) {
    for (const auto& run : kDiffer)
        if (run.page == page && unit >= run.first && unit <= run.last)
            return run.why;
    return nullptr;
}

TEST(CodePages, ExactFormsAreIconvsSaveTheListedUnits) {
    const struct {
        UINT page;
        const char* iconv;
    } pages[] = {{1252, "CP1252"}, {932, "CP932"}, {936, "CP936"}};
    for (const auto& p : pages) {
        Iconv iconv(p.iconv);
        ASSERT_TRUE(iconv.ok()) << "glibc's iconv has no " << p.iconv;
        int listed = 0, differ = 0;
        std::string first;
        for (unsigned u = 0; u < 0x10000; ++u) {
            const auto unit = static_cast<char16_t>(u);
            if (unit >= 0xD800 && unit <= 0xDFFF)
                continue;
            const std::string windows = Exact(p.page, unit), theirs = iconv.Convert(unit);
            const char* why = Differs(p.page, unit);
            listed += why != nullptr;
            if ((windows != theirs) == (why != nullptr))
                continue;
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(unit));
            if (differ++ == 0)
                first = std::string(name) + ": scripted " + Hex(windows) + ", " + p.iconv + " " +
                        Hex(theirs) + (why ? std::string(", listed as ") + why : ", not listed");
        }
        EXPECT_EQ(differ, 0) << p.page << ": " << differ << " units not as listed (" << listed
                             << " listed); the first " << first;
    }
}

} // namespace
