#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_listing.h"
#include "core/height_store.h"

namespace heightconv {
namespace {

// Varied sources, so that no branch or table lookup is always the same.
std::unique_ptr<HeightStore> MixedStore() {
    auto store = std::make_unique<HeightStore>();
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            store->Heightmap[x][y] = static_cast<std::uint8_t>(x * 7 + y * 13);
            store->RawSamples[x][y] = static_cast<std::uint16_t>(x * 40503u + y * 257u);
        }
    }
    return store;
}

void BM_ConvertHeightmap(benchmark::State& state) {
    const auto store = MixedStore();
    for (auto _ : state) {
        ConvertHeightmap(*store, 18);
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

// The in-memory halves of the two writers, to tell building from writing.
void BM_ConversionFileBytes(benchmark::State& state) {
    auto store = MixedStore();
    ConvertHeightmap(*store, 18);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversionFileBytes(*store));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kConversionFileSize));
}
BENCHMARK(BM_ConversionFileBytes)->Unit(benchmark::kMicrosecond);

void BM_HeightListingText(benchmark::State& state) {
    const auto store = MixedStore();
    const auto size = static_cast<std::int64_t>(HeightListingText(store->Heightmap).size());
    for (auto _ : state)
        benchmark::DoNotOptimize(HeightListingText(store->Heightmap));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_HeightListingText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heightconv
