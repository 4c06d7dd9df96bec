/*
 * Drives a window with two pages over the YI_DONG_BIAO table: an entry page that writes an item
 * off the stock, and a list page that filters, totals, sorts, prints and deletes stored
 * write-offs. On entry, a barcode or the item picker supplies the item row's ID in a hidden box;
 * saving copies the boxes into a Write_Off, sends it through m_writeOff to Save_Write_Off and
 * reopens the list on the new row. openList builds the list's statement from the filter boxes and
 * starts it in the background. When the list has opened, afterListOpen sets up columns, sort menus
 * and totals, so these steps must not rely on openList having finished. Keys, buttons and menu
 * entries lead to the same handlers.
 */
#include "inventory/unit_stock_change.h"
#include "widgets/window_fill.h"
#include "widgets/database_wait.h"

#include "inventory/stock_rules.h"
#include "inventory/stock_store.h"
#include "inventory/inventory_picker.h"
#include "inventory/stock_sheet_form.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"
#include "window_base/main_window_link.h"

#include "widgets/dbgrid.h"
#include "core/user_texts.h"
#include "core/lookup_sql.h"
#include "widgets/window_reads.h"
#include "core/connection.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/unit_search.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "widgets/date_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The destructor sets this back to null when the window it points to goes away, so code that uses
// it must test it first.
Tform_stock_change* form_stock_change = nullptr;

CORVANE_MODULE_WINDOW(Tform_stock_change, form_stock_change, Stock_Change_Entries)

