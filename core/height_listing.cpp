#include "core/height_listing.h"

#include <array>
#include <cstring>
#include <span>

#include "core/file_io.h"

namespace heightconv {
namespace {

// Every number in the listing is 0..255, so each has its digits ready in a table: the whole
// listing takes less than half the time it takes with std::to_chars (BM_HeightListingText
// beside BM_HeightListingToChars).
struct Decimal {
    char digits[3];
    std::uint8_t length;
};

constexpr std::array<Decimal, 256> MakeDecimals() {
    std::array<Decimal, 256> table{};
    for (int n = 0; n < 256; ++n) {
        Decimal& d = table[n];
        if (n >= 100) {
            d = {{char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)}, 3};
        } else if (n >= 10) {
            d = {{char('0' + n / 10), char('0' + n % 10), 0}, 2};
        } else {
            d = {{char('0' + n), 0, 0}, 1};
        }
    }
    return table;
}

constexpr std::array<Decimal, 256> kDecimals = MakeDecimals();
constexpr std::size_t kLongestListing = 1'516'544;

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* Put(char* out, const Decimal& d) {
    std::memcpy(out, d.digits, 3);  // the bytes past `length` are overwritten next
    return out + d.length;
}

}  // namespace

std::string HeightListingText(const LevelGrid& heightmap) {
    // Room for the longest listing plus the slack that Put(Decimal) writes ahead.
    std::string text(kLongestListing + 2, '\0');
    char* out = text.data();
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            out = Put(out, "x=");
            out = Put(out, kDecimals[x]);
            out = Put(out, " y=");
            out = Put(out, kDecimals[y]);
            out = Put(out, " height=");
            out = Put(out, kDecimals[heightmap[x][y]]);
            out = Put(out, "\r\n");
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

void WriteHeightListing(const HeightStore& store, const std::string& path) {
    WriteHeightListing(store, path, WriteMode::InPlace);
}

void WriteHeightListing(const HeightStore& store, const std::string& path, WriteMode mode) {
    OutputFile file(path, mode);
    const std::string text = HeightListingText(store.Heightmap);
    file.Write(std::as_bytes(std::span(text)), 1);
    file.Close();
}

}  // namespace heightconv
