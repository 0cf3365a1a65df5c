// Writes a SIDE x SIDE raw map of little-endian samples (row by row, as make_bench_map.py writes
// it) as a UInt16 GeoTIFF through GDAL, 256 rows at a time, with the GTiff creation options
// given (none: uncompressed and striped, GDAL's default). With --float32, a Float32 GeoTIFF of
// heights sample / 4 - 100 instead; with --statistics, GDAL's exact statistics stored in the
// file (its GDAL_METADATA tag), as gdalinfo -stats would compute them.
// usage: gdal_bench_map [--float32] [--statistics] RAW_PATH SIDE TIFF_PATH [CREATION_OPTION...]

#include <cpl_conv.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kBandRows = 256;
constexpr double kHeightsPerSample = 0.25;
constexpr double kLowestHeight = -100;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "gdal_bench_map: %s: %s\n", what.c_str(), CPLGetLastErrorMsg());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    bool float32 = false;
    bool statistics = false;
    for (; argc > 1 && std::string_view(argv[1]).starts_with("--"); --argc, ++argv) {
        float32 = float32 || std::string_view(argv[1]) == "--float32";
        statistics = statistics || std::string_view(argv[1]) == "--statistics";
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: gdal_bench_map [--float32] [--statistics] RAW_PATH SIDE "
                     "TIFF_PATH [CREATION_OPTION...]\n");
        return 2;
    }
    const int side = std::atoi(argv[2]);
    // Statistics go into the file itself, not into a side file.
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    GDALAllRegister();
    CPLStringList options;
    for (int i = 4; i < argc; ++i)
        options.AddString(argv[i]);
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDatasetUniquePtr tiff(
        gtiff->Create(argv[3], side, side, 1, float32 ? GDT_Float32 : GDT_UInt16, options.List()));
    std::FILE* raw = std::fopen(argv[1], "rb");
    if (!tiff || raw == nullptr)
        Fail(argv[3]);
    std::vector<std::uint16_t> rows(static_cast<std::size_t>(side) * kBandRows);
    std::vector<float> heights(float32 ? rows.size() : 0);
    for (int top = 0; top < side; top += kBandRows) {
        const int count = std::min(kBandRows, side - top);
        const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(count);
        if (std::fread(rows.data(), sizeof(std::uint16_t), cells, raw) != cells)
            Fail(argv[1]);
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = static_cast<float>(rows[i] * kHeightsPerSample + kLowestHeight);
        void* data = float32 ? static_cast<void*>(heights.data()) : rows.data();
        if (tiff->GetRasterBand(1)->RasterIO(GF_Write, 0, top, side, count, data, side, count,
                                             float32 ? GDT_Float32 : GDT_UInt16, 0, 0,
                                             nullptr) != CE_None)
            Fail(argv[3]);
    }
    std::fclose(raw);
    double least = 0;
    double greatest = 0;
    double mean = 0;
    double deviation = 0;
    if (statistics && tiff->GetRasterBand(1)->ComputeStatistics(
                          FALSE, &least, &greatest, &mean, &deviation, nullptr, nullptr) != CE_None)
        Fail(argv[3]);
    tiff.reset();  // flushes and closes the file
    return 0;
}
