// ctest: one program per function
// The end-of-day window: the filter clause, the takings by tender, the
// summary slip, the payment correction of a void, the lists and totals of a
// day written through the settlement, voids of lines and receipts, the cost
// and profit view with saved layouts, and receipt reprints.
#include "shell/employee_window_fixture.h"
#include "reports/report_day_fixture.h"

#include "checkout/shipping_details.h"
#include "widgets/date_presets.h"
#include "widgets/form_helpers.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/ini_file.h"
#include "core/unit_money.h"
#include "window_base/main_window_link.h"
#include "core/shop_settings.h"
#include "reports/unit_end_of_day.h"
#include "support/cut_commit.h"
#include "support/search_wait.h"
#include "support/user_input.h"
#include "support/window_input.h"
#include "platform/report/report_engine.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QtTest>

namespace {
Currency C(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }
Connection& Db() { return Shared_Connection(); }
const QDate Today = QDate::currentDate();
} // namespace

class TestEndOfDay : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_end_of_day* w = nullptr;

    void openWindow(const QDate& from = Today, const QDate& to = Today)
    {
        w = new Tform_end_of_day;
        form_end_of_day = w;
        w->Show_Period(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
        QVERIFY(Show_Active(w));
        w->Finish_Search();
    }
    Settle_Request sale(Sale_Table& t, Currency due, const QTime& at = QTime(10, 0))
    {
        return Report_Day_Sale(t, due, QDateTime(Today, at));
    }
    // A repayment as the debt window writes it: the operator, shop and till.
    void addRepayment(const QString& amount, const QDateTime& when, const QString& shop = QStringLiteral("S1"),
                      const QString& till = QStringLiteral("1"), const QString& cashier = QStringLiteral("001"))
    {
        const int id = Next_Generator_Id(Db(), QStringLiteral("QIAN_ZHANG_BIAO"));
        db->exec(QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, YE_WU_LEI_XING, YE_WU_HAO_MA, ZONG_JIN_E, CAO_ZUO_YUAN, "
                                "GONG_SI_MING_CHENG, SHOU_YIN_TAI, SHOU_YIN_YUAN, SHI_JIAN) values (?, '3', '', ?, ?, ?, ?, ?, ?)"),
                 {id, amount, cashier, shop, till, cashier, when});
    }
    // count receipts of one line of 1.00 today (a receipt list longer than
    // its first page).
    void addOneLineReceipts(int count)
    {
        db->exec(QStringLiteral(
                     "EXECUTE BLOCK (D DATE = ?, N INTEGER = ?) AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= N) DO BEGIN "
                     "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, SHU_LIANG, SHI_SHOU_JIN_E, SHOU_YIN_YUAN, RI_QI, "
                     "SHI_JIAN) VALUES (900000 + :i, 500000 + :i, 'Z', 1, 1, '001', :D, CAST(:D AS TIMESTAMP)); "
                     "i = i + 1; END END"),
                 {Today, count});
    }
    QString box(const char* name) { return Box_Value(w->findChild<QLineEdit*>(QString::fromLatin1(name))); }
    // The fixture day: R1 cash with change, a top-up, a credit sale, a WeChat
    // sale and a repayment.
    void writeDay()
    {
        Write_Report_Day(Db(), Today);
        addRepayment(QStringLiteral("20"), QDateTime(Today, QTime(14, 0)));
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        Change_Settings().Print_By_Driver = false;
        Change_Settings().Print_By_Port = false;
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        Change_Session().Employee_Code.clear();
        End_Window_Test(w, db);
    }

    void filterClauseBindsEveryValue_data();
    void filterClauseBindsEveryValue();
    void voidPaymentCorrection_data();
    void voidPaymentCorrection();
    void summarySlipForms();
    void dayListsTotalsAndTakings();
    void printedReportsAndSlips();
    void lineReportsShowColourAndSize();
    void listLookUpsAndFind();
    void repaymentsAtTheEdgesOfTheDay();
    void debtsFollowTheShopTillAndCashier_data();
    void debtsFollowTheShopTillAndCashier();
    void changeIsDeductedOnce_data();
    void changeIsDeductedOnce();
    void dayLinesWhateverTheirIds();
    void allPresetListsEveryDate();
    void everyDateShortListIsCountedOffTheThread();
    void bigListShowsRowsFirstThenTotals();
    void totalsAreReadBesideTheLists_data();
    void totalsAreReadBesideTheLists();
    void rowsArePaintedBeforeTotals();
    void everyDateListsMatchTheGroupedStatements();
    void passPartsFollowTheIdleCores_data();
    void passPartsFollowTheIdleCores();
    void everyDateTotalsOfReceiptsScannedOverTime();
    void receiptRowsFollowEveryWrite();
    void lineVoidGivesStockPaymentAndMemberBack();
    void receiptVoidRemovesEverything();
    void voidNeedsTheAdministrator();
    void voidCutAfterItsCommitIsDoneOnce_data();
    void voidCutAfterItsCommitIsDoneOnce();
    void profitViewIsNeverSavedInLayouts();
    void reprintWritesTheReceiptAndKeepsTheOpenDelivery();
    void lineGridStylesFollowTheTableOrder();
    void creditedPoints_data();
    void creditedPoints();
    void pointsCreditOnce();
};

void TestEndOfDay::filterClauseBindsEveryValue_data()
{
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QStringList>("conditions");
    QTest::newRow("all off") << "所有店铺" << "" << "所有仓库" << QStringList{};
    QTest::newRow("blank off") << "  " << " 所有收银员" << "" << QStringList{};
    QTest::newRow("quotes are values") << "O'Brien \"x\"" << " 001 " << "W'1"
                                       << QStringList{"GONG_SI_MING_CHENG", "SHOU_YIN_YUAN", "CANG_KU"};
}

void TestEndOfDay::filterClauseBindsEveryValue()
{
    QFETCH(QString, shop);
    QFETCH(QString, cashier);
    QFETCH(QString, warehouse);
    QFETCH(QStringList, conditions);
    Day_Filter f{shop, QString(), cashier, QStringLiteral("所有销售员"), warehouse, true, Today, Today};
    const Day_Clause c = Day_List_Clause(f);
    QVERIFY(!c.where.contains(QLatin1Char('\'')));
    for (const QString& col : {QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("SHOU_YIN_YUAN"),
                               QStringLiteral("CANG_KU"), QStringLiteral("SHOU_YIN_TAI"), QStringLiteral("XIAO_SHOU_YUAN")})
        QCOMPARE(c.where.contains(col + QStringLiteral("=CAST(:") + col + QStringLiteral(" AS VARCHAR(8191))")), conditions.contains(col));
    if (conditions.contains(QStringLiteral("GONG_SI_MING_CHENG")))
        QCOMPARE(c.params.value(QStringLiteral("GONG_SI_MING_CHENG")).toString(), shop.trimmed());
    QCOMPARE(c.params.value(QStringLiteral("MIN_RI_QI")).toDate(), Today);
    // The receipt list groups by warehouse only while that filter is on.
    QCOMPARE(Receipt_List_Sql(c, Warehouse_Filter_On(f)).contains(QStringLiteral("CANG_KU,")),
             conditions.contains(QStringLiteral("CANG_KU")));
    // Every statement runs on the database with the values bound.
    for (const QString& sql : {Receipt_List_Totals_Sql(c, Warehouse_Filter_On(f)), Line_Totals_Sql(c.where)}) {
        TZQuery q;
        q.SetSQL(sql);
        q.SetParams(c.params);
        q.Open();
        QCOMPARE(q.FieldByName(QStringLiteral("COUNT_ROWS"))->AsInteger(), 0);
    }
    Compute_Day_Takings(Db(), f);
}

void TestEndOfDay::voidPaymentCorrection_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("tenders");   // cash, credit, stored, cheque, e-account, debit, gift
    QTest::addColumn<QString>("debt");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("debtAfter");
    const QStringList z{"0", "0", "0", "0", "0", "0", "0"};
    auto t = [&](std::initializer_list<std::pair<int, const char*>> set) {
        QStringList l = z;
        for (auto& p : set) l[p.first] = QString::fromLatin1(p.second);
        return l;
    };
    QTest::newRow("cash with change") << "80" << "20" << t({{0, "100"}}) << "0" << "30" << t({{0, "50"}}) << "0";
    QTest::newRow("cash first") << "80" << "20" << t({{0, "50"}, {5, "50"}}) << "0" << "30" << t({{5, "50"}}) << "0";
    QTest::newRow("debt falls first") << "100" << "0" << t({{0, "100"}}) << "70" << "40" << t({{0, "60"}}) << "30";
    QTest::newRow("debt not below 0") << "100" << "0" << t({{0, "100"}}) << "10" << "40" << t({{0, "60"}}) << "0";
    QTest::newRow("voided return raises cash") << "50" << "0" << t({{5, "50"}}) << "0" << "-20"
                                               << t({{0, "20"}, {5, "50"}}) << "0";
    QTest::newRow("several tenders in order") << "90" << "0" << t({{1, "30"}, {2, "30"}, {6, "30"}}) << "0" << "50"
                                              << t({{2, "10"}, {6, "30"}}) << "0";
}

void TestEndOfDay::voidPaymentCorrection()
{
    QFETCH(QString, due);
    QFETCH(QString, change);
    QFETCH(QStringList, tenders);
    QFETCH(QString, debt);
    QFETCH(QString, line);
    QFETCH(QStringList, after);
    QFETCH(QString, debtAfter);
    Void_Payment p;
    p.due = Currency::fromString(due);
    p.change = Currency::fromString(change);
    p.debt = Currency::fromString(debt);
    for (int i = 0; i < 7; ++i) p.tenders[i] = Currency::fromString(tenders[i]);
    const Void_Payment v = Void_Line_Payment(p, Currency::fromString(line));
    QCOMPARE(v.due, p.due - Currency::fromString(line));
    QCOMPARE(v.paid, v.due);
    QCOMPARE(v.change, Currency());
    Currency sum;
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(v.tenders[i], Currency::fromString(after[i]));
        sum += v.tenders[i];
    }
    QCOMPARE(sum, v.due);
    QCOMPARE(v.debt, Currency::fromString(debtAfter));
}

