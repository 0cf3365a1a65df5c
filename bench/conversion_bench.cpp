#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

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
    const auto store = MixedStore();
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
