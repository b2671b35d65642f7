/*
 * Checks the base class shared by the one-dimensional readers, from measuring and scoring runs of
 * pixels up to scanning whole pictures. The lower-level tests feed it built bit rows and compare
 * the answers with fixed numbers or a slow pixel-by-pixel count. The scanning tests use small stub
 * readers whose `decodeRow` records or answers on demand, then the Code 128 reader on fixture
 * pictures. They pin down which rows are visited, when a row is reversed or the picture turned,
 * and how result points are mapped back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/ReaderInterface/OneDReader.h"
#include "tests/FixtureSupport.h"

namespace barcode {
namespace {

using test::bitmapFromLuminances;
using test::loadFixtureImage;

TEST(OneDReaderScorePattern, FixedPointScores) {
    struct Case {
        std::vector<int> counters, pattern;
        int limit, score;
    };
    // Scores are the summed deviation divided by the total width, in 1/256 steps. Counters 3 1 2
    // against 1 1 1 give 6 pixels for 3 modules, so 2 pixels each; the deviations are 1, 1 and 0,
    // and 2 * 256 / 6 is 85 after truncation. For 2 1 1 against 1 2 1 the module is 1 pixel and
    // the deviations sum to 2 of 4, which is 128. There one element is off by a full module, 256,
    // so limit 256 admits it and limit 179 turns it into INT_MAX.
    for (const Case& c : std::vector<Case>{
             {{1, 1, 1}, {1, 1, 1}, 179, 0},
             {{3, 1, 2}, {1, 1, 1}, 179, 85},
             {{2, 1, 1}, {1, 2, 1}, 256, 128},
             {{2, 1, 1}, {1, 2, 1}, 179, INT_MAX},
             {{1, 1}, {2, 1}, 256, INT_MAX},       // narrower than one pixel per module
             {{2, 2, 4}, {1, 1, 2, 7}, 179, 0},    // only as many pattern elements as counters
             {{0, 0}, {0, 0}, 179, INT_MAX},       // empty pattern never matches
             {{1000000, 1}, {1, 1}, 179, INT_MAX}, // wide runs stay in range
         }) {
        EXPECT_EQ(TOneDReader::scorePattern(c.counters, c.pattern, c.limit), c.score)
            << c.counters[0] << "," << c.counters[1];
    }
}

TEST(OneDReaderRecordPattern, RunLengthsAndRowEnd) {
    test::TModuleRow modules;
    modules.light(2).dark(3).light(1).dark(2); // ..XXX.XX
    const TBitArray row = modules.toBits();
    std::array<int, 3> counters{};

    EXPECT_TRUE(TOneDReader::recordPattern(row, 2, counters)); // last run reaches the row's end
    EXPECT_EQ(counters, (std::array<int, 3>{3, 1, 2}));
    EXPECT_TRUE(TOneDReader::recordPattern(row, 0, counters)); // first run is light
    EXPECT_EQ(counters, (std::array<int, 3>{2, 3, 1}));

    std::array<int, 4> four{};
    EXPECT_FALSE(TOneDReader::recordPattern(row, 2, four)); // row ends two runs early
    // Starting at the row's end measures nothing, yet the counters still held 2 3 1 from the call
    // above. The zeros show that a failed call clears old values.
    EXPECT_FALSE(TOneDReader::recordPattern(row, row.size(), counters));
    EXPECT_EQ(counters, (std::array<int, 3>{0, 0, 0}));
}

// Run lengths measured pixel by pixel, as the patterns are defined.
std::vector<int> runsFrom(const TBitArray& row, int start) {
    std::vector<int> runs;
    for (int x = start; x < row.size(); ++x) {
        if (x == start || row.getBit(x) != row.getBit(x - 1))
            runs.push_back(1);
        else
            ++runs.back();
    }
    return runs;
}

// Opens the sliding window search to the tests.
class TPatternSearch : public TOneDReader {
public:
    std::unique_ptr<TReadResult> decodeRow(int, const TBitArray&, const THints*) override { return nullptr; }
    using TOneDReader::findPattern;
};

// Runs are measured a word at a time: rows of random runs, long and short, across word boundaries.
TEST(OneDReaderRecordPattern, AgreesWithPixelByPixelRunsOnRandomRows) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        // Every third trial allows runs of up to 70 pixels, long enough to cover a whole machine
        // word; the others pack many short runs into one.
        const int maxRun = trial % 3 == 0 ? 70 : 6;
        std::uniform_int_distribution<int> runLength(1, maxRun);
        std::vector<int> widths;
        for (int width = 0; width < 200; width += widths.back()) widths.push_back(runLength(random));
        const TBitArray row = test::TModuleRow().runs(widths, trial % 2 == 1).toBits();
        // The rows are at least 200 pixels wide, so each start lies inside them. 31, 32 and 33 sit
        // on both sides of a word boundary, and a start may fall in the middle of a run, which
        // then counts only from there.
        for (const int start : {0, 1, 31, 32, 33, 100}) {
            const std::vector<int> runs = runsFrom(row, start);
            std::array<int, 9> counters{};
            const bool complete = TOneDReader::recordPattern(row, start, counters);
            // Exactly nine runs still count as complete, even though the last one touches the
            // row's end. With fewer, the counters past the last run must be zero.
            ASSERT_EQ(complete, runs.size() >= counters.size()) << trial << "@" << start;
            for (size_t i = 0; i < counters.size(); ++i)
                ASSERT_EQ(counters[i], i < runs.size() ? runs[i] : 0) << trial << "@" << start << " run " << i;
        }

        // The window search sees every window of six runs that starts on a dark run and ends before
        // the row's end, in order, one bar-space pair apart.
        std::vector<std::vector<int>> windows;
        std::array<int, 6> counters{};
        // The callback reads the same `counters` array that the search refills for each window, so
        // the values are copied out at once. Returning false rejects the window and keeps the
        // search going to the end of the row.
        TPatternSearch::findPattern(row, 0, false, counters, [&](int patternStart, int end) {
            windows.emplace_back(counters.begin(), counters.end());
            EXPECT_EQ(end - patternStart, TOneDReader::counterSum(counters));
            return false;
        });
        const std::vector<int> runs = runsFrom(row, row.getNextSet(0));
        std::vector<std::vector<int>> expected;
        // The comparison is strict because a window needs one more run after it, unlike
        // `recordPattern`. With 8 runs only the window at 0 qualifies; with 9 the one at 2 does
        // too. Steps of two keep each window starting on a dark run.
        for (size_t first = 0; first + 6 < runs.size(); first += 2)
            expected.emplace_back(runs.begin() + static_cast<std::ptrdiff_t>(first),
                                  runs.begin() + static_cast<std::ptrdiff_t>(first + 6));
        ASSERT_EQ(windows, expected) << trial;
    }
}

// Records the rows it is asked to decode and never finds anything.
class TRowRecorder : public TOneDReader {
public:
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray&, const THints*) override {
        rows.push_back(rowNumber);
        return nullptr;
    }
    std::vector<int> rows;
};

TEST(OneDReaderScan, RowsMiddleOutFiveApartBothDirections) {
    struct Case {
        int height;
        std::vector<int> rows; // each row twice: forwards, then reversed
    };
    // Height 11 starts at row 5, then goes 5 up to row 0 and 5 down to row 10. Height 12 starts at
    // 6 and visits 1 and 11.
    for (const Case& c : std::vector<Case>{{1, {0, 0}}, {11, {5, 5, 0, 0, 10, 10}}, {12, {6, 6, 1, 1, 11, 11}}}) {
        constexpr int width = 20;
        std::vector<uint8_t> pixels;
        pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(c.height));
        for (int i = 0; i < width * c.height; ++i) pixels.push_back((i / 2) % 2 == 0 ? 0 : 255);
        auto image = bitmapFromLuminances(std::move(pixels), width, c.height);
        TRowRecorder reader;
        THints hints;
        hints.put(TDecodeHintType::TRY_HARDER);
        // Without this hint a failed scan would go on to the turned picture, and its rows would be
        // recorded too.
        hints.put(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
        EXPECT_EQ(reader.decode(*image, &hints), nullptr);
        EXPECT_EQ(reader.rows, c.rows) << "height " << c.height;
    }
}

// Finds a "symbol" only in rows of the given length, reporting an orientation of its own.
class TOrientedFinder : public TOneDReader {
public:
    explicit TOrientedFinder(int rowLength) : FRowLength(rowLength) {}
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints*) override {
        // The test picture is 20 wide and 30 high, so a finder set to 30 misses every upright row
        // and answers only once the picture is turned.
        if (row.size() != FRowLength) return nullptr;
        const float y = static_cast<float>(rowNumber);
        auto result = std::make_unique<TReadResult>(
            "x", std::vector<uint8_t>{}, std::vector<TResultPoint>{{1, y}, {4, y}, {7, y}}, TBarcodeFormat::CODE_128);
        result->putMetaData(TResultMetadataType::ORIENTATION, TResultMetaData::createIntegerMetadata(90));
        return result;
    }

private:
    int FRowLength;
};

TEST(OneDReaderScan, TurnedResultAddsToOrientationAndMapsEveryPoint) {
    constexpr int width = 20, height = 30;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(((x / 2) + (y / 2)) % 2 == 0 ? 0 : 255);
    auto image = bitmapFromLuminances(std::move(pixels), width, height);
    THints tryHarder;
    tryHarder.put(TDecodeHintType::TRY_HARDER);
    TOrientedFinder reader(height); // rows of the turned picture are `height` long
    const auto result = reader.decode(*image, &tryHarder);
    ASSERT_NE(result, nullptr);
    // Turning contributes 270 and the finder already reported 90; the sum of 360 wraps to 0.
    EXPECT_EQ(*result->resultMetaData()->getInteger(TResultMetadataType::ORIENTATION), 0);
    // The turned picture's middle row is 10; (x, y) -> (width - 1 - y, x).
    EXPECT_EQ(result->resultPoints(), (std::vector<TResultPoint>{{9, 1}, {9, 4}, {9, 7}}));
}

std::unique_ptr<TReadResult> decodeFixture(TOneDReader& reader, const std::string& name,
                                           const THints* hints = nullptr) {
    auto image = loadFixtureImage("oned/" + name);
    if (!image) {
        // Null is also the normal answer for an unreadable picture, so a missing fixture is
        // recorded as a failure here. Otherwise tests that expect null would pass without reading
        // anything.
        ADD_FAILURE() << "cannot load " << name;
        return nullptr;
    }
    return reader.decode(*image, hints);
}

TEST(OneDReaderScan, ReversedRowPointsAreMirroredWithoutCallback) {
    const auto forwardImage = loadFixtureImage("oned/c128_setB.png");
    ASSERT_NE(forwardImage, nullptr);
    const int width = forwardImage->width();

    std::vector<TResultPoint> reported;
    THints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              TResultPointEventObject([&reported](const TResultPoint& p) { reported.push_back(p); }));

    TCode128Reader reader;
    const auto forward = decodeFixture(reader, "c128_setB.png", &hints);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(reported.size(), 2u);

    // The same picture turned by 180 degrees is only readable right-to-left.
    reported.clear();
    const auto upsideDown = decodeFixture(reader, "c128_setB_upside_down.png", &hints);
    ASSERT_NE(upsideDown, nullptr);
    EXPECT_EQ(upsideDown->text(), forward->text());
    // The callback stays silent for a reversed row, where its points would be in mirrored
    // coordinates. Only the final result carries points, already mapped back.
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(upsideDown->resultMetaData(), nullptr);
    ASSERT_EQ(upsideDown->resultPoints().size(), 2u);
    // Pixel x of a reversed row is pixel width - 1 - x of the picture: with a width of 100, 10
    // becomes 89.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(upsideDown->resultPoints()[i].x(),
                        static_cast<float>(width) - forward->resultPoints()[i].x() - 1);
}

TEST(OneDReaderScan, RotationRetryOnlyWhenTryingHarder) {
    TCode128Reader reader;
    const auto horizontal = decodeFixture(reader, "c128_setB.png");
    ASSERT_NE(horizontal, nullptr);

    EXPECT_EQ(decodeFixture(reader, "c128_setB_vertical.png"), nullptr);

    THints withoutRotation;
    withoutRotation.put(TDecodeHintType::TRY_HARDER);
    withoutRotation.put(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    EXPECT_EQ(decodeFixture(reader, "c128_setB_vertical.png", &withoutRotation), nullptr);

    THints tryHarder;
    tryHarder.put(TDecodeHintType::TRY_HARDER);
    // Found without turning: no orientation.
    const auto unturned = decodeFixture(reader, "c128_setB.png", &tryHarder);
    ASSERT_NE(unturned, nullptr);
    EXPECT_EQ(unturned->resultMetaData(), nullptr);

    const auto turned = decodeFixture(reader, "c128_setB_vertical.png", &tryHarder);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->text(), horizontal->text());
    ASSERT_NE(turned->resultMetaData(), nullptr);
    const int32_t* orientation = turned->resultMetaData()->getInteger(TResultMetadataType::ORIENTATION);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(*orientation, 270);
    // The vertical picture is the horizontal one turned clockwise: (x, y) -> (h - 1 - y, x).
    const float height = 70;
    ASSERT_EQ(turned->resultPoints().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(turned->resultPoints()[i].x(), height - 1 - horizontal->resultPoints()[i].y());
        EXPECT_FLOAT_EQ(turned->resultPoints()[i].y(), horizontal->resultPoints()[i].x());
    }
}

} // namespace
} // namespace barcode
