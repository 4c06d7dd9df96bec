// The containing search through the item search index: for hostile texts
// (one and two characters, digits, partial barcodes, Chinese, mixed case,
// LIKE wildcards and quotes as typed, number text, decimals and signs,
// characters beyond the basic plane, combining marks, folded cases), the
// picker's statement lists the same items in the same order, with the same
// count and stock total, as the plain statement over the item table, also
// after items are renamed, repriced, sold from, re-keyed and deleted; the
// index holds exactly each item's fragments after every change; a sale's
// stock update leaves the fragments alone; the statement reads the index.
#include "picker/item_list_sql.h"

#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/item_fragments_batch.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "support/fixtures.h"
#include "support/index_bits.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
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
    // The columns' places asked once (each ask reads the catalogue).
    const QSqlRecord r = q.record();
    const int id = r.indexOf(QStringLiteral("ID")), count = r.indexOf(QStringLiteral("LIST_ROWS")),
              stock = r.indexOf(QStringLiteral("LIST_STOCK"));
    QStringList out;
    while (q.next()) out << QStringLiteral("%1 %2 %3").arg(q.value(id).toString(), q.value(count).toString(), q.value(stock).toString());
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

// The rows of a fragment table in which the item's bit is set.
int itemBits(int id, const QString& table = Lookup_Sql::Item_Fragment_Table)
{
    return Sql_Value(Db(), QStringLiteral("select count(*) from %1 where KUAI = CAST(? AS INTEGER) and BIN_AND(WEI, CAST(? AS BIGINT)) <> 0").arg(table),
                     {Lookup_Sql::Item_Block_Of(id), qint64(1) << Lookup_Sql::Item_Bit_Of(id)})
        .toInt();
}

// The highest row version of the two fragment tables: moved by any write.
QString fragmentVersions()
{
    return Sql_Value(Db(), QStringLiteral("select (select max(RDB$RECORD_VERSION) from %1) || '/' || "
                                          "(select max(RDB$RECORD_VERSION) from %2) from RDB$DATABASE")
                               .arg(Lookup_Sql::Item_Fragment_Table, Lookup_Sql::Item_Number_Fragment_Table))
        .toString();
}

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
        // decimals and signs of the quantities
        QStringLiteral("-0.5"), QStringLiteral(".42"), QStringLiteral("42."), QStringLiteral("0.0042"),
        QStringLiteral("1234567"), QStringLiteral("-14242"), QStringLiteral("8912"), QStringLiteral("10.1"),
        QStringLiteral("--1"), QStringLiteral("1.2.3"), QStringLiteral("12345.67891"), QStringLiteral(".00"),
        QStringLiteral("0.0"), QStringLiteral("-0."), QStringLiteral("-.5"), QStringLiteral("0042"),
        QStringLiteral("42.0000"), QStringLiteral("-0.0001"), QStringLiteral("001"), QStringLiteral("4-2"),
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
        // characters beyond the basic plane (two UTF-16 units each, one
        // character to the engine), combining marks, letters whose case the
        // engine folds, a lone half of a pair
        QString::fromUcs4(U"\U00020000\U00020001"), QString::fromUcs4(U"a\U00020000"),
        QString::fromUcs4(U"\U00020000\U00020001\U00020002"), QString::fromUcs4(U"\U00020000B"),
        QString::fromUcs4(U"\U00020002\U00020001\U00020000"), QString::fromUcs4(U"\U0001F600"),
        QString::fromUcs4(U"茶\U0001F600王"), QString::fromUcs4(U"\U0001F600王"), QString::fromUcs4(U"e\u0301"),
        QString::fromUcs4(U"CAFE\u0301"), QString::fromUcs4(U"\u0301 \u01C6"), QString::fromUcs4(U"\u03C3\u03B1\u03C2"),
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
    };
    // The characters of a text as the engine counts them.
    static qsizetype characters(const QString& text) { return text.toUcs4().size(); }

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
                    QCOMPARE(fragments, characters(text) >= 3);
                    const QStringList expected = rows(plain);
                    QVERIFY(!expected.isEmpty() || !warehouse.isEmpty() || characters(text) > 2 || text == QLatin1String("''"));
                    const QStringList found = rows(fast);
                    QVERIFY2(found == expected,
                             qPrintable(QStringLiteral("%1: \"%2\" %3 %4: %5 / %6")
                                            .arg(when, text, warehouse)
                                            .arg(bySales)
                                            .arg(found.join(QLatin1Char(',')), expected.join(QLatin1Char(',')))));
                }
            }
    }

    // The delivered database brought up to date once; each case starts from
    // a copy of it.
    QTemporaryDir m_templateDir;
    QString m_template;

