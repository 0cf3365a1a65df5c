#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "blocks/job_failure.h"
#include "blocks/progress_ticker.h"
#include "blocks/worker_pool.h"
#include "core/error.h"

// The pool that tiles, mosaic and preview share: every job once, the failure of the earliest
// job that fails whatever the threads' timings, and stopping.
namespace heightconv::blocks {
namespace {

using Job = std::function<void(std::int64_t job, const WorkerPool::Jobs& jobs)>;

// A worker that does `job` with each job it takes.
WorkerPool::Worker EachJob(Job job) {
    return [job = std::move(job)](WorkerPool::Jobs& jobs) {
        while (const std::optional<std::int64_t> taken = jobs.Next())
            job(*taken, jobs);
    };
}

// Waits for `ready`, but not forever: a pool that never gets there fails the test instead of
// hanging it.
bool Eventually(const std::function<bool()>& ready) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The jobs that ran, in any order.
class JobsRun {
  public:
    void Add(std::int64_t job) {
        std::lock_guard lock(mutex_);
        jobs_.insert(job);
    }
    std::set<std::int64_t> Jobs() const {
        std::lock_guard lock(mutex_);
        return jobs_;
    }

  private:
    mutable std::mutex mutex_;
    std::set<std::int64_t> jobs_;
};

// The pool, for jobs that wait for it to stop: known once it is made.
class PoolSeen {
  public:
    void Set(WorkerPool& pool) { pool_ = &pool; }
    bool Stopped() const {
        const WorkerPool* pool = pool_;
        return pool != nullptr && pool->Stopped();
    }

  private:
    std::atomic<WorkerPool*> pool_{nullptr};
};

std::string FailureText(const WorkerPool& pool) {
    try {
        pool.RethrowFailure();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(WorkerPoolTest, EveryJobRunsExactlyOnceOnNoMoreWorkersThanJobs) {
    struct Case {
        std::int64_t jobs;
        int workers;
        CallerThread caller;
    };
    const Case cases[] = {
        {0, 1, CallerThread::Waits},    {0, 4, CallerThread::Works},
        {1, 1, CallerThread::Waits},    {1, 8, CallerThread::Works},
        {3, 16, CallerThread::Waits},   {3, 16, CallerThread::Works},
        {1000, 1, CallerThread::Waits}, {1000, 1, CallerThread::Works},
        {5000, 8, CallerThread::Waits}, {5000, 8, CallerThread::Works},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, " + std::to_string(c.workers) +
                     " workers, caller " + (c.caller == CallerThread::Works ? "works" : "waits"));
        const auto runs = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(c.jobs));
        std::mutex mutex;
        std::set<int> workers;
        std::set<std::thread::id> threads;
        WorkerPool pool({.jobs = c.jobs, .workers = c.workers, .caller = c.caller},
                        [&](WorkerPool::Jobs& jobs) {
                            {
                                std::lock_guard lock(mutex);
                                workers.insert(jobs.WorkerIndex());
                                threads.insert(std::this_thread::get_id());
                            }
                            while (const std::optional<std::int64_t> job = jobs.Next())
                                ++runs[static_cast<std::size_t>(*job)];
                        });
        pool.Finish();
        EXPECT_NO_THROW(pool.RethrowFailure());
        for (std::int64_t j = 0; j < c.jobs; ++j)
            ASSERT_EQ(runs[static_cast<std::size_t>(j)], 1) << "job " << j;
        // One worker a thread, numbered from 0, and no more of them than jobs.
        const auto most = static_cast<std::size_t>(std::min<std::int64_t>(c.workers, c.jobs));
        EXPECT_LE(workers.size(), most);
        EXPECT_EQ(threads.size(), workers.size());
        for (const int w : workers) {
            EXPECT_GE(w, 0);
            EXPECT_LT(w, c.workers);
        }
        if (c.jobs > 0 && c.caller == CallerThread::Works && c.workers == 1) {
            EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
        }
        if (c.jobs > 0 && c.caller == CallerThread::Waits) {
            EXPECT_EQ(threads.count(std::this_thread::get_id()), 0U);
        }
    }
}

// Job 0 fails only once job 1's failure has stopped the run, and still it is job 0's that the
// run ends with; no job after a failed one is taken.
TEST(WorkerPoolTest, TheEarliestFailedJobWinsThoughALaterOneFailedFirst) {
    for (const CallerThread caller : {CallerThread::Waits, CallerThread::Works}) {
        JobsRun run;
        PoolSeen seen;
        std::atomic<bool> stopped_before_job_0_failed{false};
        WorkerPool pool({.jobs = 10, .workers = 2, .caller = caller},
                        EachJob([&](std::int64_t job, const WorkerPool::Jobs&) {
                            run.Add(job);
                            if (job == 1)
                                throw Error("job 1");
                            if (job == 0) {
                                stopped_before_job_0_failed =
                                    Eventually([&] { return seen.Stopped(); });
                                throw Error("job 0");
                            }
                        }));
        seen.Set(pool);
        pool.Finish();
        EXPECT_TRUE(stopped_before_job_0_failed);
        EXPECT_EQ(FailureText(pool), "job 0");
        EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1}));
    }
}

