// The item window: construction, the list page and its commands.
#include "catalogue/unit_items.h"
#include "core/background_session.h"

#include "catalogue/catalogue_links.h"

#include "window_base/main_window_link.h"

#include "core/user_texts.h"
#include "core/document.h"
#include "core/csv.h"
#include "core/background_read.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/pinyin.h"
#include "core/program_paths.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "widgets/unit_search.h"
#include "widgets/widget_factory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <limits>
#include <memory>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>

// The constructor points this at the new window and the destructor clears it if it still points
// there. The callbacks registered in the constructor look the window up through it, so they must
// test it for null before use.
TForm_Items* form_items = nullptr;

CORVANE_MODULE_WINDOW(TForm_Items, form_items, Items_Entries)

namespace {

// Relative to the program's folder: showEvent puts it through Program_Path before opening it.
const QString Sort_Ini = QStringLiteral("Privates/sort.ini");

// The list grid's cells: row numbers in the ID column, and the whole row in
// red for an item out of stock while the red option is on.
class ItemCellDelegate : public QStyledItemDelegate {
public:
    // The window is kept as a plain pointer and read on each paint. The delegate is created as a
    // child of the window's own grid and does not own the window.
    ItemCellDelegate(TForm_Items* window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}
    // A null editor keeps the ID column from being typed in even while the grid allows editing:
    // its cells show a row position, but an edit would go to the field behind them.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (isIdColumn(index)) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
protected:
    // The base class fills the option first, and the changes come after it because it would
    // otherwise write its own text over them. Row numbers start at 1: model row 0 is shown as 1,
    // whatever ID the record has.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (isIdColumn(index)) option->text = QString::number(index.row() + 1);
        if (m_window->Row_Drawn_Red(index.row())) {
            option->palette.setColor(QPalette::Text, Qt::red);
            // Selected text is drawn with its own palette colour, so both are set; with Text alone
            // a red row would lose its red when selected.
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }
private:
    // The grid column is used directly as the field index of the list's query. With no query or no
    // such field the column counts as an ordinary one.
    bool isIdColumn(const QModelIndex& index) const
    {
        const TDataSet* ds = m_window->ZQuery_SHANG_PIN_BIAO;
        const TField* f = ds ? ds->Fields(index.column()) : nullptr;
        return f && Is_Row_Number_Field(f->FieldName());
    }
    TForm_Items* m_window;
};

// A field that the list's statement does not return gives an empty text instead of a null pointer
// access, so callers can name optional columns such as CANG_KU freely.
QString fieldText(TDataSet* ds, const char* field)
{
    const TField* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

// The same look-up for numbers: a field that the statement lacks counts as zero.
Currency fieldMoney(TDataSet* ds, const char* field)
{
    const TField* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsCurrency() : Currency();
}

} // namespace

// The order matters. The aliases of the base window's grid, query and source come first, because
// the delegate and the callbacks use them; then the widgets are built, then the boxes and the
// expiry option are filled, and the list is opened after that, since its statement reads the
// warehouse box and its columns depend on the option.
TForm_Items::TForm_Items() : TListWindow(QStringLiteral("Form_Items"), QStringLiteral("SHANG_PIN_BIAO"))
{
    form_items = this;
    setWindowTitle(QStringLiteral("商品列表"));
    resize(980, 600);
    DBGrid_SHANG_PIN_BIAO = List_Grid;
    ZQuery_SHANG_PIN_BIAO = List_Query;
    Datasource_SHANG_PIN_BIAO = List_Source;
    List_Grid->setItemDelegate(new ItemCellDelegate(this, List_Grid));

    buildToolbar();
    buildPopupMenu();
    buildLabelMenus();
    buildEditor();

    // The search dialog narrows this list and reads its warehouse box.
    Register_List_Target(QStringLiteral("Form_Items"), []() -> ListTarget {
        // The target is put together at the time of the call, from the global and not from a
        // captured window, so a call made after the window has closed gets an empty target instead
        // of a dangling pointer.
        if (!form_items) return {};
        ListTarget t;
        t.query = form_items->ZQuery_SHANG_PIN_BIAO;
        t.warehouseCombo = form_items->ComboBox_CANG_KU1;
        t.showAllButton = form_items->SpeedButton_All;
        t.openSearch = [w = form_items] { w->Open_List_Search(); };
        t.countsItself = true;
        return t;
    });
    Register_Picked_Items_Target(QStringLiteral("form_item"), [](const QList<Picked_Item_Row>& rows) {
        // Of several picked rows the last one is taken: three rows hand over the third. The answer
        // is true even when no window is open or nothing was picked.
        if (form_items && !rows.isEmpty()) form_items->Take_Picked_Item(rows.constLast());
        return true;
    });

    List_Query->AfterDelete = [this](TDataSet&) { Update_Status_Line(); };
    List_Grid->OnDblClick = [this](TDBGrid&) {
        // In edit mode a double click is left to the grid, where the cell itself is edited;
        // outside it, the double click opens the editor as the edit button does. While the menu
        // entry is hidden the double click does nothing here.
        if (MenuItem_Edit_Mode->isVisible() && !MenuItem_Edit_Mode->isChecked()) SpeedButton_EditClick();
    };

    // Must come before the list is opened: setItemListStatement takes the warehouse condition from
    // ComboBox_CANG_KU1.
    refillWarehouseCombos();
    if (Main_Window_Link* m = Main_Window()) {
        QAction* option = m->Link_MenuItem_YOU_XIAO_QI();
        // Set before the list is opened because Grid_Columns reads it to decide on the 失效日期
        // column. A main window without the menu entry counts as the option being off.
        m_expiryOption = option && option->isChecked();
    }
    // A shop keeps up to a million items: the list reads its rows as the
    // grid shows them, filtered, sorted and counted in SQL.
    Set_List_Paged(true);
    // The first page is read off the window's thread (the statement's
    // preparation and its columns' look-up take long on a big table): the
    // window shows at once, the rows follow, and Esc stops the read.
    Open_Item_List_In_Background();
    setZeroTexts();
    Reset_Size_Grid();
    {
        // The size grid shows whenever the window opens; its box keeps
        // storing the user's choice.
        CheckBox_DBGrid1_Visible->setChecked(true);
        CheckBox_DBGrid1_Visible->setVisible(true);
        DBGrid1->setVisible(true);
    }
    Label_YOU_XIAO_QI->setVisible(true);
    DateEdit_YOU_XIAO_QI->setVisible(true);
    MenuItem_Item_Date->setVisible(true);
    // This has the last word on the three expiry widgets shown just above: with the option off
    // they are hidden again. It also sets up the grid, so it needs the grid and those widgets to
    // exist already.
    Main_Option_Changed(QStringLiteral("MenuItem_YOU_XIAO_QI"), m_expiryOption);
    Switch_To_Page(TabSheet_List);
}

TForm_Items::~TForm_Items()
{
    // The handler captures this window and updates its status line, so it is taken off the query
    // before the window's own members go.
    List_Query->AfterDelete = nullptr;
    // The comparison protects a newer window: if another instance has set the global meanwhile,
    // closing this one must not clear it.
    if (form_items == this) form_items = nullptr;
    // If there is no such file, remove returns false, and that is ignored.
    QFile::remove(Program_Path(QStringLiteral("shangpin.csv")));
}

void TForm_Items::Show_List()
{
    Hide_All_Pages();
    RadioButton_Tian_Jia->setChecked(true);
    Show_Page(TabSheet_List);
}

void TForm_Items::Show_Add()
{
    Hide_All_Pages();
    RadioButton_Tian_Jia->setChecked(true);
    Show_Page(TabSheet_Add);
    // The page's own preparation runs only after checking that the add page really is the current
    // one, so it is skipped if the page change did not take place.
    if (On_Page(TabSheet_Add)) TabSheet_AddShow();
}

QWidget* TForm_Items::Focus_Target() const
{
    // A hidden or disabled box cannot take the keyboard focus, so in that case, and on the other
    // pages, the base window chooses the target.
    if (On_Page(TabSheet_Add) && Edit_Tiao_Ma->isVisible() && Edit_Tiao_Ma->isEnabled()) return Edit_Tiao_Ma;
    return TListWindow::Focus_Target();
}

Connection& TForm_Items::connection() const { return List_Query->GetConnection(); }

void TForm_Items::buildToolbar()
{
    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"),
                                  QStringLiteral("点击此按钮，添加新商品资料。快捷键：Alt+A。"), [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"),
                                   QStringLiteral("点击此按钮，编辑当前选择的商品。快捷键：Alt+E。"), [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"),
                                     QStringLiteral("点击此按钮，删除当前选择的商品。快捷键：Alt+D。"),
                                     [this] { SpeedButton_DeleteClick(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"),
                                     QStringLiteral("点击此按钮，导出当前商品资料列表。快捷键：Alt+T。"),
                                     [this] { SpeedButton_ExportClick(); });
    SpeedButton_Import = Tool_Button("SpeedButton_Import", QStringLiteral("批量导入(&I)"),
                                     QStringLiteral("点击此按钮，批量导入商品资料。快捷键：Alt+I。"),
                                     [this] { SpeedButton_ImportClick(); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"),
                                    QStringLiteral("点击此按钮，打印当前商品资料列表。快捷键：Alt+R。"),
                                    [this] { SpeedButton_PrintClick(); });
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"),
                                   QStringLiteral("点击此按钮，显示商品资料列表。快捷键：Alt+L。"), [this] { SpeedButton_ListClick(); });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"),
                                     QStringLiteral("点击此按钮，在所有商品资料中搜索查询商品。快捷键：Alt+S。"),
                                     [this] { SpeedButton_SearchClick(); });
    SpeedButton_Low_Inventorys = Tool_Button("SpeedButton_Low_Inventorys", QStringLiteral("低库存(&W)"),
                                             QStringLiteral("点击此按钮，统计查询库存低于指定数字的商品。快捷键：Alt+W。"),
                                             [this] { SpeedButton_Low_InventorysClick(); });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"),
                                  QStringLiteral("点击此按钮，显示全部商品资料。快捷键：Alt+X。"), [this] { SpeedButton_AllClick(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"),
                                   QStringLiteral("点击此按钮，对当前商品资料列表进行排序。快捷键：Alt+O。"), {});
    // The button was given an empty click command; its menu opens on release instead. The point
    // (0, height) is the button's lower left corner, mapped to screen coordinates as popup
    // expects.
    connect(SpeedButton_Sort, &QPushButton::released, this, [this] {
        PopupMenu_Sort->popup(SpeedButton_Sort->mapToGlobal(QPoint(0, SpeedButton_Sort->height())));
    });
    SpeedButton_Print_Barcode = Tool_Button("SpeedButton_Print_Barcode", QStringLiteral("条码打印(&B)"),
                                            QStringLiteral("点击此按钮，打印当前选择商品条码。快捷键：Alt+B。"),
                                            [this] { SpeedButton_Print_BarcodeClick(); });
    SpeedButton_Locate = Tool_Button("SpeedButton_Locate", QStringLiteral("查找(&F)"), QString(),
                                     [this] { SpeedButton_LocateClick(); });
    SpeedButton_Stock_Taking = Tool_Button("SpeedButton_Stock_Taking", QStringLiteral("库存盘点(&P)"),
                                           QStringLiteral("点击此按钮，盘点商品库存。快捷键：Alt+P。"),
                                           [this] { SpeedButton_Stock_TakingClick(); });

    Label_CANG_KU1 = Make<QLabel>(nullptr, "Label_CANG_KU1", QStringLiteral("仓库："));
    ComboBox_CANG_KU1 = Make<QComboBox>(nullptr, "ComboBox_CANG_KU1");
    ComboBox_CANG_KU1->setMinimumWidth(120);
    Add_Tool_Widget(Label_CANG_KU1);
    Add_Tool_Widget(ComboBox_CANG_KU1);
    // The activated signal comes from a choice by the user and not from setCurrentIndex or a
    // refill in code, so filling the box does not reopen the list. The category and supplier boxes
    // below rely on the same.
    connect(ComboBox_CANG_KU1, &QComboBox::activated, this, [this](int) { ComboBox_CANG_KU1Select(); });

    Label26 = Make<QLabel>(nullptr, "Label26", QStringLiteral("商品类别："));
    ComboBox_Categorys_List = Make<QComboBox>(nullptr, "ComboBox_Categorys_List");
    Label28 = Make<QLabel>(nullptr, "Label28", QStringLiteral("供应商："));
    ComboBox_Suppliers_List = Make<QComboBox>(nullptr, "ComboBox_Suppliers_List");
    for (QWidget* w : QList<QWidget*>{Label26, ComboBox_Categorys_List, Label28, ComboBox_Suppliers_List}) {
        Add_Tool_Widget(w);
        // Label and box pairs are placed in the toolbar but start hidden; hiding them here keeps
        // their position in the layout for when they are shown.
        w->hide();
    }
    connect(ComboBox_Categorys_List, &QComboBox::activated, this, [this](int) { ComboBox_Categorys_ListSelect(); });
    connect(ComboBox_Suppliers_List, &QComboBox::activated, this, [this](int) { ComboBox_Suppliers_ListSelect(); });

    // Bottom of the list page: the two check boxes before the close button.
    CheckBox_Hide_Zero = Make<QCheckBox>(Panel1, "CheckBox_Hide_Zero", QStringLiteral("隐藏库存等于0的商品"));
    CheckBox_Low_Red_Color = Make<QCheckBox>(Panel1, "CheckBox_Low_Red_Color", QStringLiteral("红色显示库存低于0的商品"));
    if (auto* box = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        // Both boxes are inserted at position 0, so the one inserted second ends up first:
        // 隐藏库存等于0的商品, then 红色显示库存低于0的商品, then whatever the panel already held.
        box->insertWidget(0, CheckBox_Low_Red_Color);
        box->insertWidget(0, CheckBox_Hide_Zero);
    }
    connect(CheckBox_Hide_Zero, &QCheckBox::clicked, this, [this] { CheckBox_Hide_ZeroClick(); });
    // The red colour is decided while painting, in Row_Drawn_Red, so a repaint is enough; hiding
    // items with zero stock changes the statement and has to read the list again.
    connect(CheckBox_Low_Red_Color, &QCheckBox::clicked, this, [this] { List_Grid->viewport()->update(); });
}

void TForm_Items::buildPopupMenu()
{
    QMenu* m = PopupMenu_DBGrid;
    Popup_Head_Entries({[this] { SpeedButton_AddClick(); }, [this] { SpeedButton_EditClick(); },
                        [this] { SpeedButton_DeleteClick(); }, [this] { SpeedButton_LocateClick(); },
                        [this] { SpeedButton_SearchClick(); }, &MenuItem_Add, &MenuItem_Edit, &MenuItem_Delete,
                        &MenuItem_Locate, &MenuItem_Search, &MenuItem_Go_To, &MenuItem_Go_First, &MenuItem_Go_Last,
                        "MenuItem_Go_First", "MenuItem_Go_Last"});
    MenuItem_Stock_Change = Popup_Entry(m, "MenuItem_Stock_Change", QStringLiteral("库存异动"),
                                        [this] { MenuItem_Stock_ChangeClick(); });
    MenuItem_Show_double = Popup_Entry(m, "MenuItem_Show_double", QStringLiteral("显示重复"),
                                       [this] { MenuItem_Show_doubleClick(); });
    MenuItem_Zero = Popup_Entry(m, "MenuItem_Zero", QStringLiteral("商品拆零"), [this] { MenuItem_ZeroClick(); }, false);
    MenuItem_Item_Date = Popup_Entry(m, "MenuItem_Item_Date", QStringLiteral("失效日期"), [this] { MenuItem_Item_DateClick(); });
    Popup_Separator(m);
    MenuItem_Item_Records = Popup_Entry(m, "MenuItem_Item_Records", QStringLiteral("销售记录"),
                                        [this] { MenuItem_Item_RecordsClick(); });
    MenuItem_Supplier_Records = Popup_Entry(m, "MenuItem_Supplier_Records", QStringLiteral("进货记录"),
                                            [this] { MenuItem_Supplier_RecordsClick(); });
    Popup_Separator(m);
    MenuItem_Copy_Barcode = Popup_Entry(m, "MenuItem_Copy_Barcode", QStringLiteral("复制条码"),
                                        [this] { MenuItem_Copy_BarcodeClick(); });
    MenuItem_Edit_Mode = Popup_Entry(m, "MenuItem_Edit_Mode", QStringLiteral("编辑模式"), [this] { MenuItem_Edit_ModeClick(); });
    MenuItem_Edit_Mode->setCheckable(true);
    Popup_Separator(m);
    MenuItem_Categorys_filter = Popup_Entry(m, "MenuItem_Categorys_filter", QStringLiteral("分类浏览"),
                                            [this] { MenuItem_Categorys_filterClick(); });
    MenuItem_Category_Rule = Popup_Entry(m, "MenuItem_Category_Rule", QStringLiteral("类别规则"),
                                         [this] { MenuItem_Category_RuleClick(); });
    Popup_Separator(m);
    MenuItem_Show_All = Popup_Entry(m, "MenuItem_Show_All", QStringLiteral("显示全部"), [this] { SpeedButton_AllClick(); });
    buildBatchMenu();
}

// --- the list ----------------------------------------------------------------------------

QString TForm_Items::warehouseFilterText() const
{
    // isVisibleTo asks whether the box would show once the window does. isVisible would be false
    // while the constructor opens the first list, and the warehouse condition would then be
    // dropped.
    if (!ComboBox_CANG_KU1 || !ComboBox_CANG_KU1->isVisibleTo(this)) return QString();
    const QString text = ComboBox_CANG_KU1->currentText().trimmed();
    // An empty text stands for no warehouse condition, so the entry for all warehouses and a box
    // with nothing selected give the same list.
    return text == All_Warehouses_Text ? QString() : text;
}

void TForm_Items::setItemListStatement()
{
    // The warehouse is taken from the box each time a statement is built, so code that replaces
    // m_filter as a whole need not carry it over.
    m_filter.warehouse = warehouseFilterText();
    QVariantList params;
    const QString sql = Item_List_Sql(m_filter, m_order, params);
    // The statement takes its values by position.
    QString named = sql;
    // Each pass replaces the first question mark still left, so the marks are numbered from left
    // to right in the order of the values: "A=? and B=?" becomes "A=:P0 and B=:P1". It relies on
    // Item_List_Sql giving exactly one value per mark and having no question mark inside a quoted
    // text.
    for (int i = 0; i < params.size(); ++i) named.replace(named.indexOf(QLatin1Char('?')), 1, QStringLiteral(":P%1").arg(i));
    // Kept so that Refresh_Stock can tell this window's own list from another statement placed in
    // the same query, such as a search's.
    m_builtSql = named;
    List_Query->Close();
    // Any filter or sort left on the dataset is cleared, since both are now part of the statement;
    // a leftover would hide or reorder the rows of the new list.
    List_Query->SetFiltered(false);
    List_Query->SetSortedFields(QString());
    List_Query->SetSQL(named);
    for (int i = 0; i < params.size(); ++i) List_Query->ParamByName(QStringLiteral("P%1").arg(i))->SetValue(params[i]);
}

bool TForm_Items::Open_Item_List()
{
    // The waiting way to open the list, for callers that go on to look at its rows, such as
    // restoring the current item or testing for an empty result. The background variant below
    // returns before the rows are there.
    setItemListStatement();
    return Open_List_Waiting();
}

void TForm_Items::Open_Item_List_In_Background()
{
    setItemListStatement();
    Open_List_Search();
}

void TForm_Items::Reopen_List_Queries()
{
    // The current item's ID is noted before the query is closed, since the row is gone afterwards.
    // On an empty list the value stays invalid and is passed on like that.
    QVariant id;
    if (List_Has_Rows()) id = List_Query->FieldValue(QStringLiteral("ID"));
    Open_Item_List();
    Go_To_Listed_Id(id);
}

// Three cases: the window's own list still being read is started afresh; a closed list, or one
// with a row being edited, is left alone; otherwise the list is reopened on the same item. The
// first test compares the statements, so a running search with another statement is not replaced
// by the full list.
void TForm_Items::Refresh_Stock()
{
    // The window's own list still on its way may have read its first rows
    // before the stock changed: it is read again.
    if (List_Searching() && List_Query->SQL() == m_builtSql) {
        Open_Item_List_In_Background();
        return;
    }
    // A row being edited in the list keeps what is typed; the next reopen
    // after its save shows the stock.
    if (!List_Query->Active() || List_Query->State() != dsBrowse) return;
    Reopen_List_Queries();
    // The window is behind the one that wrote the stock: its status line
    // describes the row it keeps, with the new figures, now, not once the
    // list is painted again.
    Update_Status_Line();
}

QList<GridColumnSetup> TForm_Items::Grid_Columns() const
{
    // The column set is built anew at each call, with the current number formats. Seventeen
    // columns are fixed; the warehouse and expiry columns depend on the shop's settings, and the
    // creation time is appended after them so that it stays last.
    const Qt::Alignment center = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString money = Current_Money_Format();
    const QString quantity = Current_Quantity_Format();
    QList<GridColumnSetup> columns = {
        {QStringLiteral("ID"), QStringLiteral("序号"), 0.05, center, {}},
        {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.08, {}, {}},
        {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.15, {}, {}},
        {QStringLiteral("HUO_HAO"), QStringLiteral("货号"), 0.06, {}, {}},
        {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), 0.06, {}, {}},
        {QStringLiteral("GUI_GE"), QStringLiteral("规格"), 0.08, {}, {}},
        {QStringLiteral("LEI_BIE"), QStringLiteral("类别"), 0.08, {}, {}},
        {QStringLiteral("GONG_YING_SHANG"), QStringLiteral("供应商"), 0.06, {}, {}},
        {QStringLiteral("JIN_JIA"), QStringLiteral("进价"), 0.06, right, money},
        {QStringLiteral("LING_SHOU_JIA"), QStringLiteral("零售价"), 0.06, right, money},
        {QStringLiteral("PI_FA_JIA"), QStringLiteral("批发价"), 0.06, right, money},
        {QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("会员价"), 0.06, right, money},
        {QStringLiteral("XIAO_SHOU_SHU_LIANG"), QStringLiteral("已售数量"), 0.06, right, quantity},
        {QStringLiteral("KU_CUN_SHU_LIANG"), QStringLiteral("库存数量"), 0.06, right, quantity},
        {QStringLiteral("KU_CUN_XIA_XIAN"), QStringLiteral("库存下限"), 0.06, right, quantity},
        {QStringLiteral("TI_CHENG"), QStringLiteral("销售提成"), 0.06, right, money},
        {QStringLiteral("JI_FEN"), QStringLiteral("积分比"), 0.06, right, money},
    };
    // The flag is a dynamic property of the box. If it was never set, the property is an invalid
    // value that reads as false, and the column is left out.
    if (ComboBox_CANG_KU && ComboBox_CANG_KU->property("hasWarehouses").toBool())
        columns << GridColumnSetup{QStringLiteral("CANG_KU"), QStringLiteral("仓库"), 0.06, {}, {}};
    if (m_expiryOption)
        columns << GridColumnSetup{QStringLiteral("SHI_XIAO_RI_QI"), QStringLiteral("失效日期"), 0.10, {}, {}};
    columns << GridColumnSetup{QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.15, {}, {}};
    return columns;
}

void TForm_Items::List_After_Open()
{
    // Sorting asks the database again, in the order chosen.
    Build_Sort_Menus(List_Query, PopupMenu_Sort, MenuItem_Sort, [this](QAction* entry) {
        // The field is carried in the entry's object name after the first double underscore. A
        // name such as MenuItem_Sort__PIN_MING has it at position 13, so the text from 15 on is
        // PIN_MING; single underscores within field names do no harm. Entries without the mark are
        // ignored.
        const QString name = entry->objectName();
        const int at = name.indexOf(QStringLiteral("__"));
        if (at < 0) return;
        const QString field = name.mid(at + 2);
        if (!field.isEmpty()) Sort_By_Field(field);
    });
    // Formats belong to the fields of the opened statement, so they are set after each opening.
    // Names that the statement does not return are skipped.
    for (const char* f : {"JIN_JIA", "LING_SHOU_JIA", "HUI_YUAN_JIA", "YUAN_GONG_JIA", "PI_FA_JIA", "LI_RUN_LV", "TI_CHENG", "JI_FEN"})
        if (TField* field = List_Query->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Money_Format());
    for (const char* f : {"KU_CUN_SHU_LIANG", "XIAO_SHOU_SHU_LIANG", "KU_CUN_XIA_XIAN"})
        if (TField* field = List_Query->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Quantity_Format());
    // The count runs beside the first rows' paint.
    Status_Row_Count();
}

void TForm_Items::Status_Panels(QString& first, QString& second)
{
    TDataSet* q = List_Query;
    // A list that counts its rows in its own statement, or counted off the
    // window's thread: until then the status line says the count runs.
    const qint64 count = Status_Row_Count();
    // Zero is a real count and is shown as such; a negative number means there is no count. Then
    // either the counting text fills both panels and nothing more is done, or the first panel
    // keeps the text it has and the row's figures are still written to the second.
    if (count < 0) {
        if (Status_Counting_Panels(first, second)) return;
        // Stopped or failed: the count is not known.
        first = StatusBar1->PanelText(0);
    } else {
        first = QStringLiteral("共计：") + QString::number(count) + QStringLiteral(" 项  ");
    }
    auto money = [q](const char* f) { return Format_Money(fieldMoney(q, f)); };
    auto quantity = [q](const char* f) { return Format_Quantity(fieldMoney(q, f)); };
    // These figures come from the query's current row and not from the grid, so the caller has to
    // bring the query to the right row first.
    second = Status_Pairs({{QStringLiteral("条码："), fieldText(q, "TIAO_MA")},
                           {QStringLiteral("品名："), fieldText(q, "PIN_MING")},
                           {QStringLiteral("进价："), money("JIN_JIA")},
                           {QStringLiteral("利润率："), money("LI_RUN_LV")},
                           {QStringLiteral("零售价："), money("LING_SHOU_JIA")},
                           {QStringLiteral("库存数量："), quantity("KU_CUN_SHU_LIANG")},
                           {QStringLiteral("库存下限："), quantity("KU_CUN_XIA_XIAN")},
                           {QStringLiteral("提成金额："), money("TI_CHENG")},
                           {QStringLiteral("消费积分："), money("JI_FEN")},
                           {QStringLiteral("销售数量："), quantity("XIAO_SHOU_SHU_LIANG")}})
             + QStringLiteral("    ");
}

bool TForm_Items::Row_Drawn_Red(int row) const
{
    // The delegate asks this for each cell it prepares, so the cheap tests come first and end the
    // work at once while the red option is off.
    if (!CheckBox_Low_Red_Color || !CheckBox_Low_Red_Color->isChecked() || !List_Has_Rows()) return false;
    const TField* f = List_Query->FindField(QStringLiteral("KU_CUN_SHU_LIANG"));
    // The grid may ask about a row that the view does not have at the moment, for instance during
    // a reopening; such a row is drawn normally.
    if (!f || row < 0 || row >= List_Query->ViewRowCount()) return false;
    const Currency stock = Currency::fromVariant(List_Query->ViewValue(row, f->Index()));
    // Red covers zero as well as negative stock: -2 and 0 are red, 0.5 is not.
    return !(stock > Currency());
}

// The sort is kept in m_order, apart from m_filter, so it stays in force when the user later
// changes to another filter. The current item is found again by its ID after the reopening.
void TForm_Items::Sort_By_Field(const QString& field, bool descending)
{
    if (!List_Query->Active() || !List_Query->FindField(field)) return;
    QVariant id;
    if (List_Has_Rows()) id = List_Query->FieldValue(QStringLiteral("ID"));
    // The name is taken from the dataset's own field and not from the argument, so only a column
    // of the opened list can reach the order part of the statement.
    m_order.field = List_Query->FindField(field)->FieldName();
    m_order.descending = descending;
    Open_Item_List();
    Go_To_Listed_Id(id);
}

void TForm_Items::SpeedButton_AllClick()
{
    QVariant id;
    if (List_Has_Rows()) id = List_Query->FieldValue(QStringLiteral("ID"));
    // A fresh filter drops category, supplier, low stock, duplicates, expiry and hidden zero stock
    // together. The chosen order remains, and the warehouse is put back from its box when the
    // statement is built.
    m_filter = Item_List_Filter();
    // setChecked does not emit clicked, so the box's handler does not run and the list is opened
    // once, below.
    CheckBox_Hide_Zero->setChecked(false);
    Open_Item_List();
    Go_To_Listed_Id(id);
}

void TForm_Items::SpeedButton_Low_InventorysClick()
{
    Item_List_Filter f;
    f.lowStock = true;
    // The low stock list starts from a fresh filter, so a category or supplier chosen before does
    // not narrow it.
    m_filter = f;
    // The question is asked only when the list was opened and is really empty; an opening that did
    // not succeed says nothing about the stock.
    if (!Open_Item_List() || !List_Query->IsEmpty()) return;
    if (Ask(QStringLiteral("未找到任何库存小于等于 库存下限 的商品记录，要返回所有商品列表吗？"), QStringLiteral("提示"),
            DialogButtons::YesNo, DialogDefault::Yes, DialogIcon::Question) == DialogAnswer::Yes)
        SpeedButton_AllClick();
}

void TForm_Items::MenuItem_Show_doubleClick()
{
    Item_List_Filter f;
    f.duplicates = true;
    m_filter = f;
    Open_Item_List();
}

void TForm_Items::CheckBox_Hide_ZeroClick()
{
    // Unlike the category, supplier, low stock and duplicate commands, this changes one condition
    // and keeps the others, so it combines with the list being shown.
    m_filter.hideZeroStock = CheckBox_Hide_Zero->isChecked();
    Open_Item_List();
}

void TForm_Items::MenuItem_Item_DateClick()
{
    QString answer;
    if (!Input_Box(QStringLiteral("失效商品"), QStringLiteral("请输入商品多少天后失效(例如:30)："), answer)) return;
    if (answer.trimmed().isEmpty()) return;
    // The days are counted from the database server's date, so a till with a wrong clock gets the
    // same list as the others. The condition is added to the current filter. A cancelled or blank
    // input has returned before this and leaves the list as it was.
    m_filter.expiresBy = Expiry_Limit(answer, Server_Now(connection()).date());
    Open_Item_List();
}

void TForm_Items::ComboBox_CANG_KU1Select()
{
    if (ComboBox_CANG_KU1->currentText() == Add_Entry_Text) {
        // The entry for adding a warehouse is a command and no warehouse name. The selection is
        // cleared so that warehouseFilterText cannot take its caption as a condition; the box is
        // then refilled to show what was added.
        ComboBox_CANG_KU1->setCurrentIndex(-1);
        if (Main_Window_Link* m = Main_Window()) m->Open_Warehouse_Form();
        refillWarehouseCombos();
        return;
    }
    Open_Item_List();
}

void TForm_Items::ComboBox_Categorys_ListSelect()
{
    // Choosing a category starts from a fresh filter, so it replaces a chosen supplier or a low
    // stock list and does not combine with it.
    m_filter = Item_List_Filter();
    // Index 0 is the entry that stands for no choice, and -1 means nothing is selected; both leave
    // the category condition empty.
    if (ComboBox_Categorys_List->currentIndex() > 0) m_filter.category = ComboBox_Categorys_List->currentText();
    Open_Item_List();
}

void TForm_Items::ComboBox_Suppliers_ListSelect()
{
    m_filter = Item_List_Filter();
    // The same rule as for the categories: index 0 or -1 gives no supplier condition.
    if (ComboBox_Suppliers_List->currentIndex() > 0) m_filter.supplier = ComboBox_Suppliers_List->currentText();
    Open_Item_List();
}

void TForm_Items::SpeedButton_LocateClick()
{
    QString answer;
    if (!Input_Box(QStringLiteral("查找商品"), QStringLiteral("请输入要查找的商品条码："), answer, InputKind::Code)) return;
    const QString wanted = answer.trimmed();
    if (wanted.isEmpty()) return;
    // If the list is closed, it is opened first; if that fails, the command ends without claiming
    // that the barcode does not exist.
    if (!List_Query->Active() && !Open_Item_List()) return;
    if (List_Query->IsEmpty()) return;
    // The search covers the list as it is filtered now, so an item hidden by the filter is
    // reported as not found. Letter case is ignored, but the whole barcode has to match, as no
    // partial key is asked for.
    if (!List_Query->Locate(QStringLiteral("TIAO_MA"), wanted, loCaseInsensitive)) Show_Message(QStringLiteral("未找到此条码。"));
}

void TForm_Items::SpeedButton_PrintClick()
{
    const QString money = Current_Money_Format();
    const QString quantity = Current_Quantity_Format();
    if (!QFile::exists(Program_Path(QStringLiteral("reports/product.lrf")))) {
        Show_Message(QStringLiteral("找不到报表文件product.lrf。"));
        return;
    }
    // The template has to be loaded before anything is set, since the texts, formats and data
    // source below are applied to the objects of the loaded report. If loading fails, the command
    // ends here.
    if (!frReport1.load(QStringLiteral("product.lrf"), QStringLiteral("找不到报表文件product.lrf。"))) return;
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("Memo_LEI_BIE"), QStringLiteral("类别")},
        {QStringLiteral("Memo_TIAO_MA"), QStringLiteral("条码")},
        {QStringLiteral("Memo_PIN_MING"), QStringLiteral("商品名称")},
        {QStringLiteral("Memo_JIN_JIA"), QStringLiteral("成本价")},
        {QStringLiteral("Memo_LING_SHOU_JIA"), QStringLiteral("零售价")},
        {QStringLiteral("Memo_XIAO_SHOU_SHU_LIANG"), QStringLiteral("销售数量")},
        {QStringLiteral("Memo_KU_CUN_SHU_LIANG"), QStringLiteral("库存数量")},
        {QStringLiteral("MemoTitle1"), QStringLiteral("商品资料表")},
        {QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
        {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")}};
    // The names on the left are those of objects in the template. Bracketed parts such as [Page#]
    // are passed on as they are, for the report engine to fill in while printing.
    for (const auto& t : texts) frReport1.setText(t.first, t.second);
    frReport1.setNumberFormat(QStringLiteral("Memo_JIN_JIA_VALUE"), money);
    frReport1.setNumberFormat(QStringLiteral("Memo_LING_SHOU_JIA_VALUE"), money);
    frReport1.setNumberFormat(QStringLiteral("Memo_KU_CUN_SHU_LIANG_VALUE"), quantity);
    frReport1.setNumberFormat(QStringLiteral("Memo_XIAO_SHOU_SHU_LIANG_VALUE"), quantity);
    // The template refers to its data by this name, so the name must stay the same as in
    // product.lrf.
    frReport1.setDataSource(QStringLiteral("frDBDataSet_SHANG_PIN_BIAO"), &List_Report_Data);
    frReport1.preview(this);
}

void TForm_Items::SpeedButton_SearchClick()
{
    // A search stopped or still running leaves no list to offer the columns
    // of: the window's own list again, not the search's statement.
    if (!List_Query->Active()) {
        Stop_List_Search();
        Open_Item_List();
    }
    Search_Command();
}

void TForm_Items::SpeedButton_ListClick()
{
    // The button has two meanings: on the list page it shows all items, and from another page it
    // goes back to the list with its filter unchanged.
    if (On_List_Page()) {
        SpeedButton_AllClick();
        return;
    }
    // trigger unticks the entry and also runs its handler; setChecked(false) would change the tick
    // alone and leave the handler's work undone.
    if (MenuItem_Edit_Mode->isChecked()) MenuItem_Edit_Mode->trigger();
    Show_List_Page();
}

void TForm_Items::SpeedButton_ImportClick()
{
    if (!Open_Catalogue_Item_Import()) Show_Message(QStringLiteral("此功能尚未提供。"));
}

void TForm_Items::SpeedButton_Print_BarcodeClick()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Barcodes_Form();
}

void TForm_Items::SpeedButton_Stock_TakingClick()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Stock_Taking_Form();
}

void TForm_Items::MenuItem_Stock_ChangeClick()
{
    if (!List_Has_Rows() || !Main_Window()) return;
    // The user's right is checked before any data is gathered, so without it the stock change
    // window is not reached.
    if (!Main_Window()->Check_Module_Right(Right_Name("Q_KU_CUN_YI_DONG").Text())) return;
    // The values are matched to the members by position: ID, barcode, name, unit, 规格, purchase
    // price, warehouse. Most are texts of the same type, so a changed order would still compile.
    // The warehouse is empty when the list has no such field.
    const Stock_Change_Call call{List_Query->FieldByName(QStringLiteral("ID"))->AsString(), fieldText(List_Query, "TIAO_MA"),
                                 fieldText(List_Query, "PIN_MING"), fieldText(List_Query, "DAN_WEI"),
                                 fieldText(List_Query, "GUI_GE"), fieldText(List_Query, "JIN_JIA"),
                                 fieldText(List_Query, "CANG_KU")};
    if (!Open_Catalogue_Stock_Change(call)) Show_Message(QStringLiteral("此功能尚未提供。"));
}

void TForm_Items::MenuItem_Item_RecordsClick()
{
    if (!List_Has_Rows() || !Main_Window()) return;
    // The order is barcode, 规格, unit, as Show_Records takes them. All three are strings, so
    // swapping two would go unnoticed by the compiler and find the wrong sales or none.
    Main_Window()->Open_Item_Records_Form(fieldText(List_Query, "TIAO_MA").trimmed(), fieldText(List_Query, "GUI_GE").trimmed(),
                                      fieldText(List_Query, "DAN_WEI").trimmed());
}

void TForm_Items::MenuItem_Supplier_RecordsClick()
{
    if (!List_Has_Rows() || !Main_Window()) return;
    // The item is handed over as one text with the ID in front: ID 12, barcode 690 and name 茶 give
    // "12 < 690 茶 >". The spaces and angle brackets are part of the form.
    Main_Window()->Open_Supplier_Records_Form(List_Query->FieldByName(QStringLiteral("ID"))->AsString() + QStringLiteral(" < ")
                                              + fieldText(List_Query, "TIAO_MA") + QStringLiteral(" ")
                                              + fieldText(List_Query, "PIN_MING") + QStringLiteral(" >"),
                                          QString());
}

void TForm_Items::MenuItem_Copy_BarcodeClick() { Copy_Barcode_Column(*List_Query); }

void TForm_Items::MenuItem_Categorys_filterClick()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Filter_Form(QStringLiteral("leibie"));
}

void TForm_Items::MenuItem_Category_RuleClick()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Item_Rules_Form();
}

