#include "cli/command_line.h"

#include <algorithm>
#include <array>

namespace heightconv::cli {
namespace {

struct CommandForm {
    std::string_view name;
    std::vector<std::string_view> operands;
    std::vector<std::string_view> options;
};

const std::array<CommandForm, 4>& CommandForms() {
    static const std::array<CommandForm, 4> forms{{
        {"convert",
         {"INPUT", "OUTPUT"},
         {kModifierOption, kRawBaseOption, kFirstByteOption, kSecondByteOption, kLayoutOption}},
        {"listing", {"PICTURE", "OUTPUT"}, {}},
        {"inspect", {"CONVERSION_FILE"}, {}},
        {"export", {"CONVERSION_FILE", "OUTPUT"}, {kRawBaseOption}},
    }};
    return forms;
}

const CommandForm* FindCommand(std::string_view name) {
    for (const CommandForm& form : CommandForms()) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

std::string Joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (const auto word : words)
        text += (text.empty() ? "" : " ") + std::string(word);
    return text;
}

bool IsOption(std::string_view argument) {
    return argument.size() > 2 && argument.starts_with("--");
}

// Reads the words after the command into `line`.
void ParseCommandWords(const CommandForm& form, const std::vector<std::string>& words,
                       CommandLine& line) {
    const std::string command(form.name);
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options_ended || !word.starts_with("-") || word == "-") {
            line.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            line.help = true;
            continue;
        }
        if (!IsOption(word))
            throw UsageError("unknown option '" + word + "'", command);
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        if (std::find(form.options.begin(), form.options.end(), name) == form.options.end())
            throw UsageError(command + " has no option '--" + name + "'", command);
        if (equals != std::string::npos) {
            line.options[name] = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            // The value is the next word as it stands, so "--raw-base -8192" works.
            line.options[name] = words[++i];
        } else {
            throw UsageError("option '--" + name + "' needs a value", command);
        }
    }
    if (line.help)
        return;
    if (line.operands.size() < form.operands.size()) {
        throw UsageError(command + " needs " + Joined(form.operands) + "; missing " +
                             std::string(form.operands[line.operands.size()]),
                         command);
    }
    if (line.operands.size() > form.operands.size())
        throw UsageError("unexpected argument '" + line.operands[form.operands.size()] + "'",
                         command);
}

}  // namespace

std::string CommandLine::Option(std::string_view name, std::string_view fallback) const {
    const auto found = options.find(name);
    return found == options.end() ? std::string(fallback) : found->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (arguments.empty())
        throw UsageError("no command given", "");
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h" || first == "--version") {
        if (arguments.size() > 1)
            throw UsageError("unexpected argument '" + arguments[1] + "'", "");
        line.help = first != "--version";
        line.version = first == "--version";
        return line;
    }
    const CommandForm* form = FindCommand(first);
    if (form == nullptr)
        throw UsageError("unknown command '" + first + "'", "");
    line.command = first;
    ParseCommandWords(*form, {arguments.begin() + 1, arguments.end()}, line);
    return line;
}

}  // namespace heightconv::cli
