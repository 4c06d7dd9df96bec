/*
 * Collects the goods a customer brings back and the goods taken in exchange in two in-memory
 * grids, and hands both to the open sale in one call. Lines come from a scanned or typed code, a
 * hit list, the item picker or a whole receipt, whose sold lines are negated. Each half has its
 * own entry box, dataset and Document_Grid_Controller, and the controller puts, edits and deletes
 * its lines. The receipt and barcode look-ups run off the window's thread and leave the grids as
 * they are when given up. The open sale supplies the member, date, warehouse and salesmen; it may
 * be missing, so its use is guarded.
 */
#include "returns/unit_return_exchange_item.h"
#include "sales/scan_reads.h"

#include "checkout/sale_lines.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "sales/document_grid.h"
#include "sales/return_exchange_link.h"
#include "sales/sale_line_rows.h"
#include "item_entry/scale_barcodes.h"
#include "sale_model/item_lines.h"
#include "sales/sales_services.h"
#include "checkout/open_sale.h"
#include "window_base/module_form.h"
#include "sales/unit_select_salesman.h"
#include "window_base/window_keys.h"
#include "window_base/key_preview.h"
#include "window_base/picker_targets.h"
#include "widgets/grid_width_watch.h"
#include "widgets/widget_factory.h"
#include "widgets/window_room.h"
#include "widgets/window_reads.h"

#include <QApplication>
#include <cmath>
#include <QComboBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QMenu>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Sale_Line;

Tform_return_exchange_item* form_return_exchange_item = nullptr;

namespace {

// The sales window's warehouse filter text (empty: every warehouse).
QString Warehouse_Filter()
{
    const Open_Sale* sale = Open_Sale_Window();
    return sale ? sale->Warehouse_Filter() : QString();
}

// The hint of the entry boxes: the program folder's "key1.txt".
QString Entry_Hint()
{
    // The file is read again at each focus of an entry box (see eventFilter), so a changed text
    // shows without a restart. A file that cannot be opened gives an empty hint, and with it no
    // tool tip.
    QFile f(Program_Path(QStringLiteral("key1.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).join(QLatin1Char('\n')).trimmed();
}

// The initialiser of this constant runs at program start and registers the opener, so the sales
// side can show the window without knowing its class. The value itself carries nothing; it exists
// to make the lambda run.
const bool Return_Opener_Installed = [] {
    Set_Return_Exchange_Opener([] {
        auto* w = new Tform_return_exchange_item;
        w->setWindowTitle(QStringLiteral("退货换货"));
        w->Show_Modal();
    });
    return true;
}();

} // namespace

// The order of the steps matters: the widgets come first, then the datasets, then the controllers
// and width watches that are handed both, and the signals last. The salesman box is filled before
// its signals are connected, so filling it stamps no lines.
Tform_return_exchange_item::Tform_return_exchange_item(QWidget* parent)
    : TDialogForm(QStringLiteral("form_return_exchange_item"), parent)
{
    form_return_exchange_item = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The return half above the exchange half, each as wide as the window:
    // the entry boxes show a whole barcode and the grids their columns.
    auto* root = new QVBoxLayout(this);

    // Return half.
    Label5 = Make<QLabel>(this, "Label5", QStringLiteral("退货商品列表(F9)："));
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("输入条码或小票号(F1)："));
    Edit_Enter = Make<QLineEdit>(this, "Edit_Enter", Value_Kind::Code);
    ListBox_Barcodes = Make<QListWidget>(this, "ListBox_Barcodes");
    BitBtn_Read_Barcode = Make<QPushButton>(this, "BitBtn_Read_Barcode", QStringLiteral("读取条码(Enter)"));
    BitBtn_Select_Items = Make<QPushButton>(this, "BitBtn_Select_Items", QStringLiteral("选择商品(&X) >>"));
    BitBtn_Read_Order_ID = Make<QPushButton>(this, "BitBtn_Read_Order_ID", QStringLiteral("读取小票号(F12)"));
    Label4 = Make<QLabel>(this, "Label4", QStringLiteral("选择销售员(&S)："));
    ComboBox_Salesman = Make<QComboBox>(this, "ComboBox_Salesman");
    ComboBox_Salesman->setEditable(true);
    Label4->setBuddy(ComboBox_Salesman);
    DBGrid_Return = Make<TDBGrid>(this, "DBGrid_Return");
    BitBtn_Delete = Make<QPushButton>(this, "BitBtn_Delete", QStringLiteral("删除选择(F5)"));
    BitBtn_Empty = Make<QPushButton>(this, "BitBtn_Empty", QStringLiteral("删除所有(F6)"));
    Label_Information_Return = Make<QLabel>(this, "Label_Information_Return", QStringLiteral("信息"));
    // A box holds a long barcode or receipt number whole.
    Edit_Enter->setMinimumWidth(Edit_Enter->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('0'))) + 12);
    // Six Chinese characters wide in the box's own font, with 40 pixels to spare, so the width
    // follows the font size.
    ComboBox_Salesman->setMinimumWidth(ComboBox_Salesman->fontMetrics().horizontalAdvance(QString(6, QChar(0x5458))) + 40);
    auto* entry = new QHBoxLayout;
    entry->addWidget(Label1);
    entry->addWidget(Edit_Enter, 1);
    entry->addWidget(BitBtn_Read_Barcode);
    entry->addWidget(BitBtn_Select_Items);
    entry->addWidget(BitBtn_Read_Order_ID);
    entry->addSpacing(12);
    entry->addWidget(Label4);
    entry->addWidget(ComboBox_Salesman);
    root->addLayout(entry);
    root->addWidget(ListBox_Barcodes);
    root->addWidget(Label5);
    root->addWidget(DBGrid_Return, 1);
    auto* returnButtons = new QHBoxLayout;
    returnButtons->addWidget(BitBtn_Delete);
    returnButtons->addWidget(BitBtn_Empty);
    returnButtons->addWidget(Label_Information_Return, 1);
    root->addLayout(returnButtons);
    root->addSpacing(6);

