#include "blocks/preview_reading.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "blocks/block_messages.h"
#include "core/error.h"

namespace heightconv::blocks {

void AddBlockFiles(PreviewCanvas& canvas, const BlockFolder& blocks, int jobs) {
    const std::vector<BlockFile>& files = blocks.Files();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::string failure;
    const auto fail = [&](const std::string& message) {
        std::lock_guard lock(mutex);
        if (failure.empty())
            failure = message;
        stopped = true;
    };
    const auto work = [&] {
        try {
            BlockFileBuffer file;
            for (std::size_t i = next++; i < files.size() && !stopped; i = next++) {
                const BlockFile& block = files[i];
                try {
                    canvas.AddBlock(block.bx, block.by, file.Read(block.path));
                } catch (const std::bad_alloc&) {
                    fail(messages::BlockName(block.bx, block.by) + ": " + block.path + ": " +
                         messages::kOutOfMemory);
                } catch (const std::exception& error) {
                    fail(messages::BlockName(block.bx, block.by) + ": " + block.path + ": " +
                         error.what());
                }
            }
        } catch (const std::bad_alloc&) {
            fail(messages::kOutOfMemory);
        }
    };
    const auto count = static_cast<std::size_t>(std::max(jobs, 1));
    std::vector<std::thread> workers;
    try {
        for (std::size_t j = 1; j < std::min(count, files.size()); ++j)
            workers.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer threads still read every block: this one works too.
    }
    work();
    for (auto& worker : workers)
        worker.join();
    if (!failure.empty())
        throw Error(failure);
}

}  // namespace heightconv::blocks
