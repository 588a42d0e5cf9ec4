#include "framework/Framework.h"
#include "plugin/Exports.h"
#include "plugin/Version.h"

extern "C" bool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    AfxMessageBox("Tervik is a plugin to export the heightmap and texture in formats readily "
                  "digestable by TV3D.\r\n\r\n"
                  "Tervik " TERVIK_VERSION ", made by the Tervik team.",
                  MB_ICONINFORMATION);
    return true;
}
