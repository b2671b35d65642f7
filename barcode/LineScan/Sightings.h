#pragma once
// What a line reports: a read along it, in picture coordinates, with the number of the line.

#include "barcode/ReadBarcode.h"

namespace barcode::linescan {

// One read along one line, in picture coordinates.
struct TSighting {
    Symbol symbol;
    Point from, to;       // the ends of the read along the line
    bool partial = false; // the bars went on past an end: this line saw a part of something longer
};

// One read along one line, with the line that made it: reads of one line count once.
struct TLineSighting {
    TSighting sighting;
    int line = 0;
};

} // namespace barcode::linescan
