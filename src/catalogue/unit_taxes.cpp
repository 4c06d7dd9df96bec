/*
 * Lists the named tax rates, edits one at a time and stores two shop-wide tax choices as soon as a
 * radio button is clicked. An edit copies the current list row into the input boxes;
 * BitBtn_SaveClick checks them, Save_Tax writes them, and the list is then read again. The hidden
 * CheckBox_Edit tells an edit from an addition for the whole editor, so it is set before the
 * editor page is shown. When an edit is saved, the id and the old name come from the list's
 * current row, so that row must stay current while the editor is open.
 */
#include "catalogue/unit_taxes.h"
#include "widgets/window_reads.h"
#include "widgets/window_fill.h"
#include "widgets/database_wait.h"
#include "core/document_send.h"

#include "catalogue/unit_items.h"

#include "window_base/main_window_link.h"

#include "core/user_texts.h"
#include "core/document.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/text_limits.h"
#include "widgets/lookups.h"
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/widget_factory.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <memory>

Tform_taxes* form_taxes = nullptr;

CORVANE_MODULE_WINDOW(Tform_taxes, form_taxes, Taxes_Entries)

void Rename_Tax_In_Items(Connection& c, const QString& oldName, const QString& newName)
{
    // Each slot gets its own statement, so an item naming the tax in two slots is changed in both.
    // A column name cannot be bound as a parameter, so it is put in by arg, which fills both
    // places of %1: SET SHUI_LV1=? WHERE UPPER(SHUI_LV1)=UPPER(?). The new name is bound first,
    // then the old one. Slots that are null do not match.
    for (const char* slot : {"SHUI_LV1", "SHUI_LV2", "SHUI_LV3"})
        Sql_Exec(c, QStringLiteral("UPDATE SHANG_PIN_BIAO SET %1=? WHERE UPPER(%1)=UPPER(?)").arg(QLatin1String(slot)),
                 {newName, oldName});
}

int Save_Tax(Connection& c, int id, const QString& oldName, const QString& name, const QString& rateText, const QString& note)
{
    int saved = id;
    // An empty text gives an invalid QVariant, which has two uses below: an edit leaves the rate
    // column out of its UPDATE, and an insert passes it on as the rate.
    const QVariant rate = rateText.isEmpty() ? QVariant() : QVariant::fromValue(Text_To_Currency(rateText));
    Write_Document(c, [&] {
        if (id) {
            // Runs even when the name is unchanged. As the match ignores letter case, a change
            // from "vat" to "VAT" reaches the items as well.
            Rename_Tax_In_Items(c, oldName, name);
            QString sql = QStringLiteral("UPDATE SHUI_LV_BIAO SET MING_CHENG=?, BEI_ZHU=?");
            QVariantList params{name, note};
            if (rate.isValid()) {
                sql += QStringLiteral(", SHUI_LV=?");
                params << rate;
            }
            sql += QStringLiteral(" WHERE ID=?");
            // The values must follow the order of the placeholders: name, note, rate, id when a
            // rate was given, and name, note, id when not.
            params << id;
            Sql_Exec(c, sql, params);
            // Leaves only the lambda; Save_Tax itself still goes on to return saved, which is the
            // given id here.
            return;
        }
        // The number is drawn within the same write as the row that uses it, and is handed to the
        // caller through saved.
        saved = int(Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("SHUI_LV_BIAO"))));
        Sql_Exec(c, QStringLiteral("INSERT INTO SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, SHI_JIAN, BEI_ZHU, ZHUANG_TAI) "
                                   "VALUES (?, ?, ?, ?, ?, 1)"),
                 {saved, name, rate, Server_Now(c), note});
    });
    return saved;
}

namespace {
QPushButton* taxButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Make<QPushButton>(parent, name, caption);
    return b;
}
QRadioButton* taxRadio(QWidget* parent, const char* name, const QString& caption)
{
    auto* r = Make<QRadioButton>(parent, name, caption);
    return r;
}
} // namespace