void TestEndOfDay::summarySlipForms()
{
    Day_Slip_Texts t;
    t.dateCaption = QStringLiteral("日期范围：");
    t.dateFrom = QStringLiteral("2026-01-01");
    t.dateTo = QStringLiteral("2026-01-02");
    t.shop = QStringLiteral("所有店铺");
    t.weChat = QStringLiteral("微信：60.00");
    t.cashReceived = QStringLiteral("实收现金：180.00");
    const QString full = Day_Summary_Slip(t, false);
    QVERIFY(full.endsWith(QStringLiteral(".\r\n")));
    QCOMPARE(full.split(QStringLiteral("\r\n")).size() - 1, 31);
    QVERIFY(full.contains(QStringLiteral("\r\n日期范围：2026-01-01-2026-01-02\r\n")));
    QVERIFY(full.contains(QStringLiteral("\r\n店铺名称: 所有店铺\r\n")));
    QVERIFY(full.contains(QStringLiteral("微信：60.00")));
    const QString brief = Day_Summary_Slip(t, true);
    QCOMPARE(brief.split(QStringLiteral("\r\n")).size(), 29);
    QVERIFY(brief.startsWith(QStringLiteral("\r\n\r\n销售明细 \r\n") + QString(32, QLatin1Char('-'))));
    QVERIFY(!brief.contains(QStringLiteral("微信")));
    QVERIFY(brief.endsWith(QStringLiteral("\r\n.")));
}

void TestEndOfDay::dayListsTotalsAndTakings()
{
    writeDay();
    openWindow();
    // Cash received in all: 80 + 50 + 30 + the repayment 20; of sales: 80 +
    // 30 (the credit sale's 70 owed is no cash).
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("180.00"));
    QCOMPARE(box("Edit_XIAN_JIN_JIN_E"), QStringLiteral("110.00"));
    QCOMPARE(box("Edit_CHONG_ZHI_JIN_E"), QStringLiteral("50.00"));
    QCOMPARE(box("Edit_JIE_JI_KA_JIN_E"), QStringLiteral("60.00"));
    for (const char* zero : {"Edit_XIN_YONG_KA_JIN_E", "Edit_CHU_ZHI_KA_JIN_E", "Edit_ZHI_PIAO_JIN_E"})
        QCOMPARE(box(zero), QStringLiteral("0.00"));
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 3);
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("3.00"));
    QCOMPARE(box("Edit_Sales_Quantity"), QStringLiteral("24.00"));
    QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("240.00"));
    QCOMPARE(box("Edit_Orders_Count2"), QStringLiteral("3.00"));
    QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("240.00"));
    // The current receipt's lines follow the receipt list.
    QCOMPARE(box("Edit_Sales_Amount1"), QStringLiteral("80.00"));
    w->ZQuery_XIAO_SHOU_BIAO_GROUP->Last();
    QCOMPARE(box("Edit_Sales_Amount1"), QStringLiteral("60.00"));
    QCOMPARE(w->ZQUERY_XIAO_SHOU_BIAO_DETIAL->RecordCount(), 1);
    // Cost and profit are masked for anyone but admin.
    QCOMPARE(w->Edit_Cost_Amount2->text(), QString(Box_Value(w->Edit_Cost_Amount2).size(), QLatin1Char('*')));
    Change_Session().Employee_Code = QStringLiteral("admin");
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QCOMPARE(w->Edit_Cost_Amount2->text(), Box_Value(w->Edit_Cost_Amount2));
    Change_Session().Employee_Code = QStringLiteral("Admin");
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QVERIFY(w->Edit_Profit_Rate2->text().startsWith(QLatin1Char('*')));
    // A cashier filter narrows the lists and the takings.
    w->ComboBox_Cashier->setEditText(QStringLiteral("002"));
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 0);
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("0.00"));
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("0.00"));
    QCOMPARE(w->StatusBar1->PanelText(1), Look().Status_Default_Text);
    // The summary slip prints the boxes as shown.
    w->ComboBox_Cashier->setEditText(QStringLiteral("所有收银员"));
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    const QString slip = Day_Summary_Slip(w->Slip_Texts(), false);
    QVERIFY(slip.contains(QStringLiteral("\r\n实收现金：180.00\r\n")));
    QVERIFY(slip.contains(QStringLiteral("\r\n微信：60.00\r\n")));
    QVERIFY(slip.contains(QStringLiteral("\r\n销售单数：3.00\r\n")));
}

// The five printed documents: each fills its template's objects from the
// window as shown, and prints the rows of its list.
void TestEndOfDay::printedReportsAndSlips()
{
    writeDay();
    Change_Settings().Shop_Name = QStringLiteral(" 小店 ");
    openWindow();
    QMap<QString, QString> seen;
    int rows = -1;
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        seen.clear();
        for (const char* name : {"Memo_Title", "Memo_WEI_XIN_JIN_E", "Memo_ZHI_FU_BAO_JIN_E", "Memo_SHI_SHOU_XIAN_JIN",
                                 "Memo_XIAO_SHOU_DAN_SHU", "Memo_XIAO_SHOU_JIN_E", "Memo_RI_QI_FAN_WEI", "Memo_Cost_Amount",
                                 "Memo_Profit_Rate", "Memo_KE_HU_MING_CHENG", "Memo_GONG_HUO_DAN_WEI1", "Memo_DA_XIE",
                                 "Memo_XIAO_XIE", "Memo_DAN_JU_BIAN_HAO"})
            seen.insert(QString::fromLatin1(name), report.text(QString::fromLatin1(name)));
        rows = report.prepare().pageCount();
    });
    const QString from = w->DateEdit_Min->text();
    const QString to = w->DateEdit_Max->text();
    // The receipt list report, by its button beside the summary panel.
    Window_Click(w->BitBtn2);
    QCOMPARE(seen.value("Memo_Title"), QStringLiteral("每日销售单汇总表 ( ") + from + "-" + to + " ) ");
    QCOMPARE(seen.value("Memo_WEI_XIN_JIN_E"), QStringLiteral("微信：60.00"));
    QCOMPARE(seen.value("Memo_ZHI_FU_BAO_JIN_E"), QStringLiteral("支付宝：0.00"));
    QCOMPARE(seen.value("Memo_SHI_SHOU_XIAN_JIN"), QStringLiteral("实收现金：180.00"));
    QCOMPARE(seen.value("Memo_XIAO_SHOU_DAN_SHU"), QStringLiteral("销售单数：3.00"));
    QCOMPARE(seen.value("Memo_RI_QI_FAN_WEI"), QStringLiteral("销售日期：") + from + " - " + to);
    QCOMPARE(rows, 1);
    // The current receipt's lines.
    const QString first = w->ZQuery_XIAO_SHOU_BIAO_GROUP->FieldByName("LIU_SHUI_HAO")->AsString();
    Window_Click(w->BitBtn4);
    QCOMPARE(seen.value("Memo_Title"), QStringLiteral("每日销售单详情表 (单号：") + first + ")");
    QCOMPARE(seen.value("Memo_XIAO_SHOU_DAN_SHU"), QStringLiteral("记录数：1.00"));
    QCOMPARE(seen.value("Memo_XIAO_SHOU_JIN_E"), QStringLiteral("销售金额：80.00"));
    // All lines: cost and profit only while shown.
    w->MenuItem_Print_Detial_Report1->trigger();
    QCOMPARE(seen.value("Memo_Title"), QStringLiteral("销售单详情表"));
    QCOMPARE(seen.value("Memo_Cost_Amount"), QStringLiteral("成本金额：******"));
    QCOMPARE(seen.value("Memo_Profit_Rate"), QStringLiteral("利润率：******"));
    Change_Session().Employee_Code = QStringLiteral("admin");
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    w->MenuItem_Print_Detial_Report1->trigger();
    QCOMPARE(seen.value("Memo_Cost_Amount"), QStringLiteral("成本金额：") + Box_Value(w->Edit_Cost_Amount2));
    // The sales slip of a receipt without a card; the shop name trimmed under
    // the supplier, whole in the title.
    w->MenuItem_Print_Orders->trigger();
    QCOMPARE(seen.value("Memo_Title"), QStringLiteral(" 小店 销售单"));
    QCOMPARE(seen.value("Memo_GONG_HUO_DAN_WEI1"), QStringLiteral("小店"));
    QCOMPARE(seen.value("Memo_KE_HU_MING_CHENG"), QStringLiteral(" 客户名称："));
    QCOMPARE(seen.value("Memo_DAN_JU_BIAN_HAO"), QStringLiteral(" 单据编号：") + first);
    QCOMPARE(seen.value("Memo_XIAO_XIE"), QStringLiteral(" 合计(小写)：80.00"));
    QCOMPARE(seen.value("Memo_DA_XIE"), QStringLiteral(" 合计(大写)：") + Amount_In_Chinese_Words("80.00"));
    // No delivery row: the message, before any template is looked for.
    seen.clear();
    w->MenuItem_Print_Shipping->trigger();
    QVERIFY(seen.isEmpty());
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("找不到送货信息。"));
    // A missing template says so and prints nothing.
    QFile::remove(Program_Path("reports/day_sales_group.lrf"));
    Window_Click(w->BitBtn2);
    QVERIFY(seen.isEmpty());
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("找不到报表文件day_sales_group.lrf"));
    Set_Report_Output_Hook({});
    // The hidden pair of buttons of the second tab shows on a double-click.
    QVERIFY(w->BitBtn5->isHidden());
    w->Panel6DblClick();
    QVERIFY(!w->BitBtn5->isHidden() && !w->BitBtn6->isHidden());
}

// Finding a receipt, a find in the day lines that narrows the statement
// itself (bound, whole values), the refresh, the move to a line's receipt
// and the receipt list's menu before it opens.
// The two line reports print each line's unit and spec (规格) (a
// variant's colour and size), as the line lists show them.
void TestEndOfDay::lineReportsShowColourAndSize()
{
    writeDay();
    db->exec(QStringLiteral("update XIAO_SHOU_BIAO set DAN_WEI='红', GUI_GE='XL'"));
    openWindow();
    QStringList texts;
    int pictures = 0;
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        texts = report.prepare().pageTexts(0);
        // With CORVANE_SCREENSHOTS, the printed page to look at.
        if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS"))
            report.renderPage(0, 96).save(QDir::temp().filePath(QStringLiteral("day_lines_%1.png").arg(++pictures)));
    });
    auto shows = [&](const char* report) {
        for (const char* shown : {"单位", "规格", "红", "XL"})
            QVERIFY2(texts.contains(QString::fromUtf8(shown)), qPrintable(QString::fromLatin1(report) + ": " + texts.join(QLatin1Char('|'))));
    };
    Window_Click(w->BitBtn4);   // the current receipt's lines
    shows("day_sales_detial");
    texts.clear();
    w->MenuItem_Print_Detial_Report1->trigger();   // every line of the period
    shows("day_sales_detial1");
    Set_Report_Output_Hook({});
}

