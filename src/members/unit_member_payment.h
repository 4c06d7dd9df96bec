#pragma once
// The records window Tform_member_payment (global form_member_payment,
// caption "会员充值记录及储值卡消费记录"): for one member card, or every card
// when the card box is empty, the top-ups (ZHI_FU_BIAO rows of business type
// 1, amount YING_SHOU_JIN_E) and the sale payments made from a member's
// stored value (type 0 with CHU_ZHI_KA_JIN_E not 0) of a date range, with the
// member's data in one line. Both lists are read off the window's thread
// (the status line says so and Esc stops them) and read their rows on
// demand; their counts and sums come from the database over the same
// conditions, on connections of their own. Read only; printed lists
// ("member_charges.lrf", "member_payments.lrf") and CSV.
//
// Opener: Open_Member_Payment_Form(card) -> Show_Payments (new window only).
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

#include <QDate>
#include <functional>
#include <QVariant>
#include <QString>
#include <QVariantMap>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

// The list statement: top-ups (topUps) or stored-value payments of the
// card, or of every card when the card is blank; business dates from..to,
// both included. params receives every value the statement names.
QString Member_Payment_List_Sql(bool topUps, const QString& card, const QDate& from, const QDate& to, QVariantMap& params);
// The count and the sum of the amount over the same rows (one row).
QString Member_Payment_Totals_Sql(bool topUps, const QString& card, const QDate& from, const QDate& to, QVariantMap& params);

// The member line: "卡号：…  姓名：…  …  开卡日期：…", numbers with the money mask.
struct Member_Line_Values {
    QString card, name, sex, birthday, level;
    Currency visits, quantity, spent, points, balance, uses;
    QString opened;
};
QString Member_Line_Text(const Member_Line_Values& v, const QString& moneyMask);

class Tform_member_payment : public TModuleForm, public Member_Payment_Entries {
    Q_OBJECT
public:
    Tform_member_payment();
    ~Tform_member_payment() override;

    // The opener's card, then the first search (a new window only).
    void Show_Payments(const QString& card) override;

    QWidget* Panel1 = nullptr;
    QLineEdit* Edit_Card_Id = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Panel_Member_Information = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TDBGrid* DBGrid_CHONG_ZHI_JI_LU = nullptr;
    TDBGrid* DBGrid_ZHI_FU_JI_LU = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Edit_CHONG_ZHI_CI_SHU = nullptr;
    QLineEdit* Edit_CHONG_ZHI_JIN_E = nullptr;
    QLineEdit* Edit_KE_YONG_JIN_E = nullptr;
    QLineEdit* Edit_ZHI_FU_CI_SHU = nullptr;
    QLineEdit* Edit_ZHI_FU_JIN_E = nullptr;
    QLineEdit* Edit_KE_YONG_JIN_E1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    Background_Query* ZQuery_CHONG_ZHI_JI_LU = nullptr;
    Background_Query* ZQuery_ZHI_FU_JI_LU = nullptr;
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_CHONG_ZHI_JI_LU = nullptr;
    TDataSource* Datasource_ZHI_FU_JI_LU = nullptr;
    QMenu* PopupMenu_CHONG_ZHI_JI_LU = nullptr;
    QMenu* PopupMenu_ZHI_FU_JI_LU = nullptr;
    QAction* MenuItem_Export_CHONG_ZHI_JI_LU = nullptr;
    QAction* MenuItem_Print_CHONG_ZHI_JI_LU = nullptr;
    QAction* MenuItem_Export_ZHI_FU_JI_LU = nullptr;
    QAction* MenuItem_Print_ZHI_FU_JI_LU = nullptr;
    ReportDataSetSource frDBDataSet_CHONG_ZHI_JI_LU;
    ReportDataSetSource frDBDataSet_ZHI_FU_JI_LU;
    ReportEngine frReport1;

    void FormShow();
    void BitBtn_SearchClick();
    void Datasource_CHONG_ZHI_JI_LUDataChange();
    void Edit_Card_IdChange();
    bool MenuItem_Print_CHONG_ZHI_JI_LUClick();
    bool MenuItem_Print_ZHI_FU_JI_LUClick();
    void Setup_Grid_Columns();
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

    // A list still being read, or its count and sum still being counted.
    bool Searching() const;
    // Stops whatever is still read ("查询已停止"); false when nothing was.
    bool Stop_Search();

protected:
    void Window_Shown(bool first) override;
    void Window_Resized() override { Setup_Grid_Columns(); }

private:
    // Opens the list off the window's thread (Esc stops it) and counts it on
    // a connection of its own; then() once its rows are there.
    void openList(bool topUps, const QString& card, std::function<void()> then = {});
    void showStatus();
    void showMember(const QString& card);
    static Currency memberBalance(Connection& c, const QString& card);
    bool printList(bool topUps);
    bool m_searching = false;
    bool m_layoutsSaved = false;
    QString m_topUpCard;   // the card of the top-ups' statement (blank: every card)
    QVariant m_followedRow;   // ID of the top-up row the payment list and member line follow
    // Per list (top-ups, payments): its counting read, the number of its
    // newest opening, and whether that opening's totals are still counted.
    Background_Read* m_totalsRead[2] = {nullptr, nullptr};
    int m_listRun[2] = {0, 0};
    bool m_totalsPending[2] = {false, false};
};

extern Tform_member_payment* form_member_payment;
