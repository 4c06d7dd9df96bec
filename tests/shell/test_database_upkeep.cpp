// ctest: processors 2
// ctest: one program per function
// What the update and a start after a session that did not end leave to do
// runs behind a till that sells (shell/database_upkeep.h): the items'
// search codes, the receipt rows, the item search table and its index, the
// index's check. The main window shows as soon as the login went through;
// while each phase runs (held at one of its steps) the till rings up a scan
// and settles it, and a search finds what the plain statement over the item
// table finds; the status line says what runs and how far, its stop button
// stops it between two steps, the rest is done at the next start from
// where it stopped (nothing done twice), and at the end every code, search
// row, index bit and receipt row is exactly what the rows give.
#include "shell/main_window_fixture.h"
#include "shell/upkeep_fixture.h"
#include "sales/till_on_main_window.h"

#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/item_fragments_fill.h"
#include "picker/item_list_sql.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
#include "support/screenshots.h"
#include "support/window_input.h"
#include "widgets/progress_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

namespace {

using Phase = Database_Upkeep::Phase;

Connection& Db() { return Shared_Connection(); }

// How a search reads the items: as the picker does in the state the
// database is in, through the index whatever the state of the search table
// (as the item list's search does), or by the plain statement.
enum class Read { Picker, Index, Plain };

// The picker's rows for the text ("ID count stock" lines, in order).
QStringList pickerRows(const QString& text, Read read)
{
    Picker_List_Filter f;
    f.mode = Picker_List_Filter::Mode::Search;
    f.text = text;
    f.bySales = true;
    if (read != Read::Plain) {
        const Item_Index index = Item_Fragments_State(Db());
        f.fragments = index != Item_Index::Missing;
        f.fragmentsWhole = index == Item_Index::Whole;
        f.searchTable = Item_Search_Table_Ready(Db()) || (read == Read::Index && f.fragments && Lookup_Sql::Item_Fragments_Find(text));
    }
    QVariantMap params;
    const QString sql = Item_List_Statement(f, 0, &params);
    QVariantList values;
    const QString positional = Sql_Positional(sql, [&](const QString& name) { values << params.value(name); });
    QSqlQuery q = Sql_Exec(Db(), positional, values);
    const QSqlRecord r = q.record();
    const int id = r.indexOf(QStringLiteral("ID")), rows = r.indexOf(QStringLiteral("LIST_ROWS")),
              stock = r.indexOf(QStringLiteral("LIST_STOCK"));
    QStringList out;
    while (q.next()) out << QStringLiteral("%1 %2 %3").arg(q.value(id).toString(), q.value(rows).toString(), q.value(stock).toString());
    return out;
}

// The texts whose search, as the picker reads it and through the index,
// differs from the plain statement's (in one transaction: a commit each
// would wait on the disk).
QStringList differing(const QStringList& texts)
{
    QStringList out;
    Transaction reading(Db());
    for (const QString& text : texts) {
        const QStringList plain = pickerRows(text, Read::Plain);
        if (pickerRows(text, Read::Picker) != plain || pickerRows(text, Read::Index) != plain) out << text;
    }
    return out;
}

qint64 fillMark()
{
    return Sql_Value(Db(), QStringLiteral("select %1 from RDB$DATABASE").arg(Lookup_Sql::Item_Fragments_Mark())).toLongLong();
}

bool progressRow(const QString& step)
{
    return Sql_Value(Db(), QStringLiteral("select 1 from %1 where BU_ZHOU = ?").arg(Lookup_Sql::Upgrade_Progress_Table), {step}).isValid();
}

QString barcodeOf(int id) { return QStringLiteral("K%1").arg(id, 6, 10, QLatin1Char('0')); }

// The upkeep's steps small, so that a few thousand rows make many of them.
struct Small_Steps {
    int index = Database_Upkeep::First_Index_Step, receipts = Database_Upkeep::First_Receipt_Step;
    Small_Steps()
    {
        Database_Upkeep::First_Index_Step = 126;
        Database_Upkeep::First_Receipt_Step = 400;
    }
    ~Small_Steps()
    {
        Database_Upkeep::First_Index_Step = index;
        Database_Upkeep::First_Receipt_Step = receipts;
    }
};

bool waitForUpkeep(Tform_main* main, int ms = 240000)
{
    return QTest::qWaitFor([main] { return !main->Upkeep()->Running(); }, ms);
}

// Every statement sent while it lives, with what the "请稍候" notice says
// (null: none shows) once the windows' thread has handled everything posted
// to it before the statement (a statement off that thread waits for it).
class Notice_At_Statements {
public:
    Notice_At_Statements()
    {
        Set_Sql_Statement_Observer([s = m](const QString& sql, int) {
            const auto shown = [] {
                QProgressDialog* notice = Notice_Watch::Shown_Notice();
                return notice ? notice->labelText() : QString();
            };
            QString text;
            if (QThread::currentThread() == qApp->thread()) {
                text = shown();
            } else {
                auto answer = std::make_shared<std::pair<QSemaphore, QString>>();
                QMetaObject::invokeMethod(
                    &s->receiver,
                    [answer, shown] {
                        answer->second = shown();
                        answer->first.release();
                    },
                    Qt::QueuedConnection);
                if (!answer->first.tryAcquire(1, 20000)) text = QStringLiteral("(no answer from the windows' thread)");
                else text = answer->second;
            }
            QMutexLocker hold(&s->lock);
            s->seen << qMakePair(sql, text);
        });
    }
    ~Notice_At_Statements() { Set_Sql_Statement_Observer({}); }
    QList<QPair<QString, QString>> Seen() const
    {
        QMutexLocker hold(&m->lock);
        return m->seen;
    }

private:
    struct State {
        QObject receiver;
        QMutex lock;
        QList<QPair<QString, QString>> seen;
    };
    std::shared_ptr<State> m = std::make_shared<State>();
};

} // namespace

