// cfr117-flags OUTDIR: writes the flag pictures of the languages that come with the program into
// OUTDIR (<language>.bmp and DefaultFlag.bmp). Run by the build; installed with the languages.

#include "gui/options/language_flags.h"

#include <QDir>
#include <QGuiApplication>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: cfr117-flags OUTDIR\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::cerr << "cfr117-flags: cannot create " << argv[1] << '\n';
        return 1;
    }
    for (const QString& name : cfr::gui::Flag_Names()) {
        const QString path = out.filePath(name + QStringLiteral(".bmp"));
        if (!cfr::gui::Flag_Image(name).save(path, "BMP")) {
            std::cerr << "cfr117-flags: cannot write " << path.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
