/*
 * Runs the employee window: a paged list of YUAN_GONG_BIAO and one editor page that serves both
 * adding and editing. List_Query is shared by all of it: the edit command copies its current row
 * into the boxes and keeps the ID in m_editId, and a save looks that ID up again before writing.
 * The hidden pair of radio buttons carries the mode, so it has to be set before the editor page
 * shows. A save validates the boxes, reads its checks, composes the row through List_Query and
 * then writes it in one transaction. The employee with the smallest ID counts as the
 * administrator, whose code and rights stay locked.
 */
#include "shell/unit_employees.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"
#include "window_base/window_parts.h"
#include "widgets/database_wait.h"
#include "core/document.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"
#include "shell/employee_codes.h"
#include "shell/module_windows.h"
#include "shell/unit_main.h"
#include "window_base/pick_lists.h"

#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/lookups.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

// Starts null and is put back to null by the destructor, so a caller has to test it before use.
Tform_employees* form_employees = nullptr;

CORVANE_MODULE_WINDOW(Tform_employees, form_employees, Employees_Entries)

void Tform_employees::Show_List()
{
    Hide_All_Pages();
    RadioButton_Tian_Jia->setChecked(true);
    Show_Page(TabSheet_List);
}

// The radio button is set before the page is shown because TabSheet_AddShow asks Add_Mode which
// state to prepare. This entry does not itself clear the boxes or tick the rights, as
// SpeedButton_AddClick does.
void Tform_employees::Show_Add()
{
    Hide_All_Pages();
    RadioButton_Tian_Jia->setChecked(true);
    Show_Page(TabSheet_Add);
}

// The code box is disabled while the administrator is edited, so focus cannot simply go there
// whenever the editor is open; in that case the base class chooses.
QWidget* Tform_employees::Focus_Target() const
{
    if (On_Page(TabSheet_Add) && Edit_DAI_MA->isVisible() && Edit_DAI_MA->isEnabled()) return Edit_DAI_MA;
    return TListWindow::Focus_Target();
}

// --- the rights ------------------------------------------------------------------------

QString Employee_Right_Hint(const Employee_Right& right)
{
    // A right without a hint gives an empty text, which buildHints still hands to Set_Hint.
    if (!right.hint) return QString();
    const QString column = QString::fromLatin1(right.column);
    QString tail;
    // These two columns are the ends of the keyboard path through the rights: the first names only
    // the way forward, the other only the way back, and the rest name both. Editor_Focus_Key uses
    // the same two columns to enter and leave the group, so a new first or last right has to be
    // changed in both places.
    if (column == Right_Name("Q_XIAO_SHOU_KAI_DAN").Text()) tail = QStringLiteral("按Tab或Enter转到下一个复选框。");
    else if (column == Right_Name("Q_RUAN_JIAN_SHENG_JI").Text()) tail = QStringLiteral("按Shift+Tab转到上一个复选框。");
    else tail = QStringLiteral("按Tab或Enter转到下一个复选框,按Shift+Tab转到上一个复选框。");
    return QStringLiteral("点击选中此复选框，则当前员工具有") + QString::fromUtf8(right.hint)
           + QStringLiteral("；反之，则没有此权限。") + tail;
}

// --- the administrator ----------------------------------------------------

int Administrator_Id(Connection& c)
{
    // Min over an empty table still returns one row, holding null, so the null test is what leads
    // to the fallback there. With IDs 3 and 7 the result is 3; with no employees it is 1.
    const Lookup_Rows found = Read_Small(c, QStringLiteral("select Min(ID) from YUAN_GONG_BIAO"), {}, 1);
    const QVariant v = found.rows.isEmpty() ? QVariant() : found.rows.constFirst().value(0);
    return !v.isValid() || v.isNull() ? 1 : v.toInt();
}

// --- the window ----------------------------------------------------------------------

