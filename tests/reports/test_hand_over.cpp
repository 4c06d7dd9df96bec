// The shift hand-over: the cash each payment row leaves in the drawer, the
// window's bounds and texts, the dialog on a day written through the
// settlement (expected cash, over/short, question, row, slips, logout
// question), a time that is not a time, and the remembered check boxes.
#include "shell/employee_window_fixture.h"
#include "reports/report_day_fixture.h"
#include "support/search_wait.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include "widgets/date_presets.h"
#include "core/gbk.h"
#include "core/unit_money.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "reports/hand_over_rules.h"
#include "reports/unit_hand_over.h"
#include "reports/unit_handovers.h"
#include "widgets/form_helpers.h"
#include "window_base/main_window_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Looked up at each call rather than kept, so no helper holds a connection from before init() has
// started the fixture.
Connection& Db() { return Shared_Connection(); }
// A fixed past date. Rows written for it lie outside the current month that the history window
// lists first, which historyFiltersAndTotals relies on.
const QDate Day(2024, 3, 1);
} // namespace

// Qt Test runs init() before and cleanup() after each test function, and for each data row too, so
// every case starts on its own fixture. The helpers build on one another: rows first, then
// openDialog(), then setWindow(), which works on the open dialog.
class TestHandOver : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // The dialog opened last. cleanup() passes it to End_Window_Test, so a test that deletes the
    // dialog itself sets this back to nullptr.
    Tform_hand_over* w = nullptr;

    // Writes a type '3' row for shop S1 and cashier 001, which the expected cash adds with its
    // sign: 20 raises it by 20, -5 lowers it by 5. Only amount, time and till vary.
    void addDebtRow(const QString& amount, const QDateTime& when, const QString& till = QStringLiteral("1"))
    {
        const int id = Next_Generator_Id(Db(), QStringLiteral("QIAN_ZHANG_BIAO"));
        db->exec(QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, YE_WU_LEI_XING, YE_WU_HAO_MA, ZONG_JIN_E, GONG_SI_MING_CHENG, "
                                "SHOU_YIN_TAI, SHOU_YIN_YUAN, SHI_JIAN) values (?, '3', '0', ?, 'S1', ?, '001', ?)"),
                 {id, amount, till, when});
    }
    // Writes one payment whose cash and change decide what stays in the drawer. The amount due is
    // stored as 0, so a result that leaned on it would show up as wrong. The row's own ID serves
    // as its serial number, which keeps the numbers distinct.
    void addPaymentRow(const QString& cash, const QString& change, const QDateTime& when,
                       const QString& till = QStringLiteral("1"), const QString& cashier = QStringLiteral("001"))
    {
        const int id = Next_Generator_Id(Db(), QStringLiteral("ZHI_FU_BIAO"));
        db->exec(QStringLiteral("insert into ZHI_FU_BIAO (ID, LIU_SHUI_HAO, YING_SHOU_JIN_E, XIAN_JIN_JIN_E, ZHAO_LING_JIN_E, "
                                "GONG_SI_MING_CHENG, SHOU_YIN_TAI, SHOU_YIN_YUAN, SHI_JIAN) values (?, ?, 0, ?, ?, 'S1', ?, ?, ?)"),
                 {id, QString::number(id), cash, change, till, cashier, when});
    }
    // The report day and a repayment of 20.
    void writeDay()
    {
        // These rows bring 160 of the 180.00 that the dialog expects for the full day; the
        // repayment below adds the other 20.
        Write_Report_Day(Db(), Day);
        addDebtRow(QStringLiteral("20"), QDateTime(Day, QTime(14, 0)));
    }
    void openDialog()
    {
        w = new Tform_hand_over;
        // The program reaches the dialog through this global, so it has to point at the same
        // object as w before the window is shown.
        form_hand_over = w;
        // QVERIFY returns from the function it stands in: a failure here is recorded and ends this
        // helper, not the test that called it.
        QVERIFY(Show_Active(w));
    }
    // Sets the hand-over to cashier 001 at till 1 of shop S1 for the whole of Day, both ends
    // included. It needs the dialog from openDialog().
    void setWindow()
    {
        w->ComboBox_Cashier->setEditText(QStringLiteral("001"));
        w->ComboBox_Cashier_Id->setEditText(QStringLiteral("1"));
        w->ComboBox_Company_Name->setEditText(QStringLiteral("S1"));
        w->DateEdit_Start_Date->setDate(Day);
        w->DateEdit_End_Date->setDate(Day);
        w->Edit_Start_Time->setText(QStringLiteral("00:00:00"));
        w->Edit_End_Time->setText(QStringLiteral("23:59:59"));
        // Called once all the fields are in place, so the expected cash belongs to the complete
        // window and not to a half-filled one.
        w->Recalc_Expected_Cash();
    }
    // Makes LPT1 stand for a plain file and switches printing to the port, so that a test can read
    // back the bytes of the slip. Call it before the hand-over; the returned path is the file to
    // read.
    QString printerFile()
    {
        const QString port = db->folder.path() + QStringLiteral("/printer.bin");
        // The temporary QFile closes at the end of the statement and leaves an empty file behind.
        QFile(port).open(QIODevice::WriteOnly);
        TIniFile(Program_Path(QStringLiteral("Privates/ports.ini"))).WriteString(QStringLiteral("Ports"), QStringLiteral("LPT1"), port);
        Change_Settings().Print_By_Driver = false;
        Change_Settings().Print_By_Port = true;
        Change_Settings().Printer_Port = QStringLiteral("LPT1");
        return port;
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // Both ways of printing start switched off, so a hand-over prints only in a test that
        // calls printerFile().
        Change_Settings().Print_By_Driver = false;
        Change_Settings().Print_By_Port = false;
        // The dialogs act for this logged-in employee. Tests that need another operator overwrite
        // it after init().
        Change_Session().Employee_Code = QStringLiteral("001");
    }
    void cleanup()
    {
        // The session outlives the test, so the code is cleared here and not carried into the next
        // one.
        Change_Session().Employee_Code.clear();
        End_Window_Test(w, db);
    }

    void cashKeptByPaymentRows_data();
    void cashKeptByPaymentRows();
    void windowBoundsAndTexts();
    void slipAndQuestionTexts();
    void handOverOfADay();
    void overShortFollowsTheExpectedCash();
    void timeThatIsNoTimeWritesNothing();
    void blankEndDateEndsTheShiftNow();
    void checkBoxesAreRemembered();
    void historyFiltersAndTotals();
    void historyDeleteByTheAdministrator();
};