namespace {

// Offered in the entry box and, after "所有", in the list filter. The filter compares the text with
// the stored YUAN_YIN, so rewording an entry here would no longer find rows saved under the old
// wording.
const QStringList kReasons = {QStringLiteral("损坏"), QStringLiteral("丢失"), QStringLiteral("自用"), QStringLiteral("赠送"),
                              QStringLiteral("其它")};

// A grid column that is never edited in place.
class Read_Only_Column : public TGridCellDelegate {
public:
    using TGridCellDelegate::TGridCellDelegate;
    // With no editor returned the view cannot open the cell, even while the grid as a whole is in
    // edit mode; painting still comes from the base delegate.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

} // namespace

// Builds both pages first, then connects the handlers, and starts the background reads last,
// because their callbacks use boxes of both pages.
Tform_stock_change::Tform_stock_change(QWidget* parent) : TModuleForm(QStringLiteral("form_stock_change"), parent)
{
    auto* root = new QVBoxLayout(this);
    Panel_Top = Make<QWidget>(this, "Panel_Top");
    auto* tools = new QHBoxLayout(Panel_Top);
    SpeedButton_Add = Make<QPushButton>(Panel_Top, "SpeedButton_Add", QStringLiteral("添加(&A)"));
    SpeedButton_Delete = Make<QPushButton>(Panel_Top, "SpeedButton_Delete", QStringLiteral("删除(&D)"));
    SpeedButton_Export = Make<QPushButton>(Panel_Top, "SpeedButton_Export", QStringLiteral("导出(&T)"));
    SpeedButton_Print = Make<QPushButton>(Panel_Top, "SpeedButton_Print", QStringLiteral("打印报表(&R)"));
    SpeedButton_List = Make<QPushButton>(Panel_Top, "SpeedButton_List", QStringLiteral("列表(&L)"));
    SpeedButton_Search = Make<QPushButton>(Panel_Top, "SpeedButton_Search", QStringLiteral("查询(&S)"));
    SpeedButton_All = Make<QPushButton>(Panel_Top, "SpeedButton_All", QStringLiteral("显示全部(&X)"));
    SpeedButton_Sort = Make<QPushButton>(Panel_Top, "SpeedButton_Sort", QStringLiteral("排序(&O)"));
    SpeedButton_Locate = Make<QPushButton>(Panel_Top, "SpeedButton_Locate", QStringLiteral("查找(&F)"));
    PopupMenu_Sort = Make<QMenu>(this, "PopupMenu_Sort");
    for (QPushButton* b : {SpeedButton_Add, SpeedButton_Delete, SpeedButton_Export, SpeedButton_Print, SpeedButton_List,
                           SpeedButton_Search, SpeedButton_All, SpeedButton_Sort, SpeedButton_Locate})
        tools->addWidget(b);
    tools->addStretch();
    root->addWidget(Panel_Top);
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    // Pages are changed by the handlers, which also set the caption and leave edit mode where
    // needed; a click on a tab would skip those steps.
    PageControl1->tabBar()->hide();
    root->addWidget(PageControl1, 1);
    StatusBar1 = Make<TStatusBar>(this, "StatusBar1");
    root->addWidget(StatusBar1);

    // Entry page.
    TabSheet_Add = Make<QWidget>(nullptr, "TabSheet_Add");
    PageControl1->addTab(TabSheet_Add, QStringLiteral("添加"));
    auto* addLayout = new QVBoxLayout(TabSheet_Add);
    Panel_Center = Make<QWidget>(TabSheet_Add, "Panel_Center");
    addLayout->addWidget(Panel_Center, 0, Qt::AlignCenter);
    auto* g = new QGridLayout(Panel_Center);
    RadioButton_Tian_Jia = Make<QRadioButton>(Panel_Center, "RadioButton_Tian_Jia");
    RadioButton_Tian_Jia->setChecked(true);
    RadioButton_Tian_Jia->hide();
    DateEdit1 = Make<Date_Box>(Panel_Center, "DateEdit1");
    DateEdit1->setDate(QDate::currentDate());
    Edit_TIAO_MA = Make<QLineEdit>(Panel_Center, "Edit_TIAO_MA", Value_Kind::Code);
    Edit_PIN_MING = Make<QLineEdit>(Panel_Center, "Edit_PIN_MING");
    Edit_DAN_WEI = Make<QLineEdit>(Panel_Center, "Edit_DAN_WEI");
    Edit_GUI_GE = Make<QLineEdit>(Panel_Center, "Edit_GUI_GE");
    Edit_SHU_LIANG = Make<QLineEdit>(Panel_Center, "Edit_SHU_LIANG", Value_Kind::Quantity);
    Install_Numeric_Key_Filter(Edit_SHU_LIANG);
    ComboBox_YUAN_YIN = Make<QComboBox>(Panel_Center, "ComboBox_YUAN_YIN");
    // Editable, so a reason outside kReasons can be typed; it is stored as text like the others.
    ComboBox_YUAN_YIN->setEditable(true);
    ComboBox_YUAN_YIN->addItems(kReasons);
    ComboBox_CAO_ZUO_YUAN = Make<QComboBox>(Panel_Center, "ComboBox_CAO_ZUO_YUAN");
    ComboBox_CAO_ZUO_YUAN->setEditable(true);
    Label_CANG_KU = Make<QLabel>(Panel_Center, "Label_CANG_KU", QStringLiteral("仓库："));
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Center, "ComboBox_CANG_KU");
    Edit_BEI_ZHU = Make<QLineEdit>(Panel_Center, "Edit_BEI_ZHU");
    // Holds the ID of the chosen SHANG_PIN_BIAO row as text. Empty means that no item is known for
    // the barcode, which is what makes Edit_TIAO_MAExit look it up.
    Edit_ID1 = Make<QLineEdit>(Panel_Center, "Edit_ID1");
    Edit_ID1->hide();
    // Carries the item's price into the write-off without showing it to the clerk; Look_Up_Barcode
    // fills it from JIN_JIA and Show_Item from its cost argument.
    Edit_DAN_JIA = Make<QLineEdit>(Panel_Center, "Edit_DAN_JIA", Value_Kind::Price);
    Edit_DAN_JIA->hide();
    BitBtn_Select = Make<QPushButton>(Panel_Center, "BitBtn_Select", QStringLiteral("选择商品..."));
    int row = 0;
    // Places a caption and its box on the current grid row and then steps row on, so afterwards
    // row - 1 is the line just placed.
    auto put = [&](const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, Panel_Center), row, 0);
        g->addWidget(w, row++, 1);
    };
    put(QStringLiteral("日期："), DateEdit1);
    put(QStringLiteral("*  条码："), Edit_TIAO_MA);
    // Beside the barcode box: put has already stepped on, so with the date on row 0 and the
    // barcode on row 1, row is 2 here and row - 1 is the barcode's line.
    g->addWidget(BitBtn_Select, row - 1, 2);
    put(QStringLiteral("品名："), Edit_PIN_MING);
    put(QStringLiteral("单位："), Edit_DAN_WEI);
    put(QStringLiteral("规格："), Edit_GUI_GE);
    put(QStringLiteral("数量："), Edit_SHU_LIANG);
    put(QStringLiteral("原因："), ComboBox_YUAN_YIN);
    put(QStringLiteral("操作员："), ComboBox_CAO_ZUO_YUAN);
    // Not placed through put, which makes a caption nobody can reach later; this label is a member
    // because it is hidden together with its box.
    g->addWidget(Label_CANG_KU, row, 0);
    g->addWidget(ComboBox_CANG_KU, row++, 1);
    put(QStringLiteral("备注："), Edit_BEI_ZHU);
    // Ties the text boxes to the columns they are saved in. BitBtn_SaveClick runs
    // Check_Text_Columns over the same panel before sending, so a new text box that is stored
    // needs an entry here as well.
    Bind_Text_Columns(QStringLiteral("YI_DONG_BIAO"),
                      {{Edit_TIAO_MA, "TIAO_MA", QStringLiteral("条码")}, {Edit_PIN_MING, "PIN_MING", QStringLiteral("品名")},
                       {Edit_DAN_WEI, "DAN_WEI", QStringLiteral("单位")}, {Edit_GUI_GE, "GUI_GE", QStringLiteral("规格")},
                       {ComboBox_YUAN_YIN, "YUAN_YIN", QStringLiteral("原因")},
                       {ComboBox_CAO_ZUO_YUAN, "CAO_ZUO_YUAN", QStringLiteral("操作员")},
                       {Edit_BEI_ZHU, "BEI_ZHU", QStringLiteral("备注")}});
    auto* bitian = Make<QLabel>(Panel_Center, "Label_Bi_Tian", QStringLiteral("* 必填项目"));
    bitian->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(bitian, row++, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn_Save = Make<QPushButton>(Panel_Center, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = Make<QPushButton>(Panel_Center, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Copy_One = Make<QPushButton>(Panel_Center, "BitBtn_Copy_One", QStringLiteral("复制新增(Home)"));
    BitBtn_Cancel = Make<QPushButton>(Panel_Center, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One, BitBtn_Cancel}) buttons->addWidget(b);
    g->addLayout(buttons, row, 0, 1, 3);
    addLayout->addStretch();
    // Enter in the barcode box looks the item up (and walks on when it is empty).
    Install_Enter_Moves(Panel_Center, {DateEdit1, Edit_PIN_MING, Edit_DAN_WEI, Edit_GUI_GE, Edit_SHU_LIANG,
                                       ComboBox_YUAN_YIN, ComboBox_CAO_ZUO_YUAN, ComboBox_CANG_KU, Edit_BEI_ZHU});

    // List page.
    TabSheet_List = Make<QWidget>(nullptr, "TabSheet_List");
    PageControl1->addTab(TabSheet_List, QStringLiteral("列表"));
    auto* listLayout = new QVBoxLayout(TabSheet_List);
    ZQuery_YI_DONG_BIAO = new Background_Query(this);
    m_totalsRead = new Background_Read(this);
    ZQuery_YI_DONG_BIAO->setObjectName(QStringLiteral("ZQuery_YI_DONG_BIAO"));
    ZQuery_YI_DONG_BIAO->SetTableName(QStringLiteral("YI_DONG_BIAO"));
    ZQuery_YI_DONG_BIAO->SetKeyFields(QStringLiteral("ID"));
    Datasource_YI_DONG_BIAO = new TDataSource(this);
    Datasource_YI_DONG_BIAO->SetDataSet(ZQuery_YI_DONG_BIAO);
    DBGrid_YI_DONG_BIAO = Make<TDBGrid>(TabSheet_List, "DBGrid_YI_DONG_BIAO");
    DBGrid_YI_DONG_BIAO->SetDataSource(Datasource_YI_DONG_BIAO);
    // Whole-row selection and read-only belong together as the normal state;
    // MenuItem_Edit_ModeClick switches both at once.
    DBGrid_YI_DONG_BIAO->SetRowSelect(true);
    DBGrid_YI_DONG_BIAO->SetReadOnly(true);
    Show_Row_Numbers(DBGrid_YI_DONG_BIAO);
    listLayout->addWidget(DBGrid_YI_DONG_BIAO, 1);
    auto* filters = new QHBoxLayout;
    ComboBox_Date = Make<QComboBox>(TabSheet_List, "ComboBox_Date");
    DateEdit_Min = Make<Date_Box>(TabSheet_List, "DateEdit_Min");
    DateEdit_Max = Make<Date_Box>(TabSheet_List, "DateEdit_Max");
    Bind_Date_Preset_Combo(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    // The list starts with every write-off: "所有" and its range.
    ComboBox_Date->setCurrentIndex(Date_Preset_All);
    // "All" is a wide range rather than a missing condition: openList puts both dates into its
    // statement in every case, so a row without a RI_QI is not listed.
    DateEdit_Min->setDate(QDate(1999, 1, 1));
    DateEdit_Max->setDate(QDate(9999, 12, 31));
    Label_CANG_KU1 = Make<QLabel>(TabSheet_List, "Label_CANG_KU1", QStringLiteral("仓库："));
    ComboBox_CANG_KU1 = Make<QComboBox>(TabSheet_List, "ComboBox_CANG_KU1");
    ComboBox_YUAN_YIN1 = Make<QComboBox>(TabSheet_List, "ComboBox_YUAN_YIN1");
    // openList compares the filter with this very text to leave the reason condition out, so the
    // two must stay the same.
    ComboBox_YUAN_YIN1->addItem(QStringLiteral("所有"));
    ComboBox_YUAN_YIN1->addItems(kReasons);
    Edit_ZONG_SHU_LIANG = Make_Summary_Box(TabSheet_List, "Edit_ZONG_SHU_LIANG");
    Edit_ZONG_JIN_E = Make_Summary_Box(TabSheet_List, "Edit_ZONG_JIN_E");
    BitBtn_Search = Make<QPushButton>(TabSheet_List, "BitBtn_Search", QStringLiteral("查询"));
    BitBtn_Close = Make<QPushButton>(TabSheet_List, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    filters->addWidget(new QLabel(QStringLiteral("日期范围："), TabSheet_List));
    filters->addWidget(ComboBox_Date);
    filters->addWidget(new QLabel(QStringLiteral("从"), TabSheet_List));
    filters->addWidget(DateEdit_Min);
    filters->addWidget(new QLabel(QStringLiteral("到"), TabSheet_List));
    filters->addWidget(DateEdit_Max);
    filters->addWidget(Label_CANG_KU1);
    filters->addWidget(ComboBox_CANG_KU1);
    filters->addWidget(new QLabel(QStringLiteral("原因："), TabSheet_List));
    filters->addWidget(ComboBox_YUAN_YIN1);
    filters->addWidget(new QLabel(QStringLiteral("总数量："), TabSheet_List));
    filters->addWidget(Edit_ZONG_SHU_LIANG);
    filters->addWidget(new QLabel(QStringLiteral("总金额："), TabSheet_List));
    filters->addWidget(Edit_ZONG_JIN_E);
    filters->addWidget(BitBtn_Search);
    filters->addWidget(BitBtn_Close);
    listLayout->addLayout(filters);

    PopupMenu_DBGrid = Make<QMenu>(this, "PopupMenu_DBGrid");
    // Adds an entry to the grid's menu and returns it, so that an entry whose state changes later,
    // such as the edit mode one, can be kept in a member.
    auto entry = [this](const char* name, const QString& text, std::function<void()> fn) {
        QAction* a = PopupMenu_DBGrid->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    entry("MenuItem_Add", QStringLiteral("添加"), [this] { SpeedButton_AddClick(); });
    entry("MenuItem_Delete", QStringLiteral("删除"), [this] { SpeedButton_DeleteClick(); });
    entry("MenuItem_Locate", QStringLiteral("查找"), [this] { SpeedButton_LocateClick(); });
    entry("MenuItem_Search", QStringLiteral("查询"), [this] { SpeedButton_SearchClick(); });
    MenuItem_Sort = PopupMenu_DBGrid->addMenu(QStringLiteral("排序"));
    MenuItem_Sort->setObjectName(QStringLiteral("MenuItem_Sort"));
    QMenu* goTo = PopupMenu_DBGrid->addMenu(QStringLiteral("转到"));
    goTo->setObjectName(QStringLiteral("MenuItem_Go_To"));
    auto goEntry = [this, goTo](const char* name, const QString& text, std::function<void()> fn) {
        QAction* a = goTo->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
    };
    goEntry("MenuItem_First", QStringLiteral("最前一条"), [this] { Go_First(ZQuery_YI_DONG_BIAO); });
    goEntry("MenuItem_Last", QStringLiteral("最后一条"), [this] { Go_Last(ZQuery_YI_DONG_BIAO); });
    PopupMenu_DBGrid->addSeparator();
    entry("MenuItem_Copy", QStringLiteral("复制条码"), [this] { Copy_Barcode_Column(*ZQuery_YI_DONG_BIAO); });
    MenuItem_Edit_Mode = entry("MenuItem_Edit_Mode", QStringLiteral("编辑模式"), [this] { MenuItem_Edit_ModeClick(); });
    // Qt flips the tick of a checkable entry before it emits triggered; MenuItem_Edit_ModeClick
    // then sets the tick to the real state, so an empty list does not stay ticked.
    MenuItem_Edit_Mode->setCheckable(true);
    PopupMenu_DBGrid->addSeparator();
    entry("MenuItem_Show_All", QStringLiteral("显示全部"), [this] { SpeedButton_AllClick(); });
    DBGrid_YI_DONG_BIAO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_YI_DONG_BIAO, &QWidget::customContextMenuRequested, this, [this] { PopupMenu_DBGrid->popup(QCursor::pos()); });

    connect(SpeedButton_Add, &QPushButton::clicked, this, [this] { SpeedButton_AddClick(); });
    connect(SpeedButton_Delete, &QPushButton::clicked, this, [this] { SpeedButton_DeleteClick(); });
    connect(SpeedButton_Export, &QPushButton::clicked, this, [this] {
        // The search must have come to its end before the rows are exported; when
        // Finish_Background_Search returns false, no export is made.
        if (Finish_Background_Search(ZQuery_YI_DONG_BIAO)) Export_Csv(*ZQuery_YI_DONG_BIAO, 1, windowTitle());
    });
    connect(SpeedButton_Print, &QPushButton::clicked, this, [this] { SpeedButton_PrintClick(); });
    connect(SpeedButton_List, &QPushButton::clicked, this, [this] { SpeedButton_ListClick(); });
    connect(SpeedButton_All, &QPushButton::clicked, this, [this] { SpeedButton_AllClick(); });
    connect(SpeedButton_Locate, &QPushButton::clicked, this, [this] { SpeedButton_LocateClick(); });
    connect(SpeedButton_Search, &QPushButton::clicked, this, [this] { SpeedButton_SearchClick(); });
    connect(SpeedButton_Sort, &QPushButton::clicked, this, [this] { SpeedButton_SortClick(); });
    // The search dialog narrows this list; the sort entries and totals follow
    // every opening of it, whoever opened it.
    ZQuery_YI_DONG_BIAO->AfterOpen = [this](TDataSet&) { afterListOpen(); };
    // The callback holds a QPointer instead of this: called after the window is destroyed, it
    // returns an empty ListTarget. The nested openSearch tests the pointer again, since it can run
    // later than the call that handed it out.
    Register_List_Target(QStringLiteral("form_stock_change"), [self = QPointer<Tform_stock_change>(this)]() -> ListTarget {
        ListTarget t;
        if (self) {
            t.query = self->ZQuery_YI_DONG_BIAO;
            t.showAllButton = self->SpeedButton_All;
            t.openSearch = [self] {
                if (self) Open_Search_In_Background(self->ZQuery_YI_DONG_BIAO, self->StatusBar1);
            };
        }
        return t;
    });
    connect(BitBtn_Select, &QPushButton::clicked, this, [this] { BitBtn_SelectClick(); });
    // The barcode box is left out of the Enter order above, as its Enter has two meanings. A box
    // with nothing but spaces passes the focus on; a code is looked up, and a found item puts the
    // focus into the quantity.
    connect(Edit_TIAO_MA, &QLineEdit::returnPressed, this, [this] {
        if (Edit_TIAO_MA->text().trimmed().isEmpty()) Move_Focus_On_Key(Panel_Center, Qt::Key_Return, true);
        else Look_Up_Barcode();
    });
    // A barcode typed over the chosen item's no longer names it.
    connect(Edit_TIAO_MA, &QLineEdit::textEdited, Edit_ID1, &QLineEdit::clear);
    // Lets eventFilter see the focus leave the barcode box, so a typed code is looked up without
    // Enter too.
    Edit_TIAO_MA->installEventFilter(this);
    // The object name tells BitBtn_SaveClick what to do after saving: "BitBtn_Save" goes to the
    // list, a name containing "Copy" keeps the boxes for the next item, any other stays on an
    // emptied page. Renaming these buttons changes that behaviour.
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One})
        Keep_Button(b, [this, b] { BitBtn_SaveClick(b->objectName()); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });
    Datasource_YI_DONG_BIAO->OnDataChange = [this](TDataSource&) {
        // Without a current row there are no field values to show, so the default texts are put
        // back before any field is read.
        if (!ZQuery_YI_DONG_BIAO->Active() || ZQuery_YI_DONG_BIAO->IsEmpty()) {
            StatusBar1->Show_Default_Texts();
            return;
        }
        TZQuery* q = ZQuery_YI_DONG_BIAO;
        StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项  ").arg(q->RecordCount()));
        StatusBar1->SetPanelText(1, Row_Status_Text(q, {{QStringLiteral("  序号："), nullptr, Status_Part::Row},
                                                        {QStringLiteral("    条码："), "TIAO_MA"},
                                                        {QStringLiteral("    品名："), "PIN_MING"},
                                                        {QStringLiteral("    单位："), "DAN_WEI"},
                                                        {QStringLiteral("    规格："), "GUI_GE"},
                                                        {QStringLiteral("    数量："), "SHU_LIANG", Status_Part::Quantity},
                                                        {QStringLiteral("    单价："), "DAN_JIA", Status_Part::Quantity},
                                                        {QStringLiteral("    金额："), "JIN_E", Status_Part::Quantity},
                                                        {QStringLiteral("    原因："), "YUAN_YIN"},
                                                        {QStringLiteral("    操作员："), "CAO_ZUO_YUAN"},
                                                        {QStringLiteral("    日期："), "RI_QI"}}));
    };

    // The boxes off the window's thread (the window's opening); the list's
    // search reads the warehouse filter, so it comes once that is filled.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    // The label follows the box, which may be hidden once filled; openList ignores a hidden
    // warehouse box, so no filter works that the user cannot see.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU1, true, [this] {
        Label_CANG_KU1->setVisible(!ComboBox_CANG_KU1->isHidden());
        ComboBox_CANG_KU1->setCurrentIndex(0);
    });
    // Gives the entry boxes their starting zeros at once, without waiting for the reads above.
    clearInputs(false);
    // The read itself is empty and serves for its callback alone: it puts the first search after
    // the warehouse fills.
    Read_And_Fill(this, {}, [this] { BitBtn_SearchClick(); });
}

