/*
 * Turns the arguments of readbarcodes into a BatchOptions value, or into a message and an exit
 * status. parseCommandLine has CLI11 fill local variables, then checks and converts them within a
 * single try block. The helpers for lists, character set and timeout throw UsageError at the first
 * bad value, while CLI11 throws its own ParseError; both are caught at the end, so the caller
 * never receives half-checked options. Settings that are not given mostly keep the defaults
 * declared in BatchOptions and ScanOptions.
 */
#include "cli/BatchOptions.h"

#include <charconv>
#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>
#include <limits>
#include <thread>

#include "barcode/Model/CharacterSetECI.h"

#ifndef READBARCODES_VERSION
#error "READBARCODES_VERSION must be defined by the build"
#endif

namespace batch {

namespace {

// Shown in the help and in the message for an unknown format. It is plain text that parseFormat
// does not consult, so a format added there has to be added here by hand.
constexpr const char* FORMAT_NAMES =
    "qr, datamatrix, code128, code93, code39, itf, ean13, ean8, upca, upce, codabar, "
    "databar, databarlimited, databarexpanded, microqr, rmqr, pdf417, micropdf417, aztec, maxicode, hanxin, "
    "code11, msiplessey, pharmacode, telepen, industrial2of5, matrix2of5, iata2of5, datalogic2of5, code32, pzn, "
    "channelcode, gs1composite";

constexpr const char* DESCRIPTION =
    "Reads every barcode in pictures and folders of pictures: QR Code, Data Matrix, Code 128, Code 93,\n"
    "Code 39, ITF, EAN-13, EAN-8, UPC-A and UPC-E (with 2- and 5-digit add-ons), Codabar, GS1 DataBar\n"
    "(omnidirectional, stacked, limited, expanded), Micro QR, rMQR, PDF417, MicroPDF417, Aztec and MaxiCode;\n"
    "Code 11, MSI Plessey, Pharmacode, Telepen, Industrial, Matrix, IATA and Datalogic 2 of 5, Code 32, PZN\n"
    "and Channel Code (check digits accepted when present and kept in the text).\n"
    "Pictures are BMP, PNG, JPEG, TIFF (every page), ICO, WebP, GIF (first frame) and HEIF/HEIC; the kind\n"
    "comes from the file's content. Folders are searched recursively for files with a picture extension,\n"
    "in sorted order. '-' reads one picture from standard input.";

// A raw string, so the backslashes appear in the help exactly as written here. The escapes and
// statuses it promises are carried out elsewhere, by escapeText, formatResult and USAGE_ERROR
// among others, and must be changed together with it.
constexpr const char* FOOTER = R"(Output:
  The default is one line per symbol, 'PATH: FORMAT: text'; a page of a multi-page TIFF
  is named 'PATH (page N)'. In this output and in --csv, a backslash is written '\\',
  newline, carriage return and tab '\n', '\r', '\t', other control characters and bytes that
  are not valid UTF-8 '\xHH', so one symbol is always one line. --json escapes control
  characters the JSON way; bytes that are not valid UTF-8 become U+FFFD in "text" and the
  symbol's raw bytes are in "bytes" (base64). --raw writes the text exactly as decoded,
  byte for byte, followed by a newline: a text that holds a newline spans several lines.
  Results follow the order of the inputs, whatever the number of jobs.

Errors:
  A picture that is missing, unreadable, of an unknown kind, damaged or over its time limit
  gives 'readbarcodes: PATH: reason' on standard error (and {"path":..., "error":...} with
  --json); the other pictures are still read.

Exit status:
  0   every picture gave at least one symbol
  1   some picture gave none, and every picture could be read
  2   some picture could not be read
  64  usage error (unknown option or format, bad value)

Examples:
  readbarcodes label.png                   label.png: QR_CODE: https://example.com
  readbarcodes --raw photo.jpg             the text of each symbol, one per line
  readbarcodes --json -j 2 scans/          JSON lines for every picture under scans/
  readbarcodes --csv scans/ > codes.csv    one row per symbol, with a header
  convert page.pdf png:- | readbarcodes -  a picture on standard input)";

// Changes A-Z alone, independent of the locale; bytes of multi-byte characters pass through
// untouched.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    // The <= lets a trailing comma yield a last empty item: for 'qr,' start reaches 3, the size of
    // the list, and an empty string follows 'qr'. An empty list likewise gives one empty item.
    // Nothing is trimmed or dropped, so the callers get to see and refuse such items.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// A type of its own, so that parseCommandLine can report bad values as usage errors without also
// catching unrelated runtime errors.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<barcode::Format> parseFormats(const std::string& list) {
    std::vector<barcode::Format> formats;
    for (const std::string& name : splitList(list)) {
        const std::optional<barcode::Format> format = barcode::parseFormat(name);
        // The name appears in lower case in this message, because the caller lowers the whole list
        // before it is split.
        if (!format) throw UsageError("unknown format '" + name + "' in --formats; valid formats: " + FORMAT_NAMES);
        formats.push_back(*format);
    }
    return formats;
}

