#pragma once

#include <exception>
#include <string>

namespace heightconv::blocks {

// The user's message for a failure caught in a worker thread: an Error's own words, "Out of
// memory" for a failed allocation, a general message for anything else.
std::string DescribeJobFailure(std::exception_ptr failure);

}  // namespace heightconv::blocks
