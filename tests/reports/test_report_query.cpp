// The statements of the statistics tabs: the exact text and parameters of
// an item ranking, the WHERE text left by every combination of the member
// and stock filters, the three kinds of the income report, row limits and
// dates; every statement (and its totals, find and zero-stock forms) runs
// on a real database.
#include "shell/employee_window_fixture.h"

#include "core/dataset.h"
#include "reports/report_query.h"

#include <QtTest>

namespace {

// The text is compared as a whole, so its uneven blanks, as in ")AS CHENG_BEN", are part of the
// expectation. It starts after the word select, so that a test can put "select " or "select First
// 10 " before it.
const QString ItemSelect = QStringLiteral(
    "TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,GONG_SI_MING_CHENG,SUM(SHU_LIANG) AS SHU_LIANG,"
    "SUM(SHI_SHOU_JIN_E) AS JIN_E,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(LI_RUN_JIN_E)AS LI_RUN,SUM(YUN_FEI)AS YUN_FEI,"
    "SUM(TAX_VALUE1) AS TAX_VALUE1,"
    "SUM(TAX_VALUE2) AS TAX_VALUE2,SUM(TAX_VALUE3)AS TAX_VALUE3 FROM XIAO_SHOU_BIAO ");
// Stops after "order by " because each expectation adds the sort key its order index should give:
// 0 gives SHU_LIANG DESC and 1 gives JIN_E DESC.
const QString ItemTail = QStringLiteral(
    "GROUP BY TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG ,GONG_SI_MING_CHENG order by ");

// The filter texts go by position, in the order of the tab's boxes. Left at their defaults, the
// count is empty, which means no row limit, and the order is the first entry. Both dates are
// always filled in, so a tab without dates can be checked to ignore them.
Report_Controls controls(const QStringList& filters, const QString& count = QString(), int order = 0)
{
    Report_Controls c;
    c.filterTexts = filters;
    c.recordCount = count;
    c.orderIndex = order;
    c.dateFrom = QStringLiteral("2024-05-01");
    c.dateTo = QStringLiteral("2024-05-31");
    return c;
}

// Opens the statement on the shared connection: true when it ran.
bool runs(const QString& sql, const QVariantMap& params, QString* error)
{
    // An engine error arrives as an exception. Turned into false with the message and the
    // statement, it fails one check with a readable text instead of leaving the test function. The
    // rows are not looked at: opening is enough for the engine to check names, types and
    // parameters.
    try {
        TZQuery q;
        q.SetSQL(sql);
        q.SetParams(params);
        q.Open();
        q.Close();
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what()) + QStringLiteral("\n") + sql;
        return false;
    }
}

} // namespace

// Most tests here go the same way: fill a Report_Controls, build the statement for a tab, compare
// its text and parameters with what is expected, then run it. The comparison pins the exact
// wording, and the run shows that the engine accepts it.
class TestReportQuery : public QObject {
    Q_OBJECT
private:
    // One database serves all tests of the class: made in initTestCase, released in
    // cleanupTestCase. The tests only read from it, so their order does not matter.
    std::unique_ptr<EmployeeDatabaseFixture> db;

