/*
 * Reads a loaded module's import tables, finds the slot the loader filled for one named function
 * of one DLL, puts another address in it and hands back the old one.
 */
#include "standin/win32/ImportHook.h"

#include "standin/win32/PeFile.h"

namespace standin {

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
            // Functions imported by ordinal are not in this list, so they end as not found.
            if (imported.name != function)
                continue;
            auto* slot =
                reinterpret_cast<void**>(reinterpret_cast<BYTE*>(module) + imported.slotRva);
            DWORD old = 0;
            // The page of an import slot may be read-only by now, so it is opened for this one
            // write and then given back its earlier protection.
            if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old))
                return nullptr;
            void* const original = *slot;
            *slot = replacement;
            VirtualProtect(slot, sizeof *slot, old, &old);
            return original;
        }
    }
    return nullptr;
}

} // namespace standin