class TestDatabaseUpkeep : public QObject {
    Q_OBJECT
private slots:
    void theTillSellsWhileEveryPhaseRuns();
    void stoppedByItsButtonAndGoneOnAtTheNextStart();
    void aStartAfterAnUnendedSessionChecksBehindTheTill();
    void theUpgradeSaysWhatStopsTheShop();
    void aCodeIndexLeftInactiveIsActiveAfterTheNextStart();

private:
    // The sales window of the main window, set to sell without devices.
    void openTill(MainWindowFixture& f);
    // Scans the item and settles the sale with Enter in the payment window;
    // the amount due shown.
    QString sell(int item);
};

void TestDatabaseUpkeep::openTill(MainWindowFixture& f)
{
    Sql_Exec(Db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, MO_LING_LEI_XING=0, HUO_BI_GE_SHI='0.00'");
    Prepare_Test_Till(Db());
    if (!form_sales) f.main->Open_Sales_Form();
    QVERIFY(Wait_For_Openings());
    QVERIFY(form_sales);
}

QString TestDatabaseUpkeep::sell(int item)
{
    form_sales->Edit_Barcode->setFocus();
    form_sales->Edit_Barcode->setText(barcodeOf(item));
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    if (form_sales->MemDataset_Sales->RecordCount() != 1) return QStringLiteral("no line");
    return Checkout_With_Enter();
}

// A shop as an older version left it: while the codes are written (their
// ranges' writes under way), while the receipt rows are filled and while the
// item search table and its index are filled (each held at a step), a scan
// is rung up and settled and a search finds what the plain statement finds;
// the status line tells each phase with its share and shows the stop
// button. At the end each sale is stored once with its stock, and the
// upkeep's work is whole and exact.
void TestDatabaseUpkeep::theTillSellsWhileEveryPhaseRuns()
{
    constexpr int Items = 6000, Lines = 24000;
    MainWindowFixture f;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Make_Older_Shop(c, Items, Lines);
        c.close();
    }
    Small_Steps small;
    Upkeep_Hold hold;
    hold.Arm(Phase::Search_Codes);
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // The upgrade left the fills of so many rows to the upkeep.
    QVERIFY(!Item_Search_Table_Ready(Db()));
    QVERIFY(!Receipt_Rows::Whole(Db()));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Missing);
    openTill(f);
    const QStringList texts = {QStringLiteral("K0001"), QStringLiteral("牛奶3"), QStringLiteral("茶叶"), QStringLiteral("13.5"),
                               QStringLiteral("类别7"), QStringLiteral("号")};
    const struct {
        Phase phase;
        double at;
        QString told;
        int item;
        QString due;
    } phases[] = {
        {Phase::Search_Codes, 0, QStringLiteral("正在生成商品的拼音简码（可以照常收银）："), 100, QStringLiteral("13.50")},
        {Phase::Receipt_Rows, 0.3, QStringLiteral("正在整理销售流水（可以照常收银）："), 200, QStringLiteral("14.50")},
        {Phase::Index_Fill, 0.3, QStringLiteral("正在建立商品搜索索引（可以照常收银）："), 5000, QStringLiteral("17.50")},
    };
    for (size_t i = 0; i < std::size(phases); ++i) {
        const auto& p = phases[i];
        if (!QTest::qWaitFor([&] { return hold.Held(); }, 20000)) {
            QStringList seen;
            for (const auto& x : hold.Seen()) seen << QStringLiteral("%1:%2").arg(int(x.first)).arg(x.second);
            QFAIL(qPrintable(QStringLiteral("not held in phase %1; status \"%2\", running %3, left %4, seen %5")
                                 .arg(int(p.phase))
                                 .arg(f.main->Label_Status->text())
                                 .arg(f.main->Upkeep()->Running())
                                 .arg(f.main->Upkeep()->Left().join(QLatin1Char('|')), seen.join(QLatin1Char(' ')))));
        }
        QVERIFY(f.main->Upkeep()->Running());
        QTRY_VERIFY2(f.main->Label_Status->text().startsWith(p.told), qPrintable(f.main->Label_Status->text()));
        QVERIFY(f.main->BitBtn_Stop_Upkeep->isVisible());
        QCOMPARE(sell(p.item), p.due);
        QCOMPARE(differing(texts), QStringList());
        QCOMPARE(dialogs.texts(), QStringList());
        if (i + 1 < std::size(phases)) hold.Arm(phases[i + 1].phase, phases[i + 1].at);
        hold.Release();
    }
    QVERIFY(waitForUpkeep(f.main));
    QCOMPARE(f.main->Label_Status->text(), QString());
    QVERIFY(!f.main->BitBtn_Stop_Upkeep->isVisible());
    QCOMPARE(Upkeep_Faults(Db()), QStringList());
    QCOMPARE(differing(texts), QStringList());
    // Each sale stored once, with its stock.
    QCOMPARE(Sql_Value(Db(), "select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING = 0").toInt(), 3);
    for (int item : {100, 200, 5000}) {
        QCOMPARE(Sql_Value(Db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID = ?", {item}).toDouble(), 99.0);
        QCOMPARE(Sql_Value(Db(), "select count(*) from XIAO_SHOU_BIAO where ID1 = ? and LIU_SHUI_HAO > ?", {item, Lines / 4}).toInt(), 1);
    }
    QCOMPARE(dialogs.texts(), QStringList());
    f.close();
}

// The stop button, its question answered yes, stops the index's fill
// between two steps and the status line says the rest is left for the next
// start; meanwhile a search finds what the plain statement finds (items
// changed on both sides of the fill's mark among them); the next start goes
// on from the mark, without a question, and the index ends exact.
void TestDatabaseUpkeep::stoppedByItsButtonAndGoneOnAtTheNextStart()
{
    constexpr int Items = 6000;
    MainWindowFixture f;
    {
        // The shop as the version before the index had it (its search
        // table there), with its items (K000001 "牛奶1号" ...).
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Drop_Item_Search_Index(c);
        Insert_Uncoded_Items(c, Items);
        QCOMPARE(Item_Fragments_State(c), Item_Index::Missing);
        c.close();
    }
    Small_Steps small;
    Upkeep_Hold hold;
    hold.Arm(Phase::Index_Fill, 0.2);
    ScriptedDialogs dialogs;
    dialogs.answer(DialogAnswer::Yes);
    QVERIFY(f.start());
    QVERIFY(QTest::qWaitFor([&] { return hold.Held(); }, 120000));
    QTRY_VERIFY(f.main->BitBtn_Stop_Upkeep->isVisible());
    Window_Mouse_Click(f.main->BitBtn_Stop_Upkeep, Qt::LeftButton);
    QCOMPARE(dialogs.questions(),
             QStringList{QStringLiteral("是否停止建立商品搜索索引？已建立的部分会保留，其余部分下次启动时继续建立。")});
    hold.Release();
    QVERIFY(waitForUpkeep(f.main));
    QCOMPARE(f.main->Label_Status->text(), QStringLiteral("商品搜索索引没有全部建立，下次启动时继续建立。"));
    QVERIFY(!f.main->BitBtn_Stop_Upkeep->isVisible());
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Filling);
    // The quantities' indexes the update made again.
    for (const Lookup_Index& i : Lookup_Indexes())
        if (Table_Exists(Db(), i.table)) QVERIFY2(Index_Exists(Db(), i.name), qPrintable(i.name));
    const qint64 stoppedAt = fillMark();
    qInfo("stopped with the items up to %lld filled", stoppedAt);
    QVERIFY(stoppedAt >= 1 && stoppedAt < Items);

    // While it is stopped: items changed on both sides of the mark (by plain
    // statements, as an older version's till writes them: no search code),
    // then the same rows as the plain statement.
    Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '改了' || PIN_MING, JIAN_MA = NULL, LING_SHOU_JIA = 4242 where ID in (?, ?)",
             {1, Items - 1});
    Sql_Exec(Db(), "update SHANG_PIN_BIAO set ID = ? where ID = ?", {Items + 100, 2});
    Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = ?", {Items - 2});
    Sql_Exec(Db(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) values (?, '5999', '新来的改了', 1)",
             {Items + 1});
    const QStringList texts = {QStringLiteral("4242"), QStringLiteral("号4"), QStringLiteral("123"), QStringLiteral("茶叶5"),
                               QStringLiteral("9000"), QStringLiteral("12.5"), QStringLiteral("5999"), QStringLiteral("改了"),
                               QStringLiteral("类别1"), QStringLiteral("2020-"), QStringLiteral("00:00"), QStringLiteral("0001")};
    QMap<QString, QStringList> during;
    {
        Transaction reading(Db());
        for (const QString& text : texts) {
            during[text] = pickerRows(text, Read::Picker);
            QCOMPARE(during[text], pickerRows(text, Read::Plain));
        }
    }
    QVERIFY(!during[QStringLiteral("4242")].isEmpty() && !during[QStringLiteral("改了")].isEmpty());
    f.close();

    // The next start goes on from the mark to the end, without a question.
    dialogs.clear();
    hold.Clear();
    hold.Arm(Phase::Index_Fill);
    QVERIFY(f.start());
    QVERIFY(QTest::qWaitFor([&] { return hold.Held(); }, 120000));
    QCOMPARE(fillMark(), stoppedAt);
    hold.Release();
    QVERIFY(waitForUpkeep(f.main));
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(f.main->Label_Status->text(), QString());
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
    QCOMPARE(Upkeep_Faults(Db()), QStringList());
    Transaction reading(Db());
    for (const QString& text : texts) QCOMPARE(pickerRows(text, Read::Picker), during[text]);
    reading.commit();
    f.close();
}

