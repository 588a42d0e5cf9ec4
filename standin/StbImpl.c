/* The single-header image libraries, built once, without our warning flags. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_PERLIN_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_PGM
#define STBI_ONLY_JPEG
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_perlin.h>
