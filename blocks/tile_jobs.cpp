#include "blocks/tile_jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "blocks/block_messages.h"
#include "blocks/existing_block.h"
#include "blocks/job_failure.h"
#include "core/block_records.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/output_folder.h"

namespace heightconv::blocks {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

// The state the workers share.
class TileRun {
  public:
    // `output` is nullptr when the run writes no files (settings.writesFiles false).
    TileRun(maps::MapReader& map, const TileJobSettings& settings, const OutputFolder* output)
        : map_(map),
          settings_(settings),
          output_(output),
          rows_(map.Order() == CellOrder::Rows),
          bandCount_(rows_ ? settings.grid.rows : settings.grid.columns),
          blocksPerBand_(rows_ ? settings.grid.columns : settings.grid.rows),
          piecesPerBand_(maps::PieceCount(map)),
          workCount_(static_cast<std::int64_t>(bandCount_) * piecesPerBand_) {}

    void Work() {
        try {
            auto band = map_.NewBand();
            // Each worker's one file buffer: the header stays, every record is rewritten.
            ConversionFileBuffer file(settings_.header);
            std::unique_ptr<BlockFileBuffer> read_back;
            maps::CellCounts cells;
            while (const std::optional<Piece> piece = NextPiece(*band))
                ConvertPiece(*piece, *band, file, read_back, cells);
            std::lock_guard lock(mutex_);
            cells_ += cells;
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
        counts.blocksRemade = blocksRemade_;
        counts.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        counts.cells = cells_;
    }

    const std::string& Failure() const { return failure_; }

  private:
    std::pair<int, int> BlockOf(int band, int along) const {
        return rows_ ? std::pair{along, band} : std::pair{band, along};
    }

    // A band's piece: the blocks along it whose cells one read covers.
    struct Piece {
        int band = 0;
        int firstAlong = 0;  // the first block along the band
        int endAlong = 0;    // past the last
        int index = 0;       // counted from 0 along the band
    };

    Piece PieceOf(std::int64_t work) const {
        Piece piece;
        piece.band = static_cast<int>(work / piecesPerBand_);
        piece.index = static_cast<int>(work % piecesPerBand_);
        const int blocks_per_piece = map_.PieceLength() / kBlockSize;
        piece.firstAlong = piece.index * blocks_per_piece;
        piece.endAlong = piece.index + 1 == piecesPerBand_
                             ? blocksPerBand_
                             : std::min(blocksPerBand_, piece.firstAlong + blocks_per_piece);
        return piece;
    }

    bool PieceHasShardBlock(const Piece& piece) const {
        for (int along = piece.firstAlong; along < piece.endAlong; ++along) {
            const auto [bx, by] = BlockOf(piece.band, along);
            if (settings_.shard.Holds(settings_.grid.BlockIndex(bx, by)))
                return true;
        }
        return false;
    }

    // The next piece of a band with work in it, read into `band`; nothing once all are taken
    // or a worker has failed.
    std::optional<Piece> NextPiece(maps::MapBand& band) {
        if (map_.ReadsInOrder()) {
            // The file is decoded from its start: bands are read in turn, each by one worker,
            // each whole (one piece).
            std::lock_guard lock(readMutex_);
            while (!stopped_) {
                const std::int64_t work = nextWork_++;
                if (work >= workCount_)
                    return std::nullopt;
                const Piece piece = PieceOf(work);
                ReadPieceOrFail(piece, band);
                if (!stopped_ && PieceHasShardBlock(piece))
                    return piece;
            }
            return std::nullopt;
        }
        while (!stopped_) {
            const std::int64_t work = nextWork_++;
            if (work >= workCount_)
                return std::nullopt;
            const Piece piece = PieceOf(work);
            if (!PieceHasShardBlock(piece))
                continue;
            ReadPieceOrFail(piece, band);
            if (!stopped_)
                return piece;
        }
        return std::nullopt;
    }

    void ReadPieceOrFail(const Piece& piece, maps::MapBand& band) {
        try {
            maps::ReadPiece(map_, piece.band, piece.index, band);
        } catch (...) {
            const auto [bx, by] = BlockOf(piece.band, piece.firstAlong);
            Fail(messages::BlockName(bx, by) + ": " + settings_.inputName + ": " +
                 DescribeJobFailure(std::current_exception()));
        }
    }

    void ConvertPiece(const Piece& piece, maps::MapBand& band, ConversionFileBuffer& file,
                      std::unique_ptr<BlockFileBuffer>& read_back, maps::CellCounts& cells) {
        for (int along = piece.firstAlong; along < piece.endAlong && !stopped_; ++along) {
            const auto [bx, by] = BlockOf(piece.band, along);
            if (!settings_.shard.Holds(settings_.grid.BlockIndex(bx, by)))
                continue;
            const std::string name = settings_.names->Name(bx, by);
            const std::string path = settings_.folder + "/" + name;
            const ExistingBlock there = output_ != nullptr && settings_.skipExisting
                                            ? LookAtExistingBlock(*output_, name, settings_.header)
                                            : ExistingBlock::None;
            const bool skipped = there == ExistingBlock::Done;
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
                ConvertBlock(name, bx, by, band, file);
                cells += band.BlockCounts(along);
                if (settings_.blockBytes)
                    settings_.blockBytes(bx, by, file.Bytes());
            } catch (...) {
                Fail(messages::BlockName(bx, by) + ": " + path + ": " +
                     DescribeJobFailure(std::current_exception()));
                return;
            }
            ++blocksDone_;
            if (there == ExistingBlock::Other)
                ++blocksRemade_;
        }
    }

