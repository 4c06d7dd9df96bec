/*
 * Checks the look-ups and widget helpers of the shop program against a real database in a fixture
 * folder, reached through the shared connection. The setup opens that connection once and upgrades
 * the schema; before each test the tables are emptied, and the test inserts the rows it needs and
 * compares what the look-ups return. A look-up takes no connection argument, so test and look-up
 * meet through the shared connection and through warehouse.ini in the program folder. A test that
 * closes the connection therefore has to open it again for those that follow.
 */
#include "core/dataset.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/ini_file.h"
#include "core/schema_upgrade.h"
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "core/sql_watch.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSqlQuery>
#include <QtTest>
#include <memory>


// Qt Test runs the private slots in the order they are declared and calls init() before every
// test, and again before every data row. A slot named like a test with _data behind it supplies
// that test's rows; the two are paired by name alone, so they must be renamed together.
class TestLookups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void categoryRules_data();
    void categoryRules();
    void itemLookups_data();
    void itemLookups();
    void lookupsWithoutConnection();
    void existenceTests_data();
    void existenceTests();
    void memberName_data();
    void memberName();
    void maxReceiptNumber_data();
    void maxReceiptNumber();
    void counts();
    void quoteInKeyIsData();
    void warehouseComboWithoutWarehouses();
    void warehouseCombo_data();
    void warehouseCombo();
    void copyBarcode();
    void fetchFailureRaises();
    void lookupsStartNoTransaction();

private:
    // Created in initTestCase() and kept until the test object is destroyed, because the shared
    // connection works on the database it provides.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    Connection& c() { return Shared_Connection(); }
    // Runs a statement for its effect and drops the resulting query. Values go in as parameters
    // for the ? marks, in the order listed.
    void exec(const QString& sql, const QVariantList& p = {}) { Sql_Exec(c(), sql, p); }
};

void TestLookups::initTestCase()
{
    // The order matters: the folder must exist before the connection opens, and the schema upgrade
    // needs the open connection. A failed check here makes Qt Test skip all the tests.
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_folder->openShared());
    Upgrade_Schema(c());
}

void TestLookups::init()
{
    // Rows left by the previous test would break the counts and collide with the fixed IDs, since
    // nearly every test starts again at ID 1.
    for (const char* t : {"LEI_BIE_GUI_ZE_BIAO", "SHANG_PIN_BIAO", "HUI_YUAN_BIAO", "XIAO_SHOU_BIAO", "CANG_KU_BIAO"})
        exec(QString("delete from %1").arg(t));
    // The file decides whether the warehouse combo is locked, so one left over from an earlier
    // data row would falsify the "no file" rows.
    QFile::remove(Program_Path("Privates/warehouse.ini"));
    if (!c().isConnected()) QVERIFY(m_folder->openShared());
}

void TestLookups::categoryRules_data()
{
    // The expected rate tells which stored rule was found: in the first row "零食" is at index 1, so
    // its rate is 80+1 = 81 and its ratio 2+1 = 3.
    QTest::addColumn<QStringList>("stored");   // LEI_BIE of each rule row (rate 80+i, ratio 2+i)
    QTest::addColumn<QString>("asked");
    QTest::addColumn<Currency>("rate");
    QTest::addColumn<Currency>("ratio");
    QTest::newRow("exact") << QStringList{"饮料", "零食"} << "零食" << Currency::fromInt(81) << Currency::fromInt(3);
    QTest::newRow("blanks around the asked name") << QStringList{"饮料"} << "  饮料 " << Currency::fromInt(80)
                                                  << Currency::fromInt(2);
    QTest::newRow("letter case ignored") << QStringList{"Drinks"} << "DRINKS" << Currency::fromInt(80)
                                         << Currency::fromInt(2);
    // With more than one matching rule the look-up does not pick the first: neither 80 nor 81
    // comes back, but 0.
    QTest::newRow("two rules give 0") << QStringList{"饮料", "饮料"} << "饮料" << Currency() << Currency();
    // Because case is ignored, "tea" and "TEA" both match "Tea" and count as two rules for one
    // category.
    QTest::newRow("two rules differing in case give 0") << QStringList{"tea", "TEA"} << "Tea" << Currency()
                                                        << Currency();
    QTest::newRow("no rule gives 0") << QStringList{"饮料"} << "日用" << Currency() << Currency();
}

