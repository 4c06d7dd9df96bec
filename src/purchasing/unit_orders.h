#pragma once
// The purchase order window: its entry page records purchase orders and
// purchase returns line by line from a barcode box; its list page finds,
// prints, deletes and reads back saved orders.
//
// Openers: Open_Purchase_Order (entry page, purchase), Open_Return_Order
// (entry page, return), Open_Orders_List (list page) through the launcher.
// The item picker writes into MemDataset_Orders (Open_Order_Item_Picker), the
// line editor through Add_Item_Line and the current line; "批量导入" pastes
// columns of a spreadsheet into the lines through the paste dialog
// (target "jinhuobiao", orders_paste.cpp).
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/unit_import_mode.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/background_read.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "widgets/form_helpers.h"
#include "purchasing/order_rules.h"
#include "purchasing/order_store.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QAction;
class Entry_Hit_List;

// The purchase list's barcode box entries for a typed text: the purchase
// lines' barcodes that start with it (each once, at most Type_Ahead_Entries).
QStringList Purchase_Barcodes_Starting_With(Connection& c, const QString& typed);

// The purchase lines' suppliers, each once in name order, as "SELECT
// DISTINCT GONG_YING_SHANG FROM JIN_HUO_BIAO" gives them (a null string
// first when a line has none), read down the supplier index.
QStringList Purchase_Suppliers(Connection& c);
// The same names read off the window's thread, on a connection of the
// read's own (a supplier box fills when they arrive; the window opens and
// searches meanwhile): shown(names) runs on the owner's thread, unless a
// newer read or the owner's end dropped this one. A failed read leaves
// the box as it is.
void Read_Purchase_Suppliers(Background_Read& read, std::function<void(const QStringList& names)> shown);

class Tform_orders : public TModuleForm, public Orders_Entries {
    Q_OBJECT
public:
    explicit Tform_orders(QWidget* parent = nullptr);
    ~Tform_orders() override;

    // --- top strip -----------------------------------------------------------------
    QPushButton* BitBtn_Purchase_Order = nullptr;
    QPushButton* BitBtn_Return_Order = nullptr;
    QPushButton* BitBtn_List = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Add = nullptr;
    QWidget* TabSheet_List = nullptr;

    // --- entry page ----------------------------------------------------------------
    QComboBox* ComboBox_Mode = nullptr;
    QLineEdit* Edit_Order_Id = nullptr;
    QComboBox* ComboBox_Supplier = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QComboBox* ComboBox_Person = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* Combobox_CANG_KU = nullptr;
    QLineEdit* Edit_Enter = nullptr;
    QPushButton* BitBtn_Read_Barcode = nullptr;
    QPushButton* BitBtn_Read_Order_Id = nullptr;
    QPushButton* BitBtn_Select_Items = nullptr;
    QPushButton* BitBtn_Import_Orders = nullptr;
    QMenu* PopupMenu_Import_Orders = nullptr;   // the paste commands, built on first use
    // The lines as the paste dialog writes them.
    Paste_Target Order_Paste;
    // "批量导入(&I)": the paste menu at the mouse position.
    void BitBtn_Import_OrdersClick();
    // One paste command: the dialog for the column key with its prompt.
    void Paste_Order_Column(const QString& columnKey, const QString& prompt);
    TDBGrid* DBGrid_Orders = nullptr;
    TDataSource* Datasource_Orders = nullptr;
    TMemDataset* MemDataset_Orders = nullptr;
    QCheckBox* CheckBox_Update_Ku_Cun = nullptr;
    QCheckBox* CheckBox_Update_Jin_Jia = nullptr;
    QCheckBox* CheckBox_Update_Ling_Shou_Jia = nullptr;
    QCheckBox* CheckBox_Update_Hui_Yuan_Jia = nullptr;
    QLineEdit* Edit_Quantity = nullptr;
    QLineEdit* Edit_Total = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_Print = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QListWidget* ListBox_Barcodes = nullptr;
    QMenu* PopupMenu_DBGrid_Orders = nullptr;
    QAction* MenuItem_Edit_Quantity = nullptr;       // "修改数量 *"
    QAction* MenuItem_Edit_Price = nullptr;          // "修改进价 ~"
    QAction* MenuItem_Edit_Amount = nullptr;         // "修改金额 $"
    QAction* MenuItem_Edit_Retail_Price = nullptr;   // "修改零售价"
    QAction* MenuItem_Edit_Member_Price = nullptr;   // "修改会员价"
    QAction* MenuItem_Delete = nullptr;        // "删除选择"
    QAction* MenuItem_Clear = nullptr;         // "清空所有"
    TStatusBar* StatusBar1 = nullptr;
    TZQuery* ZQuery1 = nullptr;
    Entry_Hit_List* m_hitList = nullptr;   // the search behind ListBox_Barcodes