// Of the jobs under way when one fails, those before it finish (and may fail first); those
// after it learn that they are not wanted.
TEST(WorkerPoolTest, JobsAfterAFailedOneAreUnwantedAndThoseBeforeItFinish) {
    JobsRun run;
    PoolSeen seen;
    std::atomic<bool> job_3_started{false};
    std::atomic<bool> job_3_saw_unwanted{false};
    std::atomic<bool> job_0_unwanted{true};
    WorkerPool pool({.jobs = 100, .workers = 4},
                    EachJob([&](std::int64_t job, const WorkerPool::Jobs& jobs) {
                        run.Add(job);
                        if (job == 0) {
                            Eventually([&] { return job_3_saw_unwanted.load(); });
                            job_0_unwanted = jobs.Unwanted();
                        } else if (job == 1) {
                            // Holds its worker until the run stops, so that none takes job 4.
                            Eventually([&] { return seen.Stopped(); });
                        } else if (job == 2) {
                            Eventually([&] { return job_3_started.load(); });
                            throw Error("job 2");
                        } else if (job == 3) {
                            job_3_started = true;
                            job_3_saw_unwanted = Eventually([&] { return jobs.Unwanted(); });
                        }
                    }));
    seen.Set(pool);
    pool.Finish();
    EXPECT_TRUE(job_3_saw_unwanted);
    EXPECT_FALSE(job_0_unwanted);
    EXPECT_EQ(FailureText(pool), "job 2");
    EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1, 2, 3}));
}

TEST(WorkerPoolTest, OneWorkerStopsAtTheFailedJob) {
    JobsRun run;
    WorkerPool pool({.jobs = 10, .workers = 1},
                    EachJob([&](std::int64_t job, const WorkerPool::Jobs&) {
                        run.Add(job);
                        if (job == 3 || job == 5)
                            throw Error("job " + std::to_string(job));
                    }));
    pool.Finish();
    EXPECT_EQ(FailureText(pool), "job 3");
    EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1, 2, 3}));
}

// What a worker throws before its first job (a buffer it cannot make) comes before the failure
// of any job.
TEST(WorkerPoolTest, AFailureOutsideAnyJobComesBeforeEveryJob) {
    std::atomic<bool> setup_failed{false};
    WorkerPool pool({.jobs = 10, .workers = 2}, [&](WorkerPool::Jobs& jobs) {
        if (jobs.WorkerIndex() == 1) {
            setup_failed = true;
            throw Error("no buffer");
        }
        while (const std::optional<std::int64_t> job = jobs.Next()) {
            // Job 0 fails after the worker without a buffer.
            Eventually([&] { return setup_failed.load(); });
            throw Error("job " + std::to_string(*job));
        }
    });
    pool.Finish();
    EXPECT_EQ(FailureText(pool), "no buffer");
}

