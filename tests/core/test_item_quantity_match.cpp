// The quantity procedure of the item search (core/item_quantity_match.h):
// for a table of typed texts (digits anywhere, leading zeros, zeros only, a
// point with and without decimals, a sign, the greatest and least figures,
// texts no figure can hold), the items it gives are exactly those whose
// stock's or units sold's text holds the text, the reference worked out
// here from each item's figure (its sign, whole part, point and four
// decimals), on a shop where every item has a units-sold figure of its
// own. It reads a few rows for each row it finds, however many distinct
// figures the shop has. The upgrade replaces an older procedure once.
#include "core/item_fragments.h"
#include "core/item_quantity_match.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "core/sql_watch.h"
#include "support/fixtures.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <optional>

namespace {
Connection& Db() { return Shared_Connection(); }

// A figure as the column holds it: ten-thousandths, or none (NULL).
using Figure = std::optional<qint64>;

// The text the engine gives a NUMERIC(18,4) figure: its sign, its whole
// part, a point and four decimals ("-12.5000", "0.0042").
QString figureText(qint64 raw)
{
    const bool negative = raw < 0;
    const quint64 size = negative ? quint64(0) - quint64(raw) : quint64(raw);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(size / 10000) + QLatin1Char('.')
         + QStringLiteral("%1").arg(size % 10000, 4, 10, QLatin1Char('0'));
}

// The figures of the shop's items, by key: every item of the first 20,000 a
// units-sold figure of its own (its key), its stock a shelf's (10 to 99,
// some with decimals, every seventh below zero); then figures picked for
// their text.
constexpr int Own_Figures = 20000;
qint64 stockOf(int i)
{
    if (i % 7 == 0) return -((i % 500) * 10000 + (i * 37) % 10000);
    return (10 + i % 90) * 10000 + (i % 11 == 0 ? (i * 13) % 10000 : 0);
}

const QStringList Edge_Figures = {
    "0", "0.5", "-0.5", "-3", "-4242.5", "4242", "14242.4242", "0.0042", "-0.0042", "0.0001", "-0.0001", "100000",
    "1000.0001", "42424242", "-14242", "10.1", "12.5", "2.5", "-2.5", "1234567.8912", "99999.9999", "5000", "500",
    "50.05", "0.05", "-50.05", "100.0042", "4200042", "-4240.0042", "70000000000000", "123456789012345.6789",
    "-123456789012345.6789", "922337203685477.5807", "-922337203685477.5808", "-922337203685477",
    "922337203685476.9999", "-922337203685476.0001", "900000000000000", "4242000000000"};

// A figure's text ("-4242.5") in ten-thousandths.
qint64 rawOf(const QString& text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = negative ? text.mid(1) : text;
    const QString whole = digits.section(QLatin1Char('.'), 0, 0);
    const QString decimals = (digits.section(QLatin1Char('.'), 1, 1) + QStringLiteral("0000")).left(4);
    // The least figure's size is beyond qint64's positive side: summed in
    // the negative.
    const qint64 magnitude = -(whole.toLongLong() * 10000 + decimals.toLongLong());
    return negative ? magnitude : -magnitude;
}

struct Item {
    int id;
    Figure stock, sold;
};

QList<Item> shopItems()
{
    QList<Item> items;
    for (int i = 1; i <= Own_Figures; ++i) items << Item{i, stockOf(i), qint64(i) * 10000};
    // Each edge figure once as a stock and once as units sold (beside
    // another), and one item of neither.
    const int n = int(Edge_Figures.size());
    for (int j = 0; j < n; ++j)
        items << Item{100001 + j, rawOf(Edge_Figures[j]), rawOf(Edge_Figures[(j * 7 + 3) % n])};
    items << Item{100001 + n, Figure(), Figure()};
    return items;
}

// SQL for a figure (a constant of this test, never typed by a user).
QString literal(const Figure& f)
{
    return f ? QStringLiteral("CAST('%1' AS NUMERIC(18,4))").arg(figureText(*f)) : QStringLiteral("NULL");
}

// The keys the procedure gives for the text, each once, in order.
QList<int> found(const QString& text)
{
    QSqlQuery q = Sql_Exec(Db(), QStringLiteral("select distinct ID from %1(CAST(? AS VARCHAR(8191))) order by 1")
                                     .arg(Lookup_Sql::Item_Quantity_Match_Procedure),
                           {text});
    QList<int> keys;
    while (q.next()) keys << q.value(0).toInt();
    if (q.lastError().isValid()) qFatal("%s", qPrintable(q.lastError().text()));
    return keys;
}

// The keys of the items whose stock's or units sold's text holds the text.
QList<int> expected(const QList<Item>& items, const QString& text)
{
    QList<int> keys;
    for (const Item& item : items)
        if ((item.stock && figureText(*item.stock).contains(text)) || (item.sold && figureText(*item.sold).contains(text)))
            keys << item.id;
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The item table's rows this attachment has read, by index and in table
// order.
qint64 itemRowsRead()
{
    return Sql_Value(Db(), QStringLiteral("select r.MON$RECORD_IDX_READS + r.MON$RECORD_SEQ_READS from MON$ATTACHMENTS a "
                                          "join MON$TABLE_STATS t on t.MON$STAT_ID = a.MON$STAT_ID "
                                          "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                          "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                          "and t.MON$TABLE_NAME = 'SHANG_PIN_BIAO'"))
        .toLongLong();
}

} // namespace

class TestItemQuantityMatch : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFolderFixture> f;
    QList<Item> m_items;

private slots:
    void initTestCase()
    {
        f = std::make_unique<ProgramFolderFixture>(ProgramFolderFixture::Upgraded);
        QVERIFY2(f->ok(), qPrintable(f->error()));
        QVERIFY(f->openShared());
        m_items = shopItems();
        // The first items by the engine's own arithmetic (the same as
        // stockOf), the edge figures as literals.
        Sql_Exec(Db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE s BIGINT; BEGIN "
            "WHILE (i <= %1) DO BEGIN "
            "s = IIF(MOD(i, 7) = 0, -(MOD(i, 500) * 10000 + MOD(i * 37, 10000)), "
            "(10 + MOD(i, 90)) * 10000 + IIF(MOD(i, 11) = 0, MOD(i * 13, 10000), 0)); "
            "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, ZHUANG_TAI) "
            "VALUES (:i, 'B' || :i, '品' || :i, CAST(:s AS NUMERIC(18,4)) / 10000, :i, 1); "
            "i = i + 1; END END")
                             .arg(Own_Figures));
        QStringList inserts;
        for (const Item& item : m_items)
            if (item.id > Own_Figures)
                inserts << QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, ZHUANG_TAI) "
                                          "VALUES (%1, 'E%1', %2, %3, 1);")
                               .arg(item.id)
                               .arg(literal(item.stock), literal(item.sold));
        Sql_Exec(Db(), QStringLiteral("EXECUTE BLOCK AS BEGIN ") + inserts.join(QLatin1Char(' ')) + QStringLiteral(" END"));
        // The figures as the engine holds them are the ones worked out here.
        QSqlQuery q = Sql_Exec(Db(), QStringLiteral("select ID, CAST(KU_CUN_SHU_LIANG AS VARCHAR(64)), "
                                                    "CAST(XIAO_SHOU_SHU_LIANG AS VARCHAR(64)) from SHANG_PIN_BIAO order by ID"));
        int rows = 0;
        for (const Item& item : m_items) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), item.id);
            QCOMPARE(q.value(1).toString(), item.stock ? figureText(*item.stock) : QString());
            QCOMPARE(q.value(2).toString(), item.sold ? figureText(*item.sold) : QString());
            ++rows;
        }
        QVERIFY(!q.next());
        QCOMPARE(rows, int(m_items.size()));
    }
    void cleanupTestCase()
    {
        Shared_Connection().close();
        f.reset();
    }

    void sameItemsAsTheFiguresTexts_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList texts = {
            // digits anywhere in the whole part or the decimals
            "4242", "424", "242", "14242", "42424242", "4200042", "1234567", "20000", "19999", "9999", "99999", "5807",
            "123456789012345", "922337203685477", "922337203685476", "7000000000000", "9", "1",
            // leading zeros, zeros only
            "0042", "042", "001", "0001", "1000", "0", "00", "000", "0000", "00000", "00042", "000000000000",
            // a point: the whole part's end, the decimals' start
            ".", ".5", ".42", ".00", ".0001", ".0042", ".00001", "42.", "0.", "2.0", "2.00", "2.5", "12.5", "10.1",
            "4242.5", "4242.4242", "0.0042", "0.05", "50.05", "99999.9999", "922337203685477.5807", "76.9999",
            "1000.0001", "00.5", "05.", "100.00",
            // a sign: the text's start
            "-", "-0", "-0.", "-0.5", "-0.0001", "-.5", "-.", "-42", "-4242.5", "-2.50", "-14242", "-4240",
            "-922337203685477.5808", "-922337203685477", "-1234567", "-00", "-05", "-3.0000", "-50.0500",
            // texts no figure's text holds
            "1.2.3", "--1", "4-2", "4242-", "0.00001", "1234567890123456", "12345.67891", "4242号", " 4242", "+42",
            "-0.00000"};
        for (const QString& text : texts) QTest::newRow(qPrintable(QLatin1Char('"') + text + QLatin1Char('"'))) << text;
    }
    void sameItemsAsTheFiguresTexts()
    {
        QFETCH(QString, text);
        const QList<int> want = expected(m_items, text);
        const QList<int> got = found(text);
        if (got != want) {
            QSet<int> missing(want.begin(), want.end()), extra(got.begin(), got.end());
            missing.subtract(QSet<int>(got.begin(), got.end()));
            extra.subtract(QSet<int>(want.begin(), want.end()));
            QFAIL(qPrintable(QStringLiteral("\"%1\": %2 found, %3 expected; missing %4; extra %5")
                                 .arg(text)
                                 .arg(got.size())
                                 .arg(want.size())
                                 .arg(QList<int>(missing.begin(), missing.end()).mid(0, 10).size())
                                 .arg(QList<int>(extra.begin(), extra.end()).mid(0, 10).size())));
        }
    }

    // The rows the procedure reads follow the rows it finds: a few seeks for
    // each run of figures that can hold the text, each finding a row of the
    // result or skipping a run. Its first form sought every distinct units
    // sold of four digits or more (19,000 here) one by one. A point followed
    // by decimals other than zeros reads the items of those decimals (a
    // whole figure has none) and keeps those whose whole part ends right.
    void readsFollowTheRowsFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimals");
        for (const char* text : {"4242", "14242", "42.", "-42", "00000", "0042", "19999", "2.0", "-4242.5"})
            QTest::newRow(text) << QString::fromLatin1(text) << QString();
        QTest::newRow("2.5") << QStringLiteral("2.5") << QStringLiteral("5");
        QTest::newRow(".42") << QStringLiteral(".42") << QStringLiteral("42");
    }
    void readsFollowTheRowsFound()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimals);
        qsizetype following = 0;
        for (const Item& item : m_items)
            for (const Figure& figure : {item.stock, item.sold})
                if (!decimals.isEmpty() && figure && figureText(*figure).section(QLatin1Char('.'), 1).startsWith(decimals))
                    ++following;
        const qint64 before = itemRowsRead();
        const qsizetype rows = found(text).size();
        const qint64 read = itemRowsRead() - before;
        qInfo("\"%s\": %lld item rows read for %lld found (%lld with the decimals)", qPrintable(text), read, qint64(rows),
              qint64(following));
        QVERIFY2(read <= 4 * (rows + following) + 200,
                 qPrintable(QStringLiteral("%1 rows read for %2 found").arg(read).arg(rows)));
    }

    // A database whose procedure is an older one (without its record) gets
    // this one at the next start, and its record; a start after that finds
    // the record and changes nothing.
    void theUpgradeReplacesAnOlderProcedure()
    {
        QSqlQuery older(Db().database());
        // The stand-in of an older procedure: every item whose stock holds
        // the text, read in table order.
        QVERIFY(older.exec(QStringLiteral("CREATE OR ALTER PROCEDURE %1 (P_S VARCHAR(8191)) RETURNS (ID INTEGER) AS BEGIN "
                                          "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE KU_CUN_SHU_LIANG CONTAINING :P_S "
                                          "INTO :ID DO SUSPEND; END")
                                .arg(Lookup_Sql::Item_Quantity_Match_Procedure)));
        Sql_Exec(Db(), QStringLiteral("delete from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"), {Item_Quantity_Match_Record});
        Sql_Schema_Changed();
        const QString source = QStringLiteral("select RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?");
        QVERIFY(!Sql_Value(Db(), source, {Lookup_Sql::Item_Quantity_Match_Procedure}).toString().contains(QLatin1String("NEXT_AT")));
        QCOMPARE(found(QStringLiteral("19999")), QList<int>());

        Upgrade_Schema(Db());
        QVERIFY(Sql_Value(Db(), source, {Lookup_Sql::Item_Quantity_Match_Procedure}).toString().contains(QLatin1String("NEXT_AT")));
        QCOMPARE(Sql_Value(Db(), QStringLiteral("select count(*) from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"),
                           {Item_Quantity_Match_Record})
                     .toInt(),
                 1);
        QCOMPARE(found(QStringLiteral("19999")), expected(m_items, QStringLiteral("19999")));
        QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);

        // The next start sends no statement that makes the procedure.
        QStringList made;
        {
            Sql_Statement_Watch watch([&made](const QString& sql, int) {
                if (sql.contains(QLatin1String("PROCEDURE"), Qt::CaseInsensitive)
                    && sql.contains(Lookup_Sql::Item_Quantity_Match_Procedure))
                    made << sql.left(80);
            });
            Upgrade_Schema(Db());
        }
        QCOMPARE(made, QStringList());
    }
};

QTEST_MAIN(TestItemQuantityMatch)
#include "test_item_quantity_match.moc"
