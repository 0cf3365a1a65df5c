#include "blocks/progress_ticker.h"

#include <utility>

namespace heightconv::blocks {

ProgressTicker::ProgressTicker(Report report)
    : report_(std::move(report)), start_(Clock::now()), last_(start_) {}

void ProgressTicker::Tick() {
    if (report_ && Clock::now() >= Due())
        ReportNow();
}

void ProgressTicker::ReportNow() {
    if (!report_)
        return;
    report_(Seconds());
    last_ = Clock::now();
}

double ProgressTicker::Seconds() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

}  // namespace heightconv::blocks
