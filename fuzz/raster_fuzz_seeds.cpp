// Writes a seed corpus for raster_fuzzer: small rasters of each kind the reader takes, written by
// GDAL's own drivers, and hostile files that it must refuse or read within its bounds, each
// behind the byte that selects its name and the reader's choices.

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The selector's fields, as raster_fuzzer reads them.
enum Selector : std::uint8_t {
    Tif = 0,
    Asc = 1,
    ScaleGiven = 1 << 2,
    ScaleAuto = 2 << 2,
    ScaleWide = 3 << 2,
    SecondBand = 16,
    NodataSample = 32,
    FirstBlock = 64,
    Vrt = 128,
};

// One raster to write. `value` gets the band counted from 1 and x and y from 0, `nodata` counts
// only when `hasNodata` is set, and `options` has no closing null because Write adds it.
struct Seed {
    const char* name;
    std::uint8_t selector;
    const char* driver;
    GDALDataType type;
    int width;
    int height;
    int bands;
    std::function<double(int band, int x, int y)> value;
    bool hasNodata;
    double nodata;
    std::vector<const char*> options;
};

// Ends the process, so code after a failed check can rely on what was checked.
void Fail(const std::string& what) {
    std::fprintf(stderr, "raster_fuzz_seeds: %s: %s\n", what.c_str(), CPLGetLastErrorMsg());
    std::exit(1);
}

// Fills a raster in GDAL's memory driver first and then copies it into the wanted format, since
// the AAIGrid driver can copy a finished dataset but not create an empty one.
void Write(const std::string& folder, const Seed& seed) {
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDatasetUniquePtr made(
        memory->Create("", seed.width, seed.height, seed.bands, seed.type, nullptr));
    std::vector<double> row(static_cast<std::size_t>(seed.width));
    for (int b = 1; b <= seed.bands; ++b) {
        GDALRasterBand* band = made->GetRasterBand(b);
        if (seed.hasNodata)
            band->SetNoDataValue(seed.nodata);
        for (int y = 0; y < seed.height; ++y) {
            for (int x = 0; x < seed.width; ++x)
                row[static_cast<std::size_t>(x)] = seed.value(b, x, y);
            // The row is always double; GDAL converts it to the band's own type as it stores it.
            if (band->RasterIO(GF_Write, 0, y, seed.width, 1, row.data(), seed.width, 1,
                               GDT_Float64, 0, 0, nullptr) != CE_None)
                Fail(seed.name);
        }
    }
    const std::string memory_path = std::string("/vsimem/") + seed.name;
    std::vector<const char*> options = seed.options;
    // GDAL's option lists end at a null pointer, so even an empty list needs this one.
    options.push_back(nullptr);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(seed.driver);
    GDALDatasetUniquePtr copy(driver->CreateCopy(memory_path.c_str(), made.get(), FALSE,
                                                 const_cast<char**>(options.data()), nullptr,
                                                 nullptr));
    if (!copy)
        Fail(seed.name);
    // Closing the dataset flushes what the driver still holds; reading the memory file earlier
    // could give a truncated seed.
    copy.reset();
    vsi_l_offset length = 0;
    // FALSE leaves the buffer with the memory file system, so `bytes` is valid only until the
    // VSIUnlink below.
    GByte* bytes = VSIGetMemFileBuffer(memory_path.c_str(), &length, FALSE);
    std::FILE* out = std::fopen((folder + "/" + seed.name).c_str(), "wb");
    if (bytes == nullptr || out == nullptr)
        Fail(seed.name);
    std::fputc(seed.selector, out);
    std::fwrite(bytes, 1, length, out);
    // Buffered output may fail only when it is flushed, so the result of closing counts too.
    if (std::fclose(out) != 0)
        Fail(seed.name);
    VSIUnlink(memory_path.c_str());
}

void WriteBytes(const std::string& folder, const char* name, std::uint8_t selector,
                const void* bytes, std::size_t length) {
    std::FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (out == nullptr)
        Fail(name);
    std::fputc(selector, out);
    std::fwrite(bytes, 1, length, out);
    if (std::fclose(out) != 0)
        Fail(name);
}

// A raster made without writing a pixel: every block sparse, the file small whatever its size.
struct SparseSeed {
    const char* name;
    std::uint8_t selector;
    GDALDataType type;
    int width;
    int height;
    int bands;
    std::vector<const char*> options;
};

