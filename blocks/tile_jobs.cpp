#include "blocks/tile_jobs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "blocks/job_failure.h"
#include "core/block_records.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"

namespace heightconv::cli {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

// The state the workers share.
class TileRun {
  public:
    TileRun(MapReader& map, const TileJobSettings& settings)
        : map_(map),
          settings_(settings),
          rows_(map.Direction() == BandDirection::Rows),
          bandCount_(rows_ ? settings.grid.rows : settings.grid.columns),
          blocksPerBand_(rows_ ? settings.grid.columns : settings.grid.rows) {}

    void Work() {
        try {
            auto band = map_.NewBand();
            // Each worker's one file buffer: the header stays, every record is rewritten.
            ConversionFileBuffer file(settings_.header);
            std::string made_folder;
            std::unique_ptr<BlockFileBuffer> read_back;
            while (const std::optional<int> index = NextBand(*band))
                ConvertBand(*index, *band, file, made_folder, read_back);
        } catch (...) {
            // Only failures before any block (a band that cannot be made) end up here.
            Fail(DescribeJobFailure(std::current_exception()));
        }
        std::lock_guard lock(mutex_);
        ++workersDone_;
        changed_.notify_all();
    }

    // Waits for `jobs` workers, reporting progress meanwhile.
    void Wait(int jobs, const TileProgress& progress, TileJobCounts& counts) {
        const auto start = Clock::now();
        std::unique_lock lock(mutex_);
        while (workersDone_ < jobs) {
            changed_.wait_for(lock, kProgressInterval);
            if (progress) {
                counts.blocksDone = blocksDone_;
                counts.blocksSkipped = blocksSkipped_;
                counts.seconds = std::chrono::duration<double>(Clock::now() - start).count();
                lock.unlock();
                progress(counts);
                lock.lock();
            }
        }
        counts.blocksDone = blocksDone_;
        counts.blocksSkipped = blocksSkipped_;
        counts.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }

    const std::string& Failure() const { return failure_; }

  private:
    std::pair<int, int> BlockOf(int band, int along) const {
        return rows_ ? std::pair{along, band} : std::pair{band, along};
    }

    bool BandHasShardBlock(int band) const {
        for (int along = 0; along < blocksPerBand_; ++along) {
            const auto [bx, by] = BlockOf(band, along);
            if (settings_.shard.Holds(settings_.grid.BlockIndex(bx, by)))
                return true;
        }
        return false;
    }

    // The next band with work in it, read into `band`; nothing once all are taken or a
    // worker has failed.
    std::optional<int> NextBand(MapBand& band) {
        if (map_.ReadsInOrder()) {
            // The file is decoded from its start: bands are read in turn, each by one worker.
            std::lock_guard lock(readMutex_);
            while (!stopped_) {
                const int index = nextBand_++;
                if (index >= bandCount_)
                    return std::nullopt;
                ReadBandOrFail(index, band);
                if (!stopped_ && BandHasShardBlock(index))
                    return index;
            }
            return std::nullopt;
        }
        while (!stopped_) {
            const int index = nextBand_++;
            if (index >= bandCount_)
                return std::nullopt;
            if (!BandHasShardBlock(index))
                continue;
            ReadBandOrFail(index, band);
            if (!stopped_)
                return index;
        }
        return std::nullopt;
    }

    void ReadBandOrFail(int index, MapBand& band) {
        try {
            map_.ReadBand(index, band);
        } catch (...) {
            const auto [bx, by] = BlockOf(index, 0);
            Fail(messages::BlockName(bx, by) + ": " + settings_.inputName + ": " +
                 DescribeJobFailure(std::current_exception()));
        }
    }

    void ConvertBand(int band_index, MapBand& band, ConversionFileBuffer& file,
                     std::string& made_folder, std::unique_ptr<BlockFileBuffer>& read_back) {
        for (int along = 0; along < blocksPerBand_ && !stopped_; ++along) {
            const auto [bx, by] = BlockOf(band_index, along);
            if (!settings_.shard.Holds(settings_.grid.BlockIndex(bx, by)))
                continue;
            const std::string path = settings_.folder + "/" + settings_.names->Name(bx, by);
            const bool skipped = settings_.skipExisting && Exists(path);
            try {
                if (skipped) {
                    if (settings_.blockBytes) {
                        if (!read_back)
                            read_back = std::make_unique<BlockFileBuffer>();
                        settings_.blockBytes(bx, by, read_back->Read(path));
                    }
                    ++blocksSkipped_;
                    continue;
                }
                if (settings_.names->MakesFolders())
                    MakeFolderOf(path, made_folder);
                ConvertBlock(path, bx, by, band, file);
                if (settings_.blockBytes)
                    settings_.blockBytes(bx, by, file.Bytes());
            } catch (...) {
                Fail(messages::BlockName(bx, by) + ": " + path + ": " +
                     DescribeJobFailure(std::current_exception()));
                return;
            }
            ++blocksDone_;
        }
    }

    // Exactly what convert does with one block, in one pass from the band to the file's bytes,
    // then the file renamed into place.
    void ConvertBlock(const std::string& path, int bx, int by, MapBand& band,
                      ConversionFileBuffer& file) const {
        if (map_.HoldsSamples())
            file.ConvertSamples(band.SampleBlock(bx, by), settings_.rawBase);
        else
            file.ConvertLevels(band.LevelBlock(bx, by), settings_.modifier);
        file.WriteFile(path);
    }

    // Any file at all counts: a run makes each file whole before it has its name.
    static bool Exists(const std::string& path) { return PathExists(path); }

    // Folders of the name pattern, made as the first block of each needs them; `made_folder`
    // keeps the worker's last, which the next block often shares.
    static void MakeFolderOf(const std::string& path, std::string& made_folder) {
        const std::string folder = PathText(PathOf(path).parent_path());
        if (folder == made_folder)
            return;
        std::error_code error;
        std::filesystem::create_directories(PathOf(folder), error);
        if (error)
            throw Error(FileErrorMessage(error, false, path));
        made_folder = folder;
    }

    void Fail(const std::string& message) {
        std::lock_guard lock(mutex_);
        if (failure_.empty())
            failure_ = message;
        stopped_ = true;
        changed_.notify_all();
    }

    MapReader& map_;
    const TileJobSettings& settings_;
    const bool rows_;
    const int bandCount_;
    const int blocksPerBand_;
    std::atomic<int> nextBand_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<std::int64_t> blocksDone_{0};
    std::atomic<std::int64_t> blocksSkipped_{0};
    std::mutex readMutex_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    int workersDone_ = 0;
    std::string failure_;
};

}  // namespace

std::int64_t ShardBlockCount(const TileGrid& grid, const Shard& shard) {
    const std::int64_t total = grid.BlockCount();
    return total / shard.count + (shard.index < total % shard.count ? 1 : 0);
}

TileJobCounts RunTileJobs(MapReader& map, const TileJobSettings& settings,
                          const TileProgress& progress) {
    TileRun run(map, settings);
    TileJobCounts counts;
    counts.blocksTotal = ShardBlockCount(settings.grid, settings.shard);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(settings.jobs));
    try {
        for (int j = 0; j < settings.jobs; ++j)
            workers.emplace_back([&run] { run.Work(); });
    } catch (const std::exception&) {
        // Fewer threads than asked for still do every block.
        if (workers.empty())
            throw;
    }
    run.Wait(static_cast<int>(workers.size()), progress, counts);
    for (auto& worker : workers)
        worker.join();
    if (progress)
        progress(counts);
    if (!run.Failure().empty())
        throw Error(run.Failure());
    return counts;
}

}  // namespace heightconv::cli
