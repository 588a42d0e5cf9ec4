// The host functions the plug-in binds, in the host's fixed order. The order is
// the binding order and the slot order; only ever append.
#pragma once

#include "hostapi/HostTypes.h"

#include <stddef.h>

// X(host name, wrapper identifier, signature). The signature is the one
// declaration of the function's shape, the ID handle first; the plug-in's
// wrappers call through it and the stand-in host is checked against it. A
// function the plug-in binds but never calls has the generic HostUncalled.
#define TERVIK_HOST_FUNCTIONS(X)                                                                   \
    X("app.ReportError", app_ReportError, HostBool(HostHandle id, const char* message))            \
    X("var.Create", var_Create, HostHandle(HostHandle id, HostTypeID type, const char* name))      \
    X("var.CreateTemp", var_CreateTemp, HostHandle(HostHandle id, HostTypeID type))                \
    X("var.Delete", var_Delete, HostBool(HostHandle id, HostHandle var))                           \
    X("var.Rename", var_Rename, HostUncalled)                                                      \
    X("var.GetVar", var_GetVar, HostUncalled)                                                      \
    X("var.GetName", var_GetName, HostUncalled)                                                    \
    X("var.GetTypeID", var_GetTypeID, HostUncalled)                                                \
    X("var.IsType", var_IsType, HostUncalled)                                                      \
    X("var.GetValue", var_GetValue, HostUncalled)                                                  \
    X("var.SetValue", var_SetValue, HostUncalled)                                                  \
    X("var.GetValueEx", var_GetValueEx, HostUncalled)                                              \
    X("var.SetValueEx", var_SetValueEx,                                                            \
      HostBool(HostHandle id, HostHandle var, HostTypeID type, const void* value))                 \
    X("var.CopyValue", var_CopyValue, HostUncalled)                                                \
    X("var.SetVarRef", var_SetVarRef, HostUncalled)                                                \
    X("var.EditUI", var_EditUI, HostUncalled)                                                      \
    X("type.GetTypeID", type_GetTypeID, HostUncalled)                                              \
    X("type.GetTypeName", type_GetTypeName, HostUncalled)                                          \
    X("str.GetText", str_GetText, const char*(HostHandle id, HostHandle str))                      \
    X("str.SetText", str_SetText, HostUncalled)                                                    \
    X("list.nItems", list_nItems, HostUncalled)                                                    \
    X("list.CreateItem", list_CreateItem, HostUncalled)                                            \
    X("list.GetItemI", list_GetItemI, HostUncalled)                                                \
    X("list.GetItemA", list_GetItemA, HostUncalled)                                                \
    X("list.DelItemI", list_DelItemI, HostUncalled)                                                \
    X("list.DelItemA", list_DelItemA, HostUncalled)                                                \
    X("list.DelAll", list_DelAll, HostUncalled)                                                    \
    X("map.Init", map_Init, HostUncalled)                                                          \
    X("map.Free", map_Free, HostUncalled)                                                          \
    X("map.GetMapType", map_GetMapType, HostMapType(HostHandle id, HostHandle map))                \
    X("map.GetPixelSize", map_GetPixelSize, HostUncalled)                                          \
    X("map.GetWrapFlag", map_GetWrapFlag, HostUncalled)                                            \
    X("map.GetWidth", map_GetWidth, HostUncalled)                                                  \
    X("map.GetHeight", map_GetHeight, HostUncalled)                                                \
    X("map.GetPixel", map_GetPixel, HostUncalled)                                                  \
    X("map.SetPixel", map_SetPixel, HostUncalled)                                                  \
    X("map.GetMinMaxAlt", map_GetMinMaxAlt, HostUncalled)                                          \
    X("map.GetHorizScale", map_GetHorizScale, HostUncalled)                                        \
    X("map.GetMosaicFlag", map_GetMosaicFlag, HostUncalled)                                        \
    X("map.GetMosaicTileSize", map_GetMosaicTileSize, HostUncalled)                                \
    X("map.GetMosaicTilesX", map_GetMosaicTilesX, HostUncalled)                                    \
    X("map.GetMosaicTilesY", map_GetMosaicTilesY, HostUncalled)                                    \
    X("map.GetFlag", map_GetFlag, HostBool(HostHandle id, HostHandle map, HostMapFlag flag))       \
    X("map.SetFlag", map_SetFlag, HostUncalled)                                                    \
    X("map.GetSettingsList", map_GetSettingsList, HostUncalled)                                    \
    X("map.SaveFile", map_SaveFile,                                                                \
      HostBool(HostHandle id, HostHandle map, const char* fileName, HostHandle format,             \
               uint32_t first, uint32_t second))                                                   \
    X("map.LoadFile", map_LoadFile, HostUncalled)                                                  \
    X("map.GetNameInProject", map_GetNameInProject,                                                \
      HostBool(HostHandle id, HostHandle map, HostHandle str))                                     \
    X("tile.GetMinMaxAlt", tile_GetMinMaxAlt, HostUncalled)                                        \
    X("tile.GetPixel", tile_GetPixel, HostUncalled)                                                \
    X("tile.SetPixel", tile_SetPixel, HostUncalled)                                                \
    X("tile.GetTileCoords", tile_GetTileCoords, HostUncalled)                                      \
    X("format.Create", format_Create, HostUncalled)                                                \
    X("format.CreateGeneric", format_CreateGeneric, HostUncalled)                                  \
    X("format.SetFlags", format_SetFlags, HostUncalled)                                            \
    X("format.SetInfoStr", format_SetInfoStr, HostUncalled)                                        \
    X("format.GetExt", format_GetExt, HostUncalled)                                                \
    X("format.GetOptionList", format_GetOptionList, HostUncalled)                                  \
    X("format.GetOptionValue", format_GetOptionValue, HostUncalled)                                \
    X("format.SetOptionValue", format_SetOptionValue, HostUncalled)                                \
    X("format.GetFormatByExt", format_GetFormatByExt,                                              \
      HostHandle(HostHandle id, const char* mapName, HostMapType mapType, const char* ext))        \
    X("format.GetFormatList", format_GetFormatList, HostUncalled)                                  \
    X("format.IsMosaic", format_IsMosaic, HostUncalled)                                            \
    X("format.IsNative", format_IsNative, HostUncalled)                                            \
    X("progbox.ShowWnd", progbox_ShowWnd, HostUncalled)                                            \
    X("progbox.HideWnd", progbox_HideWnd, HostUncalled)                                            \
    X("progbox.SetTitle", progbox_SetTitle, HostUncalled)                                          \
    X("progbox.SetProgress", progbox_SetProgress, HostUncalled)                                    \
    X("combosel.SetOptions", combosel_SetOptions, HostUncalled)                                    \
    X("combosel.GetOptions", combosel_GetOptions, HostUncalled)                                    \
    X("combosel.SetCurSel", combosel_SetCurSel, HostUncalled)                                      \
    X("combosel.GetCurSel", combosel_GetCurSel, HostUncalled)                                      \
    X("buffer.Init", buffer_Init, HostUncalled)                                                    \
    X("buffer.Free", buffer_Free, HostUncalled)                                                    \
    X("buffer.nItems", buffer_nItems, HostUncalled)                                                \
    X("buffer.MemSize", buffer_MemSize, HostUncalled)                                              \
    X("buffer.ItemSize", buffer_ItemSize, HostUncalled)                                            \
    X("buffer.GetPtr", buffer_GetPtr, HostUncalled)                                                \
    X("buffer.GetValue", buffer_GetValue, HostUncalled)                                            \
    X("buffer.SetValue", buffer_SetValue, HostUncalled)                                            \
    X("project.GetHeightfieldRange", project_GetHeightfieldRange, HostUncalled)                    \
    X("project.GetMap", project_GetMap, HostHandle(HostHandle id, const char* name))               \
    X("view.ShowMap", view_ShowMap, HostUncalled)                                                  \
    X("calc.AM.GetPixelColour", calc_AM_GetPixelColour, HostUncalled)                              \
    X("calc.AM.GetIDfromColour", calc_AM_GetIDfromColour, HostUncalled)                            \
    X("file.GetExt", file_GetExt, HostUncalled)                                                    \
    X("file.GetFilenameNoExt", file_GetFilenameNoExt,                                              \
      HostBool(HostHandle id, HostHandle str, const char* path))                                   \
    X("file.GetDir", file_GetDir, HostUncalled)                                                    \
    X("file.GetFilenameNoDir", file_GetFilenameNoDir, HostUncalled)                                \
    X("file.FileExists", file_FileExists, HostUncalled)                                            \
    X("kivfunc.LoadFunc", kivfunc_LoadFunc,                                                        \
      uint32_t(HostHandle id, const char* function, HostTypeID resultType, uint32_t value))        \
    X("kivfunc.LoadFuncEx", kivfunc_LoadFuncEx, HostUncalled)                                      \
    X("kivfunc.GetFunc", kivfunc_GetFunc, HostUncalled)                                            \
    X("kivfunc.GetReturnTypeID", kivfunc_GetReturnTypeID, HostUncalled)                            \
    X("kivfunc.GetArgListPrototype", kivfunc_GetArgListPrototype, HostUncalled)                    \
    X("kivfunc.Execute", kivfunc_Execute, HostUncalled)                                            \
    X("menu.InsertItem", menu_InsertItem,                                                          \
      HostBool(HostHandle id, const char* function, const char* caption))