void TestEndOfDay::listLookUpsAndFind()
{
    writeDay();
    openWindow();
    TZQuery* group = w->ZQuery_XIAO_SHOU_BIAO_GROUP;
    TZQuery* lines = w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    group->Last();
    const QString last = group->FieldByName("LIU_SHUI_HAO")->AsString();
    group->First();
    db->dialogs->answerInput(last);
    w->MenuItem_Find_Receipt->trigger();
    QCOMPARE(group->FieldByName("LIU_SHUI_HAO")->AsString(), last);
    db->dialogs->answerInput("99999x");
    w->MenuItem_Find_Receipt->trigger();
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("找不到此小票。"));

    db->dialogs->answerInput("货一");
    w->MenuItem_Find_Item->trigger();
    // The found lines are read off the window's thread, then their totals
    // on a connection of their own, the status line saying what is counted;
    // for admin the cost and profit show, as after a search.
    Change_Session().Employee_Code = QStringLiteral("admin");
    QVERIFY(w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Opening());
    w->Finish_Search();
    QVERIFY(w->Totals_Pending());
    QCOMPARE(box("Edit_Sales_Amount2"), QString());
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在统计明细合计..."));
    w->Complete_Totals();
    QVERIFY(!w->Totals_Pending());
    QCOMPARE(box("Edit_Orders_Count2"), QStringLiteral("3.00"));
    QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("240.00"));
    QCOMPARE(w->Edit_Cost_Amount2->text(), Box_Value(w->Edit_Cost_Amount2));
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 3 条"));
    Change_Session().Employee_Code.clear();
    QCOMPARE(lines->RecordCount(), 3);
    QVERIFY(lines->SQL().contains("TIAO_MA=CAST(:FIND_0 AS VARCHAR(8191))"));
    QVERIFY(!lines->SQL().contains("货一"));
    db->dialogs->answerInput("货' or '1'='1");
    w->MenuItem_Find_Item->trigger();
    w->Complete_Totals();
    QCOMPARE(lines->RecordCount(), 0);
    QCOMPARE(box("Edit_Orders_Count2"), QStringLiteral("0.00"));
    db->dialogs->answerInput("  ");
    w->MenuItem_Find_Item->trigger();
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("输入不能为空。"));
    w->MenuItem_Refersh_Detail1->trigger();
    w->Complete_Totals();
    QCOMPARE(lines->RecordCount(), 3);
    QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("240.00"));

    lines->Last();
    group->First();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->MenuItem_View_Orders->trigger();
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
    QCOMPARE(group->FieldByName("LIU_SHUI_HAO")->AsString(), last);

    // No card on these receipts: the credit is offered, not the member entries.
    w->PopupMenu_XIAO_SHOU_BIAO_GROUPPopup();
    QVERIFY(w->MenuItem_Add_Points->isVisible());
    QVERIFY(!w->MenuItem_Member_Information1->isVisible());
    w->MenuItem_Member_Information1Click();
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("会员卡号为空。"));
    db->exec("update XIAO_SHOU_BIAO set HUI_YUAN_KA_HAO='m1'");
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    w->PopupMenu_XIAO_SHOU_BIAO_GROUPPopup();
    QVERIFY(!w->MenuItem_Add_Points->isVisible());
    QVERIFY(w->MenuItem_Member_Record->isVisible());
    w->MenuItem_Member_Information1->trigger();
    const QString summary = db->dialogs->messages().last();
    QVERIFY(summary.startsWith(QStringLiteral("姓名: 会员一\r\n\r\n性别: ")));
    QVERIFY(summary.endsWith(QStringLiteral("可用次数: 0.00")));
}

void TestEndOfDay::repaymentsAtTheEdgesOfTheDay()
{
    writeDay();
    addRepayment(QStringLiteral("5"), QDateTime(Today, QTime(0, 0, 0, 0)));
    addRepayment(QStringLiteral("7"), QDateTime(Today, QTime(23, 59, 59, 500)));
    addRepayment(QStringLiteral("1000"), QDateTime(Today.addDays(1), QTime(0, 0)));
    addRepayment(QStringLiteral("1000"), QDateTime(Today.addDays(-1), QTime(23, 59, 59, 999)));
    openWindow();
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("192.00"));
}

void TestEndOfDay::debtsFollowTheShopTillAndCashier_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cash");
    QTest::newRow("no filter") << "" << "" << "680.00";
    QTest::newRow("shop S1") << "ComboBox_Company_Name" << "S1" << "180.00";
    QTest::newRow("shop S2") << "ComboBox_Company_Name" << "S2" << "500.00";
    QTest::newRow("till 1") << "ComboBox_Cashier_ID" << "1" << "180.00";
    QTest::newRow("till 2") << "ComboBox_Cashier_ID" << "2" << "500.00";
    QTest::newRow("cashier 001") << "ComboBox_Cashier" << "001" << "180.00";
    QTest::newRow("cashier 002") << "ComboBox_Cashier" << "002" << "500.00";
}

// The debts and repayments in 实收现金 are narrowed by the shop, till and
// cashier filters like the payments: a repayment of 500.00 taken by cashier
// 002 at till 2 of shop S2 is not in the takings of shop S1, till 1 or
// cashier 001, and the summary slip prints what the box shows.
void TestEndOfDay::debtsFollowTheShopTillAndCashier()
{
    QFETCH(QString, combo);
    QFETCH(QString, text);
    QFETCH(QString, cash);
    writeDay();
    addRepayment(QStringLiteral("500"), QDateTime(Today, QTime(15, 0)), QStringLiteral("S2"), QStringLiteral("2"),
                 QStringLiteral("002"));
    openWindow();
    if (!combo.isEmpty()) {
        auto* box = w->findChild<QComboBox*>(combo);
        QVERIFY(box);
        box->setEditText(text);
        Window_Click(w->BitBtn_Search);
        w->Finish_Search();
    }
    QCOMPARE(box("Edit_Cash_Amount"), cash);
    QVERIFY(Day_Summary_Slip(w->Slip_Texts(), false).contains(QStringLiteral("\r\n实收现金：") + cash + QStringLiteral("\r\n")));
    QCOMPARE(Day_Summary_Slip(w->Slip_Texts(), true).contains(QStringLiteral("实收现金：") + cash), true);
}

void TestEndOfDay::changeIsDeductedOnce_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("cashShown");
    QTest::addColumn<QString>("storedShown");
    // Due 80, change 20.
    QTest::newRow("cash covers the change") << "60" << "40" << "40.00" << "40.00";
    QTest::newRow("stored value gives it") << "10" << "90" << "10.00" << "70.00";
    QTest::newRow("stored value alone") << "0" << "100" << "0.00" << "80.00";
}

void TestEndOfDay::changeIsDeductedOnce()
{
    QFETCH(QString, cash);
    QFETCH(QString, stored);
    QFETCH(QString, cashShown);
    QFETCH(QString, storedShown);
    db->exec(QStringLiteral("insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, XIAN_JIN_JIN_E, CHU_ZHI_KA_JIN_E, "
                            "YING_SHOU_JIN_E, SHI_SHOU_JIN_E, ZHAO_LING_JIN_E, RI_QI, SHI_JIAN) "
                            "values (1, 0, 1, ?, ?, 80, 100, 20, ?, CURRENT_TIMESTAMP)"),
             {cash, stored, Today});
    const Day_Takings t = Compute_Day_Takings(Db(), Day_Filter{{}, {}, {}, {}, {}, false, Today, Today});
    QCOMPARE(Format_Money(QStringLiteral("0.00"), t.salesCash), cashShown);
    QCOMPARE(Format_Money(QStringLiteral("0.00"), t.cashReceived), cashShown);
    QCOMPARE(Format_Money(QStringLiteral("0.00"), t.storedValue), storedShown);
}

// The day lines of a range are its lines in ID order, whatever IDs the
// other days' lines took between them (lines imported or written late), and
// so are those a find narrows them to.
void TestEndOfDay::dayLinesWhateverTheirIds()
{
    const QDate yesterday = Today.addDays(-1), tomorrow = Today.addDays(1);
    const struct { int id; QDate day; const char* code; } rows[] = {
        {3, Today, "C"}, {10, yesterday, "A"}, {11, Today, "A"}, {12, yesterday, "B"},
        {13, tomorrow, "B"}, {14, Today, "B"}, {15, yesterday, "C"},
    };
    for (const auto& r : rows)
        db->exec(QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, SHU_LIANG, SHI_SHOU_JIN_E, "
                                "SHOU_YIN_YUAN, RI_QI, SHI_JIAN) VALUES (?, ?, ?, 1, 1, '001', ?, ?)"),
                 {r.id, 100 + r.id, QString::fromLatin1(r.code), r.day, QDateTime(r.day, QTime(10, 0))});
    auto lineIds = [this] {
        TZQuery* lines = w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
        QStringList ids;
        for (lines->First(); !lines->Eof(); lines->Next()) ids << lines->FieldByName("ID")->AsString();
        return ids.join(QLatin1Char(' '));
    };
    const struct { QDate from, to; const char* find; const char* ids; } cases[] = {
        {Today, Today, nullptr, "3 11 14"},
        {yesterday, yesterday, nullptr, "10 12 15"},
        {yesterday, Today, nullptr, "3 10 11 12 14 15"},
        {tomorrow, tomorrow, nullptr, "13"},
        {Today.addDays(5), Today.addDays(5), nullptr, ""},
        {Today, Today, "B", "14"},
        {yesterday, yesterday, "C", "15"},
    };
    for (const auto& c : cases) {
        const QByteArray label = c.from.toString(Qt::ISODate).toLatin1() + " to " + c.to.toString(Qt::ISODate).toLatin1()
                               + (c.find ? QByteArray(", find ") + c.find : QByteArray());
        openWindow(c.from, c.to);
        if (c.find) {
            db->dialogs->answerInput(QString::fromLatin1(c.find));
            w->MenuItem_Find_Item->trigger();
            w->Complete_Totals();
        }
        QVERIFY2(lineIds() == QLatin1String(c.ids), label + ": " + lineIds().toLatin1());
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
    }
}

