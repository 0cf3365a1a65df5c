#pragma once

#include <string>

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

void Step(TemporaryFileStep step);
std::string FolderOf(const std::string& path);

}  // namespace heightconv::pending
