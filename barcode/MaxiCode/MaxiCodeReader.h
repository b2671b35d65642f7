#pragma once
// The MaxiCode reader of the matrix stage: finds the bullseye of three dark rings, takes scale,
// tilt and turn from the rings and the orientation modules around them, samples the 33 rows of
// hexagonal modules and decodes them.

#include <optional>
#include <vector>

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::maxicode {

// A bullseye found in a view: its centre and the size of one module in pixels, roughly.
struct TBullseye {
    double x = 0;
    double y = 0;
    double module = 0;
};

// The bullseyes of a black-and-white view: rows every two pixels are searched for the run pattern
// of three dark rings around a light centre, confirmed down the column. Bounded in number.
std::vector<TBullseye> findBullseyes(const TBitMatrix& bits);

class TMaxiCodeReader : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::maxicode