// A session that did not end (the program killed) leaves its mark; the next
// start checks the index against the items behind the till and mends what
// differs: rows of fragments gone, bits cleared, search rows gone, altered
// or left by an item no longer there. While the check runs (held half way)
// the till sells and every search finds what the plain statement finds;
// afterwards the index holds exactly what the items' texts give. A start
// after a clean end checks nothing (the same damage stays).
void TestDatabaseUpkeep::aStartAfterAnUnendedSessionChecksBehindTheTill()
{
    constexpr int Few = 700;
    MainWindowFixture f;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        QCOMPARE(Item_Fragments_State(c), Item_Index::Whole);
        Insert_Uncoded_Items(c, Few);
        c.close();
    }
    Small_Steps small;
    Upkeep_Hold hold;
    ScriptedDialogs dialogs;

    // A session marks itself while it runs and takes its mark away at its end.
    QVERIFY(!QFileInfo::exists(Tform_main::Session_Mark_Path()));
    QVERIFY(f.start());
    QVERIFY(QFileInfo::exists(Tform_main::Session_Mark_Path()));
    QVERIFY(waitForUpkeep(f.main));
    f.close();
    QVERIFY(!QFileInfo::exists(Tform_main::Session_Mark_Path()));

    // The damage, by a plain connection (the fragment tables have no
    // trigger; the search table's keeps the fragments of the text it holds).
    const auto damage = [&] {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        using namespace Lookup_Sql;
        // Every row of a fragment of the names ("茶叶1", items 100-199 and
        // more), the bits of the block of item 400, the number fragments of
        // the block of item 500.
        Sql_Exec(c, QStringLiteral("delete from %1 where PIAN_DUAN = '茶叶1'").arg(Item_Fragment_Table));
        Sql_Exec(c, QStringLiteral("update %1 set WEI = 0 where KUAI = ?").arg(Item_Fragment_Table), {Item_Block_Of(400)});
        Sql_Exec(c, QStringLiteral("delete from %1 where KUAI = ?").arg(Item_Number_Fragment_Table), {Item_Block_Of(500)});
        // The search row of item 600 gone, item 601's text altered, a row of
        // an item there is not.
        Sql_Exec(c, QStringLiteral("delete from %1 where ID = 600").arg(Item_Search_Table));
        Sql_Exec(c, QStringLiteral("update %1 set WEN_ZI = '别的' where ID = 601").arg(Item_Search_Table));
        Sql_Exec(c, QStringLiteral("insert into %1 (ID, WEN_ZI) values (%2, '幽灵商品')").arg(Item_Search_Table).arg(Few + 50));
    };
    // The texts that find the damaged items, and one that found nothing.
    const QStringList texts = {QStringLiteral("茶叶1"), QStringLiteral("0000400"), QStringLiteral("K000400"),
                               QStringLiteral("17.5"), QStringLiteral("K000600"), QStringLiteral("牛奶600"),
                               QStringLiteral("K000601"), QStringLiteral("茶叶601"), QStringLiteral("幽灵商品")};

    damage();
    QVERIFY(f.start());
    QVERIFY(waitForUpkeep(f.main));
    QVERIFY(!hold.Saw(Phase::Index_Check));
    QVERIFY(dialogs.texts().isEmpty());
    QVERIFY(!progressRow(Lookup_Sql::Item_Fragments_Check_Step));
    // Nothing mended: the damage shows in the searches.
    const QStringList damaged = differing(texts);
    qInfo() << "searches the damage changed:" << damaged;
    QVERIFY(damaged.contains(QStringLiteral("茶叶1")) && damaged.contains(QStringLiteral("K000600"))
            && damaged.contains(QStringLiteral("茶叶601")) && damaged.contains(QStringLiteral("K000400")));
    f.close();

    // The session killed: its mark stays. The next start's check, held half
    // way: the till sells, the searches find what they must.
    {
        QFile mark(Tform_main::Session_Mark_Path());
        QVERIFY(mark.open(QIODevice::WriteOnly));
    }
    hold.Arm(Phase::Index_Check, 0.5);
    QVERIFY(f.start());
    QVERIFY(QTest::qWaitFor([&] { return hold.Held(); }, 120000));
    QTRY_VERIFY2(f.main->Label_Status->text().startsWith(QStringLiteral("正在检查商品搜索索引（可以照常收银）：")),
                 qPrintable(f.main->Label_Status->text()));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Filling);
    QCOMPARE(differing(texts), QStringList());
    openTill(f);
    QCOMPARE(sell(650), QStringLiteral("14.50"));
    QCOMPARE(sell(150), QStringLiteral("18.50"));
    QCOMPARE(differing(texts), QStringList());
    hold.Release();
    QVERIFY(waitForUpkeep(f.main));
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
    QVERIFY(!progressRow(Lookup_Sql::Item_Fragments_Check_Step));
    QVERIFY(QFileInfo::exists(Tform_main::Session_Mark_Path()));
    QCOMPARE(differing(texts), QStringList());
    QCOMPARE(Upkeep_Faults(Db()), QStringList());
    for (int item : {150, 650})
        QCOMPARE(Sql_Value(Db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID = ?", {item}).toDouble(), 99.0);
    // Each item found by its barcode.
    Transaction reading(Db());
    for (int id : {1, 100, 199, 400, 500, 600, 601, Few})
        QVERIFY2(pickerRows(barcodeOf(id), Read::Picker).size() == 1, qPrintable(QString::number(id)));
    reading.commit();
    f.close();
}

// An index the upgrade builds on a table of many rows stops the shop: the
// notice says so as the build begins, with the table, its rows (as its key's
// generator counted them: 2,000,000) and the time it takes (2.5 s a million
// rows: 5 s), and says its own text again once the build is over. An index
// of a table of few rows says nothing of a stop.
void TestDatabaseUpkeep::theUpgradeSaysWhatStopsTheShop()
{
    MainWindowFixture f;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Insert_Uncoded_Items(c, 50);
        Sql_Exec(c, QStringLiteral("DROP INDEX SHANG_PIN_BIAO_KU_CUN"));
        Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO 2000000"));
        c.close();
    }
    ScriptedDialogs dialogs;
    QList<QPair<QString, QString>> seen;
    {
        // Until every thread of the login and the upkeep has sent its last.
        Notice_At_Statements notices;
        QVERIFY(f.start());
        QVERIFY(waitForUpkeep(f.main));
        seen = notices.Seen();
    }
    const QString stop = QStringLiteral("正在升级数据库：为商品（2,000,000 行）建立索引，约需 5 秒。这一步要独占数据库，期间不能收银，请稍候...");
    QStringList underStop;
    int build = -1;
    for (int i = 0; i < seen.size(); ++i) {
        if (seen[i].second == stop) underStop << seen[i].first;
        if (seen[i].first.startsWith(QStringLiteral("CREATE INDEX SHANG_PIN_BIAO_KU_CUN "))) build = i;
    }
    QVERIFY(build >= 0);
    QCOMPARE(underStop, QStringList{seen[build].first});
    // The notice's own text again for the upgrade's statements after it.
    bool ownAfter = false;
    for (int i = build + 1; i < seen.size(); ++i) ownAfter = ownAfter || seen[i].second == Preparing_Database_Text();
    QVERIFY2(ownAfter, qPrintable(seen.size() > build + 1 ? seen[build + 1].second : QStringLiteral("(no statement after it)")));
    QVERIFY(Index_Exists(Db(), QStringLiteral("SHANG_PIN_BIAO_KU_CUN")));
    QCOMPARE(dialogs.texts(), QStringList());
    f.close();
}

