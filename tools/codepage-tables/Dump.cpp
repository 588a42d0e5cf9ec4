// What WideCharToMultiByte answers for every UTF-16 unit outside the
// surrogates, one at a time, in each code page named on the command line:
// the bytes with WC_NO_BEST_FIT_CHARS and without, and whether the default
// character was used. tools/codepage-tables.py makes the scripted tables of it.
//
//   page 932 lead 81-9F E0-FC
//   0041 41 0 41 0
//   00A5 3F 1 5C 0
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace {

// With the flag the plug-in passes, then with none: best fit.
const DWORD kFlags[] = {WC_NO_BEST_FIT_CHARS, 0};

void Bytes(const char* bytes, int count) {
    if (count <= 0)
        std::printf(" -");
    else
        std::printf(" ");
    for (int i = 0; i < count; ++i)
        std::printf("%02X", static_cast<unsigned char>(bytes[i]));
}

void Dump(UINT page) {
    CPINFO info;
    if (!GetCPInfo(page, &info)) {
        std::fprintf(stderr, "no code page %u\n", page);
        std::exit(1);
    }
    std::printf("page %u lead", page);
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
        std::printf(" %02X-%02X", info.LeadByte[i], info.LeadByte[i + 1]);
    std::printf("\n");
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const WCHAR c = static_cast<WCHAR>(unit);
        std::printf("%04X", unit);
        for (const DWORD flags : kFlags) {
            char out[8];
            BOOL used = FALSE;
            const int count =
                WideCharToMultiByte(page, flags, &c, 1, out, sizeof out, nullptr, &used);
            if (count <= 0) {
                std::fprintf(stderr, "U+%04X in %u: error %lu\n", unit, page, GetLastError());
                std::exit(1);
            }
            Bytes(out, count);
            std::printf(" %d", used ? 1 : 0);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Line ends as written: the tables are made on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    for (int i = 1; i < argc; ++i)
        Dump(static_cast<UINT>(std::strtoul(argv[i], nullptr, 10)));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