void TestLookups::categoryRules()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, asked);
    QFETCH(Currency, rate);
    QFETCH(Currency, ratio);
    for (int i = 0; i < stored.size(); ++i)
        exec("insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV, JI_FEN_BI) values (?,?,?,?)",
             {i + 1, stored[i], 80 + i, 2 + i});
    QCOMPARE(Category_Discount_Rate(asked), rate);
    QCOMPARE(Category_Points_Ratio(asked), ratio);
}

void TestLookups::itemLookups_data()
{
    // The id is a QVariant so that a row can pass a number or a text; the text "1" must find the
    // same item as the number 1.
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<Currency>("price");
    QTest::addColumn<Currency>("commission");
    QTest::addColumn<Currency>("points");
    QTest::newRow("integer id") << QVariant(1) << Currency::fromString("12.3456") << Currency::fromString("0.5")
                                << Currency::fromInt(2);
    QTest::newRow("id as text") << QVariant("1") << Currency::fromString("12.3456") << Currency::fromString("0.5")
                                << Currency::fromInt(2);
    // Item 2 exists but is inserted without price, commission or points, so this row covers NULL
    // columns while the next covers a missing item. Both give 0, and a caller cannot tell them
    // apart by the result.
    QTest::newRow("NULL values give 0") << QVariant(2) << Currency() << Currency() << Currency();
    QTest::newRow("no such item") << QVariant(99) << Currency() << Currency() << Currency();
    // The whole text is one key value. Were it pasted into a statement between quotes, the
    // condition would hold for every row and a price could come back.
    QTest::newRow("id that is no number") << QVariant("1' or '1'='1") << Currency() << Currency() << Currency();
}

void TestLookups::itemLookups()
{
    QFETCH(QVariant, id);
    QFETCH(Currency, price);
    QFETCH(Currency, commission);
    QFETCH(Currency, points);
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, LING_SHOU_JIA, TI_CHENG, JI_FEN) values (1,'A',12.3456,0.5,2)");
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA) values (2,'B')");
    QCOMPARE(Item_Retail_Price_By_Id(id), price);
    QCOMPARE(Item_Commission_By_Id(id), commission);
    QCOMPARE(Item_Points_By_Id(id), points);
}

void TestLookups::lookupsWithoutConnection()
{
    // The rows are there so that the zeros and the empty name below can come only from the closed
    // connection and not from empty tables.
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, LING_SHOU_JIA) values (1,'A',5)");
    exec("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) values (1,'K1','张三')");
    c().close();
    // Without a connection the look-ups return their neutral value (0 or an empty string) and
    // raise nothing.
    QCOMPARE(Item_Retail_Price_By_Id(1), Currency());
    QCOMPARE(Item_Commission_By_Id(1), Currency());
    QCOMPARE(Item_Points_By_Id(1), Currency());
    QCOMPARE(Member_Name_By_Card("K1"), QString());
    QCOMPARE(Table_Row_Count("SHANG_PIN_BIAO"), 0);
    // Blank keys never reach the database.
    QVERIFY(!Item_Barcode_Exists("   "));
    QVERIFY(!Member_Card_Exists(""));
    // The tests that follow use the same shared connection, so it has to be open again when this
    // one ends.
    QVERIFY(m_folder->openShared());
}

void TestLookups::existenceTests_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<bool>("card");
    // The expected answers hold for a stored key of "69012ab": the whole key must match, with
    // letter case and outer blanks ignored.
    QTest::newRow("same text") << "69012ab" << true << true;
    QTest::newRow("other case and blanks") << "  69012AB " << true << true;
    QTest::newRow("other key") << "69013" << false << false;
    QTest::newRow("blank") << "   " << false << false;
    QTest::newRow("prefix only") << "69012" << false << false;
}

void TestLookups::existenceTests()
{
    QFETCH(QString, asked);
    QFETCH(bool, barcode);
    QFETCH(bool, card);
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, CANG_KU) values (1,'69012ab','A')");
    // The same barcode is stored in two warehouses. An existence test must still say true, unlike
    // the member name look-up, where two matches give an empty result.
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, CANG_KU) values (2,'69012ab','B')");
    exec("insert into HUI_YUAN_BIAO (ID, KA_HAO) values (1,'69012ab')");
    QCOMPARE(Item_Barcode_Exists(asked), barcode);
    QCOMPARE(Member_Card_Exists(asked), card);
}

