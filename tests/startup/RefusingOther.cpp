// An object of another file: its place among the others is the entry point's
// order of the constructor and destructor lists.
#include "tests/startup/Told.h"

#include <new>

namespace {

alignas(startup::Tracked) unsigned char g_other[sizeof(startup::Tracked)];
startup::Tracked& other = *new (g_other) startup::Tracked("in another file");

__attribute__((destructor)) void DestroyOther() {
    other.~Tracked();
}

} // namespace
