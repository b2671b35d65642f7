/*
 * Stores the luminance source, refusing null because the size getters dereference it without a
 * check.
 */
#include "barcode/Model/Binarizer.h"

#include "barcode/Common/Exceptions.h"

namespace barcode {

TBinarizer::TBinarizer(std::shared_ptr<TLuminanceSource> source) : FSource(std::move(source)) {
    if (!FSource) throw EArgumentError("Source must be non-null.");
}

} // namespace barcode
