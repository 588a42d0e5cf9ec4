// Says what is wrong with a file that Quarn could not load as a plug-in,
// before the loader gives its own, vaguer, answer.
#pragma once

#include <string>

namespace quarnhost {

bool CheckModuleFile(const std::string& path, std::string& error);

} // namespace quarnhost
