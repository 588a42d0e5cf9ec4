// The release DLL's load config, which no mingw-w64 run-time supplies: the
// loader seeds the stack guard through it, and Control Flow Guard finds its
// check pointer and lld's table of valid call targets there. The layout is
// IMAGE_LOAD_CONFIG_DIRECTORY32 up to the long-jump table, 0x78 bytes.
#include <windows.h>

#include <cstddef>
#include <cstdint>

extern "C" {

extern std::uintptr_t __stack_chk_guard;

// lld's symbols: the tables, and absolute symbols whose address is the count or
// the flags.
extern const char __guard_fids_table[], __guard_fids_count[], __guard_flags[];
extern const char __guard_iat_table[], __guard_iat_count[];
extern const char __guard_longjmp_table[], __guard_longjmp_count[];

// Where Control Flow Guard is not enforced, every target passes; a loader that
// enforces it writes its own check into the pointer.
static void __fastcall AcceptTarget(const void*) {}

} // extern "C"

extern "C" __attribute__((section(".00cfg"))) void(__fastcall* const __guard_check_icall_fptr)(
    const void*) = AcceptTarget;

namespace {

struct LoadConfig32 {
    DWORD size;
    DWORD upToEditList[14]; // from TimeDateStamp: process-wide settings, a DLL's are 0
    const void* securityCookie;
    const void* seHandlerTable; // none: the image is NO_SEH
    const void* seHandlerCount;
    const void* guardCFCheckFunctionPointer;
    const void* guardCFDispatchFunctionPointer; // x86 checks, it does not dispatch
    const void* guardCFFunctionTable;
    const void* guardCFFunctionCount;
    const void* guardFlags;
    BYTE codeIntegrity[12];
    const void* guardAddressTakenIatEntryTable;
    const void* guardAddressTakenIatEntryCount;
    const void* guardLongJumpTargetTable;
    const void* guardLongJumpTargetCount;
};
static_assert(sizeof(LoadConfig32) == 0x78 && offsetof(LoadConfig32, securityCookie) == 0x3C,
              "the layout Windows reads");

} // namespace

extern "C" __attribute__((used)) const LoadConfig32 _load_config_used = {
    sizeof(LoadConfig32),
    {},
    &__stack_chk_guard,
    nullptr,
    nullptr,
    &__guard_check_icall_fptr,
    nullptr,
    __guard_fids_table,
    __guard_fids_count,
    __guard_flags,
    {},
    __guard_iat_table,
    __guard_iat_count,
    __guard_longjmp_table,
    __guard_longjmp_count,
};