Tform_stock_change::~Tform_stock_change()
{
    // Cleared only when it still points to this window, so destroying one window does not lose the
    // pointer to another that has taken its place.
    if (form_stock_change == this) form_stock_change = nullptr;
}

QWidget* Tform_stock_change::Focus_Target() const
{
    // Entry starts at the barcode, because looking it up fills the other item boxes; on the list
    // page the base class decides.
    return PageControl1->currentWidget() == TabSheet_Add ? static_cast<QWidget*>(Edit_TIAO_MA) : TModuleForm::Focus_Target();
}

// --- pages ---------------------------------------------------------------------------------

void Tform_stock_change::clearInputs(bool keepForCopy)
{
    // The date, reason, operator and warehouse are not touched in either case; callers that want
    // them fresh set them themselves.
    if (!keepForCopy) {
        for (QLineEdit* e : {Edit_TIAO_MA, Edit_PIN_MING, Edit_DAN_WEI, Edit_GUI_GE, Edit_BEI_ZHU, Edit_ID1}) e->clear();
        Edit_SHU_LIANG->setText(Format_Money(Settings().Quantity_Format, Currency()));
        Edit_DAN_JIA->setText(Format_Money(Settings().Money_Format, Currency()));
    } else {
        // clear() does not emit textEdited, so the hidden item ID stays for the moment; it goes
        // when the clerk types the next barcode, and that code is then looked up.
        Edit_TIAO_MA->clear();
    }
}