// The failure comes back on the caller's thread as it was thrown, whatever its type; the runs
// of blocks name it in the user's words.
TEST(WorkerPoolTest, AFailureOfAnyTypeComesBackAsThrown) {
    const auto failure_of = [](const std::function<void()>& fail) {
        WorkerPool pool({.jobs = 4, .workers = 2},
                        EachJob([&](std::int64_t job, const WorkerPool::Jobs&) {
                            if (job == 2)
                                fail();
                        }));
        pool.Finish();
        std::exception_ptr failure;
        try {
            pool.RethrowFailure();
        } catch (...) {
            failure = std::current_exception();
        }
        std::string in_words;
        try {
            RethrowJobFailure(pool);
        } catch (const Error& error) {
            in_words = error.what();
        }
        return std::pair{failure, in_words};
    };
    const auto [number, number_words] = failure_of([] { throw 7; });
    try {
        std::rethrow_exception(number);
    } catch (int thrown) {
        EXPECT_EQ(thrown, 7);
    } catch (...) {
        ADD_FAILURE() << "not the int thrown";
    }
    EXPECT_EQ(number_words, "Unknown failure");

    const auto [memory, memory_words] = failure_of([] { throw std::bad_alloc(); });
    EXPECT_THROW(std::rethrow_exception(memory), std::bad_alloc);
    EXPECT_EQ(memory_words, "Out of memory");

    const auto [error, error_words] = failure_of([] { throw FileError(28, "Disk full"); });
    try {
        std::rethrow_exception(error);
    } catch (const FileError& thrown) {
        EXPECT_EQ(thrown.ErrorNumber(), 28);
        EXPECT_STREQ(thrown.what(), "Disk full");
    } catch (...) {
        ADD_FAILURE() << "not the FileError thrown";
    }
    EXPECT_EQ(error_words, "Disk full");

    const auto [none, none_words] = failure_of([] {});
    EXPECT_FALSE(none);
    EXPECT_EQ(none_words, "");
}

// Jobs past what the caller allows wait for it (mosaic's strips, two buffers); cancelling lets
// no more be taken and wakes the workers that wait.
TEST(WorkerPoolTest, JobsWaitUntilAllowedAndCancellingEndsTheRun) {
    JobsRun run;
    WorkerPool pool({.jobs = 6, .workers = 3, .allowed = 2},
                    EachJob([&](std::int64_t job, const WorkerPool::Jobs&) { run.Add(job); }));
    ASSERT_TRUE(pool.WaitForJobsBefore(2));
    EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1}));
    pool.Allow(4);
    ASSERT_TRUE(pool.WaitForJobsBefore(4));
    EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1, 2, 3}));
    EXPECT_FALSE(pool.Stopped());
    pool.Cancel();
    EXPECT_TRUE(pool.Stopped());
    EXPECT_FALSE(pool.WaitForJobsBefore(6));
    pool.Finish();
    EXPECT_NO_THROW(pool.RethrowFailure());
    EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1, 2, 3}));
}

TEST(WorkerPoolTest, WaitingForJobsEndsAtAFailure) {
    WorkerPool pool({.jobs = 8, .workers = 2, .allowed = 8},
                    EachJob([](std::int64_t job, const WorkerPool::Jobs&) {
                        if (job == 1)
                            throw Error("job 1");
                    }));
    EXPECT_FALSE(pool.WaitForJobsBefore(8));
    pool.Finish();
    EXPECT_EQ(FailureText(pool), "job 1");
}

// A pool left without Finish (its caller failed) stops its workers, also those that wait to be
// allowed a job.
TEST(WorkerPoolTest, APoolLeftUnfinishedStopsItsWorkers) {
    JobsRun run;
    {
        WorkerPool pool({.jobs = 100, .workers = 4, .allowed = 3},
                        EachJob([&](std::int64_t job, const WorkerPool::Jobs&) { run.Add(job); }));
        ASSERT_TRUE(pool.WaitForJobsBefore(3));
    }
    EXPECT_EQ(run.Jobs(), (std::set<std::int64_t>{0, 1, 2}));
}

// While the caller waits, it tells the progress now and then (here, until a job has seen a
// report), and not from the workers' threads.
TEST(WorkerPoolTest, TheWaitingCallerReportsProgress) {
    std::atomic<int> reports{0};
    std::atomic<bool> reported_from_worker{false};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> job_saw_report{false};
    ProgressTicker ticker([&](double seconds) {
        EXPECT_GE(seconds, 0.0);
        if (std::this_thread::get_id() != caller)
            reported_from_worker = true;
        ++reports;
    });
    WorkerPool pool({.jobs = 3, .workers = 2},
                    EachJob([&](std::int64_t job, const WorkerPool::Jobs&) {
                        if (job == 0)
                            job_saw_report = Eventually([&] { return reports > 0; });
                    }));
    pool.Finish(&ticker);
    EXPECT_TRUE(job_saw_report);
    EXPECT_FALSE(reported_from_worker);
    // A ticker without a report never reports.
    ProgressTicker silent(nullptr);
    EXPECT_FALSE(silent.Reports());
    silent.ReportNow();
}

}  // namespace
}  // namespace heightconv::blocks