    // Exchange half.
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("换货商品列表(F10)："));
    Label3 = Make<QLabel>(this, "Label3", QStringLiteral("输入条码(F2)："));
    Edit_Enter1 = Make<QLineEdit>(this, "Edit_Enter1", Value_Kind::Code);
    ListBox_Barcodes1 = Make<QListWidget>(this, "ListBox_Barcodes1");
    BitBtn_Read_Barcode1 = Make<QPushButton>(this, "BitBtn_Read_Barcode1", QStringLiteral("读取条码(Enter)"));
    BitBtn_Select_Items1 = Make<QPushButton>(this, "BitBtn_Select_Items1", QStringLiteral("选择商品(&Z) >>"));
    DBGrid_Exchange = Make<TDBGrid>(this, "DBGrid_Exchange");
    BitBtn_Delete1 = Make<QPushButton>(this, "BitBtn_Delete1", QStringLiteral("删除选择(F7)"));
    BitBtn_Empty1 = Make<QPushButton>(this, "BitBtn_Empty1", QStringLiteral("删除所有(F8)"));
    Label_Information_Exchange = Make<QLabel>(this, "Label_Information_Exchange", QStringLiteral("信息"));
    Edit_Enter1->setMinimumWidth(Edit_Enter->minimumWidth());
    auto* entry1 = new QHBoxLayout;
    entry1->addWidget(Label3);
    entry1->addWidget(Edit_Enter1, 1);
    entry1->addWidget(BitBtn_Read_Barcode1);
    entry1->addWidget(BitBtn_Select_Items1);
    root->addLayout(entry1);
    root->addWidget(ListBox_Barcodes1);
    root->addWidget(Label2);
    root->addWidget(DBGrid_Exchange, 1);
    auto* exchangeButtons = new QHBoxLayout;
    exchangeButtons->addWidget(BitBtn_Delete1);
    exchangeButtons->addWidget(BitBtn_Empty1);
    exchangeButtons->addWidget(Label_Information_Exchange, 1);
    root->addLayout(exchangeButtons);

    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定(Enter)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    // In a QDialog an auto-default button is clicked by Enter from an entry box, which would
    // compete with the meaning Entry_Key and FormKeyDown give that key. The loop has to stand
    // after the last Make of a button, since findChildren sees only those that exist.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_OK);
    bottom->addWidget(BitBtn_Cancel);
    root->addLayout(bottom);
    Use_The_Room();
    // A hidden widget takes no room in a layout, so the grids get the space until there are hits
    // to show.
    ListBox_Barcodes->hide();
    ListBox_Barcodes1->hide();

    ZQuery_XIAO_SHOU_BIAO = new TLookupQuery(this);
    ZQuery_XIAO_SHOU_BIAO->setObjectName(QStringLiteral("ZQuery_XIAO_SHOU_BIAO"));
    ZQuery_SHANG_PIN_BIAO = new TZQuery(this);
    ZQuery_SHANG_PIN_BIAO->setObjectName(QStringLiteral("ZQuery_SHANG_PIN_BIAO"));

    // The two staging grids.
    auto grid = [this](TMemDataset*& ds, TDataSource*& source, TDBGrid* view, const char* dsName, const char* sourceName,
                       Document_Grid_Kind kind) {
        // ds and source are references to the window's members, so the lambda fills those members.
        // The window is the parent of both objects and deletes them.
        ds = new TMemDataset(this);
        ds->setObjectName(QString::fromLatin1(dsName));
        source = new TDataSource(this);
        source->setObjectName(QString::fromLatin1(sourceName));
        // The fields exist only after this call; the loop below then gives the float ones the
        // money format, quantity and stock included where they are floats.
        Define_Document_Lines(*ds, kind);
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->DataType() == ftFloat) ds->Fields(i)->SetDisplayFormat(Settings().Money_Format);
        source->SetDataSet(ds);
        view->SetDataSource(source);
        view->SetRowSelect(true);
    };
    grid(MemDataset_Return, Datasource_Return, DBGrid_Return, "MemDataset_Return", "Datasource_Return",
         Document_Grid_Kind::Return);
    grid(MemDataset_Exchange, Datasource_Exchange, DBGrid_Exchange, "MemDataset_Exchange", "Datasource_Exchange",
         Document_Grid_Kind::Exchange);
    // Each controller works on the dataset, grid and label of its own half. The destructor deletes
    // them itself, before the things they were given go.
    Return_Grid = new Document_Grid_Controller(Document_Grid_Kind::Return, MemDataset_Return, DBGrid_Return,
                                               Label_Information_Return, this);
    Exchange_Grid = new Document_Grid_Controller(Document_Grid_Kind::Exchange, MemDataset_Exchange, DBGrid_Exchange,
                                                 Label_Information_Exchange, this);
    Return_Grid->OnRefused = [this] {
        Edit_Enter->clear();
        ListBox_Barcodes->hide();
    };
    Exchange_Grid->OnRefused = [this] {
        Edit_Enter1->clear();
        ListBox_Barcodes1->hide();
    };
    // The controllers' delete and empty requests go through the buttons' click(), so the grid
    // menu, the function keys and the mouse share one path, and a disabled button stops them as
    // well.
    Return_Grid->OnDeleteLine = [this] { BitBtn_Delete->click(); };
    Return_Grid->OnEmptyLines = [this] { BitBtn_Empty->click(); };
    Exchange_Grid->OnDeleteLine = [this] { BitBtn_Delete1->click(); };
    Exchange_Grid->OnEmptyLines = [this] { BitBtn_Empty1->click(); };
    Datasource_Return->OnDataChange = [this](TDataSource&) { Return_Grid->Data_Change(); };
    Datasource_Exchange->OnDataChange = [this](TDataSource&) { Exchange_Grid->Data_Change(); };
    DBGrid_Return->OnDblClick = [this](TDBGrid&) { Return_Grid->Run(Grid_Command::Edit_Price); };
    // The viewport is watched besides the window's own resizeEvent because it also narrows when a
    // vertical scroll bar appears, and the columns have to be fitted again then.
    new Grid_Width_Watch(DBGrid_Return->viewport(), [this] { Setup_Grid_Columns(DBGrid_Return); });
    new Grid_Width_Watch(DBGrid_Exchange->viewport(), [this] { Setup_Grid_Columns(DBGrid_Exchange); });
    DBGrid_Exchange->OnDblClick = [this](TDBGrid&) { Exchange_Grid->Run(Grid_Command::Edit_Price); };

    // The salesmen of the sales window; its hidden commands are hidden here.
    if (Open_Sale* s = Open_Sale_Window()) {
        ComboBox_Salesman->addItems(s->Salesman_Choices());
        // Adding items to an empty combo box selects the first of them. Without this line Target
        // would put that salesman on the return lines although nobody chose one.
        ComboBox_Salesman->setEditText(QString());
        Return_Grid->Copy_Sales_Menu_Visibility();
        Exchange_Grid->Copy_Sales_Menu_Visibility();
    }
    // activated comes from a choice by the user and not from text set in code, so clearing or
    // filling the box does not stamp the lines already in the grid.
    connect(ComboBox_Salesman, &QComboBox::activated, this, [this] { ComboBox_SalesmanSelect(); });
    // A click or double click into the salesman box, or its label's key Alt+S,
    // opens the salesman picker for the return lines.
    On_Combo_Pick(ComboBox_Salesman, this, [this] { ComboBox_SalesmanClick(); });

    connect(BitBtn_Read_Barcode, &QPushButton::clicked, this, [this] { BitBtn_Read_BarcodeClick(); });
    connect(BitBtn_Read_Barcode1, &QPushButton::clicked, this, [this] { BitBtn_Read_Barcode1Click(); });
    connect(BitBtn_Select_Items, &QPushButton::clicked, this, [this] { BitBtn_Select_ItemsClick(); });
    connect(BitBtn_Select_Items1, &QPushButton::clicked, this, [this] { BitBtn_Select_Items1Click(); });
    connect(BitBtn_Read_Order_ID, &QPushButton::clicked, this, [this] { BitBtn_Read_Order_IDClick(); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { Return_Grid->Delete_Current_Line(); });
    connect(BitBtn_Empty, &QPushButton::clicked, this, [this] { Return_Grid->Delete_All_Lines(); });
    connect(BitBtn_Delete1, &QPushButton::clicked, this, [this] { Exchange_Grid->Delete_Current_Line(); });
    connect(BitBtn_Empty1, &QPushButton::clicked, this, [this] { Exchange_Grid->Delete_All_Lines(); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { close(); });
    // The filter sees the keys before the line edit does: it times them for the hit list and takes
    // Enter, the arrows and the one-character commands out of the typing.
    for (QLineEdit* e : {Edit_Enter, Edit_Enter1}) e->installEventFilter(this);
    // textChanged also fires when code sets the text. ListBox_BarcodesClick therefore raises
    // m_picking around its setText, so that a picked entry does not start a new search.
    connect(Edit_Enter, &QLineEdit::textChanged, this, [this] { Edit_EnterChange(false); });
    connect(Edit_Enter1, &QLineEdit::textChanged, this, [this] { Edit_EnterChange(true); });
    connect(ListBox_Barcodes, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(false); });
    connect(ListBox_Barcodes1, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(true); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
    Edit_Enter->setFocus();
}

// The column layouts are saved first, while the grids still stand. The controllers are deleted
// here by hand because the datasets, grids and labels they point to are children of the window,
// and those go only after this body has run.
Tform_return_exchange_item::~Tform_return_exchange_item()
{
    Save_Grid_Layout(DBGrid_Return);
    Save_Grid_Layout(DBGrid_Exchange);
    delete Return_Grid;
    delete Exchange_Grid;
    Return_Grid = Exchange_Grid = nullptr;
    // Cleared only when it still names this window, so the end of one window does not drop the
    // pointer to another opened since.
    if (form_return_exchange_item == this) form_return_exchange_item = nullptr;
}

void Tform_return_exchange_item::Use_The_Room()
{
    // The room of the main window (the whole screen when it is maximised),
    // else of the screen; never smaller than the design size of 659 x 472
    // and not stretched beyond what a return needs on a large screen.
    const QRect area = Program_Window_Room();
    // In a room of 1366 x 728 the width of 1342 is capped at 1280 and the height of 680 stands. In
    // one of 640 x 480 the design size wins on both sides and the window is larger than the room.
    const QSize room(std::clamp(area.width() - 24, 659, 1280), std::clamp(area.height() - 48, 472, 800));
    resize(room);
    move(area.center() - QPoint(room.width() / 2, room.height() / 2));
}

// Returns only once the window is closed. With WA_DeleteOnClose set the dialog is deleted as
// exec() ends, so a caller must not touch it afterwards.
void Tform_return_exchange_item::Show_Modal() { exec(); }

// The OK and cancel buttons call close() and not accept() or reject(), so they pass through here
// just as the title bar's close button does.
void Tform_return_exchange_item::closeEvent(QCloseEvent* event)
{
    // The focus goes back to the sale's entry box.
    if (Open_Sale* sale = Open_Sale_Window()) sale->Focus_Entry();
    TDialogForm::closeEvent(event);
}

void Tform_return_exchange_item::resizeEvent(QResizeEvent* event)
{
    TDialogForm::resizeEvent(event);
    // The name and size columns share what the other columns leave, so each change of the window's
    // width needs the columns worked out anew.
    Setup_Grid_Columns(DBGrid_Return);
    Setup_Grid_Columns(DBGrid_Exchange);
}

void Tform_return_exchange_item::Setup_Grid_Columns(TDBGrid* grid)
{
    TDataSet* ds = grid->DataSet();
    // The constructor sizes the window before the grids have their datasets; a call at that point
    // finds no fields and leaves the columns for later.
    if (!ds || !ds->Active()) return;
    // Every column inside the grid: the line number, the barcode, the unit and
    // the figures as wide as their widest value (a 13-digit barcode, a
    // returned line's amount in six figures), the name and the size (GUI_GE)
    // share what is left.
    auto wide = [grid](const char* title, const QString& widest) {
        return double(Grid_Column_Width(grid, QString::fromUtf8(title), widest));
    };
    // The sample figures go through the shop's own money format, so a format with more decimals
    // gives wider columns by itself.
    const QString figure = Format_Money(Settings().Money_Format, Currency::fromString(QStringLiteral("-999999.99")));
    const QString rate = Format_Money(Settings().Money_Format, Currency::fromString(QStringLiteral("100")));
    const double number = wide("序号", QStringLiteral("999"));
    const double barcode = wide("条码", QString(13, QLatin1Char('0')));
    const double unit = wide("单位", QStringLiteral("千克袋"));
    const double amount = wide("零售价", figure);
    const double discount = wide("折扣%", rate);
    // Five columns use the amount width: quantity, retail price, price, amount and stock. A column
    // added to the list below must be added to this sum as well, or the columns together outgrow
    // the grid.
    const double fixed = number + barcode + unit + 5 * amount + discount;
    // With a viewport of 1000 and 700 fixed, 298 remain: the name gets 193 and the size 104,
    // rounded down so that the sum stays inside. In a narrow grid the two still share 120, and the
    // columns are then wider than the viewport.
    const double rest = std::max(120.0, grid->viewport()->width() - fixed - 2);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    auto col = [&](const char* field, const char* title, double width, Qt::Alignment a = {}) {
        return GridColumnSetup{QString::fromLatin1(field), QString::fromUtf8(title), std::floor(width), a, QString()};
    };
    ::Setup_Grid_Columns(grid,
                         {col(ID, "序号", number, Qt::AlignCenter), col(TIAO_MA, "条码", barcode),
                          col(PIN_MING, "品名", rest * 0.65), col(DAN_WEI, "单位", unit), col(GUI_GE, "规格", rest * 0.35),
                          col(SHU_LIANG, "数量", amount, right), col(YUAN_JIA, "零售价", amount, right),
                          col(ZHE_KOU_LV, "折扣%", discount, right), col(SHOU_JIA, "售价", amount, right),
                          col(SHI_SHOU_JIN_E, "金额", amount, right), col(KU_CUN_SHU_LIANG, "库存", amount, right)},
                         false);
}

Return_Grid_Target Tform_return_exchange_item::Target(bool exchange) const
{
    // Gathers where a new line goes: the dataset, the box to clear afterwards and the salesman to
    // write. The salesman is taken as a text at the moment of the call, so a later change of the
    // box does not reach a target already handed out.
    Return_Grid_Target t;
    t.exchange = exchange;
    t.lines = exchange ? MemDataset_Exchange : MemDataset_Return;
    t.entry = exchange ? Edit_Enter1 : Edit_Enter;
    // Exchange lines take the sale's salesman, return lines this window's.
    t.salesman = exchange ? (Open_Sale_Window() ? Open_Sale_Window()->Open_Sale_Model().header.salesman : QString())
                          : ComboBox_Salesman->currentText();
    t.salesman = t.salesman.trimmed();
    return t;
}

// ============================================================================
// Loading a receipt
// ============================================================================

void Tform_return_exchange_item::BitBtn_Read_Order_IDClick()
{
    // The hit search of the typed number ends here: its further slices
    // would show the list again over the loaded lines.
    ++m_hitRun;
    // The receipt's sold lines are read in one go, negated into a staging table, given their share
    // of points and then put on the return grid together. The grid keeps its old lines until the
    // read has come back with rows, so an unknown number or a wait given up costs the user
    // nothing.
    ListBox_Barcodes->hide();
    ListBox_Barcodes1->hide();
    const QString typed = Edit_Enter->text().trimmed();
    if (typed.isEmpty()) {
        Show_Message(QStringLiteral("请输入小票单号。"));
        Edit_Enter->setFocus();
        return;
    }
    auto unknown = [this] {
        Show_Message(QStringLiteral("小票不存在。"));
        Edit_Enter->clear();
        Edit_Enter->setFocus();
    };
    // The receipt number is a number: a text that is none names no receipt.
    const QVariant number = Lookup_Sql::Number(typed);
    if (number.isNull()) {
        unknown();
        return;
    }
    // One prepared statement reads the lines with their items' stock, and
    // each line's item and category what the return line takes of them
    // (commission, points): one read off the window's thread. Given up, the
    // number stays in the box and nothing changed.
    struct Receipt_Read {
        Lookup_Rows lines;
        QList<Sales_Line_Input_Values> inputs;   // per line, in order
    };
    // The lambda holds its own reference, so the rows have a place to go even if the wait is given
    // up and this method returns while the read still runs.
    auto read = std::make_shared<Receipt_Read>();
    const int receipt = number.toString().toInt();
    if (!Read_Waiting(this, [read, receipt](Connection& c) {
            read->lines = Run_Lookup(c, Sql_Positional(Lookup_Sql::Return_Lines_Of_Receipt, [](const QString&) {}),
                                     {receipt});
            // The columns are found once for all rows. A column the result lacks gives -1, and
            // value(-1) gives an empty text instead of failing.
            const int item = read->lines.indexOf(QLatin1String(ID1));
            const int category = read->lines.indexOf(QLatin1String(LEI_BIE));
            for (const QVariantList& row : read->lines.rows)
                read->inputs << Sales_Line_Input_Values_Of(c, row.value(item).toString(), row.value(category).toString());
        }))
        return;
    TLookupQuery* q = ZQuery_XIAO_SHOU_BIAO;
    // Only the lines move into the query. The inputs stay in read and are matched to the rows by
    // position just below.
    q->Open_Rows(std::move(read->lines));
    if (q->IsEmpty()) {
        unknown();
        return;
    }
    {
        // The inputs were gathered in row order, so the counter pairs each row with its own. The
        // grid keeps them by item and category, ready for when the lines are put.
        int line = 0;
        const TField* item = q->FindField(QLatin1String(ID1));
        const TField* category = q->FindField(QLatin1String(LEI_BIE));
        for (q->First(); !q->Eof() && line < read->inputs.size(); q->Next(), ++line)
            if (item && category) Return_Grid->Keep_Inputs(item->AsString(), category->AsString(), read->inputs.at(line));
    }

    // The receipt's lines are written into a table of the grid's layout,
    // then put on the return document one by one through its line check.
    TMemDataset staged;
    Define_Document_Lines(staged, Document_Grid_Kind::Return);
    TMemDataset* ds = &staged;
    // A receipt replaces the return lines entered so far and is not added to them. The exchange
    // half is left alone.
    Return_Grid->Load({});
    Open_Sale* sale = Open_Sale_Window();
    // The fields of both sides, looked up once for the whole receipt. A
    // column the statement does not give reads as 0 (an amount) or raises
    // (a text or a flag, as FieldByName does) when a line comes to it.
    const auto from = [q](const char* f) -> const TField* { return q->FindField(QLatin1String(f)); };
    const auto to = [ds](const char* f) { return ds->FieldByName(QLatin1String(f)); };
    // Pairs the field read with the field of the same name in the staging table. from is null when
    // the statement gives no such column, while a missing target raises at once.
    struct Copy {
        const char* name;
        const TField* from;
        TField* to;
    };
    const auto copies = [&](std::initializer_list<const char*> names) {
        QList<Copy> out;
        for (const char* f : names) out << Copy{f, from(f), to(f)};
        return out;
    };
    const auto source = [q](const Copy& c) { return c.from ? c.from : q->FieldByName(QLatin1String(c.name)); };
    const auto money = [](const TField* f) { return f ? f->AsCurrency() : Currency(); };
    const TField* const actual = from(SHI_SHOU_JIN_E);

    // The receipt's member goes to the sale once.
    for (q->First(); !q->Eof(); q->Next()) {
        // The same test as in the copying loop below, so the card comes from a line that is really
        // taken. The first such line with a card decides, and the search ends there.
        if (money(actual) <= Currency()) continue;
        const QString card = q->FieldByName(QLatin1String(HUI_YUAN_KA_HAO))->AsString().trimmed();
        if (!card.isEmpty() && sale) {
            sale->Find_Member(card);
            break;
        }
    }

    // The lines take the date of the open sale, so a sale entered for another day keeps its
    // returns on that day; without a sale it is today.
    const QDate date = sale ? sale->Open_Sale_Model().header.date : QDate::currentDate();
    const QList<Copy> texts = copies({ID1, TIAO_MA, PIN_MING, HUO_HAO, LEI_BIE, CANG_KU, PIN_PAI, DAN_WEI, GUI_GE, YAN_SE,
                                      CHI_MA, CAI_ZHI, CHAN_DI, XIAO_SHOU_YUAN, GONG_YING_SHANG, SHOU_YIN_YUAN,
                                      SHOU_YIN_TAI, GONG_SI_MING_CHENG, HUI_YUAN_KA_HAO, Tax_Name1, Tax_Name2, Tax_Name3});
    // Unit prices and rates keep their sign. Only quantities, amounts and points are turned round
    // below, so price times quantity still gives the line's amount: 10.00 times -2 is -20.00.
    const QList<Copy> amounts =
        copies({YUAN_JIA, SHOU_JIA, ZHE_KOU_LV, CHENG_BEN_JIA, Tax_Rate1, Tax_Rate2, Tax_Rate3});
    // Each of these is written as zero minus the sold figure: 2 pieces for 20.00 that earned 20
    // points become -2, -20.00 and -20. The points are only a first value, since
    // Recompute_Line_Points works them out again for what earlier returns have left.
    const QList<Copy> negated = copies({SHU_LIANG, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E,
                                        TI_CHENG_JIN_E, LI_RUN_JIN_E, Tax_Value1, Tax_Value2, Tax_Value3, JI_FEN});
    const QList<Copy> flags = copies({CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG});
    // The note is read from a column of another name than the one it is written to, so it cannot
    // go through the list of texts. When the column is missing the note stays empty.
    const TField* const note = q->FindField(QStringLiteral("BEI_ZHU1"));
    const TField* const priceType = from(JIA_GE_LEI_XING);
    const TField* const itemRow = from("ITEM_ROW");
    const TField* const itemStock = from("ITEM_STOCK");
    TField* const toNote = to(BEI_ZHU);
    TField* const toTime = to(SHI_JIAN);
    TField* const toPriceType = to(JIA_GE_LEI_XING);
    TField* const toKind = to(YE_WU_LEI_XING);
    TField* const toQuantity = to(SHU_LIANG);
    TField* const toStock = to(KU_CUN_SHU_LIANG);
    const TField* const soldRow = from(ID);
    const TField* const soldPoints = from(JI_FEN);
    const TField* const soldQuantity = from(SHU_LIANG);
    const TField* const returnedBefore = from("RETURNED_BEFORE");
    const TField* const takenBefore = from("TAKEN_BEFORE");
    const TField* const earnsPoints = from(CAN_YU_JI_FEN);
    // What each line taken had of its sold line, in order.
    struct Sold {
        qint64 row = 0;
        Sold_Line_Points points;
        bool credited = false;   // its points went to the member (its flag on)
    };
    // One entry per posted row of the staging table, in the same order; the later loops rely on
    // that to find the sold line by position.
    QList<Sold> sold;
    const QDateTime time(date, QTime(0, 0));
    const QString returned = QStringLiteral("-1");

    for (q->First(); !q->Eof(); q->Next()) {
        if (money(actual) <= Currency()) continue;   // gifts and returned lines
        ds->Append();
        try {
            for (const Copy& c : texts) c.to->SetAsString(source(c)->AsString());
            for (const Copy& c : amounts) c.to->SetAsFloat(money(c.from).toDouble());
            for (const Copy& c : negated) c.to->SetAsFloat((Currency() - money(c.from)).toDouble());
            for (const Copy& c : flags) {
                const TField* f = source(c);
                // A flag never set stays unset and does not become false, because the line keeps
                // three states and an unset one must remain distinguishable.
                if (f->IsNull()) c.to->Clear();
                else c.to->SetAsBoolean(f->AsBoolean());
            }
            if (note) toNote->SetAsString(note->AsString());
            toTime->SetAsDateTime(time);
            if (priceType && !priceType->IsNull()) toPriceType->SetAsInteger(priceType->AsInteger());
            toKind->SetAsString(returned);
            // The stock once the goods are back (the item as it is now).
            const bool itemFound = !(itemRow ? itemRow : q->FieldByName(QStringLiteral("ITEM_ROW")))->IsNull();
            // The quantity is already negated here, so subtracting it adds the goods back: 5 in
            // stock and a line of -2 show 7. The negated fields must therefore be copied first. A
            // row without an item leaves the stock unset and does not show a made-up figure.
            const double quantity = toQuantity->AsFloat();
            if (itemFound) toStock->SetAsFloat(Currency::fromDouble(money(itemStock).toDouble() - quantity).toDouble());
        } catch (...) {
            // A field that raises leaves the row half written in insert state. It is cancelled
            // before the error goes on to the caller.
            if (ds->State() == dsInsert) ds->Cancel();
            throw;
        }
        ds->Post();
        Sold line;
        // 0 stands for a sold line that is not known; such a line gets no soldLine below and is
        // not tied to the receipt's row.
        line.row = soldRow ? soldRow->AsInteger() : 0;
        line.points.points = money(soldPoints);
        line.points.quantity = money(soldQuantity);
        line.points.returned = money(returnedBefore);
        line.points.taken = money(takenBefore);
        line.credited = earnsPoints && !earnsPoints->IsNull() && earnsPoints->AsBoolean();
        sold << line;
    }
    // The sale credited the member with its points in the money format's
    // decimals: each line takes back its share of its own part of that
    // credit.
    const int places = Money_Format_Places(Settings().Money_Format);
    // Only the lines that earned points go into the sharing. Lines without the flag would
    // otherwise take a part of a credit they had no share in.
    QList<Currency> creditedPoints;
    for (const Sold& line : sold)
        if (line.credited) creditedPoints << line.points.points;
    creditedPoints = Points_Credited_Per_Line(creditedPoints, places);
    for (Sold& line : sold) {
        // The shares are handed out in the order they were gathered, so this test has to skip
        // exactly the lines the loop above skipped. The check for an empty list keeps takeFirst
        // from being called with nothing left.
        if (!line.credited || creditedPoints.isEmpty()) continue;
        line.points.points = creditedPoints.takeFirst();
        line.points.places = places;
    }
    // Returns of the same lines already on the open sale count as earlier
    // returns too.
    if (sale)
        for (const Order_Money_Line& l : sale->Open_Sale_Model().lines) {
            // Lines that came from no receipt, and lines that sell and do not return, say nothing
            // about earlier returns.
            if (!l.soldLine || l.quantity >= Currency()) continue;
            for (Sold& line : sold)
                if (line.row == l.soldLine->row) {
                    // Sold 5, returned 1 before and another 2 on the open sale make 3 returned.
                    // The points of a return line are negative, so subtracting them raises what
                    // was taken: 10 less -4 is 14. Without this the same goods, loaded twice
                    // before the sale is settled, would take back points as if for the first time.
                    line.points.returned += Abs_Money(l.quantity);
                    line.points.taken -= l.points;
                }
        }
    // Each line through the line check, which may refuse it; the grid
    // shows them and sums them once. A line takes back its share of its
    // sold line's points now and whatever changes it later.
    QList<Order_Money_Line> lines;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Order_Money_Line line = Sale_Line_Of_Row(*ds);
        // The number of lines built so far is the position of the row being read, which makes it
        // the index into sold as well.
        if (lines.size() < sold.size()) {
            const Sold& of = sold.at(lines.size());
            line.pointsRules.sold = of.points;
            // The sold line's row and price travel with the return line. The loop above looks for
            // that row when the receipt is loaded again while the lines stand on the open sale.
            if (of.row > 0) line.soldLine = Order_Money_Line::Sold_Line{of.row, line.price};
            // Has to follow the filling of pointsRules.sold: the points still in the line are
            // those of the whole sold line, without regard to what earlier returns have taken.
            Recompute_Line_Points(line, Line_Rule_Values());
        }
        lines << line;
    }
    Return_Grid->Put_Lines(lines);
    Return_Grid->Go_To(0);
    // The grid is empty when no line of the receipt had a positive amount paid, or when the line
    // check took none of them.
    if (Return_Grid->Lines().isEmpty()) {
        Show_Message(QStringLiteral("此小票为已退货单，不可再退货。"));
        Edit_Enter->clear();
        Edit_Enter->setFocus();
    }
}

