// Every text the plug-in shows, in a box or through the host's reporter; the
// missing-function reports come from the host function table (HostMissing).
// INSTALL.txt explains each "Tervik error" and a test holds it to this list.
#pragma once

#include "plugin/Version.h"

// X(identifier, text)
#define TERVIK_ERRORS(X)                                                                           \
    X(kNoHeightfield, "Tervik error:\r\n - cannot get heightfield.")                               \
    X(kHeightfieldUnflagged, "Tervik error:\r\n - heightfield is not initialised properly.")       \
    X(kNoTexture, "Tervik error:\r\n - cannot get texture map.")                                   \
    X(kTextureUnflagged, "Tervik error:\r\n - texture map is not initialised properly.")           \
    X(kNoHeightfieldFormat, "Tervik error:\r\n - cannot get heightfield bitmap format.")           \
    X(kNoTextureFormat, "Tervik error:\r\n - cannot get texture map bitmap format.")               \
    X(kNameTooLong, "Tervik error:\r\n - file name is too long.")                                  \
    X(kNameNotInCodePage,                                                                          \
      "Tervik error:\r\n - file name has characters outside the system code page.")                \
    X(kDialogFailed, "Tervik error:\r\n - save dialog failed (error 0x%04X).")                     \
    X(kOutOfMemory, "Tervik error:\r\n - out of memory.")                                          \
    X(kNoBaseName, "Tervik error:\r\n - error calling GetFilenameNoExt.")                          \
    X(kHeightmapNotSaved, "Tervik error:\r\n - error calling SaveFile for heightfield.")           \
    X(kTextureNotSaved, "Tervik error:\r\n - error calling SaveFile for texture map.")

// These stay out of TERVIK_ERRORS, so code that expands that list alone does not meet them. Each
// text has to be made of string literals, which the compiler joins: the pieces of kAbout and
// TERVIK_VERSION become one string, so that macro must itself expand to a quoted literal.
#define TERVIK_OTHER_MESSAGES(X)                                                                   \
    X(kInvalidCallback, "CBrennetApp::InitAPI error:\r\n - Invalid callback handle")               \
    X(kInvalidId, "CBrennetApp::InitAPI error:\r\n - Invalid ID handle")                           \
    X(kInitFailed, "CTervik::ExtInitPlugin error:\r\n - cannot load Quarn functions")              \
    X(kNotInitialised, "CExtAPI::GetFuncHandle error - API not initialised")                       \
    X(kFunctionNotFound, "CExtAPI::GetFuncHandle error - Function not found")                      \
    X(kAbout, "Tervik is a plugin to export the heightmap and texture in formats readily "         \
              "digestable by TV3D.\r\n\r\n"                                                        \
              "Tervik " TERVIK_VERSION ", made by the Tervik team.")

namespace msg {
// Turns each row into one constant, so the kNoTexture row gives msg::kNoTexture. The semicolon is
// here because the rows have none. Being inline, a constant is one object in the whole program
// however many files include this header, and as an array its size, terminator included, is known
// at compile time.
#define TERVIK_MESSAGE(identifier, text) inline constexpr char identifier[] = text;
// An identifier must be unique across both lists, which share this namespace. kDialogFailed is a
// format string, not finished text: its 0x%04X takes one unsigned int, so 2 reads 0x0002 once
// formatted.
TERVIK_ERRORS(TERVIK_MESSAGE)
TERVIK_OTHER_MESSAGES(TERVIK_MESSAGE)
#undef TERVIK_MESSAGE
} // namespace msg
