// ctest: processors 2
// The update that makes the item search index, on a shop made by the
// version before it: the first login fills the index in steps under the
// progress window; Esc, the question answered yes, stops it between two
// steps and leaves the rest for the next login, which goes on from where it
// stopped. Nothing is lost or doubled (the index then holds exactly the
// fragments of each item's text, each fragment's row of a block once), and
// the picker's search lists the same rows while the fill is stopped half
// way (items changed meanwhile among them) as after it and as the plain
// statement over the item table.
#include "shell/main_window_fixture.h"

#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/item_fragments_fill.h"
#include "picker/item_list_sql.h"
#include "support/index_bits.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMap>
#include <QProgressDialog>
#include <QSqlRecord>
#include <QtTest>

namespace {

constexpr int Items = 6000;

Connection& Db() { return Shared_Connection(); }

// The picker's rows for the text ("ID count stock" lines, in order): through
// the index in the state the database is in, or by the plain statement.
QStringList pickerRows(const QString& text, bool plain)
{
    Picker_List_Filter f;
    f.mode = Picker_List_Filter::Mode::Search;
    f.text = text;
    f.bySales = true;
    if (!plain) {
        const Item_Index index = Item_Fragments_State(Db());
        f.searchTable = true;
        f.fragments = index != Item_Index::Missing;
        f.fragmentsWhole = index == Item_Index::Whole;
    }
    QVariantMap params;
    const QString sql = Item_List_Statement(f, 0, &params);
    QVariantList values;
    const QString positional = Sql_Positional(sql, [&](const QString& name) { values << params.value(name); });
    QSqlQuery q = Sql_Exec(Db(), positional, values);
    // The columns' places asked once (each ask reads the catalogue).
    const QSqlRecord r = q.record();
    const int id = r.indexOf(QStringLiteral("ID")), rows = r.indexOf(QStringLiteral("LIST_ROWS")),
              stock = r.indexOf(QStringLiteral("LIST_STOCK"));
    QStringList out;
    while (q.next()) out << QStringLiteral("%1 %2 %3").arg(q.value(id).toString(), q.value(rows).toString(), q.value(stock).toString());
    return out;
}

const QStringList Texts = {QStringLiteral("4242"), QStringLiteral("号4"), QStringLiteral("123"), QStringLiteral("茶叶5"),
                           QStringLiteral("9000"), QStringLiteral("12.5"), QStringLiteral("5999"), QStringLiteral("改了"),
                           QStringLiteral("类别1"), QStringLiteral("2020-"), QStringLiteral("00:00"), QStringLiteral("0001")};


// Whether the progress table holds the step's row.
bool progressRow(const QString& step)
{
    return Sql_Value(Db(), QStringLiteral("select 1 from %1 where BU_ZHOU = ?").arg(Lookup_Sql::Upgrade_Progress_Table), {step}).isValid();
}

// Counts the progress windows shown whose text starts with caption, while
// it runs.
struct Progress_Seen {
    QTimer timer;
    int shown = 0;
    explicit Progress_Seen(const QString& caption)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, caption] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* bar = qobject_cast<QProgressDialog*>(w);
                if (bar && bar->objectName() == QLatin1String("Progress_Window") && bar->isVisible()
                    && bar->labelText().startsWith(caption) && !seen.contains(bar)) {
                    seen << bar;
                    ++shown;
                }
            }
        });
        timer.start();
    }
    QList<QWidget*> seen;
};

qint64 fillMark()
{
    return Sql_Value(Db(), QStringLiteral("select %1 from RDB$DATABASE").arg(Lookup_Sql::Item_Fragments_Mark())).toLongLong();
}

} // namespace

class TestIndexUpdate : public QObject {
    Q_OBJECT
private slots:
    void stoppedByEscAndResumedAtTheNextStart();
    void aStartAfterAnUnendedSessionMendsTheIndex();
};

