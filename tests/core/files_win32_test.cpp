// Files on Windows: the system's error codes in the program's words, wide paths from UTF-8, and
// a write that replaces its destination only when whole (MoveFileExW), or fails leaving it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/conversion_file.h"
#include "core/error.h"
#include "core/file_io.h"
#include "tests/support/mixed_store.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

using namespace heightconv::testing;
namespace fs = std::filesystem;

constexpr char kOld[] = "old content";

std::span<const std::byte> BytesOf(const std::string& text) {
    return std::as_bytes(std::span(text));
}

std::string WriteReplacing(const std::string& path, const std::string& content) {
    return LeakFreeMessageOf([&] {
        OutputFile file(path, WriteMode::ReplaceWhenComplete);
        file.Write(BytesOf(content), 1);
        file.Close();
    });
}

std::string ReadMessage(const std::string& path) {
    return MessageOf([&] { InputFile file(path); });
}

struct CodeCase {
    DWORD code;
    bool forRead;
    const char* message;
};

TEST(Win32FileErrorTest, MapsEachSystemCodeToTheProgramsMessage) {
    TempDir dir;
    // ERROR_FILE_NOT_FOUND names a missing file in a folder that exists (the temporary one).
    const std::string in_folder = dir / "missing";
    const CodeCase cases[] = {
        {ERROR_FILE_NOT_FOUND, true, "File not found"},
        {ERROR_FILE_NOT_FOUND, false, "Invalid filename"},
        {ERROR_PATH_NOT_FOUND, true, "Invalid filename"},
        {ERROR_INVALID_NAME, false, "Invalid filename"},
        {ERROR_FILENAME_EXCED_RANGE, true, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, true, "Too many open files"},
        {ERROR_ACCESS_DENIED, false, "File access denied"},
        {ERROR_SHARING_VIOLATION, true, "File access denied"},
        {ERROR_WRITE_PROTECT, false, "File access denied"},
        {ERROR_DISK_FULL, false, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, false, "Disk full"},
        {ERROR_IO_DEVICE, false, "I/O error 1117"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        EXPECT_EQ(FileErrorMessage(static_cast<int>(c.code), c.forRead, in_folder), c.message);
    }
    // std::filesystem reports in errno's category, which keeps its own meaning.
    EXPECT_EQ(FileErrorMessage(std::make_error_code(std::errc::no_such_file_or_directory), true,
                               in_folder),
              "File not found");
    EXPECT_EQ(FileErrorMessage(std::make_error_code(std::errc::permission_denied), false, ""),
              "File access denied");
    EXPECT_EQ(FileErrorMessage(std::make_error_code(std::errc::no_space_on_device), false, ""),
              "Disk full");
    EXPECT_EQ(FileErrorMessage(std::error_code(ERROR_DISK_FULL, std::system_category()), false, ""),
              "Disk full");
}

TEST(Win32FileErrorTest, OpeningReportsTheSystemsRefusalInTheProgramsWords) {
    TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    EXPECT_EQ(ReadMessage(dir / "missing.raw"), "File not found");
    EXPECT_EQ(ReadMessage(dir / "no-folder/missing.raw"), "Invalid filename");
    EXPECT_EQ(ReadMessage(dir / "folder"), "File access denied");
    EXPECT_EQ(ReadMessage(dir / "bad|name.raw"), "Invalid filename");
    EXPECT_EQ(WriteReplacing(dir / "no-folder/out.conv", "x"), "Invalid filename");
    EXPECT_EQ(MessageOf([&] { OutputFile file(dir / "no-folder/out.conv"); }), "Invalid filename");
    try {
        InputFile file(dir / "missing.raw");
        ADD_FAILURE() << "opened a missing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.ErrorNumber(), static_cast<int>(ERROR_FILE_NOT_FOUND));
    }
}

TEST(Win32ReplacingWriteTest, ReplacesTheFileWholeAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir / "out.conv";
    WriteWholeFile(path, kOld);
    const auto store = MixedStore();
    ASSERT_EQ(LeakFreeMessageOf(
                  [&] { WriteConversionFile(*store, path, WriteMode::ReplaceWhenComplete); }),
              "no error");
    EXPECT_TRUE(ReadWholeFile(path) == AsString(ConversionFileBytes(*store)));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.conv"});
}

// A destination the system will not let go (held open by someone who shares nothing) keeps its
// content, and no temporary file is left beside it. (A read-only attribute would be the other
// case, but under Wine as root nothing is read-only.)
TEST(Win32ReplacingWriteTest, ADestinationThatCannotBeReplacedStaysAsItWas) {
    TempDir dir;
    const std::string held = dir / "held.conv";
    WriteWholeFile(held, kOld);
    const HANDLE holder = ::CreateFileW(PathOf(held).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteReplacing(held, "new"), "File access denied");
    EXPECT_EQ(ReadMessage(held), "File access denied");
    ::CloseHandle(holder);
    EXPECT_EQ(ReadWholeFile(held), kOld);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"held.conv"});
}

