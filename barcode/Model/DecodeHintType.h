#pragma once
// Decode hints: a dictionary from hint kind to one owned, type-tagged value.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "barcode/Model/BarcodeFormat.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode {

enum class TDecodeHintType {
    OTHER,
    PURE_BARCODE,
    POSSIBLE_FORMATS,
    TRY_HARDER,
    CHARACTER_SET,
    ALLOWED_LENGTHS,
    ASSUME_CODE_39_CHECK_DIGIT,
    NEED_RESULT_POINT_CALLBACK,
    ASSUME_MSI_CHECK_DIGIT,
    USE_CODE_39_EXTENDED_MODE,
    RELAXED_CODE_39_EXTENDED_MODE,
    TRY_HARDER_WITHOUT_ROTATION,
    ASSUME_GS1,
    RETURN_CODABAR_START_END,
    ALLOWED_EAN_EXTENSIONS,
    ENABLE_INVERSION,
    // Control codewords read by their meaning (FNC1 in first position, ECI, structured append)
    // where a decoder has long passed them on as characters: the thorough scan sets it, the
    // one-pass `readbarcode` does not. Read by the Data Matrix decoder.
    FULL_CONTENT,
    // QR codes: finder patterns are looked for on every row, and the three that lie most like a
    // symbol's are taken. Set by the public entry point's thorough scan, not by `readbarcode`'s one
    // pass.
    QR_FINDER_GEOMETRY,
    // Text as each symbology defines it rather than guessed: byte content without an ECI is
    // ISO-8859-1 (QR Code: UTF-8 when the bytes are well-formed UTF-8) unless CHARACTER_SET names
    // another set, every ECI that names a character set converts, and an ECI that names none keeps
    // its bytes one character a byte. Set by the public entry point, not by `readbarcode`'s scan.
    DEFINED_CHARACTER_SETS,
};

// The value stored under NEED_RESULT_POINT_CALLBACK.
class TResultPointEventObject {
public:
    explicit TResultPointEventObject(TResultPointCallback event) : FResultPointCallback(std::move(event)) {}
    const TResultPointCallback& event() const { return FResultPointCallback; }

private:
    TResultPointCallback FResultPointCallback;
};

// A hint's value: presence only (monostate or a flag), a list of formats, a list of integers,
// a character-set name, or the result-point callback object.
using THintValue = std::variant<std::monostate, bool, std::vector<TBarcodeFormat>, std::vector<int>, std::string,
                                TResultPointEventObject>;

class THints {
public:
    // Presence switches a flag hint on, whatever its value.
    bool contains(TDecodeHintType key) const { return FValues.count(key) != 0; }
    void put(TDecodeHintType key, THintValue value = std::monostate{}) {
        FValues.insert_or_assign(key, std::move(value));
    }
    void remove(TDecodeHintType key) { FValues.erase(key); }
    bool empty() const { return FValues.empty(); }
    const THintValue* find(TDecodeHintType key) const;
    THintValue* find(TDecodeHintType key);

    // Typed views; nullptr when the key is missing. A value of another kind is an invalid cast.
    const std::vector<TBarcodeFormat>* formats(TDecodeHintType key) const;
    std::vector<TBarcodeFormat>* formats(TDecodeHintType key);
    const std::vector<int>* integers(TDecodeHintType key) const;
    const std::string* text(TDecodeHintType key) const;
    // The callback of NEED_RESULT_POINT_CALLBACK, or nullptr when absent, empty or of another kind.
    const TResultPointCallback* resultPointCallback() const;

private:
    std::map<TDecodeHintType, THintValue> FValues;
};

// Helpers that treat a missing dictionary as an empty one.
inline bool hasHint(const THints* hints, TDecodeHintType key) { return hints != nullptr && hints->contains(key); }
inline const TResultPointCallback* resultPointCallback(const THints* hints) {
    return hints != nullptr ? hints->resultPointCallback() : nullptr;
}

} // namespace barcode
