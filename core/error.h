#pragma once

#include <stdexcept>
#include <string>

namespace heightconv {

// A failure that ends a command. The message is what the user reads in the error display.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace heightconv
