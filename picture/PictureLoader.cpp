/*
 * Loads pictures from a path or from memory by looking up a pair of decoders in a table keyed by
 * extension. The public functions differ in the picture type and in the small function that picks
 * the colour or the grey decoder from the table entry. Loading from a path reads the bytes first
 * and then joins the memory versions in decodeFromMemory. Exceptions from reading or decoding are
 * caught and come out as an empty optional, like other failures.
 */
#include "picture/PictureLoader.h"

#include "picture/BmpFormat.h"
#include "picture/IcoFormat.h"
#include "picture/JpegFormat.h"
#include "picture/PngFormat.h"
#include "picture/TiffFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace barcode {

namespace {

// Files larger than this are not pictures worth reading.
constexpr off_t MAX_FILE_SIZE = off_t{1} << 30;

using Decoder = std::optional<TBitmap> (*)(std::span<const uint8_t>);
using GreyDecoder = std::optional<TGreyImage> (*)(std::span<const uint8_t>);

struct Kind {
    std::string_view extension;
    Decoder decoder;
    GreyDecoder greyDecoder;
};

// Maps A to Z only, so the result does not depend on the locale, as that of tolower does.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// The result points into a static table and stays valid after the call; it is null for an unknown
// extension.
const Kind* kindFor(std::string_view extension) {
    static constexpr Kind KINDS[] = {{"bmp", decodeBmp, decodeBmpGrey},   {"png", decodePng, decodePngGrey},
                                     {"jpg", decodeJpeg, decodeJpegGrey}, {"jpeg", decodeJpeg, decodeJpegGrey},
                                     {"tif", decodeTiff, decodeTiffGrey}, {"tiff", decodeTiff, decodeTiffGrey},
                                     {"ico", decodeIco, decodeIcoGrey}};
    for (const Kind& kind : KINDS)
        if (equalsIgnoringCase(kind.extension, extension)) return &kind;
    return nullptr;
}

// The text after the last dot of the file name; empty when there is none.
std::string_view extensionOf(std::string_view path) {
    // The dot is searched for after the last slash, so one in a folder name does not count:
    // "a.png/scan" has no extension, while "a.b/scan.old.PNG" gives "PNG".
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// The whole content of a regular file. Opening does not wait on pipes or devices.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every way out, including an exception from allocating the buffer.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // Checked on the open descriptor and not on the path, so the answer is about the very file
    // that is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MAX_FILE_SIZE) return std::nullopt;
    std::vector<uint8_t> content(static_cast<size_t>(status.st_size));
    size_t done = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the size from fstat
    // is reached. If the file has shrunk since, read returns 0 and the buffer is cut to what
    // arrived.
    while (done < content.size()) {
        const ssize_t got = ::read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    content.resize(done);
    return content;
}

// Decodes with the kind's decoder chosen by `pick`; nothing on any failure.
template <class Picture, class Pick>
std::optional<Picture> decodeFromMemory(std::span<const uint8_t> data, std::string_view extension, Pick pick) {
    const Kind* kind = kindFor(extension);
    if (!kind) return std::nullopt;
    try {
        return pick(*kind)(data);
    } catch (...) { // out of memory, above all
        return std::nullopt;
    }
}

template <class Picture, class Pick>
std::optional<Picture> loadFile(const std::string& path, Pick pick) {
    // Embedded NULs would make the path name a different file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    const std::string_view extension = extensionOf(path);
    // Looked up before the file is opened, so a file with an unknown extension is not read at all.
    if (!kindFor(extension)) return std::nullopt;
    try {
        const auto content = readRegularFile(path);
        if (!content) return std::nullopt;
        return decodeFromMemory<Picture>(*content, extension, pick);
    } catch (...) {
        return std::nullopt;
    }
}

Decoder bitmapDecoder(const Kind& kind) { return kind.decoder; }
GreyDecoder greyDecoder(const Kind& kind) { return kind.greyDecoder; }

} // namespace

std::optional<TBitmap> loadPictureFromMemory(std::span<const uint8_t> data, std::string_view extension) {
    return decodeFromMemory<TBitmap>(data, extension, bitmapDecoder);
}

std::optional<TBitmap> loadPicture(const std::string& path) { return loadFile<TBitmap>(path, bitmapDecoder); }

std::optional<TGreyImage> loadGreyPictureFromMemory(std::span<const uint8_t> data, std::string_view extension) {
    return decodeFromMemory<TGreyImage>(data, extension, greyDecoder);
}

std::optional<TGreyImage> loadGreyPicture(const std::string& path) { return loadFile<TGreyImage>(path, greyDecoder); }

} // namespace barcode
