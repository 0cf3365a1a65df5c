#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace heightconv::blocks {

// "1024/4096 blocks, 402.7 MB/s, 0:04 left": the line that rewrites itself on a terminal (the
// rate only once a tenth of a second has passed).
std::string ProgressLine(std::int64_t done, std::int64_t total, double seconds);

// "4096 blocks (1610.7 MB) in 6.4 s, 251.6 MB/s": the line at the end, with ", 12 already
// there" for blocks that were skipped because their file existed, and ", 3 remade (...)" for
// those made again because the file there was not one of the run's blocks.
std::string SummaryLine(std::int64_t done, std::int64_t skipped, double seconds,
                        std::int64_t remade = 0);

// "0:04", "12:30" or "1:02:03".
std::string ClockText(double seconds);

// Rewrites one line of stderr in place: with the terminal's "clear to the end of the line", or
// with spaces over what is left of the line before, where escapes are not understood.
class ProgressDisplay {
  public:
    ProgressDisplay(std::ostream& messages, bool escapes)
        : messages_(messages), escapes_(escapes) {}

    void Show(const std::string& line);
    void Clear();

  private:
    std::string Tail(std::size_t length) const;

    std::ostream& messages_;
    bool escapes_;
    std::size_t shown_ = 0;
};

// A command's progress line, shown only when `shown` (stderr a terminal, and no --quiet), and
// cleared once: at the end of the run, or when it fails.
class CommandProgress {
  public:
    CommandProgress(std::ostream& messages, bool escapes, bool shown)
        : display_(messages, escapes), shown_(shown) {}
    ~CommandProgress() { End(); }
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    bool Shown() const { return shown_; }
    void Show(const std::string& line);
    // "1024/4096 blocks, 402.7 MB/s, 0:04 left"
    void ShowBlocks(std::int64_t done, std::int64_t total, double seconds);
    void End();

  private:
    ProgressDisplay display_;
    bool shown_;
};

}  // namespace heightconv::blocks