// Each row holds cash, change and their plain difference: 100 - 20 = 80. Qt Test pairs this
// function with the test by the _data suffix.
void TestHandOver::cashKeptByPaymentRows_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kept");
    QTest::newRow("cash with change") << "100" << "20" << "80";
    QTest::newRow("cash and WeChat, change from the cash") << "50" << "20" << "30";
    QTest::newRow("cash below due, rest by card") << "50" << "0" << "50";
    QTest::newRow("no cash") << "0" << "0" << "0";
    // The minus sign turns the subtraction into an addition: 30 - (-70) = 100, so the credited 70
    // counts as if it lay in the drawer.
    QTest::newRow("credit sale: the credited part is the negative change") << "30" << "-70" << "100";
}

// Checks the same figures twice, once through the rule in code and once through the sum over
// stored rows, so the two cannot drift apart unnoticed.
void TestHandOver::cashKeptByPaymentRows()
{
    QFETCH(QString, cash);
    QFETCH(QString, change);
    QFETCH(QString, kept);
    QCOMPARE(Handover_Cash_Kept(Text_To_Currency(cash), Text_To_Currency(change)), Text_To_Currency(kept));
    // The only payment in this data row's database, so the sum below must equal the kept cash of
    // this single row.
    addPaymentRow(cash, change, QDateTime(Day, QTime(10, 0)));
    QCOMPARE(Sum_Handover_Payments(Db(), QStringLiteral("001"), QStringLiteral("1"), QDateTime(Day, QTime(0, 0)),
                                   QDateTime(Day, QTime(23, 59, 59)), QStringLiteral("S1")),
             Text_To_Currency(kept));
}

