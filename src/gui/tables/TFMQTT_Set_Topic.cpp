#include "gui/tables/TFMQTT_Set_Topic.h"

#include "core/map/data_map_read.h"
#include "gui/history/history_hooks.h"
#include "gui/history/outside_edit.h"
#include "gui/map/TFData_Map.h"
#include "gui/tables/TFTopicTemplate.h"
#include "gui/widgets/grid_find_bar.h"
#include "gui/widgets/style.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <tuple>

namespace cfr::gui {

namespace {

constexpr int Client_Width = 1100;
constexpr int Client_Height = 337;

QWidget* Make_Page(QTabWidget* pages, const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, QString());
    return page;
}

// Header texts and hints of a table from its columns; the hint list keeps one entry per
// position from 1 on (hidden columns too).
void Apply_Texts(Rule_Grid* grid, Text_List& hints, const Shared_State& state) {
    Rule_Table& table = grid->Table();
    table.Set_Header_Texts(state);
    hints.clear();
    for (int col = 1; col < table.Col_Count(); ++col) hints.push_back(table.Hint(col));
    grid->Refresh();
    grid->Set_Lang();
}

} // namespace

TFMQTT_Set_Topic::TFMQTT_Set_Topic(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFMQTT_Set_Topic"), Client_Width, Client_Height) {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, Title_Band_Height, Client_Width,
                              Client_Height - Title_Band_Height - Button_Band_Height);
    TS_MQTT_Publish = Make_Page(PageControl1, "TS_MQTT_Publish");
    TS_MQTT_Subscribe = Make_Page(PageControl1, "TS_MQTT_Subscribe");
    ACG_Pub = Make_Grid(TS_MQTT_Publish, QStringLiteral("ACG_Pub"), MQTT_List::Publish);
    ACG_Sub = Make_Grid(TS_MQTT_Subscribe, QStringLiteral("ACG_Sub"), MQTT_List::Subscribe);

    P_Button = new Button_Band(this);
    P_Button->setGeometry(0, Client_Height - Button_Band_Height, Client_Width, Button_Band_Height);
    struct Button_Def {
        Picture_Button*& button;
        const char* name;
        void (TFMQTT_Set_Topic::*click)();
    };
    const Button_Def buttons[] = {
        {Btn_OK, "Btn_OK", &TFMQTT_Set_Topic::Btn_OKClick},
        {Btn_Cancel, "Btn_Cancel", nullptr},
        {Btn_DelRow, "Btn_DelRow", &TFMQTT_Set_Topic::Btn_DelRowClick},
        {Btn_InsRow, "Btn_InsRow", &TFMQTT_Set_Topic::Btn_InsRowClick},
        {Btn_CopyRow, "Btn_CopyRow", &TFMQTT_Set_Topic::Btn_CopyRowClick},
        {Btn_PasteRow, "Btn_PasteRow", &TFMQTT_Set_Topic::Btn_PasteRowClick},
        {Btn_Export, "Btn_Export", &TFMQTT_Set_Topic::Btn_ExportClick},
        {Btn_Import, "Btn_Import", &TFMQTT_Set_Topic::Btn_ImportClick},
        {Btn_Map, "Btn_Map", &TFMQTT_Set_Topic::Btn_MapClick},
    };
    int left = 16;
    for (const Button_Def& def : buttons) {
        def.button = new Picture_Button(P_Button, QString::fromLatin1(def.name));
        def.button->setGeometry(left, 6, 110, 28);
        left += 118;
        if (def.click)
            connect(def.button, &QPushButton::clicked, this, def.click);
        else
            connect(def.button, &QPushButton::clicked, this, &TFMQTT_Set_Topic::reject);
    }
    Set_Lang();
}

Rule_Grid* TFMQTT_Set_Topic::Make_Grid(QWidget* page, const QString& name, MQTT_List list) {
    auto* grid = new Rule_Grid(page);
    grid->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each page finds in its own table: its find bar opens above its grid.
    auto* find_bar = new Grid_Find_Bar(grid, page);
    layout->addWidget(find_bar);
    layout->addWidget(grid);
    grid->Set_Find_Bar(find_bar);
    grid->Set_Editing(MQTT_Edit_Rules(list), context.state, context.messages);
    grid->Set_Table(Make_MQTT_Table(list));
    grid->Set_Options(&context.state); // Enter to the next field, header auto-size
    // A Template cell opens the template dialog on double click instead of its in-place editor.
    grid->Set_Edit_On_Double_Click(MQTT_Def(list).template_col, false);
    connect(grid, &Rule_Grid::Cell_Double_Clicked, this,
            [this, grid](int row, int col) { ACG_MQTT_DblClickCell(grid, row, col); });
    return grid;
}

