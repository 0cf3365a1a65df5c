#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/temporary_file.h"

// What every platform's temporary files share: the files in progress, which an interruption
// removes, and the meeting point of the threads that make or rename them with the interruption
// that ends the process. Only the temporary file implementations include this.
namespace heightconv::pending {

// A path too long for a slot, or one that finds no free slot, is simply not removed.
void Remember(const std::string& path);
void Forget(const std::string& path);
// For the interruption only: reads plain memory, calls `remove` for each registered path.
void RemoveAll(void (*remove)(const char* path));

// A thread counts itself in before it makes or renames a file. False when the process is
// ending: the thread is not counted in and must make nothing more.
bool EnterNaming();
void LeaveNaming();
// The interruption marks the process ending, then waits, `pause_briefly` at a time, until no
// thread is making or renaming a file, or for two seconds at most (a hung network file system
// must not keep the process from ending).
void BeginEnding(void (*pause_briefly)(), long pause_nanoseconds);
// The process ends once: by the interruption or by the program itself, whichever comes first.
// True for the first to ask, false for the other, which must then leave the ending to it.
bool ClaimEnding();

void Step(TemporaryFileStep step);
std::string FolderOf(const std::string& path);

// A fresh temporary file name of this host for the process `process_id` (temporary_file.h).
std::string FreshTemporaryName(std::uint64_t process_id);
// The process that made a temporary file of that name on this host, other than
// `own_process_id`; nothing for another host's, this process's, or any other name.
std::optional<std::uint64_t> ProcessOfTemporaryName(std::string_view name,
                                                    std::uint64_t own_process_id);
// The system's name of the host (empty when it has none) as temporary names hold it.
std::string HostNameForNames(std::string system_name);

}  // namespace heightconv::pending
