#include "picture/TiffFormat.h"

#include "picture/RgbaImage.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace barcode {

namespace {

// Largest single buffer the TIFF library may allocate while reading.
constexpr tmsize_t MAX_TIFF_ALLOCATION = tmsize_t{512} << 20;

struct MemoryFile {
    const uint8_t* data;
    uint64_t size;
    uint64_t position;
};

MemoryFile* fileOf(thandle_t handle) { return static_cast<MemoryFile*>(handle); }

tmsize_t readFile(thandle_t handle, void* buffer, tmsize_t length) {
    MemoryFile* file = fileOf(handle);
    if (length <= 0 || file->position >= file->size) return 0;
    const uint64_t available = file->size - file->position;
    const uint64_t count = static_cast<uint64_t>(length) < available ? static_cast<uint64_t>(length) : available;
    std::memcpy(buffer, file->data + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekFile(thandle_t handle, toff_t offset, int whence) {
    MemoryFile* file = fileOf(handle);
    // Offsets are unsigned; moving back from the current position or the end arrives
    // as a wrapped-around value, so the sums are taken modulo 2^64 on purpose.
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->size;
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    const uint64_t target = base + offset;
    if (target > (uint64_t{1} << 62)) return static_cast<toff_t>(-1);
    file->position = target;
    return target;
}

int closeFile(thandle_t) { return 0; }

toff_t sizeOfFile(thandle_t handle) { return fileOf(handle)->size; }

int refuseMap(thandle_t, void**, toff_t*) { return 0; }

void noUnmap(thandle_t, void*, toff_t) {}

// Every message about a file goes to the handlers of its own handle; returning 1 stops libtiff
// from passing it on to the process-wide handlers, which belong to the embedding program.
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffDeleter {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

using TiffHandle = std::unique_ptr<TIFF, TiffDeleter>;

// The picture of the directory the TIFF handle is on.
std::optional<TRgbaImage> directoryImage(TIFF* tiff, size_t fileSize) {
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    // A picture far larger than its file is refused before it is decoded. Uncoded pixels take at
    // least a bit each (this allows eight times that, for strips that share their bytes); fax
    // coding holds a blank 12 MP page in 548 bytes (22,000 pixels a byte), and the bound for
    // coded pixels is six times that.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t pixelsPerByte = compression == COMPRESSION_NONE ? 64 : uint64_t{1} << 17;
    if (!codableIn(width, height, fileSize, pixelsPerByte)) return std::nullopt;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) return std::nullopt;
    auto image = TRgbaImage::create(width, height);
    if (!image) return std::nullopt;

    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) return std::nullopt;
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t pixel = raster[i];
        uint8_t* out = image->rgba.data() + 4 * i;
        out[0] = static_cast<uint8_t>(TIFFGetR(pixel)), out[1] = static_cast<uint8_t>(TIFFGetG(pixel)),
        out[2] = static_cast<uint8_t>(TIFFGetB(pixel)), out[3] = static_cast<uint8_t>(TIFFGetA(pixel));
    }

    // The library multiplies colour by unassociated alpha, except for grey pictures.
    uint16_t photometric = 0xFFFF, extraCount = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool unassociated = extraCount > 0 && extraKinds && extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
    image->premultiplied = !(grey && unassociated);
    return image;
}

// Decodes with `each` called on every directory from the first, until it returns false.
template <typename Each>
void forEachDirectory(std::span<const uint8_t> data, Each each) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MAX_TIFF_ALLOCATION);

    MemoryFile file{data.data(), data.size(), 0};
    TiffHandle tiff(TIFFClientOpenExt("memory", "rm", &file, readFile, refuseWrite, seekFile, closeFile, sizeOfFile,
                                      refuseMap, noUnmap, options.get()));
    if (!tiff) return;
    do {
        if (!each(tiff.get())) return;
    } while (TIFFReadDirectory(tiff.get()) == 1);
}

// The first page.
std::optional<TRgbaImage> tiffImage(std::span<const uint8_t> data) {
    std::optional<TRgbaImage> first;
    forEachDirectory(data, [&](TIFF* tiff) {
        first = directoryImage(tiff, data.size());
        return false;
    });
    return first;
}

} // namespace

std::optional<TBitmap> decodeTiff(std::span<const uint8_t> data) { return flattenOnWhite(tiffImage(data)); }

std::optional<TGreyImage> decodeTiffGrey(std::span<const uint8_t> data) { return greyOnWhite(tiffImage(data)); }

std::vector<TBitmap> decodeTiffPages(std::span<const uint8_t> data, size_t maxPages) {
    std::vector<TBitmap> pages;
    bool damaged = false;
    forEachDirectory(data, [&](TIFF* tiff) {
        std::optional<TRgbaImage> page = directoryImage(tiff, data.size());
        if (!page) {
            damaged = true;
            return false;
        }
        pages.push_back(flattenOnWhite(std::move(*page)));
        return pages.size() < maxPages;
    });
    if (damaged) pages.clear();
    return pages;
}

} // namespace barcode
