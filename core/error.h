#pragma once

#include <stdexcept>
#include <string>

namespace heightconv {

// A failure that ends a command. The message is what the user reads in the error display.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A file operation the system refused: the user's message, and the system's error number behind
// it, for a caller that reports files in words of its own.
class FileError : public Error {
  public:
    FileError(int error_number, const std::string& message)
        : Error(message), errorNumber_(error_number) {}
    int ErrorNumber() const { return errorNumber_; }

  private:
    int errorNumber_;
};

}  // namespace heightconv
