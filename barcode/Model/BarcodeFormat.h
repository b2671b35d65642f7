#pragma once
// Symbology flags. Lists of formats are plain ordered lists and may hold any value.

#include <cstdint>
#include <string>

namespace barcode {

enum class TBarcodeFormat : uint32_t {
    NONE = 0,
    AZTEC = 1,
    CODABAR = 2,
    CODE_39 = 4,
    CODE_93 = 8,
    CODE_128 = 16,
    DATA_MATRIX = 32,
    EAN_8 = 64,
    EAN_13 = 128,
    ITF = 256,
    MAXICODE = 512,
    PDF_417 = 1024,
    QR_CODE = 2048,
    RSS_14 = 4096,
    RSS_EXPANDED = 8192,
    UPC_A = 16384,
    UPC_E = 32768,
    UPCEAN_EXTENSION = 65536,
    RSS_LIMITED = 131072,
    MICRO_QR = 262144,
    RMQR = 524288,
    MICRO_PDF417 = 1048576,
};

// The symbology's name ("QR_CODE"), or the decimal value for a value outside the list.
std::string toString(TBarcodeFormat format);

} // namespace barcode
