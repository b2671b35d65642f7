// Runs the batch program itself on fixtures: inputs and their order, output formats, errors and
// exit statuses, picture kinds, time limits and the progress bar.

#include <gtest/gtest.h>

#include "tests/cli/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Only builds a path; the tests create and remove what lies there. The process id keeps test
// processes running at the same time apart, and `name` keeps the tests within one process apart.
fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / ("readbarcodes_" + std::to_string(::getpid()) + "_" + name);
}

// Unquoted, since `run` quotes each argument itself and the tests also compare this path with the
// one the program prints.
std::string data(const std::string& name) { return std::string(TEST_DATA_DIR) + "/cli/" + name; }

// Runs the program with `arguments` (each quoted), standard input from `input` (or nothing).
ProgramRun run(const std::vector<std::string>& arguments, const std::string& input = "/dev/null") {
    std::string command = quoted(READBARCODES_PATH);
    // Quoting each argument lets newlines and commas through, and turns an empty string into '' so
    // that it still arrives as an argument of its own, which the usage cases with an empty value
    // depend on.
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    return runCommand(command, input);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    // The newline that ends the text adds no empty entry: "a\nb\n" gives two lines. Counts of
    // lines are therefore counts of records.
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> result;
    // A line that is not complete JSON makes `parse` throw, which fails the calling test; so every
    // use also checks that no record is spread over several lines.
    for (const std::string& line : lines(text)) result.push_back(nlohmann::json::parse(line));
    return result;
}

// Text of the QR fixtures used throughout. It has no comma, quote or newline, so it appears
// unchanged in plain lines and unquoted in CSV.
const std::string QR_TEXT = "HELLO WORLD 2024 $%*+-./:";

TEST(ReadBarcodesProgram, FolderIsSearchedRecursivelyInSortedOrderForPictureExtensions) {
    const std::string folder = data("folder");
    const ProgramRun result = run({"--fast", folder});
    // Comparing the whole output fixes the order as well: b_qr.png, then d_c39.PNG with its
    // upper-case extension, then the subfolder. The blank picture gets no line in this format.
    EXPECT_EQ(result.out, folder + "/b_qr.png: QR_CODE: " + QR_TEXT + "\n" + folder +
                              "/d_c39.PNG: CODE_39: ABC-123W\n" + folder + "/sub/a_ean8.png: EAN_8: 96385074\n");
    EXPECT_EQ(result.err, "");   // readme.txt is not a picture name, so it is not read at all
    EXPECT_EQ(result.status, 1); // c_blank.png holds no symbol
}

TEST(ReadBarcodesProgram, InputsInAnyOrderGiveTheSamePerPictureResults) {
    const std::string folder = data("folder"), qr = data("kinds/qr.gif");
    const ProgramRun forwards = run({"--fast", "--json", folder, qr});
    const ProgramRun backwards = run({"--fast", "--json", qr, folder});
    std::vector<std::string> a = lines(forwards.out), b = lines(backwards.out);
    // Four pictures in the folder and the GIF: in JSON the blank picture has a line too. The size
    // is asserted first because `back()` on an empty vector is undefined.
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(nlohmann::json::parse(a.back())["path"], qr);
    EXPECT_EQ(nlohmann::json::parse(b.front())["path"], qr);
    // Up to here the order followed the arguments; sorting removes it, so that only the content of
    // each record is compared.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST(ReadBarcodesProgram, OneJobAndTwoJobsWriteTheSameOutput) {
    // Enough pictures, with a failure among them, that two workers finish out of order.
    std::vector<std::string> arguments = {"--json"};
    for (int i = 0; i < 4; ++i)
        for (const char* name : {"folder", "kinds", "missing.png", "escaping_qr.png"}) arguments.push_back(data(name));
    std::vector<std::string> one = arguments, two = arguments;
    // The option comes after the paths here, while other tests put options first; both places must
    // work.
    one.insert(one.end(), {"-j", "1"});
    two.insert(two.end(), {"--jobs", "2"});
    const ProgramRun serial = run(one), parallel = run(two);
    EXPECT_EQ(serial.out, parallel.out);
    EXPECT_EQ(serial.err, parallel.err);
    // Each of the four rounds gives 4 records for the folder, 4 for the picture kinds, 1 for the
    // missing file and 1 for the escaping picture: 40 in all. A failure counts as a record too.
    EXPECT_EQ(lines(serial.out).size(), 4u * (4 + 4 + 1 + 1));
    EXPECT_EQ(serial.status, 2);
    EXPECT_EQ(parallel.status, 2);
}

