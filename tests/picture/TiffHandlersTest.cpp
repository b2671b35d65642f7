// The TIFF loader keeps quiet through handlers of its own handle: the process-wide libtiff
// handlers belong to the program that embeds the library, and loading must neither replace
// nor call them.
#include "picture/PictureLoader.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

namespace barcode::test {
namespace {

// libtiff's process-wide handlers take no user data, so the counts live at namespace scope.
std::atomic<int> globalMessages{0};
void countMessage(const char*, const char*, va_list) { ++globalMessages; }
void countMessageExt(thandle_t, const char*, const char*, va_list) { ++globalMessages; }

// Pictures that make libtiff complain: cut short inside the strips, an IFD pointing past the
// end, a tag of an unknown type, strips pointing past the end.
std::vector<std::vector<uint8_t>> damagedTiffs() {
    const std::vector<uint8_t> whole = readFile(formatsPath("tif_lzw.tiff"));
    std::vector<std::vector<uint8_t>> out;
    for (size_t length : {whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1})
        out.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    std::vector<uint8_t> farIfd = whole;
    farIfd[4] = farIfd[5] = farIfd[6] = 0x7F;
    out.push_back(farIfd);
    std::vector<uint8_t> scrambled = whole;
    for (size_t i = 8; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
    out.push_back(scrambled);
    return out;
}

class TiffHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        FPreviousError = TIFFSetErrorHandler(countMessage);
        FPreviousWarning = TIFFSetWarningHandler(countMessage);
        FPreviousErrorExt = TIFFSetErrorHandlerExt(countMessageExt);
        FPreviousWarningExt = TIFFSetWarningHandlerExt(countMessageExt);
        globalMessages = 0;
    }
    void TearDown() override {
        TIFFSetErrorHandler(FPreviousError);
        TIFFSetWarningHandler(FPreviousWarning);
        TIFFSetErrorHandlerExt(FPreviousErrorExt);
        TIFFSetWarningHandlerExt(FPreviousWarningExt);
    }

private:
    TIFFErrorHandler FPreviousError = nullptr, FPreviousWarning = nullptr;
    TIFFErrorHandlerExt FPreviousErrorExt = nullptr, FPreviousWarningExt = nullptr;
};

TEST_F(TiffHandlers, LoadingLeavesTheProcessWideHandlersAloneAndUncalled) {
    const auto damaged = damagedTiffs();
    // Read through libtiff's plain API, the same files do reach the process-wide handlers.
    for (const auto& bytes : damaged) {
        char path[] = "/tmp/tiff_handlers_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        if (TIFF* tiff = TIFFOpen(path, "r")) {
            uint32_t width = 0, height = 0;
            TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
            if (width > 0 && height > 0 && width < 4096 && height < 4096) {
                std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
                TIFFReadRGBAImage(tiff, width, height, raster.data(), 0);
            }
            TIFFClose(tiff);
        }
        unlink(path);
    }
    EXPECT_GT(globalMessages.load(), 0);

    globalMessages = 0;
    for (const auto& bytes : damaged) loadPictureFromMemory(bytes, "tiff");
    EXPECT_TRUE(loadPictureFromMemory(readFile(formatsPath("tif_lzw.tiff")), "tiff").has_value());
    EXPECT_EQ(globalMessages.load(), 0);
    EXPECT_EQ(TIFFSetErrorHandler(countMessage), &countMessage);
    EXPECT_EQ(TIFFSetWarningHandler(countMessage), &countMessage);
    EXPECT_EQ(TIFFSetErrorHandlerExt(countMessageExt), &countMessageExt);
    EXPECT_EQ(TIFFSetWarningHandlerExt(countMessageExt), &countMessageExt);
}

} // namespace
} // namespace barcode::test
