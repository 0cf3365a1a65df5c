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

// The same inside a folder opened as `folder_fd` (whose path, which the interruption removes
// files by, is `folder_path`), name by name, never through a link: the temporary file is made
// there with `mode` or a new file's, and renamed over `name` in the same folder, replacing
// whatever entry is there (a link itself, never its target). The first returns the descriptor
// and sets `temporary_name`, or -1 with the system's error set; the second 0, or the error
// number after removing the temporary file. On Windows the folder's descriptor is its handle.
int CreateTemporaryFileIn(int folder_fd, const std::string& folder_path, std::optional<mode_t> mode,
                          std::string& temporary_name);
int MoveTemporaryFileIn(int folder_fd, const std::string& folder_path,
                        const std::string& temporary_name, const std::string& name);
void RemoveTemporaryFileIn(int folder_fd, const std::string& folder_path,
                           const std::string& temporary_name);

// A temporary file's name tells the host and the process that made it:
// ".heightconv-HOST-PID-NUMBER.tmp". The first time a process makes one in a folder, it removes
// there the temporary files of processes of the same host that are no longer running (killed
// before they could), never a running process's, nor another host's (a folder shared between
// machines).
inline constexpr char kTemporaryNameStart[] = ".heightconv-";
inline constexpr char kTemporaryNameEnd[] = ".tmp";
// The host's name as temporary names hold it.
std::string HostNameForTemporaries();
// What making a temporary file there does first, for a folder that files are written below.
void RemoveDeadTemporariesIn(int folder_fd);

// Makes an interrupting signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows the console's
// Ctrl+C, Ctrl+Break and closing) remove the temporary files in progress, in any thread, before
// the process ends as the signal would end it. No moment of the
// signal leaves a temporary file behind: making or renaming one holds the signals off, and the
// handler waits for those steps to finish before it removes what they registered.
void RemoveTemporaryFileOnSignals();
// The program is about to end by itself, having written what it writes: an interruption from
// now on is not taken, and the process ends once. When an interruption is already ending the
// process, this does not return. (Where the system ends a process at the signal itself, POSIX,
// it does nothing.)
void EndWithoutInterruptions();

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
