/*
 * Supplies the fallbacks for the optional operations of a luminance source, together with a text
 * dump. A transformation that a derived class does not override throws ENotImplemented, while
 * toString works for every source because it needs nothing but getRow.
 */
#include "barcode/Model/LuminanceSource.h"

#include "barcode/Common/Exceptions.h"

namespace barcode {

std::shared_ptr<TLuminanceSource> TLuminanceSource::crop(int, int, int, int) {
    throw ENotImplemented("This luminance source does not support cropping.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::invert() {
    throw ENotImplemented("This luminance source does not support inversion.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::rotateCounterClockwise() {
    throw ENotImplemented("This luminance source does not support rotation.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::rotateCounterClockwise45() {
    throw ENotImplemented("This luminance source does not support rotation by 45 degrees.");
}

std::string TLuminanceSource::toString() {
    std::vector<uint8_t> row;
    std::string s;
    // One character per pixel and a newline per row: a 3 x 2 picture reserves 2 * 4 = 8 bytes.
    s.reserve(static_cast<size_t>(FHeight) * static_cast<size_t>(FWidth + 1));
    for (int y = 0; y < FHeight; ++y) {
        // Pixels are read through the returned pointer; row is only storage reused from line to
        // line.
        const uint8_t* pixels = getRow(y, row);
        for (int x = 0; x < FWidth; ++x) {
            const int v = pixels[x];
            s += v < 0x40 ? '#' : v < 0x80 ? '+' : v < 0xC0 ? '.' : ' ';
        }
        s += '\n';
    }
    return s;
}

} // namespace barcode
