/*
 * Reads the top left corner of a PNG, at most one block in size, as samples or as a picture, and
 * writes a grid of samples as a 16-bit grey PNG. Reading and encoding run in guarded steps: an
 * error callback leaves its message in PngState and jumps back to the step, which returns false,
 * and the calling function throws the message as an Error. Buffers and libpng structures belong to
 * those calling functions, so a jump skips no destructor of theirs. ReadLayout must come before
 * ReadRows, because it fixes the row format and the size of the buffers.
 */
#include "cli/png_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"

namespace heightconv::cli {
namespace {

// A hostile header may claim any size: refuse before taking memory, as the bitmap reader does.
constexpr png_uint_32 kMaxSide = 16384;
// A second limit beside the side: 16,384 x 2,048 pixels just fit, while 16,384 x 16,384 pass the
// side test and are refused for their area.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 25;
constexpr png_alloc_size_t kMaxChunkBytes = 8'000'000;
constexpr png_uint_32 kMaxAncillaryChunks = 128;
constexpr int kSampleBits = 16;
constexpr int kRgbBytes = 3;
constexpr int kGreyBytes = 2;

constexpr char kNotValid[] = "PNG image is not valid";
constexpr char kTooLarge[] = "PNG image is too large";
constexpr char kOutOfMemory[] = "Out of memory";
constexpr char kSixteenBitColour[] =
    "A 16-bit colour PNG cannot be converted: save it as 16-bit grey for raw samples or as "
    "8-bit for picture levels";

// libpng reports through these; the message travels back to the setjmp point as a string, since
// no C++ exception may cross libpng's frames.
struct PngState {
    InputFile* input = nullptr;
    std::vector<std::byte>* output = nullptr;
    std::string failure;
};

PngState& StateOf(png_structp png) {
    return *static_cast<PngState*>(png_get_error_ptr(png));
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    PngState& state = StateOf(png);
    // ReadBytes and Fail set their message before raising the error, so theirs is passed on as it
    // is and only libpng's own texts get the prefix.
    if (state.failure.empty())
        state.failure = std::string(kNotValid) + " (" + message + ")";
    png_longjmp(png, 1);
}

// Without this handler libpng would print its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
    std::size_t got = 0;
    try {
        got = state.input->ReadUpTo(std::as_writable_bytes(std::span(data, length)));
    } catch (const Error& error) {
        state.failure = error.what();
    }
    // libpng expects exactly the bytes it asked for, so a short read has to become an error here.
    if (state.failure.empty() && got < length)
        state.failure = kReadBeyondEnd;
    // Raised only after the catch block has ended, since a jump out of the handler would never
    // release the exception.
    if (!state.failure.empty())
        png_error(png, state.failure.c_str());
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto& output = *static_cast<PngState*>(png_get_io_ptr(png))->output;
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    output.insert(output.end(), bytes, bytes + length);
}

void Flush(png_structp) {}

// Frees the read structures on every path out of ReadPngFile.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Also right after a failed creation: libpng passes over null pointers here.
    ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

[[noreturn]] void Fail(png_structp png, const char* message) {
    StateOf(png).failure = message;
    png_error(png, message);
}

// Asks libpng for 8-bit RGB from any 8-bit (or smaller) PNG, or for one 16-bit grey sample
// per pixel. Returns whether the rows hold samples.
bool ChooseRowFormat(png_structp png, png_infop info) {
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    if (depth == kSampleBits) {
        if ((colour & PNG_COLOR_MASK_COLOR) != 0)
            Fail(png, kSixteenBitColour);
        png_set_strip_alpha(png);
        return true;
    }
    // Transparency is dropped, not blended: the colour stored is the height.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Small grey depths are stretched to the full range, so a 4-bit 5 becomes 85, and then
    // repeated in all three channels.
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // A transparent colour becomes an alpha channel first, which the strip below then removes,
    // leaving three bytes per pixel.
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    png_set_strip_alpha(png);
    return false;
}

struct RowLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool holds_samples = false;
    int passes = 1;
    std::size_t row_bytes = 0;
};

// The guarded steps: a libpng failure jumps back to their setjmp, so they hold no object with a
// destructor. Each returns false on failure, with the message in the state.
bool ReadLayout(png_structp png, png_infop info, RowLayout& layout) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    // The limits have to stand before png_read_info, which already reads chunks.
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    png_read_info(png, info);
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    if (layout.width > kMaxSide || layout.height > kMaxSide ||
        std::uint64_t{layout.width} * layout.height > kMaxPixels) {
        Fail(png, kTooLarge);
    }
    layout.holds_samples = ChooseRowFormat(png, info);
    // Seven passes for an interlaced picture, otherwise one; it has to be asked for before
    // png_read_update_info settles the format.
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout.row_bytes = png_get_rowbytes(png, info);
    const std::size_t pixel_bytes = layout.holds_samples ? kGreyBytes : kRgbBytes;
    // ReadPngFile steps through rows at this fixed pixel size: 100 pixels must take 300 bytes as
    // RGB or 200 as samples, or its copies would read the wrong places.
    if (layout.row_bytes != pixel_bytes * layout.width)
        Fail(png, kNotValid);
    return true;
}

