#include "maps/map_writer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/little_endian.h"
#include "maps/map_messages.h"
#include "maps/png_pixels.h"
#include "maps/png_writer.h"
#include "picture/bitmap/bmp_layout.h"

namespace heightconv::maps {
namespace {

// The samples as little-endian bytes: themselves on a little-endian host, else a copy in
// `scratch`.
std::span<const std::byte> LittleEndianBytes(const std::uint16_t* samples, std::size_t count,
                                             std::vector<std::byte>& scratch) {
    if constexpr (std::endian::native == std::endian::little) {
        return {reinterpret_cast<const std::byte*>(samples), count * kWordBytes};
    } else {
        scratch.resize(count * kWordBytes);
        std::byte* out = scratch.data();
        for (std::size_t i = 0; i < count; ++i)
            out = PutWord(out, samples[i]);
        return scratch;
    }
}

class RawMapWriter : public MapWriter {
  public:
    RawMapWriter(std::unique_ptr<OutputFile> file, int width, int height, CellOrder order)
        : file_(std::move(file)), width_(width), height_(height), order_(order) {}

    CellOrder Order() const override { return order_; }

    void WriteStrip(const MapStrip& strip) override {
        const auto rows = static_cast<std::size_t>(strip.rows);
        if (order_ == CellOrder::Rows) {
            file_->Write(LittleEndianBytes(strip.samples, rows * width_, scratch_), kWordBytes);
            return;
        }
        // Each column's piece of the strip lies at its own place in the file.
        for (std::size_t x = 0; x < width_; ++x) {
            const auto offset = (static_cast<std::int64_t>(x) * height_ + strip.firstRow) *
                                std::int64_t{kWordBytes};
            file_->WriteAt(LittleEndianBytes(strip.samples + x * rows, rows, scratch_), offset);
        }
    }

    void Finish() override { file_->Close(); }

  private:
    std::unique_ptr<OutputFile> file_;
    std::size_t width_;
    int height_;
    CellOrder order_;
    std::vector<std::byte> scratch_;
};

class PngMapWriter : public MapWriter {
  public:
    PngMapWriter(std::unique_ptr<OutputFile> file, int width, int height, CellValues values)
        : file_(std::move(file)),
          png_(*file_, width, height, values == CellValues::Samples ? kSampleBits : kLevelBits,
               PNG_COLOR_TYPE_GRAY),
          width_(static_cast<std::size_t>(width)),
          row_(values == CellValues::Samples ? width_ * kSampleBytes : 0) {}

    void WriteStrip(const MapStrip& strip) override {
        for (int y = 0; y < strip.rows; ++y) {
            if (strip.levels != nullptr) {
                png_.WriteRow(strip.levels + y * width_);
                continue;
            }
            const std::uint16_t* samples = strip.samples + y * width_;
            for (std::size_t x = 0; x < width_; ++x)
                PutSample(row_.data(), x, samples[x]);
            png_.WriteRow(row_.data());
        }
    }

    void Finish() override {
        png_.Finish();
        file_->Close();
    }

