#pragma once

#include <string>

#include "core/error.h"

namespace heightconv::cli {

// The message of a failure as the command line shows it: for those of the libraries that one of
// its options would get past (maps/map_failures.h, blocks' PartialBlocksRefused), the words that
// name the option, added to the library's or in place of it; any other failure's as it stands.
std::string WithOptionAdvice(const Error& error);

}  // namespace heightconv::cli