std::vector<int> parseItfLengths(const std::string& list) {
    std::vector<int> lengths;
    for (const std::string& item : splitList(list)) {
        int length = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), length);
        // from_chars stops at the first character that is no digit and still reports success, so
        // '12x' is caught only by comparing the end pointer. Empty items and numbers too large for
        // an int come back as errors. Odd lengths are refused because ITF encodes digits in pairs.
        if (error != std::errc() || end != item.data() + item.size() || length < 2 || length > 256 || length % 2 != 0)
            throw UsageError("--itf-lengths takes even numbers of digits from 2 to 256, not '" + item + "'");
        lengths.push_back(length);
    }
    return lengths;
}

std::vector<int> parseAddons(const std::string& list) {
    std::vector<int> lengths;
    for (const std::string& item : splitList(list)) {
        if (item != "2" && item != "5") throw UsageError("--ean-addons takes 2, 5 or 2,5, not '" + item + "'");
        // The check above leaves just '2' and '5', so anything that is not '2' is 5 here.
        lengths.push_back(item == "2" ? 2 : 5);
    }
    return lengths;
}

void checkCharacterSet(const std::string& name) {
    bool known = false;
    try {
        // The lookup may fail by returning null or by throwing. Both count as an unknown name,
        // since another exception type would pass through the handlers of parseCommandLine.
        known = barcode::TCharacterSetECI::getCharacterSetECIByName(name) != nullptr;
    } catch (const std::exception&) {
        known = false;
    }
    if (!known) throw UsageError("unknown character set '" + name + "' in --charset");
}

std::chrono::milliseconds parseTimeout(double seconds) {
    // More than a day is no limit worth telling apart from none; NaN compares false and is refused.
    if (!(seconds > 0 && seconds <= 86400))
        throw UsageError("--timeout takes a number of seconds above 0 and at most 86400");
    // Rounds to whole milliseconds but never down to 0, which would mean no limit: 0.0002 seconds
    // rounds to 0 and becomes 1, while 2.5 seconds gives 2500.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

} // namespace

