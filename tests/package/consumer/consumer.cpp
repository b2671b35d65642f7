// A program outside the project: loads a picture and prints the format and text of each symbol,
// through nothing but the installed headers and library.
#include <iostream>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        const barcode::Image image = barcode::loadImage(argv[1]);
        for (const barcode::Symbol& symbol : barcode::scan(image.view()))
            std::cout << barcode::formatName(symbol.format) << ": " << symbol.text << '\n';
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
