#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <random>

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
std::atomic<bool> ending_claimed{false};
// A step that the system keeps from finishing (a hung network file system) must not keep the
// process from ending: the handler waits this long at most.
constexpr long kLongestNamingWaitNanoseconds = 2'000'000'000;

constexpr std::uint32_t kNameNumbers = 1'000'000'000;
constexpr std::size_t kMostHostNameBytes = 64;
constexpr char kUnknownHost[] = "unknown";

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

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

bool ClaimEnding() {
    return !ending_claimed.exchange(true);
}

void Step(TemporaryFileStep step) {
    if (OnTemporaryFileStep != nullptr)
        OnTemporaryFileStep(step);
}

std::string FolderOf(const std::string& path) {
    const auto folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Seeding costs far more than a name, and a tiles run makes thousands: once per thread.
std::string FreshTemporaryName(std::uint64_t process_id) {
    thread_local std::mt19937 random(std::random_device{}());
    return kTemporaryNameStart + HostNameForTemporaries() + "-" + std::to_string(process_id) + "-" +
           std::to_string(random() % kNameNumbers) + kTemporaryNameEnd;
}

std::optional<std::uint64_t> ProcessOfTemporaryName(std::string_view name,
                                                    std::uint64_t own_process_id) {
    if (!name.starts_with(kTemporaryNameStart) || !name.ends_with(kTemporaryNameEnd))
        return std::nullopt;
    name.remove_prefix(std::string_view(kTemporaryNameStart).size());
    name.remove_suffix(std::string_view(kTemporaryNameEnd).size());
    // HOST-PID-NUMBER, and the host's name may hold dashes of its own.
    const std::size_t number_dash = name.rfind('-');
    if (number_dash == std::string_view::npos || number_dash == 0)
        return std::nullopt;
    const std::size_t pid_dash = name.rfind('-', number_dash - 1);
    if (pid_dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = name.substr(0, pid_dash);
    const std::string_view pid_text = name.substr(pid_dash + 1, number_dash - pid_dash - 1);
    if (host != HostNameForTemporaries() || !AllDigits(pid_text) ||
        !AllDigits(name.substr(number_dash + 1)))
        return std::nullopt;
    std::uint64_t pid = 0;
    const auto [end, error] =
        std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (error != std::errc() || pid == 0 || pid == own_process_id)
        return std::nullopt;
    return pid;
}

std::string HostNameForNames(std::string system_name) {
    if (system_name.empty())
        return kUnknownHost;
    system_name.resize(std::min(system_name.size(), kMostHostNameBytes));
    // Only what a file name holds anywhere, whatever the host is called.
    for (char& c : system_name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            c = '_';
    }
    return system_name;
}

}  // namespace heightconv::pending
