/*
 * Runs the OPC UA variable list window: a Rule_Grid under its find bar, above a band of nine
 * buttons built from the Buttons table. The constructor gives the grid its edit rules and table,
 * wires each button to its handler, then calls Set_Lang, which reads captions and hints from the
 * same table. FormShow reloads the list from the configured file and resets undo. The row, CSV and
 * map buttons all work on ASG->Table(), and OK saves only after every check and question passes.
 */
#include "gui/tables/TFOPC_UA_Server_Access.h"

#include "core/app/text_util.h"
#include "core/edit/edit_texts.h"
#include "core/map/data_map_read.h"
#include "core/tables/opc_ua_list.h"
#include "gui/history/history_hooks.h"
#include "gui/history/outside_edit.h"
#include "gui/map/TFData_Map.h"
#include "gui/tables/table_csv_actions.h"
#include "gui/widgets/grid_find_bar.h"
#include "gui/widgets/style.h"

#include <QTimer>
#include <QVBoxLayout>

namespace cfr::gui {

namespace {

constexpr int Client_Width = 1200;
constexpr int Client_Height = 337;

// The buttons of the band, left to right: member, object name, caption and hint texts, click.
struct Button_Spec {
    // Pointer to the member that receives the created button, so one loop fills Btn_OK to Btn_Map
    // and Set_Lang reads them back.
    Picture_Button* TFOPC_UA_Server_Access::*button;
    const char* name;
    int caption;
    int hint;
    // Null only for Btn_Cancel, which the constructor connects to reject instead, so it asks
    // before discarding changes.
    void (TFOPC_UA_Server_Access::*click)();
};

// Order is left to right: x starts at 16 and steps by 118, so the ninth button spans 960 to 1070
// of the 1200-pixel width.
const Button_Spec Buttons[] = {
    {&TFOPC_UA_Server_Access::Btn_OK, "Btn_OK", 1402, 1408, &TFOPC_UA_Server_Access::Btn_OKClick},
    {&TFOPC_UA_Server_Access::Btn_Cancel, "Btn_Cancel", 1403, 1409, nullptr},
    {&TFOPC_UA_Server_Access::Btn_DelRow, "Btn_DelRow", 1404, 1410, &TFOPC_UA_Server_Access::Btn_DelRowClick},
    {&TFOPC_UA_Server_Access::Btn_InsRow, "Btn_InsRow", 1405, 1411, &TFOPC_UA_Server_Access::Btn_InsRowClick},
    {&TFOPC_UA_Server_Access::Btn_CopyRow, "Btn_CopyRow", 1406, 1412,
     &TFOPC_UA_Server_Access::Btn_CopyRowClick},
    {&TFOPC_UA_Server_Access::Btn_PasteRow, "Btn_PasteRow", 1407, 1413,
     &TFOPC_UA_Server_Access::Btn_PasteRowClick},
    {&TFOPC_UA_Server_Access::Btn_Export, "Btn_Export", 1431, 1432, &TFOPC_UA_Server_Access::Btn_ExportClick},
    {&TFOPC_UA_Server_Access::Btn_Import, "Btn_Import", 1433, 1434, &TFOPC_UA_Server_Access::Btn_ImportClick},
    {&TFOPC_UA_Server_Access::Btn_Map, "Btn_Map", 1439, 1440, &TFOPC_UA_Server_Access::Btn_MapClick},
};

// The export and import titles use the same text indices as the Export and Import hints above.
// mqtt_byte_limit keeps its default.
const Csv_Action List_Csv = {Csv_Table::OPC_UA, 1432, 1434, 1438};

} // namespace

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFOPC_UA_Server_Access"), Client_Width, Client_Height) {
    // The list has neither Enter-to-next-field nor header auto-size: no Set_Options.
    // The grid fills the band between title and buttons; its find bar opens above it.
    P_Grid = new QWidget(this);
    P_Grid->setObjectName(QStringLiteral("P_Grid"));
    // The grid gets what is left of the client height after the title band above and the button
    // band below.
    P_Grid->setGeometry(0, Title_Band_Height, Client_Width,
                        Client_Height - Title_Band_Height - Button_Band_Height);
    auto* grid_layout = new QVBoxLayout(P_Grid);
    grid_layout->setContentsMargins(0, 0, 0, 0);
    grid_layout->setSpacing(0);
    ASG = new Rule_Grid(P_Grid);
    ASG->setObjectName(QStringLiteral("ASG"));
    auto* find_bar = new Grid_Find_Bar(ASG, P_Grid);
    grid_layout->addWidget(find_bar);
    grid_layout->addWidget(ASG);
    ASG->Set_Find_Bar(find_bar);
    ASG->Set_Editing(OPC_UA_Edit_Rules(), context.state, context.messages);
    Init_Table();
    // Picks from a grid combo reach ASGComboChange, which acts only on the Type column.
    connect(ASG, &Rule_Grid::Combo_Picked, this, &TFOPC_UA_Server_Access::ASGComboChange);