// Opens the entry page for a new write-off. It empties the boxes first, so callers such as
// Show_Item must put their values in after this call.
void Tform_stock_change::SpeedButton_AddClick()
{
    clearInputs(false);
    // A grid that is not read-only is in edit mode, and from there the toggle can only switch it
    // off, so the list is not left editable behind the entry page.
    if (!DBGrid_YI_DONG_BIAO->ReadOnly()) MenuItem_Edit_ModeClick();
    Show_Page(TabSheet_Add);
    RadioButton_Tian_Jia->setChecked(true);
    DateEdit1->setDate(QDate::currentDate());
    ComboBox_CAO_ZUO_YUAN->clear();
    // Shown at once from the session; the list of codes to choose from arrives later from the
    // background read.
    ComboBox_CAO_ZUO_YUAN->setEditText(Session().Employee_Code.trimmed());
    Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Employee_Codes(c); }, [this](const QStringList& codes) {
        // The clerk may have changed the operator while the codes were read. clear() would empty
        // the edit text as well, so it is taken before and put back after the fill, even when it
        // is not among the codes.
        const QString typed = ComboBox_CAO_ZUO_YUAN->currentText();
        ComboBox_CAO_ZUO_YUAN->clear();
        ComboBox_CAO_ZUO_YUAN->addItems(codes);
        ComboBox_CAO_ZUO_YUAN->setEditText(typed);
    });
    // Filled again at every start of an entry, so the box reflects the warehouses as they are now
    // and not as they were when the window opened.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    Set_Module_Caption(this, QStringLiteral("添加异动"));
    if (Edit_TIAO_MA->isVisible() && Edit_TIAO_MA->isEnabled()) Edit_TIAO_MA->setFocus();
}

void Tform_stock_change::Show_Add() { SpeedButton_AddClick(); }

void Tform_stock_change::Show_List() { SpeedButton_ListClick(); }

// Starts a write-off for an item that is already known, leaving the quantity to the clerk. The
// texts are taken as given, without a lookup.
void Tform_stock_change::Show_Item(const QString& itemId, const QString& barcode, const QString& name, const QString& unit,
                                   const QString& spec, const QString& cost, const QString& warehouse)
{
    SpeedButton_AddClick();
    // setText does not emit textEdited, so filling the barcode on the next line leaves this ID in
    // place. With the ID set, leaving the barcode box does not start a lookup.
    Edit_ID1->setText(itemId);
    Edit_TIAO_MA->setText(barcode);
    Edit_PIN_MING->setText(name);
    Edit_DAN_WEI->setText(unit);
    Edit_GUI_GE->setText(spec);
    Edit_DAN_JIA->setText(cost);
    ComboBox_CANG_KU->setCurrentText(warehouse);
    Edit_SHU_LIANG->setFocus();
}