// A search-code fill cut short after its last codes, before it made the
// code index active again (every item has its code, the index inactive): a
// start with nothing else left makes the index active again.
void TestDatabaseUpkeep::aCodeIndexLeftInactiveIsActiveAfterTheNextStart()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QVERIFY(waitForUpkeep(f.main));
    f.close();
    const auto inactive = [&](Connection& c) {
        return Sql_Value(c, "select RDB$INDEX_INACTIVE from RDB$INDICES where RDB$INDEX_NAME = 'SHANG_PIN_BIAO_UPPER_JIAN_MA'").toInt();
    };
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        QCOMPARE(Sql_Value(c, "select count(*) from SHANG_PIN_BIAO where JIAN_MA is null").toInt(), 0);
        Sql_Exec(c, "ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA INACTIVE");
        QCOMPARE(inactive(c), 1);
        c.close();
    }
    QVERIFY(f.start());
    QVERIFY(waitForUpkeep(f.main));
    QCOMPARE(inactive(Db()), 0);
    QCOMPARE(f.main->Label_Status->text(), QString());
    QCOMPARE(dialogs.texts(), QStringList());
    f.close();
}

class DatabaseUpkeepScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots();
};

// The main window at 1024x768 with the till open while the upkeep builds
// the item search index behind it (held half way), and the question its stop
// button asks, into the folder CORVANE_SCREENS names, on a real display:
// `xvfb-run -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb
// CORVANE_SCREENS=<folder> tests/test_database_upkeep --screenshots`.
void DatabaseUpkeepScreenshots::screenshots()
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENS");
    QVERIFY2(!folder.isEmpty(), "CORVANE_SCREENS names no folder");
    QDir().mkpath(folder);
    const auto grabScreen = [&](const QString& name) { QVERIFY(Save_Screen(folder, name)); };
    MainWindowFixture f;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Make_Older_Shop(c, 6000, 24000);
        c.close();
    }
    Small_Steps small;
    Upkeep_Hold hold;
    hold.Arm(Phase::Index_Fill, 0.4);
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->setGeometry(0, 0, 1024, 768);
    Sql_Exec(Db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0");
    Prepare_Test_Till(Db());
    f.main->Open_Sales_Form();
    QVERIFY(Wait_For_Openings());
    QVERIFY(QTest::qWaitFor([&] { return hold.Held(); }, 120000));
    form_sales->Edit_Barcode->setText(barcodeOf(100));
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    grabScreen(QStringLiteral("upkeep_behind_the_till"));
    hold.Release();
    QVERIFY(QTest::qWaitFor([&] { return !f.main->Upkeep()->Running(); }, 240000));
    f.close();
}

int main(int argc, char** argv) { return Run_Tests_Or_Screenshots<TestDatabaseUpkeep, DatabaseUpkeepScreenshots>(argc, argv); }

#include "test_database_upkeep.moc"
