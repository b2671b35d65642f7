#pragma once
// A picture as grey levels, the form every scan starts from: one byte per pixel, rows from
// the top packed without padding, 0 black and 255 white.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barcode {

// Largest picture accepted, by the loaders (checked on the header before any pixel storage is
// allocated) and by the public entry point alike.
inline constexpr int64_t MAX_PICTURE_SIDE = 65535;
inline constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 27;

struct TGreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height bytes
};

// The grey level of a colour pixel. Every path from colour to grey uses this one weighting, so a
// picture turned into grey row by row while it is decoded reads exactly as its 24-bit bitmap does.
constexpr uint8_t greyLevel(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>((3482u * red + 11721u * green + 1181u * blue) >> 14);
}

// A colour channel with coverage `alpha` laid over white.
constexpr uint8_t blendOverWhite(unsigned channel, unsigned alpha) {
    return static_cast<uint8_t>((channel * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// Makes room for `count` grey levels. A picture-sized buffer asks the system for large pages:
// filling it then takes a few page faults where small pages would take thousands, and on a
// 12-megapixel picture those faults cost more than the conversion itself.
void reserveGreyPixels(std::vector<uint8_t>& pixels, size_t count);

// Appends the grey levels of `count` pixels of three bytes each, in the order blue, green, red.
void appendGreyOfBgr(std::vector<uint8_t>& grey, const uint8_t* bgr, size_t count);

// Appends the grey levels of `count` pixels of four bytes each, in the order blue, green, red and
// one unused byte.
void appendGreyOfBgrx(std::vector<uint8_t>& grey, const uint8_t* bgrx, size_t count);

} // namespace barcode
