#pragma once
// The statistics window Tform_reports (global form_reports, caption the
// caption of the tab in front): seven report tabs on PageControl1 without
// tab headers, switched by the buttons of the top panel, each with its
// filters, a grid of one grouped statement, totals under it, print, export
// and the commands of the grid's pop-up menu.
//
// Every tab builds its statement with Build_Report_Statement
// (report_query.h); the grid reads the rows on demand and the totals and the
// row count come from one aggregate over the same statement. The two item
// rankings are counted from their lines instead (ranking_count.h): their
// first rows so far show while the lines are read. The launcher
// opens the window on a tab (Reports_Entries::Show_Report_Page).
#include "reports/ranking_count.h"
#include "reports/report_query.h"

#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/background_read.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "widgets/form_helpers.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

// One tab of the statistics window: its components and its last search.
struct Report_Tab {
    int index = 0;
    QString caption;                  // trimmed
    QWidget* sheet = nullptr;
    QPushButton* tabButton = nullptr;
    Report_Query* query = nullptr;    // its searches run off the window's thread
    Background_Read* counting = nullptr;  // an item ranking being counted
    TDataSource* source = nullptr;
    TDBGrid* grid = nullptr;
    ReportDataSetSource report;
    QString reportName;               // "frDBDataSet_..."
    QMenu* popup = nullptr;
    QComboBox* date = nullptr;        // null on the tabs without dates
    QLineEdit* dateMin = nullptr;
    QLineEdit* dateMax = nullptr;
    QList<QComboBox*> filters;        // in the order of the search's filters
    QComboBox* kind = nullptr;        // the income tab's kind of payment
    QComboBox* orderBy = nullptr;
    QComboBox* recordCount = nullptr;
    QPushButton* search = nullptr;
    QPushButton* print = nullptr;
    QPushButton* exportButton = nullptr;
    struct Total {
        QString field;
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        bool quantity = false;        // Quantity_Format, else Money_Format
    };
    QList<Total> totals;
    // The statement of the last search, the one the grid shows now (a find
    // or the zero-stock view narrows the first) and its parameters.
    QString statement;
    QVariantMap params;
    QString shown;
    QVariantMap shownParams;
    bool counted = false;             // shown: an item ranking's lines, counted
    // The statement under the zero-stock view (empty while it is off).
    QString unhidden;
    QVariantMap unhiddenParams;
    int rows = 0;                     // rows of the result (its aggregate)
    // A result bigger than the first page shows its rows first; its totals
    // and row count are read next, once the grid is painted. A later opening
    // of the tab drops a pending read (its run number no longer matches).
    bool totalsPending = false;
    int totalsRun = 0;
};

class Tform_reports : public TModuleForm, public Reports_Entries {
    Q_OBJECT
public:
    enum Page { Top_Sales, Top_Returns, Top_Members, Top_Employees, Profits, Incomes, Inventorys, Page_Count };

    Tform_reports();
    ~Tform_reports() override;

    // --- components ----------------------------------------------------------------
    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BitBtn_Close1 = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TZQuery* ZQuery1 = nullptr;
    ReportEngine frReport1;
    TZQuery* ZQuery_Top_Sale_Items = nullptr;
    TZQuery* ZQuery_Top_Return_Items = nullptr;
    TZQuery* ZQuery_Top_Members = nullptr;
    TZQuery* ZQuery_Top_Employees = nullptr;
    TZQuery* ZQuery_Profits = nullptr;
    TZQuery* ZQuery_Incomes = nullptr;
    TZQuery* ZQuery_inventorys = nullptr;
    QLabel* Label_KU_CUN = nullptr;
    QLabel* Label_JIN_HUO_RI_QI = nullptr;
    QLabel* Label_KU_CUN1 = nullptr;
    QLabel* Label_JIN_HUO_RI_QI1 = nullptr;
    QLabel* Label_JIN_HUO_RI_QI2 = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QCheckBox* CheckBox_Hide_Zero = nullptr;

    Report_Tab& Tab(int page) { return *m_tabs[size_t(page)]; }
    const Report_Tab& Tab(int page) const { return *m_tabs[size_t(page)]; }
    int Current_Page() const;