// The amounts are chosen so that each wrongly counted or missed row gives a total of its own:
// counting the row one second late would give 65 instead of 25, losing the one at the start 15.
void TestHandOver::windowBoundsAndTexts()
{
    const QDateTime start(Day, QTime(8, 0)), end(Day, QTime(18, 0));
    addPaymentRow(QStringLiteral("10"), QStringLiteral("0"), start);                 // at the start: counted
    addPaymentRow(QStringLiteral("20"), QStringLiteral("0"), end);                   // at the end: counted
    addPaymentRow(QStringLiteral("40"), QStringLiteral("0"), end.addSecs(1));        // after
    addPaymentRow(QStringLiteral("80"), QStringLiteral("0"), start, QStringLiteral("2"));          // other till
    // Cashier abc has 160 at this till, so the 0 found for ABC below shows that the two spellings
    // are kept apart.
    addPaymentRow(QStringLiteral("160"), QStringLiteral("0"), start, QStringLiteral("1"), QStringLiteral("abc"));
    addDebtRow(QStringLiteral("-5"), start);
    addDebtRow(QStringLiteral("-7"), start, QStringLiteral("2"));
    const Handover_Window w{QStringLiteral("S1"), QStringLiteral("001"), QStringLiteral("1"), start, end};
    // 10 + 20 from the two payments on the bounds, less the 5 of the negative debt row: 25.
    QCOMPARE(Expected_Handover_Cash(Db(), w), M("25"));
    // Letter case counts, and quotes are plain values.
    QCOMPARE(Expected_Handover_Cash(Db(), {QStringLiteral("S1"), QStringLiteral("ABC"), QStringLiteral("1"), start, end}), M("0"));
    // Taken as data, these texts match no shop and no cashier, hence 0. Read as part of the
    // statement, the quotes would change its condition.
    QCOMPARE(Expected_Handover_Cash(Db(), {QStringLiteral("S1'"), QStringLiteral("' or ''='"), QStringLiteral("1"), start, end}),
             M("0"));
    // A bound whose time is no time is the fallback.
    const QDateTime fallback(QDate(2030, 1, 1), QTime(1, 2, 3));
    // A one-digit hour and missing seconds are accepted; the seconds become 0.
    QCOMPARE(Handover_Bound(Day, QStringLiteral("8:05"), fallback), QDateTime(Day, QTime(8, 5)));
    // The fallback comes back whole, with its own date of 2030-01-01, not Day joined to the
    // fallback's time.
    QCOMPARE(Handover_Bound(Day, QStringLiteral("25:00:00"), fallback), fallback);
    QCOMPARE(Handover_Bound(Day, QStringLiteral("abc"), fallback), fallback);
    // Counted cash without a number reads 0.
    QCOMPARE(Handover_Over_Short(QStringLiteral("abc"), QStringLiteral("12.50")), M("-12.5"));
}

void TestHandOver::slipAndQuestionTexts()
{
    // The cashier is passed with blanks around it and appears trimmed in the question.
    QCOMPARE(Handover_Question(QStringLiteral(" 001 "), QStringLiteral("180.00"), QStringLiteral("175.00"), QStringLiteral("-5.00")),
             QStringLiteral("确认对 001 执行交班操作 ( 实收：180.00  实交：175.00  长短款：-5.00 )？"));
    const QString slip = Handover_Slip({QStringLiteral("S1"), QStringLiteral("1"), QStringLiteral("001"), QStringLiteral("2024-03-01"),
                                        QStringLiteral("00:00:00"), QStringLiteral("2024-03-01"), QStringLiteral("23:59:59"),
                                        QStringLiteral("180.00"), QStringLiteral("175.00"), QStringLiteral("-5.00")});
    QVERIFY(slip.endsWith(QStringLiteral(".\r\n")));
    const QStringList lines = slip.split(QStringLiteral("\r\n"));
    // Splitting at 19 line ends gives 20 parts, the last one empty.
    QCOMPARE(lines.size(), 20);   // 19 lines, each ended
    QCOMPARE(lines[0], QStringLiteral("交班报告 "));
    QCOMPARE(lines[1], QString(32, QLatin1Char('-')));
    // The window starts at 00:00:00 and ends at 23:59:59, so this line can only be the start time.
    QCOMPARE(lines[7], QStringLiteral("时间：00:00:00"));
    QCOMPARE(lines[11], QStringLiteral("应交现金：180.00"));
    QCOMPARE(lines[12], QStringLiteral("实交现金：175.00"));
    QCOMPARE(lines[13], QStringLiteral("长短款金额：-5.00"));
    QCOMPARE(lines[15], QStringLiteral("签字："));
}

