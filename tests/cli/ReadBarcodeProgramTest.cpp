// Runs the program itself: exactly one line on standard output in every outcome,
// nothing on standard error, exit status 0.

#include <gtest/gtest.h>

#include "tests/cli/ProgramRun.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Splices `arguments` in as it stands, so callers pass words already quoted; an empty string runs
// the program with no argument at all.
ProgramRun runProgram(const std::string& arguments) { return runCommand(quoted(READBARCODE_PATH) + " " + arguments); }

// Returns a word already quoted for the shell, ready to be joined to others with spaces.
std::string data(const std::string& name) { return quoted(std::string(TEST_DATA_DIR) + "/" + name); }

} // namespace

TEST(ReadBarcodeProgram, EveryFailurePrintsTheSingleSpace) {
    const std::string dir = (std::filesystem::temp_directory_path() / "readbarcode_dir.png").string();
    // A directory named like a picture: the name has a picture's extension, but there is no file
    // to read. One left by an earlier run is no error here.
    std::filesystem::create_directories(dir);
    for (const std::string& arguments :
         {std::string(), data("bad_input/missing_file.png"), quoted(dir), data("bad_input/notes.txt"),
          data("bad_input/vector.wmf"), data("bad_input/empty.png"), data("bad_input/truncated_qr.png"),
          data("bad_input/png_named.jpg"), data("bad_input/huge_dims.bmp"), data("bad_input/random_bytes.bmp"),
          data("formats/png_rgb.png") /* a picture without a barcode */}) {
        const ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.out, " \r\n") << arguments;
        EXPECT_EQ(run.err, "") << arguments;
        EXPECT_EQ(run.status, 0) << arguments;
    }
    std::filesystem::remove(dir);
}

TEST(ReadBarcodeProgram, PrintsTheTextOnce) {
    // The second word is a further argument; the exact comparison below shows that it adds neither
    // output nor an error.
    const ProgramRun run = runProgram(data("scan/qr_numeric_v1_L.png") + " ignored-extra-argument");
    EXPECT_EQ(run.out, "31415926535897932384\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(ReadBarcodeProgram, PathIsUsedAsGiven) {
    // A non-ASCII file name is read like any other; the upper-case extension too.
    const auto dir = std::filesystem::temp_directory_path() / ("readbarcode_ü_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto copy = dir / "Grüße.PNG";
    // Overwriting lets the copy succeed even if a run with the same process id left its folder
    // behind.
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/scan/qr_numeric_v1_L.png", copy,
                               std::filesystem::copy_options::overwrite_existing);
    // Quoting keeps the shell from touching the name, so its bytes reach the program unchanged.
    EXPECT_EQ(runProgram(quoted(copy.string())).out, "31415926535897932384\r\n");
    std::filesystem::remove_all(dir);
}
