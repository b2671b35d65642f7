#pragma once
// Grey levels computed from a 24-bit picture or from raw pixel bytes.

#include <string>

#include "barcode/Model/BaseLuminanceSource.h"
#include "barcode/Model/Bitmap.h"

namespace barcode {

enum class TBitmapFormat { Unknown, Gray8, RGB24, RGB32, ARGB32, BGR24, BGR32, BGRA32, RGB565, RGBA32 };

std::string toString(TBitmapFormat format);

class TRGBLuminanceSource : public TBaseLuminanceSource {
public:
    TRGBLuminanceSource(int width, int height) : TBaseLuminanceSource(width, height) {}
    TRGBLuminanceSource(const std::vector<uint8_t>& rgbRawBytes, int width, int height,
                        TBitmapFormat bitmapFormat = TBitmapFormat::RGB24);
    // Takes ownership of an array of exactly width * height grey levels.
    static std::shared_ptr<TRGBLuminanceSource> fromLuminances(std::vector<uint8_t> luminanceArray, int width,
                                                               int height);
    // Grey level (3482 R + 11721 G + 1181 B) >> 14 of every pixel of the bitmap.
    static std::shared_ptr<TRGBLuminanceSource> createFromBitmap(const TBitmap& sourceBitmap, int width, int height);

    std::shared_ptr<TLuminanceSource> createFromLuminances(std::vector<uint8_t> luminanceArray, int width,
                                                           int height) override;
    TBitmapFormat bitmapFormat() const;
};

} // namespace barcode
