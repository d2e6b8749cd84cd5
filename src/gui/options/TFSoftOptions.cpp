/*
 * Runs the software options dialog over three tabs: language, connection and table settings.
 * FormShow loads the shared state into the controls and rebuilds the language list; the language
 * page shows up to Languages_Per_Page entries with flags, and the core functions work out the
 * Prev/Next paging. A language chosen by clicking takes effect at once, while the check boxes and
 * the signing key reach the state only through OK and Store_Options. Update_CheckBox keeps the
 * update controls' enabled state in step with the boxes after every click.
 */
#include "gui/options/TFSoftOptions.h"

#include "core/app/text_util.h"
#include "core/lang/text_table.h"
#include "core/options/soft_options.h"
#include "core/options/version_check.h"
#include "gui/widgets/gui_context.h"
#include "gui/widgets/style.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 509;
constexpr int Client_Height = 373;
constexpr int Flag_Size = 48;

// Where a language slot puts its flag picture and its name label, in pixels within the language
// page.
struct Slot_Position {
    int picture_left, picture_top, label_left, label_top;
};
// The six language slots in two columns of three.
constexpr Slot_Position Slot_Positions[Languages_Per_Page] = {
    {24, 40, 80, 56},   {26, 94, 80, 110},   {24, 148, 80, 164},
    {254, 40, 310, 56}, {254, 94, 310, 110}, {254, 148, 310, 164},
};

QWidget* Make_Page(QTabWidget* pages, const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // The page paints its own background in Window_Colour.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    page->setPalette(palette);
    // The tab's caption stays empty until Set_Lang sets it.
    pages->addTab(page, QString());
    return page;
}

QLabel* Make_Label(QWidget* parent, const QString& name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->move(left, top);
    return label;
}

QCheckBox* Make_Check_Box(QWidget* parent, const char* name, int left, int top) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(left, top);
    return box;
}

void Set_Caption(QLabel* label, const QString& text) {
    label->setText(text);
    // Every caption change resizes the widget, so longer texts in another language are not cut
    // off.
    label->adjustSize();
}

void Set_Caption(QCheckBox* box, const QString& text) {
    box->setText(text);
    box->adjustSize();
}

} // namespace

