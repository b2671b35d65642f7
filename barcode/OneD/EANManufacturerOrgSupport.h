#pragma once
// Country of origin of an EAN-13 or UPC-A number, from its first three digits.

#include <string>
#include <string_view>

namespace barcode {

class TEANManufacturerOrgSupport {
public:
    // The country code ("DE", "US/CA", ...) of the product code's three-digit prefix, or an
    // empty text when no range holds it (or the code does not start with three digits).
    std::string lookupCountryIdentifier(std::string_view productCode) const;
};

} // namespace barcode
