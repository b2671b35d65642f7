// The Han Xin modes on corrected data codewords: numeric, text, binary, the GB 2312 regions,
// double-byte and four-byte GB 18030 characters and ECI designators. Input: the codewords.

#include <cstddef>
#include <cstdint>
#include <span>

#include "barcode/HanXin/HanXinDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = barcode::hanxin::decodeData(std::span<const uint8_t>(data, size), 1);
    (void)result;
    return 0;
}
