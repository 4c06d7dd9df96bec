// ctest: processors 2
// ctest: one program per case
// The item search index survives a kill as the documents do. A process of
// its own saves purchase orders (prices changed, new items made), count
// sheets, items (renamed, repriced, new variants) or item imports (items
// renamed and repriced, new items by the hundred) on the embedded engine
// in a loop and is killed (SIGKILL) at a random moment, again and again
// (the moments drawn from the test's seed: CORVANE_TEST_SEED replays a
// run). Each kill lands inside a write: the saver counts the statements it
// sends inside a transaction, stops just before the one drawn and is
// killed there. Afterwards Firebird's own validator (gfix -v -full, on a copy of the
// database) finds no error (its warnings are logged), the index holds
// exactly the fragments of each item's text, every item is found by a
// search of its barcode and of its name, and no saved document lost an item
// it made.
#include "catalogue/item_import.h"
#include "catalogue/item_save.h"
#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/item_fragments_fill.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "inventory/stock_store.h"
#include "picker/item_list_sql.h"
#include "purchasing/order_store.h"
#include "support/fixtures.h"
#include "support/index_bits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>

namespace {

// The items the database starts with: K000001..., "货品1号"..., in blocks
// of the index filled by the program's own fill.
constexpr int Base_Items = 400;

QString baseBarcode(int id) { return QStringLiteral("K%1").arg(id, 6, 10, QLatin1Char('0')); }
QString baseName(int id) { return QStringLiteral("货品%1号").arg(id); }

Connection& Db() { return Shared_Connection(); }

// --- the saving process -----------------------------------------------------------

// One purchase order: twelve known items repriced (cost, retail and member
// price: their number fragments move) and four new ones (their text
// fragments are made).
void saveOrder(Connection& c, QRandomGenerator& r, int seed, int n)
{
    Order_Header h;
    h.supplier = QStringLiteral("供应商甲");
    h.date = QDate::currentDate();
    h.person = QStringLiteral("admin");
    h.updateCost = h.updateRetail = h.updateMember = true;
    QList<Order_Line> lines;
    for (int k = 0; k < 16; ++k) {
        Order_Line l;
        if (k < 12) {
            const int id = 1 + int(r.bounded(Base_Items));
            l.tiaoMa = baseBarcode(id);
            l.pinMing = baseName(id);
            l.danWei = QStringLiteral("个");
            l.guiGe = QString();
        } else {
            l.tiaoMa = QStringLiteral("P%1-%2-%3").arg(seed).arg(n).arg(k);
            l.pinMing = QStringLiteral("进货新品%1号%2").arg(n).arg(k);
            l.danWei = QStringLiteral("箱");
            l.leiBie = QStringLiteral("新到");
            l.cangKu = QStringLiteral("一号仓");
        }
        l.jinJia = Currency::fromRaw(2500 * (1 + int(r.bounded(500))));
        l.lingShouJia = Currency::fromRaw(2500 * (2 + int(r.bounded(900))));
        l.huiYuanJia = l.lingShouJia;
        l.shuLiang = Currency::fromInt(1 + int(r.bounded(20)));
        lines << l;
    }
    Save_Purchase_Order(c, h, lines);
}

// One count sheet of thirty known items, their stock written.
void saveCount(Connection& c, QRandomGenerator& r)
{
    Count_Header h;
    h.date = QDate::currentDate();
    h.person = QStringLiteral("admin");
    QList<Count_Line> lines;
    for (int k = 0; k < 30; ++k) {
        const int id = 1 + int(r.bounded(Base_Items));
        Count_Line l;
        l.id1 = id;
        l.tiaoMa = baseBarcode(id);
        l.pinMing = baseName(id);
        l.danWei = QStringLiteral("个");
        l.counted = Currency::fromInt(int(r.bounded(300)));
        l.shiJian = QDateTime::currentDateTime();
        lines << l;
    }
    Save_Count_Sheet(c, h, lines);
}

// One item edited (name, barcode and prices: both kinds of fragments move)
// and one item saved with five variants.
void saveItems(Connection& c, QRandomGenerator& r, int seed, int n)
{
    Item_Save_Request edit;
    edit.adding = false;
    edit.editId = 1 + int(r.bounded(Base_Items));
    Item_Record e;
    e.Set(QStringLiteral("PIN_MING"), QStringLiteral("改名%1-%2号").arg(seed).arg(n));
    e.Set(QStringLiteral("TIAO_MA"), QStringLiteral("E%1-%2").arg(seed).arg(n));
    e.Set(QStringLiteral("LING_SHOU_JIA"), QVariant::fromValue(Currency::fromRaw(1250 * int(r.bounded(1000)))));
    e.Set(QStringLiteral("JIN_JIA"), QVariant::fromValue(Currency::fromRaw(1250 * int(r.bounded(1000)))));
    edit.rows << e;
    Write_Items(c, edit);

    Item_Save_Request add;
    for (int k = 0; k < 5; ++k) {
        Item_Record row;
        row.Set(QStringLiteral("TIAO_MA"), QStringLiteral("V%1-%2-%3").arg(seed).arg(n).arg(k));
        row.Set(QStringLiteral("PIN_MING"), QStringLiteral("新款%1号").arg(n));
        row.Set(QStringLiteral("DAN_WEI"), QStringLiteral("件"));
        row.Set(QStringLiteral("GUI_GE"), QStringLiteral("尺码%1").arg(36 + k));
        row.Set(QStringLiteral("LEI_BIE"), QStringLiteral("服装"));
        row.Set(QStringLiteral("CANG_KU"), QStringLiteral("一号仓"));
        row.Set(QStringLiteral("LING_SHOU_JIA"), QVariant::fromValue(Currency::fromInt(99)));
        row.Set(QStringLiteral("JIN_JIA"), QVariant::fromValue(Currency::fromInt(40 + k)));
        add.rows << row;
        add.openingQuantities << std::optional<Currency>();
    }
    Write_Items(c, add);
}

// One import: five known items renamed and repriced, and new items (their
// fragments written by blocks at the import's end).
constexpr int Import_New_Items = 20;
void saveImport(Connection& c, QRandomGenerator& r, int seed, int n)
{
    Item_Import_Request request;
    for (int k = 0; k < 5; ++k) {
        const int id = 1 + int(r.bounded(Base_Items));
        request.rows << QVariantMap{{QStringLiteral("TIAO_MA"), baseBarcode(id)},
                                    {QStringLiteral("PIN_MING"), QStringLiteral("导改%1-%2号").arg(n).arg(k)},
                                    {QStringLiteral("LING_SHOU_JIA"), QString::number(1 + r.bounded(900)) + QStringLiteral(".5")}};
    }
    for (int k = 0; k < Import_New_Items; ++k)
        request.rows << QVariantMap{{QStringLiteral("TIAO_MA"), QStringLiteral("M%1-%2-%3").arg(seed).arg(n).arg(k)},
                                    {QStringLiteral("PIN_MING"), QStringLiteral("导入%1号%2").arg(n).arg(k)},
                                    {QStringLiteral("LING_SHOU_JIA"), QString::number(1 + r.bounded(900))}};
    Write_Item_Import(c, request);
}

// --saver <database> <order|count|item|import> <seed> [<stop>]: saves
// documents of the kind until it is killed, telling "READY" once attached
// and "SAVED n WRITES w" after each commit (w: the statements sent inside a
// transaction so far). With <stop>, it says "INSIDE <stop>" just before it
// sends the stop-th statement inside a transaction and waits there to be
// killed.
int Run_Saver(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5) return 2;
    ConnectionParams p;
    p.database = a[2];
    const QString kind = a[3];
    const int seed = a[4].toInt();
    const int stopAt = a.size() > 5 ? a[5].toInt() : 0;
    int writes = 0;
    Connection c(QStringLiteral("saver"));
    QString error;
    if (!c.open(p, &error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 3;
    }
    Set_Sql_Statement_Observer([&](const QString&, int) {
        if (!c.inTransaction()) return;
        const int n = ++writes;
        if (n != stopAt) return;
        std::printf("INSIDE %d\n", n);
        std::fflush(stdout);
        for (;;) QThread::sleep(60);
    });
    std::printf("READY\n");
    std::fflush(stdout);
    QRandomGenerator r{quint32(seed)};
    try {
        for (int n = 0;; ++n) {
            if (kind == QLatin1String("order")) saveOrder(c, r, seed, n);
            else if (kind == QLatin1String("count")) saveCount(c, r);
            else if (kind == QLatin1String("import")) saveImport(c, r, seed, n);
            else saveItems(c, r, seed, n);
            std::printf("SAVED %d WRITES %d\n", n, writes);
            std::fflush(stdout);
        }
    } catch (const DbError& e) {
        Set_Sql_Statement_Observer({});
        std::fprintf(stderr, "save: %s\n", qPrintable(e.detail()));
        return 4;
    }
}

// --- the checks -------------------------------------------------------------------

// Starts the saver (this program again) and reads until it is attached.
bool startSaver(QProcess& saver, const QString& database, const QString& kind, int seed, int stop, QByteArray& out)
{
    saver.setProcessChannelMode(QProcess::SeparateChannels);
    saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--saver"), database, kind,
                                                          QString::number(seed), QString::number(stop)});
    if (!saver.waitForStarted()) return false;
    while (!out.contains("READY") && saver.state() == QProcess::Running) {
        saver.waitForReadyRead(100);
        out += saver.readAllStandardOutput();
    }
    if (!out.contains("READY")) qWarning("saver: %s", saver.readAllStandardError().constData());
    return out.contains("READY");
}

