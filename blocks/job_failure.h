#pragma once

#include <exception>
#include <string>

#include "blocks/worker_pool.h"
#include "core/error.h"

namespace heightconv::blocks {

// The user's message for a failure caught in a worker thread: an Error's own words, "Out of
// memory" for a failed allocation, a general message for anything else.
std::string DescribeJobFailure(std::exception_ptr failure);

// The failure being handled, of block (bx, by) and the file it was reading or writing, as a
// run reports it: "block (2, 1): blocks/2_1.conv: Disk full".
Error BlockFailure(int bx, int by, const std::string& file);

// After the pool's Finish: the failure that ended its run, if one did, as an Error in the user's
// words.
void RethrowJobFailure(const WorkerPool& pool);

}  // namespace heightconv::blocks