Tform_taxes::Tform_taxes() : TListWindow(QStringLiteral("form_taxes"), QStringLiteral("SHUI_LV_BIAO"))
{
    form_taxes = this;
    setWindowTitle(QStringLiteral("税率列表"));
    resize(760, 460);
    // Second names for the grid, query and source of the base class; no new objects are made here.
    DBGrid_SHUI_LV_BIAO = List_Grid;
    ZQuery_SHUI_LV_BIAO = List_Query;
    Datasource_SHUI_LV_BIAO = List_Source;

    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"), QStringLiteral("点击此按钮，添加新税率信息。快捷键：Alt+A。"),
                                  [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"), QStringLiteral("点击此按钮，编辑当前税率信息。快捷键：Alt+E。"),
                                   [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"),
                                     QStringLiteral("点击此按钮，删除当前选择税率信息。快捷键：Alt+D。"), [this] { Delete_Command(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"),
                                     QStringLiteral("点击此按钮，导出当前税率资料。快捷键：Alt+T。"), [this] { Export_Command(1); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"),
                                    QStringLiteral("点击此按钮，打印当前税率资料。快捷键：Alt+R。"), [this] { SpeedButton_PrintClick(); });
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"), QStringLiteral("点击此按钮，显示税率列表。快捷键：Alt+L。"),
                                   [this] { SpeedButton_ListClick(); });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"),
                                     QStringLiteral("点击此按钮，查询搜索税率资料。快捷键：Alt+S。"), [this] { Search_Command(); });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"),
                                  QStringLiteral("点击此按钮，显示全部税率资料。快捷键：Alt+X。"), [this] { SpeedButton_AllClick(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"),
                                   QStringLiteral("点击此按钮，对当前税率列表进行排序。快捷键：Alt+O。"), {});
    // The sort button was given an empty handler above, so this connection is what opens the menu.
    // The point (0, height) is the button's lower left corner.
    connect(SpeedButton_Sort, &QPushButton::released, this,
            [this] { PopupMenu_Sort->popup(SpeedButton_Sort->mapToGlobal(QPoint(0, SpeedButton_Sort->height()))); });
    SpeedButton_Locate = Tool_Button("SpeedButton_Locate", QStringLiteral("查找(&F)"), QString(), [this] { SpeedButton_LocateClick(); });

    QMenu* m = PopupMenu_DBGrid;
    // The handlers stand in the order add, edit, delete, locate, search, the same order as the
    // first five member addresses after them. They run the same methods as the tool buttons, so
    // both ways behave alike.
    Popup_Head_Entries({[this] { SpeedButton_AddClick(); }, [this] { SpeedButton_EditClick(); }, [this] { Delete_Command(); },
                        [this] { SpeedButton_LocateClick(); }, [this] { Search_Command(); }, &MenuItem_Add, &MenuItem_Edit,
                        &MenuItem_Delete, &MenuItem_Locate, &MenuItem_Search, &MenuItem_Go_To, &MenuItem_Go_To_Fist,
                        &MenuItem_Go_To_Last, "MenuItem_Go_To_Fist"});
    MenuItem_Show_All = Popup_Entry(m, "MenuItem_Show_All", QStringLiteral("显示全部"), [this] { SpeedButton_AllClick(); });

    // The tax settings below the list.
    GroupBox1 = Make<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("税率类型"));
    auto* g1 = new QHBoxLayout(GroupBox1);
    RadioButton_Tax_mode0 = taxRadio(GroupBox1, "RadioButton_Tax_mode0", QStringLiteral("价外税"));
    RadioButton_Tax_Mode1 = taxRadio(GroupBox1, "RadioButton_Tax_Mode1", QStringLiteral("价内税"));
    g1->addWidget(RadioButton_Tax_mode0);
    g1->addWidget(RadioButton_Tax_Mode1);
    GroupBox2 = Make<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("计算模式"));
    auto* g2 = new QHBoxLayout(GroupBox2);
    RadioButton_Cal_Mode0 = taxRadio(GroupBox2, "RadioButton_Cal_Mode0", QStringLiteral("累加模式"));
    RadioButton_Cal_Mode1 = taxRadio(GroupBox2, "RadioButton_Cal_Mode1", QStringLiteral("累积模式"));
    g2->addWidget(RadioButton_Cal_Mode0);
    g2->addWidget(RadioButton_Cal_Mode1);
    // The cast gives null when Panel1 has no horizontal box layout, and the groups are then not
    // inserted. Both go in at position 0, so the one inserted last, GroupBox1, ends up leftmost.
    if (auto* box = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        box->insertWidget(0, GroupBox2);
        box->insertWidget(0, GroupBox1);
    }
    // The clicked signal is used because setChecked does not emit it, so choices set by code do
    // not come back as writes.
    for (QRadioButton* r : {RadioButton_Tax_mode0, RadioButton_Tax_Mode1, RadioButton_Cal_Mode0, RadioButton_Cal_Mode1})
        connect(r, &QRadioButton::clicked, this, [this, r] { Tax_Setting_Click(r); });

    buildEditor();
    // A double click on an empty list does nothing, as SpeedButton_EditClick returns when there
    // are no rows.
    List_Grid->OnDblClick = [this](TDBGrid&) { SpeedButton_EditClick(); };
    Open_List(QStringLiteral("Select * from SHUI_LV_BIAO"), QStringLiteral("ID"));
    loadTaxSettings();
    Switch_To_Page(TabSheet_List);
}

Tform_taxes::~Tform_taxes()
{
    // Reset only while it still points to this window, so another window registered in the
    // meantime keeps its pointer.
    if (form_taxes == this) form_taxes = nullptr;
}

void Tform_taxes::Show_List()
{
    Hide_All_Pages();
    // Ends an edit that was open, so that the editor does not take the next entry for a change of
    // the old row.
    CheckBox_Edit->setChecked(false);
    Show_Page(TabSheet_List);
}

void Tform_taxes::Show_Add()
{
    Hide_All_Pages();
    // Unchecked before the page is shown, because TabSheet_AddShow takes the caption and the state
    // of BitBtn_Save_New from it, and a save would otherwise update a row and not insert one.
    CheckBox_Edit->setChecked(false);
    Show_Page(TabSheet_Add);
    // The caption and buttons are set only if the editor page really came up.
    if (On_Page(TabSheet_Add)) TabSheet_AddShow();
}

QWidget* Tform_taxes::Focus_Target() const
{
    // The name box is offered only while it can take the focus; in other cases the base class
    // chooses.
    if (On_Page(TabSheet_Add) && Edit_MING_CHENG->isVisible() && Edit_MING_CHENG->isEnabled()) return Edit_MING_CHENG;
    return TListWindow::Focus_Target();
}

// The list query's connection, used on the window's side. The lambdas given to the waiting reads
// and writes work on the connection passed to them instead.
Connection& Tform_taxes::connection() const { return List_Query->GetConnection(); }

void Tform_taxes::buildEditor()
{
    TabSheet_Add = Add_Page("TabSheet_Add", QStringLiteral("添加"));
    auto* pageLayout = new QVBoxLayout(TabSheet_Add);
    auto* area = new QWidget(TabSheet_Add);
    pageLayout->addWidget(area, 1);
    Panel_Center = Make<QWidget>(area, "Panel_Center");
    auto* centerLayout = new QVBoxLayout(Panel_Center);
    GroupBox_Add_Tax = Make<QGroupBox>(Panel_Center, "GroupBox_Add_Tax", QStringLiteral("添加税率"));
    centerLayout->addWidget(GroupBox_Add_Tax);
    auto* grid = new QGridLayout(GroupBox_Add_Tax);
    Label1 = new QLabel(QStringLiteral("*  Tax Name:"), GroupBox_Add_Tax);
    Edit_MING_CHENG = Make<QLineEdit>(GroupBox_Add_Tax, "Edit_MING_CHENG");
    Edit_MING_CHENG->setMinimumWidth(240);
    Label2 = new QLabel(QStringLiteral("Tax Rate(%):"), GroupBox_Add_Tax);
    Edit_SHUI_LV = Make<QLineEdit>(GroupBox_Add_Tax, "Edit_SHUI_LV", Value_Kind::Rate);
    Set_Box_Refusal_Name(Edit_SHUI_LV, QStringLiteral("税率"));
    // Limits the characters that can be typed, not the form of the number. An empty box is
    // accepted too, which Save_Tax relies on for its case without a rate.
    Edit_SHUI_LV->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+\\-.]*")), Edit_SHUI_LV));
    Label3 = new QLabel(QStringLiteral("备注："), GroupBox_Add_Tax);
    Edit_BEI_ZHU = Make<QLineEdit>(GroupBox_Add_Tax, "Edit_BEI_ZHU");
    Label3->hide();
    // The note box stays hidden but still takes part: an edit loads the stored note into it and
    // the save writes it back, so the note survives an edit although it is not seen.
    Edit_BEI_ZHU->hide();
    CheckBox_Edit = Make<QCheckBox>(GroupBox_Add_Tax, "CheckBox_Edit", QStringLiteral("编辑状态"));
    CheckBox_Edit->hide();
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit_MING_CHENG, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit_SHUI_LV, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit_BEI_ZHU, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("* 必填项目"), GroupBox_Add_Tax));
    BitBtn_Save = taxButton(GroupBox_Add_Tax, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = taxButton(GroupBox_Add_Tax, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Close1 = taxButton(GroupBox_Add_Tax, "BitBtn_Close1", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Close1}) {
        // The buttons take the focus by Tab but not by a mouse click, so a click leaves the focus
        // in the box being typed in.
        b->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The surrounding area has no layout to size this panel, so it takes its own size hint, which
    // is right only once the boxes and buttons are in.
    Panel_Center->adjustSize();
    Panel_Center->setFixedSize(Panel_Center->sizeHint());
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New}) {
        // Both buttons share one handler, which tells them apart by object name: BitBtn_SaveClick
        // looks for "New" in it. Renaming the buttons would change what happens after a save.
        const QString name = b->objectName();
        Keep_Button(b, [this, name] { BitBtn_SaveClick(name); });
    }
    connect(BitBtn_Close1, &QPushButton::clicked, this, [this] { BitBtn_Close1Click(); });
    Use_Focus_Colors({Edit_MING_CHENG, Edit_SHUI_LV, Edit_BEI_ZHU});
    Bind_Text_Columns(QStringLiteral("SHUI_LV_BIAO"), {{Edit_MING_CHENG, "MING_CHENG", QStringLiteral("税率名称")},
                                                       {Edit_BEI_ZHU, "BEI_ZHU", QStringLiteral("备注")}});
    Set_Hints({
        {BitBtn_Save, QStringLiteral("点击此按钮，保存当前税率资料，并返回税率列表。快捷键：End。")},
        {BitBtn_Save_New, QStringLiteral("点击此按钮，保存当前税率资料，并新增下一个税率资料。快捷键：Insert。")},
        {BitBtn_Close1, QStringLiteral("点击此按钮，取消保存当前税率资料，并返回税率列表。快捷键：Esc。")},
        {Edit_MING_CHENG, QStringLiteral("在此处输入税率名称。按Tab或Enter键转到下一个输入框。")},
        {Edit_SHUI_LV, QStringLiteral("在此处输入税率(如10)。按Shift+Tab键转到上一个输入框。")},
    });
}

