/*
 * Looks up hint values and hands them out as pointers into the map itself, so a pointer holds only
 * until its entry is replaced or removed. The typed views send what find returns through one
 * template, which keeps a missing key (nullptr) apart from a value of another kind (an exception).
 */
#include "barcode/Model/DecodeHintType.h"

#include "barcode/Common/Exceptions.h"

namespace barcode {

const THintValue* THints::find(TDecodeHintType key) const {
    auto it = FValues.find(key);
    return it == FValues.end() ? nullptr : &it->second;
}

THintValue* THints::find(TDecodeHintType key) {
    auto it = FValues.find(key);
    return it == FValues.end() ? nullptr : &it->second;
}

namespace {
template <typename T, typename V>
auto* typedValue(V* value) {
    // The cast gives this null the same pointer type as the return below, const included, as the
    // deduced return type requires.
    if (value == nullptr) return static_cast<decltype(std::get_if<T>(value))>(nullptr);
    auto* typed = std::get_if<T>(value);
    if (typed == nullptr) throw EInvalidCast();
    return typed;
}
} // namespace

const std::vector<TBarcodeFormat>* THints::formats(TDecodeHintType key) const {
    return typedValue<std::vector<TBarcodeFormat>>(find(key));
}
std::vector<TBarcodeFormat>* THints::formats(TDecodeHintType key) {
    return typedValue<std::vector<TBarcodeFormat>>(find(key));
}
const std::vector<int>* THints::integers(TDecodeHintType key) const { return typedValue<std::vector<int>>(find(key)); }
const std::string* THints::text(TDecodeHintType key) const { return typedValue<std::string>(find(key)); }

const TResultPointCallback* THints::resultPointCallback() const {
    const THintValue* value = find(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    if (value == nullptr) return nullptr;
    const auto* object = std::get_if<TResultPointEventObject>(value);
    // A caller that gets a pointer can invoke the callback without testing it for emptiness again.
    if (object == nullptr || !object->event()) return nullptr;
    return &object->event();
}

} // namespace barcode