// The errors gfix -v -full finds in a copy of the database (nothing when
// there are none), or why it could not run. Its warnings (pages a killed
// process had taken and not yet linked, a pointer page's fill bits behind
// its data page's) are what any kill leaves in any table: the engine takes
// such pages back and mends such bits itself, and they hide no row.
QString validatorErrors(const QString& database)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.fdb"));
    if (!QFile::copy(database, copy)) return QStringLiteral("the database could not be copied");
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), copy});
    if (!gfix.waitForFinished(240000)) return QStringLiteral("gfix did not finish");
    const QString said = QString::fromLocal8Bit(gfix.readAll()).trimmed();
    if (gfix.exitStatus() != QProcess::NormalExit) return QStringLiteral("gfix failed: ") + said;
    // "Number of <kind> errors : n" for each kind it found; "... warnings"
    // for the rest.
    static const QRegularExpression count(QStringLiteral("Number of (.*) (errors|warnings)\\s*:\\s*(\\d+)"));
    QStringList errors, warnings;
    for (const QString& line : said.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = count.match(line);
        if (!m.hasMatch()) {
            // A line that is neither a count nor the summary's title.
            if (!line.trimmed().isEmpty() && !line.contains(QStringLiteral("Summary of validation errors")))
                errors << line.trimmed();
            continue;
        }
        (m.captured(2) == QLatin1String("errors") ? errors : warnings) << line.trimmed();
    }
    if (!warnings.isEmpty()) qInfo("validator's warnings: %s", qPrintable(warnings.join(QStringLiteral("; "))));
    return errors.join(QLatin1Char('\n'));
}


