/*
 * Checks the value types that carry a decoded barcode: the result with its points and metadata,
 * the point type with its ordering helper, the rounding and distance helpers, and the decoder's
 * own result. Metadata is absent until the first entry is put and is then merged by key, while
 * points are appended in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "barcode/Model/DecoderResult.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/ReadResult.h"

using namespace barcode;

TEST(ReadResult, ConstructionAndText) {
    EXPECT_THROW(TReadResult("", {}, {}, TBarcodeFormat::QR_CODE), EArgumentError);
    // Differs from the construction before it in its raw bytes, which are enough to build a
    // result; toString then reports their count.
    TReadResult bytesOnly("", {1, 2, 3}, {}, TBarcodeFormat::QR_CODE);
    EXPECT_EQ(bytesOnly.toString(), "[3 bytes]");
    EXPECT_EQ(bytesOnly.resultMetaData(), nullptr);
}

TEST(ReadResult, PointsAndMetadata) {
    TReadResult result("abc", {}, {{1, 1}, {2, 2}, {3, 3}}, TBarcodeFormat::CODE_128);
    result.addResultPoints({{4, 4}, {5, 5}});
    ASSERT_EQ(result.resultPoints().size(), 5u);
    EXPECT_EQ(result.resultPoints()[3], TResultPoint(4, 4));

    result.putMetaData(TResultMetadataType::ORIENTATION, TResultMetaData::createIntegerMetadata(90));
    result.putMetaData(TResultMetadataType::ORIENTATION, TResultMetaData::createIntegerMetadata(270));
    TResultMetaData extra;
    extra.put(TResultMetadataType::POSSIBLE_COUNTRY, TResultMetaData::createStringMetadata("US/CA"));
    // Merges into the metadata already there: ORIENTATION is missing from extra and keeps the 270
    // that replaced 90.
    result.putAllMetaData(&extra);
    ASSERT_NE(result.resultMetaData(), nullptr);
    EXPECT_EQ(*result.resultMetaData()->getInteger(TResultMetadataType::ORIENTATION), 270);
    EXPECT_EQ(*result.resultMetaData()->getString(TResultMetadataType::POSSIBLE_COUNTRY), "US/CA");
    // ORIENTATION holds an integer, so asking for it as a string gives null rather than a
    // converted value.
    EXPECT_EQ(result.resultMetaData()->getString(TResultMetadataType::ORIENTATION), nullptr);
}

TEST(ResultPoint, EqualityHashAndNaN) {
    EXPECT_TRUE(TResultPoint(1.5f, 2).equals(TResultPoint(1.5f, 2)));
    EXPECT_EQ(TResultPoint(1.5f, 2).getHashCode(), TResultPoint(1.5f, 2).getHashCode());
    EXPECT_TRUE(TResultPoint(0.0f, 0).equals(TResultPoint(-0.0f, 0)));
    // -0.0 compares equal to 0.0 but has its sign bit set, and the hash works on the stored bits.
    EXPECT_NE(TResultPoint(0.0f, 0).getHashCode(), TResultPoint(-0.0f, 0).getHashCode());
    // 1.0f is 3F800000: its first stored byte is 00, so the reversed pattern is 0000803F.
    EXPECT_EQ(TResultPoint(0, 1.0f).getHashCode(), 0x0000803F);

    TResultPoint p(3, 4);
    p.setX(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.x(), 3); // a NaN is never stored
    p.setX(7);
    EXPECT_EQ(p.x(), 7);
    EXPECT_EQ(TResultPoint(2.5f, -1).toString(), "(2.5),(-1)");
}

TEST(ResultPoint, OrderBestPatterns) {
    std::vector<TResultPoint> points = {{0, 0}, {10, 0}, {0, 10}};
    // The longest side joins (10, 0) and (0, 10), so the point opposite it, (0, 0), goes in the
    // middle. The turn then settles the ends: for the expected order it is 10*10 - 0*0 = 100, and
    // with the ends exchanged it would be -100.
    TResultPointHelpers::orderBestPatterns(std::span<TResultPoint>(points));
    EXPECT_EQ(points, (std::vector<TResultPoint>{{0, 10}, {0, 0}, {10, 0}}));
    // Any input order gives the same answer.
    std::vector<TResultPoint> shuffled = {{10, 0}, {0, 10}, {0, 0}};
    TResultPointHelpers::orderBestPatterns(std::span<TResultPoint>(shuffled));
    EXPECT_EQ(shuffled, points);

    // Nearly collinear: the turn value is a tiny negative number that single-precision products
    // would round to 0, so A and C are swapped.
    std::vector<TResultPoint> flat = {{46.125f, 198.25f}, {66.7204056f, 196.38765f}, {93.125f, 194.0f}};
    TResultPointHelpers::orderBestPatterns(std::span<TResultPoint>(flat));
    EXPECT_EQ(flat, (std::vector<TResultPoint>{{93.125f, 194.0f}, {66.7204056f, 196.38765f}, {46.125f, 198.25f}}));
}

TEST(MathUtils, RoundToInt) {
    struct Case {
        float in;
        int out;
    };
    // Halves round away from zero, so -2.5 gives -3. NaN and infinity need handling of their own,
    // because converting them to int is undefined in C++.
    for (const Case& c :
         {Case{2.5f, 3}, Case{-2.5f, -3}, Case{2.49f, 2}, Case{0, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
          Case{std::numeric_limits<float>::infinity(), 2147483647}})
        EXPECT_EQ(TMathUtils::roundToInt(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(TMathUtils::distance(0.0f, 0.0f, 3.0f, 4.0f), 5.0f);
}

TEST(DecoderResult, StructuredAppendAndChecks) {
    TDecoderResult plain({1}, "", nullptr, "L");
    EXPECT_FALSE(plain.structuredAppend());
    // Passing 0 and 3 marks the result as structured append, even though one of them is zero.
    TDecoderResult appended({1}, "x", nullptr, "M", 0, 3);
    EXPECT_TRUE(appended.structuredAppend());
    EXPECT_THROW(TDecoderResult({}, "", nullptr, ""), EArgumentError);
}
