#pragma once
#include <optional>
// The employee sales records Tform_employee_records (global
// form_employee_records, caption "员工销售记录"): the sale lines of
// XIAO_SHOU_BIAO in a date range, optionally of one employee (as salesman or
// as cashier, letter case ignored) and one item, with their totals and the
// percentage commission of the employee's commission rate. Prints through
// "reports/employee_records.lrf" and exports CSV. The launcher opens it with
// an employee code (from the employee list or the statistics window).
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

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The percentage commission: rate × amount ÷ 100, rounded once to four
// decimals (a half to the even neighbour).
Currency Percent_Commission(Currency rate, Currency amount);

// The entry of an item in the item combo: its id, and " < barcode name >"
// when the barcode or the name is not empty ("12 < B N >").
QString Item_Entry_Text(const QString& id, const QString& barcode, const QString& name);
// What the item box searches for: the trimmed text, or the trimmed part
// before the first "<" of a chosen entry (the item id).
QString Item_Search_Text(const QString& itemText);
// The item box's entries for a typed text: the items whose id, barcode, name
// or search code starts with it (at most Type_Ahead_Entries, each once).
QStringList Item_Entries_Starting_With(Connection& c, const QString& typed);

// The totals boxes' figures of the listed lines.
struct Employee_Record_Totals {
    qint64 rows = 0;
    Currency quantity, amount, cost, commission, profit;
};

class Tform_employee_records : public TModuleForm, public Employee_Records_Entries {
    Q_OBJECT
public:
    // Entry point of the openers: the item and the employee boxes, each when
    // not blank.
    void Show_Records(const QString& itemText, const QString& employeeCode) override;
    Tform_employee_records();
    ~Tform_employee_records() override;

    QWidget* Panel_Top = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QComboBox* ComboBox_Employee = nullptr;
    QComboBox* ComboBox_Barcode = nullptr;
    TDBGrid* DBGrid_YUAN_GONG_JI_LU_BIAO = nullptr;
    QMenu* PopupMenu_DBGrid = nullptr;
    QAction* MenuItem_Export_Data = nullptr;
    QAction* MenuItem_Print_Data = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* Edit_Zong_Ji_Lu = nullptr;
    QLineEdit* Edit_Zong_Shu_Liang = nullptr;
    QLineEdit* Edit_Zong_Jin_E = nullptr;
    QLineEdit* Edit_Zong_Cheng_Ben = nullptr;
    QLineEdit* Edit_Zong_Ti_Cheng = nullptr;
    QLineEdit* Edit_Zong_Ti_Cheng1 = nullptr;
    QLineEdit* Edit_Zong_Li_Run = nullptr;
    QLineEdit* Edit_DETIAL_Records_Count1 = nullptr;   // never filled
    TStatusBar* StatusBar1 = nullptr;
    Background_Query* ZQuery_YUAN_GONG_JI_LU_BIAO = nullptr;   // a search reads it off the window's thread
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_YUAN_GONG_JI_LU_BIAO = nullptr;
    ReportDataSetSource frDBDataSet_YUAN_GONG_JI_LU_BIAO;
    ReportEngine frReport1;

    // The commission rate of the last search (0 unless exactly one employee matched).
    Currency Commission_Rate() const { return m_rate; }

    // Handlers.
    void FormShow();
    void ComboBox_DateSelect();
    void BitBtn_SearchClick();
    void ZQuery_YUAN_GONG_JI_LU_BIAOAfterOpen();
    void MenuItem_Export_DataClick();
    void MenuItem_Print_DataClick();
    void Setup_Grid();
    bool Totals_Pending() const { return m_totalsPending; }
    bool FormKeyDown(QKeyEvent* event) override;

protected:
    void Window_Shown(bool first) override;
    void Window_Resized() override { Setup_Grid(); }

private:
    void fillCombos();
    void showTotals(const Employee_Record_Totals& t);
    Currency m_rate;
    // The amount of the totals shown, for the rate read after them.
    std::optional<Currency> m_totalsAmount;
    Background_Read* m_totalsRead = nullptr;
    bool m_totalsPending = false;
    int m_totalsRun = 0;
    QString m_sql;
    QVariantMap m_params;
};

extern Tform_employee_records* form_employee_records;
