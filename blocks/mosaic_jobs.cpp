#include "blocks/mosaic_jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "blocks/job_failure.h"
#include "blocks/progress_ticker.h"
#include "blocks/worker_pool.h"
#include "core/conversion_rules.h"
#include "core/error.h"

namespace heightconv::blocks {
namespace {

// One strip is written while the next is read.
constexpr int kStripBuffers = 2;
constexpr int kNoHeader = -1;

// One strip's cells, of either kind.
struct StripBuffer {
    std::unique_ptr<std::uint16_t[]> samples;
    std::unique_ptr<std::uint8_t[]> levels;
    std::vector<int> headerWords;  // word 0 of each block's header, or kNoHeader
};

// The state the workers and the writing thread share.
class MosaicRun {
  public:
    MosaicRun(const MosaicSettings& settings, CellOrder order)
        : settings_(settings),
          grid_(settings.grid),
          order_(order),
          values_(settings.back->Values()) {
        const auto cells = static_cast<std::size_t>(grid_.mapWidth) * kBlockSize;
        for (StripBuffer& buffer : buffers_) {
            if (values_ == CellValues::Samples)
                buffer.samples.reset(new std::uint16_t[cells]);
            else
                buffer.levels.reset(new std::uint8_t[cells]);
            buffer.headerWords.assign(static_cast<std::size_t>(grid_.columns), kNoHeader);
        }
    }

    // Tasks are the pool's jobs, taken in map order: the failure reported is always that of
    // the first block in map order that fails, however the workers' timings fall.
    void Work(WorkerPool::Jobs& jobs) {
        BlockFileBuffer file;
        while (const std::optional<std::int64_t> task = jobs.Next())
            PutBlock(*task, file);
    }

    // Writes each strip once its blocks are in, reporting progress meanwhile, and lets the
    // workers take the blocks of a strip once its buffer is free: the strip two before it
    // written. Returns the writer's own failure, to be rethrown as it is.
    std::exception_ptr Lead(WorkerPool& pool, maps::MapWriter& writer, ProgressTicker& ticker,
                            MosaicCounts& counts) {
        const std::int64_t columns = grid_.columns;
        for (int strip = 0; strip < grid_.rows; ++strip) {
            if (!pool.WaitForJobsBefore((strip + 1) * columns, &ticker))
                break;
            StripBuffer& buffer = buffers_[strip % kStripBuffers];
            maps::MapStrip cells;
            cells.firstRow = strip * kBlockSize;
            cells.rows = StripRows(strip);
            cells.width = grid_.mapWidth;
            cells.order = order_;
            cells.samples = buffer.samples.get();
            cells.levels = buffer.levels.get();
            try {
                writer.WriteStrip(cells);
            } catch (...) {
                return std::current_exception();
            }
            NoteHeaders(strip, buffer, counts);
            stripsWritten_ = strip + 1;
            pool.Allow((strip + 1 + kStripBuffers) * columns);
            ticker.Tick();
        }
        return nullptr;
    }

    // The counts the progress line shows.
    void Count(MosaicCounts& counts, double seconds) const {
        counts.blocksRead = blocksRead_;
        counts.blocksFilled = blocksFilled_;
        counts.blocksWritten = std::int64_t{stripsWritten_} * grid_.columns;
        counts.seconds = seconds;
    }

  private:
    int StripRows(int strip) const {
        return std::min(kBlockSize, grid_.mapHeight - strip * kBlockSize);
    }

    // Puts the task's block (bx, by) into its strip: its cells given back, or the fill.
    void PutBlock(std::int64_t task, BlockFileBuffer& file) {
        const int bx = static_cast<int>(task % grid_.columns);
        const int by = static_cast<int>(task / grid_.columns);
        StripBuffer& buffer = buffers_[by % kStripBuffers];
        const std::string* path = settings_.blocks->Find(bx, by);
        if (path == nullptr) {
            buffer.headerWords[static_cast<std::size_t>(bx)] = kNoHeader;
            if (values_ == CellValues::Samples)
                Fill(buffer.samples.get(), bx, by, settings_.fill.value_or(0));
            else
                Fill(buffer.levels.get(), bx, by,
                     static_cast<std::uint8_t>(settings_.fill.value_or(0)));
            ++blocksFilled_;
            return;
        }
        try {
            const BlockBytes bytes = file.Read(*path);
            HeaderBlock header;
            for (int w = 0; w < kHeaderWordCount; ++w)
                header[w] = GetWord(bytes.data() + kWordBytes * w);
            const bool given_back =
                HasUsualHeaderTail(header) &&
                (values_ == CellValues::Samples ? Place(bytes, buffer.samples.get(), bx, by)
                                                : Place(bytes, buffer.levels.get(), bx, by));
            if (!given_back)
                throw Error(settings_.refusal(bytes));
            buffer.headerWords[static_cast<std::size_t>(bx)] = header[0];
        } catch (...) {
            throw BlockFailure(bx, by, *path);
        }
        ++blocksRead_;
    }

