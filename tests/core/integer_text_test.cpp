/*
 * Checks that three readers of integer text agree on which texts are integers and on their value.
 * Two parameterised fixtures carry the cases: valid texts paired with a value, and texts that must
 * be rejected. On a bad text the readers differ: one returns nullopt, one throws Error and one
 * falls back to the minimum it was given.
 */
#include "core/integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/error.h"

namespace heightconv {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct ValidText {
    std::string_view text;
    std::int32_t value;
};

// GoogleTest finds this by argument-dependent lookup; the quotes keep leading blanks visible in
// its messages.
void PrintTo(const ValidText& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ValidIntegerTextTest : public testing::TestWithParam<ValidText> {};

// Every reader agrees on a valid text; the spin box minimum must not leak into a valid value.
TEST_P(ValidIntegerTextTest, EveryReaderGivesTheValue) {
    const auto& c = GetParam();
    EXPECT_EQ(ParseIntegerText(c.text), c.value);
    EXPECT_EQ(ReadIntegerField(c.text), c.value);
    // No case has the value -77, so returning the minimum for a valid text would fail.
    EXPECT_EQ(ReadSpinBoxValue(c.text, -77), c.value);
}

// kMin is valid although its magnitude, 2147483648, is one more than kMax. Leading zeros never
// count towards the range.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ValidIntegerTextTest,
    testing::Values(ValidText{"0", 0}, ValidText{"12", 12}, ValidText{"012", 12},
                    ValidText{"00000000000000000042", 42}, ValidText{"+7", 7}, ValidText{"-7", -7},
                    ValidText{"-0", 0}, ValidText{"   42", 42}, ValidText{"  -42", -42},
                    ValidText{" +42", 42}, ValidText{"2147483647", kMax},
                    ValidText{"-2147483648", kMin}, ValidText{"-0002147483648", kMin}));

// Hexadecimal digits give a 32-bit two's complement pattern, and the sign is applied afterwards:
// $FFFFFFFF is -1, so -$FFFFFFFF is 1, and negating $80000000 wraps back to kMin.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, ValidIntegerTextTest,
                         testing::Values(ValidText{"$1A", 26}, ValidText{"$1a", 26},
                                         ValidText{"$aBcD", 0xABCD}, ValidText{"x10", 16},
                                         ValidText{"X10", 16}, ValidText{"0x10", 16},
                                         ValidText{"0X10", 16}, ValidText{"$0", 0},
                                         ValidText{"$7FFFFFFF", kMax}, ValidText{"$80000000", kMin},
                                         ValidText{"$FFFFFFFF", -1}, ValidText{"$0FFFFFFFF", -1},
                                         ValidText{"$00000000000000001", 1}, ValidText{"-$1", -1},
                                         ValidText{"-$FFFFFFFF", 1}, ValidText{"-$80000000", kMin},
                                         ValidText{"+$10", 16}, ValidText{"-0x10", -16},
                                         ValidText{"  $10", 16}, ValidText{"  -x10", -16}));

class InvalidIntegerTextTest : public testing::TestWithParam<std::string_view> {};

// The field message names the text exactly as typed, blanks included.
TEST_P(InvalidIntegerTextTest, IsRejectedByEveryReader) {
    const std::string_view text = GetParam();
    EXPECT_EQ(ParseIntegerText(text), std::nullopt);
    try {
        ReadIntegerField(text);
        ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
    EXPECT_EQ(ReadSpinBoxValue(text, -77), -77);
}

// Only leading spaces are skipped, not tabs. After them comes at most one sign, then the prefix,
// then at least one digit, with nothing between or behind.
INSTANTIATE_TEST_SUITE_P(Malformed, InvalidIntegerTextTest,
                         testing::Values("", "   ", "12 ", " 12 ", "\t12", "1 2", "- 1", "+-1",
                                         "--1", "++1", "-", "+", "$", "x", "X", "0x", "-$", "+0x",
                                         "$G", "$ 1", "$-1", "0x-1", "$$1", "0xx1", "12a", "1.0",
                                         "1e3", "0b1", "abc", "12\n"));

// Decimal text fails just outside kMin and kMax, hexadecimal text once it needs 33 bits, as
// $100000000 does.
INSTANTIATE_TEST_SUITE_P(OutOfRange, InvalidIntegerTextTest,
                         testing::Values("2147483648", "-2147483649", "+2147483648",
                                         "99999999999999999999", "$100000000", "-$100000000",
                                         "0x123456789", "$FFFFFFFFF"));

// The minimum replaces invalid text only and is no clamp: 5 with a minimum of 10 stays 5.
TEST(ReadSpinBoxValueTest, KeepsAValidValueBelowTheMinimum) {
    EXPECT_EQ(ReadSpinBoxValue("5", 10), 5);
    EXPECT_EQ(ReadSpinBoxValue("-300", -255), -300);
}

}  // namespace
}  // namespace heightconv
