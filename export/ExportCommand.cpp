// "Tervik": writes the project's heightfield and texture map as <base>-HM.bmp
// and <base>-TX.bmp through the host's own bitmap writer.
#include "export/ExportCommand.h"

#include "framework/Framework.h"
#include "hostapi/ExtAPI.h"
#include "hostapi/ExtVar.h"

namespace {

constexpr uint32_t kInitialisedFlag = 1;
const char kBitmapExt[] = "bmp";
const char kFilter[] = "Bitmap images (*.bmp)|*.bmp|";

const char kOutOfMemory[] = "Tervik error:\r\n - out of memory.";

bool Fail(const char* message) {
    theAPI.ReportError(message);
    return false;
}

// Every way the dialog can end without a name. Only a plain dismissal is no
// failure; a name the host cannot take is refused rather than passed on as a
// look-alike or cut short.
bool DialogEnded(const CFileDialog& dialog) {
    switch (dialog.GetFailure()) {
    case fw::DialogFailure::None:
        return true;
    case fw::DialogFailure::NameTooLong:
        return Fail("Tervik error:\r\n - file name is too long.");
    case fw::DialogFailure::NameNotInCodePage:
        return Fail("Tervik error:\r\n - file name has characters outside the system code page.");
    case fw::DialogFailure::OutOfMemory:
        return Fail(kOutOfMemory);
    case fw::DialogFailure::SystemError:
        break;
    }
    CString message;
    message.Format("Tervik error:\r\n - save dialog failed (error 0x%04X).",
                   static_cast<unsigned>(dialog.GetError()));
    return Fail(message.IsOutOfMemory() ? kOutOfMemory : static_cast<const char*>(message));
}

// The chosen name less one trailing "-HM", so picking an earlier heightmap
// rewrites the same pair.
CString BaseName(const char* text) {
    CString base(text);
    CString tail = base.Right(3);
    if (tail.IsOutOfMemory())
        return tail;
    if (tail == "-HM")
        base = base.Left(base.GetLength() - 3);
    return base;
}

// Locals are released in reverse order of construction at every exit.
bool Export(HostHandle resultHandle) {
    CExtVar result(resultHandle);
    const unsigned char no = 0;
    result.SetValueEx(HostType::Bool, &no);

    CExtMap heightfield;
    if (!heightfield.Attach(theAPI.project_GetMap("HF")))
        return Fail("Tervik error:\r\n - cannot get heightfield.");
    if (!heightfield.GetFlag(kInitialisedFlag))
        return Fail("Tervik error:\r\n - heightfield is not initialised properly.");

    CExtMap texture;
    if (!texture.Attach(theAPI.project_GetMap("TX")))
        return Fail("Tervik error:\r\n - cannot get texture map.");
    if (!texture.GetFlag(kInitialisedFlag))
        return Fail("Tervik error:\r\n - texture map is not initialised properly.");

    CExtFormat heightfieldFormat;
    if (!heightfieldFormat.AttachByExt(heightfield.GetHandle(), kBitmapExt))
        return Fail("Tervik error:\r\n - cannot get heightfield bitmap format.");
    CExtFormat textureFormat;
    if (!textureFormat.AttachByExt(texture.GetHandle(), kBitmapExt))
        return Fail("Tervik error:\r\n - cannot get texture map bitmap format.");

    CFileDialog dialog(FALSE, kBitmapExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    if (dialog.DoModal() != IDOK)
        return DialogEnded(dialog);

    CExtStr name;
    const CString chosen = dialog.GetPathName();
    if (chosen.IsOutOfMemory())
        return Fail(kOutOfMemory);
    if (!theAPI.file_GetFilenameNoExt(name.GetHandle(), chosen))
        return Fail("Tervik error:\r\n - error calling GetFilenameNoExt.");
    // No text would put "-HM.bmp" in whatever folder the host is in.
    const char* text = name.GetText();
    if (!text || !*text)
        return Fail("Tervik error:\r\n - error calling GetFilenameNoExt.");

    const CString base = BaseName(text);
    CString heightmapPath;
    heightmapPath.Format("%s-HM.bmp", static_cast<const char*>(base));
    CString texturePath;
    texturePath.Format("%s-TX.bmp", static_cast<const char*>(base));
    if (base.IsOutOfMemory() || heightmapPath.IsOutOfMemory() || texturePath.IsOutOfMemory())
        return Fail(kOutOfMemory);

    if (!heightfield.SaveFile(heightmapPath, heightfieldFormat.GetHandle(), 0, 1))
        return Fail("Tervik error:\r\n - error calling SaveFile for heightfield.");
    if (!texture.SaveFile(texturePath, textureFormat.GetHandle(), 0, 1))
        return Fail("Tervik error:\r\n - error calling SaveFile for texture map.");

    const unsigned char yes = 1;
    result.SetValueEx(HostType::Bool, &yes);
    return true;
}

} // namespace

extern "C" bool HOSTCALL ExtTervik(HostHandle result, HostHandle) {
    return Export(result);
}