    // Where cell (x, y) of block (bx, by) lies in its strip, and how far the next cell along x
    // and along y lie.
    struct Placement {
        std::size_t first = 0;
        std::size_t alongX = 1;
        std::size_t alongY = 0;
        int cells = 0;  // cells of each line within the map
        int lines = 0;  // lines of the block within the map
    };
    Placement PlacementOf(int bx, int by) const {
        Placement place;
        const auto rows = static_cast<std::size_t>(StripRows(by));
        const auto x0 = static_cast<std::size_t>(bx) * kBlockSize;
        place.cells = std::min(kBlockSize, grid_.mapWidth - bx * kBlockSize);
        place.lines = static_cast<int>(rows);
        if (order_ == CellOrder::Columns) {
            place.first = x0 * rows;
            place.alongX = rows;
            place.alongY = 1;
        } else {
            place.first = x0;
            place.alongY = static_cast<std::size_t>(grid_.mapWidth);
        }
        return place;
    }

    // Every line of the block given back; those within the map into the strip.
    template <class Cell>
    bool Place(BlockBytes bytes, Cell* strip, int bx, int by) const {
        const Placement place = PlacementOf(bx, by);
        std::array<Cell, kBlockSize> line;
        bool given_back = true;
        for (int y = 0; y < kBlockSize; ++y) {
            const std::byte* records = RecordOf(bytes, y * kBlockSize);
            if constexpr (sizeof(Cell) == sizeof(std::uint16_t))
                given_back = settings_.back->SamplesOf(records, line.data()) && given_back;
            else
                given_back = settings_.back->LevelsOf(records, line.data()) && given_back;
            if (y >= place.lines)
                continue;
            Cell* out = strip + place.first + y * place.alongY;
            if (place.alongX == 1) {
                std::copy_n(line.data(), place.cells, out);
            } else {
                for (int x = 0; x < place.cells; ++x)
                    out[x * place.alongX] = line[x];
            }
        }
        return given_back;
    }

    template <class Cell>
    void Fill(Cell* strip, int bx, int by, Cell value) const {
        const Placement place = PlacementOf(bx, by);
        for (int y = 0; y < place.lines; ++y) {
            Cell* out = strip + place.first + y * place.alongY;
            for (int x = 0; x < place.cells; ++x)
                out[x * place.alongX] = value;
        }
    }

    void NoteHeaders(int strip, const StripBuffer& buffer, MosaicCounts& counts) const {
        for (int bx = 0; bx < grid_.columns; ++bx) {
            const int word = buffer.headerWords[static_cast<std::size_t>(bx)];
            if (word == kNoHeader)
                continue;
            if (!counts.firstHeaderWord) {
                counts.firstHeaderWord = static_cast<std::uint16_t>(word);
                counts.firstHeaderBlock = {bx, strip};
            } else if (word != *counts.firstHeaderWord && !counts.otherHeaderBlock) {
                counts.otherHeaderBlock = std::pair{bx, strip};
            }
        }
    }

    const MosaicSettings& settings_;
    const TileGrid& grid_;
    const CellOrder order_;
    const CellValues values_;
    std::array<StripBuffer, kStripBuffers> buffers_;
    std::atomic<std::int64_t> blocksRead_{0};
    std::atomic<std::int64_t> blocksFilled_{0};
    int stripsWritten_ = 0;  // by the writing thread
};

}  // namespace

MosaicCounts RunMosaicJobs(const MosaicSettings& settings, maps::MapWriter& writer,
                           const MosaicProgress& progress) {
    MosaicRun run(settings, writer.Order());
    MosaicCounts counts;
    counts.blocksTotal = settings.grid.BlockCount();
    WorkerPool pool({.jobs = counts.blocksTotal,
                     .workers = settings.jobs,
                     .allowed = std::int64_t{kStripBuffers} * settings.grid.columns},
                    [&run](WorkerPool::Jobs& jobs) { run.Work(jobs); });
    const auto report = [&](double seconds) {
        run.Count(counts, seconds);
        progress(counts);
    };
    ProgressTicker ticker(progress ? ProgressTicker::Report(report) : nullptr);
    const std::exception_ptr writer_failure = run.Lead(pool, writer, ticker, counts);
    run.Count(counts, ticker.Seconds());
    // Nothing more is written: blocks not yet taken are not read.
    pool.Cancel();
    pool.Finish();
    if (progress)
        progress(counts);
    if (writer_failure)
        std::rethrow_exception(writer_failure);
    RethrowJobFailure(pool);
    return counts;
}

}  // namespace heightconv::blocks
