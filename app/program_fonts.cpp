#include "app/program_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace heightconv {

void LoadProgramFonts() {
    const QDir folder(QCoreApplication::applicationDirPath() + "/" + kProgramFontFolder);
    for (const QString& name : folder.entryList({"*.ttf"}, QDir::Files))
        QFontDatabase::addApplicationFont(folder.filePath(name));
}

}  // namespace heightconv