TEST(ReadBarcodesProgram, ExitStatusTellsWhetherEveryPictureGaveASymbol) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // 0 means that each picture gave a symbol, 1 that some picture gave none, 2 that some picture
    // could not be read. 2 outranks 1, as the blank picture next to the missing one shows. A
    // format filter that excludes the only symbol counts as finding none.
    const std::vector<Case> cases = {
        {{"--fast", data("folder/b_qr.png"), data("kinds/qr.webp")}, 0},
        {{"--fast", data("folder/b_qr.png"), data("folder/c_blank.png")}, 1},
        {{"--fast", data("folder/c_blank.png"), data("missing.png")}, 2},
        {{"--fast", data("folder/readme.txt")}, 2}, // named as given, it is read, and is no picture
        {{"--fast", data("folder")}, 1},
        {{"--fast", "--formats", "ean8", data("folder/b_qr.png")}, 1},
    };
    // The message on failure names just the last argument, enough to tell most cases apart.
    for (const Case& c : cases) EXPECT_EQ(run(c.arguments).status, c.status) << c.arguments.back();
}

TEST(ReadBarcodesProgram, UsageErrorsExitWith64AndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string qr = data("folder/b_qr.png");
    // Each message is a part of the expected error, searched for anywhere in it; only the long
    // list of formats is spelled out, so a new format has to be added here as well.
    const std::vector<Case> cases = {
        {{}, "PATH is required"},
        {{"--bogus", qr}, "--bogus"},
        {{"--formats", "qr,nope", qr},
         "unknown format 'nope' in --formats; valid formats: qr, datamatrix, code128, "
         "code93, code39, itf, ean13, ean8, upca, upce, codabar, databar, databarlimited, databarexpanded, microqr, "
         "rmqr, pdf417, micropdf417, aztec, maxicode, hanxin, code11, msiplessey, pharmacode, telepen, industrial2of5, "
         "matrix2of5, iata2of5, datalogic2of5, code32, pzn, channelcode, gs1composite"},
        {{"--formats", "", qr}, "unknown format ''"},
        {{"--jobs", "0", qr}, "--jobs"},
        {{"-j", "two", qr}, "two"},
        {{"--timeout", "0", qr}, "--timeout"},
        {{"--timeout", "nan", qr}, "--timeout"},
        {{"--ean-addons", "2,3", qr}, "--ean-addons"},
        {{"--ean-addons", "", qr}, "--ean-addons"},
        {{"--charset", "KLINGON", qr}, "unknown character set 'KLINGON'"},
        {{"--json", "--csv", qr}, "choose one of"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.status, 64) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        // `rfind` with position 0 can match only at the start, so a result of 0 means that the
        // error begins with the program's name.
        EXPECT_EQ(result.err.rfind("readbarcodes: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(ReadBarcodesProgram, FormatNamesAreCaseInsensitive) {
    const ProgramRun result = run({"--fast", "--formats", "EAN8,Code39", data("folder")});
    const std::string folder = data("folder");
    // The order is that of the files, not of the names in --formats: Code 39 comes first although
    // EAN-8 was asked for first. The QR picture has no line because its format is not in the list.
    EXPECT_EQ(result.out, folder + "/d_c39.PNG: CODE_39: ABC-123W\n" + folder + "/sub/a_ean8.png: EAN_8: 96385074\n");
}

TEST(ReadBarcodesProgram, AMissingFileInTheMiddleLosesNoOtherPicture) {
    const std::string first = data("folder/b_qr.png"), missing = data("no/such/file.png"), last = data("kinds/qr.gif");
    const ProgramRun text = run({"--fast", first, missing, last});
    // The failure goes to standard error alone, so standard output holds just the two good
    // pictures, in the order given.
    EXPECT_EQ(text.out, first + ": QR_CODE: " + QR_TEXT + "\n" + last + ": QR_CODE: " + QR_TEXT + "\n");
    EXPECT_EQ(text.err, "readbarcodes: " + missing + ": No such file or directory\n");
    EXPECT_EQ(text.status, 2);

    const std::vector<nlohmann::json> json = jsonLines(run({"--fast", "--json", first, missing, last}).out);
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0]["symbols"][0]["text"], QR_TEXT);
    // Comparing the whole object also shows that a failed picture has no "symbols" key, only its
    // path and the error.
    EXPECT_EQ(json[1], nlohmann::json({{"path", missing}, {"error", "No such file or directory"}}));
    EXPECT_EQ(json[2]["symbols"][0]["text"], QR_TEXT);
}

TEST(ReadBarcodesProgram, DashReadsOnePictureFromStandardInputByContent) {
    // The picture arrives through a redirection, so the program has no file name or extension to
    // go by; "-" stands in for the path in the output.
    const ProgramRun result = run({"--fast", "-"}, data("kinds/qr.webp"));
    EXPECT_EQ(result.out, "-: QR_CODE: " + QR_TEXT + "\n");
    EXPECT_EQ(result.status, 0);

    // Standard input is used up by the first "-". The second is an error of its own, which raises
    // the status to 2 but leaves the first result in place.
    const ProgramRun twice = run({"--fast", "-", "-"}, data("folder/sub/a_ean8.png"));
    EXPECT_EQ(twice.out, "-: EAN_8: 96385074\n");
    EXPECT_EQ(twice.err, "readbarcodes: -: standard input is read only once\n");
    EXPECT_EQ(twice.status, 2);

    // Without an input file `run` redirects from /dev/null, so the program reads zero bytes.
    EXPECT_EQ(run({"--fast", "-"}).err, "readbarcodes: -: standard input is empty\n");
}

TEST(ReadBarcodesProgram, EveryPictureKindIsReadByContent) {
    // Each made with ImageMagick from the same corpus QR code; the copy under a misleading name
    // shows that the name plays no part.
    const fs::path renamed = scratch("webp_named.png");
    fs::copy_file(data("kinds/qr.webp"), renamed, fs::copy_options::overwrite_existing);
    for (const std::string& path :
         {data("kinds/qr.gif"), data("kinds/qr.webp"), data("kinds/qr.heic"), renamed.string()}) {
        const ProgramRun result = run({"--fast", "--json", path});
        const std::vector<nlohmann::json> json = jsonLines(result.out);
        // Both sizes are asserted before anything is indexed, since an index past the end would be
        // undefined rather than a plain test failure.
        ASSERT_EQ(json.size(), 1u) << path;
        ASSERT_EQ(json[0]["symbols"].size(), 1u) << path << ' ' << result.out << result.err;
        EXPECT_EQ(json[0]["symbols"][0]["text"], QR_TEXT) << path;
        // Pictures with a single page still carry a page number in JSON, counted from 1.
        EXPECT_EQ(json[0]["symbols"][0]["page"], 1) << path;
    }
    fs::remove(renamed);
}

TEST(ReadBarcodesProgram, EveryPageOfATiffIsReadAndNamed) {
    const std::string tiff = data("kinds/two_pages.tif");
    const ProgramRun text = run({"--fast", tiff});
    // The page is named in plain lines for this file of two pages, whereas the single-page
    // pictures of the other tests show the bare path.
    EXPECT_EQ(text.out, tiff + " (page 1): EAN_8: 96385074\n" + tiff + " (page 2): QR_CODE: " + QR_TEXT + "\n");
    EXPECT_EQ(text.status, 0);

    const std::vector<nlohmann::json> json = jsonLines(run({"--fast", "--json", tiff}).out);
    // One JSON line per picture, not per page: the symbols of both pages share one array and are
    // told apart by "page".
    ASSERT_EQ(json.size(), 1u);
    ASSERT_EQ(json[0]["symbols"].size(), 2u);
    EXPECT_EQ(json[0]["symbols"][0]["page"], 1);
    EXPECT_EQ(json[0]["symbols"][1]["page"], 2);
    EXPECT_EQ(json[0]["symbols"][1]["format"], "QR_CODE");

    // CSV has one row per symbol instead, each repeating the path. The nine commas after the
    // orientation 0 stand for nine empty columns, from gs1 to reader_init; a new column changes
    // each of these rows.
    EXPECT_EQ(run({"--fast", "--csv", tiff}).out,
              "path,page,format,text,ec_level,symbology_identifier,addon,orientation,gs1"
              ",structured_append_index,structured_append_count,structured_append_id,layers,compact,rune,mode"
              ",reader_init\n" +
                  tiff + ",1,EAN_8,96385074,,]E4,,0,,,,,,,,,\n" + tiff + ",2,QR_CODE," + QR_TEXT +
                  ",M,]Q1,,0,,,,,,,,,\n");
}

// GS1 content: --gs1 lines show its human-readable form, JSON carries its fields under "gs1" (and
// nothing of the kind for other symbols), CSV has it in the last column.
TEST(ReadBarcodesProgram, Gs1ContentInEveryOutput) {
    const std::string gs1 = std::string(TEST_DATA_DIR) + "/gs1/gs1_dm.png";
    const std::string plain = std::string(TEST_DATA_DIR) + "/gs1/plain_dm.png";
    // The human-readable form puts each AI in parentheses; these are not in the symbol's own text,
    // which is compared further down.
    const std::string hri = "(01)09506000134352(17)201225(10)ABC123(21)XYZ";

    EXPECT_EQ(run({"--gs1", gs1, plain}).out,
              gs1 + ": DATA_MATRIX: " + hri + "\n" + plain + ": DATA_MATRIX: Plain 123\n");
    // FNC1 in first position is no text; the later one separates the fields.
    EXPECT_EQ(run({gs1}).out, gs1 + ": DATA_MATRIX: 01095060001343521720122510ABC123\\x1D21XYZ\n");

    const std::vector<nlohmann::json> json = jsonLines(run({"--json", gs1, plain}).out);
    ASSERT_EQ(json.size(), 2u);
    // The elements are an array, so their order counts in the comparison and must be that of the
    // symbol.
    const nlohmann::json expected = {{"text", hri},
                                     {"elements",
                                      {{{"ai", "01"}, {"value", "09506000134352"}},
                                       {{"ai", "17"}, {"value", "201225"}},
                                       {{"ai", "10"}, {"value", "ABC123"}},
                                       {{"ai", "21"}, {"value", "XYZ"}}}}};
    // `at(0)` throws if no symbol was found, so the test fails there instead of reading past the
    // end.
    EXPECT_EQ(json[0]["symbols"].at(0)["gs1"], expected);
    EXPECT_EQ(json[0]["symbols"][0]["symbology_identifier"], "]d2");
    EXPECT_FALSE(json[1]["symbols"].at(0).contains("gs1"));

    const std::vector<std::string> csv = lines(run({"--csv", gs1, plain}).out);
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], "path,page,format,text,ec_level,symbology_identifier,addon,orientation,gs1,structured_append_"
                      "index,structured_append_count,structured_append_id,layers,compact,rune,mode,reader_init");
    EXPECT_TRUE(csv[1].starts_with(gs1 + ",1,DATA_MATRIX,01095060001343521720122510ABC123\\x1D21XYZ,,]d2,,"));
    // The eight commas after the gs1 value are the eight empty columns that follow it.
    EXPECT_TRUE(csv[1].ends_with("," + hri + ",,,,,,,,")) << csv[1];
    // The plain symbol differs in two fields: its identifier is ]d1 instead of ]d2, and its gs1
    // column is empty.
    EXPECT_TRUE(csv[2].ends_with(",]d1,,0,,,,,,,,,")) << csv[2];

    // Faulty content keeps its fields and says what is wrong, naming each AI.
    const std::string bad = std::string(TEST_DATA_DIR) + "/gs1/gs1_bad_dm.png";
    // Both fields are wrong on purpose. For 0950600013435 the weights 3, 1, 3, ... give 63 + 15 =
    // 78, so the check digit must be 2 to reach 80, not 3. The date 201332 would be day 32 of
    // month 13.
    const std::string badHri = "(01)09506000134353(17)201332";
    const std::string badError = "(01) check digit is 3, not 2; (17) bad date 201332";
    EXPECT_EQ(run({"--gs1", bad}).out, bad + ": DATA_MATRIX: " + badHri + " (GS1 error: " + badError + ")\n");
    const nlohmann::json badJson = jsonLines(run({"--json", bad}).out).at(0)["symbols"].at(0)["gs1"];
    EXPECT_EQ(badJson["text"], badHri);
    EXPECT_EQ(badJson["error"], badError);
    EXPECT_EQ(badJson["elements"].size(), 2u);
}

