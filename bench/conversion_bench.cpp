/*
 * Times the in-memory steps of a conversion: the two rules that fill the height planes, the
 * building of a conversion file's bytes and of the listing's text. A plain loop and a
 * std::to_chars loop do comparable work as yardsticks. Each benchmark fills its own store through
 * MixedStore before its timed loop, so that setup stays out of the figures and no benchmark
 * depends on another having run. No file is touched here.
 */
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_listing.h"
#include "core/height_store.h"
#include "mixed_store.h"

namespace heightconv {
namespace {

void BM_ConvertHeightmap(benchmark::State& state) {
    const auto store = MixedStore();
    for (auto _ : state) {
        ConvertHeightmap(*store, 18);
        // Handing out the planes' address and then clobbering memory makes the compiler assume
        // that the heights are read, so it cannot drop the stores as dead.
        benchmark::DoNotOptimize(store->UpperHeights.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertHeightmap)->Unit(benchmark::kMicrosecond);

void BM_ConvertRawSamples(benchmark::State& state) {
    const auto store = MixedStore();
    for (auto _ : state) {
        ConvertRawSamples(*store, -8192);
        benchmark::DoNotOptimize(store->UpperHeights.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertRawSamples)->Unit(benchmark::kMicrosecond);

// What the tiling in ConvertHeightmap is measured against: the plain loop in the levels'
// [x][y] order, whose every store lands in another row of the planes.
void BM_ConvertHeightmapPlainLoop(benchmark::State& state) {
    const auto store = MixedStore();
    const auto m = static_cast<std::uint16_t>(18);
    for (auto _ : state) {
        for (int x = 0; x < kBlockSize; ++x) {
            for (int y = 0; y < kBlockSize; ++y) {
                // In 16 bits, adding 0xFF00 subtracts 256: level 100 becomes 65380, the same bits
                // as -156. Times 18 that is -2808 for the upper height, and 32 less, -2840, for
                // the lower.
                const auto level = static_cast<std::uint16_t>(store->Heightmap[x][y] + 0xFF00u);
                // Both factors are promoted to int, where even 65535 * 18 fits; the cast then
                // keeps the low 16 bits.
                const auto upper = static_cast<std::uint16_t>(level * m);
                store->UpperHeights[CellIndex(x, y)] = static_cast<std::int16_t>(upper);
                store->LowerHeights[CellIndex(x, y)] =
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(upper - 32u));
            }
        }
        benchmark::DoNotOptimize(store->UpperHeights.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertHeightmapPlainLoop)->Unit(benchmark::kMicrosecond);

// The in-memory halves of the two writers, to tell building from writing.
void BM_ConversionFileBytes(benchmark::State& state) {
    const auto store = MixedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversionFileBytes(*store));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kConversionFileSize));
}
BENCHMARK(BM_ConversionFileBytes)->Unit(benchmark::kMicrosecond);

void BM_HeightListingText(benchmark::State& state) {
    const auto store = MixedStore();
    // The text's length varies with the number of digits in each level, so it is measured once on
    // the same levels, outside the timed loop.
    const auto size = static_cast<std::int64_t>(HeightListingText(store->Heightmap).size());
    for (auto _ : state)
        benchmark::DoNotOptimize(HeightListingText(store->Heightmap));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_HeightListingText)->Unit(benchmark::kMicrosecond);

// What the listing's digit table is measured against: the standard library's std::to_chars.
void BM_HeightListingToChars(benchmark::State& state) {
    const auto store = MixedStore();
    const std::size_t size = HeightListingText(store->Heightmap).size();
    for (auto _ : state) {
        // Made anew in each iteration, so that allocating and filling the string is part of the
        // time, as it is for a function that returns its text.
        std::string text(size, '\0');
        char* out = text.data();
        char* const end = out + size;
        // Copies without looking at `end`: the room suffices only while this loop writes exactly
        // as many characters as HeightListingText does for the same levels.
        const auto put = [&out](std::string_view literal) {
            std::memcpy(out, literal.data(), literal.size());
            out += literal.size();
        };
        for (int x = 0; x < kBlockSize; ++x) {
            for (int y = 0; y < kBlockSize; ++y) {
                put("x=");
                out = std::to_chars(out, end, x).ptr;
                put(" y=");
                out = std::to_chars(out, end, y).ptr;
                put(" height=");
                out = std::to_chars(out, end, int{store->Heightmap[x][y]}).ptr;
                put("\r\n");
            }
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_HeightListingToChars)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heightconv