// ============================================================================
// Barcode entry
// ============================================================================

void Tform_return_exchange_item::BitBtn_Read_BarcodeClick() { Read_Barcode(false); }
void Tform_return_exchange_item::BitBtn_Read_Barcode1Click() { Read_Barcode(true); }

void Tform_return_exchange_item::Not_Found(QLineEdit* entry)
{
    Beep(500, 100);
    Show_Message(QStringLiteral("找不到此商品。"));
    entry->clear();
    entry->setFocus();
}

// Turns the code in one half's box into a line of its grid. Items come before gift cards: two or
// more items open the picker with the code as its search text, one item becomes a line at once,
// and only without an item is a single gift card taken. When neither is found the user is told and
// the box is emptied.
void Tform_return_exchange_item::Read_Barcode(bool exchange)
{
    QLineEdit* entry = exchange ? Edit_Enter1 : Edit_Enter;
    (exchange ? ListBox_Barcodes1 : ListBox_Barcodes)->hide();
    QString code = entry->text().trimmed();
    if (code.isEmpty()) {
        Show_Message(QStringLiteral("请输入商品条码。"));
        // The box may still hold blanks, which the trimmed text does not show; they would stand in
        // front of the next code.
        entry->clear();
        entry->setFocus();
        return;
    }
    code = Decode_Scale_Barcode(code, Scale_Layout_From_Settings()).code;
    // The look-ups, off the window's thread: given up (Esc), the code
    // stays in the box.
    Scan_Request request = Scan_Request_Of(code, Warehouse_Filter());
    // The one item's line inputs with it: the grid reads nothing more.
    request.lineInputs = true;
    Scan_Found found;
    if (!Read_Scan(this, request, found)) return;
    // From here on the code is taken as the request holds it, and in that form it becomes the
    // picker's search text.
    code = request.code;
    const int hits = int(found.items.rows.size());
    // An item id picked from a hit list: nothing when it names no active item.
    if (request.byId && hits != 1) return;
    const Return_Grid_Target target = Target(exchange);
    if (hits >= 2) {
        if (Find_Component(QStringLiteral("form_select_item"))) return;
        Open_Picker(exchange, code);
        return;
    }
    if (hits == 1) {
        TLookupQuery item;
        item.Open_Rows(std::move(found.items));
        item.First();
        // A scale value that is not a number leaves the box as it is.
        if (Build_Return_Grid_Line(item, target, found.inputs ? &*found.inputs : nullptr)) {
            entry->clear();
            entry->setFocus();
        }
        return;
    }
    // Reached only when no item matched, so a code shared by an item and a gift card is read as
    // the item.
    if (found.giftCards.rows.size() == 1) {
        TLookupQuery card;
        card.Open_Rows(std::move(found.giftCards));
        Add_Gift_Card_Line(card, exchange);
        entry->clear();
        entry->setFocus();
        return;
    }
    if (found.giftCards.rows.isEmpty()) Not_Found(entry);
}

