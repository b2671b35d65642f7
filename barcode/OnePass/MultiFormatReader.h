#pragma once
// Tries the symbology readers in turn and moves the one that succeeded to the front.

#include <memory>
#include <vector>

#include "barcode/Model/Reader.h"

namespace barcode {

class TMultiFormatReader : public IReader {
public:
    using IReader::decode;

    const THints* hints() const { return FHints; }
    // Stores the dictionary (not owned; it must outlive this reader's use of it) and rebuilds the reader list.
    void setHints(const THints* hints);

    // Rebuilds the default reader list (no hints), then decodes.
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override;
    // Keeps the reader list and uses `hints` for this and later decodes.
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) override;
    // Decodes with the current hints and reader list.
    std::unique_ptr<TReadResult> decodeWithCurrentHints(TBinaryBitmap& image) { return decodeInternal(image); }
    std::unique_ptr<TReadResult> decodeWithState(TBinaryBitmap& image);
    void reset() override;
    void freeReaders() {
        FReaders.clear();
        FHaveReaders = false;
    }

    // Replaces the reader list by a caller-made one (tried in the given order).
    void setReaders(std::vector<std::shared_ptr<IReader>> list) {
        FReaders = std::move(list);
        FHaveReaders = true;
    }
    // The readers in their current order.
    const std::vector<std::shared_ptr<IReader>>& readers() const { return FReaders; }

private:
    std::unique_ptr<TReadResult> decodeInternal(TBinaryBitmap& image);

    const THints* FHints = nullptr;
    std::vector<std::shared_ptr<IReader>> FReaders;
    bool FHaveReaders = false;
};

} // namespace barcode
