#pragma once
#include <optional>
// The item picker Tform_select_item (global form_select_item): the one
// dialog in which a user finds items by search, category or warehouse and
// chooses one, several or all of them for the window that opened it. Each
// chosen row goes straight into the caller, through the target registered
// under the caller's key (picker_targets.h); callers open it with
// Open_Item_Picker.
//
// The list runs in SQL: conditions, warehouse and order in the statement,
// the row count and stock total from one aggregate over the same rows. A
// search, every item and a category (all but the item editor's one
// barcode) are read off the window's thread and show their first rows as
// they come; their count and stock total follow from the aggregate, off the
// window's thread as well. Esc stops what runs.
#include "core/background_query.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "picker/item_list_sql.h"
#include "window_base/picker_targets.h"

#include "window_base/dialog_form.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TStatusBar;

class Tform_select_item : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_select_item(QWidget* parent = nullptr);   // FormCreate
    ~Tform_select_item() override;                           // FormDestroy

    // Set by the caller after creating the dialog, before showing it.
    QString Item_Picker_Caller_Key;
    // The caller's warehouse (chosen, shown, enabled as given), over what
    // the warehouse box is filled with as the dialog opens.
    void Set_Warehouse_Choice(std::optional<QString> warehouse, std::optional<bool> visible = std::nullopt,
                              std::optional<bool> enabled = std::nullopt);

    QWidget* Panel_Top = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Search_Text = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Show_All = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QPushButton* Button1 = nullptr;              // hidden: applies the current row to the target
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Select_All = nullptr;
    QCheckBox* CheckBox_Multi_Select = nullptr;
    QCheckBox* CheckBox_Sorted = nullptr;
    QCheckBox* CheckBox_Not_Close = nullptr;
    QCheckBox* CheckBox_Low_Red_Color = nullptr;
    QLabel* Label_KU_CUN = nullptr;
    QLabel* Label_CANG_KU_MING_CHENG = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QWidget* Panel_Client = nullptr;
    TDBGrid* DBGrid_SHANG_PIN_BIAO = nullptr;
    QWidget* Panel_Left = nullptr;
    QListWidget* ListBox_Category = nullptr;
    Background_Query* ZQuery_SHANG_PIN_BIAO = nullptr;   // a search runs off the window's thread
    TDataSource* Datasource_SHANG_PIN_BIAO = nullptr;
    Background_Query* ZQuery1 = nullptr;                 // the count and stock total, off the window's thread
    QMenu* PopupMenu_DBGrid_SHANG_PIN_BIAO = nullptr;
    QAction* MenuItem_Select_Item = nullptr;
    QAction* MenuItem_Copy_Barcode = nullptr;
    QAction* MenuItem_Selece_All_Items = nullptr;
    QAction* MenuItem_Hide_Category = nullptr;

    // --- commands ---------------------------------------------------------------
    void BitBtn_SearchClick();
    void BitBtn_Show_AllClick();
    void ListBox_CategoryClick();
    void ComboBox_CANG_KUSelect();
    // Choose: the current row, or every selected row in list order.
    void BitBtn_OKClick();
    // The current row into the caller's target.
    void Button1Click();
    void MenuItem_Selece_All_ItemsClick();
    void MenuItem_Copy_BarcodeClick();
    void MenuItem_Hide_CategoryClick();
    void CheckBox_Multi_SelectClick();
    void CheckBox_SortedClick();
    void CheckBox_Not_CloseClick();
    void CheckBox_Low_Red_ColorClick();
    bool FormKeyDown(QKeyEvent* event);
    bool FormCloseQuery();
    void Setup_Grid_Columns();

    // The list as it stands.
    const Picker_List_Filter& List_Filter() const { return m_filter; }
    int List_Row_Count() const { return m_rowCount; }
    Currency List_Stock_Total() const { return m_stockTotal; }
    // Rows selected in the grid (0-based view rows, in list order).
    QList<int> Selected_Rows() const;
    // The warehouse restriction: the box is shown, its text is not the
    // all-warehouses entry and not blank; the trimmed text, else empty.
    QString Warehouse_Restriction() const;

    // True while a search or its count runs (off the window's thread; Esc
    // stops it).
    bool Searching() const { return ZQuery_SHANG_PIN_BIAO->Opening() || ZQuery1->Opening(); }
    // True while the list's count and stock total are being read.
    bool Counting() const { return ZQuery1->Opening(); }
    void Stop_Search();

    // How many rows one read of the list brings.
    static constexpr int Page_Rows = 100;

    void reject() override;
    void done(int result) override;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    // False when a barcode's list, read off the window's thread, was given
    // up (the list stays closed).
    bool Open_List(const Picker_List_Filter& filter);
    // Waits for a running search (a row is asked for); false when the list
    // is not open afterwards.
    bool listReady();
    void ZQuery_SHANG_PIN_BIAOAfterOpen();
    void Count_List();
    void Show_List_Totals();
    void Datasource_SHANG_PIN_BIAODataChange();
    void Apply_Close(Picker_Close close, bool singleRow);
    void Clear_Caller_Entry();
    bool m_closeRequested = false;
    bool m_choosing = false;
    Picker_List_Filter m_filter;
    int m_rowCount = 0;
    Currency m_stockTotal;
    // The status line's first panel while rows are listed: the count once
    // known, else what the count is doing.
    QString m_countText;
};

extern Tform_select_item* form_select_item;