TFSoftOptions::TFSoftOptions(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFSoftOptions"), Client_Width, Client_Height) {
    auto* P_Button = new Button_Band(this);
    P_Button->setGeometry(0, Client_Height - 40, Client_Width, 40);
    Btn_OK = new Picture_Button(P_Button, QStringLiteral("Btn_OK"));
    Btn_OK->setGeometry(Client_Width - 232, 6, 110, 28);
    Btn_Cancel = new Picture_Button(P_Button, QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(Client_Width - 116, 6, 110, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    // The tabs take the height between y 69 and the 40 px button band: 373 - 69 - 40 = 264 px.
    PC_Options->setGeometry(0, 69, Client_Width, Client_Height - 69 - 40);
    TS_Language = Make_Page(PC_Options, "TS_Language");
    TS_Con_Options = Make_Page(PC_Options, "TS_Con_Options");
    TS_Soft_Settings = Make_Page(PC_Options, "TS_Soft_Settings");

    // Language page: six slots of flag and name; a click on either chooses the language.
    L_Sel_Lang = Make_Label(TS_Language, QStringLiteral("L_Sel_Lang"), 12, 11);
    for (int k = 0; k < Languages_Per_Page; ++k) {
        const Slot_Position& at = Slot_Positions[k];
        const QString number = QString::number(k + 1);
        I_L[k] = Make_Label(TS_Language, QStringLiteral("I_L") + number, at.picture_left, at.picture_top);
        I_L[k]->resize(Flag_Size, Flag_Size);
        I_L[k]->setScaledContents(true);
        L_L[k] = Make_Label(TS_Language, QStringLiteral("L_L") + number, at.label_left, at.label_top);
        // Both the flag and the name are watched by eventFilter, which turns a left click on
        // either into LangClick for that slot.
        for (QLabel* clickable : {I_L[k], L_L[k]}) {
            clickable->setCursor(Qt::PointingHandCursor);
            clickable->installEventFilter(this);
        }
    }
    L_Page_Lang = Make_Label(TS_Language, QStringLiteral("L_Page_Lang"), 220, 212);
    Btn_Prev = new Picture_Button(TS_Language, QStringLiteral("Btn_Prev"));
    Btn_Prev->setGeometry(12, 204, 110, 26);
    Btn_Prev->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Btn_Next = new Picture_Button(TS_Language, QStringLiteral("Btn_Next"));
    Btn_Next->setGeometry(379, 205, 110, 26);
    Btn_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    Btn_Next->setLayoutDirection(Qt::RightToLeft); // icon on the right
    for (Picture_Button* button : {Btn_Prev, Btn_Next})
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_NextClick(button); });

    // Connection page.
    CB_En_Con = Make_Check_Box(TS_Con_Options, "CB_En_Con", 12, 16);
    CB_Update = Make_Check_Box(TS_Con_Options, "CB_Update", 36, 47);
    Btn_Check_Update = new Picture_Button(TS_Con_Options, QStringLiteral("Btn_Check_Update"));
    Btn_Check_Update->setGeometry(36, 78, 204, 28);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    // FormShow hides this label; Btn_Check_UpdateClick fills it and shows it.
    LL_Check_Update = Make_Label(TS_Con_Options, QStringLiteral("LL_Check_Update"), 40, 120);
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);

    // Table settings page.
    CB_Soft_Set_Jump_Table = Make_Check_Box(TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 12, 16);
    CB_DoubleClick_Auto_Size = Make_Check_Box(TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 12, 39);
    L_Signing_Key = Make_Label(TS_Soft_Settings, QStringLiteral("L_Signing_Key"), 12, 72);
    E_Signing_Key = new QLineEdit(TS_Soft_Settings);
    E_Signing_Key->setObjectName(QStringLiteral("E_Signing_Key"));
    E_Signing_Key->setGeometry(12, 92, Client_Width - 30, 24);
    E_Signing_Key->setPlaceholderText(QStringLiteral("~/.ssh/id_ed25519"));

    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::clicked, this, &TFSoftOptions::CB_En_ConClick);

    // FormShow switches to the language tab on each show.
    PC_Options->setCurrentWidget(TS_Con_Options);
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    setWindowTitle(QT(300));
    P_Title->L_SW_Desc->setText(QT(301));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), QT(302));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), QT(303));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), QT(319));
    Set_Caption(L_Sel_Lang, QT(304));
    // This is a placeholder of page 1 of 1; Update_Lang_Page sets the real page numbers.
    Set_Caption(L_Page_Lang, Q(Lang_Page_Text(context.state, 1, 1)));
    Btn_Prev->setText(QT(307));
    Btn_Next->setText(QT(308));
    Set_Caption(CB_En_Con, QT(309));
    Set_Caption(CB_Update, QT(310));
    Btn_Check_Update->setText(QT(311));
    Btn_OK->setText(QT(312));
    Btn_Cancel->setText(QT(313));
    Set_Caption(CB_Soft_Set_Jump_Table, QT(320));
    Set_Caption(CB_DoubleClick_Auto_Size, QT(321));
    Set_Caption(L_Signing_Key, QT(2061));
}

void TFSoftOptions::FormShow() {
    const Shared_State& state = context.state;
    Language_In_Use = state.Language_Name;
    // The list is rebuilt from the language folders on each show, starting at page 1.
    Create_Lang_List();
    // The result of an earlier update check stays hidden until the next check.
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(state.Enable_Internet);
    CB_Update->setChecked(state.Enable_Update);
    CB_Soft_Set_Jump_Table->setChecked(state.Enable_Jump_Field_Tables);
    CB_DoubleClick_Auto_Size->setChecked(state.Double_Click_Auto_Size);
    E_Signing_Key->setText(Q(state.History_Signing_Key));
    // Run after the boxes are loaded, so the enabled states match the stored values.
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
    SL_Languages = cfr::Create_Lang_List(Language_Folders(context.state));
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const int count = static_cast<int>(SL_Languages.size());
    // The core function works out the page count, which arrows are visible, the first entry and
    // how many slots the page fills.
    const Lang_Page page = cfr::Update_Lang_Page(count, Num_Page);
    Set_Caption(L_Sel_Lang, Q(Selected_Language_Text(context.state, Language_In_Use)));
    Set_Caption(L_Page_Lang, Q(Lang_Page_Text(context.state, Num_Page, page.pages)));
    Btn_Prev->setVisible(page.prev_visible);
    Btn_Next->setVisible(page.next_visible);
    for (int k = 0; k < Languages_Per_Page; ++k) {
        // Slots past the page's entries are hidden; slot k shows entry first_entry + k.
        if (k >= page.shown_slots) {
            I_L[k]->hide();
            L_L[k]->hide();
            continue;
        }
        const std::string language =
            Language_Of_Entry(SL_Languages[static_cast<std::size_t>(page.first_entry + k)]);
        Set_Caption(L_L[k], Q(language));
        L_L[k]->show();
        Show_Flag(k, language);
    }
}

