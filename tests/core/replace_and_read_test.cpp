#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/height_listing.h"
#include "core/temporary_file.h"
#include "tests/support/mixed_store.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

using namespace heightconv::testing;
namespace fs = std::filesystem;

std::string FolderOf(const TempDir& dir) {
    return fs::path(dir / "x").parent_path().string();
}

// --- writing beside the path, then renaming -----------------------------------------------------

class ReplacingWriteTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& path) {
        return LeakFreeMessageOf(
            [&] { WriteConversionFile(*store_, path, WriteMode::ReplaceWhenComplete); });
    }

    TempDir dir_;
    std::unique_ptr<HeightStore> store_ = MixedStore();
    // Members are initialised in the order they are declared and this one dereferences store_, so
    // it must stay after it.
    std::string expected_ = AsString(ConversionFileBytes(*store_));
};

TEST_F(ReplacingWriteTest, ReplacesTheFileWholeKeepingItsModeAndLeavesNothingElse) {
    const std::string path = dir_ / "out.conv";
    // Mode 0640 differs from the 0600 that mkstemp gives and from the 0644 of a plain create under
    // umask 022, so a mode not carried over shows.
    WriteWholeFile(path, "old",
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(Write(path), "no error");
    EXPECT_TRUE(ReadWholeFile(path) == expected_);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(NamesIn(FolderOf(dir_)), std::vector<std::string>{"out.conv"});
}

TEST_F(ReplacingWriteTest, WritesTheFileALinkNamesAndKeepsTheLink) {
    WriteWholeFile(dir_ / "target.conv", "old", fs::perms::owner_all);
    // The target is relative, so it is resolved from the link's own folder, not the working
    // directory. Renaming over the path as given would turn the link into a regular file and leave
    // target.conv at "old".
    fs::create_symlink("target.conv", dir_ / "link.conv");
    ASSERT_EQ(Write(dir_ / "link.conv"), "no error");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.conv"));
    EXPECT_TRUE(ReadWholeFile(dir_ / "target.conv") == expected_);
}

TEST_F(ReplacingWriteTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
    fs::create_directory(dir_ / "folder");
    const std::string old_file = dir_ / "old.conv";
    WriteWholeFile(old_file, "keep", fs::perms::owner_all);
    EXPECT_EQ(Write(dir_ / "missing/out"), "Invalid filename");
    EXPECT_EQ(Write(dir_ / "folder"), "File access denied");

    // A size limit stops the write part-way.
    const std::string report = InChild([&] {
        // By default SIGXFSZ kills a process that writes past its size limit. Ignored, it lets the
        // write fail with EFBIG, which can be reported and cleaned up after. The limit and the
        // ignored signal stay with the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1001;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string(kSkip) + "setrlimit failed";
        return Write(old_file);
    });
    EXPECT_EQ(report, "I/O error " + std::to_string(EFBIG));
    EXPECT_EQ(ReadWholeFile(old_file), "keep");
    EXPECT_EQ(NamesIn(FolderOf(dir_)), (std::vector<std::string>{"folder", "old.conv"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(ReplacingWriteTest, AnInterruptingSignalRemovesTheTemporaryFile) {
    const std::string old_file = dir_ / "old.conv";
    WriteWholeFile(old_file, "keep", fs::perms::owner_all);
    const std::string report = InChild([&] {
        RemoveTemporaryFileOnSignals();
        OutputFile file(old_file, WriteMode::ReplaceWhenComplete);
        // The length 7 leaves out the terminating zero. The file is not closed, so its temporary
        // file still exists when the signal comes.
        file.Write(std::as_bytes(std::span("partial", 7)), 1);
        std::raise(SIGTERM);
        return std::string("signal ignored");
    });
    EXPECT_EQ(report, " (child ended abnormally)");
    EXPECT_EQ(ReadWholeFile(old_file), "keep");
    EXPECT_EQ(NamesIn(FolderOf(dir_)), std::vector<std::string>{"old.conv"});
}

// Writers on several threads each have a temporary file in flight; a signal removes them all.
TEST_F(ReplacingWriteTest, AnInterruptingSignalRemovesEveryTemporaryFileInFlight) {
    const std::string report = InChild([&] {
        RemoveTemporaryFileOnSignals();
        constexpr int kWriters = 3;
        // The vector has its full size before the threads start, so each fills its own slot
        // without a lock. Holding the files out here keeps them open after their threads have
        // ended.
        std::vector<std::unique_ptr<OutputFile>> files(kWriters);
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i) {
            writers.emplace_back([&, i] {
                files[i] = std::make_unique<OutputFile>(dir_ / ("out" + std::to_string(i)),
                                                        WriteMode::ReplaceWhenComplete);
                files[i]->Write(std::as_bytes(std::span("partial", 7)), 1);
            });
        }
        for (auto& writer : writers)
            writer.join();
        // No file has been closed, so the names counted are those of temporary files. Without this
        // check the test would also pass if none had been made.
        if (NamesIn(FolderOf(dir_)).size() != kWriters)
            return std::string("the temporary files are missing");
        std::raise(SIGTERM);
        return std::string("signal ignored");
    });
    EXPECT_EQ(report, " (child ended abnormally)");
    EXPECT_EQ(NamesIn(FolderOf(dir_)), std::vector<std::string>{});
}

// Renaming over a pipe (or a device such as /dev/null) would remove it; it is written into.
TEST_F(ReplacingWriteTest, APipeIsWrittenInPlaceAndStays) {
    const std::string path = dir_ / "pipe";
    if (!MakeFifo(path))
        GTEST_SKIP() << kNoFifoHere;
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread drain([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::array<char, 65536> buffer;
        while (received.size() < expected_.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(reader, buffer.data(), buffer.size());
            if (n > 0)
                received.append(buffer.data(), static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::string message = Write(path);
    drain.join();
    ::close(reader);
    EXPECT_EQ(message, "no error");
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_TRUE(received == expected_) << received.size() << " bytes received";
}

TEST_F(ReplacingWriteTest, TheListingIsWrittenTheSameWay) {
    const std::string path = dir_ / "levels.txt";
    WriteWholeFile(path, "old", fs::perms::owner_all);
    ASSERT_EQ(LeakFreeMessageOf(
                  [&] { WriteHeightListing(*store_, path, WriteMode::ReplaceWhenComplete); }),
              "no error");
    EXPECT_EQ(ReadWholeFile(path), HeightListingText(store_->Heightmap));
    EXPECT_EQ(NamesIn(FolderOf(dir_)), std::vector<std::string>{"levels.txt"});
}

// Pieces written at their offsets, out of order, make the file only when it is closed; one that
// the system refuses leaves the old file and no temporary file.
TEST_F(ReplacingWriteTest, WritesAtOffsetsInAnyOrderAndAppearsWhole) {
    const std::string path = dir_ / "map.raw";
    WriteWholeFile(path, "old", fs::perms::owner_all);
    const auto bytes = [](const char* text) { return std::as_bytes(std::span(text, 2)); };
    std::string before_close;
    ASSERT_EQ(LeakFreeMessageOf([&] {
                  OutputFile file(path, WriteMode::ReplaceWhenComplete);
                  // This piece starts four bytes into an empty file; the next two fill bytes 0 to
                  // 3, giving abcdef.
                  file.WriteAt(bytes("ef"), 4);
                  file.WriteAt(bytes("ab"), 0);
                  file.WriteAt(bytes("cd"), 2);
                  before_close = ReadWholeFile(path);
                  file.Close();
              }),
              "no error");
    EXPECT_EQ(before_close, "old");
    EXPECT_EQ(ReadWholeFile(path), "abcdef");
    EXPECT_EQ(NamesIn(FolderOf(dir_)), std::vector<std::string>{"map.raw"});

    const std::string report = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1001;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string(kSkip) + "setrlimit failed";
        return LeakFreeMessageOf([&] {
            OutputFile file(path, WriteMode::ReplaceWhenComplete);
            file.WriteAt(bytes("ab"), 0);
            // Offset 2000 lies past the limit of 1001, so this piece is refused although the one
            // before it fits. The error then unwinds through the open file, which must take its
            // temporary file with it.
            file.WriteAt(bytes("yz"), 2000);
            file.Close();
        });
    });
    EXPECT_EQ(report, "I/O error " + std::to_string(EFBIG));
    EXPECT_EQ(ReadWholeFile(path), "abcdef");
    EXPECT_EQ(NamesIn(FolderOf(dir_)), std::vector<std::string>{"map.raw"});
}

// --- reading a conversion file back -------------------------------------------------------------

TEST(ReadConversionFileTest, GivesBackTheHeaderAndBothPlanes) {
    TempDir dir;
    const auto written = MixedStore();
    written->HeaderWords[0] = 0xBEEF;
    written->LowerHeights[CellIndex(3, 200)] = 12345;  // planes are read independently
    WriteConversionFile(*written, dir / "in.conv");
    auto read = std::make_unique<HeightStore>();
    ASSERT_EQ(LeakFreeMessageOf([&] { ReadConversionFile(dir / "in.conv", *read); }), "no error");
    EXPECT_EQ(read->HeaderWords, written->HeaderWords);
    EXPECT_TRUE(read->UpperHeights == written->UpperHeights);
    EXPECT_TRUE(read->LowerHeights == written->LowerHeights);
}

struct RefusedFileCase {
    const char* what;
    std::string bytes;
    const char* message;
};

TEST(ReadConversionFileTest, RefusesAWrongSizeOrARecordNotStartingWithZero) {
    TempDir dir;
    const std::string good = AsString(ConversionFileBytes(*MixedStore()));
    std::string bad_record = good;
    bad_record[18 + 6 * CellIndex(3, 1) + 1] = 1;  // high byte of the record's first word
    const RefusedFileCase cases[] = {
        {"empty", "", "Not a conversion file: it holds 0 bytes instead of 393234"},
        {"one byte short", good.substr(1),
         "Not a conversion file: it holds 393233 bytes instead of 393234"},
        {"one byte long", good + "x",
         "Not a conversion file: it holds 393235 bytes instead of 393234"},
        {"record of cell (3, 1)", bad_record,
         "Not a conversion file: the record of cell (3, 1) starts with 256 instead of 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir / "in.conv", c.bytes, fs::perms::owner_all);
        auto store = std::make_unique<HeightStore>();
        store->UpperHeights[0] = 77;
        EXPECT_EQ(LeakFreeMessageOf([&] { ReadConversionFile(dir / "in.conv", *store); }),
                  c.message);
        EXPECT_EQ(store->UpperHeights[0], 77) << "the store changed before the refusal";
    }
    auto store = std::make_unique<HeightStore>();
    EXPECT_EQ(MessageOf([&] { ReadConversionFile(dir / "missing.conv", *store); }),
              "File not found");
}

}  // namespace
}  // namespace heightconv
