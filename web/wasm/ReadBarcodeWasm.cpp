// The WebAssembly module's C interface, used by the JavaScript package (web/src/reader.js).
//
// Every entry point returns a JSON reply in a buffer from malloc, which the caller hands back to
// readbarcode_release: {"symbols":[...]} with the symbols exactly as `readbarcodes --json` writes
// them, or {"error":"..."} with a message for the caller. Options come in as a JSON object whose
// keys are the fields of barcode::ScanOptions.

#include "barcode/ReadBarcode.h"
#include "cli/Output.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nlohmann::json;

char* reply(const json& value) {
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char* errorReply(const std::string& message) { return reply(json{{"error", message}}); }

[[noreturn]] void badOption(const std::string& name, const std::string& what) {
    throw std::invalid_argument("option '" + name + "' " + what);
}

bool flag(const json& value, const std::string& name) {
    if (!value.is_boolean()) badOption(name, "must be true or false");
    return value.get<bool>();
}

int wholeNumber(const json& value, const std::string& name) {
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > INT32_MAX)
        badOption(name, "must be a whole number, 0 or more");
    return static_cast<int>(value.get<int64_t>());
}

std::vector<int> numbers(const json& value, const std::string& name) {
    if (!value.is_array()) badOption(name, "must be a list of whole numbers");
    std::vector<int> out;
    for (const json& item : value) out.push_back(wholeNumber(item, name));
    return out;
}

std::vector<barcode::Format> formats(const json& value) {
    std::vector<std::string> names;
    if (value.is_string()) {
        // "QRCode,EAN13" as readbarcodes --formats takes it.
        const std::string list = value.get<std::string>();
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find_first_of(", |", start);
            if (end == std::string::npos) end = list.size();
            if (end > start) names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    } else if (value.is_array()) {
        for (const json& item : value) {
            if (!item.is_string()) badOption("formats", "must be a list of format names");
            names.push_back(item.get<std::string>());
        }
    } else {
        badOption("formats", "must be a list of format names");
    }
    std::vector<barcode::Format> out;
    for (const std::string& name : names) {
        const std::optional<barcode::Format> format = barcode::parseFormat(name);
        if (!format) throw std::invalid_argument("unknown format '" + name + "'");
        out.push_back(*format);
    }
    return out;
}

barcode::ScanOptions parseOptions(const char* text) {
    barcode::ScanOptions options;
    const json given = json::parse(text ? text : "{}", nullptr, false);
    if (given.is_discarded() || !given.is_object()) throw std::invalid_argument("options must be an object");
    for (const auto& [name, value] : given.items()) {
        if (value.is_null()) continue; // left at its default
        if (name == "formats")
            options.formats = formats(value);
        else if (name == "mode") {
            const std::string mode = value.is_string() ? value.get<std::string>() : "";
            if (mode == "fast")
                options.mode = barcode::ScanMode::Fast;
            else if (mode == "thorough")
                options.mode = barcode::ScanMode::Thorough;
            else
                badOption(name, "must be \"fast\" or \"thorough\"");
        } else if (name == "tryInvert")
            options.inverted = flag(value, name);
        else if (name == "pure")
            options.pure = flag(value, name);
        else if (name == "characterSet") {
            if (!value.is_string()) badOption(name, "must be a string");
            options.characterSet = value.get<std::string>();
        } else if (name == "maxSymbols")
            options.maxSymbols = wholeNumber(value, name);
        else if (name == "code39CheckDigit")
            options.code39CheckDigit = flag(value, name);
        else if (name == "code39Extended")
            options.code39Extended = flag(value, name);
        else if (name == "codabarStartStop")
            options.codabarStartStop = flag(value, name);
        else if (name == "gs1")
            options.gs1 = flag(value, name);
        else if (name == "eanAddons")
            options.eanAddons = numbers(value, name);
        else if (name == "itfLengths")
            options.itfLengths = numbers(value, name);
        else if (name == "minLength")
            options.minLength = wholeNumber(value, name);
        else if (name == "timeout")
            options.timeout = std::chrono::milliseconds(wholeNumber(value, name));
        else
            throw std::invalid_argument("unknown option '" + name + "'");
    }
    return options;
}

