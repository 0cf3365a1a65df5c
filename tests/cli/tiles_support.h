#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

// What the tests of the tiles command share: small maps, their blocks cut out by hand, and the
// files a run leaves.
namespace heightconv::cli_testing {

inline constexpr int kMapWidth = 768;  // 3 x 2 blocks
inline constexpr int kMapHeight = 512;

// Little-endian MixedSample of every cell of a width x height map, listed row by row or column
// by column.
std::string RawMap(int width, int height, bool rows);

// Block (bx, by) of a RawMap as a 256 x 256 raw file in the same layout, 0 beyond the map.
std::string RawBlock(int bx, int by, int width, int height, bool rows);

// A kMapWidth x kMapHeight 16-bit grey PNG of MixedSample.
std::string Grey16Map();

// The manifest tiles writes beside the blocks, which tests of the manifest read themselves.
inline constexpr char kManifestName[] = "heightconv-blocks.json";

// Every file of a folder by name, temporary files included but the manifest left out; a folder
// reads "<folder>".
std::map<std::string, std::string> FilesIn(const std::string& folder);
std::vector<std::string> NamesOf(const std::map<std::string, std::string>& files);

// The default name of block (bx, by)'s file.
std::string BlockFileName(int bx, int by);

// What convert makes of one cut-out block written to `name`.
std::string Converted(const Scratch& scratch, const std::string& name, const std::string& bytes,
                      std::vector<std::string> options);

// "heightconv-cli tiles ARGUMENTS" in the scratch folder.
CliRun RunTiles(const Scratch& scratch, std::vector<std::string> arguments);

}  // namespace heightconv::cli_testing