// Each value is the slot of its function: CExtAPI::Call indexes m_fn with it, and
// kHostFunctionNames holds the host's name at the same index. The values come from the row order
// alone: app_ReportError is 0, var_Create is 1, var_CreateTemp is 2, and so on up to
// menu_InsertItem at 96. InitAPI binds in rising slot order, so app_ReportError has to stay the
// first row: on the first binding, a failed lookup ahead of it would find no reporter in slot 0
// and end in a message box instead of the host's own report.
enum class HostFn : unsigned {
// Keeps the identifier of a row and drops the name and the signature. The commas between a
// signature's parameters stand inside parentheses, so the preprocessor does not split on them:
// map_SaveFile, with six parameters, is still three macro arguments. An identifier used by two
// rows fails to compile here, as an enumerator defined twice.
#define TERVIK_ENUM(name, ident, signature) ident,
    TERVIK_HOST_FUNCTIONS(TERVIK_ENUM)
#undef TERVIK_ENUM
        Count
};

// Count follows the last row, so its value is the number of rows: the last slot is 96 and Count is
// 97. This one number sizes m_fn and the name table and bounds the loop in InitAPI, so an appended
// row enlarges all of them together. The cast is needed because a scoped enum does not turn into
// an integer by itself.
constexpr size_t kHostFunctionCount = static_cast<size_t>(HostFn::Count);
// A row dropped or added by mistake stops the build here, and a row appended on purpose needs this
// number raised with it, to 98 for the next one. Only the count is compared: two swapped rows or a
// misspelt host name still compile, and a wrong name shows up no earlier than the lookup in
// InitAPI.
static_assert(kHostFunctionCount == 97, "the host offers 97 functions");

