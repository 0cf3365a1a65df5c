#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "gdal_fixtures.h"
#include "loopback_server.h"

// Rasters made to turn GDAL against the user: read the user's files into the blocks, reach the
// network, or run without bound. Each is refused with a message that names the file (and the
// VRT's source), or read within its bound; convert and tiles alike, nothing written.
namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
// What the test's own file holds: a raw band would give its bytes as heights.
constexpr char kSecret[] = "the token 7f3a9c0e5b1d2468 of this test only";
constexpr char kTrustHint[] = " (--trust-raster reads it, for a file you trust)";

std::string Vrt(const std::string& band_attributes, const std::string& band,
                const char* type = "Byte", int width = 16, int height = 2) {
    return "<VRTDataset rasterXSize=\"" + std::to_string(width) + "\" rasterYSize=\"" +
           std::to_string(height) + "\">\n  <VRTRasterBand dataType=\"" + type + "\" band=\"1\"" +
           band_attributes + ">\n    " + band + "\n  </VRTRasterBand>\n</VRTDataset>\n";
}

std::string RawBand(const std::string& file, const char* relative = "1") {
    return Vrt(" subClass=\"VRTRawRasterBand\"", "<SourceFilename relativeToVRT=\"" +
                                                     std::string(relative) + "\">" + file +
                                                     "</SourceFilename>");
}

// `side`: a VRT of one whole block, for a failure that comes only when tiles reads it.
std::string SourceOf(const std::string& file, const char* relative = "0", int side = 0) {
    return Vrt("",
               "<SimpleSource><SourceFilename relativeToVRT=\"" + std::string(relative) + "\">" +
                   file + "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>",
               "Byte", side > 0 ? side : 16, side > 0 ? side : 2);
}

std::string NotOpened(const std::string& name, const std::string& driver,
                      const std::string& extension) {
    return name + ": GDAL cannot open it: `" + name +
           "' not recognized as a supported file format. (GDAL finds a VRT file, but a name "
           "ending in " +
           extension + " is read only by GDAL's " + driver +
           " driver: --format gdal reads a raster of another kind)";
}

std::string SourceRefused(const std::string& vrt, const std::string& source,
                          const std::string& reason, bool trust_reads_it = true) {
    return vrt + ": Its source \"" + source + "\" is refused: " + reason +
           (trust_reads_it ? kTrustHint : "");
}

struct HostileCase {
    const char* what;
    std::vector<std::string> arguments;  // INPUT and options, OUTPUT put after INPUT
    std::string message;                 // after "heightconv-cli: "
    bool failsWhenRead = false;  // tiles names the block: GDAL fails on reading, not opening
};

class HostileRasterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.Write("secret.txt", kSecret);
        ASSERT_TRUE(WriteRaster(scratch_.Path("fine.tif"),
                                {"GTiff", "Byte", 16, 2, {[](int x, int) { return x; }}, {}, {}}));
    }

    void Write(const std::string& name, const std::string& text) { scratch_.Write(name, text); }

    // Runs convert and tiles with the case; both must fail alike and write nothing.
    void Check(const HostileCase& c, const CliRunSetup& setup = {}) {
        const std::vector<std::string> before = scratch_.Names();
        for (const char* command : {"convert", "tiles"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + command);
            std::vector<std::string> arguments{command, c.arguments.front(), "out"};
            arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
            if (std::string(command) == "tiles")
                arguments.push_back("--quiet");
            const CliRun run = RunCli(arguments, scratch_.Folder(), setup);
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, kFailed);
            const std::string block =
                c.failsWhenRead && std::string(command) == "tiles" ? "block (0, 0): " : "";
            EXPECT_EQ(run.err, "heightconv-cli: " + block + c.message + "\n");
            // Nothing written, and no side file (.aux.xml) beside any input.
            std::vector<std::string> after = scratch_.Names();
            std::erase(after, "out");
            EXPECT_EQ(after, before);
            if (scratch_.Exists("out")) {
                EXPECT_TRUE(testing::NamesIn(scratch_.Path("out")).empty());
            }
            fs::remove_all(scratch_.Path("out"));
        }
    }

    Scratch scratch_;
};

