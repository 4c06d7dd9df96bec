// A paged list window over a big item table: the first screen shows at
// once, the search and filter dialogs and the sort narrow and order the
// statement, the status totals come from the database over the same rows,
// the last row is reachable, a key deep in the table is found, a list read
// again stands on its row however far down its order that row is, and
// deleting the listed rows deletes exactly the filtered ones.
//
// The table holds 50,000 items, so that the fill stays within seconds;
// CORVANE_PAGED_ITEMS=1000000 runs it over a million (bench_item_list times
// the million).
#include "window_base/list_window.h"
#include "support/user_input.h"

#include "core/db_helpers.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "widgets/unit_filter.h"
#include "widgets/unit_search.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

// A list window over the item table, as the item window opens it.
class Paged_Item_List : public TListWindow {
public:
    Paged_Item_List() : TListWindow(QStringLiteral("Form_Items"), QStringLiteral("SHANG_PIN_BIAO"))
    {
        Tool_Button("SpeedButton_All", QStringLiteral("全部"), QString(), [this] { Show_All_Command(); });
        Set_List_Paged(true);
        Open_List(QStringLiteral("select * from SHANG_PIN_BIAO"), QStringLiteral("ID"));
        Switch_To_Page(TabSheet_List);
    }
protected:
    QString List_Caption() const override { return QStringLiteral("商品列表"); }
    QList<GridColumnSetup> Grid_Columns() const override { return {}; }
    void Status_Panels(QString& first, QString& second) override
    {
        // Read off the window's thread: the status line says so meanwhile.
        const QVariantList t = Status_Totals({QStringLiteral("count(*)"), QStringLiteral("sum(KU_CUN_SHU_LIANG)")});
        if (t.isEmpty()) {
            first = QStringLiteral("正在查询...");
            second = QStringLiteral("正在查询，按Esc键停止。");
            return;
        }
        first = QStringLiteral("共 %1 项  ").arg(t.value(0).toLongLong());
        second = QStringLiteral("库存：") + Currency::fromVariant(t.value(1)).toString();
    }
};

// The rows listed once a search running off the window's thread is done.
QList<int> listedIds(TZQuery& q)
{
    if (!Wait_For_Searches()) return {-1};
    QList<int> ids;
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName(QStringLiteral("ID"))->AsInteger();
    q.EnableControls();
    return ids;
}

QList<int> bareIds(const QString& sql, const QVariantList& params)
{
    QList<int> ids;
    QSqlQuery q = Sql_Exec(Shared_Connection(), sql, params);
    while (q.next()) ids << q.value(0).toInt();
    if (q.lastError().isValid()) qWarning("%s", qPrintable(q.lastError().text()));
    return ids;
}

QVariant bareValue(const QString& sql, const QVariantList& params = {})
{
    return Sql_Value(Shared_Connection(), sql, params);
}

// True once a list read again stands on the row it stood on (reading on to
// a row far down goes on after the search's first rows are shown).
bool rowReached(const TListWindow& list)
{
    return QTest::qWaitFor([&list] { return !list.findChild<QObject*>(QStringLiteral("List_Row_Reach")); }, 60000);
}

// The filter dialog on the category column, with "全部" and the category
// offered; the category chosen.
void chooseCategory(Tform_filter& dlg, const QString& category)
{
    dlg.Edit1->setText(QStringLiteral("leibie"));
    dlg.ListBox1->clear();
    dlg.ListBox1->addItems({QStringLiteral("全部"), category});
    dlg.ListBox1->setCurrentRow(1);
    dlg.ListBox1Click();
}

} // namespace

class TestPagedList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstScreenShowsAtOnce();
    void searchByBarcodeIsTheBareSelect();
    void textSearchFindsWhatTheItemsHoldNow();
    void filterByCategoryTotalsAndLastRow();
    void sortAndLocateRunInTheDatabase();
    void newListCountedAfterItsRowsAreShown();
    void listReadAgainStandsOnItsRowFarDown_data();
    void listReadAgainStandsOnItsRowFarDown();
    void deleteListedRowsDeletesTheFilteredRows();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Paged_Item_List> m_list;
    int m_items = 50000;
};

