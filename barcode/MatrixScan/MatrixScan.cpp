// Two-dimensional symbols that the fast pass missed: every QR code and Data Matrix in the picture.
//
// The grey picture is looked at in a few views (as it is, halved again and again down to a small
// picture, scaled up for small modules or tiny pictures; dark on light and light on dark) and each view is made
// black and white twice (local thresholds, then one global threshold). In each black-and-white
// view the QR detector runs again and again, each symbol read being blanked out before the next
// try; the Data Matrix detector, which grows its search box from a starting point, starts from
// the picture's centre and from the centre of every busy patch (dense black-and-white texture),
// each in a window of its own so that neighbouring symbols do not disturb it.
//
// The parts, a file each: Views (the views), Passes (which view in which pass), ViewScan (one
// view: the QR and Data Matrix detectors and the registry's readers, then every busy patch),
// GlobalThreshold, Patches (where the busy patches are), Windows and DotPeen (the windows the
// detectors see), Blanking (a read symbol's area cleared), BiggestShape, ConvexHull and
// SmallestBox (a Data Matrix's shape and the box around it), OutlineSampler and ArmSampler (its
// grid read from that box or from the two arms of its L).

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "barcode/MatrixScan/MatrixScan.h"
#include "barcode/MatrixScan/Passes.h"
#include "barcode/MatrixScan/ViewScan.h"
#include "barcode/MatrixScan/Views.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

using namespace matrixscan;

namespace {

class TMatrixStage final : public TScanStage {
public:
    TMatrixStage(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline)
        : FOptions(options), FDeadline(deadline) {
        if (!TMatrixScan(options, deadline).wanted()) return;
        FViews = viewsOf(picture);
        FPasses = passesOf(FViews, options);
        FFound.resize(FPasses.size());
    }

    int parts() const override { return static_cast<int>(FPasses.size()); }

    void run(int part) override {
        const TMatrixPass& pass = FPasses.at(static_cast<size_t>(part));
        FDeadline.check();
        TMatrixScan scan(FOptions, FDeadline);
        std::optional<TView> enlarged;
        scan.scanView(FViews[pass.view].get(enlarged), pass.inverted);
        FFound[static_cast<size_t>(part)] = scan.takeSymbols();
    }

    std::vector<Symbol> finish() override {
        std::vector<Symbol> symbols;
        for (std::vector<Symbol>& found : FFound)
            symbols.insert(symbols.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        return symbols;
    }

private:
    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    std::vector<TViewSource> FViews;
    std::vector<TMatrixPass> FPasses;
    std::vector<std::vector<Symbol>> FFound; // by pass
};

} // namespace

std::vector<Symbol> scanMatrices(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    TMatrixScan scan(options, deadline);
    if (!scan.wanted()) return {};
    const std::vector<TViewSource> views = viewsOf(picture);
    std::optional<TView> enlarged;
    for (const TMatrixPass& pass : passesOf(views, options)) {
        if (scan.enough()) break;
        deadline.check();
        scan.scanView(views[pass.view].get(enlarged), pass.inverted);
    }
    return scan.takeSymbols();
}

std::vector<Symbol> scanMatricesOnce(const TGreyPicture& picture, const ScanOptions& options,
                                     const TDeadline& deadline) {
    TMatrixScan scan(options, deadline, false);
    if (!scan.wanted()) return {};
    const std::vector<TViewSource> views = viewsOf(picture);
    if (views.empty()) return {};
    std::optional<TView> enlarged;
    scan.scanView(views.front().get(enlarged), false);
    return scan.takeSymbols();
}

std::unique_ptr<TScanStage> matrixStage(const TGreyPicture& picture, const ScanOptions& options,
                                        const TDeadline& deadline) {
    return std::make_unique<TMatrixStage>(picture, options, deadline);
}

} // namespace barcode
