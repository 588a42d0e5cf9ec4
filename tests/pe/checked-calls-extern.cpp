// A function pointer defined in another file: clang reaches it through a
// pointer to it in .rdata (a .refptr cell), g++ directly.
using Hook = int (*)(int);
extern Hook hook;

extern "C" __declspec(dllexport) int callHook(int value) {
    return hook(value);
}

extern "C" int __stdcall DllMain(void*, unsigned long, void*) {
    return 1;
}
