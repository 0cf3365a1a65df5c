#pragma once

#include "core/temporary_file.h"

// The steps of writing a file beside its name and renaming it, at which the interruption tests
// (signals on POSIX, console events on Windows) stop a writer, and what each must leave.
namespace heightconv::testing {

inline constexpr char kOldContent[] = "keep";
inline constexpr char kNewContent[] = "new content";

struct StepCase {
    TemporaryFileStep step;
    const char* name;
    // Whether the new file is in place when the interruption takes effect: a rename once begun
    // is finished before the handler removes anything.
    bool renamed;
};

inline constexpr StepCase kWriterSteps[] = {
    {TemporaryFileStep::Naming, "naming", false},  {TemporaryFileStep::Opening, "opening", false},
    {TemporaryFileStep::Opened, "opened", false},  {TemporaryFileStep::Renaming, "renaming", true},
    {TemporaryFileStep::Renamed, "renamed", true},
};

}  // namespace heightconv::testing
