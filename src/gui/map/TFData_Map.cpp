/*
 * Shows the data map dialog: a picture of the data array with its legend, a summary and error
 * texts, and a findings list. Set_Map keeps the map and sides as members, and the picture and
 * findings model read that member through pointers until the next Set_Map. A double click turns a
 * finding into Picked_Item and closes the dialog; Show_Data_Map runs the dialog and returns that
 * pick.
 */
#include "gui/map/TFData_Map.h"

#include "core/map/data_map_text.h"
#include "gui/map/data_map_picture.h"
#include "gui/map/findings_model.h"
#include "gui/widgets/style.h"

#include <QHeaderView>
#include <QLabel>
#include <memory>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 934;
constexpr int Client_Height = 720;
constexpr int Margin = 12;
constexpr int Legend_Line = 22;
// Text numbers looked up through QT and T: the close button's caption, its hint, and the prefix
// put before each error line.
constexpr int Close_Text = 1325;
constexpr int Close_Hint = 1326;
constexpr int Error_Text = 1363;

// A Qt style sheet for a legend swatch, with each colour written as six zero-padded hex digits, so
// a fill of 0xFF gives #0000ff.
QString Swatch_Style(std::uint32_t fill, std::uint32_t border, int width) {
    return QStringLiteral("background-color: #%1; border: %2px solid #%3;")
        .arg(fill, 6, 16, QLatin1Char('0'))
        .arg(width)
        .arg(border, 6, 16, QLatin1Char('0'));
}

} // namespace

TFData_Map::TFData_Map(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFData_Map"), Client_Width, Client_Height, false) {
    setMinimumSize(Client_Width, Client_Height);
    P_Map = new Data_Map_Picture(this, context.state);
    P_Map->setObjectName(QStringLiteral("P_Map"));

    // One colour and one text per use of a byte, then the red outline of a problem.
    const auto add_legend = [this](const QString& style) {
        auto* colour = new QLabel(this);
        // Names are numbered by the legend's size before the push, so the first swatch and text
        // get suffix 0 and each pair shares a number.
        colour->setObjectName(QStringLiteral("L_Legend_Colour_%1").arg(L_Legend.size()));
        colour->setStyleSheet(style);
        colour->setFixedSize(14, 14);
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("L_Legend_%1").arg(L_Legend.size()));
        L_Legend_Colour.push_back(colour);
        L_Legend.push_back(text);
    };
    // Order matters: Set_Lang gives entry i the text of use i while i is below the use count, and
    // gives the problem text to the one entry after them.
    for (const Byte_Use_Def& use : Byte_Use_Legend()) add_legend(Swatch_Style(use.colour, 0xA0A0A0, 1));
    add_legend(Swatch_Style(0xFFFFFF, Problem_Outline_Colour, 2));

    L_Summary = new QLabel(this);
    L_Summary->setObjectName(QStringLiteral("L_Summary"));
    L_Summary->setFont(Pixel_Font(11, true));
    L_Errors = new QLabel(this);
    L_Errors->setObjectName(QStringLiteral("L_Errors"));
    L_Errors->setWordWrap(true);
    L_Errors->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    L_Errors->setStyleSheet(QStringLiteral("color: #C00000"));

    findings = new Findings_Model(this, context.state);
    LV_Findings = new QTreeView(this);
    LV_Findings->setObjectName(QStringLiteral("LV_Findings"));
    LV_Findings->setModel(findings);
    LV_Findings->setRootIsDecorated(false);
    LV_Findings->setUniformRowHeights(true);
    LV_Findings->setAlternatingRowColors(true);
    LV_Findings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_Findings->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_Findings->header()->setStretchLastSection(true);
    // The level, bytes and items columns get fixed widths, and the message column stretches as the
    // last section.
    const std::pair<int, int> column_widths[] = {{0, 70}, {1, 130}, {2, 380}};
    for (const auto& [column, pixels] : column_widths) LV_Findings->setColumnWidth(column, pixels);
    connect(LV_Findings, &QTreeView::doubleClicked, this, &TFData_Map::LV_FindingsDblClick);

    P_Button = new Button_Band(this);
    Btn_Close = new Picture_Button(P_Button, QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(16, 6, 110, 28);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    Lay_Out();
    Set_Lang();
}

