#include "blocks/job_failure.h"

#include <new>
#include <stdexcept>

#include "blocks/block_messages.h"

namespace heightconv::blocks {

std::string DescribeJobFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return messages::kOutOfMemory;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return messages::kUnknownFailure;
    }
}

Error BlockFailure(int bx, int by, const std::string& file) {
    return Error(messages::BlockName(bx, by) + ": " + file + ": " +
                 DescribeJobFailure(std::current_exception()));
}

void RethrowJobFailure(const WorkerPool& pool) {
    try {
        pool.RethrowFailure();
    } catch (...) {
        throw Error(DescribeJobFailure(std::current_exception()));
    }
}

}  // namespace heightconv::blocks
