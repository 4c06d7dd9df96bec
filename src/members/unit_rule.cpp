/*
 * Lets the clerk add, delete and edit two kinds of rules, by goods category and by member level,
 * each on a page with its own query and grid. Show_Item_Rules or Show_Member_Rules picks the page,
 * and showPage sets its title and columns. Both add handlers check their boxes and pass a save
 * function to Save_Rule, which writes off the window's thread, empties the page and reopens the
 * list at the saved row. A list can be closed when its read is not finished or was given up, so
 * the column setup and the delete handlers test Active() first. Edit mode opens the grid for
 * changes and switches add and delete off.
 */
#include "members/unit_rule.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include "members/rule_store.h"
#include "widgets/database_wait.h"

#include "core/user_texts.h"
#include "core/dialogs.h"
#include "widgets/text_limits.h"
#include "widgets/form_helpers.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"

#include <memory>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>

Tform_rule* form_rule = nullptr;

CORVANE_DIALOG_WINDOW(Tform_rule, form_rule, Rule_Entries)

namespace {

// A grid column that shows its values but takes no edit.
class RuleReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Without an editor the view has nothing to type into, so the cell stays as it is even while
    // the grid as a whole is writable.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Gives -1 when the query is closed or has no such field. Otherwise it gives the field's index,
// which editMode uses as the grid's column number, so fields and grid columns have to run in the
// same order.
int ruleFieldColumn(TZQuery* q, const char* field)
{
    if (!q->Active()) return -1;
    const TField* f = q->FindField(QString::fromLatin1(field));
    return f ? f->Index() : -1;
}

} // namespace

