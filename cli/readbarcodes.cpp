// readbarcodes [OPTIONS] PICTURE...: every barcode in each picture, one line per symbol or one
// JSON object per picture.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

namespace {

nlohmann::json symbolJson(const barcode::Symbol& symbol) {
    nlohmann::json points = nlohmann::json::array();
    for (const barcode::Point& p : symbol.points) points.push_back({p.x, p.y});
    nlohmann::json json = {{"format", barcode::formatName(symbol.format)},
                           {"text", symbol.text},
                           {"points", points},
                           {"orientation", symbol.orientation}};
    if (!symbol.ecLevel.empty()) json["ec_level"] = symbol.ecLevel;
    if (!symbol.symbologyIdentifier.empty()) json["symbology_identifier"] = symbol.symbologyIdentifier;
    if (!symbol.addon.empty()) json["addon"] = symbol.addon;
    return json;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads every barcode in each picture."};
    std::vector<std::string> paths;
    bool json = false, fast = false;
    std::string formats;
    app.add_option("pictures", paths, "Picture files")->required();
    app.add_flag("--json", json, "One JSON object per picture");
    app.add_flag("--fast", fast, "Only the fast one-pass scan");
    app.add_option("--formats", formats, "Comma-separated formats, e.g. qr,ean13");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 64;
    }

    barcode::ScanOptions options;
    options.mode = fast ? barcode::ScanMode::Fast : barcode::ScanMode::Thorough;
    for (size_t start = 0; start < formats.size();) {
        size_t end = formats.find(',', start);
        if (end == std::string::npos) end = formats.size();
        const std::string name = formats.substr(start, end - start);
        const std::optional<barcode::Format> format = barcode::parseFormat(name);
        if (!format) {
            std::cerr << "readbarcodes: unknown format '" << name << "'\n";
            return 64;
        }
        options.formats.push_back(*format);
        start = end + 1;
    }

    int status = 0;
    for (const std::string& path : paths) {
        nlohmann::json line = {{"path", path}};
        try {
            const barcode::Image image = barcode::loadImage(path);
            const std::vector<barcode::Symbol> symbols = barcode::scan(image.view(), options);
            line["symbols"] = nlohmann::json::array();
            for (const barcode::Symbol& symbol : symbols) {
                line["symbols"].push_back(symbolJson(symbol));
                if (!json)
                    std::cout << path << ": " << barcode::formatName(symbol.format) << ": " << symbol.text << '\n';
            }
            if (symbols.empty() && status == 0) status = 1;
        } catch (const std::exception& error) {
            std::cerr << "readbarcodes: " << path << ": " << error.what() << '\n';
            line["error"] = error.what();
            status = 2;
        }
        if (json) std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return status;
}