// Takes the dialog through a full hand-over as a cashier would, with typed cash, a clicked box and
// Enter, then compares the question, the stored row and the printed slips, which must all carry
// the same three amounts.
void TestHandOver::handOverOfADay()
{
    writeDay();
    const QString port = printerFile();
    // The operator differs from cashier 001 on purpose, so the stored row shows that the two
    // columns are filled from different sources.
    Change_Session().Employee_Code = QStringLiteral("boss");
    openDialog();
    setWindow();
    QCOMPARE(w->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("180.00"));
    // Nothing is counted yet, which reads as 0: 0 - 180.00 = -180.00.
    QCOMPARE(w->Edit_CHANG_DUAN_KUAN_JIN_E->text(), QStringLiteral("-180.00"));
    // Emptied first, so that the typed digits do not join a text already in the box.
    w->Edit_SHI_JIAO_JIN_E->clear();
    Window_Type_Into(w->Edit_SHI_JIAO_JIN_E, QStringLiteral("175.00"));
    // 175.00 - 180.00 = -5.00, brought up to date by the typing alone.
    QCOMPARE(w->Edit_CHANG_DUAN_KUAN_JIN_E->text(), QStringLiteral("-5.00"));
    // Ticking the box for two copies also ticks the one for printing, as the next line checks.
    Window_Click(w->CheckBox_Doubles);
    QVERIFY(w->CheckBox_Print_Receipt->isChecked());
    // Answers are queued before the key is pressed, in the order in which the questions will come
    // up.
    db->dialogs->answer(DialogAnswer::Yes);   // the hand-over
    db->dialogs->answer(DialogAnswer::No);    // stay logged in
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(w->Edit_SHI_JIAO_JIN_E, Qt::Key_Return);
    // The success message stands between the two questions and takes no queued answer.
    QCOMPARE(db->dialogs->texts(),
             (QStringList{QStringLiteral("确认对 001 执行交班操作 ( 实收：180.00  实交：175.00  长短款：-5.00 )？"),
                          QStringLiteral("交班成功！"), QStringLiteral("注销登陆 ？")}));
    // Joining the columns compares the whole row in one text, and the one-element list also proves
    // that exactly one row was written.
    QCOMPARE(db->column(QStringLiteral("select YING_JIAO_JIN_E||'/'||SHI_JIAO_JIN_E||'/'||CHANG_DUAN_KUAN_JIN_E||'/'||"
                                       "SHOU_YIN_YUAN||'/'||SHOU_YIN_TAI||'/'||GONG_SI_MING_CHENG||'/'||CAO_ZUO_YUAN||'/'||"
                                       "RI_QI||'/'||KAI_SHI_SHI_JIAN||'/'||JIE_SHU_SHI_JIAN from JIAO_BAN_BIAO")),
             QStringList{QStringLiteral("180.0000/175.0000/-5.0000/001/1/S1/boss/2024-03-01/00:00:00.0000/23:59:59.0000")});
    // The dialog closes after the hand-over even though the logout was declined.
    QVERIFY(!w->isVisible());
    QFile printed(port);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QString text = From_Ansi(printed.readAll());
    // Two slips, because the box for two copies was ticked.
    QCOMPARE(text.count(QStringLiteral("交班报告")), 2);
    // The first slip starts the file, so these indexes are the same as in slipAndQuestionTexts.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines[11], QStringLiteral("应交现金：180.00"));
    QCOMPARE(lines[12], QStringLiteral("实交现金：175.00"));
    QCOMPARE(lines[13], QStringLiteral("长短款金额：-5.00"));
}

void TestHandOver::overShortFollowsTheExpectedCash()
{
    writeDay();
    openDialog();
    setWindow();
    // 200 - 180.00 = 20.00, a surplus. Text set from code updates the over/short just as typing
    // does.
    w->Edit_SHI_JIAO_JIN_E->setText(QStringLiteral("200"));
    QCOMPARE(w->Edit_CHANG_DUAN_KUAN_JIN_E->text(), QStringLiteral("20.00"));
    // Another till: nothing expected, the whole count is over.
    w->ComboBox_Cashier_Id->setEditText(QStringLiteral("2"));
    w->Recalc_Expected_Cash();
    QCOMPARE(w->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("0.00"));
    // The count of 200 stays in its box while the expected cash falls to 0, and the over/short
    // follows: 200 - 0 = 200.
    QCOMPARE(w->Edit_CHANG_DUAN_KUAN_JIN_E->text(), QStringLiteral("200.00"));
    // The end of the shift comes from the server's clock.
    delete w;
    w = nullptr;
    openDialog();
    const QDateTime server = Server_Now(Db());
    QCOMPARE(w->DateEdit_End_Date->date(), server.date());
    // The clock is read after the dialog has filled its box, so up to two seconds between them are
    // allowed.
    QVERIFY(qAbs(QTime::fromString(w->Edit_End_Time->text(), QStringLiteral("HH:mm:ss")).secsTo(server.time())) <= 2);
}

