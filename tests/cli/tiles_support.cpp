#include "tiles_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch.h"

namespace heightconv::cli_testing {

namespace fs = std::filesystem;

// Little-endian MixedSample of every cell of a width x height map, listed row by row or column
// by column.
std::string RawMap(int width, int height, bool rows) {
    std::string bytes;
    const int lines = rows ? height : width;
    const int along = rows ? width : height;
    for (int line = 0; line < lines; ++line) {
        for (int k = 0; k < along; ++k) {
            const std::uint16_t sample = rows ? MixedSample(k, line) : MixedSample(line, k);
            bytes.push_back(static_cast<char>(sample & 0xFF));
            bytes.push_back(static_cast<char>(sample >> 8));
        }
    }
    return bytes;
}

// Block (bx, by) of a RawMap as a 256 x 256 raw file in the same layout, 0 beyond the map.
std::string RawBlock(int bx, int by, int width, int height, bool rows) {
    return RawFileBytes([=](int k) -> std::uint16_t {
        const int x = bx * 256 + (rows ? k % 256 : k / 256);
        const int y = by * 256 + (rows ? k / 256 : k % 256);
        return x < width && y < height ? MixedSample(x, y) : 0;
    });
}

// Every file of a folder by name (temporary files included).
std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == kManifestName)
            continue;
        files[name] =
            entry.is_directory() ? "<folder>" : testing::ReadWholeFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> NamesOf(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

std::string BlockFileName(int bx, int by) {
    return std::to_string(bx) + "_" + std::to_string(by) + ".conv";
}

// What convert makes of one cut-out block written to `name`.
std::string Converted(const Scratch& scratch, const std::string& name, const std::string& bytes,
                      std::vector<std::string> options) {
    scratch.Write(name, bytes);
    std::vector<std::string> arguments{"convert", name, "block.conv"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliRun run = RunCli(arguments, scratch.Folder());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return scratch.Read("block.conv");
}

CliRun RunTiles(const Scratch& scratch, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tiles");
    return RunCli(arguments, scratch.Folder());
}

std::string Grey16Map() {
    return PictureBytes(Grey16Picture(kMapWidth, kMapHeight, MixedSample), "PNG");
}

}  // namespace heightconv::cli_testing
