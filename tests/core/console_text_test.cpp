#include "core/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace heightconv {
namespace {

struct TextCase {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(PlainTextTest, WritesOutEveryControlCharacterAndLeavesOtherTextAlone) {
    const TextCase cases[] = {
        {"plain", "dem.tif: File not found", "dem.tif: File not found"},
        {"empty", "", ""},
        {"escape sequence", "a\x1b[31mred\x1b]0;title\x07", "a\\x1b[31mred\\x1b]0;title\\x07"},
        {"line ends and tab", "one\ntwo\r\tthree", "one\\x0atwo\\x0d\\x09three"},
        {"nul and delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"letters of other languages", "Zürich 東京 🗻", "Zürich 東京 🗻"},
        {"C1 controls in UTF-8",
         "\xc2\x9b"
         "31m \xc2\x85",
         "\\u009b31m \\u0085"},
        {"the last letter before them and the first after", "\xc2\x7f\xc2\xa0",
         "\\xc2\\x7f\xc2\xa0"},
        {"bytes that are no UTF-8", "\xff\xfe", "\\xff\\xfe"},
        {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond Unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(PlainText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace heightconv
