#include "picture/HeifFormat.h"

#include "picture/RgbaImage.h"

#include <dlfcn.h>
#include <libheif/heif.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace barcode {

namespace {

// libheif is opened on the first HEIF picture rather than at program start: with the codecs it
// brings (x265, de265, aom, dav1d) loading it took longer than reading a small photo. The table is
// filled once and never changes; it stays empty when the library is not installed.
struct THeifApi {
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_set_maximum_image_size_limit) setMaximumImageSizeLimit = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemoryWithoutCopy = nullptr;
    decltype(&heif_context_get_primary_image_handle) getPrimaryImageHandle = nullptr;
    decltype(&heif_image_handle_get_width) handleGetWidth = nullptr;
    decltype(&heif_image_handle_get_height) handleGetHeight = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_get_plane_readonly) getPlaneReadonly = nullptr;
    decltype(&heif_image_get_width) imageGetWidth = nullptr;
    decltype(&heif_image_get_height) imageGetHeight = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
};

template <typename Function>
bool bindSymbol(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const THeifApi* heifApi() {
    static const std::optional<THeifApi> api = []() -> std::optional<THeifApi> {
        // The library stays loaded for the life of the process.
        void* library = dlopen(HEIF_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) return std::nullopt;
        THeifApi table;
        const bool complete =
            bindSymbol(library, "heif_context_alloc", table.contextAlloc) &&
            bindSymbol(library, "heif_context_free", table.contextFree) &&
            bindSymbol(library, "heif_context_set_maximum_image_size_limit", table.setMaximumImageSizeLimit) &&
            bindSymbol(library, "heif_context_read_from_memory_without_copy", table.readFromMemoryWithoutCopy) &&
            bindSymbol(library, "heif_context_get_primary_image_handle", table.getPrimaryImageHandle) &&
            bindSymbol(library, "heif_image_handle_get_width", table.handleGetWidth) &&
            bindSymbol(library, "heif_image_handle_get_height", table.handleGetHeight) &&
            bindSymbol(library, "heif_image_handle_release", table.handleRelease) &&
            bindSymbol(library, "heif_decode_image", table.decodeImage) &&
            bindSymbol(library, "heif_image_get_plane_readonly", table.getPlaneReadonly) &&
            bindSymbol(library, "heif_image_get_width", table.imageGetWidth) &&
            bindSymbol(library, "heif_image_get_height", table.imageGetHeight) &&
            bindSymbol(library, "heif_image_release", table.imageRelease);
        if (!complete) return std::nullopt;
        return table;
    }();
    return api ? &*api : nullptr;
}

} // namespace

std::optional<TBitmap> decodeHeif(std::span<const uint8_t> data) {
    const THeifApi* const heif = heifApi();
    if (!heif) return std::nullopt;
    const auto contextFree = [heif](heif_context* context) { heif->contextFree(context); };
    const auto handleRelease = [heif](heif_image_handle* handle) { heif->handleRelease(handle); };
    const auto imageRelease = [heif](heif_image* image) { heif->imageRelease(image); };
    std::unique_ptr<heif_context, decltype(contextFree)> context(heif->contextAlloc(), contextFree);
    if (!context) return std::nullopt;
    // libheif takes the limit as the side of a square: its area is our pixel limit.
    heif->setMaximumImageSizeLimit(context.get(), static_cast<int>(std::sqrt(static_cast<double>(MAX_PICTURE_PIXELS))));
    if (heif->readFromMemoryWithoutCopy(context.get(), data.data(), data.size(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif->getPrimaryImageHandle(context.get(), &rawHandle).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(handleRelease)> handle(rawHandle, handleRelease);
    const int width = heif->handleGetWidth(handle.get());
    const int height = heif->handleGetHeight(handle.get());
    if (!pictureSizeAllowed(width, height)) return std::nullopt;
    // A grid of tiles may name one small tile again and again: a picture far larger than its file
    // is refused before it is decoded. Phones' photos hold some ten pixels a byte, a blank 12 MP
    // page about 1,500; this allows ten times more.
    constexpr uint64_t MAX_PIXELS_PER_BYTE = 16384;
    if (!codableIn(static_cast<uint64_t>(width), static_cast<uint64_t>(height), data.size(), MAX_PIXELS_PER_BYTE))
        return std::nullopt;

    heif_image* rawImage = nullptr;
    if (heif->decodeImage(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(imageRelease)> image(rawImage, imageRelease);
    int stride = 0;
    const uint8_t* plane = heif->getPlaneReadonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded picture may differ from the handle's size (transformations); use what was decoded.
    const int decodedWidth = heif->imageGetWidth(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif->imageGetHeight(image.get(), heif_channel_interleaved);
    if (!plane || !pictureSizeAllowed(decodedWidth, decodedHeight) || stride < decodedWidth * 4) return std::nullopt;
    auto rgba = TRgbaImage::create(decodedWidth, decodedHeight);
    if (!rgba) return std::nullopt;
    for (int y = 0; y < decodedHeight; ++y)
        std::memcpy(rgba->row(y), plane + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    static_cast<size_t>(decodedWidth) * 4);
    return flattenOnWhite(std::move(*rgba));
}

} // namespace barcode