// The time is checked before anything is asked or stored, and the dialog stays open for a
// correction.
void TestHandOver::timeThatIsNoTimeWritesNothing()
{
    openDialog();
    setWindow();
    w->Edit_End_Time->setText(QStringLiteral("25:99"));
    // Queued although no question should come: if one did, the Yes would let the hand-over go on,
    // and the row count below would tell.
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("“25:99”不是有效的时间，请输入时间，例如 08:30:00。")});
    QCOMPARE(db->value(QStringLiteral("select count(*) from JIAO_BAN_BIAO")).toInt(), 0);
    QVERIFY(w->isVisible());
}

// The end date emptied at the keyboard stands: the shift ends now, without
// a word, and the hand-over's business date is today.
void TestHandOver::blankEndDateEndsTheShiftNow()
{
    writeDay();
    openDialog();
    setWindow();
    // The keys sent next are meant for this box, so it takes the focus first. Backspace empties it
    // and Tab leaves it.
    w->DateEdit_End_Date->setFocus(Qt::TabFocusReason);
    Press_Key(Qt::Key_Backspace);
    Press_Key(Qt::Key_Tab);
    QCOMPARE(w->DateEdit_End_Date->text(), QString());
    // From the report day's start until now: its cash still counts.
    QCOMPARE(w->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("180.00"));
    db->dialogs->answer(DialogAnswer::Yes);   // the hand-over
    db->dialogs->answer(DialogAnswer::No);    // stay logged in
    Window_Click(w->BitBtn_OK);
    // No cash was entered, so the question shows 0.00 handed in and 0 - 180.00 = -180.00.
    QCOMPARE(db->dialogs->texts(),
             (QStringList{QStringLiteral("确认对 001 执行交班操作 ( 实收：180.00  实交：0.00  长短款：-180.00 )？"),
                          QStringLiteral("交班成功！"), QStringLiteral("注销登陆 ？")}));
    // The shift starts on Day but ends today, so the business date follows the end of the shift
    // and not its start.
    QCOMPARE(db->value(QStringLiteral("select RI_QI from JIAO_BAN_BIAO")).toDate(), QDate::currentDate());
}

