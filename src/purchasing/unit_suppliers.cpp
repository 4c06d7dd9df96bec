/*
 * Keeps the supplier list and the one-supplier entry page in one window, and writes a supplier
 * together with the copies of its name held by other tables. The add and edit commands fill the
 * same inputs and set a hidden mode flag; the save handler reads that flag and the list's current
 * row to decide between insert and update. The name check and the write then run on a worker
 * connection, and the results come back through a small shared struct. After a successful write
 * the list is read again on the saved row, and the pressed button decides which page follows.
 */
#include "purchasing/unit_suppliers.h"
#include "core/document_send.h"

#include "core/user_texts.h"
#include "core/document.h"

#include "purchasing/order_store.h"

#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/sql.h"
#include "widgets/text_limits.h"
#include "window_base/main_window_link.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <memory>

// Set back to null by the destructor, so test it before use once the window may have been closed.
Tform_suppliers* form_suppliers = nullptr;

namespace {
// A column shown but never edited in the grid.
class NoEditorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With a null editor Qt opens nothing in the cell, so the value stays visible and selectable
    // but cannot be typed over.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};
} // namespace

CORVANE_MODULE_WINDOW(Tform_suppliers, form_suppliers, Suppliers_Entries)

bool Supplier_Name_Taken(Connection& c, const QString& name, int excludeId)
{
    // excludeId keeps a supplier from clashing with itself. Changing supplier 7 from "Abc" to
    // "ABC" finds no other row because of ID<>7, so the save goes on; a new supplier with "abc"
    // passes 0, meets row 7 and is refused.
    return Sql_Value(c, QStringLiteral("Select count(*) from GONG_YING_SHANG_BIAO Where UPPER(MING_CHENG)=UPPER(?) AND ID<>?"),
                     {name, excludeId})
               .toInt()
        > 0;
}

// Does not check the name itself: call Supplier_Name_Taken first on the same connection, as
// BitBtn_SaveClick does. A database error leaves through an exception, so a returned ID means the
// write went through.
int Save_Supplier(Connection& c, const Supplier_Record& s)
{
    // The record is const, so the number drawn inside the lambda is carried out through this
    // variable; for an edit it simply stays s.id.
    int id = s.id;
    Write_Document(c, [&] {
        if (s.id == 0) {
            // The number is drawn inside the write, just before the row that uses it.
            id = int(Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("GONG_YING_SHANG_BIAO"))));
            // The nine placeholders take the nine values in the same order. The seven columns from
            // CHENG_SHI to BEI_ZHU have no input on the page and start as empty strings rather
            // than NULL, and ZHUANG_TAI starts at 1. A new column needs its place in both lists.
            Sql_Exec(c,
                     QStringLiteral("insert into GONG_YING_SHANG_BIAO (ID,MING_CHENG,XING_MING,XING_BIE,DIAN_HUA,CHUAN_ZHEN,"
                                    "YOU_XIANG,ZHANG_HU,DI_ZHI,CHENG_SHI,SHENG_FEN,GUO_JIA,YOU_BIAN,IM_HAO,WANG_ZHI,BEI_ZHU,"
                                    "ZHUANG_TAI,SHI_JIAN) values (?,?,?,?,?,?,?,?,?,'','','','','','','',1,CURRENT_TIMESTAMP)"),
                     {id, s.mingCheng, s.xingMing, s.xingBie, s.dianHua, s.chuanZhen, s.youXiang, s.zhangHu, s.diZhi});
            return;
        }
        // The stored name must be read before the row is updated; afterwards this would return the
        // new name and the copies under the old one would no longer be found. With "abc" stored
        // and "Abc Trade" entered, lines holding "ABC" or "abc" all become "Abc Trade".
        const QString old = Sql_Value(c, QStringLiteral("select MING_CHENG from GONG_YING_SHANG_BIAO where ID=?"), {s.id}).toString();
        // Every edit carries the name into its copies, whatever their letter case.
        for (const char* table : {"SHANG_PIN_BIAO", "JIN_HUO_BIAO", "XIAO_SHOU_BIAO"})
            Sql_Exec(c, QStringLiteral("UPDATE %1 SET GONG_YING_SHANG=? WHERE UPPER(GONG_YING_SHANG)=UPPER(?)")
                            .arg(QString::fromLatin1(table)),
                     {s.mingCheng, old});
        // Runs after the copies, inside the same write, so a failure here undoes the renames as
        // well.
        Sql_Exec(c,
                 QStringLiteral("update GONG_YING_SHANG_BIAO set MING_CHENG=?,XING_MING=?,XING_BIE=?,DIAN_HUA=?,CHUAN_ZHEN=?,"
                                "YOU_XIANG=?,ZHANG_HU=?,DI_ZHI=? where ID=?"),
                 {s.mingCheng, s.xingMing, s.xingBie, s.dianHua, s.chuanZhen, s.youXiang, s.zhangHu, s.diZhi, s.id});
    });
    return id;
}