void Tform_taxes::loadTaxSettings()
{
    // The first button of each group is checked right away, so both groups show a choice while the
    // read is still under way. The flag covers just these calls; the later fill raises it again
    // for its own.
    m_loading = true;
    RadioButton_Tax_mode0->setChecked(true);
    RadioButton_Cal_Mode0->setChecked(true);
    m_loading = false;
    // Read off the window's thread (the window's opening); the choices are
    // set once read, as no click of the user's.
    Read_Value_And_Fill<QSqlRecord>(
        this,
        [](Connection& c) {
            return Read_Small_Record(c, QStringLiteral("select SHUI_LV_LEI_XING, JI_SUAN_MO_SHI from SHOU_YIN_TAI_SHE_ZHI_BIAO"));
        },
        [this](const QSqlRecord& r) {
            // The defaults are set again before the stored values, so the outcome does not depend
            // on what was checked in the meantime.
            m_loading = true;
            RadioButton_Tax_mode0->setChecked(true);
            RadioButton_Cal_Mode0->setChecked(true);
            if (!r.isEmpty()) {
                // Column 0 is the tax type and column 1 the calculation mode, as ordered in the
                // select. Null and 0 keep the first button, while any other number picks the
                // second; an empty record leaves both defaults.
                if (!r.value(0).isNull() && r.value(0).toInt() != 0) RadioButton_Tax_Mode1->setChecked(true);
                if (!r.value(1).isNull() && r.value(1).toInt() != 0) RadioButton_Cal_Mode1->setChecked(true);
            }
            m_loading = false;
        });
}

