#include "cli/command_line.h"

#include <algorithm>

#include "cli/command_table.h"
#include "cli/gdal_spellings.h"
#include "cli/nearest_word.h"

namespace heightconv::cli {
namespace {

constexpr char kHelpOption[] = "--help";
constexpr char kShortHelpOption[] = "-h";
constexpr char kVersionOption[] = "--version";
constexpr char kShortVersionOption[] = "-V";
constexpr char kEndOfOptions[] = "--";

std::string Joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (const auto word : words)
        text += (text.empty() ? "" : " ") + std::string(word);
    return text;
}

// "; did you mean 'WORD'?" for the nearest known word, or "".
std::string Suggestion(std::string_view typed, const std::vector<std::string_view>& known,
                       std::string_view prefix) {
    const auto nearest = NearestWord(typed, known);
    return nearest ? "; did you mean '" + std::string(prefix) + std::string(*nearest) + "'?" : "";
}

std::vector<std::string_view> CommandNames() {
    std::vector<std::string_view> names;
    for (const Command* command : Commands())
        names.push_back(command->name);
    return names;
}

// "; did you mean '--OPTION'?" for the option that GDAL's tools spell `name`, or "".
std::string GdalSuggestion(std::string_view name, const Command& form) {
    const auto ours = OptionForGdalSpelling(name, OptionNames(form.options));
    return ours ? "; did you mean '--" + std::string(*ours) + "'?" : "";
}

// "Option '--scale' needs two values, LEAST GREATEST, or auto".
std::string NeedsMoreWords(const Option& option) {
    const std::string count = option.words == 2 ? "two" : std::to_string(option.words);
    return "Option '--" + std::string(option.name) + "' needs " + count + " values, " +
           std::string(option.valueName) +
           (option.oneWordValue.empty() ? "" : ", or " + std::string(option.oneWordValue));
}

[[noreturn]] void RefuseUnknownOption(const Command& form, const std::string& name) {
    std::string suggestion = GdalSuggestion(name, form);
    if (suggestion.empty())
        suggestion = Suggestion(name, OptionNames(form.options), "--");
    throw UsageError("Unknown option '--" + name + "' for " + std::string(form.name) + suggestion,
                     std::string(form.name));
}

// Reads the words after the command into `line`.
void ParseCommandWords(const Command& form, const std::vector<std::string>& words,
                       CommandLine& line) {
    const std::string command(form.name);
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options_ended || !word.starts_with("-") || word == kStandardStream) {
            line.operands.push_back(word);
            continue;
        }
        if (word == kEndOfOptions) {
            options_ended = true;
            continue;
        }
        if (word == kHelpOption || word == kShortHelpOption) {
            line.help = true;
            continue;
        }
        if (!word.starts_with("--")) {
            // GDAL's tools take options with one dash: "-scale", "-of", "-b".
            throw UsageError("Unknown option '" + word + "'" + GdalSuggestion(word.substr(1), form),
                             command);
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        const Option* option = FindOption(form.options, name);
        if (option == nullptr)
            RefuseUnknownOption(form, name);
        if (option->words == 0) {
            if (equals != std::string::npos)
                throw UsageError("Option '--" + name + "' takes no value", command);
            line.options[name] = "";
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            // The value is the next word as it stands, so "--raw-base -8192" works.
            value = words[++i];
        } else {
            throw UsageError("Option '--" + name + "' needs a value", command);
        }
        if (option->words > 1 && value != option->oneWordValue) {
            if (i + option->words > words.size())
                throw UsageError(NeedsMoreWords(*option), command);
            for (int more = 1; more < option->words; ++more)
                value += " " + words[++i];
        }
        line.options[name] = value;
    }
    if (line.help)
        return;
    if (line.operands.size() < form.operands.size()) {
        throw UsageError("Missing " + std::string(form.operands[line.operands.size()]) + ": " +
                             command + " takes " + Joined(form.operands),
                         command);
    }
    if (line.operands.size() > form.operands.size())
        throw UsageError("Unexpected argument '" + line.operands[form.operands.size()] + "'",
                         command);
}

}  // namespace

// An option given with an empty value, or a flag, returns "" and not the fallback.
std::string CommandLine::Option(std::string_view name, std::string_view fallback) const {
    const auto found = options.find(name);
    return found == options.end() ? std::string(fallback) : found->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (arguments.empty())
        throw UsageError("No command given", "");
    const std::string& first = arguments.front();
    if (first == kHelpOption || first == kShortHelpOption || first == kVersionOption ||
        first == kShortVersionOption) {
        // "--help convert" is refused here, while "convert --help" goes through ParseCommandWords.
        if (arguments.size() > 1)
            throw UsageError("Unexpected argument '" + arguments[1] + "'", "");
        line.version = first == kVersionOption || first == kShortVersionOption;
        line.help = !line.version;
        return line;
    }
    const Command* form = FindCommand(first);
    if (form == nullptr) {
        throw UsageError("Unknown command '" + first + "'" + Suggestion(first, CommandNames(), ""),
                         "");
    }
    line.command = first;
    ParseCommandWords(*form, {arguments.begin() + 1, arguments.end()}, line);
    return line;
}

}  // namespace heightconv::cli
