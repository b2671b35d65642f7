#pragma once
// The views of the picture that the matrix stage scans: the grey picture as it is, halved again
// and again, or enlarged, each with the way back to picture coordinates.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "barcode/Thorough/Stages.h"

namespace barcode::matrixscan {

// A grey view of the picture and the way back to picture coordinates:
// picture = (view - offset) / scale.
struct TView {
    std::vector<uint8_t> grey;
    int width = 0;
    int height = 0;
    float scale = 1;
    float offset = 0;
    // A second look at a picture already searched in full (the doubled view of a mid-sized
    // picture): its locally thresholded bits only, dark on light, and no busy-patch search. On the
    // photos and the synthetic rows the rest of the doubled view found nothing the other passes
    // missed, and took half of the time of a VGA photo.
    bool brief = false;
};

// A view to scan: one made already, or one to enlarge from it when its pass runs (enlarging is
// costly, and is then done on the thread that scans the view).
struct TViewSource {
    std::shared_ptr<const TView> view;
    int factor = 1; // above 1: `view` enlarged by this factor, with `border` pixels of its edge level
    int border = 0;
    bool brief = false;

    // The view itself; `storage` keeps an enlarged one.
    const TView& get(std::optional<TView>& storage) const;
};

// The views worth looking at, cheapest first.
std::vector<TViewSource> viewsOf(const TGreyPicture& picture);

} // namespace barcode::matrixscan