// Builds the tool buttons, the grid's menu and the entry page, and opens the list last, when the
// widgets and handlers it may touch exist.
Tform_suppliers::Tform_suppliers() : TListWindow(QStringLiteral("form_suppliers"), QStringLiteral("GONG_YING_SHANG_BIAO"))
{
    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"), QStringLiteral("点击此按钮，添加新供应商。快捷键：Alt+A。"),
                                  [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"),
                                   QStringLiteral("点击此按钮，编辑当前选择供应商。快捷键：Alt+E。"), [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"),
                                     QStringLiteral("点击此按钮，删除当前选择供应商。快捷键：Alt+D。"), [this] { Delete_Command(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"),
                                     QStringLiteral("点击此按钮，导出当前供应商资料列表。快捷键：Alt+T。"), [this] { Export_Command(1); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"),
                                    QStringLiteral("点击此按钮，打印当前供应商资料。快捷键：Alt+R。"), [this] { SpeedButton_PrintClick(); });
    // Going back to the list takes the cancel path, so text typed on the entry page is dropped
    // without being saved.
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"),
                                   QStringLiteral("点击此按钮，显示供应商资料列表。快捷键：Alt+L。"), [this] { BitBtn_CancelClick(); });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"),
                                     QStringLiteral("点击此按钮，在所有供应商中查询搜索供应商资料。快捷键：Alt+S。"),
                                     [this] { Search_Command(); });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"),
                                  QStringLiteral("点击此按钮，显示所有供应商资料。快捷键：Alt+X。"), [this] { Show_All_Command(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"),
                                   QStringLiteral("点击此按钮，对当前供应商列表进行排序。快捷键：Alt+O。"), [this] { Sort_Command(); });
    SpeedButton_Locate = Tool_Button("SpeedButton_Locate", QStringLiteral("查找(&F)"),
                                     QStringLiteral("点击此按钮，根据供应商名称在当前供应商列表中查找定位供应商。快捷键：Alt+C。"), [this] {
                                         Locate_Command(QStringLiteral("查找供应商"), QStringLiteral("请输入要查找的供应商名称："),
                                                        QStringLiteral("MING_CHENG"), QStringLiteral("未找到此供应商。"));
                                     });
    // Made once and owned by the window, because a Qt view does not take ownership of a column
    // delegate.
    m_noEditor = new NoEditorDelegate(this);
    QMenu* m = PopupMenu_DBGrid;
    Popup_Entry(m, "MenuItem_Add", QStringLiteral("添加"), [this] { SpeedButton_AddClick(); });
    Popup_Entry(m, "MenuItem_Edit", QStringLiteral("编辑"), [this] { SpeedButton_EditClick(); });
    Popup_Entry(m, "MenuItem_Delete", QStringLiteral("删除"), [this] { Delete_Command(); });
    // Clicks the tool button instead of repeating the command, so the prompt texts and the
    // searched column are kept in one place.
    Popup_Entry(m, "MenuItem_Locate", QStringLiteral("查找"), [this] { SpeedButton_Locate->click(); });
    Popup_Entry(m, "MenuItem_Search", QStringLiteral("查询"), [this] { Search_Command(); });
    Popup_Entry(m, "MenuItem_Show_All", QStringLiteral("显示全部"), [this] { Show_All_Command(); });
    Sort_Submenu();
    QMenu* goTo = m->addMenu(QStringLiteral("转到"));
    goTo->setObjectName(QStringLiteral("MenuItem_Go_To"));
    Popup_Entry(goTo, "MenuItem_Go_To_First", QStringLiteral("最前一条"), [this] { Go_First_Command(); });
    Popup_Entry(goTo, "MenuItem_Go_To_Last", QStringLiteral("最后一条"), [this] { Go_Last_Command(); });
    Popup_Separator(m);
    MenuItem_Send_SMS = Popup_Entry(m, "MenuItem_Send_SMS", QStringLiteral("发送短信"), [this] { MenuItem_Send_SMSClick(); });
    MenuItem_Supplier_Records = Popup_Entry(m, "MenuItem_Supplier_Records", QStringLiteral("供货记录"),
                                            [this] { MenuItem_Supplier_RecordsClick(); });
    Popup_Separator(m);
    // Created with an empty handler because the real one needs the action itself, which exists
    // only after this call returns.
    QAction* editMode = Popup_Entry(m, "MenuItem_Edit_Mode", QStringLiteral("编辑模式"), {});
    editMode->setCheckable(true);
    // The name column's delegate is set again after each switch of the mode, whatever
    // Edit_Mode_Command did to the grid. The column is found through the field's position in the
    // query, so reordering the selected columns needs no change here.
    connect(editMode, &QAction::triggered, this, [this, editMode] {
        Edit_Mode_Command(editMode);
        // Renames go through the entry page, where their copies follow: the
        // name column is never edited in the grid.
        if (TField* f = List_Query->FindField(QStringLiteral("MING_CHENG")))
            List_Grid->setItemDelegateForColumn(f->Index(), m_noEditor);
    });

    TabSheet_Add = Add_Page("TabSheet_Add", QStringLiteral("添加"));
    auto* page = new QVBoxLayout(TabSheet_Add);
    auto* center = Make<QWidget>(TabSheet_Add, "Panel_Center");
    auto* form = new QFormLayout(center);
    auto edit = [center](const char* name) {
        auto* e = Make<QLineEdit>(center, name);
        return e;
    };
    // The two radio buttons are never shown; they serve as the page's mode flag. Sharing one
    // parent makes them exclusive, so checking one clears the other, and BitBtn_SaveClick tests
    // RadioButton_Bian_Ji.
    RadioButton_Tian_Jia = Make<QRadioButton>(center, "RadioButton_Tian_Jia", QStringLiteral("添加"));
    RadioButton_Bian_Ji = Make<QRadioButton>(center, "RadioButton_Bian_Ji", QStringLiteral("编辑"));
    RadioButton_Tian_Jia->setChecked(true);
    RadioButton_Tian_Jia->hide();
    RadioButton_Bian_Ji->hide();
    Edit_MING_CHENG = edit("Edit_MING_CHENG");
    Edit_XING_MING = edit("Edit_XING_MING");
    ComboBox_XING_BIE = Make<QComboBox>(center, "ComboBox_XING_BIE");
    // Must stay editable: setEditText, used to fill and to clear this box, has no effect on a box
    // without an edit line. It also lets free text be entered.
    ComboBox_XING_BIE->setEditable(true);
    Edit_DIAN_HUA = edit("Edit_DIAN_HUA");
    Edit_CHUAN_ZHEN = edit("Edit_CHUAN_ZHEN");
    Edit_YOU_XIANG = edit("Edit_YOU_XIANG");
    Edit_ZHANG_HU = edit("Edit_ZHANG_HU");
    Edit_DI_ZHI = edit("Edit_DI_ZHI");
    form->addRow(QStringLiteral("*  供应商名称："), Edit_MING_CHENG);
    form->addRow(QStringLiteral("联系人："), Edit_XING_MING);
    form->addRow(QStringLiteral("性别："), ComboBox_XING_BIE);
    form->addRow(QStringLiteral("电话："), Edit_DIAN_HUA);
    form->addRow(QStringLiteral("传真："), Edit_CHUAN_ZHEN);
    form->addRow(QStringLiteral("邮箱："), Edit_YOU_XIANG);
    form->addRow(QStringLiteral("账户："), Edit_ZHANG_HU);
    form->addRow(QStringLiteral("地址："), Edit_DI_ZHI);
    page->addWidget(center, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("* 必填项目"), TabSheet_Add));
    bottom->addStretch();
    auto button = [this](const char* name, const QString& text) {
        auto* b = Make<QPushButton>(TabSheet_Add, name, text);
        return b;
    };
    BitBtn_Save = button("BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = button("BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Copy_One = button("BitBtn_Copy_One", QStringLiteral("复制新增(Home)"));
    BitBtn_Cancel = button("BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One, BitBtn_Cancel}) bottom->addWidget(b);
    page->addLayout(bottom);
    // The three saving buttons share one handler, which tells them apart by object name; renaming
    // a button means changing the comparisons in BitBtn_SaveClick too. The name is captured by
    // value because the loop variable is gone when the click comes.
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One}) {
        const QString name = b->objectName();
        Keep_Button(b, [this, name] { BitBtn_SaveClick(name); });
    }
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    Use_Focus_Colors({Edit_MING_CHENG, Edit_XING_MING, ComboBox_XING_BIE, Edit_DIAN_HUA, Edit_CHUAN_ZHEN, Edit_YOU_XIANG,
                      Edit_ZHANG_HU, Edit_DI_ZHI});
    // Pairs each input with its column and caption for the page that BitBtn_SaveClick later passes
    // to Check_Text_Columns. An input added to the page belongs here as well as in the load, save
    // and clear steps.
    Bind_Text_Columns(QStringLiteral("GONG_YING_SHANG_BIAO"),
                      {{Edit_MING_CHENG, "MING_CHENG", QStringLiteral("供应商名称")},
                       {Edit_XING_MING, "XING_MING", QStringLiteral("联系人")},
                       {ComboBox_XING_BIE, "XING_BIE", QStringLiteral("性别")},
                       {Edit_DIAN_HUA, "DIAN_HUA", QStringLiteral("电话")},
                       {Edit_CHUAN_ZHEN, "CHUAN_ZHEN", QStringLiteral("传真")},
                       {Edit_YOU_XIANG, "YOU_XIANG", QStringLiteral("邮箱")},
                       {Edit_ZHANG_HU, "ZHANG_HU", QStringLiteral("账户")},
                       {Edit_DI_ZHI, "DI_ZHI", QStringLiteral("地址")}});
    List_Grid->OnDblClick = [this](TDBGrid&) { SpeedButton_EditClick(); };

    Open_List(QStringLiteral("Select * from GONG_YING_SHANG_BIAO"), QStringLiteral("ID"));
    Show_List_Page();
}

Tform_suppliers::~Tform_suppliers()
{
    // The comparison leaves the global pointer alone when it refers to a different instance.
    if (form_suppliers == this) form_suppliers = nullptr;
}

QList<GridColumnSetup> Tform_suppliers::Grid_Columns() const
{
    // The query selects all columns, but these ten are the ones set up for the grid. ZHUANG_TAI
    // and the seven columns that Save_Supplier fills with empty strings are left out.
    return {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, {}},
            {QStringLiteral("MING_CHENG"), QStringLiteral("供应商名称"), 0.15, {}, {}},
            {QStringLiteral("XING_MING"), QStringLiteral("联系人"), 0.0841, {}, {}},
            {QStringLiteral("XING_BIE"), QStringLiteral("性别"), 0.05, {}, {}},
            {QStringLiteral("DIAN_HUA"), QStringLiteral("电话"), 0.1, {}, {}},
            {QStringLiteral("CHUAN_ZHEN"), QStringLiteral("传真"), 0.1, {}, {}},
            {QStringLiteral("YOU_XIANG"), QStringLiteral("邮箱"), 0.1, {}, {}},
            {QStringLiteral("DI_ZHI"), QStringLiteral("地址"), 0.1, {}, {}},
            {QStringLiteral("ZHANG_HU"), QStringLiteral("银行账户"), 0.11, {}, {}},
            {QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.12, {}, {}}};
}

// The first panel counts the rows of the current query, so after a search it can be lower than the
// number in the window title, which counts the whole table. The second describes the row the query
// stands on.
void Tform_suppliers::Status_Panels(QString& first, QString& second)
{
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->AsString(); };
    first = QStringLiteral("共计：") + QString::number(List_Query->RecordCount()) + QStringLiteral(" 项  ");
    second = Status_Pairs({{QStringLiteral("名称："), text("MING_CHENG")},
                           {QStringLiteral("联系人："), text("XING_MING")},
                           {QStringLiteral("电话："), text("DIAN_HUA")},
                           {QStringLiteral("传真："), text("CHUAN_ZHEN")},
                           {QStringLiteral("邮箱："), text("YOU_XIANG")},
                           {QStringLiteral("银行账户："), text("ZHANG_HU")},
                           {QStringLiteral("地址："), text("DI_ZHI")}});
}

