#pragma once
// How `readbarcodes` writes the result of one picture, in each output format.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "cli/BatchOptions.h"

namespace batch {

struct PageSymbol {
    int page = 1; // 1-based page of a multi-page picture
    barcode::Symbol symbol;
};

struct PictureResult {
    std::string path; // as given, or as found in a folder; "-" for standard input
    int pageCount = 1;
    std::vector<PageSymbol> symbols;
    std::optional<std::string> error; // set when the picture could not be read
};

// Text that stays on one line: '\\' for a backslash, '\n', '\r', '\t', '\xHH' for other control
// characters and for every byte that is not part of valid UTF-8.
std::string escapeText(std::string_view text);

std::string base64(const std::vector<uint8_t>& bytes);

// What goes on standard output for a picture (possibly nothing), each line ended by '\n'. With
// `gs1Text`, a line shows GS1 content in its human-readable form "(01)...(10)...".
std::string formatResult(const PictureResult& result, OutputKind kind, bool gs1Text = false);

// The first line of --csv output.
std::string csvHeader();

// What goes on standard error for a picture that failed; empty otherwise.
std::string errorLine(const PictureResult& result);

} // namespace batch
