#pragma once
// The label printing window Tform_barcodes (component "form_barcodes",
// caption "条码打印"): a list of barcode labels kept in memory while the
// window is open, one row per label, gathered by typing or scanning a
// barcode (with a live hit list), from the item picker or from a CSV file,
// and printed on A4 label sheets or label rolls. Nothing is written to the
// database; the price caption file is the only thing that outlives the window.
#include "catalogue/label_rules.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "item_entry/item_hit_search.h"

#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

class Tform_barcodes : public TModuleForm, public Barcodes_Entries {
    Q_OBJECT
public:
    explicit Tform_barcodes(QWidget* parent = nullptr);
    ~Tform_barcodes() override;

    // --- the launcher's entry point --------------------------------------------------
    void Show_List() override;

    // --- toolbar and pages ------------------------------------------------------------
    QWidget* Panel_Top = nullptr;
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Empty = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_Save = nullptr;
    QPushButton* SpeedButton_Open = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_Word = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_List = nullptr;
    QWidget* TabSheet_Add = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // --- list page --------------------------------------------------------------------
    TMemDataset* MemDataset_TIAO_MA = nullptr;
    TDataSource* Datasource_TIAO_MA = nullptr;
    TDBGrid* DBGrid_TIAO_MA = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QMenu* PopupMenu_DBGrid = nullptr;
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Edit_Mode = nullptr;
    QMenu* PopupMenu_Print_Barcodes = nullptr;
    ReportDataSetSource frDBDataSet_TIAO_MA;
    ReportEngine frReport1;
    TZQuery* ZQuery1 = nullptr;

    // --- add page -----------------------------------------------------------------------
    QWidget* Panel_Center = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QLineEdit* Edit_Tiao_Ma = nullptr;
    QPushButton* BitBtn_Select_Item = nullptr;
    QLineEdit* Edit_Pin_Ming = nullptr;
    QLineEdit* Edit_Ling_Shou_Jia = nullptr;
    QLabel* Label_Da_Yin_Shu_Liang = nullptr;
    QLineEdit* Edit_Da_Yin_Shu_Liang = nullptr;
    QListWidget* ListBox_Barcodes = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Close1 = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QRadioButton* RadioButton_Bian_Ji = nullptr;

    // --- live search state (milliseconds) ----------------------------------------------
    qint64 Key_Down_Tick = 0;
    qint64 Key_Up_Tick = 36;
    qint64 Key_Hold_Ms = 36;
    // The time of a key event in the barcode box: the event's own time, or
    // what a test puts in its place.
    std::function<qint64(const QKeyEvent&)> Key_Clock;

    // --- commands -------------------------------------------------------------------------
    void SpeedButton_ListClick();
    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_DeleteClick();
    void SpeedButton_EmptyClick();
    void SpeedButton_SearchClick();
    void SpeedButton_SaveClick();
    void SpeedButton_OpenClick();
    void SpeedButton_WordClick();
    // The print of one format (the entry's name in PopupMenu_Print_Barcodes);
    // true when the preview was shown.
    bool Print_Labels(const QString& entry);
    // Save, save-and-new (the button's name tells); true when rows changed.
    bool BitBtn_SaveClick(const QString& senderName);
    void BitBtn_Close1Click();
    void BitBtn_Select_ItemClick();
    void MenuItem_Edit_ModeClick();
    // Writes the list as a CSV file (the three label columns); false when not written.
    bool Export_Labels(const QString& fileName);
    // Reads a CSV file of labels into the list: the list is replaced only
    // once the file was read and is in the label format. The rows read (-1
    // when the list was kept).
    int Import_Labels(const QString& fileName);

    // --- live search -------------------------------------------------------------------
    void Edit_Tiao_MaChange();
    // Takes the selected line of the hit list into the boxes.
    void ListBox_BarcodesClick();
    // Enter on a typed barcode (or name): the first matching item row of the
    // chosen warehouse fills the name and price and the count box takes the
    // focus. False when nothing matches (the typed text stays).
    bool Look_Up_Typed_Barcode();
    int Label_Row_Count() const;

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolbar();
    void buildListPage();
    void buildAddPage();
    void showPage(QWidget* page);
    void setupGrid();
    void updateStatus();
    void refillWarehouses();
    void showHitList();
    bool barcodeKey(QKeyEvent* event);
    // Fills the boxes from ZQuery1's current item row.
    void fillFromItemRow();
    qint64 keyTime(const QKeyEvent& event) const;

    Item_Hit_Search m_hitSearch;
    int m_hitRun = 0;
};

extern Tform_barcodes* form_barcodes;
