// GS1 element-string parsing. Input: the element string itself, any bytes. The fields it gives
// must put back the string they came from, less its separators.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "barcode/Gs1/Gs1.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const auto bytes = input.rest();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const barcode::TGs1Content content = barcode::parseGs1(text);
    // Every input is judged: fields, or else an error saying why there are none.
    if (content.elements.empty() && content.error.empty()) std::abort();
    std::string joined, plain;
    for (const barcode::TGs1Element& element : content.elements) joined += element.ai + element.value;
    for (char c : text)
        if (c != barcode::GS1_SEPARATOR) plain += c;
    if (!content.elements.empty() && joined != plain) std::abort();
    if (content.humanReadable().size() != joined.size() + 2 * content.elements.size()) std::abort();
    return 0;
}
