// cfr117-screenshots OUTDIR: saves a PNG of every window of the configurator, in the states that
// show what it does, using a temporary program folder. Run offscreen (make screenshots).

#include "app/TFNew_Project.h"
#include "app/TFOpenConf.h"
#include "app/TFTessaroeFirmWare.h"
#include "app/gui_context.h"
#include "app/projects.h"
#include "app/shared_state.h"
#include "params/TFParGen.h"
#include "params/par_gen_file.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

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

    // The parameters window as it opens, then tall enough to show every panel in the states that
    // move rows.
    shooter.Save_Dialog(d.FParGen, "parameters_defaults");
    using Changes = std::vector<std::pair<const char*, const char*>>;
    const std::vector<std::pair<QString, Changes>> parameter_states = {
        {"parameters_all_panels_defaults", {}},
        {"parameters_will_off_publish_on", {{"MQTT_PublishTopicConnection", "1"}}},
        {"parameters_will_on", {{"MQTT_WillFlag", "1"}}},
        {"parameters_access_point_wpa_dhcp", {{"WiFi_Secure_Type", "1"}, {"WiFi_EN_DHCP", "1"}}},
        {"parameters_client_mode_ip_auto", {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}}},
        {"parameters_tls_both_authentications",
         {{"TLS_Enable", "1"}, {"TLS_En_Server_Auth", "1"}, {"TLS_En_Client_Auth", "1"}}},
        {"parameters_dhcp_for_cable", {{"Eth_Conn_DHCP_Cable", "1"}}},
    };
    for (const auto& [name, changes] : parameter_states) {
        cfr::Par_Values values = cfr::Par_Defaults();
        for (const auto& [element, text] : changes)
            values[static_cast<std::size_t>(cfr::Find_Par(element))] = text;
        cfr::Save_ParGen_File(state.ParGen_File, values);
        d.FParGen->show();
        d.FParGen->resize(d.FParGen->width(), 69 + 40 + d.FParGen->CPG->Content_Height());
        shooter.Save_Dialog(d.FParGen, name);
    }

    std::cout << shooter.count << " screenshots\n";
    return 0;
}
