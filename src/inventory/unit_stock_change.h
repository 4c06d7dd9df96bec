#pragma once
// The write-off window Tform_stock_change ("库存异动"): its entry page writes
// off stock of one item row (damaged, lost, own use, given away, other); its
// list page lists, filters, sums, prints, exports and deletes write-offs
// (deleting gives the stock back).
#include "inventory/stock_store.h"
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/background_read.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

// What a write-off's save gave back: the result and the row's id.
struct Write_Off_Saved {
    Write_Off_Result result = Write_Off_Result::Saved;
    int id = 0;
    int rows = 0;   // the write-offs stored, read after the save (the caption's count)
};

class Tform_stock_change : public TModuleForm, public Stock_Change_Entries {
    Q_OBJECT
public:
    explicit Tform_stock_change(QWidget* parent = nullptr);
    ~Tform_stock_change() override;

    // --- toolbar ---------------------------------------------------------------
    QWidget* Panel_Top = nullptr;
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Locate = nullptr;
    QMenu* PopupMenu_Sort = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Add = nullptr;
    QWidget* TabSheet_List = nullptr;

    // --- entry page ------------------------------------------------------------
    QWidget* Panel_Center = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QLineEdit* Edit_TIAO_MA = nullptr;
    QLineEdit* Edit_PIN_MING = nullptr;
    QLineEdit* Edit_DAN_WEI = nullptr;
    QLineEdit* Edit_GUI_GE = nullptr;
    QLineEdit* Edit_SHU_LIANG = nullptr;
    QComboBox* ComboBox_YUAN_YIN = nullptr;
    QComboBox* ComboBox_CAO_ZUO_YUAN = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QLineEdit* Edit_ID1 = nullptr;
    QLineEdit* Edit_DAN_JIA = nullptr;
    QPushButton* BitBtn_Select = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Copy_One = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // --- list page -------------------------------------------------------------
    TDBGrid* DBGrid_YI_DONG_BIAO = nullptr;
    TDataSource* Datasource_YI_DONG_BIAO = nullptr;
    // A search reads the records off the window's thread (the status line
    // says so, the first Esc on the list page stops it with "查询已停止");
    // the totals of a long list follow on a connection of their own.
    Background_Query* ZQuery_YI_DONG_BIAO = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QLabel* Label_CANG_KU1 = nullptr;
    QComboBox* ComboBox_CANG_KU1 = nullptr;
    QComboBox* ComboBox_YUAN_YIN1 = nullptr;
    QLineEdit* Edit_ZONG_SHU_LIANG = nullptr;
    QLineEdit* Edit_ZONG_JIN_E = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QMenu* PopupMenu_DBGrid = nullptr;
    QMenu* MenuItem_Sort = nullptr;   // the grid menu's "排序" submenu
    QAction* MenuItem_Edit_Mode = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // Entry points (launcher, item list).
    void Show_List() override;
    void Show_Add() override;
    // The entry page filled with one item row (the item list's "库存异动").
    void Show_Item(const QString& itemId, const QString& barcode, const QString& name, const QString& unit,
                   const QString& spec, const QString& cost, const QString& warehouse) override;

    // Handlers.
    void SpeedButton_AddClick();
    void SpeedButton_ListClick();
    void SpeedButton_DeleteClick();
    void SpeedButton_AllClick();
    void SpeedButton_LocateClick();
    // The shared search dialog on this list ("YI_DONG_BIAO").
    void SpeedButton_SearchClick();
    void SpeedButton_SortClick();
    // A generated sort entry: the list sorted ascending on its field.
    void SpeedButton_Menu_ItemClick(QObject* sender);
    bool SpeedButton_PrintClick();
    void BitBtn_SelectClick();
    // The typed barcode looked up (Enter in the barcode box); false when no
    // single item row has it (the box is emptied after the message).
    bool Look_Up_Barcode();
    // Leaving the barcode box: a typed barcode that names no chosen item yet
    // is looked up; false when that look-up found nothing.
    bool Edit_TIAO_MAExit();
    // The three save buttons; sender: the button's object name.
    bool BitBtn_SaveClick(const QString& sender);
    void BitBtn_CancelClick();
    void BitBtn_SearchClick();
    void MenuItem_Edit_ModeClick();

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void Reopen_List_Queries() override;
    QWidget* Focus_Target() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The write-off the save writes, as the boxes hold it.
    Write_Off writeOffDocument() const;
    // The write-off whose save's outcome was not known, sent again by the next save.
    Kept_Document<Write_Off, Write_Off_Saved> m_writeOff;
    void clearInputs(bool keepForCopy);
    void setupColumns();
    void sums();
    void showSums(const Currency& quantity, const Currency& amount);
    void afterListOpen();
    // The list's statement of the search boxes, opened off the window's
    // thread (a search) or at once (a reopen that keeps its row).
    void openList(const QVariant& id = {});
    Background_Read* m_totalsRead = nullptr;
    int m_totalsRun = 0;
    bool m_totalsPending = false;
    QString m_where;
    QVariantList m_params;
    bool m_sorting = false;
};

extern Tform_stock_change* form_stock_change;
