#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/height_listing.h"
#include "core/height_store.h"
#include "tests/support/mixed_store.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

namespace fs = std::filesystem;

using namespace heightconv::testing;

// --- the two writers ----------------------------------------------------------------------------

struct Writer {
    const char* name;
    void (*write)(const HeightStore&, const std::string&);
    std::string (*expected)(const HeightStore&);
    // What stays of the file when the system takes 1001 bytes of it: whole 2-byte words of a
    // conversion file, every byte of text.
    std::size_t keptOf1001;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

// A limit of 1001 cuts the 501st word in half, so 1000 bytes stay. The lambda captures nothing,
// which lets it convert to a plain function pointer.
const Writer kConversionFileWriter{
    "ConversionFile", WriteConversionFile,
    [](const HeightStore& s) { return AsString(ConversionFileBytes(s)); }, 1000};
const Writer kHeightListingWriter{
    "HeightListing", WriteHeightListing,
    [](const HeightStore& s) { return HeightListingText(s.Heightmap); }, 1001};

// The leading :: matters: inside heightconv, plain testing would find heightconv::testing instead
// of googletest.
class WriterTest : public ::testing::TestWithParam<Writer> {
  protected:
    std::string WriteTo(const std::string& path) {
        return LeakFreeMessageOf([&] { GetParam().write(*store_, path); });
    }

    TempDir dir_;
    std::unique_ptr<HeightStore> store_ = MixedStore();
};

TEST_P(WriterTest, WritesExactlyTheOutputIntoANewOrALongerFile) {
    const std::string expected = GetParam().expected(*store_);
    const std::string path = dir_ / "out";
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a longer file" : "new file");
        // The 2,000,000 old bytes exceed the 393,234 of a conversion file, so a writer that did
        // not cut the file down would leave a tail of Z behind.
        if (existing)
            WriteWholeFile(path, std::string(2'000'000, 'Z'), fs::perms::owner_all);
        ASSERT_EQ(WriteTo(path), "no error");
        // A plain truth check keeps a failure from printing both contents in full; the size in the
        // message helps to tell a leftover tail from a wrong byte.
        EXPECT_TRUE(ReadWholeFile(path) == expected) << "file size " << fs::file_size(path);
    }
}

struct PathErrorCase {
    const char* what;
    std::string path;
    const char* message;
};