// Builds helpers, pages and signal wiring in that order and starts the two reads last, because
// their callbacks work on the grids and queries made before.
Tform_rule::Tform_rule(QWidget* parent) : TDialogForm(QStringLiteral("form_rule"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(560, 430);
    Set_Activate_On_Show(true);

    auto label = [](QWidget* parent, const char* name, const QString& text) { return Make<QLabel>(parent, name, text); };
    auto button = [](QWidget* parent, const char* name, const QString& text) {
        QPushButton* b = Make<QPushButton>(parent, name, text);
        // Keeps Enter in an input box from clicking a button, as QDialog would do with an
        // auto-default one; Enter moves the focus here.
        b->setAutoDefault(false);
        return b;
    };
    auto combo = [](QWidget* parent, const char* name) {
        QComboBox* c = Make<QComboBox>(parent, name);
        c->setEditable(true);
        // An editable combo box would otherwise add the typed text to its list on Enter. The
        // entries are to come from Refill_Pick_Lists alone.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    // query and source are references to the dialog's members, so one call fills both members and
    // returns the grid. The dialog owns the two objects as their parent. Nothing is read yet: the
    // queries are opened at the end of the constructor.
    auto grid = [this](QWidget* parent, const char* name, TZQuery*& query, const char* queryName,
                       TDataSource*& source, const char* table) {
        query = new TZQuery(this);
        query->setObjectName(QString::fromLatin1(queryName));
        // The table name goes into the SQL as plain text, so it has to be a fixed name, as in the
        // two calls below.
        query->SetSQL(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        query->SetTableName(QString::fromLatin1(table));
        // ID is also the field by which reopen finds the saved row again.
        query->SetKeyFields(QStringLiteral("ID"));
        source = new TDataSource(this);
        source->SetDataSet(query);
        TDBGrid* g = Make<TDBGrid>(parent, name);
        g->SetDataSource(source);
        // Whole-row selection and read-only are the state that belongs to an unticked edit-mode
        // box; editMode flips the two together.
        g->SetRowSelect(true);
        g->SetReadOnly(true);
        Show_Row_Numbers(g);
        return g;
    };

    // A rule page: its title, the boxes four to a row, the add and delete
    // buttons with the edit-mode tick, the rules' grid.
    auto layPage = [](QWidget* page, QLabel* title, const QList<QWidget*>& boxes, QPushButton* add, QPushButton* remove,
                      QCheckBox* editMode, TDBGrid* rules) {
        auto* v = new QVBoxLayout(page);
        v->addWidget(title);
        auto* row = new QGridLayout;
        // Row and column come from the position in the list. The category page has 7 widgets, so
        // its tax box at index 6 lands in row 1, column 2; the level page has 9, and its tax box
        // at index 8 starts row 2.
        for (int i = 0; i < boxes.size(); ++i) row->addWidget(boxes.at(i), i / 4, i % 4);
        v->addLayout(row);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        buttons->addWidget(editMode);
        v->addLayout(buttons);
        v->addWidget(rules, 1);
    };

    PageControl1 = Make<QTabWidget>(this, "PageControl1");

    // The page is made without a parent, and addTab gives it to the tab widget, which owns it from
    // then on.
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("类别规则"));
    Label8 = label(TabSheet1, "Label8", QStringLiteral("商品类别规则设置："));
    Label4 = label(TabSheet1, "Label4", QStringLiteral("类别名称："));
    ComboBox_Category = combo(TabSheet1, "ComboBox_Category");
    Label1 = label(TabSheet1, "Label1", QStringLiteral("折扣率："));
    Edit_ZHE_KOU_LV = Make<QLineEdit>(TabSheet1, "Edit_ZHE_KOU_LV", Value_Kind::Rate);
    Label2 = label(TabSheet1, "Label2", QStringLiteral("积分比："));
    Edit_JI_FEN = Make<QLineEdit>(TabSheet1, "Edit_JI_FEN", Value_Kind::Points_Ratio);
    CheckBox_Not_Tax = Make<QCheckBox>(TabSheet1, "CheckBox_Not_Tax", QStringLiteral("免税"));
    BitBtn_Add = button(TabSheet1, "BitBtn_Add", QStringLiteral("添加(&A)"));
    BitBtn_Delete = button(TabSheet1, "BitBtn_Delete", QStringLiteral("删除(&D)"));
    CheckBox_Edit_Mode = Make<QCheckBox>(TabSheet1, "CheckBox_Edit_Mode", QStringLiteral("编辑模式"));
    DBGrid_LEI_BIE_GUI_ZE = grid(TabSheet1, "DBGrid_LEI_BIE_GUI_ZE", ZQuery_LEI_BIE_GUI_ZE, "ZQuery_LEI_BIE_GUI_ZE",
                                 Datasource_LEI_BIE_GUI_ZE, "LEI_BIE_GUI_ZE_BIAO");
    layPage(TabSheet1, Label8, {Label4, ComboBox_Category, Label1, Edit_ZHE_KOU_LV, Label2, Edit_JI_FEN, CheckBox_Not_Tax},
            BitBtn_Add, BitBtn_Delete, CheckBox_Edit_Mode, DBGrid_LEI_BIE_GUI_ZE);

    Bind_Text_Column(ComboBox_Category, QStringLiteral("LEI_BIE_GUI_ZE_BIAO"), QStringLiteral("LEI_BIE"),
                     QStringLiteral("类别名称"));

    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("级别规则"));
    Label9 = label(TabSheet2, "Label9", QStringLiteral("会员级别规则设置："));
    Label3 = label(TabSheet2, "Label3", QStringLiteral("消费金额>=："));
    Edit_JIN_E = Make<QLineEdit>(TabSheet2, "Edit_JIN_E", Value_Kind::Money);
    // The box is named without the >= that its label carries.
    Set_Box_Refusal_Name(Edit_JIN_E, QStringLiteral("消费金额"));
    Label6 = label(TabSheet2, "Label6", QStringLiteral("会员级别："));
    ComboBox_Level = combo(TabSheet2, "ComboBox_Level");
    Label5 = label(TabSheet2, "Label5", QStringLiteral("折扣率："));
    Edit_Zhe_kou_Lv1 = Make<QLineEdit>(TabSheet2, "Edit_Zhe_kou_Lv1", Value_Kind::Member_Rate);
    Label7 = label(TabSheet2, "Label7", QStringLiteral("积分比："));
    Edit_JI_FEN1 = Make<QLineEdit>(TabSheet2, "Edit_JI_FEN1", Value_Kind::Points_Ratio);
    CheckBox_Not_Tax1 = Make<QCheckBox>(TabSheet2, "CheckBox_Not_Tax1", QStringLiteral("免税"));
    Bind_Text_Column(ComboBox_Level, QStringLiteral("HUI_YUAN_GUI_ZE_BIAO"), QStringLiteral("JI_BIE"),
                     QStringLiteral("会员级别"));
    BitBtn_Add1 = button(TabSheet2, "BitBtn_Add1", QStringLiteral("添加(&A)"));
    BitBtn_Delete1 = button(TabSheet2, "BitBtn_Delete1", QStringLiteral("删除(&D)"));
    CheckBox_Edit_Mode1 = Make<QCheckBox>(TabSheet2, "CheckBox_Edit_Mode1", QStringLiteral("编辑模式"));
    DBGrid_HUI_YUAN_GUI_ZE = grid(TabSheet2, "DBGrid_HUI_YUAN_GUI_ZE", ZQuery_HUI_YUAN_GUI_ZE, "ZQuery_HUI_YUAN_GUI_ZE",
                                  Datasource_HUI_YUAN_GUI_ZE, "HUI_YUAN_GUI_ZE_BIAO");
    layPage(TabSheet2, Label9,
            {Label3, Edit_JIN_E, Label6, ComboBox_Level, Label5, Edit_Zhe_kou_Lv1, Label7, Edit_JI_FEN1, CheckBox_Not_Tax1},
            BitBtn_Add1, BitBtn_Delete1, CheckBox_Edit_Mode1, DBGrid_HUI_YUAN_GUI_ZE);

    BitBtn_Close = button(this, "BitBtn_Close", QStringLiteral("关闭(&Esc)"));
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    auto* root = new QVBoxLayout(this);
    root->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_Close);
    root->addLayout(bottom);

    Keep_Button(BitBtn_Add, [this] { BitBtn_AddClick(); });
    Keep_Button(BitBtn_Add1, [this] { BitBtn_Add1Click(); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { BitBtn_DeleteClick(); });
    connect(BitBtn_Delete1, &QPushButton::clicked, this, [this] { BitBtn_Delete1Click(); });
    connect(CheckBox_Edit_Mode, &QCheckBox::clicked, this, [this] { CheckBox_Edit_ModeClick(); });
    connect(CheckBox_Edit_Mode1, &QCheckBox::clicked, this, [this] { CheckBox_Edit_Mode1Click(); });
    // Esc ends in the same reject(), as QDialog does by default; the key preview below lets that
    // key through.
    connect(BitBtn_Close, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after both pages are in: adding the first tab changes the current page, and
    // showPage would otherwise run in the middle of the building.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { showPage(PageControl1->currentWidget()); });

    // These are the boxes that eventFilter reformats when they lose the focus. They start with a
    // formatted zero, so an untouched box already looks like one that was left.
    m_numberBoxes = {Edit_JIN_E, Edit_ZHE_KOU_LV, Edit_JI_FEN, Edit_Zhe_kou_Lv1, Edit_JI_FEN1};
    for (QLineEdit* box : m_numberBoxes) {
        box->setText(Format_Money(Currency()));
        box->installEventFilter(this);
    }
    for (QLineEdit* box : {Edit_ZHE_KOU_LV, Edit_JI_FEN, Edit_Zhe_kou_Lv1, Edit_JI_FEN1}) Install_Numeric_Key_Filter(box);
    Use_Focus_Colors({ComboBox_Category, ComboBox_Level});
    Use_Focus_Colors({m_numberBoxes.begin(), m_numberBoxes.end()});
    // Enter and the arrows move between the input boxes.
    Install_Key_Preview(this, [this](QKeyEvent* e) {
        const int key = e->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Up && key != Qt::Key_Down) return false;
        QWidget* focus = focusWidget();
        // Only the boxes above the grids count. A cell editor in a grid can be a line edit too,
        // and there Enter and the arrows must stay with the grid, so anything inside either grid
        // is left out. A combo box does count, which means Up and Down leave it instead of
        // stepping through its entries.
        const bool input = focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus))
                           && !qobject_cast<TDBGrid*>(focus->parentWidget()) && focus->parentWidget() != nullptr
                           && (TabSheet1->isAncestorOf(focus) || TabSheet2->isAncestorOf(focus))
                           && !DBGrid_LEI_BIE_GUI_ZE->isAncestorOf(focus) && !DBGrid_HUI_YUAN_GUI_ZE->isAncestorOf(focus);
        if (!input) return false;
        Move_Focus_On_Key(this, key, true);
        return true;
    });

    // Both rule lists read with the window's opening, off its thread.
    Open_And_Fill(this, ZQuery_LEI_BIE_GUI_ZE, [this] { setupCategoryColumns(); });
    Open_And_Fill(this, ZQuery_HUI_YUAN_GUI_ZE, [this] { setupLevelColumns(); });
}