void TFMQTT_Set_Topic::Set_Lang() {
    setWindowTitle(QT(2800));
    P_Title->L_SW_Desc->setText(QT(2801));
    // Caption and hint text of each button.
    const std::tuple<Picture_Button*, int, int> captions[] = {
        {Btn_OK, 2802, 2808},     {Btn_Cancel, 2803, 2809},  {Btn_DelRow, 2804, 2810},
        {Btn_InsRow, 2805, 2811}, {Btn_CopyRow, 2806, 2812}, {Btn_PasteRow, 2807, 2813},
        {Btn_Export, 2874, 2875}, {Btn_Import, 2876, 2877},  {Btn_Map, 2892, 1364},
    };
    for (const auto& [button, text, hint] : captions) {
        button->setText(QT(text));
        button->setToolTip(QT(hint));
    }
    PageControl1->setTabText(0, QT(2833));
    PageControl1->setTabText(1, QT(2834));
    Apply_Texts(ACG_Pub, Hint_MQTT_Set_Topic_Pub, context.state);
    Apply_Texts(ACG_Sub, Hint_MQTT_Set_Topic_Sub, context.state);
}

void TFMQTT_Set_Topic::FormShow() {
    Byte_IN = MQTT_Byte_Area;
    Byte_OUT = MQTT_Byte_Area;
    PageControl1->setTabVisible(1, true);
    PageControl1->setCurrentWidget(TS_MQTT_Publish);
    shown = Take_Shown_File(context.state.MQTT_Set_Topic_File);
    Reset_MQTT_Table(ACG_Pub->Table(), MQTT_List::Publish);
    Reset_MQTT_Table(ACG_Sub->Table(), MQTT_List::Subscribe);
    const MQTT_Load_Result loaded = Load_MQTT_Set_Topic(context.state.MQTT_Set_Topic_File, ACG_Pub->Table(),
                                                        ACG_Sub->Table(), context.state);
    for (Rule_Grid* grid : {ACG_Pub, ACG_Sub}) {
        grid->Refresh();
        grid->Set_Current_Cell({1, MQTT_Topic_Col});
        grid->Reset_History(); // undo stops at the tables as loaded
    }
    ACG_Pub->setFocus(); // keys (Ctrl+V first of all) go to the table at once
    Do_Copy_Pub = false;
    Do_Copy_Sub = false;
    if (!loaded.error.empty()) context.messages.Error(loaded.error);
}

Rule_Grid* TFMQTT_Set_Topic::Active_Grid() const {
    return PageControl1->currentWidget() == TS_MQTT_Subscribe ? ACG_Sub : ACG_Pub;
}

MQTT_List TFMQTT_Set_Topic::List_Of(const Rule_Grid* grid) const {
    return grid == ACG_Sub ? MQTT_List::Subscribe : MQTT_List::Publish;
}

bool TFMQTT_Set_Topic::Controllo_dati() {
    const std::string message =
        Check_MQTT_Tables(ACG_Pub->Table(), ACG_Sub->Table(), Byte_IN, Byte_OUT, context.state);
    if (message.empty()) return true;
    context.messages.Error(message);
    return false;
}

bool TFMQTT_Set_Topic::Confirm_Dropped_Rules() {
    for (Rule_Grid* grid : {ACG_Pub, ACG_Sub}) {
        const int row = MQTT_Row_Dropping_Rules(grid->Table());
        if (row == 0) continue;
        // Show the row the question is about.
        PageControl1->setCurrentWidget(grid == ACG_Pub ? TS_MQTT_Publish : TS_MQTT_Subscribe);
        grid->Set_Current_Cell({row, MQTT_Topic_Col});
        if (!context.messages.Question(MQTT_Drop_Question(row, context.state))) return false;
    }
    return true;
}

void TFMQTT_Set_Topic::Btn_OKClick() {
    if (Refuse_Read_Only_Save(context)) return; // the input stays in the window
    if (!Controllo_dati()) return;
    if (!Confirm_Dropped_Rules()) return;
    const std::string& path = context.state.MQTT_Set_Topic_File;
    if (!Confirm_Replace_Changed(context, "MQTT topics window", shown, path)) return;
    const Save_Result saved = Save_Window_File(
        context, "MQTT topics window", path,
        Saved_MQTT_Set_Topic(ACG_Pub->Table(), ACG_Sub->Table(), context.state.Active_Project_Dir));
    if (!saved.ok) {
        context.messages.Error(T(1303) + path + ": " + saved.error);
        return;
    }
    accept();
}

void TFMQTT_Set_Topic::Btn_CopyRowClick() {
    Rule_Grid* grid = Active_Grid();
    grid->setFocus(); // the keys (Ctrl+Z first of all) stay with the table
    Copy_Row(grid->Table(), grid->Current_Row(), context.state);
    Do_Copy_Pub = grid == ACG_Pub;
    Do_Copy_Sub = grid == ACG_Sub;
}

