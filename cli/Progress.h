#pragma once
// The progress bar `readbarcodes` draws on standard error while it reads many pictures.

#include <chrono>
#include <cstdio>
#include <string>

namespace batch {

class ProgressBar {
public:
    // Draws on `stream` only when `enabled`; `total` pictures are to be read.
    ProgressBar(std::FILE* stream, bool enabled, size_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool enabled() const { return FEnabled; }
    // Redraws with `done` pictures read and `found` symbols, at most ten times a second unless `force`.
    void update(size_t done, size_t found, bool force = false);
    // Removes the bar from its line, so that other output starts on a clean line; the next update draws it again.
    void clear();

    // The bar's text for a terminal `width` columns wide.
    static std::string render(size_t done, size_t total, size_t found, double seconds, int width);

private:
    std::FILE* FStream;
    bool FEnabled;
    size_t FTotal;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastDraw;
    bool FShown = false;
    size_t FDone = 0;
    size_t FFound = 0;
};

} // namespace batch
