#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/height_store.h"
#include "tests/support/scratch.h"
#include "tests/support/test_pictures.h"

namespace heightconv::cli_testing {

// A scratch folder with the files of one test.
using Scratch = testing::TempDir;
using testing::Colour;
using testing::ColourOf;
using testing::Grey16Picture;
using testing::GreyPicture;
using testing::MixedColour;
using testing::PalettePicture;
using testing::PictureBytes;
using testing::RgbPicture;
using testing::TestPicture;

// Samples and levels that differ from cell to cell, so misplaced or swapped data shows.
std::uint16_t MixedSample(int x, int y);
std::uint8_t MixedLevel(int x, int y);

// Sample k of a raw file is value(k); little-endian.
std::string RawFileBytes(const std::function<std::uint16_t(int k)>& value);

// The conversion file the shared code makes from the store's levels or samples.
std::string ExpectedFromLevels(const LevelGrid& levels, std::int32_t modifier,
                               const char* first = "22", const char* second = "23");
std::string ExpectedFromSamples(const SampleGrid& samples, std::int32_t base,
                                const char* first = "22", const char* second = "23");

// The levels of the top-left 256 x 256 pixels of a picture of that colour (0 beyond it).
std::unique_ptr<LevelGrid> LevelsOf(int width, int height,
                                    const std::function<Colour(int x, int y)>& colour);
// The samples [x][y] of a 16-bit picture (0 beyond it).
std::unique_ptr<SampleGrid> SamplesOf(int width, int height,
                                      const std::function<std::uint16_t(int, int)>& sample);

// Bytes `count` from `offset` as "00 E0 ...", for a readable literal.
std::string Hex(const std::string& bytes, std::size_t offset, std::size_t count);

// Offset of cell (x, y)'s record in a conversion file: 18 header bytes, then 6 bytes per cell
// by y × 256 + x.
std::size_t Record(int x, int y);

}  // namespace heightconv::cli_testing
