#pragma once
// What the count sheet and the transfer sheet windows share: the entry page
// of a document entered by barcode (lines in memory, the barcode box with its
// look-up order and command characters, the line menu, "/" anywhere, export,
// import, locate, save keys) and the list page of saved sheets (sheets by
// date range, the lines of the sheet under the cursor, delete, print, export).
// Each window names its lines, texts and tables, adds its own boxes and
// implements adding a found row and saving.
#include "inventory/stock_store.h"
#include "inventory/inventory_picker.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/background_read.h"
#include "core/csv.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "widgets/form_helpers.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class Entry_Hit_List;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QAction;

// A number field of a line as a money value.
Currency Line_Money(const TDataSet* lines, const char* field);

// One part of a row's status line (the sheets' lines and lists, the stock
// changes): its caption, then the field as text, as a number in the
// quantity format, or (Row) the row's number.
struct Status_Part {
    enum Kind { Text, Quantity, Row };
    QString caption;               // "  品名："
    const char* field = nullptr;   // "PIN_MING"; unused for Row
    Kind kind = Text;
};
// The status line of the current row of ds: every part's caption and value in turn.
QString Row_Status_Text(const TDataSet* ds, const QList<Status_Part>& parts);

// The item texts, id and time of the current line.
void Read_Line_Item(const TDataSet* lines, Stock_Line_Item& item);
// Copies the item row's texts into the current line (in edit): ID1 and the
// fields named.
void Copy_Item_Texts(TDataSet* lines, const TDataSet* row, std::initializer_list<const char*> fields);

// The texts and tables that tell the two sheets apart.
struct Stock_Sheet_Texts {
    QString entryButton;       // "开始盘点(&S)"
    QString listButton;        // "盘点管理(&L)"
    QString entryCaption;      // "开始盘点"
    QString listCaption;       // "盘点管理"
    QString orderIdLabel;      // "盘点单号："
    QString dateLabel;         // "盘点日期(&D)："
    QString quantityField;     // "PAN_DIAN_SHU_LIANG"
    QString modifyPrompt;      // "请输入商品盘点数量："
    QString accumulatePrompt;  // "请输入累加盘点数量："
    QString zeroWarning;       // "提示：当前盘点数量为0，请检查。"
    QString emptyQuestion;     // the question of "清空数据"
    QString unsavedQuestion;   // asked before unsaved lines are dropped
    QString table;             // "PAN_DIAN_BIAO"
    QString generator;         // "PAN_DIAN_DAN_HAO"
    QString groupReport, detailReport;     // "stock_taking_group.lrf", ...
    QString groupTitle, detailTitle;
    // The list page: the sheet statement before and after its WHERE text
    // ("select DAN_HAO,SUM(..) AS ..,CAO_ZUO_YUAN,RI_QI FROM T ", "GROUP BY ..
    // order by DAN_HAO"), the WHERE template of the search and the columns a
    // sheet row is told apart by (a sheet is deleted by them).
    QString groupSelect;
    QString groupTail;
    QString whereTemplate;
    QStringList sheetColumns;
    QString findMissing;       // "找不到此盘点单。"
};

// A warehouse filter of the list page: its box, caption and compared column.
struct Stock_List_Warehouse {
    const char* boxName;       // "ComboBox_CANG_KU1"
    QString caption;           // "仓库："
    QString column;            // "CANG_KU"
    bool alwaysShown = false;  // false: hidden (with its label) when there are no warehouses
};

// A summary box of the list page: the record count, a column's total, or the
// average price (amount total / quantity total, 0 without quantity).
struct Stock_List_Box {
    enum Kind { Count, Sum, Average } kind;
    const char* name;          // "Edit_GROUP_Records_Count"
    QString caption;           // "总记录数："
    QString column;            // summed column; for Average: the amount column
    QString quantityColumn;    // Average only
};

class TStock_Sheet_Form : public TModuleForm {
    Q_OBJECT
public:
    TStock_Sheet_Form(const QString& componentName, const Stock_Sheet_Texts& texts, QWidget* parent);

    // --- top strip ---------------------------------------------------------------
    QPushButton* BitBtn_Purchase_Order = nullptr;
    QPushButton* BitBtn_List = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Add = nullptr;
    QWidget* TabSheet_List = nullptr;