void Tform_stock_change::SpeedButton_ListClick()
{
    // Pressed while the list is already in view, the button reloads it and stays on the current
    // row; coming from the entry page it just shows the list as it stands.
    if (PageControl1->currentWidget() == TabSheet_List && TabSheet_List->isVisible()) SpeedButton_AllClick();
    if (!DBGrid_YI_DONG_BIAO->ReadOnly()) MenuItem_Edit_ModeClick();
    Show_Page(TabSheet_List);
    Set_Module_Caption(this, QStringLiteral("库存异动"));
    setupColumns();
}

// --- the entry page --------------------------------------------------------------------------

void Tform_stock_change::BitBtn_SelectClick()
{
    // The picker is handed the boxes themselves, the hidden ID and price included, so that it can
    // fill them; the warehouse goes along both as a box and as its text at this moment.
    Inventory_Picker_Call call;
    call.callerKey = QStringLiteral("form_stock_change");
    call.warehouse = ComboBox_CANG_KU->currentText();
    call.barcode = Edit_TIAO_MA;
    call.name = Edit_PIN_MING;
    call.unit = Edit_DAN_WEI;
    call.spec = Edit_GUI_GE;
    call.itemId = Edit_ID1;
    call.warehouseBox = ComboBox_CANG_KU;
    call.price = Edit_DAN_JIA;
    call.quantity = Edit_SHU_LIANG;
    Open_Inventory_Item_Picker(call);
}

// Finds the item of the typed barcode and fills the entry boxes from its row. Returns true only
// when a row was found; an empty code, a read that was given up and an unknown code all give
// false, but only the last empties the boxes and shows a message.
bool Tform_stock_change::Look_Up_Barcode()
{
    const QString code = Edit_TIAO_MA->text().trimmed();
    if (code.isEmpty()) return false;
    // UPPER on both sides makes the match ignore letter case, and the cast gives the bare
    // parameter a text type for UPPER to work on. The column order matters: the values are taken
    // by position below.
    QString sql = QStringLiteral("select ID, PIN_MING, DAN_WEI, GUI_GE, JIN_JIA, CANG_KU from SHANG_PIN_BIAO "
                                 "WHERE UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))");
    QVariantList params{Lookup_Sql::Text(code)};
    const QString w = ComboBox_CANG_KU->currentText().trimmed();
    // A warehouse narrows the search only when its box is shown and names a single one. The
    // condition and its parameter are added together, so the values stay in the order of the
    // question marks.
    if (!ComboBox_CANG_KU->isHidden() && w != All_Warehouses_Text && !w.isEmpty()) {
        sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191)))");
        params << Lookup_Sql::Text(w);
    }
    // Off the window's thread; given up, the boxes stay as they were.
    auto found = std::make_shared<std::optional<QSqlRecord>>();
    // The result is held by a shared pointer captured by value, so a read that finishes after
    // being given up still has somewhere to write, although this method has returned.
    if (!Read_Waiting(this, [found, sql, params](Connection& c) { *found = Sql_Sole_Row(c, sql, params); })) return false;
    // Dropped before the result is examined, so a failed lookup cannot leave the former item's ID
    // beside a new barcode.
    Edit_ID1->clear();
    Edit_SHU_LIANG->setText(Format_Money(Settings().Money_Format, Currency()));
    if (const std::optional<QSqlRecord>& r = *found) {
        Edit_ID1->setText(r->value(0).toString());
        Edit_PIN_MING->setText(r->value(1).toString());
        Edit_DAN_WEI->setText(r->value(2).toString());
        Edit_GUI_GE->setText(r->value(3).toString());
        // The write-off is valued at the item's JIN_JIA as it is at the time of the lookup;
        // writeOffDocument reads it back from this hidden box.
        Edit_DAN_JIA->setText(Format_Money(Settings().Money_Format, Currency::fromVariant(r->value(4))));
        // Shows where the found item lies. As this box also narrows the lookup, the next barcode
        // is searched in that warehouse unless the clerk changes it.
        ComboBox_CANG_KU->setCurrentText(r->value(5).toString());
        Edit_SHU_LIANG->setFocus();
        return true;
    }
    Show_Message(QStringLiteral("商品不存在,请重新输入。"));
    // The barcode goes too: with an empty box Edit_TIAO_MAExit has nothing to look up, so moving
    // the focus afterwards does not bring the same message again.
    for (QLineEdit* e : {Edit_PIN_MING, Edit_DAN_WEI, Edit_GUI_GE, Edit_TIAO_MA}) e->clear();
    Edit_DAN_JIA->setText(Format_Money(Settings().Money_Format, Currency()));
    Edit_TIAO_MA->setFocus();
    return false;
}

// True means that saving may go on: the item is known, or the barcode is empty and is left to the
// entry checks that follow in BitBtn_SaveClick. False means that a lookup was needed and gave no
// item.
bool Tform_stock_change::Edit_TIAO_MAExit()
{
    if (Edit_TIAO_MA->text().trimmed().isEmpty() || !Edit_ID1->text().trimmed().isEmpty()) return true;
    return Look_Up_Barcode();
}

bool Tform_stock_change::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_TIAO_MA && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup is not leaving the box. Without this test
        // the message of a failed lookup, itself a window, could start the next lookup. The result
        // is not needed here, as the focus moves on either way.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Edit_TIAO_MAExit();
    }
    return TModuleForm::eventFilter(watched, event);
}

// Takes a copy of the boxes as they are now, so the save works on values and not on widgets. The
// warehouse is not part of it: Save_Write_Off takes that from the item row.
Write_Off Tform_stock_change::writeOffDocument() const
{
    Write_Off w;
    // An empty or non-numeric text gives 0, which stands for no item.
    w.itemId = Edit_ID1->text().trimmed().toInt();
    w.tiaoMa = Edit_TIAO_MA->text();
    w.pinMing = Edit_PIN_MING->text();
    w.danWei = Edit_DAN_WEI->text();
    w.guiGe = Edit_GUI_GE->text();
    w.quantity = Text_To_Currency(Edit_SHU_LIANG->text());
    w.price = Text_To_Currency(Edit_DAN_JIA->text());
    w.yuanYin = ComboBox_YUAN_YIN->currentText();
    w.caoZuoYuan = ComboBox_CAO_ZUO_YUAN->currentText();
    w.beiZhu = Edit_BEI_ZHU->text();
    w.date = DateEdit1->date();
    return w;
}

