#include <atomic>
#include <cstring>
#include <filesystem>

#include "core/pending_files.h"

namespace heightconv::pending {
namespace {

// Temporary files in progress, for the signal handler, which may only read plain memory. Each
// slot is claimed by one writer at a time, so several threads can write files at once.
constexpr int kPendingSlots = 256;
constexpr std::size_t kLongestPendingPath = 4096;  // bytes of UTF-8, with the final zero
enum SlotState : int { Free = 0, Claimed = 1, Set = 2 };
struct PendingSlot {
    std::atomic<int> state{Free};
    char path[kLongestPendingPath];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
// Zero when the program is loaded, and so untouched until used: initialised at start-up, the
// megabyte of slots would cost every run a page fault per slot.
constinit PendingSlot pending_slots[kPendingSlots]{};

// The handler and the threads that make or rename files meet through these two: a thread counts
// itself in before it looks at `ending`, the handler sets `ending` before it looks at the count,
// so either the thread sees the process ending or the handler waits for the thread's step.
std::atomic<bool> ending{false};
std::atomic<int> threads_naming{0};
// A step that the system keeps from finishing (a hung network file system) must not keep the
// process from ending: the handler waits this long at most.
constexpr long kLongestNamingWaitNanoseconds = 2'000'000'000;

}  // namespace

// A path that finds no free slot is simply not removed on a signal.
void Remember(const std::string& path) {
    if (path.size() >= kLongestPendingPath)
        return;
    for (PendingSlot& slot : pending_slots) {
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Claimed)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(Set);
            return;
        }
    }
}

void Forget(const std::string& path) {
    for (PendingSlot& slot : pending_slots) {
        if (slot.state.load() == Set && path == slot.path) {
            slot.state.store(Free);
            return;
        }
    }
}

void RemoveAll(void (*remove)(const char* path)) {
    for (PendingSlot& slot : pending_slots) {
        if (slot.state.load() == Set)
            remove(slot.path);
    }
}

bool EnterNaming() {
    threads_naming.fetch_add(1);
    if (!ending.load())
        return true;
    threads_naming.fetch_sub(1);
    return false;
}

void LeaveNaming() {
    threads_naming.fetch_sub(1);
}

void BeginEnding(void (*pause_briefly)(), long pause_nanoseconds) {
    ending.store(true);
    for (long waited = 0; threads_naming.load() != 0 && waited < kLongestNamingWaitNanoseconds;
         waited += pause_nanoseconds) {
        pause_briefly();
    }
}

void Step(TemporaryFileStep step) {
    if (OnTemporaryFileStep != nullptr)
        OnTemporaryFileStep(step);
}

std::string FolderOf(const std::string& path) {
    const auto folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace heightconv::pending
