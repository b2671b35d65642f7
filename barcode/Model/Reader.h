#pragma once
// The contract of every symbology reader and of the multi-format reader.

#include <memory>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/ReadResult.h"

namespace barcode {

class TBinaryBitmap;

class IReader {
public:
    virtual ~IReader() = default;

    // Returns a new result, or null when this reader finds no symbol. Derived classes
    // should add `using IReader::decode;` so that the one-argument form stays visible.
    virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) { return decode(image, nullptr); }
    virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) = 0;
    // Forgets any state kept between calls.
    virtual void reset() {}
};

} // namespace barcode
