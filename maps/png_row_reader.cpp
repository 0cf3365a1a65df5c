#include "maps/png_row_reader.h"

#include <array>
#include <csetjmp>
#include <span>

#include "core/error.h"
#include "maps/map_messages.h"
#include "maps/png_pixels.h"

namespace heightconv::maps {

// libpng reports through these; the message travels back to the setjmp point as a string, since
// no C++ exception may cross libpng's frames.
struct PngRowReader::State {
    InputFile* input = nullptr;
    std::string failure;
    // The file's first bytes as libpng reads them, up to the sides in the IHDR chunk.
    std::array<png_byte, 24> start{};
    std::size_t read = 0;
};

namespace {

using State = PngRowReader::State;

// A hostile header may claim any size: refuse before taking memory, as the bitmap reader does.
constexpr png_uint_32 kMaxSide = 16384;
constexpr png_alloc_size_t kMaxChunkBytes = 8'000'000;
constexpr png_uint_32 kMaxAncillaryChunks = 128;
// The signature (8 bytes) and the IHDR chunk's length and type (8) come before the width and
// height, each a big-endian 32-bit word.
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kHeightOffset = 20;
// libpng refuses a side of 2^31 or more as an integer out of range, before any limit of ours.
constexpr png_uint_32 kLargestPngInteger = 0x7FFFFFFF;

png_uint_32 BigEndianWord(const png_byte* bytes) {
    return png_uint_32{bytes[0]} << 24 | png_uint_32{bytes[1]} << 16 | png_uint_32{bytes[2]} << 8 |
           bytes[3];
}

// Whether the header read so far claims a side that no PNG may have.
bool ClaimsTooLargeASide(const State& state) {
    if (state.read < kHeightOffset + 4)
        return false;
    return BigEndianWord(&state.start[kWidthOffset]) > kLargestPngInteger ||
           BigEndianWord(&state.start[kHeightOffset]) > kLargestPngInteger;
}

State& StateOf(png_structp png) {
    return *static_cast<State*>(png_get_error_ptr(png));
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    State& state = StateOf(png);
    if (state.failure.empty()) {
        state.failure =
            ClaimsTooLargeASide(state) ? messages::kPngTooLarge : messages::PngNotValid(message);
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    State& state = *static_cast<State*>(png_get_io_ptr(png));
    std::size_t got = 0;
    try {
        got = state.input->ReadUpTo(std::as_writable_bytes(std::span(data, length)));
    } catch (const Error& error) {
        state.failure = error.what();
    }
    for (std::size_t i = 0; i < got && state.read < state.start.size(); ++i)
        state.start[state.read++] = data[i];
    if (state.failure.empty() && got < length)
        state.failure = messages::kPngEndsEarly;
    if (!state.failure.empty())
        png_error(png, state.failure.c_str());
}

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
            Fail(png, messages::kPngSixteenBitColour);
        png_set_strip_alpha(png);
        return true;
    }
    // Transparency is dropped, not blended: the colour stored is the height.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    png_set_strip_alpha(png);
    return false;
}

struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    CellValues values = CellValues::Levels;
    int passes = 1;
    std::size_t rowBytes = 0;
};

// The guarded steps: a libpng failure jumps back to their setjmp, so they hold no object with a
// destructor. Each returns false on failure, with the message in the state.
bool ReadLayout(png_structp png, png_infop info, std::uint64_t max_pixels, Layout& layout) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    png_read_info(png, info);
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    if (layout.width > kMaxSide || layout.height > kMaxSide ||
        std::uint64_t{layout.width} * layout.height > max_pixels) {
        Fail(png, messages::kPngTooLarge);
    }
    layout.values = ChooseRowFormat(png, info) ? CellValues::Samples : CellValues::Levels;
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout.rowBytes = png_get_rowbytes(png, info);
    const std::size_t pixel_bytes = layout.values == CellValues::Samples ? kSampleBytes : kRgbBytes;
    if (layout.rowBytes != pixel_bytes * layout.width)
        Fail(png, messages::kPngNotValid);
    return true;
}

bool ReadRowsGuarded(png_structp png, std::uint32_t count, std::size_t row_bytes, png_byte* rows) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    for (std::uint32_t y = 0; y < count; ++y)
        png_read_row(png, rows + y * row_bytes, nullptr);
    return true;
}

bool ReadAllRowsGuarded(png_structp png, const Layout& layout, png_uint_32 kept_rows,
                        png_byte* kept, png_byte* discarded) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    for (int pass = 0; pass < layout.passes; ++pass) {
        const png_uint_32 rows = layout.passes == 1 ? kept_rows : layout.height;
        for (png_uint_32 y = 0; y < rows; ++y)
            png_read_row(png, y < kept_rows ? kept + y * layout.rowBytes : discarded, nullptr);
    }
    return true;
}

}  // namespace

PngRowReader::PngRowReader(const std::string& path, std::uint64_t max_pixels)
    : file_(path), state_(std::make_unique<State>()) {
    state_->input = &file_;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, state_.get(), OnError, OnWarning);
    if (png_ != nullptr)
        info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
        png_destroy_read_struct(&png_, &info_, nullptr);
        throw Error(messages::kOutOfMemory);
    }
    png_set_read_fn(png_, state_.get(), ReadBytes);
    Layout layout;
    if (!ReadLayout(png_, info_, max_pixels, layout)) {
        png_destroy_read_struct(&png_, &info_, nullptr);
        throw Error(state_->failure);
    }
    width_ = layout.width;
    height_ = layout.height;
    values_ = layout.values;
    passes_ = layout.passes;
    rowBytes_ = layout.rowBytes;
}

PngRowReader::~PngRowReader() {
    png_destroy_read_struct(&png_, &info_, nullptr);
}

void PngRowReader::ReadRows(std::uint32_t count, png_byte* rows) {
    if (!ReadRowsGuarded(png_, count, rowBytes_, rows))
        throw Error(state_->failure);
}

void PngRowReader::ReadAllRows(std::uint32_t kept_rows, png_byte* kept, png_byte* discarded) {
    const Layout layout{width_, height_, values_, passes_, rowBytes_};
    if (!ReadAllRowsGuarded(png_, layout, kept_rows, kept, discarded))
        throw Error(state_->failure);
}

void PngRowReader::Close() {
    file_.Close();
}

}  // namespace heightconv::maps