void Tform_taxes::Tax_Setting_Click(QRadioButton* button)
{
    // While the stored choices are being put into the buttons, nothing is written back.
    if (m_loading || !button) return;
    const bool taxType = button == RadioButton_Tax_mode0 || button == RadioButton_Tax_Mode1;
    // The button alone decides both column and value: RadioButton_Cal_Mode1 gives
    // JI_SUAN_MO_SHI=1, and RadioButton_Tax_mode0 gives SHUI_LV_LEI_XING=0.
    const int value = (button == RadioButton_Tax_Mode1 || button == RadioButton_Cal_Mode1) ? 1 : 0;
    // There is no WHERE, so the value goes into each row of the settings table.
    const QString sql = QStringLiteral("UPDATE SHOU_YIN_TAI_SHE_ZHI_BIAO SET %1=?")
                            .arg(taxType ? QStringLiteral("SHUI_LV_LEI_XING") : QStringLiteral("JI_SUAN_MO_SHI"));
    // An absolute update: the same however often it runs.
    try {
        Run_Write_Waiting([sql, value](Connection& c) { Write_Document(c, [&] { Sql_Exec(c, sql, {value}); }); });
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败：")), QString(), DialogIcon::Error);
    }
}

QList<GridColumnSetup> Tform_taxes::Grid_Columns() const
{
    const Qt::Alignment center = Qt::AlignCenter;
    return {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, center, {}},
            {QStringLiteral("MING_CHENG"), QStringLiteral("名称"), 0.5152, {}, {}},
            {QStringLiteral("SHUI_LV"), QStringLiteral("税率%"), 0.3, center, Current_Quantity_Format()},
            {QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.1, {}, {}}};
}

