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

} // extern "C"

// Where Control Flow Guard is not enforced, every target passes; a loader that
// enforces it writes its own check into the pointer. clang's x86 check must
// keep every register (ECX holds the target for the call after it), so it is a
// bare return that no compiler option can instrument; and the pointer is
// defined here, out of the compiler's sight, so that no optimisation folds its
// value into the calls and the loader's check is never called. Read-only, as
// lld makes .00cfg.
asm(R"(
    .text
    .p2align 4
tervik_accept_target:
    ret
    .section .00cfg,"dr"
    .globl ___guard_check_icall_fptr
    .p2align 2
___guard_check_icall_fptr:
    .long tervik_accept_target
    .text
)");

extern "C" void(__fastcall* const __guard_check_icall_fptr)(const void*);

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
