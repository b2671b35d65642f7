// readbarcode IMAGE: prints the text of the one barcode in the picture, or a single space.
// Exactly one line (ended by CR LF) in every case, nothing on standard error, exit status 0.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "barcode/OnePass/ScanManager.h"
#include "picture/PictureLoader.h"

namespace {

std::optional<std::string> readBarcode(const char* path) {
    auto grey = barcode::loadGreyPicture(path);
    if (!grey) return std::nullopt;
    barcode::TScanManager manager;
    auto result = manager.scan(std::move(*grey));
    if (!result) return std::nullopt;
    return result->text();
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> text;
    try {
        // Further arguments are ignored; no argument reads as a missing file.
        if (argc > 1) text = readBarcode(argv[1]);
    } catch (...) {
        // Any failure while loading or scanning ends in the single space.
        text.reset();
    }
    std::string line = text.value_or(" ");
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 0;
}