// A gift card is put together by hand, without an item to build from: its number serves as both
// barcode and name, and its item id is "-1". The quantity carries the direction, so a card of 100
// gives -100 among the returns and 100 among the exchange lines.
void Tform_return_exchange_item::Add_Gift_Card_Line(TDataSet& card, bool exchange)
{
    Document_Grid_Controller* grid = exchange ? Exchange_Grid : Return_Grid;
    Open_Sale* sale = Open_Sale_Window();
    // A gift card refunds and sells at its face value.
    Order_Money_Line l = Gift_Card_Document_Line(card.FieldByName(QStringLiteral("JIN_E"))->AsCurrency(),
                                                 exchange ? 1 : -1, Settings().Discount_Type);
    l.itemId = QStringLiteral("-1");
    l.discountFlag = Tri_Flag::True;
    l.pointsRules.earnsPoints = Tri_Flag::True;
    l.commissionFlag = Tri_Flag::False;
    // Its other numbers are written whatever their value, so that none
    // stays unset; its ID, receipt and line-key columns hold none.
    const QString number = card.FieldByName(QStringLiteral("KA_HAO"))->AsString();
    l.barcode = number;
    l.name = number;
    l.salesman = Target(exchange).salesman;
    l.businessType = QStringLiteral("0");
    l.shopName = Settings().Shop_Name;
    // Without an open sale the cashier, till, member, price type and time stay as
    // Gift_Card_Document_Line left them.
    if (sale) {
        const Sale_Model& open = sale->Open_Sale_Model();
        l.cashier = open.header.cashier;
        l.till = open.header.till;
        l.memberCard = open.header.memberCard;
        l.priceType = open.terms.priceType;
        l.time = QDateTime(open.header.date, QTime(0, 0));
    }
    grid->Put_Line(l, -1, true);
}