  private:
    std::unique_ptr<OutputFile> file_;
    PngWriter png_;
    std::size_t width_;
    std::vector<png_byte> row_;
};

// The bitmap: a file header, a BITMAPINFOHEADER, a grey palette of every 8-bit level (RGBQUADs:
// blue, green, red, reserved) and the rows, each padded to 32 bits (bmp_layout.h).
constexpr std::int64_t kPaletteEntries = kMaxColors;
constexpr std::int64_t kPixelsAt =
    kBitmapFileHeaderBytes + kInfoHeader + kPaletteEntries * kRgbQuadBytes;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 8;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr std::int64_t kLargestBitmapFile = 0xFFFF'FFFF;

std::byte* PutDoubleWord(std::byte* out, std::uint32_t value) {
    out = PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
    return PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

class BitmapMapWriter : public MapWriter {
  public:
    BitmapMapWriter(const std::string& path, int width, int height)
        : stride_(static_cast<int>(DibStride(width, kBitsPerPixel))),
          width_(width),
          height_(height) {
        const std::int64_t file_bytes = kPixelsAt + std::int64_t{stride_} * height;
        if (file_bytes > kLargestBitmapFile)
            throw Error(messages::BitmapFileTooLarge(file_bytes, kLargestBitmapFile));
        file_ = std::make_unique<OutputFile>(path, WriteMode::ReplaceWhenComplete);
        std::vector<std::byte> header(kPixelsAt);
        std::byte* out = PutWord(header.data(), kBitmapFileType);
        out = PutDoubleWord(out, static_cast<std::uint32_t>(file_bytes));
        out = PutDoubleWord(out, 0);  // reserved
        out = PutDoubleWord(out, static_cast<std::uint32_t>(kPixelsAt));
        out = PutDoubleWord(out, kInfoHeader);
        out = PutDoubleWord(out, static_cast<std::uint32_t>(width));
        out = PutDoubleWord(out, static_cast<std::uint32_t>(height));  // positive: bottom-up
        out = PutWord(out, kPlanes);
        out = PutWord(out, kBitsPerPixel);
        out = PutDoubleWord(out, BI_RGB);
        out = PutDoubleWord(out, static_cast<std::uint32_t>(std::int64_t{stride_} * height));
        out = PutDoubleWord(out, kPixelsPerMetre);
        out = PutDoubleWord(out, kPixelsPerMetre);
        out = PutDoubleWord(out, static_cast<std::uint32_t>(kPaletteEntries));  // colours used
        out = PutDoubleWord(out, 0);                                            // all important
        for (int grey = 0; grey < kPaletteEntries; ++grey) {
            const auto level = static_cast<std::byte>(grey);
            *out++ = level;
            *out++ = level;
            *out++ = level;
            *out++ = std::byte{0};
        }
        file_->WriteAt(header, 0);
    }

    void WriteStrip(const MapStrip& strip) override {
        // The strip's rows lie together in the file, the lowest first.
        rows_.assign(static_cast<std::size_t>(stride_) * strip.rows, std::byte{0});
        for (int y = 0; y < strip.rows; ++y) {
            std::memcpy(rows_.data() + static_cast<std::size_t>(strip.rows - 1 - y) * stride_,
                        strip.levels + static_cast<std::size_t>(y) * width_, width_);
        }
        const std::int64_t lowest_row = height_ - strip.firstRow - strip.rows;
        file_->WriteAt(rows_, kPixelsAt + lowest_row * stride_);
    }

    void Finish() override { file_->Close(); }

  private:
    int stride_;
    int width_;
    int height_;
    std::unique_ptr<OutputFile> file_;
    std::vector<std::byte> rows_;
};

}  // namespace

std::unique_ptr<MapWriter> OpenRawMapWriter(const std::string& path, int width, int height,
                                            CellOrder order) {
    return std::make_unique<RawMapWriter>(
        std::make_unique<OutputFile>(path, WriteMode::ReplaceWhenComplete), width, height, order);
}

std::unique_ptr<MapWriter> OpenPngMapWriter(const std::string& path, int width, int height,
                                            CellValues values) {
    return std::make_unique<PngMapWriter>(
        std::make_unique<OutputFile>(path, WriteMode::ReplaceWhenComplete), width, height, values);
}

std::unique_ptr<MapWriter> OpenRawMapWriterOn(int descriptor, const std::string& name, int width) {
    return std::make_unique<RawMapWriter>(std::make_unique<OutputFile>(descriptor, name), width, 0,
                                          CellOrder::Rows);
}

std::unique_ptr<MapWriter> OpenPngMapWriterOn(int descriptor, const std::string& name, int width,
                                              int height, CellValues values) {
    return std::make_unique<PngMapWriter>(std::make_unique<OutputFile>(descriptor, name), width,
                                          height, values);
}

std::unique_ptr<MapWriter> OpenBitmapMapWriter(const std::string& path, int width, int height) {
    return std::make_unique<BitmapMapWriter>(path, width, height);
}

}  // namespace heightconv::maps
