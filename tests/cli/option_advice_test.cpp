#include "cli/option_advice.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "blocks/tile_grid.h"
#include "maps/map_failures.h"

// The libraries' failures name no option; the command line says which of its options would get
// past each, in its own words. Each case gives the failure as a library throws it.
namespace heightconv::cli {
namespace {

struct AdviceCase {
    std::function<void()> fail;
    std::string library;      // what() of the failure
    std::string commandLine;  // as heightconv-cli shows it
};

template <class Failure, class... Arguments>
std::function<void()> Throwing(Arguments... arguments) {
    return [=] { throw Failure(arguments...); };
}

TEST(OptionAdviceTest, EachFailureGetsTheWordsOfTheOptionThatGetsPastIt) {
    const AdviceCase cases[] = {
        {Throwing<Error>("Disk full"), "Disk full", "Disk full"},
        {Throwing<maps::RasterKindUnknown>("Cannot use the extension .x: use .tif"),
         "Cannot use the extension .x: use .tif",
         "Cannot use the extension .x: use .tif, or name the kind with --format"},
        {Throwing<blocks::PartialBlocksRefused>("The map is 300 × 256, ..."),
         "The map is 300 × 256, ...",
         "The map is 300 × 256, ...; --edge crop leaves the partial blocks out, --edge pad "
         "fills them with 0"},
        {Throwing<maps::OnlyOneBand>("It has no band 2: it has one band only"),
         "It has no band 2: it has one band only",
         "It has no band 2: it has one band only (leave --band out)"},
        {Throwing<maps::BlockTooLargeUntrusted>("Too large"), "Too large",
         "Too large (--trust-raster lifts the bound, for a file you trust)"},
        {Throwing<maps::ReadIfTrusted>("Refused"), "Refused",
         "Refused (--trust-raster reads it, for a file you trust)"},
        {Throwing<maps::LevelsNotScaled>(),
         "It holds 8-bit picture levels, which the picture rule converts",
         "It holds 8-bit picture levels, which the picture rule converts: --scale and "
         "--nodata-sample are for 16-bit samples and elevations"},
        {Throwing<maps::LevelsNotFilled>(),
         "It holds 8-bit picture levels, which the picture rule converts",
         "It holds 8-bit picture levels, which the picture rule converts: --fill-voids is for "
         "elevations"},
        {Throwing<maps::RasterOfAnotherKind>("GDAL cannot open it: no", "PNG", ".tif", "GTiff"),
         "GDAL cannot open it: no (GDAL finds a PNG file, but a name ending in .tif is read only "
         "by GDAL's GTiff driver)",
         "GDAL cannot open it: no (GDAL finds a PNG file, but a name ending in .tif is read only "
         "by GDAL's GTiff driver: --format gdal reads a raster of another kind)"},
        {Throwing<maps::ScaleNeeded>("Int16", std::nullopt, messages::RangeSource::FirstBlock,
                                     false),
         "A raster of Int16 values needs a scale to make 16-bit samples: every cell of its first "
         "256 × 256 block is nodata",
         "A raster of Int16 values needs --scale LEAST GREATEST to make 16-bit samples: every "
         "cell of its first 256 × 256 block is nodata, so only --scale auto, which reads the "
         "whole raster, or its own range will do"},
        {Throwing<maps::NoScaleRange>(std::nullopt, false),
         "Every cell is nodata, so no range of its values is found",
         "Every cell is nodata, so --scale auto finds no range: give --scale LEAST GREATEST"},
        {Throwing<maps::RawMapSizeWrong>(786432, 768, 500, 768000),
         "The file holds 786432 bytes, but a map of 768 × 500 samples of 2 bytes needs 768000",
         "The file holds 786432 bytes, but --size 768x500 needs 768000 (768 × 500 samples of 2 "
         "bytes)"},
        // A VRT's source refused for a failure that has advice of its own keeps both, in order.
        {[] {
             try {
                 throw maps::BlockTooLargeUntrusted("Too large");
             } catch (const Error& error) {
                 throw maps::ReadIfTrusted(
                     "Its source \"a.tif\" is refused: ", std::current_exception(), error.what());
             }
         },
         "Its source \"a.tif\" is refused: Too large",
         "Its source \"a.tif\" is refused: Too large (--trust-raster lifts the bound, for a file "
         "you trust) (--trust-raster reads it, for a file you trust)"},
    };
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.library);
        try {
            c.fail();
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), c.library);
            EXPECT_EQ(WithOptionAdvice(error), c.commandLine);
        }
    }
}

}  // namespace
}  // namespace heightconv::cli
