// The configurator's own start: where it keeps its folder, and what it says when it cannot.

#include "core/lang/text_table.h"
#include "gui/widgets/qt_ports.h"
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

namespace {

struct Run {
    int exit_code;
    QString out;
    QString err;
};

// cfr117 with `arguments` in an environment of our own: offscreen, and the given variables.
Run Run_Configurator(const QStringList& arguments, const QStringList& variables, int wait_ms = 20000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    for (const QString& variable : variables) {
        const qsizetype equal = variable.indexOf(QLatin1Char('='));
        environment.insert(variable.left(equal), variable.mid(equal + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CFR117_GUI_PATH), arguments);
    if (!process.waitForFinished(wait_ms)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, {}};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class Test_Program_Folder : public QObject {
    Q_OBJECT

private slots:
    void Help_Names_The_Folder_In_Use_Without_Creating_It() {
        QTemporaryDir home;
        const Run help =
            Run_Configurator({QStringLiteral("--help")}, {QStringLiteral("HOME=") + home.path()});
        QCOMPARE(help.exit_code, 0);
        QVERIFY2(
            help.out.contains(home.path() + QStringLiteral("/.local/share/CFR117 (~/.local/share/CFR117)")),
            qPrintable(help.out));
        QVERIFY(help.out.contains(QStringLiteral("--program-dir DIR")));
        QVERIFY(!QDir(home.path() + QStringLiteral("/.local")).exists());
    }

    // Neither needs a display: the build makes the manual page with the program itself.
    void Version_And_Manual_Need_No_Display() {
        const QStringList no_display = {QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="),
                                        QStringLiteral("WAYLAND_DISPLAY=")};
        const Run version = Run_Configurator({QStringLiteral("--version")}, no_display);
        QCOMPARE(version.exit_code, 0);
        QCOMPARE(version.out, QStringLiteral("CFR117 1.001\n"));
        const Run manual = Run_Configurator({QStringLiteral("--man")}, no_display);
        QCOMPARE(manual.exit_code, 0);
        QVERIFY2(manual.out.startsWith(QStringLiteral(".TH CFR117 1 ")), qPrintable(manual.out));
        // Every option of --help has its tagged paragraph in the manual page.
        const Run help = Run_Configurator({QStringLiteral("--help")}, {});
        int options = 0;
        for (const QString& line : help.out.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("  --"))) continue;
            QString option = line.mid(2).section(QLatin1Char(' '), 0, 0);
            option.replace(QLatin1Char('-'), QStringLiteral("\\-"));
            QVERIFY2(manual.out.contains(QStringLiteral(".TP\n.B ") + option + QLatin1Char('\n')) ||
                         manual.out.contains(QStringLiteral(".TP\n.BI \"") + option + QLatin1Char(' ')),
                     qPrintable(option));
            ++options;
        }
        QCOMPARE(options, 4);
    }

    void A_Folder_That_Cannot_Be_Created_Ends_The_Start_With_A_Reason() {
        QTemporaryDir dir;
        QFile in_the_way(dir.filePath(QStringLiteral("home")));
        QVERIFY(in_the_way.open(QIODevice::WriteOnly));
        in_the_way.close();
        const Run start = Run_Configurator({}, {QStringLiteral("HOME=") + in_the_way.fileName()});
        QCOMPARE(start.exit_code, 1);
        QVERIFY2(start.err.contains(QStringLiteral("cannot be created: Not a directory")),
                 qPrintable(start.err));
    }

    void A_Program_Dir_That_Does_Not_Exist_Is_Not_Made() {
        QTemporaryDir dir;
        const QString typo = dir.filePath(QStringLiteral("typo"));
        const Run start = Run_Configurator({QStringLiteral("--program-dir"), typo}, {});
        QCOMPARE(start.exit_code, 1);
        QVERIFY2(start.err.contains(QStringLiteral("does not exist")), qPrintable(start.err));
        QVERIFY(!QDir(typo).exists());
    }

    // The executable's lowercase name is no title for a message.
    void Message_Boxes_Are_Titled_With_The_Software_Code() {
        auto title = std::make_shared<QString>();
        cfr::test::When_Modal([title](QWidget* box) {
            *title = box->windowTitle();
            static_cast<QMessageBox*>(box)->accept();
        });
        cfr::gui::Qt_Message_Box messages;
        messages.Error("Error! Project not Valid");
        QCOMPARE(*title, QStringLiteral("CFR117"));
    }

    // The buttons speak the language the user chose, like the message above them; before the texts
    // are there (a start that fails early) Qt's own captions stand.
    void Message_Box_Buttons_Speak_The_Chosen_Language() {
        cfr::Shared_State state;
        cfr::Fill_Default_Texts(state);
        cfr::Load_Language_File(std::filesystem::path(CFR117_LANGUAGE_DIR) / "Deutsch.lng", state);
        cfr::gui::Qt_Message_Box messages;
        messages.Use_Texts(&state);
        const auto answer = [](QMessageBox::StandardButton which, std::shared_ptr<QStringList> captions) {
            cfr::test::When_Modal([which, captions](QWidget* widget) {
                auto* box = static_cast<QMessageBox*>(widget);
                for (const QAbstractButton* button : box->buttons()) *captions << button->text();
                captions->sort();
                box->button(which)->click();
            });
        };
        const struct {
            QMessageBox::StandardButton click;
            bool result;
        } answers[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}};
        for (const auto& [click, result] : answers) {
            auto captions = std::make_shared<QStringList>();
            answer(click, captions);
            QCOMPARE(messages.Question("Wirklich?"), result);
            QCOMPARE(*captions, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        }
        auto captions = std::make_shared<QStringList>();
        answer(QMessageBox::Ok, captions);
        messages.Error("Fehler");
        QCOMPARE(*captions, QStringList{QStringLiteral("&OK")});

        cfr::gui::Qt_Message_Box early;
        captions = std::make_shared<QStringList>();
        answer(QMessageBox::No, captions);
        QVERIFY(!early.Question("Really?"));
        QCOMPARE(captions->size(), 2);
        QVERIFY(!captions->contains(QStringLiteral("&Ja")));
    }

    // A question is answered from the keyboard as on every desktop: the letter of a button alone
    // or with Alt, in the chosen language, also when a language file forgot the "&".
    void Questions_Answer_To_Their_Letters() {
        const struct {
            const char* language; // "" English
            const char* extra;    // lines of a language file over it
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool result;
        } cases[] = {
            {"", "", Qt::Key_Y, Qt::NoModifier, true},
            {"", "", Qt::Key_N, Qt::NoModifier, false},
            {"", "", Qt::Key_Y, Qt::AltModifier, true},
            {"", "", Qt::Key_N, Qt::AltModifier, false},
            {"Deutsch.lng", "", Qt::Key_J, Qt::NoModifier, true},
            {"Deutsch.lng", "", Qt::Key_N, Qt::AltModifier, false},
            {"", "STR1706 = Oui\nSTR1707 = Non\n", Qt::Key_O, Qt::NoModifier, true},
            {"", "STR1706 = Oui\nSTR1707 = Non\n", Qt::Key_N, Qt::NoModifier, false},
        };
        for (const auto& c : cases) {
            cfr::Shared_State state;
            cfr::Fill_Default_Texts(state);
            if (*c.language)
                cfr::Load_Language_File(std::filesystem::path(CFR117_LANGUAGE_DIR) / c.language, state);
            if (*c.extra) {
                QTemporaryDir dir;
                const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "X.lng";
                std::ofstream(file) << c.extra;
                cfr::Load_Language_File(file, state);
            }
            cfr::gui::Qt_Message_Box messages;
            messages.Use_Texts(&state);
            const Qt::Key key = c.key;
            const Qt::KeyboardModifiers modifiers = c.modifiers;
            auto left_open = std::make_shared<bool>(false);
            cfr::test::When_Modal([key, modifiers, left_open](QWidget* box) {
                // The key goes where a user's key goes: to the focused button, which passes on a
                // letter it does not take, once the box is the active window.
                QVERIFY(QTest::qWaitForWindowActive(box));
                QWidget* focused = QApplication::focusWidget();
                QTest::keyClick(focused ? focused : box, key, modifiers);
                // A key that presses nothing leaves the box open: close it so that the test can say so.
                QTimer::singleShot(3000, box, [box, left_open] {
                    *left_open = true;
                    static_cast<QMessageBox*>(box)->reject();
                });
            });
            QCOMPARE(messages.Question("Are you sure to delete the Row number 3"), c.result);
            QVERIFY2(!*left_open, qPrintable(QStringLiteral("key %1 (%2) left the question open")
                                                 .arg(int(key))
                                                 .arg(QString::fromLatin1(c.language))));
        }
    }
};

QTEST_MAIN(Test_Program_Folder)
#include "test_program_folder.moc"