void WriteSparse(const std::string& folder, const SparseSeed& seed) {
    const std::string memory_path = std::string("/vsimem/") + seed.name;
    std::vector<const char*> options = seed.options;
    options.push_back("SPARSE_OK=YES");
    options.push_back(nullptr);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDatasetUniquePtr made(driver->Create(memory_path.c_str(), seed.width, seed.height,
                                             seed.bands, seed.type,
                                             const_cast<char**>(options.data())));
    if (!made)
        Fail(seed.name);
    made.reset();
    vsi_l_offset length = 0;
    GByte* bytes = VSIGetMemFileBuffer(memory_path.c_str(), &length, FALSE);
    if (bytes == nullptr)
        Fail(seed.name);
    WriteBytes(folder, seed.name, seed.selector, bytes, length);
    VSIUnlink(memory_path.c_str());
}

// A VRT of one band with this inside it.
std::string OneBandVrt(const std::string& band, const char* data_type = "Byte") {
    return "<VRTDataset rasterXSize=\"8\" rasterYSize=\"8\"><VRTRasterBand dataType=\"" +
           std::string(data_type) + "\" band=\"1\"" + band + "</VRTRasterBand></VRTDataset>";
}

std::string SimpleSource(const std::string& name, const char* relative = "0") {
    return "><SimpleSource><SourceFilename relativeToVRT=\"" + std::string(relative) + "\">" +
           name + "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>";
}

void WriteHostileFiles(const std::string& folder) {
    const std::string raw_band = OneBandVrt(
        " subClass=\"VRTRawRasterBand\"><SourceFilename relativeToVRT=\"0\">/etc/passwd"
        "</SourceFilename>");
    const std::string wms =
        "<GDAL_WMS><Service name=\"TMS\"><ServerUrl>http://127.0.0.1:9/${z}/${x}/${y}.png"
        "</ServerUrl></Service><DataWindow><UpperLeftX>-180</UpperLeftX><UpperLeftY>90"
        "</UpperLeftY><LowerRightX>180</LowerRightX><LowerRightY>-90</LowerRightY><TileLevel>1"
        "</TileLevel></DataWindow></GDAL_WMS>";
    const struct {
        const char* name;
        std::uint8_t selector;
        std::string text;
    } texts[] = {
        {"raw-band.vrt", Vrt, raw_band},
        {"raw-band-named.tif", Tif, raw_band},
        {"raw-band-named.asc", Asc, raw_band},
        {"vsicurl-source.vrt", Vrt, OneBandVrt(SimpleSource("/vsicurl/http://127.0.0.1:9/x.tif"))},
        {"http-source.vrt", Vrt, OneBandVrt(SimpleSource("http://127.0.0.1:9/x.tif"))},
        {"wms-named.tif", Tif, wms},
        {"device-source.vrt", Vrt | FirstBlock, OneBandVrt(SimpleSource("/dev/zero"))},
        {"system-source.vrt", Vrt, OneBandVrt(SimpleSource("/proc/self/environ"))},
        {"itself-as-source.vrt", Vrt | ScaleAuto, OneBandVrt(SimpleSource("fuzz.vrt", "1"))},
        {"memory-source.vrt", Vrt, OneBandVrt(SimpleSource("/vsimem/fuzz.tif"))},
        {"huge-block.vrt", Vrt | FirstBlock,
         "<VRTDataset rasterXSize=\"1048576\" rasterYSize=\"1048576\"><VRTRasterBand "
         "dataType=\"Float64\" band=\"1\" blockXSize=\"1048576\" blockYSize=\"1048576\"/>"
         "</VRTDataset>"},
        {"giant-empty.vrt", Vrt | FirstBlock,
         "<VRTDataset rasterXSize=\"1048576\" rasterYSize=\"1048576\"><VRTRasterBand "
         "dataType=\"Float32\" band=\"1\"/></VRTDataset>"},
        {"warped.vrt", Vrt,
         "<VRTDataset rasterXSize=\"8\" rasterYSize=\"8\" subClass=\"VRTWarpedDataset\">"
         "<VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTWarpedRasterBand\"/>"
         "<GDALWarpOptions><SourceDataset relativeToVRT=\"0\">/etc/passwd</SourceDataset>"
         "</GDALWarpOptions></VRTDataset>"},
        {"python-pixels.vrt", Vrt | ScaleGiven,
         OneBandVrt(" subClass=\"VRTDerivedRasterBand\"><PixelFunctionType>f</PixelFunctionType>"
                    "<PixelFunctionLanguage>Python</PixelFunctionLanguage><PixelFunctionCode>"
                    "def f(*a, **k): pass</PixelFunctionCode>",
                    "Float32")},
    };
    for (const auto& text : texts)
        WriteBytes(folder, text.name, text.selector, text.text.data(), text.text.size());
    const SparseSeed sparse[] = {
        // Every band in one block: 65 bands of 1,024 x 1,024 levels take 65 MiB to decode.
        {"many-bands-interleaved.tif",
         Tif | FirstBlock,
         GDT_Byte,
         1024,
         1024,
         65,
         {"TILED=YES", "BLOCKXSIZE=1024", "BLOCKYSIZE=1024", "INTERLEAVE=PIXEL",
          "COMPRESS=DEFLATE"}},
        // 131,072 cells a side in a file of 33 KB: only its first block is read for a refusal.
        {"giant-sparse.tif",
         Tif | FirstBlock,
         GDT_Float32,
         131072,
         131072,
         1,
         {"TILED=YES", "BLOCKXSIZE=2048", "BLOCKYSIZE=2048"}},
    };
    for (const SparseSeed& seed : sparse)
        WriteSparse(folder, seed);
}

