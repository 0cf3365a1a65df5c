#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "cli/cli_messages.h"
#include "cli/shared_options.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/integer_text.h"

namespace heightconv::cli {

void RefuseOptionValue(const CommandLine& line, std::string_view name, const std::string& what) {
    throw UsageError("Option '--" + std::string(name) + "' " + what, line.command);
}

std::int32_t ReadIntegerOption(const CommandLine& line, std::string_view name,
                               std::string_view fallback) {
    const std::string text = line.Option(name, fallback);
    const auto value = ParseIntegerText(text);
    if (!value) {
        RefuseOptionValue(
            line, name, "takes a 32-bit integer, decimal or hex: " + messages::NotAnInteger(text));
    }
    return *value;
}

std::int32_t ReadIntegerOption(const CommandLine& line, const Option& option) {
    return ReadIntegerOption(line, option.name, option.defaultValue);
}

HeaderBlock ReadHeaderOptions(const CommandLine& line) {
    ReadIntegerOption(line, kSecondByte);
    ReadIntegerOption(line, kFirstByte);
    return BuildHeader(line.Option(kFirstByteOption, kFirstByte.defaultValue),
                       line.Option(kSecondByteOption, kSecondByte.defaultValue));
}

std::int64_t ReadCountText(const CommandLine& line, std::string_view name, std::string_view text,
                           std::int64_t first, std::int64_t last) {
    std::int64_t value = 0;
    // from_chars needs no closing zero byte, which suits a view into a longer text, and it skips
    // no spaces and takes no leading plus.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must end at the last character, so '12x' is refused though 12 was read; a number
    // beyond 64 bits comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < first ||
        value > last) {
        RefuseOptionValue(line, name,
                          "takes a whole number from " + std::to_string(first) + " to " +
                              std::to_string(last) + ", not '" + std::string(text) + "'");
    }
    return value;
}

std::int64_t ReadCountOption(const CommandLine& line, std::string_view name, std::int64_t first,
                             std::int64_t last) {
    // An option that was not given reads as empty text and is refused, so callers with a default
    // test Has first.
    return ReadCountText(line, name, line.Option(name, ""), first, last);
}

int ReadJobsOption(const CommandLine& line) {
    if (line.Has(kJobsOption))
        return static_cast<int>(ReadCountOption(line, kJobsOption, 1, kMaxJobs));
    // The library may answer 0 when it cannot tell, which becomes one job.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

std::string ReadChoiceOption(const CommandLine& line, std::string_view name,
                             std::initializer_list<std::string_view> choices,
                             std::string_view fallback) {
    const std::string text = line.Option(name, fallback);
    std::string listed;
    std::size_t index = 0;
    for (const std::string_view choice : choices) {
        // The fallback is compared too, so it must be among the choices.
        if (text == choice)
            return text;
        const bool last = ++index == choices.size();
        // Builds the list for the refusal: columns and rows become 'columns or rows', three
        // choices 'a, b or c'.
        listed += (listed.empty() ? "" : last ? " or " : ", ") + std::string(choice);
    }
    RefuseOptionValue(line, name, "takes " + listed + ", not '" + text + "'");
}

CellOrder ReadLayoutOption(const CommandLine& line) {
    const std::string layout = ReadChoiceOption(line, kLayoutOption, {kColumnsLayout, kRowsLayout},
                                                kBlockLayout.defaultValue);
    return layout == kRowsLayout ? CellOrder::Rows : CellOrder::Columns;
}

blocks::NamePattern ReadNamePatternOption(const CommandLine& line, std::string_view fallback) {
    const std::string text = line.Option(kNameOption, fallback);
    try {
        return blocks::NamePattern(text);
    } catch (const Error& error) {
        RefuseOptionValue(line, kNameOption, std::string(error.what()) + ", not '" + text + "'");
    }
}

void RefuseNamesNotApart(const CommandLine& line, const blocks::NamePattern& pattern, int columns,
                         int rows) {
    if (pattern.NamesEveryBlockApart(columns, rows))
        return;
    RefuseOptionValue(line, kNameOption,
                      "would give two blocks one name: a field followed directly by digits or "
                      "another field needs a zero padding wide enough for every block number, "
                      "such as {x:0" +
                          std::to_string(std::to_string(columns - 1).size()) + "}");
}

std::pair<int, int> ReadSizeOption(const CommandLine& line, std::string_view name,
                                   int largest_side) {
    const std::string text = line.Option(name, "");
    // Splits at the first x, so '1x2x3' leaves '2x3' as the height, which is refused.
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string::npos)
        RefuseOptionValue(line, name, "takes WIDTHxHEIGHT, such as 4096x4096, not '" + text + "'");
    const std::string_view view(text);
    return {static_cast<int>(ReadCountText(line, name, view.substr(0, by), 1, largest_side)),
            static_cast<int>(ReadCountText(line, name, view.substr(by + 1), 1, largest_side))};
}

}  // namespace heightconv::cli