// Checks the entry, sends it and prepares the page for what the pressed button asks. Returns true
// when a write-off is stored, even if the boxes have changed since; each refusal or error returns
// false and leaves the entered write-off in place, except that an unknown barcode empties the item
// boxes.
bool Tform_stock_change::BitBtn_SaveClick(const QString& sender)
{
    // A write-off whose save's outcome was not known is sent again as it
    // was: it was checked then.
    if (!m_writeOff.Kept()) {
        // Checked before the barcode lookup, so a text that does not pass is reported without any
        // item being read.
        if (!Check_Text_Columns(Shared_Connection(), Panel_Center)) return false;
        // A barcode typed and saved without leaving its box (End) is looked up
        // as leaving the box would.
        if (!Edit_TIAO_MAExit()) return false;
        if (const auto refusal = Write_Off_Entry_Refusal(Edit_ID1->text(), Edit_TIAO_MA->text(), Edit_SHU_LIANG->text())) {
            Show_Message(refusal->message);
            // The refusal names its box by object name, so the names given in the constructor must
            // match those the rules use.
            if (QWidget* w = findChild<QWidget*>(refusal->focus)) w->setFocus();
            return false;
        }
    }
    std::optional<Kept_Document<Write_Off, Write_Off_Saved>::Sent> sent;
    try {
        // The callback must write the w it is given and not read the boxes: after a save with
        // unknown outcome, w is the earlier write-off, while the boxes may show something else by
        // now.
        sent = m_writeOff.Send(writeOffDocument(), [](Connection& c, const Write_Off& w, Document_Send& send) {
            Write_Off_Saved saved;
            saved.result = Save_Write_Off(c, send, w, &saved.id);
            // Counted in the same call, so the caption below needs no further read from the
            // window.
            saved.rows = Table_Row_Count(c, QStringLiteral("YI_DONG_BIAO"));
            return saved;
        });
    } catch (const DbError& e) {
        // The boxes are left as they are, so the clerk can press save again.
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败，库存异动未保存：")));
        return false;
    }
    // No result came back, so nothing is reported as saved and the boxes keep their content.
    if (!sent) return false;
    const Write_Off_Result r = sent->result.result;
    const int id = sent->result.id;
    if (r == Write_Off_Result::No_Item) {
        Show_Message(QStringLiteral("商品不存在，请重新选择商品。"));
        return false;
    }
    // The stock is tested by the statement that lowers it, so this can come up even after the
    // entry checks passed. With 5 in stock, a sale of 3 at another till leaves 2, and a write-off
    // of 4 is refused here.
    if (r == Write_Off_Result::Over_Stock) {
        Show_Message(QStringLiteral("异动数量不能大于库存数量。"));
        Edit_SHU_LIANG->setFocus();
        return false;
    }
    // Told only after a stored write-off, since the refusals above leave the stock unchanged.
    // Without a main window there is nobody to tell.
    if (Main_Window_Link* m = Main_Window()) m->Stock_Changed();
    const bool copy = sender.contains(QStringLiteral("Copy"));
    // Boxes changed after the write-off that is saved now stay for the clerk.
    if (!sent->changed) clearInputs(copy);
    // The list is reopened even if the entry page stays in front. Its filters still apply, so a
    // write-off outside them is stored but not among the rows.
    openList(id);
    // The number is the count of rows in the whole table, not of those listed: with 128 stored
    // write-offs the caption ends in "- 128".
    Set_Module_Caption(this, QStringLiteral("添加异动 - ") + QString::number(sent->result.rows));
    // The boxes now hold a different write-off from the one just stored. The clerk is told so, and
    // the date, page and focus are left alone, as this entry is still to be saved.
    if (sent->changed) {
        Show_Message(Kept_Document_Sent_Text);
        return true;
    }
    DateEdit1->setDate(QDate::currentDate());
    // After a copy the item texts and quantity remain and just the barcode is wanted; a plain save
    // returns to the list; otherwise the emptied page is ready for the next barcode.
    if (copy) {
        Edit_TIAO_MA->setFocus();
    } else if (sender == QStringLiteral("BitBtn_Save")) {
        Show_Page(TabSheet_List);
        setupColumns();
    } else if (Edit_TIAO_MA->isVisible() && Edit_TIAO_MA->isEnabled()) {
        Edit_TIAO_MA->setFocus();
    }
    return true;
}

void Tform_stock_change::BitBtn_CancelClick()
{
    clearInputs(false);
    Show_Page(TabSheet_List);
    Set_Module_Caption(this, QStringLiteral("库存异动"));
}

// --- the list page ---------------------------------------------------------------------------

void Tform_stock_change::BitBtn_SearchClick() { openList(); }

// Rebuilds the list's statement from the filter boxes, replacing whatever the search dialog or a
// sort had put there. With a valid id the list stands on that row when it opens. The call returns
// while the search may still be running.
void Tform_stock_change::openList(const QVariant& id)
{
    // Both ends of the date range belong to it: from 1 May to 1 May lists that one day.
    QStringList cond{QStringLiteral("RI_QI>=?"), QStringLiteral("RI_QI<=?")};
    // Starts the values afresh. From here on every condition must append its value in the same
    // step, because the two lists are matched by position.
    m_params = {DateEdit_Min->date(), DateEdit_Max->date()};
    const QString w = ComboBox_CANG_KU1->currentText().trimmed();
    if (!ComboBox_CANG_KU1->isHidden() && !w.isEmpty() && w != All_Warehouses_Text) {
        cond << QStringLiteral("UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191)))");
        m_params << Lookup_Sql::Text(w);
    }
    const QString reason = ComboBox_YUAN_YIN1->currentText().trimmed();
    // A reason typed freely on the entry page is not among the choices here, but its rows still
    // appear under "所有".
    if (!reason.isEmpty() && reason != QStringLiteral("所有")) {
        cond << QStringLiteral("UPPER(YUAN_YIN)=UPPER(CAST(? AS VARCHAR(8191)))");
        m_params << Lookup_Sql::Text(reason);
    }
    m_where = QStringLiteral(" where ") + cond.join(QStringLiteral(" and "));
    ZQuery_YI_DONG_BIAO->Close();
    QString sql = QStringLiteral("select * from YI_DONG_BIAO") + m_where + QStringLiteral(" order by ID");
    // Named parameters for the list query, in the order of the conditions.
    for (int i = 0; i < m_params.size(); ++i) sql.replace(sql.indexOf(u'?'), 1, QStringLiteral(":P%1").arg(i));
    // With both a warehouse and a reason the conditions use :P0 and :P1 for the dates, :P2 for the
    // warehouse and :P3 for the reason; with a reason alone it is :P2. The values are bound after
    // the text is set, since the parameters belong to that text.
    ZQuery_YI_DONG_BIAO->SetSQL(sql);
    for (int i = 0; i < m_params.size(); ++i) ZQuery_YI_DONG_BIAO->ParamByName(QStringLiteral("P%1").arg(i))->SetValue(m_params.at(i));
    // Rows are fetched in portions, which is why sums() has to tell a fully read list from one
    // with more to come.
    ZQuery_YI_DONG_BIAO->SetPaged(true);
    // Off the window's thread, standing on the row when one is given.
    Open_Search_On_Row(ZQuery_YI_DONG_BIAO, StatusBar1, QStringLiteral("ID"), id);
}