void TFSoftOptions::Show_Flag(int slot, const std::string& language) {
    // A picture that cannot be read counts as missing: the next candidate, or no picture.
    for (const std::string& file : Flag_Files(Language_Folders(context.state), language)) {
        QPixmap flag;
        // Only the BMP format is tried, and the first candidate that loads is shown.
        if (flag.load(Q(file), "BMP")) {
            I_L[slot]->setPixmap(flag);
            I_L[slot]->show();
            return;
        }
    }
    I_L[slot]->clear();
    I_L[slot]->hide();
}

void TFSoftOptions::Btn_NextClick(QObject* Sender) {
    // Pressing Btn_Next pages forward and any other sender pages backward; the core function also
    // gets the language count and returns the new page.
    Show_Page = cfr::Btn_NextClick(Show_Page, static_cast<int>(SL_Languages.size()), Sender == Btn_Next);
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    // slot is 1-based, as eventFilter passes k + 1. A slot with no entry gives a negative index,
    // and the click then does nothing.
    const int entry = Lang_Entry(Show_Page, slot, static_cast<int>(SL_Languages.size()));
    if (entry < 0) return;
    const std::string language = Language_Of_Entry(SL_Languages[static_cast<std::size_t>(entry)]);
    if (!context.messages.Question(Change_Language_Question(context.state, Language_In_Use, language)))
        return;
    Language_In_Use = language;
    // The state's texts switch here, before OK. With a main window, its Change_Language is called;
    // otherwise only this dialog's Set_Lang runs.
    Switch_Language_Texts(context.state, language);
    if (context.main_window)
        context.main_window->Change_Language();
    else
        Set_Lang();
    // Set_Lang leaves the page captions of a fresh dialog; show the page as it stands.
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::CB_En_ConClick() {
    Update_CheckBox();
}

void TFSoftOptions::Update_CheckBox() {
    const Check_Box_Enabling enabling = cfr::Update_CheckBox(CB_En_Con->isChecked(), CB_Update->isChecked());
    // cfr::Update_CheckBox decides from both boxes' checks whether the update box and the check
    // button are enabled.
    CB_Update->setEnabled(enabling.CB_Update);
    Btn_Check_Update->setEnabled(enabling.Btn_Check_Update);
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    Http_Client* http = context.main_window ? context.main_window->Version_Client() : nullptr;
    // Without a main window or its client, the check counts as finding no newer version.
    const bool newer = http && Check_Version(*http, context.update_server);
    if (newer) {
        LL_Check_Update->setTextFormat(Qt::RichText);
        // Rich text is used only for the link markup; other results are plain text, so their
        // characters show as written.
        Set_Caption(LL_Check_Update, Q(Update_Link_Markup(context.update_server, T(314))));
    } else {
        LL_Check_Update->setTextFormat(Qt::PlainText);
        Set_Caption(LL_Check_Update, QT(315));
    }
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& Link) {
    // The activated link's target is opened as given, through the context's URL opener.
    context.urls.Open_Url(S(Link));
}

void TFSoftOptions::Btn_OKClick() {
    Soft_Options options;
    // Language_In_Use is the language last switched to, or the one in use at show time.
    options.Language_In_Use = Language_In_Use;
    options.Enable_Internet = CB_En_Con->isChecked();
    options.Enable_Update = CB_Update->isChecked(); // kept while the box is disabled
    options.Enable_Jump_Field_Tables = CB_Soft_Set_Jump_Table->isChecked();
    options.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    Store_Options(context.state, options);
    context.state.History_Signing_Key =
        Trim(S(E_Signing_Key->text())); // a path: blanks at the ends are typos
    // Update_Timer_State is called only after the options and the key have been stored.
    if (context.main_window) context.main_window->Update_Timer_State();
    accept();
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < Languages_Per_Page; ++k) {
            if (watched == I_L[k] || watched == L_L[k]) {
                LangClick(k + 1);
                return true;
            }
        }
    }
    return Base_Dialog::eventFilter(watched, event);
}

} // namespace cfr::gui
