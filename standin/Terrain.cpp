/*
 * Makes the height and colour data the host works on, from noise or from an image, and writes it
 * out as a bitmap. A map of heights comes from GeneratedHeightfield or LoadHeightfield; TextureFor
 * then derives a colour map of the same size from it. All grids are row by row, cell (x, y) at y *
 * width + x, and colours take three bytes per cell. Heights have no fixed range, so colouring and
 * grey output both scale by the lowest and highest value found.
 */
#include "standin/Terrain.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_perlin.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace standin {

namespace {

struct Band {
    float level; // normalised height where this colour is reached
    std::uint8_t r, g, b;
};

// Water, beach, grass, forest, rock, snow.
const Band kBands[] = {
    {0.00f, 20, 50, 120},   {0.30f, 40, 90, 170},   {0.34f, 210, 200, 140},
    {0.38f, 90, 150, 60},   {0.55f, 40, 100, 40},   {0.72f, 110, 100, 90},
    {0.86f, 150, 145, 140}, {0.93f, 245, 245, 250}, {1.00f, 255, 255, 255},
};

// The difference is taken as int, so it may be negative: Mix(200, 100, 0.25f) gives 175. With t
// between 0 and 1 the result lies between a and b and fits the byte.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

} // namespace

Map GeneratedHeightfield(int size, unsigned seed) {
    Map map;
    map.name = "HF";
    map.mapType = kHeightfieldType;
    map.flags = {kInitialisedFlag};
    map.width = map.height = size;
    map.heights.resize(static_cast<std::size_t>(size) * size);
    // The seed picks a slice through the 3D noise. Only its remainder by 256 counts, so seeds 1
    // and 257 give the same land.
    const float z = static_cast<float>(seed % 256) * 0.37f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The map spans four noise units whatever its size, so a larger size samples the same
            // land more finely instead of adding more of it.
            const float fx = 4.0f * x / size, fy = 4.0f * y / size;
            // Ridged bias makes mountains, the plain fBm gives rolling land.
            const float fbm = stb_perlin_fbm_noise3(fx, fy, z, 2.0f, 0.5f, 6);
            const float ridge =
                stb_perlin_ridge_noise3(fx * 0.5f, fy * 0.5f, z, 2.0f, 0.5f, 1.0f, 4);
            map.heights[static_cast<std::size_t>(y) * size + x] = 600.0f * fbm + 900.0f * ridge;
        }
    return map;
}

// Expects heights to hold width * height values. With no heights the result keeps the dimensions
// and has no colour, because the minimum and maximum of an empty range can't be dereferenced.
Map TextureFor(const Map& heightfield) {
    Map map;
    map.name = "TX";
    map.mapType = kTextureType;
    map.flags = {kInitialisedFlag};
    map.width = heightfield.width;
    map.height = heightfield.height;
    map.colour.resize(heightfield.heights.size() * 3);
    if (heightfield.heights.empty())
        return map;
    const auto [lo, hi] =
        std::minmax_element(heightfield.heights.begin(), heightfield.heights.end());
    // On flat land the difference is zero; the floor avoids dividing by it, and t becomes 0
    // everywhere, which gives the lowest colour.
    const float range = std::max(*hi - *lo, 1e-6f);
    const int w = heightfield.width, h = heightfield.height;
    // Coordinates past an edge use the nearest edge cell, so the slope below can be taken at the
    // border as well.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return heightfield.heights[static_cast<std::size_t>(y) * w + x];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = (at(x, y) - *lo) / range;
            std::size_t band = 0;
            // Finds the band whose level is at or below t, stopping one short of the last entry so
            // that band + 1 exists. For t = 0.5 it stops at level 0.38, and f is 0.12 / 0.17,
            // about 0.71 of the way to the next colour.
            while (band + 2 < std::size(kBands) && kBands[band + 1].level <= t)
                ++band;
            const Band& a = kBands[band];
            const Band& b = kBands[band + 1];
            const float f = std::clamp((t - a.level) / (b.level - a.level), 0.0f, 1.0f);
            // Light from the north-west, so the relief reads on the flat picture.
            const float slope = (at(x + 1, y + 1) - at(x - 1, y - 1)) / range * 8.0f;
            const float light = t < 0.30f ? 1.0f : std::clamp(1.0f - slope, 0.55f, 1.25f);
            std::uint8_t* px = &map.colour[(static_cast<std::size_t>(y) * w + x) * 3];
            // Light can reach 1.25, so a channel of 245 would come to about 306; it is capped
            // before the cast because the byte can't hold it.
            px[0] = static_cast<std::uint8_t>(std::min(255.0f, Mix(a.r, b.r, f) * light));
            px[1] = static_cast<std::uint8_t>(std::min(255.0f, Mix(a.g, b.g, f) * light));
            px[2] = static_cast<std::uint8_t>(std::min(255.0f, Mix(a.b, b.b, f) * light));
        }
    return map;
}

bool LoadHeightfield(const std::vector<std::uint8_t>& image, Map& out, std::string& error) {
    // stb takes the length as an int.
    if (image.size() > INT_MAX) {
        error = "too large for an image";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The final 1 asks stb for a single grey channel whatever the file holds, so the buffer has w
    // * h bytes.
    stbi_uc* pixels =
        stbi_load_from_memory(image.data(), static_cast<int>(image.size()), &w, &h, &channels, 1);
    if (!pixels) {
        error = std::string("not an image (") + stbi_failure_reason() + ")";
        return false;
    }
    // Replaced only after the image has decoded, so a failed load leaves the caller's map as it
    // was.
    out = Map();
    out.name = "HF";
    out.mapType = kHeightfieldType;
    out.flags = {kInitialisedFlag};
    out.width = w;
    out.height = h;
    out.heights.assign(pixels, pixels + static_cast<std::size_t>(w) * h);
    for (float& v : out.heights)
        v *= 10.0f; // grey levels as metres, roughly
    stbi_image_free(pixels);
    return true;
}

// The data decides the format: exactly three colour bytes per cell means RGB, otherwise one height
// per cell means grey. An empty map, or one whose buffers match neither size, returns false and
// writes nothing.
bool WriteBitmap(const Map& map, const std::string& path) {
    const std::size_t count = static_cast<std::size_t>(map.width) * map.height;
    if (count == 0)
        return false;
    if (map.colour.size() == count * 3)
        return stbi_write_bmp(path.c_str(), map.width, map.height, 3, map.colour.data()) != 0;
    if (map.heights.size() != count)
        return false;
    const auto [lo, hi] = std::minmax_element(map.heights.begin(), map.heights.end());
    const float range = std::max(*hi - *lo, 1e-6f);
    std::vector<std::uint8_t> grey(count);
    // The lowest height becomes 0 and the highest 255; halfway gives 127.5, which rounds to 128.
    // Flat land comes out as 0 throughout.
    for (std::size_t i = 0; i < count; ++i)
        grey[i] = static_cast<std::uint8_t>(std::lround((map.heights[i] - *lo) / range * 255.0f));
    return stbi_write_bmp(path.c_str(), map.width, map.height, 1, grey.data()) != 0;
}

} // namespace standin
