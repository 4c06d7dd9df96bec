#pragma once
// The end-of-day window Tform_end_of_day (global form_end_of_day, caption
// "每日明细"): the receipts and sold lines of a date range under the filters
// of its search panel, the takings by tender, the summary slip, receipt
// reprints, printed day reports, and the administrator's voids of a receipt
// or a line. The launcher opens it with a from-date and a to-date.
//
// The lists are SQL queries on the shared connection; their totals come
// from one aggregate statement over the same clause and parameters.
#include <optional>
#include "reports/end_of_day_rules.h"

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
class QTabWidget;

// The fields of the line grids that show cost and profit: hidden unless the
// cost and profit view is on, whatever a saved layout says.
extern const QStringList Cost_Profit_Fields;

// The style of a line grid's column, by field name.
struct Line_Column_Style {
    const char* field;
    Qt::Alignment alignment;
    double width;
    bool green;
};
const QList<Line_Column_Style>& Line_Grid_Styles();

// Shows a box's text, or as many "*" while masked; Box_Value gives the text.
void Set_Box_Text(QLineEdit* box, const QString& text);
void Set_Box_Masked(QLineEdit* box, bool masked);
QString Box_Value(const QLineEdit* box);

// The totals of lines all read (count, sums, the tax of the three columns,
// the fee of the first line in ID order), as Line_Totals_Sql and
// First_Line_Shipping give them.
Day_Totals Totals_Of_Read_Lines(TDataSet& lines);

class Tform_end_of_day : public TModuleForm, public End_Of_Day_Entries {
    Q_OBJECT
public:
    Tform_end_of_day();
    ~Tform_end_of_day() override;

