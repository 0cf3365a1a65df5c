#include "blocks/tile_jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "blocks/existing_block.h"
#include "blocks/job_failure.h"
#include "blocks/progress_ticker.h"
#include "blocks/worker_pool.h"
#include "core/block_records.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/output_folder.h"

namespace heightconv::blocks {
namespace {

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
          workCount_(static_cast<std::int64_t>(bandCount_) * piecesPerBand_),
          // A slot for each worker the pool may start.
          cells_(static_cast<std::size_t>(std::max(settings.jobs, 1))) {}

    // The pool's jobs: the pieces of every band.
    std::int64_t WorkCount() const { return workCount_; }

    void Work(WorkerPool::Jobs& jobs) {
        auto band = map_.NewBand();
        // Each worker's one file buffer: the header stays, every record is rewritten.
        ConversionFileBuffer file(settings_.header);
        std::unique_ptr<BlockFileBuffer> read_back;
        maps::CellCounts& cells = cells_[static_cast<std::size_t>(jobs.WorkerIndex())];
        while (const std::optional<Piece> piece = NextPiece(jobs, *band))
            ConvertPiece(*piece, jobs, *band, file, read_back, cells);
    }

    // The counts the progress line shows.
    void CountBlocks(TileJobCounts& counts) const {
        counts.blocksDone = blocksDone_;
        counts.blocksSkipped = blocksSkipped_;
    }

    // Once every worker is done.
    void CountAll(TileJobCounts& counts) const {
        CountBlocks(counts);
        counts.blocksRemade = blocksRemade_;
        counts.cells = {};
        for (const maps::CellCounts& cells : cells_)
            counts.cells += cells;
    }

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
    std::optional<Piece> NextPiece(WorkerPool::Jobs& jobs, maps::MapBand& band) {
        if (map_.ReadsInOrder()) {
            // The file is decoded from its start: pieces are taken and read in turn, each by one
            // worker, each band whole (one piece).
            for (;;) {
                std::lock_guard lock(readMutex_);
                const std::optional<std::int64_t> work = jobs.Next();
                if (!work)
                    return std::nullopt;
                const Piece piece = PieceOf(*work);
                ReadPiece(piece, band);
                if (PieceHasShardBlock(piece))
                    return piece;
            }
        }
        for (;;) {
            const std::optional<std::int64_t> work = jobs.Next();
            if (!work)
                return std::nullopt;
            const Piece piece = PieceOf(*work);
            if (!PieceHasShardBlock(piece))
                continue;
            ReadPiece(piece, band);
            return piece;
        }
    }

    void ReadPiece(const Piece& piece, maps::MapBand& band) {
        try {
            maps::ReadPiece(map_, piece.band, piece.index, band);
        } catch (...) {
            const auto [bx, by] = BlockOf(piece.band, piece.firstAlong);
            throw BlockFailure(bx, by, settings_.inputName);
        }
    }

    void ConvertPiece(const Piece& piece, const WorkerPool::Jobs& jobs, maps::MapBand& band,
                      ConversionFileBuffer& file, std::unique_ptr<BlockFileBuffer>& read_back,
                      maps::CellCounts& cells) {
        for (int along = piece.firstAlong; along < piece.endAlong && !jobs.Unwanted(); ++along) {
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
                throw BlockFailure(bx, by, path);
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

    maps::MapReader& map_;
    const TileJobSettings& settings_;
    const OutputFolder* output_;
    const bool rows_;
    const int bandCount_;
    const int blocksPerBand_;
    const int piecesPerBand_;
    const std::int64_t workCount_;
    std::atomic<std::int64_t> blocksDone_{0};
    std::atomic<std::int64_t> blocksSkipped_{0};
    std::atomic<std::int64_t> blocksRemade_{0};
    std::mutex readMutex_;                 // a map read in order: taking a piece and reading it
    std::vector<maps::CellCounts> cells_;  // of the blocks each worker made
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
    WorkerPool pool({.jobs = run.WorkCount(), .workers = settings.jobs},
                    [&run](WorkerPool::Jobs& jobs) { run.Work(jobs); });
    const auto report = [&](double seconds) {
        run.CountBlocks(counts);
        counts.seconds = seconds;
        progress(counts);
    };
    ProgressTicker ticker(progress ? ProgressTicker::Report(report) : nullptr);
    pool.Finish(&ticker);
    run.CountAll(counts);
    counts.seconds = ticker.Seconds();
    if (progress)
        progress(counts);
    RethrowJobFailure(pool);
    return counts;
}

}  // namespace heightconv::blocks