TEST_P(WriterTest, ReportsThePathErrors) {
    // The folder and the plain file exist so that the targets below fail for different reasons.
    // /dev/full opens normally and refuses writes with ENOSPC, so that failure comes after a
    // successful open.
    fs::create_directory(dir_ / "folder");
    WriteWholeFile(dir_ / "plain", "x", fs::perms::owner_all);
    const PathErrorCase cases[] = {
        {"missing folder", dir_ / "missing/out", "Invalid filename"},
        {"a file in place of the folder", dir_ / "plain/out", "Invalid filename"},
        {"a folder as the target", dir_ / "folder", "File access denied"},
        {"a full device", "/dev/full", "Disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteTo(c.path), c.message);
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_P(WriterTest, ReportsAReadOnlyTargetAndLeavesItAlone) {
    const std::string control = dir_ / "writable";
    const std::string target = dir_ / "read-only";
    // The child may run as another user, so the control is writable by everyone, and the target is
    // readable by everyone but writable by none.
    WriteWholeFile(control, "", fs::perms::all);
    WriteWholeFile(target, "keep",
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string report = InChild([&] {
        if (!DropRoot())
            return std::string(kSkip) + "cannot give up root in a child process";
        // The control proves the child reaches the folder, so a refusal below is the file mode's.
        const std::string control_message =
            LeakFreeMessageOf([&] { GetParam().write(*store_, control); });
        if (control_message != "no error") {
            return std::string(kSkip) + "an unprivileged user cannot write into the temp folder (" +
                   control_message + ")";
        }
        return LeakFreeMessageOf([&] { GetParam().write(*store_, target); });
    });
    // The child can hand back text but cannot skip the parent's test, so the skip happens here.
    if (const auto reason = SkipReason(report))
        GTEST_SKIP() << *reason;
    EXPECT_EQ(report, "File access denied");
    // The old content shows that the refusal came before the file was emptied.
    EXPECT_EQ(ReadWholeFile(target), "keep");
}

TEST_P(WriterTest, ReportsTooManyOpenFiles) {
    const std::string path = dir_ / "out";
    const std::string report = InChild([&] {
        // This has to be the last step before the write, since anything else that needs a
        // descriptor would fail as well. Plain MessageOf fits here: counting open files by listing
        // a folder would need a descriptor too.
        if (!UseUpFileDescriptors())
            return std::string(kSkip) + "cannot lower the file limit";
        return MessageOf([&] { GetParam().write(*store_, path); });
    });
    if (const auto reason = SkipReason(report))
        GTEST_SKIP() << *reason;
    EXPECT_EQ(report, "Too many open files");
    EXPECT_FALSE(fs::exists(path));
}

// A file size limit stops the write part-way; SIGXFSZ is ignored so write() fails with EFBIG.
std::string WriteUnderSizeLimit(const Writer& writer, const HeightStore& store,
                                const std::string& path, rlim_t size_limit) {
    return InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        // Reading the limit first keeps the hard limit as it is. setrlimit refuses a soft limit
        // above the hard one, so a zeroed struct with just rlim_cur set would fail.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = size_limit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string(kSkip) + "setrlimit failed";
        return LeakFreeMessageOf([&] { writer.write(store, path); });
    });
}

TEST_P(WriterTest, ReportsAShortWriteAndKeepsOnlyWhatWasWritten) {
    const std::string path = dir_ / "out";
    const std::string report = WriteUnderSizeLimit(GetParam(), *store_, path, 1001);
    if (const auto reason = SkipReason(report))
        GTEST_SKIP() << *reason;
    EXPECT_EQ(report, "I/O error " + std::to_string(EFBIG));
    EXPECT_EQ(ReadWholeFile(path), GetParam().expected(*store_).substr(0, GetParam().keptOf1001));
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterTest,
                         ::testing::Values(kConversionFileWriter, kHeightListingWriter),
                         [](const auto& info) { return std::string(info.param.name); });

// The kept size is the limit rounded down to an even number: a limit of 1 leaves an empty file, 18
// ends right after the header, and 393,233 is one byte short of the whole file and costs its last
// word.
struct SizeLimitCase {
    rlim_t limit;
    std::size_t kept;
};

// A word cut in half is no word: the file ends after the last complete one.
TEST(ConversionFileShortWriteTest, KeepsEveryCompleteWordAndNothingMore) {
    TempDir dir;
    const auto store = MixedStore();
    const std::string expected = AsString(ConversionFileBytes(*store));
    const SizeLimitCase cases[] = {{1, 0}, {18, 18}, {19, 18}, {1001, 1000}, {393'233, 393'232}};
    for (const auto& c : cases) {
        SCOPED_TRACE("size limit " + std::to_string(c.limit));
        const std::string path = dir / "out";
        const std::string report =
            WriteUnderSizeLimit(kConversionFileWriter, *store, path, c.limit);
        if (const auto reason = SkipReason(report))
            GTEST_SKIP() << *reason;
        EXPECT_EQ(report, "I/O error " + std::to_string(EFBIG));
        EXPECT_EQ(ReadWholeFile(path), expected.substr(0, c.kept));
    }
}

// --- reading ------------------------------------------------------------------------------------

std::string OpenForReading(const std::string& path) {
    return LeakFreeMessageOf([&] {
        InputFile file(path);
        file.Close();
    });
}

TEST(InputFileTest, ReportsThePathErrors) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    WriteWholeFile(dir / "plain", "x", fs::perms::owner_all);
    const PathErrorCase cases[] = {
        {"missing file", dir / "missing", "File not found"},
        {"missing folder", dir / "missing/in", "Invalid filename"},
        {"a file in place of the folder", dir / "plain/in", "Invalid filename"},
        {"a folder", dir / "folder", "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenForReading(c.path), c.message);
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(InputFileTest, ReadsUpToTheBufferAndFewerAtTheEnd) {
    TempDir dir;
    WriteWholeFile(dir / "in", "0123456789", fs::perms::owner_all);
    InputFile file(dir / "in");
    // Six bytes against a file of ten: the reads return 6, then 4, then 0, and 0 marks the end
    // rather than an error.
    std::array<std::byte, 6> buffer{};
    EXPECT_EQ(file.ReadUpTo(buffer), 6u);
    EXPECT_EQ(static_cast<char>(buffer[5]), '5');
    EXPECT_EQ(file.ReadUpTo(buffer), 4u);
    EXPECT_EQ(static_cast<char>(buffer[0]), '6');
    EXPECT_EQ(file.ReadUpTo(buffer), 0u);
    file.Close();
}

// A caller with words of its own for file failures gets the system's error number as well.
TEST(InputFileTest, FailuresCarryTheSystemErrorNumber) {
    TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    const struct {
        std::string path;
        int errorNumber;
        std::string message;
    } cases[] = {
        {dir / "missing", ENOENT, "File not found"},
        {dir / "no-folder/missing", ENOENT, "Invalid filename"},
        {dir / "folder", EISDIR, "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            InputFile file(c.path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), c.errorNumber);
            EXPECT_STREQ(error.what(), c.message.c_str());
        }
    }
}

TEST(InputFileTest, TellsItsKindAndSizeAndReadsAtAnOffset) {
    TempDir dir;
    WriteWholeFile(dir / "f", "0123456789");
    InputFile file(dir / "f");
    EXPECT_TRUE(file.IsRegular());
    EXPECT_EQ(file.Size(), 10);
    std::array<std::byte, 4> buffer{};
    EXPECT_EQ(file.ReadUpToAt(buffer, 7), 3u);
    EXPECT_EQ(static_cast<char>(buffer[0]), '7');
    EXPECT_EQ(static_cast<char>(buffer[2]), '9');
    // Reading at an offset leaves the file position alone.
    EXPECT_EQ(file.ReadUpTo(buffer), 4u);
    EXPECT_EQ(static_cast<char>(buffer[0]), '0');

    const std::string fifo = dir / "fifo";
    if (!MakeFifo(fifo))
        GTEST_SKIP() << kNoFifoHere;
    EXPECT_FALSE(InputFile(fifo).IsRegular());
}

TEST(InputFileTest, ReportsAnUnreadableFile) {
    TempDir dir;
    const std::string control = dir / "readable";
    const std::string target = dir / "write-only";
    // Both read bits are needed: the child is the file's owner when the tests run as an ordinary
    // user and somebody else when they run as root. The target has no read bit for either.
    WriteWholeFile(control, "x", fs::perms::owner_read | fs::perms::others_read);
    WriteWholeFile(target, "x", fs::perms::owner_write);
    const std::string report = InChild([&] {
        if (!DropRoot())
            return std::string(kSkip) + "cannot give up root in a child process";
        const std::string control_message = OpenForReading(control);
        if (control_message != "no error") {
            return std::string(kSkip) + "an unprivileged user cannot read the temp folder (" +
                   control_message + ")";
        }
        return OpenForReading(target);
    });
    if (const auto reason = SkipReason(report))
        GTEST_SKIP() << *reason;
    EXPECT_EQ(report, "File access denied");
}

TEST(InputFileTest, ReportsTooManyOpenFiles) {
    TempDir dir;
    WriteWholeFile(dir / "in", "x", fs::perms::owner_all);
    const std::string report = InChild([&] {
        if (!UseUpFileDescriptors())
            return std::string(kSkip) + "cannot lower the file limit";
        return MessageOf([&] { InputFile file(dir / "in"); });
    });
    if (const auto reason = SkipReason(report))
        GTEST_SKIP() << *reason;
    EXPECT_EQ(report, "Too many open files");
}

// --- the one message table ----------------------------------------------------------------------

struct MessageCase {
    int errorNumber;
    bool reading;
    std::string path;
    std::string message;
};

// The conditions the tests above cannot provoke on demand.
TEST(FileErrorMessageTest, MapsEachConditionToItsMessage) {
    TempDir dir;
    const MessageCase cases[] = {
        {ENOENT, true, dir / "no-file", "File not found"},
        {ENOENT, true, "no-file-in-the-current-folder", "File not found"},
        {ENOENT, true, dir / "no-folder/no-file", "Invalid filename"},
        {ENOENT, false, dir / "no-folder/no-file", "Invalid filename"},
        {EACCES, false, dir / "f", "File access denied"},
        {EACCES, true, dir / "f", "File access denied"},
        {EISDIR, false, dir / "f", "File access denied"},
        {EPERM, false, dir / "f", "File access denied"},
        {EROFS, false, dir / "f", "File access denied"},
        {ETXTBSY, false, dir / "f", "File access denied"},
        {ENOTDIR, true, dir / "f/g", "Invalid filename"},
        {ENAMETOOLONG, false, dir / "f", "Invalid filename"},
        {ENAMETOOLONG, true, dir / "f", "Invalid filename"},
        {EMFILE, true, dir / "f", "Too many open files"},
        {ENFILE, false, dir / "f", "Too many open files"},
        {ENOSPC, false, dir / "f", "Disk full"},
        {EDQUOT, false, dir / "f", "Disk full"},
        {EIO, true, dir / "f", "I/O error " + std::to_string(EIO)},
        {EFBIG, false, dir / "f", "I/O error " + std::to_string(EFBIG)},
        {EINVAL, false, dir / "f", "I/O error " + std::to_string(EINVAL)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("errno " + std::to_string(c.errorNumber) +
                     (c.reading ? " reading " : " writing ") + c.path);
        EXPECT_EQ(FileErrorMessage(c.errorNumber, c.reading, c.path), c.message);
    }
}

}  // namespace
}  // namespace heightconv
