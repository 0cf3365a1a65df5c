#include "cli/option_table.h"

#include <algorithm>

namespace heightconv::cli {
namespace {

// Descriptions start in this column: "  --modifier N       height modifier ...".
constexpr std::size_t kHelpColumn = 21;
constexpr std::string_view kDefaultMark = "{default";

std::string Usage(const Option& option) {
    std::string usage = "--" + std::string(option.name);
    if (!option.valueName.empty())
        usage += " " + std::string(option.valueName);
    if (!option.oneWordValue.empty())
        usage += ", --" + std::string(option.name) + " " + std::string(option.oneWordValue);
    return usage;
}

// The description with "{default}" and "{default:NAME}" replaced; a mark that names no option
// of the entry stays as it is.
std::string WithDefaults(std::string_view text, const OptionEntry& entry) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t mark = text.find(kDefaultMark, at);
        const std::size_t end = mark == std::string_view::npos ? mark : text.find('}', mark);
        if (end == std::string_view::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, mark - at);
        const std::string_view inside =
            text.substr(mark + kDefaultMark.size(), end - mark - kDefaultMark.size());
        const Option* named = nullptr;
        if (inside.empty())
            named = entry.options.front();
        else if (inside.starts_with(':'))
            named = FindOption(std::span(&entry, 1), inside.substr(1));
        out += named != nullptr ? named->defaultValue : text.substr(mark, end + 1 - mark);
        at = end + 1;
    }
    return out;
}

}  // namespace

std::string OptionsHelp(std::span<const OptionEntry> entries) {
    std::string text;
    for (const OptionEntry& entry : entries) {
        std::string line = "  ";
        for (std::size_t i = 0; i < entry.options.size(); ++i)
            line += (i == 0 ? "" : ", ") + Usage(*entry.options[i]);
        if (line.size() + 1 > kHelpColumn)
            line += "\n" + std::string(kHelpColumn, ' ');
        else
            line.append(kHelpColumn - line.size(), ' ');
        const std::string help = WithDefaults(entry.help, entry);
        for (std::size_t at = 0;;) {
            const std::size_t end = help.find('\n', at);
            line += help.substr(at, end == std::string::npos ? end : end - at) + "\n";
            if (end == std::string::npos)
                break;
            line += std::string(kHelpColumn, ' ');
            at = end + 1;
        }
        text += line;
    }
    return text;
}

const Option* FindOption(std::span<const OptionEntry> entries, std::string_view name) {
    for (const OptionEntry& entry : entries) {
        const auto found = std::find_if(entry.options.begin(), entry.options.end(),
                                        [&](const Option* option) { return option->name == name; });
        if (found != entry.options.end())
            return *found;
    }
    return nullptr;
}

std::vector<std::string_view> OptionNames(std::span<const OptionEntry> entries) {
    std::vector<std::string_view> names;
    for (const bool flags : {false, true}) {
        for (const OptionEntry& entry : entries) {
            for (const Option* option : entry.options) {
                if ((option->words == 0) == flags)
                    names.push_back(option->name);
            }
        }
    }
    return names;
}

}  // namespace heightconv::cli