void TestLookups::memberName_data()
{
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("name");
    // Names are numbered from the position in the list, so "k2" finds the second card and gives
    // "会员2".
    QTest::newRow("one member") << QStringList{"K1", "K2"} << "k2" << "会员2";
    // Both cards match "K1" once case is ignored. With two candidates the result is empty rather
    // than one of the two names.
    QTest::newRow("two members with the card") << QStringList{"K1", "k1"} << "K1" << "";
    QTest::newRow("no member") << QStringList{"K1"} << "K9" << "";
    // The name look-up takes the card as given, while Member_Card_Exists ignores outer blanks. For
    // " K1" the card can thus exist and still have no name, so a caller has to trim first.
    QTest::newRow("card not trimmed") << QStringList{"K1"} << " K1" << "";
}

void TestLookups::memberName()
{
    QFETCH(QStringList, cards);
    QFETCH(QString, asked);
    QFETCH(QString, name);
    for (int i = 0; i < cards.size(); ++i)
        exec("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) values (?,?,?)",
             {i + 1, cards[i], QString("会员%1").arg(i + 1)});
    QCOMPARE(Member_Name_By_Card(asked), name);
}

void TestLookups::maxReceiptNumber_data()
{
    QTest::addColumn<QString>("till");
    QTest::addColumn<int>("number");
    QTest::newRow("stored till") << "T01" << 17;
    QTest::newRow("blanks and lower case") << "  t01 " << 17;
    QTest::newRow("other till") << "T02" << 5;
    QTest::newRow("till that never sold") << "T09" << 0;
}

void TestLookups::maxReceiptNumber()
{
    QFETCH(QString, till);
    QFETCH(int, number);
    // The highest number of T01, 17, stands between 3 and 9, so taking the first or the last row
    // inserted would fail. T02 has its own 5, which shows that the tills are counted apart.
    const QList<QPair<int, QString>> lines = {{3, "T01"}, {17, "T01"}, {9, "T01"}, {5, "T02"}};
    int id = 0;
    for (const auto& l : lines)
        exec("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHOU_YIN_TAI) values (?,?,?)", {++id, l.first, l.second});
    QCOMPARE(Max_Receipt_Number(till), number);
}

void TestLookups::counts()
{
    // An empty table counts as 0, which holds because init() has just cleared it.
    QCOMPARE(Warehouse_Count(), 0);
    exec("insert into CANG_KU_BIAO (ID, MING_CHENG) values (1,'总店')");
    exec("insert into CANG_KU_BIAO (ID, MING_CHENG) values (2,'分店')");
    QCOMPARE(Warehouse_Count(), 2);
    QCOMPARE(Table_Row_Count("CANG_KU_BIAO"), 2);
    QCOMPARE(Table_Row_Count("SHANG_PIN_BIAO"), 0);
}

void TestLookups::quoteInKeyIsData()
{
    // The doubled quote is SQL's way to write one quote inside a literal, so the stored barcode is
    // O'Brien. The look-ups below get the key with its single quote.
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA) values (1,'O''Brien')");
    exec("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) values (1,'K''1','O''Neil')");
    exec("insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV) values (1,'It''s',90)");
    QVERIFY(Item_Barcode_Exists("o'brien"));
    // The quote and the comment marks are part of the key, and no barcode has that text. As SQL
    // the condition would be true for every row.
    QVERIFY(!Item_Barcode_Exists("' or 1=1 --"));
    QVERIFY(Member_Card_Exists("K'1"));
    QCOMPARE(Member_Name_By_Card("K'1"), QString("O'Neil"));
    QCOMPARE(Category_Discount_Rate("it's"), Currency::fromInt(90));
    QCOMPARE(Max_Receipt_Number("' or 1=1 --"), 0);
}

void TestLookups::warehouseComboWithoutWarehouses()
{
    // The settings name a warehouse and lock it, yet the warehouse table is empty. The empty table
    // must win: the combo is hidden whatever the file says.
    TIniFile ini(Program_Path("Privates/warehouse.ini"));
    ini.WriteBool("set", "locked", true);
    ini.WriteString("set", "warehouse_name", "总店");
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("旧的");
    // A top-level widget that was never shown already counts as hidden, so without this call the
    // isHidden() check would pass even if Warehouse_Combo did nothing.
    combo.show();
    Warehouse_Combo(&combo, true);
    QVERIFY(combo.isHidden());
    QCOMPARE(combo.currentText(), QString());
}

