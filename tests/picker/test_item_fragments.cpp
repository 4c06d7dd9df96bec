// The containing search through the item fragment table: for hostile texts
// (one and two characters, digits, partial barcodes, Chinese, mixed case,
// LIKE wildcards and quotes as typed, number text), the picker's statement
// lists the same items in the same order, with the same count and stock
// total, as the plain statement over the item table, also after items are
// renamed, repriced, sold from, re-keyed and deleted; a sale's stock update
// leaves the fragments alone; the statement reads the fragment index.
#include "picker/item_list_sql.h"

#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

namespace {
Connection& Db() { return Shared_Connection(); }

// The rows of the statement as "ID count stock" lines, in order.
QStringList rows(const Picker_List_Filter& filter)
{
    QVariantMap params;
    const QString sql = Item_List_Statement(filter, 0, &params);
    QVariantList values;
    const QString positional = Sql_Positional(sql, [&](const QString& name) { values << params.value(name); });
    QSqlQuery q = Sql_Exec(Db(), positional, values);
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(QStringLiteral("ID")).toString(), q.value(QStringLiteral("LIST_ROWS")).toString(),
                        q.value(QStringLiteral("LIST_STOCK")).toString());
    if (q.lastError().isValid()) qFatal("%s", qPrintable(q.lastError().text()));
    return out;
}

void addItem(int id, const QVariant& barcode, const QVariant& name, const QVariant& spec, const QVariant& category,
             const QVariant& price, const QVariant& member, const QVariant& stock, const QVariant& sold,
             const QString& warehouse = QStringLiteral("一号仓"))
{
    Sql_Exec(Db(),
             QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, LING_SHOU_JIA, "
                            "HUI_YUAN_JIA, KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, ZHUANG_TAI, CANG_KU, HUO_HAO) "
                            "values (?, ?, ?, '个', ?, ?, ?, ?, ?, ?, 1, ?, 'H' || ?)"),
             {id, barcode, name, spec, category, price, member, stock, sold, warehouse, id});
}

int fragmentRows() { return Sql_Value(Db(), QStringLiteral("select count(*) from SHANG_PIN_PIAN_DUAN_BIAO")).toInt(); }
} // namespace

class TestItemFragments : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFolderFixture> f;
    const QStringList texts = {
        // one and two characters
        QStringLiteral("4"), QStringLiteral("42"), QStringLiteral("号"), QStringLiteral("红茶"), QStringLiteral("a"),
        QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("'"), QStringLiteral("0"), QStringLiteral("."),
        // digits, partial barcodes, number text
        QStringLiteral("4242"), QStringLiteral("424"), QStringLiteral("14242"), QStringLiteral("690123"),
        QStringLiteral("0123424"), QStringLiteral("000"), QStringLiteral("0000"), QStringLiteral("12.5"),
        QStringLiteral("2.50"), QStringLiteral("-3.5"), QStringLiteral(".4242"), QStringLiteral("242."),
        QStringLiteral("999"), QStringLiteral("-42"), QStringLiteral("5000"),
        // Chinese, mixed
        QStringLiteral("4242号"), QStringLiteral("红茶王"), QStringLiteral("绿茶王"), QStringLiteral("不存在的"),
        QStringLiteral("ml装"), QStringLiteral("500ML"), QStringLiteral("饮料类"),
        // mixed case and letters outside ASCII
        QStringLiteral("tea"), QStringLiteral("TeA-9"), QStringLiteral("tEA 红"), QStringLiteral("café"),
        QStringLiteral("CAFÉ"), QStringLiteral("straße"),
        // LIKE wildcards and quotes as typed
        QStringLiteral("50%"), QStringLiteral("100%纯"), QStringLiteral("a_b"), QStringLiteral("_b_"),
        QStringLiteral("%%%"), QStringLiteral("O'Re"), QStringLiteral("''"), QStringLiteral("'; drop table x; --"),
        QStringLiteral("\"x\""), QStringLiteral("a\\b"), QStringLiteral("号 "),
    };

    void compareAll(const QString& when)
    {
        // One transaction for every read: a commit per statement would wait
        // on the disk each time.
        Transaction reading(Db());
        for (const QString& warehouse : {QString(), QStringLiteral("二号仓")})
            for (bool bySales : {false, true}) {
                if (!warehouse.isEmpty() && !bySales) continue;
                for (const QString& text : texts) {
                    Picker_List_Filter plain;
                    plain.mode = Picker_List_Filter::Mode::Search;
                    plain.text = text;
                    plain.bySales = bySales;
                    plain.warehouse = warehouse;
                    Picker_List_Filter fast = plain;
                    fast.searchTable = true;
                    fast.fragments = true;
                    QVariantMap params;
                    QVERIFY(!Item_List_Statement(plain, 0, &params).contains(QLatin1String("SOU_SUO")));
                    const bool fragments = Item_List_Statement(fast, 0, &params).contains(Lookup_Sql::Item_Fragment_Table);
                    QCOMPARE(fragments, text.size() >= 3);
                    const QStringList expected = rows(plain);
                    QVERIFY(!expected.isEmpty() || !warehouse.isEmpty() || text.size() > 2 || text == QLatin1String("''"));
                    QVERIFY2(rows(fast) == expected,
                             qPrintable(QStringLiteral("%1: \"%2\" %3 %4: %5 / %6")
                                            .arg(when, text, warehouse)
                                            .arg(bySales)
                                            .arg(rows(fast).join(QLatin1Char(',')), expected.join(QLatin1Char(',')))));
                }
            }
    }

