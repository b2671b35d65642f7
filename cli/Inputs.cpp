/*
 * Turns command-line paths into the flat list of inputs to read, in the order given, recording a
 * problem on its own entry so that the other paths are still expanded.
 */
#include "cli/Inputs.h"

#include <filesystem>
#include <system_error>

#include "picture/Picture.h"

namespace batch {

std::vector<Input> expandInputs(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    std::vector<Input> inputs;
    bool stdinTaken = false;
    for (const std::string& path : paths) {
        if (path == "-") {
            // A repeated '-' keeps its place in the list, with an error in it.
            inputs.push_back(
                {path, stdinTaken ? std::optional<std::string>("standard input is read only once") : std::nullopt});
            stdinTaken = true;
            continue;
        }
        std::error_code error;
        // With an error code, is_directory returns false for a missing path instead of throwing,
        // so such a path is listed as a file.
        if (!fs::is_directory(path, error)) {
            inputs.push_back({path, std::nullopt}); // the loader tells what is wrong with it, if anything
            continue;
        }
        std::vector<std::string> found;
        try {
            found = barcode::listPictures(path);
        } catch (const barcode::PictureError& listError) {
            inputs.push_back({path, listError.what()});
            continue;
        }
        for (std::string& file : found) inputs.push_back({std::move(file), std::nullopt});
    }
    return inputs;
}

} // namespace batch
