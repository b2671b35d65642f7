// Every fixture picture, read through the scan manager as a library user reads it; the cases
// and their expectations live in tests/data/manifest.tsv (its header says what each column means).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/OnePass/ScanManager.h"
#include "tests/FixtureSupport.h"

using namespace barcode;
using namespace barcode::test;

namespace {

// Looks a format up by the library's own toString spelling. A fixture in a format outside this
// list throws, so the list has to grow along with the manifest.
TBarcodeFormat formatNamed(const std::string& name) {
    for (TBarcodeFormat format :
         {TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93, TBarcodeFormat::CODE_128, TBarcodeFormat::DATA_MATRIX,
          TBarcodeFormat::EAN_8, TBarcodeFormat::EAN_13, TBarcodeFormat::ITF, TBarcodeFormat::QR_CODE,
          TBarcodeFormat::UPC_A, TBarcodeFormat::UPC_E})
        if (toString(format) == name) return format;
    throw std::runtime_error("unknown format " + name);
}

// "-" or a comma-separated list: formats=A|B, a flag hint by name, or NAME=1|2 for lengths.
std::unique_ptr<THints> hintsOf(const std::string& options) {
    auto hints = std::make_unique<THints>();
    if (options == "-") return hints;
    // Hints that are switched on by name alone; built once, on the first call that gets past "-".
    static const std::map<std::string, TDecodeHintType> flags = {
        {"TRY_HARDER", TDecodeHintType::TRY_HARDER},
        {"PURE_BARCODE", TDecodeHintType::PURE_BARCODE},
        {"ENABLE_INVERSION", TDecodeHintType::ENABLE_INVERSION},
        {"ASSUME_GS1", TDecodeHintType::ASSUME_GS1},
        {"ASSUME_CODE_39_CHECK_DIGIT", TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT},
        {"USE_CODE_39_EXTENDED_MODE", TDecodeHintType::USE_CODE_39_EXTENDED_MODE},
    };
    for (const std::string& option : split(options, ',')) {
        const size_t equals = option.find('=');
        // Without '=', find gives npos and substr then takes the whole option as the name.
        // "formats=EAN_8|ITF" splits into the name "formats" and two values.
        const std::string name = option.substr(0, equals);
        const std::vector<std::string> values =
            equals == std::string::npos ? std::vector<std::string>{} : split(option.substr(equals + 1), '|');
        if (name == "formats") {
            std::vector<TBarcodeFormat> formats;
            formats.reserve(values.size());
            for (const std::string& value : values) formats.push_back(formatNamed(value));
            hints->put(TDecodeHintType::POSSIBLE_FORMATS, formats);
        } else if (name == "ALLOWED_LENGTHS" || name == "ALLOWED_EAN_EXTENSIONS") {
            std::vector<int> numbers;
            numbers.reserve(values.size());
            // A value that does not start with a number makes stoi throw, which stops the test
            // instead of dropping the hint.
            for (const std::string& value : values) numbers.push_back(std::stoi(value));
            hints->put(name == "ALLOWED_LENGTHS" ? TDecodeHintType::ALLOWED_LENGTHS
                                                 : TDecodeHintType::ALLOWED_EAN_EXTENSIONS,
                       numbers);
        } else if (flags.contains(name)) {
            hints->put(flags.at(name));
        } else {
            // A misspelt option must not pass silently, or the picture would be read with other
            // hints than the row asks for.
            throw std::runtime_error("unknown option " + option);
        }
    }
    return hints;
}

// Gives the key names used in the manifest. Types without a case share "OTHER", so a type needs
// its own case here before a row can name it.
const char* metadataName(TResultMetadataType key) {
    switch (key) {
    case TResultMetadataType::ERROR_CORRECTION_LEVEL: return "ERROR_CORRECTION_LEVEL";
    case TResultMetadataType::ISSUE_NUMBER: return "ISSUE_NUMBER";
    case TResultMetadataType::SUGGESTED_PRICE: return "SUGGESTED_PRICE";
    case TResultMetadataType::POSSIBLE_COUNTRY: return "POSSIBLE_COUNTRY";
    case TResultMetadataType::UPC_EAN_EXTENSION: return "UPC_EAN_EXTENSION";
    default: return "OTHER";
    }
}

// The text metadata as the manifest writes it: KEY=value pairs in key-name order, or "none".
std::string textMetadataOf(const TReadResult& result) {
    // A sorted map, so the joined text does not depend on the order in which the reader stored its
    // entries.
    std::map<std::string, std::string> texts;
    if (const TResultMetaData* all = result.resultMetaData())
        for (const auto& [key, value] : all->entries()) {
            // The GS1 element string is this library's own addition, checked by the GS1 tests.
            if (key == TResultMetadataType::GS1_ELEMENT_STRING) continue;
            // Values of other types, such as byte segments, are passed over; those have their own
            // manifest column.
            if (const auto* text = std::get_if<std::string>(&value)) texts[metadataName(key)] = *text;
        }
    // "none" claims that there is no text metadata, while "-" in the manifest leaves it unchecked.
    if (texts.empty()) return "none";
    std::string joined;
    for (const auto& [key, value] : texts) {
        if (!joined.empty()) joined += ';';
        joined += key;
        joined += '=';
        joined += value;
    }
    return joined;
}

} // namespace

TEST(Fixtures, ManifestPicturesReadThroughTheScanManager) {
    const std::vector<ManifestRow> rows = readManifest();
    // readManifest gives an empty list when the file cannot be opened, and the loop would then
    // pass without reading a single picture.
    ASSERT_FALSE(rows.empty());
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE("manifest.tsv line " + std::to_string(row.line) + ": " + row.file + " " + row.options);
        const TBitmap bitmap = loadFixturePicture(row.file);
        // A new manager for each row keeps hints from carrying over to the next. The options are
        // parsed outside the try block, so a faulty row cannot pass as an expected "ERROR".
        TScanManager manager(TBarcodeFormat::NONE, hintsOf(row.options));
        std::unique_ptr<TReadResult> result;
        try {
            result = manager.scan(bitmap);
        } catch (const EBarcodeError& error) {
            // The format column also holds the outcome: "ERROR" for a library exception, "NOTHING"
            // for a null result, otherwise the format's name. For the first two the remaining
            // columns are not compared.
            EXPECT_EQ(row.format, "ERROR") << error.what();
            continue;
        }
        if (!result) {
            EXPECT_EQ(row.format, "NOTHING");
            continue;
        }
        EXPECT_EQ(toString(result->format()), row.format);
        // Compared as lower-case hex, so control characters and non-ASCII bytes can stand in the
        // tab-separated manifest; the plain text is printed on failure.
        EXPECT_EQ(hexOf(result->text()), row.textHex) << result->text();
        if (row.metadata != "-") {
            EXPECT_EQ(textMetadataOf(*result), row.metadata);
        }
        if (row.points != "-") {
            EXPECT_EQ(std::to_string(result->resultPoints().size()), row.points);
        }
        if (row.segments != "-") {
            const TResultMetaData* metadata = result->resultMetaData();
            // A result without metadata, or without byte segments in it, counts as 0 segments, so
            // a row can ask for "0" in both cases.
            const IByteSegments segments =
                metadata ? metadata->getByteSegments(TResultMetadataType::BYTE_SEGMENTS) : nullptr;
            EXPECT_EQ(std::to_string(segments ? segments->count() : 0), row.segments);
        }
    }
}