void TestPagedList::initTestCase()
{
    if (qEnvironmentVariableIsSet("CORVANE_PAGED_ITEMS")) m_items = qEnvironmentVariableIntValue("CORVANE_PAGED_ITEMS");
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_folder->openShared());
    Connection& c = Shared_Connection();
    Upgrade_Schema(c);
    QElapsedTimer fill;
    fill.start();
    // One statement on the server: 100 categories, stock 0..12.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LEI_BIE, DAN_WEI, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, "
        "ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), '商品' || :i, '类' || MOD(:i, 100), '个', 10, MOD(:i, 13) + 0.25, 5, 1, 0, 0, 1, 1, 1); "
        "i = i + 1; END END").arg(m_items));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(m_items));
    Ensure_Lookup_Indexes(c);
    qInfo("%d items filled in %.1f s", m_items, fill.elapsed() / 1000.0);
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestPagedList::cleanupTestCase()
{
    m_list.reset();
    m_dialogs.reset();
    Shared_Connection().close();
}

void TestPagedList::firstScreenShowsAtOnce()
{
    m_list = std::make_unique<Paged_Item_List>();
    m_list->resize(900, 600);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    // The first page is read off the window's thread.
    QVERIFY(Wait_For_Lists(m_list.get()));
    TZQuery& q = *m_list->List_Query;
    // Only the first page was read; the rest waits.
    QCOMPARE(q.RecordCount(), Paged_First_Rows);
    QVERIFY(q.CanFetchMore());
    QCOMPARE(m_list->List_Grid->Model()->rowCount(), Paged_First_Rows);
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 1);
    // The status line counts every row of the table.
    QCOMPARE(m_list->List_Row_Count(), qint64(m_items));
    QTRY_VERIFY(m_list->StatusBar1->PanelText(0).contains(QString::number(m_items)));
    // Scrolling down reads the next page.
    QScrollBar* bar = m_list->List_Grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(m_list->List_Grid->Model()->rowCount() > Paged_First_Rows);
    QCOMPARE(q.RecordCount(), m_list->List_Grid->Model()->rowCount());
    // Moving the cursor past the rows read reads on as well.
    q.SetRecNo(q.RecordCount() + 10);
    QCOMPARE(q.FieldByName("ID")->AsInteger(), q.RecNo());
}

void TestPagedList::searchByBarcodeIsTheBareSelect()
{
    TZQuery& q = *m_list->List_Query;
    Tform_search dlg;
    dlg.AddColumn(QStringLiteral("TIAO_MA"));
    dlg.ComboBox1->setEditText(QStringLiteral("SHANG_PIN_BIAO"));
    dlg.Edit1->setText(QStringLiteral("000001234"));
    dlg.BitBtn_OKClick();
    const QList<int> expected = bareIds(
        QStringLiteral("select ID from SHANG_PIN_BIAO where TIAO_MA containing ? order by ID"), {QStringLiteral("000001234")});
    QVERIFY(expected.size() > 1);
    QCOMPARE(listedIds(q), expected);
    const QVariantList totals = m_list->List_Totals({QStringLiteral("count(*)"), QStringLiteral("sum(KU_CUN_SHU_LIANG)")});
    QCOMPARE(totals.value(0).toInt(), int(expected.size()));
    QCOMPARE(Currency::fromVariant(totals.value(1)),
             Currency::fromVariant(bareValue(QStringLiteral("select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where TIAO_MA containing ?"),
                                             {QStringLiteral("000001234")})));
    // Descending: the same rows, the other way round.
    Tform_search desc;
    desc.AddColumn(QStringLiteral("TIAO_MA"));
    desc.ComboBox1->setEditText(QStringLiteral("SHANG_PIN_BIAO"));
    desc.Edit1->setText(QStringLiteral("000001234"));
    desc.RadioButton_Desc->setChecked(true);
    desc.BitBtn_OKClick();
    QList<int> reversed(expected.rbegin(), expected.rend());
    QCOMPARE(listedIds(q), reversed);
    q.Sort(QStringLiteral("ID"), stAscending);   // the list's own order again
}

