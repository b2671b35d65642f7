/*
 * Finds picture files under a folder by their extension alone, without opening them: listPictures
 * walks the tree, asks hasPictureExtension about each regular file and returns the matching paths
 * sorted.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "picture/Picture.h"

namespace barcode {

namespace {

constexpr std::array<std::string_view, 13> PICTURE_EXTENSIONS = {
    ".bmp", ".dib", ".png", ".jpg", ".jpeg", ".jpe", ".tif", ".tiff", ".ico", ".webp", ".gif", ".heic", ".heif"};

} // namespace

bool hasPictureExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::find(PICTURE_EXTENSIONS.begin(), PICTURE_EXTENSIONS.end(), extension) != PICTURE_EXTENSIONS.end();
}

std::vector<std::string> listPictures(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end; it.increment(error)) {
        // A separate error code, so that an entry whose type cannot be read is passed over, while
        // a failure of the walk itself ends the loop and throws.
        std::error_code kindError;
        if (it->is_regular_file(kindError) && hasPictureExtension(it->path().string()))
            found.push_back(it->path().string());
    }
    if (error) throw PictureError("cannot list the folder: " + error.message());
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace barcode
