#pragma once
// Reads the composite component above a linear GS1 symbol: the band above the linear component,
// aligned with it, is sampled line by line into a straightened black-and-white picture, where the
// rows of a CC-A or CC-B (row address patterns, as MicroPDF417) or of a CC-C (PDF417) are found,
// corrected and decoded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "barcode/Composite/CompositeData.h"
#include "barcode/ReadBarcode.h"

namespace barcode::composite {

// Grey levels, row-major, one byte a pixel.
struct TGreyView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A linear component as a line read it: the ends of the read, in picture coordinates, in the
// symbol's reading order (the component lies to the left of that direction).
struct TLinearRead {
    Point from, to;
    bool ccC = false;  // a CC-C may lie above it (a GS1-128 linear component)
    int rowsAbove = 0; // rows of a stacked linear component that may lie above the read one
};

struct TComponentRead {
    std::string elementString; // the component's own GS1 data
    TComponentKind kind = TComponentKind::CcA;
    // The whole symbol, linear component included: top-left, top-right, bottom-right, bottom-left
    // as it reads.
    std::array<Point, 4> corners;
};

// The component above `linear`, if one is there and reads. Looks only a little way above the
// linear component unless the first rows of a component show there. Never raises.
std::optional<TComponentRead> readComponent(const TGreyView& picture, const TLinearRead& linear);

} // namespace barcode::composite
