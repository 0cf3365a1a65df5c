#pragma once

namespace heightconv {

// The order in which a file, a band or a strip of a map lists its cells: row by row (row y = 0
// first, x inner, as most terrain tools write) or column by column (column x = 0 first, y inner,
// as the window reads a block's raw samples).
enum class CellOrder { Rows, Columns };

// What a map's cells hold: 16-bit raw samples, which the raw rule turns into heights, or 8-bit
// picture levels, which the picture rule does.
enum class CellValues { Samples, Levels };
inline constexpr int kLargestSample = 0xFFFF;
inline constexpr int kLargestLevel = 0xFF;

// Their words, as the command line's --layout and --rule take them and a manifest of blocks
// records them: an order by its name, values by the rule that converts them.
inline constexpr char kRowsLayout[] = "rows";
inline constexpr char kColumnsLayout[] = "columns";
inline constexpr char kRawRule[] = "raw";          // samples
inline constexpr char kPictureRule[] = "picture";  // levels

}  // namespace heightconv
