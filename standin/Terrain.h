// Terrain for the stand-in host's project, and its bitmap writer.
#pragma once

#include "standin/Map.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// A terrain to work on without set-up: fBm noise and a texture coloured from it.
Map GeneratedHeightfield(int size, unsigned seed);
Map TextureFor(const Map& heightfield);
// An image file's bytes (any format stb can read) as a heightfield from its
// luminance; the caller reads the file, by whichever form of its path it has.
bool LoadHeightfield(const std::vector<std::uint8_t>& image, Map& out, std::string& error);

// Writes the map as a Windows bitmap: the heightfield grey, scaled from its
// range; the texture as RGB.
bool WriteBitmap(const Map& map, const std::string& path);

} // namespace standin