    // Exactly what convert does with one block, in one pass from the band to the file's bytes,
    // then the file renamed into place: inside the folder, never through a link.
    void ConvertBlock(const std::string& name, int bx, int by, maps::MapBand& band,
                      ConversionFileBuffer& file) const {
        if (map_.Values() == CellValues::Samples)
            file.ConvertSamples(band.SampleBlock(bx, by), settings_.rawBase);
        else
            file.ConvertLevels(band.LevelBlock(bx, by), settings_.modifier);
        if (output_ != nullptr)
            output_->WriteFile(name, file.Bytes());
    }

    void Fail(const std::string& message) {
        std::lock_guard lock(mutex_);
        if (failure_.empty())
            failure_ = message;
        stopped_ = true;
        changed_.notify_all();
    }

    maps::MapReader& map_;
    const TileJobSettings& settings_;
    const OutputFolder* output_;
    const bool rows_;
    const int bandCount_;
    const int blocksPerBand_;
    const int piecesPerBand_;
    const std::int64_t workCount_;  // pieces of every band
    std::atomic<std::int64_t> nextWork_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<std::int64_t> blocksDone_{0};
    std::atomic<std::int64_t> blocksSkipped_{0};
    std::atomic<std::int64_t> blocksRemade_{0};
    std::mutex readMutex_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    int workersDone_ = 0;
    std::string failure_;
    maps::CellCounts cells_;
};

// The folder the blocks go into; a failure names it.
void OpenFolder(std::optional<OutputFolder>& output, const std::string& folder) {
    try {
        output.emplace(folder);
    } catch (const Error& error) {
        throw Error(folder + ": " + error.what());
    }
}

}  // namespace

std::int64_t ShardBlockCount(const TileGrid& grid, const Shard& shard) {
    const std::int64_t total = grid.BlockCount();
    return total / shard.count + (shard.index < total % shard.count ? 1 : 0);
}

TileJobCounts RunTileJobs(maps::MapReader& map, const TileJobSettings& settings,
                          const TileProgress& progress) {
    std::optional<OutputFolder> output;
    if (settings.writesFiles)
        OpenFolder(output, settings.folder);
    TileRun run(map, settings, output ? &*output : nullptr);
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

}  // namespace heightconv::blocks
