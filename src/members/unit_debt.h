#pragma once
// The debts window TForm_debts (global form_debts, caption "欠账管理"): what
// customers owe from credit sales. A summary with one line per debtor (name
// and phone) whose rows in the date range add up to less than zero, and for
// the selected debtor the list of debts and the list of repayments, with
// their totals over the same conditions; printed lists,
// CSV export, the search by name, the sale behind a debt, and the repayment
// (F2) with its receipt and drawer. The two options "还款后打小票" and
// "还款后开钱箱" live in "Privates/sort.ini" [set].
#include "window_base/kept_document.h"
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
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;

class TForm_debts : public TModuleForm, public Debts_Entries {
    Q_OBJECT
public:
    TForm_debts();
    ~TForm_debts() override;

    QWidget* Panel_Top = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QPushButton* BitBtn_Export = nullptr;
    QPushButton* BitBtn_Print = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TDBGrid* DBGrid_Debt_Group = nullptr;
    TDBGrid* DBGrid_Debt_Detail = nullptr;
    TDBGrid* DBGrid_Pay_Detail = nullptr;
    QLabel* Label_total_Debt = nullptr;
    QLineEdit* Edit_Total_Debt = nullptr;
    QLabel* Label_total_Debt1 = nullptr;
    QLineEdit* Edit_Current_Debt = nullptr;
    QWidget* Panel6 = nullptr;
    QCheckBox* CheckBox_debt_print_receipt = nullptr;
    QCheckBox* CheckBox_debt_open_cash_drawer = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLabel* Label_Total_Debts = nullptr;
    QLineEdit* Edit_Total_Debts = nullptr;
    QLabel* Label_Pay_Debts = nullptr;
    QLineEdit* Edit_Pay_Debts = nullptr;
    QLineEdit* Edit_Current_Debts = nullptr;
    QPushButton* BitBtn_Pay_Debts = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    // A search reads the summary off the window's thread; the first Esc
    // stops it in the engine, the next closes the window.
    Background_Query* ZQuery_Debt_Group = nullptr;
    // The chosen debtor's debts and repayments (years of credit sales) are
    // read off the window's thread as well: choosing another debtor stops
    // the reads of the one before, Esc stops them. Their totals come from
    // their rows, or from a read of their own when a list is longer than
    // its first page.
    Background_Query* ZQuery_Debt_Detail = nullptr;
    Background_Query* ZQuery_Pay_Detail = nullptr;
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_Debt_Group = nullptr;
    TDataSource* Datasource_Debt_Detail = nullptr;
    TDataSource* Datasource_Pay_Detail = nullptr;
    QMenu* PopupMenu_Debt_Group = nullptr;
    QMenu* PopupMenu_Debt_Detail = nullptr;
    QMenu* PopupMenu_Pay_Detail = nullptr;
    QAction* MenuItem_Pay_Debts = nullptr;
    QAction* MenuItem_Export_Debt_Group = nullptr;
    QAction* MenuItem_Print_Debt_Group = nullptr;
    QAction* MenuItem_Export_Debt_Detail = nullptr;
    QAction* MenuItem_Print_Debt_Detail = nullptr;
    QAction* MenuItem_Export_Pay_Detail = nullptr;
    QAction* MenuItem_Print_Pay_Detail = nullptr;
    ReportDataSetSource frDBDataSet_Debt_Group;
    ReportDataSetSource frDBDataSet_Debt_Detail;
    ReportDataSetSource frDBDataSet_Pay_Detail;
    ReportEngine frReport1;

    // Handlers.
    void FormShow();
    void BitBtn_SearchClick();
    void BitBtn1Click();
    void Datasource_Debt_GroupDataChange();
    void DBGrid_Debt_DetailDblClick();
    void BitBtn_Pay_DebtsClick();
    void Show_Receipt_Lines(const QString& receiptNumber);
    // The three printed lists; false when nothing was printed.
    bool MenuItem_Print_Debt_GroupClick();
    bool MenuItem_Print_Debt_DetailClick();
    bool MenuItem_Print_Pay_DetailClick();
    void Setup_Grid_Columns();
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

protected:
    void Window_Shown(bool first) override;
    void Window_Resized() override { Setup_Grid_Columns(); }

private:
    // The summary of the date boxes, opened off the window's thread (a
    // search) or at once (after a repayment, which looks for its debtor).
    // Opened in the background, or (inBackground false) read off the
    // window's thread while the window waits: false when given up.
    bool openSummary(bool inBackground);
    void openDetail(Background_Query* q, bool debts, const QString& name, const QString& phone);
    void showSummaryTotal();
    // The total of a detail list once its rows are there (debts: the two
    // debt boxes, else the repayment box).
    void showDetailTotal(bool debts, const QString& name, const QString& phone);
    void setDetailTotal(bool debts, const QString& text);
    // Waits for the detail list's rows and its total still being read;
    // true when the list is open afterwards.
    bool finishDetail(Background_Query* q);
    struct Detail_Totals {
        Background_Read* read = nullptr;
        int run = 0;
        bool pending = false;
    };
    Detail_Totals m_detailTotals[2];   // [0] the debts, [1] the repayments
    bool printList(const QString& file, TZQuery* q, const std::function<List_Print_Texts()>& texts,
                   const QString& dataSet, const ReportDataSetSource* source);
    void setupGrid(TDBGrid* grid);
    QString m_name;    // the debtor the detail lists show
    QString m_phone;
    // A repayment as the clerk confirmed it: the debtor as the summary
    // holds it, the debt then, the amount as typed and read.
    struct Repayment {
        QVariant name, phone, address;
        Currency debt, amount;
        QString answer;
        bool operator==(const Repayment&) const = default;
    };
    // Writes the repayment (none: the kept one), then shows it saved.
    void writeRepayment(const Repayment* confirmed);
    // The repayment whose save's outcome was not known, sent again by the
    // next "还款" without asking again.
    Kept_Document<Repayment> m_repayment;
    int m_summaryGeneration = 0;   // openings of the summary
    int m_filledGeneration = -1;   // the opening the detail lists were filled for
    bool m_layoutsSaved = false;
};

extern TForm_debts* form_debts;