Tform_rule::~Tform_rule()
{
    // The grids are children of the dialog and are deleted only after this body has run, so the
    // layout can still be read. Only the grid of the page in front is saved.
    Save_Grid_Layout(PageControl1->currentWidget() == TabSheet2 ? DBGrid_HUI_YUAN_GUI_ZE : DBGrid_LEI_BIE_GUI_ZE);
    if (form_rule == this) form_rule = nullptr;
}

// --- pages ------------------------------------------------------------------------------

void Tform_rule::Show_Item_Rules()
{
    Hide_All_Tabs(PageControl1);
    PageControl1->setCurrentWidget(TabSheet1);
    // Called directly as well, because currentChanged is not emitted when this page was already
    // the current one, and the title would then not be set.
    showPage(TabSheet1);
}

void Tform_rule::Show_Member_Rules()
{
    Hide_All_Tabs(PageControl1);
    PageControl1->setCurrentWidget(TabSheet2);
    showPage(TabSheet2);
}

void Tform_rule::showPage(QWidget* page)
{
    // currentWidget() is null for a tab widget without pages.
    if (!page) return;
    // The title is the tab's own caption, so each caption is kept in one place, in the
    // constructor.
    setWindowTitle(PageControl1->tabText(PageControl1->indexOf(page)));
    if (page == TabSheet1) setupCategoryColumns();
    else setupLevelColumns();
}

