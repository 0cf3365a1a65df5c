#include "maps/png_writer.h"

#include <csetjmp>
#include <cstddef>
#include <span>

#include "core/error.h"
#include "maps/map_messages.h"

namespace heightconv::maps {

// libpng reports through these; the message travels back to the setjmp point as a string, since
// no C++ exception may cross libpng's frames.
struct PngWriter::State {
    OutputFile* file = nullptr;
    std::vector<std::byte> pending;  // encoded bytes not yet handed to the file
    std::string failure;
    bool failed = false;
};

namespace {

// Encoded bytes go to the file in pieces of about this size.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
// zlib's level: on an 8,192² map of smooth terrain, 6 (zlib's default) takes 2.6 times the CPU
// of 3 for a file a quarter smaller, and 1 takes 0.6 times for one an eighth larger.
constexpr int kCompressionLevel = 3;

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto& state = *static_cast<PngWriter::State*>(png_get_error_ptr(png));
    if (state.failure.empty())
        state.failure = messages::PngCannotEncode(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Hands the pending bytes to the file; false, with the failure kept, when it cannot take them.
bool HandOver(PngWriter::State& state) {
    try {
        state.file->Write(state.pending, 1);
        state.pending.clear();
        return true;
    } catch (const Error& error) {
        state.failure = error.what();
        return false;
    }
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto& state = *static_cast<PngWriter::State*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    state.pending.insert(state.pending.end(), bytes, bytes + length);
    if (state.pending.size() >= kFlushBytes && !HandOver(state))
        png_error(png, "the file cannot be written");
}

void Flush(png_structp) {}

// The libpng calls behind each step, each under its own setjmp, in frames that hold no C++
// objects: false when libpng failed.
bool StartPicture(png_structp png, png_infop info, PngWriter::State* state, png_uint_32 width,
                  png_uint_32 height, int bit_depth, int colour_type, png_text* chunks,
                  int chunk_count) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, state, WriteBytes, Flush);
    png_set_compression_level(png, kCompressionLevel);
    png_set_IHDR(png, info, width, height, bit_depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (chunk_count > 0)
        png_set_text(png, info, chunks, chunk_count);
    png_write_info(png, info);
    return true;
}

bool PutRow(png_structp png, const png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_write_row(png, const_cast<png_bytep>(row));
    return true;
}

bool EndPicture(png_structp png) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PngWriter::PngWriter(OutputFile& file, int width, int height, int bit_depth, int colour_type,
                     const std::vector<std::pair<std::string, std::string>>& texts)
    : state_(std::make_unique<State>()) {
    state_->file = &file;
    state_->pending.reserve(kFlushBytes + kFlushBytes / 4);
    structs_.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state_.get(), OnError, OnWarning);
    if (structs_.png != nullptr)
        structs_.info = png_create_info_struct(structs_.png);
    if (structs_.info == nullptr)
        throw Error(messages::kOutOfMemory);
    std::vector<png_text> chunks(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<png_charp>(texts[i].first.c_str());
        chunks[i].text = const_cast<png_charp>(texts[i].second.c_str());
    }
    if (!StartPicture(structs_.png, structs_.info, state_.get(), static_cast<png_uint_32>(width),
                      static_cast<png_uint_32>(height), bit_depth, colour_type, chunks.data(),
                      static_cast<int>(chunks.size()))) {
        Fail();
    }
}

PngWriter::~PngWriter() = default;

void PngWriter::WriteRow(const png_byte* row) {
    if (state_->failed || !PutRow(structs_.png, row))
        Fail();
}

void PngWriter::Finish() {
    if (state_->failed || !EndPicture(structs_.png) || !HandOver(*state_))
        Fail();
}

void PngWriter::Fail() {
    state_->failed = true;
    throw Error(state_->failure);
}

}  // namespace heightconv::maps
