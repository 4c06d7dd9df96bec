// The debts window and the repayment: the debtor summary and a debtor's
// lists with their totals, the search by name, the repayment (row, messages,
// refusals, receipt bytes and drawer through the ports, the debtor found
// again by name and phone, a repayment that clears the debt), the sale
// behind a debt, the printed debt list's total, and the rules behind them.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "members/debt_rules.h"
#include "members/unit_debt.h"
#include "platform/report/report_engine.h"
#include "support/box_script.h"
#include "support/search_wait.h"
#include "support/shop_and_till.h"
#include "support/window_input.h"
#include "window_base/main_window_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
Connection& Db() { return Shared_Connection(); }
// Amounts are given as text so that a value such as -12.25 reaches Currency without passing
// through a floating point number.
Currency M(const char* text) { return Text_To_Currency(QString::fromLatin1(text)); }
} // namespace

// Debts and repayments are rows of one table told apart by sign: -100 and 30 leave -70. The first
// tests check the plain rules without a window, the later ones drive the window over real rows.
// Its lists are read on another thread, so the tests wait after opening it, after a search and
// after choosing a debtor. Answers to the dialogs are queued before the click or key that raises
// them.
class TestDebts : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    TForm_debts* w = nullptr;
    // Both paths are set by portsToFiles, which a test has to call before it reads them.
    QString printerPort;
    QString drawerPort;

    // The sign of the amount makes the row a debt (negative) or a repayment (positive). The type
    // is '1' in both cases, whereas a repayment made through the window is stored with 3.
    void addDebt(const QString& name, const QString& phone, const QString& amount, const QDateTime& when,
                 const QString& receipt = QString(), const QString& address = QString())
    {
        const int id = Next_Generator_Id(Db(), QStringLiteral("QIAN_ZHANG_BIAO"));
        db->exec(QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, LIAN_XI_DIAN_HUA, LIAN_XI_DI_ZHI, ZONG_JIN_E, "
                                "YE_WU_LEI_XING, YE_WU_HAO_MA, SHI_JIAN) values (?, ?, ?, ?, ?, '1', ?, ?)"),
                 {id, name, phone, address, amount, receipt, when});
    }
    void openWindow()
    {
        w = new TForm_debts;
        form_debts = w;
        QVERIFY(Show_Active(w));
        QVERIFY(Wait_For_Searches(w));   // the summary is read off the window's thread
    }
    // Receipts and the drawer go to two files standing for the ports.
    void portsToFiles()
    {
        printerPort = db->folder.path() + QStringLiteral("/printer.bin");
        drawerPort = db->folder.path() + QStringLiteral("/drawer.bin");
        // Opening for writing creates the file or empties it, and the temporary QFile closes it
        // again at the end of the statement. Whatever is found in it later was therefore written
        // by the test's own steps.
        QFile(printerPort).open(QIODevice::WriteOnly);
        QFile(drawerPort).open(QIODevice::WriteOnly);
        // The ini file maps the port names to the two paths, so the settings below can name LPT1
        // and COM2 as they would for real devices.
        TIniFile ports(Program_Path(QStringLiteral("Privates/ports.ini")));
        ports.WriteString(QStringLiteral("Ports"), QStringLiteral("LPT1"), printerPort);
        ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM2"), drawerPort);
        // The driver and card ways are off and the port way is on, which leaves the files as the
        // only place for the output. init switches printing and the drawer off, so this has to run
        // after it.
        Change_Settings().Print_By_Driver = false;
        Change_Settings().Print_By_Port = true;
        Change_Settings().Printer_Port = QStringLiteral("LPT1");
        Change_Settings().Drawer_Enabled = true;
        Change_Settings().Drawer_By_Driver = false;
        Change_Settings().Drawer_By_Port = true;
        Change_Settings().Drawer_By_Card = false;
        Change_Settings().Drawer_Port = QStringLiteral("COM2");
    }
    // A file that cannot be opened gives the same empty result as one that nothing was written to.
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Each line becomes "name/amount" in plain digits, such as "Li/-30". The sort makes the result
    // independent of the summary's order; it is case-sensitive, so "ZHANG" comes before "Zhang".
    QStringList summaryNames()
    {
        QStringList out;
        TZQuery* g = w->ZQuery_Debt_Group;
        for (int r = 0; r < g->ViewRowCount(); ++r)
            g->WithViewRow(r, [&] {
                out << g->FieldByName(QStringLiteral("KE_HU_XING_MING"))->AsString() + u'/'
                           + g->FieldByName(QStringLiteral("ZONG_JIN_E"))->AsCurrency().toPlainString();
            });
        out.sort();
        return out;
    }
    // Positive rows are repayments, so zero means that nothing was repaid.
    int repaymentRows() { return db->value(QStringLiteral("select count(*) from QIAN_ZHANG_BIAO where ZONG_JIN_E>0")).toInt(); }
    // Name and phone are matched together because two debtors may share a name. The values must
    // stand in the order of the field names.
    void selectDebtor(const QString& name, const QString& phone)
    {
        QVERIFY(w->ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING;LIAN_XI_DIAN_HUA"), QVariantList{name, phone}));
        QVERIFY(Wait_For_Searches(w));   // the debtor's lists are read off the window's thread
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // Off by default, so a repayment reaches neither printer nor drawer unless the test has
        // called portsToFiles.
        Change_Settings().Print_By_Driver = false;
        Change_Settings().Print_By_Port = false;
        Change_Settings().Drawer_Enabled = false;
        // This code is expected in the last two columns of a stored repayment.
        Change_Session().Employee_Code = QStringLiteral("001");
        Set_Shop_And_Till();
        // The expected sums, such as "-160.00", rest on these two formats.
        Set_Current_Formats(QStringLiteral("0.00"), QStringLiteral("0.00"));
    }
    void cleanup()
    {
        // The session is shared by the whole program, so the code is cleared here and not left to
        // the next test.
        Change_Session().Employee_Code.clear();
        End_Window_Test(w, db);
    }

    // --- rules ----------------------------------------------------------------------------

    void repaymentChecks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("message");
        QTest::newRow("part") << "30" << "-100" << "";
        QTest::newRow("all of it") << "100" << "-100" << "";
        // The debt is negative and the answer positive, so the limit is the debt without its sign:
        // 100 passes and 100.01 does not.
        QTest::newRow("a cent above") << "100.01" << "-100" << "还款金额不能大于欠款金额。";
        QTest::newRow("zero") << "0" << "-100" << "还款金额必须大于0。";
        QTest::newRow("negative") << "-5" << "-100" << "还款金额必须大于0。";
        QTest::newRow("a word") << "abc" << "-100" << "还款金额必须大于0。";
        // The leading digits are not taken as 12. Text that is not a number as a whole ends in the
        // same refusal as zero, while blanks around a number are allowed.
        QTest::newRow("digits in a word") << "12abc" << "-100" << "还款金额必须大于0。";
        QTest::newRow("blank") << "  " << "-100" << "还款金额必须大于0。";
        QTest::newRow("blanks around") << " 20.5 " << "-100" << "";
    }
    void repaymentChecks()
    {
        QFETCH(QString, answer);
        QFETCH(QString, debt);
        QFETCH(QString, message);
        const Repayment_Check check = Check_Repayment(Repayment_Amount(answer), Text_To_Currency(debt));
        QCOMPARE(Repayment_Check_Message(check), message);
        // Holds the check and its text together: an accepted amount has no message, and each
        // refusal has one.
        QCOMPARE(check == Repayment_Check::Accepted, message.isEmpty());
    }

    void proposalAndSuccessTexts()
    {
        // The proposal drops the sign and adds no zeros, so taking it as it stands repays the
        // whole debt.
        QCOMPARE(Repayment_Proposal_Text(M("-100")), QStringLiteral("100"));
        QCOMPARE(Repayment_Proposal_Text(M("-12.5")), QStringLiteral("12.5"));
        // The answer exactly as typed, the remaining sum as plain text.
        QCOMPARE(Repayment_Success_Message(QStringLiteral("30"), M("-70")), QStringLiteral("本次还款成功,还款金额：30，仍欠金额：-70"));
        QCOMPARE(Repayment_Success_Message(QStringLiteral("7.5"), M("-12.5")),
                 QStringLiteral("本次还款成功,还款金额：7.5，仍欠金额：-12.5"));
        QCOMPARE(Repayment_Success_Message(QStringLiteral(" 7.50"), M("-12.25")),
                 QStringLiteral("本次还款成功,还款金额： 7.50，仍欠金额：-12.25"));
    }

    void receiptText()
    {
        // The three sums are passed in and only formatted here. The three empty strings at the end
        // of the expected list stand for the three line ends that close the receipt.
        const QString text = Repayment_Receipt_Text(QStringLiteral("D"), M("-100"), M("30"), M("-70"),
                                                    QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)), QStringLiteral("0.00"));
        QCOMPARE(text.split(QStringLiteral("\r\n")),
                 (QStringList{QStringLiteral("还款小票"), QString(27, u'-'), QStringLiteral("客户姓名：D"),
                              QStringLiteral("当前欠款：-100.00"), QStringLiteral("本次还款：30.00"),
                              QStringLiteral("仍欠金额：-70.00"), QString(27, u'-'), QStringLiteral("2024-03-01 09:05:07"),
                              QString(), QString(), QString()}));
    }

    void receiptViewText()
    {
        const QString text = Receipt_View_Text(QStringLiteral("R1"), QStringLiteral("001"), QDateTime(QDate(2024, 3, 1), QTime(14, 0)),
                                               {{QStringLiteral("苹果"), M("2.5"), M("2"), M("5")},
                                                {QStringLiteral("梨"), M("10"), M("1"), M("10")},
                                                {QStringLiteral("桃"), M("1"), M("3"), M("3")}},
                                               QStringLiteral("0.00"), 6);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Two heading lines, a rule, the column titles, three items, a rule and the totals make
        // nine.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QStringLiteral("单号：R1   收银员：001"));
        QCOMPARE(lines[1], QStringLiteral("时间：2024-03-01 14:00:00"));
        QCOMPARE(lines[2], QString(52, u'-'));
        QCOMPARE(lines[3], QStringLiteral("品名             售价     数量   金额"));
        QCOMPARE(lines[4], QStringLiteral("苹果     2.50   2.00     5.00"));
        QCOMPARE(lines[5], QStringLiteral("梨    10.00   1.00    10.00"));
        QCOMPARE(lines[7], QString(52, u'-'));
        // The totals are summed from the items: 2 + 1 + 3 = 6 pieces and 5 + 10 + 3 = 18.
        QCOMPARE(lines[8], QStringLiteral("总数量：6.00   总金额：18.00"));
    }

    void dateRange_data()
    {
        QTest::addColumn<QDate>("min");
        QTest::addColumn<QDate>("max");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("before");
        // The end is the midnight after the last day, so a range of one day covers all of its
        // hours.
        QTest::newRow("one day") << QDate(2024, 3, 1) << QDate(2024, 3, 1) << false << QDateTime(QDate(2024, 3, 1), QTime(0, 0))
                                 << QDateTime(QDate(2024, 3, 2), QTime(0, 0));
        // With the flag set the two dates are ignored and fixed outer limits take their place.
        QTest::newRow("all, whatever the boxes") << QDate(2024, 3, 1) << QDate(2024, 3, 1) << true
                                                 << QDateTime(QDate(1999, 1, 1), QTime(0, 0))
                                                 << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    }
    void dateRange()
    {
        QFETCH(QDate, min);
        QFETCH(QDate, max);
        QFETCH(bool, all);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, before);
        const Debt_Range r = Debt_Date_Range(min, max, all);
        QCOMPARE(r.from, from);
        QCOMPARE(r.before, before);
    }

    // The lists read QIAN_ZHANG_BIAO through its indexes (time, debtor name).
    void statementsUseIndexes()
    {
        for (const QString& sql : {Debt_Summary_Sql(), Debt_Summary_Total_Sql(), Debt_Detail_Sql(true), Debt_Detail_Sql(false),
                                   Debt_Detail_Total_Sql(true)}) {
            const QString plan = Statement_Plan(Db(), sql);
            // Checked first, because an empty plan would also pass the next check, which only
            // looks for a missing word.
            QVERIFY2(plan.startsWith(QStringLiteral("PLAN")), qPrintable(plan));
            // NATURAL in a plan means that a table is read from end to end without an index.
            QVERIFY2(!plan.contains(QStringLiteral("NATURAL")), qPrintable(sql + QStringLiteral(": ") + plan));
        }
        // Another index would satisfy the loop above; the debtor's own list has to use this one.
        QVERIFY(Statement_Plan(Db(), Debt_Detail_Sql(true)).contains(QStringLiteral("QIAN_ZHANG_BIAO_UPPER_KE_HU")));
    }

    // --- the window ---------------------------------------------------------------------------

    void summaryListsAndTotals()
    {
        const QDateTime day(QDate(2024, 3, 1), QTime(10, 0));
        addDebt(QStringLiteral("Zhang"), QStringLiteral("138"), QStringLiteral("-100"), day);
        addDebt(QStringLiteral("ZHANG"), QStringLiteral("138"), QStringLiteral("-50"), day.addSecs(60));
        addDebt(QStringLiteral("Zhang"), QStringLiteral("138"), QStringLiteral("20"), day.addSecs(120));
        // Forty days earlier, on 21 January, so that the date range further down leaves this
        // debtor out.
        addDebt(QStringLiteral("Li"), QStringLiteral("139"), QStringLiteral("-30"), day.addDays(-40));
        addDebt(QStringLiteral("Wang"), QStringLiteral("137"), QStringLiteral("-40"), day);
        addDebt(QStringLiteral("Wang"), QStringLiteral("137"), QStringLiteral("40"), day);   // paid off
        addDebt(QStringLiteral("Zhao"), QStringLiteral("136"), QStringLiteral("-10"), day);
        addDebt(QStringLiteral("Zhao"), QStringLiteral("136"), QStringLiteral("15"), day);   // overpaid
        openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("欠账管理"));
        QCOMPARE(w->ComboBox_Date->currentText(), QStringLiteral("所有"));
        // Lines are grouped by the exact spelling: Zhang has -100 + 20 = -80, and ZHANG keeps -50
        // on a line of its own. Wang at 0 and Zhao at +5 are left out, and the 5 overpaid does not
        // lessen the total: -80 - 50 - 30 = -160.
        QCOMPARE(summaryNames(), (QStringList{QStringLiteral("Li/-30"), QStringLiteral("ZHANG/-50"), QStringLiteral("Zhang/-80")}));
        QCOMPARE(w->Edit_Total_Debt->text(), QStringLiteral("-160.00"));

        // A line "Zhang" shows the rows of "ZHANG" too (name compared without case).
        selectDebtor(QStringLiteral("Zhang"), QStringLiteral("138"));
        QCOMPARE(w->Edit_Name->text(), QStringLiteral("Zhang"));
        // This box shows the summary line, -80. The boxes below add up the debtor's lists, which
        // take in both spellings: debts of -100 - 50 = -150 and repayments of 20.
        QCOMPARE(w->Edit_Current_Debts->text(), QStringLiteral("-80.00"));
        QCOMPARE(w->ZQuery_Debt_Detail->RecordCount(), 2);
        QCOMPARE(w->ZQuery_Pay_Detail->RecordCount(), 1);
        QCOMPARE(w->Edit_Current_Debt->text(), QStringLiteral("-150.00"));
        QCOMPARE(w->Edit_Total_Debts->text(), QStringLiteral("-150.00"));
        QCOMPARE(w->Edit_Pay_Debts->text(), QStringLiteral("20.00"));
        // Newest first.
        QCOMPARE(w->ZQuery_Debt_Detail->FieldByName(QStringLiteral("ZONG_JIN_E"))->AsCurrency(), M("-50"));
        // The debt grid, on the page not shown, has its columns' widths of the window's width.
        const int wide = int(std::lround(0.30 * w->width()));
        QCOMPARE(w->DBGrid_Debt_Detail->ColumnWidth(w->ZQuery_Debt_Detail->FieldByName(QStringLiteral("ZONG_JIN_E"))->Index()), wide);
        QCOMPARE(w->DBGrid_Pay_Detail->ColumnWidth(w->ZQuery_Pay_Detail->FieldByName(QStringLiteral("SHI_JIAN"))->Index()), wide);
        QCOMPARE(w->DBGrid_Debt_Group->ColumnWidth(0), int(std::lround(0.32 * w->width())));
        // Pictures are saved only when the variable names a folder; an ordinary run skips the
        // block.
        if (const QString pictures = qEnvironmentVariable("CORVANE_MEMBERS_PNG_DIR"); !pictures.isEmpty()) {
            w->grab().save(pictures + QStringLiteral("/debts_summary.png"));
            w->PageControl1->setCurrentWidget(w->TabSheet2);
            w->grab().save(pictures + QStringLiteral("/debts_detail.png"));
            // Back to the first tab, so the steps below start from the same page with or without
            // the pictures.
            w->PageControl1->setCurrentWidget(w->TabSheet1);
        }

        // A date range: the day alone (the whole of its last day counts).
        w->ComboBox_Date->setCurrentIndex(0);
        w->DateEdit_Min->setDate(day.date());
        w->DateEdit_Max->setDate(day.date());
        w->DBGrid_Debt_Group->setFocus();
        // F1 on the summary starts the search here; the next search uses the button.
        Window_Key_Into(w->DBGrid_Debt_Group, Qt::Key_F1);
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(summaryNames(), (QStringList{QStringLiteral("ZHANG/-50"), QStringLiteral("Zhang/-80")}));
        // Without Li the total is -50 - 80 = -130.
        QCOMPARE(w->Edit_Total_Debt->text(), QStringLiteral("-130.00"));

        // Nobody in range: zero total, the debtor lists keep what they showed.
        w->DateEdit_Min->setDate(QDate(2020, 1, 1));
        w->DateEdit_Max->setDate(QDate(2020, 1, 1));
        Window_Click(w->BitBtn_Search);
        QVERIFY(Wait_For_Searches(w));
        QVERIFY(w->ZQuery_Debt_Group->IsEmpty());
        QCOMPARE(w->Edit_Total_Debt->text(), QStringLiteral("0.00"));
        QVERIFY(!w->Edit_Name->text().isEmpty());

        // Double-click on the summary: the second tab.
        w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
        Window_Click(w->BitBtn_Search);
        QVERIFY(Wait_For_Searches(w));
        w->DBGrid_Debt_Group->OnDblClick(*w->DBGrid_Debt_Group);
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
    }

    void findDebtor()
    {
        const QDateTime day(QDate(2024, 3, 1), QTime(10, 0));
        addDebt(QStringLiteral("Li"), QStringLiteral("139"), QStringLiteral("-30"), day);
        addDebt(QStringLiteral("Zhang"), QStringLiteral("138"), QStringLiteral("-100"), day);
        openWindow();
        w->PageControl1->setCurrentWidget(w->TabSheet2);
        // The blanks and the lower case must not matter. The search starts on the second tab and
        // has to bring the first one forward with the debtor selected.
        db->dialogs->answerInput(QStringLiteral(" zhang "));
        Window_Click(w->BitBtn1);
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
        QCOMPARE(w->Edit_Name->text(), QStringLiteral("Zhang"));
        QCOMPARE(db->dialogs->messages(), QStringList());
        // The beginning of a name is not enough. The failed search keeps the selection, so Zhang
        // is still shown.
        db->dialogs->answerInput(QStringLiteral("Zha"));
        Window_Click(w->BitBtn1);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("未找到此名字的欠款人。")});
        QCOMPARE(w->Edit_Name->text(), QStringLiteral("Zhang"));
    }

    void repaymentWithReceiptAndDrawer()
    {
        portsToFiles();
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-100.00"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)),
                QStringLiteral("R1"), QStringLiteral("地址"));
        openWindow();
        // Real clicks, because a click also has to store the option; the file is read back
        // straight afterwards.
        Window_Click(w->CheckBox_debt_print_receipt);
        Window_Click(w->CheckBox_debt_open_cash_drawer);
        QVERIFY(TIniFile(Program_Path(QStringLiteral("Privates/sort.ini"))).ReadBool(QStringLiteral("set"),
                                                                                    QStringLiteral("CheckBox_debt_print_receipt")));
        // Queued in advance, as the key below runs the whole chain: the question takes the Yes,
        // and the amount box takes the 30.
        db->dialogs->answer(DialogAnswer::Yes);
        db->dialogs->answerInput(QStringLiteral("30"));
        w->DBGrid_Debt_Group->setFocus();
        Window_Key_Into(w->DBGrid_Debt_Group, Qt::Key_F2);
        // texts() also holds the question and the amount prompt, whereas messages(), used in other
        // tests, leaves both out.
        QCOMPARE(db->dialogs->texts(), (QStringList{QStringLiteral("对当前客户 D 执行还款操作 ？"),
                                                     QStringLiteral("请输入本次还款金额(欠款金额100)："),
                                                     QStringLiteral("本次还款成功,还款金额：30，仍欠金额：-70")}));
        QCOMPARE(db->dialogs->entries()[1].caption, QStringLiteral("还款金额 (客户：D)"));
        // Joining with || gives null as soon as one part is null, so the empty brackets show that
        // the receipt number is stored as empty text. Phone and address are copied from the
        // debtor, and the type is 3.
        QCOMPARE(db->column(QStringLiteral("select ZONG_JIN_E||'/'||YE_WU_LEI_XING||'/'||'['||YE_WU_HAO_MA||']/'||KE_HU_XING_MING||'/'||"
                                           "LIAN_XI_DIAN_HUA||'/'||LIAN_XI_DI_ZHI||'/'||CAO_ZUO_YUAN||'/'||SHOU_YIN_YUAN "
                                           "from QIAN_ZHANG_BIAO where ZONG_JIN_E>0")),
                 QStringList{QStringLiteral("30.0000/3/[]/D/135/地址/001/001")});
        // The summary again, on the same debtor, with the repayment listed.
        QVERIFY(Wait_For_Searches(w));
        // The refreshed summary gives -100 + 30 = -70.
        QCOMPARE(w->Edit_Current_Debts->text(), QStringLiteral("-70.00"));
        QCOMPARE(w->ZQuery_Pay_Detail->RecordCount(), 1);
        QCOMPARE(w->Edit_Pay_Debts->text(), QStringLiteral("30.00"));

        // The receipt goes out in the ANSI code page and is decoded before comparing. Only the
        // first seven lines are fixed; the line after them depends on the time of the repayment.
        const QStringList lines = From_Ansi(fileBytes(printerPort)).split(QStringLiteral("\r\n"));
        QVERIFY(lines.size() > 7);
        QCOMPARE(lines.mid(0, 7), (QStringList{QStringLiteral("还款小票"), QString(27, u'-'), QStringLiteral("客户姓名：D"),
                                               QStringLiteral("当前欠款：-100.00"), QStringLiteral("本次还款：30.00"),
                                               QStringLiteral("仍欠金额：-70.00"), QString(27, u'-')}));
        QVERIFY(!fileBytes(drawerPort).isEmpty());
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("askedAgain");   // the amount box refuses it and asks again
        QTest::newRow("a cent above") << "100.01" << "还款金额不能大于欠款金额。" << false;
        QTest::newRow("zero") << "0" << "还款金额必须大于0。" << false;
        QTest::newRow("a word") << "abc" << "还款金额必须大于0。" << false;
        // Thirteen digits are above the amount box's own limit, so the box refuses them itself and
        // asks again. The other answers leave the box and are refused by the repayment check.
        QTest::newRow("a barcode") << "6920000000050" << "金额不能大于99999999。" << true;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, askedAgain);
        portsToFiles();
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-100"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        openWindow();
        // Both options are on and the ports lead to files, so empty files at the end show that the
        // refusal came before any output.
        w->CheckBox_debt_print_receipt->setChecked(true);
        w->CheckBox_debt_open_cash_drawer->setChecked(true);
        db->dialogs->answer(DialogAnswer::Yes);
        db->dialogs->answerInput(answer);
        Window_Click(w->BitBtn_Pay_Debts);
        QCOMPARE(db->dialogs->messages().last(), message);
        // Asked again, the box is cancelled (the script has no answer left).
        const ScriptedDialogs::Entry& last = db->dialogs->entries().last();
        // After a second question the last entry is the amount box; otherwise it is the refusal
        // itself.
        QCOMPARE(last.kind, askedAgain ? QStringLiteral("input") : QStringLiteral("message"));
        if (askedAgain) QVERIFY(last.text.startsWith(QStringLiteral("请输入本次还款金额")));
        QCOMPARE(repaymentRows(), 0);
        QVERIFY(fileBytes(printerPort).isEmpty());
        QVERIFY(fileBytes(drawerPort).isEmpty());
    }

    // On the real boxes: a barcode scanned into the repayment's amount is
    // refused there with the amount boxes' message; the box stays up with the
    // proposed amount, the amount typed by hand is repaid, and nothing of the
    // scan comes up anywhere afterwards.
    void scanIntoTheRepaymentIsRefused()
    {
        Set_Shop_And_Till();
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-100"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        openWindow();
        // Filled in while the amount box is open and compared only after the click has returned.
        QString proposed, afterScan;
        bool stayed = false;
        // One step for each box, in the order in which they come up. The script has to stand
        // before the click, because the click returns only when the boxes are done.
        Box_Script boxes({Read_And_Enter(),   // the question, Yes by Enter
                          [&](QWidget* box) {
                              Read_The_Box();
                              proposed = Box_Script::Input_Text(box);
                              Scan(QStringLiteral("6920000000050"));
                              Deliver_Posted();
                              // Once the posted events are delivered, the refusal must be gone and
                              // the same amount box must be the active one again.
                              stayed = QApplication::activeModalWidget() == box && box->isVisible();
                              afterScan = Box_Script::Input_Text(box);
                              // Selects the proposed amount, so that the 40 replaces it and is not
                              // added to its digits.
                              Window_Key_Into(Key_Target(), Qt::Key_A, Qt::ControlModifier);
                              Type_By_Hand(QStringLiteral("40"));
                              Press_By_Hand(Qt::Key_Return);
                          },
                          Read_And_Enter(),    // the refusal
                          Read_And_Enter()});  // the repayment's message
        Window_Click(w->BitBtn_Pay_Debts);
        // Lets anything still waiting from the scan come up now; a fifth box would then show in
        // the count of boxes seen.
        Deliver_Posted();
        QCOMPARE(boxes.left(), 0);
        QCOMPARE(boxes.seen.value(2), QStringLiteral("提示|金额框不能扫描条码，请用键盘输入金额。"));
        QCOMPARE(boxes.seen.value(3), QStringLiteral("提示|本次还款成功,还款金额：40，仍欠金额：-60"));
        QCOMPARE(boxes.seen.size(), 4);
        QVERIFY(stayed);
        // Without this check, two empty texts would pass the comparison below.
        QVERIFY(!proposed.isEmpty());
        QCOMPARE(afterScan, proposed);
        QCOMPARE(db->column(QStringLiteral("select ZONG_JIN_E from QIAN_ZHANG_BIAO where ZONG_JIN_E>0")),
                 QStringList{QStringLiteral("40")});
    }

    void noAndCancelWriteNothing()
    {
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-100"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        openWindow();
        // The No ends the repayment at the question. The second round says Yes and then leaves the
        // amount box by cancelling, and neither way brings up a message.
        db->dialogs->answer(DialogAnswer::No);
        Window_Click(w->BitBtn_Pay_Debts);
        db->dialogs->answer(DialogAnswer::Yes);
        db->dialogs->cancelInput();
        Window_Click(w->BitBtn_Pay_Debts);
        QCOMPARE(repaymentRows(), 0);
        QCOMPARE(db->dialogs->messages(), QStringList());
    }

    // A repayment that clears the debt: the debtor leaves the summary, the
    // message says so, and the receipt and the drawer still follow the options.
    void repaymentThatClearsTheDebt()
    {
        portsToFiles();
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-100"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        // A second debtor, so that the summary still has a line after D has left it.
        addDebt(QStringLiteral("E"), QStringLiteral("136"), QStringLiteral("-5"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        openWindow();
        w->CheckBox_debt_print_receipt->setChecked(true);
        w->CheckBox_debt_open_cash_drawer->setChecked(true);
        selectDebtor(QStringLiteral("D"), QStringLiteral("135"));
        db->dialogs->answer(DialogAnswer::Yes);
        db->dialogs->answerInput(QStringLiteral("100"));
        Window_Click(w->BitBtn_Pay_Debts);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("D客户欠款已付清，不再显示。")});
        QCOMPARE(summaryNames(), QStringList{QStringLiteral("E/-5")});
        const QStringList lines = From_Ansi(fileBytes(printerPort)).split(QStringLiteral("\r\n"));
        QVERIFY(lines.size() > 6);
        // The receipt keeps the figures of the repayment although the debtor is no longer listed:
        // -100 before, 100 paid, 0 left.
        QCOMPARE(lines[3], QStringLiteral("当前欠款：-100.00"));
        QCOMPARE(lines[4], QStringLiteral("本次还款：100.00"));
        QCOMPARE(lines[5], QStringLiteral("仍欠金额：0.00"));
        QVERIFY(!fileBytes(drawerPort).isEmpty());
    }

    // Two debtors of one name: the repayment, its message and receipt
    // follow the selected debtor (name and phone), not the namesake.
    void namesakeKeepsItsOwnDebt()
    {
        portsToFiles();
        addDebt(QStringLiteral("D"), QStringLiteral("111"), QStringLiteral("-20"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        addDebt(QStringLiteral("D"), QStringLiteral("222"), QStringLiteral("-100"), QDateTime(QDate(2024, 3, 1), QTime(11, 0)));
        openWindow();
        w->CheckBox_debt_print_receipt->setChecked(true);
        selectDebtor(QStringLiteral("D"), QStringLiteral("222"));
        db->dialogs->answer(DialogAnswer::Yes);
        db->dialogs->answerInput(QStringLiteral("40"));
        Window_Click(w->BitBtn_Pay_Debts);
        // -100 + 40 = -60 belongs to phone 222; the namesake's debt would have been -20.
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("本次还款成功,还款金额：40，仍欠金额：-60")});
        // After the refresh the selection has to return to the same phone, which the name alone
        // could not decide.
        QCOMPARE(w->ZQuery_Debt_Group->FieldByName(QStringLiteral("LIAN_XI_DIAN_HUA"))->AsString(), QStringLiteral("222"));
        QCOMPARE(From_Ansi(fileBytes(printerPort)).split(QStringLiteral("\r\n")).value(5), QStringLiteral("仍欠金额：-60.00"));

        // Clearing the debtor of phone 111 while the namesake still owes.
        db->dialogs->clear();
        selectDebtor(QStringLiteral("D"), QStringLiteral("111"));
        db->dialogs->answer(DialogAnswer::Yes);
        db->dialogs->answerInput(QStringLiteral("20"));
        Window_Click(w->BitBtn_Pay_Debts);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("D客户欠款已付清，不再显示。")});
        // The remaining D is the one with phone 222; its -60 is untouched by the other's
        // repayment.
        QCOMPARE(summaryNames(), QStringList{QStringLiteral("D/-60")});
    }

    void saleBehindADebt()
    {
        const QDateTime when(QDate(2024, 3, 1), QTime(14, 0));
        // The 5 is the sum of the line and the 2 its quantity, as the totals below show: 5 + 10 =
        // 15 and 2 + 1 = 3.
        db->addSaleLine(1, QStringLiteral("001"), QStringLiteral("001"), when, QStringLiteral("5"), QStringLiteral("2"), 0,
                        QStringLiteral("B1"), QStringLiteral("苹果"));
        db->addSaleLine(2, QStringLiteral("001"), QStringLiteral("001"), when, QStringLiteral("10"), QStringLiteral("1"), 0,
                        QStringLiteral("B2"), QStringLiteral("梨"));
        // Gives both lines one receipt number, the same that the first debt below carries; that
        // number leads from the debt to the sale.
        db->exec(QStringLiteral("update XIAO_SHOU_BIAO set LIU_SHUI_HAO=9009"));
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-15"), when, QStringLiteral("9009"));
        // A minute later than the other debt, so this row without a receipt number stands first in
        // the list.
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-1"), when.addSecs(60), QStringLiteral(""));
        // The file is put there beforehand, folder included, so that its absence at the end shows
        // that displaying the sale removed it.
        QFile exchange(Program_Path(QStringLiteral("receipts/items_list.txt")));
        QDir().mkpath(QFileInfo(exchange).absolutePath());
        QVERIFY(exchange.open(QIODevice::WriteOnly));
        exchange.close();
        openWindow();
        // Newest first: the debt without a receipt number shows nothing.
        w->DBGrid_Debt_DetailDblClick();
        QCOMPARE(db->dialogs->messages(), QStringList());
        // Moves on to the older debt, the one with number 9009.
        w->ZQuery_Debt_Detail->Next();
        w->DBGrid_Debt_DetailDblClick();
        const QStringList lines = db->dialogs->lastText().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], QStringLiteral("单号：9009   收银员：001"));
        QCOMPARE(lines[7], QStringLiteral("总数量：3.00   总金额：15.00"));
        QVERIFY(!QFile::exists(exchange.fileName()));
        // A number without a sale and a text that is not a number must end in the same message.
        for (const char* number : {"123456", "R9"}) {
            db->dialogs->clear();
            w->Show_Receipt_Lines(QString::fromLatin1(number));
            QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("此小票号不存在.")});
        }
    }

    // The printed debt list carries the debtor's real debt total.
    void printedDebtDetailTotal()
    {
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-100"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        addDebt(QStringLiteral("D"), QStringLiteral("135"), QStringLiteral("-25"), QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
        openWindow();
        QString total, title, groupTotal;
        // The texts are taken from the report at the moment of output. Each print overwrites them,
        // so every check has to follow its own click.
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            total = r.text(QStringLiteral("Memo_ZONG_JIN_E"));
            title = r.text(QStringLiteral("Memo_Title"));
            QCOMPARE(r.pageCount(), 1);
        });
        QVERIFY(w->MenuItem_Print_Debt_DetailClick());
        // The debtor's two debts add up: -100 - 25 = -125.
        QCOMPARE(total, QStringLiteral("总欠款金额：-125.00"));
        QCOMPARE(title, QStringLiteral("客户 D 欠款明细表"));
        QVERIFY(w->MenuItem_Print_Debt_GroupClick());
        QCOMPARE(total, QStringLiteral("总计欠款金额：-125.00"));
        QVERIFY(w->MenuItem_Print_Pay_DetailClick());
        // There are no repayments, and the list is still printed, with a total of zero.
        QCOMPARE(total, QStringLiteral("总还款金额：0.00"));
        // With the report's file gone the print returns false and the message names the missing
        // file.
        QFile::remove(Program_Path(QStringLiteral("reports/debt_detail.lrf")));
        QVERIFY(!w->MenuItem_Print_Debt_DetailClick());
        QCOMPARE(db->dialogs->lastText(), QStringLiteral("找不到报表文件debt_detail.lrf"));
    }
};

QTEST_MAIN(TestDebts)
#include "test_debts.moc"