void TestIndexUpdate::stoppedByEscAndResumedAtTheNextStart()
{
    MainWindowFixture f;
    {
        // The shop as the version before the index had it, with its items.
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Drop_Item_Search_Index(c);
        Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, CANG_KU, "
                                   "JIN_JIA, LING_SHOU_JIA, HUI_YUAN_JIA, XIAO_SHOU_SHU_LIANG, KU_CUN_SHU_LIANG, ZHUANG_TAI, "
                                   "SHI_JIAN) VALUES (:I, '69' || LPAD(:I, 11, '0'), "
                                   "DECODE(MOD(:I, 3), 0, '牛奶', 1, '茶叶', '饼干') || :I || '号', '个', '', '类别' || MOD(:I, 20), "
                                   "'一号仓', 5 + MOD(:I, 7), 12.5 + MOD(:I, 9), 11, MOD(:I * 7, 1000), 10 + MOD(:I, 90), 1, "
                                   "TIMESTAMP '2020-01-01 08:00:00'); I = I + 1; END END")
                           .arg(Items));
        Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(Items));
        QCOMPARE(Item_Fragments_State(c), Item_Index::Missing);
        c.close();
    }

    // The first login: Esc while the progress window shows, the question
    // answered yes.
    ScriptedDialogs dialogs;
    dialogs.answer(DialogAnswer::Yes);
    const int firstStep = Tform_main::Item_Search_Index_First_Step;
    Tform_main::Item_Search_Index_First_Step = 300;
    int progressShown = 0;
    QTimer escape;
    escape.setInterval(0);
    connect(&escape, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* bar = qobject_cast<QProgressDialog*>(w);
            if (!bar || bar->objectName() != QLatin1String("Progress_Window") || !bar->isVisible()) continue;
            // After a step or two: the bar has moved.
            if (bar->value() <= 0) return;
            ++progressShown;
            Window_Key_Into(bar, Qt::Key_Escape);
            escape.stop();
        }
    });
    escape.start();
    QVERIFY(f.start());
    escape.stop();
    QCOMPARE(progressShown, 1);
    QCOMPARE(dialogs.questions(),
             QStringList{QStringLiteral("是否停止建立商品搜索索引？已建立的部分会保留，其余部分下次启动时继续建立。")});
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Filling);
    // The quantities' indexes the update made again (each on a connection of
    // its own while the windows paint).
    for (const Lookup_Index& i : Lookup_Indexes())
        if (Table_Exists(Db(), i.table)) QVERIFY2(Index_Exists(Db(), i.name), qPrintable(i.name));
    const qint64 stoppedAt = fillMark();
    qInfo("stopped with the items up to %lld filled", stoppedAt);
    QVERIFY(stoppedAt >= 1 && stoppedAt < Items);

    // While it is stopped: items changed on both sides of the mark, then the
    // same rows as the plain statement.
    Sql_Exec(Db(), "update SHANG_PIN_BIAO set PIN_MING = '改了' || PIN_MING, LING_SHOU_JIA = 4242 where ID in (?, ?)",
             {1, Items - 1});
    Sql_Exec(Db(), "update SHANG_PIN_BIAO set ID = ? where ID = ?", {Items + 100, 2});
    Sql_Exec(Db(), "delete from SHANG_PIN_BIAO where ID = ?", {Items - 2});
    Sql_Exec(Db(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) values (?, '5999', '新来的改了', 1)",
             {Items + 1});
    QMap<QString, QStringList> during;
    {
        // One transaction for the reads (a commit each would wait on the disk).
        Transaction reading(Db());
        for (const QString& text : Texts) {
            during[text] = pickerRows(text, false);
            QCOMPARE(during[text], pickerRows(text, true));
        }
    }
    QVERIFY(!during[QStringLiteral("4242")].isEmpty() && !during[QStringLiteral("改了")].isEmpty());
    f.close();

    // The next start goes on from the mark to the end, without a question.
    dialogs.clear();
    QVERIFY(f.start());
    Tform_main::Item_Search_Index_First_Step = firstStep;
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
    Transaction reading(Db());
    for (const QString& text : Texts) QCOMPARE(pickerRows(text, false), during[text]);

    // Nothing lost or doubled.
    QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Fragment_Table),
             Index_Bits_Expected(Db(), Lookup_Sql::Item_Fragment_Table));
    QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Number_Fragment_Table),
             Index_Bits_Expected(Db(), Lookup_Sql::Item_Number_Fragment_Table));
    for (const QString& table : {Lookup_Sql::Item_Fragment_Table, Lookup_Sql::Item_Number_Fragment_Table})
        QCOMPARE(Sql_Value(Db(), QStringLiteral("select count(*) from (select PIAN_DUAN, KUAI from %1 group by 1, 2 having count(*) > 1)")
                                     .arg(table))
                     .toInt(),
                 0);
    reading.commit();
    f.close();
}

