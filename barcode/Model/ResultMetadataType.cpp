/*
 * Typed lookups in the metadata map. String and integer reads return pointers into the map, which
 * must not be used after the entry is replaced or the map destroyed; byte segments are returned by
 * value.
 */
#include "barcode/Model/ResultMetadataType.h"

namespace barcode {

const std::string* TResultMetaData::getString(TResultMetadataType key) const {
    const IMetaData* value = find(key);
    // std::get_if answers null for another kind of value, where std::get would throw.
    return value ? std::get_if<std::string>(value) : nullptr;
}

const int32_t* TResultMetaData::getInteger(TResultMetadataType key) const {
    const IMetaData* value = find(key);
    return value ? std::get_if<int32_t>(value) : nullptr;
}

IByteSegments TResultMetaData::getByteSegments(TResultMetadataType key) const {
    const IMetaData* value = find(key);
    const IByteSegments* segments = value ? std::get_if<IByteSegments>(value) : nullptr;
    return segments ? *segments : nullptr;
}

} // namespace barcode
