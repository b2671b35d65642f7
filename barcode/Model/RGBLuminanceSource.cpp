/*
 * Turns raw pixel bytes and 24-bit bitmaps into one grey byte per pixel. Raw bytes go through the
 * constructor, which takes the stride and channel order from the format and blends alpha over
 * white where the format has it. Bitmaps go through createFromBitmap, which applies its own
 * weights, and finished grey levels are adopted by fromLuminances.
 */
#include "barcode/Model/RGBLuminanceSource.h"

#include "barcode/Common/Exceptions.h"
#include "barcode/Model/GreyImage.h"

namespace barcode {

std::string toString(TBitmapFormat format) {
    switch (format) {
    case TBitmapFormat::Unknown: return "Unknown";
    case TBitmapFormat::Gray8: return "Gray8";
    case TBitmapFormat::RGB24: return "RGB24";
    case TBitmapFormat::RGB32: return "RGB32";
    case TBitmapFormat::ARGB32: return "ARGB32";
    case TBitmapFormat::BGR24: return "BGR24";
    case TBitmapFormat::BGR32: return "BGR32";
    case TBitmapFormat::BGRA32: return "BGRA32";
    case TBitmapFormat::RGB565: return "RGB565";
    case TBitmapFormat::RGBA32: return "RGBA32";
    }
    // Reached only by a value outside the enumeration, which is shown as its number.
    return std::to_string(static_cast<int>(format));
}

namespace {

// Guesses the format from the whole number of bytes per pixel: 310 bytes for 10 x 10 pixels give 3
// and so RGB24. Size alone cannot reveal channel order or alpha, so BGR and alpha layouts have to
// be named by the caller. A width or height of zero or less selects case 0 and throws.
TBitmapFormat determineFormat(size_t byteCount, int width, int height) {
    const size_t pixels = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    switch (pixels == 0 ? 0 : byteCount / pixels) {
    case 1: return TBitmapFormat::Gray8;
    case 2: return TBitmapFormat::RGB565;
    case 3: return TBitmapFormat::RGB24;
    case 4: return TBitmapFormat::RGB32;
    default: throw EArgumentError("The bitmap format could not be determined. Please specify the correct value.");
    }
}

// Two grey formulas on purpose: raw byte buffers (camera frames, other programs' pixels) weigh
// red, green and blue as television luma does (0.299, 0.587, 0.114), while createFromBitmap keeps
// the weights of the pictures this library has always been pinned to (0.2125, 0.7154, 0.0721):
// every read from a loaded picture, and so readbarcode's output, depends on those grey levels.
uint8_t luminance(unsigned r, unsigned g, unsigned b) {
    // The weights add up to 65536, so white stays 255 after the shift and the sum cannot exceed a
    // byte. Pure red gives 19562 * 255 >> 16 = 76.
    return static_cast<uint8_t>((19562u * r + 38550u * g + 7424u * b) >> 16);
}

// A grey level blended over white by its alpha.
uint8_t blend(uint8_t l, unsigned a) { return static_cast<uint8_t>(((a * l) >> 8) + ((65025u - 255u * a) >> 8)); }

// Stretches a 5-bit channel to the full byte range with rounding: 0 stays 0, 16 becomes 8455 >> 6
// = 132 and 31 becomes 16360 >> 6 = 255.
unsigned widen5(unsigned v) { return (v * 527u + 23u) >> 6; }

} // namespace

TRGBLuminanceSource::TRGBLuminanceSource(const std::vector<uint8_t>& raw, int width, int height,
                                         TBitmapFormat bitmapFormat)
    : TBaseLuminanceSource(width, height) {
    // Must come before the switch, whose default branch rejects Unknown.
    if (bitmapFormat == TBitmapFormat::Unknown) bitmapFormat = determineFormat(raw.size(), width, height);
    size_t stride = 0;
    switch (bitmapFormat) {
    case TBitmapFormat::Gray8: stride = 1; break;
    case TBitmapFormat::RGB565: stride = 2; break;
    case TBitmapFormat::RGB24:
    case TBitmapFormat::BGR24: stride = 3; break;
    case TBitmapFormat::RGB32:
    case TBitmapFormat::BGR32:
    case TBitmapFormat::BGRA32:
    case TBitmapFormat::RGBA32:
    case TBitmapFormat::ARGB32: stride = 4; break;
    default: throw EArgumentError("The bitmap format isn't supported." + barcode::toString(bitmapFormat));
    }
    // The shorter of picture and buffer sets the limit, and an incomplete last pixel is ignored:
    // 10 bytes of RGB24 yield 3 pixels.
    const size_t count = std::min(FLuminances.size(), raw.size() / stride);
    for (size_t j = 0; j < count; ++j) {
        const uint8_t* p = raw.data() + j * stride;
        uint8_t& out = FLuminances[j];
        switch (bitmapFormat) {
        case TBitmapFormat::Gray8: out = p[0]; break;
        case TBitmapFormat::RGB24:
        // The fourth byte of RGB32 and BGR32 is stepped over by the stride and never read.
        case TBitmapFormat::RGB32: out = luminance(p[0], p[1], p[2]); break;
        case TBitmapFormat::BGR24:
        case TBitmapFormat::BGR32: out = luminance(p[2], p[1], p[0]); break;
        // Blending divides by 256, so the result never exceeds 254: alpha 0 gives 65025 >> 8 = 254
        // whatever the colour, and an opaque 200 becomes 51000 >> 8 = 199.
        case TBitmapFormat::BGRA32: out = blend(luminance(p[2], p[1], p[0]), p[3]); break;
        case TBitmapFormat::RGBA32: out = blend(luminance(p[0], p[1], p[2]), p[3]); break;
        case TBitmapFormat::ARGB32: out = blend(luminance(p[1], p[2], p[3]), p[0]); break;
        case TBitmapFormat::RGB565: {
            const unsigned lo = p[0], hi = p[1];
            const unsigned blue = lo & 31u, green = ((lo & 224u) >> 5) | ((hi & 3u) << 3), red = (hi >> 2) & 31u;
            out = luminance(widen5(red), widen5(green), widen5(blue));
            break;
        }
        default: break;
        }
    }
}

std::shared_ptr<TRGBLuminanceSource> TRGBLuminanceSource::fromLuminances(std::vector<uint8_t> luminanceArray, int width,
                                                                         int height) {
    // Starts as a 0 x 0 source and gets its size afterwards, so the caller's array can be moved in
    // without first allocating another of the same size.
    auto source = std::make_shared<TRGBLuminanceSource>(0, 0);
    source->FWidth = width;
    source->FHeight = height;
    // Keeps the array in step with the dimensions: a longer one is cut, a shorter one is padded
    // with 0, which is black, and a size of zero or less leaves it empty.
    luminanceArray.resize(width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0);
    source->FLuminances = std::move(luminanceArray);
    return source;
}

std::shared_ptr<TRGBLuminanceSource> TRGBLuminanceSource::createFromBitmap(const TBitmap& bitmap, int width,
                                                                           int height) {
    if (width == bitmap.width && height == bitmap.height && width > 0 && height > 0) {
        // The common case fills every byte, so the array is built without clearing it first.
        std::vector<uint8_t> grey;
        reserveGreyPixels(grey, static_cast<size_t>(width) * static_cast<size_t>(height));
        // Rows are appended in order, which makes the array row-major without computing any
        // offsets.
        for (int r = 0; r < height; ++r) appendGreyOfBgr(grey, bitmap.scanLine(r), static_cast<size_t>(width));
        return fromLuminances(std::move(grey), width, height);
    }
    // For differing sizes only the shared top-left area is converted: asking for 100 x 50 from an
    // 80 x 60 bitmap fills 80 columns in 50 rows.
    auto source = std::make_shared<TRGBLuminanceSource>(width, height);
    const int rows = std::min(height, bitmap.height), columns = std::min(width, bitmap.width);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* line = bitmap.scanLine(r);
        // Output rows are spaced by the requested width, not by the number of columns copied.
        uint8_t* out = source->FLuminances.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
        // Bitmap pixels are stored blue, green, red, hence the reversed indices.
        for (int i = 0; i < columns; ++i, line += 3) out[i] = greyLevel(line[2], line[1], line[0]);
    }
    return source;
}

std::shared_ptr<TLuminanceSource> TRGBLuminanceSource::createFromLuminances(std::vector<uint8_t> luminanceArray,
                                                                            int width, int height) {
    return fromLuminances(std::move(luminanceArray), width, height);
}

// Judged from the stored grey levels, not from the input they were made of. An array of one byte
// per pixel therefore reports Gray8 even if it was loaded from RGB, and the exception raised for
// an empty picture becomes Unknown.
TBitmapFormat TRGBLuminanceSource::bitmapFormat() const {
    try {
        return determineFormat(FLuminances.size(), FWidth, FHeight);
    } catch (const EArgumentError&) {
        return TBitmapFormat::Unknown;
    }
}

} // namespace barcode
