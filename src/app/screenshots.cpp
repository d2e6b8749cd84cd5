// cfr117-screenshots OUTDIR: saves a PNG of every window of the configurator, in the states that
// show what it does, using a temporary program folder. Run offscreen (make screenshots).

#include "app/TFNew_Project.h"
#include "app/TFOpenConf.h"
#include "app/TFTessaroeFirmWare.h"
#include "app/gui_context.h"
#include "app/projects.h"
#include "app/shared_state.h"
#include "update/TFBoot.h"
#include "update/TFUpdate_Progress.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <iostream>

namespace {

// Messages are written to the console instead of being shown.
class Console_Message_Box : public cfr::Message_Box {
public:
    void Error(const std::string& text) override { std::cout << "error: " << text << '\n'; }
    void Warning(const std::string& text) override { std::cout << "warning: " << text << '\n'; }
    void Information(const std::string& text) override { std::cout << "information: " << text << '\n'; }
    bool Question(const std::string& text) override {
        std::cout << "question (answered Yes): " << text << '\n';
        return true;
    }
};

class No_Url_Opener : public cfr::Url_Opener {
public:
    void Open_Url(const std::string&) override {}
};

struct Shooter {
    QString out_dir;
    int count = 0;

    void Save(QWidget* window, const QString& name) {
        window->show();
        QApplication::processEvents();
        const QString path = out_dir + "/" + name + ".png";
        if (window->grab().save(path)) {
            std::cout << path.toStdString() << '\n';
            ++count;
        } else {
            std::cerr << "cannot save " << path.toStdString() << '\n';
        }
    }
    void Save_Dialog(QWidget* dialog, const QString& name) {
        Save(dialog, name);
        dialog->hide();
        QApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: cfr117-screenshots OUTDIR\n";
        return 2;
    }
    QApplication application(argc, argv);
    QTemporaryDir program_dir;
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    Shooter shooter{QDir(QString::fromLocal8Bit(argv[1])).absolutePath()};

    cfr::Shared_State state;
    state.Program_Dir = program_dir.path().toStdString();
    Console_Message_Box messages;
    No_Url_Opener urls;
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    cfr::gui::TFTessaroeFirmWare main_window(context);
    main_window.Create_Dialogs();
    const cfr::gui::Dialogs& d = context.dialogs;

    shooter.Save(&main_window, "main_window_no_configuration");
    shooter.Save_Dialog(d.FNew_Project, "new_configuration");
    cfr::Create_New_Project(state, "Plant North");
    cfr::Create_New_Project(state, "Line 2 Packaging");
    main_window.Set_Lang();
    shooter.Save(&main_window, "main_window_configuration_open");
    shooter.Save_Dialog(d.FOpenConf, "open_configuration");
    shooter.Save_Dialog(d.FBoot, "update_device");
    d.FBoot->show();
    d.FBoot->F_Update_Progress->Wait_Begins();
    d.FBoot->F_Update_Progress->Waiting(37400);
    shooter.Save_Dialog(d.FBoot->F_Update_Progress, "update_running");
    d.FBoot->hide();

    std::cout << shooter.count << " screenshots\n";
    return 0;
}