void Tform_return_exchange_item::Open_Picker(bool exchange, const QString& searchText)
{
    // One picker at a time: while one is open a further request is dropped without a message,
    // whether it comes from a button, the space key or a code with several hits.
    if (Find_Component(QStringLiteral("form_select_item"))) return;
    const Return_Grid_Target target = Target(exchange);
    const Picker_Key key = exchange ? Picker_Key::Exchange : Picker_Key::Return;
    // The callback is registered before the picker opens, under the key the request then names;
    // that key is how a pick finds its way to the right half. The target is captured by value, so
    // the half and the salesman are those of the moment of opening.
    const Picker_Target_Token token = Register_Item_Picker_Target(
        key,
        [target](Picker_Pick& pick) {
            // A pick that gives no line stops here, with the entry box as it was.
            if (!Build_Return_Grid_Line(pick.item, target)) return Picker_Close::Stop;
            // After a single row the entry box is cleared and focused.
            if (pick.singleRow) Clear_And_Focus(target.entry)();
            return Picker_Close::Unless_Keep_Open;
        },
        Clear_And_Focus(target.entry));
    Item_Picker_Request request;
    request.callerKey = Picker_Key_Text(key);
    request.searchText = searchText;
    // The picker is given the warehouse in the sale's header, while a typed code is looked up with
    // the sales window's warehouse filter. The two are separate values and may differ.
    if (const Open_Sale* sale = Open_Sale_Window()) request.warehouse = sale->Open_Sale_Model().header.warehouse;
    if (!Open_Item_Picker(request)) Show_Not_Available();
}