void TestPagedList::textSearchFindsWhatTheItemsHoldNow()
{
    // Items written, changed and deleted after the list opened: a search of
    // text columns finds what the items hold now, in the ticked columns
    // only, as a search of the item table itself does; it reads the narrow
    // search table once and each found item by its key.
    Connection& c = Shared_Connection();
    TZQuery& q = *m_list->List_Query;
    const int a = m_items + 1, b = m_items + 2, d = m_items + 3;
    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, GUI_GE, LEI_BIE, GONG_YING_SHANG) "
                "values (?, 'X-1', '红茶', '500ml', '饮料', '茶商')", {a});
    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LEI_BIE) values (?, 'X-2', '货', '红茶类')", {b});
    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (?, 'X-3', '红茶包')", {d});
    Sql_Exec(c, "update SHANG_PIN_BIAO set PIN_MING = '绿茶' where ID = ?", {d});
    Sql_Exec(c, "update SHANG_PIN_BIAO set PIN_MING = '老红茶' where ID = 17");

    struct Case {
        QString text;
        QStringList ticked;
        QList<int> ids;   // empty: the bare statement's rows
        bool searchTable;
    };
    const QList<Case> cases = {
        {"红茶", {"TIAO_MA", "PIN_MING"}, {17, a}, true},
        {"红茶", {"PIN_MING", "LEI_BIE"}, {17, a, b}, true},
        {"500ML", {"GUI_GE"}, {a}, true},
        {"绿茶", {"PIN_MING"}, {d}, true},
        {"茶商", {"PIN_MING", "GONG_YING_SHANG"}, {a}, true},
        {"茶商", {"PIN_MING", "HUO_HAO"}, {}, true},
        {"红茶包", {"PIN_MING"}, {}, true},
        {"x-", {"TIAO_MA", "DAN_WEI"}, {a, b, d}, true},
        // A number column ticked with a text that may be a number: the
        // item table is read for a text too short for the fragments, the
        // fragments and the number columns' values for a longer one.
        {"17", {"PIN_MING", "LING_SHOU_JIA"}, {}, false},
        {"1234", {"TIAO_MA", "PIN_MING", "LING_SHOU_JIA", "KU_CUN_SHU_LIANG"}, {}, true},
        {"12.25", {"PIN_MING", "KU_CUN_SHU_LIANG"}, {}, true},
    };
    for (const Case& k : cases) {
        Tform_search dlg;
        for (const QString& column : k.ticked) dlg.AddColumn(column);
        dlg.ComboBox1->setEditText(QStringLiteral("SHANG_PIN_BIAO"));
        dlg.Edit1->setText(k.text);
        dlg.BitBtn_OKClick();
        QList<int> expected = k.ids;
        if (k.text == "17") {
            expected = bareIds(QStringLiteral("select ID from SHANG_PIN_BIAO where PIN_MING containing ? "
                                              "or cast(LING_SHOU_JIA as varchar(64)) containing ? order by ID"),
                               {k.text, k.text});
            QVERIFY(expected.size() > 1 && !expected.contains(17));
        } else if (k.ids.isEmpty() && k.ticked.size() > 1 && k.text.front().isDigit()) {
            // The plain statement over the ticked columns.
            QStringList parts;
            for (const QString& column : k.ticked)
                parts << (column.endsWith("_JIA") || column.endsWith("_LIANG")
                              ? QStringLiteral("cast(%1 as varchar(64)) containing ?").arg(column)
                              : QStringLiteral("%1 containing ?").arg(column));
            expected = bareIds(QStringLiteral("select ID from SHANG_PIN_BIAO where ") + parts.join(" or ")
                                   + QStringLiteral(" order by ID"),
                               QVariantList(parts.size(), k.text));
            QVERIFY2(expected.size() > 1, qPrintable(k.text));
        }
        QCOMPARE(listedIds(q), expected);
        QCOMPARE(m_list->List_Row_Count(), qint64(expected.size()));
        // A text of three characters or more starts from the item search
        // index, a shorter one from the item search table.
        const bool fragments = q.SQL().contains("PIAN_DUAN_WEI_BIAO");
        QCOMPARE(q.SQL().contains("SHANG_PIN_JIAN_SUO_BIAO") || fragments, k.searchTable);
        QCOMPARE(fragments, k.searchTable && k.text.size() >= 3);
        if (k.searchTable) {
            const QString plan = Statement_Plan(c, q.Statement_Text());
            QVERIFY2((fragments ? plan.contains("F INDEX (PIAN_DUAN_WEI_BIAO_PD") && !plan.contains("F NATURAL")
                                : plan.contains("SHANG_PIN_JIAN_SUO_BIAO NATURAL"))
                         && plan.contains("T INDEX (RDB$PRIMARY") && !plan.contains("T NATURAL"),
                     qPrintable(plan));
        }
    }
    Sql_Exec(c, "delete from SHANG_PIN_BIAO where ID > ?", {m_items});
    Sql_Exec(c, "update SHANG_PIN_BIAO set PIN_MING = '商品17' where ID = 17");
    Tform_search dlg;
    dlg.AddColumn(QStringLiteral("PIN_MING"));
    dlg.ComboBox1->setEditText(QStringLiteral("SHANG_PIN_BIAO"));
    dlg.Edit1->setText(QStringLiteral("红茶"));
    dlg.BitBtn_OKClick();
    QCOMPARE(listedIds(q), QList<int>{});
    m_list->Show_All_Command();
    QVERIFY(Wait_For_Searches(m_list.get()));
}

