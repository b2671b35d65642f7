/*
 * Checks the control flow around the readers: the order of attempts, errors, the inverted second
 * attempt, hint handling and the size check on bitmaps. Stub readers with a fixed outcome replace
 * the real ones where the order or number of calls matters, and small two-tone pictures decide
 * whether a stub finds something. The later tests scan fixture pictures with the real readers,
 * including a comparison of grey input with bitmap input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "barcode/OnePass/ScanManager.h"
#include "picture/PictureLoader.h"
#include "tests/FixtureSupport.h"

using namespace barcode;

namespace {

// Finds a "symbol" when the picture's top-left pixel is black; records each call.
class DarkCornerReader : public IReader {
public:
    using IReader::decode;
    // Without a call list the reader works the same but records nothing. Several readers may share
    // one list, which then shows the order of calls across them.
    explicit DarkCornerReader(std::string name, std::vector<std::string>* calls = nullptr)
        : FName(std::move(name)), FCalls(calls) {}
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints*) override {
        if (FCalls) FCalls->push_back(FName);
        TBitArray row;
        // Column 1 lies in the left half of the test picture, so this bit follows the tone of that
        // half. A row that cannot be fetched counts as a miss, not as an error.
        if (!image.getBlackRow(0, row) || !row.getBit(1)) return nullptr;
        // The reader's name serves as the text, so a test can tell from the result which reader
        // succeeded.
        return std::make_unique<TReadResult>(FName, std::vector<uint8_t>{}, std::vector<TResultPoint>{},
                                             TBarcodeFormat::QR_CODE);
    }

private:
    std::string FName;
    // Not owned: the vector must outlive the reader. Null switches recording off.
    std::vector<std::string>* FCalls;
};

// Fails with an exception where the other stubs return null, so a test can tell an error from a
// plain miss.
class ThrowingReader : public IReader {
public:
    using IReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap&, const THints*) override { throw EFormatError(); }
};

// A picture whose first row is dark on the left half (or the opposite when `lightSymbol`).
TBitmap picture(bool lightSymbol) {
    TBitmap bitmap(8, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) {
            // For x = 1 the left side is true: with lightSymbol false the pixel is dark, with
            // lightSymbol true it is light. For x = 5 both outcomes swap, so one picture is the
            // inverse of the other.
            const bool dark = (x < 4) != lightSymbol;
            // The three bytes of a pixel are equal, so it is grey whatever the channel order.
            for (int c = 0; c < 3; ++c) bitmap.scanLine(y)[x * 3 + c] = dark ? 10 : 240;
        }
    return bitmap;
}

TBinaryBitmap binaryOf(const TBitmap& bitmap) {
    return TBinaryBitmap(
        std::make_unique<THybridBinarizer>(TRGBLuminanceSource::createFromBitmap(bitmap, bitmap.width, bitmap.height)));
}

} // namespace

// Always misses without an error; it fills places in the list that the search has to pass.
class NeverReader : public IReader {
public:
    using IReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap&, const THints*) override { return nullptr; }
};

TEST(MultiFormatReader, TriesEveryReaderInOrder) {
    std::vector<std::string> calls;
    TMultiFormatReader reader;
    reader.setReaders(
        {std::make_shared<DarkCornerReader>("a", &calls), std::make_shared<DarkCornerReader>("b", &calls)});
    TBitmap light = picture(true);
    auto image = binaryOf(light);
    // The left half is light, so both stubs miss. Null comes back only after the whole list has
    // been tried.
    EXPECT_EQ(reader.decodeWithCurrentHints(image), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

// Both c and b would match the dark picture. Getting "c" shows that the search stops at the first
// success.
TEST(MultiFormatReader, MovesTheSuccessfulReaderToTheFront) {
    TMultiFormatReader reader;
    auto n1 = std::make_shared<NeverReader>(), n2 = std::make_shared<NeverReader>();
    auto c = std::make_shared<DarkCornerReader>("c"), b = std::make_shared<DarkCornerReader>("b");
    reader.setReaders({n1, n2, c, b});
    TBitmap dark = picture(false);
    auto image = binaryOf(dark);
    EXPECT_EQ(reader.decodeWithCurrentHints(image)->text(), "c");
    // The shared pointers compare by address, so these must be the same objects. c moves from
    // index 2 to 0, and the others keep their relative order.
    EXPECT_EQ(reader.readers(), (std::vector<std::shared_ptr<IReader>>{c, n1, n2, b}));
    // The next scan tries the last successful reader first.
    EXPECT_EQ(reader.decodeWithCurrentHints(image)->text(), "c");
    EXPECT_EQ(reader.readers()[0], c);
}

TEST(MultiFormatReader, ErrorsPassThroughAndKeepTheOrder) {
    TMultiFormatReader reader;
    auto n1 = std::make_shared<NeverReader>();
    auto failing = std::make_shared<ThrowingReader>();
    auto found = std::make_shared<DarkCornerReader>("found");
    reader.setReaders({n1, failing, found});
    TBitmap dark = picture(false);
    auto image = binaryOf(dark);
    // The last reader would match this dark picture, but the exception leaves the loop before its
    // turn.
    EXPECT_THROW(reader.decodeWithCurrentHints(image), EFormatError);
    EXPECT_EQ(reader.readers(), (std::vector<std::shared_ptr<IReader>>{n1, failing, found}));
}

TEST(ScanManager, DefaultsAndFormatRestriction) {
    TScanManager plain;
    EXPECT_FALSE(plain.inversionEnabled());
    // With no format given, no format hint is added, not even an empty one.
    EXPECT_EQ(plain.hints().find(TDecodeHintType::POSSIBLE_FORMATS), nullptr);

    auto hints = std::make_unique<THints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<TBarcodeFormat>{TBarcodeFormat::EAN_8});
    hints->put(TDecodeHintType::ENABLE_INVERSION, false); // presence switches it on
    TScanManager restricted(TBarcodeFormat::QR_CODE, std::move(hints));
    EXPECT_TRUE(restricted.inversionEnabled());
    // The constructor's format is put ahead of those already in the hint; it does not replace
    // them.
    EXPECT_EQ(*restricted.hints().formats(TDecodeHintType::POSSIBLE_FORMATS),
              (std::vector<TBarcodeFormat>{TBarcodeFormat::QR_CODE, TBarcodeFormat::EAN_8}));

    auto wrong = std::make_unique<THints>();
    // A string where a format list is expected. The constructor has to read the hint to merge its
    // own format into it, so the wrong type shows up there and not at the first scan.
    wrong->put(TDecodeHintType::POSSIBLE_FORMATS, std::string("QR_CODE"));
    EXPECT_THROW(TScanManager(TBarcodeFormat::QR_CODE, std::move(wrong)), EInvalidCast);
}

TEST(ScanManager, InvertedAttemptOnlyWhenEnabled) {
    TBitmap light = picture(true);
    TScanManager plain;
    // Replaces the real readers, so the outcome depends only on the stub and the picture.
    plain.reader().setReaders({std::make_shared<DarkCornerReader>("found")});
    EXPECT_EQ(plain.scan(light), nullptr);

    auto hints = std::make_unique<THints>();
    hints->put(TDecodeHintType::ENABLE_INVERSION);
    TScanManager inverting(TBarcodeFormat::NONE, std::move(hints));
    std::vector<std::string> calls;
    inverting.reader().setReaders({std::make_shared<DarkCornerReader>("found", &calls)});
    auto result = inverting.scan(light);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "found");
    // One call for the plain attempt, which misses, and one for the inverted attempt, where the
    // light left half has become dark.
    EXPECT_EQ(calls.size(), 2u);
    // A picture found on the first attempt is not scanned again.
    calls.clear();
    EXPECT_NE(inverting.scan(picture(false)), nullptr);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(ScanManager, ResultPointCallbackHint) {
    TScanManager manager;
    // Setting an empty function on a fresh manager must not leave an entry behind.
    manager.setOnResultPoint({});
    EXPECT_TRUE(manager.hints().empty());
    int seen = 0;
    manager.setOnResultPoint([&](const TResultPoint&) { ++seen; });
    const TResultPointCallback* callback = manager.hints().resultPointCallback();
    ASSERT_NE(callback, nullptr);
    (*callback)(TResultPoint(1, 2));
    EXPECT_EQ(seen, 1);
    // An empty function removes the entry set earlier, so readers do not find a callback that
    // cannot be called.
    manager.setOnResultPoint({});
    EXPECT_EQ(manager.hints().find(TDecodeHintType::NEED_RESULT_POINT_CALLBACK), nullptr);
}

// A bitmap needs width * height * 3 bytes, 300 for 10x10. Some cases would pass a check on the
// product alone: -10 * -10 * 3 is also 300, and MAX * MAX wraps to 1 in 32 bits, which times 3
// gives the 3 bytes supplied.
TEST(ScanManager, RefusesABitmapWhoseSizeDisagreesWithItsPixels) {
    struct Case {
        int width, height;
        size_t byteCount;
    };
    constexpr int MAX = std::numeric_limits<int>::max();
    for (const Case& c : std::vector<Case>{{10, 10, 299},
                                           {10, 10, 301},
                                           {10, 10, 0},
                                           {10, 9, 300},
                                           {30, 10, 100}, // as many bytes, but counted as one per pixel
                                           {-10, -10, 300},
                                           {-1, 5, 0},
                                           {0, 5, 15},
                                           {MAX, MAX, 3},
                                           {MAX, 2, 6}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.byteCount));
        // Starts from a consistent bitmap and then overwrites its public fields, since the
        // constructor sizes the pixels to match.
        TBitmap bitmap = picture(false);
        bitmap.width = c.width;
        bitmap.height = c.height;
        bitmap.pixels.assign(c.byteCount, 10);
        TScanManager manager;
        EXPECT_THROW(manager.scan(bitmap), EArgumentError);
    }
    TScanManager manager;
    TBitmap agreeing(10, 10);
    // Only the size check matters here; a blank picture may well give a null result.
    EXPECT_NO_THROW(manager.scan(agreeing));
}

// Several copies of one QR code give finder patterns of exactly equal size; rounding then made
// their size variance slightly negative, which ended the whole scan with an arithmetic error.
TEST(ScanManager, EqualFinderPatternsDoNotEndTheScan) {
    TScanManager qrOnly(TBarcodeFormat::QR_CODE);
    // The result is left unchecked: the scan may find a code or not, but it must not throw.
    EXPECT_NO_THROW(qrOnly.scan(test::loadFixturePicture("scan/qr_four_copies.png")));

    // The EAN-13 below two copies is read once the QR reader gives up without an error.
    auto hints = std::make_unique<THints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS,
               std::vector<TBarcodeFormat>{TBarcodeFormat::QR_CODE, TBarcodeFormat::EAN_13});
    TScanManager qrAndEan(TBarcodeFormat::NONE, std::move(hints));
    std::unique_ptr<TReadResult> result;
    // The assignment sits inside the macro so that the result can be checked afterwards, and an
    // exception ends the test here.
    ASSERT_NO_THROW(result = qrAndEan.scan(test::loadFixturePicture("scan/qr_pair_above_ean13.png")));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "4006381333931");
    EXPECT_EQ(result->format(), TBarcodeFormat::EAN_13);
}

// Grey levels loaded straight from the file read as the bitmap does, on the plain and on the
// inverted attempt.
TEST(ScanManager, GreyPictureReadsAsItsBitmap) {
    // The third picture is not read without inversion, so it exercises the second attempt; the
    // other two do not depend on it.
    for (const char* name : {"oned/c39_check.png", "scan/qr_numeric_v1_L.png", "scan/qr_alnum_v2_M_inverted.png"}) {
        SCOPED_TRACE(name);
        const std::string path = test::fixturePath(name);
        const auto bitmap = loadPicture(path);
        auto grey = loadGreyPicture(path);
        // Both loaders can come back empty, so this has to hold before the values are dereferenced
        // below.
        ASSERT_TRUE(bitmap && grey);
        auto hints = std::make_unique<THints>();
        hints->put(TDecodeHintType::ENABLE_INVERSION);
        TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
        const auto viaBitmap = manager.scan(*bitmap);
        // The grey picture is handed over and not used again. The same manager has just read the
        // bitmap, so the reader that succeeded there is tried first here.
        const auto viaGrey = manager.scan(std::move(*grey));
        ASSERT_TRUE(viaBitmap && viaGrey);
        EXPECT_EQ(viaGrey->text(), viaBitmap->text());
        EXPECT_EQ(viaGrey->format(), viaBitmap->format());
    }
}
