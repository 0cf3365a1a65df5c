#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace heightconv::cli {

inline constexpr char kProgramName[] = "heightconv-cli";

// Option names; how each command writes and reads them is in its table (option_table.h).
inline constexpr char kModifierOption[] = "modifier";
inline constexpr char kRawBaseOption[] = "raw-base";
inline constexpr char kFirstByteOption[] = "first-byte";
inline constexpr char kSecondByteOption[] = "second-byte";
inline constexpr char kLayoutOption[] = "layout";
inline constexpr char kFormatOption[] = "format";
inline constexpr char kSizeOption[] = "size";
inline constexpr char kNameOption[] = "name";
inline constexpr char kEdgeOption[] = "edge";
inline constexpr char kJobsOption[] = "jobs";
inline constexpr char kShardOption[] = "shard";
inline constexpr char kBandOption[] = "band";
inline constexpr char kScaleOption[] = "scale";
inline constexpr char kNodataSampleOption[] = "nodata-sample";
inline constexpr char kQuietFlag[] = "quiet";
inline constexpr char kSkipExistingFlag[] = "skip-existing";
inline constexpr char kRuleOption[] = "rule";
inline constexpr char kFillOption[] = "fill";
inline constexpr char kPreviewOption[] = "preview";
inline constexpr char kGridFlag[] = "grid";
inline constexpr char kManifestOption[] = "manifest";
inline constexpr char kFillVoidsFlag[] = "fill-voids";
inline constexpr char kUnscaleFlag[] = "unscale";
inline constexpr char kNoUnscaleFlag[] = "no-unscale";
inline constexpr char kTrustRasterFlag[] = "trust-raster";

// --scale takes two words, LEAST GREATEST (the range gdal_translate's -scale takes), or this one.
inline constexpr char kAutoScale[] = "auto";

// The operand that stands for standard input or output, as in coreutils and GDAL.
inline constexpr char kStandardStream[] = "-";

// A command line that does not say what to do: reported with a hint to --help, exit status 2.
class UsageError : public std::runtime_error {
  public:
    UsageError(const std::string& message, std::string command)
        : std::runtime_error(message), command_(std::move(command)) {}
    // The command whose help the hint names, or "" for the program's.
    const std::string& Command() const { return command_; }

  private:
    std::string command_;
};

struct CommandLine {
    std::string command;  // "" when only --help or --version was asked for
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options;  // by name without "--"

    // Whether the option or flag was given.
    bool Has(std::string_view name) const { return options.find(name) != options.end(); }

    // The option's text as given, or `fallback` when it was not.
    std::string Option(std::string_view name, std::string_view fallback) const;
};

// Commands take their operands in a fixed order and options anywhere after the command, as
// "--name value" or "--name=value", and flags as "--name" (stored with the value ""); an option
// whose value is more than one word (--scale's LEAST GREATEST) takes the words that follow too,
// unless its first is the one word that stands for them all ("auto"), and keeps them apart by
// spaces; "--" ends the options and "-" alone is an operand. Throws UsageError, suggesting the
// nearest command or option for one it does not know.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace heightconv::cli