// A symbol that programs the reader says so: "reader_init" in JSON (only then), the last CSV column.
TEST(ReadBarcodesProgram, ReaderInitialisationInJsonAndCsv) {
    const std::string init = std::string(TEST_DATA_DIR) + "/thorough/init_pdf417.png";
    const std::string plain = std::string(TEST_DATA_DIR) + "/gs1/plain_dm.png";
    const std::vector<nlohmann::json> json = jsonLines(run({"--json", init, plain}).out);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["symbols"].at(0)["text"], "PROGRAM 42");
    EXPECT_EQ(json[0]["symbols"].at(0)["reader_init"], true);
    // The key is left out altogether for an ordinary symbol, not set to false.
    EXPECT_FALSE(json[1]["symbols"].at(0).contains("reader_init"));

    const std::vector<std::string> csv = lines(run({"--csv", init, plain}).out);
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_TRUE(csv[0].ends_with(",mode,reader_init"));
    EXPECT_TRUE(csv[1].starts_with(init + ",1,PDF417,PROGRAM 42,")) << csv[1];
    // Eight empty columns lie between the orientation and the final true. The error correction
    // level falls between the two checks on this row and is not compared.
    EXPECT_TRUE(csv[1].ends_with(",]L2,,0,,,,,,,,,true")) << csv[1];
    EXPECT_TRUE(csv[2].ends_with(",]d1,,0,,,,,,,,,")) << csv[2];
}