    // --- filter panel
    QWidget* Panel5 = nullptr;
    QComboBox* ComboBox_Company_Name = nullptr;
    QComboBox* ComboBox_Cashier_ID = nullptr;
    QComboBox* ComboBox_Cashier = nullptr;
    QComboBox* ComboBox_Salesman = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QLabel* Label_Date = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    // --- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TDBGrid* DBGrid_XIAO_SHOU_BIAO_GROUP = nullptr;
    TDBGrid* DBGrid_XIAO_SHOU_BIAO_DETIAL = nullptr;
    TDBGrid* DBGrid_XIAO_SHOU_BIAO_DETIAL1 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel6 = nullptr;
    QPushButton* BitBtn_Print = nullptr;
    QPushButton* BitBtn_Print_Receipt = nullptr;
    QPushButton* BitBtn_Show_Profit = nullptr;
    // --- totals of the receipt list
    QLineEdit* Edit_Orders_Count = nullptr;
    QLineEdit* Edit_Sales_Quantity = nullptr;
    QLineEdit* Edit_Sales_Amount = nullptr;
    QLineEdit* Edit_Sales_Tax = nullptr;
    QLineEdit* Edit_Sales_Shipping = nullptr;
    QLineEdit* Edit_Total_Amount = nullptr;
    QLabel* Label_Orders_Count = nullptr;
    QLabel* Label_Sales_Quantity = nullptr;
    QLabel* Label_Sales_Amount = nullptr;
    QLabel* Label_Sales_Shipping = nullptr;
    QLabel* Label_Total_Amount = nullptr;
    // --- takings by tender
    QLineEdit* Edit_Cash_Amount = nullptr;
    QLineEdit* Edit_XIAN_JIN_JIN_E = nullptr;
    QLineEdit* Edit_CHONG_ZHI_JIN_E = nullptr;
    QLineEdit* Edit_XIN_YONG_KA_JIN_E = nullptr;
    QLineEdit* Edit_CHU_ZHI_KA_JIN_E = nullptr;
    QLineEdit* Edit_JIE_JI_KA_JIN_E = nullptr;
    QLineEdit* Edit_ZHI_PIAO_JIN_E = nullptr;
    QLabel* Label_Cash_Amount = nullptr;
    QLabel* Label_XIAN_JIN_JIN_E = nullptr;
    QLabel* Label_CHONG_ZHI_JIN_E = nullptr;
    QLabel* Label_XIN_YONG_KA_JIN_E = nullptr;
    QLabel* Label_CHU_ZHI_KA_JIN_E = nullptr;
    QLabel* Label_Sales_tax = nullptr;
    QLabel* Label_DIAN_ZI_ZHANG_HU_JIN_E = nullptr;
    // --- totals of the current receipt's lines and of the day lines
    QLineEdit* Edit_Orders_Count1 = nullptr;
    QLineEdit* Edit_Sales_Quantity1 = nullptr;
    QLineEdit* Edit_Sales_Amount1 = nullptr;
    QLineEdit* Edit_Sales_Shipping1 = nullptr;
    QLineEdit* Edit_Total_Amount1 = nullptr;
    QLineEdit* Edit_Orders_Count2 = nullptr;
    QLineEdit* Edit_Sales_Quantity2 = nullptr;
    QLineEdit* Edit_Sales_Amount2 = nullptr;
    QLineEdit* Edit_Sales_Shipping2 = nullptr;
    QLineEdit* Edit_Total_Amount2 = nullptr;
    QLineEdit* Edit_Cost_Amount2 = nullptr;
    QLineEdit* Edit_Profit_Amount2 = nullptr;
    QLineEdit* Edit_Profit_Rate2 = nullptr;
    QLineEdit* Edit_Ti_Cheng = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    // --- menus
    QMenu* PopupMenu_XIAO_SHOU_BIAO_GROUP = nullptr;
    QMenu* PopupMenu_XIAO_SHOU_BIAO_DETIAL = nullptr;
    QMenu* PopupMenu_XIAO_SHOU_BIAO_DETIAL1 = nullptr;
    QAction* MenuItem_Print_Receipt = nullptr;
    QAction* MenuItem_Print_All_Receipt = nullptr;
    QAction* MenuItem_Delete_Group = nullptr;
    QAction* MenuItem_Add_Points = nullptr;
    QAction* MenuItem_Print_Receipt1 = nullptr;
    QAction* MenuItem_DELETE_DETIAL = nullptr;
    QAction* MenuItem17 = nullptr;
    QAction* MenuItem_Print_Receipt2 = nullptr;
    QAction* MenuItem_DELETE_DETIAL1 = nullptr;
    QAction* MenuItem18 = nullptr;
    // look-ups, moves and exports of the three lists
    QAction* MenuItem_Find_Receipt = nullptr;
    QAction* MenuItem_Export_Group_Data = nullptr;
    QAction* MenuItem_GROUP_First = nullptr;
    QAction* MenuItem_GROUP_Last = nullptr;
    QAction* MenuItem11 = nullptr;   // separator above the member entries
    QAction* MenuItem_Member_Information1 = nullptr;
    QAction* MenuItem_Member_Record = nullptr;
    QAction* MenuItem_Export_Detial_Data = nullptr;
    QAction* MenuItem_Go_First_Detial = nullptr;
    QAction* MenuItem_Go_Last_Detial = nullptr;
    QAction* MenuItem_Find_Item = nullptr;
    QAction* MenuItem_View_Orders = nullptr;
    QAction* MenuItem_Refersh_Detail1 = nullptr;
    QAction* MenuItem_Export_Detial_Data1 = nullptr;
    QAction* MenuItem_Go_First_Detial1 = nullptr;
    QAction* MenuItem_Go_Last_Detial1 = nullptr;
    QAction* MenuItem_MemberInformation1 = nullptr;
    // printed reports and slips
    QAction* MenuItem_Print_Group_Report = nullptr;
    QAction* MenuItem_Print_Detial_Report = nullptr;
    QAction* MenuItem_Print_Detial_Report1 = nullptr;
    QAction* MenuItem_Print_Orders = nullptr;    // receipt list
    QAction* MenuItem_Print_Orders1 = nullptr;   // the receipt's lines
    QAction* MenuItem_Print_Shipping = nullptr;
    // "导出>>" / "打印>>" beside the three panels
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    // --- data
    // The receipt list and the day lines: a search reads them off the
    // window's thread.
    Background_Query* ZQuery_XIAO_SHOU_BIAO_GROUP = nullptr;
    TZQuery* ZQUERY_XIAO_SHOU_BIAO_DETIAL = nullptr;
    Background_Query* ZQUERY_XIAO_SHOU_BIAO_DETIAL1 = nullptr;
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_XIAO_SHOU_BIAO_GROUP = nullptr;
    TDataSource* Datasource_XIAO_SHOU_BIAO_DETIAL = nullptr;
    TDataSource* Datasource_XIAO_SHOU_BIAO_DETIAL1 = nullptr;
    ReportDataSetSource frDBDataSet_XIAO_SHOU_BIAO_GROUP;
    ReportDataSetSource frDBDataSet_XIAO_SHOU_BIAO_DETIAL;
    ReportDataSetSource frDBDataSet_XIAO_SHOU_BIAO_DETIAL1;
    ReportDataSetSource frDBDataSet_Sales1;
    ReportEngine frReport1;