// Names in any script reach the system whole, there and back.
TEST(Win32PathTest, AFileNamedInAnyScriptIsWrittenReadAndListedByItsName) {
    TempDir dir;
    const std::string name =
        "H\xC3\xB6he \xE5\x9C\xB0\xE5\x9B\xB3 \xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.conv";
    const std::string path = PathText(dir.Path()) + "/" + name;
    ASSERT_EQ(WriteReplacing(path, "content"), "no error");
    InputFile file(path);
    EXPECT_EQ(file.Size(), 7);
    EXPECT_TRUE(file.IsRegular());
    file.Close();
    EXPECT_TRUE(PathExists(path));
    EXPECT_FALSE(IsFolder(path));
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        listed.push_back(PathText(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name});
    // The wide form is the system's own spelling of the same name.
    EXPECT_EQ(PathOf(name).wstring(),
              L"H\u00F6he \u5730\u56F3 \u043A\u0430\u0440\u0442\u0430.conv");
}

TEST(Win32PathTest, TheSameFileIsKnownByAnyOfItsNames) {
    TempDir dir;
    const std::string path = dir / "one.raw";
    WriteWholeFile(path, "x");
    WriteWholeFile(dir / "two.raw", "x");
    const std::string other_spelling = PathText(dir.Path()) + "\\.\\ONE.RAW";
    ASSERT_TRUE(IdentityOf(path).has_value());
    EXPECT_TRUE(IdentityOf(path)->regular);
    EXPECT_EQ(IdentityOf(path), IdentityOf(other_spelling));
    EXPECT_NE(IdentityOf(path), IdentityOf(dir / "two.raw"));
    EXPECT_FALSE(IdentityOf(dir / "missing.raw").has_value());
    EXPECT_FALSE(IdentityOf(PathText(dir.Path()))->regular);
}

TEST(Win32FileTest, WritesAtOffsetsInAnyOrderAndReadsThemBack) {
    TempDir dir;
    const std::string path = dir / "out.raw";
    {
        OutputFile file(path, WriteMode::ReplaceWhenComplete);
        file.WriteAt(BytesOf("world"), 6);
        file.WriteAt(BytesOf("hello "), 0);
        file.Close();
    }
    EXPECT_EQ(ReadWholeFile(path), "hello world");
    InputFile file(path);
    std::vector<std::byte> part(5);
    EXPECT_EQ(file.ReadUpToAt(part, 6), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(part.data()), part.size()), "world");
    EXPECT_EQ(file.ReadUpToAt(part, 9), 2u);
    std::vector<std::byte> all(64);
    EXPECT_EQ(file.ReadUpTo(all), 11u);
    EXPECT_EQ(file.ReadUpTo(all), 0u);
}

// Standard input's copy is a file that readers open by its name and that goes with the copy.
TEST(Win32FileTest, TheScratchFileIsReadByItsNameAndGoesWithIt) {
    std::string path;
    {
        ScratchFile copy;
        path = copy.Path();
        ASSERT_TRUE(copy.Append(BytesOf("samples")));
        InputFile file(path);
        std::vector<std::byte> all(16);
        EXPECT_EQ(file.ReadUpTo(all), 7u);
    }
    EXPECT_FALSE(PathExists(path));
}

}  // namespace
}  // namespace heightconv