    // Runs the statement, then its totals form with the same parameters. A QVERIFY2 that fails in
    // here leaves this helper only: the test is marked as failed, but the caller goes on with its
    // next line.
    void verifyRuns(const Report_Statement& st)
    {
        QString error;
        QVERIFY2(runs(st.sql, st.params, &error), qPrintable(error));
        // Not every tab has a column SHU_LIANG; the stock tab, for one, sums KU_CUN_SHU_LIANG.
        // Counting rows in place of that sum lets one helper run the totals form of any tab.
        QVERIFY2(runs(Report_Totals_Sql(st.sql, {QStringLiteral("SHU_LIANG")}).replace(
                          QStringLiteral("SUM(R.SHU_LIANG)"), QStringLiteral("COUNT(*)")),
                      st.params, &error),
                 qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        // When a check fails in initTestCase, QtTest does not run the test functions, so none of
        // them meets a database that did not start.
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanupTestCase() { db.reset(); }

    void itemRankingStatementIsExact()
    {
        // Category chosen, all suppliers, all shops, ten rows by amount.
        const Report_Statement st = Build_Report_Statement(
            Top_Sales_Search(), controls({QStringLiteral(" 食品 "), QStringLiteral("所有供应商"), QStringLiteral("所有店铺")},
                                         QStringLiteral("10"), 1));
        // A filter that is off leaves its blanks behind: the two before the closing parenthesis
        // come from the supplier and shop boxes, which stand on their all entries. The query does
        // not care, but this comparison does.
        QCOMPARE(st.sql, QStringLiteral("select First 10 ") + ItemSelect
                             + QStringLiteral(" WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND LEI_BIE=CAST(:LEI_BIE AS VARCHAR(8191))  ) ")
                             + ItemTail + QStringLiteral("JIN_E DESC"));
        // QVariantMap sorts its keys, so the names are listed alphabetically and not in the order
        // in which the statement uses them.
        QCOMPARE(st.params.keys(), (QStringList{"LEI_BIE", "MAX_RI_QI", "MIN_RI_QI"}));
        // The box text was " 食品 " with a blank on each side; the value bound must be trimmed, or
        // it would match no category.
        QCOMPARE(st.params.value("LEI_BIE").toString(), QStringLiteral("食品"));
        QCOMPARE(st.params.value("MIN_RI_QI").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        // The upper bound is the beginning of 31 May, not its end; the <= takes in rows whose
        // RI_QI is that day without a time.
        QCOMPARE(st.params.value("MAX_RI_QI").toDateTime(), QDateTime(QDate(2024, 5, 31), QTime(0, 0)));
        verifyRuns(st);

        // Every filter on its all entry (or a name holding "所有"): the dates alone.
        const Report_Statement all = Build_Report_Statement(
            Top_Sales_Search(), controls({QStringLiteral("所有类别"), QStringLiteral("我的所有供应商"), QString()}));
        QCOMPARE(all.sql, QStringLiteral("select ") + ItemSelect
                              + QStringLiteral(" WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI   ) ") + ItemTail
                              + QStringLiteral("SHU_LIANG DESC"));
        // Only the two dates are left: a filter that is off must lose its parameter as well as its
        // condition. The third box is empty here and counts as off too.
        QCOMPARE(all.params.size(), 2);
        verifyRuns(all);
        // The totals keep the order only where it picks the rows.
        QVERIFY(Report_Totals_Sql(st.sql, {QStringLiteral("JIN_E")}).endsWith(QStringLiteral("order by JIN_E DESC) R")));
        QVERIFY(!Report_Totals_Sql(all.sql, {QStringLiteral("JIN_E")}).contains(QStringLiteral("order by")));
    }

    void rowLimitAndDates_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QDate>("min");
        QTest::addColumn<QDate>("max");
        // lo and hi are the bounds taken for a date that is missing or cannot be read. Each end
        // falls back by itself, so one good date is kept beside a bad one.
        const QDate a(2024, 5, 1), b(2024, 5, 31), lo(1999, 1, 1), hi(9999, 12, 31);
        // Zero is a limit of its own, giving "First 0" and no rows; it must not be taken for an
        // empty box, which means no limit.
        QTest::newRow("zero rows") << "0" << "2024-05-01" << "2024-05-31" << false << "select First 0 " << a << b;
        QTest::newRow("blanks around") << " 20 " << "2024-5-1" << "2024-05-31" << false << "select First 20 " << a << b;
        QTest::newRow("all") << "所有" << "" << "" << false << "select " << lo << hi;
        // Neither "x" nor a month 13 is a date, so both ends fall back to the whole range.
        QTest::newRow("empty") << "" << "x" << "2024-13-01" << false << "select " << lo << hi;
        // A count that is not a plain number is dropped whole, not cut down to its leading 5. The
        // dates given are valid, yet allDates sets them aside for lo and hi.
        QTest::newRow("pasted statement") << "5; delete from ZHANG_HU_BIAO" << "2024-05-01" << "2024-05-31" << true
                                          << "select " << lo << hi;
        // The minus sign makes the count no limit at all. The start date stays, and only the empty
        // end date becomes hi.
        QTest::newRow("negative") << "-5" << "2024-05-01" << "" << false << "select " << a << hi;
        QTest::newRow("quote") << "1'" << "'2024-05-01" << "2024-05-31" << false << "select " << lo << b;
    }
    void rowLimitAndDates()
    {
        QFETCH(QString, count);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allDates);
        QFETCH(QString, first);
        QFETCH(QDate, min);
        QFETCH(QDate, max);
        // Two empty filter texts, for the two boxes of the employee tab, keep conditions other
        // than the dates out of the statement.
        Report_Controls c = controls({QString(), QString()}, count);
        c.dateFrom = from;
        c.dateTo = to;
        c.allDates = allDates;
        const Report_Statement st = Build_Report_Statement(Top_Employees_Search(), c);
        // The first column is joined to the expected beginning on purpose. For rows without a
        // limit that gives "select XIAO_SHOU_YUAN,", which a statement with any First clause would
        // not match; "select " alone would let it pass.
        QVERIFY2(st.sql.startsWith(first + QStringLiteral("XIAO_SHOU_YUAN,")), qPrintable(st.sql));
        QVERIFY(!st.sql.contains(QStringLiteral("delete"), Qt::CaseInsensitive));
        QCOMPARE(st.params.value("MIN_RI_QI").toDateTime().date(), min);
        QCOMPARE(st.params.value("MAX_RI_QI").toDateTime().date(), max);
        verifyRuns(st);
    }

    void memberFilters_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("params");
        // Capital names are chosen entries and names with a small a are the all entries. The boxes
        // are in the order level, sex, shop, and the rows below go through all eight combinations.
        const QString L = QStringLiteral("金卡"), S = QStringLiteral("男"), G = QStringLiteral("总店");
        const QString aL = QStringLiteral("所有级别"), aS = QStringLiteral("所有"), aG = QStringLiteral("所有店铺");
        QTest::newRow("all all all") << QStringList{aL, aS, aG} << "" << QStringList{};
        QTest::newRow("level") << QStringList{L, aS, aG} << "WHERE (LEI_XING=CAST(:LEI_XING AS VARCHAR(8191))  )" << QStringList{"LEI_XING"};
        QTest::newRow("sex") << QStringList{aL, S, aG} << "WHERE (XING_BIE=CAST(:XING_BIE AS VARCHAR(8191)) )" << QStringList{"XING_BIE"};
        // The shop alone stands without parentheses, while level or sex bring a pair with them,
        // which then also takes in the shop.
        QTest::newRow("shop") << QStringList{aL, aS, G} << "WHERE GONG_SI_MING_CHENG=CAST(:GONG_SI_MING_CHENG AS VARCHAR(8191))"
                              << QStringList{"GONG_SI_MING_CHENG"};
        QTest::newRow("level sex") << QStringList{L, S, aG} << "WHERE (LEI_XING=CAST(:LEI_XING AS VARCHAR(8191)) AND XING_BIE=CAST(:XING_BIE AS VARCHAR(8191)) )"
                                   << QStringList{"LEI_XING", "XING_BIE"};
        QTest::newRow("sex shop") << QStringList{aL, S, G}
                                  << "WHERE (XING_BIE=CAST(:XING_BIE AS VARCHAR(8191)) AND GONG_SI_MING_CHENG=CAST(:GONG_SI_MING_CHENG AS VARCHAR(8191)))"
                                  << QStringList{"GONG_SI_MING_CHENG", "XING_BIE"};
        QTest::newRow("level shop") << QStringList{L, aS, G}
                                    << "WHERE (LEI_XING=CAST(:LEI_XING AS VARCHAR(8191))  AND GONG_SI_MING_CHENG=CAST(:GONG_SI_MING_CHENG AS VARCHAR(8191)))"
                                    << QStringList{"GONG_SI_MING_CHENG", "LEI_XING"};
        QTest::newRow("level sex shop")
            << QStringList{L, S, G}
            << "WHERE (LEI_XING=CAST(:LEI_XING AS VARCHAR(8191)) AND XING_BIE=CAST(:XING_BIE AS VARCHAR(8191)) AND GONG_SI_MING_CHENG=CAST(:GONG_SI_MING_CHENG AS VARCHAR(8191)))"
            << QStringList{"GONG_SI_MING_CHENG", "LEI_XING", "XING_BIE"};
    }
    void memberFilters()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, where);
        QFETCH(QStringList, params);
        const Report_Statement st = Build_Report_Statement(Top_Members_Search(), controls(boxes));
        QCOMPARE(Report_Where(Top_Members_Search(), controls(boxes)), where);
        // The WHERE text is checked once by itself and once in its place in the statement. With
        // every filter off it is empty, and three blanks stand between HUI_YUAN_BIAO and GROUP BY.
        QVERIFY2(st.sql.contains(QStringLiteral("FROM HUI_YUAN_BIAO  ") + where + QStringLiteral(" GROUP BY")),
                 qPrintable(st.sql));
        // The controls carry dates, but the expected lists name filters only, so this also shows
        // that the member tab binds no date.
        QCOMPARE(st.params.keys(), params);
        verifyRuns(st);
    }

    void stockFilters_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("warehouseShown");
        QTest::addColumn<QString>("where");
        const QString C = QStringLiteral("食品"), W = QStringLiteral("一号库"), G = QStringLiteral("供应商甲");
        const QString aC = QStringLiteral("所有类别"), aW = QStringLiteral("所有仓库"), aG = QStringLiteral("所有供应商");
        QTest::newRow("all all all") << QStringList{aC, aW, aG} << true << "";
        QTest::newRow("category") << QStringList{C, aW, aG} << true << "WHERE (LEI_BIE=CAST(:LEI_BIE AS VARCHAR(8191))  )";
        QTest::newRow("warehouse") << QStringList{aC, W, aG} << true << "WHERE (CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)) )";
        // The empty warehouse text counts as all warehouses, just like the entry aW in the other
        // rows.
        QTest::newRow("supplier") << QStringList{aC, QString(), G} << true << "WHERE GONG_YING_SHANG=CAST(:GONG_YING_SHANG AS VARCHAR(8191))";
        QTest::newRow("category warehouse") << QStringList{C, W, aG} << true
                                            << "WHERE (LEI_BIE=CAST(:LEI_BIE AS VARCHAR(8191)) AND CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)) )";
        QTest::newRow("category supplier") << QStringList{C, aW, G} << true
                                           << "WHERE (LEI_BIE=CAST(:LEI_BIE AS VARCHAR(8191))  AND GONG_YING_SHANG=CAST(:GONG_YING_SHANG AS VARCHAR(8191)))";
        QTest::newRow("warehouse supplier") << QStringList{aC, W, G} << true
                                            << "WHERE (CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)) AND GONG_YING_SHANG=CAST(:GONG_YING_SHANG AS VARCHAR(8191)))";
        QTest::newRow("category warehouse supplier")
            << QStringList{C, W, G} << true
            << "WHERE (LEI_BIE=CAST(:LEI_BIE AS VARCHAR(8191)) AND CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)) AND GONG_YING_SHANG=CAST(:GONG_YING_SHANG AS VARCHAR(8191)))";
        // A hidden warehouse box never filters; a name holding "所有" does.
        QTest::newRow("warehouse hidden") << QStringList{aC, W, aG} << false << "";
        // For the warehouse "所有库" is an ordinary name, so it filters. The supplier box of the
        // sales ranking behaves differently: there any text containing "所有" switches the filter
        // off.
        QTest::newRow("warehouse holding 所有") << QStringList{aC, QStringLiteral("所有库"), aG} << true
                                              << "WHERE (CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)) )";
    }
    void stockFilters()
    {
        QFETCH(QStringList, boxes);
        QFETCH(bool, warehouseShown);
        QFETCH(QString, where);
        Report_Controls c = controls(boxes, QStringLiteral("10"), 2);
        // The flags go by the same positions as the filter texts, so the middle one belongs to the
        // warehouse box.
        c.filterVisible = {true, warehouseShown, true};
        QCOMPARE(Report_Where(Inventorys_Search(), c), where);
        const Report_Statement st = Build_Report_Statement(Inventorys_Search(), c);
        QVERIFY2(st.sql.startsWith(QStringLiteral("select First 10 TIAO_MA,")), qPrintable(st.sql));
        QVERIFY2(st.sql.endsWith(QStringLiteral("order by KU_CUN_JIN_E DESC")), qPrintable(st.sql));
        QVERIFY(!st.params.contains(QStringLiteral("MIN_RI_QI")));
        verifyRuns(st);
        QString error;
        // The form without zero stock is built from the finished statement and keeps its
        // placeholders, so the same parameters serve it.
        QVERIFY2(runs(Report_Hide_Zero_Sql(st.sql), st.params, &error), qPrintable(error));
    }

    void incomeKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");
        QTest::newRow("all") << 0 << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI  )";
        QTest::newRow("sales") << 1 << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI   AND YE_WU_LEI_XING=0)";
        // The second condition stands outside the parentheses and follows them without a blank.
        // The text must match to the character, as it is searched for inside the whole statement.
        QTest::newRow("top-ups") << 2
                                 << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI   AND YE_WU_LEI_XING=1)AND "
                                    "CHU_ZHI_KA_JIN_E=0";
    }
    void incomeKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, where);
        const Report_Controls c = controls({QStringLiteral("所有收银员"), QStringLiteral("所有店铺")}, QStringLiteral("所有"));
        const Report_Statement st = Build_Report_Statement(Incomes_Search(kind), c);
        QVERIFY2(st.sql.contains(QStringLiteral("FROM ZHI_FU_BIAO  ") + where + QStringLiteral(" GROUP BY RI_QI order by RI_QI")),
                 qPrintable(st.sql));
        QVERIFY(st.sql.endsWith(QStringLiteral("order by RI_QI")));
        // Dates are bound as dates on this tab.
        QCOMPARE(st.params.value("MIN_RI_QI").typeId(), QMetaType::QDate);
        verifyRuns(st);
        // The find form adds the placeholder FIND_VALUE to those of the statement, and the caller
        // has to bind it. The value is a date here, matching the true passed to Report_Find_Sql;
        // the text searches in the next test pass false.
        QVariantMap p = st.params;
        p.insert(QStringLiteral("FIND_VALUE"), QDate(2024, 5, 3));
        QString error;
        QVERIFY2(runs(Report_Find_Sql(st.sql, {QStringLiteral("RI_QI")}, true), p, &error), qPrintable(error));
    }

    void everyTabRunsWithFindAndTotals()
    {
        // One tab with everything its three statements need: texts for its filter boxes in their
        // order, the columns to total, and the columns the find command looks in. An empty find
        // list skips the find form, as for the profit tab.
        struct Tab {
            Report_Search search;
            QStringList boxes;
            QStringList sums;
            QStringList find;
        };
        const QList<Tab> tabs = {
            {Top_Sales_Search(), {"食品", "供应商甲", "总店"}, {"SHU_LIANG", "JIN_E", "CHENG_BEN", "LI_RUN"},
             {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE", "GONG_YING_SHANG"}},
            {Top_Returns_Search(), {"食品", "供应商甲", "总店"}, {"SHU_LIANG", "JIN_E"}, {"TIAO_MA", "PIN_MING"}},
            {Top_Employees_Search(), {"001", "总店"}, {"SHU_LIANG", "JIN_E"}, {"XIAO_SHOU_YUAN"}},
            {Profits_Search(), {"食品", "总店"}, {"SHU_LIANG", "LI_RUN"}, {}},
            {Inventorys_Search(), {"食品", "一号库", "供应商甲"}, {"KU_CUN_SHU_LIANG", "KU_CUN_JIN_E"},
             {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE"}},
            {Top_Members_Search(), {"金卡", "男", "总店"}, {"JIN_E", "JI_FEN"}, {"KA_HAO", "XING_MING", "XING_BIE"}},
        };
        for (const Tab& t : tabs) {
            // Every filter is set and the limit is five rows, so the totals and find forms are
            // built around a statement that has First, WHERE and order by together.
            const Report_Statement st = Build_Report_Statement(t.search, controls(t.boxes, QStringLiteral("5")));
            QString error;
            QVERIFY2(runs(st.sql, st.params, &error), qPrintable(error));
            QVERIFY2(runs(Report_Totals_Sql(st.sql, t.sums), st.params, &error), qPrintable(error));
            if (t.find.isEmpty()) continue;
            QVariantMap p = st.params;
            // The value has 4 + 300 = 304 characters and a quote. Bound as a parameter, the quote
            // cannot end a literal, and the length must not make the engine refuse the statement.
            p.insert(QStringLiteral("FIND_VALUE"), QStringLiteral("a'b ") + QString(300, QLatin1Char('x')));
            QVERIFY2(runs(Report_Find_Sql(st.sql, t.find, false), p, &error), qPrintable(error));
        }
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included here, after the class it
// belongs to.
QTEST_MAIN(TestReportQuery)
#include "test_report_query.moc"
