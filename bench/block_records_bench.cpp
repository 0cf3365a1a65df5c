#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/block_records.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_store.h"

// One block from a band of a 16,384-wide map to the bytes of its file: the batch kernel in
// either band direction, beside the window's three passes through the height store.
namespace heightconv {
namespace {

constexpr int kBandBlocks = 64;
constexpr int kLineLength = kBandBlocks * kBlockSize;
constexpr int kTransposeTile = 16;

// 256 lines of smooth but varied samples.
std::vector<std::uint16_t> Band() {
    std::vector<std::uint16_t> band(static_cast<std::size_t>(kBlockSize) * kLineLength);
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<std::uint16_t>(i * 40503u >> 7);
    return band;
}

BandBlock<std::uint16_t> BlockOf(const std::vector<std::uint16_t>& band, int b, CellOrder order) {
    return {band.data() + (b % kBandBlocks) * kBlockSize, kLineLength, kBlockSize, kBlockSize,
            order};
}

void BM_BlockRecords(benchmark::State& state) {
    const auto band = Band();
    const CellOrder order = state.range(0) != 0 ? CellOrder::Columns : CellOrder::Rows;
    ConversionFileBuffer file(BuildHeader("22", "23"));
    int b = 0;
    for (auto _ : state) {
        file.ConvertSamples(BlockOf(band, b++, order), -8192);
        benchmark::DoNotOptimize(file.Bytes().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kConversionFileSize));
}
BENCHMARK(BM_BlockRecords)->Arg(0)->Arg(1)->ArgName("columns")->Unit(benchmark::kMicrosecond);

void BM_BlockRecordsOfLevels(benchmark::State& state) {
    std::vector<std::uint8_t> band(static_cast<std::size_t>(kBlockSize) * kLineLength);
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<std::uint8_t>(i * 7 + i / kLineLength * 13);
    ConversionFileBuffer file(BuildHeader("22", "23"));
    int b = 0;
    for (auto _ : state) {
        file.ConvertLevels({band.data() + (b++ % kBandBlocks) * kBlockSize, kLineLength, kBlockSize,
                            kBlockSize, CellOrder::Rows},
                           18);
        benchmark::DoNotOptimize(file.Bytes().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kConversionFileSize));
}
BENCHMARK(BM_BlockRecordsOfLevels)->Unit(benchmark::kMicrosecond);

// What the kernel replaces in tiles: the band's rows into the store's [x][y] grid, the raw rule
// into the planes, the planes into the file's bytes.
void BM_BlockThroughHeightStore(benchmark::State& state) {
    const auto band = Band();
    auto store = std::make_unique<HeightStore>();
    store->HeaderWords = BuildHeader("22", "23");
    int b = 0;
    for (auto _ : state) {
        const std::uint16_t* first = band.data() + (b++ % kBandBlocks) * kBlockSize;
        // A tile at a time, as tiles did, so that both sides stay in the cache.
        for (int y0 = 0; y0 < kBlockSize; y0 += kTransposeTile)
            for (int x0 = 0; x0 < kBlockSize; x0 += kTransposeTile)
                for (int y = y0; y < y0 + kTransposeTile; ++y)
                    for (int x = x0; x < x0 + kTransposeTile; ++x)
                        store->RawSamples[x][y] = first[y * kLineLength + x];
        ConvertRawSamples(*store, -8192);
        benchmark::DoNotOptimize(ConversionFileBytes(*store));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kConversionFileSize));
}
BENCHMARK(BM_BlockThroughHeightStore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heightconv
