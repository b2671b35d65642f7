// Emscripten's C library (musl) knows the converters the library asks for as CP932 and IBM437 by
// other names: Shift_JIS (which keeps every ASCII byte ASCII, as CP932 does) and CP437.
#pragma once
#include_next <iconv.h>
#include <string.h>

static inline iconv_t readbarcode_iconv_open(const char* to, const char* from) {
    if (strcmp(from, "CP932") == 0)
        from = "SHIFT_JIS";
    else if (strcmp(from, "IBM437") == 0)
        from = "CP437";
    return iconv_open(to, from);
}
#define iconv_open readbarcode_iconv_open
