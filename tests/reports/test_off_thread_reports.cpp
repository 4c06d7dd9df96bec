// The report windows whose searches read sale lines, hand-overs or income
// and expense entries read them off the window's thread: the end-of-day
// window's receipt list and day lines (by its search, and again by the day
// lines' find and refresh), the hand-over history and the income and
// expense book. For each, a slow statement on small data keeps the event
// loop turning while the status line says the search runs; the first Esc
// stops it in the engine ("查询已停止") and the window stays, the next closes
// it; finished, the search lists the same rows in the same order as the
// plain statement. A list printed while its totals are still being read
// waits for them: the page holds them.
#include "shell/employee_window_fixture.h"

#include "core/currency.h"
#include "reports/hand_over_rules.h"
#include "reports/income_expense_rules.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_handovers.h"
#include "reports/unit_income_expense.h"
#include "platform/report/report_engine.h"
#include "support/held_reads.h"
#include "support/report_pdf_text.h"
#include "support/searched_window.h"
#include "support/window_input.h"
#include "widgets/date_presets.h"
#include "window_base/window_parts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestOffThreadReports : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    QPointer<QWidget> w;

    void addSaleLine(int id, int receipt, const QDate& day, const QString& name)
    {
        db->exec(QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, SHU_LIANG, SHI_SHOU_JIN_E, "
                                "RI_QI, SHI_JIAN) VALUES (?, ?, ?, ?, 1, 2, ?, ?)"),
                 {id, receipt, QStringLiteral("L%1").arg(id), name, day, QDateTime(day, QTime(9, 0))});
    }

    // The window of the row, open with its first list there.
    Searched_Window openWindow(const QString& name)
    {
        Searched_Window s;
        if (name.startsWith(QLatin1String("end of day"))) {
            auto* e = new Tform_end_of_day;
            form_end_of_day = e;
            const bool lines = !name.endsWith(QLatin1String("receipts"));
            s = {e,
                 lines ? e->ZQUERY_XIAO_SHOU_BIAO_DETIAL1 : e->ZQuery_XIAO_SHOU_BIAO_GROUP,
                 e->StatusBar1,
                 e->DBGrid_XIAO_SHOU_BIAO_GROUP,
                 [e] { Window_Click(e->BitBtn_Search); },
                 lines ? QStringLiteral("ID") : QStringLiteral("LIU_SHUI_HAO")};
            if (name.endsWith(QLatin1String("find"))) {
                // The day lines named "乙".
                s.search = [this, e] {
                    db->dialogs->answerInput(QStringLiteral("乙"));
                    e->MenuItem_Find_Item->trigger();
                };
            } else if (name.endsWith(QLatin1String("refresh"))) {
                // Standing on the third line.
                s.search = [e] {
                    QVERIFY(e->ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Locate(QStringLiteral("ID"), 3));
                    e->MenuItem_Refersh_Detail1->trigger();
                };
            }
        } else if (name == QLatin1String("hand-overs")) {
            auto* h = new Tform_handovers;
            form_handovers = h;
            s = {h, h->List_Query, h->StatusBar1, h->List_Grid, [h] { h->BitBtn_SearchClick(); }, QStringLiteral("ID")};
        } else {
            // Every date.
            auto* b = new Tform_income_expense;
            form_income_expense = b;
            b->Show_List();
            s = {b, b->List_Query, b->StatusBar1, b->List_Grid,
                 [b] {
                     b->ComboBox_Date->setCurrentIndex(b->ComboBox_Date->count() - 1);
                     b->BitBtn_SearchClick();
                 },
                 QStringLiteral("ID")};
        }
        w = s.window;
        if (!Show_Active(s.window) || !Wait_For_Searches(s.window)) return {};
        return s;
    }
