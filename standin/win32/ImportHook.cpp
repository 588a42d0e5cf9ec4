#include "standin/win32/ImportHook.h"

#include "standin/win32/PeFile.h"

namespace standin {

bool WriteImportSlot(HMODULE module, std::uint32_t slotRva, void* value, void** original) {
    auto* slot = reinterpret_cast<void**>(reinterpret_cast<BYTE*>(module) + slotRva);
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old))
        return false;
    if (original)
        *original = *slot;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
    return true;
}

void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    pe::Image image;
    std::string error;
    if (!pe::ParseModule(module, image, error))
        return nullptr;
    for (const pe::Import& import : image.imports) {
        // Only slots the loader fills: a delay-bound one is rewritten at its first call.
        if (import.delayed || lstrcmpiA(import.dll.c_str(), dll) != 0)
            continue;
        for (const pe::ImportedFunction& imported : import.functions) {
            if (imported.name != function)
                continue;
            void* original = nullptr;
            return WriteImportSlot(module, imported.slotRva, replacement, &original) ? original
                                                                                     : nullptr;
        }
    }
    return nullptr;
}

} // namespace standin
