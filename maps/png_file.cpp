#include "maps/png_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "maps/map_messages.h"
#include "maps/png_pixels.h"
#include "maps/png_row_reader.h"

namespace heightconv::maps {
namespace {

// Only the top-left block is kept, the other rows passing through one row's buffer, so a picture
// may be as large as a whole map.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// libpng reports through these; the message travels back to the setjmp point as a string, since
// no C++ exception may cross libpng's frames.
struct PngState {
    std::vector<std::byte>* output = nullptr;
    std::string failure;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto& state = *static_cast<PngState*>(png_get_error_ptr(png));
    if (state.failure.empty())
        state.failure = messages::PngCannotEncode(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto& output = *static_cast<PngState*>(png_get_io_ptr(png))->output;
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    output.insert(output.end(), bytes, bytes + length);
}

void Flush(png_structp) {}

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

bool EncodeSamples(png_structp png, png_infop info, const SampleGrid& samples, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_IHDR(png, info, kBlockSize, kBlockSize, kSampleBits, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x)
            PutSample(row, x, samples[x][y]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PngContent ReadPngFile(const std::string& path) {
    PngRowReader reader(path, kMaxPixels);
    const png_uint_32 kept_rows = std::min<png_uint_32>(reader.Height(), kBlockSize);
    const int kept_columns = static_cast<int>(std::min<png_uint_32>(reader.Width(), kBlockSize));
    const std::size_t row_bytes = reader.RowBytes();
    std::vector<png_byte> kept(row_bytes * kept_rows);
    std::vector<png_byte> discarded(row_bytes);
    reader.ReadAllRows(kept_rows, kept.data(), discarded.data());
    reader.Close();

    PngContent content;
    content.width = static_cast<int>(reader.Width());
    content.height = static_cast<int>(reader.Height());
    content.values = reader.Values();
    if (content.values == CellValues::Samples) {
        content.samples = std::make_unique<SampleGrid>();
        PlacePngSamples(kept.data(), row_bytes, 0, kept_columns, static_cast<int>(kept_rows),
                        *content.samples);
    } else {
        content.picture =
            PngBlockPicture(kept.data(), row_bytes, 0, kept_columns, static_cast<int>(kept_rows));
    }
    return content;
}

void PlacePngSamples(const png_byte* rows, std::size_t row_bytes, int first_column, int columns,
                     int row_count, SampleGrid& samples) {
    for (auto& column : samples)
        column.fill(0);
    for (int y = 0; y < row_count; ++y) {
        const png_byte* row = rows + y * row_bytes;
        for (int x = 0; x < columns; ++x)
            samples[x][y] = SampleAt(row, static_cast<std::size_t>(first_column + x));
    }
}

PixelBuffer PngBlockPicture(const png_byte* rows, std::size_t row_bytes, int first_column,
                            int columns, int row_count) {
    PixelBuffer pixels;
    try {
        pixels = PixelBuffer(columns, row_count, PixelFormat::Rgb24);
    } catch (const std::bad_alloc&) {
        throw Error(messages::kOutOfMemory);
    }
    for (int y = 0; y < row_count && !pixels.IsNull(); ++y) {
        std::uint8_t* line = pixels.Line(y);
        const std::size_t used = kRgbBytes * columns;
        std::copy_n(rows + y * row_bytes + kRgbBytes * first_column, used, line);
        // Row padding too, so that no byte is left as the heap had it.
        std::fill(line + used, line + pixels.BytesPerLine(), std::uint8_t{0});
    }
    return pixels;
}

std::vector<std::byte> EncodePngSamples(const SampleGrid& samples) {
    std::vector<std::byte> bytes;
    PngState state;
    state.output = &bytes;
    WriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (structs.png != nullptr)
        structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr)
        throw Error(messages::kOutOfMemory);
    png_set_write_fn(structs.png, &state, WriteBytes, Flush);
    std::vector<png_byte> row(kSampleBytes * kBlockSize);
    if (!EncodeSamples(structs.png, structs.info, samples, row.data()))
        throw Error(state.failure);
    return bytes;
}

}  // namespace heightconv::maps