TEST(ReadBarcodesProgram, NewlinesCommasAndInvalidUtf8NeverBreakALine) {
    // The QR code holds the bytes "a,b\nc\xff\xfe" "d" (read as ISO-8859-1: "a,b\ncÿþd"); the file
    // name adds a newline, a comma and a byte that is not UTF-8.
    const fs::path dir = scratch("odd");
    fs::create_directories(dir);
    // The file name holds a real newline and a lone byte 0xFF, which occurs nowhere in valid
    // UTF-8.
    const std::string path = (dir / "odd,\n\xff.png").string();
    fs::copy_file(data("escaping_qr.png"), path, fs::copy_options::overwrite_existing);
    // The path as plain lines, CSV and errors show it: the newline as \n and the stray byte as
    // \xFF, both in visible characters.
    const std::string shown = (dir / "odd,\\n\\xFF.png").string();
    // The literal is split before the d because a hex escape takes every hex digit that follows:
    // "\xbed" would be read as one escape.
    const std::string text = "a,b\nc\xc3\xbf\xc3\xbe"
                             "d";

    const ProgramRun plain = run({"--fast", path});
    EXPECT_EQ(plain.out, shown + ": QR_CODE: a,b\\nc\xc3\xbf\xc3\xbe"
                                 "d\n");

    const ProgramRun csv = run({"--fast", "--csv", path});
    // The commas make both the path and the text quoted fields. The newline is escaped as in plain
    // lines, not kept inside the quotes, so a row never covers two lines.
    EXPECT_EQ(csv.out, "path,page,format,text,ec_level,symbology_identifier,addon,orientation,gs1,structured_append_"
                       "index,structured_append_count,structured_append_id,layers,compact,rune,mode,reader_init\n\"" +
                           shown +
                           "\",1,QR_CODE,\"a,b\\nc\xc3\xbf\xc3\xbe"
                           "d\",L,]Q1,,0,,,,,,,,,\n");

    const ProgramRun json = run({"--fast", "--json", path});
    // JSON has its own escape for newlines, so after parsing, path and text hold the real newline,
    // while the output is still one line.
    ASSERT_EQ(lines(json.out).size(), 1u);
    const nlohmann::json line = nlohmann::json::parse(json.out);
    EXPECT_EQ(line["path"], (dir / "odd,\n\xef\xbf\xbd.png").string()); // U+FFFD for the stray byte
    EXPECT_EQ(line["symbols"][0]["text"], text);
    EXPECT_EQ(line["symbols"][0]["bytes"], "QIYSxiCmP//mQOwR7BHsEewR7A=="); // the symbol's data codewords

    // --raw writes the text byte for byte, as its help says.
    EXPECT_EQ(run({"--fast", "--raw", path}).out, text + "\n");

    const ProgramRun missing = run({"--fast", (dir / "gone\n.png").string()});
    // A path in an error message is escaped in the same way, which keeps each error on one line.
    EXPECT_EQ(missing.err, "readbarcodes: " + (dir / "gone\\n.png").string() + ": No such file or directory\n");
    fs::remove_all(dir);
}

