// The grey levels along a scan line: the work picture (shrunk when the picture is large), lines
// clipped to it, and bilinear samples along them.

#include "barcode/LineScan/LineSampling.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace barcode::linescan {

namespace {

// A picture side up to which lines are sampled from the picture itself; larger pictures are first
// shrunk by a whole factor (box average), which keeps bars of photos readable and the cost bounded.
constexpr int WORK_SIDE = 1400;
// Lines shorter than this cannot hold the smallest symbol.
constexpr int MIN_LINE_LENGTH = 40;

} // namespace

TWorkPicture workPicture(const TGreyPicture& picture, bool fullSize) {
    TWorkPicture work;
    const int side = std::max(picture.width, picture.height);
    work.factor = side > WORK_SIDE && !fullSize ? (side + WORK_SIDE - 1) / WORK_SIDE : 1;
    if (work.factor == 1) {
        work.pixels = picture.pixels();
        work.width = picture.width;
        work.height = picture.height;
        return work;
    }
    const int f = work.factor;
    work.width = picture.width / f;
    work.height = picture.height / f;
    work.shrunk.resize(static_cast<size_t>(work.width) * static_cast<size_t>(work.height));
    const uint8_t* in = picture.pixels();
    // Each band of f rows is summed column by column first, then f columns at a time.
    const size_t used = static_cast<size_t>(work.width) * static_cast<size_t>(f);
    std::vector<uint32_t> columns(used);
    for (int y = 0; y < work.height; ++y) {
        std::fill(columns.begin(), columns.end(), 0u);
        for (int dy = 0; dy < f; ++dy) {
            const uint8_t* row = in + static_cast<size_t>(y * f + dy) * static_cast<size_t>(picture.width);
            for (size_t x = 0; x < used; ++x) columns[x] += row[x];
        }
        const uint32_t area = static_cast<uint32_t>(f * f);
        uint8_t* out = work.shrunk.data() + static_cast<size_t>(y) * static_cast<size_t>(work.width);
        for (size_t x = 0; x < static_cast<size_t>(work.width); ++x) {
            uint32_t sum = 0;
            for (size_t dx = 0; dx < static_cast<size_t>(f); ++dx) sum += columns[x * static_cast<size_t>(f) + dx];
            out[x] = static_cast<uint8_t>(sum / area);
        }
    }
    work.pixels = work.shrunk.data();
    return work;
}

std::optional<TLine> clipLine(float cosA, float sinA, float offset, int width, int height) {
    const float bx = -sinA * offset, by = cosA * offset;
    float lo = -1e9f, hi = 1e9f;
    const auto clip = [&](float base, float dir, float size) {
        if (std::fabs(dir) < 1e-6f) {
            if (base < 0 || base > size - 1) hi = lo - 1;
            return;
        }
        float a = (0 - base) / dir, b = (size - 1 - base) / dir;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    clip(bx, cosA, static_cast<float>(width));
    clip(by, sinA, static_cast<float>(height));
    if (!(hi - lo >= MIN_LINE_LENGTH)) return std::nullopt;
    TLine line;
    line.x0 = bx + lo * cosA;
    line.y0 = by + lo * sinA;
    line.dx = cosA;
    line.dy = sinA;
    line.length = static_cast<int>(hi - lo) + 1;
    return line;
}

void sampleLine(const TWorkPicture& work, const TLine& line, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(line.length));
    constexpr float ONE = 65536.0f;
    const int64_t maxX = static_cast<int64_t>(work.width - 1) << 16, maxY = static_cast<int64_t>(work.height - 1) << 16;
    int64_t x = std::clamp(static_cast<int64_t>(line.x0 * ONE), int64_t{0}, maxX);
    int64_t y = std::clamp(static_cast<int64_t>(line.y0 * ONE), int64_t{0}, maxY);
    const int64_t dx = static_cast<int64_t>(line.dx * ONE), dy = static_cast<int64_t>(line.dy * ONE);
    // Read into locals once: the samples are stored through a byte pointer, which may alias anything.
    const size_t stride = static_cast<size_t>(work.width);
    const int width = work.width, height = work.height;
    const uint8_t* const pixels = work.pixels;
    const auto sample = [=](int64_t cx, int64_t cy) {
        const int ix = static_cast<int>(cx >> 16), iy = static_cast<int>(cy >> 16);
        const uint32_t fx = static_cast<uint32_t>(cx & 0xffff) >> 8, fy = static_cast<uint32_t>(cy & 0xffff) >> 8;
        const uint8_t* p = pixels + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix);
        const size_t right = ix + 1 < width ? 1 : 0;
        const size_t down = iy + 1 < height ? stride : 0;
        const uint32_t top = p[0] * (256 - fx) + p[right] * fx;
        const uint32_t bottom = p[down] * (256 - fx) + p[down + right] * fx;
        return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
    };
    const int length = line.length;
    const int64_t last = length - 1;
    const int64_t endX = x + last * dx, endY = y + last * dy;
    uint8_t* o = out.data();
    if (endX >= 0 && endX <= maxX && endY >= 0 && endY <= maxY) {
        // Both ends inside: so is every step between them.
        for (int i = 0; i < length; ++i, x += dx, y += dy) o[i] = sample(x, y);
        return;
    }
    for (int i = 0; i < length; ++i, x += dx, y += dy)
        o[i] = sample(std::clamp(x, int64_t{0}, maxX), std::clamp(y, int64_t{0}, maxY));
}

} // namespace barcode::linescan
