/*
 * Keeps segments in arrival order, with a capacity that can also cut the list short.
 */
#include "barcode/Model/ByteSegments.h"

namespace barcode {

void TByteSegments::setCapacity(int capacity) {
    if (capacity < 0) capacity = 0;
    // With five segments, a capacity of 3 destroys the last two.
    if (static_cast<size_t>(capacity) < FList.size()) FList.resize(static_cast<size_t>(capacity));
    if (static_cast<size_t>(capacity) < FList.capacity())
        FList.shrink_to_fit();
    else
        FList.reserve(static_cast<size_t>(capacity));
}

int TByteSegments::add(std::vector<uint8_t> segment) {
    FList.push_back(std::move(segment));
    return static_cast<int>(FList.size()) - 1;
}

} // namespace barcode
