#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

// What the tests of mosaic and preview share: maps of known cells, the blocks tiles makes of
// them, and the cells of a map file read back.
namespace heightconv::cli_testing {

// Samples that the raw rule gives back exactly: multiples of 64.
std::uint16_t Sample64(int x, int y);

// A width x height map of little-endian `sample(x, y)`, listed row by row or column by column.
std::string RawMapOf(int width, int height, bool rows,
                     const std::function<std::uint16_t(int, int)>& sample);

// "heightconv-cli COMMAND ARGUMENTS" in the scratch folder.
CliRun RunIn(const Scratch& scratch, const std::string& command,
             std::vector<std::string> arguments);

// The cells of a map file, row by row: samples of a raw file in `layout` ("rows" or "columns")
// or of a 16-bit grey PNG, levels of an 8-bit grey PNG or of an 8-bit bitmap with a grey
// palette, either of a GeoTIFF; `bits` is what the file must hold. A failed check adds a test
// failure and gives nothing.
std::vector<std::uint16_t> CellsOf(const std::string& path, int width, int height, int bits,
                                   const std::string& layout = "");

// Cells row by row from a function.
std::vector<std::uint16_t> CellsFrom(int width, int height,
                                     const std::function<std::uint16_t(int, int)>& cell);

// The names in a folder that are temporary files.
std::vector<std::string> TemporaryNames(const std::string& folder);

}  // namespace heightconv::cli_testing
