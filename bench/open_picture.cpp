// Opens one picture and samples it, nothing else, so that the peak memory of the process
// (/usr/bin/time -v) is what opening that picture costs.
// usage: open_picture PICTURE | open_picture --write-largest PATH

#include <QString>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "bench/grey_bitmap.h"
#include "core/height_store.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"

int main(int argc, char** argv) {
    using namespace heightconv;
    constexpr int kLargestSide = 16384;
    try {
        if (argc == 3 && std::strcmp(argv[1], "--write-largest") == 0) {
            WriteGreyBitmap(argv[2], kLargestSide);
            return 0;
        }
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s PICTURE | %s --write-largest PATH\n", argv[0], argv[0]);
            return 2;
        }
        const Picture picture = LoadPicture(QString::fromLocal8Bit(argv[1]));
        const auto levels = std::make_unique<LevelGrid>();
        SampleHeightmap(picture, *levels);
        std::printf("%d x %d, level at 255,255: %d\n", picture.Width(), picture.Height(),
                    (*levels)[255][255]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