void Tform_return_exchange_item::BitBtn_Select_ItemsClick() { Open_Picker(false, QString()); }

void Tform_return_exchange_item::BitBtn_Select_Items1Click() { Open_Picker(true, QString()); }

void Tform_return_exchange_item::ComboBox_SalesmanClick()
{
    if (!ComboBox_Salesman->isEnabled()) return;
    if (!ComboBox_Salesman->hasFocus()) ComboBox_Salesman->setFocus(Qt::OtherFocusReason);
    // A closed dataset has no lines the picker could write a salesman to.
    if (!MemDataset_Return->Active()) return;
    Salesman_Picker_Request r;
    r.callerKey = QStringLiteral("memdataset_return");
    // The picker is handed the return lines alone. The exchange lines take their salesman from the
    // open sale, as Target does for new ones.
    r.lines = MemDataset_Return;
    r.chosen = [this](const QString& code) { Show_Salesman_In_Box(ComboBox_Salesman, code); };
    if (Open_Salesman_Picker(r)) Edit_Enter->setFocus(Qt::OtherFocusReason);
}

void Tform_return_exchange_item::ComboBox_SalesmanSelect()
{
    // A choice made with an empty grid is not lost: Target reads the box for each line added
    // later. Lines already there are stamped here, by taking the document as it stands, writing
    // the salesman into it and giving it back whole.
    if (Return_Grid->Lines().isEmpty()) return;
    Sale_Line_Stamp stamp;
    stamp.salesman = ComboBox_Salesman->currentText().trimmed();
    Return_Grid->Take(Stamp_Sale_Lines(Return_Grid->Document_Now(), stamp));
}

