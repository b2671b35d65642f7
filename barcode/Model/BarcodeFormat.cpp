#include "barcode/Model/BarcodeFormat.h"

namespace barcode {

std::string toString(TBarcodeFormat format) {
    switch (format) {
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
    }
    return std::to_string(static_cast<uint32_t>(format));
}

} // namespace barcode
