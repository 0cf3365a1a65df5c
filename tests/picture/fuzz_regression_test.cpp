// Inputs that once broke the decoders under the fuzzer. Each must now give its outcome, with the
// sanitizers quiet, as they are in the sanitizer build of these tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <string>

#include "core/error.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"

namespace heightconv {
namespace {

// File name under fixtures/ and the message it ends with ("" when it loads).
const std::map<QString, std::string>& Outcomes() {
    static const std::map<QString, std::string> kOutcomes = {
        // The PNG size check multiplied two 32-bit sides in 64 bits.
        {"icon-png-size-overflow.ico", "Icon image is too large"},
        // A pixel set a million kilometres away was rounded to an int.
        {"emf-pixel-far-outside.emf", "Metafile is not valid"},
    };
    return kOutcomes;
}

std::string Outcome(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "cannot read the fixture";
    try {
        const auto format = PictureFormatForExtension(QFileInfo(path).suffix());
        const Picture picture = DecodePicture(file.readAll(), *format);
        if (picture.IsBitmap()) {
            LevelGrid levels{};
            SampleHeightmap(picture, levels);
        }
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(FuzzRegression, EachKeptInputGivesItsOutcome) {
    const QDir fixtures(QStringLiteral(PICTURE_FIXTURES_DIR));
    for (const auto& [name, expected] : Outcomes()) {
        EXPECT_EQ(Outcome(fixtures.filePath(name)), expected) << name.toStdString();
    }
    // A fixture without an expected outcome would go untested.
    for (const QString& name : fixtures.entryList(QDir::Files)) {
        EXPECT_TRUE(Outcomes().contains(name)) << name.toStdString();
    }
}

}  // namespace
}  // namespace heightconv
