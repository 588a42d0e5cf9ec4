// The project's contents as the stand-in host keeps them.
#pragma once

#include "hostapi/HostTypes.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace standin {

constexpr std::uint32_t kHeightfieldType = 1;
constexpr std::uint32_t kTextureType = 2;
constexpr std::uint32_t kInitialisedFlag = 1;

struct Map {
    std::string name; // the project's name for it: "HF", "TX"
    std::uint32_t mapType = 0;
    std::set<std::uint32_t> flags;
    int width = 0;
    int height = 0;
    std::vector<float> heights;       // heightfield: width * height altitudes
    std::vector<std::uint8_t> colour; // texture map: width * height RGB triples
};

struct Variable {
    HostTypeID type = 0;
    std::string name; // empty for temporaries
    bool temporary = false;
    std::vector<std::uint8_t> value;
    std::string text;
};

} // namespace standin
