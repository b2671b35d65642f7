/*
 * Turns the scan options into the readers that the thorough stages run: lineReaders builds those
 * that take one row at a time, matrixReaders those that take a whole black-and-white view. Each
 * call makes new readers, which the returned list owns, in the fixed order of the code rather than
 * that of options.formats. readOnlyByAddedReaders sorts formats by whether they depend on such
 * readers.
 */
#include "barcode/Registry/Readers.h"

#include <algorithm>

#include "barcode/Aztec/AztecReader.h"
#include "barcode/Codabar/CodabarReader.h"
#include "barcode/HanXin/HanXinReader.h"
#include "barcode/MaxiCode/MaxiCodeReader.h"
#include "barcode/MicroQr/MicroQrReader.h"
#include "barcode/Postal/KoreaPostReader.h"
#include "barcode/Postal/PostalReader.h"
#include "barcode/Pdf417/Pdf417Reader.h"
#include "barcode/Pdf417/MicroPdf417Reader.h"
#include "barcode/DataBar/DataBarExpandedReader.h"
#include "barcode/DataBar/DataBarLimitedReader.h"
#include "barcode/DataBar/DataBarReader.h"
#include "barcode/Linear/ChannelCode.h"
#include "barcode/Linear/Code11.h"
#include "barcode/Linear/LinearReader.h"
#include "barcode/Linear/Msi.h"
#include "barcode/Linear/Pharmacode.h"
#include "barcode/Linear/Telepen.h"
#include "barcode/Linear/TwoOfFive.h"
#include "barcode/Rmqr/RmqrReader.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

// Both run caches are made afresh for each call, so readers from two calls never share one.
// Readers hold them through shared pointers, which keeps a cache alive after this function
// returns.
std::vector<std::unique_ptr<TOneDReader>> lineReaders(const ScanOptions& options) {
    std::vector<std::unique_ptr<TOneDReader>> readers;
    [[maybe_unused]] const auto want = [&](Format f) { return formatWanted(options, f); };
    if (want(Format::Codabar)) readers.push_back(std::make_unique<TCodabarReader>(options.minLength));
    // The DataBar readers split each row into runs once between them.
    const auto runs = std::make_shared<TDataBarRunsCache>();
    // Generic because the three DataBar readers have different types: shareRuns is called on the
    // concrete type, before the pointer is converted to the base class for the list.
    const auto sharing = [&runs](auto reader) {
        reader->shareRuns(runs);
        return reader;
    };
    if (want(Format::DataBar)) readers.push_back(sharing(std::make_unique<TDataBarReader>()));
    if (want(Format::DataBarLimited)) readers.push_back(sharing(std::make_unique<TDataBarLimitedReader>()));
    if (want(Format::DataBarExpanded)) readers.push_back(sharing(std::make_unique<TDataBarExpandedReader>()));
    // The older linear symbologies read the row's runs, made once between them.
    const auto linearRuns = std::make_shared<linear::TRunsCache>();
    // One class serves all these symbologies; they differ only in the read function and the format
    // it is registered under. To add another, pass a function that takes the runs, or a lambda
    // that fixes further arguments, as the 2-of-5 family does.
    const auto addLinear = [&](Format format, TLinearReader::TRead read) {
        if (want(format)) readers.push_back(std::make_unique<TLinearReader>(toBarcodeFormat(format), read, linearRuns));
    };
    addLinear(Format::Code11, linear::readCode11);
    addLinear(Format::MsiPlessey, linear::readMsi);
    addLinear(Format::Telepen, linear::readTelepen);
    addLinear(Format::Industrial2of5,
              [](const linear::TRuns& r) { return readTwoOfFive(r, linear::TTwoOfFive::Industrial); });
    addLinear(Format::Iata2of5, [](const linear::TRuns& r) { return readTwoOfFive(r, linear::TTwoOfFive::Iata); });
    addLinear(Format::Matrix2of5, [](const linear::TRuns& r) { return readTwoOfFive(r, linear::TTwoOfFive::Matrix); });
    addLinear(Format::Datalogic2of5,
              [](const linear::TRuns& r) { return readTwoOfFive(r, linear::TTwoOfFive::Datalogic); });
    // Pharmacode and Channel Code have no check and little structure: a few stripes in a photo
    // pass for one, and their short symbols need every short stretch of every line read. They are
    // read when the options name them.
    const auto named = [&](Format f) {
        // An empty formats list, which otherwise stands for every format, names nothing here.
        // Default options therefore leave these two out, while a list that spells out every format
        // brings them in.
        return std::find(options.formats.begin(), options.formats.end(), f) != options.formats.end();
    };
    if (named(Format::Pharmacode)) addLinear(Format::Pharmacode, linear::readPharmacode);
    if (named(Format::ChannelCode)) addLinear(Format::ChannelCode, linear::readChannelCode);
    // This postal code is read row by row, so it belongs here and not with the bar-height codes in
    // matrixReaders. It is given neither of the run caches.
    if (want(Format::KoreaPost)) readers.push_back(std::make_unique<postal::TKoreaPostReader>());
    return readers;
}

// The postal reader is added once however many of its seven formats are wanted. It is built
// without the options, so its presence does not tell which of them were asked for.
std::vector<std::unique_ptr<TMatrixReader>> matrixReaders(const ScanOptions& options) {
    std::vector<std::unique_ptr<TMatrixReader>> readers;
    [[maybe_unused]] const auto want = [&](Format f) { return formatWanted(options, f); };
    if (want(Format::MicroQr)) readers.push_back(std::make_unique<microqr::TMicroQrReader>());
    if (want(Format::Rmqr)) readers.push_back(std::make_unique<rmqr::TRmqrReader>());
    if (want(Format::Aztec)) readers.push_back(std::make_unique<aztec::TAztecReader>());
    if (want(Format::MaxiCode)) readers.push_back(std::make_unique<maxicode::TMaxiCodeReader>());
    if (want(Format::HanXin)) readers.push_back(std::make_unique<hanxin::THanXinReader>());
    if (want(Format::Pdf417)) readers.push_back(std::make_unique<pdf417::TPdf417Reader>());
    if (want(Format::MicroPdf417)) readers.push_back(std::make_unique<pdf417::TMicroPdf417Reader>());
    // One reader for every bar-height postal code: the bar rows are found once.
    if (want(Format::UspsImb) || want(Format::Postnet) || want(Format::Planet) || want(Format::Rm4scc) ||
        want(Format::Kix) || want(Format::AustraliaPost) || want(Format::JapanPost))
        readers.push_back(std::make_unique<postal::TPostalReader>());
    return readers;
}

// The ten formats answered with false have no reader in either list above. The answer depends on
// the format alone: Pharmacode gives true even when lineReaders left it out. A new enumerator
// falls to the default and gives true until it is listed here.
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
