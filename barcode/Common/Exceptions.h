#pragma once
// Error types of the library. Each carries its fixed message; readers never
// throw to say "not found", they return an empty result instead.

#include <stdexcept>
#include <string>

namespace barcode {

// Base of every error the library raises; the program prints the single space for any of them.
struct EBarcodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Misuse of an operation (bad argument, region outside a matrix, ...).
struct EArgumentError : EBarcodeError {
    using EBarcodeError::EBarcodeError;
};

// An operation that a class does not offer (cropping an unsupported source, ...).
struct ENotImplemented : EBarcodeError {
    using EBarcodeError::EBarcodeError;
};

// A value of the wrong type where a particular kind was required (hint values).
struct EInvalidCast : EBarcodeError {
    EInvalidCast() : EBarcodeError("Invalid class typecast") {}
};

// A lookup that found nothing in a list ("Item not found").
struct EListError : EBarcodeError {
    using EBarcodeError::EBarcodeError;
};

// Malformed symbol content that ends a scan ("Format exception").
struct EFormatError : EBarcodeError {
    EFormatError() : EBarcodeError("Format exception") {}
};

// Floating-point division by zero, invalid operation or overflow in geometry.
struct EArithmeticError : EBarcodeError {
    using EBarcodeError::EBarcodeError;
};

// A character-set name that the text conversion does not know.
struct EEncodingError : EBarcodeError {
    using EBarcodeError::EBarcodeError;
};

} // namespace barcode