void Tform_rule::setupCategoryColumns()
{
    TZQuery* q = ZQuery_LEI_BIE_GUI_ZE;
    // A closed query has no fields to set up. The call is made again once the list is open, by the
    // constructor's callback or by reopen.
    if (!q->Active()) return;
    // The formats are read on each call, so a changed setting shows at the next setup. The rate
    // uses the quantity format and the points ratio the money format.
    const QString money = Current_Money_Format(), quantity = Current_Quantity_Format();
    Setup_Grid_Columns(DBGrid_LEI_BIE_GUI_ZE,
                       {{QStringLiteral("ID"), QStringLiteral("序号"), 0.10, Qt::AlignCenter, {}},
                        {QStringLiteral("LEI_BIE"), QStringLiteral("类别名称"), 0.30, {}, {}},
                        {QStringLiteral("ZHE_KOU_LV"), QStringLiteral("折扣率%"), 0.20, Qt::AlignRight | Qt::AlignVCenter, quantity},
                        {QStringLiteral("JI_FEN_BI"), QStringLiteral("积分比"), 0.20, Qt::AlignRight | Qt::AlignVCenter, money}});
    // These fields only get a caption, and one that the table lacks is skipped. The captions are
    // Chinese and so need fromUtf8, while the plain ASCII field names can go through fromLatin1.
    for (const auto& [field, caption] : {std::pair{"BEI_ZHU", "备注"}, std::pair{"RI_QI", "日期"}, std::pair{"SHI_JIAN", "时间"}})
        if (TField* f = q->FindField(QString::fromLatin1(field))) f->SetDisplayLabel(QString::fromUtf8(caption));
}

void Tform_rule::setupLevelColumns()
{
    TZQuery* q = ZQuery_HUI_YUAN_GUI_ZE;
    if (!q->Active()) return;
    const QString money = Current_Money_Format(), quantity = Current_Quantity_Format();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Same scheme as the category grid, with the spending threshold added in the money format.
    Setup_Grid_Columns(DBGrid_HUI_YUAN_GUI_ZE,
                       {{QStringLiteral("ID"), QStringLiteral("序号"), 0.10, Qt::AlignCenter, {}},
                        {QStringLiteral("XIAO_FEI_JIN_E"), QStringLiteral("消费金额>="), 0.20, right, money},
                        {QStringLiteral("JI_BIE"), QStringLiteral("会员级别"), 0.20, {}, {}},
                        {QStringLiteral("ZHE_KOU_LV"), QStringLiteral("折扣率%"), 0.15, right, quantity},
                        {QStringLiteral("JI_FEN_BI"), QStringLiteral("积分比"), 0.15, right, money}});
    for (const auto& [field, caption] : {std::pair{"BEI_ZHU", "备注"}, std::pair{"RI_QI", "日期"}, std::pair{"SHI_JIAN", "时间"}})
        if (TField* f = q->FindField(QString::fromLatin1(field))) f->SetDisplayLabel(QString::fromUtf8(caption));
}

