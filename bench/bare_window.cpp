// cfr117-bare-window: the floor for the main window's start, a bare Qt window of the main window's
// size (694 x 440 client pixels) and nothing else, started the same way.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(694, 440);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return QApplication::exec();
}
