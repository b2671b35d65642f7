#pragma once
// The 2 of 5 symbologies without interleaving: digits of five elements, two of them wide. In
// Industrial and IATA 2 of 5 the five are bars, each followed by a narrow space; in Matrix 2 of 5
// (also drawn as "standard" 2 of 5) and Datalogic 2 of 5 they are three bars and the two spaces
// between them, followed by a narrow space. The variants differ in their start and stop patterns.
// A modulo 10 check digit is optional: the digits are reported as drawn, with it when it is there.

#include <optional>

#include "barcode/Linear/LinearRuns.h"

namespace barcode::linear {

enum class TTwoOfFive : uint8_t { Industrial, Iata, Matrix, Datalogic };

// The first symbol of the variant along the row, read left to right.
std::optional<TLinearRead> readTwoOfFive(const TRuns& runs, TTwoOfFive variant);

// The GS1 modulo 10 check of a digit string's last digit (weights 3 and 1 from the right).
bool mod10CheckValid(std::string_view digits);

} // namespace barcode::linear
