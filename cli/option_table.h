#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace heightconv::cli {

// How an option is written and read: the parser takes each option's words from here, the help
// its line. An option that several commands take is declared once (shared_options.h).
struct Option {
    std::string_view name = {};       // without "--"
    std::string_view valueName = {};  // as the help writes its value ("N"); "" for a flag
    int words = 1;                    // its value's words: 0 for a flag, 2 for LEAST GREATEST
    // A value of one word that stands instead of all of them ("--scale auto"), or "".
    std::string_view oneWordValue = {};
    std::string_view defaultValue = {};  // taken when it is not given; "" for none
    // What the help says of it wherever it means the same, or "" when each command says it.
    std::string_view help = {};
};

// One entry of a command's options: the options it names on its first line (several when they
// share a description) and the description, lines apart with "\n", in which "{default}" stands
// for the option's default and "{default:NAME}" for that of the entry's option NAME. An entry
// of one option without a description of its own has the option's.
struct OptionEntry {
    OptionEntry(const Option& option, std::string_view text = {})
        : options{&option}, help(text.empty() ? option.help : text) {}
    OptionEntry(std::initializer_list<const Option*> named, std::string_view text)
        : options(named), help(text) {}

    std::vector<const Option*> options;
    std::string help;
};

// The "Options:" part of a command's help: each entry's options, then its description from the
// help column on (on the next line when the options reach it), every further line indented to it.
std::string OptionsHelp(std::span<const OptionEntry> entries);

// The option of that name among the entries', or nullptr.
const Option* FindOption(std::span<const OptionEntry> entries, std::string_view name);

// The names of the options that take a value, then of the flags, in the entries' order.
std::vector<std::string_view> OptionNames(std::span<const OptionEntry> entries);

// The decimal text of a number, made when the program is compiled, for an option's default
// that the core keeps as a number.
template <std::int32_t Value>
inline constexpr auto kDecimalText = [] {
    std::array<char, 12> text{};  // "-2147483648" and its terminator
    auto magnitude =
        Value < 0 ? 0u - static_cast<std::uint32_t>(Value) : static_cast<std::uint32_t>(Value);
    std::array<char, 10> digits{};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t at = 0;
    if (Value < 0)
        text[at++] = '-';
    while (count > 0)
        text[at++] = digits[--count];
    return text;
}();

}  // namespace heightconv::cli
