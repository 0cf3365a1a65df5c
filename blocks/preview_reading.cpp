#include "blocks/preview_reading.h"

#include <optional>
#include <vector>

#include "blocks/job_failure.h"
#include "blocks/worker_pool.h"

namespace heightconv::blocks {

void AddBlockFiles(PreviewCanvas& canvas, const BlockFolder& blocks, int jobs) {
    const std::vector<BlockFile>& files = blocks.Files();
    const auto read_files = [&](WorkerPool::Jobs& taken) {
        BlockFileBuffer file;
        while (const std::optional<std::int64_t> i = taken.Next()) {
            const BlockFile& block = files[static_cast<std::size_t>(*i)];
            try {
                canvas.AddBlock(block.bx, block.by, file.Read(block.path));
            } catch (...) {
                throw BlockFailure(block.bx, block.by, block.path);
            }
        }
    };
    // This thread reads files too.
    WorkerPool pool({.jobs = static_cast<std::int64_t>(files.size()),
                     .workers = jobs,
                     .caller = CallerThread::Works},
                    read_files);
    pool.Finish();
    RethrowJobFailure(pool);
}

}  // namespace heightconv::blocks