    // --- entry points
    // The opener's dates (applied when the window is created).
    void Show_Period(const QDateTime& from, const QDateTime& to) override;
    void Set_Dates(const QDate& from, const QDate& to);
    // The filter panel as the search reads it ("所有" lists 1999-01-01 to
    // 9999-12-31 whatever the date boxes show, when listRange is set).
    Day_Filter Current_Filter(bool listRange) const;
    bool Profit_View_Shown() const { return m_profitShown; }

    // --- handlers
    void FormShow();
    void FormActivate();
    void BitBtn_SearchClick();
    void ComboBox_DateSelect();
    void Receipt_Changed();
    void Setup_Group_Grid();
    void Setup_Line_Grid(TDBGrid* grid);
    void BitBtn_PrintClick();
    void BitBtn_Show_ProfitClick();
    void BitBtn_Print_ReceiptClick();
    void MenuItem_Print_Receipt2Click();
    void MenuItem_Print_All_ReceiptClick();
    void MenuItem_Delete_GroupClick();
    void MenuItem_DELETE_DETIALClick();
    void MenuItem_DELETE_DETIAL1Click();
    void MenuItem_Add_PointsClick();
    // look-ups and views of the lists
    void PopupMenu_XIAO_SHOU_BIAO_GROUPPopup();
    void MenuItem_Find_ReceiptClick();
    void MenuItem_Find_ItemClick();
    void MenuItem_View_OrdersClick();
    void MenuItem_Refersh_Detail1Click();
    void MenuItem_Member_Information1Click();
    void MenuItem_MemberInformation1Click();
    void MenuItem_Member_RecordClick();
    void Panel6DblClick();
    // The member behind a card as one text (empty when the card names no
    // single member).
    QString Member_Summary(const QString& card);
    // printed reports and slips
    void MenuItem_Print_Group_ReportClick();
    void MenuItem_Print_Detial_ReportClick();
    void MenuItem_Print_Detial_Report1Click();
    void MenuItem_Print_OrdersClick();
    void MenuItem_Print_ShippingClick();
    // The report prepared by the last print command (tests read its objects).
    ReportEngine& Report() { return frReport1; }
    // Rebuilds the receipt exchange files of a stored receipt and prints it
    // once; the delivery file of an open sale is put back afterwards.
    void Rebuild_Receipt(const QString& receiptNumber);
    // The summary slip's texts as the window shows them.
    Day_Slip_Texts Slip_Texts() const;
    // Saves the three grids' layouts, never with cost and profit shown.
    void saveLayouts();
    // A search shows the lists' first rows at once and reads the totals and
    // takings meanwhile, each on a connection of its own (the window stays
    // usable, the status line says what is still being counted); this
    // waits for them, and for the totals of day lines read again, while
    // still pending (the commands that print call it first).
    void Complete_Totals();
    bool Totals_Pending() const { return m_totalsPending || m_takingsPending || m_lineTotalsPending; }
    // A search reads the receipt list and the day lines off the window's
    // thread, each on a connection of its own; the boxes are filled once
    // both are there. The day lines' find and refresh read them again the
    // same way, and their totals after them on a connection of their own.
    // Searching: still reading; Finish_Search waits for them (the wait
    // cursor up), and for the search's totals when the receipt list is all
    // on its first page; Stop_Search stops them in the engine (the status line
    // says "查询已停止"), false when none was running.
    bool Searching() const;
    void Finish_Search();
    bool Stop_Search();

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* e) override;

