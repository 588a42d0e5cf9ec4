#include "standin/Characters.h"

namespace standin {

namespace {

// The first bytes of the double-byte characters of the East Asian code pages.
bool IsLeadByte(unsigned codePage, unsigned char c) {
    switch (codePage) {
    case 932: // Shift JIS
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936: // GBK
    case 949: // Unified Hangul
    case 950: // Big5
        return c >= 0x81 && c <= 0xFE;
    default:
        return false;
    }
}

} // namespace

const char* NextChar(unsigned codePage, const char* at) {
    if (*at == '\0')
        return at;
    if (IsLeadByte(codePage, static_cast<unsigned char>(*at)) && at[1] != '\0')
        return at + 2;
    return at + 1;
}

} // namespace standin