void Tform_taxes::List_After_Open()
{
    // The field gets the same quantity format as its grid column. A result without this column is
    // passed over.
    if (TField* f = List_Query->FindField(QStringLiteral("SHUI_LV"))) f->SetDisplayFormat(Current_Quantity_Format());
}

void Tform_taxes::Status_Panels(QString& first, QString& second)
{
    // FieldByName is used here without a null check, so the list's query has to deliver these
    // columns; the "Select *" of the constructor does.
    first = QStringLiteral("共计：") + QString::number(List_Query->RecordCount()) + QStringLiteral(" 项  ");
    second = Status_Pairs({{QStringLiteral("名称："), List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString()},
                           {QStringLiteral("税率："),
                            Format_Quantity(List_Query->FieldByName(QStringLiteral("SHUI_LV"))->AsCurrency()) + QStringLiteral("%")},
                           {QStringLiteral("创建时间："), List_Query->FieldByName(QStringLiteral("SHI_JIAN"))->AsString()}});
}

void Tform_taxes::clearEditor()
{
    Clear_Inputs(GroupBox_Add_Tax);
    // The rate box starts with a formatted default amount and not blank, so a new tax saved
    // untouched stores that amount. Only a box emptied by hand reaches Save_Tax as an empty rate.
    Edit_SHUI_LV->setText(Format_Money(Current_Money_Format(), Currency()));
}

void Tform_taxes::SpeedButton_AddClick()
{
    clearEditor();
    // Has to come before the page switch, since showing the page reads this box.
    CheckBox_Edit->setChecked(false);
    Switch_To_Page(TabSheet_Add);
    Focus_Control(QStringLiteral("Edit_MING_CHENG"));
}