void TestEndOfDay::allPresetListsEveryDate()
{
    writeDay();
    openWindow(Today.addDays(-10), Today.addDays(-9));
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 0);
    w->ComboBox_Date->setCurrentIndex(Date_Preset_Count - 1);
    w->ComboBox_DateSelect();
    w->DateEdit_Max->setDate(Today.addDays(-9));
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    // The lists cover every date; the takings follow the date boxes.
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 3);
    // The day lines' totals come with the receipt list's.
    const int lines = db->column(QStringLiteral("select count(*) from XIAO_SHOU_BIAO")).value(0).toInt();
    QVERIFY(lines >= 3);
    QCOMPARE(box("Edit_Orders_Count2"), QString::number(lines) + QStringLiteral(".00"));
    QCOMPARE(box("Edit_Sales_Amount2"),
             Format_Money(Current_Money_Format(),
                          Currency::fromString(db->column(QStringLiteral("select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO")).value(0))));
    QCOMPARE(box("Edit_XIAN_JIN_JIN_E"), QStringLiteral("0.00"));
}

// A receipt list bigger than its first page shows its rows at once; the
// totals and takings follow. Printing reads them first; a newer search drops
// a read still pending.
// "所有" reads every line and payment for its totals even when its receipt
// list is short: the lists show first, the boxes are counted off the
// window's thread while the status line says what is still being counted,
// then they hold the figures of the plain sums.
void TestEndOfDay::everyDateShortListIsCountedOffTheThread()
{
    writeDay();
    openWindow(Today.addDays(-10), Today.addDays(-9));
    w->ComboBox_Date->setCurrentIndex(Date_Preset_Count - 1);
    w->ComboBox_DateSelect();
    w->DateEdit_Max->setDate(Today.addDays(-9));
    Window_Click(w->BitBtn_Search);
    // The lists are there (no turn of the event loop since).
    Finish_Background_Search(w->ZQuery_XIAO_SHOU_BIAO_GROUP);
    Finish_Background_Search(w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1);
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 3);
    QVERIFY(!w->ZQuery_XIAO_SHOU_BIAO_GROUP->CanFetchMore());
    QVERIFY(w->Totals_Pending());
    for (const char* name : {"Edit_Orders_Count", "Edit_Sales_Amount", "Edit_Sales_Amount2", "Edit_XIAN_JIN_JIN_E"})
        QCOMPARE(box(name), QString());
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在统计单据与明细合计、收款合计..."));
    QTRY_VERIFY(!w->Totals_Pending());
    const int lines = db->column(QStringLiteral("select count(*) from XIAO_SHOU_BIAO")).value(0).toInt();
    const QString amount = Format_Money(
        Current_Money_Format(), Currency::fromString(db->column(QStringLiteral("select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO")).value(0)));
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("3.00"));
    QCOMPARE(box("Edit_Sales_Amount"), amount);
    QCOMPARE(box("Edit_Orders_Count2"), QString::number(lines) + QStringLiteral(".00"));
    QCOMPARE(box("Edit_Sales_Amount2"), amount);
    // The takings follow the date boxes: none in those days.
    QCOMPARE(box("Edit_XIAN_JIN_JIN_E"), QStringLiteral("0.00"));
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 ") + QString::number(lines) + QStringLiteral(" 条"));
    QCOMPARE(db->dialogs->messages(), QStringList());
}

// The search click returns at once: the lists, the totals and the takings
// are all read off the window's thread, the totals beside the lists (not
// after them), so the boxes fill while slow lists are still being read. Esc
// while the lists are read stops the totals too: no box is filled.
void TestEndOfDay::totalsAreReadBesideTheLists_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("let run") << false;
    QTest::newRow("stopped by Esc") << true;
}

void TestEndOfDay::totalsAreReadBesideTheLists()
{
    QFETCH(bool, stop);
    writeDay();
    addOneLineReceipts(120);
    openWindow();
    QTRY_VERIFY(!w->Totals_Pending());
    Make_Searches_Slow();
    Window_Click(w->BitBtn_Search);
    Set_Background_Query_Delay({});
    QVERIFY(w->Searching());
    QVERIFY(w->Totals_Pending());
    QCOMPARE(box("Edit_Sales_Amount"), QString());
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
    if (stop) {
        QWidget* focus = QApplication::focusWidget();
        Window_Key_Into(focus && focus->window() == w ? focus : static_cast<QWidget*>(w), Qt::Key_Escape);
        QVERIFY(!w->Searching());
        QVERIFY(!w->Totals_Pending());
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QCoreApplication::processEvents();
        for (const char* name : {"Edit_Orders_Count", "Edit_Sales_Amount", "Edit_Sales_Amount2", "Edit_Cash_Amount"})
            QCOMPARE(box(name), QString());
        QCOMPARE(db->dialogs->messages(), QStringList());
        return;
    }
    // 120 one-line receipts of 1.00 and the fixture day's three receipts:
    // their boxes filled while the slow lists are still being read.
    // The totals and the takings are two reads, each arriving on its own.
    QTRY_COMPARE_WITH_TIMEOUT(box("Edit_Orders_Count"), QStringLiteral("123.00"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(box("Edit_Cash_Amount"), QStringLiteral("180.00"), 60000);
    QVERIFY2(w->Searching(), "the lists should still be read");
    QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("360.00"));
    QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("360.00"));
    QTRY_VERIFY_WITH_TIMEOUT(!w->Searching(), 120000);
    QVERIFY(!w->Totals_Pending());
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount() > 0);
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("123.00"));
    QCOMPARE(box("Edit_Orders_Count2"), QStringLiteral("123.00"));
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 123 条"));
    QCOMPARE(db->dialogs->messages(), QStringList());
}

void TestEndOfDay::bigListShowsRowsFirstThenTotals()
{
    writeDay();
    addOneLineReceipts(120);
    openWindow();
    QTRY_VERIFY(!w->Totals_Pending());
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->CanFetchMore());
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("123.00"));
    QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("360.00"));
    QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("360.00"));
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("180.00"));

    // Searched again: rows at once, the boxes and the count not yet.
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QVERIFY(w->Totals_Pending());
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount() > 0);
    QCOMPARE(box("Edit_Sales_Amount"), QString());
    QCOMPARE(box("Edit_Cash_Amount"), QString());
    // The status line says what is still being counted, the whole text shown.
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在统计单据与明细合计、收款合计..."));
    {
        const auto* panel = w->StatusBar1->findChild<QLabel*>(QStringLiteral("Panel0"));
        QVERIFY(panel);
        QVERIFY(panel->width() >= panel->fontMetrics().horizontalAdvance(panel->text()));
    }
    // The summary slip reads them first.
    Window_Click(w->BitBtn_Print);
    QVERIFY(!w->Totals_Pending());
    const QString slip = Day_Summary_Slip(w->Slip_Texts(), false);
    QVERIFY(slip.contains(QStringLiteral("\r\n销售单数：123.00\r\n")));
    QVERIFY(slip.contains(QStringLiteral("\r\n实收现金：180.00\r\n")));
    QCOMPARE(box("Edit_Orders_Count2"), QStringLiteral("123.00"));
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 123 条"));

    // A read still pending never overwrites a newer search's totals.
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QVERIFY(w->Totals_Pending());
    w->ComboBox_Cashier->setEditText(QStringLiteral("002"));
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QVERIFY(!w->Totals_Pending());
    QCoreApplication::processEvents();
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("0.00"));
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("0.00"));
}

namespace {
// Notes whether the totals were still being read when a widget painted.
class Paint_Watch : public QObject {
public:
    explicit Paint_Watch(std::function<bool()> pending) : m_pending(std::move(pending)) {}
    int paints = 0;
    int paintsWhilePending = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (m_pending()) ++paintsWhilePending;
        }
        return false;
    }
private:
    std::function<bool()> m_pending;
};
} // namespace

// A search whose receipt list is longer than its first page paints its rows
// while the totals are still being read (on a connection of their own), then
// fills the boxes with the same figures a search of a short list gives.
void TestEndOfDay::rowsArePaintedBeforeTotals()
{
    writeDay();
    addOneLineReceipts(120);
    openWindow();
    QTRY_VERIFY(!w->Totals_Pending());
    Paint_Watch watch([this] { return w->Totals_Pending(); });
    w->DBGrid_XIAO_SHOU_BIAO_GROUP->viewport()->installEventFilter(&watch);
    Window_Click(w->BitBtn_Search);
    w->Finish_Search();
    QVERIFY(w->Totals_Pending());
    QCOMPARE(box("Edit_Orders_Count"), QString());
    // The rows are there to paint now; the totals reach the window only
    // through its event loop, so they cannot have landed before this paint
    // (how soon the loop gets to a paint of its own depends on the load).
    QVERIFY(w->DBGrid_XIAO_SHOU_BIAO_GROUP->model()->rowCount() > 0);
    w->DBGrid_XIAO_SHOU_BIAO_GROUP->viewport()->repaint();
    QTRY_VERIFY(!w->Totals_Pending());
    w->DBGrid_XIAO_SHOU_BIAO_GROUP->viewport()->removeEventFilter(&watch);
    QVERIFY(watch.paints > 0);
    QVERIFY2(watch.paintsWhilePending > 0, "the rows were painted only after the totals");
    // 120 one-line receipts of 1.00 and the fixture day's three receipts.
    // Counts in the quantity format.
    QCOMPARE(box("Edit_Orders_Count"), QStringLiteral("123.00"));
    QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("360.00"));
    QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("360.00"));
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("180.00"));
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 123 条"));
}

