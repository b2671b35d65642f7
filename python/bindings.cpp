// The compiled half of the Python module readbarcode: formats, scan options, symbols and the three
// ways into a scan (pixels, a picture file, the bytes of a picture file). Input handling that is
// easier in Python (numpy arrays of every shape, Pillow images, path-like objects) lives in
// readbarcode/__init__.py. Every scan runs with the GIL released, so threads scale.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

namespace py = pybind11;

namespace {

// Symbol text is UTF-8 from the decoder; a damaged symbol may still carry stray bytes, and those
// become U+FFFD rather than an exception, as in `readbarcodes --json`.
py::str utf8(const std::string& text) {
    PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    // Null means that Python has already set an exception, such as MemoryError; error_already_set
    // carries that one on to the caller.
    if (object == nullptr) throw py::error_already_set();
    // The decoded string is a new reference. Stealing takes it over as it is; borrowing would add
    // a second count and leak the string.
    return py::reinterpret_steal<py::str>(object);
}

// pybind11's own conversion turns a vector of uint8_t into a list of ints, so the bytes object is
// built by hand. The length is passed along, which keeps zero bytes inside the data.
py::bytes toBytes(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string formatRepr(barcode::Format format) { return "Format." + std::string(barcode::formatName(format)); }

// Options come from keyword arguments with Python names; checks on their values stay in the
// library, which raises std::invalid_argument (ValueError here) with its own message.
barcode::ScanOptions makeOptions(const std::vector<barcode::Format>& formats, const std::string& mode, bool first,
                                 std::optional<bool> inverted, bool pure, const std::string& characterSet,
                                 int maxSymbols, bool code39CheckDigit, bool code39Extended, bool codabarStartStop,
                                 bool gs1, const std::vector<int>& eanAddons, const std::vector<int>& itfLengths,
                                 int minLength, double timeout, int threads) {
    barcode::ScanOptions options;
    options.formats = formats;
    // The comparison is exact: "Fast" or an empty string is refused with a ValueError that quotes
    // the value.
    if (mode == "fast")
        options.mode = barcode::ScanMode::Fast;
    else if (mode == "thorough")
        options.mode = barcode::ScanMode::Thorough;
    else
        throw py::value_error("mode must be 'fast' or 'thorough', not '" + mode + "'");
    options.inverted = inverted;
    options.pure = pure;
    options.characterSet = characterSet;
    // `first` wins over max_symbols: with first=True and max_symbols=5 the limit is 1.
    options.maxSymbols = first ? 1 : maxSymbols;
    options.code39CheckDigit = code39CheckDigit;
    options.code39Extended = code39Extended;
    options.codabarStartStop = codabarStartStop;
    options.gs1 = gs1;
    options.eanAddons = eanAddons;
    options.itfLengths = itfLengths;
    options.minLength = minLength;
    // Seconds as a float; refuse what has no millisecond count before converting.
    if (!std::isfinite(timeout) || timeout < 0 || timeout > 1e9)
        throw py::value_error("timeout must be a number of seconds between 0 and 1e9");
    // Rounded up, so that a tiny positive timeout does not become 0, which is what the default of
    // 0.0 gives: 0.0004 s is 0.4 ms and becomes 1 ms. The upper bound checked above keeps the
    // count at 1e12 or less, well within long long.
    options.timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(timeout * 1000)));
    options.threads = threads;
    return options;
}

