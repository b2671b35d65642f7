// The picture decoder of the WebAssembly module: stb_image, for PNG, JPEG and BMP only, reading
// from memory. It keeps no state between calls.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 65535
#include <stb/stb_image.h>
