#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/height_store.h"
#include "core/map_cells.h"

namespace heightconv {

// Words 1 to 8 of every header; only word 0 depends on the byte fields.
inline constexpr std::array<std::uint16_t, kHeaderWordCount - 1> kFixedHeaderWords{128, 16, 0, 0,
                                                                                   0,   1,  0, 1};

// The header of the conversion file from the texts of the "First byte" and "Second byte"
// fields. The second byte is read first, so its text is the one named when both are bad.
HeaderBlock BuildHeader(std::string_view first_byte_text, std::string_view second_byte_text);

// The way back: the first and second byte that make a header's word 0.
struct HeaderBytes {
    int first = 0;
    int second = 0;
};
HeaderBytes SplitHeaderWord(std::uint16_t word0);

// Whether header words 1..8 are those every conversion writes.
bool HasUsualHeaderTail(const HeaderBlock& header);

// The picture rule's upper height of a level: (level - 256) * modifier, 16-bit wrap.
std::int16_t PictureRuleHeight(std::uint8_t level, std::int32_t height_modifier);

// Both output planes from the sampled picture levels by the picture rule.
void ConvertHeightmap(HeightStore& store, std::int32_t height_modifier);

// The picture rule's factor is a level less this, in 16 bits.
inline constexpr unsigned kPictureLevelCount = kLargestLevel + 1;
inline constexpr unsigned kPictureLevelBias = 0x10000 - kPictureLevelCount;  // -256 in 16 bits

// The raw rule's heights are base + kRawHeightStep * q with q in 0..kLargestRawQuotient, where
// q is the sample divided by 2^kRawSampleShift (64), rounded to nearest, ties to even.
inline constexpr int kRawHeightStep = 8;
inline constexpr int kLargestRawQuotient = 1024;
inline constexpr unsigned kRawSampleShift = 6;
// How far above the base the raw rule's heights reach.
inline constexpr int kLargestRawSpan = kRawHeightStep * kLargestRawQuotient;
inline constexpr unsigned kRawSampleDivisor = 1u << kRawSampleShift;
// Rounds half to even without leaving 16 bits: the remainder of sample / 64 rounds up past 32,
// and at exactly 32 only when the quotient is odd.
inline constexpr unsigned kRawRemainderMask = kRawSampleDivisor - 1;
inline constexpr unsigned kRawHalfDivisorLess1 = kRawSampleDivisor / 2 - 1;  // 31
constexpr std::uint16_t RawQuotientOfSample(std::uint16_t sample) {
    const unsigned quotient = sample >> kRawSampleShift;
    const unsigned round_up =
        ((sample & kRawRemainderMask) + kRawHalfDivisorLess1 + (quotient & 1u)) >> kRawSampleShift;
    return static_cast<std::uint16_t>(quotient + round_up);
}
// Every lower height is its upper height less this, under both rules.
inline constexpr int kLowerHeightOffset = 32;
std::int16_t LowerHeightOf(std::int16_t upper_height);

// Both output planes from the raw samples: base + 8 * round-half-even(sample / 64).
// Sample [r][p] lands in cell p * 256 + r: the raw file lists the block column by column.
void ConvertRawSamples(HeightStore& store, std::int32_t raw_base);

// The way back: a raw sample that the raw rule rounds to quotient q (0..kLargestRawQuotient),
// q * 64 where that fits in 16 bits.
std::uint16_t RawSampleForQuotient(int quotient);

// The quotient q of base + 8q (16-bit wrap) that gives `height`, when there is one in
// 0..kLargestRawQuotient.
std::optional<int> RawQuotientOf(std::int16_t height, std::int32_t raw_base);

}  // namespace heightconv
