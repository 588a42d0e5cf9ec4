// Long test texts built from a piece, for rows at an exact length.
#pragma once

#include <string>

inline std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}