void TestHandOver::checkBoxesAreRemembered()
{
    openDialog();
    QVERIFY(!w->CheckBox_Print_Receipt->isChecked());
    Window_Click(w->CheckBox_Doubles);
    // The first click ticked both boxes and this one unticks printing only, which leaves a mixed
    // state that cannot be mistaken for the defaults.
    Window_Click(w->CheckBox_Print_Receipt);   // unticked alone: one slip would print
    QVERIFY(w->CheckBox_Doubles->isChecked());
    QVERIFY(!w->CheckBox_Print_Receipt->isChecked());
    // Cancel writes no hand-over, yet the check boxes are stored all the same.
    Window_Click(w->BitBtn_Cancel);
    QCOMPARE(db->value(QStringLiteral("select count(*) from JIAO_BAN_BIAO")).toInt(), 0);
    const TIniFile ini(Program_Path(QStringLiteral("Privates/sort.ini")));
    // Each default is the opposite of the value expected, so a key missing from the file fails the
    // check instead of passing by chance.
    QVERIFY(ini.ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_Doubles"), false));
    QVERIFY(!ini.ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_Print_Receipt"), true));
    delete w;
    w = nullptr;
    openDialog();
    QVERIFY(w->CheckBox_Doubles->isChecked());
    QVERIFY(!w->CheckBox_Print_Receipt->isChecked());
}

void TestHandOver::historyFiltersAndTotals()
{
    const QDate today = QDate::currentDate();
    // Writes a history row directly, without the dialog. The over/short is derived from the two
    // amounts, so the totals can be worked out by hand.
    auto row = [&](const QDate& d, const char* cashier, const char* till, const char* expected, const char* counted) {
        Handover_Row r;
        r.shop = QStringLiteral("S1");
        r.cashier = QString::fromLatin1(cashier);
        r.till = QString::fromLatin1(till);
        r.expected = M(expected);
        r.counted = M(counted);
        r.overShort = r.counted - r.expected;
        r.date = d;
        r.startTime = QTime(8, 0);
        r.endTime = QTime(20, 0);
        r.operatorCode = QStringLiteral("001");
        Write_Handover(Db(), r);
    };
    row(today, "001", "1", "100", "90");
    row(today, "abc", "1", "50", "50");
    row(today, "001", "2", "10", "12");
    // Its 999 would stand out in each total of money if the date filter let the row through.
    row(today.addMonths(-2), "001", "1", "999", "0");   // outside the month
    auto* h = new Tform_handovers;
    form_handovers = h;
    QVERIFY(Show_Active(h));
    // The list, its totals and the filter boxes' entries, each read off the
    // window's thread.
    QVERIFY(Wait_For_Reads(h));
    // This month, every shop, cashier and till.
    QCOMPARE(h->List_Query->RecordCount(), 3);
    // The number of hand-overs is shown in the same two-decimal form as the money.
    QCOMPARE(h->Edit_JIAO_BAN_CI_SHU->text(), QStringLiteral("3.00"));
    QCOMPARE(h->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("160.00"));
    QCOMPARE(h->Edit_SHI_JIAO_JIN_E->text(), QStringLiteral("152.00"));
    // -10 + 0 + 2 = -8, which is also 152 - 160.
    QCOMPARE(h->Edit_CHANG_DUAN_KUAN_JIN_E->text(), QStringLiteral("-8.00"));
    QCOMPARE(h->List_Grid->ColumnTitle(h->List_Query->FieldByName(QStringLiteral("YING_JIAO_JIN_E"))->Index()),
             QStringLiteral("应交金额"));
    QVERIFY(!h->List_Grid->ColumnVisible(h->List_Query->FieldByName(QStringLiteral("ID"))->Index()));
    // One cashier, letter case ignored; a typed text that chooses no entry drops the filter.
    const int abc = h->ComboBox_Cashier->findText(QStringLiteral("abc"));
    // Entry 0 is the one for all cashiers, so a real cashier must come after it.
    QVERIFY(abc > 0);
    h->ComboBox_Cashier->setCurrentIndex(abc);
    h->BitBtn_SearchClick();
    QVERIFY(Wait_For_Reads(h));
    QCOMPARE(h->List_Query->RecordCount(), 1);
    QCOMPARE(h->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("50.00"));
    // Matches no entry, so the search falls back to all three rows instead of finding none.
    h->ComboBox_Cashier->setEditText(QStringLiteral("nobody' or ''='"));
    Window_Key_Into(h, Qt::Key_F1);
    QVERIFY(Wait_For_Reads(h));
    QCOMPARE(h->List_Query->RecordCount(), 3);
    // A typed text that is an entry filters as the entry does, in every box.
    struct Typed { QComboBox* box; const char* text; int rows; const char* expected; };
    // Expected values come from the three rows of this month: cashier 001 has 100 + 10 = 110, till
    // 1 has 100 + 50 = 150.
    const Typed typed[] = {
        {h->ComboBox_Cashier, "abc", 1, "50.00"},
        {h->ComboBox_Cashier, "ABC", 1, "50.00"},
        {h->ComboBox_Cashier, "001", 2, "110.00"},
        {h->ComboBox_Cashier, "所有收银员", 3, "160.00"},
        {h->ComboBox_Cashier_ID, "2", 1, "10.00"},
        {h->ComboBox_Cashier_ID, "1", 2, "150.00"},
    };
    for (const Typed& t : typed) {
        // Both boxes go back to their first entry, so the filter of the case before does not
        // narrow this one.
        h->ComboBox_Cashier->setCurrentIndex(0);
        h->ComboBox_Cashier_ID->setCurrentIndex(0);
        const QString text = QString::fromUtf8(t.text);
        t.box->lineEdit()->clear();
        // Typed as keys where the test keyboard has them (Latin-1 only).
        if (text.toLatin1() == QByteArray(t.text)) Window_Type_Into(t.box->lineEdit(), text);
        t.box->lineEdit()->setText(text);   // whatever the completion added
        Window_Key_Into(h, Qt::Key_F1);
        QVERIFY(Wait_For_Reads(h));
        // The typed text is the failure message, which tells the cases of the loop apart.
        QVERIFY2(h->List_Query->RecordCount() == t.rows, t.text);
        QCOMPARE(h->Edit_YING_JIAO_JIN_E->text(), QString::fromLatin1(t.expected));
    }
    const QString shop = h->ComboBox_Company_Name->itemText(1);
    QVERIFY(!shop.isEmpty());
    h->ComboBox_Cashier->setCurrentIndex(0);
    h->ComboBox_Cashier_ID->setCurrentIndex(0);
    h->ComboBox_Company_Name->lineEdit()->setText(shop);
    Window_Key_Into(h, Qt::Key_F1);
    QVERIFY(Wait_For_Reads(h));
    QCOMPARE(h->List_Query->RecordCount(), 3);
    // With one letter too many the text is no entry, so the shop filter is dropped and three rows
    // remain; filtering on the text itself would find none.
    h->ComboBox_Company_Name->lineEdit()->setText(shop + QStringLiteral("x"));
    Window_Key_Into(h, Qt::Key_F1);
    QVERIFY(Wait_For_Reads(h));
    QCOMPARE(h->List_Query->RecordCount(), 3);
    h->ComboBox_Company_Name->setCurrentIndex(0);
    // A hand-over made meanwhile reopens the list.
    h->ComboBox_Cashier->setCurrentIndex(0);
    openDialog();
    setWindow();
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    // messages() leaves out the question that was answered with Yes; texts() would list it as
    // well.
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("交班成功！")});
    // Read again off the window's thread.
    QVERIFY(Wait_For_Searches(h));
    QCOMPARE(h->List_Query->RecordCount(), 3);   // the hand-over's business date is in March 2024
    // The last preset reaches back far enough for all five rows: the four written above and the
    // one just made for Day.
    h->ComboBox_Date->setCurrentIndex(Date_Preset_Count - 1);
    Apply_Date_Preset(h->ComboBox_Date, h->DateEdit_Min, h->DateEdit_Max);
    h->BitBtn_SearchClick();
    QVERIFY(Wait_For_Reads(h));
    QCOMPARE(h->List_Query->RecordCount(), 5);
    // cleanup() looks after w and db only, so this window has to be deleted here.
    delete h;
}

