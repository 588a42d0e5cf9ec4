// The host functions the plug-in binds, in the host's fixed order. The order is
// the binding order and the slot order; only ever append.
#pragma once

#include <stddef.h>

// X(host name, wrapper identifier)
#define TERVIK_HOST_FUNCTIONS(X)                                                                   \
    X("app.ReportError", app_ReportError)                                                          \
    X("var.Create", var_Create)                                                                    \
    X("var.CreateTemp", var_CreateTemp)                                                            \
    X("var.Delete", var_Delete)                                                                    \
    X("var.Rename", var_Rename)                                                                    \
    X("var.GetVar", var_GetVar)                                                                    \
    X("var.GetName", var_GetName)                                                                  \
    X("var.GetTypeID", var_GetTypeID)                                                              \
    X("var.IsType", var_IsType)                                                                    \
    X("var.GetValue", var_GetValue)                                                                \
    X("var.SetValue", var_SetValue)                                                                \
    X("var.GetValueEx", var_GetValueEx)                                                            \
    X("var.SetValueEx", var_SetValueEx)                                                            \
    X("var.CopyValue", var_CopyValue)                                                              \
    X("var.SetVarRef", var_SetVarRef)                                                              \
    X("var.EditUI", var_EditUI)                                                                    \
    X("type.GetTypeID", type_GetTypeID)                                                            \
    X("type.GetTypeName", type_GetTypeName)                                                        \
    X("str.GetText", str_GetText)                                                                  \
    X("str.SetText", str_SetText)                                                                  \
    X("list.nItems", list_nItems)                                                                  \
    X("list.CreateItem", list_CreateItem)                                                          \
    X("list.GetItemI", list_GetItemI)                                                              \
    X("list.GetItemA", list_GetItemA)                                                              \
    X("list.DelItemI", list_DelItemI)                                                              \
    X("list.DelItemA", list_DelItemA)                                                              \
    X("list.DelAll", list_DelAll)                                                                  \
    X("map.Init", map_Init)                                                                        \
    X("map.Free", map_Free)                                                                        \
    X("map.GetMapType", map_GetMapType)                                                            \
    X("map.GetPixelSize", map_GetPixelSize)                                                        \
    X("map.GetWrapFlag", map_GetWrapFlag)                                                          \
    X("map.GetWidth", map_GetWidth)                                                                \
    X("map.GetHeight", map_GetHeight)                                                              \
    X("map.GetPixel", map_GetPixel)                                                                \
    X("map.SetPixel", map_SetPixel)                                                                \
    X("map.GetMinMaxAlt", map_GetMinMaxAlt)                                                        \
    X("map.GetHorizScale", map_GetHorizScale)                                                      \
    X("map.GetMosaicFlag", map_GetMosaicFlag)                                                      \
    X("map.GetMosaicTileSize", map_GetMosaicTileSize)                                              \
    X("map.GetMosaicTilesX", map_GetMosaicTilesX)                                                  \
    X("map.GetMosaicTilesY", map_GetMosaicTilesY)                                                  \
    X("map.GetFlag", map_GetFlag)                                                                  \
    X("map.SetFlag", map_SetFlag)                                                                  \
    X("map.GetSettingsList", map_GetSettingsList)                                                  \
    X("map.SaveFile", map_SaveFile)                                                                \
    X("map.LoadFile", map_LoadFile)                                                                \
    X("map.GetNameInProject", map_GetNameInProject)                                                \
    X("tile.GetMinMaxAlt", tile_GetMinMaxAlt)                                                      \
    X("tile.GetPixel", tile_GetPixel)                                                              \
    X("tile.SetPixel", tile_SetPixel)                                                              \
    X("tile.GetTileCoords", tile_GetTileCoords)                                                    \
    X("format.Create", format_Create)                                                              \
    X("format.CreateGeneric", format_CreateGeneric)                                                \
    X("format.SetFlags", format_SetFlags)                                                          \
    X("format.SetInfoStr", format_SetInfoStr)                                                      \
    X("format.GetExt", format_GetExt)                                                              \
    X("format.GetOptionList", format_GetOptionList)                                                \
    X("format.GetOptionValue", format_GetOptionValue)                                              \
    X("format.SetOptionValue", format_SetOptionValue)                                              \
    X("format.GetFormatByExt", format_GetFormatByExt)                                              \
    X("format.GetFormatList", format_GetFormatList)                                                \
    X("format.IsMosaic", format_IsMosaic)                                                          \
    X("format.IsNative", format_IsNative)                                                          \
    X("progbox.ShowWnd", progbox_ShowWnd)                                                          \
    X("progbox.HideWnd", progbox_HideWnd)                                                          \
    X("progbox.SetTitle", progbox_SetTitle)                                                        \
    X("progbox.SetProgress", progbox_SetProgress)                                                  \
    X("combosel.SetOptions", combosel_SetOptions)                                                  \
    X("combosel.GetOptions", combosel_GetOptions)                                                  \
    X("combosel.SetCurSel", combosel_SetCurSel)                                                    \
    X("combosel.GetCurSel", combosel_GetCurSel)                                                    \
    X("buffer.Init", buffer_Init)                                                                  \
    X("buffer.Free", buffer_Free)                                                                  \
    X("buffer.nItems", buffer_nItems)                                                              \
    X("buffer.MemSize", buffer_MemSize)                                                            \
    X("buffer.ItemSize", buffer_ItemSize)                                                          \
    X("buffer.GetPtr", buffer_GetPtr)                                                              \
    X("buffer.GetValue", buffer_GetValue)                                                          \
    X("buffer.SetValue", buffer_SetValue)                                                          \
    X("project.GetHeightfieldRange", project_GetHeightfieldRange)                                  \
    X("project.GetMap", project_GetMap)                                                            \
    X("view.ShowMap", view_ShowMap)                                                                \
    X("calc.AM.GetPixelColour", calc_AM_GetPixelColour)                                            \
    X("calc.AM.GetIDfromColour", calc_AM_GetIDfromColour)                                          \
    X("file.GetExt", file_GetExt)                                                                  \
    X("file.GetFilenameNoExt", file_GetFilenameNoExt)                                              \
    X("file.GetDir", file_GetDir)                                                                  \
    X("file.GetFilenameNoDir", file_GetFilenameNoDir)                                              \
    X("file.FileExists", file_FileExists)                                                          \
    X("kivfunc.LoadFunc", kivfunc_LoadFunc)                                                        \
    X("kivfunc.LoadFuncEx", kivfunc_LoadFuncEx)                                                    \
    X("kivfunc.GetFunc", kivfunc_GetFunc)                                                          \
    X("kivfunc.GetReturnTypeID", kivfunc_GetReturnTypeID)                                          \
    X("kivfunc.GetArgListPrototype", kivfunc_GetArgListPrototype)                                  \
    X("kivfunc.Execute", kivfunc_Execute)                                                          \
    X("menu.InsertItem", menu_InsertItem)

enum class HostFn : unsigned {
#define TERVIK_ENUM(name, ident) ident,
    TERVIK_HOST_FUNCTIONS(TERVIK_ENUM)
#undef TERVIK_ENUM
        Count
};

constexpr size_t kHostFunctionCount = static_cast<size_t>(HostFn::Count);
static_assert(kHostFunctionCount == 97, "the host offers 97 functions");

// Host names, indexed by HostFn.
extern const char* const kHostFunctionNames[kHostFunctionCount];
// "CExtAPI::<wrapper> error - function not found", indexed by HostFn.
extern const char* const kHostFunctionMissing[kHostFunctionCount];