// The keys the picker's search of the text lists (through the index).
QList<int> searched(const QString& text)
{
    Picker_List_Filter f;
    f.mode = Picker_List_Filter::Mode::Search;
    f.text = text;
    f.searchTable = true;
    f.fragments = true;
    f.fragmentsWhole = true;
    QVariantMap params;
    const QString sql = Item_List_Rows_Statement(f, 0, &params);
    QVariantList values;
    const QString positional = Sql_Positional(sql, [&](const QString& name) { values << params.value(name); });
    QSqlQuery q = Sql_Exec(Db(), positional, values);
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    return ids;
}

} // namespace

class TestSearchIndexKills : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_template;   // the prepared database every case starts from
    quint32 m_seed = 0;

private slots:
    void initTestCase();
    void killedSavesLeaveAWholeIndex_data();
    void killedSavesLeaveAWholeIndex();
};

void TestSearchIndexKills::initTestCase()
{
    m_seed = Test_Seed();
    // The delivered database, brought up to date, with the base items,
    // the index filled by the program's fill in steps.
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    QVERIFY(f.openShared());
    Upgrade_Schema(Db());
    Sql_Exec(Db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, CANG_KU, "
                                  "JIN_JIA, LING_SHOU_JIA, HUI_YUAN_JIA, KU_CUN_SHU_LIANG, ZHUANG_TAI, SHI_JIAN) VALUES "
                                  "(:I, 'K' || LPAD(:I, 6, '0'), '货品' || :I || '号', '个', '', '类' || MOD(:I, 30), "
                                  "'一号仓', 5, 8, 7, 100, 1, CURRENT_TIMESTAMP); I = I + 1; END END")
                       .arg(Base_Items));
    Sql_Exec(Db(), QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(Base_Items));
    QVERIFY(Item_Fragments_Whole(Db()));
    Shared_Connection().close();
    m_template = m_dir.filePath(QStringLiteral("template.fdb"));
    QVERIFY(QFile::copy(f.databasePath(), m_template));
    QFile(m_template).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestSearchIndexKills::killedSavesLeaveAWholeIndex_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("kills");
    QTest::newRow("purchase orders") << QStringLiteral("order") << 20;
    QTest::newRow("count sheets") << QStringLiteral("count") << 20;
    QTest::newRow("items") << QStringLiteral("item") << 20;
    // An import is a longer transaction: fewer of them.
    QTest::newRow("imports") << QStringLiteral("import") << 16;
}

