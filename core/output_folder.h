#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace heightconv {

// A folder that many files are written into, such as the blocks of a map, opened once by the
// name the user gave (a link to the folder is followed there, as for any name the user gives).
// Inside it nothing is reached through a link, which someone sharing the folder could have
// planted: a file's folders are opened (or made) one by one without following links, and a link
// among them is refused; the file is written under a temporary name in its own folder and
// renamed over whatever entry has its name, a link itself and never its target. Opening the
// folder removes there what killed runs left (see temporary_file.h). Failures throw FileError
// with the mapped message.
class OutputFolder {
  public:
    explicit OutputFolder(const std::string& path);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Writes `bytes` as the file `relative_path` ("a/b.conv") inside the folder, whole or not
    // at all. Safe to call from several threads at once.
    void WriteFile(const std::string& relative_path, std::span<const std::byte> bytes) const;

    // What is at `relative_path` inside the folder, looked at as WriteFile would reach it: never
    // through a link (a link, or a folder on its way that is one, is Other). For a regular file
    // of exactly `size` bytes, its first `head.size()` bytes are read into `head`.
    enum class Entry {
        Missing,
        FileOfSize,
        Other,  // a file of another size, a link, a folder, a FIFO, anything unreadable
    };
    Entry Look(const std::string& relative_path, std::int64_t size,
               std::span<std::byte> head) const;

  private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace heightconv
