// How a picture's failures name it on Windows, where Qt names it so: drive letters, '\' read as
// '/', a path from the root on the current drive, a drive's root its own parent, and a network
// path kept as one. The POSIX
// cases are PictureFileTest.AFullPathIsAbsoluteAndClean.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "picture/bitmap/picture_file.h"

namespace heightconv {
namespace {

TEST(Win32PictureFileTest, AFullPathIsAbsoluteAndCleanWithSlashes) {
    const std::string here = std::filesystem::current_path().generic_string();
    ASSERT_EQ(here.substr(1, 2), ":/") << here;
    const std::string drive = here.substr(0, 3);
    const std::pair<std::string, std::string> cases[] = {
        {"a.bmp", here + "/a.bmp"},
        {".\\sub\\..\\a.bmp", here + "/a.bmp"},
        {"sub\\\\a.bmp", here + "/sub/a.bmp"},
        {"C:\\x\\.\\y\\..\\z.bmp", "C:/x/z.bmp"},
        {"c:/x/y/", "c:/x/y"},
        {"D:\\..\\z.bmp", "D:/z.bmp"},
        {"C:/a/b/../../../c", "C:/c"},
        {"\\x\\y.bmp", drive + "x/y.bmp"},
        {"/x/./y.bmp", drive + "x/y.bmp"},
        {"\\\\server\\share\\a.bmp", "//server/share/a.bmp"},
        {"C:\\", "C:/"},
    };
    for (const auto& [path, full] : cases)
        EXPECT_EQ(FullPicturePath(path), full) << path;
}

}  // namespace
}  // namespace heightconv