    // --- entry page ----------------------------------------------------------------
    QLineEdit* Edit_Enter = nullptr;
    QPushButton* BitBtn_Read_Barcode = nullptr;
    QPushButton* BitBtn_Locate_Barcode = nullptr;
    QPushButton* BitBtn_Select_Items = nullptr;
    QPushButton* BitBtn_Export_Data = nullptr;
    QPushButton* BitBtn_Import_Data = nullptr;
    QPushButton* BitBtn_Empty_Data = nullptr;
    QLineEdit* Edit_Order_Id = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QComboBox* ComboBox_Person = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    TMemDataset* Lines = nullptr;          // MemDataset_Stocks / MemDataset_Trans
    TDataSource* Lines_Source = nullptr;
    TDBGrid* Lines_Grid = nullptr;
    QMenu* Lines_Menu = nullptr;
    QAction* MenuItem_Add = nullptr;          // "数量 +"
    QAction* MenuItem_Sub = nullptr;          // "数量 -"
    QAction* MenuItem_Modify = nullptr;       // "修改数量 *"
    QAction* MenuItem_Accumulate = nullptr;   // "累加数量  /"
    QAction* MenuItem_Export = nullptr;       // "导出数据"
    QAction* MenuItem_Import = nullptr;       // "导入数据"
    QAction* MenuItem_Empty = nullptr;        // "清空数据"
    QAction* MenuItem_Delete = nullptr;       // "删除选择"
    QCheckBox* CheckBox_Auto_Quantity = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_Print = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QListWidget* ListBox_Barcodes = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TZQuery* ZQuery1 = nullptr;
    Entry_Hit_List* m_hitList = nullptr;   // the search behind ListBox_Barcodes

    // --- list page -----------------------------------------------------------------
    QComboBox* ComboBox_Select_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QComboBox* ComboBox_Select_Barcode = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Find_Order = nullptr;
    QPushButton* BitBtn_Delete_Order_Group = nullptr;
    QPushButton* BitBtn_Print_Order_Group = nullptr;
    QPushButton* BitBtn_Export_Order_Group = nullptr;
    QPushButton* BitBtn_Delete_Order_Detial = nullptr;
    QPushButton* BitBtn_Print_Order_Detial = nullptr;
    QPushButton* BitBtn_Export_Order_Detial = nullptr;
    TDBGrid* DBGrid_Group = nullptr;
    TDataSource* Datasource_Group = nullptr;
    // The sheets of a search are read off the window's thread (the status
    // line says so, the first Esc on the list page stops it with
    // "查询已停止"); the totals of a long list follow on a connection of
    // their own.
    Background_Query* ZQuery_Group = nullptr;
    TDBGrid* DBGrid_Detail = nullptr;
    TDataSource* Datasource_Detail = nullptr;
    // The lines of the sheet chosen are read off the window's thread too (a
    // count can hold 100,000 lines): choosing another sheet stops the read
    // of the one before; Esc on the list page stops it with "查询已停止".
    // Their totals follow on a connection of their own when the sheet has
    // more lines than the first page.
    Background_Query* ZQuery_Detail = nullptr;
    QHBoxLayout* Detail_Buttons = nullptr;   // a window adds its own line buttons here
    QComboBox* ComboBox_Select_Person = nullptr;
    QList<QComboBox*> List_Warehouse_Boxes;    // ComboBox_CANG_KU1 (and ComboBox_CANG_KU3)
    QList<QLabel*> List_Warehouse_Labels;
    QMenu* PopupMenu_Group = nullptr;
    QMenu* PopupMenu_Detail = nullptr;

    qint64 Key_Down_Tick = 0;
    qint64 Key_Up_Tick = 36;
    qint64 Key_Hold_Ms = 36;

