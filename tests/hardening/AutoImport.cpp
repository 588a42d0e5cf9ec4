// The floor plus a read of msvcrt's _daylight as plain data, declared without
// dllimport: only auto-import could link it, and Tervik's options refuse that.
// Read at load into a variable of external linkage, so nothing drops it.
extern "C" int _daylight;
extern "C" volatile int g_daylight;

volatile int g_daylight = _daylight;
