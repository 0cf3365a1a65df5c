#include "tests/support/test_pictures.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include "tests/support/scratch.h"

namespace heightconv::testing {
namespace {

constexpr int kBmpFileHeaderBytes = 14;
constexpr int kBmpInfoHeaderBytes = 40;
constexpr int kBmpPixelsPerMetre = 2835;  // 72 dots per inch

void PutLittleEndian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string BmpBytes(const TestPicture& picture) {
    const bool palette = picture.pixels == TestPicture::Pixels::Palette;
    if (!palette && picture.pixels != TestPicture::Pixels::Colour)
        throw std::logic_error("a test bitmap holds colours or palette indices");
    const int bits = palette ? 8 : 24;
    const std::uint32_t stride = (picture.width * bits + 31) / 32 * 4;
    const auto colours = static_cast<std::uint32_t>(palette ? picture.palette.size() : 0);
    const std::uint32_t pixels_at = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + 4 * colours;
    const std::uint32_t image_bytes = stride * picture.height;
    std::string bytes = "BM";
    PutLittleEndian(bytes, pixels_at + image_bytes, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, pixels_at, 4);
    PutLittleEndian(bytes, kBmpInfoHeaderBytes, 4);
    PutLittleEndian(bytes, picture.width, 4);
    PutLittleEndian(bytes, picture.height, 4);  // positive: the bottom row first
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, bits, 2);
    PutLittleEndian(bytes, 0, 4);  // BI_RGB
    PutLittleEndian(bytes, image_bytes, 4);
    PutLittleEndian(bytes, kBmpPixelsPerMetre, 4);
    PutLittleEndian(bytes, kBmpPixelsPerMetre, 4);
    PutLittleEndian(bytes, colours, 4);
    PutLittleEndian(bytes, colours, 4);
    for (std::uint32_t i = 0; i < colours; ++i)
        PutLittleEndian(bytes, picture.palette[i] & 0xFFFFFF, 4);  // blue, green, red, 0
    for (int y = picture.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t value = picture.At(x, y);
            if (palette)
                row.push_back(static_cast<char>(value));
            else
                PutLittleEndian(row, value & 0xFFFFFF, 3);
        }
        row.resize(stride, '\0');
        bytes += row;
    }
    return bytes;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// Row y of the picture as libpng takes it.
std::vector<png_byte> PngRow(const TestPicture& picture, int y) {
    std::vector<png_byte> row;
    const auto put16 = [&row](std::uint32_t value) {
        row.push_back(static_cast<png_byte>(value >> 8));
        row.push_back(static_cast<png_byte>(value));
    };
    for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t value = picture.At(x, y);
        switch (picture.pixels) {
            case TestPicture::Pixels::Colour:
                row.insert(
                    row.end(),
                    {static_cast<png_byte>(RedOf(value)), static_cast<png_byte>(GreenOf(value)),
                     static_cast<png_byte>(BlueOf(value)), static_cast<png_byte>(AlphaOf(value))});
                break;
            case TestPicture::Pixels::Palette:
            case TestPicture::Pixels::Grey:
                row.push_back(static_cast<png_byte>(value));
                break;
            case TestPicture::Pixels::Grey16:
                put16(value);
                break;
            case TestPicture::Pixels::Colour16:
                for (const int channel : {RedOf(value), GreenOf(value), BlueOf(value)})
                    put16(static_cast<std::uint32_t>(channel) * 257);
                break;
        }
    }
    return row;
}

bool EncodePng(png_structp png, png_infop info, const TestPicture& picture) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    switch (picture.pixels) {
        case TestPicture::Pixels::Colour:
            break;
        case TestPicture::Pixels::Palette:
            colour_type = PNG_COLOR_TYPE_PALETTE;
            break;
        case TestPicture::Pixels::Grey:
            colour_type = PNG_COLOR_TYPE_GRAY;
            break;
        case TestPicture::Pixels::Grey16:
            colour_type = PNG_COLOR_TYPE_GRAY;
            depth = 16;
            break;
        case TestPicture::Pixels::Colour16:
            colour_type = PNG_COLOR_TYPE_RGB;
            depth = 16;
            break;
    }
    png_set_IHDR(png, info, picture.width, picture.height, depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Colour c : picture.palette) {
        palette.push_back({static_cast<png_byte>(RedOf(c)), static_cast<png_byte>(GreenOf(c)),
                           static_cast<png_byte>(BlueOf(c))});
    }
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        std::vector<png_byte> row = PngRow(picture, y);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

std::string PngBytes(const TestPicture& picture) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
    const bool written = EncodePng(png, info, picture);
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("libpng could not write a test picture");
    return bytes;
}

TestPicture Filled(int width, int height, TestPicture::Pixels pixels,
                   const std::function<std::uint32_t(int, int)>& value) {
    TestPicture picture{width, height, pixels, {}, {}};
    picture.values.reserve(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.values.push_back(value(x, y));
    }
    return picture;
}