    // --- entry point ------------------------------------------------------------------
    void Show_Report_Page(int pageIndex) override;

    // --- handlers -------------------------------------------------------------------------
    // The tab's show step: captions; the lists and the first search while the
    // tab has no result; the column set-up.
    void Tab_Show(int page);
    // The search of the tab (its search button).
    void Search_Click(int page);
    // The controls of the tab as its search reads them.
    Report_Controls Tab_Controls(int page) const;
    Report_Search Tab_Search(int page) const;
    void Setup_Grid_Columns(int page);
    void Export_Click(int page);
    void Print_Click(int page);
    void CheckBox_Hide_ZeroClick();
    // The pop-up commands of a tab's grid.
    void Find_Click(int page);
    void Copy_Barcode_Click(int page);
    void Records_Click(int page);
    void Member_Payments_Click();
    void Show_Inventory_Click(int page);
    void Order_Records_Click(int page);
    // The stock and last-purchase labels of the current row (run once the
    // cursor settles; tests call it directly). Their look-ups run off the
    // window's thread; the labels change once both are read.
    void Update_Row_Labels(int page);
    // Waits for the labels' look-ups and shows them now (tests).
    void Finish_Row_Labels();
    // Reads the tab's totals and row count now when they are still pending
    // (print and the tests need them at once).
    void Complete_Totals(int page);
    // Waits for the tab's running search (a ranking: until it is counted)
    // and shows its rows; their totals may follow (tests).
    void Finish_Search(int page);
    // Waits for the tab's running search and shows its rows, then its
    // totals (print, export and the tests).
    void Complete_Search(int page);
    // A search of the tab still running (the window stays usable; Esc
    // stops it).
    bool Searching(int page) const;
    void Stop_Search(int page);

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void Reopen_List_Queries() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTab(int page);
    void fillLists(int page);
    // Opens the statement in the tab's grid, then its column set-up, formats,
    // totals and status line. False when it failed (the grid is then empty).
    // The tab's own statement of an item ranking is counted unless counting
    // is false.
    void openStatement(int page, const QString& sql, const QVariantMap& params, bool counting = true);
    void statementOpened(int page, const QString& error);
    void afterOpen(int page);
    // The column set-up and the display formats of the opened rows.
    void formatColumns(int page);
    // An item ranking's search: its lines counted off the window's thread,
    // the first rows so far shown now and then, its rows and totals at the
    // end.
    bool countRanking(int page);
    void showRankingSoFar(int page, const Ranking_Progress& progress);
    void rankingCounted(int page, const std::shared_ptr<Ranking_Rows>& rows, const QString& error);
    // The one aggregate over the shown statement: totals and row count.
    static QVariantList readReportTotals(Connection& c, const QString& sql, const QVariantMap& params, int columns);
    void showTotals(int page, const QVariantList& sums);
    // The tab's totals pass on a connection of its own.
    Background_Read* tabTotalsRead(int page);
    Background_Read* tabListsRead(int page);
    Background_Read* pageRead(std::array<Background_Read*, Page_Count>& reads, int page);
    void showRowCount(int page);
    void rowChanged(int page);
    QString rowSummary(int page) const;
    void hideRowLabels(int page);
    void saveLayouts();

    std::array<std::unique_ptr<Report_Tab>, Page_Count> m_tabs;
    std::array<Background_Read*, Page_Count> m_totalsReads{};
    // The tab's pick lists, read off the window's thread at its first showing.
    std::array<Background_Read*, Page_Count> m_listReads{};
    QTimer* m_labelTimer = nullptr;
    int m_labelPage = -1;
    // The labels' look-ups: one pair at a time (a running one is left to
    // end, a look-up by the index); the newest row asked for meanwhile is
    // looked up next.
    void startRowLabels();
    Background_Query* m_stockLookup = nullptr;
    Background_Query* m_purchaseLookup = nullptr;
    int m_labelRun = 0;          // the newest row asked for
    int m_labelWantedPage = -1;  // -1: none to look up
    QVariantMap m_labelWantedKey;
    int m_settingUp = 0;
};

extern Tform_reports* form_reports;
