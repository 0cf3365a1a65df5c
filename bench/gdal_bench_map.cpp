// Writes a SIDE x SIDE raw map of little-endian samples (row by row, as make_bench_map.py writes
// it) as a UInt16 GeoTIFF through GDAL, 256 rows at a time, with the GTiff creation options
// given (none: uncompressed and striped, GDAL's default).
// usage: gdal_bench_map RAW_PATH SIDE TIFF_PATH [CREATION_OPTION...]

#include <cpl_conv.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBandRows = 256;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "gdal_bench_map: %s: %s\n", what.c_str(), CPLGetLastErrorMsg());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: gdal_bench_map RAW_PATH SIDE TIFF_PATH [CREATION_OPTION...]\n");
        return 2;
    }
    const int side = std::atoi(argv[2]);
    GDALAllRegister();
    CPLStringList options;
    for (int i = 4; i < argc; ++i)
        options.AddString(argv[i]);
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDatasetUniquePtr tiff(gtiff->Create(argv[3], side, side, 1, GDT_UInt16, options.List()));
    std::FILE* raw = std::fopen(argv[1], "rb");
    if (!tiff || raw == nullptr)
        Fail(argv[3]);
    std::vector<std::uint16_t> rows(static_cast<std::size_t>(side) * kBandRows);
    for (int top = 0; top < side; top += kBandRows) {
        const int count = std::min(kBandRows, side - top);
        const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(count);
        if (std::fread(rows.data(), sizeof(std::uint16_t), cells, raw) != cells)
            Fail(argv[1]);
        if (tiff->GetRasterBand(1)->RasterIO(GF_Write, 0, top, side, count, rows.data(), side,
                                             count, GDT_UInt16, 0, 0, nullptr) != CE_None)
            Fail(argv[3]);
    }
    std::fclose(raw);
    tiff.reset();  // flushes and closes the file
    return 0;
}