TEST(ReadBarcodesProgram, APictureOverItsTimeLimitIsAnErrorAndTheRunGoesOn) {
    // The thorough scan of a 400x400 picture takes longer than a millisecond; each picture has
    // its own limit, so the second one is tried and reported too.
    const std::string bars = data("bars.png"), qr = data("folder/b_qr.png");
    // The same picture twice: a limit on the whole run, or stopping at the first failure, would
    // not give the two identical errors expected below.
    const ProgramRun limited = run({"--timeout", "0.001", "--json", bars, bars});
    EXPECT_EQ(limited.status, 2);
    EXPECT_EQ(limited.err, "readbarcodes: " + bars + ": gave up after the time limit of 0.001 s\n" +
                               "readbarcodes: " + bars + ": gave up after the time limit of 0.001 s\n");
    EXPECT_EQ(jsonLines(limited.out).at(1)["error"], "gave up after the time limit of 0.001 s");

    const ProgramRun generous = run({"--timeout", "600", bars, qr});
    EXPECT_EQ(generous.err, "");
    // With ample time the bars are scanned to the end and give no symbol. That is no error, so
    // standard error stays empty and the status is 1.
    EXPECT_EQ(generous.out, qr + ": QR_CODE: " + QR_TEXT + "\n");
    EXPECT_EQ(generous.status, 1);
}