    P_Button = new Button_Band(this);
    P_Button->setGeometry(0, Client_Height - Button_Band_Height, Client_Width, Button_Band_Height);
    int x = 16;
    for (const Button_Spec& entry : Buttons) {
        auto* button = new Picture_Button(P_Button, QString::fromLatin1(entry.name));
        button->setGeometry(x, 6, 110, 28);
        x += 118;
        this->*entry.button = button;
        if (entry.click)
            connect(button, &QPushButton::clicked, this, entry.click);
        else
            connect(button, &QPushButton::clicked, this, &TFOPC_UA_Server_Access::reject);
    }
    Set_Lang();
}

void TFOPC_UA_Server_Access::Init_Table() {
    ASG->Set_Table(OPC_UA_Table());
}

void TFOPC_UA_Server_Access::Set_Lang() {
    setWindowTitle(QT(1400));
    P_Title->L_SW_Desc->setText(QT(1401));
    P_Title->L_SW_Desc->adjustSize();
    for (const Button_Spec& entry : Buttons) {
        Picture_Button* button = this->*entry.button;
        button->setText(QT(entry.caption));
        button->setToolTip(QT(entry.hint));
    }
    ASG->Table().Set_Header_Texts(context.state);
    ASG->Refresh();
    ASG->Set_Lang();
}

void TFOPC_UA_Server_Access::FormShow() {
    // Taken before loading, so that OK can tell whether the file changed on disk after this
    // showing.
    shown = Take_Shown_File(context.state.OPC_UA_Server_File);
    const OPC_UA_Load_Result loaded = Reset_And_Load_OPC_UA(ASG->Table(), context.state);
    ASG->Refresh();
    // The cursor starts in row 1, Enable column. Btn_ImportClick puts it back there after an
    // import.
    ASG->Set_Current_Cell({1, OPC_UA_Col::Enable});
    ASG->Reset_History(); // undo stops at the list as loaded
    ASG->setFocus();      // keys (Ctrl+V first of all) go to the list at once
    // A paste made before any copy in this showing passes false to Paste_OPC_UA_Row.
    Do_Copy = false;
    // Shown once the window is on screen, so that the message stands over it.
    if (!loaded.error.empty() || !loaded.warning.empty())
        QTimer::singleShot(0, this, [this, loaded] { Show_Load_Messages(loaded, context.messages); });
}

