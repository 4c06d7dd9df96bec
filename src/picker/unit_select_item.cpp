/*
 * A modal window that lists the shop's items and hands the chosen rows to whichever form asked for
 * them. Every list goes through Open_List, which completes a filter from the warehouse box and the
 * sort option, builds the statement and opens the query; the query's AfterOpen then counts the
 * rows, sets up the grid and fills the status line. A pick runs from BitBtn_OKClick to
 * Button1Click, which calls the target registered for the caller key, and Apply_Close decides
 * whether the window closes. The caller key must therefore be set before the window is shown.
 */
#include "picker/unit_select_item.h"
#include "core/lookup_statements.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "widgets/item_search_ways.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "core/user_texts.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "widgets/grid_width_watch.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

// Set by the constructor and cleared by the destructor. While it is not null, Show_Item_Picker
// refuses to open a second window.
Tform_select_item* form_select_item = nullptr;

namespace {

const QString Caption = QStringLiteral("选择商品(用上下↑↓方向键选择要销售的商品，按回车键确认)");
const QString Sort_Ini = QStringLiteral("Privates\\sort.ini");
const QString Panel_Ini = QStringLiteral("Privates\\panelshow.ini");
const QString Section = QStringLiteral("set");
// Stands in row 0 of the category list. The click handler recognises it by its row, not by this
// text, so it has to stay the first entry.
const QString All_Categories = QStringLiteral("所有分类");
const QString Not_Found = QStringLiteral("找不到此商品。");

// Until the list reads on demand, one open brings at most this many rows.
constexpr int List_Cap = 1000;

// A missing key gives the default, because the default is itself passed as the text "1" or "0". A
// stored value counts as on when its first character is 1; an empty or other text counts as off.
bool Read_Option(const QString& file, const QString& key, bool def)
{
    const QString v = TIniFile(Program_Path(file)).ReadString(Section, key, def ? QStringLiteral("1") : QStringLiteral("0"));
    return v.startsWith(QLatin1Char('1'));
}

void Write_Option(const QString& file, const QString& key, bool on)
{
    TIniFile ini(Program_Path(file));
    ini.WriteString(Section, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The grid's cells: the row number in the ID column, the member price in
// blue, rows out of stock in red while the low-stock option is on.
class Item_Cell_Delegate : public TGridCellDelegate {
public:
    // The base class gets the form's grid here, so the grid must already have been made when the
    // delegate is created; buildWindow keeps that order.
    Item_Cell_Delegate(Tform_select_item* form) : TGridCellDelegate(form->DBGrid_SHANG_PIN_BIAO), m_form(form) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TGridCellDelegate::initStyleOption(option, index);
        TDataSet* ds = m_form->ZQuery_SHANG_PIN_BIAO;
        // The grid may paint while the list is closed or has no rows. Such cells keep the base
        // style, and no field is looked up.
        if (!ds->Active() || ds->IsEmpty()) return;
        // The model column is used as the field index, which ties the cell to its field by
        // position rather than by name.
        const TField* f = ds->Fields(index.column());
        if (!f) return;
        // The number comes from the position in the list, not from the stored ID: the first row
        // shows 1 whatever its ID holds, and a new sort order numbers the rows afresh.
        if (Is_Row_Number_Field(f->FieldName())) option->text = QString::number(index.row() + 1);
        if (f->FieldName().compare(QLatin1String("HUI_YUAN_JIA"), Qt::CaseInsensitive) == 0)
            option->palette.setColor(QPalette::Text, Qt::blue);
        if (m_form->CheckBox_Low_Red_Color->isChecked()) {
            // The stock is read from the painted row, not from the current record. Zero counts as
            // out of stock, so 0 and -2 turn red and 1 does not. This comes after the blue, so in
            // such a row the member price is red as well. A list without the stock field gets no
            // red.
            const TField* stock = ds->FindField(QStringLiteral("KU_CUN_SHU_LIANG"));
            if (stock && Currency::fromVariant(ds->ViewValue(index.row(), stock->Index())) <= Currency())
                option->palette.setColor(QPalette::Text, Qt::red);
        }
    }
private:
    Tform_select_item* m_form;
};

QPushButton* Picker_Button(QWidget* parent, const char* name, const QString& text)
{
    // In a QDialog push buttons are auto-default, and Enter would press one of them. Enter belongs
    // to FormKeyDown, which picks the current item, so that is switched off for each button made
    // here.
    auto* b = Make<QPushButton>(parent, name, text);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* Picker_Check(QWidget* parent, const char* name, const QString& text)
{
    return Make<QCheckBox>(parent, name, text);
}

} // namespace

// Builds the controls first, since placing, key handling and the stored options all work on them.
// No list is opened here: the caller key, search text and warehouse are set by Show_Item_Picker
// only after construction.
Tform_select_item::Tform_select_item(QWidget* parent) : TDialogForm(QStringLiteral("form_select_item"), parent)
{
    form_select_item = this;
    setWindowTitle(Caption);
    buildWindow();

    // Place and size: from the main window when there is one.
    resize(895, 534);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Centred on the primary screen and raised by 50 pixels: on 1920 x 1080 this gives x =
        // (1920 - 895) / 2 = 512 and y = (1080 - 534) / 2 - 50 = 223. It remains the position when
        // a main window changes the size below.
        move((s.width() - 895) / 2, (s.height() - 534) / 2 - 50);
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(top) || !top->isVisible()) continue;
        // Two thirds of the main window's width and three quarters of its height, with a floor on
        // the width. A width of 1920 gives 1280; 1200 would give 800 and is raised to 960; 800
        // would give 534 and is raised to 760, which leaves 40 pixels of the main window
        // uncovered. Only the first visible main window found is used.
        const int w = top->width(), h = top->height();
        // Never smaller than its controls need, and on a small screen wide
        // enough (up to 960) for every column of the list beside the
        // category panel; a grid column is never narrower than its header allows.
        resize(QSize(std::max(w - w / 3, std::min(w - 40, 960)), h - h / 4).expandedTo(minimumSizeHint()));
        break;
    }
    // Keys first; above every window (the window manager may ignore it).
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The keys are seen by the form before the focused control gets them, so the shortcuts work
    // from the search box as well as from the grid.
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // Warehouses.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });

    // Remembered options.
    CheckBox_Multi_Select->setChecked(Read_Option(Sort_Ini, QStringLiteral("CheckBox_Multi_Select"), false));
    // The handlers are connected to clicked, which setChecked does not emit. Restoring an option
    // therefore writes nothing back to the ini file, but the selection mode has to be set by hand
    // here.
    DBGrid_SHANG_PIN_BIAO->setSelectionMode(CheckBox_Multi_Select->isChecked() ? QAbstractItemView::ExtendedSelection
                                                                               : QAbstractItemView::SingleSelection);
    CheckBox_Sorted->setChecked(Read_Option(Sort_Ini, QStringLiteral("CheckBox_Sorted"), false));
    CheckBox_Not_Close->setChecked(Read_Option(Sort_Ini, QStringLiteral("CheckBox_Not_Close"), false));
    m_filter.bySales = CheckBox_Sorted->isChecked();
    // The first list is read when the window is shown, with the caller's
    // search text and warehouse.
}

Tform_select_item::~Tform_select_item()
{
    // Must come first: the grid is a child widget and is destroyed by the base destructor, after
    // this body has run.
    Save_Grid_Layout(DBGrid_SHANG_PIN_BIAO);
    if (form_select_item == this) form_select_item = nullptr;
}

// Makes the controls, then the queries, then the connections. The order counts: the delegate needs
// the grid, the grid needs its data source, and the handlers must be in place before a list is
// opened.
void Tform_select_item::buildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_Top = Make<QWidget>(this, "Panel_Top");
    Panel_Top->setFixedHeight(66);
    auto* top = new QHBoxLayout(Panel_Top);
    Label1 = Make<QLabel>(Panel_Top, "Label1", QStringLiteral("输入要查询的文字(F1)："));
    Edit_Search_Text = Make<QLineEdit>(Panel_Top, "Edit_Search_Text", Value_Kind::Code);
    Label1->setBuddy(Edit_Search_Text);
    Use_Focus_Colors({Edit_Search_Text});
    BitBtn_Search = Picker_Button(Panel_Top, "BitBtn_Search", QStringLiteral("查找(F3)"));
    BitBtn_Show_All = Picker_Button(Panel_Top, "BitBtn_Show_All", QStringLiteral("显示所有(F12)"));
    Label_CANG_KU = Make<QLabel>(Panel_Top, "Label_CANG_KU", QStringLiteral("仓库(&W)："));
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Top, "ComboBox_CANG_KU");
    ComboBox_CANG_KU->setMinimumWidth(120);
    Label_CANG_KU->setBuddy(ComboBox_CANG_KU);
    BitBtn_Close = Picker_Button(Panel_Top, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    Button1 = Picker_Button(Panel_Top, "Button1", QStringLiteral("选择"));
    // Never shown by this code. Its handler, Button1Click, is the pick of one row, which
    // BitBtn_OKClick calls directly.
    Button1->hide();
    top->addWidget(Label1);
    top->addWidget(Edit_Search_Text, 1);
    top->addWidget(BitBtn_Search);
    top->addWidget(BitBtn_Show_All);
    top->addWidget(Label_CANG_KU);
    top->addWidget(ComboBox_CANG_KU);
    top->addWidget(BitBtn_Close);
    top->addWidget(Button1);
    root->addWidget(Panel_Top);

    auto* middle = new QHBoxLayout;
    Panel_Client = Make<QWidget>(this, "Panel_Client");
    auto* client = new QVBoxLayout(Panel_Client);
    client->setContentsMargins(0, 0, 0, 0);
    DBGrid_SHANG_PIN_BIAO = Make<TDBGrid>(Panel_Client, "DBGrid_SHANG_PIN_BIAO");
    // Selected_Rows asks the selection model for whole selected rows, so a click has to select the
    // entire row and not a single cell.
    DBGrid_SHANG_PIN_BIAO->SetRowSelect(true);
    client->addWidget(DBGrid_SHANG_PIN_BIAO);
    Panel_Left = Make<QWidget>(this, "Panel_Left");
    Panel_Left->setFixedWidth(179);
    auto* left = new QVBoxLayout(Panel_Left);
    left->setContentsMargins(0, 0, 0, 0);
    ListBox_Category = Make<QListWidget>(Panel_Left, "ListBox_Category");
    left->addWidget(ListBox_Category);
    middle->addWidget(Panel_Client, 1);
    middle->addWidget(Panel_Left);
    root->addLayout(middle, 1);

    Panel_Bottom = Make<QWidget>(this, "Panel_Bottom");
    // At least its design height, more when its rows (the two-line status
    // line among them) need it: nothing of it is cut at the window's bottom.
    Panel_Bottom->setMinimumHeight(94);
    Panel_Bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bottom = new QGridLayout(Panel_Bottom);
    CheckBox_Multi_Select = Picker_Check(Panel_Bottom, "CheckBox_Multi_Select", QStringLiteral("同时选择多个(Ctrl+鼠标点击 &D)"));
    CheckBox_Sorted = Picker_Check(Panel_Bottom, "CheckBox_Sorted", QStringLiteral("按销量从高到低排序(&S)"));
    CheckBox_Not_Close = Picker_Check(Panel_Bottom, "CheckBox_Not_Close", QStringLiteral("选择后不关闭窗口(用于连续选择&C)"));
    CheckBox_Low_Red_Color = Picker_Check(Panel_Bottom, "CheckBox_Low_Red_Color", QStringLiteral("库存低于0的商品突出显示(&L)"));
    Label_KU_CUN = Make<QLabel>(Panel_Bottom, "Label_KU_CUN");
    Label_CANG_KU_MING_CHENG = Make<QLabel>(Panel_Bottom, "Label_CANG_KU_MING_CHENG");
    for (QLabel* l : {Label_KU_CUN, Label_CANG_KU_MING_CHENG}) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: red"));
    }
    BitBtn_OK = Picker_Button(Panel_Bottom, "BitBtn_OK", QStringLiteral("选择(Enter)"));
    BitBtn_Select_All = Picker_Button(Panel_Bottom, "BitBtn_Select_All", QStringLiteral("全选(End)"));
    bottom->addWidget(CheckBox_Multi_Select, 0, 0);
    bottom->addWidget(CheckBox_Sorted, 0, 1);
    bottom->addWidget(Label_KU_CUN, 0, 2);
    bottom->addWidget(BitBtn_OK, 0, 3);
    bottom->addWidget(CheckBox_Not_Close, 1, 0);
    bottom->addWidget(CheckBox_Low_Red_Color, 1, 1);
    bottom->addWidget(Label_CANG_KU_MING_CHENG, 1, 2);
    bottom->addWidget(BitBtn_Select_All, 1, 3);
    // Panel 0 holds the count or the progress of a search, panel 1 the details of the current row.
    StatusBar1 = new TStatusBar(Panel_Bottom, 2, 100);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    bottom->addWidget(StatusBar1, 2, 0, 1, 4);
    root->addWidget(Panel_Bottom);

    // The list and the other statements on the shared connection.
    ZQuery_SHANG_PIN_BIAO = Make<Background_Query>(this, "ZQuery_SHANG_PIN_BIAO");
    ZQuery_SHANG_PIN_BIAO->SetReadOnly(true);
    // Serves only the count and stock total of the list. Being a query of its own, it can run
    // while the rows of the other are shown and scrolled.
    ZQuery1 = Make<Background_Query>(this, "ZQuery1");
    ZQuery1->SetReadOnly(true);
    Datasource_SHANG_PIN_BIAO = Make<TDataSource>(this, "Datasource_SHANG_PIN_BIAO");
    Datasource_SHANG_PIN_BIAO->SetDataSet(ZQuery_SHANG_PIN_BIAO);
    DBGrid_SHANG_PIN_BIAO->SetDataSource(Datasource_SHANG_PIN_BIAO);
    DBGrid_SHANG_PIN_BIAO->setItemDelegate(new Item_Cell_Delegate(this));
    ZQuery_SHANG_PIN_BIAO->AfterOpen = [this](TDataSet&) { ZQuery_SHANG_PIN_BIAOAfterOpen(); };
    Datasource_SHANG_PIN_BIAO->OnDataChange = [this](TDataSource&) { Datasource_SHANG_PIN_BIAODataChange(); };

    // The grid's menu.
    PopupMenu_DBGrid_SHANG_PIN_BIAO = Make<QMenu>(this, "PopupMenu_DBGrid_SHANG_PIN_BIAO");
    auto action = [this](const char* name, const QString& text) {
        QAction* a = PopupMenu_DBGrid_SHANG_PIN_BIAO->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MenuItem_Select_Item = action("MenuItem_Select_Item", QStringLiteral("选择当前商品"));
    PopupMenu_DBGrid_SHANG_PIN_BIAO->addSeparator();
    MenuItem_Copy_Barcode = action("MenuItem_Copy_Barcode", QStringLiteral("复制商品条码"));
    PopupMenu_DBGrid_SHANG_PIN_BIAO->addSeparator();
    MenuItem_Selece_All_Items = action("MenuItem_Selece_All_Items", QStringLiteral("选择所有商品"));
    PopupMenu_DBGrid_SHANG_PIN_BIAO->addSeparator();
    MenuItem_Hide_Category = action("MenuItem_Hide_Category", QStringLiteral("隐藏/显示分类"));
    DBGrid_SHANG_PIN_BIAO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_SHANG_PIN_BIAO, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The point of a context menu request on a scroll area is in viewport coordinates, so it
        // is the viewport that maps it. Mapping by the grid would shift the menu by the height of
        // the header.
        PopupMenu_DBGrid_SHANG_PIN_BIAO->popup(DBGrid_SHANG_PIN_BIAO->viewport()->mapToGlobal(p));
    });

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Show_All, &QPushButton::clicked, this, [this] { BitBtn_Show_AllClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { close(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    // The button, the menu entry and the End key share one path through this action.
    connect(BitBtn_Select_All, &QPushButton::clicked, this, [this] { MenuItem_Selece_All_Items->trigger(); });
    connect(MenuItem_Select_Item, &QAction::triggered, this, [this] { BitBtn_OK->click(); });
    connect(MenuItem_Copy_Barcode, &QAction::triggered, this, [this] { MenuItem_Copy_BarcodeClick(); });
    connect(MenuItem_Selece_All_Items, &QAction::triggered, this, [this] { MenuItem_Selece_All_ItemsClick(); });
    connect(MenuItem_Hide_Category, &QAction::triggered, this, [this] { MenuItem_Hide_CategoryClick(); });
    // itemClicked comes from the mouse only, so the setCurrentRow in FormShow does not open a list
    // by itself. The same holds for the warehouse box below: activated is emitted on a user's
    // choice, not on setCurrentText.
    connect(ListBox_Category, &QListWidget::itemClicked, this, [this] { ListBox_CategoryClick(); });
    connect(ComboBox_CANG_KU, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBox_CANG_KUSelect(); });
    connect(CheckBox_Multi_Select, &QCheckBox::clicked, this, [this] { CheckBox_Multi_SelectClick(); });
    connect(CheckBox_Sorted, &QCheckBox::clicked, this, [this] { CheckBox_SortedClick(); });
    connect(CheckBox_Not_Close, &QCheckBox::clicked, this, [this] { CheckBox_Not_CloseClick(); });
    connect(CheckBox_Low_Red_Color, &QCheckBox::clicked, this, [this] { CheckBox_Low_Red_ColorClick(); });
    DBGrid_SHANG_PIN_BIAO->OnDblClick = [this](TDBGrid&) { BitBtn_OK->click(); };
    // The viewport can change its width without a resize of the window, for example when a
    // vertical scroll bar appears, and then resizeEvent alone would leave the column shares out of
    // date.
    new Grid_Width_Watch(DBGrid_SHANG_PIN_BIAO->viewport(), [this] { Setup_Grid_Columns(); });
}

// ---------------------------------------------------------------------------
// Showing and closing
// ---------------------------------------------------------------------------

void Tform_select_item::resizeEvent(QResizeEvent* event)
{
    TDialogForm::resizeEvent(event);
    // The widths are shares of the grid's width.
    Setup_Grid_Columns();
}

// An argument that is not set leaves that property of the box as it is. The text can only be
// chosen once the box has its entries: on a box that is not editable, setCurrentText does nothing
// for a text that is not among them.
void Tform_select_item::Set_Warehouse_Choice(std::optional<QString> warehouse, std::optional<bool> visible,
                                             std::optional<bool> enabled)
{
    // After the opening's fill of the box (widgets/window_fill.h).
    Read_And_Fill(this, {}, [this, warehouse, visible, enabled] {
        if (warehouse) ComboBox_CANG_KU->setCurrentText(*warehouse);
        if (visible) ComboBox_CANG_KU->setVisible(*visible);
        if (enabled) ComboBox_CANG_KU->setEnabled(*enabled);
    });
}

// Prepares the window for this opening and asks for the first list last. By then the caller's
// warehouse choice has already been queued by Show_Item_Picker, so the search is restricted by it.
void Tform_select_item::FormShow()
{
    StatusBar1->Show_Default_Texts();
    Setup_Grid_Columns();
    // Once the shown window has laid out its grid: the shares of its final width.
    QTimer::singleShot(0, this, [this] { Setup_Grid_Columns(); });
    // The category panel as stored (shown by default), whatever the caller set.
    Panel_Left->setVisible(Read_Option(Panel_Ini, QStringLiteral("Panel_Left"), true));
    // Categories: the first row's pick list, one per line.
    ListBox_Category->clear();
    ListBox_Category->addItem(All_Categories);
    ListBox_Category->setCurrentRow(0);
    // Read off the window's thread with the dialog's opening.
    Read_Value_And_Fill<QString>(
        this,
        [](Connection& c) {
            // Runs off the window's thread, so it touches no widget and only returns the text. A
            // table without rows gives an empty text, and the category list then holds just its
            // first entry.
            const Lookup_Rows found = Read_Small(c, QStringLiteral("SELECT FIRST 1 LEI_BIE FROM SHU_XING_BIAO"), {}, 1);
            return found.rows.isEmpty() ? QString() : found.rows.constFirst().value(0).toString();
        },
        [this](const QString& text) {
            // The pair \r\n is tried first so that it counts as one line break. Blank lines are
            // dropped: "A\r\nB\n\nC" gives A, B and C. A line is added untrimmed, because
            // ListBox_CategoryClick uses the entry's text as the category to filter by.
            for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
                if (!line.trimmed().isEmpty()) ListBox_Category->addItem(line);
        });
    // Labels take one item at a time.
    if (Picker_Key_Of(Item_Picker_Caller_Key) == Picker_Key::Labels) {
        // setChecked does not run CheckBox_Multi_SelectClick, so the stored option and the
        // selection mode are changed here as well. The option stays off for later openings by
        // other callers until the user ticks it again.
        CheckBox_Multi_Select->setChecked(false);
        Write_Option(Sort_Ini, QStringLiteral("CheckBox_Multi_Select"), false);
        CheckBox_Multi_Select->setEnabled(false);
        DBGrid_SHANG_PIN_BIAO->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // The caller's search, or every item: once the opening has filled the
    // warehouse box it is restricted by.
    Read_And_Fill(this, {}, [this] { BitBtn_SearchClick(); });
    // Fully opaque.
    setWindowOpacity(1.0);
}

// Does not refuse: it returns true in each case. An unknown caller key or a caller without a close
// function just skips the call.
bool Tform_select_item::FormCloseQuery()
{
    // The caller's entry box is cleared and focused.
    if (const auto key = Picker_Key_Of(Item_Picker_Caller_Key)) {
        if (const auto onClose = Item_Picker_On_Close(*key)) onClose();
    }
    return true;
}

void Tform_select_item::closeEvent(QCloseEvent* event)
{
    TDialogForm::closeEvent(event);
}

void Tform_select_item::reject()
{
    done(QDialog::Rejected);
}

void Tform_select_item::done(int result)
{
    // Accepting a pick and rejecting the window both end here, so the caller's close function runs
    // for either, before the base class ends the dialog.
    if (!FormCloseQuery()) return;
    TDialogForm::done(result);
}

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

QString Tform_select_item::Warehouse_Restriction() const
{
    // An empty result means no restriction. A hidden box does not restrict either, whatever text
    // it holds. isHidden is asked rather than isVisible, which would also be false as long as the
    // window itself is not shown.
    const QString text = ComboBox_CANG_KU->currentText();
    if (ComboBox_CANG_KU->isHidden() || text == All_Warehouses_Text || text.trimmed().isEmpty()) return QString();
    return text.trimmed();
}

// The caller gives the mode and the text; warehouse, sort order and the search index flags are
// filled in here. A barcode lookup is finished on return, and its result tells whether it was
// carried through. For the other modes true only means that the reading was started: the rows may
// not be there yet, and code that needs them calls listReady first.
bool Tform_select_item::Open_List(const Picker_List_Filter& filter)
{
    m_filter = filter;
    m_filter.warehouse = Warehouse_Restriction();
    m_filter.bySales = CheckBox_Sorted->isChecked();
    Background_Query* q = ZQuery_SHANG_PIN_BIAO;
    const bool searching = m_filter.mode == Picker_List_Filter::Mode::Search;
    const Item_Search_Ways ways = Read_Item_Search_Ways(q->GetConnection(), searching, searching);
    m_filter.searchTable = ways.searchTable;
    // Without the search table the fragment index counts as missing, whatever was read about it.
    // Whole sets both flags below, Missing neither, and any other state sets fragments alone.
    const Item_Index index = m_filter.searchTable ? ways.fragments : Item_Index::Missing;
    m_filter.fragments = index != Item_Index::Missing;
    m_filter.fragmentsWhole = index == Item_Index::Whole;
    // The count of the list shown before is of no use any more.
    ZQuery1->Cancel_Opening();
    ZQuery1->Close();
    QVariantMap params;
    // The query is closed before its paging, statement and parameters are changed; the open list
    // would otherwise still belong to the old statement.
    q->Close();
    // One barcode is found on its index at once (the item editor asks
    // whether it is there); every other list can run long on a big shop.
    const bool background = m_filter.mode != Picker_List_Filter::Mode::Barcode;
    if (q->Paged() != background) q->SetPaged(background);
    // Building the statement also fills params, so SetParams has to follow it.
    q->SetSQL(Item_List_Rows_Statement(m_filter, List_Cap, &params));
    q->SetParams(params);
    // The barcode's rows, read off the window's thread as a command's read.
    if (!background) return Open_Waiting(this, *q);
    // Off the window's thread: the first rows shown as soon as they are
    // there, the rest read as they are wanted; the count follows. A search
    // tells that it found nothing.
    const bool search = m_filter.mode == Picker_List_Filter::Mode::Search;
    Open_Search_In_Background(q, StatusBar1, [this, search](const QString& error) {
        if (search && error.isEmpty() && ZQuery_SHANG_PIN_BIAO->IsEmpty()) Show_Message(Not_Found);
    });
    return true;
}

void Tform_select_item::Stop_Search()
{
    // One call stops one thing. A running list search goes first; only when there was none is the
    // count stopped, and when that was not running either, nothing on the window changes.
    if (Stop_Background_Search(ZQuery_SHANG_PIN_BIAO, StatusBar1)) return;
    if (!Stop_Background_Search(ZQuery1, StatusBar1)) return;
    // The rows stay; their count is not known.
    m_countText = StatusBar1->PanelText(0);
    // The total is left blank, since the stopped count gave no figure.
    Label_KU_CUN->setText(QStringLiteral("总库存："));
}

// Waits for a running list search to end. False means there is no list to work with, and the
// callers then do nothing.
bool Tform_select_item::listReady() { return Finish_Background_Search(ZQuery_SHANG_PIN_BIAO); }

void Tform_select_item::Count_List()
{
    // Count and stock total of every row of the list: summed here when the
    // list holds them all (every row read, fewer than the cap), else from
    // one aggregate over the same rows, read off the window's thread while
    // the rows are shown.
    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    // A count still running belongs to the previous list; its late result would overwrite the
    // totals of this one.
    ZQuery1->Cancel_Opening();
    ZQuery1->Close();
    m_rowCount = 0;
    m_stockTotal = Currency();
    // A list of exactly List_Cap rows may have been cut off by the cap, so it is not summed here:
    // 999 rows, all read, are added up in the loop, while 1000 rows go to the aggregate. ViewValue
    // takes the row number, so the current record need not be moved.
    if (!q->CanFetchMore() && q->RecordCount() < List_Cap) {
        const int stock = q->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->Index();
        m_rowCount = q->ViewRowCount();
        for (int r = 0; r < m_rowCount; ++r) m_stockTotal += Currency::fromVariant(q->ViewValue(r, stock));
        m_countText = QStringLiteral("共计：") + QString::number(m_rowCount) + QStringLiteral(" 项  ");
        // Nothing is shown from here. ZQuery_SHANG_PIN_BIAOAfterOpen, which called this, goes on
        // to show the totals and the status line. The aggregate ends later, so its callback shows
        // them itself.
        return;
    }
    QVariantMap params;
    ZQuery1->SetSQL(Item_List_Total_Statement(m_filter, &params));
    ZQuery1->SetParams(params);
    m_countText = QStringLiteral("正在查询...");
    Open_Search_In_Background(ZQuery1, StatusBar1, [this](const QString& error) {
        if (!error.isEmpty()) {
            // The message is shown; the rows stay, their count unknown.
            m_countText = StatusBar1->PanelText(0);
            return;
        }
        // Both figures are taken before the query is closed, as its fields have no values after
        // that.
        m_rowCount = ZQuery1->FieldByName(QStringLiteral("N"))->AsInteger();
        m_stockTotal = ZQuery1->FieldByName(QStringLiteral("TOTAL"))->AsCurrency();
        ZQuery1->Close();
        m_countText = QStringLiteral("共计：") + QString::number(m_rowCount) + QStringLiteral(" 项  ");
        Show_List_Totals();
        Datasource_SHANG_PIN_BIAODataChange();
    });
}

void Tform_select_item::Show_List_Totals()
{
    // While the count runs the total is left blank; m_stockTotal is still the zero set by
    // Count_List and would read as an empty stock.
    Label_KU_CUN->setText(QStringLiteral("总库存：")
                          + (Counting() ? QString() : Format_Money(Settings().Quantity_Format, m_stockTotal)));
}

void Tform_select_item::ZQuery_SHANG_PIN_BIAOAfterOpen()
{
    // Comes first because it sets m_countText and, for a short list, the totals that the calls
    // further down display.
    Count_List();
    Setup_Grid_Columns();
    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    // FindField gives null for a column the statement does not bring, and that column is skipped.
    for (const char* n : {"JIN_JIA", "LING_SHOU_JIA", "HUI_YUAN_JIA", "YUAN_GONG_JIA", "PI_FA_JIA"})
        if (TField* f = q->FindField(QLatin1String(n))) f->SetDisplayFormat(Settings().Money_Format);
    for (const char* n : {"KU_CUN_SHU_LIANG", "XIAO_SHOU_SHU_LIANG"})
        if (TField* f = q->FindField(QLatin1String(n))) f->SetDisplayFormat(Settings().Quantity_Format);
    Show_List_Totals();
    // While the count runs the status line says so until the user moves.
    if (!Counting()) Datasource_SHANG_PIN_BIAODataChange();
}

void Tform_select_item::Setup_Grid_Columns()
{
    TDBGrid* grid = DBGrid_SHANG_PIN_BIAO;
    // Resizing, the width watch and FormShow can all come here before the first list is open, when
    // there is no column to set up.
    if (grid->ColumnCount() == 0 || !ZQuery_SHANG_PIN_BIAO->Active()) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // A shop with warehouses sees which one each row is in: the same item
    // in two warehouses is otherwise two identical lines.
    const bool warehouses = !ComboBox_CANG_KU->isHidden();
    // The third value is the share of the grid's width. With warehouses the name column gives up
    // 0.06 and the warehouse column takes 0.10, so the shares add up to 0.95 instead of 0.91; on a
    // grid of 1000 pixels the name gets 160 instead of 220. The rest is left free.
    QList<GridColumnSetup> columns = {
        {QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, {}},
        {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.12, {}, {}},
        {QStringLiteral("PIN_MING"), QStringLiteral("品名"), warehouses ? 0.16 : 0.22, {}, {}},
        {QStringLiteral("LEI_BIE"), QStringLiteral("类别"), 0.08, {}, {}},
        {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), 0.07, {}, {}},
        {QStringLiteral("GUI_GE"), QStringLiteral("规格"), 0.08, {}, {}},
        {QStringLiteral("LING_SHOU_JIA"), QStringLiteral("零售价"), 0.07, right, {}},
        {QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("会员价"), 0.07, right, {}},
        {QStringLiteral("XIAO_SHOU_SHU_LIANG"), QStringLiteral("销量"), 0.07, right, {}},
        {QStringLiteral("KU_CUN_SHU_LIANG"), QStringLiteral("库存"), 0.08, right, {}},
    };
    if (warehouses) columns << GridColumnSetup{QStringLiteral("CANG_KU"), QStringLiteral("仓库"), 0.10, {}, {}};
    ::Setup_Grid_Columns(grid, columns, Settings().Grid_Layout_Remembered);
    if (TField* f = ZQuery_SHANG_PIN_BIAO->FindField(QStringLiteral("SHI_JIAN"))) f->SetDisplayLabel(QStringLiteral("创建时间"));
}

// Runs for each change of the current row and is also called directly when a list or its count is
// ready, so it has to cope with a closed and with an empty list.
void Tform_select_item::Datasource_SHANG_PIN_BIAODataChange()
{
    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    if (!q->Active()) return;
    Label_CANG_KU_MING_CHENG->setVisible(!ComboBox_CANG_KU->isHidden());
    if (q->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        Label_CANG_KU_MING_CHENG->setText(QStringLiteral("所在仓库："));
        return;
    }
    // The count text is kept in a member because searches write their progress to the same panel;
    // it is put back on the next move to another row.
    StatusBar1->SetPanelText(0, m_countText);
    auto text = [q](const char* n) { return q->FieldByName(QLatin1String(n))->AsString(); };
    auto money = [q](const char* n, const QString& mask) {
        return Format_Money(mask, q->FieldByName(QLatin1String(n))->AsCurrency());
    };
    const QString gap = QStringLiteral("    ");
    StatusBar1->SetPanelText(1, QStringLiteral("  序号：") + QString::number(q->RecNo()) + gap + QStringLiteral("条码：")
                                    + text("TIAO_MA") + gap + QStringLiteral("品名：") + text("PIN_MING") + gap
                                    + QStringLiteral("单位：") + text("DAN_WEI") + gap + QStringLiteral("规格：")
                                    + text("GUI_GE") + gap + QStringLiteral("零售价：") + money("LING_SHOU_JIA", Settings().Money_Format)
                                    + gap + QStringLiteral("会员价：") + money("HUI_YUAN_JIA", Settings().Money_Format) + gap
                                    + QStringLiteral("库存：") + money("KU_CUN_SHU_LIANG", Settings().Quantity_Format));
    Label_CANG_KU_MING_CHENG->setText(QStringLiteral("所在仓库：") + text("CANG_KU"));
}

void Tform_select_item::BitBtn_Show_AllClick()
{
    // A fresh filter drops the last search or category, but Open_List still applies the warehouse
    // and the sort order, so "all" means all within those.
    Open_List(Picker_List_Filter{});
}

void Tform_select_item::BitBtn_SearchClick()
{
    const QString s = Edit_Search_Text->text().trimmed();
    if (s.isEmpty()) {
        BitBtn_Show_AllClick();
    } else {
        // For the item editor the text is taken as a barcode. That lookup is finished when
        // Open_List returns, so the empty result can be tested a few lines down; for a text search
        // that test would come too early and is left to the callback.
        const bool itemEditor = Picker_Key_Of(Item_Picker_Caller_Key) == Picker_Key::Item_Editor;
        Picker_List_Filter f;
        f.mode = itemEditor ? Picker_List_Filter::Mode::Barcode : Picker_List_Filter::Mode::Search;
        f.text = s;
        // Given up, the barcode stays in the box.
        if (!Open_List(f)) return;
        // The filter holds its own copy of the text, so the box can be emptied while the search
        // still runs. A barcode that was found stays in the box.
        if (!itemEditor) Edit_Search_Text->clear();
        // A search tells that it found nothing once it is done.
        if (itemEditor && ZQuery_SHANG_PIN_BIAO->IsEmpty()) {
            Show_Message(Not_Found);
            Edit_Search_Text->clear();
        }
    }
    if (Edit_Search_Text->isVisible() && Edit_Search_Text->isEnabled()) Edit_Search_Text->setFocus();
}

void Tform_select_item::ListBox_CategoryClick()
{
    // The row is -1 when no entry is current.
    const int row = ListBox_Category->currentRow();
    if (row < 0) return;
    if (row == 0) {
        BitBtn_Show_AllClick();
        return;
    }
    Picker_List_Filter f;
    f.mode = Picker_List_Filter::Mode::Category;
    f.text = ListBox_Category->item(row)->text();
    Open_List(f);
}

void Tform_select_item::ComboBox_CANG_KUSelect()
{
    // Opens the full list of the new warehouse through the button's own path; a search or category
    // chosen before is not carried over.
    BitBtn_Show_All->click();
}

// ---------------------------------------------------------------------------
// Choosing
// ---------------------------------------------------------------------------

QList<int> Tform_select_item::Selected_Rows() const
{
    QList<int> rows;
    if (QItemSelectionModel* sel = DBGrid_SHANG_PIN_BIAO->selectionModel())
        for (const QModelIndex& i : sel->selectedRows()) rows << i.row();
    // The selection model reports rows in no promised order. Sorted, they reach the caller as they
    // stand in the list: rows picked as 7, 2, 5 are handed over as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Tform_select_item::BitBtn_OKClick()
{
    // A row is asked for: the search running is waited for.
    if (!listReady()) return;
    const QList<int> rows = Selected_Rows();
    // With one row or none selected the current record is the choice, and Button1Click may close
    // the window at once.
    if (rows.size() <= 1) {
        Button1Click();
        return;
    }
    // While this is set, Apply_Close only notes a wish to close. Closing after the first row would
    // end the dialog with the remaining rows not yet handed over.
    m_choosing = true;
    m_closeRequested = false;
    try {
        for (int row : rows) {
            // Tested again for each row, because the caller's target runs in between and the list
            // may no longer be what it was when the rows were collected.
            if (!ZQuery_SHANG_PIN_BIAO->Active() || row >= ZQuery_SHANG_PIN_BIAO->RecordCount()) break;
            // Grid rows count from 0 and record numbers from 1, so row 0 is record 1.
            ZQuery_SHANG_PIN_BIAO->SetRecNo(row + 1);
            Button1Click();
        }
    } catch (...) {
        // Left set, the flag would make every later single pick note its wish to close without
        // closing.
        m_choosing = false;
        throw;
    }
    m_choosing = false;
    // With the keep-open option ticked, only a target that answers Always still closes the window
    // here; the other answers leave m_closeRequested false.
    if (m_closeRequested || !CheckBox_Not_Close->isChecked()) accept();
}

// Hands the current record to the caller's target. It does nothing when the caller key is unknown
// or has no target. It serves both a single pick and each step of the loop in BitBtn_OKClick.
void Tform_select_item::Button1Click()
{
    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    // Nothing to choose from a stopped search.
    if (!listReady() || q->IsEmpty()) return;
    const auto key = Picker_Key_Of(Item_Picker_Caller_Key);
    if (!key) return;
    const Picker_Target target = Item_Picker_Target(*key);
    if (!target) return;
    // The pick counts as a single row only outside that loop and with at most one row selected.
    // The target is told this and the keep-open option, and its answer goes to Apply_Close.
    Picker_Pick pick{*q, !m_choosing && Selected_Rows().size() <= 1, CheckBox_Not_Close->isChecked()};
    Apply_Close(target(pick), pick.singleRow);
}

// For one row with the keep-open option off, every answer but Stop closes. With the option on,
// only Always does. Within a multiple pick Unless_Keep_Open asks for nothing, as singleRow is
// false, and BitBtn_OKClick decides after its loop.
void Tform_select_item::Apply_Close(Picker_Close close, bool singleRow)
{
    const bool keepOpen = CheckBox_Not_Close->isChecked();
    bool closeNow = false;
    switch (close) {
    case Picker_Close::Stop: return;
    case Picker_Close::Unless_Keep_Open: closeNow = singleRow && !keepOpen; break;
    case Picker_Close::Each_Row: closeNow = !keepOpen; break;
    case Picker_Close::Always: closeNow = true; break;
    }
    if (!closeNow) return;
    if (m_choosing) m_closeRequested = true;
    else accept();
}

void Tform_select_item::MenuItem_Selece_All_ItemsClick()
{
    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    if (!listReady() || q->IsEmpty()) return;
    // Every row of the list, also those not read yet.
    q->FetchAll();
    q->First();
    // The mode may be single selection, which cannot hold all rows. It is widened just for
    // selectAll and then put back, so the user's option is unchanged when the rows are handed
    // over.
    const QAbstractItemView::SelectionMode mode = DBGrid_SHANG_PIN_BIAO->selectionMode();
    DBGrid_SHANG_PIN_BIAO->setSelectionMode(QAbstractItemView::MultiSelection);
    DBGrid_SHANG_PIN_BIAO->selectAll();
    DBGrid_SHANG_PIN_BIAO->setSelectionMode(mode);
    BitBtn_OKClick();
}

void Tform_select_item::MenuItem_Copy_BarcodeClick()
{
    Copy_Barcode_Column(*ZQuery_SHANG_PIN_BIAO);
}

void Tform_select_item::MenuItem_Hide_CategoryClick()
{
    // isHidden tells the panel's own state, so passing it to setVisible flips the panel. On the
    // next line it already gives the new state, and that is what gets stored and what FormShow
    // restores.
    Panel_Left->setVisible(Panel_Left->isHidden());
    Write_Option(Panel_Ini, QStringLiteral("Panel_Left"), !Panel_Left->isHidden());
    Setup_Grid_Columns();
}

// ---------------------------------------------------------------------------
// Options and keys
// ---------------------------------------------------------------------------

void Tform_select_item::CheckBox_Multi_SelectClick()
{
    const bool on = CheckBox_Multi_Select->isChecked();
    DBGrid_SHANG_PIN_BIAO->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    Write_Option(Sort_Ini, QStringLiteral("CheckBox_Multi_Select"), on);
}

void Tform_select_item::CheckBox_SortedClick()
{
    // Open_List reads the sort order from the check box itself; the copied filter only carries the
    // mode and text of the list on show.
    Write_Option(Sort_Ini, QStringLiteral("CheckBox_Sorted"), CheckBox_Sorted->isChecked());
    // The same rows in the new order, read again.
    Picker_List_Filter f = m_filter;
    Open_List(f);
}

// Takes effect at the next pick, where Apply_Close reads the box again. The opacity 200 / 255 is
// about 0.78.
void Tform_select_item::CheckBox_Not_CloseClick()
{
    const bool on = CheckBox_Not_Close->isChecked();
    // Translucent while it stays open (the window manager may ignore it).
    setWindowOpacity(on ? 200.0 / 255.0 : 1.0);
    Write_Option(Sort_Ini, QStringLiteral("CheckBox_Not_Close"), on);
}

void Tform_select_item::CheckBox_Low_Red_ColorClick()
{
    // A repaint is enough: the delegate looks at the check box for each cell it draws, so the list
    // need not be read again. This option is not written to the ini file.
    DBGrid_SHANG_PIN_BIAO->viewport()->update();
}

// Returning true ends the key here; false lets it go on to the focused control. The shortcuts
// click the buttons instead of calling the handlers, so a disabled button also disables its key.
bool Tform_select_item::FormKeyDown(QKeyEvent* event)
{
    // End moves the caret in a search box that holds text; select-all stays on its button.
    if (Text_Box_Keeps_Key(event, true)) return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        // A search running is stopped first; the next Esc closes.
        if (event->modifiers() != Qt::NoModifier || !Searching()) return false;
        Stop_Search();
        return true;
    case Qt::Key_End:
        BitBtn_Select_All->click();
        return false;
    case Qt::Key_Insert:
        BitBtn_OK->click();
        return false;
    case Qt::Key_F1:
        Edit_Search_Text->setFocus();
        return false;
    case Qt::Key_F2:
    case Qt::Key_F3:
        BitBtn_Search->click();
        return false;
    case Qt::Key_F12:
        BitBtn_Show_All->click();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here for good, so that the focused control does not act on the same Enter a second
        // time.
        BitBtn_OK->click();
        return true;
    case Qt::Key_Up:
        // Lets the user move through the list while typing. When the grid has the focus it moves
        // its own row, and a step from here would make it two.
        if (Edit_Search_Text->hasFocus()) Go_Prior(ZQuery_SHANG_PIN_BIAO);
        return false;
    case Qt::Key_Down:
        if (Edit_Search_Text->hasFocus()) Go_Next(ZQuery_SHANG_PIN_BIAO);
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

namespace {
// Opens the picker and returns when it is closed. False means that one is already open and nothing
// was shown; true says nothing about whether an item was picked.
bool Show_Item_Picker(const Item_Picker_Request& request)
{
    if (Find_Component(QStringLiteral("form_select_item")) || form_select_item) return false;
    auto* picker = new Tform_select_item(QApplication::activeWindow());
    // The picker is a child of the active window and can be destroyed with it while exec runs. The
    // guard turns null then, which prevents a second delete.
    QPointer<Tform_select_item> guard(picker);
    // This and the settings below must come before exec: FormShow tests the caller key and starts
    // the search with the text and warehouse given here.
    picker->Item_Picker_Caller_Key = request.callerKey;
    picker->Edit_Search_Text->setText(request.searchText);
    picker->Set_Warehouse_Choice(request.warehouse, request.warehouseVisible, request.warehouseEnabled);
    if (request.hideCategoryPanel) picker->Panel_Left->hide();
    picker->exec();
    if (guard) delete guard.data();
    return true;
}

// The value itself is not used. Its initialiser runs at program start and registers the function
// above, so other code can open the picker without including this class.
const bool pickerRegistered = [] {
    Set_Item_Picker_Shower(Show_Item_Picker);
    return true;
}();
} // namespace
