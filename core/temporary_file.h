#pragma once

#include <string>

namespace heightconv {

// Creates an empty file for writing in the folder of `destination` (of the link's target when
// it is a symbolic link) under a fresh name, with the mode the destination has or a new file
// would get. Returns the descriptor and sets `temporary_path`, or returns -1 with errno set.
int CreateTemporaryFileBeside(const std::string& destination, std::string& temporary_path);

// Renames the complete temporary file over `destination`. Returns 0, or the error number after
// removing the temporary file.
int MoveTemporaryFileOver(const std::string& temporary_path, const std::string& destination);

void RemoveTemporaryFile(const std::string& temporary_path);

// Makes an interrupting signal remove the temporary file in progress before the process ends
// as the signal would end it.
void RemoveTemporaryFileOnSignals();

}  // namespace heightconv