void TestEndOfDay::everyDateListsMatchTheGroupedStatements()
{
    // Receipts of one group, receipts whose lines differ in salesman, card
    // (empty against none), time, business date alone or warehouse, lines
    // without a number, and lines outside every date.
    struct Line {
        QVariant number, card, salesman, warehouse, date;
        int minute;
        const char* fee;
        QVariant tax;
    };
    const QDate d(2026, 3, 5);
    const QList<Line> lines{
        {1, "C1", "S1", "W1", d, 0, "5", 1},          {1, "C1", "S1", "W1", d, 0, "5", 2},
        {2, QVariant(), "S1", "W1", d, 1, "4", QVariant()}, {2, QVariant(), "S2", "W1", d, 1, "6", 3},
        {2, QVariant(), "S1", "W1", d, 1, "8", 4},   {3, QVariant(), "S1", "W1", d, 2, "2", 0},
        {3, "", "S1", "W1", d, 2, "3", 0},           {4, "C4", "S1", "W1", d, 3, "1", 0},
        {4, "C4", "S1", "W1", d, 4, "7", 0},         {5, "C5", "S1", "W1", d, 5, "2", 0},
        {5, "C5", "S1", "W2", d, 5, "4", 0},         {QVariant(), "C6", "S1", "W1", d, 6, "1", 0},
        {QVariant(), "C6", "S1", "W1", d, 6, "3", 0}, {6, "C7", "S1", "W1", QVariant(), 7, "9", 0},
        {7, "C8", "S1", "W1", QDate(1998, 12, 31), 8, "9", 0},
        // The same time on two business dates (a day closed after midnight).
        {8, "C9", "S1", "W1", d, 9, "2", 0},         {8, "C9", "S1", "W1", d.addDays(1), 9, "2", 0}};
    int id = 0;
    for (const Line& l : lines) {
        const QDate day = l.date.isNull() ? d : l.date.toDate();
        db->exec(QStringLiteral("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, XIAO_SHOU_YUAN, CANG_KU, RI_QI, "
                                "SHI_JIAN, YUN_FEI, TAX_VALUE1, SHU_LIANG, SHI_SHOU_JIN_E, ZONG_JIN_E, GONG_SI_MING_CHENG, "
                                "SHOU_YIN_YUAN, CHENG_BEN_JIN_E, LI_RUN_JIN_E) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 10, 10, "
                                "'S''1', '001', 4, 6)"),
                 // Stamped on the business date, but receipt 8 on one day.
                 {++id, l.number, l.card, l.salesman, l.warehouse, l.date,
                  QDateTime(l.number == 8 ? d : day, QTime(10, l.minute)), l.fee, l.tax});
    }
    auto rowsOf = [](const QString& sql, const QVariantMap& params) {
        TZQuery q;
        q.SetSQL(sql);
        q.SetParams(params);
        q.Open();
        QStringList rows;
        QStringList names;
        for (int i = 0; i < q.FieldCount(); ++i) names << q.Fields(i)->FieldName();
        rows << names.join(QLatin1Char(','));
        QStringList body;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << (q.Fields(i)->IsNull() ? QStringLiteral("<null>") : q.Fields(i)->AsString());
            body << values.join(QLatin1Char('|'));
        }
        // Rows of one receipt number come in any order.
        QStringList numbers;
        for (const QString& r : body) numbers << r.section(QLatin1Char('|'), 0, 0);
        std::sort(body.begin(), body.end());
        return rows + QStringList{numbers.join(QLatin1Char(','))} + body;
    };
    auto totalsOf = [](const QString& sql, const QVariantMap& params, const QStringList& fields) {
        TZQuery q;
        q.SetSQL(sql);
        q.SetParams(params);
        q.Open();
        QStringList values;
        for (const QString& f : fields)
            values << (q.FieldByName(f)->IsNull() ? QStringLiteral("<null>") : q.FieldByName(f)->AsString());
        return values;
    };
    for (const QString& shop : {QStringLiteral("所有店铺"), QStringLiteral("S'1"), QStringLiteral("O'Brien")}) {
        Day_Filter f{shop, QString(), QString(), QString(), QString(), false, Day_Every_Date_From, Day_Every_Date_To};
        const Day_Clause every = Day_List_Clause(f);
        QVERIFY(every.everyDate);
        Day_Clause plain = every;
        plain.everyDate = false;
        plain.where.replace(QStringLiteral("RI_QI+0"), QStringLiteral("RI_QI"));
        for (bool warehouseOn : {false, true}) {
            const QStringList expected = rowsOf(Receipt_List_Sql(plain, warehouseOn), plain.params);
            const QStringList listed = rowsOf(Receipt_List_Sql(every, warehouseOn), every.params);
            QCOMPARE(listed.value(0), expected.value(0));
            // In receipt order, with the same rows.
            QStringList order = listed.value(1).split(QLatin1Char(','));
            QStringList sortedOrder = order;
            std::sort(sortedOrder.begin(), sortedOrder.end(), [](const QString& a, const QString& b) {
                if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && !b.isEmpty();
                return a.toInt() < b.toInt();
            });
            if (listed.size() > 2) QCOMPARE(order, sortedOrder);
            QCOMPARE(listed.mid(2), expected.mid(2));
            if (shop != QStringLiteral("O'Brien")) QCOMPARE(listed.size() - 2, warehouseOn ? 12 : 11);
            // The receipt totals, and the line totals read in the same pass
            // (over every date and over a range).
            const QStringList receiptFields{"COUNT_ROWS", "SHU_LIANG", "SHI_SHOU_JIN_E", "TAX", "YUN_FEI"};
            QCOMPARE(totalsOf(Receipt_List_Totals_Sql(every, warehouseOn), every.params, receiptFields),
                     totalsOf(Receipt_List_Totals_Sql(plain, warehouseOn), plain.params, receiptFields));
            for (const Day_Clause& clause : {every, plain})
                QCOMPARE(totalsOf(Receipt_List_Totals_Sql(clause, warehouseOn), clause.params,
                                  {"LINE_ROWS", "SHU_LIANG", "SHI_SHOU_JIN_E", "TAX", "CHENG_BEN_JIN_E", "LI_RUN_JIN_E", "TI_CHENG_JIN_E"}),
                         totalsOf(Line_Totals_Sql(plain.where), plain.params,
                                  {"COUNT_ROWS", "SHU_LIANG", "SHI_SHOU_JIN_E", "TAX", "CHENG_BEN_JIN_E", "LI_RUN_JIN_E", "TI_CHENG_JIN_E"}));
        }
        QCOMPARE(rowsOf(Line_Totals_Sql(every.where), every.params), rowsOf(Line_Totals_Sql(plain.where), plain.params));
        // The pass read in parts by receipt numbers (one to more parts than
        // there are numbers, the lines without a number in the first) adds
        // up to the pass read whole, box by box.
        auto figures = [](const Day_Totals& t) {
            return QStringList{QString::number(t.rows),   t.quantity.toString(), t.amount.toString(),
                               t.tax.toString(),          t.shipping.toString(), t.cost.toString(),
                               t.profit.toString(),       t.commission.toString()};
        };
        for (bool warehouseOn : {false, true}) {
            const Day_Search_Totals whole = Read_Day_List_Totals(Db(), every, warehouseOn);
            // The parts read one by one and added up, box by box.
            auto added = [&](const QList<QList<Receipt_Numbers>>& parts) {
                QList<Day_Search_Totals> each;
                for (const QList<Receipt_Numbers>& part : parts) each << Read_Day_List_Part(Db(), every, warehouseOn, part);
                return Day_List_Totals_Of(each, First_Line_Shipping(Db(), every.where, every.params, every.everyDate));
            };
            for (int count : {1, 2, 3, 4, 20}) {
                const QList<QList<Receipt_Numbers>> parts = Receipt_Number_Parts(Db(), count);
                QCOMPARE(parts.size(), std::min(count, 8));
                const Day_Search_Totals sum = added(parts);
                QCOMPARE(figures(sum.receipts), figures(whole.receipts));
                QCOMPARE(figures(sum.lines), figures(whole.lines));
            }
            // The pass as the window plans it: with no filter on, the list's
            // rows and fees from the receipt rows table, then one plain read
            // of the lines, in one part; the same boxes.
            for (int count : {1, 2, 3}) {
                const QList<QList<Receipt_Numbers>> parts = Every_Date_Parts(Db(), every, warehouseOn, count);
                const bool stored = shop == QStringLiteral("所有店铺") && !warehouseOn;
                QCOMPARE(parts.first().first().read != Receipt_Numbers::Read::Walk, stored);
                if (stored) QCOMPARE(parts.size(), 1);
                const Day_Search_Totals sum = added(parts);
                QCOMPARE(figures(sum.receipts), figures(whole.receipts));
                QCOMPARE(figures(sum.lines), figures(whole.lines));
            }
        }
    }
    // A range wider than every date reads the lines of those dates too:
    // the walk, not the table (which counts every date alone).
    {
        Day_Filter wider{QString(), QString(), QString(), QString(), QString(), false, QDate(1990, 1, 1), Day_Every_Date_To};
        const Day_Clause c = Day_List_Clause(wider);
        QVERIFY(c.everyDate);
        QCOMPARE(Every_Date_Parts(Db(), c, false, 2).first().first().read, Receipt_Numbers::Read::Walk);
    }
    // The block's rows are found as they are read.
    TZQuery paged;
    paged.SetPaged(true);
    Day_Filter all{QString(), QString(), QString(), QString(), QString(), false, Day_Every_Date_From, Day_Every_Date_To};
    const Day_Clause every = Day_List_Clause(all);
    paged.SetSQL(Receipt_List_Sql(every, false));
    paged.SetParams(every.params);
    paged.Open();
    QVERIFY(paged.Locate(QStringLiteral("LIU_SHUI_HAO"), 5));
    QCOMPARE(paged.FieldByName(QStringLiteral("HUI_YUAN_KA_HAO"))->AsString(), QStringLiteral("C5"));
    QVERIFY(!paged.Locate(QStringLiteral("LIU_SHUI_HAO"), 7));
}

void TestEndOfDay::passPartsFollowTheIdleCores_data()
{
    // One part for each core the load leaves idle (cores - load, whole
    // cores), at most half the cores and three, at least two where there
    // are four cores or more; a load not known counts as none.
    QTest::addColumn<int>("cores");
    QTest::addColumn<double>("load");
    QTest::addColumn<int>("parts");
    QTest::newRow("8 cores idle") << 8 << 0.0 << 3;
    QTest::newRow("8 cores, load unknown") << 8 << -1.0 << 3;
    QTest::newRow("8 cores, load 1.2") << 8 << 1.2 << 3;
    QTest::newRow("8 cores, load 4") << 8 << 4.0 << 3;
    QTest::newRow("8 cores, load 4.5") << 8 << 4.5 << 3;
    QTest::newRow("8 cores, load 5.5") << 8 << 5.5 << 2;
    QTest::newRow("8 cores, load 7.5") << 8 << 7.5 << 2;
    QTest::newRow("8 cores, load 12") << 8 << 12.0 << 2;
    QTest::newRow("16 cores, load 10") << 16 << 10.0 << 3;
    QTest::newRow("16 cores, load 13") << 16 << 13.0 << 3;
    QTest::newRow("16 cores, load 14.5") << 16 << 14.5 << 2;
    QTest::newRow("4 cores idle") << 4 << 0.0 << 2;
    QTest::newRow("4 cores, load 3.5") << 4 << 3.5 << 2;
    QTest::newRow("2 cores idle") << 2 << 0.0 << 1;
    QTest::newRow("2 cores, load 3") << 2 << 3.0 << 1;
    QTest::newRow("1 core") << 1 << 0.0 << 1;
}

void TestEndOfDay::passPartsFollowTheIdleCores()
{
    QFETCH(int, cores);
    QFETCH(double, load);
    QFETCH(int, parts);
    QCOMPARE(Day_Pass_Parts(cores, load), parts);
}

