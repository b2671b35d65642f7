// Micro QR and rMQR bit-stream decoding from raw data codewords, through the shared QR bit-stream
// parser with their layouts. Input: version byte (bit 7 set: rMQR version value % 32; else Micro
// QR M1 + value % 4), error correction byte (L, M, Q or none), hint byte (character set), bit-count
// byte (0: every bit; else at most that many bits, as for the 4-bit last codewords of M1 and M3),
// then the codewords.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"
#include "barcode/QrCode/Internal/Mode.h"
#include "barcode/Rmqr/RmqrDecoder.h"
#include "barcode/Rmqr/RmqrVersion.h"
#include "fuzz/FuzzInput.h"

namespace {
constexpr std::array<const char*, 4> kLevels = {"L", "M", "Q", ""};
constexpr std::array<const char*, 4> kCharacterSets = {"UTF-8", "ISO-8859-1", "Shift_JIS", "GB2312"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const uint8_t versionByte = input.byte();
    const barcode::rmqr::TRmqrVersion* rmqr =
        (versionByte & 0x80) != 0 ? barcode::rmqr::rmqrVersion((versionByte & 0x7f) % 32) : nullptr;
    const barcode::qrcode::TBitStreamLayout layout =
        rmqr != nullptr ? barcode::rmqr::rmqrLayout(*rmqr)
                        : barcode::qrcode::TBitStreamLayout::microQr(1 + versionByte % 4);
    const std::string level = kLevels[input.byte() % kLevels.size()];
    const uint8_t hintByte = input.byte();
    const int bitCount = input.byte();
    barcode::THints hints;
    if (hintByte & 4) hints.put(barcode::TDecodeHintType::CHARACTER_SET, std::string(kCharacterSets[hintByte & 3]));
    try {
        const auto result = barcode::qrcode::TDecodedBitStreamParser::decode(input.rest(), layout, level, &hints,
                                                                             bitCount == 0 ? -1 : bitCount);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