// A session that did not end (the program killed) leaves its mark; the next
// start checks the index against the items and mends what differs: rows of
// fragments gone, bits cleared, search rows gone, altered or left by an item
// no longer there. Afterwards the index holds exactly what the items' texts
// give and every search finds what the plain statement finds. A start after
// a clean end checks nothing (the same damage stays).
void TestIndexUpdate::aStartAfterAnUnendedSessionMendsTheIndex()
{
    constexpr int Few = 700;
    MainWindowFixture f;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        QCOMPARE(Item_Fragments_State(c), Item_Index::Whole);
        Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, LEI_BIE, CANG_KU, "
                                   "LING_SHOU_JIA, HUI_YUAN_JIA, XIAO_SHOU_SHU_LIANG, KU_CUN_SHU_LIANG, ZHUANG_TAI) "
                                   "VALUES (:I, '69' || LPAD(:I, 11, '0'), DECODE(MOD(:I, 3), 0, '牛奶', 1, '茶叶', '饼干') || :I || '号', "
                                   "'个', '类别' || MOD(:I, 20), '一号仓', 12.5 + MOD(:I, 9), 11, MOD(:I * 7, 1000), 10 + MOD(:I, 90), 1); "
                                   "I = I + 1; END END")
                           .arg(Few));
        Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(Few));
        c.close();
    }
    ScriptedDialogs dialogs;

    // A session marks itself while it runs and takes its mark away at its end.
    QVERIFY(!QFileInfo::exists(Tform_main::Session_Mark_Path()));
    QVERIFY(f.start());
    QVERIFY(QFileInfo::exists(Tform_main::Session_Mark_Path()));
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
    const QStringList texts = {QStringLiteral("茶叶1"), QStringLiteral("0000400"), QStringLiteral("6900000000400"),
                               QStringLiteral("17.5"), QStringLiteral("0000600"), QStringLiteral("牛奶600"),
                               QStringLiteral("0000601"), QStringLiteral("茶叶601"), QStringLiteral("幽灵商品")};
    const auto differing = [&] {
        QStringList out;
        Transaction reading(Db());
        for (const QString& text : texts)
            if (pickerRows(text, false) != pickerRows(text, true)) out << text;
        return out;
    };

    damage();
    {
        Progress_Seen checks(QStringLiteral("正在检查商品搜索索引"));
        QVERIFY(f.start());
        QCOMPARE(checks.shown, 0);
    }
    QVERIFY(dialogs.texts().isEmpty());
    QVERIFY(!progressRow(Lookup_Sql::Item_Fragments_Check_Step));
    // Nothing mended: the damage shows in the searches.
    const QStringList damaged = differing();
    qInfo() << "searches the damage changed:" << damaged;
    QVERIFY(damaged.contains(QStringLiteral("茶叶1")) && damaged.contains(QStringLiteral("0000600"))
            && damaged.contains(QStringLiteral("茶叶601")) && damaged.contains(QStringLiteral("6900000000400")));
    f.close();

    // The session killed: its mark stays.
    {
        QFile mark(Tform_main::Session_Mark_Path());
        QVERIFY(mark.open(QIODevice::WriteOnly));
    }
    {
        Progress_Seen checks(QStringLiteral("正在检查商品搜索索引"));
        QVERIFY(f.start());
        QCOMPARE(checks.shown, 1);
    }
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    QCOMPARE(Item_Fragments_State(Db()), Item_Index::Whole);
    QVERIFY(!progressRow(Lookup_Sql::Item_Fragments_Check_Step));
    QVERIFY(QFileInfo::exists(Tform_main::Session_Mark_Path()));
    QCOMPARE(differing(), QStringList());
    Transaction reading(Db());
    // The search rows are the items' texts, one an item.
    QCOMPARE(Sql_Value(Db(), QStringLiteral("select count(*) from SHANG_PIN_BIAO P full join %1 S on S.ID = P.ID "
                                            "where S.ID is null or P.ID is null or S.WEN_ZI is distinct from %2")
                                 .arg(Lookup_Sql::Item_Search_Table, Lookup_Sql::Item_Search_Text_Of(QStringLiteral("P."))))
                 .toInt(),
             0);
    // Every item's fragments in the index, and no bit of another.
    QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Fragment_Table), Index_Bits_Expected(Db(), Lookup_Sql::Item_Fragment_Table));
    QCOMPARE(Index_Bits_Held(Db(), Lookup_Sql::Item_Number_Fragment_Table),
             Index_Bits_Expected(Db(), Lookup_Sql::Item_Number_Fragment_Table));
    // Each item found by its barcode.
    for (int id : {1, 100, 199, 400, 500, 600, 601, Few})
        QVERIFY2(pickerRows(QStringLiteral("69%1").arg(id, 11, 10, QLatin1Char('0')), false).size() == 1, qPrintable(QString::number(id)));
    reading.commit();
    f.close();
}

QTEST_MAIN(TestIndexUpdate)
#include "test_index_update.moc"
