#include "standin/win32/ImportHook.h"

#include "standin/win32/PeFile.h"

namespace standin {

void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    pe::Image image;
    std::string error;
    if (!pe::ParseModule(module, image, error))
        return nullptr;
    for (const pe::Import& import : image.imports) {
        if (lstrcmpiA(import.dll.c_str(), dll) != 0)
            continue;
        for (const pe::ImportedFunction& imported : import.functions) {
            if (imported.name != function)
                continue;
            auto* slot =
                reinterpret_cast<void**>(reinterpret_cast<BYTE*>(module) + imported.slotRva);
            DWORD old = 0;
            if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old))
                return nullptr;
            // A delayed slot still points at the binding stub, which would write
            // the real address over the recorder at the first call.
            void* original = *slot;
            if (import.delayed) {
                HMODULE dllModule = GetModuleHandleA(import.dll.c_str());
                if (!dllModule)
                    dllModule = LoadLibraryA(import.dll.c_str());
                original = dllModule ? reinterpret_cast<void*>(GetProcAddress(dllModule, function))
                                     : nullptr;
                if (!original) {
                    VirtualProtect(slot, sizeof *slot, old, &old);
                    return nullptr;
                }
            }
            *slot = replacement;
            VirtualProtect(slot, sizeof *slot, old, &old);
            return original;
        }
    }
    return nullptr;
}

} // namespace standin
