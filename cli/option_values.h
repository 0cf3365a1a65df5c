#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "blocks/name_pattern.h"
#include "cli/command_line.h"
#include "cli/option_table.h"
#include "core/height_store.h"
#include "core/map_cells.h"

namespace heightconv::cli {

// Every option value is checked before anything is read or written; a value the option cannot
// take is a UsageError that names the option (exit status 2).

// "Option '--NAME' WHAT", as a UsageError of the line's command.
[[noreturn]] void RefuseOptionValue(const CommandLine& line, std::string_view name,
                                    const std::string& what);

// An integer as the window reads its fields: decimal, or hex after "$", "x" or "0x", within
// 32 bits (hex up to eight digits, as a two's-complement pattern). `fallback` when not given,
// or the option's default.
std::int32_t ReadIntegerOption(const CommandLine& line, std::string_view name,
                               std::string_view fallback);
std::int32_t ReadIntegerOption(const CommandLine& line, const Option& option);

// The header from --first-byte and --second-byte (each an integer, of which the low 8 bits
// count; by default the window's), checked as the window reads them: the second byte first.
HeaderBlock ReadHeaderOptions(const CommandLine& line);

// A whole decimal number in first..last.
std::int64_t ReadCountOption(const CommandLine& line, std::string_view name, std::int64_t first,
                             std::int64_t last);
std::int64_t ReadCountText(const CommandLine& line, std::string_view name, std::string_view text,
                           std::int64_t first, std::int64_t last);

// --jobs: 1..kMaxJobs, by default the number of cores (at most kMaxJobs).
inline constexpr int kMaxJobs = 256;  // each job of tiles keeps one temporary file in flight
int ReadJobsOption(const CommandLine& line);

// One of `choices`, or `fallback` when not given.
std::string ReadChoiceOption(const CommandLine& line, std::string_view name,
                             std::initializer_list<std::string_view> choices,
                             std::string_view fallback);

// How a raw file lists its samples: column by column (as the window reads a block) or row by
// row (as most terrain tools write).
CellOrder ReadLayoutOption(const CommandLine& line);  // columns when not given

// The block file names of --name, or `fallback`.
blocks::NamePattern ReadNamePatternOption(const CommandLine& line, std::string_view fallback);
// Refuses --name when the pattern would give two blocks of a columns x rows grid one name.
void RefuseNamesNotApart(const CommandLine& line, const blocks::NamePattern& pattern, int columns,
                         int rows);

// "WxH" with each side in 1..largest_side.
std::pair<int, int> ReadSizeOption(const CommandLine& line, std::string_view name,
                                   int largest_side);

}  // namespace heightconv::cli
