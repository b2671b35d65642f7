#pragma once
// The grey levels along a scan line: the work picture the lines are sampled from, straight lines
// clipped to it, and the samples along one of them.

#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/Thorough/Stages.h"

namespace barcode::linescan {

// The grey picture the lines are sampled from: the picture itself, or a box-averaged copy.
struct TWorkPicture {
    std::vector<uint8_t> shrunk;
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int factor = 1; // picture pixels per work pixel on each side
};

// The picture itself when it is small or `fullSize` is asked for; otherwise a copy shrunk by a
// whole factor.
TWorkPicture workPicture(const TGreyPicture& picture, bool fullSize);

// A straight line through the work picture: from (x0, y0), one pixel per sample along (dx, dy).
struct TLine {
    float x0 = 0, y0 = 0, dx = 1, dy = 0;
    int length = 0;
};

// The line at `offset` along the normal of direction `angle`, clipped to the picture.
std::optional<TLine> clipLine(float cosA, float sinA, float offset, int width, int height);

// Bilinear samples of the grey levels along a line, in 16.16 fixed point (the line lies inside the
// picture, so every step stays within it).
void sampleLine(const TWorkPicture& work, const TLine& line, std::vector<uint8_t>& out);

} // namespace barcode::linescan
