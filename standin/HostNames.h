// The names of the functions the host offers, in its own order. Kept apart
// from the plug-in's table on purpose: the tests compare the two.
#pragma once

#include <string>
#include <vector>

namespace standin {

const std::vector<std::string>& HostFunctionNames();

} // namespace standin