void TForm_Items::MenuItem_ZeroClick()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Zero_Form();
}

void TForm_Items::showEvent(QShowEvent* event)
{
    TListWindow::showEvent(event);
    TIniFile ini(Program_Path(Sort_Ini));
    // Read at each show event and not just in the constructor, so a window that is hidden and
    // shown again takes over the stored setting. A missing entry counts as off.
    CheckBox_lei_bie->setChecked(ini.ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_lei_bie"), false));
    startSearchCodesCheck();
}

bool TForm_Items::Search_Codes_Checking() const { return m_codesChecking; }

void TForm_Items::startSearchCodesCheck()
{
    // Rows without a search code (written by older versions or imports) get
    // theirs, once, from the main window's upkeep behind the till: the
    // search-code index tells whether any row lacks its code, so later
    // openings read no item. The question runs off the window's thread:
    // right after a big write to the items (an update's fill) the engine
    // first frees the old versions of the rows the index leads it to,
    // seconds at a million items.
    if (!m_codesCheck) m_codesCheck = new Background_Read(this);
    // The background question writes the answer here and the completion handler reads it. Both
    // hold the shared pointer, so the value lives on after this function has returned.
    auto pending = std::make_shared<bool>(false);
    m_codesChecking = true;
    // The work gets the connection's parameters and asks its question on the connection passed to
    // it, so the window's own connection stays free for the list.
    m_codesCheck->start(
        connection().params(), std::function<void(Connection&)>([pending](Connection& c) { *pending = Item_Search_Codes_Pending(c); }),
        [this, pending](const QString& error) {
            // A check that failed is asked again at the next opening.
            m_codesChecking = false;
            // Upkeep is started only on a clear yes; an error or an answer of no rows pending ends
            // the check quietly.
            if (!error.isEmpty() || !*pending) return;
            if (Main_Window_Link* m = Main_Window()) m->Start_Database_Upkeep();
        });
}

void TForm_Items::stopSearchCodesCheck()
{
    // Nothing has been created if the window was not yet shown, hence the test. The flag is reset
    // here as well, so that Search_Codes_Checking is false at once without waiting for a
    // completion handler.
    if (m_codesCheck) m_codesCheck->cancel();
    m_codesChecking = false;
}

void TForm_Items::changeEvent(QEvent* event)
{
    TListWindow::changeEvent(event);
    // Qt sends this event both when the window becomes active and when it stops being so; the
    // second test lets only the first case through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TForm_Items::Main_Option_Changed(const QString& option, bool value)
{
    // Other options are ignored; the name is compared without regard to letter case. The
    // constructor calls this too, so the first state and later changes take the same path.
    if (option.compare(QLatin1String("MenuItem_YOU_XIAO_QI"), Qt::CaseInsensitive) != 0) return;
    m_expiryOption = value;
    DateEdit_YOU_XIAO_QI->setVisible(value);
    Label_YOU_XIAO_QI->setVisible(value);
    MenuItem_Item_Date->setVisible(value);
    // The expiry column depends on m_expiryOption through Grid_Columns, so the grid is set up
    // again after the value has been stored.
    Setup_Grid();
}

void TForm_Items::FormClose()
{
    TListWindow::FormClose();
}

// The special cases are tested before the base window sees the key; true means that the key is
// used up, and whatever none of them takes goes to the base class.
bool TForm_Items::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // The keypad flag is removed so that Delete on the numeric keypad counts as a key without
    // modifiers, like the one on the main keyboard.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && key == Qt::Key_F12) {
        // F12 is used up even when the button is hidden, so it does not go on to the base window.
        if (BitBtn_Repeat->isVisible()) BitBtn_RepeatClick();
        return true;
    }
    if (On_Page(TabSheet_Add) && mods == Qt::NoModifier && key == Qt::Key_Escape) {
        // Esc goes through the page's close button, so it does the same as a click. With the
        // button hidden or disabled the key is still used up and the page stays.
        if (BitBtn_Close1->isVisible() && BitBtn_Close1->isEnabled()) BitBtn_Close1->click();
        return true;
    }
    if (On_List_Page() && mods == Qt::NoModifier && key == Qt::Key_Escape && m_codesCheck && m_codesCheck->running()) {
        // The opening's check is stopped with the list's search and count,
        // the window stays; the next opening checks again.
        stopSearchCodesCheck();
        // The base window gets the same Esc only if it has a search or count to stop. Otherwise
        // the key has done its work by ending the check, and passing it on could close the window.
        if (List_Searching() || List_Counting()) TListWindow::FormKeyDown(event);
        return true;
    }
    // The focus test keeps the Delete key for text: while a cell editor or another box has the
    // focus, the key removes characters there and does not start deleting an item.
    if (On_List_Page() && mods == Qt::NoModifier && key == Qt::Key_Delete && List_Grid->hasFocus()) {
        SpeedButton_DeleteClick();
        return true;
    }
    return TListWindow::FormKeyDown(event);
}
