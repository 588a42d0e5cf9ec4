// Says what is wrong with a file that Quarn could not load as a plug-in,
// before the loader gives its own, vaguer, answer.
#pragma once

#include <string>

namespace quarnhost {

// The error names the path in UTF-8.
bool CheckModuleFile(const std::wstring& path, std::string& error);

} // namespace quarnhost