TEST_F(HostileRasterTest, ARawBandOverAFileOfTheUsersIsRefusedUnderEveryName) {
    for (const char* name : {"raw.vrt", "dem.tif", "dem.tiff", "N45E006.hgt", "dem.asc"})
        Write(name, RawBand("secret.txt"));
    Write("absolute.vrt", RawBand(scratch_.Path("secret.txt"), "0"));
    Write("outer.vrt", SourceOf("inner.vrt", "1"));
    Write("inner.vrt", RawBand("secret.txt"));
    const std::string raw = "It is read as a raw band, which takes any file's bytes for heights";
    const HostileCase cases[] = {
        {"a VRT", {"raw.vrt"}, SourceRefused("raw.vrt", "secret.txt", raw)},
        {"a VRT by its absolute name",
         {"absolute.vrt"},
         SourceRefused("absolute.vrt", scratch_.Path("secret.txt"), raw)},
        {"a VRT named .tif", {"dem.tif"}, NotOpened("dem.tif", "GTiff", ".tif")},
        {"a VRT named .tiff", {"dem.tiff"}, NotOpened("dem.tiff", "GTiff", ".tiff")},
        {"a VRT named .hgt", {"N45E006.hgt"}, NotOpened("N45E006.hgt", "SRTMHGT", ".hgt")},
        {"a VRT named .asc", {"dem.asc"}, NotOpened("dem.asc", "AAIGrid", ".asc")},
        {"a VRT named .tif, read as what it is",
         {"dem.tif", "--format", "gdal"},
         SourceRefused("dem.tif", "secret.txt", raw)},
        {"a VRT below a VRT",
         {"outer.vrt"},
         "outer.vrt: The source \"secret.txt\" of its source \"inner.vrt\" is refused: " + raw +
             kTrustHint},
    };
    for (const HostileCase& c : cases)
        Check(c);
}

TEST_F(HostileRasterTest, ASourceMustBeARasterFileOfItsExtensionsKindOnThisMachinesDisks) {
    ASSERT_EQ(::mkfifo(scratch_.Path("fifo.tif").c_str(), 0600), 0);
    fs::create_symlink("/proc/self/environ", scratch_.Path("environ.tif"));
    fs::create_directory(scratch_.Path("folder.tif"));
    Write("fifo.vrt", SourceOf("fifo.tif", "1"));
    Write("device.vrt", SourceOf("/dev/zero"));
    Write("proc.vrt", SourceOf("/proc/self/environ"));
    Write("linked.vrt", SourceOf("environ.tif", "1"));
    Write("folder.vrt", SourceOf("folder.tif", "1"));
    Write("text.vrt", SourceOf("secret.txt", "1"));
    Write("disguised.tif", SourceOf("fine.tif", "1"));
    Write("disguised.vrt", SourceOf("disguised.tif", "1"));
    Write("inline.vrt", SourceOf("&lt;VRTDataset rasterXSize=\"1\"/&gt;"));
    Write("driver.vrt", SourceOf("MEM:::DATAPOINTER=0x1,PIXELS=1,LINES=1"));
    const std::string not_a_file =
        "It is not a regular file but a folder, a FIFO, a device or a socket";
    const std::string system =
        "It is one of the system's own files (under /proc, /sys or /dev), "
        "not a raster";
    const std::string not_local =
        "It is not a file but a GDAL driver's connection or syntax, another of GDAL's virtual "
        "file systems, or XML in place of a name";
    const HostileCase cases[] = {
        {"a FIFO", {"fifo.vrt"}, SourceRefused("fifo.vrt", "fifo.tif", not_a_file)},
        {"a device", {"device.vrt"}, SourceRefused("device.vrt", "/dev/zero", not_a_file)},
        {"the process's environment",
         {"proc.vrt"},
         SourceRefused("proc.vrt", "/proc/self/environ", system)},
        {"a link to it", {"linked.vrt"}, SourceRefused("linked.vrt", "environ.tif", system)},
        {"a folder", {"folder.vrt"}, SourceRefused("folder.vrt", "folder.tif", not_a_file)},
        {"a file of no raster's extension",
         {"text.vrt"},
         SourceRefused("text.vrt", "secret.txt",
                       "Its extension .txt is none of those that name the one driver a source is "
                       "read with: .tif, .tiff, .hgt, .asc or .vrt")},
        {"a VRT named .tif",
         {"disguised.vrt"},
         SourceRefused("disguised.vrt", "disguised.tif",
                       "GDAL's GTiff driver, which its extension names, cannot open it: "
                       "`disguised.tif' not recognized as a supported file format.")},
        {"XML in place of a name",
         {"inline.vrt"},
         SourceRefused("inline.vrt", "<VRTDataset rasterXSize=\"1\"/>", not_local)},
        {"a driver's syntax",
         {"driver.vrt"},
         SourceRefused("driver.vrt", "MEM:::DATAPOINTER=0x1,PIXELS=1,LINES=1", not_local)},
        {"a FIFO named as a raster", {"fifo.tif"}, "fifo.tif: Not a regular file"},
    };
    for (const HostileCase& c : cases)
        Check(c);
}