void TFMQTT_Set_Topic::Btn_PasteRowClick() {
    Rule_Grid* grid = Active_Grid();
    grid->setFocus(); // the keys (Ctrl+Z first of all) stay with the table
    const int row = grid->Current_Row();
    const bool copied = grid == ACG_Pub ? Do_Copy_Pub : Do_Copy_Sub;
    if (Paste_Row(grid->Table(), row, copied, context.state, context.messages)) grid->Refresh_Row(row);
}

void TFMQTT_Set_Topic::Btn_DelRowClick() {
    Rule_Grid* grid = Active_Grid();
    grid->setFocus();                         // the keys (Ctrl+Z first of all) stay with the table
    if (grid->Delete_Selected_Rows()) return; // several whole rows
    const int row = grid->Current_Row();
    if (!context.messages.Question(T(2823) + std::to_string(row))) return;
    Delete_Row(grid->Table(), row);
    grid->Refresh();
}

void TFMQTT_Set_Topic::Btn_InsRowClick() {
    Rule_Grid* grid = Active_Grid();
    grid->setFocus(); // the keys (Ctrl+Z first of all) stay with the table
    if (grid->Insert_Selected_Rows()) return;
    Insert_Row(grid->Table(), grid->Current_Row(), false);
    grid->Refresh();
}

Csv_Action TFMQTT_Set_Topic::Csv_Of(const Rule_Grid* grid) const {
    if (grid == ACG_Sub) return {Csv_Table::Subscribe, 2875, 2877, 2879, Byte_OUT};
    return {Csv_Table::Publish, 2875, 2877, 2879, Byte_IN};
}

void TFMQTT_Set_Topic::Btn_ExportClick() {
    const Rule_Grid* grid = Active_Grid();
    Export_Table_Rows(context, grid->Table(), Csv_Of(grid));
}

void TFMQTT_Set_Topic::Btn_ImportClick() {
    // The window stays open with the rules in the grid: OK checks and saves them as usual.
    Rule_Grid* grid = Active_Grid();
    if (!Import_Table_Rows(context, this, grid->Table(), Csv_Of(grid))) return;
    grid->Refresh();
    grid->Set_Current_Cell({1, MQTT_Topic_Col});
}

void TFMQTT_Set_Topic::Btn_MapClick() {
    Data_Map map = Build_Data_Map({.opc_ua_file = context.state.OPC_UA_Server_File,
                                   .mqtt_file = {},
                                   .publish_table = &ACG_Pub->Table(),
                                   .subscribe_table = &ACG_Sub->Table()});
    const std::optional<Map_Item> picked =
        Show_Data_Map(context, this, std::move(map), {Map_Side::Publish, Map_Side::Subscribe});
    if (!picked) return;
    const bool publish = picked->side == Map_Side::Publish;
    PageControl1->setCurrentWidget(publish ? TS_MQTT_Publish : TS_MQTT_Subscribe);
    (publish ? ACG_Pub : ACG_Sub)->Set_Current_Cell({picked->row, MQTT_Position_Col});
}

void TFMQTT_Set_Topic::ACG_MQTT_DblClickCell(Rule_Grid* grid, int row, int col) {
    // Header double clicks are sized by the grid itself (when the option is on); a data cell of
    // the Template column opens the template dialog.
    if (row >= 1 && col == MQTT_Def(List_Of(grid)).template_col) Show_Form_Topic(grid, row, col);
}

void TFMQTT_Set_Topic::Show_Form_Topic(Rule_Grid* grid, int row, int col) {
    TFTopicTemplate* dialog = context.dialogs.FTopicTemplate;
    if (!dialog) return;
    dialog->TopicTemplate = true;
    dialog->RE_TopicTemplate->clear();
    dialog->RE_TopicTemplate->setPlainText(Q(grid->Table().Text(row, col)));
    // The editor shows CR LF and other breaks as plain line breaks: a text confirmed without a
    // change keeps its bytes (a subscribe template is matched byte for byte on the gateway).
    dialog->RE_TopicTemplate->document()->setModified(false);
    if (dialog->exec() != QDialog::Accepted || !dialog->RE_TopicTemplate->document()->isModified()) return;
    grid->Table().Set_Text(row, col, S(dialog->RE_TopicTemplate->toPlainText()));
    grid->Refresh_Row(row);
}

void TFMQTT_Set_Topic::reject() {
    if (May_Discard_Changes(ACG_Pub->Changed() || ACG_Sub->Changed(), context.state, context.messages))
        Base_Dialog::reject();
}

} // namespace cfr::gui
