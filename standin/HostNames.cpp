/*
 * Turns a compact listing of function names, written as space-separated words, into one flat
 * vector. The vector is built on the first call and handed out by reference afterwards, so callers
 * share a single copy. Its order is the order of the text, families from top to bottom and names
 * from left to right, so moving a word in the text moves its index in the result.
 */
#include "standin/HostNames.h"

namespace standin {

const std::vector<std::string>& HostFunctionNames() {
    // Quarn's plug-in interface, family by family; new names only ever go last.
    static const std::vector<std::string> names = [] {
        // Literals with no comma between them join into one string. The space before a closing
        // quote therefore matters: without it the last name of one piece and the first of the next
        // would become a single word.
        const char* const families[] = {
            "app.ReportError",
            "var.Create var.CreateTemp var.Delete var.Rename var.GetVar var.GetName var.GetTypeID "
            "var.IsType var.GetValue var.SetValue var.GetValueEx var.SetValueEx var.CopyValue "
            "var.SetVarRef var.EditUI",
            "type.GetTypeID type.GetTypeName",
            "str.GetText str.SetText",
            "list.nItems list.CreateItem list.GetItemI list.GetItemA list.DelItemI list.DelItemA "
            "list.DelAll",
            "map.Init map.Free map.GetMapType map.GetPixelSize map.GetWrapFlag map.GetWidth "
            "map.GetHeight map.GetPixel map.SetPixel map.GetMinMaxAlt map.GetHorizScale "
            "map.GetMosaicFlag map.GetMosaicTileSize map.GetMosaicTilesX map.GetMosaicTilesY "
            "map.GetFlag map.SetFlag map.GetSettingsList map.SaveFile map.LoadFile "
            "map.GetNameInProject",
            "tile.GetMinMaxAlt tile.GetPixel tile.SetPixel tile.GetTileCoords",
            "format.Create format.CreateGeneric format.SetFlags format.SetInfoStr format.GetExt "
            "format.GetOptionList format.GetOptionValue format.SetOptionValue "
            "format.GetFormatByExt format.GetFormatList format.IsMosaic format.IsNative",
            "progbox.ShowWnd progbox.HideWnd progbox.SetTitle progbox.SetProgress",
            "combosel.SetOptions combosel.GetOptions combosel.SetCurSel combosel.GetCurSel",
            "buffer.Init buffer.Free buffer.nItems buffer.MemSize buffer.ItemSize buffer.GetPtr "
            "buffer.GetValue buffer.SetValue",
            "project.GetHeightfieldRange project.GetMap",
            "view.ShowMap",
            "calc.AM.GetPixelColour calc.AM.GetIDfromColour",
            "file.GetExt file.GetFilenameNoExt file.GetDir file.GetFilenameNoDir file.FileExists",
            "kivfunc.LoadFunc kivfunc.LoadFuncEx kivfunc.GetFunc kivfunc.GetReturnTypeID "
            "kivfunc.GetArgListPrototype kivfunc.Execute",
            "menu.InsertItem",
        };
        std::vector<std::string> all;
        for (const char* family : families) {
            std::string word;
            // The loop has no end condition because the terminator must go through the body like a
            // space. For "str.GetText str.SetText" the second name is only stored when '\0' is
            // reached.
            for (const char* c = family;; ++c) {
                if (*c == ' ' || *c == '\0') {
                    // Two spaces in a row, or one at the end of a family, add no empty name.
                    if (!word.empty())
                        all.push_back(word);
                    word.clear();
                    if (*c == '\0')
                        break;
                } else {
                    word.push_back(*c);
                }
            }
        }
        return all;
    }();
    return names;
}

} // namespace standin
