#pragma once
// The return and exchange window Tform_return_exchange_item (global
// form_return_exchange_item), "退货换货": two document grids that stage
// lines away from the open sale, the return grid (goods coming back,
// negative quantities) and the exchange grid (goods taken instead). Lines
// come from an earlier receipt (F12), from barcode or name entry and from
// the item picker; OK appends the return lines, then the exchange lines, to
// the open sale, all or nothing, for the checkout to settle.
#include "item_entry/item_hit_search.h"
#include "window_base/dialog_form.h"

#include <QString>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBGrid;
class TMemDataset;
class TZQuery;
class TLookupQuery;
class Document_Grid_Controller;
struct Return_Grid_Target;

class Tform_return_exchange_item : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_return_exchange_item(QWidget* parent = nullptr);   // FormCreate
    ~Tform_return_exchange_item() override;                           // FormDestroy

    // --- return half --------------------------------------------------------
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Enter = nullptr;
    QListWidget* ListBox_Barcodes = nullptr;
    QPushButton* BitBtn_Read_Barcode = nullptr;
    QPushButton* BitBtn_Select_Items = nullptr;
    QPushButton* BitBtn_Read_Order_ID = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox_Salesman = nullptr;
    TDBGrid* DBGrid_Return = nullptr;
    TDataSource* Datasource_Return = nullptr;
    TMemDataset* MemDataset_Return = nullptr;
    QPushButton* BitBtn_Delete = nullptr;
    QPushButton* BitBtn_Empty = nullptr;
    QLabel* Label_Information_Return = nullptr;
    Document_Grid_Controller* Return_Grid = nullptr;

    // --- exchange half ------------------------------------------------------
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_Enter1 = nullptr;
    QListWidget* ListBox_Barcodes1 = nullptr;
    QPushButton* BitBtn_Read_Barcode1 = nullptr;
    QPushButton* BitBtn_Select_Items1 = nullptr;
    TDBGrid* DBGrid_Exchange = nullptr;
    TDataSource* Datasource_Exchange = nullptr;
    TMemDataset* MemDataset_Exchange = nullptr;
    QPushButton* BitBtn_Delete1 = nullptr;
    QPushButton* BitBtn_Empty1 = nullptr;
    QLabel* Label_Information_Exchange = nullptr;
    Document_Grid_Controller* Exchange_Grid = nullptr;

    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    TLookupQuery* ZQuery_XIAO_SHOU_BIAO = nullptr;   // the receipt's lines (prepared look-up)
    TZQuery* ZQuery_SHANG_PIN_BIAO = nullptr;

    // Key timing of the entry boxes' hit lists (milliseconds of the tick
    // count; tests may script the tick).
    int Key_Down_Tick = 0;
    int Key_Up_Tick = 36;
    int Key_Hold_Time = 36;
    std::function<int()> Tick_Count;

    // The live hit list of an entry box follows its text; a picked hit is
    // read as "@-" + its item id (return_entry.cpp).
    void Edit_EnterChange(bool exchange);
    void ListBox_BarcodesClick(bool exchange);

    // Shows the window modally; it frees itself when it closes.
    void Show_Modal();

    // Loads the receipt typed into Edit_Enter as return lines (F12).
    void BitBtn_Read_Order_IDClick();
    // Barcode, name, "@-" id or gift-card number into the return / exchange grid.
    void BitBtn_Read_BarcodeClick();
    void BitBtn_Read_Barcode1Click();
    void BitBtn_Select_ItemsClick();
    void BitBtn_Select_Items1Click();
    // Appends the staged lines to the sale (all or nothing) and closes.
    void BitBtn_OKClick();
    void ComboBox_SalesmanClick();
    void ComboBox_SalesmanSelect();
    void Setup_Grid_Columns(TDBGrid* grid);
    bool FormKeyDown(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sizes and places the window in the room the screen gives it.
    void Use_The_Room();
    Return_Grid_Target Target(bool exchange) const;
    // Opens the item picker for a grid ("memdataset_return" / "memdataset_exchange").
    void Open_Picker(bool exchange, const QString& searchText);
    void Read_Barcode(bool exchange);
    void Add_Gift_Card_Line(TDataSet& card, bool exchange);
    void Not_Found(QLineEdit* entry);
    bool Entry_Key(QLineEdit* entry, bool exchange, QKeyEvent* e);
    int Tick() const;
    void Show_Hit_List(bool exchange);
    // Up and Down in a box whose hit list shows; false when it is hidden.
    bool Move_In_Hit_List(bool exchange, int key);
    Item_Hit_Search m_hitSearch;
    int m_hitRun = 0;
    bool m_picking = false;
};

extern Tform_return_exchange_item* form_return_exchange_item;