// Reads the whole PNG with the FILE open; false with `failure` set when libpng refuses it.
bool DecodePng(png_structp png, png_infop info, std::FILE* file, ReadPicture& read) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        read.failure = "libpng could not read it";
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    read.width = static_cast<int>(png_get_image_width(png, info));
    read.height = static_cast<int>(png_get_image_height(png, info));
    const int depth = png_get_bit_depth(png, info);
    const int colour_type = png_get_color_type(png, info);
    const char* kind = colour_type == PNG_COLOR_TYPE_GRAY         ? "grey"
                       : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? "grey and alpha"
                       : colour_type == PNG_COLOR_TYPE_RGB        ? "RGB"
                       : colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? "RGBA"
                                                                  : "palette";
    read.format = std::string(kind) + " " + std::to_string(depth);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) != 0) {
        for (int i = 0; i < entries; ++i)
            read.palette.push_back(ColourOf(palette[i].red, palette[i].green, palette[i].blue));
    }
    png_textp texts = nullptr;
    const int text_count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < text_count; ++i)
        read.text[texts[i].key] = std::string(texts[i].text, texts[i].text_length);
    if (depth != 8 && !(depth == 16 && colour_type == PNG_COLOR_TYPE_GRAY)) {
        read.failure = "not a PNG of 8 bits a channel or 16-bit grey: " + read.format;
        return false;
    }
    const int channels = png_get_channels(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < read.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < read.width; ++x) {
            const png_byte* p = row.data() + std::size_t(x) * channels * (depth / 8);
            if (depth == 16)
                read.values.push_back(static_cast<std::uint32_t>(p[0] << 8 | p[1]));
            else if (channels >= 3)
                read.values.push_back(ColourOf(p[0], p[1], p[2], channels == 4 ? p[3] : 255));
            else
                read.values.push_back(p[0]);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

Colour MixedColour(int x, int y) {
    return ColourOf((x * 3 + y) & 0xFF, (y * 5 + x) & 0xFF, ((x ^ y) * 7) & 0xFF);
}

TestPicture TestPicture::Part(int x, int y, int part_width, int part_height) const {
    const int left = std::clamp(x, 0, width);
    const int top = std::clamp(y, 0, height);
    const int right = std::clamp(x + part_width, left, width);
    const int bottom = std::clamp(y + part_height, top, height);
    TestPicture part = Filled(right - left, bottom - top, pixels,
                              [&](int px, int py) { return At(left + px, top + py); });
    part.palette = palette;
    return part;
}

TestPicture RgbPicture(int width, int height, const std::function<Colour(int x, int y)>& colour) {
    return Filled(width, height, TestPicture::Pixels::Colour, colour);
}

TestPicture PalettePicture(int width, int height, const std::vector<Colour>& palette,
                           const std::function<int(int x, int y)>& index) {
    TestPicture picture = Filled(width, height, TestPicture::Pixels::Palette,
                                 [&](int x, int y) { return std::uint32_t(index(x, y)); });
    picture.palette = palette;
    return picture;
}

TestPicture GreyPicture(int width, int height,
                        const std::function<std::uint8_t(int x, int y)>& level) {
    return Filled(width, height, TestPicture::Pixels::Grey, level);
}

TestPicture Grey16Picture(int width, int height,
                          const std::function<std::uint16_t(int x, int y)>& sample) {
    return Filled(width, height, TestPicture::Pixels::Grey16, sample);
}

TestPicture SixteenBitColour(const TestPicture& picture) {
    TestPicture deep = picture;
    deep.pixels = TestPicture::Pixels::Colour16;
    return deep;
}

std::string PictureBytes(const TestPicture& picture, const char* format) {
    if (std::string(format) == "BMP")
        return BmpBytes(picture);
    if (std::string(format) == "PNG")
        return PngBytes(picture);
    throw std::logic_error(std::string("no writer for test pictures in ") + format);
}

ReadPicture ReadBackPng(const std::string& path) {
    ReadPicture read;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        read.failure = "cannot open " + path;
        return read;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    DecodePng(png, info, file, read);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}

ReadPicture ReadBackBitmap(const std::string& path) {
    ReadPicture read;
    const std::string bytes = ReadWholeFile(path);
    if (bytes.size() < kBmpFileHeaderBytes + kBmpInfoHeaderBytes || bytes.substr(0, 2) != "BM") {
        read.failure = "not a bitmap file";
        return read;
    }
    const std::uint32_t pixels_at = LittleEndianAt(bytes, 10, 4);
    const std::uint32_t header_bytes = LittleEndianAt(bytes, 14, 4);
    read.width = static_cast<std::int32_t>(LittleEndianAt(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndianAt(bytes, 22, 4));
    read.height = height < 0 ? -height : height;
    const std::uint32_t bits = LittleEndianAt(bytes, 28, 2);
    read.format = "bitmap " + std::to_string(bits);
    if (bits != 8 || LittleEndianAt(bytes, 30, 4) != 0 || header_bytes < kBmpInfoHeaderBytes) {
        read.failure = "not an uncompressed bitmap of 8 bits a pixel";
        return read;
    }
    const std::uint32_t used = LittleEndianAt(bytes, 46, 4);
    const std::uint32_t colours = used == 0 ? 256 : used;
    const std::size_t table_at = kBmpFileHeaderBytes + header_bytes;
    const std::size_t stride = (std::size_t(read.width) * 8 + 31) / 32 * 4;
    if (table_at + 4 * colours > pixels_at || pixels_at + stride * read.height > bytes.size()) {
        read.failure = "cut short";
        return read;
    }
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint32_t entry = LittleEndianAt(bytes, table_at + 4 * i, 3);
        read.palette.push_back(ColourOf(RedOf(entry), GreenOf(entry), BlueOf(entry)));
    }
    for (int y = 0; y < read.height; ++y) {
        const int stored = height < 0 ? y : read.height - 1 - y;
        for (int x = 0; x < read.width; ++x)
            read.values.push_back(
                static_cast<unsigned char>(bytes[pixels_at + stored * stride + x]));
    }
    return read;
}

}  // namespace heightconv::testing