void Tform_rule::FormShow() { showPage(PageControl1->currentWidget()); }

void Tform_rule::FormActivate() { Refill_Pick_Lists(); }

// Reads only the list of the page in front. It runs on activation, so entries added elsewhere show
// up when the clerk comes back, and after each save.
void Tform_rule::Refill_Pick_Lists()
{
    auto refill = [](QComboBox* combo, const QString& list) {
        // The typed text has to be put back last: clear() empties an editable box, and the first
        // item added to an empty one becomes its text. Signals are held meanwhile, so none of
        // these steps looks like a choice by the clerk.
        const QString typed = combo->currentText();
        combo->blockSignals(true);
        combo->clear();
        for (const QString& entry : Read_Pick_List(Shared_Connection(), list))
            if (!entry.trimmed().isEmpty()) combo->addItem(entry.trimmed());
        combo->setEditText(typed);
        combo->blockSignals(false);
    };
    try {
        if (PageControl1->currentWidget() == TabSheet1) refill(ComboBox_Category, QStringLiteral("LEI_BIE"));
        else refill(ComboBox_Level, QStringLiteral("LEI_XING"));
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e));
    }
}

bool Tform_rule::eventFilter(QObject* watched, QEvent* event)
{
    // The box is reformatted before it handles the event itself. The event is then passed on,
    // because a line edit needs its FocusOut to finish its own work.
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && m_numberBoxes.contains(box)) Number_Box_Exit(box);
    return TDialogForm::eventFilter(watched, event);
}

// Turns the text into an amount and back, so the box shows the value as understood. The add
// handlers parse this formatted text again, so what the box shows after it was left is what gets
// saved.
void Tform_rule::Number_Box_Exit(QLineEdit* box) { box->setText(Format_Money(Text_To_Currency(box->text()))); }

void Tform_rule::reopen(TZQuery* query, int id)
{
    // Read again off the window's thread; given up, the list stays closed
    // until the next save or opening reads it.
    query->Close();
    if (!Open_Waiting(this, *query)) return;
    // An id of 0 means there is no row to go to, and the list stays where opening put it.
    if (id) query->Locate(QStringLiteral("ID"), id);
    // The columns are set up anew after each reopening, by the page the query belongs to.
    if (query == ZQuery_LEI_BIE_GUI_ZE) setupCategoryColumns();
    else setupLevelColumns();
}

// --- adding ---------------------------------------------------------------------------------

bool Tform_rule::BitBtn_AddClick()
{
    // The check answers with the refusal text itself, and an empty one means the rule may be
    // saved.
    const QString refusal = Check_Category_Rule(ComboBox_Category->currentText());
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        ComboBox_Category->setFocus();
        return false;
    }
    Category_Rule_Values v;
    v.category = ComboBox_Category->currentText().trimmed();
    v.discountRate = Text_To_Currency(Edit_ZHE_KOU_LV->text());
    v.pointsRatio = Text_To_Currency(Edit_JI_FEN->text());
    v.taxFree = CheckBox_Not_Tax->isChecked();
    // The values are captured by copy, because the save runs off the window's thread and must not
    // read the boxes there.
    return Save_Rule([v](Connection& c) { return Save_Category_Rule(c, v); }, TabSheet1, ComboBox_Category,
                     ZQuery_LEI_BIE_GUI_ZE, ComboBox_Category);
}

// The shared second half of both add handlers. page is what gets checked and emptied, rules the
// list read again, and next the box where the following rule starts. It returns true only after
// the write has succeeded; on a refusal, a false from the wait or a database error, the boxes keep
// their input.
bool Tform_rule::Save_Rule(const std::function<int(Connection& c)>& save, QWidget* page, QComboBox* pickList, TZQuery* rules,
                           QWidget* next)
{
    if (!Check_Text_Columns(Shared_Connection(), page)) return false;
    // Off the window's thread: the rule's id comes back here.
    auto saved = std::make_shared<int>(0);
    try {
        if (!Run_Write_Waiting([save, saved](Connection& c) { *saved = save(c); })) return false;
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e));
        return false;
    }
    const int id = *saved;
    Clear_Inputs(page);
    Refill_Pick_Lists();
    // The refill keeps whatever text the box held, so it is emptied only afterwards.
    pickList->setEditText(QString());
    reopen(rules, id);
    // The window may have been hidden or the box disabled by now, and such a box cannot take the
    // focus.
    if (next->isVisible() && next->isEnabled()) next->setFocus();
    return true;
}

