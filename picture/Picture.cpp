/*
 * Turns a file or a block of bytes into Image pages, in colour or in grey. The path overloads read
 * the whole file and pass it to the span overloads, where kindOf picks the decoder from the
 * leading bytes. Failures reach the caller as PictureError, whether the file could not be read,
 * matched no kind or was refused by its decoder. Grey loading has two routes: four kinds are
 * decoded straight to grey, and the others are loaded in colour and converted page by page.
 */
#include "picture/Picture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "picture/GifFormat.h"
#include "picture/HeifFormat.h"
#include "picture/PictureLoader.h"
#include "picture/TiffFormat.h"
#include "picture/WebpFormat.h"

namespace barcode {

namespace {

// Files larger than this are not pictures worth reading.
constexpr std::uintmax_t MAX_FILE_SIZE = std::uintmax_t{1} << 30;
// A document with more pages than this is read up to here.
constexpr size_t MAX_PAGES = 1000;

// The length is compared first, so data shorter than the magic is a mismatch and is not read past
// its end.
bool startsWith(std::span<const uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The loader's extension for the kind the first bytes announce; empty when none matches.
std::string_view kindOf(std::span<const uint8_t> bytes) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes inside a magic. As a plain C string the ICO magic would
    // end at its first zero, have length 0 and match every file.
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n"sv)) return "png";
    if (startsWith(bytes, "\xff\xd8\xff"sv)) return "jpg";
    if (startsWith(bytes, "BM"sv)) return "bmp";
    if (startsWith(bytes, "II*\0"sv) || startsWith(bytes, "MM\0*"sv)) return "tif";
    if (startsWith(bytes, "\0\0\1\0"sv)) return "ico";
    if (startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv)) return "gif";
    // Bytes 4 to 7 hold the RIFF length and are skipped; the form name at byte 8 tells WebP from
    // other RIFF files.
    if (startsWith(bytes, "RIFF"sv) && bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return "webp";
    // An ISO media file whose major brand is one of HEIF's still-picture brands.
    if (bytes.size() >= 12 && std::memcmp(bytes.data() + 4, "ftyp", 4) == 0) {
        const std::string_view brand(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
        for (std::string_view heif :
             {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "hevc"sv, "hevx"sv, "mif1"sv, "msf1"sv, "avif"sv, "avis"sv})
            if (brand == heif) return "heif";
    }
    // An ISO media file of another brand, such as a video, also ends up here.
    return {};
}

// Takes over the bitmap's pixel buffer without copying it, so the bitmap must not be used
// afterwards.
Image toImage(TBitmap&& bitmap) {
    Image image;
    image.width = bitmap.width;
    image.height = bitmap.height;
    image.layout = PixelLayout::Bgr;
    image.pixels = std::move(bitmap.pixels);
    return image;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::error_code error;
    // Asked before opening, since on some systems a directory opens as a stream and fails only
    // when read. A missing path gives false here and is reported by the open below.
    if (std::filesystem::is_directory(path, error)) throw PictureError("is a directory");
    std::ifstream file(path, std::ios::binary);
    // errno has to be read right after the failed open, before another call can change it.
    if (!file) throw PictureError(std::strerror(errno));
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw PictureError(error.message());
    // Checked before the buffer is allocated; a file of exactly 1 GiB still passes.
    if (size > MAX_FILE_SIZE) throw PictureError("file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that shrank after its size was taken gives a short read, which fails here. An empty
    // file reads well and is refused later as an unknown kind.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw PictureError("cannot read the file");
    return bytes;
}

} // namespace

Image loadImage(std::span<const uint8_t> bytes) {
    const std::string_view kind = kindOf(bytes);
    if (kind.empty()) throw PictureError("unknown picture kind");
    // The kinds `readbarcode` does not read have their decoders outside its extension table.
    std::optional<TBitmap> bitmap = kind == "gif"    ? decodeGif(bytes)
                                    : kind == "webp" ? decodeWebp(bytes)
                                    : kind == "heif" ? decodeHeif(bytes)
                                                     : loadPictureFromMemory(bytes, kind);
    if (!bitmap) throw PictureError("damaged or unsupported " + std::string(kind) + " picture");
    return toImage(std::move(*bitmap));
}

// The vector from readFile is a temporary that lives until the full expression ends, so the span
// stays valid for the whole call. The same holds for the other path overloads.
Image loadImage(const std::string& path) { return loadImage(std::span<const uint8_t>(readFile(path))); }

std::vector<Image> loadImagePages(std::span<const uint8_t> bytes) {
    if (kindOf(bytes) != "tif") {
        std::vector<Image> pages;
        pages.push_back(loadImage(bytes));
        return pages;
    }
    std::vector<TBitmap> bitmaps = decodeTiffPages(bytes, MAX_PAGES);
    // The page decoder reports failure as an empty list, so a returned list holds at least one
    // page.
    if (bitmaps.empty()) throw PictureError("damaged or unsupported tif picture");
    std::vector<Image> pages;
    pages.reserve(bitmaps.size());
    for (TBitmap& bitmap : bitmaps) pages.push_back(toImage(std::move(bitmap)));
    return pages;
}

std::vector<Image> loadImagePages(const std::string& path) {
    return loadImagePages(std::span<const uint8_t>(readFile(path)));
}

std::vector<Image> loadGreyImagePages(std::span<const uint8_t> bytes) {
    const std::string_view kind = kindOf(bytes);
    std::vector<Image> pages;
    if (kind == "png" || kind == "jpg" || kind == "bmp" || kind == "ico") {
        std::optional<TGreyImage> grey = loadGreyPictureFromMemory(bytes, kind);
        if (!grey) throw PictureError("damaged or unsupported " + std::string(kind) + " picture");
        Image page;
        page.width = grey->width;
        page.height = grey->height;
        page.layout = PixelLayout::Grey;
        page.pixels = std::move(grey->pixels);
        pages.push_back(std::move(page));
        return pages;
    }
    // Unknown kinds come this way too, and loadImagePages throws for them.
    pages = loadImagePages(bytes);
    for (Image& page : pages) {
        // Colour pages of the other kinds, turned grey with the weights the scan uses.
        const size_t count = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
        std::vector<uint8_t> grey;
        grey.reserve(count);
        // One call converts the whole page, which relies on rows lying back to back at 3 bytes a
        // pixel: a 1000 x 800 page goes from 2,400,000 bytes to 800,000.
        appendGreyOfBgr(grey, page.pixels.data(), count);
        page.pixels = std::move(grey);
        page.layout = PixelLayout::Grey;
    }
    return pages;
}

std::vector<Image> loadGreyImagePages(const std::string& path) {
    return loadGreyImagePages(std::span<const uint8_t>(readFile(path)));
}

} // namespace barcode