namespace {

// The administrator's ID read off the window's thread; nothing when the
// read was given up.
std::optional<int> Read_Administrator_Id(QWidget* window)
{
    // The result lives in a shared pointer that the reading function also holds, so it stays valid
    // even if a read that was given up ends after this function has returned.
    auto id = std::make_shared<int>(1);
    if (!Read_Waiting(window, [id](Connection& c) { *id = Administrator_Id(c); })) return std::nullopt;
    return *id;
}

// Whether any employee is kept yet (the first one added becomes the
// administrator, whose rights are not set by hand): asked as the add page
// shows, a small read.
bool Employees_Kept(Connection& c)
{
    // One row is enough to answer the question, so the statement stops at the first instead of
    // counting the table.
    return !Read_Small(c, QStringLiteral("select first 1 ID from YUAN_GONG_BIAO"), {}, 1).rows.isEmpty();
}

// Holds UTF-8 text, so it has to be turned into a QString with fromUtf8, as buildHints does, and
// not with fromLatin1 like the object and column names.
const char* const Edit_Hint_Tail = "按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。";

// The object name is working data here, not just a label: writeRow cuts the column name of a rate
// box out of it, and Edit_YONG_JIN_LVExit chooses its range check by it.
QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// NoInsert keeps Enter in an editable combo from adding the typed text to its items. New sexes and
// job titles reach their lists through Add_Typed_Pick_Lists when the employee is saved.
QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The save buttons' object names are passed to BitBtn_SaveClick, which decides by them what
// happens after the write.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

Tform_employees::Tform_employees() : TListWindow(QStringLiteral("form_employees"), QStringLiteral("YUAN_GONG_BIAO"))
{
    setWindowTitle(QStringLiteral("form_employee"));
    resize(769, 453);
    // Second names for the objects the base class holds. Both names reach the same grid, query and
    // source, so a change through one shows through the other.
    DBGrid_YUAN_GONG_BIAO = List_Grid;
    ZQuery_YUAN_GONG_BIAO = List_Query;
    Datasource_YUAN_GONG_BIAO = List_Source;

    // buildHints has to run after buildEditor, because it attaches its texts to the inputs and to
    // the boxes in m_rightBoxes that buildEditor creates.
    buildToolbar();
    buildPopupMenu();
    buildEditor();
    buildHints();

    List_Grid->OnDblClick = [this](TDBGrid&) { SpeedButton_Edit->click(); };

    // The list, read as the grid scrolls, in the order of ID.
    Set_List_Paged(true);
    Open_List(QStringLiteral("Select * from YUAN_GONG_BIAO"), QStringLiteral("ID"));
    // Zero is a meaningful start for both rates: as a commission it means none, and as a maximum
    // discount it means that no limit applies.
    Edit_YONG_JIN_LV->setText(Format_Quantity(Currency()));
    Edit_ZHE_KOU_LV->setText(Format_Quantity(Currency()));
    Switch_To_Page(TabSheet_List);
}

// The global is cleared only when it still points at this window, so destroying one instance
// cannot wipe out the pointer to another.
Tform_employees::~Tform_employees()
{
    if (form_employees == this) form_employees = nullptr;
}

Connection& Tform_employees::connection() const { return List_Query->GetConnection(); }

void Tform_employees::buildToolbar()
{
    // The letter after the ampersand in each caption and the Alt key named in its hint belong
    // together. Changing one without the other makes the hint announce a key that does not work.
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"),
                                   QStringLiteral("点击此按钮，显示员工资料列表。快捷键：Alt+L。"),
                                   [this] { SpeedButton_ListClick(); });
    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"),
                                  QStringLiteral("点击此按钮，添加新员工资料。快捷键：Alt+A。"),
                                  [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"),
                                   QStringLiteral("点击此按钮，编辑当前选择员工资料。快捷键：Alt+E。"),
                                   [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"),
                                     QStringLiteral("点击此按钮，删除当前选择员工资料。快捷键：Alt+D。"),
                                     [this] { SpeedButton_DeleteClick(); });
    SpeedButton_Locate = Tool_Button("SpeedButton_Locate", QStringLiteral("查找(&F)"),
                                     QStringLiteral("点击此按钮，按员工编号查找员工资料。快捷键：Alt+F。"),
                                     [this] { SpeedButton_LocateClick(); });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"),
                                     QStringLiteral("点击此按钮，在所有员工资料中搜索查询员工资料。快捷键：Alt+S。"),
                                     [this] { SpeedButton_SearchClick(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"),
                                   QStringLiteral("点击此按钮，对当前员工资料列表进行排序。快捷键：Alt+O。"),
                                   [this] { SpeedButton_SortClick(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"),
                                     QStringLiteral("点击此按钮，导出当前员工资料列表。快捷键：Alt+T。"),
                                     [this] { SpeedButton_ExportClick(); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"),
                                    QStringLiteral("点击此按钮，打印当前员工资料列表。快捷键：Alt+R。"),
                                    [this] { SpeedButton_PrintClick(); });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"),
                                  QStringLiteral("点击此按钮，显示全部员工资料。快捷键：Alt+X。"),
                                  [this] { SpeedButton_AllClick(); });
    SpeedButton_Import = Tool_Button("SpeedButton_Import", QStringLiteral("导入"), QString(),
                                     [this] { SpeedButton_ImportClick(); }, false);
}

void Tform_employees::buildPopupMenu()
{
    QMenu* m = PopupMenu_DBGrid;
    // The five handlers and the entry addresses behind them are matched by position, so both runs
    // have to keep their order: add, edit, delete, locate, search.
    Popup_Head_Entries({[this] { SpeedButton_AddClick(); }, [this] { SpeedButton_EditClick(); },
                        [this] { SpeedButton_DeleteClick(); }, [this] { SpeedButton_LocateClick(); },
                        [this] { SpeedButton_SearchClick(); }, &MenuItem_Add, &MenuItem_Edit, &MenuItem_Delete,
                        &MenuItem_Locate, &MenuItem_Search, &MenuItem_Go_To, &MenuItem_Go_To_First, &MenuItem_Go_To_Last});
    MenuItem_Send_SMS = Popup_Entry(m, "MenuItem_Send_SMS", QStringLiteral("发送短信"), [this] { MenuItem_Send_SMSClick(); });
    MenuItem_to_admin = Popup_Entry(m, "MenuItem_to_admin", QStringLiteral("恢复admin"), [this] { MenuItem_to_adminClick(); });
    Popup_Separator(m);
    MenuItem_Employee_Records = Popup_Entry(m, "MenuItem_Employee_Records", QStringLiteral("销售记录"),
                                            [this] { MenuItem_Employee_RecordsClick(); });
    Popup_Separator(m);
    MenuItem_Edit_Mode = Popup_Entry(m, "MenuItem_Edit_Mode", QStringLiteral("编辑模式"),
                                     [this] { MenuItem_Edit_ModeClick(); }, false);
    MenuItem_Edit_Mode->setCheckable(true);
    Popup_Separator(m, false);
    MenuItem_All = Popup_Entry(m, "MenuItem_All", QStringLiteral("显示全部"), [this] { SpeedButton_AllClick(); });
    // The stored administrator code can change between two openings of the menu, so the visibility
    // of MenuItem_to_admin is decided anew each time the menu is about to show.
    connect(m, &QMenu::aboutToShow, this, [this] { PopupMenu_DBGridPopup(); });
}

// Creates the hidden inputs along with the visible ones, because loadCurrentRow and writeRow use
// them without testing for null. Leaving one out would break loading and saving, not only the
// layout.
void Tform_employees::buildEditor()
{
    QVBoxLayout* pageLayout = nullptr;
    QHBoxLayout* center = nullptr;
    QGridLayout* inputs = nullptr;
    // The three layout pointers are null until this call sets them; the code below uses them
    // without a check.
    Add_Editor_Page(TabSheet_Add, Panel_Center, pageLayout, center, inputs);

    // Visible inputs, in tab order.
    Edit_DAI_MA = lineEdit(Panel_Center, "Edit_DAI_MA");
    Edit_MI_MA = lineEdit(Panel_Center, "Edit_MI_MA");
    Edit_XING_MING = lineEdit(Panel_Center, "Edit_XING_MING");
    ComboBox_XING_BIE = comboBox(Panel_Center, "ComboBox_XING_BIE", true);
    ComboBox_ZHI_WU = comboBox(Panel_Center, "ComboBox_ZHI_WU", true);
    Edit_YONG_JIN_LV = lineEdit(Panel_Center, "Edit_YONG_JIN_LV");
    Set_Box_Kind(Edit_YONG_JIN_LV, Value_Kind::Rate, QStringLiteral("销售提成率"));
    Edit_ZHE_KOU_LV = lineEdit(Panel_Center, "Edit_ZHE_KOU_LV");
    Edit_DIAN_HUA = lineEdit(Panel_Center, "Edit_DIAN_HUA");
    Edit_YOU_XIANG = lineEdit(Panel_Center, "Edit_YOU_XIANG");
    Edit_DI_ZHI = lineEdit(Panel_Center, "Edit_DI_ZHI");
    // The position in this list is the row on the page, so the list has to keep the same order as
    // the tab order set further down. Otherwise Tab would jump about the form.
    const QList<QPair<QString, QWidget*>> shown = {
        {QStringLiteral("*  员工编号："), Edit_DAI_MA},     {QStringLiteral("登陆密码："), Edit_MI_MA},
        {QStringLiteral("姓名："), Edit_XING_MING},         {QStringLiteral("性别："), ComboBox_XING_BIE},
        {QStringLiteral("职务："), ComboBox_ZHI_WU},        {QStringLiteral("销售提成%："), Edit_YONG_JIN_LV},
        {QStringLiteral("最高折扣率%："), Edit_ZHE_KOU_LV}, {QStringLiteral("电话："), Edit_DIAN_HUA},
        {QStringLiteral("邮箱："), Edit_YOU_XIANG},         {QStringLiteral("地址："), Edit_DI_ZHI},
    };
    int row = 0;
    for (const auto& s : shown) {
        auto* label = new QLabel(s.first, Panel_Center);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        inputs->addWidget(label, row, 0);
        s.second->setMinimumWidth(200);
        inputs->addWidget(s.second, row, 1);
        ++row;
    }
    for (QLineEdit* rate : {Edit_YONG_JIN_LV, Edit_ZHE_KOU_LV}) {
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Install_Numeric_Key_Filter(rate);
        // Lets eventFilter see the box lose focus, which is when Edit_YONG_JIN_LVExit reformats
        // the rate and checks its range.
        rate->installEventFilter(this);
    }

    // Inputs that are never shown: loaded and saved like the others.
    ComboBox_SHENG_RI_NIAN = comboBox(Panel_Center, "ComboBox_SHENG_RI_NIAN", true);
    ComboBox_YUE = comboBox(Panel_Center, "ComboBox_YUE", false);
    ComboBox_RI = comboBox(Panel_Center, "ComboBox_RI", false);
    // Months and days are listed with two digits, so 3 becomes "03". loadCurrentRow finds them
    // with findText, which compares the whole text, so the padding has to match what
    // Parse_Birthday yields.
    for (int m = 1; m <= 12; ++m) ComboBox_YUE->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    for (int d = 1; d <= 31; ++d) ComboBox_RI->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    // Adding the first item to an empty combo selects it, which would give every new employee a
    // birthday of 01/01. Index -1 means nothing is chosen and leaves the current text empty.
    ComboBox_YUE->setCurrentIndex(-1);
    ComboBox_RI->setCurrentIndex(-1);
    CheckBox_NONG_LI = Make<QCheckBox>(Panel_Center, "CheckBox_NONG_LI", QStringLiteral("农历"));
    ComboBox_SHENG_FEN = comboBox(Panel_Center, "ComboBox_SHENG_FEN", true);
    ComboBox_CHENG_SHI = comboBox(Panel_Center, "ComboBox_CHENG_SHI", true);
    ComboBox_GUO_JIA = comboBox(Panel_Center, "ComboBox_GUO_JIA", true);
    Edit_YOU_BIAN = lineEdit(Panel_Center, "Edit_YOU_BIAN");
    Edit_IM_HAO = lineEdit(Panel_Center, "Edit_IM_HAO");
    Edit_BEI_ZHU = lineEdit(Panel_Center, "Edit_BEI_ZHU");
    CheckBox_Zhuang_Tai = Make<QCheckBox>(Panel_Center, "CheckBox_Zhuang_Tai", QStringLiteral("启用员工"));
    CheckBox_Zhuang_Tai->setChecked(true);
    GroupBox1 = Make<QGroupBox>(Panel_Center, "GroupBox1");
    auto* pictureLayout = new QVBoxLayout(GroupBox1);
    Image1 = Make<QLabel>(GroupBox1, "Image1");
    Image1->setScaledContents(true);
    Image1->setFixedSize(120, 140);
    SpeedButton_Tian_Jia_Tu_Pian = button(GroupBox1, "SpeedButton_Tian_Jia_Tu_Pian", QStringLiteral("添加图片..."));
    SpeedButton_Tian_Jia_Tu_Pian1 = button(GroupBox1, "SpeedButton_Tian_Jia_Tu_Pian1", QStringLiteral("删除图片"));
    pictureLayout->addWidget(Image1);
    pictureLayout->addWidget(SpeedButton_Tian_Jia_Tu_Pian);
    pictureLayout->addWidget(SpeedButton_Tian_Jia_Tu_Pian1);
    connect(SpeedButton_Tian_Jia_Tu_Pian, &QPushButton::clicked, this, [this] { SpeedButton_Tian_Jia_Tu_PianClick(); });
    connect(SpeedButton_Tian_Jia_Tu_Pian1, &QPushButton::clicked, this, [this] { SpeedButton_Tian_Jia_Tu_Pian1Click(); });
    RadioButton_Tian_Jia = Make<QRadioButton>(Panel_Center, "RadioButton_Tian_Jia", QStringLiteral("添加"));
    RadioButton_Bian_Ji = Make<QRadioButton>(Panel_Center, "RadioButton_Bian_Ji", QStringLiteral("编辑"));
    RadioButton_Tian_Jia->setChecked(true);
    // The two radio buttons share a parent and exclude each other, so watching one reports each
    // change of mode once. Connecting after the initial setChecked keeps the handler from running
    // while the page is still being built.
    connect(RadioButton_Tian_Jia, &QRadioButton::toggled, this, [this] { updateModeControls(); });
    // Hiding GroupBox1 also hides the picture and its two buttons, so they need no entry of their
    // own here.
    for (QWidget* w : QList<QWidget*>{ComboBox_SHENG_RI_NIAN, ComboBox_YUE, ComboBox_RI, CheckBox_NONG_LI,
                                      ComboBox_SHENG_FEN, ComboBox_CHENG_SHI, ComboBox_GUO_JIA, Edit_YOU_BIAN,
                                      Edit_IM_HAO, Edit_BEI_ZHU, CheckBox_Zhuang_Tai, GroupBox1,
                                      RadioButton_Tian_Jia, RadioButton_Bian_Ji})
        w->hide();

    // Pick-list combos.
    const QList<QPair<QComboBox*, const char*>> picks = {{ComboBox_XING_BIE, "XING_BIE"},
                                                         {ComboBox_ZHI_WU, "ZHI_WU"},
                                                         {ComboBox_SHENG_FEN, "SHENG_FEN"},
                                                         {ComboBox_CHENG_SHI, "CHENG_SHI"},
                                                         {ComboBox_GUO_JIA, "GUO_JIA"}};
    // m_pickCombos is handed over here and consulted later by eventFilter, which refills a combo
    // found in it when that combo takes the focus.
    Setup_Pick_Combos(this, picks, m_pickCombos, [this](QComboBox* combo, int index) { Pick_Combo_Select(combo, index); });
    // The year combo has no stored pick list, so the window watches it itself and fills its years
    // when it first takes the focus.
    ComboBox_SHENG_RI_NIAN->installEventFilter(this);

    // Rights: a box a right of the rights table, at its place (two columns,
    // row by row: 14 rows shown); the others hidden below them.
    GroupBox_Quan_Xian = Make<QGroupBox>(Panel_Center, "GroupBox_Quan_Xian", QStringLiteral("权限设置："));
    auto* rightsLayout = new QGridLayout(GroupBox_Quan_Xian);
    rightsLayout->setVerticalSpacing(2);
    for (const Employee_Right& r : Employee_Rights()) {
        auto* box = new QCheckBox(QString::fromUtf8(r.caption), GroupBox_Quan_Xian);
        const QString column = QString::fromLatin1(r.column);
        box->setObjectName(QStringLiteral("CheckBox_") + column);
        // A box starts ticked, so a right is granted unless someone takes it away.
        // SpeedButton_AddClick and the null case in loadCurrentRow follow the same rule.
        box->setChecked(true);
        // The running number fills two columns row by row: box 4 lands in row 2, column 0, and box
        // 5 beside it in column 1.
        rightsLayout->addWidget(box, r.box / 2, r.box % 2);
        // The hidden box and the ones below the group's visible rows take part
        // in every load and save but are neither seen nor clicked.
        if (r.place != Employee_Right::Shown) box->hide();
        // Looking up a column that is not in this map gives a null pointer. Every column in
        // Employee_Right_Save_Order therefore has to appear in Employee_Rights too, since writeRow
        // uses the box without a test.
        m_rightBoxes.insert(column, box);
    }
    center->addWidget(GroupBox_Quan_Xian, 0, Qt::AlignTop);
    // Without this policy Qt does not emit customContextMenuRequested, and the menu connected
    // below would not open.
    GroupBox_Quan_Xian->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu_Select_CheckBox = Make<QMenu>(this, "PopupMenu_Select_CheckBox");
    MenuItem_Select_All_CheckBox = Popup_Entry(PopupMenu_Select_CheckBox, "MenuItem_Select_All_CheckBox",
                                               QStringLiteral("全部选中"), [this] { MenuItem_Select_All_CheckBoxClick(); });
    Popup_Separator(PopupMenu_Select_CheckBox);
    MenuItem_Cancel_Select_All_Checkbox =
        Popup_Entry(PopupMenu_Select_CheckBox, "MenuItem_Cancel_Select_All_Checkbox", QStringLiteral("取消全选"),
                    [this] { MenuItem_Cancel_Select_All_CheckboxClick(); });
    connect(PopupMenu_Select_CheckBox, &QMenu::aboutToShow, this, [this] { PopupMenu_Select_CheckBoxPopup(); });
    connect(GroupBox_Quan_Xian, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The signal gives the position relative to the group box, while popup expects screen
        // coordinates.
        PopupMenu_Select_CheckBox->popup(GroupBox_Quan_Xian->mapToGlobal(pos));
    });
    Panel_Center->adjustSize();
    // Freezes the panel at the size its visible content asks for. It has to come after the last
    // visible widget is added and the others are hidden, because later additions would not enlarge
    // the panel.
    Panel_Center->setFixedSize(Panel_Center->sizeHint());

    // Bottom panel.
    Panel3 = Make<QWidget>(TabSheet_Add, "Panel3");
    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(6, 4, 6, 4);
    Label_Bi_Tian = Make<QLabel>(Panel3, "Label_Bi_Tian", QStringLiteral("* 必填项目"));
    bottom->addWidget(Label_Bi_Tian);
    bottom->addStretch();
    BitBtn_Save = button(Panel3, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = button(Panel3, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Copy_One = button(Panel3, "BitBtn_Copy_One", QStringLiteral("复制新增(Home)"));
    BitBtn_Cancel = button(Panel3, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    // The first list is what gets laid out, the second what saves. BitBtn_Cancel is missing from
    // the second and has its own connection below, so that it never reaches BitBtn_SaveClick.
    Editor_Foot_Buttons(bottom, {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One, BitBtn_Cancel},
                        {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One}, [this](const QString& name) { BitBtn_SaveClick(name); });
    pageLayout->addWidget(Panel3);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });

    // Tab order: the visible inputs, the hidden ones, the rights, the buttons.
    QList<QWidget*> order = {Edit_DAI_MA,      Edit_MI_MA,    Edit_XING_MING, ComboBox_XING_BIE, ComboBox_ZHI_WU,
                             Edit_YONG_JIN_LV, Edit_ZHE_KOU_LV, Edit_DIAN_HUA, Edit_YOU_XIANG,   Edit_DI_ZHI,
                             ComboBox_SHENG_RI_NIAN, ComboBox_YUE, ComboBox_RI, CheckBox_NONG_LI, ComboBox_SHENG_FEN,
                             ComboBox_CHENG_SHI, ComboBox_GUO_JIA, Edit_YOU_BIAN, Edit_IM_HAO, Edit_BEI_ZHU,
                             CheckBox_Zhuang_Tai};
    for (const Employee_Right& r : Employee_Rights()) order << m_rightBoxes.value(QString::fromLatin1(r.column));
    order << BitBtn_Save << BitBtn_Save_New << BitBtn_Copy_One << BitBtn_Cancel;
    // setTabOrder links one pair at a time, so the loop joins each widget to its successor and
    // stops one short of the end. Hidden widgets may stay in the chain, as Qt passes over them
    // when Tab is pressed.
    for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

    Use_Focus_Colors({Edit_DAI_MA, Edit_MI_MA, Edit_XING_MING, ComboBox_XING_BIE, ComboBox_ZHI_WU, Edit_YONG_JIN_LV,
                      Edit_ZHE_KOU_LV, Edit_DIAN_HUA, Edit_YOU_XIANG, Edit_DI_ZHI});
    // Gives each free-text input its table column and a readable label. The rates, the month and
    // day combos and the check boxes are left out, as they hold no free text; a new text input
    // needs an entry here as well as in loadCurrentRow and writeRow.
    Bind_Text_Columns(QStringLiteral("YUAN_GONG_BIAO"),
                      {{Edit_DAI_MA, "DAI_MA", QStringLiteral("员工编号")},
                       {Edit_MI_MA, "MI_MA", QStringLiteral("登陆密码")},
                       {Edit_XING_MING, "XING_MING", QStringLiteral("姓名")},
                       {ComboBox_XING_BIE, "XING_BIE", QStringLiteral("性别")},
                       {ComboBox_ZHI_WU, "ZHI_WU", QStringLiteral("职务")},
                       {Edit_DIAN_HUA, "DIAN_HUA", QStringLiteral("电话")},
                       {Edit_YOU_XIANG, "YOU_XIANG", QStringLiteral("邮箱")},
                       {Edit_DI_ZHI, "DI_ZHI", QStringLiteral("地址")},
                       {ComboBox_SHENG_RI_NIAN, "SHENG_RI_NIAN", QStringLiteral("生日年份")},
                       {ComboBox_SHENG_FEN, "SHENG_FEN", QStringLiteral("省份")},
                       {ComboBox_CHENG_SHI, "CHENG_SHI", QStringLiteral("城市")},
                       {ComboBox_GUO_JIA, "GUO_JIA", QStringLiteral("国家")},
                       {Edit_YOU_BIAN, "YOU_BIAN", QStringLiteral("邮编")},
                       {Edit_IM_HAO, "IM_HAO", QStringLiteral("IM号")},
                       {Edit_BEI_ZHU, "BEI_ZHU", QStringLiteral("备注")}});
}

void Tform_employees::buildHints()
{
    // Shared by the inputs between the first and the last. Edit_DAI_MA names only the way forward
    // and Edit_DI_ZHI only the way back, so those two spell out their own ending.
    const QString tail = QString::fromUtf8(Edit_Hint_Tail);
    Set_Hints({
        {Edit_DAI_MA, QStringLiteral("在此输入或扫描员工编号，员工登陆时，以此编号做为用户名登陆。按Tab或Enter转到下一个输入框。")},
        {Edit_MI_MA, QStringLiteral("在此输入员工登陆密码，员工登陆时，输入此密码才能登陆系统。为了安全性，建议每个员工都设置一个登陆密码。")
                         + tail},
        {Edit_XING_MING, QStringLiteral("在此输入员工姓名。") + tail},
        {ComboBox_XING_BIE, QStringLiteral("在此选择添加员工性别。") + tail},
        {ComboBox_ZHI_WU, QStringLiteral("在此选择添加员工职务(如经理、课长、组长、收银员、销售员、营业员)。") + tail},
        {Edit_YONG_JIN_LV, QStringLiteral("在此输入当前员工的销售提成率。如果当前员工没有销售提成，请填写为0.00。") + tail},
        {Edit_ZHE_KOU_LV, QStringLiteral("在此输入当前员工销售时可打的最高折扣率(0至99)，填写0可打任意折扣率。") + tail},
        {Edit_DIAN_HUA, QStringLiteral("在此输入当前员工的联系电话。") + tail},
        {Edit_YOU_XIANG, QStringLiteral("在输入当前员工的电子邮箱。") + tail},
        {Edit_DI_ZHI, QStringLiteral("在此输入当前员工的联系地址。按Shift+Tab转到上一个输入框。")},
        {BitBtn_Cancel, QStringLiteral("点击此按钮，取消当前员工资料，返回员工列表。快捷键：Esc。")},
        {BitBtn_Save, QStringLiteral("点击此按钮，保存当前员工资料，返回员工列表。快捷键：End。")},
        {BitBtn_Save_New, QStringLiteral("点击此按钮，保存当前员工资料，新增下一个员工资料。快捷键：Insert。")},
        {BitBtn_Copy_One, QStringLiteral("点击此按钮，保存当前员工资料，并保留除员工编号外的资料新增下一个员工。快捷键：Home。")},
    });
    for (const Employee_Right& r : Employee_Rights())
        Set_Hint(m_rightBoxes.value(QString::fromLatin1(r.column)), Employee_Right_Hint(r));
}

// --- list page ---------------------------------------------------------------------------

QString Tform_employees::List_Caption() const { return QStringLiteral("员工列表"); }

QList<GridColumnSetup> Tform_employees::Grid_Columns() const
{
    const Qt::Alignment center = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The two rate columns take the quantity format in force at this moment. List_After_Open puts
    // the same format on the dataset fields, so grid and fields agree.
    const QString quantity = Current_Quantity_Format();
    return {
        {QStringLiteral("ID"), QStringLiteral("序号"), 0.05, center, {}},
        {QStringLiteral("DAI_MA"), QStringLiteral("员工编号"), 0.08, {}, {}},
        {QStringLiteral("MI_MA"), QStringLiteral("登陆密码"), 0.08, {}, {}},
        {QStringLiteral("XING_MING"), QStringLiteral("姓名"), 0.087, {}, {}},
        {QStringLiteral("XING_BIE"), QStringLiteral("性别"), 0.08, {}, {}},
        {QStringLiteral("ZHI_WU"), QStringLiteral("职务"), 0.08, {}, {}},
        {QStringLiteral("YONG_JIN_LV"), QStringLiteral("销售提成率%"), 0.07, right, quantity},
        {QStringLiteral("ZHE_KOU_LV"), QStringLiteral("最高折扣率%"), 0.07, right, quantity},
        {QStringLiteral("DIAN_HUA"), QStringLiteral("电话"), 0.08, {}, {}},
        {QStringLiteral("YOU_XIANG"), QStringLiteral("邮箱"), 0.08, {}, {}},
        {QStringLiteral("DI_ZHI"), QStringLiteral("地址"), 0.11, {}, {}},
        {QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.10, {}, {}},
    };
}

void Tform_employees::List_After_Open()
{
    // The format is read again at each open, so a changed quantity setting takes effect when the
    // list is reopened. A column the table does not have is skipped.
    for (const char* f : {"YONG_JIN_LV", "ZHE_KOU_LV"})
        if (TField* field = List_Query->FindField(QString::fromLatin1(f)))
            field->SetDisplayFormat(Current_Quantity_Format());
}

void Tform_employees::Status_Panels(QString& first, QString& second)
{
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto quantity = [this](const char* f) {
        return Format_Quantity(List_Query->FieldByName(QString::fromLatin1(f))->AsCurrency());
    };
    // The count of a paged list is read off the window's thread.
    const qint64 count = Status_Row_Count();
    // A negative count means the number of rows is not known yet. Status_Counting_Panels may then
    // fill both panels and end the work here; if it declines, the first panel keeps its old text
    // and the second is still filled from the current row.
    if (count < 0 && Status_Counting_Panels(first, second)) return;
    first = count < 0 ? StatusBar1->PanelText(0) : QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 项  ");
    second = Status_Pairs({{QStringLiteral("员工编号："), text("DAI_MA")},
                           {QStringLiteral("密码："), text("MI_MA")},
                           {QStringLiteral("姓名："), text("XING_MING")},
                           {QStringLiteral("职务："), text("ZHI_WU")},
                           {QStringLiteral("提成率："), quantity("YONG_JIN_LV")},
                           {QStringLiteral("打折率："), quantity("ZHE_KOU_LV")},
                           {QStringLiteral("电话："), text("DIAN_HUA")},
                           {QStringLiteral("邮箱："), text("YOU_XIANG")},
                           {QStringLiteral("地址："), text("DI_ZHI")}});
}

// Returning true stops the delete. The administrator is looked up on each call and not remembered,
// because which ID is the smallest depends on the rows present at that moment.
bool Tform_employees::Delete_Refused()
{
    const std::optional<int> administrator = Read_Administrator_Id(this);
    if (!administrator) return true;   // given up: nothing deleted
    if (List_Query->FieldByName(QStringLiteral("ID"))->AsInteger() != *administrator) return false;
    Show_Message(QStringLiteral("这个账户为管理员账户，是系统保留账户，不能删除,只能修改密码。"));
    return true;
}

void Tform_employees::SpeedButton_ListClick()
{
    // Empties the editor before leaving it, so that the text of an unsaved employee does not stay
    // behind on the hidden page.
    Clear_Inputs(TabSheet_Add);
    Show_List_Page();
}

void Tform_employees::SpeedButton_LocateClick()
{
    Locate_Command(QStringLiteral("查找编号"), QStringLiteral("请输入要查找的员工编号："), QStringLiteral("DAI_MA"),
                   QStringLiteral("未找到此编号。"));
}

void Tform_employees::SpeedButton_PrintClick()
{
    Print_Command(
        QStringLiteral("employee.lrf"),
        [&] {
            // The first text of each pair names a memo in the report layout and has to match it
            // exactly. The parts in square brackets, such as [Page#], are left for the report
            // engine to fill in while printing.
            return List_Print_Texts{
                {QStringLiteral("Memo_DAI_MA"), QStringLiteral("员工编号")},
                {QStringLiteral("Memo_XING_MING"), QStringLiteral("姓名")},
                {QStringLiteral("Memo_XING_BIE"), QStringLiteral("性别")},
                {QStringLiteral("Memo_ZHI_WU"), QStringLiteral("职务")},
                {QStringLiteral("Memo_DIAN_HUA"), QStringLiteral("电话")},
                {QStringLiteral("Memo_YOU_XIANG"), QStringLiteral("邮箱")},
                {QStringLiteral("Memo_DI_ZHI"), QStringLiteral("地址")},
                {QStringLiteral("MemoTitle"), QStringLiteral("员工资料表")},
                {QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
                {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")},
            };
        });
}

void Tform_employees::MenuItem_Send_SMSClick()
{
    // The command needs both a current row to read the telephone number and name from, and a main
    // window to open the message form.
    if (!List_Has_Rows() || !form_main) return;
    form_main->Open_Sms_Form(List_Query->FieldByName(QStringLiteral("DIAN_HUA"))->AsString().trimmed(),
                             List_Query->FieldByName(QStringLiteral("XING_MING"))->AsString().trimmed());
}

void Tform_employees::MenuItem_Employee_RecordsClick()
{
    if (!List_Has_Rows() || !form_main) return;
    // The blank first argument is the item, so the records are narrowed by the employee's code
    // alone.
    form_main->Open_Employee_Records_Form(QString(), List_Query->FieldByName(QStringLiteral("DAI_MA"))->AsString());
}

void Tform_employees::PopupMenu_DBGridPopup()
{
    // The entry is offered while the administrator's code is not "admin"
    // (read off the window's thread; given up, it is offered).
    auto code = std::make_shared<QVariant>();
    // The code is delivered through a shared pointer that the reading function also holds. It
    // stays an invalid value when the table has no rows.
    const bool read = Read_Waiting(this, [code](Connection& c) {
        const Lookup_Rows found = Read_Small(c, QStringLiteral("select DAI_MA from YUAN_GONG_BIAO "
                                                               "where ID=(select Min(ID) from YUAN_GONG_BIAO)"), {}, 1);
        if (!found.rows.isEmpty()) *code = found.rows.constFirst().value(0);
    });
    // The entry is hidden in one case only: the read succeeded and the code is exactly "admin".
    // The comparison respects letter case, so "Admin" still offers the entry, as do a null code
    // and an empty table.
    MenuItem_to_admin->setVisible(!read || !code->isValid() || code->isNull() || code->toString() != QLatin1String("admin"));
}

// The callback ignores its flag and reopens the list whenever it is called, whether or not the
// code was restored.
void Tform_employees::MenuItem_to_adminClick()
{
    // The administrator (smallest ID) gets the code "admin" back, with its
    // sales and payments, unless another employee holds that code.
    Restore_Admin_Code_Reported(connection(), [this](bool) { Reopen_List_Queries(); });
}

// --- editor page -----------------------------------------------------------------------

QCheckBox* Tform_employees::Right_Box(const QString& column) const { return m_rightBoxes.value(column); }

// The radio button is the one place where the mode is kept, so a change of mode has to go through
// it to be noticed by the save, the captions and the buttons.
bool Tform_employees::Add_Mode() const { return RadioButton_Tian_Jia->isChecked(); }

// m_picture is what writeRow stores, Image1 merely displays it. Pictures should be changed through
// this method so that both stay the same; a null image stands for no picture and makes the next
// save clear the column.
void Tform_employees::Set_Picture(const QImage& picture)
{
    m_picture = picture;
    Show_Picture(Image1, picture);
}

QString Tform_employees::pickColumn(const QComboBox* combo) const { return Pick_Column(combo); }

// The mode comes first, because the page's show handler and the save both read it, and the focus
// last, because a control can take it only once its page is up.
void Tform_employees::showEditor(bool addMode)
{
    if (addMode) RadioButton_Tian_Jia->setChecked(true);
    else RadioButton_Bian_Ji->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    Focus_Control(QStringLiteral("Edit_DAI_MA"));
}

void Tform_employees::SpeedButton_AddClick()
{
    // Covers the hidden boxes as well. Saving an ordinary new employee without touching the rights
    // therefore writes 1 into each right column that exists.
    for (QCheckBox* box : std::as_const(m_rightBoxes)) box->setChecked(true);
    Edit_DAI_MA->setEnabled(true);
    // Opened at once and locked again by the callback below if the table turns out to be empty.
    // The page does not wait for that answer.
    GroupBox_Quan_Xian->setEnabled(true);
    // The first employee becomes the administrator: its rights are not set
    // here (asked off the window's thread).
    Read_Value_And_Fill<bool>(this, [](Connection& c) { return Employees_Kept(c); },
                              [this](bool kept) { if (!kept) GroupBox_Quan_Xian->setEnabled(false); });
    Set_Picture(QImage());
    Clear_Inputs(Panel_Center);
    // Set after Clear_Inputs, so that the rates end up showing zero and not a blank; writeRow does
    // not write a blank rate.
    Edit_YONG_JIN_LV->setText(Format_Quantity(Currency()));
    Edit_ZHE_KOU_LV->setText(Format_Quantity(Currency()));
    // A new employee starts active and with a plain birthday, whatever the
    // hidden boxes kept from an earlier edit.
    CheckBox_Zhuang_Tai->setChecked(true);
    CheckBox_NONG_LI->setChecked(false);
    showEditor(true);
    Set_Module_Caption(this, QStringLiteral("添加员工"));
    // An edit switches these two buttons off, so adding has to switch them back on.
    BitBtn_Save_New->setEnabled(true);
    BitBtn_Copy_One->setEnabled(true);
}

// Copies the current row of List_Query into the editor. The caller has to make sure that there is
// a row; nothing is read from the database here beyond what the list already holds.
void Tform_employees::loadCurrentRow()
{
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->AsString(); };
    Edit_DAI_MA->setText(text("DAI_MA"));
    Edit_XING_MING->setText(text("XING_MING"));
    ComboBox_XING_BIE->setEditText(text("XING_BIE"));
    ComboBox_SHENG_RI_NIAN->setEditText(text("SHENG_RI_NIAN"));
    // Month, day and the lunar mark follow the stored birthday, also when it
    // is empty: an employee never takes the birthday (or the mark) of the
    // employee edited before.
    const Birthday_Parts b = Parse_Birthday(text("SHENG_RI"));
    // findText gives -1 when the part is empty or not listed, and that index leaves the combo
    // without a selection. This is how an employee without a birthday clears the one shown before.
    ComboBox_YUE->setCurrentIndex(ComboBox_YUE->findText(b.month.trimmed()));
    ComboBox_RI->setCurrentIndex(ComboBox_RI->findText(b.day.trimmed()));
    CheckBox_NONG_LI->setChecked(b.lunar);
    ComboBox_ZHI_WU->setEditText(text("ZHI_WU"));
    Edit_YONG_JIN_LV->setText(Format_Quantity(List_Query->FieldByName(QStringLiteral("YONG_JIN_LV"))->AsCurrency()));
    Edit_ZHE_KOU_LV->setText(Format_Quantity(List_Query->FieldByName(QStringLiteral("ZHE_KOU_LV"))->AsCurrency()));
    Edit_YOU_XIANG->setText(text("YOU_XIANG"));
    Edit_DIAN_HUA->setText(text("DIAN_HUA"));
    Edit_DI_ZHI->setText(text("DI_ZHI"));
    Edit_MI_MA->setText(text("MI_MA"));
    ComboBox_SHENG_FEN->setEditText(text("SHENG_FEN"));
    ComboBox_CHENG_SHI->setEditText(text("CHENG_SHI"));
    ComboBox_GUO_JIA->setEditText(text("GUO_JIA"));
    Edit_YOU_BIAN->setText(text("YOU_BIAN"));
    Edit_IM_HAO->setText(text("IM_HAO"));
    Edit_BEI_ZHU->setText(text("BEI_ZHU"));
    // Only the exact value 1 counts as active; 0 or 2 would leave the box unticked.
    CheckBox_Zhuang_Tai->setChecked(List_Query->FieldByName(QStringLiteral("ZHUANG_TAI"))->AsInteger() == 1);
    for (const Employee_Right& r : Employee_Rights()) {
        const QString column = QString::fromLatin1(r.column);
        const TField* f = List_Query->FindField(column);
        if (!f) continue;   // an older database without the column: the box keeps its state
        // A right that was never set counts as granted: null and 1 tick the box, and only a stored
        // 0 clears it.
        m_rightBoxes.value(column)->setChecked(f->IsNull() || f->AsInteger() != 0);
    }
    const TField* picture = List_Query->FindField(QStringLiteral("TU_PIAN"));
    // The image stays null when the row has no picture, and it is still passed to Set_Picture.
    // Otherwise the picture of the employee edited before would remain and be saved into this row.
    QImage image;
    if (picture && !picture->IsNull()) image.loadFromData(picture->AsBytes());
    Set_Picture(image);
}

void Tform_employees::SpeedButton_EditClick()
{
    // A list still being read (after a save) is waited for: its row is edited.
    Finish_Background_Search(List_Query);
    if (!List_Has_Rows()) return;
    const std::optional<int> administrator = Read_Administrator_Id(this);
    if (!administrator) return;   // given up: the list stays
    // Undoes the lock that an earlier edit of the administrator may have left; the lock is applied
    // again below if this row needs it.
    Edit_DAI_MA->setEnabled(true);
    GroupBox_Quan_Xian->setEnabled(true);
    // The save identifies the row by this ID and not by the list's position, which may move while
    // the editor is open.
    m_editId = List_Query->FieldByName(QStringLiteral("ID"))->AsInteger();
    loadCurrentRow();
    showEditor(false);
    Set_Module_Caption(this, QStringLiteral("编辑员工"));
    // Saving and starting another employee makes sense only while adding, so an edit leaves just
    // the plain save and the cancel.
    BitBtn_Save_New->setEnabled(false);
    BitBtn_Copy_One->setEnabled(false);
    if (m_editId == *administrator) {
        Edit_DAI_MA->setEnabled(false);
        GroupBox_Quan_Xian->setEnabled(false);
        Show_Message(QStringLiteral("这个账户为管理员账户，是系统保留账户。默认拥有所有权限不能修改，只能修改密码。 "
                                    "其它账户可任意添加修改删除编辑权限，保存后重登陆生效。"));
        // showEditor aimed the focus at the code box, which has just been disabled, so it is moved
        // to the next input.
        Focus_Control(QStringLiteral("Edit_MI_MA"));
    }
}

void Tform_employees::updateModeControls()
{
    // The toggled signal also arrives when Show_List resets the mode. Without this test the list
    // page would get the editor's caption.
    if (!On_Page(TabSheet_Add)) return;
    const bool adding = Add_Mode();
    BitBtn_Save_New->setEnabled(adding);
    BitBtn_Copy_One->setEnabled(adding);
    Set_Module_Caption(this, adding ? QStringLiteral("添加员工") : QStringLiteral("编辑员工"));
}

void Tform_employees::Page_Shown(QWidget* page)
{
    if (page == TabSheet_Add) TabSheet_AddShow();
}

void Tform_employees::TabSheet_AddShow()
{
    // trigger is used instead of setChecked because it also runs MenuItem_Edit_ModeClick, so the
    // grid really leaves its edit mode and the tick does not merely disappear.
    if (MenuItem_Edit_Mode->isVisible() && MenuItem_Edit_Mode->isChecked()) MenuItem_Edit_Mode->trigger();
    // Whoever opened the page in add mode (the add command, the launcher's
    // add opener), a new employee starts active, and the administrator's
    // lock of an earlier edit is gone.
    if (Add_Mode()) {
        CheckBox_Zhuang_Tai->setChecked(true);
        Edit_DAI_MA->setEnabled(true);
        // The answer arrives later, and by then the user may have gone on to edit an employee.
        // Add_Mode is therefore asked again, so that a late answer does not undo the lock
        // SpeedButton_EditClick set for the administrator.
        Read_Value_And_Fill<bool>(this, [](Connection& c) { return Employees_Kept(c); },
                                  [this](bool kept) { if (Add_Mode()) GroupBox_Quan_Xian->setEnabled(kept); });
    }
    updateModeControls();
    // These are the two visible pick lists. The hidden ones are not refilled here.
    for (QComboBox* combo : {ComboBox_XING_BIE, ComboBox_ZHI_WU}) Refill_Pick_Combo(combo);
}

// Serves both rate boxes. Either text is rewritten in the quantity format, but the range from 0 to
// 99 applies to the maximum discount alone. The result is false when a value was refused, which
// BitBtn_SaveClick uses to stop; a null box counts as accepted.
bool Tform_employees::Edit_YONG_JIN_LVExit(QLineEdit* box)
{
    if (!box) return true;
    box->setText(Format_Quantity(Text_To_Currency(box->text())));
    bool accepted = true;
    // The test reads back the text just formatted, so it judges the value the user sees. For
    // example, 99 passes, while 120 brings the message, puts zero in the box and returns false. As
    // the box then holds zero, the lower test does not add a second message.
    if (box->objectName().toLower() == QLatin1String("edit_zhe_kou_lv")) {
        if (Text_To_Currency(box->text()) > Currency::fromInt(99)) {
            Show_Message(QStringLiteral("员工最高折扣率不能大于99，填写0可打任意折扣率。"));
            box->setText(Format_Money(Currency()));
            accepted = false;
        }
        if (Text_To_Currency(box->text()) < Currency()) {
            Show_Message(QStringLiteral("员工最高折扣率不能小于0，填写0可打任意折扣率。"));
            box->setText(Format_Money(Currency()));
            accepted = false;
        }
    }
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(box, Look().Edit_Exit_Color);
    return accepted;
}

// Composes the row in List_Query and posts it. A null added means an edit, and then the dataset
// has to stand on the row to change, which BitBtn_SaveClick ensures. Failures leave as exceptions
// for the caller to handle.
void Tform_employees::writeRow(const QString& code, const New_Row* added, int administratorId)
{
    TZQuery* q = List_Query;
    // A failure below (a database error, a refused post) cancels the row.
    Edit_Guard guard(q);
    if (added) {
        q->Append();
        // The ID and the time were drawn before this method is called, so composing the row needs
        // no further request for them.
        q->FieldByName(QStringLiteral("ID"))->SetAsInteger(added->id);
        q->FieldByName(QStringLiteral("SHI_JIAN"))->SetAsDateTime(added->at);
    } else {
        q->Edit();
    }
    // SetAsString is used for the text columns alone; flags, rates and the picture have their own
    // steps below because their columns are not text.
    auto set = [q](const char* field, const QString& text) { q->FieldByName(QString::fromLatin1(field))->SetAsString(text); };
    set("DAI_MA", code);
    set("XING_MING", Edit_XING_MING->text().trimmed());
    set("XING_BIE", ComboBox_XING_BIE->currentText().trimmed());
    set("ZHI_WU", ComboBox_ZHI_WU->currentText().trimmed());
    set("YOU_XIANG", Edit_YOU_XIANG->text().trimmed());
    set("DIAN_HUA", Edit_DIAN_HUA->text().trimmed());
    set("DI_ZHI", Edit_DI_ZHI->text().trimmed());
    set("MI_MA", Edit_MI_MA->text().trimmed());
    set("IM_HAO", Edit_IM_HAO->text().trimmed());
    set("YOU_BIAN", Edit_YOU_BIAN->text().trimmed());
    set("SHENG_FEN", ComboBox_SHENG_FEN->currentText().trimmed());
    set("GUO_JIA", ComboBox_GUO_JIA->currentText().trimmed());
    set("CHENG_SHI", ComboBox_CHENG_SHI->currentText().trimmed());
    set("BEI_ZHU", Edit_BEI_ZHU->text().trimmed());
    set("SHENG_RI_NIAN", ComboBox_SHENG_RI_NIAN->currentText().trimmed());
    q->FieldByName(QStringLiteral("ZHUANG_TAI"))->SetAsInteger(CheckBox_Zhuang_Tai->isChecked() ? 1 : 0);
    // A lunar birthday keeps its mark (the box is never shown, it follows
    // the stored birthday).
    const QString birthday = Birthday_Text(ComboBox_YUE->currentText(), ComboBox_RI->currentText(),
                                           CheckBox_NONG_LI->isChecked());
    // An empty birthday text leaves the column as it is, so clearing is not done through this
    // step.
    if (!birthday.isEmpty()) set("SHENG_RI", birthday);
    for (QLineEdit* rate : {Edit_YONG_JIN_LV, Edit_ZHE_KOU_LV}) {
        const QString text = rate->text().trimmed();
        if (text.isEmpty()) continue;   // an empty box keeps the column as it was
        // mid(5) cuts off the leading "Edit_", so "Edit_ZHE_KOU_LV" gives the column ZHE_KOU_LV.
        // Renaming one of these boxes would therefore change the column that is written.
        q->FieldByName(rate->objectName().mid(5))->SetAsCurrency(Text_To_Currency(text));
    }
    // The administrator's rights are never written.
    if (q->FieldByName(QStringLiteral("ID"))->AsInteger() != administratorId) {
        // An added row already carries its ID at this point, so the comparison above works for
        // both modes. Columns that the table lacks are skipped here just as loadCurrentRow skips
        // them.
        for (const QString& column : Employee_Right_Save_Order()) {
            TField* f = q->FindField(column);
            if (!f) continue;
            f->SetAsInteger(m_rightBoxes.value(column)->isChecked() ? 1 : 0);
        }
    }
    TField* picture = q->FieldByName(QStringLiteral("TU_PIAN"));
    if (!m_picture.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG has no transparency, hence the conversion to RGB32 first. The 80 is the quality on
        // Qt's scale from 0 to 100, trading some detail for a smaller column.
        QImage(m_picture).convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 80);
        picture->SetValue(bytes);
    } else {
        // A null m_picture empties the column, also when the row had a picture before.
        picture->Clear();
    }
    q->Post();
}

// Returns true only when the row was stored. Refused input, a read given up or a vanished row
// gives false, and a database failure is thrown on after the clean-up. senderName has no influence
// on what is written, only on what the window shows afterwards.
bool Tform_employees::BitBtn_SaveClick(const QString& senderName)
{
    const QString code = Edit_DAI_MA->text().trimmed();
    if (code.isEmpty()) {
        Show_Message(QStringLiteral("请输入员工编号。"));
        Edit_DAI_MA->setFocus();
        return false;
    }
    // The rate boxes' rules hold also for a save that never left a box; a
    // refused maximum discount stops the save before anything is written.
    for (QLineEdit* rate : {Edit_YONG_JIN_LV, Edit_ZHE_KOU_LV}) {
        // An empty rate box is skipped because the exit handler would put a number into it, while
        // writeRow takes an empty box as a wish to keep the stored value.
        if (rate->text().trimmed().isEmpty()) continue;
        if (!Edit_YONG_JIN_LVExit(rate)) {
            rate->setFocus();
            return false;
        }
    }
    // Read once and used to the end, so all steps of this save agree on the mode.
    const bool adding = Add_Mode();
    Connection& c = connection();
    if (!Check_Text_Columns(c, Panel_Center)) return false;
    // The row is composed through the list's dataset, so that has to be open even if nothing is
    // shown in it.
    if (!List_Query->Active()) List_Query->Open();
    QString oldCode;
    int rowId = 0;
    if (!adding) {
        // The employee that the edit command loaded.
        const bool onRow = !List_Query->IsEmpty()
                           && (List_Query->FieldByName(QStringLiteral("ID"))->AsInteger() == m_editId
                               || List_Query->Locate(QStringLiteral("ID"), m_editId));
        // Locate is tried only when the list stands on another row, and it moves the list to the
        // employee being edited. When it fails, the row is gone and there is nothing to update.
        if (!onRow) {
            Show_Message(QStringLiteral("要保存的记录已不存在。"));
            return false;
        }
        rowId = m_editId;
        // Has to be read before writeRow puts the new code into this field, since the rename in
        // the sales needs both.
        oldCode = List_Query->FieldByName(QStringLiteral("DAI_MA"))->AsString();
    }

    // The code's uniqueness and the administrator (the row before this save
    // counts: while the table is empty the administrator's ID is 1), read
    // off the window's thread; given up, nothing is written.
    struct Save_Checks {
        bool taken = false;
        int administrator = 1;
    };
    auto checks = std::make_shared<Save_Checks>();
    // An edit leaves its own ID out of the search, so saving with an unchanged code is not
    // refused. Both sides are compared in upper case, so "ab1" is taken when "AB1" exists. The
    // code and the ID are captured as values, which keeps the reading function away from the
    // widgets.
    if (!Read_Waiting(this, [checks, adding, text = Lookup_Sql::Text(code), rowId](Connection& r) {
            checks->taken = !(adding ? Read_Small(r, QStringLiteral("Select ID from YUAN_GONG_BIAO Where "
                                                                    "UPPER(DAI_MA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                                  {text}, 1)
                                     : Read_Small(r, QStringLiteral("Select ID from YUAN_GONG_BIAO Where "
                                                                    "UPPER(DAI_MA)=UPPER(CAST(? AS VARCHAR(8191))) AND ID<>?"),
                                                  {text, rowId}, 1))
                                 .rows.isEmpty();
            checks->administrator = Administrator_Id(r);
        }))
        return false;
    if (checks->taken) {
        Show_Message(QStringLiteral("此员工编号已存在。"));
        Edit_DAI_MA->setFocus();
        return false;
    }

    // Typed sexes and job titles join their pick lists, merged with the lists
    // as they are stored now.
    QHash<QString, QStringList> pickLists;
    // Only gathers the lists; they are stored further down, in the same transaction as the
    // employee.
    Add_Typed_Pick_Lists(c, {ComboBox_XING_BIE, ComboBox_ZHI_WU}, pickLists);

    const int administrator = checks->administrator;
    // A new row's id and time, drawn off the window's thread (given up:
    // nothing of the row is written).
    const auto added = std::make_shared<New_Row>();
    // Done before the row is composed, because writeRow puts both values into it. An edit needs
    // neither and skips this step.
    if (adding && !Run_Write_Waiting([added](Connection& w) {
            added->id = Next_Generator_Id(w, QStringLiteral("YUAN_GONG_BIAO"));
            added->at = Server_Now(w);
        }, QString()))
        return false;
    // An exception is kept here instead of leaving at once, so that the held writes are released,
    // the row is cancelled and the list is reopened before it travels on.
    std::exception_ptr failure;
    bool written = false;
    {
        // The row as the list's post composes it, the rename in the sales
        // and the pick lists: one transaction, off the window's thread.
        TZQuery::Held_Writes row;
        // From here until the release, posting the row collects its writes in the local list
        // instead of carrying them out. They run below against the connection of the transaction.
        List_Query->Hold_Writes(&row);
        try {
            writeRow(code, adding ? added.get() : nullptr, administrator);
            List_Query->Hold_Writes(nullptr);
            // The captures are copies, including the collected writes, so the function does not
            // depend on this block's variables if the wait is given up while it is still running.
            written = Run_Write_Waiting([row, adding, oldCode, code, pickLists](Connection& w) {
                Write_Document(w, [&] {
                    // Runs for each edit, also when the code stayed the same; a new employee has
                    // no earlier code to replace.
                    if (!adding) Rename_Employee_In_Sales(w, oldCode, code);
                    for (const auto& write : row) write(w);
                    for (auto it = pickLists.cbegin(); it != pickLists.cend(); ++it) Write_Pick_List(w, it.key(), it.value());
                });
            });
        } catch (...) {
            failure = std::current_exception();
            // The failure may come from composing the row, which can leave it open, or from the
            // transaction, when it is already posted. Only an open row can be cancelled, hence the
            // test of the state.
            if (List_Query->State() == dsEdit || List_Query->State() == dsInsert) List_Query->Cancel();
        }
        // Needed again for the path through the catch, which skips the first release. The list of
        // writes is a local of this block, and the dataset must not keep its address once the
        // block ends.
        List_Query->Hold_Writes(nullptr);
    }
    if (failure || !written) {
        // Not stored, or not known (given up): the list shows the table again.
        Reopen_List_Queries();
        // Without an exception the wait was given up, so the save ends quietly and the editor
        // keeps what was typed.
        if (!failure) return false;
        std::rethrow_exception(failure);
    }

    // An edit can change a code that other windows show, so they are refreshed together. Without a
    // main window, this window's own list is reopened instead.
    if (!adding) {
        Employee_Code_Renamed(oldCode, code);
        if (form_main) form_main->Refresh_Module_Forms();
        else Reopen_List_Queries();
    }
    // The copy command is recognised by "Copy" in the button's object name, so renaming
    // BitBtn_Copy_One would turn it into a save that clears the form.
    const bool copy = senderName.contains(QLatin1String("Copy"));
    if (adding && !copy) {
        // The picture is reset separately, because it lives in m_picture and not in an input.
        // Otherwise the next new employee would be saved with it.
        Set_Picture(QImage());
        Clear_Inputs(Panel_Center);
    }
    Load_Global_Settings(c);

    // The caption's count of employees, read off the window's thread.
    Read_Value_And_Fill<int>(
        this, [](Connection& r) { return Table_Row_Count(r, QStringLiteral("YUAN_GONG_BIAO")); },
        [this](int count) {
            const QString n = QString::number(count);
            QString caption = windowTitle();
            // Replaces whatever follows the first dash, or appends a dash when there is none. With
            // 12 employees both "X" and "X - 11" become "X - 12", so repeated saves do not pile up
            // numbers. The title is read when the count arrives, as it may have changed since the
            // save.
            const int dash = caption.indexOf(QLatin1Char('-'));
            caption = dash >= 0 ? caption.left(dash + 1) + QLatin1Char(' ') + n : caption + QStringLiteral(" - ") + n;
            setWindowTitle(caption);
        });

    // Three endings are possible: a copy keeps all inputs but the code, an edit or a plain save
    // goes back to the list, and the remaining case stays in the cleared editor for the next
    // employee.
    if (adding && copy) {
        Edit_DAI_MA->clear();
        Edit_DAI_MA->setFocus();
    } else if (!adding || senderName == QLatin1String("BitBtn_Save")) {
        Show_List_Page();
    } else {
        Focus_Control(QStringLiteral("Edit_DAI_MA"));
    }
    return true;
}

void Tform_employees::BitBtn_CancelClick()
{
    // Drops the chosen picture so that it cannot reach another employee. The dataset needs no
    // undo, as the editor's boxes touch it only during a save.
    Set_Picture(QImage());
    Edit_YONG_JIN_LV->setText(Format_Money(Currency()));
    Edit_ZHE_KOU_LV->setText(Format_Money(Currency()));
    Show_List_Page();
}

// Also ticks the boxes that are not shown, and those are saved like the visible ones.
void Tform_employees::MenuItem_Select_All_CheckBoxClick()
{
    for (QCheckBox* box : std::as_const(m_rightBoxes)) box->setChecked(true);
}

// Clears the hidden boxes too, so a save after this writes 0 into each right column that exists.
void Tform_employees::MenuItem_Cancel_Select_All_CheckboxClick()
{
    for (QCheckBox* box : std::as_const(m_rightBoxes)) box->setChecked(false);
}

void Tform_employees::PopupMenu_Select_CheckBoxPopup()
{
    // Setting a box from code works even while its group is disabled. The two entries therefore
    // have to follow the group's state, or the menu could alter the administrator's locked
    // display.
    const bool on = GroupBox_Quan_Xian->isEnabled();
    MenuItem_Select_All_CheckBox->setEnabled(on);
    MenuItem_Cancel_Select_All_Checkbox->setEnabled(on);
}

void Tform_employees::Refill_Pick_Combo(QComboBox* combo) { Refill_Pick_List_Combo(combo); }

void Tform_employees::Pick_Combo_Select(QComboBox* combo, int index)
{
    // The last argument tells the province, city and country combos apart from those for sex and
    // job title.
    Pick_Add_Entry_Chosen(connection(), combo, index,
                          combo == ComboBox_SHENG_FEN || combo == ComboBox_CHENG_SHI || combo == ComboBox_GUO_JIA);
}

void Tform_employees::ComboBox_SHENG_RI_NIANEnter()
{
    // More than ten entries means the years are already in place, so the list is built once and
    // not at each entry.
    if (ComboBox_SHENG_RI_NIAN->count() > 10) return;
    // clear also wipes the typed text, and the first added item would replace it, so the text is
    // saved here and put back at the end.
    const QString text = ComboBox_SHENG_RI_NIAN->currentText();
    ComboBox_SHENG_RI_NIAN->clear();
    const int year = QDate::currentDate().year();
    // Both ends are included, which makes 201 entries: starting at 2020, the list runs down to
    // 1820.
    for (int y = year; y >= year - 200; --y) ComboBox_SHENG_RI_NIAN->addItem(QString::number(y));
    ComboBox_SHENG_RI_NIAN->setCurrentIndex(-1);
    ComboBox_SHENG_RI_NIAN->setEditText(text);
}

void Tform_employees::SpeedButton_Tian_Jia_Tu_PianClick()
{
    FileRequest request;
    request.filter = QStringLiteral("所有图片类型(*.bmp *.png *.ico *.jpg *.jpeg)");
    const QString file = Choose_File(request);
    // An empty name means the dialog was cancelled, and the present picture stays.
    if (file.isEmpty()) return;
    QImageReader reader(file);
    // A file that cannot be read gives a null image, which Set_Picture treats as no picture.
    Set_Picture(reader.read());
}

// --- keys and focus ------------------------------------------------------------------

bool Tform_employees::Editor_Focus_Key(QWidget* focus, int key)
{
    // Qt reports the main Enter key and the one on the number pad as different keys. Returning
    // true from this method means that the key has been dealt with; false leaves it to the base
    // class.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    // Edit_DI_ZHI is the last visible input, so the next stop is the first right. When the rights
    // are locked, as for the administrator, Down goes on to BitBtn_Save.
    if (focus == Edit_DI_ZHI && (enter || key == Qt::Key_Down)) {
        QWidget* first = Right_Box(Right_Name("Q_XIAO_SHOU_KAI_DAN").Text());
        // Enter never lands on the save button: without the rights it walks on (the base's move).
        if (!usable(first) && enter) return false;
        (usable(first) ? first : static_cast<QWidget*>(BitBtn_Save))->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The way back from the buttons into the rights. If the last right cannot take the focus, the
    // base class handles the key.
    if (focus == BitBtn_Save && key == Qt::Key_Up) {
        QWidget* last = Right_Box(Right_Name("Q_RUAN_JIAN_SHENG_JI").Text());
        if (usable(last)) {
            last->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }
    if (focus == BitBtn_Cancel && key == Qt::Key_Down) {
        // Closes the circle from the last button to the first input. The key counts as handled
        // even when the code box is locked, and the focus then stays where it is.
        if (usable(Edit_DAI_MA)) Edit_DAI_MA->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool Tform_employees::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == Edit_YONG_JIN_LV || watched == Edit_ZHE_KOU_LV)) {
        // Leaving the box, not a window or pop-up taking the activation.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The range message is a window of its own, so its taking the activation must not start
        // the check a second time. The handler's result is not used here: a refused value has
        // already been replaced by zero, and the focus moves on.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit_YONG_JIN_LVExit(static_cast<QLineEdit*>(watched));
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from another window or from the combo's own drop-down list is no new entry,
        // so the items are not rebuilt in those cases.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            // Refilling on entry picks up values that were added to the stored lists since the
            // combo was last used. Widgets other than combos give a null pointer here and fall
            // through both tests.
            if (combo && m_pickCombos.contains(combo)) Refill_Pick_Combo(combo);
            else if (combo == ComboBox_SHENG_RI_NIAN) ComboBox_SHENG_RI_NIANEnter();
        }
    }
    // Nothing is swallowed above, so the base class sees each event, including those handled here.
    return TListWindow::eventFilter(watched, event);
}