    // --- list page -----------------------------------------------------------------
    QComboBox* ComboBox_Select_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QComboBox* ComboBox_Select_Supplier = nullptr;
    QComboBox* ComboBox_Select_Barcode = nullptr;
    QLabel* Label_CANG_KU1 = nullptr;
    QComboBox* Combobox_CANG_KU1 = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Delete_Order_Group = nullptr;
    QPushButton* BitBtn_Print_Order_Group = nullptr;
    QPushButton* BitBtn_Find_Order = nullptr;
    QPushButton* BitBtn_Export_Order_Group = nullptr;
    TDBGrid* DBGrid_JIN_HUO_BIAO_GROUP = nullptr;
    TDataSource* Datasource_JIN_HUO_BIAO_GROUP = nullptr;
    // The orders: a search reads them off the window's thread (the status
    // line says so, the first Esc on the list page stops it with
    // "查询已停止"); their count and sums follow on a connection of their own.
    Background_Query* ZQuery_JIN_HUO_BIAO_GROUP = nullptr;
    QLineEdit* Edit_GROUP_Quantity = nullptr;
    QLineEdit* Edit_GROUP_Total = nullptr;
    QLineEdit* Edit_GROUP_Avg_Cost_Price = nullptr;
    QLineEdit* Edit_GROUP_Records_Count = nullptr;
    QPushButton* BitBtn_Delete_Order_Detial = nullptr;
    QPushButton* BitBtn_Print_Order_Detial = nullptr;
    QPushButton* BitBtn_Export_Order_Detial = nullptr;
    TDBGrid* DBGrid_JIN_HUO_BIAO_DETAIL = nullptr;
    TDataSource* Datasource_JIN_HUO_BIAO_DETIAL = nullptr;
    // The lines of the order chosen: read off the window's thread as the
    // list's row changes (the status line says so, Esc stops it); those of
    // the order before go at once. Printing and exporting wait for them.
    Background_Query* ZQuery_JIN_HUO_BIAO_DETIAL = nullptr;
    QLineEdit* Edit_DETIAL_Quantity = nullptr;
    QLineEdit* Edit_DETIAL_Total = nullptr;
    QLineEdit* Edit_DETIAL_Avg_Cost_Price = nullptr;
    QLineEdit* Edit_DETIAL_Records_Count = nullptr;

    // --- the key-hold scanner test ---------------------------------------------------
    qint64 Key_Down_Tick = 0;
    qint64 Key_Up_Tick = 36;
    qint64 Key_Hold_Ms = 36;
    // The clock of the key-hold test (milliseconds); tests set their own.
    std::function<qint64()> Tick_Count;

    // --- entry points (the launcher's Open_Purchase_Order, Open_Return_Order,
    // Open_Orders_List) ---------------------------------------------------------
    void Show_Purchase_Order() override;
    void Show_Return_Order() override;
    void Show_List() override;
    QWidget* Focus_Target() const override;

    Order_Mode Mode() const;
    // Adds the item row with this id as a line (quantity asked unless given),
    // by the accumulate rule. The item picker's way in.
    bool Add_Item_Line(int itemId, std::optional<Currency> quantity = std::nullopt);
    // Opens the item picker on this order's lines (BitBtn_Select_Items, and a
    // typed name that several items share).
    void Open_Order_Item_Picker(const QString& searchText, const QString& warehouse);
    // The line a scan of the item accumulates on (the accumulate rule over
    // the current lines), -1 for a new line.
    int Accumulate_Target(const QString& itemId) const;
    // The lines of the entry page as the save writes them.
    QList<Order_Line> Order_Lines() const;