void TestEndOfDay::everyDateTotalsOfReceiptsScannedOverTime()
{
    // Receipts whose lines were scanned at different times (a row of the
    // list per time), with a fee shared, missing, or differing.
    struct Line {
        int number;
        QVariant minute;
        QVariant fee;
    };
    const QDate d(2026, 3, 5);
    const QList<Line> lines{{1, 0, "5"}, {1, 1, "5"}, {1, 1, "5"},          // two rows, 5 each
                            {2, 2, "3"}, {2, QVariant(), "3"},              // a row without a time
                            {3, 3, QVariant()}, {3, 4, QVariant()},         // no fee
                            {4, 5, "2"}, {4, 5, "4"},                       // one row, the average fee
                            {5, 6, "1"}, {5, 7, QVariant()}};               // a fee on one row only
    int id = 0;
    for (const Line& l : lines)
        db->exec(QStringLiteral("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, XIAO_SHOU_YUAN, CANG_KU, RI_QI, SHI_JIAN, "
                                "YUN_FEI, SHU_LIANG, SHI_SHOU_JIN_E, ZONG_JIN_E, GONG_SI_MING_CHENG, SHOU_YIN_YUAN) "
                                "values (?, ?, 'S1', 'W1', ?, ?, ?, 1, 10, 10, 'S1', '001')"),
                 {++id, l.number, d, l.minute.isNull() ? QVariant() : QVariant(QDateTime(d, QTime(10, l.minute.toInt()))),
                  l.fee});
    Day_Filter f{QString(), QString(), QString(), QString(), QString(), false, Day_Every_Date_From, Day_Every_Date_To};
    const Day_Clause every = Day_List_Clause(f);
    QVERIFY(every.everyDate);
    Day_Clause plain = every;
    plain.everyDate = false;
    plain.where.replace(QStringLiteral("RI_QI+0"), QStringLiteral("RI_QI"));
    for (bool warehouseOn : {false, true}) {
        for (const Day_Clause& clause : {every, plain}) {
            TZQuery q;
            q.SetSQL(Receipt_List_Totals_Sql(clause, warehouseOn));
            q.SetParams(clause.params);
            q.Open();
            // 2 + 2 + 2 + 1 + 2 rows; fees 5+5, 3+3, none, (2+4)/2, 1.
            QCOMPARE(q.FieldByName(QStringLiteral("COUNT_ROWS"))->AsInteger(), 9);
            QCOMPARE(q.FieldByName(QStringLiteral("YUN_FEI"))->AsCurrency(), C("20"));
            QCOMPARE(q.FieldByName(QStringLiteral("SHI_SHOU_JIN_E"))->AsCurrency(), C("110"));
        }
        // Every line read once down the receipt-number index, never sorted;
        // a receipt grouped alone is found through the same index.
        const QString plan = Statement_Plan(Db(), Receipt_List_Totals_Sql(every, warehouseOn));
        QVERIFY2(plan.contains(QStringLiteral("(R A ORDER XIAO_SHOU_BIAO_LIU_SHUI_HAO)")), qPrintable(plan));
        QVERIFY2(plan.contains(QStringLiteral("B INDEX (XIAO_SHOU_BIAO_LIU_SHUI_HAO)")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("NATURAL")), qPrintable(plan));
        // A part reads its range of numbers alone, down the same index.
        Receipt_Numbers middle;
        middle.from = 2;
        middle.to = 4;
        const QString partPlan = Statement_Plan(Db(), Receipt_List_Totals_Sql(every, warehouseOn, &middle));
        QVERIFY2(partPlan.contains(QStringLiteral("XIAO_SHOU_BIAO_LIU_SHUI_HAO")), qPrintable(partPlan));
        QVERIFY2(!partPlan.contains(QStringLiteral("NATURAL")), qPrintable(partPlan));
        TZQuery q;
        q.SetSQL(Receipt_List_Totals_Sql(every, warehouseOn, &middle));
        q.SetParams(every.params);
        q.Open();
        // Receipts 2 and 3: 2 + 2 rows, fees 3+3, none.
        QCOMPARE(q.FieldByName(QStringLiteral("COUNT_ROWS"))->AsInteger(), 4);
        QCOMPARE(q.FieldByName(QStringLiteral("YUN_FEI"))->AsCurrency(), C("6"));
        QCOMPARE(q.FieldByName(QStringLiteral("SHI_SHOU_JIN_E"))->AsCurrency(), C("40"));
    }
}

namespace {

// Each receipt's rows and fees, as the receipt list groups its lines over
// every date with no filter on (a receipt number per row of text), from the
// lines themselves.
QStringList groupedReceiptRows()
{
    QStringList rows;
    QSqlQuery q = Sql_Exec(Db(), QStringLiteral("select N, count(*), sum(F) from (select LIU_SHUI_HAO as N, avg(YUN_FEI) as F "
                                                "from XIAO_SHOU_BIAO where LIU_SHUI_HAO is not null and RI_QI between "
                                                "'1999-01-01' and '9999-12-31' group by LIU_SHUI_HAO, HUI_YUAN_KA_HAO, "
                                                "GONG_SI_MING_CHENG, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, RI_QI, SHI_JIAN) "
                                                "group by N order by N"));
    while (q.next())
        rows << QStringLiteral("%1: %2 rows, fee %3")
                    .arg(q.value(0).toString(), q.value(1).toString(),
                         q.value(2).isNull() ? QStringLiteral("none") : Currency::fromVariant(q.value(2)).toString());
    return rows;
}

// The same figures as the receipt rows table holds them.
QStringList storedReceiptRows()
{
    QStringList rows;
    QSqlQuery q = Sql_Exec(Db(), QStringLiteral("select LIU_SHUI_HAO, HANG_SHU, YUN_FEI from LIU_SHUI_HANG_BIAO order by LIU_SHUI_HAO"));
    while (q.next())
        rows << QStringLiteral("%1: %2 rows, fee %3")
                    .arg(q.value(0).toString(), q.value(1).toString(),
                         q.value(2).isNull() ? QStringLiteral("none") : Currency::fromVariant(q.value(2)).toString());
    return rows;
}

} // namespace

void TestEndOfDay::receiptRowsFollowEveryWrite()
{
    // The receipt rows table holds each receipt's rows of the list and
    // their fees, whatever writes the lines: inserts, changes of what
    // groups a line, of its fee, date or receipt, deletions, and the fill
    // of lines written before the table.
    QVERIFY(Receipt_Rows::Whole(Db()));
    const QDate d(2026, 3, 5);
    struct Line {
        QVariant number, card, salesman, warehouse;
        QVariant minute;
        const char* fee;
        QDate date;
    };
    const QList<Line> lines{
        {1, "C1", "S1", "W1", 0, "5", d},          {1, "C1", "S1", "W1", 1, "5", d},           // 2 rows, 5 + 5
        {2, "C2", "S1", "W1", 2, "4", d},          {2, "C2", "S1", "W1", 2, "6", d},           // 1 row, (4+6)/2
        {3, "C3", "S1", "W1", 3, "2", d},          {3, "C3", "S1", "W2", 3, "2", d},           // 1 row (the warehouse apart)
        {4, QVariant(), "S1", "W1", QVariant(), "1", d}, {4, QVariant(), "S1", "W1", 4, "1", d}, // a row without a time
        {5, "C5", "S1", "W1", 5, "3", QDate(1998, 12, 31)},                                     // no date of the list
        {QVariant(), "C6", "S1", "W1", 6, "1", d}};                                             // no receipt number
    int id = 0;
    for (const Line& l : lines)
        db->exec(QStringLiteral("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, XIAO_SHOU_YUAN, CANG_KU, RI_QI, "
                                "SHI_JIAN, YUN_FEI, SHU_LIANG, SHI_SHOU_JIN_E, ZONG_JIN_E, GONG_SI_MING_CHENG, SHOU_YIN_YUAN) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, 1, 10, 10, 'S1', '001')"),
                 {++id, l.number, l.card, l.salesman, l.warehouse, l.date,
                  l.minute.isNull() ? QVariant() : QVariant(QDateTime(d, QTime(10, l.minute.toInt()))), l.fee});
    // Counted by hand from the lines above.
    QCOMPARE(storedReceiptRows(),
             QStringList({"1: 2 rows, fee 10.0000", "2: 1 rows, fee 5.0000", "3: 1 rows, fee 2.0000", "4: 2 rows, fee 2.0000"}));
    QCOMPARE(storedReceiptRows(), groupedReceiptRows());

    // Each write, then the table against the lines.
    const QStringList writes{
        "update XIAO_SHOU_BIAO set XIAO_SHOU_YUAN='S2' where ID=1",        // a receipt's lines split
        "update XIAO_SHOU_BIAO set XIAO_SHOU_YUAN='S1' where ID=1",        // and joined again
        "update XIAO_SHOU_BIAO set YUN_FEI=9 where ID=3",                  // a fee
        "update XIAO_SHOU_BIAO set SHI_JIAN=NULL where ID=2",              // a time taken off
        "update XIAO_SHOU_BIAO set LIU_SHUI_HAO=2 where ID=5",             // a line moved to another receipt
        "update XIAO_SHOU_BIAO set LIU_SHUI_HAO=NULL where ID=6",          // and out of every receipt
        "update XIAO_SHOU_BIAO set RI_QI='2026-03-06' where ID=9",         // a line dated into the list
        "update XIAO_SHOU_BIAO set HUI_YUAN_KA_HAO='C9' where HUI_YUAN_KA_HAO='C1'",   // a card renumbered
        "update XIAO_SHOU_BIAO set SHOU_YIN_YUAN='002' where ID in (3, 4)",            // a cashier renamed
        "update XIAO_SHOU_BIAO set CANG_KU='W3' where ID=5",               // a warehouse: no row of its own
        "update XIAO_SHOU_BIAO set CHENG_BEN_JIN_E=3 where ID=7",          // nothing the list groups by
        "update XIAO_SHOU_BIAO set RI_QI='1998-01-01' where ID=7",         // a line dated out of the list
        "delete from XIAO_SHOU_BIAO where ID=8",                           // the receipt's last line deleted
        "insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, RI_QI, SHI_JIAN, YUN_FEI) values (20, 3, '2026-03-05', "
        "'2026-03-05 11:00:00', 1)"};
    for (const QString& w : writes) {
        db->exec(w);
        QVERIFY2(storedReceiptRows() == groupedReceiptRows(),
                 qPrintable(w + "\n  table: " + storedReceiptRows().join("; ") + "\n  lines: " + groupedReceiptRows().join("; ")));
    }
    QVERIFY(!storedReceiptRows().join(";").contains(QStringLiteral("4:")));

    // Lines written before the table: the fill gives what the trigger gave,
    // and leaves a receipt the trigger wrote meanwhile as it is.
    const QStringList kept = storedReceiptRows();
    db->exec(QStringLiteral("delete from LIU_SHUI_HANG_BIAO where LIU_SHUI_HAO <> 2"));
    db->exec(QStringLiteral("update LIU_SHUI_HANG_BIAO set HANG_SHU=HANG_SHU+100 where LIU_SHUI_HAO = 2"));
    db->exec(Receipt_Rows::Fill_Sql());
    QCOMPARE(Sql_Value(Db(), QStringLiteral("select HANG_SHU from LIU_SHUI_HANG_BIAO where LIU_SHUI_HAO = 2")).toInt(),
             Sql_Value(Db(), QStringLiteral("select count(*) from (select 1 as ONE from XIAO_SHOU_BIAO where LIU_SHUI_HAO = 2 group by "
                                            "HUI_YUAN_KA_HAO,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,XIAO_SHOU_YUAN,RI_QI,SHI_JIAN)")).toInt()
                 + 100);
    db->exec(QStringLiteral("update LIU_SHUI_HANG_BIAO set HANG_SHU=HANG_SHU-100 where LIU_SHUI_HAO = 2"));
    QCOMPARE(storedReceiptRows(), kept);
    QCOMPARE(storedReceiptRows(), groupedReceiptRows());
}

