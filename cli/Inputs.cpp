#include "cli/Inputs.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace batch {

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

std::vector<Input> expandInputs(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    std::vector<Input> inputs;
    bool stdinTaken = false;
    for (const std::string& path : paths) {
        if (path == "-") {
            inputs.push_back(
                {path, stdinTaken ? std::optional<std::string>("standard input is read only once") : std::nullopt});
            stdinTaken = true;
            continue;
        }
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            inputs.push_back({path, std::nullopt}); // the loader tells what is wrong with it, if anything
            continue;
        }
        std::vector<std::string> found;
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            if (it->is_regular_file(kindError) && hasPictureExtension(it->path().string()))
                found.push_back(it->path().string());
        }
        if (error) {
            inputs.push_back({path, "cannot list the folder: " + error.message()});
            continue;
        }
        std::sort(found.begin(), found.end());
        for (std::string& file : found) inputs.push_back({std::move(file), std::nullopt});
    }
    return inputs;
}

} // namespace batch
