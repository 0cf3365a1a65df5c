// libFuzzer target for PNG maps as tiles reads them (band by band, every block through the
// one-pass conversion) and as convert reads one block.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/block_records.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "fuzz_file.h"
#include "maps/map_reader.h"
#include "maps/picture_map_reader.h"
#include "maps/png_file.h"

namespace {

using namespace heightconv;
using namespace heightconv::maps;

constexpr std::int32_t kRawBase = -8192;
constexpr std::int32_t kModifier = 18;

// Every block of every band, in order, as one worker of tiles takes them.
void ReadWholeMap(const std::string& path) {
    const std::unique_ptr<MapReader> map = OpenPngMap(path);
    const auto band = map->NewBand();
    ConversionFileBuffer file(BuildHeader("22", "23"));
    const int bands = (map->Height() + kBlockSize - 1) / kBlockSize;
    const int blocks_across = (map->Width() + kBlockSize - 1) / kBlockSize;
    for (int by = 0; by < bands; ++by) {
        map->ReadBand(by, *band);
        for (int bx = 0; bx < blocks_across; ++bx) {
            if (map->Values() == CellValues::Samples)
                file.ConvertSamples(band->SampleBlock(bx, by), kRawBase);
            else
                file.ConvertLevels(band->LevelBlock(bx, by), kModifier);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFile file(data, size);
    try {
        ReadWholeMap(file.Path());
    } catch (const Error&) {
    }
    try {
        const PngContent one_block = ReadPngFile(file.Path());
        if ((one_block.values == CellValues::Samples) != (one_block.samples != nullptr))
            __builtin_trap();
    } catch (const Error&) {
    }
    return 0;
}