TEST_F(HostileRasterTest, NoRasterReachesTheNetworkWhateverItNamesOrTheTrustGiven) {
    LoopbackServer server;
    ASSERT_FALSE(server.Url().empty());
    const std::string curl_name = "/vsicurl/" + server.Url() + "/dem.tif";
    const std::string url = server.Url() + "/dem.tif";
    Write("curl.vrt", SourceOf(curl_name, "0", kBlockSize));
    Write("http.vrt", SourceOf(url, "0", kBlockSize));
    Write("wms.tif", "<GDAL_WMS><Service name=\"TMS\"><ServerUrl>" + server.Url() +
                         "/${z}/${x}/${y}.png</ServerUrl></Service><DataWindow><UpperLeftX>-180"
                         "</UpperLeftX><UpperLeftY>90</UpperLeftY><LowerRightX>180</LowerRightX>"
                         "<LowerRightY>-90</LowerRightY><TileLevel>2</TileLevel></DataWindow>"
                         "<BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY></GDAL_WMS>\n");
    const std::string network =
        "It is on the network (a URL or a network file system), which no raster is read from";
    const std::string no_network =
        "Rasters are read from this machine's files only, never over the network";
    const std::string wms_unknown =
        "wms.tif: GDAL cannot open it: `wms.tif' not recognized as a supported file format.";
    const HostileCase cases[] = {
        {"a /vsicurl/ source", {"curl.vrt"}, SourceRefused("curl.vrt", curl_name, network, false)},
        {"a URL source", {"http.vrt"}, SourceRefused("http.vrt", url, network, false)},
        {"a web map named .tif", {"wms.tif"}, wms_unknown},
        {"a web map read as what it is", {"wms.tif", "--format", "gdal"}, wms_unknown},
        {"a URL as INPUT", {curl_name, "--format", "gdal"}, curl_name + ": " + no_network},
        {"a plain URL as INPUT", {url, "--format", "gdal"}, url + ": " + no_network},
        // Trusted, the VRT is not checked: GDAL itself is kept from the network.
        {"a trusted /vsicurl/ source",
         {"curl.vrt", "--trust-raster"},
         "curl.vrt: GDAL cannot read it: " + curl_name + ": " + no_network,
         true},
        {"a trusted URL source",
         {"http.vrt", "--trust-raster"},
         "http.vrt: GDAL cannot read it: " + url + ": No such file or directory",
         true},
        {"a trusted web map", {"wms.tif", "--format", "gdal", "--trust-raster"}, wms_unknown},
    };
    for (const HostileCase& c : cases)
        Check(c);
    EXPECT_EQ(server.Log(), "");
}