bool Tform_rule::BitBtn_Add1Click()
{
    const Currency threshold = Text_To_Currency(Edit_JIN_E->text());
    const Level_Rule_Refusal r = Check_Level_Rule(threshold, ComboBox_Level->currentText());
    if (r != Level_Rule_Refusal::None) {
        Show_Message(Level_Rule_Refusal_Text(r));
        // The focus goes to the box at fault: an amount refusal to the threshold, any other one to
        // the level.
        if (r == Level_Rule_Refusal::Amount) Edit_JIN_E->setFocus();
        else ComboBox_Level->setFocus();
        return false;
    }
    Level_Rule_Values v;
    // The same threshold that was checked is saved; the box is not parsed a second time.
    v.threshold = threshold;
    v.level = ComboBox_Level->currentText().trimmed();
    v.discountRate = Text_To_Currency(Edit_Zhe_kou_Lv1->text());
    v.pointsRatio = Text_To_Currency(Edit_JI_FEN1->text());
    v.taxFree = CheckBox_Not_Tax1->isChecked();
    return Save_Rule([v](Connection& c) { return Save_Level_Rule(c, v); }, TabSheet2, ComboBox_Level,
                     ZQuery_HUI_YUAN_GUI_ZE, Edit_JIN_E);
}

void Tform_rule::BitBtn_DeleteClick()
{
    // The list may be closed because an earlier read was given up. It is opened first, and if that
    // is given up too, nothing is deleted.
    if (!ZQuery_LEI_BIE_GUI_ZE->Active() && !Open_Waiting(this, *ZQuery_LEI_BIE_GUI_ZE)) return;
    Confirm_Delete(ZQuery_LEI_BIE_GUI_ZE);
}

void Tform_rule::BitBtn_Delete1Click()
{
    if (!ZQuery_HUI_YUAN_GUI_ZE->Active() && !Open_Waiting(this, *ZQuery_HUI_YUAN_GUI_ZE)) return;
    Confirm_Delete(ZQuery_HUI_YUAN_GUI_ZE);
}

// --- edit mode ---------------------------------------------------------------------------------

void Tform_rule::editMode(bool editing, TDBGrid* grid, QPushButton* add, QPushButton* del, bool categoryGrid)
{
    // The ticked box means single cells that take edits, the unticked one whole rows that take
    // none.
    grid->SetRowSelect(!editing);
    grid->SetReadOnly(!editing);
    if (categoryGrid) {
        // The category names the rule: it is changed by adding, not in the grid.
        const int column = ruleFieldColumn(ZQuery_LEI_BIE_GUI_ZE, "LEI_BIE");
        // Skipped when ruleFieldColumn gave -1, since there is then no column to lock or release.
        if (column >= 0) {
            if (editing) {
                // Made once, at the first switch to editing, and used again later. The view does
                // not take ownership of a column delegate, so the grid is given as its parent to
                // delete it.
                if (!m_readOnlyColumn) m_readOnlyColumn = new RuleReadOnlyDelegate(grid);
                grid->setItemDelegateForColumn(column, m_readOnlyColumn);
            } else {
                // A null delegate returns the column to the grid's general one.
                grid->setItemDelegateForColumn(column, nullptr);
            }
        }
    }
    // Adding ends in reopen, which closes the query, and that must not happen under a cell being
    // edited.
    add->setEnabled(!editing);
    del->setEnabled(!editing);
}

void Tform_rule::CheckBox_Edit_ModeClick()
{
    editMode(CheckBox_Edit_Mode->isChecked(), DBGrid_LEI_BIE_GUI_ZE, BitBtn_Add, BitBtn_Delete, true);
}

void Tform_rule::CheckBox_Edit_Mode1Click()
{
    // With false no column is locked, so the level name can be changed in the grid, unlike the
    // category name.
    editMode(CheckBox_Edit_Mode1->isChecked(), DBGrid_HUI_YUAN_GUI_ZE, BitBtn_Add1, BitBtn_Delete1, false);
}
