#include "picture/Picture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "picture/PictureLoader.h"

namespace barcode {

namespace {

// Files larger than this are not pictures worth reading.
constexpr std::uintmax_t MAX_FILE_SIZE = std::uintmax_t{1} << 30;

bool startsWith(std::span<const uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The loader's extension for the kind the first bytes announce; empty when none matches.
std::string_view kindOf(std::span<const uint8_t> bytes) {
    using namespace std::string_view_literals;
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n"sv)) return "png";
    if (startsWith(bytes, "\xff\xd8\xff"sv)) return "jpg";
    if (startsWith(bytes, "BM"sv)) return "bmp";
    if (startsWith(bytes, "II*\0"sv) || startsWith(bytes, "MM\0*"sv)) return "tif";
    if (startsWith(bytes, "\0\0\1\0"sv)) return "ico";
    return {};
}

} // namespace

Image loadImage(std::span<const uint8_t> bytes) {
    const std::string_view kind = kindOf(bytes);
    if (kind.empty()) throw PictureError("unknown picture kind");
    std::optional<TBitmap> bitmap = loadPictureFromMemory(bytes, kind);
    if (!bitmap) throw PictureError("damaged or unsupported " + std::string(kind) + " picture");
    Image image;
    image.width = bitmap->width;
    image.height = bitmap->height;
    image.layout = PixelLayout::Bgr;
    image.pixels = std::move(bitmap->pixels);
    return image;
}

Image loadImage(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw PictureError("is a directory");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw PictureError(std::strerror(errno));
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw PictureError(error.message());
    if (size > MAX_FILE_SIZE) throw PictureError("file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw PictureError("cannot read the file");
    return loadImage(std::span<const uint8_t>(bytes));
}

} // namespace barcode
