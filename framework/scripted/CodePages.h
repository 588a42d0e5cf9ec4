// The code pages the scripted platform stands in for, whole: every UTF-16 unit
// as WideCharToMultiByte writes it in Windows-1252, 932 (Shift JIS), 936 (GBK)
// and UTF-8, with and without best fit. The tables were measured from the real
// function (tools/codepage-tables.sh) and are held to it by a test under Wine;
// docs/testing.md says where Wine, Windows and glibc's iconv differ.
//
// Nothing here knows the scripted State: a Windows test program links it too.
#pragma once

#include "framework/WinDefs.h"

#include <vector>

namespace fw::scripted {

constexpr UINT kWestern = 1252;
constexpr UINT kJapanese = 932;
constexpr UINT kChinese = 936;
constexpr UINT kUtf8 = 65001;
constexpr UINT kCodePages[] = {kWestern, kJapanese, kChinese, kUtf8};

// WideCharToMultiByte(page, flags, text, units, out, size, nullptr,
// usedDefault) as Windows answers it, in one of the four code pages named
// (CP_ACP and every other page: ERROR_INVALID_PARAMETER). `error` is the
// system's code, 0 on success. Where Wine lets a call pass that Windows
// documents it refuses, this refuses it (docs/testing.md lists them). Flags
// Windows takes and the plug-in never passes (WC_COMPOSITECHECK and the three
// that go with it) are refused with ERROR_INVALID_FLAGS: they are not modelled.
int WideToMultiByte(UINT page, DWORD flags, const char16_t* text, int units, char* out, int size,
                    BOOL* usedDefault, DWORD& error);

// How a unit is written in a code page: as itself, only as a look-alike
// without WC_NO_BEST_FIT_CHARS, or as the default "?" (or, in UTF-8, the
// replacement character) either way. A lone surrogate has no form anywhere;
// every other unit is exact in UTF-8.
enum class Form { Exact, BestFit, None };
Form FormOf(UINT page, char16_t unit);

// Every unit of that form in the page, surrogates aside, in ascending order.
const std::vector<char16_t>& UnitsOf(UINT page, Form form);

// The units whose exact form is two bytes, the second 0x5C ("\"): 932 and 936.
const std::vector<char16_t>& TrailBackslash(UINT page);

// Whether the byte starts a double-byte character (IsDBCSLeadByteEx).
bool IsLeadByte(UINT page, unsigned char byte);

} // namespace fw::scripted
