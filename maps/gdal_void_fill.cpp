#include "maps/gdal_void_fill.h"

#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/error.h"
#include "maps/gdal_library.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

constexpr int kPieceColumns = 1024;
constexpr char kMemoryDriver[] = "MEM";
// GDALFillNodata's work files in memory, not on disk.
constexpr char kWorkFilesInMemory[] = "TEMP_FILE_DRIVER=MEM";
constexpr GByte kValid = 255;
constexpr GByte kVoid = 0;

[[noreturn]] void FailToRead() {
    throw Error(messages::RasterNotRead(LastGdalError()));
}

GDALDatasetUniquePtr MemoryDataset(int width, int height, GDALDataType type) {
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName(kMemoryDriver);
    if (memory == nullptr)
        FailToRead();
    GDALDatasetUniquePtr dataset(memory->Create("", width, height, 1, type, nullptr));
    if (!dataset)
        FailToRead();
    return dataset;
}

void Transfer(GDALRasterBand& band, GDALRWFlag direction, int x, int y, int width, int height,
              void* cells, GDALDataType type) {
    CPLErrorReset();
    if (band.RasterIO(direction, x, y, width, height, cells, width, height, type, 0, 0, nullptr) !=
        CE_None)
        FailToRead();
}

// A piece of the band and the window read around it, in the band's cells.
struct Piece {
    int left = 0;  // the piece
    int width = 0;
    int windowLeft = 0;  // the window around it
    int windowTop = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

}  // namespace

void VoidFiller::ReadFilled(GDALRasterBand& band, int first_row, int rows, int first_column,
                            int width, const FilledRow& take) {
    const int raster_width = band.GetXSize();
    const int raster_height = band.GetYSize();
    const int end_column = first_column + width;
    for (int left = first_column; left < end_column; left += kPieceColumns) {
        Piece piece;
        piece.left = left;
        piece.width = std::min(kPieceColumns, end_column - left);
        piece.windowLeft = std::max(0, left - kVoidFillDistance);
        piece.windowTop = std::max(0, first_row - kVoidFillDistance);
        piece.windowWidth =
            std::min(raster_width, left + piece.width + kVoidFillDistance) - piece.windowLeft;
        piece.windowHeight =
            std::min(raster_height, first_row + rows + kVoidFillDistance) - piece.windowTop;
        const auto window_width = static_cast<std::size_t>(piece.windowWidth);
        const std::size_t cells = window_width * static_cast<std::size_t>(piece.windowHeight);
        window_.resize(cells);
        Transfer(band, GF_Read, piece.windowLeft, piece.windowTop, piece.windowWidth,
                 piece.windowHeight, window_.data(), GDT_Float64);

        // Where the piece lies in its window.
        const auto piece_left = static_cast<std::size_t>(left - piece.windowLeft);
        const auto piece_top = static_cast<std::size_t>(first_row - piece.windowTop);
        const auto at = [&](int row, int column) {
            return (piece_top + static_cast<std::size_t>(row)) * window_width + piece_left +
                   static_cast<std::size_t>(column);
        };
        bool has_void = false;
        for (int row = 0; row < rows && !has_void; ++row) {
            for (int column = 0; column < piece.width && !has_void; ++column)
                has_void = !rule_.Holds(window_[at(row, column)]);
        }
        if (!has_void) {
            for (int row = 0; row < rows; ++row)
                take(row, left, window_.data() + at(row, 0), piece.width);
            continue;
        }

        // The window as GDALFillNodata takes it: Float32 values, and a mask of the valid cells.
        std::vector<float> values(cells);
        std::vector<GByte> mask(cells);
        double least = std::numeric_limits<double>::infinity();
        double greatest = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < cells; ++i) {
            const bool valid = rule_.Holds(window_[i]);
            mask[i] = valid ? kValid : kVoid;
            values[i] = valid ? static_cast<float>(window_[i]) : std::nanf("");
            if (valid && std::isfinite(window_[i])) {
                least = std::min(least, window_[i]);
                greatest = std::max(greatest, window_[i]);
            }
        }
        GDALDatasetUniquePtr target =
            MemoryDataset(piece.windowWidth, piece.windowHeight, GDT_Float32);
        GDALDatasetUniquePtr valid = MemoryDataset(piece.windowWidth, piece.windowHeight, GDT_Byte);
        GDALRasterBand& target_band = *target->GetRasterBand(1);
        Transfer(target_band, GF_Write, 0, 0, piece.windowWidth, piece.windowHeight, values.data(),
                 GDT_Float32);
        Transfer(*valid->GetRasterBand(1), GF_Write, 0, 0, piece.windowWidth, piece.windowHeight,
                 mask.data(), GDT_Byte);
        values = {};
        mask = {};
        CPLStringList options;
        options.AddString(kWorkFilesInMemory);
        CPLErrorReset();
        if (GDALFillNodata(GDALRasterBand::ToHandle(&target_band),
                           GDALRasterBand::ToHandle(valid->GetRasterBand(1)), kVoidFillDistance, 0,
                           0, options.List(), nullptr, nullptr) != CE_None)
            FailToRead();
        valid.reset();
        filled_.resize(static_cast<std::size_t>(piece.width) * static_cast<std::size_t>(rows));
        Transfer(target_band, GF_Read, static_cast<int>(piece_left), static_cast<int>(piece_top),
                 piece.width, rows, filled_.data(), GDT_Float32);
        row_.resize(static_cast<std::size_t>(piece.width));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < piece.width; ++column) {
                const double value = window_[at(row, column)];
                const float filled = filled_[static_cast<std::size_t>(row) * piece.width + column];
                // A void the fill did not reach keeps its value, and stays a void.
                const bool reached = !std::isnan(filled) && least <= greatest;
                row_[static_cast<std::size_t>(column)] =
                    rule_.Holds(value) || !reached
                        ? value
                        : std::clamp(static_cast<double>(filled), least, greatest);
            }
            take(row, left, row_.data(), piece.width);
        }
    }
}

}  // namespace heightconv::maps
