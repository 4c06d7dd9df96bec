/*
 * Runs a list window for one code table plus an add/edit page for a single code, leaving number
 * boxes, label values and texts to the derived window. Construction has two stages: the
 * constructor builds the toolbar, then Finish_Window builds the page through the derived window's
 * virtual methods and opens the list. A hidden radio pair holds the add or edit mode, which the
 * page's caption, its buttons and the save all read through Adding(). In edit mode the row to
 * change is whatever row List_Query stands on at the save. A save checks the input, looks for a
 * duplicate, writes in a transaction, then reads the list again and clears the page.
 */
#include "catalogue/code_list_window.h"
#include "widgets/window_reads.h"

#include "catalogue/item_rules.h"

#include "core/user_texts.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/text_limits.h"
#include "widgets/form_helpers.h"
#include "core/lookup_sql.h"
#include "widgets/lookups.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "sale_model/sale_rules.h"
#include "widgets/database_wait.h"
#include "core/document.h"
#include "widgets/widget_factory.h"
#include "platform/report/report_data.h"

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
#include <QVBoxLayout>

#include <memory>

namespace {

// The window's texts with those every code window shares.
Code_Window_Texts withSharedTexts(Code_Window_Texts t)
{
    // The argument is a copy, so the shared entries are appended without changing the caller's
    // struct.
    t.listTexts << QPair<QString, QString>{QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")}
                << QPair<QString, QString>{QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")};
    t.hints << QPair<const char*, QString>{"BitBtn_Close", QStringLiteral("点击此按钮，关闭当前窗口。快捷键：Esc。")};
    return t;
}

} // namespace

// The base takes the table name from the argument because m_texts is not yet initialised when the
// base is constructed. The const char* members of the texts are kept as bare pointers, so they
// must point to storage that outlives the window, such as string literals.
TCode_List_Window::TCode_List_Window(const QString& componentName, const Code_Window_Texts& texts)
    : TListWindow(componentName, texts.table), m_texts(withSharedTexts(texts))
{
    setWindowTitle(texts.listCaption);
    resize(760, 460);
    buildToolbar();
}

// Kept out of the constructor because buildEditor and Reset_Number_Boxes call pure virtual
// methods, which cannot be dispatched to the derived window while this base is still being
// constructed. The boxes must exist before they are reset and before their hints are looked up.
void TCode_List_Window::Finish_Window()
{
    buildEditor();
    Reset_Number_Boxes(true);
    // Hints are matched by object name, and a name with no widget in this window is skipped.
    // Running after buildEditor lets the loop reach the add page's widgets as well.
    for (const auto& [name, hint] : m_texts.hints)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) Set_Hint(w, hint);
    // A double click edits the row, unless the grid is being typed in.
    List_Grid->OnDblClick = [this](TDBGrid&) {
        if (MenuItem_Edit_Mode->isVisible() && !MenuItem_Edit_Mode->isChecked()) SpeedButton_Edit->click();
    };
    Open_List(QStringLiteral("Select * from ") + m_texts.table, QStringLiteral("ID"));
    Switch_To_Page(TabSheet_List);
}

void TCode_List_Window::buildToolbar()
{
    // Compares the characters, not the pointers, since equal literals may have different
    // addresses. A button without an entry gets an empty hint.
    auto hint = [this](const char* name) {
        for (const auto& [n, h] : m_texts.hints)
            if (qstrcmp(n, name) == 0) return h;
        return QString();
    };
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"), hint("SpeedButton_List"),
                                   [this] { SpeedButton_ListClick(); });
    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"), hint("SpeedButton_Add"),
                                  [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"), hint("SpeedButton_Edit"),
                                   [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"), hint("SpeedButton_Delete"),
                                     [this] { Delete_Command(); });
    SpeedButton_Print_Label = Tool_Button("SpeedButton_Print_Label", QStringLiteral("打印标签(&I)"),
                                          hint("SpeedButton_Print_Label"), [this] { SpeedButton_Print_LabelClick(); });
    SpeedButton_Locate = Tool_Button("SpeedButton_Locate", QStringLiteral("查找(&F)"), hint("SpeedButton_Locate"),
                                     [this] { SpeedButton_LocateClick(); });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"), hint("SpeedButton_Search"),
                                     [this] { Search_Command(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"), hint("SpeedButton_Sort"), {});
    // The sort button has no click action of its own: letting it go opens the menu at its lower
    // left corner, the point (0, height) turned into screen coordinates.
    connect(SpeedButton_Sort, &QPushButton::released, this,
            [this] { PopupMenu_Sort->popup(SpeedButton_Sort->mapToGlobal(QPoint(0, SpeedButton_Sort->height()))); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"), hint("SpeedButton_Print"),
                                    [this] { SpeedButton_PrintClick(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"), hint("SpeedButton_Export"),
                                     [this] { SpeedButton_ExportClick(); });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"), hint("SpeedButton_All"),
                                  [this] { SpeedButton_AllClick(); });

    QMenu* m = PopupMenu_DBGrid;
    Popup_Head_Entries({[this] { SpeedButton_AddClick(); }, [this] { SpeedButton_EditClick(); }, [this] { Delete_Command(); },
                        [this] { SpeedButton_LocateClick(); }, [this] { Search_Command(); }, &MenuItem_Add, &MenuItem_Edit,
                        &MenuItem_Delete, &MenuItem_Locate, &MenuItem_Search, &MenuItem_Go_To, &MenuItem_Go_To_First,
                        &MenuItem_Go_To_Last});
    MenuItem_Print_Label =
        Popup_Entry(m, "MenuItem_Print_Label", QStringLiteral("打印标签"), [this] { SpeedButton_Print_LabelClick(); });
    Popup_Separator(m);
    MenuItem_Edit_Mode = Popup_Entry(m, "MenuItem_Edit_Mode", QStringLiteral("编辑模式"), [this] { MenuItem_Edit_ModeClick(); });
    // The check mark is the record of whether the grid is being typed in: the double click and
    // TabSheet_ListShow both read it.
    MenuItem_Edit_Mode->setCheckable(true);
    Popup_Separator(m);
    MenuItem_Show_All = Popup_Entry(m, "MenuItem_Show_All", QStringLiteral("显示全部"), [this] { SpeedButton_AllClick(); });
}

void TCode_List_Window::buildEditor()
{
    TabSheet_Add = Add_Page("TabSheet_Add", m_texts.addCaption);
    auto* pageLayout = new QVBoxLayout(TabSheet_Add);
    auto* area = new QWidget(TabSheet_Add);
    pageLayout->addWidget(area, 1);
    Panel_Center = Make<QWidget>(area, "Panel_Center");
    auto* centerLayout = new QVBoxLayout(Panel_Center);
    Group_Box = Make<QGroupBox>(Panel_Center, m_texts.groupBox, m_texts.groupCaption);
    centerLayout->addWidget(Group_Box);
    auto* grid = new QGridLayout(Group_Box);
    Label1 = Make<QLabel>(Group_Box, "Label1", m_texts.keyLabel);
    Key_Edit = Make<QLineEdit>(Group_Box, m_texts.keyEdit, Value_Kind::Code);
    Key_Edit->setMinimumWidth(240);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Key_Edit, 0, 1);
    // Group_Box must exist by now, because Number_Box makes it the parent of the boxes. Row 0
    // holds the code, so the window's own rows start at 1.
    Build_Number_Boxes(grid, 1);
    // Taken after the window has added its rows, so the rest follows them however many there are.
    // With boxes in rows 1 and 2, rowCount() is 3: the note gets row 3 and the buttons row 4.
    const int row = grid->rowCount();
    Label5 = Make<QLabel>(Group_Box, "Label5", QStringLiteral("备注："));
    Edit_BEI_ZHU = Make<QLineEdit>(Group_Box, "Edit_BEI_ZHU");
    CheckBox_ZHUANG_TAI = Make<QCheckBox>(Group_Box, "CheckBox_ZHUANG_TAI", QStringLiteral("可用"));
    CheckBox_ZHUANG_TAI->setChecked(true);
    RadioButton_Tian_Jia = Make<QRadioButton>(Group_Box, "RadioButton_Tian_Jia", QStringLiteral("添加模式"));
    RadioButton_Bian_Ji = Make<QRadioButton>(Group_Box, "RadioButton_Bian_Ji", QStringLiteral("编辑模式"));
    RadioButton_Tian_Jia->setChecked(true);
    // Hidden but in use: the note and status carry the edited row's values through to the save,
    // and the two radio buttons hold the mode. Sharing a parent makes the radio buttons exclusive,
    // so checking one unchecks the other.
    for (QWidget* w : QList<QWidget*>{Label5, Edit_BEI_ZHU, CheckBox_ZHUANG_TAI, RadioButton_Tian_Jia, RadioButton_Bian_Ji})
        w->hide();
    grid->addWidget(Label5, row, 0);
    grid->addWidget(Edit_BEI_ZHU, row, 1);
    auto* buttons = new QHBoxLayout;
    Label_Bi_Tian = Make<QLabel>(Group_Box, "Label_Bi_Tian", QStringLiteral("* 必填项目"));
    buttons->addWidget(Label_Bi_Tian);
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = Make<QPushButton>(Group_Box, name, caption);
        // A mouse click does not move the focus to the button; Tab and the setFocus calls in
        // Editor_Focus_Key still do.
        b->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(b);
        return b;
    };
    BitBtn_Save = button("BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = button("BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Cancel = button("BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    grid->addLayout(buttons, row + 1, 0, 1, 2);
    Panel_Center->adjustSize();
    // The size is fixed from the finished layout, so anything added to the panel must be added
    // before this point.
    Panel_Center->setFixedSize(Panel_Center->sizeHint());
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New}) {
        const QString name = b->objectName();
        // The name is captured by value because the loop's variable is gone by the time of the
        // click. BitBtn_SaveClick uses it to choose where to go after saving.
        Keep_Button(b, [this, name] { BitBtn_SaveClick(name); });
    }
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    Use_Focus_Colors({Key_Edit, Edit_BEI_ZHU});
    Bind_Text_Column(Key_Edit, m_texts.table, m_texts.keyField, m_texts.keyLabel);
    Bind_Text_Column(Edit_BEI_ZHU, m_texts.table, QStringLiteral("BEI_ZHU"), QStringLiteral("备注"));
}

QLineEdit* TCode_List_Window::Number_Box(const char* name, const QString& caption, QGridLayout* grid, int row,
                                         Value_Kind kind)
{
    auto* label = new QLabel(caption, Group_Box);
    auto* box = Make<QLineEdit>(Group_Box, name, kind);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    Install_Numeric_Key_Filter(box);
    Use_Focus_Colors({box});
    return box;
}

QLineEdit* TCode_List_Window::Amount_Box(const char* name, const QString& caption, QGridLayout* grid, int row)
{
    return Number_Box(name, caption, grid, row, Value_Kind::Money);
}

void TCode_List_Window::Format_Box(QLineEdit* box, const QString& format)
{
    box->setText(Format_Money(format, Text_To_Currency(box->text())));
}

// The one place that interprets the mode. Code that opens the add page must set the radio buttons
// before switching, since TabSheet_AddShow acts on the answer.
bool TCode_List_Window::Adding() const { return RadioButton_Tian_Jia->isChecked(); }

QWidget* TCode_List_Window::Focus_Target() const
{
    if (On_Page(TabSheet_Add) && Key_Edit->isVisible() && Key_Edit->isEnabled()) return Key_Edit;
    return TListWindow::Focus_Target();
}

void TCode_List_Window::clearEditor()
{
    // The reset comes second, so that the values the window chooses are the ones left in its
    // boxes.
    Clear_Inputs(Group_Box);
    Reset_Number_Boxes(false);
}

void TCode_List_Window::SpeedButton_ListClick()
{
    clearEditor();
    Show_List_Page();
}

void TCode_List_Window::SpeedButton_AddClick()
{
    Clear_Inputs(Group_Box);
    Reset_Number_Boxes(true);
    RadioButton_Tian_Jia->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    TabSheet_AddShow();
    Focus_Control(QString::fromLatin1(m_texts.keyEdit));
}

void TCode_List_Window::Show_List_In_Add_Mode()
{
    Hide_All_Pages();
    RadioButton_Tian_Jia->setChecked(true);
    Show_Page(TabSheet_List);
}

void TCode_List_Window::Show_Add_Page()
{
    Hide_All_Pages();
    RadioButton_Tian_Jia->setChecked(true);
    Show_Page(TabSheet_Add);
    // Also when the page was showing already (an edit left open).
    TabSheet_AddShow();
}

// Copies the current row into the page but does not remember its ID. BitBtn_SaveClick asks the
// list for it again, so the list must stay on this row while the page is open.
void TCode_List_Window::SpeedButton_EditClick()
{
    if (!List_Has_Rows()) return;
    Key_Edit->setText(List_Query->FieldByName(m_texts.keyField)->AsString());
    Load_Number_Boxes();
    Edit_BEI_ZHU->setText(List_Query->FieldByName(QStringLiteral("BEI_ZHU"))->AsString());
    const TField* state = List_Query->FieldByName(QStringLiteral("ZHUANG_TAI"));
    // NULL and 0 both show as unticked, any other number as ticked. The save writes back just 1 or
    // 0, so a stored 2 is loaded as ticked and saved as 1.
    CheckBox_ZHUANG_TAI->setChecked(!state->IsNull() && state->AsInteger() != 0);
    // Must precede the page switch and TabSheet_AddShow: still in add mode, they would tick the
    // status and clear the note just loaded from the row.
    RadioButton_Bian_Ji->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    TabSheet_AddShow();
    Focus_Control(QString::fromLatin1(m_texts.keyEdit));
}

void TCode_List_Window::BitBtn_CancelClick()
{
    clearEditor();
    Show_List_Page();
}

void TCode_List_Window::TabSheet_AddShow()
{
    // A new code is usable and has no note, whatever the code edited last
    // left in the hidden boxes, by whichever road the page came up in add
    // mode (the add command, the main menu's add entries).
    if (Adding()) {
        CheckBox_ZHUANG_TAI->setChecked(true);
        Edit_BEI_ZHU->clear();
    }
    // Saving and going on to a new code makes sense in add mode alone, so the button is off during
    // an edit.
    BitBtn_Save_New->setEnabled(Adding());
    Set_Module_Caption(this, Adding() ? m_texts.addCaption : m_texts.editCaption);
}

void TCode_List_Window::TabSheet_ListShow()
{
    Set_Module_Caption(this, m_texts.listCaption);
    // Typing into the grid ends whenever the list is shown anew.
    if (MenuItem_Edit_Mode->isVisible() && MenuItem_Edit_Mode->isChecked()) Edit_Mode_Command(MenuItem_Edit_Mode);
}

// The hook through which a page change refreshes the caption and state. Several commands also call
// TabSheet_AddShow directly, so it must stay harmless when run twice in a row.
void TCode_List_Window::Page_Shown(QWidget* page)
{
    if (page == TabSheet_Add) TabSheet_AddShow();
    else if (page == TabSheet_List) TabSheet_ListShow();
}

void TCode_List_Window::MenuItem_Edit_ModeClick() { Edit_Mode_Command(MenuItem_Edit_Mode); }

void TCode_List_Window::SpeedButton_AllClick() { Show_All_Command(); }

void TCode_List_Window::SpeedButton_ExportClick() { Export_Command(m_texts.exportFrom); }

void TCode_List_Window::SpeedButton_LocateClick()
{
    Locate_Command(m_texts.locateCaption, m_texts.locatePrompt, m_texts.keyField, m_texts.notFound);
}

void TCode_List_Window::SpeedButton_PrintClick()
{
    const QString missing = QStringLiteral("找不到报表文件") + m_texts.listTemplate + QStringLiteral("。");
    if (!frReport1.load(m_texts.listTemplate, missing)) return;
    for (const auto& [name, text] : m_texts.listTexts) frReport1.setText(name, text);
    for (const QString& name : m_texts.listMoneyValues) frReport1.setNumberFormat(name, Current_Money_Format());
    // Brings in the rows not yet fetched, so the report covers the whole list and not just the
    // part scrolled through.
    if (List_Query->Active()) List_Query->FetchAll();
    // The template must know its data under the table's name, for example
    // frDBDataSet_LI_PIN_KA_BIAO.
    frReport1.setDataSource(QStringLiteral("frDBDataSet_") + m_texts.table, &List_Report_Data);
    frReport1.preview(this);
}

void TCode_List_Window::SpeedButton_Print_LabelClick()
{
    if (!List_Query->Active()) return;
    if (List_Query->IsEmpty()) {
        Show_Message(m_texts.noLabels);
        return;
    }
    QString answer;
    if (!Input_Box(QStringLiteral("打印标签"), m_texts.labelPrompt, answer)) return;
    bool ok = false;
    int count = answer.trimmed().toInt(&ok);
    // An answer that is no whole number, or is too large for an int, counts as one label: "3"
    // gives 3, while "abc" and an empty answer give 1. A 0 or a negative number does convert, and
    // adds no rows below.
    if (!ok) count = 1;
    ReportTable labels(m_texts.labelFields);
    const QVariantList row = Label_Row();
    // The labels are identical, so the current row's values are read once and repeated.
    for (int i = 0; i < count; ++i) labels.addRow(row);
    const QString missing = QStringLiteral("找不到报表文件") + m_texts.labelTemplate + QStringLiteral("。");
    if (!frReport1.load(m_texts.labelTemplate, missing)) return;
    frReport1.setDataSource(m_texts.labelDataSet, &labels);
    frReport1.preview(this);
    // The table is a local of this method while the report is not, so the report must let go of
    // the pointer before the method returns.
    frReport1.setDataSource(m_texts.labelDataSet, nullptr);
}

// Each early return leaves the page open and false tells the caller nothing was stored. The checks
// run from cheap to costly: empty code, missing row, column limits, then the duplicate query.
bool TCode_List_Window::BitBtn_SaveClick(const QString& senderName)
{
    const QString code = Key_Edit->text().trimmed();
    if (code.isEmpty()) {
        Show_Message(m_texts.emptyKey);
        Key_Edit->setFocus();
        return false;
    }
    const bool adding = Adding();
    if (!adding && !List_Has_Rows()) return false;
    Connection& c = List_Query->GetConnection();
    if (!Check_Text_Columns(c, Group_Box)) return false;
    // 0 is a placeholder for a new code; its real ID is drawn inside the write.
    const int id = adding ? 0 : List_Query->FieldByName(QStringLiteral("ID"))->AsInteger();
    // The code once, letter case ignored; the edited row itself excluded.
    const QString& duplicate = m_texts.duplicateSql;
    auto taken = std::make_shared<QVariant>();
    // The lambda holds copies and a shared result, so it touches no dead local even if it ends
    // after this method. In edit mode the row's own ID is excluded: saving row 7 with its code
    // unchanged would otherwise find row 7 itself. The duplicate SQL must therefore end in a
    // condition that " AND ID<>:ID" can extend. A false return abandons the save.
    if (!Read_Waiting(this, [taken, adding, duplicate, code, id](Connection& r) {
            *taken = adding ? Sql_Value(r, duplicate, {Lookup_Sql::Text(code)})
                            : Sql_Value(r, duplicate + QStringLiteral(" AND ID<>:ID"), {Lookup_Sql::Text(code), id});
        }))
        return false;
    // A valid, non-null value means that another row already holds the code.
    if (taken->isValid() && !taken->isNull()) {
        Show_Message(m_texts.duplicateKey);
        Key_Edit->clear();
        Key_Edit->setFocus();
        Key_Edit->selectAll();
        return false;
    }
    QList<QPair<QString, QVariant>> values = {{m_texts.keyField, code}};
    values += Number_Values();
    values.append({QStringLiteral("BEI_ZHU"), Edit_BEI_ZHU->text().trimmed()});
    values.append({QStringLiteral("ZHUANG_TAI"), CheckBox_ZHUANG_TAI->isChecked() ? 1 : 0});
    QStringList columns;
    QVariantList params;
    // Names and values go into two lists in the same order, because the statements below bind by
    // position.
    for (const auto& [column, value] : values) {
        columns << column;
        params << value;
    }
    // Off the window's thread: a new row's id is drawn there and comes back.
    auto savedId = std::make_shared<int>(id);
    try {
        if (!Run_Write_Waiting([adding, table = m_texts.table, columns, params, id, savedId](Connection& w) {
                Write_Document(w, [&] {
                    // Fresh copies for each run of the transaction: if it is run again, ID and
                    // SHI_JIAN are not appended a second time.
                    QStringList names = columns;
                    QVariantList bound = params;
                    if (adding) {
                        *savedId = Next_Generator_Id(w, table);
                        names << QStringLiteral("ID") << QStringLiteral("SHI_JIAN");
                        bound << *savedId << Server_Now(w);
                        // One "?" is made for each name. Without number columns, a gift card gives
                        // (KA_HAO, BEI_ZHU, ZHUANG_TAI, ID, SHI_JIAN) and five marks.
                        Sql_Exec(w, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(table, names.join(QStringLiteral(", ")),
                                             QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                                 bound);
                    } else {
                        QStringList sets;
                        for (const QString& column : names) sets << column + QStringLiteral("=?");
                        // The ID goes last, to match the "?" of the WHERE clause behind those of
                        // the SET list. SHI_JIAN is not among the columns, so an edit leaves the
                        // stored time alone.
                        bound << id;
                        Sql_Exec(w, QStringLiteral("UPDATE %1 SET %2 WHERE ID=?").arg(table, sets.join(QStringLiteral(", "))),
                                 bound);
                    }
                });
            }))
            return false;
    } catch (const DbError& e) {
        // The boxes keep what was typed, so the clerk can try again.
        Show_Message(QStringLiteral("保存失败：") + User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
    // The list and the count read again off the window's thread: the code
    // is stored whether or not the clerk waits for them.
    if (Open_List_Waiting()) List_Query->Locate(QStringLiteral("ID"), *savedId);

    clearEditor();
    Hide_All_Tabs(PageControl1);
    auto rows = std::make_shared<int>(0);
    // Affects the caption alone: when the count does not arrive the title stays as it is, and the
    // save still reports true.
    if (Read_Waiting(this, [rows, table = m_texts.table](Connection& r) { *rows = Table_Row_Count(r, table); }))
        Set_Module_Caption(this, Counted_Caption(windowTitle(), *rows));
    // Only an add sent by a button with "New" in its name, such as BitBtn_Save_New, stays on the
    // page for the next code. An edit goes back to the list whatever the sender.
    if (!adding || !senderName.contains(QLatin1String("New"))) Show_List_Page();
    else Focus_Control(QString::fromLatin1(m_texts.keyEdit));
    return true;
}

bool TCode_List_Window::FormKeyDown(QKeyEvent* event)
{
    // The keypad flag is masked out, so a key that carries it still counts as pressed without
    // modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (On_Page(TabSheet_Add) && mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        if (BitBtn_Cancel->isVisible() && BitBtn_Cancel->isEnabled()) BitBtn_Cancel->click();
        // Esc is used up on this page even when the cancel button cannot be clicked, so the base
        // never handles it here.
        return true;
    }
    return TListWindow::FormKeyDown(event);
}

bool TCode_List_Window::Editor_Focus_Key(QWidget* focus, int key)
{
    // Enter walks the boxes (the base's move); Down goes on to the save button.
    QLineEdit* last = Last_Box();
    if (focus == last && key == Qt::Key_Down) {
        BitBtn_Save->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (focus == BitBtn_Save && key == Qt::Key_Up) {
        last->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // Down on the cancel button wraps round to the code box, closing the circle.
    if (focus == BitBtn_Cancel && key == Qt::Key_Down) {
        Key_Edit->setFocus(Qt::TabFocusReason);
        return true;
    }
    // False leaves the key to the base's own handling.
    return false;
}