std::optional<BatchOptions> parseCommandLine(int argc, char** argv, int& exitStatus) {
    CLI::App app{DESCRIPTION, "readbarcodes"};
    app.footer(FOOTER);
    app.set_version_flag("--version", std::string("readbarcodes ") + READBARCODES_VERSION,
                         "Print the version and exit (e.g. --version)");
    app.get_formatter()->column_width(34);

    BatchOptions options;
    // CLI11 keeps references to these variables and writes to them during parse, so they must live
    // until then, and their initial values are what an absent option leaves behind. Most settings
    // wait here to be checked or converted; the inputs and the minimum length go straight into
    // options.
    bool raw = false, json = false, csv = false, fast = false, first = false, pure = false, inverted = false;
    bool code39Check = false, code39Extended = false, gs1 = false, noProgress = false, codabarNoStartStop = false;
    std::string formats, charset, addons, itfLengths;
    double timeoutSeconds = 0;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown. The cap of 256 equals the
    // upper limit of --jobs, so the default passes the range check below.
    int jobs = cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));

    // The name has no dash, which makes it positional, and the vector takes any number of paths.
    // Without at least one, parse throws and the run ends as a usage error.
    app.add_option("PATH", options.inputs, "Picture files, folders, or - for standard input (e.g. scans/ a.png -)")
        ->required();
    app.add_flag("--raw", raw, "Print the text of each symbol alone (e.g. --raw label.png)");
    app.add_flag("--json", json, "One JSON object per picture (e.g. --json scans/)");
    app.add_flag("--csv", csv, "One CSV row per symbol, after a header (e.g. --csv scans/)");
    app.add_option("--formats", formats,
                   std::string("Only these formats, comma-separated, any case (e.g. --formats qr,EAN13); one of ") +
                       FORMAT_NAMES)
        ->type_name("LIST");
    app.add_flag("--fast", fast, "One quick pass, as readbarcode does, instead of the thorough scan (e.g. --fast)");
    app.add_flag("--first", first, "Stop at the first symbol of each picture (e.g. --first)");
    app.add_flag("--pure", pure, "Each picture is one unrotated symbol and its quiet zone (e.g. --pure)");
    app.add_flag("--inverted", inverted, "Also look for light symbols on a dark ground (e.g. --inverted)");
    app.add_option("--charset", charset,
                   "Character set of byte content without an ECI, instead of guessing it (e.g. --charset ISO-8859-1)")
        ->type_name("NAME");
    app.add_flag("--code39-check", code39Check,
                 "Code 39 ends with a mod-43 check digit, verified and removed (e.g. --code39-check)");
    app.add_flag("--code39-extended", code39Extended, "Read Code 39 as full ASCII (e.g. --code39-extended)");
    app.add_flag("--codabar-no-start-stop", codabarNoStartStop,
                 "Leave Codabar's start and stop characters (A-D) out of the text (e.g. --codabar-no-start-stop)");
    app.add_flag("--gs1", gs1, "Content follows GS1 rules; lines show GS1 content as (01)...(10)... (e.g. --gs1)");
    app.add_option("--ean-addons", addons, "UPC/EAN must carry an add-on of these lengths (e.g. --ean-addons 2,5)")
        ->type_name("LIST");
    // Bound directly to the field, so without the option the default of ScanOptions stays; the 3
    // in the help text has to be kept equal to it by hand. CLI11 itself enforces the range during
    // parse.
    app.add_option("--min-length", options.scan.minLength,
                   "The fewest characters of a Code 39, or data characters of a Codabar, to report (default 3: "
                   "shorter ones are met by chance in regular patterns) (e.g. --min-length 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 80));
    app.add_option("--itf-lengths", itfLengths,
                   "ITF lengths of up to 14 digits to read (default 6,8,10,12,14; longer ones are always "
                   "read) (e.g. --itf-lengths 2,4,6)")
        ->type_name("LIST");
    app.add_option("--timeout", timeoutSeconds,
                   "Give up on a picture after SECONDS, report it as an error and go on (e.g. --timeout 2.5)")
        ->type_name("SECONDS");
    app.add_option("-j,--jobs", jobs,
                   "Use N cores: N pictures at once, or fewer pictures sharing them; default: the number of cores "
                   "(e.g. -j 2)")
        ->type_name("N");
    app.add_flag("--no-progress", noProgress,
                 "Never show the progress bar (shown on a terminal for more than a few pictures) (e.g. --no-progress)");

    try {
        app.parse(argc, argv);
        // Adding the flags up counts the chosen kinds: --raw with --csv gives 2 and is refused.
        // After this at most one is set, so the order of the tests that pick the output kind does
        // not matter.
        if (int(raw) + int(json) + int(csv) > 1) throw UsageError("choose one of --raw, --json and --csv");
        if (jobs < 1 || jobs > 256) throw UsageError("--jobs takes a number from 1 to 256");
        options.output = raw ? OutputKind::Raw : json ? OutputKind::Json : csv ? OutputKind::Csv : OutputKind::Lines;
        options.scan.mode = fast ? barcode::ScanMode::Fast : barcode::ScanMode::Thorough;
        // count tells an option that was given from one left out; in the second case ScanOptions
        // keeps its own list. The add-on and ITF lengths work the same way.
        if (app.count("--formats") > 0) options.scan.formats = parseFormats(lowerAscii(formats));
        // Assigned only on request, so that the default number of symbols stays otherwise.
        if (first) options.scan.maxSymbols = 1;
        options.scan.pure = pure;
        if (inverted) options.scan.inverted = true;
        if (!charset.empty()) checkCharacterSet(charset);
        options.scan.characterSet = charset;
        options.scan.code39CheckDigit = code39Check;
        options.scan.code39Extended = code39Extended;
        // The command line asks to leave the characters out and the field says whether to keep
        // them, hence the negation.
        options.scan.codabarStartStop = !codabarNoStartStop;
        options.scan.gs1 = gs1;
        if (app.count("--ean-addons") > 0) options.scan.eanAddons = parseAddons(addons);
        if (app.count("--itf-lengths") > 0) options.scan.itfLengths = parseItfLengths(itfLengths);
        // Left out, the timeout stays 0, which means no limit. An explicit --timeout 0 is refused
        // by parseTimeout instead of being read that way.
        if (app.count("--timeout") > 0) options.timeout = parseTimeout(timeoutSeconds);
        options.jobs = jobs;
        options.progress = !noProgress;
    } catch (const CLI::ParseError& error) {
        // --help and --version end the run here too, printing on standard output with status 0.
        if (error.get_exit_code() == 0) {
            exitStatus = app.exit(error);
            return std::nullopt;
        }
        // Prints the message itself instead of calling app.exit, so that CLI11's errors share the
        // wording and the status 64 of the UsageError branch below.
        std::cerr << "readbarcodes: " << error.what() << "\nTry 'readbarcodes --help' for more information.\n";
        exitStatus = USAGE_ERROR;
        return std::nullopt;
    } catch (const UsageError& error) {
        std::cerr << "readbarcodes: " << error.what() << "\nTry 'readbarcodes --help' for more information.\n";
        exitStatus = USAGE_ERROR;
        return std::nullopt;
    }
    exitStatus = 0;
    return options;
}

} // namespace batch
