#include "blocks/mosaic_jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "blocks/block_messages.h"
#include "blocks/job_failure.h"
#include "core/conversion_rules.h"
#include "core/error.h"

namespace heightconv::blocks {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// One strip is written while the next is read.
constexpr int kStripBuffers = 2;
constexpr int kNoHeader = -1;
// The task of a failure that comes before any block, such as a worker that cannot start.
constexpr std::int64_t kBeforeEveryTask = -1;

using Clock = std::chrono::steady_clock;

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
          values_(settings.back->Values()),
          tasks_(grid_.BlockCount()),
          firstFailedTask_(tasks_) {
        const auto cells = static_cast<std::size_t>(grid_.mapWidth) * kBlockSize;
        for (StripBuffer& buffer : buffers_) {
            if (values_ == CellValues::Samples)
                buffer.samples.reset(new std::uint16_t[cells]);
            else
                buffer.levels.reset(new std::uint8_t[cells]);
            buffer.headerWords.assign(static_cast<std::size_t>(grid_.columns), kNoHeader);
        }
    }

    // Tasks are taken in map order. After a block's failure no later task is taken, but those
    // before it are finished, so that the failure reported is always that of the first block
    // in map order that fails, however the workers' timings fall.
    void Work() {
        try {
            BlockFileBuffer file;
            for (;;) {
                const std::int64_t task = nextTask_++;
                if (task >= tasks_ || stopped_ || task > firstFailedTask_)
                    break;
                const int strip = static_cast<int>(task / grid_.columns);
                if (!WaitForBuffer(strip))
                    break;
                if (!PutBlock(task, file))
                    break;
                TaskDone(strip);
            }
        } catch (...) {
            Fail(DescribeJobFailure(std::current_exception()), kBeforeEveryTask);
        }
    }

    // Writes each strip once its blocks are in, reporting progress meanwhile. Rethrows the
    // writer's own failure as it is.
    void Lead(maps::MapWriter& writer, const MosaicProgress& progress, MosaicCounts& counts) {
        const auto start = Clock::now();
        auto shown = start;
        int strips_written = 0;
        const auto report = [&] {
            counts.blocksRead = blocksRead_;
            counts.blocksFilled = blocksFilled_;
            counts.blocksWritten = std::int64_t{strips_written} * grid_.columns;
            counts.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        };
        // Now and then, not at every strip of a fast writer; called without the lock.
        const auto show = [&] {
            if (!progress || Clock::now() - shown < kProgressInterval)
                return;
            report();
            progress(counts);
            shown = Clock::now();
        };
        for (int strip = 0; strip < grid_.rows; ++strip) {
            StripBuffer& buffer = buffers_[strip % kStripBuffers];
            {
                std::unique_lock lock(mutex_);
                while (!Ended() && done_[strip % kStripBuffers] < grid_.columns) {
                    changed_.wait_for(lock, kProgressInterval);
                    lock.unlock();
                    show();
                    lock.lock();
                }
                if (Ended())
                    break;
            }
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
                writerFailure_ = std::current_exception();
                Stop();
                break;
            }
            NoteHeaders(strip, buffer, counts);
            strips_written = strip + 1;
            {
                std::lock_guard lock(mutex_);
                done_[strip % kStripBuffers] = 0;
                written_ = strips_written;
                changed_.notify_all();
            }
            show();
        }
        report();
    }

    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    std::exception_ptr WriterFailure() const { return writerFailure_; }
    const std::string& Failure() const { return failure_; }

  private:
    int StripRows(int strip) const {
        return std::min(kBlockSize, grid_.mapHeight - strip * kBlockSize);
    }

    // Stopped, or a block has failed: nothing more is written.
    bool Ended() const { return stopped_ || firstFailedTask_ < tasks_; }

    // Waits until the buffer of `strip` is free: the strip two before it written. False when
    // the run stops first. A task before a failed one always finds its buffer free, since the
    // failed task found its own, which is no earlier.
    bool WaitForBuffer(int strip) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return strip < written_ + kStripBuffers || stopped_; });
        return strip < written_ + kStripBuffers;
    }

    void TaskDone(int strip) {
        std::lock_guard lock(mutex_);
        if (++done_[strip % kStripBuffers] == grid_.columns)
            changed_.notify_all();
    }

    // Puts the task's block (bx, by) into its strip: its cells given back, or the fill. False
    // after a failure, which ends the run.
    bool PutBlock(std::int64_t task, BlockFileBuffer& file) {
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
            return true;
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
            Fail(messages::BlockName(bx, by) + ": " + *path + ": " +
                     DescribeJobFailure(std::current_exception()),
                 task);
            return false;
        }
        ++blocksRead_;
        return true;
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

    // Keeps the failure of the earliest task.
    void Fail(const std::string& message, std::int64_t task) {
        std::lock_guard lock(mutex_);
        if (task < firstFailedTask_) {
            firstFailedTask_ = task;
            failure_ = message;
        }
        changed_.notify_all();
    }

    const MosaicSettings& settings_;
    const TileGrid& grid_;
    const CellOrder order_;
    const CellValues values_;
    const std::int64_t tasks_;
    std::array<StripBuffer, kStripBuffers> buffers_;
    std::atomic<std::int64_t> nextTask_{0};
    std::atomic<bool> stopped_{false};
    // The earliest task that failed, or tasks_; written under mutex_.
    std::atomic<std::int64_t> firstFailedTask_;
    std::atomic<std::int64_t> blocksRead_{0};
    std::atomic<std::int64_t> blocksFilled_{0};
    std::exception_ptr writerFailure_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::array<int, kStripBuffers> done_{};  // blocks put into each buffer's strip
    int written_ = 0;                        // strips written
    std::string failure_;
};

}  // namespace

MosaicCounts RunMosaicJobs(const MosaicSettings& settings, maps::MapWriter& writer,
                           const MosaicProgress& progress) {
    MosaicRun run(settings, writer.Order());
    MosaicCounts counts;
    counts.blocksTotal = settings.grid.BlockCount();
    const auto jobs = static_cast<int>(std::min<std::int64_t>(settings.jobs, counts.blocksTotal));
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    try {
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back([&run] { run.Work(); });
    } catch (const std::exception&) {
        // Fewer threads than asked for still do every block.
        if (workers.empty())
            throw;
    }
    try {
        run.Lead(writer, progress, counts);
    } catch (...) {
        run.Stop();
        for (auto& worker : workers)
            worker.join();
        throw;
    }
    run.Stop();
    for (auto& worker : workers)
        worker.join();
    if (progress)
        progress(counts);
    if (run.WriterFailure())
        std::rethrow_exception(run.WriterFailure());
    if (!run.Failure().empty())
        throw Error(run.Failure());
    return counts;
}

}  // namespace heightconv::blocks