void TestEndOfDay::lineVoidGivesStockPaymentAndMemberBack()
{
    const int a = Add_Item(Db(), QStringLiteral("A"), QStringLiteral("甲"), 10);
    const int b = Add_Item(Db(), QStringLiteral("B"), QStringLiteral("乙"), 10);
    const int member = Add_Member(Db(), QStringLiteral("C"), QStringLiteral("会员"), QStringLiteral("0"));
    Sale_Table t;
    t.add({.itemId = a, .barcode = QStringLiteral("A"), .name = QStringLiteral("甲"), .quantity = 2, .listPrice = 15,
           .price = 15, .points = QStringLiteral("2")}, QDateTime(Today, QTime(9, 0)));
    t.add({.itemId = b, .barcode = QStringLiteral("B"), .name = QStringLiteral("乙"), .quantity = 1, .listPrice = 50,
           .price = 50}, QDateTime(Today, QTime(9, 0)));
    Settle_Request r = sale(t, C("80"));
    r.payment.amounts.cash = C("100");
    r.payment.change = C("20");
    r.sale->memberCard = QStringLiteral("C");
    r.sale->memberId = member;
    const int receipt = Write_Settlement(Db(), r).receiptNumber;
    // Point totals as the sale stored them.
    db->exec(QStringLiteral("update XIAO_SHOU_BIAO set JI_FEN=4 where TIAO_MA='A'"));
    auto memberRow = [&] {
        return db->column(QStringLiteral("select XIAO_FEI_SHU_LIANG||'|'||XIAO_FEI_JIN_E||'|'||JI_FEN||'|'||XIAO_FEI_CI_SHU "
                                         "from HUI_YUAN_BIAO where ID=?"),
                          {member})
            .value(0)
            .split(QLatin1Char('|'));
    };
    const QStringList before = memberRow();
    openWindow();
    QVERIFY(w->ZQUERY_XIAO_SHOU_BIAO_DETIAL->Locate(QStringLiteral("TIAO_MA"), QStringLiteral("A")));
    db->dialogs->answer(DialogAnswer::Yes);   // 删除记录 ？
    db->dialogs->answer(DialogAnswer::Yes);   // 删除会员积分记录 ？
    w->MenuItem_DELETE_DETIAL->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->questions(), (QStringList{QStringLiteral("删除记录 ？"), QStringLiteral("删除会员积分记录 ？")}));
    QCOMPARE(Money_Value(Db(), QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {a}), C("10"));
    QCOMPARE(Money_Value(Db(), QStringLiteral("select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {a}), C("0"));
    const QString pay = QStringLiteral("select %1 from ZHI_FU_BIAO where LIU_SHUI_HAO=?");
    QCOMPARE(Money_Value(Db(), pay.arg(QStringLiteral("YING_SHOU_JIN_E")), {receipt}), C("50"));
    QCOMPARE(Money_Value(Db(), pay.arg(QStringLiteral("SHI_SHOU_JIN_E")), {receipt}), C("50"));
    QCOMPARE(Money_Value(Db(), pay.arg(QStringLiteral("ZHAO_LING_JIN_E")), {receipt}), C("0"));
    QCOMPARE(Money_Value(Db(), pay.arg(QStringLiteral("XIAN_JIN_JIN_E")), {receipt}), C("50"));
    const QStringList after = memberRow();
    QCOMPARE(Currency::fromString(before[0]) - Currency::fromString(after[0]), C("2"));
    QCOMPARE(Currency::fromString(before[1]) - Currency::fromString(after[1]), C("30"));
    QCOMPARE(Currency::fromString(before[2]) - Currency::fromString(after[2]), C("4"));
    QCOMPARE(after[3], before[3]);
    // The lists follow; a stale second void of the same line changes nothing.
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 1);
    QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("50.00"));
    QCOMPARE(db->value(QStringLiteral("select count(*) from XIAO_SHOU_BIAO")).toInt(), 1);
    // The receipt rows table follows the void.
    QCOMPARE(storedReceiptRows(), groupedReceiptRows());
}

