/*
 * Draws a one-line progress display by rewriting the same terminal row. Each update that passes
 * the throttle measures the time since construction, has the static render build the text from
 * plain numbers, and writes it after a carriage return. A shown flag links drawing and clearing,
 * so erasing happens only when a bar is on screen.
 */
#include "cli/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace batch {

namespace {

int terminalWidth(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::string clock(double seconds) {
    // The check comes before rounding, so lround never sees NaN, infinity or a huge value; render
    // passes -1 when no rate is known yet.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 359999) return "--:--";
    const long total = std::lround(seconds);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

} // namespace

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, size_t total)
    : FStream(stream), FEnabled(enabled), FTotal(total), FStart(std::chrono::steady_clock::now()), FLastDraw() {}

ProgressBar::~ProgressBar() { clear(); }

std::string ProgressBar::render(size_t done, size_t total, size_t found, double seconds, int width) {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    // The min keeps the unsigned subtraction from wrapping if done exceeds total.
    const double left = rate > 0 ? static_cast<double>(total - std::min(done, total)) / rate : -1;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, " %zu/%zu  %.1f pictures/s  %s left  %zu found", done, total, rate,
                  clock(left).c_str(), found);
    const std::string tail = numbers;
    // The bar takes what the numbers leave of the line, between 10 and 40 columns.
    const int barWidth = std::clamp(width - 3 - static_cast<int>(tail.size()), 10, 40);
    const int filled =
        total == 0
            ? barWidth
            : static_cast<int>(static_cast<double>(barWidth) * static_cast<double>(done) / static_cast<double>(total));
    std::string line = "[" + std::string(static_cast<size_t>(std::clamp(filled, 0, barWidth)), '#') +
                       std::string(static_cast<size_t>(barWidth - std::clamp(filled, 0, barWidth)), '.') + "]" + tail;
    // A line that wrapped would leave its upper row behind, since the carriage return and erase
    // reach only the current row.
    if (static_cast<int>(line.size()) >= width && width > 1) line.resize(static_cast<size_t>(width - 1));
    return line;
}

void ProgressBar::update(size_t done, size_t found, bool force) {
    if (!FEnabled) return;
    FDone = done, FFound = found;
    const auto now = std::chrono::steady_clock::now();
    // After a clear the bar is not shown, so the next update skips the wait.
    if (!force && FShown && now - FLastDraw < std::chrono::milliseconds(100)) return;
    FLastDraw = now;
    const double seconds = std::chrono::duration<double>(now - FStart).count();
    const std::string line = render(done, FTotal, found, seconds, terminalWidth(FStream));
    std::fprintf(FStream, "\r%s\033[K", line.c_str());
    std::fflush(FStream);
    FShown = true;
}

void ProgressBar::clear() {
    if (!FEnabled || !FShown) return;
    std::fputs("\r\033[K", FStream);
    std::fflush(FStream);
    FShown = false;
}

} // namespace batch