TEST(ReadBarcodesProgram, ProgressBarAppearsOnATerminalOnly) {
    // `script` provides the pseudo-terminal; where it is not installed the test is skipped, not
    // failed.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script is not installed";
    const fs::path out = scratch("tty_out"), typescript = scratch("tty");
    const std::string folder = quoted(data("folder"));
    // Standard error on a pseudo-terminal, standard output in a file.
    const auto onTerminal = [&](const std::string& options) {
        // A complete command line of its own, quoted word by word. It is quoted once more below,
        // because `script -c` takes the command as a single word for another shell.
        const std::string inner = quoted(READBARCODES_PATH) + " --fast " + options + " " + folder + " " + folder + " " +
                                  folder + " >" + quoted(out.string());
        const std::string command =
            "script -qec " + quoted(inner) + " " + quoted(typescript.string()) + " </dev/null >/dev/null 2>&1";
        // With -e `script` passes on the program's exit status, which is not 0 here because the
        // folder has a blank picture. Only -1, meaning that no child process could be started,
        // counts as a failure.
        EXPECT_EQ(std::system(command.c_str()) == -1, false);
        // The contents are returned as copies, since the next call writes to the same two files.
        return std::make_pair(slurp(typescript), slurp(out));
    };
    const auto [terminal, output] = onTerminal("");
    // The folder is given three times: 3 x 4 pictures make 12, and 3 x 3 symbols make the 9 found,
    // with one line of output for each symbol.
    EXPECT_NE(terminal.find("12/12"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("pictures/s"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("9 found"), std::string::npos) << terminal;
    // A carriage return in the output file would mean that the progress bar had been written to
    // standard output.
    EXPECT_EQ(output.find('\r'), std::string::npos);
    EXPECT_EQ(lines(output).size(), 9u);

    const auto [quiet, quietOutput] = onTerminal("--no-progress");
    EXPECT_EQ(quiet.find("pictures/s"), std::string::npos) << quiet;
    // Switching the bar off must not change the results by a single byte.
    EXPECT_EQ(quietOutput, output);

    // Piped: standard error is no terminal.
    const ProgramRun piped = run({"--fast", data("folder"), data("folder"), data("folder")});
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, output);
    fs::remove(out);
    fs::remove(typescript);
}

TEST(ReadBarcodesProgram, HelpShowsEveryOptionWithAnExampleAndVersionComesFromTheBuild) {
    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const std::string option :
         {"--raw", "--json", "--csv", "--formats", "--fast", "--first", "--pure", "--inverted", "--charset",
          "--code39-check", "--code39-extended", "--gs1", "--ean-addons", "--timeout", "--jobs", "--no-progress"}) {
        // Two spaces in front match an option that starts its entry; one listed after a short form
        // follows a comma instead.
        size_t at = help.out.find("  " + option);
        if (at == std::string::npos) at = help.out.find("," + option); // after its short form
        // Stops here if neither form was found, since `substr` would throw for a start of npos.
        ASSERT_NE(at, std::string::npos) << option;
        // Cuts out the rest of the line, so the example must stand on the same line as the option
        // it belongs to.
        const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
        EXPECT_NE(line.find("(e.g. "), std::string::npos) << line;
    }
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    const ProgramRun version = run({"--version"});
    // The version is a macro that expands to a string literal, joined to its neighbours at compile
    // time.
    EXPECT_EQ(version.out, "readbarcodes " READBARCODES_VERSION "\n");
    EXPECT_EQ(version.status, 0);
}

TEST(ReadBarcodesProgram, FirstStopsAtOneSymbolPerPicture) {
    const ProgramRun all = run({"--fast", "--json", data("kinds/two_pages.tif")});
    const ProgramRun first = run({"--fast", "--json", "--first", data("kinds/two_pages.tif")});
    EXPECT_EQ(jsonLines(all.out).at(0)["symbols"].size(), 2u);
    // The file has one symbol on each of its two pages, so a single one shows that --first counts
    // per picture, not per page.
    EXPECT_EQ(jsonLines(first.out).at(0)["symbols"].size(), 1u);
}

} // namespace