void TestSearchIndexKills::killedSavesLeaveAWholeIndex()
{
    QFETCH(QString, kind);
    QFETCH(int, kills);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("data.db"));
    QVERIFY(QFile::copy(m_template, database));
    QFile(database).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QRandomGenerator random(m_seed ^ qHash(kind));
    QElapsedTimer took;
    took.start();
    // How many statements the first three documents of the kind send
    // inside their transactions: the kills are drawn among them.
    int span = 0;
    {
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("data.db"));
        QVERIFY(QFile::copy(m_template, copy));
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess saver;
        QByteArray out;
        QVERIFY(startSaver(saver, copy, kind, 1, 0, out));
        static const QRegularExpression third(QStringLiteral("SAVED 2 WRITES (\\d+)"));
        QRegularExpressionMatch m;
        while (!(m = third.match(QString::fromLatin1(out))).hasMatch() && saver.state() == QProcess::Running) {
            saver.waitForReadyRead(100);
            out += saver.readAllStandardOutput();
        }
        saver.kill();
        QVERIFY(saver.waitForFinished(30000));
        QVERIFY2(m.hasMatch(), saver.readAllStandardError().constData());
        span = m.captured(1).toInt();
        QVERIFY2(span >= 3, qPrintable(QString::number(span)));
    }
    int saved = 0;
    for (int k = 0; k < kills; ++k) {
        // The moment: just before a statement inside a write, anywhere in
        // the first few documents.
        const int stop = 1 + int(random.bounded(span));
        QProcess saver;
        QByteArray out;
        QVERIFY(startSaver(saver, database, kind, k + 1, stop, out));
        const QByteArray inside = "INSIDE " + QByteArray::number(stop) + "\n";
        while (!out.contains(inside) && saver.state() == QProcess::Running) {
            saver.waitForReadyRead(100);
            out += saver.readAllStandardOutput();
        }
        QVERIFY2(out.contains(inside) && saver.state() == QProcess::Running,
                 qPrintable(QStringLiteral("kill %1 not inside a write: %2 %3")
                                .arg(k)
                                .arg(QString::fromLatin1(out), QString::fromLocal8Bit(saver.readAllStandardError()))));
        saver.kill();
        QVERIFY(saver.waitForFinished(30000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        saved += int(out.count("SAVED"));
    }
    qInfo("%s: %d kills, each inside a write among its first %d statements, %d documents saved between them, "
          "%lld ms", qPrintable(kind), kills, span, saved, qint64(took.elapsed()));
    QVERIFY(saved > 0);

    // The validator finds no error.
    const QString errors = validatorErrors(database);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));

    // The index holds exactly each item's fragments, and a search of each
    // item's barcode and name finds it.
    ConnectionParams p;
    p.database = database;
    QString error;
    QVERIFY2(Db().open(p, &error), qPrintable(error));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
    QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Fragment_Table),
             Index_Bits_Expected(Db(), Lookup_Sql::Item_Fragment_Table));
    QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Number_Fragment_Table),
             Index_Bits_Expected(Db(), Lookup_Sql::Item_Number_Fragment_Table));
    QSqlQuery items = Sql_Exec(Db(), QStringLiteral("select ID, TIAO_MA, PIN_MING from SHANG_PIN_BIAO"));
    int count = 0;
    while (items.next()) {
        const int id = items.value(0).toInt();
        for (const QString& text : {items.value(1).toString(), items.value(2).toString()})
            QVERIFY2(searched(text).contains(id), qPrintable(QStringLiteral("%1 not found by \"%2\"").arg(id).arg(text)));
        ++count;
    }
    // The documents that were saved made their items: none lost.
    if (kind == QLatin1String("order"))
        QCOMPARE(Sql_Value(Db(), "select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'P'").toInt(),
                 4 * Sql_Value(Db(), "select count(distinct PI_CI_RI_QI) from JIN_HUO_BIAO").toInt());
    if (kind == QLatin1String("item"))
        QCOMPARE(Sql_Value(Db(), "select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'V'").toInt() % 5, 0);
    if (kind == QLatin1String("import"))
        QCOMPARE(Sql_Value(Db(), "select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'M'").toInt() % Import_New_Items, 0);
    qInfo("%d items, each found by its barcode and its name", count);
    Db().close();
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--saver") == 0) return Run_Saver(argc, argv);
    QCoreApplication app(argc, argv);
    TestSearchIndexKills test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_search_index_kills.moc"
