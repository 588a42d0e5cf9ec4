// A DLL built the way that fails on users' machines: decorated exports, the
// shared C++ run-time, a link timestamp. The boundary check must name each.
#include <string>

extern "C" __declspec(dllexport) bool __stdcall ExtAbout(unsigned, unsigned) {
    return !std::string("About").empty();
}

extern "C" __declspec(dllexport) const char* __stdcall ExtGetApiVersion() {
    static const std::string version = "1.6";
    return version.c_str();
}