TFData_Map::~TFData_Map() = default;

void TFData_Map::Lay_Out() {
    // The legend starts 20 px right of the picture, one entry per Legend_Line (22 px), so after n
    // entries y is top + 22n. The errors label's height is the picture's height less (y + 40 -
    // top), so its bottom lines up with the picture's bottom.
    const int top = Title_Band_Height + 10;
    P_Map->move(Margin, top);
    const int legend_left = Margin + P_Map->width() + 20;
    const int legend_width = width() - legend_left - Margin;
    int y = top;
    for (std::size_t i = 0; i < L_Legend.size(); ++i, y += Legend_Line) {
        L_Legend_Colour[i]->move(legend_left, y + 2);
        L_Legend[i]->setGeometry(legend_left + 22, y, legend_width - 22, 18);
    }
    L_Summary->setGeometry(legend_left, y + 10, legend_width, 20);
    L_Errors->setGeometry(legend_left, y + 40, legend_width, P_Map->height() - (y + 40 - top));
    const int list_top = top + P_Map->height() + 10;
    LV_Findings->setGeometry(Margin, list_top, width() - 2 * Margin,
                             height() - list_top - Button_Band_Height - 8);
    P_Button->setGeometry(0, height() - Button_Band_Height, width(), Button_Band_Height);
}

void TFData_Map::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    Lay_Out();
}

void TFData_Map::Set_Lang() {
    setWindowTitle(QT(1323));
    P_Title->L_SW_Desc->setText(QT(1324));
    P_Title->L_SW_Desc->adjustSize();
    Btn_Close->setText(QT(Close_Text));
    Btn_Close->setToolTip(QT(Close_Hint));
    const std::span<const Byte_Use_Def> uses = Byte_Use_Legend();
    for (std::size_t i = 0; i < L_Legend.size(); ++i)
        L_Legend[i]->setText(QT(i < uses.size() ? uses[i].text : Problem_Legend_Text));
    // The model re-sends its headers and cells, and Show_Texts rebuilds the summary and errors, so
    // the shown texts follow the new language.
    findings->Texts_Changed();
    Show_Texts();
}

void TFData_Map::Show_Texts() {
    L_Summary->setText(Q(Summary_Text(map, context.state)));
    QStringList errors;
    // One line per error, each prefixed with the Error_Text text; with no errors the label is left
    // empty.
    for (const std::string& error : map.errors) errors << Q(T(Error_Text) + error);
    L_Errors->setText(errors.join(QStringLiteral("\n")));
}

void TFData_Map::Set_Map(Data_Map map_, std::vector<Map_Side> sides_) {
    // The map is moved into the member first, because the picture and the model keep pointers to
    // this member, not to the argument.
    map = std::move(map_);
    sides = std::move(sides_);
    Picked_Item.reset();
    P_Map->Set_Map(&map);
    findings->Set_Map(&map);
    Show_Texts();
    if (!map.findings.empty()) LV_Findings->setCurrentIndex(findings->index(0, 0));
}

void TFData_Map::LV_FindingsDblClick(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The model lists map.findings in order, so the view's row is the finding's index.
    const Map_Finding& finding = map.findings[static_cast<std::size_t>(index.row())];
    const int item = Finding_Target(map, finding, sides);
    // A negative target means the finding has no item in the opening window: Picked_Item stays
    // empty, but the dialog still closes with accept.
    if (item >= 0) Picked_Item = map.items[static_cast<std::size_t>(item)];
    accept();
}

std::optional<Map_Item> Show_Data_Map(Gui_Context& context, QWidget* parent, Data_Map map,
                                      std::vector<Map_Side> sides) {
    // The context's dialog is reused when it exists. Otherwise a dialog owned here is destroyed on
    // return, after Picked_Item has been copied into the result.
    std::unique_ptr<TFData_Map> own;
    TFData_Map* window = context.dialogs.FData_Map;
    if (!window) {
        own = std::make_unique<TFData_Map>(context, parent);
        window = own.get();
    }
    window->Set_Map(std::move(map), std::move(sides));
    window->exec();
    return window->Picked_Item;
}

} // namespace cfr::gui
