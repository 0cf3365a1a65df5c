// The program finds its GDAL module beside itself, refuses one of another build by name, and
// exports to it only what it calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli_runner.h"
#include "tests/support/scratch.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr char kGrid[] = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n";

struct ForeignModule {
    const char* name;
    const char* path;
    const char* builtFor;  // how the refusal names the module's build
};

TEST(GdalModuleTest, AModuleOfAnotherBuildIsRefusedAndNamed) {
    const ForeignModule modules[] = {
        {"another version", HEIGHTCONV_MODULE_ANOTHER_VERSION, "heightconv 0.9.0 (interface 1)"},
        {"another interface", HEIGHTCONV_MODULE_ANOTHER_INTERFACE,
         "heightconv " HEIGHTCONV_VERSION " (interface 999)"},
        {"no identity", HEIGHTCONV_MODULE_WITHOUT_IDENTITY, "an older heightconv"},
    };
    for (const ForeignModule& module : modules) {
        SCOPED_TRACE(module.name);
        TempDir scratch;
        const std::string program = scratch / "heightconv-cli";
        fs::copy_file(HEIGHTCONV_CLI_PATH, program);
        fs::copy_file(module.path, scratch / "heightconv_gdal.so");
        scratch.Write("grid.asc", kGrid);

        CliRunSetup setup;
        setup.program = program;
        const CliRun run = RunCli({"convert", "grid.asc", "grid.conv", "--scale", "0", "4"},
                                  scratch.Folder(), setup);

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "heightconv-cli: grid.asc: Rasters are read and written through GDAL, whose "
                  "part of the program cannot be loaded: " +
                      scratch.Path("heightconv_gdal.so") + " was built for " + module.builtFor +
                      ", not for this heightconv " HEIGHTCONV_VERSION
                      " (interface 1); install heightconv again so that the two match\n");
        EXPECT_FALSE(scratch.Exists("grid.conv"));
    }
}

TEST(GdalModuleTest, TheModuleBuiltWithTheProgramIsUsed) {
    TempDir scratch;
    scratch.Write("grid.asc", kGrid);
    const CliRun run =
        RunCli({"convert", "grid.asc", "grid.conv", "--scale", "0", "4"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fs::file_size(scratch / "grid.conv"), 393234u);
}

// The dynamic symbols of the program's own code, as nm lists them.
std::string OwnExportedSymbols(const std::string& program) {
    const std::string command = "nm -D --defined-only '" + program + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string own;
    char line[4096];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        const std::string text = line;
        if (text.find("10heightconv") != std::string::npos)
            own += text;
    }
    return own;
}

TEST(GdalModuleTest, TheProgramExportsOnlyWhatTheModuleCalls) {
    const std::string exported = OwnExportedSymbols(HEIGHTCONV_CLI_PATH);
    // What the module calls back: the temporary files, messages, the band it fills.
    EXPECT_NE(exported.find("CreateTemporaryFileBeside"), std::string::npos) << exported;
    EXPECT_NE(exported.find("MapBand"), std::string::npos) << exported;
    // Nothing of the command line itself, which the module never reaches.
    EXPECT_EQ(exported.find("10heightconv3cli"), std::string::npos) << exported;
    EXPECT_EQ(exported.find("RunTileJobs"), std::string::npos) << exported;
}

}  // namespace
}  // namespace heightconv::cli_testing
