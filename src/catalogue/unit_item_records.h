#pragma once
// The item sales records Tform_item_records (global form_item_records,
// caption "商品销售记录"): the sold and returned lines of XIAO_SHOU_BIAO of
// one item (barcode, and the unit and 规格 the opener gave) or of every
// item, over a date range and, where the shop has warehouses, of one
// warehouse; newest first, with their totals, CSV export and a printed list
// ("reports/Item_Records.lrf"). Opened from the item list and the statistics
// window with the current row's barcode, 规格 and unit; it only reads.
//
// A shop has millions of sale lines: the list is paged (rows read as the
// grid scrolls), every condition (the warehouse too) is part of its
// statement on the indexes of RI_QI, UPPER(TIAO_MA) and SHI_JIAN (highest
// first), and the totals are one aggregate over exactly the rows listed.
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/background_read.h"
#include "core/currency.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"

#include <QString>
#include <QVariantMap>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The statement of the records and its values: the range's lines, the
// barcode, unit, 规格 (each trimmed, when not blank, letter case ignored) and
// warehouse (when given: exact name). allDates: the "所有" preset, whose
// range is 1999-01-01 to 9999-12-31 whatever the boxes show.
struct Item_Records_Filter {
    QString barcode;
    QString unit;
    QString spec;
    QString warehouse;   // empty: every warehouse
    QDate from;
    QDate to;
    bool allDates = false;
};
// The conditions after "where" (without the order) and the values by name.
QString Item_Records_Sql(const Item_Records_Filter& filter, QVariantMap& params);

class Tform_item_records : public TModuleForm, public Item_Records_Entries {
    Q_OBJECT
public:
    Tform_item_records();
    ~Tform_item_records() override;

    // Entry point: the barcode box, then 规格, then the unit.
    void Show_Records(const QString& barcode, const QString& guiGe, const QString& unit) override;

    QWidget* Panel_Top = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QLineEdit* Edit_Barcode = nullptr;
    QLineEdit* Edit_DAN_WEI = nullptr;   // never shown
    QLineEdit* Edit_GUI_GE = nullptr;    // never shown
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    TDBGrid* DBGrid_Item_Records = nullptr;
    QMenu* PopupMenu_DBGrid_Item_Records = nullptr;
    QAction* MenuItem_Export = nullptr;
    QAction* MenuItem_Print = nullptr;
    QLabel* Label_Sales_Quantity = nullptr;
    QLineEdit* Edit_Sales_Quantity = nullptr;
    QLabel* Label_Sales_Amount = nullptr;
    QLineEdit* Edit_Sales_Amount = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    // A search reads the lines off the window's thread (the status line says
    // so, the first Esc stops it with "查询已停止"); the totals of a list
    // longer than its first read follow on a connection of their own.
    Background_Query* ZQuery_Item_Records = nullptr;
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_Item_Records = nullptr;
    ReportDataSetSource frDBDataSet_Item_Records;
    ReportEngine frReport1;

    // The filter as the boxes stand.
    Item_Records_Filter Current_Filter() const;
    // Rows of the last search (count(*) of the totals).
    qint64 Row_Count() const { return m_rows; }

    void FormShow();
    void BitBtn_SearchClick();
    void MenuItem_ExportClick();
    // False when the template is missing (the message was shown).
    bool MenuItem_PrintClick();
    void Setup_Grid();
    void Update_Status_Line();
    void FormActivate();
    bool FormKeyDown(QKeyEvent* event) override;

protected:
    void Window_Shown(bool first) override;
    void Window_Resized() override { Setup_Grid(); }
    void changeEvent(QEvent* event) override;

private:
    void fillWarehouses();
    void linesOpened(const QString& totalsSql, const QVariantList& totalsValues);
    void showTotals(qint64 rows, const Currency& quantity, const Currency& amount);
    qint64 m_rows = 0;
    Background_Read* m_totalsRead = nullptr;
    int m_totalsRun = 0;
    bool m_totalsPending = false;
};

extern Tform_item_records* form_item_records;
