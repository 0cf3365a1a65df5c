#include <memory>

#include "cli/command_table.h"
#include "cli/commands/inspect_report.h"
#include "cli/commands/plane_analysis.h"
#include "cli/file_operand.h"
#include "core/conversion_file.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli inspect CONVERSION_FILE

Prints a report of a conversion file on stdout: the 9 header words and the first and second
byte of word 0, the least and greatest upper height and where they are, whether every lower
height is its upper height less 32, and which rule and setting could have made the planes:
  raw rule, raw base B, samples q × 64 with q in 0..b
      B is the highest base that fits: it takes the lowest height as sample 0. When b is below
      1024, the bases B - 8, B - 16, ... down to B - 8 × (1024 - b) fit too. A base counts
      modulo 65,536 (-8192 and 57344 give the same file).
  picture rule, height modifier m, levels a..b
      the simplest modifier that fits (smallest size, positive first), and how many others do.
A file that is not 393,234 bytes long, or whose records do not start with 0, is refused.
CONVERSION_FILE "-" reads standard input.

Example: heightconv-cli inspect terrain.conv
)";

void RunInspect(const CommandLine& line, const CommandStreams& streams) {
    const InputOperand input(line.operands[0]);
    auto store = std::make_unique<HeightStore>();
    // Only the reading is wrapped, so that a refused file is reported by name. The error leaves
    // the function before the report begins, and out gets no partial text.
    ForFile(input.Name(), [&] { ReadConversionFile(input.Path(), *store); });
    streams.out << InspectReport(input.Name(), *store, AnalysePlanes(*store));
}

}  // namespace

const Command& InspectCommand() {
    static const Command kCommand{
        "inspect",  {"CONVERSION_FILE"},
        {},         "report the header, the heights and the rule that made them",
        kHelp,      "",
        RunInspect,
    };
    return kCommand;
}

}  // namespace heightconv::cli
