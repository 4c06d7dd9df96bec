// The top-up and stored-value payment records: one card (in any letter
// case) or every card, the month's range with its last day, the counts and
// sums over the rows listed, the balance, the member line, following the
// selected top-up, row numbers, the printed list and the CSV export.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "core/gbk.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "members/unit_member_payment.h"
#include "platform/report/report_engine.h"
#include "support/search_wait.h"
#include "support/window_input.h"
#include "window_base/window_parts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Fetched anew at each call and not kept, because init builds a fresh fixture for every test.
Connection& Db() { return Shared_Connection(); }
} // namespace

// QtTest calls init before and cleanup after each private slot, so no test sees another's rows or
// window. The tests that open the window write their records first, since the lists are read while
// it opens and openWindow waits for those reads.
class TestMemberPayment : public QObject {
    Q_OBJECT
private:
    // Created in init and handed to End_Window_Test together with w, so the database is still
    // there while the window is being ended.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // A plain pointer that cleanup hands on, so a test that lets the window be destroyed must set
    // it back to null.
    Tform_member_payment* w = nullptr;
    QDate monthStart, monthEnd;

    // Points are always 7 and the sex always 男, which the member line in oneCardInAnyCase repeats.
    // Birthday and level are left out of the insert, and that line shows them blank.
    void addMember(const QString& card, const QString& name, const QString& balance)
    {
        const int id = Next_Generator_Id(Db(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, JIN_E, JI_FEN, ZHUANG_TAI) "
                                "VALUES (?, ?, ?, '男', ?, 7, 1)"),
                 {id, card, name, balance});
    }
    // type 1: a top-up of amount; type 0: a sale of amount, stored part paid from the card.
    void addPayment(int type, const QString& card, const QString& amount, const QString& stored, const QDate& day)
    {
        // The id also makes the serial number, 5000 + id, so two payments never share one. RI_QI
        // takes the day given while SHI_JIAN is always now; a record therefore belongs to a month
        // by RI_QI alone.
        const int id = Next_Generator_Id(Db(), QStringLiteral("ZHI_FU_BIAO"));
        db->exec(QStringLiteral("INSERT INTO ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, YING_SHOU_JIN_E, "
                                "CHU_ZHI_KA_JIN_E, SHOU_YIN_YUAN, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN) "
                                "VALUES (?, ?, ?, ?, ?, ?, '001', 'S1', ?, CURRENT_TIMESTAMP)"),
                 {id, type, 5000 + id, card, amount, stored, day});
    }
    // In the current month A1 has top-ups of 50 and 30 and one sale with 30 from the card; B2 has
    // a top-up of 20 and a sale with 10 from the card. The expected lists follow the order of
    // insertion, not the date: A1's 30 at the month's end comes before B2's 10 at its start.
    // Changing an amount or the order here changes the figures in several tests.
    void writeRecords()
    {
        addMember(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("88"));
        addMember(QStringLiteral("B2"), QStringLiteral("乙"), QStringLiteral("9"));
        addPayment(1, QStringLiteral("A1"), QStringLiteral("50"), QStringLiteral("0"), monthStart);
        addPayment(1, QStringLiteral("B2"), QStringLiteral("20"), QStringLiteral("0"), monthStart);
        addPayment(1, QStringLiteral("A1"), QStringLiteral("30"), QStringLiteral("0"), monthEnd);
        addPayment(1, QStringLiteral("A1"), QStringLiteral("999"), QStringLiteral("0"), monthStart.addDays(-1));   // last month
        addPayment(0, QStringLiteral("A1"), QStringLiteral("100"), QStringLiteral("30"), monthEnd);   // 30 of 100 from the card
        addPayment(0, QStringLiteral("A1"), QStringLiteral("40"), QStringLiteral("0"), monthStart);    // paid without the card
        addPayment(0, QStringLiteral("B2"), QStringLiteral("10"), QStringLiteral("10"), monthStart);
    }
    // An empty card asks for every card's records. The card is given before the window is shown,
    // and the tests may compare lists and sums as soon as this returns.
    void openWindow(const QString& card)
    {
        w = new Tform_member_payment;
        form_member_payment = w;
        w->Show_Payments(card);
        QVERIFY(Show_Active(w));
        // The lists and their counts are read off the window's thread.
        QVERIFY(Wait_For_Reads(w));
    }
    // Values are read as currency and written plainly, so 50 comes out as "50" whatever display
    // format is set. The selected row must stay put: everyCardAndTheSelectedTopUp calls this, then
    // Next, and expects to stand on the second top-up.
    QStringList column(TZQuery* q, const char* field)
    {
        QStringList out;
        for (int r = 0; r < q->ViewRowCount(); ++r)
            q->WithViewRow(r, [&] { out << q->FieldByName(QString::fromLatin1(field))->AsCurrency().toPlainString(); });
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // The edits are compared as text, so the formats are fixed here. Counts go through them
        // too, which is why two top-ups read "2.00".
        Set_Current_Formats(QStringLiteral("0.00"), QStringLiteral("0.00"));
        const QDate today = QDate::currentDate();
        monthStart = QDate(today.year(), today.month(), 1);
        // One month on and one day back gives the last day for any month length: 1 February 2024
        // becomes 1 March, then 29 February.
        monthEnd = monthStart.addMonths(1).addDays(-1);
    }
    void cleanup() { End_Window_Test(w, db); }

    // One card by its index; every card by the business date's.
    void statementsUseIndexes()
    {
        // Four cases: top-ups and payments, each for one card and, with the empty string, for
        // every card.
        for (bool topUps : {true, false})
            for (const QString& card : {QStringLiteral("A1"), QString()}) {
                QVariantMap params;
                const QString sql = Member_Payment_List_Sql(topUps, card, monthStart, monthEnd, params);
                const QString plan = Statement_Plan(Db(), sql);
                // The checks below only look for words that must be absent, so an empty or failed
                // plan would pass them; this one makes sure there is a plan.
                QVERIFY2(plan.startsWith(QStringLiteral("PLAN")), qPrintable(plan));
                // NATURAL is Firebird's word for reading a whole table without an index.
                QVERIFY2(!plan.contains(QStringLiteral("NATURAL")), qPrintable(sql + QStringLiteral(": ") + plan));
                // One card's rows are not found by walking the key.
                if (!card.isEmpty()) QVERIFY2(!plan.contains(QStringLiteral("ORDER")), qPrintable(plan));
                QVERIFY(!Statement_Plan(Db(), Member_Payment_Totals_Sql(topUps, card, monthStart, monthEnd, params))
                             .contains(QStringLiteral("NATURAL")));
            }
    }

    void oneCardInAnyCase()
    {
        writeRecords();
        openWindow(QStringLiteral("a1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("会员充值记录及储值卡消费记录"));
        QCOMPARE(w->ComboBox_Date->currentText(), QStringLiteral("本月"));
        QCOMPARE(w->DateEdit_Min->date(), monthStart);
        QCOMPARE(w->DateEdit_Max->date(), monthEnd);
        // The 30 is dated on the month's last day, so the range must include its end; the 999 of
        // the day before the month must stay out.
        QCOMPARE(column(w->ZQuery_CHONG_ZHI_JI_LU, "YING_SHOU_JIN_E"), (QStringList{QStringLiteral("50"), QStringLiteral("30")}));
        QCOMPARE(w->Edit_CHONG_ZHI_CI_SHU->text(), QStringLiteral("2.00"));
        QCOMPARE(w->Edit_CHONG_ZHI_JIN_E->text(), QStringLiteral("80.00"));
        QCOMPARE(w->Edit_KE_YONG_JIN_E->text(), QStringLiteral("88.00"));
        // A1's sale of 40 took nothing from the card and is not listed. The sale of 100 counts
        // with its stored part, 30.
        QCOMPARE(column(w->ZQuery_ZHI_FU_JI_LU, "CHU_ZHI_KA_JIN_E"), QStringList{QStringLiteral("30")});
        QCOMPARE(w->Edit_ZHI_FU_CI_SHU->text(), QStringLiteral("1.00"));
        QCOMPARE(w->Edit_ZHI_FU_JIN_E->text(), QStringLiteral("30.00"));
        QCOMPARE(w->Edit_KE_YONG_JIN_E1->text(), QStringLiteral("88.00"));
        QVERIFY(w->Panel_Member_Information->isVisible());
        // Panel1 is 85 high with the member line and 42 without it, as checked again once the card
        // box is emptied.
        QCOMPARE(w->Panel1->height(), 85);
        QVERIFY(w->Panel_Member_Information->text().startsWith(
            QStringLiteral("卡号：A1  姓名：甲  性别：男  生日：  等级：  消费次数：0.00")));
        QVERIFY(w->Panel_Member_Information->text().contains(QStringLiteral("当前积分：7.00  账户余额：88.00")));
        // Row numbers in the ID column.
        QCOMPARE(Grid_Shown_Text(w->DBGrid_CHONG_ZHI_JI_LU, 1, 0), QStringLiteral("2"));
        // The payment grid, on the page not shown, has its columns' widths of the window's width.
        QCOMPARE(w->DBGrid_ZHI_FU_JI_LU->ColumnWidth(w->ZQuery_ZHI_FU_JI_LU->FieldByName(QStringLiteral("CHU_ZHI_KA_JIN_E"))->Index()),
                 int(std::lround(0.15 * w->width())));
        QCOMPARE(w->DBGrid_CHONG_ZHI_JI_LU->ColumnWidth(0), int(std::lround(0.10 * w->width())));
        // Pictures are saved only when the variable names a folder. The first page is put back
        // afterwards, so the steps below run the same either way.
        if (const QString pictures = qEnvironmentVariable("CORVANE_MEMBERS_PNG_DIR"); !pictures.isEmpty())
        {
            w->grab().save(pictures + QStringLiteral("/member_payment.png"));
            w->PageControl1->setCurrentWidget(w->TabSheet2);
            w->grab().save(pictures + QStringLiteral("/member_payment_2.png"));
            w->PageControl1->setCurrentWidget(w->TabSheet1);
        }

        // Emptying the card box hides the member line at once.
        w->Edit_Card_Id->clear();
        QVERIFY(!w->Panel_Member_Information->isVisible());
        QCOMPARE(w->Panel1->height(), 42);
    }

    void everyCardAndTheSelectedTopUp()
    {
        writeRecords();
        openWindow(QString());
        QCOMPARE(column(w->ZQuery_CHONG_ZHI_JI_LU, "YING_SHOU_JIN_E"),
                 (QStringList{QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("30")}));
        // 50 + 20 + 30 = 100 over three top-ups; the 999 of last month is still left out.
        QCOMPARE(w->Edit_CHONG_ZHI_CI_SHU->text(), QStringLiteral("3.00"));
        QCOMPARE(w->Edit_CHONG_ZHI_JIN_E->text(), QStringLiteral("100.00"));
        // The balance of the first top-up's member, not a total.
        QCOMPARE(w->Edit_KE_YONG_JIN_E->text(), QStringLiteral("88.00"));
        QCOMPARE(column(w->ZQuery_ZHI_FU_JI_LU, "CHU_ZHI_KA_JIN_E"), (QStringList{QStringLiteral("30"), QStringLiteral("10")}));
        QCOMPARE(w->Edit_ZHI_FU_JIN_E->text(), QStringLiteral("40.00"));
        QVERIFY(!w->Panel_Member_Information->isVisible());

        // Selecting B2's top-up: B2's payments and member line.
        w->ZQuery_CHONG_ZHI_JI_LU->Next();
        // Moving the selection starts new reads off the window's thread, so the payments and the
        // balance are compared only after these end.
        QVERIFY(Wait_For_Reads(w));
        QCOMPARE(column(w->ZQuery_ZHI_FU_JI_LU, "CHU_ZHI_KA_JIN_E"), QStringList{QStringLiteral("10")});
        QCOMPARE(w->Edit_KE_YONG_JIN_E1->text(), QStringLiteral("9.00"));
        QVERIFY(w->Panel_Member_Information->isVisible());
        QVERIFY(w->Panel_Member_Information->text().startsWith(QStringLiteral("卡号：B2  姓名：乙")));
    }

    void unknownCardAndOtherRange()
    {
        writeRecords();
        openWindow(QStringLiteral("ZZ"));
        QVERIFY(w->ZQuery_CHONG_ZHI_JI_LU->IsEmpty());
        // A card nobody has gives zeros in the edits, not empty text.
        QCOMPARE(w->Edit_CHONG_ZHI_CI_SHU->text(), QStringLiteral("0.00"));
        QCOMPARE(w->Edit_KE_YONG_JIN_E->text(), QStringLiteral("0.00"));
        QVERIFY(!w->Panel_Member_Information->isVisible());
        // Last month: the one top-up of 999.
        w->Edit_Card_Id->setText(QStringLiteral("A1"));
        w->DateEdit_Min->setDate(monthStart.addMonths(-1));
        // The 999 is dated on exactly this day, so the upper end of a range typed by hand is
        // included too.
        w->DateEdit_Max->setDate(monthStart.addDays(-1));
        Window_Click(w->BitBtn_Search);
        QVERIFY(Wait_For_Reads(w));
        QCOMPARE(column(w->ZQuery_CHONG_ZHI_JI_LU, "YING_SHOU_JIN_E"), QStringList{QStringLiteral("999")});
        // A1's sales all fall in the current month, so an empty list shows that the new range
        // reaches the payments as well.
        QVERIFY(w->ZQuery_ZHI_FU_JI_LU->IsEmpty());
        // Esc closes the window, as its close button says.
        QPointer<Tform_member_payment> open = w;
        Window_Key_Into(w->Edit_Card_Id, Qt::Key_Escape);
        Flush_Closed_Windows();
        QVERIFY(!open || !open->isVisible());
        // Without this cleanup would be handed a pointer to a deleted window.
        if (!open) w = nullptr;
    }

    // Counts and sums cover every row of the statement, also those the grid has not read.
    void totalsCoverRowsNotRead()
    {
        addMember(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("1"));
        // The literals below rest on Paged_First_Rows being 100: 100 + 50 rows of 2 each make 150
        // and 300. If that constant changes, they must change with it.
        for (int i = 0; i < Paged_First_Rows + 50; ++i)
            addPayment(1, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("0"), monthStart);
        openWindow(QStringLiteral("A1"));
        // Shows that the list really is read in pages; otherwise the sums below would prove
        // nothing about unread rows.
        QVERIFY(w->ZQuery_CHONG_ZHI_JI_LU->Paged());
        QCOMPARE(w->Edit_CHONG_ZHI_CI_SHU->text(), QStringLiteral("150.00"));
        QCOMPARE(w->Edit_CHONG_ZHI_JIN_E->text(), QStringLiteral("300.00"));
    }

    void printedListAndExport()
    {
        writeRecords();
        openWindow(QStringLiteral("A1"));
        QString title, count, range;
        // Starts at -1 so that a hook that never ran cannot pass for a report. It holds the page
        // count: 1 is expected although two top-ups are listed.
        int rows = -1;
        // The hook copies the texts out of the report while it is being output. Each print
        // overwrites them, so they are compared before the next button is clicked.
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            title = r.text(QStringLiteral("Memo_Title"));
            count = r.text(QStringLiteral("Memo_ZONG_CI_SHU"));
            range = r.text(QStringLiteral("Memo_RI_QI_FAN_WEI"));
            rows = r.pageCount();
        });
        Window_Click(w->BitBtn3);
        QCOMPARE(title, QStringLiteral("会员充值记录表 A1"));
        QCOMPARE(count, QStringLiteral("总充值次数：2.00"));
        QCOMPARE(range, QStringLiteral("日期：") + w->DateEdit_Min->text() + u'-' + w->DateEdit_Max->text());
        QCOMPARE(rows, 1);
        Window_Click(w->BitBtn5);
        QCOMPARE(title, QStringLiteral("会员卡支付记录表 A1"));
        // With its report file gone the payment print must return false and name the file. This
        // comes after the print that needs the file.
        QFile::remove(Program_Path(QStringLiteral("reports/member_payments.lrf")));
        QVERIFY(!w->MenuItem_Print_ZHI_FU_JI_LUClick());
        QCOMPARE(db->dialogs->lastText(), QStringLiteral("找不到报表文件member_payments.lrf。"));

        // The export leaves the ID column out.
        const QString csv = db->folder.path() + QStringLiteral("/charges.csv");
        // The answer is set before the click, because the file is asked for while the click is
        // handled.
        db->dialogs->answerFile(csv);
        Window_Click(w->BitBtn1);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = From_Ansi(f.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("充值流水号,会员卡号,充值金额,收银员,店铺名称,充值日期"));
        QCOMPARE(lines.size(), 4);   // header, two rows, the final line end
    }
};

// The class is declared in a .cpp, so the moc output its Q_OBJECT needs is included below, after
// the full declaration.
QTEST_MAIN(TestMemberPayment)
#include "test_member_payment.moc"