void TestLookups::warehouseCombo_data()
{
    QTest::addColumn<bool>("withAll");
    QTest::addColumn<QString>("ini");   // "" no file; else "locked|name"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no file, with all") << true << "" << "" << true;
    QTest::newRow("no file, without all") << false << "" << "" << true;
    // The name is written with blanks around it and must still select the warehouse. Being locked,
    // the combo is disabled afterwards.
    QTest::newRow("locked to a warehouse") << true << "1| 分店 " << "分店" << false;
    // A locked name that is not in the list selects nothing, not even the empty entry, and the
    // combo stays disabled.
    QTest::newRow("locked to an unknown warehouse") << false << "1|仓库X" << "" << false;
    // Without the lock the stored name is ignored: the empty entry is selected and the user may
    // choose.
    QTest::newRow("name but not locked") << false << "0|分店" << "" << true;
}

void TestLookups::warehouseCombo()
{
    QFETCH(bool, withAll);
    QFETCH(QString, ini);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    exec("insert into CANG_KU_BIAO (ID, MING_CHENG) values (1,'总店')");
    exec("insert into CANG_KU_BIAO (ID, MING_CHENG) values (2,'分店')");
    // The warehouses in the order the table gives them (no sort), then one
    // empty entry; the all-warehouses entry first when asked for.
    QStringList items = withAll ? QStringList{"所有仓库"} : QStringList{};
    // The expected names come from the same unsorted query, so the test does not depend on the
    // order in which the database happens to return them.
    QSqlQuery names = Sql_Exec(c(), "select MING_CHENG from CANG_KU_BIAO");
    while (names.next()) items << names.value(0).toString();
    items << "";
    QCOMPARE(items.size(), withAll ? 4 : 3);
    // An empty text can mean two things. Normally it is the empty last entry, index 3 of 4 with
    // the all-warehouses entry and 2 of 3 without; for the unknown warehouse it is -1, no
    // selection. "分店" is looked up by its text.
    const int index = text.isEmpty() ? (ini.contains("仓库X") ? -1 : int(items.size()) - 1) : int(items.indexOf(text));
    if (!ini.isEmpty()) {
        TIniFile f(Program_Path("Privates/warehouse.ini"));
        f.WriteBool("set", "locked", ini.section('|', 0, 0) == "1");
        f.WriteString("set", "warehouse_name", ini.section('|', 1));
    }
    QComboBox combo;
    // The combo starts in the opposite of the expected state: an old entry, editable, hidden, and
    // enabled the wrong way round. A property that Warehouse_Combo failed to set would show up
    // below.
    combo.addItem("旧项");
    combo.setEditable(true);
    combo.setEnabled(!enabled);
    combo.hide();
    Warehouse_Combo(&combo, withAll);
    QStringList got;
    for (int i = 0; i < combo.count(); ++i) got << combo.itemText(i);
    QCOMPARE(got, items);
    QVERIFY(!combo.isEditable());
    QVERIFY(!combo.isHidden());
    QCOMPARE(combo.currentText(), text);
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(combo.isEnabled(), enabled);
}

void TestLookups::copyBarcode()
{
    // Collects the messages the code under test shows, so the test can compare their texts.
    ScriptedDialogs dialogs;
    QGuiApplication::clipboard()->setText("before");
    TMemDataset ds;
    ds.FieldDefs.Add("ID", ftInteger);
    ds.FieldDefs.Add("Tiao_Ma", ftString, 50);
    ds.CreateTable();
    ds.Open();
    Copy_Barcode_Column(ds); // empty: nothing
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    ds.AppendRecord({1, "6901"});
    ds.AppendRecord({2, "6902"});
    ds.First();
    ds.Next();
    Copy_Barcode_Column(ds);
    // Despite the name, one value is copied: the barcode of the current row, here the second, and
    // not the whole column.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("6902"));
    ds.Close();
    QGuiApplication::clipboard()->setText("closed");
    // A closed dataset is treated like an empty one: the clipboard keeps its text and no message
    // appears.
    Copy_Barcode_Column(ds);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("closed"));
    QVERIFY(dialogs.messages().isEmpty());

    // A dataset with a row but no barcode field is the case that does tell the user, and the
    // clipboard is again left as it was.
    TMemDataset noBarcode;
    noBarcode.FieldDefs.Add("ID", ftInteger);
    noBarcode.CreateTable();
    noBarcode.Open();
    noBarcode.AppendRecord({1});
    Copy_Barcode_Column(noBarcode);
    QCOMPARE(dialogs.messages(), QStringList{"没有找到条码列，不能复制．"});
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("closed"));
}

