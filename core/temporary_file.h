#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace heightconv {

// A path that a complete file is to replace, as one look at it finds it (a batch of thousands
// of files asks the system once per file).
struct Destination {
    // Where the file goes: the target of a symbolic link, so that replacing a link writes the
    // file it names, as writing in place does.
    std::string path;
    // A device or a pipe holds no file to keep, and renaming over it would remove it.
    bool isDeviceOrPipe = false;
    // The mode of the regular file there, which its replacement keeps.
    std::optional<mode_t> mode;
};
Destination LookAtDestination(const std::string& path);

// Creates an empty file for writing in the destination's folder under a fresh name, with the
// mode the destination has or a new file would get. Returns the descriptor and sets
// `temporary_path`, or returns -1 with the system's error set (errno; on Windows
// GetLastError's).
int CreateTemporaryFileBeside(const Destination& destination, std::string& temporary_path);

// Renames the complete temporary file over the destination. Returns 0, or the error number
// after removing the temporary file.
int MoveTemporaryFileOver(const std::string& temporary_path, const Destination& destination);

void RemoveTemporaryFile(const std::string& temporary_path);

// Makes an interrupting signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows the console's
// Ctrl+C, Ctrl+Break and closing) remove the temporary files in progress, in any thread, before
// the process ends as the signal would end it. No moment of the
// signal leaves a temporary file behind: making or renaming one holds the signals off, and the
// handler waits for those steps to finish before it removes what they registered.
void RemoveTemporaryFileOnSignals();

// The moments at which a temporary file's name appears or goes. A test program may define
// OnTemporaryFileStep to interrupt the process at each of them; the library defines none.
enum class TemporaryFileStep {
    Naming,           // signals held off, before the name is registered for the handler
    Opening,          // registered, before the file is created
    Opened,           // created, signals still held off
    Renaming,         // signals held off, before the rename
    Renamed,          // renamed, before the name is forgotten
    HandlerRemoving,  // in the signal handler, before it removes the registered files
    HandlerRemoved,   // in the signal handler, after that, before the process ends
};
[[gnu::weak]] void OnTemporaryFileStep(TemporaryFileStep step);

}  // namespace heightconv
