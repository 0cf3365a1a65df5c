#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/grey_bitmap.h"
#include "core/height_store.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"

namespace heightconv {
namespace {

namespace fs = std::filesystem;

// The largest height picture we promise to open.
constexpr int kLargestSide = 16384;

// Written once, in the first benchmark's setup, and removed at exit.
class LargestPicture {
  public:
    LargestPicture() {
        std::string name = (fs::temp_directory_path() / "heightconv-bench-XXXXXX.bmp").string();
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0)
            std::abort();
        ::close(fd);
        path_ = name;
        WriteGreyBitmap(path_, kLargestSide);
    }
    ~LargestPicture() { fs::remove(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Opening and sampling the largest 8-bit grey picture; the goal is under a second.
void BM_OpenAndSampleLargestPicture(benchmark::State& state) {
    static const LargestPicture picture;
    const QString path = QString::fromStdString(picture.path());
    const auto levels = std::make_unique<LevelGrid>();
    for (auto _ : state) {
        SampleHeightmap(LoadPicture(path), *levels);
        benchmark::DoNotOptimize(levels->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kLargestSide} * kLargestSide);
}
BENCHMARK(BM_OpenAndSampleLargestPicture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace heightconv
