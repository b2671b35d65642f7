#pragma once
// Extended Channel Interpretation numbers and the character sets they name.

#include <optional>
#include <string>

namespace barcode {

class TCharacterSetECI {
public:
    TCharacterSetECI(int value, std::string encodingName) : FValue(value), FEncodingName(std::move(encodingName)) {}

    int value() const { return FValue; }
    // The name handed to the text conversion.
    const std::string& encodingName() const { return FEncodingName; }

    // Nothing for values outside 0..899; raises EListError "Item not found" for an unregistered value.
    static const TCharacterSetECI* getCharacterSetECIByValue(int value);
    // Raises EListError "Item not found" for an unknown name (matched case-insensitively).
    static const TCharacterSetECI* getCharacterSetECIByName(const std::string& name);
    // Raises "Bad ECI value: <value>" outside 0..999999; nothing for 900..999999.
    static const TCharacterSetECI* getECIByValue(int value);

private:
    int FValue;
    std::string FEncodingName;
};

} // namespace barcode
