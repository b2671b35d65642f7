#pragma once
// What the thorough scan's stages share: the grey picture, the time limit, the hints made from
// the caller's options, and the turn of a reader's result into a public symbol.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/LuminanceSource.h"
#include "barcode/ReaderInterface/MatrixReader.h"
#include "barcode/ReadBarcode.h"
#include "barcode/Model/ReadResult.h"

namespace barcode {

// The grey levels of the whole picture, made once per scan and read by every pass.
struct TGreyPicture {
    std::shared_ptr<TLuminanceSource> source; // width * height grey levels, row-major
    int width = 0;
    int height = 0;

    const uint8_t* pixels() const { return source->matrix().data(); }
};

// A scan's time limit; a stage calls check() between its passes and candidates.
class TDeadline {
public:
    explicit TDeadline(std::chrono::milliseconds timeout);
    bool expired() const;
    void check() const; // raises ScanTimeout once the limit has passed

private:
    bool FLimited = false;
    std::chrono::steady_clock::time_point FEnd;
};

// The library's format of a public one, and back.
TBarcodeFormat toBarcodeFormat(Format format);
std::optional<Format> fromBarcodeFormat(TBarcodeFormat format);

// The decode hints that the options ask for (formats, character set, Code 39, GS1, ITF, add-ons,
// pure, inversion), and in thorough mode FULL_CONTENT, the QR finder patterns chosen by how they
// lie and text in the character sets the symbologies define rather than in guessed ones.
// TRY_HARDER is never set here: each stage decides how hard it looks.
THints hintsFor(const ScanOptions& options);

// True when the options let `format` be reported.
bool formatWanted(const ScanOptions& options, Format format);

// A public symbol made from a reader's result and what its reader told besides; empty for a format
// the public surface does not know.
std::optional<Symbol> toSymbol(const TReadResult& result, const ScanOptions& options,
                               const TSymbolDetails& details = {});

// Symbols seen more than once (same format and text at overlapping places) are kept once; the rest
// is put top to bottom, then left to right.
std::vector<Symbol> mergeSymbols(std::vector<Symbol> symbols);

// One-dimensional reads whose every point lies inside a two-dimensional symbol of the list are
// lines that crossed its modules: they are dropped.
std::vector<Symbol> dropReadsInsideMatrices(std::vector<Symbol> symbols);

// A stage in parts that may run at once, each on any thread: run(part) for every part in
// [0, parts()), then finish(), which gives exactly what the stage's one-go function (scanLines in
// LineScan.h, scanMatrices in MatrixScan.h) gives when every symbol is asked for.
class TScanStage {
public:
    virtual ~TScanStage() = default;
    virtual int parts() const = 0;
    virtual void run(int part) = 0;
    virtual std::vector<Symbol> finish() = 0;
};

// Runs every job, on the calling thread and up to threads - 1 others. When a job raises, the jobs
// not yet started are skipped and the first error is raised again here, once all threads are done.
void runJobs(const std::vector<std::function<void()>>& jobs, int threads);

} // namespace barcode