// Runs after each opening of the list, whether it came from openList, a sort or the search dialog,
// so whatever depends on the current statement belongs here.
void Tform_stock_change::afterListOpen()
{
    setupColumns();
    // A sort reopens the list under the entry being clicked: its menus stay.
    if (!m_sorting)
        Build_Sort_Menus(ZQuery_YI_DONG_BIAO, PopupMenu_Sort, MenuItem_Sort,
                         [this](QAction* a) { SpeedButton_Menu_ItemClick(a); });
    sums();
}

// Shows the total quantity and amount of the list. A completely fetched list is added up in
// memory; for a longer one the database does the sum in the background and the boxes stay empty
// until it answers.
void Tform_stock_change::sums()
{
    // A new number marks totals still under way from an earlier opening as outdated; together with
    // the cancel it keeps them from showing beside the new list.
    ++m_totalsRun;
    m_totalsRead->cancel();
    // Reset here because the first path below starts no read; otherwise SpeedButton_PrintClick
    // would wait for totals that are not coming.
    m_totalsPending = false;
    const TZQuery& list = *ZQuery_YI_DONG_BIAO;
    if (!list.CanFetchMore()) {
        // Every record is read: the totals are theirs.
        Currency quantity, amount;
        // The column positions are looked up once, before the loop over the rows.
        const int q = list.FieldByName(QStringLiteral("SHU_LIANG"))->Index();
        const int a = list.FieldByName(QStringLiteral("JIN_E"))->Index();
        for (int r = 0; r < list.ViewRowCount(); ++r) {
            quantity += Currency::fromVariant(list.ViewValue(r, q));
            amount += Currency::fromVariant(list.ViewValue(r, a));
        }
        showSums(quantity, amount);
        return;
    }
    // Over the list's own statement (the search dialog may have replaced it),
    // so the totals cover exactly the rows listed; read meanwhile on a
    // connection of their own.
    QVariantList values;
    // Turns the named parameters back into question marks and collects their values in the order
    // they occur. The ordering is cut off because it has no effect on a sum.
    const QString inner = Sql_Positional(TZQuery::Without_Order_By(list.SQL()), [&list, &values](const QString& name) {
        values << list.ParamByName(name)->Value();
    });
    // The old totals belong to the former list, so they are removed before the new ones are known.
    Edit_ZONG_SHU_LIANG->clear();
    Edit_ZONG_JIN_E->clear();
    m_totalsPending = true;
    Start_Totals_Read<QPair<Currency, Currency>>(
        *m_totalsRead, m_totalsRun, m_totalsPending,
        [sql = QStringLiteral("select sum(L.SHU_LIANG), sum(L.JIN_E) from (") + inner + QStringLiteral(") L"),
         values](Connection& c) {
            // A sum without grouping gives a single row, so one next() is enough; over no rows
            // both of its values are null.
            QSqlQuery q = Sql_Exec(c, sql, values);
            QPair<Currency, Currency> totals;
            if (q.next()) totals = {Currency::fromVariant(q.value(0)), Currency::fromVariant(q.value(1))};
            return totals;
        },
        [this](const QPair<Currency, Currency>& totals) { showSums(totals.first, totals.second); });
}

void Tform_stock_change::showSums(const Currency& quantity, const Currency& amount)
{
    Edit_ZONG_SHU_LIANG->setText(Format_Money(Settings().Money_Format, quantity));
    Edit_ZONG_JIN_E->setText(Format_Money(Settings().Money_Format, amount));
}

void Tform_stock_change::setupColumns()
{
    // Also called on page changes, when the list may not be open yet and so has no fields to set
    // up; afterListOpen calls it again once it is.
    if (!ZQuery_YI_DONG_BIAO->Active()) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_YI_DONG_BIAO, {{QStringLiteral("ID"), QStringLiteral("序号"), 0, Qt::AlignCenter, {}},
                                             {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0, {}, {}},
                                             {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0, {}, {}},
                                             {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), 0, {}, {}},
                                             {QStringLiteral("GUI_GE"), QStringLiteral("规格"), 0, {}, {}},
                                             {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0, right, Settings().Money_Format},
                                             {QStringLiteral("DAN_JIA"), QStringLiteral("单价"), 0, right, Settings().Money_Format},
                                             {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0, right, Settings().Money_Format},
                                             {QStringLiteral("YUAN_YIN"), QStringLiteral("原因"), 0, {}, {}},
                                             {QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("操作员"), 0, {}, {}},
                                             {QStringLiteral("RI_QI"), QStringLiteral("日期"), 0, {}, {}}});
    // The remark is not among the columns set up above, so its caption is given here, and only if
    // the field exists.
    if (TField* f = ZQuery_YI_DONG_BIAO->FindField(QStringLiteral("BEI_ZHU"))) f->SetDisplayLabel(QStringLiteral("备注"));
    // Quantity, price, amount and the row number are never edited in the
    // grid: the stock follows the stored quantity.
    for (int i = 0; i < ZQuery_YI_DONG_BIAO->FieldCount(); ++i) {
        // Compared in upper case, so the lock does not depend on how the database driver spells
        // the field names.
        const QString n = ZQuery_YI_DONG_BIAO->Fields(i)->FieldName().toUpper();
        // Take a stock of 10 and a write-off of 3, which leaves 7. If the row's quantity could be
        // edited to 5, the stock would stay 7, and deleting the row would give back 5 and end at
        // 12 instead of 10.
        const bool locked = n == QLatin1String("ID") || n == QLatin1String("ID1") || n == QLatin1String("SHU_LIANG")
                         || n == QLatin1String("DAN_JIA") || n == QLatin1String("JIN_E");
        // Set for every field at each opening, because positions can differ between statements;
        // null gives an unlocked column the grid's normal delegate back.
        DBGrid_YI_DONG_BIAO->setItemDelegateForColumn(i, locked ? new Read_Only_Column(DBGrid_YI_DONG_BIAO) : nullptr);
    }
}

void Tform_stock_change::Reopen_List_Queries() { SpeedButton_AllClick(); }

void Tform_stock_change::SpeedButton_AllClick()
{
    // Remembers the current row so the reloaded list can stand on it again; 0 means there was
    // none. The filter boxes still apply, while conditions from the search dialog are dropped with
    // the old statement.
    const int id = ZQuery_YI_DONG_BIAO->Active() && !ZQuery_YI_DONG_BIAO->IsEmpty()
        ? ZQuery_YI_DONG_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    openList(id ? QVariant(id) : QVariant());
}

