// cfr117-icons OUTDIR: writes the program's icon for the desktop from the about window's logo:
// OUTDIR/scalable/NAME.svg, OUTDIR/48x48/NAME.png and OUTDIR/256x256/NAME.png (the hicolor layout).
// Run by the build; the icons are installed from there.

#include "gui/options/about_logo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: cfr117-icons OUTDIR NAME\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    const auto fail = [](const QString& path) {
        std::cerr << "cfr117-icons: cannot write " << path.toStdString() << '\n';
        return 1;
    };
    for (const int size : {48, 256}) {
        const QString folder = QStringLiteral("%1x%1").arg(size);
        const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!out.mkpath(folder) || !cfr::gui::About_Logo_Image(size).save(path, "PNG")) return fail(path);
    }
    const QString svg_path = out.filePath(QStringLiteral("scalable/") + name + QStringLiteral(".svg"));
    QFile svg(svg_path);
    if (!out.mkpath(QStringLiteral("scalable")) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(cfr::gui::About_Logo_Svg().toUtf8()) < 0)
        return fail(svg_path);
    return 0;
}
