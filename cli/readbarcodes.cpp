// readbarcodes [OPTIONS] PATH...: every barcode in pictures and folders of pictures, read on
// several cores, written in the order of the inputs.

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "cli/BatchOptions.h"
#include "cli/Inputs.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "picture/Picture.h"

namespace {

using batch::PictureResult;

// Fewer pictures than this finish before a bar would tell anything.
constexpr size_t PROGRESS_MIN_PICTURES = 5;

std::vector<barcode::Image> loadPages(const std::string& path) {
    if (path != "-") return barcode::loadGreyImagePages(path);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (bytes.empty()) throw barcode::PictureError("standard input is empty");
    return barcode::loadGreyImagePages(std::span<const uint8_t>(bytes));
}

std::string secondsText(std::chrono::milliseconds timeout) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(timeout.count()) / 1000);
    return text;
}

PictureResult readPicture(const batch::Input& input, const batch::BatchOptions& options) {
    PictureResult result;
    result.path = input.path;
    if (input.error) {
        result.error = input.error;
        return result;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::string timedOut = "gave up after the time limit of " + secondsText(options.timeout) + " s";
    try {
        std::vector<barcode::Image> pages = loadPages(input.path);
        result.pageCount = static_cast<int>(pages.size());
        barcode::ScanOptions scan = options.scan;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (options.timeout.count() > 0) {
                const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                if (spent >= options.timeout) throw barcode::ScanTimeout();
                scan.timeout = options.timeout - spent;
            }
            for (barcode::Symbol& symbol : barcode::scan(pages[i].view(), scan))
                result.symbols.push_back({static_cast<int>(i) + 1, std::move(symbol)});
            pages[i] = {}; // a page read is a page no longer held
            // The symbol limit is the picture's, not each page's.
            if (options.scan.maxSymbols > 0) {
                const int left = options.scan.maxSymbols - static_cast<int>(result.symbols.size());
                if (left <= 0) break;
                scan.maxSymbols = left;
            }
        }
    } catch (const barcode::ScanTimeout&) {
        result.symbols.clear();
        result.error = timedOut;
    } catch (const std::bad_alloc&) {
        result.symbols.clear();
        result.error = "not enough memory for this picture";
    } catch (const std::exception& error) {
        result.symbols.clear();
        result.error = error.what();
    }
    return result;
}

// Reads the pictures on `jobs` threads and hands each result over in input order. At most
// `window` pictures are read or waiting to be written at once, so memory stays bounded however
// many pictures there are.
class Batch {
public:
    Batch(const std::vector<batch::Input>& inputs, const batch::BatchOptions& options)
        : FInputs(inputs), FOptions(options), FWindow(2 * static_cast<size_t>(options.jobs)) {}

    template <typename Deliver, typename Tick>
    void run(Deliver deliver, Tick tick) {
        std::vector<std::jthread> workers;
        const size_t count = std::min(static_cast<size_t>(FOptions.jobs), std::max<size_t>(FInputs.size(), 1));
        for (size_t i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
        for (size_t next = 0; next < FInputs.size(); ++next) {
            std::unique_lock lock(FMutex);
            while (!FDone.contains(next)) {
                const size_t finished = FFinished, found = FFound;
                lock.unlock();
                tick(finished, found);
                lock.lock();
                FChanged.wait_for(lock, std::chrono::milliseconds(100), [&] { return FDone.contains(next); });
            }
            PictureResult result = std::move(FDone.at(next));
            FDone.erase(next);
            FDelivered = next + 1;
            const size_t finished = FFinished, found = FFound;
            lock.unlock();
            FChanged.notify_all();
            deliver(result, finished, found);
        }
    }

private:
    void work() {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(FMutex);
                FChanged.wait(lock, [&] { return FClaimed >= FInputs.size() || FClaimed < FDelivered + FWindow; });
                if (FClaimed >= FInputs.size()) return;
                index = FClaimed++;
            }
            PictureResult result = readPicture(FInputs[index], FOptions);
            {
                std::lock_guard lock(FMutex);
                FFound += result.symbols.size();
                ++FFinished;
                FDone.emplace(index, std::move(result));
            }
            FChanged.notify_all();
        }
    }

    const std::vector<batch::Input>& FInputs;
    const batch::BatchOptions& FOptions;
    const size_t FWindow;
    std::mutex FMutex;
    std::condition_variable FChanged;
    size_t FClaimed = 0;   // pictures handed to a worker
    size_t FDelivered = 0; // pictures written out
    size_t FFinished = 0;  // pictures read
    size_t FFound = 0;     // symbols found so far
    std::map<size_t, PictureResult> FDone;
};

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The views and work buffers of a scan come and go by the hundred kilobytes. Kept by the
    // allocator for the next stage or picture rather than handed back to the system, they are not
    // faulted in again page by page, which cost a tenth of a VGA photo's time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    int status = 0;
    std::optional<batch::BatchOptions> options = batch::parseCommandLine(argc, argv, status);
    if (!options) return status;

    const std::vector<batch::Input> inputs = batch::expandInputs(options->inputs);
    // Cores that no picture of their own would keep busy help read the pictures there are.
    const size_t pictureJobs = std::clamp<size_t>(inputs.size(), 1, static_cast<size_t>(options->jobs));
    options->scan.threads = static_cast<int>(static_cast<size_t>(options->jobs) / pictureJobs);
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    batch::ProgressBar progress(stderr, options->progress && terminal && inputs.size() >= PROGRESS_MIN_PICTURES,
                                inputs.size());
    // With both streams on one terminal, the bar is taken down before anything else is written.
    const bool sharedTerminal = progress.enabled() && ::isatty(STDOUT_FILENO) == 1;

    if (options->output == batch::OutputKind::Csv) std::fputs(batch::csvHeader().c_str(), stdout);
    bool anyFailed = false, anyEmpty = false;
    size_t totalFound = 0;
    Batch batchRun(inputs, *options);
    batchRun.run(
        [&](const PictureResult& result, size_t finished, size_t found) {
            const std::string out = batch::formatResult(result, options->output, options->scan.gs1);
            const std::string err = batch::errorLine(result);
            if (!err.empty() || (sharedTerminal && !out.empty())) progress.clear();
            if (!err.empty()) {
                std::fflush(stdout);
                std::fputs(err.c_str(), stderr);
            }
            std::fwrite(out.data(), 1, out.size(), stdout);
            if (sharedTerminal) std::fflush(stdout);
            anyFailed = anyFailed || result.error.has_value();
            anyEmpty = anyEmpty || (!result.error && result.symbols.empty());
            totalFound = found;
            progress.update(finished, found);
        },
        [&](size_t finished, size_t found) { progress.update(finished, found); });
    progress.update(inputs.size(), totalFound, true); // the last state is drawn, however briefly
    progress.clear();
    std::fflush(stdout);
    if (anyFailed) return 2;
    if (anyEmpty || inputs.empty()) return 1;
    return 0;
}