void Tform_stock_change::SpeedButton_DeleteClick()
{
    if (!ZQuery_YI_DONG_BIAO->Active() || ZQuery_YI_DONG_BIAO->IsEmpty()) return;
    // No is the default, so a hasty Enter deletes nothing.
    if (Ask(QStringLiteral("删除记录 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
            DialogIcon::Question) != DialogAnswer::Yes)
        return;
    try {
        // The ID is read while the lambda is made, in the window's thread, so the write does not
        // touch the list and keeps to the row that was confirmed.
        if (!Run_Write_Waiting([id = ZQuery_YI_DONG_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger()](Connection& c) {
                // The result is not needed: false means that the row was already gone, and the
                // reopened list shows that as well.
                Delete_Write_Off(c, id);
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("删除失败，库存未改变：")));
        return;
    }
    // Reopened without an ID, as the row it stood on no longer exists.
    openList();
}

void Tform_stock_change::SpeedButton_LocateClick()
{
    QString answer;
    if (!Input_Box(QStringLiteral("查找条码"), QStringLiteral("请输入要查找的商品条码："), answer, InputKind::Code)) return;
    if (answer.trimmed().isEmpty()) return;
    // A search already under way is not started anew; it is waited for on the next line. This
    // opens the list only if nothing has opened it so far.
    if (!ZQuery_YI_DONG_BIAO->Opening() && !ZQuery_YI_DONG_BIAO->Active()) openList();
    if (!Finish_Background_Search(ZQuery_YI_DONG_BIAO)) return;
    if (ZQuery_YI_DONG_BIAO->IsEmpty()) return;
    // Moves to the matching row, ignoring letter case. When there is none a message says so, and
    // the list itself is not narrowed.
    if (!ZQuery_YI_DONG_BIAO->Locate(QStringLiteral("TIAO_MA"), answer.trimmed(), loCaseInsensitive))
        Show_Message(QStringLiteral("未找到此条码。"));
}

void Tform_stock_change::SpeedButton_SearchClick()
{
    // The dialog works on an opened list, so one is started if needed and its search is brought to
    // an end first.
    if (!ZQuery_YI_DONG_BIAO->Opening() && !ZQuery_YI_DONG_BIAO->Active()) openList();
    if (!Finish_Background_Search(ZQuery_YI_DONG_BIAO)) return;
    Open_Search_Dialog(ZQuery_YI_DONG_BIAO, QStringLiteral("YI_DONG_BIAO"), 1);
}

void Tform_stock_change::SpeedButton_SortClick() { PopupMenu_Sort->popup(QCursor::pos() + QPoint(-30, 12)); }

void Tform_stock_change::SpeedButton_Menu_ItemClick(QObject* sender)
{
    // Sorting reopens the list and so reaches afterListOpen while the clicked entry is still in
    // use; the flag keeps its menu from being rebuilt under it.
    m_sorting = true;
    try {
        Sort_By_Menu_Entry(ZQuery_YI_DONG_BIAO, sender);
    } catch (...) {
        // Reset on failure too, otherwise later openings would no longer rebuild the sort menus.
        m_sorting = false;
        throw;
    }
    m_sorting = false;
}

void Tform_stock_change::MenuItem_Edit_ModeClick()
{
    // Toggles; an empty or closed list only leaves edit mode.
    const bool on = DBGrid_YI_DONG_BIAO->ReadOnly() && ZQuery_YI_DONG_BIAO->Active() && !ZQuery_YI_DONG_BIAO->IsEmpty();
    // Sets the tick to the state really reached, which differs from the click when the list is
    // empty or closed.
    MenuItem_Edit_Mode->setChecked(on);
    // Off in edit mode, so that a single cell can be chosen rather than the whole row.
    DBGrid_YI_DONG_BIAO->SetRowSelect(!on);
    DBGrid_YI_DONG_BIAO->SetReadOnly(!on);
}

bool Tform_stock_change::SpeedButton_PrintClick()
{
    // The records and their totals as the search running will have them.
    Finish_Background_Search(ZQuery_YI_DONG_BIAO);
    // The report copies its totals from the two boxes, which are empty while the background read
    // runs, so that read has to finish first.
    if (m_totalsPending) m_totalsRead->finish();
    ReportEngine report;
    const QString file = QStringLiteral("stock_change.lrf");
    if (!report.load(file, QStringLiteral("找不到报表文件stock_change.lrf。"))) return false;
    ReportDataSetSource rows(ZQuery_YI_DONG_BIAO);
    // The report keeps the address of a local object, so the preview has to be done with it before
    // this method returns. The name has to match the data set in the report file.
    report.setDataSource(QStringLiteral("frDBDataSet_YI_DONG_BIAO"), &rows);
    // The first text of each pair is the name of an object in the report file, so renaming it
    // there needs the same change here. The counts and totals are copied now and do not follow
    // later changes of the list.
    const QList<QPair<QString, QString>> texts = {
        {"Memo_TIAO_MA", "条码"}, {"Memo_PIN_MING", "品名"}, {"Memo_DAN_WEI", "单位"}, {"Memo_GUI_GE", "规格"},
        {"Memo_SHU_LIANG", "数量"}, {"Memo_YUAN_YIN", "原因"}, {"Memo_RI_QI", "日期"},
        {"Memo_Record_Count", "共有条数：" + QString::number(ZQuery_YI_DONG_BIAO->RecordCount())},
        {"Memo_ZONG_SHU_LIANG", "总数量：" + Edit_ZONG_SHU_LIANG->text()},
        {"Memo_ZONG_JIN_E", "总金额：" + Edit_ZONG_JIN_E->text()}, {"Memo_Title", "库存异动表"},
        {"MemoDateTime", "时间: [Date] [Time]"}, {"MemoPage", "第 [Page#] 页"}};
    for (const auto& t : texts) report.setText(t.first, t.second);
    report.setNumberFormat(QStringLiteral("Memo_SHU_LIANG_VALUE"), Settings().Money_Format);
    report.preview(this);
    return true;
}

// --- keys ---------------------------------------------------------------------------------

bool Tform_stock_change::FormKeyDown(QKeyEvent* e)
{
    // The same key means different things on the two pages: End, Home and Insert act on the entry
    // page alone, Esc on both.
    const bool entry = PageControl1->currentWidget() == TabSheet_Add;
    // Home moves the caret in a box that holds text (the copy stays on its button); End saves from any box.
    if (Text_Box_Keeps_Key(e)) return false;
    // click() does nothing on a disabled button, but the key would still count as used; testing
    // first lets it pass on instead.
    auto clickable = [](QPushButton* b) { return b->isVisible() && b->isEnabled(); };
    QPushButton* b = nullptr;
    switch (e->key()) {
    case Qt::Key_End: if (entry) b = BitBtn_Save; break;
    case Qt::Key_Home: if (entry) b = BitBtn_Copy_One; break;
    case Qt::Key_Insert: if (entry) b = BitBtn_Save_New; break;
    case Qt::Key_Escape:
        // On the list a search running is stopped first; the next Esc closes.
        if (!entry && e->modifiers() == Qt::NoModifier && Stop_Background_Search(ZQuery_YI_DONG_BIAO, StatusBar1))
            return true;
        // Esc leaves the entry page for the list, and a further Esc there closes the window.
        b = entry ? BitBtn_Cancel : BitBtn_Close;
        break;
    default: break;
    }
    if (b && clickable(b)) {
        // Goes through the button, so the key runs the same connected handler, and for saving
        // passes on the same object name, as a mouse click.
        b->click();
        return true;
    }
    return false;
}

// Only the list's column layout is kept on closing; the entry boxes are not saved.
void Tform_stock_change::FormClose() { Save_Grid_Layout(DBGrid_YI_DONG_BIAO); }
