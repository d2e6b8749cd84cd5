/*
 * Builds the topic template editor: a vertical splitter with a plain-text editor above a keyword
 * legend, over an OK/Cancel band that simply accepts or rejects. Set_Lang sets the default title
 * and captions. FormShow centres the window and swaps in the template title and description when
 * TopicTemplate is set. It then refills the legend from Topic_Keywords and puts the cursor at the
 * end of the text. A later Set_Lang call brings back the default title and description.
 */
#include "gui/tables/TFTopicTemplate.h"

#include "core/tables/topic_keywords.h"
#include "gui/widgets/style.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace cfr::gui {

namespace {

constexpr int Client_Width = 635;
constexpr int Client_Height = 396;
constexpr int Legend_Height = 108;

// Only a non-editable item loses ItemIsEditable. The keyword column passes true and the
// description column false.
QTableWidgetItem* Keyword_Item(const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(Q(text));
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TFTopicTemplate::TFTopicTemplate(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFTopicTemplate"), Client_Width, Client_Height, false) {
    // The editor and the legend share the space between the bands; the user moves the border.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    RE_TopicTemplate = new QPlainTextEdit(Panel1);
    RE_TopicTemplate->setObjectName(QStringLiteral("RE_TopicTemplate"));
    // Tab moves focus to the next widget instead of inserting a tab character into the template.
    RE_TopicTemplate->setTabChangesFocus(true);
    auto* editor_layout = new QVBoxLayout(Panel1);
    editor_layout->setContentsMargins(0, 0, 0, 0);
    editor_layout->addWidget(RE_TopicTemplate);

    P_Legend = new QWidget(Splitter1);
    P_Legend->setObjectName(QStringLiteral("P_Legend"));
    L_List_Keywords = new QLabel(P_Legend);
    L_List_Keywords->setObjectName(QStringLiteral("L_List_Keywords"));
    ASG_Keywords = new QTableWidget(P_Legend);
    ASG_Keywords->setObjectName(QStringLiteral("ASG_Keywords"));
    ASG_Keywords->setColumnCount(2);
    ASG_Keywords->verticalHeader()->hide(); // no fixed column
    ASG_Keywords->verticalHeader()->setDefaultSectionSize(20);
    ASG_Keywords->setColumnWidth(0, 200);
    ASG_Keywords->setColumnWidth(1, 380);
    auto* legend_layout = new QVBoxLayout(P_Legend);
    legend_layout->setContentsMargins(4, 2, 4, 2);
    legend_layout->setSpacing(2);
    legend_layout->addWidget(L_List_Keywords);
    legend_layout->addWidget(ASG_Keywords);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(P_Legend);
    // When the window resizes, only the editor grows or shrinks; the legend keeps its height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // Initial split: the editor gets 396 − 69 − 40 − 3 − 108 = 176 pixels and the legend gets 108.
    Splitter1->setSizes({Client_Height - 69 - 40 - 3 - Legend_Height, Legend_Height});

    P_Button = new Button_Band(this);
    Btn_OK = new Picture_Button(P_Button, QStringLiteral("Btn_OK"));
    Btn_Cancel = new Picture_Button(P_Button, QStringLiteral("Btn_Cancel"));
    auto* button_layout = new QHBoxLayout(P_Button);
    button_layout->setContentsMargins(6, 6, 6, 6);
    button_layout->addStretch();
    // The stretch added before them pushes both fixed-size buttons to the right edge.
    for (Picture_Button* button : {Btn_OK, Btn_Cancel}) {
        button->setFixedSize(110, 28);
        button_layout->addWidget(button);
    }
    // OK accepts at once; the text is not checked here.
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The top margin equals the title band's height, so the splitter starts below P_Title, which
    // is not in this layout.
    layout->setContentsMargins(0, P_Title->height(), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(P_Button);
    Set_Lang();
}

void TFTopicTemplate::Set_Lang() {
    setWindowTitle(QT(2900));
    P_Title->L_SW_Desc->setText(QT(2902));
    L_List_Keywords->setText(QT(2904));
    ASG_Keywords->setHorizontalHeaderLabels({QT(2905), QT(2906)});
    Btn_OK->setText(QT(2907));
    Btn_Cancel->setText(QT(2908));
}

void TFTopicTemplate::FormShow() {
    Centre_On_Screen();
    if (TopicTemplate) {
        setWindowTitle(QT(2901));
        P_Title->L_SW_Desc->setText(QT(2903));
    }
    Laod_Keywords();
    // Moving the cursor to the end makes typed text extend the template.
    RE_TopicTemplate->moveCursor(QTextCursor::End);
    RE_TopicTemplate->setFocus();
}

void TFTopicTemplate::Laod_Keywords() {
    const std::vector<Topic_Keyword>& keywords = Topic_Keywords();
    ASG_Keywords->clearContents();
    // Without keywords the legend still shows one empty row.
    ASG_Keywords->setRowCount(keywords.empty() ? 1 : static_cast<int>(keywords.size()));
    for (int row = 0; row < ASG_Keywords->rowCount(); ++row) {
        // A default Topic_Keyword fills the single row shown when there are no keywords. Zero
        // keywords give one such row; five keywords give five rows.
        const Topic_Keyword empty;
        const Topic_Keyword& keyword = keywords.empty() ? empty : keywords[static_cast<std::size_t>(row)];
        ASG_Keywords->setItem(row, 0, Keyword_Item(keyword.keyword, true));
        ASG_Keywords->setItem(row, 1, Keyword_Item(keyword.description, false));
    }
}

} // namespace cfr::gui