    // Handlers.
    void BitBtn_Purchase_OrderClick();
    void BitBtn_Return_OrderClick();
    void BitBtn_ListClick();
    void BitBtn_Read_BarcodeClick();
    void BitBtn_Read_Order_IdClick();
    void BitBtn_SaveClick(bool print);
    void BitBtn_CancelClick();
    void BitBtn_SearchClick();
    void BitBtn_Delete_Order_GroupClick();
    void BitBtn_Delete_Order_DetialClick();
    void BitBtn_Find_OrderClick();
    bool BitBtn_Print_Order_DetialClick();
    bool BitBtn_Print_Order_GroupClick();
    // Prints the lines of one order by its number, whether or not the list's
    // filters show it ("保存打印").
    bool Print_Order_By_Number(int orderId);
    void Edit_EnterChange();
    void ListBox_BarcodesClick();
    void Refresh_Hit_List();
    void ComboBox_ModeChange();
    void Quantity_Step(int delta);
    // The line editor on the current line, in quantity, cost price or amount mode.
    enum class Line_Edit { Quantity, Price, Amount };
    void Edit_Line(Line_Edit what);
    // The retail or member price of the current line through an input box.
    void Edit_Line_Price_Field(const QString& field, const QString& caption, const QString& prompt);
    // "删除选择": asks "删除记录 ？" first.
    void Delete_Current_Line();
    // "清空所有": asks "确认清空 ？" first.
    void Ask_Clear_All_Lines();
    void Clear_All_Lines();
    void Update_Totals();

    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void Reopen_List_Queries() override;
    // The order list read again off the window's thread, standing on this
    // order (PI_CI_RI_QI; invalid: the one it stood on) once it is there.
    void Reopen_List_On(const QVariant& order);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The order the save writes: the header's boxes and the lines.
    struct Order_Document {
        Order_Header header;
        QList<Order_Line> lines;
        bool operator==(const Order_Document&) const = default;
    };
    Order_Header orderHeader() const;
    // The order whose save's outcome was not known, sent again by the next save.
    Kept_Document<Order_Document, Order_Save_Result> m_order;
    // The item columns both line grids start with (序号, 条码, 品名, 单位, 规格, 类别).
    static QList<GridColumnSetup> itemColumns();
    void buildEntryPage();
    void buildListPage();
    void buildHints();
    bool gridKeyDown(QKeyEvent* e);
    void showEntryPage();
    void resignLines();
    bool entryKeyDown(QKeyEvent* e);
    bool commandCharacter(const QString& text);
    void groupRowChanged();
    // Reads the lines of this order (PI_CI_RI_QI) off the window's thread,
    // the lines and totals shown before cleared at once and a read of
    // another order's lines still running dropped; then, once they are
    // there, runs then. Unless then is given, the same order's lines shown
    // or being read already stay as they are.
    void openDetail(int order, std::function<void()> then = {});
    // No lines: the read of them stopped, the grid and totals emptied.
    void clearDetail();
    void clearDetailTotals();
    void showGroupStatus();
    int m_detailOrder = -1;        // the order whose lines are read or shown
    void showNextOrderId();
    bool printOrderLines(const QString& orderId, const QString& supplier, const QString& type);
    void detailSummary();
    void groupSummary();
    QString m_groupWhere;          // the WHERE text of the last search
    QVariantMap m_groupParams;     // and its parameters
    qint64 m_groupRows = 0;        // the orders it lists
    void showGroupTotals(const List_Summary& s, qint64 orders);
    Background_Read* m_totalsRead = nullptr;
    Background_Read* m_suppliersRead = nullptr;   // the supplier box's names
    Background_Read* m_orderIdRead = nullptr;     // the next order's number
    int m_totalsRun = 0;
    bool m_totalsPending = false;
    void refillListBoxes();
    void pole(const QString& text, int lampMode);
    qint64 tick() const;
    bool Add_Line_From_Query(TZQuery* q, std::optional<Currency> quantity);
    // Puts the order lines in edit on a line (from 0), returning its quantity
    // before, or appends a new line (line < 0, returning nothing).
    std::optional<Currency> editOrderLine(int line);
};

extern Tform_orders* form_orders;

// The status line of an order line (the entry page's lines and the saved
// lines of the list page): record number, barcode, name, unit, spec,
// category, cost, quantity and amount.
QString Order_Line_Status_Text(TDataSet* ds);
