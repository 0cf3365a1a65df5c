#include "blocks/worker_pool.h"

#include <algorithm>
#include <utility>

namespace heightconv::blocks {

std::optional<std::int64_t> WorkerPool::Jobs::Next() {
    held_ = pool_.Take(worker_).value_or(kNoJob);
    if (held_ == kNoJob)
        return std::nullopt;
    return held_;
}

bool WorkerPool::Jobs::Unwanted() const {
    return pool_.cancelled_ || pool_.firstFailed_ < held_;
}

template <class Ready>
void WorkerPool::WaitReporting(std::unique_lock<std::mutex>& lock, Ready ready,
                               ProgressTicker* ticker) {
    while (!ready()) {
        if (ticker == nullptr || !ticker->Reports()) {
            changed_.wait(lock);
        } else if (changed_.wait_until(lock, ticker->Due()) == std::cv_status::timeout) {
            lock.unlock();
            ticker->Tick();
            lock.lock();
        }
    }
}

WorkerPool::WorkerPool(const WorkerPoolPlan& plan, Worker worker)
    : jobs_(std::max<std::int64_t>(plan.jobs, 0)),
      workers_(static_cast<int>(
          std::clamp<std::int64_t>(plan.workers, 1, std::max<std::int64_t>(jobs_, 1)))),
      caller_(plan.caller),
      worker_(std::move(worker)),
      allowed_(plan.allowed.value_or(jobs_)),
      held_(static_cast<std::size_t>(workers_), kNoJob) {
    if (jobs_ == 0)
        return;
    // The caller's thread is worker 0 when it works.
    const int first_thread = caller_ == CallerThread::Works ? 1 : 0;
    threads_.reserve(static_cast<std::size_t>(workers_ - first_thread));
    for (int w = first_thread; w < workers_; ++w) {
        try {
            {
                std::lock_guard lock(mutex_);
                ++threadsRunning_;
            }
            threads_.emplace_back([this, w] { Run(w); });
        } catch (const std::exception&) {
            std::lock_guard lock(mutex_);
            --threadsRunning_;
            if (threads_.empty() && caller_ == CallerThread::Waits)
                throw;
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    Cancel();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerPool::Allow(std::int64_t end) {
    std::lock_guard lock(mutex_);
    allowed_ = std::max(allowed_, end);
    changed_.notify_all();
}

bool WorkerPool::WaitForJobsBefore(std::int64_t end, ProgressTicker* ticker) {
    std::unique_lock lock(mutex_);
    awaitedEnd_ = end;
    WaitReporting(
        lock, [&] { return Stopped() || DoneBefore(end); }, ticker);
    awaitedEnd_ = 0;
    return !Stopped();
}

void WorkerPool::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

bool WorkerPool::Stopped() const {
    return cancelled_ || firstFailed_ != kNoJob;
}

void WorkerPool::Finish(ProgressTicker* ticker) {
    if (caller_ == CallerThread::Works && jobs_ > 0)
        Run(0);
    {
        std::unique_lock lock(mutex_);
        WaitReporting(
            lock, [&] { return threadsRunning_ == 0; }, ticker);
    }
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void WorkerPool::RethrowFailure() const {
    std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
}

void WorkerPool::Run(int worker) {
    Jobs jobs(*this, worker);
    try {
        worker_(jobs);
    } catch (...) {
        Fail(worker, std::current_exception());
    }
    std::lock_guard lock(mutex_);
    held_[static_cast<std::size_t>(worker)] = kNoJob;
    if (caller_ == CallerThread::Waits || worker != 0)
        --threadsRunning_;
    changed_.notify_all();
}

std::optional<std::int64_t> WorkerPool::Take(int worker) {
    std::unique_lock lock(mutex_);
    std::int64_t& held = held_[static_cast<std::size_t>(worker)];
    // Done with the job before: the caller may be waiting for it.
    const bool awaited = held < awaitedEnd_;
    held = kNoJob;
    if (awaited && DoneBefore(awaitedEnd_))
        changed_.notify_all();
    changed_.wait(lock, [&] { return Stopped() || next_ >= jobs_ || next_ < allowed_; });
    if (Stopped() || next_ >= jobs_)
        return std::nullopt;
    held = next_++;
    return held;
}

void WorkerPool::Fail(int worker, std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    std::int64_t& held = held_[static_cast<std::size_t>(worker)];
    const std::int64_t job = held == kNoJob ? kBeforeEveryJob : held;
    if (job < firstFailed_) {
        firstFailed_ = job;
        failure_ = std::move(failure);
    }
    held = kNoJob;
    changed_.notify_all();
}

// Every job before `end` taken, and none of them still held.
bool WorkerPool::DoneBefore(std::int64_t end) const {
    return next_ >= std::min(end, jobs_) &&
           std::all_of(held_.begin(), held_.end(), [end](std::int64_t job) { return job >= end; });
}

}  // namespace heightconv::blocks
