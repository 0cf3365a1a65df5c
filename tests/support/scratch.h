#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers shared by the tests that work with real files and processes: scratch folders, whole
// files, open-descriptor counts, error messages, and children that change their identity or
// limits without touching the test process.
namespace heightconv::testing {

// A fresh folder per test, readable by every user so that a child without root can reach it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }
    std::string Path(std::string_view name) const { return (path_ / name).string(); }
    std::string operator/(std::string_view name) const { return Path(name); }

    // A file of the folder: written (returning its path), read ("<missing>" when there is
    // none), looked for.
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;
    // Every name in the folder, hidden ones included, sorted.
    std::vector<std::string> Names() const;

  private:
    std::filesystem::path path_;
    std::string folder_;
};

// Every name in `folder`, hidden ones included, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view content,
                    std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_write |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);

// Descriptors this process holds open right now.
int CountOpenFds();

// The message of the heightconv::Error that `command` throws, or "no error".
std::string MessageOf(const std::function<void()>& command);

// Like MessageOf, and notes any file left open, whichever way the command ended.
std::string LeakFreeMessageOf(const std::function<void()>& command);

// Makes a FIFO at `path`; false where the system has none (Windows), which a test reports as
// its reason to skip.
bool MakeFifo(const std::string& path);
inline constexpr char kNoFifoHere[] = "this system has no FIFO";
// Whether this system has FIFOs at all, so that a test may require one to be made.
bool HasFifos();

// Makes `link` a symbolic link to `target` (a file or a folder, named from the link's folder,
// with '/' between names). False where none can be made (Wine's CreateSymbolicLinkW answers yes
// and makes nothing), which a test reports as its reason to skip.
bool MakeSymbolicLink(const std::string& target, const std::string& link);
inline constexpr char kNoLinksHere[] = "this system makes no symbolic links (Wine)";
// Whether `path` is a symbolic link itself.
bool IsSymbolicLink(const std::string& path);

// This process's id, and that of a process that has ended (a child's, which waited for).
std::uint64_t ThisProcessId();
std::uint64_t EndedProcessId();

// For a child only: the memory the process may still take is held to `headroom_bytes` beyond
// what it has now (an address space limit; on Windows a job's memory limit).
void LimitMemoryToHeadroom(std::size_t headroom_bytes);

// The system's own words, as a picture's "Cannot open file" message gives them, for a file that
// is missing and for a folder opened as a file.
std::string SystemWordsForMissingFile();
std::string SystemWordsForFolder();

// A child's report that starts with this means it could not run its test here.
inline constexpr std::string_view kSkip = "skip: ";
std::optional<std::string_view> SkipReason(std::string_view report);

// Runs `action` in a forked child, for limits and identities the test process must keep, and
// returns the text it reports.
std::string InChild(const std::function<std::string()>& action);

// For a child only: root passes every permission check, so it becomes "nobody". False when it
// cannot.
bool DropRoot();

// For a child only: the descriptor limit drops to the lowest free descriptor, so that nothing
// more can be opened.
bool UseUpFileDescriptors();

}  // namespace heightconv::testing