void TestLookups::fetchFailureRaises()
{
    // The second row cannot be compared: the driver stops the rows with an
    // error that only lastError tells.
    exec("insert into HUI_YUAN_BIAO (ID, XING_MING, JI_FEN) values (1, '张三', 5)");
    // The first row is accepted by its name alone. 'abc' has no match, so for this row the other
    // side of the "or" has to be evaluated on the numeric JI_FEN.
    exec("insert into HUI_YUAN_BIAO (ID, XING_MING, JI_FEN) values (2, 'abc', 5)");
    QSqlQuery q = Sql_Exec(c(), "select ID from HUI_YUAN_BIAO where (XING_MING containing '张') or "
                                "(JI_FEN containing '张') order by ID");
    QVERIFY(Fetch_Next(q));
    // The failure must not look like the end of the rows: a loop on a plain next() would stop
    // quietly with a partial result.
    QVERIFY_THROWS_EXCEPTION(DbError, Fetch_Next(q));
    // The connection stays usable after the error, and a normal end of rows gives false without an
    // exception.
    QSqlQuery ok = Sql_Exec(c(), "select ID from HUI_YUAN_BIAO where ID=1");
    QVERIFY(Fetch_Next(ok));
    QVERIFY(!Fetch_Next(ok));
}

// Outside a transaction of ours the look-ups a cashier's window waits on
// start none: each is a small read in the connection's standing read
// transaction. Inside one they see what it wrote.
void TestLookups::lookupsStartNoTransaction()
{
    exec("insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV, JI_FEN_BI) values (1,'饮料',85,3)");
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA) values (1,'69012')");
    exec("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) values (1,'K1','张三')");
    exec("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHOU_YIN_TAI) values (1,7,'T01')");
    // Runs the look-ups in a fixed order, which the list of expected values has to follow.
    auto all = [] {
        return QVariantList{QVariant::fromValue(Category_Discount_Rate("饮料")), QVariant::fromValue(Category_Points_Ratio("饮料")),
                            Item_Barcode_Exists("69012"),  Member_Card_Exists("K1"),
                            Member_Name_By_Card("K1"),      Max_Receipt_Number("T01")};
    };
    const QVariantList expected{QVariant::fromValue(Currency::fromInt(85)), QVariant::fromValue(Currency::fromInt(3)),
                                true, true, QStringLiteral("张三"), 7};
    // This first run gets the preparing of statements out of the way, so that the watched run
    // below shows what a repeated look-up costs.
    QCOMPARE(all(), expected);   // the statements prepared
    QStringList sent;
    // Reading the engine's next transaction number before and after the look-ups reveals any
    // transaction started in between, even one that the statement watch did not report.
    const qint64 next = Engine_Next_Transaction(c());
    QVariantList got;
    {
        // The watch lives just for this block, so the inserts further down are not recorded.
        Sql_Statement_Watch watch([&](const QString& sql, int statements) {
            if (statements > 0) sent << sql.simplified();
        });
        got = all();
    }
    // On failure the message lists the statements that were sent, which points to the look-up
    // responsible.
    QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QStringLiteral(" | "))));
    QCOMPARE(Engine_Next_Transaction(c()), next);
    QCOMPARE(got, expected);

    // From here the test has its own transaction open. The look-ups must find K2 and the new
    // receipt number before anything is committed, so the maximum goes from 7 to 8.
    Transaction t(c());
    exec("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) values (2,'K2','李四')");
    exec("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHOU_YIN_TAI) values (2,8,'T01')");
    QVERIFY(Member_Card_Exists("K2"));
    QCOMPARE(Member_Name_By_Card("K2"), QStringLiteral("李四"));
    QCOMPARE(Max_Receipt_Number("T01"), 8);
}

// The macro supplies main() with the application object that the combo boxes and the clipboard
// need. The moc file is included below it because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestLookups)
#include "test_lookups.moc"