// Wraps the memory of a Python buffer in an ImageView and scans it. The checks on shape and
// strides come first because the view gets just a pointer, the two sides, the layout and the
// distance between rows; it cannot express gaps between pixels.
std::vector<barcode::Symbol> scanPixels(const py::buffer& pixels, barcode::PixelLayout layout,
                                        const barcode::ScanOptions& options) {
    // The Python side hands over a uint8 array whose pixels are packed within each row.
    const py::buffer_info info = pixels.request();
    if (info.itemsize != 1 || (info.ndim != 2 && info.ndim != 3))
        throw py::value_error("pixels must be a 2- or 3-dimensional uint8 array");
    // Strides count bytes. For a layout of 3 bytes a pixel, an array of shape (480, 640, 3) needs
    // strides[2] == 1 and strides[1] == 3; a 2-dimensional array fits only a layout of one byte a
    // pixel. strides[0] is left open, so a crop of a wider array passes: its rows are packed but
    // lie further apart.
    const int channels = barcode::bytesPerPixel(layout);
    if ((info.ndim == 3 && (info.shape[2] != channels || info.strides[2] != 1 || info.strides[1] != channels)) ||
        (info.ndim == 2 && (channels != 1 || info.strides[1] != 1)))
        throw py::value_error("pixels must be packed within each row");
    // The sides are narrowed to int below, which would silently change larger values.
    if (info.shape[0] > INT32_MAX || info.shape[1] > INT32_MAX) throw py::value_error("image is too large");
    // The array's shape has the height first, the view takes the width first.
    const barcode::ImageView view(static_cast<const uint8_t*>(info.ptr), static_cast<int>(info.shape[1]),
                                  static_cast<int>(info.shape[0]), layout, info.strides[0]);
    // No Python object may be touched from here on. `release` is declared after `info` and so is
    // destroyed before it: the GIL is held again when the buffer is given back, and also when an
    // exception from the scan is translated for Python.
    py::gil_scoped_release release;
    return barcode::scan(view, options);
}

// `path` is a C++ copy of the Python string, so loading can run without the GIL as well as
// scanning.
std::vector<barcode::Symbol> scanFile(const std::string& path, const barcode::ScanOptions& options) {
    py::gil_scoped_release release;
    // The loaded image is a temporary that lives until the end of this full expression, so the
    // view into it holds for the whole scan. Storing the view in a variable first would leave it
    // dangling.
    return barcode::scan(barcode::loadImage(path).view(), options);
}

std::vector<barcode::Symbol> scanBytes(const py::bytes& data, const barcode::ScanOptions& options) {
    // The bytes object is immutable and held by the caller, so its buffer outlives the scan.
    const std::string_view bytes = data;
    const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Released only after the view of the bytes object has been taken, which is a call into
    // Python; loading and scanning then work on the raw memory alone.
    py::gil_scoped_release release;
    return barcode::scan(barcode::loadImage(span).view(), options);
}

} // namespace