// A smooth surface that stays within 500 of 1000 * band + 600: 1100 to 2100 in band 1, 2100 to
// 3100 in band 2, which fits the 16-bit types.
double Wave(int band, int x, int y) {
    return 1000 * band + 500 * std::sin(x * 0.1) * std::cos(y * 0.07) + 600;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: raster_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALAllRegister();
    const double nan = std::nan("");
    const auto holes = [nan](int band, int x, int y) {
        return (x + y) % 11 == 0 ? -9999 : x * y % 13 == 1 ? nan : Wave(band, x, y) - 700;
    };
    const Seed seeds[] = {
        {"uint16-striped.tif", Tif, "GTiff", GDT_UInt16, 20, 300, 1, Wave, false, 0, {}},
        {"uint16-tiled-deflate.tif",
         Tif | ScaleAuto,
         "GTiff",
         GDT_UInt16,
         300,
         300,
         1,
         Wave,
         false,
         0,
         {"TILED=YES", "BLOCKXSIZE=64", "BLOCKYSIZE=32", "COMPRESS=DEFLATE"}},
        {"uint16-big-endian.tif",
         Tif | ScaleGiven | NodataSample,
         "GTiff",
         GDT_UInt16,
         40,
         40,
         1,
         Wave,
         true,
         1000,
         {"ENDIANNESS=BIG"}},
        {"float32-holes.tif",
         Tif | ScaleAuto | NodataSample,
         "GTiff",
         GDT_Float32,
         60,
         60,
         1,
         holes,
         true,
         -9999,
         {"COMPRESS=LZW", "PREDICTOR=3"}},
        {"float32-needs-scale.tif", Tif, "GTiff", GDT_Float32, 30, 20, 1, holes, true, -9999, {}},
        {"int16-two-bands.tif",
         Tif | ScaleGiven | SecondBand,
         "GTiff",
         GDT_Int16,
         50,
         50,
         2,
         Wave,
         false,
         0,
         {}},
        {"byte-levels.tif",
         Tif | FirstBlock,
         "GTiff",
         GDT_Byte,
         300,
         40,
         1,
         [](int, int x, int y) { return (x * 7 + y * 13) % 256; },
         false,
         0,
         {}},
        {"float64-wide.tif", Tif | ScaleWide, "GTiff", GDT_Float64, 30, 30, 1, holes, false, 0, {}},
        {"int32-grid.asc",
         Asc | ScaleAuto,
         "AAIGrid",
         GDT_Int32,
         30,
         30,
         1,
         [](int, int x, int y) { return (x + y) % 7 == 0 ? -9999 : x * 31 - y * 17; },
         true,
         -9999,
         {}},
        {"float-grid.asc",
         Asc | ScaleGiven,
         "AAIGrid",
         GDT_Float32,
         20,
         20,
         1,
         holes,
         true,
         -9999,
         {}},
    };
    for (const Seed& seed : seeds)
        Write(argv[1], seed);
    WriteHostileFiles(argv[1]);
    return 0;
}
