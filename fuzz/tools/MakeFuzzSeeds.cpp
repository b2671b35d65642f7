// Turns test pictures into seed inputs for the fuzz targets: the picture's sampled QR or Data
// Matrix grid and its data codewords, the middle row as run lengths for the reader that reads it,
// a small grey copy of the picture, and Reed-Solomon blocks with a few errors.
// Usage: make_fuzz_seeds OUTDIR PICTURE...   (writes OUTDIR/<target>/<picture name>)

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Common/BitArray.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/Datamatrix/Internal/Detector.h"
#include "barcode/Datamatrix/Internal/Version.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "barcode/QrCode/Internal/Decoder.h"
#include "barcode/QrCode/Internal/Detector.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "picture/PictureLoader.h"
#include "tests/Common/ReedSolomonEncoder.h"

namespace fs = std::filesystem;
using namespace barcode;

namespace {

// Grey seeds stay below this many pixels (a few kilobytes each).
constexpr int kMaxGreyPixels = 6000;

// Replaces any earlier file of that name in the target's folder, so a later picture with the same
// name wins. The stream is not checked after opening or writing, so a failed write raises no
// error.
void writeSeed(const fs::path& outDir, const std::string& target, const std::string& name,
               const std::vector<uint8_t>& bytes) {
    fs::create_directories(outDir / target);
    std::ofstream out(outDir / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Packs the modules the way the grid targets unpack them: row by row, highest bit first, with no
// padding between rows. Module (3, 1) of a 21-wide grid is bit 24, so it sets 0x80 in the fourth
// appended byte.
void appendModules(const TBitMatrix& grid, std::vector<uint8_t>& out) {
    const size_t first = out.size();
    const size_t count = static_cast<size_t>(grid.width()) * static_cast<size_t>(grid.height());
    // Rounds up to whole bytes: 21 x 21 = 441 modules take 56 bytes, and the 7 spare bits stay 0.
    // The zero fill matters because the loop only sets dark modules.
    out.resize(first + (count + 7) / 8, 0);
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x) {
            const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(grid.width()) + static_cast<size_t>(x);
            if (grid.getBit(x, y)) out[first + bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
}

// The grid seed is written for any detected symbol, even one that fails to decode; the bit-stream
// seed also needs the decoder's raw codewords.
void qrSeeds(const TBitMatrix& black, const fs::path& outDir, const std::string& name) {
    auto detected = qrcode::TDetector(black).detect();
    if (!detected) return;
    const int side = detected->bits.width();
    // Inverse of the grid target's 21 + 4 * value: side 25 gives 1, and side 177 gives 39, still
    // below the 200 where the target reads the byte differently.
    std::vector<uint8_t> grid{static_cast<uint8_t>((side - 21) / 4)};
    appendModules(detected->bits, grid);
    qrcode::TQRDecoder decoder;
    std::optional<TDecoderResult> result;
    try {
        result = decoder.decode(detected->bits, nullptr);
    } catch (const EBarcodeError&) {}
    writeSeed(outDir, "fuzz_qr_grid", name, grid);
    if (!result) return;
    const std::string levels = "LMQH";
    // The position in "LMQH" is also the index into the bit-stream target's level table. A level
    // that is not found gives npos, which the minimum turns into 4, the table's entry for no
    // level.
    const size_t level = std::min(levels.find(result->ECLevel), size_t{4});
    // The target adds 1 to the version byte, so side 25 (version 2) is stored as 1. Hint byte 16
    // makes the target pass no hints, as the decode above did.
    std::vector<uint8_t> stream{static_cast<uint8_t>((side - 17) / 4 - 1), static_cast<uint8_t>(level), 16};
    stream.insert(stream.end(), result->RawBytes.begin(), result->RawBytes.end());
    writeSeed(outDir, "fuzz_qr_bitstream", name, stream);
}

// Unlike the QR seeds, nothing is written here unless the grid decodes. A detector that throws and
// one that finds nothing end the same way.
void dataMatrixSeeds(const TBitMatrix& black, const fs::path& outDir, const std::string& name) {
    std::optional<TDetectorResult> detected;
    try {
        detected = datamatrix::TDataMatrixDetector(black).detect();
    } catch (const EBarcodeError&) {}
    if (!detected) return;
    const auto versions = datamatrix::TVersion::versions();
    const auto version = std::find_if(versions.begin(), versions.end(), [&](const datamatrix::TVersion& v) {
        return v.symbolSizeRows() == detected->bits.height() && v.symbolSizeColumns() == detected->bits.width();
    });
    if (version == versions.end()) return;
    // The grid target indexes the same version table with this byte, so the position in the table
    // stands for both rows and columns.
    std::vector<uint8_t> grid{static_cast<uint8_t>(version - versions.begin())};
    appendModules(detected->bits, grid);
    std::optional<TDecoderResult> result;
    try {
        result = datamatrix::TDataMatrixDecoder().decode(detected->bits);
    } catch (const EBarcodeError&) {}
    if (!result) return;
    writeSeed(outDir, "fuzz_dm_grid", name, grid);
    writeSeed(outDir, "fuzz_dm_bitstream", name, result->RawBytes);
}

// The numbering must stay equal to the low three bits in makeReader of fuzz_oned_row, since the
// selector is stored as the seed's first byte.
std::unique_ptr<TOneDReader> oneDReader(int selector) {
    switch (selector) {
    case 0: return std::make_unique<TCode128Reader>();
    case 1: return std::make_unique<TCode39Reader>();
    case 2: return std::make_unique<TCode93Reader>();
    case 3: return std::make_unique<TITFReader>();
    case 4: return std::make_unique<TEAN13Reader>();
    case 5: return std::make_unique<TEAN8Reader>();
    case 6: return std::make_unique<TUPCAReader>();
    default: return std::make_unique<TUPCEReader>();
    }
}

// Stops at the first reader that decodes the middle row, so a picture gives at most one row seed
// and the selector order decides between readers that accept the same row.
void rowSeeds(TBinaryBitmap& bitmap, const fs::path& outDir, const std::string& name) {
    TBitArray row(bitmap.width());
    bitmap.getBlackRow(bitmap.height() / 2, row);
    for (int selector = 0; selector < 8; ++selector) {
        std::unique_ptr<TReadResult> result;
        try {
            result = oneDReader(selector)->decodeRow(0, row, nullptr);
        } catch (const EBarcodeError&) {}
        if (!result) continue;
        // Runs from the first light pixel, each at most 256 pixels long.
        std::vector<uint8_t> seed{static_cast<uint8_t>(selector)};
        // The target takes the first run as light, so dark pixels at the row's left edge are
        // dropped.
        int x = row.getNextUnset(0);
        bool dark = false;
        while (x < row.size()) {
            const int end = dark ? row.getNextUnset(x) : row.getNextSet(x);
            // A byte holds the run length less 1: one pixel is 0, and a run of 300 is cut to 256
            // and stored as 255. Cutting rather than splitting keeps light and dark alternating.
            seed.push_back(static_cast<uint8_t>(std::min(end - x, 256) - 1));
            x = end;
            dark = !dark;
        }
        writeSeed(outDir, "fuzz_oned_row", name, seed);
        return;
    }
}

// The picture shrunk by a whole factor (box average) below kMaxGreyPixels.
void greySeed(const TBitmap& bitmap, const fs::path& outDir, const std::string& name) {
    // A 400 x 300 picture ends at factor 5: factor 4 still gives 100 x 75 = 7500 pixels, factor 5
    // gives 80 x 60 = 4800. Rows and columns left over by the division are ignored.
    int factor = 1;
    while ((bitmap.width / factor) * (bitmap.height / factor) > kMaxGreyPixels) ++factor;
    const int width = bitmap.width / factor;
    const int height = bitmap.height / factor;
    // A long, thin picture can shrink to a zero side. Widths above 1024 cannot be expressed,
    // because the target computes 1 + value % 1024.
    if (width == 0 || height == 0 || width > 1024) return;
    std::vector<uint8_t> seed{static_cast<uint8_t>((width - 1) >> 8), static_cast<uint8_t>((width - 1) & 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const uint8_t* line = bitmap.scanLine(y * factor + dy);
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t* pixel = line + static_cast<size_t>(x * factor + dx) * 3;
                    sum += (pixel[0] + pixel[1] + pixel[2]) / 3;
                }
            }
            seed.push_back(static_cast<uint8_t>(sum / (factor * factor)));
        }
    writeSeed(outDir, "fuzz_scan_grey", name, seed);
}

// One block in each field: data, check symbols, then a few symbols changed.
void reedSolomonSeeds(const fs::path& outDir) {
    for (int selector = 0; selector < 6; ++selector) {
        // In the order of the fuzz target's field byte.
        const TGenericGF* fields[] = {&TGenericGF::gF256QrCode(), &TGenericGF::gF256DataMatrix(),
                                      &TGenericGF::gF1024(),      &TGenericGF::gF4096(),
                                      &TGenericGF::gF64(),        &TGenericGF::gF16()};
        const TGenericGF& field = *fields[selector];
        // GF(16) gets 4 data and 7 check symbols, 11 in all and within the 15 the target accepts;
        // the other fields get 20 and 10.
        const int dataCount = std::min(field.size() - 12, 20);
        const int ecCount = std::min(field.size() / 2 - 1, 10);
        std::vector<int> data;
        for (int i = 0; i < dataCount; ++i) data.push_back((i * 37 + 11) % field.size());
        std::vector<int> block = test_support::encode(field, data, ecCount);
        // Two different symbols change, which even the 7 check symbols of GF(16) can correct (up
        // to 3). The XOR values are below 16, so the results stay inside each field.
        block[1] ^= 5;
        block[block.size() / 2] ^= 1;
        std::vector<uint8_t> seed{static_cast<uint8_t>(selector), static_cast<uint8_t>(ecCount)};
        for (int value : block) {
            // The target reads two bytes a symbol, high byte first, only for fields larger than
            // 256.
            if (field.size() > 256) seed.push_back(static_cast<uint8_t>(value >> 8));
            seed.push_back(static_cast<uint8_t>(value & 255));
        }
        writeSeed(outDir, "fuzz_reed_solomon", "block_" + std::to_string(selector), seed);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_fuzz_seeds OUTDIR PICTURE...\n";
        return 2;
    }
    const fs::path outDir = argv[1];
    // These blocks need no picture, so giving OUTDIR alone still writes them.
    reedSolomonSeeds(outDir);
    for (int i = 2; i < argc; ++i) {
        const fs::path path = argv[i];
        auto bitmap = loadPicture(path.string());
        if (!bitmap) continue;
        // The extension is dropped, so a.png and a.jpg write to the same seed names.
        const std::string name = path.stem().string();
        greySeed(*bitmap, outDir, name);
        // A barcode error that escapes one step skips the remaining steps for this picture only;
        // the grey seed is already written by then.
        try {
            TBinaryBitmap binary(std::make_unique<THybridBinarizer>(
                TRGBLuminanceSource::createFromBitmap(*bitmap, bitmap->width, bitmap->height)));
            rowSeeds(binary, outDir, name);
            if (const TBitMatrix* black = binary.blackMatrix()) {
                qrSeeds(*black, outDir, name);
                dataMatrixSeeds(*black, outDir, name);
            }
        } catch (const EBarcodeError&) {}
    }
    return 0;
}