void TestPagedList::filterByCategoryTotalsAndLastRow()
{
    TZQuery& q = *m_list->List_Query;
    const QString category = QStringLiteral("类37");
    Tform_filter dlg;
    chooseCategory(dlg, category);
    QVERIFY(Wait_For_Searches(m_list.get()));
    QVERIFY(q.Paged());
    QCOMPARE(q.RecordCount(), Paged_First_Rows);   // still read on demand
    const QList<int> expected =
        bareIds(QStringLiteral("select ID from SHANG_PIN_BIAO where LEI_BIE = ? order by ID"), {category});
    QCOMPARE(m_list->List_Row_Count(), qint64(expected.size()));
    // The status line's totals: one aggregate over the same rows.
    m_list->Update_Status_Line();
    const Currency stock = Currency::fromVariant(
        bareValue(QStringLiteral("select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where LEI_BIE = ?"), {category}));
    QTRY_COMPARE(m_list->StatusBar1->PanelText(1), QStringLiteral("库存：") + stock.toString());
    QCOMPARE(m_list->StatusBar1->PanelText(0), QStringLiteral("共 %1 项  ").arg(expected.size()));
    // The last row is reachable.
    q.Last();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), expected.last());
    QCOMPARE(q.RecordCount(), int(expected.size()));
    QVERIFY(!q.CanFetchMore());
    QCOMPARE(listedIds(q), expected);
    // The first entry shows everything again. The row the list stood on is
    // far down: the list shows its first rows at once and reads on to it,
    // a page per turn of the event loop.
    dlg.ListBox1->setCurrentRow(0);
    dlg.ListBox1Click();
    QVERIFY(Wait_For_Searches(m_list.get()));
    QCOMPARE(m_list->List_Row_Count(), qint64(m_items));
    QVERIFY(rowReached(*m_list));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), expected.last());
    QCOMPARE(q.RecNo(), expected.last());
    // A row near the top keeps its place.
    QVERIFY(q.Locate(QStringLiteral("ID"), 321));
    m_list->Show_All_Command();
    QVERIFY(Wait_For_Searches(m_list.get()));
    QVERIFY(rowReached(*m_list));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 321);
}

void TestPagedList::sortAndLocateRunInTheDatabase()
{
    TZQuery& q = *m_list->List_Query;
    m_list->Show_All_Command();
    QVERIFY(Wait_For_Searches(m_list.get()));
    // A key beyond the rows read is found (read up to it); one that is not
    // there is not, and nothing more is read for it.
    const int deep = qMin(m_items - 5, 20000);
    QVERIFY(q.Locate(QStringLiteral("ID"), deep));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), deep);
    const int read = q.RecordCount();
    QVERIFY(!q.Locate(QStringLiteral("ID"), m_items + 100));
    QCOMPARE(q.RecordCount(), read);   // the database said no: nothing more was read
    QVERIFY(!q.Locate(QStringLiteral("TIAO_MA"), QStringLiteral("no such code")));
    // The sort becomes the statement's order.
    q.Sort(QStringLiteral("TIAO_MA"), stDescending);
    QVERIFY(q.Paged());
    q.First();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), m_items);
    q.Next();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), m_items - 1);
    QVERIFY(q.RecordCount() < m_items);
    q.Sort(QStringLiteral("ID"), stAscending);
}

