// The project's contents as the stand-in host keeps them.
#pragma once

#include "hostapi/HostTypes.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace standin {

constexpr HostMapType kHeightfieldType{1};
constexpr HostMapType kTextureType{2};
constexpr HostMapFlag kInitialisedFlag{1};

struct Map {
    std::string name; // the project's name for it: "HF", "TX"
    HostMapType mapType{};
    std::set<HostMapFlag> flags;
    int width = 0;
    int height = 0;
    std::vector<float> heights;       // heightfield: width * height altitudes
    std::vector<std::uint8_t> colour; // texture map: width * height RGB triples
};

struct Variable {
    HostTypeID type{};
    std::string name; // empty for temporaries
    bool temporary = false;
    std::vector<std::uint8_t> value;
    std::string text;
};

} // namespace standin
