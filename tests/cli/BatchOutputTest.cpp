// The batch program's text escaping, base64 and progress line, on their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Output.h"
#include "cli/Progress.h"

namespace {

TEST(BatchOutput, EscapedTextStaysOnOneLineAndKeepsValidUtf8) {
    struct Case {
        std::string text, escaped;
    };
    // The case with an embedded NUL passes its length, 14, because construction from a plain
    // literal would stop at the NUL.
    const std::vector<Case> cases = {
        {"plain, text", "plain, text"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0bell\x07 del\x7f", 14), "nul\\x00bell\\x07 del\\x7F"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},                      // sequence ends early
        {"\xc0\xaf overlong", "\\xC0\\xAF overlong"},            // overlong '/'
        {"\xed\xa0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"}, // U+D800
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},            // past U+10FFFF
        {"next\xc2\x85line", "next\\u0085line"},                 // C1 control
    };
    for (const Case& c : cases) EXPECT_EQ(batch::escapeText(c.text), c.escaped) << c.escaped;
}

// One leftover byte gives two digits and "==", two give three digits and "=", and a full group of
// three has no padding.
TEST(BatchOutput, Base64PadsTheLastGroup) {
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    EXPECT_EQ(batch::base64({}), "");
    EXPECT_EQ(batch::base64(bytes("f")), "Zg==");
    EXPECT_EQ(batch::base64(bytes("fo")), "Zm8=");
    EXPECT_EQ(batch::base64(bytes("foo")), "Zm9v");
    EXPECT_EQ(batch::base64(bytes("foobar")), "Zm9vYmFy");
    // The bits regroup as 63, 63, 56, 0, which also covers bytes above 0x7F and a trailing zero
    // byte.
    EXPECT_EQ(batch::base64({0xff, 0xfe, 0x00}), "//4A");
}

TEST(BatchOutput, ProgressLineShowsCountsRateTimeLeftAndFound) {
    // 50 pictures in 10 seconds is 5.0 a second, so the remaining 150 need 30 seconds.
    const std::string line = batch::ProgressBar::render(50, 200, 7, 10.0, 100);
    EXPECT_NE(line.find(" 50/200 "), std::string::npos) << line;
    EXPECT_NE(line.find("5.0 pictures/s"), std::string::npos) << line;
    EXPECT_NE(line.find("0:30 left"), std::string::npos) << line;
    EXPECT_NE(line.find("7 found"), std::string::npos) << line;
    EXPECT_LT(line.size(), 100u);
    // Nothing read yet: no rate to tell the time left from; a narrow terminal still gets one line.
    EXPECT_NE(batch::ProgressBar::render(0, 200, 0, 0.0, 100).find("--:-- left"), std::string::npos);
    // The line must stay strictly shorter than the width passed last, here 20 columns.
    EXPECT_LT(batch::ProgressBar::render(3, 9, 1, 1.0, 20).size(), 20u);
}

} // namespace
