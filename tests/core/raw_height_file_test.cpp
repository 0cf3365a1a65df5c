#include "core/raw_height_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/height_store.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

namespace fs = std::filesystem;
using namespace heightconv::testing;

using Bytes = std::vector<std::uint8_t>;

// A distinct sample per position, its two bytes different, so a swap or shift shows.
std::uint16_t Pattern(int k) {
    // The odd multiplier gives 65536 different values before they repeat; unsigned arithmetic
    // avoids int overflow at high positions.
    return static_cast<std::uint16_t>(static_cast<unsigned>(k) * 40503u + 0x1234u);
}

Bytes PatternFile(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Byte i belongs to sample i / 2, low byte first, so the file starts 34 12 6B B0. An odd
        // size ends in half a sample.
        const std::uint16_t sample = Pattern(static_cast<int>(i / 2));
        bytes[i] = static_cast<std::uint8_t>(i % 2 == 0 ? sample & 0xFF : sample >> 8);
    }
    return bytes;
}

class RawHeightFileTest : public ::testing::Test {
  protected:
    RawHeightFileTest() {
        // Every sample starts as the complement of the pattern, so each one read shows.
        for (int k = 0; k < kCellCount; ++k)
            Sample(k) = static_cast<std::uint16_t>(~Pattern(k));
    }

    std::string PathOf(std::string_view name) const { return dir_ / name; }

    std::string WriteFile(std::string_view name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        // The temporary stream is closed at the end of this statement, before the caller reads the
        // file. Opening truncates, so a reused name keeps nothing of a longer earlier file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
        return path;
    }

    // Positions run along the rows of 256: k = 258 is row 1, column 2. A position outside the grid
    // throws.
    std::uint16_t& Sample(int k) { return samples_->at(k / kBlockSize).at(k % kBlockSize); }

    // The Error message of reading `path`, "no error", plus a note of any file left open.
    std::string Read(const std::string& path) {
        // Compared again after the read, so a descriptor left open on the error path shows too;
        // the added note then breaks the match with the expected message.
        const int before = CountOpenFds();
        std::string message = "no error";
        try {
            ReadRawHeightFile(*samples_, path);
        } catch (const Error& e) {
            message = e.what();
        }
        if (CountOpenFds() != before)
            message += " (a file was left open)";
        return message;
    }

    // The first position in [from, to) whose sample is not `expected(k)`, or -1.
    int FirstMismatch(int from, int to, const std::function<std::uint16_t(int)>& expected) {
        // An empty range gives -1, as needed by the short files that store nothing.
        for (int k = from; k < to; ++k) {
            if (Sample(k) != expected(k))
                return k;
        }
        return -1;
    }

    TempDir dir_;
    std::unique_ptr<SampleGrid> samples_ = std::make_unique<SampleGrid>();
};

const auto kPattern = [](int k) { return Pattern(k); };
// Must match the fill in the constructor, since it stands for a sample the read did not write.
const auto kUntouched = [](int k) { return static_cast<std::uint16_t>(~Pattern(k)); };

TEST_F(RawHeightFileTest, StoresLittleEndianSamplesRowByRowAndIgnoresTheRest) {
    // 65536 samples of two bytes make 131072; the 1001 bytes behind them must not cause an error.
    const struct {
        const char* what;
        std::size_t size;
    } cases[] = {{"exact size", 131'072}, {"longer file", 131'072 + 1001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(WriteFile("in", PatternFile(c.size))), "no error");
        EXPECT_EQ(FirstMismatch(0, kCellCount, kPattern), -1);
    }
}

