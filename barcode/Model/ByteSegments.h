#pragma once
// The raw bytes of each byte-mode segment of a two-dimensional symbol, in order.

#include <cstdint>
#include <memory>
#include <vector>

namespace barcode {

class TByteSegments {
public:
    int count() const { return static_cast<int>(FList.size()); }
    void clear() { FList.clear(); }
    int capacity() const { return static_cast<int>(FList.capacity()); }
    void setCapacity(int capacity);
    int add(std::vector<uint8_t> segment); // returns the new segment's index
    const std::vector<uint8_t>& operator[](int index) const { return FList.at(static_cast<size_t>(index)); }

private:
    std::vector<std::vector<uint8_t>> FList;
};

// Byte segments are shared between a decoder result and the metadata of a read result.
using IByteSegments = std::shared_ptr<TByteSegments>;

} // namespace barcode