void TFOPC_UA_Server_Access::Btn_OKClick() {
    // The steps run in this order: read-only refusal, changed on disk, data check, names question,
    // gap question, save. Any refusal or No returns with the window open and the edits kept.
    if (Refuse_Read_Only_Save(context)) return;
    if (!Confirm_Replace_Changed(context, "OPC UA variable list", shown, context.state.OPC_UA_Server_File))
        return;
    // The checks and their questions come first: the folder is locked only for the save itself.
    const Rule_Table& table = ASG->Table();
    if (!Controllo_dati(table, context.state, context.messages)) return;
    // Names the device would serve otherwise (one byte per character, or one name twice).
    if (const std::string names = OPC_UA_Name_Question(table, context.state);
        !names.empty() && !context.messages.Question(names))
        return;
    // A non-zero gap from Row_Cutting_Save goes into the question, and only a Yes goes on to the
    // save.
    const int gap = Row_Cutting_Save(table);
    if (gap != 0 && !context.messages.Question(Format_Text(T(1430), {gap}))) return;
    // The window closes only when Save_And_Record reports success.
    if (Save_And_Record(context, "OPC UA variable list", 1, [&] {
            return Save_OPC_UA_Server(table, context.state.OPC_UA_Server_File, context.state,
                                      context.messages);
        }))
        accept();
}

void TFOPC_UA_Server_Access::Btn_DelRowClick() {
    ASG->setFocus();                         // the keys (Ctrl+Z first of all) stay with the list
    // The grid itself deletes whole selected rows. Otherwise only the current row goes, through
    // Delete_OPC_UA_Row.
    if (ASG->Delete_Selected_Rows()) return; // several whole rows
    Delete_OPC_UA_Row(ASG->Table(), ASG->Current_Row(), context.state, context.messages);
    ASG->Refresh();
}

void TFOPC_UA_Server_Access::Btn_InsRowClick() {
    ASG->setFocus();
    if (ASG->Insert_Selected_Rows()) return;
    Insert_Row_Check(ASG->Table(), ASG->Current_Row(), true);
    ASG->Refresh();
}

void TFOPC_UA_Server_Access::Btn_CopyRowClick() {
    ASG->setFocus();
    Copy_Row_Check(ASG->Table(), ASG->Current_Row(), context.state);
    Do_Copy = true;
}

void TFOPC_UA_Server_Access::Btn_PasteRowClick() {
    ASG->setFocus();
    const int row = ASG->Current_Row();
    // Only the pasted row is redrawn, and only when the paste reports success.
    if (Paste_OPC_UA_Row(ASG->Table(), row, Do_Copy, context.state, context.messages)) ASG->Refresh_Row(row);
}

void TFOPC_UA_Server_Access::Btn_ExportClick() {
    Export_Table_Rows(context, ASG->Table(), List_Csv);
}

void TFOPC_UA_Server_Access::Btn_ImportClick() {
    // The window stays open with the rows in the grid: OK checks and saves them as usual.
    if (!Import_Table_Rows(context, this, ASG->Table(), List_Csv)) return;
    ASG->Refresh();
    ASG->Set_Current_Cell({1, OPC_UA_Col::Enable});
}

void TFOPC_UA_Server_Access::Btn_MapClick() {
    // No OPC UA file is named and the table is passed instead, so the map shows the rows as
    // edited. MQTT topics come from their saved file.
    Data_Map map = Build_Data_Map(
        {.opc_ua_file = {}, .mqtt_file = context.state.MQTT_Set_Topic_File, .opc_ua_table = &ASG->Table()});
    const std::optional<Map_Item> picked = Show_Data_Map(context, this, std::move(map), {Map_Side::OPC_UA});
    // Closing the map without a pick changes nothing. A pick moves the cursor to that row's
    // Position column.
    if (picked) ASG->Set_Current_Cell({picked->row, OPC_UA_Col::Position});
}

void TFOPC_UA_Server_Access::ASGComboChange(int row, int col, const QString& text) {
    if (col != OPC_UA_Col::Type) return;
    // The row's length follows the picked type text, and only that row is redrawn.
    VarSetLength(ASG->Table(), S(text), row);
    ASG->Refresh_Row(row);
}

void TFOPC_UA_Server_Access::reject() {
    // When May_Discard_Changes refuses, the dialog stays open.
    if (May_Discard_Changes(ASG->Changed(), context.state, context.messages)) Base_Dialog::reject();
}

} // namespace cfr::gui
