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
#include "shell/module_form.h"
#include "shell/window_parts.h"

#include "foundation/dataset.h"
#include "foundation/dbgrid.h"

#include <QString>
#include <functional>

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
class QAction;

// A number field of a line as a money value.
Currency Line_Money(const TDataSet* lines, const char* field);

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
    QString groupSums;         // the summed columns of a sheet, "sum(X) as X,..."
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
    TZQuery* ZQuery_Group = nullptr;
    TDBGrid* DBGrid_Detail = nullptr;
    TDataSource* Datasource_Detail = nullptr;
    TZQuery* ZQuery_Detail = nullptr;
    QHBoxLayout* Detail_Buttons = nullptr;   // a window adds its own line buttons here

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

    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void Reopen_List_Queries() override;
    QWidget* Focus_Target() const override;

protected:
    // The window's part.
    virtual void Add_Found_Row(TZQuery* row) = 0;
    virtual void Save_Sheet(bool print) = 0;
    // Checks before an entry is read or the picker opened; false stops.
    virtual bool Before_Read(bool clearEntry) { (void)clearEntry; return true; }
    virtual void Fill_Picker_Call(Inventory_Picker_Call& call) { (void)call; }
    // After the quantity of the current line (in edit) changed.
    // imported: the line came from a file (its price is read again).
    virtual void Recompute_Line(bool imported) = 0;
    // The warehouse boxes, filled again whenever the entry page shows.
    virtual void Refresh_Warehouse_Boxes();
    virtual void Update_Totals() = 0;
    virtual QString Line_Status_Text() const = 0;
    virtual void Setup_Line_Columns() = 0;
    virtual void Setup_List_Columns() = 0;
    void Open_Picker(const QString& search, bool checked);

    // The layout rows a window adds its boxes to.
    QGridLayout* Header_Grid = nullptr;
    QHBoxLayout* Totals_Row = nullptr;
    QHBoxLayout* Bottom_Row = nullptr;
    Stock_Sheet_Texts m_texts;
    // After a save: the list shows the saved sheet under its cursor.
    void Show_Saved_Sheet(int sheetNo, bool print);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEntryPage();
    void buildListPage();
    void showEntryPage();
    bool entryKeyDown(QKeyEvent* e);
    bool commandCharacter(const QString& text);
    void groupRowChanged();
    void changeQuantity(const std::function<Currency(Currency)>& change);
};