void Tform_taxes::SpeedButton_EditClick()
{
    // Without rows there is nothing to copy, and the window stays on its present page.
    if (!List_Has_Rows()) return;
    Edit_MING_CHENG->setText(List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString());
    Edit_SHUI_LV->setText(List_Query->FieldByName(QStringLiteral("SHUI_LV"))->AsString());
    Edit_BEI_ZHU->setText(List_Query->FieldByName(QStringLiteral("BEI_ZHU"))->AsString());
    // Checked before the page switch, so that the page comes up with the caption and buttons of an
    // edit.
    CheckBox_Edit->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    // Page_Shown can also run this; it only sets states from CheckBox_Edit, so running it twice
    // changes nothing.
    TabSheet_AddShow();
    Focus_Control(QStringLiteral("Edit_MING_CHENG"));
}

void Tform_taxes::TabSheet_AddShow()
{
    const bool editing = CheckBox_Edit->isChecked();
    // Saving and going on to the next new tax makes sense only for additions, so during an edit
    // just the plain save is left.
    BitBtn_Save_New->setEnabled(!editing);
    Set_Module_Caption(this, editing ? QStringLiteral("编辑税率") : QStringLiteral("添加税率"));
}

void Tform_taxes::Page_Shown(QWidget* page)
{
    if (page == TabSheet_Add) TabSheet_AddShow();
}

void Tform_taxes::SpeedButton_ListClick() { Show_List_Page(); }

void Tform_taxes::SpeedButton_AllClick() { Show_All_Command(); }

void Tform_taxes::SpeedButton_LocateClick()
{
    Locate_Command(QStringLiteral("查找税率"), QStringLiteral("请输入要查找的税率名称："), QStringLiteral("MING_CHENG"),
                   QStringLiteral("未找到此税率。"));
}

