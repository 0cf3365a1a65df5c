#include "blocks/tile_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/conversion_file.h"

namespace heightconv::blocks {
namespace {

constexpr double kBytesPerMegabyte = 1e6;
constexpr long kSecondsPerMinute = 60;
constexpr long kSecondsPerHour = 3600;

double Megabytes(std::int64_t blocks) {
    return static_cast<double>(blocks) * kConversionFileSize / kBytesPerMegabyte;
}

// Over a shorter time a rate says more about the clock than about the disk.
constexpr double kShortestRatedSeconds = 0.1;

// ", 12.3 MB/s", or nothing before kShortestRatedSeconds have passed.
std::string RateText(std::int64_t blocks, double seconds) {
    if (seconds < kShortestRatedSeconds)
        return "";
    char text[48];
    std::snprintf(text, sizeof text, ", %.1f MB/s", Megabytes(blocks) / seconds);
    return text;
}

}  // namespace

std::string ClockText(double seconds) {
    const long whole = std::lround(std::max(seconds, 0.0));
    const long hours = whole / kSecondsPerHour;
    const long minutes = whole % kSecondsPerHour / kSecondsPerMinute;
    const long rest = whole % kSecondsPerMinute;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", hours, minutes, rest);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", minutes, rest);
    return text;
}

std::string ProgressLine(std::int64_t done, std::int64_t total, double seconds) {
    const std::string left =
        done > 0
            ? ClockText(seconds * static_cast<double>(total - done) / static_cast<double>(done))
            : "-:--";
    char text[128];
    std::snprintf(text, sizeof text, "%lld/%lld blocks%s, %s left", static_cast<long long>(done),
                  static_cast<long long>(total), RateText(done, seconds).c_str(), left.c_str());
    return text;
}

std::string SummaryLine(std::int64_t done, std::int64_t skipped, double seconds,
                        std::int64_t remade) {
    char text[160];
    std::snprintf(text, sizeof text, "%lld block%s (%.1f MB) in %.1f s%s",
                  static_cast<long long>(done), done == 1 ? "" : "s", Megabytes(done), seconds,
                  RateText(done, seconds).c_str());
    std::string line = text;
    if (skipped > 0)
        line += ", " + std::to_string(skipped) + " already there";
    if (remade > 0)
        line += ", " + std::to_string(remade) + " remade (their files were not blocks of this run)";
    return line;
}

void ProgressDisplay::Show(const std::string& line) {
    messages_ << "\r" << line << Tail(line.size()) << std::flush;
    shown_ = line.size();
}

void ProgressDisplay::Clear() {
    Show("");
    messages_ << "\r" << std::flush;
}

std::string ProgressDisplay::Tail(std::size_t length) const {
    constexpr char kClearToEnd[] = "\033[K";
    if (escapes_)
        return kClearToEnd;
    return std::string(shown_ > length ? shown_ - length : 0, ' ');
}

void CommandProgress::Show(const std::string& line) {
    if (shown_)
        display_.Show(line);
}

void CommandProgress::ShowBlocks(std::int64_t done, std::int64_t total, double seconds) {
    Show(ProgressLine(done, total, seconds));
}

void CommandProgress::End() {
    if (shown_)
        display_.Clear();
    shown_ = false;
}

}  // namespace heightconv::blocks
