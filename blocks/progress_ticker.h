#pragma once

#include <chrono>
#include <functional>

namespace heightconv::blocks {

// How often a run's progress is told: often enough for a line that moves, seldom enough that
// telling it costs nothing.
inline constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// Tells a run's progress now and then, from the thread that waits for its workers: at most once
// every kProgressInterval, counted from the start (the ticker's making).
class ProgressTicker {
  public:
    using Clock = std::chrono::steady_clock;
    // Called with the seconds since the start; empty: never called.
    using Report = std::function<void(double seconds)>;

    explicit ProgressTicker(Report report);

    bool Reports() const { return static_cast<bool>(report_); }
    // When the next report is due.
    Clock::time_point Due() const { return last_ + kProgressInterval; }
    // Reports once the interval has passed since the last report.
    void Tick();
    // Reports at once: the run's last counts.
    void ReportNow();
    double Seconds() const;

  private:
    Report report_;
    Clock::time_point start_;
    Clock::time_point last_;
};

}  // namespace heightconv::blocks