// Keeps the first `kept_rows` rows; an interlaced picture fills them over several passes, each
// over every row, so the others go through `discarded`.
bool ReadRows(png_structp png, const RowLayout& layout, png_uint_32 kept_rows, png_byte* kept,
              png_byte* discarded) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    for (int pass = 0; pass < layout.passes; ++pass) {
        // A plain picture can stop after the kept rows. An interlaced one must run through its
        // full height in each pass, and the kept rows must stay in place between passes, since
        // each pass adds only its own pixels.
        const png_uint_32 rows = layout.passes == 1 ? kept_rows : layout.height;
        for (png_uint_32 y = 0; y < rows; ++y)
            png_read_row(png, y < kept_rows ? kept + y * layout.row_bytes : discarded, nullptr);
    }
    return true;
}

bool EncodeSamples(png_structp png, png_infop info, const SampleGrid& samples, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_IHDR(png, info, kBlockSize, kBlockSize, kSampleBits, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores samples most significant byte first.
    for (int y = 0; y < kBlockSize; ++y) {
        // The grid is indexed column first, while the file runs row by row. A sample 0x1234
        // becomes the bytes 0x12 and 0x34.
        for (int x = 0; x < kBlockSize; ++x) {
            row[kGreyBytes * x] = static_cast<png_byte>(samples[x][y] >> 8);
            row[kGreyBytes * x + 1] = static_cast<png_byte>(samples[x][y] & 0xFF);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PngContent ReadPngFile(const std::string& path) {
    InputFile file(path);
    PngState state;
    state.input = &file;
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (structs.png != nullptr)
        structs.info = png_create_info_struct(structs.png);
    // One test covers both creations: without a read structure, info stays null too.
    if (structs.info == nullptr)
        throw Error(kOutOfMemory);
    png_set_read_fn(structs.png, &state, ReadBytes);

    RowLayout layout;
    if (!ReadLayout(structs.png, structs.info, layout))
        throw Error(state.failure);
    const png_uint_32 kept_rows = std::min<png_uint_32>(layout.height, kBlockSize);
    const int kept_columns = static_cast<int>(std::min<png_uint_32>(layout.width, kBlockSize));
    std::vector<png_byte> kept(layout.row_bytes * kept_rows);
    std::vector<png_byte> discarded(layout.row_bytes);
    if (!ReadRows(structs.png, layout, kept_rows, kept.data(), discarded.data()))
        throw Error(state.failure);
    file.Close();

    PngContent content;
    content.holds_samples = layout.holds_samples;
    if (content.holds_samples) {
        // A picture smaller than a block fills only part of the grid; the other cells keep the
        // value initialisation of make_unique.
        content.samples = std::make_unique<SampleGrid>();
        for (png_uint_32 y = 0; y < kept_rows; ++y) {
            const png_byte* row = kept.data() + y * layout.row_bytes;
            for (int x = 0; x < kept_columns; ++x) {
                (*content.samples)[x][y] =
                    static_cast<std::uint16_t>(row[kGreyBytes * x] << 8 | row[kGreyBytes * x + 1]);
            }
        }
        return content;
    }
    QImage image(kept_columns, static_cast<int>(kept_rows), QImage::Format_RGB888);
    for (png_uint_32 y = 0; y < kept_rows; ++y) {
        // Copied row by row because QImage pads each line to a multiple of four bytes: 3 pixels
        // are 9 bytes but take 12.
        std::copy_n(kept.data() + y * layout.row_bytes, kRgbBytes * kept_columns,
                    image.scanLine(static_cast<int>(y)));
    }
    content.picture = Picture(Picture::Kind::Bitmap, std::move(image));
    return content;
}

void WritePngSamples(const SampleGrid& samples, const std::string& path) {
    std::vector<std::byte> bytes;
    PngState state;
    state.output = &bytes;
    WriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (structs.png != nullptr)
        structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr)
        throw Error(kOutOfMemory);
    png_set_write_fn(structs.png, &state, WriteBytes, Flush);
    std::vector<png_byte> row(kGreyBytes * kBlockSize);
    if (!EncodeSamples(structs.png, structs.info, samples, row.data()))
        throw Error(state.failure);

    // Opened only now, so a failed encoding never touches the path.
    OutputFile file(path, WriteMode::kReplaceWhenComplete);
    file.Write(bytes, 1);
    file.Close();
}

}  // namespace heightconv::cli
