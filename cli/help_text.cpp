#include "cli/help_text.h"

#include "cli/command_line.h"

namespace heightconv::cli {
namespace {

constexpr char kProgramHelp[] = R"(Usage: heightconv-cli COMMAND ARGUMENTS [OPTIONS]

Converts 256 x 256 terrain height blocks into conversion files (393,234 bytes), as the
heightconv window does, and gets the heights back out of them.

Commands:
  convert INPUT OUTPUT       make a conversion file from a picture or raw samples
  listing PICTURE OUTPUT     write the picture's sampled levels as text lines
  inspect CONVERSION_FILE    report the header, the heights and the rule that made them
  export CONVERSION_FILE OUTPUT
                             write the raw samples that convert back to the same file

  heightconv-cli COMMAND --help   describes one command and its options
  heightconv-cli --version        prints the version

Exit status: 0 on success, 1 when a command fails (the reason on stderr), 2 for a command
line that does not say what to do. Output files are written whole or not at all; an existing
file is replaced.
)";

constexpr char kConvertHelp[] = R"(Usage: heightconv-cli convert INPUT OUTPUT [OPTIONS]

Makes the conversion file OUTPUT from INPUT, chosen by its extension (any case):
  .bmp            the top-left 256 x 256 pixels as grey levels, then the picture rule:
                  upper height = (level - 256) x modifier
  .png (8-bit)    grey, palette or colour, the same as a bitmap; transparency is ignored
  .png (16-bit grey)
                  pixel (x, y) is the sample of cell (x, y), then the raw rule:
                  upper height = raw base + 8 x round(sample / 64), ties to even
                  (16-bit colour PNGs are refused)
  .raw .r16 .bin  65,536 little-endian 16-bit samples, then the raw rule
Cells beyond a smaller picture read as 0. Every lower height is its upper height less 32;
heights wrap to 16 bits. .ico, .emf and .wmf cannot be sampled and are refused.

Options (integer values take decimal or hex: "$FF", "0xFF", "xFF"):
  --modifier N       height modifier of the picture rule (default 18)
  --raw-base N       raw base of the raw rule (default -8192)
  --first-byte TEXT  first byte of the header's first word (default "22")
  --second-byte TEXT second byte of the header's first word (default "23")
  --layout columns|rows
                     order of the samples in a raw file (default columns):
                     columns - the first 256 samples fill column x = 0, as the window reads
                     rows    - the first 256 samples fill row y = 0, as most terrain tools write
The modifier and raw base are used as given, wrapping to 16 bits: unlike the window's boxes,
nothing pulls them into a range (the window clamps the modifier to 1..255 when its box loses
the focus).

Example: heightconv-cli convert terrain.r16 terrain.conv --layout rows --raw-base 0
)";

constexpr char kListingHelp[] = R"(Usage: heightconv-cli listing PICTURE OUTPUT

Samples the top-left 256 x 256 pixels of PICTURE (.bmp or 8-bit .png) into grey levels and
writes one line "x=X y=Y height=LEVEL" per cell, x outer and y inner, as the window's
"Save heightmap to..." does.

Example: heightconv-cli listing terrain.bmp terrain.txt
)";

constexpr char kInspectHelp[] = R"(Usage: heightconv-cli inspect CONVERSION_FILE

Prints a report of a conversion file on stdout: the 9 header words and the first and second
byte of word 0, the least and greatest upper height and where they are, whether every lower
height is its upper height less 32, and which rule and setting could have made the planes:
  raw rule, raw base B, samples q x 64 with q in 0..b
      B is the highest base that fits: it takes the lowest height as sample 0. When b is below
      1024, the bases B - 8, B - 16, ... down to B - 8 x (1024 - b) fit too. A base counts
      modulo 65,536 (-8192 and 57344 give the same file).
  picture rule, height modifier m, levels a..b
      the simplest modifier that fits (smallest size, positive first), and how many others do.
A file that is not 393,234 bytes long, or whose records do not start with 0, is refused.

Example: heightconv-cli inspect terrain.conv
)";

constexpr char kExportHelp[] = R"(Usage: heightconv-cli export CONVERSION_FILE OUTPUT [OPTIONS]

Writes the raw samples that the raw rule with the given base turns into the file's upper
heights, so that "heightconv-cli convert OUTPUT NEW_FILE --raw-base B" makes NEW_FILE equal to
CONVERSION_FILE byte for byte. OUTPUT by its extension:
  .png            a 256 x 256 16-bit grey picture, pixel (x, y) = cell (x, y)
  .raw .r16 .bin  65,536 little-endian samples in the window's layout (columns)
Height B + 8q becomes sample q x 64 (q = 1024 becomes 65,504). A file that no conversion with
base B can give is refused, naming the first cell that does not fit and, when there is one,
a base that would. When the header's first word is not the default, a note on stderr gives the
--first-byte and --second-byte that reproduce it.

Options:
  --raw-base N       raw base (default -8192; decimal or hex)

Example: heightconv-cli export terrain.conv terrain.png --raw-base -8192
)";

}  // namespace

std::string HelpText(const std::string& command) {
    if (command == "convert")
        return kConvertHelp;
    if (command == "listing")
        return kListingHelp;
    if (command == "inspect")
        return kInspectHelp;
    if (command == "export")
        return kExportHelp;
    return kProgramHelp;
}

std::string VersionText() {
    return std::string(kProgramName) + " " + HEIGHTCONV_VERSION + "\n";
}

}  // namespace heightconv::cli