    // Handlers.
    virtual void BitBtn_Purchase_OrderClick();
    // The entry page as the launcher opens it (the options as stored).
    void Open_Entry_Page();
    void BitBtn_ListClick();
    void BitBtn_Read_BarcodeClick();
    void ListBox_BarcodesClick();
    void BitBtn_Locate_BarcodeClick();
    void BitBtn_CancelClick();
    void BitBtn_SearchClick();
    void BitBtn_Find_OrderClick();
    void BitBtn_Delete_Order_GroupClick();
    bool BitBtn_Print_Order_DetialClick();
    bool BitBtn_Print_Order_GroupClick();
    void Quantity_Step(int delta);
    void Modify_Quantity();
    void Accumulate_Quantity();
    void Export_Lines();
    void Import_Lines();
    void Empty_Lines();
    void Clear_All_Lines();
    // The line a scan of the item accumulates on, -1 for a new line.
    int Accumulate_Target(const QString& itemId) const;
    // The next sheet number (the generator's current value + 1) into Edit_Order_Id.
    void Show_Next_Sheet_Number();
    // The sheet number under the list's cursor, 0 when none.
    int Current_Sheet() const;
    QVariant Current_Sheet_Value() const;   // null when no sheet is listed
    // The sheet whose lines the line list shows: the one under the cursor,
    // or the sheet just saved while it is printed by its number.
    int Detail_Sheet() const { return m_detailSheet > 0 ? m_detailSheet : Current_Sheet(); }

    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void Reopen_List_Queries() override;
    QWidget* Focus_Target() const override;

protected:
    // The window's part.
    virtual void Add_Found_Row(TZQuery* row) = 0;
    virtual void Save_Sheet(bool print) = 0;
    // Waits for the chosen sheet's lines and their totals still being read
    // (the commands that act on the lines wait, the wait cursor up); true
    // when the lines are open afterwards.
    bool Finish_Detail();
    // Checks before an entry is read or the picker opened; false stops.
    virtual bool Before_Read(bool clearEntry) { (void)clearEntry; return true; }
    virtual void Fill_Picker_Call(Inventory_Picker_Call& call) { (void)call; }
    // After the quantity of the current line (in edit) changed.
    // imported: the line came from a file (its price is read again).
    virtual void Recompute_Line(bool imported) = 0;
    // What the imported lines' Recompute_Line takes from the database, read
    // before they are added (off the window's thread): false when given up
    // (nothing is imported).
    virtual bool Read_Import_Inputs(const CsvImport& rows) { (void)rows; return true; }
    // The warehouse boxes, filled again whenever the entry page shows.
    virtual void Refresh_Warehouse_Boxes();
    void Refresh_List_Warehouse_Boxes();
    virtual void Update_Totals() = 0;
    virtual QString Line_Status_Text() const = 0;
    virtual void Setup_Line_Columns() = 0;
    virtual void Setup_List_Columns() = 0;
    // The record line of the sheet (or line) under the list's cursor.
    virtual QString Group_Status_Text() const = 0;
    virtual QString Detail_Status_Text() const { return QString(); }
    // The texts of the sheet list's (group) or the lines' print.
    virtual QList<QPair<QString, QString>> Print_Texts(bool group) const = 0;
    // The text of a summary box of the list page.
    QString Box_Text(const char* name) const;
    // Names the line dataset, its grid and its pop-up menu, then defines and
    // opens the lines: ID and ID1, the item texts (TIAO_MA, PIN_MING, DAN_WEI,
    // GUI_GE, LEI_BIE), the numbers, the further texts and SHI_JIAN.
    void Define_Lines(const char* datasetName, const char* gridName, const char* menuName,
                      std::initializer_list<const char*> numbers, std::initializer_list<const char*> texts);
    // Runs visit on every line in order, the grid not repainting meanwhile;
    // the current line stays current.
    void For_Each_Line(const std::function<void()>& visit) const;
    // The sums of number fields over every line, in the order asked.
    QList<Currency> Sum_Lines(std::initializer_list<const char*> fields) const;
    // What one scan adds: 1 with CheckBox_Auto_Quantity ticked, else the
    // number typed into the input box (default "1"); nothing when cancelled,
    // the barcode box then emptied and focused.
    std::optional<Currency> Scan_Quantity(const QString& caption, const QString& prompt);
    // Puts the lines in edit on the line a scan of the item grows, returning
    // its quantity before, or appends a new line stamped with the time
    // (returning nothing). The caller holds an Edit_Guard.
    std::optional<Currency> Edit_Item_Line(const QString& itemId);
    // Recomputes and posts the line in edit; false, the edit cancelled, when
    // the post is refused.
    bool Post_Item_Line();
    void Open_Picker(const QString& search, bool checked);
    // The list page's filters and summary boxes; called once by the window's
    // constructor, before the first search.
    void Build_List_Filters(const QList<Stock_List_Warehouse>& warehouses, const QList<Stock_List_Box>& groupBoxes,
                            const QList<Stock_List_Box>& detailBoxes);
    // The item columns a line grid starts with (序号, 商品编号, 条码, 品名,
    // 单位, 规格, 类别), and those of the list page's line grid (序号 to 类别
    // without the item number, with their shares of the width).
    static QList<GridColumnSetup> Line_Item_Columns();
    static QList<GridColumnSetup> Detail_Item_Columns();
    // A warehouse box of the add page is wide enough for a warehouse's whole
    // name, whatever box shares its column.
    static void Show_Warehouse_Names_Whole(QComboBox* box);
    // The first fill of both pages: the totals, the line columns, the saved
    // sheets and the next sheet number. Called last by the window's constructor.
    void Fill_Pages();
    // Status-line hints by control name (the name must exist).
    void Set_Hints(const QList<QPair<const char*, QString>>& hints);
    // Where the window's own list boxes go (after the warehouse filters).
    QHBoxLayout* List_Filters = nullptr;