// ============================================================================
// OK
// ============================================================================

void Tform_return_exchange_item::BitBtn_OKClick()
{
    Open_Sale* sale = Open_Sale_Window();
    // With no sale there is nothing to add the lines to; the window closes and they go with it.
    if (!sale) {
        close();
        return;
    }
    // The return lines, then the exchange lines, on the sale, all or none.
    const QList<Order_Money_Line> lines = Return_Grid->Lines() + Exchange_Grid->Lines();
    const QList<int> refused = sale->Add_Returned_Lines(lines);
    if (!refused.isEmpty()) {
        QStringList names;
        // The positions count through both halves joined: with 3 return lines, position 2 is the
        // last of them and position 3 the first exchange line. The names must therefore come from
        // the joined list and not from one grid.
        for (int position : refused) names << lines[position].name;
        Show_Message(QStringLiteral("以下商品未能加入销售单，请修改后再确定：\r\n") + names.join(QStringLiteral("\r\n")));
        // The window stays open with both grids as they were, so the lines named can be changed
        // and OK pressed again.
        return;
    }
    close();
}

// ============================================================================
// Keys
// ============================================================================

bool Tform_return_exchange_item::FormKeyDown(QKeyEvent* e)
{
    // The keys in this first part work wherever the focus is; true tells the preview that the key
    // is used up. The function keys click the buttons and do not call the methods, so a disabled
    // button holds for the key too.
    switch (e->key()) {
    case Qt::Key_F1: Edit_Enter->setFocus(); return true;
    case Qt::Key_F2: Edit_Enter1->setFocus(); return true;
    case Qt::Key_F3: ComboBox_Salesman->setFocus(); return true;
    case Qt::Key_F9: DBGrid_Return->setFocus(); return true;
    case Qt::Key_F10: DBGrid_Exchange->setFocus(); return true;
    case Qt::Key_F5: BitBtn_Delete->click(); return true;
    case Qt::Key_F6: BitBtn_Empty->click(); return true;
    case Qt::Key_F7: BitBtn_Delete1->click(); return true;
    case Qt::Key_F8: BitBtn_Empty1->click(); return true;
    case Qt::Key_F12: BitBtn_Read_Order_ID->click(); return true;
    case Qt::Key_Insert: BitBtn_OK->click(); return true;
    case Qt::Key_Escape:
        // Escape first empties the box being typed in and closes the window only when that box is
        // empty, so a mistyped code does not cost the lines already gathered.
        if (Edit_Enter->hasFocus() && !Edit_Enter->text().trimmed().isEmpty()) Edit_Enter->clear();
        else if (Edit_Enter1->hasFocus() && !Edit_Enter1->text().trimmed().isEmpty()) Edit_Enter1->clear();
        else BitBtn_Cancel->click();
        return true;
    default: break;
    }
    // The grids' own keys.
    const bool inReturn = DBGrid_Return->hasFocus();
    const bool inExchange = DBGrid_Exchange->hasFocus();
    // Outside the grids the characters below are ordinary typing and have to reach the focused
    // widget.
    if (!inReturn && !inExchange) return false;
    Document_Grid_Controller* g = inReturn ? Return_Grid : Exchange_Grid;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_AsciiTilde: g->Run(Grid_Command::Edit_Price); return true;
    // On a US keyboard the slash shares its key with the question mark, and the backslash with the
    // bar, so the command works with and without Shift.
    case Qt::Key_Slash:
    case Qt::Key_Question:
    case Qt::Key_Backslash:
    case Qt::Key_Bar: g->Run(Grid_Command::Edit_Discount_Rate); return true;
    case Qt::Key_Dollar: g->Run(Grid_Command::Edit_Amount); return true;
    case Qt::Key_Greater:
    case Qt::Key_Less: g->Run(Grid_Command::Edit_Discount); return true;
    case Qt::Key_Asterisk: g->Run(Grid_Command::Edit_Quantity); return true;
    case Qt::Key_Underscore: g->Run(Grid_Command::Quantity_Reduce); return true;
    case Qt::Key_Minus:
        // In a grid only the keypad's minus lowers the quantity; the one in the main block passes
        // on. The plus key is taken from both.
        if (!keypad) return false;
        g->Run(Grid_Command::Quantity_Reduce);
        return true;
    case Qt::Key_Plus: g->Run(Grid_Command::Quantity_Add); return true;
    case Qt::Key_Delete: (inReturn ? BitBtn_Delete : BitBtn_Delete1)->click(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a grid, as on an empty entry box: the lines go to the sale.
        BitBtn_OK->click();
        return true;
    default: return false;
    }
}

