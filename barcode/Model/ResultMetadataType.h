#pragma once
// Metadata keys and values attached to a read result.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "barcode/Model/ByteSegments.h"

namespace barcode {

enum class TResultMetadataType {
    OTHER,
    ORIENTATION,
    BYTE_SEGMENTS,
    ERROR_CORRECTION_LEVEL,
    ISSUE_NUMBER,
    SUGGESTED_PRICE,
    POSSIBLE_COUNTRY,
    UPC_EAN_EXTENSION,
    STRUCTURED_APPEND_SEQUENCE,
    STRUCTURED_APPEND_PARITY,
    PDF417_EXTRA_METADATA,
    AZTEC_EXTRA_METADATA,
    // GS1 content (FNC1 in first position): the element string with GS separators, without the
    // symbology's prefix or leading FNC1, whatever the text shows.
    GS1_ELEMENT_STRING,
    // ECI values of the content that name no character set, in decimal, separated by spaces.
    UNKNOWN_ECIS,
    // A linear GS1 symbol whose linkage flag says that a composite component lies above it (1).
    COMPOSITE_LINKED,
};

// One metadata value: text, a 32-bit integer or the byte segments.
using IMetaData = std::variant<std::string, int32_t, IByteSegments>;

class TResultMetaData {
public:
    static IMetaData createStringMetadata(std::string value) { return IMetaData(std::move(value)); }
    static IMetaData createIntegerMetadata(int32_t value) { return IMetaData(value); }
    static IMetaData createByteSegmentsMetadata(IByteSegments value) { return IMetaData(std::move(value)); }

    void put(TResultMetadataType key, IMetaData value) { FValues.insert_or_assign(key, std::move(value)); }
    const IMetaData* find(TResultMetadataType key) const {
        auto it = FValues.find(key);
        return it == FValues.end() ? nullptr : &it->second;
    }
    // Typed reads; nullptr when missing or of another kind.
    const std::string* getString(TResultMetadataType key) const;
    const int32_t* getInteger(TResultMetadataType key) const;
    IByteSegments getByteSegments(TResultMetadataType key) const;

    size_t size() const { return FValues.size(); }
    const std::map<TResultMetadataType, IMetaData>& entries() const { return FValues; }

private:
    std::map<TResultMetadataType, IMetaData> FValues;
};

} // namespace barcode