QList<QLineEdit*> Tform_suppliers::inputs() const
{
    // Holds the line edits alone; the gender box is of another type, so clearInputs empties it
    // separately.
    return {Edit_MING_CHENG, Edit_XING_MING, Edit_DIAN_HUA, Edit_CHUAN_ZHEN, Edit_YOU_XIANG, Edit_ZHANG_HU, Edit_DI_ZHI};
}

void Tform_suppliers::clearInputs()
{
    for (QLineEdit* e : inputs()) e->clear();
    ComboBox_XING_BIE->setEditText(QString());
}

// Opens through the cancel path, so an unfinished entry is cleared before the list appears.
void Tform_suppliers::Show_List() { BitBtn_CancelClick(); }
void Tform_suppliers::Show_Add() { SpeedButton_AddClick(); }

QWidget* Tform_suppliers::Focus_Target() const
{
    // On the entry page typing starts in the required name field; on other pages the base class
    // chooses.
    return On_Page(TabSheet_Add) ? static_cast<QWidget*>(Edit_MING_CHENG) : TListWindow::Focus_Target();
}

// Sets the mode and the buttons afresh each time, since the page may have been left in edit mode
// with two buttons disabled.
void Tform_suppliers::SpeedButton_AddClick()
{
    clearInputs();
    RadioButton_Tian_Jia->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    Set_Module_Caption(this, QStringLiteral("添加供应商"));
    BitBtn_Save_New->setEnabled(true);
    BitBtn_Copy_One->setEnabled(true);
    Edit_MING_CHENG->setFocus();
}

