#pragma once
// Symbology flags. Lists of formats are plain ordered lists and may hold any value.

#include <cstdint>
#include <string>

namespace barcode {

enum class TBarcodeFormat : uint64_t {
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
    GS1_COMPOSITE = 1ULL << 21,
    DOTCODE = 1ULL << 22,
    HAN_XIN = 1ULL << 23,
    GRID_MATRIX = 1ULL << 24,
    CODE_ONE = 1ULL << 25,
    CODABLOCK_F = 1ULL << 26,
    CODE_16K = 1ULL << 27,
    CODE_49 = 1ULL << 28,
    USPS_IMB = 1ULL << 29,
    POSTNET = 1ULL << 30,
    PLANET = 1ULL << 31,
    RM4SCC = 1ULL << 32,
    KIX = 1ULL << 33,
    AUSTRALIA_POST = 1ULL << 34,
    JAPAN_POST = 1ULL << 35,
    KOREA_POST = 1ULL << 36,
    CODE_11 = 1ULL << 37,
    MSI_PLESSEY = 1ULL << 38,
    PHARMACODE = 1ULL << 39,
    TELEPEN = 1ULL << 40,
    INDUSTRIAL_2_OF_5 = 1ULL << 41,
    MATRIX_2_OF_5 = 1ULL << 42,
    IATA_2_OF_5 = 1ULL << 43,
    DATALOGIC_2_OF_5 = 1ULL << 44,
    CODE_32 = 1ULL << 45,
    PZN = 1ULL << 46,
    CHANNEL_CODE = 1ULL << 47,
};

// The symbology's name ("QR_CODE"), or the decimal value for a value outside the list.
std::string toString(TBarcodeFormat format);

} // namespace barcode