// A list narrowed or shown in full again shows its rows first: the totals
// of the list shown before are not read again, and the new list's totals
// are read once its rows are painted.
void TestPagedList::newListCountedAfterItsRowsAreShown()
{
    m_list->Show_All_Command();
    QVERIFY(Wait_For_Searches(m_list.get()));
    const QString all = QStringLiteral("共 %1 项  ").arg(m_items);
    QTRY_COMPARE(m_list->StatusBar1->PanelText(0), all);
    const QString category = QStringLiteral("类42");
    const int inCategory = bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO where LEI_BIE = ?"), {category}).toInt();
    Tform_filter dlg;
    chooseCategory(dlg, category);
    // Not counted before the rows are shown: the filter runs off the window's thread.
    QCOMPARE(m_list->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
    QTRY_COMPARE(m_list->StatusBar1->PanelText(0), QStringLiteral("共 %1 项  ").arg(inCategory));
    dlg.ListBox1->setCurrentRow(0);
    dlg.ListBox1Click();
    // Shown in full again off the window's thread: not counted before its rows are shown either.
    QCOMPARE(m_list->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
    QTRY_COMPARE(m_list->StatusBar1->PanelText(0), all);
}

void TestPagedList::listReadAgainStandsOnItsRowFarDown_data()
{
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<bool>("escape");
    // What a save calls (the list read again), and "全部"; Esc while the
    // list reads on stops it where it is, on its first row.
    QTest::newRow("read again") << false << false;
    QTest::newRow("show all") << true << false;
    QTest::newRow("stopped by Esc") << false << true;
}

// A row far past the first pages of the list's order (by name: the
// engine's text order, not the IDs'): the list read again stands on it,
// with its neighbours in that order around it.
void TestPagedList::listReadAgainStandsOnItsRowFarDown()
{
    QFETCH(bool, showAll);
    QFETCH(bool, escape);
    TZQuery& q = *m_list->List_Query;
    m_list->Show_All_Command();
    QVERIFY(Wait_For_Searches());
    QVERIFY(rowReached(*m_list));
    q.Sort(QStringLiteral("PIN_MING"), stAscending);
    const QList<int> order = bareIds(QStringLiteral("select ID from SHANG_PIN_BIAO order by PIN_MING"), {});
    QCOMPARE(order.size(), m_items);
    const int at = m_items - m_items / 10;   // 45,000th of 50,000
    QVERIFY(at > Paged_Keep_Place_Rows + Paged_First_Rows);
    QVERIFY(q.Locate(QStringLiteral("ID"), order[at]));
    if (showAll) m_list->Show_All_Command();
    else m_list->Reopen_List_Queries();
    QVERIFY(Wait_For_Searches());
    if (escape) {
        QVERIFY(m_list->findChild<QObject*>(QStringLiteral("List_Row_Reach")));
        QVERIFY(Press_Key_In(m_list.get(), Qt::Key_Escape));
        QVERIFY(!m_list->findChild<QObject*>(QStringLiteral("List_Row_Reach")));
        QVERIFY(m_list->isVisible());
        QCOMPARE(m_list->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QVERIFY(Stopped_Searches_Delivered());
        QCOMPARE(q.RecNo(), 1);
        QCOMPARE(q.FieldByName("ID")->AsInteger(), order[0]);
        q.Sort(QStringLiteral("ID"), stAscending);
        return;
    }
    // The first rows show at once; the list reads on to the row meanwhile.
    QVERIFY(rowReached(*m_list));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), order[at]);
    QCOMPARE(q.RecNo(), at + 1);
    q.Prior();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), order[at - 1]);
    q.Next();
    q.Next();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), order[at + 1]);
    QCOMPARE(m_dialogs->messages(), QStringList());
    q.Sort(QStringLiteral("ID"), stAscending);   // the list's own order again
}

void TestPagedList::deleteListedRowsDeletesTheFilteredRows()
{
    TZQuery& q = *m_list->List_Query;
    const QString category = QStringLiteral("类5");
    const int before = bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO")).toInt();
    const int inCategory = bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO where LEI_BIE = ?"), {category}).toInt();
    const int neighbour = bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO where LEI_BIE = ?"), {QStringLiteral("类6")}).toInt();
    Tform_filter dlg;
    chooseCategory(dlg, category);
    QVERIFY(Wait_For_Searches(m_list.get()));
    QVERIFY(q.RecordCount() < inCategory);   // most rows not read yet
    QCOMPARE(m_list->Delete_Listed_Rows(), inCategory);
    QCOMPARE(bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO where LEI_BIE = ?"), {category}).toInt(), 0);
    QCOMPARE(bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO")).toInt(), before - inCategory);
    QCOMPARE(bareValue(QStringLiteral("select count(*) from SHANG_PIN_BIAO where LEI_BIE = ?"), {QStringLiteral("类6")}).toInt(),
             neighbour);
    QVERIFY(q.IsEmpty());
    QCOMPARE(m_list->List_Row_Count(), qint64(0));
}

QTEST_MAIN(TestPagedList)
#include "test_paged_list.moc"