private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
        const QDate today = QDate::currentDate();
        // Receipts 12 (two lines), 10 and 11 today; 13 two years ago. The
        // lines of 12 and 13 are named "乙", the others "品".
        int line = 0;
        for (const auto& [receipt, day] : {std::pair{12, today}, std::pair{10, today}, std::pair{12, today},
                                           std::pair{11, today}, std::pair{13, today.addYears(-2)}})
            addSaleLine(++line, receipt, day, receipt >= 12 ? QStringLiteral("乙") : QStringLiteral("品"));
        // Three hand-overs today, one of last year.
        for (const QDate& day : {today, today, today.addYears(-1), today}) {
            Handover_Row r;
            r.cashier = QStringLiteral("001");
            r.expected = Currency::fromInt(40);
            r.date = day;
            Write_Handover(Shared_Connection(), r);
        }
        // Income and expense entries, one of them years ago.
        for (const auto& [name, day] : {std::pair{"卖废品", today}, std::pair{"电费", today.addYears(-3)},
                                        std::pair{"房租", today}}) {
            Income_Expense_Entry e;
            e.name = QString::fromUtf8(name);
            e.amount = Currency::fromInt(40);
            e.date = day;
            Save_Income_Expense(Shared_Connection(), e);
        }
    }
    void cleanup()
    {
        Set_Report_Output_Hook({});
        Set_Background_Query_Delay({});
        delete w.data();
        Flush_Closed_Windows();
        db.reset();
    }

    void slowSearchKeepsTheWindowUsableAndEscStopsIt_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"end of day receipts", "end of day lines", "end of day find", "end of day refresh",
                                 "hand-overs", "income and expense"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void slowSearchKeepsTheWindowUsableAndEscStopsIt()
    {
        QFETCH(QString, name);
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        Check_Slow_Search_Stops(s, *db->dialogs);
    }

    void sameRowsAndOrderAsThePlainStatement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("expected");
        // Today's receipts, each once, by number; today's lines by ID.
        QTest::newRow("end of day receipts")
            << "end of day receipts" << "select distinct LIU_SHUI_HAO from XIAO_SHOU_BIAO where RI_QI=? order by 1"
            << QStringList{"10", "11", "12"};
        QTest::newRow("end of day lines") << "end of day lines"
                                          << "select ID from XIAO_SHOU_BIAO where RI_QI=? order by ID"
                                          << QStringList{"1", "2", "3", "4"};
        // Today's lines named "乙" (a whole name: the find compares whole
        // values), by ID.
        QTest::newRow("end of day find") << "end of day find"
                                         << "select ID from XIAO_SHOU_BIAO where RI_QI=? and PIN_MING='乙' order by ID"
                                         << QStringList{"1", "3"};
        // Today's lines again, still on the third.
        QTest::newRow("end of day refresh") << "end of day refresh"
                                            << "select ID from XIAO_SHOU_BIAO where RI_QI=? order by ID"
                                            << QStringList{"1", "2", "3", "4"};
        // This month's hand-overs by ID.
        QTest::newRow("hand-overs") << "hand-overs" << "select ID from JIAO_BAN_BIAO where RI_QI=? order by ID"
                                    << QStringList{"1", "2", "4"};
        // Every date.
        QTest::newRow("income and expense")
            << "income and expense" << "select ID from SHOU_ZHI_BIAO order by ID" << QStringList{"1", "2", "3"};
    }
    void sameRowsAndOrderAsThePlainStatement()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QFETCH(QStringList, expected);
        QVariantList params;
        if (plain.contains(u'?')) params = {QDate::currentDate()};
        QCOMPARE(db->column(plain, params), expected);
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        s.search();
        QVERIFY(s.query->Opening());
        QVERIFY(Wait_For_Searches(s.window));
        // The refresh is back on the line it stood on.
        if (name.endsWith(QLatin1String("refresh"))) QCOMPARE(s.query->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
        QCOMPARE(Listed_Keys(s.query, s.keyColumn), expected);
        QCOMPARE(db->dialogs->messages(), QStringList());
        QVERIFY(!s.query->Opening());
        // The status line tells of the rows (after their first paint).
        QTRY_VERIFY(s.status->PanelText(0) != QStringLiteral("正在查询..."));
    }

    // The list's totals held on their way to the engine: the print, made
    // the moment they may go (the window has not heard of them yet), waits
    // for them, and the page holds what the window then shows (this
    // month's three hand-overs, every date's three entries, 40.00 each).
    void printWaitsForTheTotals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("totals");    // a piece of the totals' statement
        QTest::addColumn<QString>("printed");
        QTest::newRow("hand-overs") << "hand-overs" << "sum(YING_JIAO_JIN_E)" << "应交金额：120.00";
        QTest::newRow("income and expense") << "income and expense" << "sum(case when JIN_E>0" << "差额：120.00";
    }
    void printWaitsForTheTotals()
    {
        QFETCH(QString, name);
        QFETCH(QString, totals);
        QFETCH(QString, printed);
        Held_Statement held([totals](const QString& sql) { return sql.contains(totals); });
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        if (name == QLatin1String("income and expense")) {
            const int before = held->seen;
            s.search();
            QVERIFY(Wait_For_Searches(s.window));
            QTRY_VERIFY_WITH_TIMEOUT(held->seen > before, 30000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(held->seen > 0, 30000);
        }
        auto* box = s.window->findChild<QLineEdit*>(name == QLatin1String("hand-overs") ? QStringLiteral("Edit_YING_JIAO_JIN_E")
                                                                                        : QStringLiteral("Edit_Cha_E"));
        QVERIFY(box);
        QCOMPARE(box->text(), QString());
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("list.pdf"));
        bool written = false;
        Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) { written = report.exportPdf(pdf); });
        held->release.release(100);
        if (auto* h = qobject_cast<Tform_handovers*>(s.window)) h->MenuItem_Print_Data->trigger();
        else Window_Click(qobject_cast<Tform_income_expense*>(s.window)->SpeedButton_Print);
        QVERIFY(written);
        QCOMPARE(db->dialogs->messages(), QStringList());
        QString page;
        for (const PdfWord& word : Pdf_Words(pdf)) page += word.text;
        QVERIFY2(page.contains(printed), qPrintable(page));
        QCOMPARE(box->text(), printed.mid(printed.indexOf(QStringLiteral("：")) + 1));
    }
};

QTEST_MAIN(TestOffThreadReports)
#include "test_off_thread_reports.moc"