void Tform_taxes::SpeedButton_PrintClick()
{
    // When the report file cannot be loaded, printing ends here, before any of its parts are
    // filled.
    if (!frReport1.load(QStringLiteral("taxes.lrf"), QStringLiteral("找不到报表文件taxes.lrf。"))) return;
    // The keys are names of objects inside taxes.lrf and have to match it. Memo_BEI_ZHU takes the
    // caption for the time here, not one for a note.
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("Memo_MING_CHENG"), QStringLiteral("名称")},
        {QStringLiteral("Memo_SHUI_LV"), QStringLiteral("税率%")},
        {QStringLiteral("Memo_BEI_ZHU"), QStringLiteral("时间")},
        {QStringLiteral("MemoTitle"), QStringLiteral("税率表")},
        {QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
        {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")}};
    for (const auto& t : texts) frReport1.setText(t.first, t.second);
    frReport1.setNumberFormat(QStringLiteral("Memo_SHUI_LV_VALUE"), Current_Money_Format());
    frReport1.setDataSource(QStringLiteral("frDBDataSet_SHUI_LV_BIAO"), &List_Report_Data);
    frReport1.preview(this);
}

// The checks run from cheap to costly: name, current row, column limits, then a database read for
// duplicates. False means that the save was stopped or failed and the entries stay for another
// try, apart from a duplicate name, which is cleared. Once the write has gone through, the result
// is true even if the clerk gives up waiting for the lists.
bool Tform_taxes::BitBtn_SaveClick(const QString& senderName)
{
    const QString name = Edit_MING_CHENG->text().trimmed();
    if (name.isEmpty()) {
        Show_Message(QStringLiteral("请输入税率名称。"));
        Edit_MING_CHENG->setFocus();
        return false;
    }
    const bool editing = CheckBox_Edit->isChecked();
    // An edit takes its id from the current row, so without rows there is nothing to update.
    if (editing && !List_Has_Rows()) return false;
    Connection& c = connection();
    if (!Check_Text_Columns(c, GroupBox_Add_Tax)) return false;
    // An id of 0 tells Save_Tax to insert a new row.
    const int id = editing ? List_Query->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    // The result is held by a shared pointer copied into the lambda, so it stays alive even if
    // this method returns while the read still holds it.
    auto taken = std::make_shared<QVariant>();
    // For an edit the tax's own row is left out by ID<>?, so tax 3 may keep its name or change
    // only its letter case. A new tax is compared with all rows.
    if (!Read_Waiting(this, [taken, editing, name, id](Connection& r) {
            *taken = editing ? Sql_Value(r, QStringLiteral("Select first 1 ID from SHUI_LV_BIAO Where UPPER(MING_CHENG)=UPPER(?) AND ID<>?"),
                                         {name, id})
                             : Sql_Value(r, QStringLiteral("Select first 1 ID from SHUI_LV_BIAO Where UPPER(MING_CHENG)=UPPER(?)"), {name});
        }))
        return false;
    // A valid value means that some row already has this name.
    if (taken->isValid()) {
        Show_Message(QStringLiteral("此税率已存在，请重新输入。"));
        Edit_MING_CHENG->clear();
        Edit_MING_CHENG->setFocus();
        return false;
    }
    const QString rateText = Edit_SHUI_LV->text().trimmed();
    const QString note = Edit_BEI_ZHU->text().trimmed();
    // The old name has to be taken before the list is read again, because the items are found by
    // it.
    const QString oldName = editing ? List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString() : QString();
    // The id a new rate takes is drawn inside the write and handed back.
    auto savedId = std::make_shared<int>(id);
    // The boxes are cleared only after this block, so both a database error and a write given up
    // leave the typed values in place.
    try {
        if (!Run_Write_Waiting([editing, oldName, name, note, rateText, id, savedId](Connection& c) {
                *savedId = Save_Tax(c, editing ? id : 0, oldName, name, rateText, note);
            }))
            return false;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败：")), QString(), DialogIcon::Error);
        return false;
    }
    // The list and the count read again off the window's thread: the rate
    // is stored whether or not the clerk waits for them.
    if (Open_List_Waiting()) List_Query->Locate(QStringLiteral("ID"), *savedId);
    // An edit may have renamed the tax in item rows, so an open items window reads its lists
    // again. A new tax touches no item.
    if (editing && form_items) form_items->Reopen_List_Queries();

    // The decisions below rest on the copy in editing and on senderName, not on the editor's
    // controls.
    clearEditor();
    Hide_All_Tabs(PageControl1);
    // The count is only for the window's caption; if the read is given up, the caption keeps its
    // present text and the save still counts.
    auto rows = std::make_shared<int>(0);
    if (Read_Waiting(this, [rows](Connection& r) { *rows = Table_Row_Count(r, QStringLiteral("SHUI_LV_BIAO")); }))
        setWindowTitle(Counted_Caption(windowTitle(), *rows));
    // An edit or the plain save goes back to the list. After "BitBtn_Save_New" the focus returns
    // to the name box for the next tax.
    if (editing || !senderName.contains(QLatin1String("New"))) Show_List_Page();
    else Focus_Control(QStringLiteral("Edit_MING_CHENG"));
    return true;
}

void Tform_taxes::BitBtn_Close1Click()
{
    // Whatever was typed is dropped without a question and nothing is written.
    clearEditor();
    Show_List_Page();
}

bool Tform_taxes::FormKeyDown(QKeyEvent* event)
{
    // The keypad flag is masked out, so it does not count as a held modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (On_Page(TabSheet_Add) && mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        if (BitBtn_Close1->isVisible() && BitBtn_Close1->isEnabled()) BitBtn_Close1->click();
        // Escape is used up on the editor page even when the cancel button cannot be clicked, so
        // the base class does not act on it there. Other keys, End and Insert among them, go on to
        // the base.
        return true;
    }
    return TListWindow::FormKeyDown(event);
}

bool Tform_taxes::Editor_Focus_Key(QWidget* focus, int key)
{
    // Enter walks the boxes (the base's move); Down goes on to the save button.
    if (focus == Edit_SHUI_LV && key == Qt::Key_Down) {
        BitBtn_Save->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (focus == BitBtn_Save && key == Qt::Key_Up) {
        // With a Tab or Backtab reason a line edit selects its whole text, so typing replaces the
        // old rate at once.
        Edit_SHUI_LV->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (focus == BitBtn_Close1 && key == Qt::Key_Down) {
        // Down on the cancel button leads round to the first box, which closes the circle.
        Edit_MING_CHENG->setFocus(Qt::TabFocusReason);
        return true;
    }
    // False tells the caller that the key was not used here.
    return false;
}