void Tform_suppliers::SpeedButton_EditClick()
{
    // Without a current row there is nothing to load, so the page and its mode stay as they are.
    if (!List_Has_Rows()) return;
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->AsString(); };
    Edit_MING_CHENG->setText(text("MING_CHENG"));
    Edit_XING_MING->setText(text("XING_MING"));
    ComboBox_XING_BIE->setEditText(text("XING_BIE"));
    Edit_DIAN_HUA->setText(text("DIAN_HUA"));
    Edit_CHUAN_ZHEN->setText(text("CHUAN_ZHEN"));
    Edit_YOU_XIANG->setText(text("YOU_XIANG"));
    Edit_ZHANG_HU->setText(text("ZHANG_HU"));
    Edit_DI_ZHI->setText(text("DI_ZHI"));
    RadioButton_Bian_Ji->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    Set_Module_Caption(this, QStringLiteral("编辑供应商"));
    // Both buttons go on to a further new supplier after saving, which has no meaning while an
    // existing one is edited.
    BitBtn_Save_New->setEnabled(false);
    BitBtn_Copy_One->setEnabled(false);
    Edit_MING_CHENG->setFocus();
}

// Each early return leaves the window on the entry page, so the user can correct the input and
// save again. The list is reloaded and the inputs are cleared only after the write has succeeded.
void Tform_suppliers::BitBtn_SaveClick(const QString& buttonName)
{
    // Trimming comes before the test, so a name of blanks counts as empty, and " Abc " is both
    // checked and stored as "Abc".
    const QString name = Edit_MING_CHENG->text().trimmed();
    if (name.isEmpty()) {
        Show_Message(QStringLiteral("供应商名称不能为空。"));
        Edit_MING_CHENG->setFocus();
        return;
    }
    const bool editing = RadioButton_Bian_Ji->isChecked();
    Supplier_Record s;
    // The edited supplier is the row the query stands on at this moment, not one remembered when
    // the page opened, so the current row must not move in between. In add mode the ID is 0, which
    // makes Save_Supplier insert.
    s.id = editing && List_Has_Rows() ? List_Query->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    Connection& c = List_Query->GetConnection();
    // Comes before any write; when it fails, the inputs keep their text.
    if (!Check_Text_Columns(c, TabSheet_Add)) return;
    s.mingCheng = name;
    s.xingMing = Edit_XING_MING->text().trimmed();
    s.xingBie = ComboBox_XING_BIE->currentText().trimmed();
    s.dianHua = Edit_DIAN_HUA->text().trimmed();
    s.chuanZhen = Edit_CHUAN_ZHEN->text().trimmed();
    s.youXiang = Edit_YOU_XIANG->text().trimmed();
    s.zhangHu = Edit_ZHANG_HU->text().trimmed();
    s.diZhi = Edit_DI_ZHI->text().trimmed();
    // The name's check, the save and the suppliers' count, one after another
    // off the window's thread.
    struct Saved {
        bool taken = false;
        int id = 0;
        int rows = 0;
    };
    // Shared ownership keeps the results alive for both the worker and this method, whichever
    // finishes with them last.
    auto saved = std::make_shared<Saved>();
    try {
        // The lambda works on its own copy of the record and touches no widget, as widgets belong
        // to the window's thread. A false result ends the save with no message from here.
        if (!Run_Write_Waiting([saved, s](Connection& w) {
                saved->taken = Supplier_Name_Taken(w, s.mingCheng, s.id);
                // Returns before anything is written; the flag is turned into a message later,
                // back in the window's thread.
                if (saved->taken) return;
                saved->id = Save_Supplier(w, s);
                saved->rows = Sql_Value(w, QStringLiteral("select count(*) from GONG_YING_SHANG_BIAO")).toInt();
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败：")));
        return;
    }
    if (saved->taken) {
        Show_Message(QStringLiteral("供应商已存在，请重新输入。"));
        // Only the name is cleared, so the other details need not be typed again.
        Edit_MING_CHENG->clear();
        Edit_MING_CHENG->setFocus();
        return;
    }
    // Read again off the window's thread, on the row saved once it is there.
    Open_List_Search(saved->id);
    // Counted over the whole table after the save, so it includes the new supplier and ignores any
    // search in the list.
    const int rows = saved->rows;
    // Copying clears the name, which must be unique, and keeps the rest as the start of the next
    // supplier. The mode is still add, so the next save inserts another row.
    if (buttonName == QStringLiteral("BitBtn_Copy_One")) {
        Edit_MING_CHENG->clear();
        Edit_MING_CHENG->setFocus();
    } else if (editing || buttonName == QStringLiteral("BitBtn_Save")) {
        clearInputs();
        Show_List_Page();
    } else {
        // Saving and adding stays on the entry page with blank inputs, still in add mode.
        clearInputs();
        Edit_MING_CHENG->setFocus();
    }
    // Keeps the text before the first " - " and appends the new count, so counts replace one
    // another instead of piling up: "X - 41" becomes "X - 42", and a plain "X" becomes "X - 42".
    setWindowTitle(windowTitle().section(QStringLiteral(" - "), 0, 0) + QStringLiteral(" - ") + QString::number(rows));
}

// Also serves the list button and Show_List. It leaves the mode flag alone, because the add and
// edit commands each set it before showing the page.
void Tform_suppliers::BitBtn_CancelClick()
{
    clearInputs();
    Show_List_Page();
    Setup_Grid();
}

void Tform_suppliers::MenuItem_Send_SMSClick()
{
    // An empty list has no telephone or name to pass on.
    if (!List_Has_Rows()) return;
    // The supplier's telephone as the number, its name as the start of the text.
    if (Main_Window_Link* main = Main_Window())
        main->Open_Sms_Form(List_Query->FieldByName(QStringLiteral("DIAN_HUA"))->AsString().trimmed(),
                            List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString().trimmed());
}

void Tform_suppliers::MenuItem_Supplier_RecordsClick()
{
    if (!List_Has_Rows()) return;
    if (Main_Window_Link* main = Main_Window())
        main->Open_Supplier_Records_Form(QString(), List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString());
}

void Tform_suppliers::SpeedButton_PrintClick()
{
    // The first text of each pair names an object in the report template, so it must match the
    // template and not the table: the contact is Memo_LIAN_XI_REN here although its column is
    // XING_MING. The bracketed words such as [Page#] are passed on unchanged for the report to
    // fill in.
    Print_Command(
        QStringLiteral("supplier.lrf"),
        [&] {
            return List_Print_Texts{
                {QStringLiteral("Memo_MING_CHENG"), QStringLiteral("公司名称")},
                {QStringLiteral("Memo_LIAN_XI_REN"), QStringLiteral("联系人")},
                {QStringLiteral("Memo_DIAN_HUA"), QStringLiteral("电话")},
                {QStringLiteral("Memo_YOU_XIANG"), QStringLiteral("电子邮箱")},
                {QStringLiteral("Memo_ZHANG_HU"), QStringLiteral("银行账户")},
                {QStringLiteral("MemoTitle"), QStringLiteral("供应商资料表")},
                {QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
                {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")},
            };
        },
        Missing_Report_Message(QStringLiteral("supplier.lrf")));
}