private slots:
    void init()
    {
        f = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(f->ok(), qPrintable(f->error()));
        QVERIFY(f->openShared());
        Upgrade_Schema(Db());
        QVERIFY(Item_Fragments_Ready(Db()));
    }
    void cleanup()
    {
        Shared_Connection().close();
        f.reset();
    }

    void sameRowsAndOrderAsThePlainStatement()
    {
        addItem(101, "6901234242001", "红茶4242号", "500ml装", "饮料类", "12.5", "12.5", "14242", "3");
        addItem(102, "6901230000002", "绿茶王", "500ML", "饮料", "42.42", QVariant(), "-3.5", "9", QStringLiteral("二号仓"));
        addItem(103, "TEA-9", "Tea 红茶", "盒", "茶", "4242", "0.4242", "0", "9");
        addItem(104, "ab", "号", QVariant(), "a_b", "0.4242", "2.5", "242.5", "1");
        addItem(105, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        addItem(106, "100%纯", "O'Reilly 50% _b_ \"x\"", "a\\b", "CAFÉ", "999", "5000", "-42", "4242",
                QStringLiteral("二号仓"));
        addItem(107, "café-1", "Straße 号 ", "%%%", "tEA 红茶", "0.0001", "12.5", "0.5", "14242.4242");
        addItem(108, "424", "4242", "42", "4", "4242.4242", "-4242", "99999", "4242");
        compareAll(QStringLiteral("made"));

        // Kept by the triggers: renamed, repriced, sold from, re-keyed,
        // deleted, a text emptied.
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '乌龙茶' where ID = 101");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set LING_SHOU_JIA = 4242.42, HUI_YUAN_JIA = null where ID = 102");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG = KU_CUN_SHU_LIANG - 1, "
                       "XIAO_SHOU_SHU_LIANG = XIAO_SHOU_SHU_LIANG + 4238 where ID = 104");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set ID = 109 where ID = 103");
        Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = 105");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set TIAO_MA = null, GUI_GE = '红茶王' where ID = 107");
        compareAll(QStringLiteral("changed"));
        QCOMPARE(Sql_Value(Db(), "select count(*) from SHANG_PIN_PIAN_DUAN_BIAO where ID in (103, 105)").toInt(), 0);
    }

    // The item list's other columns searched as their text (cost, wholesale
    // price, stock floor, commission, points rate, expiry date, creation
    // time): the candidates from the fixed text's fragments, tested on the
    // item's own columns, are exactly the items of the plain statement, in
    // order, also after those columns change, an item is re-keyed or deleted.
    void fixedTextSameRowsAsThePlainStatement()
    {
        auto set = [](int id, const char* assignments) {
            Sql_Exec(Db(), QStringLiteral("update SHANG_PIN_BIAO set %1 where ID = ?").arg(QLatin1String(assignments)), {id});
        };
        for (int id = 301; id <= 306; ++id)
            addItem(id, QStringLiteral("B%1").arg(id), "品名", "盒", "类", "2", "2", "1", "0");
        set(301, "SHI_JIAN = '2023-05-06 12:42:09.4242', JIN_JIA = 1");
        set(302, "SHI_JIAN = '4242-01-01 00:00:00', JIN_JIA = 4242.5, PI_FA_JIA = null");
        set(303, "SHI_JIAN = '2024-12-31 23:59:59', KU_CUN_XIA_XIAN = 12.42, TI_CHENG = -0.5, JI_FEN = 99.99");
        set(304, "SHI_JIAN = null, SHI_XIAO_RI_QI = '2026-04-24', PI_FA_JIA = 424.2");
        set(305, "SHI_JIAN = '2023-05-06 12:00:00', JIN_JIA = null, TI_CHENG = 4242");
        set(306, "SHI_JIAN = '2022-02-22 22:22:22'");
        const QStringList texts = {QStringLiteral("4242"), QStringLiteral("424"), QStringLiteral("12:42"),
                                   QStringLiteral("2023-05"), QStringLiteral(".4242"), QStringLiteral("06 12"),
                                   QStringLiteral("0.0000"), QStringLiteral("000"), QStringLiteral("-0.5"),
                                   QStringLiteral("4-24"), QStringLiteral("99.99"), QStringLiteral("4242.5"),
                                   QStringLiteral("23:59:59.0000"), QStringLiteral("2026"), QStringLiteral("12.42")};
        QStringList clauses;
        for (const QString& column : Lookup_Sql::Item_Fixed_Text_Columns)
            clauses << QStringLiteral("CAST(%1 AS VARCHAR(64)) containing CAST(:S AS VARCHAR(8191))").arg(column);
        const QString where = QStringLiteral(" where (") + clauses.join(QStringLiteral(" or ")) + QStringLiteral(") order by ID");
        auto ids = [](const QString& sql, const QString& text) {
            QSqlQuery q = Sql_Exec(Db(), QString(sql).replace(QStringLiteral(":S"), QStringLiteral("?")),
                                   QVariantList(Lookup_Sql::Item_Fixed_Text_Columns.size(), text));
            QStringList out;
            while (q.next()) out << q.value(0).toString();
            return out;
        };
        auto compare = [&](const QString& when, const QMap<QString, QStringList>& known) {
            for (const QString& text : texts) {
                const QStringList plain = ids(QStringLiteral("select ID from SHANG_PIN_BIAO") + where, text);
                const QStringList fast =
                    ids(QStringLiteral("select T.ID from ") + Lookup_Sql::Items_Containing_Fragments_From(false, true) + where, text);
                QVERIFY2(fast == plain, qPrintable(QStringLiteral("%1 \"%2\": %3 / %4")
                                                       .arg(when, text, fast.join(QLatin1Char(',')), plain.join(QLatin1Char(',')))));
                if (known.contains(text)) QCOMPARE(plain, known.value(text));
            }
        };
        // Some by hand: the time's fraction and year, a cost, a commission,
        // the expiry date, a wholesale price.
        compare(QStringLiteral("made"), {{QStringLiteral("4242"), {"301", "302", "305"}},
                                         {QStringLiteral("12:42"), {"301"}},
                                         {QStringLiteral("06 12"), {"301", "305"}},
                                         {QStringLiteral("4-24"), {"304"}},
                                         {QStringLiteral("-0.5"), {"303"}}});

        set(301, "SHI_JIAN = '2021-02-03 04:05:06'");
        set(302, "JIN_JIA = 7, ID = 309");
        set(304, "SHI_XIAO_RI_QI = null, PI_FA_JIA = 1");
        Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = 303");
        set(306, "SHI_JIAN = '2019-04-24 12:42:00'");
        compare(QStringLiteral("changed"), {{QStringLiteral("4242"), {"305", "309"}},
                                            {QStringLiteral("12:42"), {"306"}},
                                            {QStringLiteral("4-24"), {"306"}},
                                            {QStringLiteral("-0.5"), {}}});
        QCOMPARE(Sql_Value(Db(), "select count(*) from SHANG_PIN_SHU_ZI_PIAN_DUAN_BIAO where ID in (302, 303)").toInt(), 0);
        // The candidates come from the fixed fragments' index, each item by
        // its key.
        const QString plan = Statement_Plan(
            Db(), QStringLiteral("select T.ID from ") + Lookup_Sql::Items_Containing_Fragments_From(false, true) + where);
        QVERIFY2(plan.contains(QStringLiteral("INDEX (SHANG_PIN_SHU_ZI_PIAN_DUAN_PD"))
                     && plan.contains(QStringLiteral("T INDEX (RDB$PRIMARY"))
                     && !plan.contains(QRegularExpression(QStringLiteral("\\b(T|F|G|SHANG_PIN_BIAO) NATURAL"))),
                 qPrintable(plan));
    }

    // A sale changes the stock and the units sold only: the fragments are
    // not touched (no fragment is written or removed).
    void aSaleLeavesTheFragments()
    {
        addItem(201, "6901234242001", "红茶4242号", "500ml装", "饮料类", "12.5", "12.5", "14242", "3");
        const int before = fragmentRows();
        QVERIFY(before > 10);
        const QVariant records = Sql_Value(Db(), "select max(RDB$RECORD_VERSION) from SHANG_PIN_PIAN_DUAN_BIAO");
        Sql_Exec(Db(), "UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG = COALESCE(KU_CUN_SHU_LIANG,0) - ?, "
                       "XIAO_SHOU_SHU_LIANG = COALESCE(XIAO_SHOU_SHU_LIANG,0) + ? WHERE ID = ?",
                 {2, 2, 201});
        QCOMPARE(fragmentRows(), before);
        QCOMPARE(Sql_Value(Db(), "select max(RDB$RECORD_VERSION) from SHANG_PIN_PIAN_DUAN_BIAO"), records);
        // A rename rewrites them.
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '乌龙茶' where ID = 201");
        QVERIFY(fragmentRows() < before);
    }

    // The candidates come from the fragment index (and the number columns'
    // indexes); each item is then read by its key.
    void planReadsTheFragmentIndex()
    {
        for (const QString& text : {QStringLiteral("4242"), QStringLiteral("4242号"), QStringLiteral("红茶王")}) {
            Picker_List_Filter filter;
            filter.mode = Picker_List_Filter::Mode::Search;
            filter.text = text;
            filter.bySales = true;
            filter.searchTable = true;
            filter.fragments = true;
            QVariantMap params;
            const QString plan = Statement_Plan(Db(), Item_List_Statement(filter, 1000, &params));
            QVERIFY2(plan.contains(QStringLiteral("F INDEX (SHANG_PIN_PIAN_DUAN_BIAO_PD"))
                         && plan.contains(QStringLiteral("G INDEX (SHANG_PIN_PIAN_DUAN_BIAO_PD"))
                         && plan.contains(QStringLiteral("T INDEX (RDB$PRIMARY"))
                         && !plan.contains(QRegularExpression(QStringLiteral("\\b(T|F|G|SHANG_PIN_BIAO) NATURAL"))),
                     qPrintable(plan));
        }
        // The number procedure's steps: the next value and its items, each
        // on the column's index.
        for (const QString& column : Lookup_Sql::Item_Number_Match_Columns) {
            const bool sold = column == QLatin1String("XIAO_SHOU_SHU_LIANG");
            for (const QString& sql :
                 {QStringLiteral("select %1(%2) from SHANG_PIN_BIAO where %2 %3 ?")
                      .arg(sold ? QStringLiteral("max") : QStringLiteral("min"), column,
                           sold ? QStringLiteral("<=") : QStringLiteral(">=")),
                  QStringLiteral("select ID from SHANG_PIN_BIAO where %1 = ?").arg(column)}) {
                const QString plan = Statement_Plan(Db(), sql);
                QVERIFY2((plan.contains(QStringLiteral("INDEX (SHANG_PIN_BIAO_")) || plan.contains(QStringLiteral("ORDER SHANG_PIN_BIAO_")))
                             && !plan.contains(QStringLiteral("NATURAL")),
                         qPrintable(plan));
            }
        }
    }
};

QTEST_MAIN(TestItemFragments)
#include "test_item_fragments.moc"
