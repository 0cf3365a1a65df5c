#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "blocks/progress_ticker.h"

namespace heightconv::blocks {

// Whether the thread that makes a pool only waits for its workers or is one of them too.
enum class CallerThread { Waits, Works };

struct WorkerPoolPlan {
    std::int64_t jobs = 0;  // jobs 0 .. jobs - 1
    // Workers at most, the caller's thread among them when it works; never more than jobs.
    int workers = 1;
    CallerThread caller = CallerThread::Waits;
    // The jobs that may be taken before the first Allow: all of them, unless the caller must
    // keep pace with the workers.
    std::optional<std::int64_t> allowed = std::nullopt;
};

// Jobs 0, 1, 2 … done by a few threads, each taking the next job in turn as it is done with its
// last. A job that throws fails the run: no later job is taken, but those before it are done,
// so that the failure kept is always that of the earliest job that fails, however the threads'
// timings fall; RethrowFailure throws it, as it was thrown, on the caller's thread.
class WorkerPool {
  public:
    // A worker's jobs, one at a time.
    class Jobs {
      public:
        // The next job, once it is allowed; nothing when every job is taken, a job has failed
        // or the run is cancelled. The worker is then done with the job before.
        std::optional<std::int64_t> Next();
        // The job held is no longer wanted (a job before it failed, or the run was cancelled):
        // a long job may end early.
        bool Unwanted() const;
        // Which worker this is: 0 up to the plan's workers.
        int WorkerIndex() const { return worker_; }

      private:
        friend class WorkerPool;
        Jobs(WorkerPool& pool, int worker) : pool_(pool), worker_(worker) {}

        WorkerPool& pool_;
        const int worker_;
        std::int64_t held_ = WorkerPool::kNoJob;
    };
    // One worker's part: takes jobs until there are none, keeping what it needs between them on
    // its own thread. What it throws fails the job it holds; outside any job, every job.
    using Worker = std::function<void(Jobs& jobs)>;

    // Starts the threads at once. Fewer than asked for, when the system refuses some, still do
    // every job; with none, throws the system's refusal, unless the caller works.
    WorkerPool(const WorkerPoolPlan& plan, Worker worker);
    // Cancels the run and waits for the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Lets the jobs before `end` be taken.
    void Allow(std::int64_t end);
    // Waits until every job before `end` is done, reporting progress meanwhile; false when a job
    // failed or the run was cancelled first.
    bool WaitForJobsBefore(std::int64_t end, ProgressTicker* ticker = nullptr);
    // Takes no more jobs; those under way are unwanted.
    void Cancel();
    // A job has failed, or the run was cancelled.
    bool Stopped() const;
    // Works too if the caller does, then waits until every worker is done, reporting progress
    // meanwhile.
    void Finish(ProgressTicker* ticker = nullptr);
    // After Finish: throws the failure of the earliest job that failed, if one did.
    void RethrowFailure() const;

  private:
    static constexpr std::int64_t kNoJob = std::numeric_limits<std::int64_t>::max();
    // Where a failure outside any job stands: before every job.
    static constexpr std::int64_t kBeforeEveryJob = -1;

    void Run(int worker);
    std::optional<std::int64_t> Take(int worker);
    void Fail(int worker, std::exception_ptr failure);
    bool DoneBefore(std::int64_t end) const;
    template <class Ready>
    void WaitReporting(std::unique_lock<std::mutex>& lock, Ready ready, ProgressTicker* ticker);

    const std::int64_t jobs_;
    const int workers_;
    const CallerThread caller_;
    const Worker worker_;
    std::vector<std::thread> threads_;
    std::atomic<bool> cancelled_{false};
    // The earliest job that failed, or kNoJob; written under mutex_.
    std::atomic<std::int64_t> firstFailed_{kNoJob};
    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::int64_t next_ = 0;
    std::int64_t allowed_;
    std::vector<std::int64_t> held_;  // each worker's job, or kNoJob
    int threadsRunning_ = 0;
    std::int64_t awaitedEnd_ = 0;  // what WaitForJobsBefore waits for
    std::exception_ptr failure_;
};

}  // namespace heightconv::blocks