TEST_F(RawHeightFileTest, AllOnesIsTheLargestUnsignedSample) {
    EXPECT_EQ(Read(WriteFile("in", Bytes(131'072, 0xFF))), "no error");
    EXPECT_EQ(FirstMismatch(0, kCellCount, [](int) { return 65535; }), -1);
}

// A short file keeps every complete sample it holds before the read fails.
TEST_F(RawHeightFileTest, AShortFileStoresItsCompleteSamplesThenFails) {
    const struct {
        std::size_t size;
        // This is size / 2: 513 bytes hold 256 samples, exactly one row, and the odd byte is not
        // stored.
        int stored;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {513, 256}, {131'070, 65'535}, {131'071, 65'535}};
    for (const auto& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.size) + " bytes");
        // The grid still holds the samples of the previous case, so it is refilled each time.
        for (int k = 0; k < kCellCount; ++k)
            Sample(k) = kUntouched(k);
        EXPECT_EQ(Read(WriteFile("in", PatternFile(c.size))), "Read beyond end of file");
        EXPECT_EQ(FirstMismatch(0, c.stored, kPattern), -1);
        EXPECT_EQ(FirstMismatch(c.stored, kCellCount, kUntouched), -1);
    }
}

TEST_F(RawHeightFileTest, ReportsThePathErrorsAndChangesNothing) {
    // Needed by the third case, which opens a folder in place of a file.
    fs::create_directory(dir_.Path() / "folder");
    const struct {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing file", PathOf("missing"), "File not found"},
        {"missing folder", PathOf("missing/in"), "Invalid filename"},
        {"a folder", PathOf("folder"), "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.path), c.message);
        EXPECT_EQ(FirstMismatch(0, kCellCount, kUntouched), -1);
    }
    // A failed read must not create the file it was looking for.
    EXPECT_FALSE(fs::exists(PathOf("missing")));
}

// The file is opened for reading only: a child that may read but not write the file still
// reads it whole.
TEST_F(RawHeightFileTest, OpensTheFileReadOnly) {
    const std::string path = WriteFile("read-only.raw", PatternFile(kRawHeightFileSize));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string report = InChild([&] {
        if (!DropRoot())
            return std::string(kSkip) + "cannot give up root in a child process";
        if (std::FILE* writable = std::fopen(path.c_str(), "r+")) {
            std::fclose(writable);
            return std::string(kSkip) + "the file can still be opened for writing";
        }
        if (errno != EACCES)
            return std::string(kSkip) + "the temp folder is out of reach (" + strerror(errno) + ")";
        const std::string message = Read(path);
        if (message != "no error")
            return message;
        return FirstMismatch(0, kCellCount, Pattern) == -1 ? std::string("read whole")
                                                           : std::string("read wrong samples");
    });
    if (const auto reason = SkipReason(report))
        GTEST_SKIP() << *reason;
    EXPECT_EQ(report, "read whole");
}

// --- from the raw file to the conversion file ---------------------------------------------------

Bytes Record(std::int16_t upper, std::int16_t lower) {
    const auto u = static_cast<std::uint16_t>(upper);
    const auto l = static_cast<std::uint16_t>(lower);
    return {0,
            0,
            static_cast<std::uint8_t>(u & 0xFF),
            static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(l & 0xFF),
            static_cast<std::uint8_t>(l >> 8)};
}

struct FileToRecordsCase {
    const char* what;
    Bytes file;
    Bytes record;               // of every cell but the one at `special_offset`
    std::size_t specialOffset;  // 0 when every record is the same
    Bytes specialRecord;
};

TEST_F(RawHeightFileTest, RawFileBytesGiveTheKnownConversionRecords) {
    Bytes one_sample(131'072, 0);
    one_sample[2] = 0x40;  // sample 1 = 64
    // Sample 0 gives an upper height of -8192, 64 gives -8184 and 65535 gives 0, each with a lower
    // height 32 less. Offset 1554 is 18 + 6 * 256, so sample 1, in row 0 and column 1, lands in
    // cell 256: rows and columns change places.
    const FileToRecordsCase cases[] = {
        {"all zero", Bytes(131'072, 0), {0x00, 0x00, 0x00, 0xE0, 0xE0, 0xDF}, 0, {}},
        {"all FF", Bytes(131'072, 0xFF), {0x00, 0x00, 0x00, 0x00, 0xE0, 0xFF}, 0, {}},
        {"sample 1 = 64", one_sample, Record(-8192, -8224), 1'554, Record(-8184, -8216)},
    };
    auto store = std::make_unique<HeightStore>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: conversion works on RawSamples, and the bytes are built from its
        // result.
        ReadRawHeightFile(store->RawSamples, WriteFile("in", c.file));
        ConvertRawSamples(*store, -8192);
        const auto bytes = ConversionFileBytes(*store);
        // Guards the pointer arithmetic below: the last record ends at 18 + 6 * 65536 = 393234.
        ASSERT_EQ(bytes.size(), 393'234u);
        for (int i = 0; i < kCellCount; ++i) {
            const std::size_t offset = 18 + 6 * static_cast<std::size_t>(i);
            const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
            // Records start at offset 18, so a special offset of 0 never matches a cell.
            const Bytes& expected = offset == c.specialOffset ? c.specialRecord : c.record;
            if (!std::equal(expected.begin(), expected.end(), at)) {
                ADD_FAILURE() << "record of cell " << i << " differs";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace heightconv
