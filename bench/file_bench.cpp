/*
 * Times the conversion file writer, the listing writer and the raw file reader against baselines
 * that make only the bare system calls. Inputs are built before each timed loop, so a baseline
 * measures the file system alone, and the distance to it is what the real function adds. The files
 * lie in one temporary folder, made on first use and removed at normal exit. Writers and their
 * baselines reuse one path per kind of file, so after the first iteration they meet a file that
 * already exists.
 */
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_listing.h"
#include "core/height_store.h"
#include "core/raw_height_file.h"
#include "mixed_store.h"

namespace heightconv {
namespace {

namespace fs = std::filesystem;

// One folder for every file of the run, so that each benchmark and its baseline hit the same
// file system. Not TempDir of tests/support: the benchmark build leaves the tests and their
// support library out, and a benchmark must not depend on test code.
class BenchFolder {
  public:
    BenchFolder() {
        // mkdtemp needs the six X at the end and replaces them in place, hence a modifiable string
        // of our own rather than the path's.
        std::string name = (fs::temp_directory_path() / "heightconv-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // Set only once the folder exists; if the constructor throws, the destructor does not run
        // and nothing is removed.
        path_ = name;
    }
    ~BenchFolder() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

const BenchFolder& Folder() {
    // Made by the first call and destroyed at normal exit, so a run whose filter selects no file
    // benchmark creates no folder.
    static const BenchFolder folder;
    return folder;
}

// The least any writer can do: create or empty the file, one write() of ready bytes, close.
void WriteInOneCall(const std::string& path, std::span<const std::byte> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    // Catches a failed write (-1) as well as a partial one. There is no loop to write the rest,
    // since the baseline stands for a single call; the descriptor is already closed when this
    // throws.
    if (written != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("short write");
}

void SetBytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void BM_WriteConversionFile(benchmark::State& state) {
    const auto store = MixedStore();
    const std::string path = Folder() / "conversion";
    for (auto _ : state)
        WriteConversionFile(*store, path);
    SetBytes(state, kConversionFileSize);
}
BENCHMARK(BM_WriteConversionFile)->Unit(benchmark::kMicrosecond);

void BM_WriteConversionFileBaseline(benchmark::State& state) {
    // Built once, before the loop, so that the baseline leaves out the cost of making the bytes.
    const auto bytes = ConversionFileBytes(*MixedStore());
    const std::string path = Folder() / "conversion";
    for (auto _ : state)
        WriteInOneCall(path, bytes);
    SetBytes(state, bytes.size());
}
BENCHMARK(BM_WriteConversionFileBaseline)->Unit(benchmark::kMicrosecond);

void BM_WriteHeightListing(benchmark::State& state) {
    const auto store = MixedStore();
    const std::string path = Folder() / "listing";
    for (auto _ : state)
        WriteHeightListing(*store, path);
    // Builds the text once more after the timed loop, only to learn how many bytes each iteration
    // wrote.
    SetBytes(state, HeightListingText(store->Heightmap).size());
}
BENCHMARK(BM_WriteHeightListing)->Unit(benchmark::kMicrosecond);

void BM_WriteHeightListingBaseline(benchmark::State& state) {
    const std::string text = HeightListingText(MixedStore()->Heightmap);
    const std::string path = Folder() / "listing";
    for (auto _ : state)
        WriteInOneCall(path, std::as_bytes(std::span(text)));
    SetBytes(state, text.size());
}
BENCHMARK(BM_WriteHeightListingBaseline)->Unit(benchmark::kMicrosecond);

const std::string& RawFile() {
    // The initialiser runs on the first call only, so the reader and its baseline read the same
    // file, whichever runs first.
    static const std::string path = [] {
        const std::string p = Folder() / "raw";
        std::vector<std::byte> bytes(kRawHeightFileSize);
        // The cast keeps the low byte, so the contents vary: i = 2 gives 262, stored as 6.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::byte>(i * 131);
        WriteInOneCall(p, bytes);
        return p;
    }();
    return path;
}

void BM_ReadRawHeightFile(benchmark::State& state) {
    const auto samples = std::make_unique<SampleGrid>();
    // Fetched before the loop, so that creating the file is not timed.
    const std::string& path = RawFile();
    for (auto _ : state) {
        ReadRawHeightFile(*samples, path);
        benchmark::DoNotOptimize(samples->data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, kRawHeightFileSize);
}
BENCHMARK(BM_ReadRawHeightFile)->Unit(benchmark::kMicrosecond);

// The least any reader can do: open, one read() of the whole file, close.
void BM_ReadRawHeightFileBaseline(benchmark::State& state) {
    // Allocated once and reused, like the sample grid of the benchmark above, so neither side's
    // time includes an allocation.
    std::vector<std::byte> buffer(kRawHeightFileSize);
    const std::string& path = RawFile();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
        benchmark::ClobberMemory();
    }
    SetBytes(state, kRawHeightFileSize);
}
BENCHMARK(BM_ReadRawHeightFileBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heightconv
