// libFuzzer target for the GDAL map reader: our code around GDAL, not GDAL itself. The first byte
// picks the file's name (whose extension picks the one driver that may open it) and the reader's
// choices; the rest is the file, put in GDAL's memory file system, opened by the reader (a VRT's
// sources walked, first pass included) and read whole, every block turned into a conversion
// file's records.

#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/block_records.h"
#include "core/error.h"
#include "maps/gdal_library.h"
#include "maps/gdal_map_reader.h"
#include "maps/gdal_module.h"
#include "maps/gdal_open_policy.h"

namespace {

using namespace heightconv;
using namespace heightconv::maps;

// Larger rasters are skipped: the reader takes them, but at a pace no fuzzer can wait for.
constexpr std::int64_t kMostCells = std::int64_t{1} << 20;
constexpr std::int32_t kRawBase = -8192;
constexpr std::int32_t kModifier = 18;

// The drivers that read the inputs the reader is for, and the one the fill of voids works in
// (which no name below opens).
const std::set<std::string> kDrivers = {"GTiff", "AAIGrid", "SRTMHGT", "VRT", "MEM"};
const char* const kNames[] = {"/vsimem/fuzz.tif", "/vsimem/fuzz.asc", "/vsimem/N45E006.hgt",
                              "/vsimem/fuzz.tiff"};
// With the selector's top bit, whatever its two lowest: a VRT, whose sources may name the file
// itself or others in memory.
constexpr char kVrtName[] = "/vsimem/fuzz.vrt";
constexpr std::uint8_t kVrtSelector = 128;

RasterChoices ChoicesOf(std::uint8_t selector) {
    RasterChoices choices;
    switch (selector >> 2 & 3) {
        case 1:
            choices.scale = {ScaleMode::Given, {-100, 1000}};
            break;
        case 2:
            choices.scale = {ScaleMode::Auto, {}};
            break;
        case 3:
            choices.scale = {ScaleMode::Given, {-1e300, 1e300}};
            break;
        default:
            break;
    }
    choices.band = selector & 16 ? 2 : 1;
    if (selector & 32)
        choices.nodataSample = 7;
    choices.firstBlockOnly = (selector & 64) != 0;
    choices.fillVoids = (selector & 128) != 0;
    return choices;
}

// A larger raster is taken when only its first block is read, as convert reads it. The size is
// asked of a dataset opened as the reader opens it (a hostile VRT's sources walked first), never
// of GDAL left to itself. Throws Error as the reader would.
bool SmallEnough(const char* path, const RasterChoices& choices) {
    if (choices.firstBlockOnly && choices.scale.mode != ScaleMode::Auto)
        return true;
    const OpenedRaster opened = OpenRaster(path, choices);
    return std::int64_t{opened.dataset->GetRasterXSize()} * opened.dataset->GetRasterYSize() <=
           kMostCells;
}

// Every band and every block, as tiles reads them; a second band object reads the first band
// again from a dataset of its own, as a second worker would.
void ReadWhole(RasterMapReader& map) {
    ConversionFileBuffer file(HeaderBlock{});
    const auto band = map.NewBand();
    const auto second = map.NewBand();
    const int bands = (map.Height() + kBlockSize - 1) / kBlockSize;
    const int columns = (map.Width() + kBlockSize - 1) / kBlockSize;
    const int blocks_per_piece = std::max(1, map.PieceLength() / kBlockSize);
    for (int by = 0; by < bands; ++by) {
        MapBand& reading = by == 0 ? *second : *band;
        for (int piece = 0; piece < PieceCount(map); ++piece) {
            ReadPiece(map, by, piece, reading);
            const int first = piece * blocks_per_piece;
            const int end = piece + 1 == PieceCount(map) ? columns : first + blocks_per_piece;
            for (int bx = first; bx < end; ++bx) {
                if (map.Values() == CellValues::Samples)
                    file.ConvertSamples(reading.SampleBlock(bx, by), kRawBase);
                else
                    file.ConvertLevels(reading.LevelBlock(bx, by), kModifier);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseGdal();
    GDALDriverManager* drivers = GetGDALDriverManager();
    for (int i = drivers->GetDriverCount() - 1; i >= 0; --i) {
        GDALDriver* driver = drivers->GetDriver(i);
        if (kDrivers.count(driver->GetDescription()) == 0)
            drivers->DeregisterDriver(driver);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const char* path = (selector & kVrtSelector) != 0 ? kVrtName : kNames[selector & 3];
    // GDAL's memory file keeps the bytes it is given: a copy of our own.
    std::vector<GByte> bytes(data + 1, data + size);
    VSILFILE* file = VSIFileFromMemBuffer(path, bytes.data(), bytes.size(), FALSE);
    if (file == nullptr)
        return 0;
    VSIFCloseL(file);
    try {
        const RasterChoices choices = ChoicesOf(selector);
        if (SmallEnough(path, choices)) {
            const auto map = OpenRasterMapWithGdal(path, choices);
            ReadWhole(*map);
        }
    } catch (const Error&) {
        // A clear message is the expected outcome for most inputs.
    }
    VSIUnlink(path);
    return 0;
}
