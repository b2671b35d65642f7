#pragma once
// The one way tests load a fixture picture: by its path under tests/data ("oned/ean13.png").

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/Bitmap.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "picture/PictureLoader.h"

namespace barcode::test {

inline std::string fixturePath(const std::string& relative) { return std::string(TEST_DATA_DIR) + "/" + relative; }

// The picture as a scan manager receives it; a missing or unreadable fixture is an error.
inline TBitmap loadFixturePicture(const std::string& relative) {
    auto bitmap = loadPicture(fixturePath(relative));
    if (!bitmap) throw std::runtime_error("missing fixture " + relative);
    return std::move(*bitmap);
}

// The picture as a reader receives it: grey levels binarized by the hybrid binarizer.
inline std::unique_ptr<TBinaryBitmap> loadFixtureImage(const std::string& relative) {
    const TBitmap bitmap = loadFixturePicture(relative);
    return std::make_unique<TBinaryBitmap>(
        std::make_unique<THybridBinarizer>(TRGBLuminanceSource::createFromBitmap(bitmap, bitmap.width, bitmap.height)));
}

// One case of tests/data/manifest.tsv; its header says what each column means.
struct ManifestRow {
    int line = 0;
    std::string file, options, format, textHex, metadata, points, segments;
};

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

inline std::vector<ManifestRow> readManifest() {
    std::ifstream file(fixturePath("manifest.tsv"));
    std::vector<ManifestRow> rows;
    std::string line;
    bool header = true;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 7) throw std::runtime_error("manifest line " + std::to_string(number) + ": 7 columns");
        rows.push_back({number, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return rows;
}

inline std::string hexOf(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) hex += {digits[c >> 4], digits[c & 15]};
    return hex;
}

// The text a fixture carries, from the first manifest row that names it.
inline std::string manifestText(const std::string& relative) {
    for (const ManifestRow& row : readManifest())
        if (row.file == relative && row.textHex != "-") {
            std::string text;
            for (size_t i = 0; i + 1 < row.textHex.size(); i += 2)
                text += static_cast<char>(std::stoi(row.textHex.substr(i, 2), nullptr, 16));
            return text;
        }
    throw std::runtime_error("no text for " + relative + " in the manifest");
}

} // namespace barcode::test