char* scanReply(const barcode::ImageView& view, const char* optionsJson) {
    try {
        const barcode::ScanOptions options = parseOptions(optionsJson);
        batch::PictureResult result;
        for (barcode::Symbol& symbol : barcode::scan(view, options)) result.symbols.push_back({1, std::move(symbol)});
        // One line {"path":"","symbols":[...]}: the symbols as readbarcodes writes them.
        json line = json::parse(batch::formatResult(result, batch::OutputKind::Json));
        return reply(json{{"symbols", std::move(line["symbols"])}});
    } catch (const barcode::ScanTimeout& error) {
        return errorReply(error.what());
    } catch (const std::invalid_argument& error) {
        return errorReply(error.what());
    } catch (const std::bad_alloc&) {
        return errorReply("out of memory");
    } catch (const std::exception& error) {
        return errorReply(std::string("the scan failed: ") + error.what());
    }
}

struct TStbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

const char* pictureKind(const uint8_t* data, size_t size) {
    static constexpr uint8_t PNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof PNG && std::memcmp(data, PNG, sizeof PNG) == 0) return "PNG";
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "JPEG";
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return "BMP";
    return nullptr;
}

} // namespace

extern "C" {

// Reads the symbols in packed pixels of 1 (grey), 3 (RGB) or 4 (RGBA) bytes each.
EMSCRIPTEN_KEEPALIVE char* readbarcode_scan_pixels(const uint8_t* data, int width, int height, int channels,
                                                   const char* options) {
    barcode::PixelLayout layout = barcode::PixelLayout::Grey;
    if (channels == 3)
        layout = barcode::PixelLayout::Rgb;
    else if (channels == 4)
        layout = barcode::PixelLayout::Rgba;
    else if (channels != 1)
        return errorReply("pixels must have 1, 3 or 4 bytes each");
    return scanReply(barcode::ImageView(data, width, height, layout), options);
}

// Reads the symbols in the bytes of a PNG, JPEG or BMP file.
EMSCRIPTEN_KEEPALIVE char* readbarcode_scan_file(const uint8_t* data, size_t size, const char* options) {
    const char* kind = pictureKind(data, size);
    if (!kind) return errorReply("not a picture: expected the bytes of a PNG, JPEG or BMP file");
    if (size > INT32_MAX) return errorReply("the picture file is too large");
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return errorReply(std::string("the ") + kind + " picture is damaged or of a kind that cannot be read");
    // As the native loader: at most 65,535 pixels on a side and 2^27 in all.
    if (int64_t{width} * height > (int64_t{1} << 27)) return errorReply("the picture is too large");
    // Grey with alpha is spread to RGBA, so that alpha is laid over white as for the others.
    const int wanted = channels == 2 ? 4 : channels;
    std::unique_ptr<stbi_uc, TStbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, wanted));
    if (!pixels) return errorReply(std::string("the ") + kind + " picture is damaged or cut short");
    return readbarcode_scan_pixels(pixels.get(), width, height, wanted, options);
}

// The names of every format the library knows, as a JSON array.
EMSCRIPTEN_KEEPALIVE char* readbarcode_formats() {
    json names = json::array();
    for (barcode::Format format : barcode::allFormats()) names.push_back(std::string(barcode::formatName(format)));
    return reply(names);
}

EMSCRIPTEN_KEEPALIVE void readbarcode_release(char* buffer) { std::free(buffer); }

// Bytes of the heap in use: what a test of many reads watches for leaks.
EMSCRIPTEN_KEEPALIVE size_t readbarcode_heap_in_use() { return mallinfo().uordblks; }
}