bool Tform_return_exchange_item::eventFilter(QObject* watched, QEvent* event)
{
    // The hint is set as the focus arrives and not once at the start, so it follows the file's
    // present content.
    if (event->type() == QEvent::FocusIn && (watched == Edit_Enter || watched == Edit_Enter1))
        static_cast<QWidget*>(watched)->setToolTip(Entry_Hint());
    if (event->type() == QEvent::KeyRelease && (watched == Edit_Enter || watched == Edit_Enter1)) {
        // A press at tick 1000 and a release at 1080 give a hold of 80. The text changes on the
        // press, so Edit_EnterChange judges by the hold of the key before: a scanner's short holds
        // keep the list closed, and slower typing opens it from the next key on.
        Key_Up_Tick = Tick();
        Key_Hold_Time = Key_Up_Tick - Key_Down_Tick;
    }
    if (event->type() == QEvent::KeyPress && (watched == Edit_Enter || watched == Edit_Enter1)) {
        Key_Down_Tick = Tick();
        const bool exchange = watched == Edit_Enter1;
        // A key that served as a command ends here and is not typed. One that Entry_Key leaves
        // goes on to the line edit.
        if (Entry_Key(static_cast<QLineEdit*>(watched), exchange, static_cast<QKeyEvent*>(event))) return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

bool Tform_return_exchange_item::Entry_Key(QLineEdit* entry, bool exchange, QKeyEvent* e)
{
    Document_Grid_Controller* g = exchange ? Exchange_Grid : Return_Grid;
    TMemDataset* ds = exchange ? MemDataset_Exchange : MemDataset_Return;
    QListWidget* list = exchange ? ListBox_Barcodes1 : ListBox_Barcodes;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter has three meanings, tried in this order: it picks the highlighted hit, sends the
        // lines to the sale when the box is empty, or reads the text as a code. An open list
        // without a highlighted row does not count, so a scanner's closing Enter still reads its
        // own code.
        if (!list->isHidden() && list->currentRow() >= 0) ListBox_BarcodesClick(exchange);
        else if (entry->text().trimmed().isEmpty()) BitBtn_OK->click();
        else (exchange ? BitBtn_Read_Barcode1 : BitBtn_Read_Barcode)->click();
        return true;
    case Qt::Key_Up:
        // The arrows belong to the hit list while it is open and has entries. Otherwise they move
        // the grid's current line, so a line can be chosen for a command without leaving the entry
        // box.
        if (!Move_In_Hit_List(exchange, Qt::Key_Up)) Go_Prior(ds);
        return true;
    case Qt::Key_Down:
        if (!Move_In_Hit_List(exchange, Qt::Key_Down)) Go_Next(ds);
        return true;
    case Qt::Key_Delete:
        (exchange ? BitBtn_Delete1 : BitBtn_Delete)->click();
        return false;
    case Qt::Key_Menu:
        g->Menu()->popup(QCursor::pos());
        return true;
    default: break;
    }
    // One-character commands in the empty box; the character is not typed.
    if (!entry->text().trimmed().isEmpty()) return false;
    const QString t = e->text();
    if (t == QLatin1String(" ")) {
        if (exchange) BitBtn_Select_Items1Click();
        else BitBtn_Select_ItemsClick();
        return true;
    }
    // Each character of chars starts the command on its own; the string is a set and not a
    // sequence. The characters largely match the keys FormKeyDown takes in the grids.
    static const struct {
        const char* chars;
        Grid_Command command;
    } table[] = {{"~", Grid_Command::Edit_Price},     {"/\\", Grid_Command::Edit_Discount_Rate},
                 {"$", Grid_Command::Edit_Amount},    {"<>", Grid_Command::Edit_Discount},
                 {"*", Grid_Command::Edit_Quantity}, {"-", Grid_Command::Quantity_Reduce},
                 {"=+", Grid_Command::Quantity_Add}};
    // Shift and other keys without a character give an empty text, and contains() is true for an
    // empty text, so without this test such a key would run the first command in the table.
    if (t.size() != 1) return false;
    for (const auto& row : table) {
        if (QString::fromLatin1(row.chars).contains(t)) {
            g->Run(row.command);
            return true;
        }
    }
    return false;
}
