#include "picture/HeifFormat.h"

#include "picture/RgbaImage.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace barcode {

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

} // namespace

std::optional<TBitmap> decodeHeif(std::span<const uint8_t> data) {
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(MAX_PICTURE_SIDE));
    if (heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (!pictureSizeAllowed(width, height)) return std::nullopt;

    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded picture may differ from the handle's size (transformations); use what was decoded.
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || !pictureSizeAllowed(decodedWidth, decodedHeight) || stride < decodedWidth * 4) return std::nullopt;
    auto rgba = TRgbaImage::create(decodedWidth, decodedHeight);
    if (!rgba) return std::nullopt;
    for (int y = 0; y < decodedHeight; ++y)
        std::memcpy(rgba->row(y), plane + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    static_cast<size_t>(decodedWidth) * 4);
    return flattenOnWhite(std::move(*rgba));
}

} // namespace barcode
