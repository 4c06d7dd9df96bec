/*
 * Shows the held orders, previews the chosen one and moves its lines back into the open sale.
 * Fill_List puts in the names silently, and FormShow sorts them and loads the first. Each load
 * reads the order's CSV file into a temporary dataset and passes the lines to Grid, which holds
 * them for correction. BitBtn_OKClick gives Grid's lines to the sale and then removes, rewrites or
 * keeps the file. That decision rests on m_loadedName and m_loadedWhole, which
 * ListBox_Hold_OrdersClick sets and which must match what the preview holds.
 */
#include "sales/unit_unhold_order.h"

#include "checkout/sale_lines.h"
#include "core/csv.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sales/document_grid.h"
#include "sales/held_orders.h"
#include "checkout/open_sale.h"
#include "window_base/key_preview.h"
#include "widgets/widget_factory.h"
#include "widgets/window_room.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Sale_Line;

Tform_unhold_order* form_unhold_order = nullptr;

Tform_unhold_order::Tform_unhold_order(QWidget* parent) : TDialogForm(QStringLiteral("form_unhold_order"), parent)
{
    form_unhold_order = this;
    setAttribute(Qt::WA_DeleteOnClose);
    // The preview shows the item's name, colour and size and its figures
    // whole: wider than the design's 688 x 481 where the screen has room.
    const QRect room = Program_Window_Room();
    // Some room is left around the dialog within fixed limits. A room of 1024 x 768 gives 900 x
    // 600; one of 800 x 600 would give 676 x 432 and is raised to 688 x 481.
    setFixedSize(std::clamp(room.width() - 124, 688, 900), std::clamp(room.height() - 168, 481, 600));

    auto* root = new QVBoxLayout(this);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("请移动上下方向键选择要取的单，然后按回车键确认(F1)："));
    ListBox_Hold_Orders = Make<QListWidget>(this, "ListBox_Hold_Orders");
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("单据预览(F2)："));
    DBGrid_Unhold_Order = Make<TDBGrid>(this, "DBGrid_Unhold_Order");
    Datasource_Unhold_Order = Make<TDataSource>(this, "Datasource_Unhold_Order");
    MemDataset_Unhold_Order = Make<TMemDataset>(this, "MemDataset_Unhold_Order");
    Label_Information = Make<QLabel>(this, "Label_Information", QStringLiteral("信息"));
    QFont bold = Label_Information->font();
    bold.setBold(true);
    Label_Information->setFont(bold);
    BitBtn_Delete_Order = Make<QPushButton>(this, "BitBtn_Delete_Order", QStringLiteral("删除(F5)"));
    BitBtn_Empty_Order = Make<QPushButton>(this, "BitBtn_Empty_Order", QStringLiteral("全部删除(F6)"));
    BitBtn_Delete_Record = Make<QPushButton>(this, "BitBtn_Delete_Record", QStringLiteral("删除(F7)"));
    BitBtn_Empty_Records = Make<QPushButton>(this, "BitBtn_Empty_Records", QStringLiteral("删除所有(F8)"));
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定(Enter)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    // Enter takes the order back (the key preview clicks 确定): that button
    // is drawn as the default one, never a delete button.
    for (QPushButton* b : {BitBtn_Delete_Order, BitBtn_Empty_Order, BitBtn_Delete_Record, BitBtn_Empty_Records, BitBtn_OK,
                           BitBtn_Cancel})
        b->setAutoDefault(false);
    BitBtn_OK->setDefault(true);

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(Label2, 0, 1);
    top->addWidget(ListBox_Hold_Orders, 1, 0);
    top->addWidget(DBGrid_Unhold_Order, 1, 1);
    top->setColumnStretch(0, 1);
    top->setColumnStretch(1, 3);
    root->addLayout(top, 1);
    root->addWidget(Label_Information);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn_Delete_Order, BitBtn_Empty_Order, BitBtn_Delete_Record, BitBtn_Empty_Records,
                           BitBtn_OK, BitBtn_Cancel})
        buttons->addWidget(b);
    root->addLayout(buttons);

    // The preview: the sale's 51 fields, every number a double.
    Define_Document_Lines(*MemDataset_Unhold_Order, Document_Grid_Kind::Take_Back);
    // The dataset is bound before Grid is created, but OnDataChange is set only afterwards. Its
    // handler uses Grid, so it must not be installed any earlier.
    Datasource_Unhold_Order->SetDataSet(MemDataset_Unhold_Order);
    DBGrid_Unhold_Order->SetDataSource(Datasource_Unhold_Order);
    DBGrid_Unhold_Order->SetRowSelect(true);
    Grid = new Document_Grid_Controller(Document_Grid_Kind::Take_Back, MemDataset_Unhold_Order, DBGrid_Unhold_Order,
                                        Label_Information, this);
    // Delete requests raised by the controller run the same methods as the F7 and F8 buttons, so
    // there is one path for each.
    Grid->OnDeleteLine = [this] { BitBtn_Delete_RecordClick(); };
    Grid->OnEmptyLines = [this] { BitBtn_Empty_RecordsClick(); };
    Datasource_Unhold_Order->OnDataChange = [this](TDataSource&) { Grid->Data_Change(); };
    // A command hidden on the sales window is hidden here too.
    Grid->Copy_Sales_Menu_Visibility();
    DBGrid_Unhold_Order->OnDblClick = [this](TDBGrid&) { Grid->Run(Grid_Command::Edit_Price); };
    // Display formats.
    for (int i = 0; i < MemDataset_Unhold_Order->FieldCount(); ++i) {
        // Needs the fields to be defined already. Only ftFloat fields get a format: the two
        // quantity fields the quantity format, the others the money format.
        TField* f = MemDataset_Unhold_Order->Fields(i);
        if (f->DataType() != ftFloat) continue;
        const bool quantity = f->FieldName() == QLatin1String(SHU_LIANG) || f->FieldName() == QLatin1String(KU_CUN_SHU_LIANG);
        f->SetDisplayFormat(quantity ? Settings().Quantity_Format : Settings().Money_Format);
    }

    PopupMenu_Delete = Make<QMenu>(this, "PopupMenu_Delete");
    PopupMenu_Delete->addAction(QStringLiteral("删除选择"), this, [this] { BitBtn_Delete_OrderClick(); });
    PopupMenu_Delete->addSeparator();
    PopupMenu_Delete->addAction(QStringLiteral("全部删除"), this, [this] { BitBtn_Empty_OrderClick(); });
    // With this policy Qt only sends the request signal. For a scroll area the position is in
    // viewport coordinates, hence the mapping through viewport() below.
    ListBox_Hold_Orders->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox_Hold_Orders, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_Delete->popup(ListBox_Hold_Orders->viewport()->mapToGlobal(p)); });

    // Arrow keys and mouse both arrive here when the row changes. Code that changes rows itself
    // blocks the list's signals where it wants to decide when the load happens.
    connect(ListBox_Hold_Orders, &QListWidget::currentRowChanged, this, [this] { ListBox_Hold_OrdersClick(); });
    // A click on the order already chosen loads it when nothing of it is
    // loaded (its read given up); loaded, the preview keeps its corrections.
    // The row chosen as the button goes down tells such a click from one
    // that chose the order (which loaded it, or gave it up, already).
    On_Events(ListBox_Hold_Orders->viewport(), {QEvent::MouseButtonPress},
              [this](QEvent*) { m_rowAtPress = ListBox_Hold_Orders->currentRow(); });
    // With row 0 chosen, a press on row 2 stores 0 and the row change loads row 2; the click then
    // finds 2 against 0 and does not load it again. A second click on row 2 stores 2, and loads
    // only if m_loadedName differs from its name.
    connect(ListBox_Hold_Orders, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item == ListBox_Hold_Orders->currentItem() && ListBox_Hold_Orders->row(item) == m_rowAtPress
            && m_loadedName != item->text())
            ListBox_Hold_OrdersClick();
    });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    // Corrections to the lines live in the preview until BitBtn_OKClick, so closing here drops
    // them. Orders already deleted with F5 or F6 stay deleted.
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn_Delete_Order, &QPushButton::clicked, this, [this] { BitBtn_Delete_OrderClick(); });
    connect(BitBtn_Empty_Order, &QPushButton::clicked, this, [this] { BitBtn_Empty_OrderClick(); });
    connect(BitBtn_Delete_Record, &QPushButton::clicked, this, [this] { BitBtn_Delete_RecordClick(); });
    connect(BitBtn_Empty_Records, &QPushButton::clicked, this, [this] { BitBtn_Empty_RecordsClick(); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    Held_Orders_Folder();   // created when missing
    ListBox_Hold_Orders->setFocus();
}

Tform_unhold_order::~Tform_unhold_order()
{
    // Qt deletes child widgets in the base class destructors, after this body, so the grid still
    // exists and its layout can be read.
    if (DBGrid_Unhold_Order) Save_Grid_Layout(DBGrid_Unhold_Order);
    delete Grid;   // unbinds the dataset before it goes
    Grid = nullptr;
    if (form_unhold_order == this) form_unhold_order = nullptr;
}

// Replaces the names with signals blocked, so that clearing and adding do not start a load. The
// preview keeps its content until FormShow or a row change.
void Tform_unhold_order::Fill_List(const QStringList& names)
{
    const QSignalBlocker quiet(ListBox_Hold_Orders);
    ListBox_Hold_Orders->clear();
    ListBox_Hold_Orders->addItems(names);
}

// Blocks until the dialog closes. As WA_DeleteOnClose is set, a caller should not count on the
// object afterwards.
void Tform_unhold_order::Show_Modal() { exec(); }

// Sorting comes before row 0 is chosen, so that the first name in sorted order is the one loaded.
// Signals are blocked meanwhile and the load is called once by hand; otherwise choosing the row
// would load it and the call below would load it again. With an empty list that call returns at
// once.
void Tform_unhold_order::FormShow()
{
    Setup_Grid_Columns();
    {
        const QSignalBlocker quiet(ListBox_Hold_Orders);
        Sort_Strings(ListBox_Hold_Orders);
        if (ListBox_Hold_Orders->count() > 0) ListBox_Hold_Orders->setCurrentRow(0);
    }
    ListBox_Hold_OrdersClick();
    ListBox_Hold_Orders->setFocus();
}

// Sets the field labels and divides the grid's width among the columns. It runs on show and again
// after each load, and does nothing while the dataset is inactive. The leading :: further down
// picks the free function of the same name, which this member would otherwise hide.
void Tform_unhold_order::Setup_Grid_Columns()
{
    if (!MemDataset_Unhold_Order->Active()) return;
    TMemDataset* ds = MemDataset_Unhold_Order;
    // Ten fields get a label, but only seven become columns below; TIAO_MA, YUAN_JIA and
    // ZHE_KOU_LV are labelled without being shown.
    const struct {
        const char* field;
        const char* label;
    } labels[] = {{ID, "序号"}, {TIAO_MA, "条码"}, {PIN_MING, "品名"}, {DAN_WEI, "单位"}, {GUI_GE, "规格"},
                  {SHU_LIANG, "数量"}, {YUAN_JIA, "原价"}, {ZHE_KOU_LV, "折扣%"}, {SHOU_JIA, "售价"}, {SHI_SHOU_JIN_E, "金额"}};
    for (const auto& l : labels) ds->FieldByName(QLatin1String(l.field))->SetDisplayLabel(QString::fromUtf8(l.label));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The item as the receipt names it: its name, unit (or colour) and
    // size (规格); the figures as wide as a line's largest, the
    // name and the size share what is left.
    const QString figure = Format_Money(Settings().Money_Format, Currency::fromString(QStringLiteral("-999999.99")));
    // The narrow columns are measured with sample texts, so their widths come from the grid and
    // not from fixed numbers.
    const double number = Grid_Column_Width(DBGrid_Unhold_Order, QStringLiteral("序号"), QStringLiteral("999"));
    const double unit = Grid_Column_Width(DBGrid_Unhold_Order, QStringLiteral("单位"), QStringLiteral("千克袋"));
    const double amount = Grid_Column_Width(DBGrid_Unhold_Order, QStringLiteral("金额"), figure);
    // Example: a viewport of 620 with number 40, unit 60 and amount 80 leaves 620 - 40 - 60 - 240
    // - 2 = 278, so the name gets 180 and the size 97. Rounding down keeps the sum within the
    // viewport. On a narrow grid the two still share 100.
    const double rest = std::max(100.0, DBGrid_Unhold_Order->viewport()->width() - number - unit - 3 * amount - 2);
    ::Setup_Grid_Columns(DBGrid_Unhold_Order,
                         {{ID, QString(), number, Qt::AlignCenter, QString()},
                          {PIN_MING, QString(), std::floor(rest * 0.65), {}, QString()},
                          {DAN_WEI, QString(), unit, {}, QString()},
                          {GUI_GE, QString(), std::floor(rest * 0.35), {}, QString()},
                          {SHU_LIANG, QString(), amount, right, Settings().Quantity_Format},
                          {SHOU_JIA, QString(), amount, right, Settings().Money_Format},
                          {SHI_SHOU_JIN_E, QString(), amount, right, Settings().Money_Format}});
}

// The item's text is the order's name, from which Held_Order_Path gives the file. With no current
// item the result is an empty string.
QString Tform_unhold_order::Selected_Name() const
{
    const QListWidgetItem* item = ListBox_Hold_Orders->currentItem();
    return item ? item->text() : QString();
}

// Loads the current order into the preview and replaces what was there, corrections included. The
// CSV rows go into a local dataset first and reach Grid as order lines, so a failed read does not
// touch the bound dataset. If the file does not exist, Grid gets no lines and the order counts as
// not read whole.
void Tform_unhold_order::ListBox_Hold_OrdersClick()
{
    if (ListBox_Hold_Orders->count() == 0 || !ListBox_Hold_Orders->currentItem()) return;
    m_loadedName = Selected_Name();
    // Stays false until the row count proves a full read, so each way out before that keeps the
    // held file from being removed.
    m_loadedWhole = false;
    // The file's rows as they were held: the preview shows their lines,
    // which the till let the cashier hold, with no check of their own.
    TMemDataset rows;
    Define_Document_Lines(rows, Document_Grid_Kind::Take_Back);
    const QString file = Held_Order_Path(m_loadedName);
    if (QFileInfo::exists(file)) {
        // The first record is the header and is not counted: four records mean three lines, and
        // only read == 3 counts as whole. A file with just a header gives 0 lines and fails the
        // read > 0 test.
        const int lines = int(Csv_File_Records(file).size()) - 1;
        try {
            const int read = Import_Csv(rows, file, QString(), false);
            m_loadedWhole = read > 0 && read == lines;
        } catch (const std::exception&) {
            // A line the preview cannot take: what was read stays, the file
            // counts as not read whole.
            m_loadedWhole = false;
        }
    }
    // Given up, no order is loaded: the preview empties and nothing is
    // taken back from it.
    if (!Grid->Load(Held_Order_Lines(rows))) {
        // Clearing the name also lets a click on the same row try again, since the itemClicked
        // handler loads when m_loadedName differs from the item's text.
        Grid->Load({});
        m_loadedName.clear();
        m_loadedWhole = false;
    }
    // A scroll bar that comes or goes with the new lines may change the viewport's width, so the
    // columns are divided anew.
    Setup_Grid_Columns();
}

// Deletes the current order's file and its list entry after a question whose default answer is No.
// A file that is already gone is no obstacle; the entry is removed all the same.
void Tform_unhold_order::BitBtn_Delete_OrderClick()
{
    if (ListBox_Hold_Orders->count() == 0) return;
    if (Ask(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    QListWidgetItem* item = ListBox_Hold_Orders->currentItem();
    if (!item) return;
    const QString file = Held_Order_Path(item->text());
    if (QFileInfo::exists(file)) QFile::remove(file);
    {
        // Taking the current item moves the selection and would start a load of its own. Blocked,
        // the list settles on row 0 first, and the call below loads that order once.
        const QSignalBlocker quiet(ListBox_Hold_Orders);
        delete ListBox_Hold_Orders->takeItem(ListBox_Hold_Orders->row(item));
        if (ListBox_Hold_Orders->count() > 0) ListBox_Hold_Orders->setCurrentRow(0);
    }
    if (ListBox_Hold_Orders->count() > 0) ListBox_Hold_OrdersClick();
}

void Tform_unhold_order::BitBtn_Empty_OrderClick()
{
    if (ListBox_Hold_Orders->count() == 0) return;
    if (Ask(QStringLiteral("确认全部删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    {
        // Blocked for the whole loop; otherwise each removal could load the next order just before
        // its file is deleted.
        const QSignalBlocker quiet(ListBox_Hold_Orders);
        // Each pass takes item 0 whether or not its file exists, so the loop ends after as many
        // passes as there are entries.
        while (ListBox_Hold_Orders->count() > 0) {
            const QString file = Held_Order_Path(ListBox_Hold_Orders->item(0)->text());
            if (QFileInfo::exists(file)) QFile::remove(file);
            delete ListBox_Hold_Orders->takeItem(0);
        }
    }
    // No row change signal was sent, so the preview is emptied and the loaded name cleared by
    // hand.
    Grid->Load({});
    m_loadedName.clear();
}

// Works on the preview alone. A line removed here is not offered to the sale, and it is also lost
// from the held order once BitBtn_OKClick removes or rewrites the file.
void Tform_unhold_order::BitBtn_Delete_RecordClick() { Grid->Delete_Current_Line(); }

void Tform_unhold_order::BitBtn_Empty_RecordsClick() { Grid->Delete_All_Lines(); }

// Takes the chosen order back in two stages: the sale receives the preview's lines, then the held
// file is dealt with. The early checks come before the first stage, so a return there changes
// neither the sale nor the file. With an empty list the dialog closes after its message; the other
// early returns leave it open.
void Tform_unhold_order::BitBtn_OKClick()
{
    if (ListBox_Hold_Orders->count() == 0) {
        Show_Message(QStringLiteral("当前没有可取的单。"));
        close();
        return;
    }
    if (!ListBox_Hold_Orders->currentItem()) {
        Show_Message(QStringLiteral("请用上下方向键选择要取的单。"));
        ListBox_Hold_Orders->setFocus();
        return;
    }
    const QString name = Selected_Name();
    const QString file = Held_Order_Path(name);
    // The file may have gone since the list was filled, while the preview still shows its lines;
    // they are not taken back then.
    if (!QFileInfo::exists(file)) {
        Show_Message(QStringLiteral("当前选择的单不存在，请重新选择。"));
        ListBox_Hold_Orders->setFocus();
        return;
    }
    Open_Sale* sale = Open_Sale_Window();
    if (!sale) return;
    // The preview's lines (as corrected there) taken back by the sale; the
    // lines it refuses, by position.
    const QList<Order_Money_Line> lines = Grid->Lines();
    // The positions returned are indexes into this copy of the lines, so the branches below must
    // use the same list and not ask Grid again. From here on the sale has its lines, and only the
    // fate of the file is open.
    const QList<int> refused = sale->Take_Back_Held_Lines(lines);

    // The held file goes only when it was read whole and every line reached
    // the sale; the lines the sale refused stay in it.
    if (!m_loadedWhole || m_loadedName != name) {
        Show_Message(QStringLiteral("挂起的单据“") + name + QStringLiteral("”未能完整读取，单据文件已保留。"));
    } else if (!refused.isEmpty()) {
        // Example: with five lines and refused = {1, 3}, the file is rewritten with lines[1] and
        // lines[3], while the other three are in the sale. The rewritten lines are the preview's,
        // so corrections made there are kept.
        QList<Order_Money_Line> rest;
        QStringList names;
        for (int position : refused) {
            rest << lines[position];
            names << lines[position].name;
        }
        // The message says that the lines are still in the held order, so it appears only after
        // the write has succeeded.
        if (Write_Held_Order(rest, file))
            Show_Message(QStringLiteral("以下商品未能取回，已留在挂起的单据“") + name + QStringLiteral("”中：\r\n")
                         + names.join(QStringLiteral("\r\n")));
    } else {
        QFile::remove(file);
        delete ListBox_Hold_Orders->takeItem(ListBox_Hold_Orders->currentRow());
    }
    close();
}

// Returns true for a key it has used and false to let the focused control have it. Buttons are
// triggered with click(), which does nothing on a disabled button, so a shortcut can do no more
// than the mouse. The line commands go to Grid wherever the focus is.
bool Tform_unhold_order::FormKeyDown(QKeyEvent* e)
{
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Returns true so that each case can run its command and report the key as used in one
    // statement.
    auto run = [this](Grid_Command c) {
        Grid->Run(c);
        return true;
    };
    switch (e->key()) {
    case Qt::Key_F1: ListBox_Hold_Orders->setFocus(); return true;
    case Qt::Key_F2: DBGrid_Unhold_Order->setFocus(); return true;
    case Qt::Key_F5: BitBtn_Delete_Order->click(); return true;
    case Qt::Key_F6: BitBtn_Empty_Order->click(); return true;
    case Qt::Key_F7: BitBtn_Delete_Record->click(); return true;
    case Qt::Key_F8: BitBtn_Empty_Records->click(); return true;
    case Qt::Key_Menu: Grid->Menu()->popup(QCursor::pos()); return true;
    case Qt::Key_AsciiTilde:
    case Qt::Key_Insert: return run(Grid_Command::Edit_Price);
    case Qt::Key_Slash:
    case Qt::Key_Question:
    case Qt::Key_Backslash: return run(Grid_Command::Edit_Discount_Rate);
    case Qt::Key_Dollar: return run(Grid_Command::Edit_Amount);
    case Qt::Key_Greater:
    case Qt::Key_Less: return run(Grid_Command::Edit_Discount);
    case Qt::Key_Asterisk: return run(Grid_Command::Edit_Quantity);
    case Qt::Key_Underscore: return run(Grid_Command::Quantity_Reduce);
    // Only the keypad's minus reduces the quantity; the one on the main keyboard is passed on.
    // Plus has no such test and works from both.
    case Qt::Key_Minus:
        if (keypad) return run(Grid_Command::Quantity_Reduce);
        return false;
    case Qt::Key_Plus: return run(Grid_Command::Quantity_Add);
    // Delete means the whole order in the list and a single line in the grid. With the focus
    // elsewhere the key is passed on.
    case Qt::Key_Delete:
        // Only the focused control's binding runs.
        if (ListBox_Hold_Orders->hasFocus()) BitBtn_Delete_Order->click();
        else if (DBGrid_Unhold_Order->hasFocus()) BitBtn_Delete_Record->click();
        else return false;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: BitBtn_OK->click(); return true;
    case Qt::Key_Escape: BitBtn_Cancel->click(); return true;
    // On a button the arrows move the focus. In the list and the grid they are passed on, because
    // there they move the current row.
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (qobject_cast<QPushButton*>(focusWidget())) {
            Move_Focus_On_Key(this, e->key(), false);
            return true;
        }
        return false;
    default: return false;
    }
}
