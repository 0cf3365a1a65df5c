// The SRTM tile beside which scripts/bench times the way out and back of a raster, and what
// tells how far the heights came back:
//   srtm_round_trip make TILE.hgt     an SRTM-like tile of 3,601² Int16 heights from 300 to
//                                     4,500 m, fractal terrain, with voids (-32768) of up to
//                                     25 cells across: 300 discs and 0.2 % scattered cells
//   srtm_round_trip limit TILE OUT    GDAL alone: the tile read and written as the Float32
//                                     GeoTIFF mosaic writes (256 x 256 tiles, DEFLATE), the
//                                     physical limit of the round trip's reading and writing
//   srtm_round_trip compare TILE BACK the largest difference over the tile's valid cells, and
//                                     the voids left in BACK
#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 3601;
constexpr double kVoid = -32768;
constexpr double kLeast = 300;
constexpr double kGreatest = 4500;
constexpr int kOctaves = 8;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "srtm_round_trip: %s: %s\n", what.c_str(), CPLGetLastErrorMsg());
    std::exit(1);
}

std::vector<double> ReadAll(const char* path, std::optional<double>* nodata = nullptr) {
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path, GDAL_OF_RASTER));
    if (!dataset)
        Fail(path);
    GDALRasterBand& band = *dataset->GetRasterBand(1);
    const int width = band.GetXSize();
    const int height = band.GetYSize();
    std::vector<double> cells(static_cast<std::size_t>(width) * height);
    if (band.RasterIO(GF_Read, 0, 0, width, height, cells.data(), width, height, GDT_Float64, 0, 0,
                      nullptr) != CE_None)
        Fail(path);
    if (nodata != nullptr) {
        int has = 0;
        const double value = band.GetNoDataValue(&has);
        *nodata = has ? std::optional(value) : std::nullopt;
    }
    return cells;
}

// Octaves of smooth noise, bilinearly spread over the tile, then stretched to the heights.
std::vector<double> Terrain(std::mt19937& random) {
    std::normal_distribution<double> noise;
    std::vector<double> heights(static_cast<std::size_t>(kSide) * kSide, 0);
    for (int octave = 0; octave < kOctaves; ++octave) {
        const int knots = (4 << octave) + 1;
        std::vector<double> grid(static_cast<std::size_t>(knots) * knots);
        for (double& knot : grid)
            knot = noise(random);
        const double weight = 2500 / std::pow(1.9, octave);
        for (int y = 0; y < kSide; ++y) {
            const double gy = static_cast<double>(y) * (knots - 1) / (kSide - 1);
            const int y0 = std::min(static_cast<int>(gy), knots - 2);
            const double ty = gy - y0;
            for (int x = 0; x < kSide; ++x) {
                const double gx = static_cast<double>(x) * (knots - 1) / (kSide - 1);
                const int x0 = std::min(static_cast<int>(gx), knots - 2);
                const double tx = gx - x0;
                const auto at = [&](int knot_x, int knot_y) {
                    return grid[static_cast<std::size_t>(knot_y) * knots + knot_x];
                };
                const double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
                const double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
                heights[static_cast<std::size_t>(y) * kSide + x] +=
                    weight * (top * (1 - ty) + bottom * ty);
            }
        }
    }
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    const double least = *low;
    const double span = *high - *low;
    for (double& height : heights)
        height = std::round(kLeast + (height - least) * (kGreatest - kLeast) / span);
    return heights;
}

void Make(const char* path) {
    std::mt19937 random(7);
    std::vector<double> heights = Terrain(random);
    std::uniform_int_distribution<int> place(0, kSide - 1);
    std::uniform_int_distribution<int> radius(1, 12);
    for (int disc = 0; disc < 300; ++disc) {
        const int cx = place(random);
        const int cy = place(random);
        const int r = radius(random);
        for (int y = std::max(0, cy - r); y <= std::min(kSide - 1, cy + r); ++y) {
            for (int x = std::max(0, cx - r); x <= std::min(kSide - 1, cx + r); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    heights[static_cast<std::size_t>(y) * kSide + x] = kVoid;
            }
        }
    }
    std::bernoulli_distribution scattered(0.002);
    for (double& height : heights) {
        if (scattered(random))
            height = kVoid;
    }
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDatasetUniquePtr made(memory->Create("", kSide, kSide, 1, GDT_Int16, nullptr));
    const double cell = 1.0 / 3600;
    double transform[6] = {7 - cell / 2, cell, 0, 47 + cell / 2, 0, -cell};
    made->SetGeoTransform(transform);
    OGRSpatialReference crs;
    crs.importFromEPSG(4326);
    made->SetSpatialRef(&crs);
    GDALRasterBand& band = *made->GetRasterBand(1);
    band.SetNoDataValue(kVoid);
    if (band.RasterIO(GF_Write, 0, 0, kSide, kSide, heights.data(), kSide, kSide, GDT_Float64, 0, 0,
                      nullptr) != CE_None)
        Fail("MEM");
    GDALDriver* srtm = GetGDALDriverManager()->GetDriverByName("SRTMHGT");
    GDALDatasetUniquePtr tile(srtm->CreateCopy(path, made.get(), TRUE, nullptr, nullptr, nullptr));
    if (!tile)
        Fail(path);
}

void Limit(const char* source, const char* output) {
    std::optional<double> nodata;
    std::vector<double> cells = ReadAll(source, &nodata);
    std::vector<float> heights(cells.begin(), cells.end());
    CPLStringList options;
    for (const char* option : {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE",
                               "PREDICTOR=2", "NUM_THREADS=ALL_CPUS"})
        options.AddString(option);
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDatasetUniquePtr tiff(gtiff->Create(output, kSide, kSide, 1, GDT_Float32, options.List()));
    if (!tiff ||
        tiff->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kSide, kSide, heights.data(), kSide, kSide,
                                         GDT_Float32, 0, 0, nullptr) != CE_None)
        Fail(output);
    if (nodata)
        tiff->GetRasterBand(1)->SetNoDataValue(*nodata);
}

void Compare(const char* source, const char* back) {
    std::optional<double> nodata;
    const std::vector<double> original = ReadAll(source, &nodata);
    std::optional<double> back_nodata;
    const std::vector<double> returned = ReadAll(back, &back_nodata);
    if (returned.size() != original.size())
        Fail(std::string(back) + " is not the tile's size");
    double largest = 0;
    double least = INFINITY;
    double greatest = -INFINITY;
    std::int64_t valid = 0;
    std::int64_t voids_left = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (back_nodata && returned[i] == *back_nodata)
            ++voids_left;
        if (nodata && original[i] == *nodata)
            continue;
        ++valid;
        least = std::min(least, original[i]);
        greatest = std::max(greatest, original[i]);
        largest = std::max(largest, std::abs(returned[i] - original[i]));
    }
    const double step = (greatest - least) * 64 / 65535;
    std::printf(
        "%lld valid cells from %g to %g m: largest difference %.3f m, a height step "
        "%.3f m; %lld nodata cells back\n",
        static_cast<long long>(valid), least, greatest, largest, step,
        static_cast<long long>(voids_left));
}

}  // namespace

int main(int argc, char** argv) {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) {
        Make(argv[2]);
    } else if (argc == 4 && std::strcmp(argv[1], "limit") == 0) {
        Limit(argv[2], argv[3]);
    } else if (argc == 4 && std::strcmp(argv[1], "compare") == 0) {
        Compare(argv[2], argv[3]);
    } else {
        std::fprintf(stderr,
                     "usage: srtm_round_trip make TILE | limit TILE OUT | compare TILE "
                     "BACK\n");
        return 2;
    }
    return 0;
}
