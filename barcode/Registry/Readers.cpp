#include "barcode/Registry/Readers.h"

#include "barcode/Aztec/AztecReader.h"
#include "barcode/Codabar/CodabarReader.h"
#include "barcode/MaxiCode/MaxiCodeReader.h"
#include "barcode/MicroQr/MicroQrReader.h"
#include "barcode/Postal/KoreaPostReader.h"
#include "barcode/Postal/PostalReader.h"
#include "barcode/Pdf417/Pdf417Reader.h"
#include "barcode/Pdf417/MicroPdf417Reader.h"
#include "barcode/DataBar/DataBarExpandedReader.h"
#include "barcode/DataBar/DataBarLimitedReader.h"
#include "barcode/DataBar/DataBarReader.h"
#include "barcode/Rmqr/RmqrReader.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

std::vector<std::unique_ptr<TOneDReader>> lineReaders(const ScanOptions& options) {
    std::vector<std::unique_ptr<TOneDReader>> readers;
    [[maybe_unused]] const auto want = [&](Format f) { return formatWanted(options, f); };
    if (want(Format::Codabar)) readers.push_back(std::make_unique<TCodabarReader>());
    // The DataBar readers split each row into runs once between them.
    const auto runs = std::make_shared<TDataBarRunsCache>();
    const auto sharing = [&runs](auto reader) {
        reader->shareRuns(runs);
        return reader;
    };
    if (want(Format::DataBar)) readers.push_back(sharing(std::make_unique<TDataBarReader>()));
    if (want(Format::DataBarLimited)) readers.push_back(sharing(std::make_unique<TDataBarLimitedReader>()));
    if (want(Format::DataBarExpanded)) readers.push_back(sharing(std::make_unique<TDataBarExpandedReader>()));
    if (want(Format::KoreaPost)) readers.push_back(std::make_unique<postal::TKoreaPostReader>());
    return readers;
}

std::vector<std::unique_ptr<TMatrixReader>> matrixReaders(const ScanOptions& options) {
    std::vector<std::unique_ptr<TMatrixReader>> readers;
    [[maybe_unused]] const auto want = [&](Format f) { return formatWanted(options, f); };
    if (want(Format::MicroQr)) readers.push_back(std::make_unique<microqr::TMicroQrReader>());
    if (want(Format::Rmqr)) readers.push_back(std::make_unique<rmqr::TRmqrReader>());
    if (want(Format::Aztec)) readers.push_back(std::make_unique<aztec::TAztecReader>());
    if (want(Format::MaxiCode)) readers.push_back(std::make_unique<maxicode::TMaxiCodeReader>());
    if (want(Format::Pdf417)) readers.push_back(std::make_unique<pdf417::TPdf417Reader>());
    if (want(Format::MicroPdf417)) readers.push_back(std::make_unique<pdf417::TMicroPdf417Reader>());
    // One reader for every bar-height postal code: the bar rows are found once.
    if (want(Format::UspsImb) || want(Format::Postnet) || want(Format::Planet) || want(Format::Rm4scc) ||
        want(Format::Kix) || want(Format::AustraliaPost) || want(Format::JapanPost))
        readers.push_back(std::make_unique<postal::TPostalReader>());
    return readers;
}

bool readOnlyByAddedReaders(Format format) {
    switch (format) {
    case Format::QrCode:
    case Format::DataMatrix:
    case Format::Code128:
    case Format::Code93:
    case Format::Code39:
    case Format::Itf:
    case Format::Ean13:
    case Format::Ean8:
    case Format::UpcA:
    case Format::UpcE: return false;
    default: return true;
    }
}

} // namespace barcode