private:
    // Waits for the totals reads of the search (and, with lineTotals, those
    // of the day lines read again) and shows them now.
    void finishTotals(bool lineTotals);
    // The search's totals and takings, read beside its lists.
    void startTotals(bool warehouseOn);
    void stopTotals();
    void applyListTotals(const Day_Search_Totals& t);
    void showReceiptTotals(const Day_Totals& t);
    void showLineTotals(const Day_Totals& t, QLineEdit* count, QLineEdit* quantity, QLineEdit* amount,
                        QLineEdit* shipping, QLineEdit* total, bool dayLines);
    void showTakings(const Day_Takings& t);
    void formatGroupList(TZQuery* list);
    void clearSearchTotals();
    void showRowCount(TZQuery* list);
    void fillLineTotals(const QString& where, const QVariantMap& params, QLineEdit* count, QLineEdit* quantity,
                        QLineEdit* amount, QLineEdit* shipping, QLineEdit* total, bool dayLines);
    void lineChanged(TZQuery* list);
    void buildViews();
    Day_Clause dayLinesClause() const;
    // Reads the day lines again under the search and the find in force,
    // off the window's thread; once there, the line of keepId (if any) is
    // chosen again and their totals are read beside (adminUnmasked: the
    // cost and profit boxes then show for admin, as after a search).
    void openDayLines(const QVariant& keepId, bool adminUnmasked);
    void dayLinesReopened(const Day_Clause& clause, const QVariant& keepId, bool adminUnmasked);
    void startLineTotals(const Day_Clause& clause, bool adminUnmasked);
    void showDayLineTotals(const Day_Totals& t, bool adminUnmasked);
    void unmaskForAdmin();
    void groupArrived(int run, const QVariant& receipt);
    void dayLinesArrived(int run);
    void searchArrived();
    bool loadReport(const QString& file, const QString& missingMessage);
    // The three list reports: loaded, with the shared captions and the totals
    // of a panel (suffix "", "1" or "2"); false when the report is missing.
    bool startListReport(const QString& file, const QString& missingMessage, bool lineReport, const QString& panel);
    // Their end: the title, the money format of the quantity, amount and the
    // third value column, the rows, then the preview.
    void previewListReport(const QString& title, const char* thirdValueMemo, const QString& sourceName,
                           const ReportDataSource* rows);
    void applyCostGuard(TDBGrid* grid);
    void Void_Sale_Line(TZQuery* list);
    bool confirmVoid(bool administratorRule);
    // Whether the logged-in employee is the administrator, read off the
    // window's thread; nothing when the read was given up.
    std::optional<bool> readAdministrator();

    bool m_profitShown = false;
    int m_groupRows = 0;     // rows of the receipt list (its totals)
    int m_dayLineRows = 0;   // rows of the day lines (their totals)
    int m_settingUp = 0;   // grid set-up running: column widths are not the user's
    bool m_totalsPending = false;
    Background_Read* m_totalsRead = nullptr;   // the totals pass of a search (a connection of its own)
    // Over every date the pass runs in parts side by side, each on a
    // connection of its own: these reads with the first.
    QList<Background_Read*> m_totalsParts;
    void cancelTotalsReads();
    // The takings of the same search, read beside the totals on a
    // connection of their own.
    bool m_takingsPending = false;
    Background_Read* m_takingsRead = nullptr;
    int m_totalsRun = 0;              // a pending read runs only for the search that asked for it
    // The totals of the day lines read again by a find or a refresh, on a
    // connection of their own (the newest reading only).
    bool m_lineTotalsPending = false;
    Background_Read* m_lineTotalsRead = nullptr;
    int m_lineTotalsRun = 0;
    Day_Clause m_lineTotalsClause;
    bool m_lineTotalsUnmasked = false;
    TZQuery* m_countShown = nullptr;  // the list whose row count the status line shows
    Day_Clause m_clause;
    QString m_findText;   // the day lines' find, in force until the next search or refresh
    int m_searchRun = 0;          // the newest search: an older one's rows are dropped
    bool m_groupOpening = false;  // the search's receipt list not there yet
    bool m_linesOpening = false;  // the search's day lines not there yet
    // The current receipt's lines being read off the window's thread, and
    // another receipt chosen meanwhile.
    bool m_readingLines = false;
    bool m_linesAgain = false;
    QVariant m_receiptToFind;     // the next search stands on this receipt (LIU_SHUI_HAO) once listed
};

extern Tform_end_of_day* form_end_of_day;
