#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "maps/map_messages.h"

// Failures that one of the caller's settings would get past. Each says what is wrong in the
// maps' words (map_messages.h), naming no setting; a program that has words for its settings
// adds them (the command line, its options: cli/option_advice.h). The module throws some of
// them, which the program catches by type: every member is defined here.
namespace heightconv::maps {

// A raster's name whose extension opens no driver: naming its kind would open it.
class RasterKindUnknown : public Error {
  public:
    using Error::Error;
};

// A container of rasters, which are opened by a subdataset's name as any raster.
class RasterInSubdatasets : public Error {
  public:
    using Error::Error;
};

// A band asked of a raster of one band, which the first band is.
class OnlyOneBand : public Error {
  public:
    using Error::Error;
};

// GDAL cannot open the file under its name's driver, and finds it is a raster of `kind`,
// which opening it as any raster would read. The message is RasterNotOpened's with the hint.
class RasterOfAnotherKind : public Error {
  public:
    RasterOfAnotherKind(std::string opening, std::string kind, std::string extension,
                        std::string driver)
        : Error(opening + messages::RasterOfAnotherKind(kind, extension, driver)),
          opening_(std::move(opening)),
          kind_(std::move(kind)),
          extension_(std::move(extension)),
          driver_(std::move(driver)) {}
    const std::string& Opening() const { return opening_; }  // RasterNotOpened's message
    const std::string& Kind() const { return kind_; }
    const std::string& Extension() const { return extension_; }
    const std::string& Driver() const { return driver_; }

  private:
    std::string opening_;
    std::string kind_;
    std::string extension_;
    std::string driver_;
};

// What an untrusted raster may not do: a block too large to decode, and files read that the
// file names (a VRT's sources, a driver's other files). Trusting the file lifts both.
class BlockTooLargeUntrusted : public Error {
  public:
    using Error::Error;
};
class ReadIfTrusted : public Error {
  public:
    using Error::Error;
    // Refused for a failure of its own (a VRT's source whose block is too large), which may
    // have words of its own added: the message is `before` and the failure's.
    ReadIfTrusted(std::string before, std::exception_ptr because, const std::string& because_text)
        : Error(before + because_text), before_(std::move(before)), because_(std::move(because)) {}
    const std::string& Before() const { return before_; }
    const std::exception_ptr& Because() const { return because_; }  // or null

  private:
    std::string before_;
    std::exception_ptr because_;
};

// A raster on standard input that GDAL does not know by its contents: naming its driver would.
class StandardInputNeedsDriver : public Error {
  public:
    using Error::Error;
};

// Picture levels where samples are asked for: a scale or a nodata sample, or voids filled.
class LevelsNotScaled : public Error {
  public:
    LevelsNotScaled() : Error(messages::kLevelsNotSamples) {}
};
class LevelsNotFilled : public Error {
  public:
    LevelsNotFilled() : Error(messages::kLevelsNotSamples) {}
};

// Values that need a scale to become samples, with the range found of them to suggest one
// (none when every cell seen is nodata).
class ScaleNeeded : public Error {
  public:
    ScaleNeeded(std::string data_type, std::optional<std::pair<double, double>> range,
                messages::RangeSource source, bool single_precision)
        : Error(messages::RasterNeedsScale(data_type, range, source, single_precision)),
          dataType(std::move(data_type)),
          range(range),
          source(source),
          singlePrecision(single_precision) {}
    std::string dataType;
    std::optional<std::pair<double, double>> range;
    messages::RangeSource source;
    bool singlePrecision;
};

// An automatic scale that finds no range: every cell nodata, or one value only.
class NoScaleRange : public Error {
  public:
    NoScaleRange(std::optional<double> only_value, bool single_precision)
        : Error(only_value ? messages::AutoScaleOfOneValue(*only_value, single_precision)
                           : messages::kAutoScaleWithoutValues),
          onlyValue(only_value),
          singlePrecision(single_precision) {}
    std::optional<double> onlyValue;
    bool singlePrecision;
};

// A raw file whose length is not that of the map's size.
class RawMapSizeWrong : public Error {
  public:
    RawMapSizeWrong(std::int64_t actual, int width, int height, std::int64_t expected)
        : Error(messages::RawMapSize(actual, width, height, expected)),
          actual(actual),
          width(width),
          height(height),
          expected(expected) {}
    std::int64_t actual;
    int width;
    int height;
    std::int64_t expected;
};

}  // namespace heightconv::maps
