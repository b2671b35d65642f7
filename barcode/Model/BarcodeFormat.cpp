/*
 * Maps a format value to its enumerator's spelling through one switch, with a numeric fallback for
 * what the switch does not match.
 */
#include "barcode/Model/BarcodeFormat.h"

namespace barcode {

// The whole value is compared, not its separate bits, so flags joined together do not give a list
// of names: CODE_39 with CODE_93 is 4 + 8 = 12, which matches no case and comes back as "12".
std::string toString(TBarcodeFormat format) {
    // There is no default label, so compilers that check enum switches can point out an enumerator
    // without a case. A format added to the enum but not here would still return, but as a number.
    switch (format) {
    // Zero has a name of its own, so an empty set of flags gives "NONE" and not "0".
    case TBarcodeFormat::NONE: return "NONE";
    case TBarcodeFormat::CODABAR: return "CODABAR";
    case TBarcodeFormat::CODE_39: return "CODE_39";
    case TBarcodeFormat::CODE_93: return "CODE_93";
    case TBarcodeFormat::CODE_128: return "CODE_128";
    case TBarcodeFormat::DATA_MATRIX: return "DATA_MATRIX";
    case TBarcodeFormat::EAN_8: return "EAN_8";
    case TBarcodeFormat::EAN_13: return "EAN_13";
    case TBarcodeFormat::ITF: return "ITF";
    case TBarcodeFormat::QR_CODE: return "QR_CODE";
    case TBarcodeFormat::UPC_A: return "UPC_A";
    case TBarcodeFormat::UPC_E: return "UPC_E";
    case TBarcodeFormat::UPCEAN_EXTENSION: return "UPCEAN_EXTENSION";
    case TBarcodeFormat::RSS_14: return "RSS_14";
    case TBarcodeFormat::RSS_EXPANDED: return "RSS_EXPANDED";
    case TBarcodeFormat::RSS_LIMITED: return "RSS_LIMITED";
    case TBarcodeFormat::MICRO_QR: return "MICRO_QR";
    case TBarcodeFormat::RMQR: return "RMQR";
    case TBarcodeFormat::AZTEC: return "AZTEC";
    case TBarcodeFormat::MAXICODE: return "MAXICODE";
    case TBarcodeFormat::PDF_417: return "PDF_417";
    case TBarcodeFormat::MICRO_PDF417: return "MICRO_PDF417";
    case TBarcodeFormat::GS1_COMPOSITE: return "GS1_COMPOSITE";
    case TBarcodeFormat::DOTCODE: return "DOTCODE";
    case TBarcodeFormat::HAN_XIN: return "HAN_XIN";
    case TBarcodeFormat::GRID_MATRIX: return "GRID_MATRIX";
    case TBarcodeFormat::CODE_ONE: return "CODE_ONE";
    case TBarcodeFormat::CODABLOCK_F: return "CODABLOCK_F";
    case TBarcodeFormat::CODE_16K: return "CODE_16K";
    case TBarcodeFormat::CODE_49: return "CODE_49";
    case TBarcodeFormat::USPS_IMB: return "USPS_IMB";
    case TBarcodeFormat::POSTNET: return "POSTNET";
    case TBarcodeFormat::PLANET: return "PLANET";
    case TBarcodeFormat::RM4SCC: return "RM4SCC";
    case TBarcodeFormat::KIX: return "KIX";
    case TBarcodeFormat::AUSTRALIA_POST: return "AUSTRALIA_POST";
    case TBarcodeFormat::JAPAN_POST: return "JAPAN_POST";
    case TBarcodeFormat::KOREA_POST: return "KOREA_POST";
    case TBarcodeFormat::CODE_11: return "CODE_11";
    case TBarcodeFormat::MSI_PLESSEY: return "MSI_PLESSEY";
    case TBarcodeFormat::PHARMACODE: return "PHARMACODE";
    case TBarcodeFormat::TELEPEN: return "TELEPEN";
    case TBarcodeFormat::INDUSTRIAL_2_OF_5: return "INDUSTRIAL_2_OF_5";
    case TBarcodeFormat::MATRIX_2_OF_5: return "MATRIX_2_OF_5";
    case TBarcodeFormat::IATA_2_OF_5: return "IATA_2_OF_5";
    case TBarcodeFormat::DATALOGIC_2_OF_5: return "DATALOGIC_2_OF_5";
    case TBarcodeFormat::CODE_32: return "CODE_32";
    case TBarcodeFormat::PZN: return "PZN";
    case TBarcodeFormat::CHANNEL_CODE: return "CHANNEL_CODE";
    }
    // The scoped enum does not convert to a number by itself, hence the cast. It must stay 64 bits
    // wide because flags from RM4SCC on lie above bit 31: RM4SCC with KIX gives 12884901888, which
    // a 32-bit cast would cut to 0.
    return std::to_string(static_cast<uint64_t>(format));
}

} // namespace barcode