// A host function's pointer type: its signature with the boundary's calling convention.
template <typename Signature> struct HostPointer;
// Takes a plain function type apart and puts it back together as a pointer with HOSTCALL in it, so
// the rows need not repeat the convention. The row of var_Delete, HostBool(HostHandle id,
// HostHandle var), gives R as HostBool and Args as two HostHandle, hence
// HostBool(HOSTCALL*)(HostHandle, HostHandle); parameter names are no part of the type. The
// convention has to be in the pointer type because the compiler builds the call from that type
// alone: m_fn holds bare void pointers, and a mismatch with the function behind one could
// unbalance the stack. The primary template has no body, so a signature that is not a function
// type does not compile.
template <typename R, typename... Args> struct HostPointer<R(Args...)> {
    using type = R(HOSTCALL*)(Args...);
};

// Declared without a body, so that a value with no row, HostFn::Count for one, fails to compile in
// HostFnPtr instead of yielding some pointer type that a call could go through.
template <HostFn F> struct HostSignature;
// Ties a row's identifier to its pointer type. The row of str_GetText becomes
// HostSignature<HostFn::str_GetText> with the type const char*(HOSTCALL*)(HostHandle, HostHandle).
// Naming HostPointer's type here makes the compiler work it out for every row, so a malformed
// signature is refused even where no wrapper uses it.
#define TERVIK_SIGNATURE(name, ident, signature)                                                   \
    template <> struct HostSignature<HostFn::ident> {                                              \
        using type = HostPointer<signature>::type;                                                 \
    };
// These specialisations have to be seen before the first use of HostFnPtr with a given function,
// which is why they stand in the header and not beside the name table. They are types only and add
// neither code nor data. CExtAPI::Call casts the slot to the type found here, so a wrapper that
// passes the wrong number of arguments, or one that does not convert, fails to compile. A row with
// HostUncalled gets a pointer type too, but a generic one: before a wrapper calls such a function,
// the row needs its real signature.
TERVIK_HOST_FUNCTIONS(TERVIK_SIGNATURE)
#undef TERVIK_SIGNATURE

// The declared pointer type of host function F.
template <HostFn F> using HostFnPtr = typename HostSignature<F>::type;

// Host names, indexed by HostFn.
extern const char* const kHostFunctionNames[kHostFunctionCount];

// What the wrapper of F reports when the host lacks F, put together at compile
// time: only the wrappers' own messages end up in the DLL.
template <HostFn F> struct HostMissing;
// The # turns the identifier into a string literal, and the compiler joins it to its neighbours:
// for map_SaveFile the message reads "CExtAPI::map_SaveFile error - function not found". It names
// the wrapper, with an underscore, and not the host's "map.SaveFile", so renaming an identifier in
// the list also changes the text the user sees. Joining literals this way needs no formatting and
// no memory at run time, so the report cannot fail for lack of either.
#define TERVIK_MISSING(name, ident, signature)                                                     \
    template <> struct HostMissing<HostFn::ident> {                                                \
        static constexpr const char message[] = "CExtAPI::" #ident " error - function not found";  \
    };
// Every row gets a message, including those no wrapper calls, so a new wrapper needs nothing added
// here. CExtAPI::Call reads it when the slot is null, before it looks at the arguments, and then
// returns the wrapper's fallback. A missing function is thus reported once by the lookup in
// InitAPI, with a general text, and again on each call, with this one.
TERVIK_HOST_FUNCTIONS(TERVIK_MISSING)
#undef TERVIK_MISSING
