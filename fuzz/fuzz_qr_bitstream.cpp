// QR bit-stream decoding from raw data codewords. Input: version byte (1 + value % 40), error
// correction byte (L, M, Q, H or none), hint byte (character set, GS1), then the codewords.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"
#include "fuzz/FuzzInput.h"

namespace {
constexpr std::array<const char*, 5> kLevels = {"L", "M", "Q", "H", ""};
constexpr std::array<const char*, 4> kCharacterSets = {"UTF-8", "ISO-8859-1", "Shift_JIS", "GB2312"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int version = 1 + input.byte() % 40;
    const std::string level = kLevels[input.byte() % kLevels.size()];
    const uint8_t hintByte = input.byte();
    barcode::THints hints;
    if (hintByte & 4) hints.put(barcode::TDecodeHintType::CHARACTER_SET, std::string(kCharacterSets[hintByte & 3]));
    if (hintByte & 8) hints.put(barcode::TDecodeHintType::ASSUME_GS1, true);
    try {
        const auto result = barcode::qrcode::TDecodedBitStreamParser::decode(input.rest(), version, level,
                                                                             (hintByte & 16) ? nullptr : &hints);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
