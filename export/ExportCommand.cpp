// "Tervik": writes the project's heightfield and texture map as <base>-HM.bmp
// and <base>-TX.bmp through the host's own bitmap writer.
#include "export/ExportCommand.h"

#include "framework/CodePage.h"
#include "framework/Framework.h"
#include "hostapi/ExtAPI.h"
#include "hostapi/ExtVar.h"
#include "hostapi/Messages.h"

#include <string.h>

namespace {

constexpr HostMapFlag kInitialisedFlag{1};
const char kBitmapExt[] = "bmp";
const char kFilter[] = "Bitmap images (*.bmp)|*.bmp|";

bool Fail(HostText message) {
    theAPI.ReportError(message);
    return false;
}

// Every way the dialog can end without a name. Only a plain dismissal is no
// failure; a name the host cannot take is refused rather than passed on as a
// look-alike or cut short.
bool DialogEnded(const CFileDialog& dialog) {
    switch (dialog.GetFailure()) {
    case fw::DialogFailure::Chosen:
    case fw::DialogFailure::Dismissed:
        return true;
    case fw::DialogFailure::NameTooLong:
        return Fail(msg::kNameTooLong);
    case fw::DialogFailure::NameNotInCodePage:
        return Fail(msg::kNameNotInCodePage);
    case fw::DialogFailure::OutOfMemory:
        return Fail(msg::kOutOfMemory);
    case fw::DialogFailure::SystemError:
        break;
    }
    CString message;
    message.Format(msg::kDialogFailed, static_cast<unsigned>(dialog.GetError()));
    return Fail(message); // reported as out of memory if it could not be built
}

// The chosen name less one trailing "-HM", so picking an earlier heightmap
// rewrites the same pair. The tail is compared where it lies: nothing to
// allocate, so nothing that could fail and leave the "-HM" on.
CString BaseName(const char* text) {
    CString base(text);
    const int length = base.GetLength();
    const char* tail = static_cast<const char*>(base) + (length > 3 ? length - 3 : 0);
    if (strcmp(tail, "-HM") == 0)
        base = base.Left(length - 3);
    return base;
}

// Locals are released in reverse order of construction at every exit.
bool Export(HostHandle resultHandle) {
    CExtVar result(resultHandle);
    const unsigned char no = 0;
    result.SetValueEx(HostType::Bool, &no);

    CExtMap heightfield;
    if (!heightfield.Attach(theAPI.project_GetMap("HF")))
        return Fail(msg::kNoHeightfield);
    if (!heightfield.GetFlag(kInitialisedFlag))
        return Fail(msg::kHeightfieldUnflagged);

    CExtMap texture;
    if (!texture.Attach(theAPI.project_GetMap("TX")))
        return Fail(msg::kNoTexture);
    if (!texture.GetFlag(kInitialisedFlag))
        return Fail(msg::kTextureUnflagged);

    CExtFormat heightfieldFormat;
    if (!heightfieldFormat.AttachByExt(heightfield.GetHandle(), kBitmapExt))
        return Fail(msg::kNoHeightfieldFormat);
    CExtFormat textureFormat;
    if (!textureFormat.AttachByExt(texture.GetHandle(), kBitmapExt))
        return Fail(msg::kNoTextureFormat);

    CFileDialog dialog(FALSE, kBitmapExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    if (dialog.DoModal() != IDOK)
        return DialogEnded(dialog);

    CExtStr name;
    if (!theAPI.file_GetFilenameNoExt(name.GetHandle(), dialog.GetPathName()))
        return Fail(msg::kNoBaseName);
    // No text would put "-HM.bmp" in whatever folder the host is in.
    const char* text = name.GetText();
    if (!text || !*text)
        return Fail(msg::kNoBaseName);

    const CString base = BaseName(text);
    CString heightmapPath;
    heightmapPath.Format("%s-HM.bmp", base);
    CString texturePath;
    texturePath.Format("%s-TX.bmp", base);
    // One message rather than the host table's refusal and a failed save after it.
    if (heightmapPath.IsOutOfMemory() || texturePath.IsOutOfMemory())
        return Fail(msg::kOutOfMemory);
    // Both before either is written: a pair is written whole or not begun.
    if (!fw::FitsHost(heightmapPath) || !fw::FitsHost(texturePath))
        return Fail(msg::kNameTooLong);

    if (!heightfield.SaveFile(heightmapPath, heightfieldFormat.GetHandle(), 0, 1))
        return Fail(msg::kHeightmapNotSaved);
    if (!texture.SaveFile(texturePath, textureFormat.GetHandle(), 0, 1))
        return Fail(msg::kTextureNotSaved);

    const unsigned char yes = 1;
    result.SetValueEx(HostType::Bool, &yes);
    return true;
}

} // namespace

extern "C" HostBool HOSTCALL ExtTervik(HostHandle result, HostHandle) {
    return Export(result);
}