private slots:
    void initTestCase()
    {
        ProgramFolderFixture upgraded;
        QVERIFY2(upgraded.ok(), qPrintable(upgraded.error()));
        QVERIFY(upgraded.openShared());
        Upgrade_Schema(Db());
        Shared_Connection().close();
        m_template = m_templateDir.filePath(QStringLiteral("upgraded.fdb"));
        QVERIFY(QFile::copy(upgraded.databasePath(), m_template));
    }
    void init()
    {
        f = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(f->ok(), qPrintable(f->error()));
        QVERIFY(QFile::remove(f->databasePath()) && QFile::copy(m_template, f->databasePath()));
        QFile(f->databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(f->openShared());
        QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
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
        // Quantities with decimals, signs and many digits.
        addItem(110, "B110", "称重", "kg", "散装", "8", "8", "-0.5", "0.0042");
        addItem(111, "B111", "称重", "kg", "散装", "8", "8", "1234567.8912", "42");
        addItem(112, "B112", "称重", "kg", "散装", "8", "8", "-14242", "10.1");
        addItem(113, "B113", "称重", "kg", "散装", "8", "8", "0.42", "-0.0001");
        // Characters beyond the basic plane, combining marks, folded cases.
        addItem(120, "U120", QString::fromUcs4(U"\U00020000\U00020001\U00020002茶"), QString::fromUcs4(U"e\u0301"),
                QString::fromUcs4(U"\U0001F600类"), "1", "1", "1", "1");
        addItem(121, "U121", QString::fromUcs4(U"Cafe\u0301 \u01C5"), QString::fromUcs4(U"\u03A3\u0391\u03A3"), "x", "1", "1",
                "1", "1");
        addItem(122, "U122", QString::fromUcs4(U"a\U00020000b"), QString::fromUcs4(U"茶\U0001F600王"), "x", "1", "1", "1", "1");
        addItem(123, "U123", QString::fromUcs4(U"\U00020001\U00020000"), "x", "x", "1", "1", "1", "1");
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
        QCOMPARE(itemBits(103) + itemBits(105), 0);
        QCOMPARE(itemBits(103, Lookup_Sql::Item_Number_Fragment_Table) + itemBits(105, Lookup_Sql::Item_Number_Fragment_Table), 0);
        QVERIFY(itemBits(109) > 0);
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
            // Every place holds the searched text.
            const QString statement = QString(sql).replace(QStringLiteral(":S"), QStringLiteral("?"));
            QSqlQuery q = Sql_Exec(Db(), statement, QVariantList(Sql_Placeholder_Count(statement), text));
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
        QCOMPARE(itemBits(302, Lookup_Sql::Item_Number_Fragment_Table) + itemBits(303, Lookup_Sql::Item_Number_Fragment_Table), 0);
        // The candidates come from the number fragments' index, each item by
        // its key.
        const QString plan = Statement_Plan(
            Db(), QStringLiteral("select T.ID from ") + Lookup_Sql::Items_Containing_Fragments_From(false, true) + where);
        QVERIFY2(plan.contains(QStringLiteral("INDEX (SHU_ZI_PIAN_DUAN_WEI_BIAO_PD"))
                     && plan.contains(QStringLiteral("T INDEX (RDB$PRIMARY"))
                     && !plan.contains(QRegularExpression(QStringLiteral("\\b(T|F|G|SHANG_PIN_BIAO) NATURAL"))),
                 qPrintable(plan));
    }

    // A sale changes the stock and the units sold only: the fragments are
    // not touched (no row of either table is written).
    void aSaleLeavesTheFragments()
    {
        addItem(201, "6901234242001", "红茶4242号", "500ml装", "饮料类", "12.5", "12.5", "14242", "3");
        QVERIFY(itemBits(201) > 10 && itemBits(201, Lookup_Sql::Item_Number_Fragment_Table) >= 5);
        const QString before = fragmentVersions();
        Sql_Exec(Db(), "UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG = COALESCE(KU_CUN_SHU_LIANG,0) - ?, "
                       "XIAO_SHOU_SHU_LIANG = COALESCE(XIAO_SHOU_SHU_LIANG,0) + ? WHERE ID = ?",
                 {2, 2, 201});
        QCOMPARE(fragmentVersions(), before);
        // A rename rewrites them.
        const int bits = itemBits(201);
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '乌龙茶' where ID = 201");
        QVERIFY(itemBits(201) < bits);
        QVERIFY(fragmentVersions() != before);
    }

    // After inserts (in one block and in others far apart, negative keys
    // among them), renames, a case change, texts that repeat a fragment,
    // repricing, re-keying into another block and deletes, each table's
    // bits are exactly the fragments of each item's text: none missing,
    // none left over.
    void indexHoldsExactlyEachItemsFragments()
    {
        addItem(1, "000000000", "茶茶茶茶", "500ml", "饮料", "12.5", "1", "3", "0");
        addItem(2, "6900000002", "Tea 红茶", "盒", "饮料", "0.5", "0.5", "1", "2");
        addItem(62, "69062", "aaaa", "x", "y", "4242", "4242", "0", "0");
        addItem(63, "69063", "AAAA", "x", "y", "-3.5", "3", "0", "0");
        addItem(-7, "neg", "负数号", "x", "y", "1", "1", "0", "0");
        addItem(2000000000, "far", "很远的号", "x", "y", "99999.9999", "0", "0", "0");
        // A fragment beyond the basic plane met twice, an emoji, a combining mark.
        addItem(4, QString::fromUcs4(U"\U00020000\U00020001\U00020002\U00020000\U00020001"),
                QString::fromUcs4(U"茶\U0001F600王e\u0301"), "x", "y", "1", "1", "0", "0");
        auto compare = [](const QString& when) {
            QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Fragment_Table),
                     Index_Bits_Expected(Db(), Lookup_Sql::Item_Fragment_Table));
            QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Number_Fragment_Table),
                     Index_Bits_Expected(Db(), Lookup_Sql::Item_Number_Fragment_Table));
            qInfo("%s: %lld text rows, %lld number rows", qPrintable(when),
                  qint64(Index_Bits_Held(Db(), Lookup_Sql::Item_Fragment_Table).size()),
                  qint64(Index_Bits_Held(Db(), Lookup_Sql::Item_Number_Fragment_Table).size()));
        };
        compare(QStringLiteral("made"));
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '茶茶茶' where ID = 1");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = 'AAAA' where ID = 62");   // the same upper case
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = 'tea 绿茶', LING_SHOU_JIA = 4243, JIN_JIA = 7 where ID = 2");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set ID = 64 where ID = 63");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set ID = 3 where ID = -7");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set TIAO_MA = null, GUI_GE = null, SHI_JIAN = '2021-02-03 04:05:06' where ID = 2000000000");
        Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = 62");
        Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = ? where ID = 4", {QString::fromUcs4(U"\U00020001\U00020002\U0001F600")});
        compare(QStringLiteral("changed"));
        Sql_Exec(Db(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (62, '69062', '又是它')");
        Sql_Exec(Db(), "delete from SHANG_PIN_BIAO");
        compare(QStringLiteral("emptied"));
    }

    // Items inserted under a batch with the keys it draws get no fragments
    // from the triggers; the batch writes them every so many keys and at its
    // end, as the items then are: an item changed, re-keyed or deleted after
    // its insert, before or after the batch wrote it, or deleted and
    // inserted again under its key, ends with exactly its own fragments; an
    // item of the same block made before the batch keeps its own; an insert
    // of another key, or after the batch's end, is the triggers' again.
    void aBatchWritesItsItemsAsTheyAreAtItsEnd()
    {
        addItem(5, "690005", "早已有的", "x", "y", "1", "1", "0", "0");
        Sql_Exec(Db(), "SET GENERATOR S_SHANG_PIN_BIAO_ID TO 9");
        const int count = Item_Fragments_Batch::Flush_Items + 40;
        QList<int> keys;
        {
            Transaction t(Db());
            Item_Fragments_Batch batch(Db());
            Sql_Prepared insert(Db(), QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, CANG_KU) "
                                                     "values (?, ?, ?, ?, '一号仓')"));
            for (int n = 0; n < count; ++n) {
                const int id = int(batch.Next_Key());
                keys << id;
                insert.run({id, QStringLiteral("77%1").arg(id, 8, 10, QLatin1Char('0')), QStringLiteral("批量品%1").arg(id),
                            QString::number(id % 97) + QStringLiteral(".5")});
                // Left to the batch: nothing until it writes.
                if (n == count - 1) {
                    QCOMPARE(itemBits(id), 0);
                    QCOMPARE(itemBits(id, Lookup_Sql::Item_Number_Fragment_Table), 0);
                }
            }
            QCOMPARE(keys.first(), 10);
            const int flushed = keys[3], pending = keys[count - 4];   // before and after the batch's first write
            QVERIFY(itemBits(flushed) > 0);
            QCOMPARE(itemBits(pending), 0);
            for (const int id : {flushed, pending}) {
                Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '改了名' || ID, LING_SHOU_JIA = 4242 where ID = ?", {id});
                Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = ?", {id + 1});
                Sql_Exec(Db(), "update SHANG_PIN_BIAO set ID = ? where ID = ?", {-id, id + 2});
            }
            // The last key, the batch's mark: deleted and inserted again.
            Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = ?", {keys.last()});
            addItem(keys.last(), "77again", "又插入的", "x", "y", "3", "3", "0", "0");
            addItem(1000000, "77other", "别的键", "x", "y", "4", "4", "0", "0");
            QVERIFY(itemBits(1000000) > 0);
            batch.Finish();
            addItem(keys.last() + 1, "77after", "批后的", "x", "y", "2", "2", "0", "0");
            QVERIFY(itemBits(keys.last() + 1) > 0);
            t.commit();
        }
        QCOMPARE(Sql_Value(Db(), "select count(*) from SHANG_PIN_BIAO").toInt(), 1 + count - 2 + 2);
        QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Fragment_Table), Index_Bits_Expected(Db(), Lookup_Sql::Item_Fragment_Table));
        QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Number_Fragment_Table),
                 Index_Bits_Expected(Db(), Lookup_Sql::Item_Number_Fragment_Table));
    }

    // Right after the update that makes the index, with the database still
    // open in the engine (the rest of the day on a till, days on a server),
    // a search by digits finds the stock and units sold on their indexes:
    // the item table is read by key for the items found, never in table
    // order. The engine keeps a procedure as it was compiled when made; one
    // made before the indexes it walks read the whole table at every step.
    void digitSearchRightAfterTheUpdateReadsNoWholeItemTable()
    {
        // Stock 10 to 99, units sold below 1,000, but one item's stock and
        // another's units sold that hold the digits.
        for (int id = 1001; id <= 1300; ++id)
            addItem(id, QStringLiteral("69%1").arg(id, 11, 10, QLatin1Char('0')), QStringLiteral("茶%1").arg(id), QString(),
                    QStringLiteral("饮料类"), 8 + id % 80, 7 + id % 80, id == 1017 ? QStringLiteral("14242") : QString::number(10 + id % 90),
                    id == 1029 ? QStringLiteral("4242.5") : QString::number((id * 7) % 1000));
        // As the version before the index left the shop, then the update,
        // on the same connection: the database never closes between them.
        Drop_Item_Search_Index(Db());
        Upgrade_Schema(Db());
        QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
        // The item table's rows read in table order by this attachment.
        auto readInTableOrder = [] {
            return Sql_Value(Db(), QStringLiteral("select r.MON$RECORD_SEQ_READS from MON$ATTACHMENTS a "
                                                  "join MON$TABLE_STATS t on t.MON$STAT_ID = a.MON$STAT_ID "
                                                  "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                                  "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                                  "and t.MON$TABLE_NAME = 'SHANG_PIN_BIAO'"))
                .toLongLong();
        };
        Picker_List_Filter fast;
        fast.mode = Picker_List_Filter::Mode::Search;
        fast.text = QStringLiteral("4242");
        fast.bySales = true;
        fast.searchTable = true;
        fast.fragments = true;
        const qint64 before = readInTableOrder();
        const QStringList found = rows(fast);
        QCOMPARE(readInTableOrder() - before, 0);
        // The two items whose quantities hold the digits, by units sold, as
        // the plain statement over the item table lists them.
        QCOMPARE(found.size(), 2);
        QVERIFY(found[0].startsWith(QLatin1String("1029 2 ")) && found[1].startsWith(QLatin1String("1017 2 ")));
        Picker_List_Filter plain = fast;
        plain.searchTable = plain.fragments = false;
        QCOMPARE(found, rows(plain));
    }

    // The candidates come from the fragment index (and the quantity
    // columns' indexes); each item is then read by its key.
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
            QVERIFY2(plan.contains(QStringLiteral("F INDEX (PIAN_DUAN_WEI_BIAO_PD"))
                         && plan.contains(QStringLiteral("G INDEX (PIAN_DUAN_WEI_BIAO_PD"))
                         && plan.contains(QStringLiteral("T INDEX (RDB$PRIMARY"))
                         && !plan.contains(QRegularExpression(QStringLiteral("\\b(T|F|G|SHANG_PIN_BIAO) NATURAL"))),
                     qPrintable(plan));
        }
        // The quantity procedure's steps: the next value and its items, each
        // on the column's index or its decimal part's.
        for (const QString& column : Lookup_Sql::Item_Quantity_Columns) {
            const bool sold = column == QLatin1String("XIAO_SHOU_SHU_LIANG");
            const QString part = QStringLiteral("%1 - TRUNC(%1)").arg(column);
            for (const QString& sql :
                 {QStringLiteral("select %1(%2) from SHANG_PIN_BIAO where %2 %3 ?")
                      .arg(sold ? QStringLiteral("max") : QStringLiteral("min"), column,
                           sold ? QStringLiteral("<=") : QStringLiteral(">=")),
                  QStringLiteral("select ID from SHANG_PIN_BIAO where %1 = ?").arg(column),
                  QStringLiteral("select min(%1) from SHANG_PIN_BIAO where %1 >= ?").arg(part),
                  QStringLiteral("select ID from SHANG_PIN_BIAO where %1 = ?").arg(part)}) {
                const QString plan = Statement_Plan(Db(), sql);
                QVERIFY2((plan.contains(QStringLiteral("INDEX (SHANG_PIN_")) || plan.contains(QStringLiteral("ORDER SHANG_PIN_")))
                             && !plan.contains(QStringLiteral("NATURAL")),
                         qPrintable(sql + QStringLiteral(": ") + plan));
            }
        }
    }
};

QTEST_MAIN(TestItemFragments)
#include "test_item_fragments.moc"
