#pragma once
// What the MicroPDF417 line scans hand on: one codeword seen beside a row address pattern, with
// where it was seen in the view.

namespace barcode::pdf417::micro {

constexpr int SIDE = 0;
constexpr int CENTRE = 1;

struct TPoint {
    double x = 0;
    double y = 0;
};

// One codeword seen beside a row address pattern.
struct TVote {
    int kind;     // SIDE or CENTRE
    int rap;      // 0..51
    int offset;   // +1, +2 after the pattern, -1, -2 before it
    int cluster;  // 0..2
    int codeword; // 0..928
    TPoint start; // the codeword's first and last edge in the view
    TPoint end;
};

} // namespace barcode::pdf417::micro