void TestEndOfDay::receiptVoidRemovesEverything()
{
    writeDay();
    openWindow();
    // The credit sale: its lines, payment and debt go; its stock comes back.
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->Locate(QStringLiteral("SHI_SHOU_JIN_E"), QVariant::fromValue(C("100"))));
    const QVariant receipt = w->ZQuery_XIAO_SHOU_BIAO_GROUP->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
    const Currency stock = Money_Value(Db(), QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"));
    Change_Session().Employee_Code = QStringLiteral("admin");
    db->dialogs->answer(DialogAnswer::Yes);
    w->MenuItem_Delete_Group->trigger();
    w->Finish_Search();
    QCOMPARE(db->value(QStringLiteral("select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {receipt}).toInt(), 0);
    QCOMPARE(db->value(QStringLiteral("select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO=?"), {receipt}).toInt(), 0);
    QCOMPARE(db->value(QStringLiteral("select count(*) from QIAN_ZHANG_BIAO where YE_WU_HAO_MA=?"), {receipt.toString()})
                 .toInt(),
             0);
    QCOMPARE(Money_Value(Db(), QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO")), stock + C("10"));
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 2);
    // 180 - 100 cash of the credit sale + its 70 debt.
    QCOMPARE(box("Edit_Cash_Amount"), QStringLiteral("150.00"));
    // The receipt rows table follows the void.
    QCOMPARE(storedReceiptRows(), groupedReceiptRows());
}

void TestEndOfDay::voidCutAfterItsCommitIsDoneOnce_data()
{
    QTest::addColumn<bool>("wholeReceipt");
    QTest::newRow("receipt void") << true;
    QTest::newRow("line void") << false;
}

// A void whose commit is cut after the server received it: the window says
// only that its outcome is not known; the administrator voids again from
// the list as it stood (nothing searched since): the stock and the member's
// counters come back once.
void TestEndOfDay::voidCutAfterItsCommitIsDoneOnce()
{
    QFETCH(bool, wholeReceipt);
    const int a = Add_Item(Db(), QStringLiteral("A"), QStringLiteral("甲"), 10);
    const int member = Add_Member(Db(), QStringLiteral("C"), QStringLiteral("会员"), QStringLiteral("0"));
    Sale_Table t;
    t.add({.itemId = a, .barcode = QStringLiteral("A"), .name = QStringLiteral("甲"), .quantity = 2, .listPrice = 15,
           .price = 15, .points = QStringLiteral("2")}, QDateTime(Today, QTime(9, 0)));
    Settle_Request r = sale(t, C("30"));
    r.sale->memberCard = QStringLiteral("C");
    r.sale->memberId = member;
    const int receipt = Write_Settlement(Db(), r).receiptNumber;
    const auto figures = [&] {
        return db->column(QStringLiteral("select (select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?)||' lines, '||"
                                         "(select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO=?)||' payments, stock '||"
                                         "(select cast(KU_CUN_SHU_LIANG as numeric(18,2)) from SHANG_PIN_BIAO where ID=?)||"
                                         "', spent '||cast(XIAO_FEI_JIN_E as numeric(18,2))||', bought '||"
                                         "cast(XIAO_FEI_SHU_LIANG as numeric(18,2)) from HUI_YUAN_BIAO where ID=?"),
                          {receipt, receipt, a, member})
            .value(0);
    };
    QCOMPARE(figures(), QStringLiteral("1 lines, 1 payments, stock 8.00, spent 30.00, bought 2.00"));   // 10 - 2
    Change_Session().Employee_Code = QStringLiteral("admin");
    openWindow();
    const auto voidListed = [&] {
        db->dialogs->answer(DialogAnswer::Yes);   // 删除记录 ？
        if (wholeReceipt) {
            // The receipt's card is asked about while the receipt has lines.
            if (Int_Value(Db(), QStringLiteral("select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {receipt}) > 0)
                db->dialogs->answer(DialogAnswer::Yes);   // 删除会员积分记录 ？
            w->MenuItem_Delete_Group->trigger();
        } else {
            db->dialogs->answer(DialogAnswer::Yes);   // 删除会员积分记录 ？ (the list's card)
            w->MenuItem_DELETE_DETIAL->trigger();
        }
    };
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->Locate(QStringLiteral("LIU_SHUI_HAO"), receipt));
    QVERIFY(w->ZQUERY_XIAO_SHOU_BIAO_DETIAL->Locate(QStringLiteral("TIAO_MA"), QStringLiteral("A")));
    db->dialogs->clear();
    {
        // The void writes off the window's thread, on a connection of its own.
        Commit_Cut cut(Commit_Cut::Cut_After_Commit);
        voidListed();
        QCOMPARE(cut.cut(), 1);
    }
    // Done, and not known to be: the list is not searched again.
    const QString voided = QStringLiteral("0 lines, 0 payments, stock 10.00, spent 0.00, bought 0.00");
    QCOMPARE(db->dialogs->messages(), QStringList{Document_Outcome_Unmarked_Text});
    QCOMPARE(figures(), voided);
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 1);
    db->dialogs->clear();
    voidListed();
    w->Finish_Search();
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(figures(), voided);
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount(), 0);
}

void TestEndOfDay::voidNeedsTheAdministrator()
{
    writeDay();
    db->exec(QStringLiteral("update YUAN_GONG_BIAO set MI_MA='Pw' where DAI_MA='admin'"));
    db->addEmployee(db->currentEmployeeGenerator() + 1, QStringLiteral("002"));
    Change_Session().Employee_Code = QStringLiteral("002");
    openWindow();
    // The current receipt's line: administrator only, no prompt.
    w->MenuItem_DELETE_DETIAL->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->messages(),
             QStringList{QStringLiteral("当前用户无执行此操作的权限，请以管理员admin身份登陆执行此操作。")});
    // The day lines: the admin password; a wrong one ends the void.
    db->dialogs->answerInput(QStringLiteral("x"));
    w->MenuItem_DELETE_DETIAL1->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->lastText(), QStringLiteral("admin密码错误。"));
    // The right one (trimmed, any case), then No to the question.
    db->dialogs->answerInput(QStringLiteral(" pW "));
    db->dialogs->answer(DialogAnswer::No);
    w->MenuItem_Delete_Group->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->lastText(), QStringLiteral("删除记录 ？"));
    QCOMPARE(db->value(QStringLiteral("select count(*) from XIAO_SHOU_BIAO")).toInt(), 3);
}

void TestEndOfDay::profitViewIsNeverSavedInLayouts()
{
    writeDay();
    Change_Settings().Grid_Layout_Remembered = true;
    // Layouts are kept while the main window spans the screen.
    FormHelperEnvironment env = Form_Helper_Environment();
    env.mainWindowWidth = [] { return 1024; };
    env.screenWidth = [] { return 1024; };
    Set_Form_Helper_Environment(env);
    Change_Session().Employee_Code = QStringLiteral("admin");
    openWindow();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    Window_Click(w->BitBtn_Show_Profit);
    TZQuery* lines = w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    QVERIFY(lines->FieldByName(QStringLiteral("LI_RUN_JIN_E"))->Visible());
    QVERIFY(!w->Edit_Profit_Amount2->text().startsWith(QLatin1Char('*')));
    // Widened by hand, as only a width the user set is kept.
    QVERIFY(QTest::qWaitForWindowExposed(w->DBGrid_XIAO_SHOU_BIAO_DETIAL1));
    Drag_Column_Width(w->DBGrid_XIAO_SHOU_BIAO_DETIAL1, lines->FieldByName(QStringLiteral("PIN_MING"))->Index(), 177);
    QVERIFY(lines->FieldByName(QStringLiteral("LI_RUN_JIN_E"))->Visible());
    w->Close_Form();
    delete w;
    w = nullptr;
    Flush_Closed_Windows();

    Change_Session().Employee_Code = QStringLiteral("002");
    openWindow();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->Setup_Line_Grid(w->DBGrid_XIAO_SHOU_BIAO_DETIAL1);
    lines = w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    QCOMPARE(w->DBGrid_XIAO_SHOU_BIAO_DETIAL1->ColumnWidth(lines->FieldByName(QStringLiteral("PIN_MING"))->Index()), 177);
    for (const QString& f : Cost_Profit_Fields) QVERIFY2(!lines->FieldByName(f)->Visible(), qPrintable(f));
    for (QLineEdit* e : {w->Edit_Cost_Amount2, w->Edit_Profit_Amount2, w->Edit_Profit_Rate2})
        QVERIFY(e->text().startsWith(QLatin1Char('*')));
    Change_Settings().Grid_Layout_Remembered = false;
    Set_Form_Helper_Environment({});
}

void TestEndOfDay::reprintWritesTheReceiptAndKeepsTheOpenDelivery()
{
    writeDay();
    // An open sale's delivery stays as it was.
    Shipping_Details open;
    open.name = QStringLiteral("开单客户");
    Write_Shipping_File(open);
    openWindow();
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->Locate(QStringLiteral("SHI_SHOU_JIN_E"), QVariant::fromValue(C("100"))));
    Window_Click(w->BitBtn_Print_Receipt);
    TIniFile ini(Program_Path(QStringLiteral("receipts\\receipt_text.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Text"), QStringLiteral("Debt"), QString()), QStringLiteral("-70.00"));
    QCOMPARE(ini.ReadString(QStringLiteral("Text"), QStringLiteral("Cash"), QString()), QStringLiteral("30.00"));
    QCOMPARE(ini.ReadString(QStringLiteral("Text"), QStringLiteral("Debtor"), QString()), QStringLiteral("欠款人"));
    QCOMPARE(ini.ReadString(QStringLiteral("Text"), QStringLiteral("Change"), QStringLiteral("none")), QStringLiteral("none"));
    QCOMPARE(ini.ReadString(QStringLiteral("Text"), QStringLiteral("Cashier"), QString()), QStringLiteral("001"));
    QFile items(Program_Path(QStringLiteral("receipts\\items_list.txt")));
    QVERIFY(items.open(QIODevice::ReadOnly));
    const QString itemText = QString::fromUtf8(items.readAll());
    QVERIFY(itemText.startsWith(QStringLiteral("货一!")));
    QVERIFY(itemText.endsWith(QStringLiteral("! 1\r\n")));
    QCOMPARE(Read_Shipping_File().value_or(Shipping_Details{}).name, QStringLiteral("开单客户"));
    // A number without lines.
    w->Rebuild_Receipt(QStringLiteral("99999"));
    QCOMPARE(db->dialogs->lastText(), QStringLiteral("此小票号不存在."));
    w->Rebuild_Receipt(QStringLiteral("  "));
    QCOMPARE(db->dialogs->messages().size(), 1);
}

void TestEndOfDay::lineGridStylesFollowTheTableOrder()
{
    // The line grids are styled by name; the names stand at the positions of
    // the table's stored column order.
    TZQuery q;
    q.SetSQL(QStringLiteral("select * from XIAO_SHOU_BIAO where 1=0"));
    q.Open();
    const QList<QPair<int, const char*>> positions = {
        {0, "ID"},           {1, "LIU_SHUI_HAO"},       {2, "HUI_YUAN_KA_HAO"}, {3, "ID1"},           {4, "TIAO_MA"},
        {5, "PIN_MING"},     {6, "HUO_HAO"},            {7, "LEI_BIE"},         {8, "PIN_PAI"},       {9, "DAN_WEI"},
        {10, "GUI_GE"},      {18, "YUAN_JIA"},          {19, "SHU_LIANG"},      {20, "ZHE_KOU_LV"},   {21, "SHOU_JIA"},
        {24, "ZHE_KOU_JIN_E"}, {25, "SHI_SHOU_JIN_E"}, {26, "CHENG_BEN_JIN_E"}, {27, "TI_CHENG_JIN_E"},
        {28, "LI_RUN_JIN_E"}, {29, "JI_FEN"},           {39, "TAX_VALUE3"},     {40, "XIAO_SHOU_YUAN"},
        {41, "SHOU_YIN_YUAN"}, {42, "SHOU_YIN_TAI"},    {43, "GONG_SI_MING_CHENG"}};
    for (const auto& p : positions) QCOMPARE(q.Fields(p.first)->FieldName(), QString::fromLatin1(p.second));
    QCOMPARE(Line_Grid_Styles().size(), positions.size());
    for (const Line_Column_Style& s : Line_Grid_Styles()) QVERIFY(q.FindField(QString::fromLatin1(s.field)));
}

void TestEndOfDay::creditedPoints_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("points");
    QTest::newRow("shop ratio 1") << "12.5" << "1" << "0" << "0" << "12.5";
    QTest::newRow("shop ratio 0") << "12.5" << "0" << "0" << "0" << "0";
    QTest::newRow("item points") << "10" << "1" << "2" << "0" << "20";
    QTest::newRow("member first") << "10" << "1" << "2" << "3" << "30";
    QTest::newRow("return") << "-10" << "2" << "0" << "0" << "-5";
}

void TestEndOfDay::creditedPoints()
{
    QFETCH(QString, amount);
    QFETCH(QString, shop);
    QFETCH(QString, item);
    QFETCH(QString, member);
    QFETCH(QString, points);
    QCOMPARE(Credited_Line_Points(Currency::fromString(amount), Currency::fromString(shop), Currency::fromString(item),
                                  Currency::fromString(member)),
             Currency::fromString(points));
}

void TestEndOfDay::pointsCreditOnce()
{
    writeDay();
    const int member = Add_Member(Db(), QStringLiteral("Card9"), QStringLiteral("九"), QStringLiteral("0"), QStringLiteral("5"));
    Change_Settings().Points_Ratio = C("1");
    openWindow();
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->Locate(QStringLiteral("SHI_SHOU_JIN_E"), QVariant::fromValue(C("60"))));
    const QVariant receipt = w->ZQuery_XIAO_SHOU_BIAO_GROUP->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
    db->dialogs->answerInput(QStringLiteral(" card9 "));
    w->MenuItem_Add_Points->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->lastText(), QStringLiteral("对会员  card9  补积分 60 成功。"));
    QCOMPARE(Money_Value(Db(), QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {member}), C("65"));
    QCOMPARE(db->column(QStringLiteral("select HUI_YUAN_KA_HAO from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {receipt}),
             QStringList{QStringLiteral("card9")});
    QCOMPARE(w->ZQuery_XIAO_SHOU_BIAO_GROUP->FieldValue(QStringLiteral("LIU_SHUI_HAO")), receipt);
    // The receipt has its card now: a second credit does nothing.
    w->MenuItem_Add_Points->trigger();
    w->Finish_Search();
    QCOMPARE(Money_Value(Db(), QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {member}), C("65"));
    // Bad input.
    QVERIFY(w->ZQuery_XIAO_SHOU_BIAO_GROUP->Locate(QStringLiteral("SHI_SHOU_JIN_E"), QVariant::fromValue(C("80"))));
    db->dialogs->answerInput(QStringLiteral("  "));
    w->MenuItem_Add_Points->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->lastText(), QStringLiteral("会员卡号不能为空。"));
    db->dialogs->answerInput(QStringLiteral("x' or '1'='1"));
    w->MenuItem_Add_Points->trigger();
    w->Finish_Search();
    QCOMPARE(db->dialogs->lastText(), QStringLiteral("会员卡号不存在。"));
    Change_Settings().Points_Ratio = C("1");
}

QTEST_MAIN(TestEndOfDay)
#include "test_end_of_day.moc"
