// CTest hands over Unix paths; Wine maps the Unix root to drive Z:.
#pragma once

#include <string>

inline std::string WinePath(std::string path) {
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}
