// mingw's pseudo-relocation run-time patches auto-imported data at load, which
// costs VirtualProtect, VirtualQuery and its error printing. The link refuses
// auto-import (--disable-auto-import), so its list is always empty, and this
// empty run-time takes the place of the library's.
extern "C" void _pei386_runtime_relocator() {}
