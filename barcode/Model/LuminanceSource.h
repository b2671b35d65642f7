#pragma once
// Grey-level view of a picture: width x height bytes, row after row from the top, 0 black, 255 white.
// Sources are shared: an inverted view keeps the source it inverts alive.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace barcode {

class TLuminanceSource : public std::enable_shared_from_this<TLuminanceSource> {
public:
    TLuminanceSource(int width, int height) : FWidth(width), FHeight(height) {}
    virtual ~TLuminanceSource() = default;

    int width() const { return FWidth; }
    int height() const { return FHeight; }

    // All pixels, row-major; owned by the source, callers must not change it.
    virtual const std::vector<uint8_t>& matrix() = 0;
    // Row y (0 <= y < height): `row` is reused when it holds at least width bytes, otherwise
    // replaced by exactly width bytes. Returns a pointer to the row's first byte.
    virtual const uint8_t* getRow(int y, std::vector<uint8_t>& row) = 0;

    virtual std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height);
    virtual std::shared_ptr<TLuminanceSource> invert();
    virtual std::shared_ptr<TLuminanceSource> rotateCounterClockwise();
    virtual std::shared_ptr<TLuminanceSource> rotateCounterClockwise45();
    virtual bool rotateSupported() const { return false; }
    virtual bool cropSupported() const { return false; }
    virtual bool inversionSupported() const { return false; }

    // One line per row: "#" below 64, "+" below 128, "." below 192, " " otherwise.
    std::string toString();

protected:
    int FWidth;
    int FHeight;
};

} // namespace barcode
