// The software options dialog and the about window, driven offscreen over a temporary program folder.

#include "core/lang/text_table.h"
#include "gui/app/TFNew_Project.h"
#include "gui/options/TFAbout.h"
#include "gui/options/TFSoftOptions.h"
#include "gui_test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QtTest>

namespace cfr {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A small BMP of one colour, made here.
std::string Flag_Bmp(Qt::GlobalColor colour) {
    // The picture is 16 by 12 pixels and filled with one colour, so any pixel read back from a
    // shown flag, such as (0, 0), tells which file was used, and the 48 by 48 checked on the flag
    // label is not the picture's own size.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Each name becomes one language file holding a single entry line; for example {"Polski"} gives
// {"LANGUAGE/Polski.lng", "STR0 = x\r\n"}. The tests that use these files check only that the name
// appears in the list.
Files Language_Files(const std::vector<std::string>& names) {
    Files files;
    for (const std::string& name : names) files.push_back({"LANGUAGE/" + name + ".lng", "STR0 = x\r\n"});
    return files;
}

// Gives an empty string when the settings file cannot be opened, so a missing file makes the later
// find checks fail instead of stopping the test.
std::string Settings_Text(const test::Test_Configurator& configurator) {
    QFile file(QString::fromStdString(configurator.Program_Dir() + "/Tessaro.xml"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// A settings file with both internet and update on: with it the update timer runs from the start,
// and after Cancel the file must still equal this text exactly.
const std::string Internet_Both_On = "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                                     "<enable_update>1</enable_update></lastinternet></Conf_Settings>";

} // namespace

class Test_Soft_Options : public QObject {
    Q_OBJECT

private:
    // Each test gets its own configurator over a temporary program folder holding `files`. The
    // update server is set to port 1 on the local machine, so no request leaves it, and the About
    // test expects its home link built from this address.
    std::unique_ptr<test::Test_Configurator> Start(const Files& files = {}) {
        auto configurator = std::make_unique<test::Test_Configurator>(files);
        configurator->context.update_server = "http://127.0.0.1:1"; // never the maker's server
        return configurator;
    }

    // Slots shown: the text of every visible label, "" for a hidden one.
    static QStringList Slot_Labels(const gui::TFSoftOptions& options) {
        // A hidden label gives an empty entry, so the returned list keeps one entry per slot and
        // compares position by position, blanks included.
        QStringList labels;
        for (const QLabel* label : options.L_L) labels << (label->isHidden() ? QString() : label->text());
        return labels;
    }

private slots:
    // With no language files the dialog opens on the language tab and reports English as selected.
    void No_Language_File() {
        auto configurator = Start();
        gui::TFSoftOptions* options = configurator->context.dialogs.FSoftOptions;
        options->show();
        QCOMPARE(options->PC_Options->currentWidget(), options->TS_Language);
        // An empty list is one empty page, with nothing to turn to.
        QCOMPARE(options->L_Page_Lang->text(), QStringLiteral("Page 1 / 1"));
        QCOMPARE(options->L_Sel_Lang->text(), QStringLiteral("Selected Language : English"));
        // All six slots are hidden, so the list is six empty strings.
        QCOMPARE(Slot_Labels(*options), QStringList(6, QString()));
        for (const QLabel* picture : options->I_L) QVERIFY(picture->isHidden());
        QVERIFY(options->Btn_Prev->isHidden());
        QVERIFY(options->Btn_Next->isHidden());
        // click() still emits clicked on a hidden button, so this checks that going to the next
        // page is refused on the last page and Show_Page stays 1.
        options->Btn_Next->click();
        QCOMPARE(options->Show_Page, 1);
        QCOMPARE(options->L_Page_Lang->text(), QStringLiteral("Page 1 / 1"));
        options->hide();
    }

    // Seven names and six slots per page give two pages: the first six names on page 1 and Polski
    // alone on page 2.
    void Seven_Languages_Give_Two_Pages_With_Their_Flags() {
        Files files =
            Language_Files({"Deutsch", "English", "Espanol", "francais", "Italiano", "Nederlands", "Polski"});
        files.push_back({"LANGUAGE/Deutsch.bmp", Flag_Bmp(Qt::yellow)});
        // Italiano gets bytes that are no picture; the second half of the test uses it to show the
        // fallback to the default flag.
        files.push_back({"LANGUAGE/Italiano.bmp", "not a picture"});
        auto configurator = Start(files);
        gui::TFSoftOptions* options = configurator->context.dialogs.FSoftOptions;
        options->show();
        QCOMPARE(Slot_Labels(*options),
                 (QStringList{"Deutsch", "English", "Espanol", "francais", "Italiano", "Nederlands"}));
        QCOMPARE(options->L_Page_Lang->text(), QStringLiteral("Page 1 / 2"));
        QVERIFY(options->Btn_Prev->isHidden());
        QVERIFY(!options->Btn_Next->isHidden());
        // Only Deutsch has a flag it can show; without DefaultFlag.bmp the others show none.
        QVERIFY(!options->I_L[0]->isHidden());
        // The yellow 16 by 12 flag is shown on a 48 by 48 label, and its corner pixel is still
        // yellow.
        QCOMPARE(options->I_L[0]->size(), QSize(48, 48));
        QCOMPARE(options->I_L[0]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::yellow));
        for (int k = 1; k < 6; ++k) QVERIFY(options->I_L[k]->isHidden());

        // On the last page the five unused slots are blank, Prev is shown and Next is hidden.
        options->Btn_Next->click();
        QCOMPARE(Slot_Labels(*options), (QStringList{"Polski", "", "", "", "", ""}));
        QCOMPARE(options->L_Page_Lang->text(), QStringLiteral("Page 2 / 2"));
        QVERIFY(!options->Btn_Prev->isHidden());
        QVERIFY(options->Btn_Next->isHidden());
        options->hide();

        // With a default flag every language has a picture; an unreadable own flag falls back to it.
        configurator->Write_File("LANGUAGE/DefaultFlag.bmp", Flag_Bmp(Qt::blue));
        options->show();
        QCOMPARE(options->Show_Page, 1);
        for (int k = 0; k < 6; ++k) QVERIFY(!options->I_L[k]->isHidden());
        // Slot 4 is Italiano, whose own file is unreadable, so it shows the blue default flag.
        QCOMPARE(options->I_L[4]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
        options->hide();
    }

    void Choosing_A_Language_Switches_Every_Window_And_Only_OK_Keeps_It() {
        // Six languages before it, so that the chosen one is on page 2.
        Files files = Language_Files({"Ceske", "Dansk", "English", "Espanol", "Italiano", "Polski"});
        // The Swedish file holds the four texts the test looks for after the switch: the main
        // window's New button, the new project title, the first tab and the selected language
        // label.
        files.push_back({"LANGUAGE/Svenska.lng", "STR15 = Ny konfiguration\r\nSTR100 = Nytt projekt\r\n"
                                                 "STR302 = Spraak\r\nSTR304 = \xB6Valt spraak : \xB6\r\n"});
        files.push_back({"LANGUAGE/Svenska.bmp", Flag_Bmp(Qt::red)});
        auto configurator = Start(files);
        const gui::Dialogs& d = configurator->context.dialogs;
        gui::TFSoftOptions* options = d.FSoftOptions;
        options->show();
        options->Btn_Next->click();
        QCOMPARE(Slot_Labels(*options).value(0), QStringLiteral("Svenska"));

        // Answering No to the question leaves every text as it was; exactly one question is shown.
        configurator->messages.answers = {false};
        QTest::mouseClick(options->L_L[0], Qt::LeftButton);
        QCOMPARE(configurator->messages.shown.size(), 1U);
        QCOMPARE(configurator->messages.shown[0].kind, std::string("question"));
        QCOMPARE(configurator->messages.shown[0].text,
                 std::string("Do you want to change the Language from English to Svenska?"));
        QCOMPARE(configurator->main_window->Btn_New->text(), QStringLiteral("New Configuration"));

        // After Yes, the texts of every window switch at once, while the remembered language stays
        // English until OK.
        configurator->messages.answers = {true};
        QTest::mouseClick(options->L_L[0], Qt::LeftButton);
        QCOMPARE(configurator->main_window->Btn_New->text(), QStringLiteral("Ny konfiguration"));
        QCOMPARE(d.FNew_Project->windowTitle(), QStringLiteral("Nytt projekt"));
        QCOMPARE(options->PC_Options->tabText(0), QStringLiteral("Spraak"));
        QCOMPARE(options->L_Sel_Lang->text(), QStringLiteral("Valt spraak : Svenska"));
        QCOMPARE(options->L_Page_Lang->text(), QStringLiteral("Page 2 / 2")); // still the page shown
        QCOMPARE(configurator->state.Language_Name, std::string("English"));

        // Cancel: the texts stay switched for this run, the remembered language does not change.
        options->Btn_Cancel->click();
        QCOMPARE(configurator->state.Language_Name, std::string("English"));
        QCOMPARE(configurator->main_window->Btn_New->text(), QStringLiteral("Ny konfiguration"));

        options->show();
        // The label is in Swedish but names English, because the remembered language is still
        // English after Cancel.
        QCOMPARE(options->L_Sel_Lang->text(), QStringLiteral("Valt spraak : English"));
        options->Btn_Next->click();
        configurator->messages.answers = {true};
        QVERIFY(!options->I_L[0]->isHidden());
        // Clicking the flag asks the same question as clicking the name; this is the third
        // question in all (No, Yes, now this one).
        QTest::mouseClick(options->I_L[0], Qt::LeftButton); // the flag chooses like the name
        QCOMPARE(configurator->messages.shown.size(), 3U);
        // Only OK stores the chosen name in the shared state.
        options->Btn_OK->click();
        QCOMPARE(configurator->state.Language_Name, std::string("Svenska"));
    }

    // When_Modal is registered before Btn_Click, because the options dialog opens modally and
    // Btn_Click returns only after the callback has closed it. The ticks depend on each other:
    // internet enables the update box, and the update tick enables the check button.
    void OK_Stores_The_Four_Options_And_The_Settings_File_Holds_Them() {
        auto configurator = Start();
        gui::TFTessaroeFirmWare& main_window = *configurator->main_window;
        QVERIFY(!main_window.Timer_Update->isActive());
        test::When_Modal([](QWidget* dialog) {
            auto* options = qobject_cast<gui::TFSoftOptions*>(dialog);
            QVERIFY(options);
            QVERIFY(!options->CB_Update->isEnabled());
            QVERIFY(!options->Btn_Check_Update->isEnabled());
            options->CB_En_Con->click();
            QVERIFY(options->CB_Update->isEnabled());
            QVERIFY(!options->Btn_Check_Update->isEnabled());
            options->CB_Update->click();
            QVERIFY(options->Btn_Check_Update->isEnabled());
            options->CB_Soft_Set_Jump_Table->click();
            options->CB_DoubleClick_Auto_Size->click();
            options->Btn_OK->click();
        });
        main_window.Btn_Click(main_window.Btn_Opz);
        const Shared_State& state = configurator->state;
        QVERIFY(state.Enable_Internet && state.Enable_Update && state.Enable_Jump_Field_Tables &&
                state.Double_Click_Auto_Size);
        // Each of the four options must be written to the settings file as its element with the
        // value 1.
        const std::string saved = Settings_Text(*configurator);
        for (const char* element :
             {"enable_internet", "enable_update", "enable_jump_field_tables", "Double_Click_Auto_Size"}) {
            const std::string expected = std::string("<") + element + ">1</" + element + ">";
            QVERIFY2(saved.find(expected) != std::string::npos, saved.c_str());
        }
        // The update timer starts only after OK with both internet and update on; it was stopped
        // before.
        QVERIFY(main_window.Timer_Update->isActive());
    }

    // The history's signing key: shown as kept, typed blanks at the ends dropped, written to the file.
    void OK_Stores_The_History_Signing_Key() {
        // The key already in the state is shown as it is, and the typed value is stored without
        // its leading and trailing blanks.
        auto configurator = Start();
        configurator->state.History_Signing_Key = "/keys/old";
        gui::TFTessaroeFirmWare& main_window = *configurator->main_window;
        test::When_Modal([](QWidget* dialog) {
            auto* options = qobject_cast<gui::TFSoftOptions*>(dialog);
            QVERIFY(options);
            QCOMPARE(options->E_Signing_Key->text(), QStringLiteral("/keys/old"));
            QVERIFY(!options->L_Signing_Key->text().isEmpty());
            options->E_Signing_Key->clear();
            QTest::keyClicks(options->E_Signing_Key, QStringLiteral(" /home/anna/.ssh/id_ed25519 "));
            options->Btn_OK->click();
        });
        main_window.Btn_Click(main_window.Btn_Opz);
        QCOMPARE(configurator->state.History_Signing_Key, std::string("/home/anna/.ssh/id_ed25519"));
        const std::string saved = Settings_Text(*configurator);
        QVERIFY2(saved.find("<signingkey>/home/anna/.ssh/id_ed25519</signingkey>") != std::string::npos,
                 saved.c_str());
    }

    // Unticking internet disables the update box but keeps it ticked, so the file keeps
    // enable_update at 1 with enable_internet at 0, and the timer stops because internet is off.
    void Unticking_Internet_Keeps_The_Update_Tick_But_Stops_The_Timer() {
        auto configurator = Start({{"Tessaro.xml", Internet_Both_On}});
        gui::TFTessaroeFirmWare& main_window = *configurator->main_window;
        QVERIFY(main_window.Timer_Update->isActive());
        test::When_Modal([](QWidget* dialog) {
            auto* options = qobject_cast<gui::TFSoftOptions*>(dialog);
            QVERIFY(options);
            QVERIFY(options->CB_Update->isEnabled() && options->CB_Update->isChecked());
            QVERIFY(options->Btn_Check_Update->isEnabled());
            options->CB_En_Con->click();
            QVERIFY(!options->CB_Update->isEnabled());
            QVERIFY(options->CB_Update->isChecked());
            QVERIFY(!options->Btn_Check_Update->isEnabled());
            options->Btn_OK->click();
        });
        main_window.Btn_Click(main_window.Btn_Opz);
        const std::string saved = Settings_Text(*configurator);
        QVERIFY2(saved.find("<enable_internet>0</enable_internet><enable_update>1</enable_update>") !=
                     std::string::npos,
                 saved.c_str());
        QVERIFY(!main_window.Timer_Update->isActive());
    }

    // Cancel after a change leaves the settings file byte for byte as it was, the state unchanged
    // and the timer running.
    void Cancel_Writes_No_Settings_And_Leaves_The_Timer() {
        auto configurator = Start({{"Tessaro.xml", Internet_Both_On}});
        gui::TFTessaroeFirmWare& main_window = *configurator->main_window;
        test::When_Modal([](QWidget* dialog) {
            auto* options = qobject_cast<gui::TFSoftOptions*>(dialog);
            QVERIFY(options);
            options->CB_En_Con->click();
            options->Btn_Cancel->click();
        });
        main_window.Btn_Click(main_window.Btn_Opz);
        QCOMPARE(Settings_Text(*configurator), Internet_Both_On);
        QVERIFY(configurator->state.Enable_Internet);
        QVERIFY(main_window.Timer_Update->isActive());
    }

    void About_Window() {
        // The German file holds only STR300, and the About labels checked below still show these
        // texts after the switch to German.
        Files files = {{"LANGUAGE/Deutsch.lng", "STR300 = Optionen\r\n"}};
        auto configurator = Start(files);
        Switch_Language_Texts(configurator->state, "Deutsch");
        configurator->main_window->Change_Language();
        gui::TFAbout* about = configurator->context.dialogs.FAbout;
        about->show();
        // The window keeps a fixed size of 425 by 148.
        QCOMPARE(about->size(), QSize(425, 148));
        const std::pair<QLabel*, const char*> expected[] = {
            {about->Label1, "Software Tessaro "}, {about->Label2, "OPC UA Server / MQTT - Converter"},
            {about->Label6, "Software Code : "},  {about->Label9, "CFR117"},
            {about->Label3, "Version :"},         {about->Label10, "1.001"},
            {about->Label8, "Document Code :"},   {about->Label12, "UMR117"},
        };
        for (const auto& [label, text] : expected) QCOMPARE(label->text(), QString::fromLatin1(text));
        QVERIFY(!about->Image2->pixmap().isNull());
        // Both the link label and the picture open the same home page, built from the update
        // server and the software code, so the list holds it twice.
        QTest::mouseClick(about->Label4, Qt::LeftButton);
        QTest::mouseClick(about->Image2, Qt::LeftButton);
        const std::string home = "http://127.0.0.1:1/HOME/default.asp?frompg=CFR117";
        QCOMPARE(configurator->urls.opened, (std::vector<std::string>{home, home}));
        // OK only hides the About window.
        about->Btn_OK->click();
        QVERIFY(about->isHidden());
    }
};

} // namespace cfr

QTEST_MAIN(cfr::Test_Soft_Options)
#include "test_soft_options.moc"