    // The layout rows a window adds its boxes to.
    QGridLayout* Header_Grid = nullptr;
    QHBoxLayout* Totals_Row = nullptr;
    QHBoxLayout* Bottom_Row = nullptr;
    Stock_Sheet_Texts m_texts;
    // After a save: the list shows the saved sheet under its cursor.
    void Show_Saved_Sheet(int sheetNo, bool print);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A delete of saved rows (sql with values) on the window's write road;
    // false when it failed (told) or its wait was given up.
    bool deleteSaved(const QString& sql, const QVariantList& values);
    void buildEntryPage();
    void buildListPage();
    void showEntryPage();
    bool entryKeyDown(QKeyEvent* e);
    bool commandCharacter(const QString& text);
    void groupRowChanged();
    void detailRowChanged();
    void refillPersonBox();
    void groupSummary();
    void detailSummary();
    // The summary boxes of rows: their sums when every row is read, else
    // the statement's aggregates over fromSql read on a connection of their
    // own (run and pending as Start_Totals_Read keeps them); a closed list
    // shows zeros.
    void summarise(const QList<Stock_List_Box>& boxes, const TZQuery& rows, Background_Read& read, int& run, bool& pending,
                   const QString& fromSql, const QVariantList& params);
    bool printList(bool group);
    void showBoxes(const QList<Stock_List_Box>& boxes, const QVariantList& aggregates);
    // The sheet statement of the list's boxes, opened off the window's thread
    // (a search) or at once (a reopen that keeps its row).
    // Reads the sheets again off the window's thread, standing on sheet
    // (when given) wherever it is in the list; then runs once the first rows
    // are there, before the list's totals and lines follow its row.
    void openGroup(const QVariant& sheet = {}, std::function<void()> then = {});
    void groupOpened();
    // Reads the lines of the sheet (null: none) off the window's thread;
    // then, once they are there, runs then.
    void openDetail(const QVariant& sheet, std::function<void()> then = {});
    // The record line of the sheet under the list's cursor (the defaults
    // when none).
    void showGroupStatus();
    QVariant m_detailReading;    // the sheet whose lines are being read or shown
    Background_Read* m_detailTotalsRead = nullptr;
    int m_detailTotalsRun = 0;
    bool m_detailTotalsPending = false;
    Background_Read* m_groupTotalsRead = nullptr;
    int m_groupTotalsRun = 0;
    bool m_groupTotalsPending = false;
    QVBoxLayout* m_listLayout = nullptr;
    QHBoxLayout* m_groupBoxRow = nullptr;
    QHBoxLayout* m_detailBoxRow = nullptr;
    QList<Stock_List_Box> m_groupBoxes, m_detailBoxes;
    QList<Stock_List_Warehouse> m_warehouses;
    QString m_groupSql;          // the sheet statement as last run, without its order
    QVariantList m_groupParams;  // its values, in the order of its markers
    int m_detailSheet = 0;       // a sheet printed by its number, 0 otherwise
    void changeQuantity(const std::function<Currency(Currency)>& change);
};
