/*
 * Runs the real barcode readers on fixture pictures and checks which readers the hints select, in
 * what order, and what text a scan returns. The hint tests turn a reader list into labels and
 * compare it with an expected sequence. The scan tests hand hints to a scan manager at
 * construction and then pass it pictures. A manager carries state from one scan to the next, since
 * a successful reader moves to the front of its list. The last test therefore compares texts, not
 * reader order, between single scans and scans on several threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <typeinfo>

#include "barcode/Datamatrix/DataMatrixReader.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "barcode/QrCode/QRCodeReader.h"
#include "barcode/OnePass/ScanManager.h"
#include "tests/FixtureSupport.h"

using namespace barcode;

namespace {

// Labels follow the list's own order, so index 0 is the reader tried first. The match is on the
// exact dynamic type: a class derived from one of these readers would come out as "?" and fail the
// comparison.
std::vector<std::string> readerKinds(const TMultiFormatReader& reader) {
    std::vector<std::string> kinds;
    for (const auto& r : reader.readers()) {
        // typeid reports the dynamic type only for an expression of polymorphic class type;
        // applied to r it would name the smart pointer instead.
        const IReader& ref = *r;
        const std::type_info& type = typeid(ref);
        if (type == typeid(TCode128Reader))
            kinds.push_back("CODE_128");
        else if (type == typeid(TCode93Reader))
            kinds.push_back("CODE_93");
        else if (type == typeid(TCode39Reader))
            kinds.push_back("CODE_39");
        else if (type == typeid(TITFReader))
            kinds.push_back("ITF");
        else if (type == typeid(TEAN13Reader))
            kinds.push_back("EAN_13");
        else if (type == typeid(TEAN8Reader))
            kinds.push_back("EAN_8");
        else if (type == typeid(TUPCAReader))
            kinds.push_back("UPC_A");
        else if (type == typeid(TUPCEReader))
            kinds.push_back("UPC_E");
        else if (type == typeid(TQRCodeReader))
            kinds.push_back("QR_CODE");
        else if (type == typeid(TDataMatrixReader))
            kinds.push_back("DATA_MATRIX");
        else
            kinds.push_back("?");
    }
    return kinds;
}

// Compared element by element, so a change to the default readers or to their order has to be made
// here too.
const std::vector<std::string> kDefaultOrder = {"CODE_128", "UPC_A", "UPC_E",   "EAN_13",  "EAN_8",
                                                "CODE_93",  "ITF",   "CODE_39", "QR_CODE", "DATA_MATRIX"};

} // namespace

// The expected lists show that the order of the request does not matter and that a repeated format
// gives one reader. A restricted list has its own order: DATA_MATRIX comes before UPC_A there,
// though it is last in the default list.
TEST(MultiFormatReader, ReaderListsFollowTheHints) {
    struct Case {
        std::vector<TBarcodeFormat> formats;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{TBarcodeFormat::QR_CODE}, {"QR_CODE"}},
        {{TBarcodeFormat::UPC_E, TBarcodeFormat::CODE_128}, {"CODE_128", "UPC_E"}},
        {{TBarcodeFormat::CODE_39, TBarcodeFormat::UPC_A, TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::CODE_39},
         {"DATA_MATRIX", "UPC_A", "CODE_39"}},
        // Values outside the reader table leave the default list.
        {{static_cast<TBarcodeFormat>(1), TBarcodeFormat::UPCEAN_EXTENSION}, kDefaultOrder},
        {{}, kDefaultOrder},
    };
    for (const Case& c : cases) {
        THints hints;
        // The hint is stored even when the list is empty, so the last case covers a hint that is
        // present but names nothing, unlike the null hints below.
        hints.put(TDecodeHintType::POSSIBLE_FORMATS, c.formats);
        TMultiFormatReader reader;
        reader.setHints(&hints);
        EXPECT_EQ(readerKinds(reader), c.expected);
    }
    TMultiFormatReader plain;
    plain.setHints(nullptr);
    EXPECT_EQ(readerKinds(plain), kDefaultOrder);

    THints wrong;
    // The number type differs from TBarcodeFormat, so the stored value cannot be read as a format
    // list. The error comes from setHints itself, before any picture is decoded.
    wrong.put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<int>{2048});
    EXPECT_THROW(plain.setHints(&wrong), EInvalidCast);
}

TEST(MultiFormatReader, Code39FlagsComeFromTheHints) {
    const TBitmap check = test::loadFixturePicture("oned/c39_check.png"),
                  fullAscii = test::loadFixturePicture("oned/c39_fullascii.png");
    // With no hints the check character W stays in the text, and the full ASCII pairs such as +O
    // are returned as they were encoded.
    EXPECT_EQ(TScanManager().scan(check)->text(), "ABC-123W");
    EXPECT_EQ(TScanManager().scan(fullAscii)->text(), "C+O+D+E39+E+X+T");

    auto checkHints = std::make_unique<THints>();
    checkHints->put(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT, false); // presence is what counts
    // The Code 39 values of ABC-123 are 10, 11, 12, 36, 1, 2 and 3. They add up to 75, and 75 mod
    // 43 is 32, the value of W, so the last character passes as check digit and is dropped.
    EXPECT_EQ(TScanManager(TBarcodeFormat::NONE, std::move(checkHints)).scan(check)->text(), "ABC-123");

    auto extendedHints = std::make_unique<THints>();
    extendedHints->put(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
    // In extended mode a plus sign and a letter stand for the lower-case letter: +O becomes o,
    // while C, 3 and 9 stand for themselves.
    EXPECT_EQ(TScanManager(TBarcodeFormat::NONE, std::move(extendedHints)).scan(fullAscii)->text(), "Code39ext");
}

TEST(ScanManager, EndToEnd) {
    const TBitmap qr = test::loadFixturePicture("scan/qr_numeric_v1_L.png");
    TScanManager manager;
    auto first = manager.scan(qr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "31415926535897932384");
    EXPECT_EQ(first->format(), TBarcodeFormat::QR_CODE);
    // The QR reader moved to the front: the next scan tries it first.
    EXPECT_EQ(readerKinds(manager.reader())[0], "QR_CODE");
    EXPECT_EQ(manager.scan(qr)->text(), "31415926535897932384");

    const TBitmap inverted = test::loadFixturePicture("scan/qr_alnum_v2_M_inverted.png");
    // A miss is a null result, not an exception. The same picture is read below once inversion is
    // enabled, which shows that the hint makes the difference.
    EXPECT_EQ(TScanManager().scan(inverted), nullptr);
    auto hints = std::make_unique<THints>();
    hints->put(TDecodeHintType::ENABLE_INVERSION);
    auto result = TScanManager(TBarcodeFormat::NONE, std::move(hints)).scan(inverted);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "HELLO WORLD 2024 $%*+-./:");
}

// Each scan manager owns all of its working storage: scans on several threads at once, each on
// symbologies whose readers keep row buffers, counters and cached matrices, give the same texts
// as scans one at a time.
TEST(ScanManager, ScansOnSeveralThreadsDoNotInterfere) {
    struct Case {
        std::string path;
        std::string text;
    };
    // Taken from the fixture manifest instead of being written out here, unlike the other texts.
    const std::string dmExpected = test::manifestText("dm/dm_c40_52x52.png");
    const std::vector<Case> cases = {
        {"scan/qr_numeric_v1_L.png", "31415926535897932384"},
        {"oned/ean13_addon5.png", "5901234123457"},
        {"oned/upce_ns0.png", "01234565"},
        {"oned/c128_setB.png", "Hello-128 World"},
        {"oned/c39_alphabet.png", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
        {"oned/itf_16.png", "1122334455667788"},
        {"dm/dm_c40_52x52.png", dmExpected},
    };
    // The texts of one scan at a time are the reference.
    std::vector<TBitmap> pictures;
    // Filled from the single scans in step with pictures, so one index selects the same entry in
    // cases, pictures and expected.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        TBitmap bitmap = test::loadFixturePicture(c.path);
        auto result = TScanManager().scan(bitmap);
        // Leaves the test before any thread has been started, so no joinable thread is destroyed
        // on this path.
        ASSERT_NE(result, nullptr) << c.path;
        EXPECT_EQ(result->text(), c.text) << c.path;
        pictures.push_back(std::move(bitmap));
        expected.push_back(result->text());
    }

    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    // All inner vectors exist before the first thread starts, and each thread appends only to its
    // own, so no lock is needed.
    std::vector<std::vector<std::string>> seen(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the thread runs. The rest is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            TScanManager manager; // one per thread, reused for every scan of that thread
            for (int round = 0; round < kRounds; ++round)
                for (size_t i = 0; i < pictures.size(); ++i) {
                    // Each thread walks the pictures from a different starting point.
                    const size_t k = (i + static_cast<size_t>(t)) % pictures.size();
                    auto result = manager.scan(pictures[k]);
                    // A miss still adds an entry; skipping it would shift the later texts against
                    // the pictures they belong to.
                    seen[static_cast<size_t>(t)].push_back(result ? result->text() : std::string("<none>"));
                }
        });
    }
    // The texts may be read only after every thread has finished writing them.
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        const auto& texts = seen[static_cast<size_t>(t)];
        ASSERT_EQ(texts.size(), kRounds * pictures.size());
        for (size_t n = 0; n < texts.size(); ++n) {
            // Repeats the index sum of the thread loop. With 7 pictures, entry 12 of thread 3 is
            // 12 % 7 = 5, then (5 + 3) % 7 = 1, the EAN-13 picture.
            const size_t k = (n % pictures.size() + static_cast<size_t>(t)) % pictures.size();
            EXPECT_EQ(texts[n], expected[k]) << "thread " << t << ", " << cases[k].path;
        }
    }
}
