#include "standin/win32/GuardCheck.h"

#include "standin/win32/Console.h"
#include "standin/win32/PeFile.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quarnhost {

namespace {

// The loader's notification, as documented for LdrRegisterDllNotification.
struct CountedText {
    USHORT length; // in bytes
    USHORT maximumLength;
    const WCHAR* buffer;
};
struct LoadedDll {
    ULONG flags;
    const CountedText* fullName;
    const CountedText* baseName;
    BYTE* base;
    ULONG size;
};
using Notified = void(CALLBACK*)(ULONG reason, const LoadedDll* dll, void* context);
using RegisterFn = LONG(NTAPI*)(ULONG flags, Notified callback, void* context, void** cookie);
constexpr ULONG kReasonLoaded = 1;

constexpr unsigned kFastFailGuardCheck = 10; // FAST_FAIL_GUARD_ICALL_CHECK_FAILURE

std::wstring g_name;
std::string g_error = "the loader sent no notification for the plug-in";
bool g_armed = false;
std::uintptr_t g_base = 0, g_end = 0;
const BYTE* g_table = nullptr;
DWORD g_count = 0, g_stride = 4;
std::vector<bool> g_passed; // by table entry: printed already
volatile LONG g_checks = 0, g_outside = 0;

// Copies the bytes because table entries need not be aligned: with a stride of 5 the second one
// starts at byte 5.
DWORD Read32(const BYTE* at) {
    DWORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Interrupt 0x29 is Windows' fast-fail request and takes its code in ECX. It ends the process
// without running exception handlers.
[[noreturn]] void FastFail(unsigned code) {
    asm volatile("int $0x29" : : "c"(code));
    __builtin_unreachable();
}

} // namespace

} // namespace quarnhost

// Called by the check below with every register saved: counts the check and
// judges the target.
extern "C" void QuarnHostCheckTarget(std::uintptr_t target) {
    using namespace quarnhost;
    InterlockedIncrement(&g_checks);
    if (target < g_base || target >= g_end) {
        InterlockedIncrement(&g_outside);
        return;
    }
    const DWORD rva = static_cast<DWORD>(target - g_base);
    for (DWORD i = 0; i < g_count; ++i)
        if (Read32(g_table + i * g_stride) == rva) {
            if (!g_passed[i]) {
                g_passed[i] = true;
                Print("cfg: passed " + FileNameOf(g_name) + "+" + Hex(rva));
            }
            return;
        }
    Print("cfg: refused " + FileNameOf(g_name) + "+" + Hex(rva));
    FastFail(kFastFailGuardCheck);
}

// The check as clang's x86 code calls it: the target in ECX, and every
// register and the flags as they were on return.
asm(R"(
    .text
    .p2align 4
quarnhost_guard_check:
    pushfl
    pushal
    movl %esp, %ebp
    andl $-16, %esp
    subl $12, %esp
    pushl %ecx
    call _QuarnHostCheckTarget
    movl %ebp, %esp
    popal
    popfl
    ret
)");
// Bound by name to the assembly above, so Arm can take its address. The stub rounds the stack down
// to 16 bytes, then takes 12 and pushes 4, which leaves it aligned at the call. EBP holds the old
// stack pointer meanwhile, and popal restores it with the other registers.
extern "C" void __fastcall QuarnHostGuardCheck(const void*) asm("quarnhost_guard_check");

namespace quarnhost {

namespace {

bool Arm(BYTE* base, ULONG size, std::string& error) {
    pe::Guard guard;
    if (!pe::ReadGuard(base, size, guard, error))
        return false;
    g_base = reinterpret_cast<std::uintptr_t>(base);
    g_end = g_base + size;
    g_table = guard.table;
    g_count = guard.count;
    g_stride = guard.stride;
    g_passed.assign(g_count, false);
    DWORD old = 0;
    if (!VirtualProtect(guard.checkPointer, sizeof *guard.checkPointer, PAGE_READWRITE, &old)) {
        error = "cannot make the check pointer writable: " + LastErrorText(GetLastError());
        return false;
    }
    *guard.checkPointer = reinterpret_cast<void*>(&QuarnHostGuardCheck);
    VirtualProtect(guard.checkPointer, sizeof *guard.checkPointer, old, &old);
    Print("cfg: " + FileNameOf(g_name) + "'s check pointer set to the host's, " +
          std::to_string(g_count) + " targets in its table");
    return true;
}

void CALLBACK OnNotified(ULONG reason, const LoadedDll* dll, void*) {
    // Unloads are ignored, and so are later loads once the guard is armed. After a failed Arm
    // another load of the same name tries again.
    if (reason != kReasonLoaded || g_armed || !dll->baseName)
        return;
    // The length is in bytes and is halved for characters, so "a.dll" arrives as 10 and gives 5.
    // The name is compared without regard to case.
    const std::wstring name(dll->baseName->buffer, dll->baseName->length / sizeof(WCHAR));
    if (lstrcmpiW(name.c_str(), g_name.c_str()) != 0)
        return;
    g_armed = Arm(dll->base, dll->size, g_error);
}

} // namespace

// Takes the bare file name, since it is compared with the loader's base name. True means only that
// the notification is registered; ask GuardArmed after loading whether the check is in place.
bool EnforceGuard(const std::wstring& fileName, std::string& error) {
    g_name = fileName;
    const auto reg = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrRegisterDllNotification")));
    void* cookie = nullptr;
    if (!reg || reg(0, OnNotified, nullptr, &cookie) != 0) {
        error = "the loader offers no DLL notification";
        return false;
    }
    return true;
}

// The error text is filled in either way and has meaning only when the result is false.
bool GuardArmed(std::string& error) {
    error = g_error;
    return g_armed;
}

GuardCounts GuardCounted() {
    GuardCounts counts;
    counts.checks = static_cast<unsigned>(g_checks);
    counts.outside = static_cast<unsigned>(g_outside);
    return counts;
}

} // namespace quarnhost