// Runs once, when Python imports the module. The types are registered before the scan functions
// that use them, so that the signatures pybind11 writes into the docstrings show Python names and
// not C++ ones.
PYBIND11_MODULE(_readbarcode, m) {
    m.doc() = "Compiled part of readbarcode; use the functions of the readbarcode package.";
    m.attr("__version__") = READBARCODE_VERSION;

    py::enum_<barcode::Format> format(m, "Format", "A barcode format.");
    // The Python names come from the library's own list, so a format added to allFormats appears
    // here by itself. `value` takes a C string; the temporary std::string behind it lives until
    // the call returns.
    for (barcode::Format f : barcode::allFormats()) format.value(std::string(barcode::formatName(f)).c_str(), f);
    // Unlike parseFormat, which reports an unknown name with an empty optional, this raises a
    // ValueError naming the text, so Python callers need not test for None.
    format.def_static(
        "parse",
        [](const std::string& name) {
            const std::optional<barcode::Format> f = barcode::parseFormat(name);
            if (!f) throw py::value_error("unknown format '" + name + "'");
            return *f;
        },
        py::arg("name"),
        "A format from its name, ignoring case, '_' and '-': 'QR_CODE', 'qr', 'datamatrix', 'ean13', 'upc-a'...");

    // Tells scan_pixels the order of the channels in memory. The layout must agree with the array:
    // its bytes per pixel are compared with the last dimension there.
    py::enum_<barcode::PixelLayout>(m, "PixelLayout")
        .value("GREY", barcode::PixelLayout::Grey)
        .value("RGB", barcode::PixelLayout::Rgb)
        .value("BGR", barcode::PixelLayout::Bgr)
        .value("RGBA", barcode::PixelLayout::Rgba)
        .value("BGRA", barcode::PixelLayout::Bgra);

    // pybind11 matches this list to the parameters of makeOptions by position, so both must keep
    // the same order and number; swapping two bools here would compile and quietly exchange their
    // meaning. `inverted` has three states, None leaving the optional empty. No properties are
    // bound, so Python can build the options but not read or change them afterwards.
    py::class_<barcode::ScanOptions>(m, "ScanOptions", "Options of one scan; see readbarcode.read.")
        .def(py::init(&makeOptions), py::kw_only(), py::arg("formats") = std::vector<barcode::Format>{},
             py::arg("mode") = "thorough", py::arg("first") = false, py::arg("inverted") = py::none(),
             py::arg("pure") = false, py::arg("character_set") = "", py::arg("max_symbols") = 0,
             py::arg("code39_check_digit") = false, py::arg("code39_extended") = false,
             py::arg("codabar_start_stop") = true, py::arg("gs1") = false, py::arg("ean_addons") = std::vector<int>{},
             py::arg("itf_lengths") = std::vector<int>{}, py::arg("min_length") = 3, py::arg("timeout") = 0.0,
             py::arg("threads") = 1);

    // No constructor is bound, so Python code gets symbols from scans and cannot make its own.
    // Texts that may hold stray bytes go through utf8, because the default conversion of
    // std::string raises UnicodeDecodeError on them. Lists are built anew on each access, so
    // changing a returned list does not alter the symbol.
    py::class_<barcode::Symbol>(m, "Symbol", "A barcode found in a picture.")
        .def_property_readonly(
            "format", [](const barcode::Symbol& s) { return s.format; }, "The symbol's Format.")
        .def_property_readonly(
            "text", [](const barcode::Symbol& s) { return utf8(s.text); }, "The decoded text.")
        .def_property_readonly(
            "bytes", [](const barcode::Symbol& s) { return toBytes(s.bytes); },
            "Raw codewords or bytes of the symbol, when the format has them (else empty).")
        .def_property_readonly(
            "points",
            [](const barcode::Symbol& s) {
                py::list points;
                for (const barcode::Point& p : s.points) points.append(py::make_tuple(p.x, p.y));
                return points;
            },
            "Where the symbol was located, as (x, y) tuples in picture coordinates.")
        .def_readonly("orientation", &barcode::Symbol::orientation,
                      "Degrees the symbol is turned clockwise from upright, 0..359.")
        .def_readonly("ec_level", &barcode::Symbol::ecLevel, "Error-correction level, or '' when none.")
        .def_readonly("gs1", &barcode::Symbol::gs1,
                      "True for GS1 content: the DataBar family, and symbols that start with FNC1.")
        .def_property_readonly(
            "gs1_text", [](const barcode::Symbol& s) { return utf8(s.gs1Text); },
            "GS1 content in human-readable form, '(01)09506000134352(10)ABC123'; '' when none.")
        .def_property_readonly(
            "gs1_elements",
            [](const barcode::Symbol& s) {
                py::list elements;
                for (const barcode::Gs1Element& e : s.gs1Elements)
                    elements.append(py::make_tuple(utf8(e.ai), utf8(e.value)));
                return elements;
            },
            "The fields of GS1 content as (ai, value) tuples, e.g. [('01', '09506000134352')].")
        .def_property_readonly(
            "gs1_error", [](const barcode::Symbol& s) { return utf8(s.gs1Error); },
            "What is wrong with GS1 content (a check digit, a date, an unknown AI); '' when sound.")
        .def_property_readonly(
            "structured_append",
            [](const barcode::Symbol& s) -> py::object {
                // A negative index marks a symbol that stands alone. A count of 0 or less becomes
                // None: index 1 with count 0 and no id gives (1, None, ''). Both branches of the
                // conditional are wrapped in py::object because they need a common type.
                if (s.structuredAppendIndex < 0) return py::none();
                return py::make_tuple(s.structuredAppendIndex,
                                      s.structuredAppendCount > 0 ? py::object(py::int_(s.structuredAppendCount))
                                                                  : py::object(py::none()),
                                      utf8(s.structuredAppendId));
            },
            "For a symbol of a message spread over several: (index from 0, count or None when the symbol "
            "does not say, message id or ''); None otherwise.")
        .def_readonly("layers", &barcode::Symbol::layers, "Aztec: data layers around the bullseye; 0 otherwise.")
        .def_readonly("compact", &barcode::Symbol::compact, "True for compact Aztec and compact PDF417.")
        .def_readonly("rune", &barcode::Symbol::rune, "True for an Aztec rune, whose text is its value 0-255.")
        .def_readonly("mode", &barcode::Symbol::mode, "MaxiCode: the symbol's mode, 2 to 6; 0 otherwise.")
        .def_readonly("reader_init", &barcode::Symbol::readerInit,
                      "True for a symbol that programs the reader (reader initialisation); its text is the "
                      "programming data.")
        .def_readonly("composite_unread", &barcode::Symbol::compositeUnread,
                      "True for a DataBar symbol whose linkage flag says that a composite component lies above "
                      "it, which could not be read: the symbol is the linear component alone.")
        .def_property_readonly(
            "metadata",
            [](const barcode::Symbol& s) {
                // Keys are left out, not set to None, when they do not apply, so readers should
                // test for them or use get. For texts and lists being empty means absent; the
                // sequence uses a negative number for that, since 0 is reported like other values.
                py::dict metadata;
                if (!s.symbologyIdentifier.empty()) metadata["symbology_identifier"] = s.symbologyIdentifier;
                if (!s.addon.empty()) metadata["addon"] = s.addon;
                if (!s.country.empty()) metadata["country"] = utf8(s.country);
                if (!s.byteSegments.empty()) {
                    py::list segments;
                    for (const std::vector<uint8_t>& segment : s.byteSegments) segments.append(toBytes(segment));
                    metadata["byte_segments"] = segments;
                }
                // The parity has no test of its own: it is given whenever the sequence is, even
                // when it is 0.
                if (s.structuredAppendSequence >= 0) {
                    metadata["structured_append_sequence"] = s.structuredAppendSequence;
                    metadata["structured_append_parity"] = s.structuredAppendParity;
                }
                if (!s.unknownEcis.empty()) metadata["unknown_ecis"] = s.unknownEcis;
                return metadata;
            },
            "What else the symbol carries, only the keys that apply: symbology_identifier, addon, country, "
            "byte_segments, structured_append_sequence, structured_append_parity, unknown_ecis (ECI values "
            "that name no character set; the bytes after one are in the text one character a byte).")
        .def("__repr__", [](const barcode::Symbol& s) {
            // Python's own repr formats the tuples and strings, so quotes and control characters
            // in the text come out escaped. `points` is empty only before the first point, which
            // puts the separator between points and not in front. The error-correction level is
            // shown only when there is one.
            std::string points;
            for (const barcode::Point& p : s.points)
                points += (points.empty() ? "" : ", ") + py::repr(py::make_tuple(p.x, p.y)).cast<std::string>();
            std::string repr = "Symbol(format=" + formatRepr(s.format) +
                               ", text=" + py::repr(utf8(s.text)).cast<std::string>() + ", points=[" + points +
                               "], orientation=" + std::to_string(s.orientation);
            if (!s.ecLevel.empty()) repr += ", ec_level=" + py::repr(py::str(s.ecLevel)).cast<std::string>();
            return repr + ")";
        });

    // The library's exceptions, with its messages. Bad options and image views are ValueError.
    py::register_exception<barcode::PictureError>(m, "PictureError", PyExc_ValueError);
    // Derives from Python's TimeoutError, so callers can catch it without importing this module,
    // just as a PictureError can be caught as a ValueError.
    py::register_exception<barcode::ScanTimeout>(m, "ScanTimeout", PyExc_TimeoutError);

    // `options` has no default in any of the scan functions: the caller builds a ScanOptions first
    // and may use it for several scans.
    m.def("scan_pixels", &scanPixels, py::arg("pixels"), py::arg("layout"), py::arg("options"),
          "Scans a uint8 array of shape (height, width[, channels]) whose pixels are packed within each row.");
    // pybind11 encodes a str path as UTF-8 and takes a bytes path as it is.
    m.def("scan_file", &scanFile, py::arg("path"), py::arg("options"), "Loads a picture file and scans it.");
    m.def(
        "list_pictures",
        [](const std::string& folder) {
            // The walk over a large tree does not hold up other Python threads. The result becomes
            // a Python list only after the lambda has returned, with the GIL held again.
            py::gil_scoped_release release;
            return barcode::listPictures(folder);
        },
        py::arg("folder"),
        "The picture files under a folder, recursively, sorted by path, as readbarcodes reads them.");
    // Takes a bytes object only; pybind11 answers a bytearray or a memoryview with a TypeError.
    // scanBytes relies on this, since a bytearray could change while the GIL is released.
    m.def("scan_bytes", &scanBytes, py::arg("data"), py::arg("options"),
          "Loads the bytes of a picture file and scans them.");
}
