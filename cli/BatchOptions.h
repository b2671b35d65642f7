#pragma once
// What the command line of `readbarcodes` asks for, checked and ready to run.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"

namespace batch {

enum class OutputKind { Lines, Raw, Json, Csv };

struct BatchOptions {
    std::vector<std::string> inputs; // files, folders, "-" for standard input
    OutputKind output = OutputKind::Lines;
    barcode::ScanOptions scan;
    std::chrono::milliseconds timeout{0}; // per picture, loading included; 0: no limit
    int jobs = 1;
    bool progress = true; // allowed; shown only on a terminal and for enough pictures
};

// The exit status for a command line that cannot be run.
constexpr int USAGE_ERROR = 64;

// Parses the command line. Empty when the run ends here (help, version, a usage error, already
// reported on the right stream); `exitStatus` then says how the program ends.
std::optional<BatchOptions> parseCommandLine(int argc, char** argv, int& exitStatus);

} // namespace batch
