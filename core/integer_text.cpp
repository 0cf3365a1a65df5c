/*
 * Turns typed text into 32-bit integers. ParseIntegerText strips the spaces and the sign, chooses
 * the base from the prefix and hands the remaining digits to one of two helpers, which answer
 * nullopt for empty, foreign or oversized input. The two readers below it differ only in what they
 * make of that nullopt: one throws, the other falls back to a minimum.
 */
#include "core/integer_text.h"

#include <cstdint>

#include "core/error.h"
#include "core/messages.h"

namespace heightconv {
namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Hex digits as a 32-bit pattern; leading zeros don't count towards the eight allowed.
std::optional<std::uint32_t> ParseHexDigits(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        // "$0000000012" counts two digits; a ninth significant one would push the top bits out of
        // `value`.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

std::optional<std::int32_t> ParseDecimalDigits(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // magnitude of INT32_MIN
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (!IsDecimalDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit product from overflowing, however long the
        // text is.
        if (magnitude > kLimit)
            return std::nullopt;
    }
    // 2147483648 fits only with a minus sign.
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(pos);

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::size_t prefix = 0;
    // The sign comes before the prefix: "-$10" is -16, while "$-10" fails because '-' is no hex
    // digit. A lone sign leaves empty text, which the decimal helper refuses.
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        prefix = 1;
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        prefix = 2;
    }
    if (prefix == 0)
        return ParseDecimalDigits(text, negative);

    const auto pattern = ParseHexDigits(text.substr(prefix));
    if (!pattern)
        return std::nullopt;
    // Unsigned negation keeps the two's-complement wrap well defined ("-$80000000").
    const std::uint32_t bits = negative ? 0u - *pattern : *pattern;
    // "-$FFFFFFFF" gives 1, and "-$80000000" wraps back to INT32_MIN.
    return static_cast<std::int32_t>(bits);
}

std::int32_t ReadIntegerField(std::string_view text) {
    if (const auto value = ParseIntegerText(text))
        return *value;
    throw Error(messages::NotAnInteger(text));
}

std::int32_t ReadSpinBoxValue(std::string_view text, std::int32_t min_value) {
    return ParseIntegerText(text).value_or(min_value);
}

}  // namespace heightconv