void TestHandOver::historyDeleteByTheAdministrator()
{
    db->addEmployee(2, QStringLiteral("001"));   // the delivered admin has ID 1
    Handover_Row r;
    r.cashier = QStringLiteral("001");
    r.date = QDate::currentDate();
    // Two rows alike but for their ID, so the check after the deletion can tell which of them
    // went.
    const int first = Write_Handover(Db(), r);
    const int second = Write_Handover(Db(), r);
    auto* h = new Tform_handovers;
    form_handovers = h;
    QVERIFY(Show_Active(h));
    QVERIFY(Wait_For_Searches(h));
    // The menu command works on the current row of the list, so the second row is made current
    // before it is triggered.
    QVERIFY(h->List_Query->Locate(QStringLiteral("ID"), second));
    // Code 001 is an existing employee but not admin: the command ends with the notice, before the
    // question about deleting is put.
    Change_Session().Employee_Code = QStringLiteral("001");
    h->MenuItem_Delete_Record->trigger();
    QCOMPARE(db->dialogs->texts(), QStringList{QStringLiteral("请以管理员admin身份登陆执行此操作。")});
    Change_Session().Employee_Code = QStringLiteral("admin");
    db->dialogs->answer(DialogAnswer::Ok);
    h->MenuItem_Delete_Record->trigger();
    QCOMPARE(db->dialogs->texts().last(), QStringLiteral("删除记录 ？"));
    // Only the current row is gone; its twin stays.
    QCOMPARE(db->column(QStringLiteral("select ID from JIAO_BAN_BIAO")), QStringList{QString::number(first)});
    // A missing template is named.
    QFile::remove(Program_Path(QStringLiteral("reports/hand_overs.lrf")));
    // The template was removed just above, so printing ends in a message that gives the file's
    // name.
    h->MenuItem_Print_Data->trigger();
    QCOMPARE(db->dialogs->texts().last(), QStringLiteral("找不到报表文件hand_overs.lrf。"));
    delete h;
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHandOver)
#include "test_hand_over.moc"