TEST_F(HostileRasterTest, TrustGivenReadsARawBandAsTheUserAskedAndNoSideFileIsWritten) {
    Write("raw.vrt", RawBand("secret.txt"));
    const CliRun run =
        RunCli({"convert", "raw.vrt", "raw.conv", "--trust-raster"}, scratch_.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string secret = kSecret;
    const auto levels = LevelsOf(16, 2, [&](int x, int y) {
        const auto level = static_cast<unsigned char>(secret[static_cast<std::size_t>(y * 16 + x)]);
        return testing::ColourOf(level, level, level);
    });
    EXPECT_TRUE(scratch_.Read("raw.conv") == ExpectedFromLevels(*levels, 18));
    EXPECT_EQ(scratch_.Names(),
              (std::vector<std::string>{"fine.tif", "raw.conv", "raw.vrt", "secret.txt"}));
}

TEST_F(HostileRasterTest, SourcesAreRelativeToTheVrtAsGdalResolvesThemThroughItsLinks) {
    fs::create_directory(scratch_.Path("maps"));
    fs::copy_file(scratch_.Path("fine.tif"), scratch_.Path("maps/part.tif"));
    Write("maps/dem.vrt", SourceOf("part.tif", "1"));
    // Beside the link a part.tif that may not be read: GDAL reads the one beside the VRT.
    ASSERT_EQ(::mkfifo(scratch_.Path("part.tif").c_str(), 0600), 0);
    fs::create_symlink("maps/dem.vrt", scratch_.Path("dem.vrt"));
    ASSERT_TRUE(WriteRaster(scratch_.Path("same.tif"),
                            {"GTiff", "Byte", 16, 2, {[](int x, int) { return x; }}, {}, {}}));
    ASSERT_EQ(RunCli({"convert", "same.tif", "same.conv"}, scratch_.Folder()).exitCode, 0);
    for (const char* vrt : {"maps/dem.vrt", "dem.vrt"}) {
        SCOPED_TRACE(vrt);
        const CliRun run = RunCli({"convert", vrt, "dem.conv"}, scratch_.Folder());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(scratch_.Read("dem.conv") == scratch_.Read("same.conv"));
    }
}

TEST_F(HostileRasterTest, AManyBandPixelInterleavedTiffIsRefusedBeforeItsBlockIsDecoded) {
    // 16,385 bands of 256 x 256 levels in one block: 1 GiB to decode any one band.
    ASSERT_TRUE(WriteSparseTiff(scratch_.Path("bands.tif"), "Byte", 256, 256, 16385,
                                {"TILED=YES", "INTERLEAVE=PIXEL", "COMPRESS=DEFLATE"}));
    EXPECT_LT(fs::file_size(scratch_.Path("bands.tif")), 200'000u);
    Write("bands.vrt", SourceOf("bands.tif", "1"));
    const std::string too_large =
        "Its blocks of 256 × 256 cells of all its 16385 bands together (they are interleaved "
        "pixel by pixel, so one band is not read without the others) take 1025 MiB to decode, "
        "more than the 64 MiB a raster may take (--trust-raster lifts the bound, for a file you "
        "trust)";
    const HostileCase cases[] = {
        {"as INPUT", {"bands.tif"}, "bands.tif: " + too_large},
        {"as a VRT's source", {"bands.vrt"}, SourceRefused("bands.vrt", "bands.tif", too_large)},
    };
    for (const HostileCase& c : cases)
        Check(c);
}

TEST_F(HostileRasterTest, AGiantSparseRasterNeedsNoWholePassToNameItsRange) {
    // 262,144 cells a side in under a megabyte; a whole pass would take hours.
    ASSERT_TRUE(WriteSparseTiff(scratch_.Path("giant.tif"), "Float32", 262144, 262144, 1,
                                {"TILED=YES", "BLOCKXSIZE=1024", "BLOCKYSIZE=1024"}));
    ASSERT_TRUE(WriteSparseTiff(scratch_.Path("stored.tif"), "Float32", 262144, 262144, 1,
                                {"TILED=YES", "BLOCKXSIZE=1024", "BLOCKYSIZE=1024"},
                                std::pair{-12.5, 1843.25}));
    // Statistics beside the file, which GDAL is not let to read (nor to write).
    Write("giant.tif.aux.xml",
          "<PAMDataset><PAMRasterBand band=\"1\"><Metadata><MDI key=\"STATISTICS_MINIMUM\">"
          "-1</MDI><MDI key=\"STATISTICS_MAXIMUM\">1</MDI></Metadata></PAMRasterBand>"
          "</PAMDataset>\n");
    Write("giant.vrt", Vrt("", "", "Float64", 1 << 20, 1 << 20));
    const std::string needs =
        ": A raster of Float32 values needs --scale LEAST GREATEST to make 16-bit samples: ";
    CliRunSetup setup;
    setup.deadline = std::chrono::seconds(60);
    const HostileCase cases[] = {
        {"no statistics",
         {"giant.tif"},
         "giant.tif" + needs +
             "in its first 256 × 256 block, every valid cell is 0, for example "
             "--scale 0 1"},
        {"stored statistics",
         {"stored.tif"},
         "stored.tif" + needs +
             "GDAL's statistics stored with it say its values go from -12.5 to 1843.25, for "
             "example --scale -12.5 1843.25 (or --scale auto)"},
        {"a VRT of 1,048,576 a side",
         {"giant.vrt"},
         "giant.vrt: A raster of Float64 values needs --scale LEAST GREATEST to make 16-bit "
         "samples: in its first 256 × 256 block, every valid cell is 0, for example --scale 0 1"},
    };
    for (const HostileCase& c : cases)
        Check(c, setup);
    const CliRun run = RunCli({"convert", "giant.tif", "giant.conv", "--scale", "0", "1"},
                              scratch_.Folder(), setup);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(HostileRasterTest, ControlCharactersInNamesAndGdalsMessagesReachTheTerminalWrittenOut) {
    const std::string name = "a\x1b]0;owned\x07\x1b[2J.tif";
    Write("b\x1b[31m.txt", "text");
    Write("escape.vrt", SourceOf("b\x1b[31m.txt", "1"));
    const HostileCase cases[] = {
        {"a missing file", {name}, "a\\x1b]0;owned\\x07\\x1b[2J.tif: File not found"},
        {"a source's name",
         {"escape.vrt"},
         SourceRefused("escape.vrt", "b\\x1b[31m.txt",
                       "Its extension .txt is none of those that name the one driver a source is "
                       "read with: .tif, .tiff, .hgt, .asc or .vrt")},
    };
    for (const HostileCase& c : cases)
        Check(c);
    // GDAL's own messages, shown with HEIGHTCONV_DIAGNOSTICS, quote the file's name.
    Write(name, "not a raster");
    CliRunSetup diagnostics;
    diagnostics.environment = {{"HEIGHTCONV_DIAGNOSTICS", "1"}};
    const CliRun run = RunCli({"convert", name, "out.conv"}, scratch_.Folder(), diagnostics);
    EXPECT_EQ(run.exitCode, kFailed);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ERROR 4: `a\\x1b]0;owned"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace heightconv::cli_testing
