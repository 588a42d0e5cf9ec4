// What the built DLL's headers, export table and import table must be, as a
// list of differences so a failure names each one.
#pragma once

#include "standin/win32/PeFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pe {

std::vector<std::string> BoundaryDifferences(const Image& image, std::size_t fileSize);

} // namespace pe
