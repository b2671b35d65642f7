#pragma once
// The pictures a run of `readbarcodes` reads, from the paths on its command line.

#include <optional>
#include <string>
#include <vector>

namespace batch {

struct Input {
    std::string path;                 // "-" for standard input
    std::optional<std::string> error; // set when the path cannot be read at all (e.g. a folder that cannot be listed)
};

// Files stay as given (whatever their name), folders become their picture files, searched
// recursively and sorted by path; a second "-" is an error, standard input being read once.
std::vector<Input> expandInputs(const std::vector<std::string>& paths);

} // namespace batch
