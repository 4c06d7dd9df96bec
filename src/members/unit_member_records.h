#pragma once
// The member records Tform_member_records (global form_member_records,
// caption "会员消费记录和积分记录"): the sale lines bought with a member card
// (XIAO_SHOU_BIAO by UPPER(HUI_YUAN_KA_HAO) and RI_QI) with the points each
// earned, and the member's point redemptions (JI_FEN_DUI_HUAN_BIAO), both in
// a date range, with totals, a line of member data, printed lists and CSV.
// The sale lines are read on demand; every total is one SQL sum over the
// same conditions as the rows shown. F2 opens the point redemption dialog.
//
// Opener: Open_Member_Records_Form(card) -> Show_Records.
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/background_read.h"
#include "core/currency.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "core/lookup_statements.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

// The sale lines of one card (all member sales when the card is blank) in
// a date range: the rows' statement, the totals' statement (count, quantity,
// amount, cost, profit, points) and their parameters.
struct Member_Records_Search {
    QString rowsSql;
    QString totalsSql;
    QVariantMap params;
};
// A statement's named parameters (":NAME") as '?' in their order, with their
// values, for a statement prepared once (Run_Lookup).
QPair<QString, QVariantList> Member_Records_Positional(const QString& sql, const QVariantMap& params);
Member_Records_Search Build_Member_Records_Search(const QString& card, const QDate& from, const QDate& to);
// The redemptions of one card in a date range, newest first, and their
// totals (count, points).
Member_Records_Search Build_Point_Records_Search(const QString& card, const QDate& from, const QDate& to);

class Tform_member_records : public TModuleForm, public Member_Records_Entries {
    Q_OBJECT
public:
    Tform_member_records();
    ~Tform_member_records() override;

    QWidget* Panel_Top = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QLineEdit* Edit_Card_Id = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QPushButton* BitBtn_Change_Point = nullptr;   // hidden; F2
    QPushButton* BitBtn_Export = nullptr;         // hidden
    QPushButton* BitBtn_Print = nullptr;          // hidden
    QLabel* Panel_Member_information = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TDBGrid* DBGrid_Member_Records = nullptr;
    QLineEdit* Edit_Sales_Quantity = nullptr;
    QLineEdit* Edit_Sales_Amount = nullptr;
    QLineEdit* Edit_Cost_Amount = nullptr;      // hidden
    QLineEdit* Edit_Profit_Amount = nullptr;    // hidden
    QLineEdit* Edit_Point_Amount = nullptr;
    QPushButton* SpeedButton1 = nullptr;        // 导出列表
    QPushButton* SpeedButton3 = nullptr;        // 打印列表
    QWidget* Panel3 = nullptr;
    TDBGrid* DBGrid_JI_FEN_DUI_HUAN = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QLineEdit* Edit_Dui_Huan_Ci_Shu = nullptr;
    QLineEdit* Edit_Dui_Huan_Ji_Fen = nullptr;
    QLineEdit* Edit_Ke_Yong_Ji_Fen = nullptr;
    QPushButton* SpeedButton4 = nullptr;        // 打印列表
    QPushButton* SpeedButton5 = nullptr;        // 导出列表
    TStatusBar* StatusBar1 = nullptr;
    // Read off the window's thread: the status line says so, the first Esc
    // stops it ("查询已停止"), the next closes the window.
    Background_Query* ZQuery_Member_Records = nullptr;
    TDataSource* Datasource_Member_Records = nullptr;
    // The redemptions of one member and the single-row reads (member line,
    // totals): few rows, read by statements prepared once.
    TLookupQuery* ZQuery_JI_FEN_DUI_HUAN = nullptr;
    TDataSource* Datasource_JI_FEN_DUI_HUAN = nullptr;
    TLookupQuery* ZQuery1 = nullptr;
    QMenu* PopupMenu_DBGrid_Member_Records = nullptr;
    QMenu* PopupMenu_DBGrid_JI_FEN_DUI_HUAN = nullptr;
    ReportEngine frReport1;
    ReportDataSetSource frDBDataSet_Member_Records;
    ReportDataSetSource frDBDataSet_JI_FEN_BIAO;

    // The opener's entry: the card box of a new window.
    void Show_Records(const QString& card) override;

    void BitBtn_SearchClick();
    void BitBtn_Change_PointClick();
    bool Print_Sale_Lines();
    bool Print_Redemptions();
    void Export_Sale_Lines();
    void Export_Redemptions();
    bool FormKeyDown(QKeyEvent* event) override;

    // The member line for a card (hidden unless exactly one member has it).
    void Show_Member_Line(const QString& card);
    // The redemption list and its totals for a card.
    void Open_Redemptions(const QString& card);

protected:
    void Window_Shown(bool first) override;
    void Window_Resized() override { setupGrids(); }
    // A grid's columns are shares of its width: laid out again whenever the
    // grid's view gets its size (the second tab's grid only when it is shown).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void saleLinesOpened();
    void saleLineChanged();
    void setupGrids();
    // The sale lines' totals and count: summed from the lines when the
    // first read brought all of them, else by the totals statement.
    void showSaleTotals(const Member_Records_Search& s);
    struct Sale_Totals {
        qint64 rows = 0;
        QList<Currency> sums;   // quantity, amount, cost, profit, points
    };
    void showSums(const Sale_Totals& t);
    // The totals statement of a list longer than its first read runs here,
    // off the window's thread; a newer search drops it.
    Background_Read* m_totalsRead = nullptr;
    int m_totalsRun = 0;
    bool m_totalsPending = false;
    // Shows or hides the member line with its place in the window.
    void showMemberLine(bool on);
    QWidget* m_memberLineHolder = nullptr;
    bool m_redemptionsTable = false;
    qint64 m_saleLineCount = 0;
    QString m_followedCard;   // the card whose member line and redemptions are shown
    // The card of the member line just read and its member's points (0
    // unless exactly one member has the card); Open_Redemptions uses them once.
    std::optional<QString> m_lineCard;
    Currency m_linePoints;
};

extern Tform_member_records* form_member_records;
