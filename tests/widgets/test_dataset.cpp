/*
 * Checks the in-memory dataset, the grid that shows it and the query dataset that writes rows back
 * to the database, by comparing their state after each operation with literal expectations. Memory
 * tests mostly start from a fresh makeItems() and may count on its five rows and their order.
 * dump() and gridDump() render dataset and grid in the same text form, so one list can be compared
 * with the other. Tests that touch the database open their own fixture before using the shared
 * connection. A function ending in _data adds named columns that its partner fetches with QFETCH,
 * so the names and types in both must agree.
 */
#include "core/dataset.h"
#include "core/dataset_filter.h"
#include "core/db_helpers.h"
#include "core/engine_watch.h"
#include "widgets/dbgrid.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

// The amount is given as text because a double literal such as 100.0001 has no exact binary form.
// Wrapping the Currency itself in the variant makes the tests exercise the field's conversion from
// money, not from text.
QVariant money(const char* text) { return QVariant::fromValue(Currency::fromString(QString::fromUtf8(text))); }

// Five rows covering the field kinds the windows use.
std::unique_ptr<TMemDataset> makeItems()
{
    auto ds = std::make_unique<TMemDataset>();
    // The order of these definitions is a contract: AppendRecord below gives its values in it, and
    // the grid tests address columns by it (2 is PIN_MING, 4 is JIN_E, 7 is ZHUANG_TAI). A field
    // added in the middle shifts both; one added at the end still changes the column count of 8
    // that is checked.
    ds->FieldDefs.Add("ID", ftInteger);
    ds->FieldDefs.Add("TIAO_MA", ftString, 100);
    ds->FieldDefs.Add("PIN_MING", ftString, 255);
    ds->FieldDefs.Add("CANG_KU", ftString, 50);
    ds->FieldDefs.Add("JIN_E", ftCurrency);
    ds->FieldDefs.Add("SHU_LIANG", ftFloat);
    ds->FieldDefs.Add("RI_QI", ftDateTime);
    ds->FieldDefs.Add("ZHUANG_TAI", ftBoolean);
    ds->CreateTable();
    ds->Open();
    const QVariant null;
    ds->AppendRecord({1, "A001", "apple", "主仓", money("12.5"), 3.0, QDateTime(QDate(2024, 5, 1), QTime(10, 0)), true});
    ds->AppendRecord({2, "B002", "Banana", "主仓", money("0"), 0.0, QDateTime(QDate(2024, 4, 1), QTime(0, 0)), false});
    // This row gathers the awkward values: a code in lower case, an apostrophe, an amount using
    // four decimals and a negative quantity. The filter, locate and sort expectations lean on
    // them.
    ds->AppendRecord({3, "a003", "O'Neil 书", "O'Neil", money("100.0001"), -1.5, QDateTime(QDate(2024, 6, 15), QTime(8, 30)), true});
    // Row 4 has a null CANG_KU and row 5 an empty one, which keeps the two cases apart: the filter
    // CANG_KU ='' must give both rows, while a sort on CANG_KU must put the null of row 4 first.
    ds->AppendRecord({4, "C004", "cherry", null, money("7.25"), 2.0, null, null});
    ds->AppendRecord({5, "D005", "Date", "", money("-3"), 10.0, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), false});
    // The tests count on starting at the first row; navigationFlags, for one, expects Bof() and
    // RecNo() 1 before it has moved anything.
    ds->First();
    return ds;
}

// Every row the dataset shows, as text, without moving its cursor.
QStringList dump(const TDataSet& ds)
{
    QStringList rows;
    // The loop goes by view row, so a row still being added is included, which the refused-post
    // test needs for its pending state. A null shows as an empty cell: a row ending in a null
    // column reads "1|x|12.5|", with the closing bar.
    for (int r = 0; r < ds.ViewRowCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < ds.FieldCount(); ++f) cells << ds.ViewDisplayText(r, f);
        rows << cells.join('|');
    }
    return rows;
}

// Takes its columns from the model, so hidden ones are in the text as well. That is what lets the
// result equal dump() even after a column has been made invisible.
QStringList gridDump(const TDBGrid& g)
{
    QStringList rows;
    for (int r = 0; r < g.model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.model()->columnCount(); ++c) cells << g.CellText(r, c);
        rows << cells.join('|');
    }
    return rows;
}

// Gives the IDs in view order, that is after filter and sort, so a test can check the order of the
// rows apart from which row is current. A null ID would come out as 0.
QList<int> ids(TDataSet& ds)
{
    QList<int> out;
    for (int r = 0; r < ds.ViewRowCount(); ++r) out << ds.ViewValue(r, ds.FieldByName("ID")->Index()).toInt();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared, except initTestCase, which goes
// first, and the _data slots, which feed their partners. A new test must be declared here to run
// at all. Since the class stands in a .cpp, the generated .moc has to be included at the end.
class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void fieldsByNameAndConversions_data();
    void fieldsByNameAndConversions();
    void badValuesAreRefused();
    void navigationFlags();
    void appendInsertCancelDelete();
    void beforePostRefusalLeavesDatasetAsItWas_data();
    void beforePostRefusalLeavesDatasetAsItWas();
    void handlerMayCancelTheRowItself();
    void refusedImplicitPostStopsTheCaller();
    void beforeDeleteRefusal();
    void scrollEventsAndDisabledControls();
    void failingScrollHandlerIsShown();
    void filterText_data();
    void filterText();
    void badFilterTextIsRefused_data();
    void badFilterTextIsRefused();
    void filterPastTheLimitsSaysWhy();
    void filterPredicateAndPostedRowsLeavingTheFilter();
    void sortKeepsCurrentRow();
    void locate_data();
    void locate();
    void bookmarks();
    void copyAndEmpty();

    void gridShowsWhatTheDatasetHolds();
    void gridAndCursorFollowEachOther();
    void gridEditingGoesThroughPost();
    void gridWaitsWhileControlsAreDisabled();
    void gridTitlesFollowTitlesAndSizedColumnsFollowCells();
    void gridPaintsAsTheTableDoes_data();
    void gridPaintsAsTheTableDoes();
    void gridScrollBarsOnScreenFollowTheRows();
    void gridOverAQueryReadAgain();

    void queryRoundTripOnItems();
    void queryMoneyRoundTrip_data();
    void queryMoneyRoundTrip();
    void queryParamsAndTextBlobs();
    void queryUpdateTable_data();
    void queryUpdateTable();
    void queryPostInsideRolledBackTransaction();
    void queryRefreshKeepsRowAndLostUpdateIsReported();
    void queryColumnsFollowDefinitionChanges_data();
    void queryColumnsFollowDefinitionChanges();
};

void TestDataset::initTestCase()
{
    // Make Qt's connection registry before the shared connection exists, so
    // that it outlives the shared connection at exit.
    QSqlDatabase::contains(QStringLiteral("none"));
}

void TestDataset::fieldsByNameAndConversions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<QVariant>("currencyRaw");   // invalid: not checked
    QTest::addColumn<QVariant>("asBoolean");     // invalid: not checked

    const QVariant none;
    // The raw value of a Currency counts ten-thousandths, so 12.3456 is 123456 and -7 is -70000.
    // The same column is checked for the other types too, as the field's value read as money:
    // integer 42 gives 420000.
    QTest::newRow("currency from text, exact") << int(ftCurrency) << QVariant("12.3456") << "12.3456" << QVariant(123456) << QVariant(true);
    QTest::newRow("currency from exponent text") << int(ftCurrency) << QVariant("1e-04") << "0.0001" << QVariant(1) << QVariant(true);
    // Half of the smallest step lies between raw 0 and raw 1, and the even neighbour, 0, is
    // expected; rounding half up would give 0.0001.
    QTest::newRow("currency from double, half to even") << int(ftCurrency) << QVariant(0.00005) << "0" << QVariant(0) << QVariant(false);
    QTest::newRow("currency from int") << int(ftCurrency) << QVariant(-7) << "-7" << QVariant(-70000) << QVariant(true);
    QTest::newRow("integer from text") << int(ftInteger) << QVariant(" 42 ") << "42" << QVariant(420000) << QVariant(true);
    // The conversion to an integer rounds differently from the one above: 2.5 must give 3, where
    // half to even would give 2.
    QTest::newRow("integer from currency rounds") << int(ftInteger) << money("2.5") << "3" << QVariant(30000) << QVariant(true);
    QTest::newRow("float from text") << int(ftFloat) << QVariant("1.5") << "1.5" << QVariant(15000) << QVariant(true);
    QTest::newRow("float from currency") << int(ftFloat) << money("0.1") << "0.1" << QVariant(1000) << QVariant(true);
    QTest::newRow("boolean from 1") << int(ftBoolean) << QVariant(1) << "True" << QVariant(10000) << QVariant(true);
    QTest::newRow("boolean from text") << int(ftBoolean) << QVariant("false") << "False" << QVariant(0) << QVariant(false);
    QTest::newRow("string keeps quotes") << int(ftString) << QVariant("it's \"x\"") << "it's \"x\"" << none << none;
    QTest::newRow("string from currency") << int(ftString) << money("3.50") << "3.5" << QVariant(35000) << none;
    QTest::newRow("string holding 1") << int(ftString) << QVariant("1") << "1" << QVariant(10000) << QVariant(true);
    QTest::newRow("date-time from text") << int(ftDateTime) << QVariant("2024-05-01 10:20:30") << "2024-05-01 10:20:30" << none << none;
    // A QDate goes in and the field holds it as midnight; the text then leaves out the time. With
    // a time of day the same type shows both parts, as in the row before.
    QTest::newRow("date-time at midnight shows the date") << int(ftDateTime) << QVariant(QDate(2024, 5, 1)) << "2024-05-01" << none << none;
    QTest::newRow("memo from utf-8 bytes") << int(ftMemo) << QVariant(QByteArray("中文")) << "中文" << none << none;
}

void TestDataset::fieldsByNameAndConversions()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QString, asString);
    QFETCH(QVariant, currencyRaw);
    QFETCH(QVariant, asBoolean);

    TMemDataset ds;
    ds.FieldDefs.Add("KA_HAO", TFieldType(type), 50);
    ds.Open();
    ds.Append();
    // The field is defined as KA_HAO but looked up as ka_hao here and Ka_Hao below: lookup ignores
    // letter case, while FieldName() must still give the defined spelling.
    ds.FieldByName("ka_hao")->SetValue(input);
    QVERIFY(ds.Post());
    // The pointer is kept over the Edit, Clear and Post that follow, so the field object must stay
    // the same one while the row changes under it.
    TField* f = ds.FieldByName("Ka_Hao");
    QCOMPARE(f->FieldName(), QString("KA_HAO"));
    QCOMPARE(f->AsString(), asString);
    if (currencyRaw.isValid()) QCOMPARE(f->AsCurrency().raw(), currencyRaw.toLongLong());
    if (asBoolean.isValid()) QCOMPARE(f->AsBoolean(), asBoolean.toBool());
    QVERIFY(!f->IsNull());
    ds.Edit();
    f->Clear();
    ds.Post();
    // A null reads as empty text and as 0 without an error, so code that must tell null from zero
    // has to ask IsNull().
    QVERIFY(f->IsNull());
    QCOMPARE(f->AsString(), QString());
    QCOMPARE(f->AsInteger(), 0);
}

void TestDataset::badValuesAreRefused()
{
    auto ds = makeItems();
    // The two lookups fail differently: FieldByName() throws for an unknown name, while
    // FindField() returns null and leaves the check to the caller.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->FieldByName("NO_SUCH_FIELD"));
    QVERIFY(ds->FindField("no_such_field") == nullptr);
    // Writing outside edit state is an error, not a silent change.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->FieldByName("PIN_MING")->SetAsString("x"));
    QCOMPARE(ds->FieldByName("PIN_MING")->AsString(), QString("apple"));
    ds->Edit();
    // Bad text is refused by the setter itself, not later by Post(). "12abc" must not be taken as
    // 12 either, which is why the amount is compared with the old 12.5 afterwards.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->FieldByName("JIN_E")->SetAsString("12abc"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->FieldByName("ID")->SetValue("1.5x"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->FieldByName("RI_QI")->SetAsString("yesterday"));
    QCOMPARE(ds->FieldByName("JIN_E")->AsCurrency(), Currency::fromString("12.5"));
    ds->Cancel();

    // The last argument of Add makes NAME required. A post with it still null throws, and the
    // dataset stays in dsInsert so that the value can still be filled in.
    TMemDataset req;
    req.FieldDefs.Add("NAME", ftString, 10, true);
    req.Open();
    req.Append();
    QVERIFY_THROWS_EXCEPTION(DataSetError, req.Post());
    QCOMPARE(req.State(), dsInsert);
}

void TestDataset::navigationFlags()
{
    auto ds = makeItems();
    QCOMPARE(ds->RecordCount(), 5);
    QVERIFY(ds->Bof());
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->RecNo(), 1);
    int seen = 0;
    // Eof() turns true when Next() finds no further row, not on reaching the last one. After the
    // fifth count Next() stays on row 5 and ends the loop; if Eof() were set on arrival, the loop
    // would stop at 4 and miss the last row.
    for (ds->First(); !ds->Eof(); ds->Next()) ++seen;
    QCOMPARE(seen, 5);
    QCOMPARE(ds->RecNo(), 5);                 // Next on the last row stays there
    // A step back from the end must also clear Eof(), or a loop started after it would not run.
    ds->Prior();
    QCOMPARE(ds->RecNo(), 4);
    QVERIFY(!ds->Eof());
    ds->First();
    ds->Prior();
    QVERIFY(ds->Bof());
    QCOMPARE(ds->RecNo(), 1);
    ds->Last();
    QVERIFY(ds->Eof());
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 5);
    // SetRecNo() counts from 1, like RecNo(), whereas the grid's model rows count from 0.
    ds->SetRecNo(3);
    QCOMPARE(ds->FieldByName("TIAO_MA")->AsString(), QString("a003"));

    // An open dataset without rows is at both ends at once and has RecNo() 0. Moving in it does
    // nothing and Delete() answers false, so callers need no check of their own first.
    TMemDataset empty;
    empty.FieldDefs.Add("X", ftString, 5);
    empty.Open();
    QVERIFY(empty.IsEmpty());
    QVERIFY(empty.Eof() && empty.Bof());
    QCOMPARE(empty.RecNo(), 0);
    empty.Next();
    QVERIFY(empty.Eof());
    QVERIFY(!empty.Delete());
    TMemDataset noFields;
    QVERIFY_THROWS_EXCEPTION(DataSetError, noFields.Open());
}

void TestDataset::appendInsertCancelDelete()
{
    auto ds = makeItems();
    ds->SetRecNo(2);
    // Insert() puts the new row before the current one: from row 2 of 1, 2, 3, 4, 5 the posted ID
    // 9 lands between 1 and 2 and becomes the current row.
    ds->Insert();
    QCOMPARE(ds->State(), dsInsert);
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->RecordCount(), 5);           // the new row counts once posted
    ds->FieldByName("ID")->SetAsInteger(9);
    QVERIFY(ds->Post());
    QCOMPARE(ids(*ds), QList<int>({1, 9, 2, 3, 4, 5}));
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 9);

    // Row 4 of 1, 9, 2, 3, 4, 5 is ID 3. Append() leaves it for the end of the list, so Cancel()
    // has to bring back the position as well as drop the new row.
    ds->SetRecNo(4);
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(10);
    ds->Cancel();
    QCOMPARE(ids(*ds), QList<int>({1, 9, 2, 3, 4, 5}));
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);   // back on the row of before

    ds->Edit();
    ds->FieldByName("PIN_MING")->SetAsString("changed");
    ds->Cancel();
    QCOMPARE(ds->FieldByName("PIN_MING")->AsString(), QString("O'Neil 书"));

    QVERIFY(ds->Delete());
    QCOMPARE(ids(*ds), QList<int>({1, 9, 2, 4, 5}));
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 4);   // the next row becomes current
    ds->Last();
    QVERIFY(ds->Delete());
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 4);   // deleting the last goes back one
    QCOMPARE(ds->RecordCount(), 4);

    // Edit of an empty dataset starts a new row.
    TMemDataset e;
    e.FieldDefs.Add("X", ftString, 5);
    e.Open();
    e.Edit();
    QCOMPARE(e.State(), dsInsert);
}

void TestDataset::beforePostRefusalLeavesDatasetAsItWas_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<bool>("byAbort");
    QTest::newRow("edit, handler returns false") << false << false;
    QTest::newRow("edit, handler aborts") << false << true;
    QTest::newRow("insert, handler returns false") << true << false;
    QTest::newRow("insert, handler aborts") << true << true;
}

void TestDataset::beforePostRefusalLeavesDatasetAsItWas()
{
    QFETCH(bool, inserting);
    QFETCH(bool, byAbort);
    auto ds = makeItems();
    TDBGrid grid;
    // The grid is attached before anything changes, so the test also catches a refusal that the
    // dataset undoes but the grid goes on showing.
    grid.SetDataSet(ds.get());
    ds->SetRecNo(2);
    const QStringList before = dump(*ds);
    const QStringList gridBefore = gridDump(grid);
    QCOMPARE(gridBefore, before);

    int afterPost = 0;
    ds->AfterPost = [&](TDataSet&) { ++afterPost; };
    ds->BeforePost = [&](TDataSet& d) {
        // The handler writes 999 before it refuses. Post() has to take that back while keeping
        // what was typed, hence jinE is read before the post and compared after it.
        d.FieldByName("JIN_E")->SetAsCurrency(Currency::fromInt(999)); // changed, then refused
        // Both ways of refusing must look alike to the caller: Post() returns false, and an abort
        // does not come out of it as an exception.
        if (byAbort) Abort();
        return false;
    };
    if (inserting) {
        ds->Append();
        ds->FieldByName("TIAO_MA")->SetAsString("NEW");
    } else {
        ds->Edit();
        ds->FieldByName("PIN_MING")->SetAsString("changed");
    }
    const QString jinE = ds->FieldByName("JIN_E")->AsString();
    const int recNo = ds->RecNo();
    // Taken after the typing and before the post: it is the state a refused post must return to,
    // in the dataset and in the grid. For an insert it holds six rows, though RecordCount() would
    // still say five.
    const QStringList pending = dump(*ds);

    QVERIFY(!ds->Post());
    QCOMPARE(ds->State(), inserting ? dsInsert : dsEdit);
    QVERIFY(ds->Modified());
    QCOMPARE(ds->RecNo(), recNo);
    QCOMPARE(ds->FieldByName("JIN_E")->AsString(), jinE);
    QCOMPARE(ds->FieldByName(inserting ? "TIAO_MA" : "PIN_MING")->AsString(), QString(inserting ? "NEW" : "changed"));
    QCOMPARE(dump(*ds), pending);
    QCOMPARE(gridDump(grid), pending);
    QCOMPARE(afterPost, 0);

    // A refusal leaves the row open with its changes, so a separate Cancel() is needed to get the
    // first picture back, including row 2 as the current one after an Append() had moved to the
    // end.
    ds->Cancel();
    QCOMPARE(dump(*ds), before);
    QCOMPARE(gridDump(grid), before);
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->RecordCount(), 5);
}

void TestDataset::handlerMayCancelTheRowItself()
{
    auto ds = makeItems();
    const QStringList before = dump(*ds);
    ds->BeforePost = [](TDataSet& d) {
        // The handler ends the edit from inside Post(), so Post() must cope with its row being
        // gone and must not restore the pending values. An amount of -1 is dropped and leaves
        // dsBrowse; an amount of 1 passes through the same handler and makes six rows.
        if (d.FieldByName("JIN_E")->AsCurrency() < Currency()) {
            d.Cancel();
            return false;
        }
        return true;
    };
    ds->Append();
    ds->FieldByName("JIN_E")->SetAsString("-1");
    QVERIFY(!ds->Post());
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(dump(*ds), before);
    ds->Append();
    ds->FieldByName("JIN_E")->SetAsString("1");
    QVERIFY(ds->Post());
    QCOMPARE(ds->RecordCount(), 6);
}

void TestDataset::refusedImplicitPostStopsTheCaller()
{
    auto ds = makeItems();
    ds->BeforePost = [](TDataSet&) { return false; };
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("PIN_MING")->SetAsString("x");
    // A move, an append or a search posts a modified row first. If that post is refused they throw
    // EAbort instead of returning, so the caller's next statements, written for another row, do
    // not run against this one.
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Next());
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Append());
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Locate("ID", 4));
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->State(), dsEdit);
    QCOMPARE(ds->FieldByName("PIN_MING")->AsString(), QString("x"));
    // An unmodified row is just cancelled by a move.
    ds->Cancel();
    ds->Edit();
    ds->Next();
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->State(), dsBrowse);
}

void TestDataset::beforeDeleteRefusal()
{
    auto ds = makeItems();
    int afterDelete = 0;
    ds->AfterDelete = [&](TDataSet&) { ++afterDelete; };
    // The handler refuses ID 1, so the first Delete() returns false and AfterDelete is not called.
    // After the move to ID 2 the same handler agrees, and the count of one belongs to that second
    // delete.
    ds->BeforeDelete = [](TDataSet& d) { return d.FieldByName("ID")->AsInteger() != 1; };
    QVERIFY(!ds->Delete());
    QCOMPARE(ds->RecordCount(), 5);
    ds->Next();
    QVERIFY(ds->Delete());
    QCOMPARE(afterDelete, 1);
    QCOMPARE(ids(*ds), QList<int>({1, 3, 4, 5}));
}

void TestDataset::failingScrollHandlerIsShown()
{
    // Collects the texts of the message boxes, which are compared at the end; it has to exist
    // before the handler fails.
    ScriptedDialogs dialogs;
    TMemDataset ds;
    ds.FieldDefs.Add("ID", ftInteger);
    ds.Open();
    for (int id = 1; id <= 3; ++id) {
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(id);
        ds.Post();
    }
    int calls = 0;
    // Set after the three rows are in, so their own scroll events are not counted. From row 3,
    // First() and Next() are two moves: two calls, two messages, and the cursor on ID 2 in spite
    // of the errors.
    ds.AfterScroll = [&](TDataSet&) {
        ++calls;
        throw DbError(QStringLiteral("lookup failed"));
    };
    ds.First();
    ds.Next();   // the operation ends normally; the handler's error is shown
    QCOMPARE(calls, 2);
    QCOMPARE(ds.FieldByName("ID")->AsInteger(), 2);
    QCOMPARE(dialogs.messages(), (QStringList{"lookup failed", "lookup failed"}));
}

void TestDataset::scrollEventsAndDisabledControls()
{
    TMemDataset ds;
    ds.FieldDefs.Add("ID", ftInteger);
    QStringList events;
    ds.AfterOpen = [&](TDataSet&) { events << "open"; };
    ds.AfterScroll = [&](TDataSet& d) { events << QString("scroll %1").arg(d.RecNo()); };
    // The row being added is not in RecordCount() yet, so the first new row gets 0 + 1 = 1 and the
    // second 1 + 1 = 2.
    ds.OnNewRecord = [&](TDataSet& d) { d.FieldByName("ID")->SetAsInteger(d.RecordCount() + 1); };
    ds.Open();
    // Opening raises AfterOpen before the first scroll, and an empty dataset still scrolls, with
    // RecNo() 0.
    QCOMPARE(events, QStringList({"open", "scroll 0"}));
    events.clear();
    ds.Append();
    QVERIFY(!ds.Modified());                       // defaults of a new row are not changes
    ds.Post();
    ds.Append();
    ds.Post();
    QCOMPARE(ds.FieldByName("ID")->AsInteger(), 2);
    // Each Append() and Post() pair gives one scroll event, not one for each of the two calls.
    QCOMPARE(events, QStringList({"scroll 1", "scroll 2"}));
    events.clear();
    ds.First();
    ds.Next();
    ds.Next();                                     // no move: no event
    QCOMPARE(events, QStringList({"scroll 1", "scroll 2"}));

    events.clear();
    int viewSignals = 0;
    connect(&ds, &TDataSet::viewReset, this, [&] { ++viewSignals; });
    connect(&ds, &TDataSet::viewCurrentChanged, this, [&] { ++viewSignals; });
    connect(&ds, &TDataSet::viewRowInserted, this, [&] { ++viewSignals; });
    // Disabling is counted: after two calls one EnableControls() must change nothing, and the
    // second brings the signals. Code that nests the pair inside another's pair therefore does not
    // wake the grid early.
    ds.DisableControls();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        // The loop edits and posts while it walks: 1 becomes 10 and 2 becomes 20. Neither these
        // posts nor the moves between them may raise an event while the controls are disabled.
        ds.FieldByName("ID")->SetAsInteger(ds.FieldByName("ID")->AsInteger() * 10);
        ds.Post();
    }
    ds.AppendRecord({30});
    ds.EnableControls();
    QVERIFY(events.isEmpty());
    QCOMPARE(viewSignals, 0);
    ds.EnableControls();
    QVERIFY(events.isEmpty());                    // enabling does not scroll
    QCOMPARE(viewSignals, 2);                     // one reset and the current row
    QCOMPARE(ids(ds), QList<int>({10, 20, 30}));
}

void TestDataset::filterText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("text equals") << "CANG_KU ='主仓'" << QList<int>{1, 2};
    // A single quote inside the value does not end it, so 'O'Neil' must find the same row as the
    // properly doubled form two rows below. Users type names in without knowing about doubling.
    QTest::newRow("quote typed inside the value") << "CANG_KU ='O'Neil'" << QList<int>{3};
    QTest::newRow("doubled quote, letter case counts") << "CANG_KU ='o''neil'" << QList<int>{};
    QTest::newRow("doubled quote") << "CANG_KU ='O''Neil'" << QList<int>{3};
    QTest::newRow("empty value matches empty and null") << "CANG_KU =''" << QList<int>{4, 5};
    QTest::newRow("no blanks around the operator") << "TIAO_MA='B002'" << QList<int>{2};
    // The amounts are 12.5, 0, 100.0001, 7.25 and -3, so rows 1 and 3 pass, the first exactly on
    // the bound.
    QTest::newRow("money at least") << "JIN_E>=12.5" << QList<int>{1, 3};
    QTest::newRow("money not zero") << "JIN_E<>0" << QList<int>{1, 3, 4, 5};
    QTest::newRow("lower-case field name") << "jin_e>=100.0001" << QList<int>{3};
    QTest::newRow("float below zero") << "SHU_LIANG<0" << QList<int>{3};
    QTest::newRow("negative literal") << "JIN_E = -3" << QList<int>{5};
    // The date alone means midnight, so row 5, at midnight of that day, passes and row 1, at
    // 10:00, does not. Row 4 has no date and must not match the comparison.
    QTest::newRow("date-time up to a day") << " RI_QI<='2024-05-01'" << QList<int>{2, 5};
    // The bound lies one millisecond after the time of row 1. If the milliseconds were dropped in
    // reading, the two would be equal and row 1 would fall out.
    QTest::newRow("date-time with milliseconds, as a field reads it")
        << "RI_QI<'2024-05-01T10:00:00.001'" << QList<int>{1, 2, 5};
    QTest::newRow("containing ignores case") << "PIN_MING containing 'AN'" << QList<int>{2};
    QTest::newRow("like") << "PIN_MING like 'c%'" << QList<int>{4};
    QTest::newRow("boolean") << "ZHUANG_TAI = true" << QList<int>{1, 3};
    QTest::newRow("and/or/parentheses") << "(CANG_KU='主仓' and JIN_E>0) or ID=4" << QList<int>{1, 4};
    // The not binds to the first comparison alone: (not ID=1) and ID<3 leaves 2. Taken over the
    // whole condition it would give 2, 3, 4 and 5.
    QTest::newRow("not") << "not ID=1 and ID<3" << QList<int>{2};
    QTest::newRow("is null") << "RI_QI is null" << QList<int>{4};
    // The doubled quote belongs to the value, which is therefore x' or 1=1 -- as a whole and
    // matches no row. If the rest were read as a condition, all five rows would come.
    QTest::newRow("sql is not run") << "CANG_KU ='x'' or 1=1 --'" << QList<int>{};
    // These last three rows stand exactly on the limits, which must still pass;
    // badFilterTextIsRefused_data goes one beyond them with 101 levels and 1001 comparisons.
    QTest::newRow("100 levels of parentheses") << QString(100, '(') + "ID=1" + QString(100, ')') << QList<int>{1};
    // An even number of nots cancels out, so the result is that of ID=1 itself.
    QTest::newRow("100 nots") << QString("not ").repeated(100) + "ID=1" << QList<int>{1};
    QTest::newRow("1000 comparisons") << QStringList(1000, "ID=2").join(" or ") << QList<int>{2};
}

void TestDataset::filterText()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, expected);
    auto ds = makeItems();
    TDBGrid grid;
    grid.SetDataSet(ds.get());
    ds->SetFilter(filter);
    QCOMPARE(ids(*ds), QList<int>({1, 2, 3, 4, 5}));   // not applied until Filtered
    ds->SetFiltered(true);
    QCOMPARE(ids(*ds), expected);
    // The dataset's count, its view and the grid's rows are three separate answers and have to
    // agree, both with the filter on and after it is switched off again.
    QCOMPARE(ds->RecordCount(), expected.size());
    QCOMPARE(grid.model()->rowCount(), expected.size());
    if (!expected.isEmpty()) QCOMPARE(grid.CellText(0, 0), QString::number(expected[0]));
    ds->SetFiltered(false);
    QCOMPARE(ds->RecordCount(), 5);
    QCOMPARE(grid.model()->rowCount(), 5);
}

void TestDataset::badFilterTextIsRefused_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("no value") << "JIN_E>=";
    QTest::newRow("unknown field") << "NO_SUCH='x'";
    QTest::newRow("text for money") << "JIN_E>='abc'";
    QTest::newRow("unbalanced parenthesis") << "(ID=1";
    QTest::newRow("not a date") << "RI_QI<='soon'";
    QTest::newRow("101 levels of parentheses") << QString(101, '(') + "ID=1" + QString(101, ')');
    // So deep a text would exhaust the stack of a parser that recursed through it first, so the
    // refusal has to come while it is still counting levels. The 100000 nots check the same on the
    // other path.
    QTest::newRow("100000 levels of parentheses") << QString(100000, '(') + "ID=1" + QString(100000, ')');
    QTest::newRow("100000 nots") << QString("not ").repeated(100000) + "ID=1";
    QTest::newRow("1001 comparisons") << QStringList(1001, "ID=2").join(" or ");
}

void TestDataset::badFilterTextIsRefused()
{
    QFETCH(QString, filter);
    auto ds = makeItems();
    ds->SetFilter(filter);
    // Setting the text raises nothing; the error comes when the filter is switched on. Filtered()
    // must then still be false and the rows all there, not a half-applied filter.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->SetFiltered(true));
    QVERIFY(!ds->Filtered());
    QCOMPARE(ds->RecordCount(), 5);
}

void TestDataset::filterPastTheLimitsSaysWhy()
{
    const QList<QPair<QString, QString>> cases = {
        {QString(5000, '(') + "ID=1" + QString(5000, ')'), "过滤条件嵌套太深：括号和 not 最多嵌套100层。"},
        {"not (" + QString("not ").repeated(100) + "ID=1)", "过滤条件嵌套太深：括号和 not 最多嵌套100层。"},
        {QStringList(1001, "ID=2").join(" and "), "过滤条件太长：最多1000个条件。"},
    };
    for (const auto& [filter, message] : cases) {
        try {
            Parse_Filter(filter);
            // Reached when Parse_Filter() accepts the text. The filters run to thousands of
            // characters, so just the first 40 go into the failure message.
            QFAIL(qPrintable(filter.left(40)));
        } catch (const DataSetError& e) {
            QCOMPARE(e.message(), message);
        }
    }
}

void TestDataset::filterPredicateAndPostedRowsLeavingTheFilter()
{
    auto ds = makeItems();
    // SHU_LIANG is 3, 0, -1.5, 2 and 10, so rows 1, 4 and 5 pass the predicate.
    ds->SetOnFilterRecord([](TDataSet& d) { return d.FieldByName("SHU_LIANG")->AsFloat() > 0; });
    ds->SetFiltered(true);
    QCOMPARE(ids(*ds), QList<int>({1, 4, 5}));
    ds->SetFilter("CANG_KU='主仓'");               // both apply
    QCOMPARE(ids(*ds), QList<int>({1}));
    // An empty text takes the text filter away and leaves the predicate in force: the view is 1,
    // 4, 5 again, and its row 2 is ID 4.
    ds->SetFilter(QString());
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("SHU_LIANG")->SetAsFloat(0);  // no longer passes
    // The post succeeds although the row then leaves the view. The cursor goes to the row that
    // takes its place, ID 5, and switching the filter off shows that ID 4 was hidden, not deleted.
    QVERIFY(ds->Post());
    QCOMPARE(ids(*ds), QList<int>({1, 5}));
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 5);
    ds->SetFiltered(false);
    QCOMPARE(ids(*ds), QList<int>({1, 2, 3, 4, 5}));
}

void TestDataset::sortKeepsCurrentRow()
{
    auto ds = makeItems();
    ds->SetRecNo(3);
    ds->Sort("JIN_E", stDescending);
    // By amount downwards: 100.0001, 12.5, 7.25, 0, -3. ID 3 moves from row 3 to row 1 and stays
    // current, so RecNo() changes although the cursor's row does not.
    QCOMPARE(ids(*ds), QList<int>({3, 1, 4, 2, 5}));
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
    QCOMPARE(ds->RecNo(), 1);
    // Changing the direction sorts at once and keeps the field given to Sort().
    ds->SetSortType(stAscending);
    QCOMPARE(ids(*ds), QList<int>({5, 2, 4, 1, 3}));
    ds->SetSortedFields("CANG_KU");                // null first, then by text
    QCOMPARE(ids(*ds).first(), 4);
    ds->SetSortedFields("ID");
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(0);        // a posted row takes its sorted place
    ds->Post();
    QCOMPARE(ids(*ds), QList<int>({0, 1, 2, 3, 4, 5}));
    QCOMPARE(ds->RecNo(), 1);
    // Without sort fields the rows return to the order they were added in, so the posted ID 0 goes
    // from first to last.
    ds->SetSortedFields(QString());
    QCOMPARE(ids(*ds), QList<int>({1, 2, 3, 4, 5, 0}));
}

void TestDataset::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");   // ID, 0 = not found
    QTest::newRow("exact text") << "TIAO_MA" << QVariant("a003") << 0 << 3;
    QTest::newRow("letter case counts by default") << "TIAO_MA" << QVariant("A003") << 0 << 0;
    QTest::newRow("case-insensitive") << "tiao_ma" << QVariant("A003") << int(loCaseInsensitive) << 3;
    QTest::newRow("whole value only") << "TIAO_MA" << QVariant("A00") << int(loCaseInsensitive) << 0;
    // The same text fails as a whole value in the row before. As a partial key it fits A001 and
    // a003, and the first in row order is the answer.
    QTest::newRow("partial key") << "TIAO_MA" << QVariant("A00") << int(loCaseInsensitive | loPartialKey) << 1;
    QTest::newRow("integer field from text") << "ID" << QVariant("4") << int(loCaseInsensitive) << 4;
    QTest::newRow("money field") << "JIN_E" << QVariant("7.25") << 0 << 4;
    // Field names are parted by semicolons and the values come as a list in the same order. The
    // plain integer 0 must match the money value of row 2.
    QTest::newRow("two fields") << "CANG_KU;JIN_E" << QVariant(QVariantList{"主仓", 0}) << 0 << 2;
    QTest::newRow("two fields, one differs") << "CANG_KU;JIN_E" << QVariant(QVariantList{"主仓", 1}) << 0 << 0;
    // An invalid variant searches for null and finds row 4, the one without a date.
    QTest::newRow("null value") << "RI_QI" << QVariant() << 0 << 4;
}

void TestDataset::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, found);
    auto ds = makeItems();
    // No case here looks for row 5, so an ID of 5 afterwards means the cursor stayed where it was.
    // Since the wanted rows all lie before it, the search also has to cover the rows above the
    // cursor.
    ds->SetRecNo(5);
    bool ok = ds->Locate(fields, values, TLocateOptions(options));
    QCOMPARE(ok, found != 0);
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), found ? found : 5);
    // This Lookup() call passes no options, so it can be compared just for the cases that were
    // located without any.
    if (found && options == 0) QCOMPARE(ds->Lookup(fields, values, "ID").toInt(), found);
}

void TestDataset::bookmarks()
{
    auto ds = makeItems();
    ds->SetRecNo(4);
    // The bookmark marks the row, not its position: it must find ID 4 after a sort has moved it.
    TBookmark b = ds->GetBookmark();
    QVERIFY(b.isValid());
    ds->Sort("PIN_MING", stDescending);
    ds->First();
    QVERIFY(ds->GotoBookmark(b));
    QCOMPARE(ds->FieldByName("ID")->AsInteger(), 4);
    ds->SetFilter("ID<>4");
    ds->SetFiltered(true);
    QVERIFY(!ds->BookmarkValid(b));
    // While the filter hides the row the bookmark is not valid, and a failed jump must leave the
    // cursor alone. With the filter off the same bookmark works again; after the delete it no
    // longer does.
    const int at = ds->RecNo();
    QVERIFY(!ds->GotoBookmark(b));
    QCOMPARE(ds->RecNo(), at);
    ds->SetFiltered(false);
    QVERIFY(ds->GotoBookmark(b));
    ds->Delete();
    QVERIFY(!ds->GotoBookmark(b));
}

void TestDataset::copyAndEmpty()
{
    auto src = makeItems();
    src->FieldByName("JIN_E")->SetDisplayLabel("金额");
    src->SetFilter("CANG_KU='主仓'");
    src->SetFiltered(true);
    TMemDataset copy;
    // The source is filtered, so the copy gets the rows that show, not all five, together with the
    // field types and labels.
    copy.CopyFromDataset(*src);
    QVERIFY(copy.Active());
    QCOMPARE(copy.FieldCount(), src->FieldCount());
    QCOMPARE(copy.FieldByName("JIN_E")->DataType(), ftCurrency);
    QCOMPARE(copy.FieldByName("JIN_E")->DisplayLabel(), QString("金额"));
    QCOMPARE(dump(copy), dump(*src));
    // The pointer is compared after EmptyTable(): emptying removes rows but keeps the field
    // objects, so pointers held elsewhere stay good. Clear(), at the end, removes the fields as
    // well.
    TField* kept = copy.FieldByName("PIN_MING");
    copy.EmptyTable();
    QVERIFY(copy.Active());
    QVERIFY(copy.IsEmpty());
    QCOMPARE(copy.FieldByName("PIN_MING"), kept);
    copy.Close();
    copy.Open();
    QVERIFY(copy.IsEmpty());
    copy.AppendRecord({1, "x"});
    copy.Close();
    copy.Open();                                 // memory rows stay across close and open
    QCOMPARE(copy.RecordCount(), 1);
    copy.Clear();
    QCOMPARE(copy.FieldCount(), 0);
}

void TestDataset::gridShowsWhatTheDatasetHolds()
{
    auto ds = makeItems();
    ds->FieldByName("JIN_E")->SetDisplayFormat("0.00");
    ds->FieldByName("JIN_E")->SetDisplayLabel("金额");
    // Hiding the field hides its column without removing it, so ColumnCount() stays 8 and the
    // column numbers do not shift.
    ds->FieldByName("ZHUANG_TAI")->SetVisible(false);
    TDBGrid grid;
    grid.setObjectName("DBGrid_Items");
    grid.resize(800, 300);
    grid.SetDataSet(ds.get());
    grid.show();
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.ColumnCount(), 8);
    QCOMPARE(grid.ColumnTitle(4), QString("金额"));
    QCOMPARE(grid.ColumnTitle(1), QString("TIAO_MA"));
    QVERIFY(grid.isColumnHidden(7));
    QVERIFY(!grid.ColumnVisible(7));
    QCOMPARE(grid.CellText(0, 4), QString("12.50"));
    QCOMPARE(grid.CellText(2, 4), QString("100.00"));
    QCOMPARE(grid.CellText(4, 4), QString("-3.00"));
    QCOMPARE(grid.CellText(2, 2), QString("O'Neil 书"));
    QCOMPARE(grid.model()->data(grid.model()->index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);

    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(6);
    // With two decimals 1.005 must show as 1.01. As a double it is slightly less than 1.005 and
    // would round to 1.00, so the text has to be formed from the decimal value.
    ds->FieldByName("JIN_E")->SetAsString("1.005");
    QCOMPARE(grid.model()->rowCount(), 6);         // the row being added shows
    QCOMPARE(grid.CellText(5, 4), QString("1.01"));
    ds->Post();
    QCOMPARE(gridDump(grid), dump(*ds));
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("PIN_MING")->SetAsString("香蕉");
    ds->Post();
    QCOMPARE(grid.CellText(1, 2), QString("香蕉"));
    ds->Delete();
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(gridDump(grid), dump(*ds));
    ds->SetFilter("JIN_E>0");
    ds->SetFiltered(true);
    QCOMPARE(gridDump(grid), dump(*ds));
    // After the delete of ID 2 the amounts are 12.5, 100.0001, 7.25, -3 and 1.005, four of them
    // above zero. Close() empties the grid, and reopening shows four rows again, so the filter
    // outlasts it.
    QCOMPARE(grid.model()->rowCount(), 4);
    ds->FieldByName("ZHUANG_TAI")->SetVisible(true);
    QVERIFY(!grid.isColumnHidden(7));
    ds->Close();
    QCOMPARE(grid.model()->rowCount(), 0);
    ds->Open();
    QCOMPARE(grid.model()->rowCount(), 4);
}

void TestDataset::gridAndCursorFollowEachOther()
{
    auto ds = makeItems();
    TDataSource source;
    int dataChanges = 0;
    source.OnDataChange = [&](TDataSource&) { ++dataChanges; };
    source.SetDataSet(ds.get());
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.resize(600, 300);
    grid.show();
    QCOMPARE(grid.DataSet(), ds.get());
    QCOMPARE(grid.currentIndex().row(), 0);
    // ID 4 is record 4 but model row 3, since the model counts from 0.
    ds->Locate("ID", 4);
    QCOMPARE(grid.currentIndex().row(), 3);
    QVERIFY(dataChanges > 0);
    QVERIFY(grid.selectionModel()->isRowSelected(3, QModelIndex()));
    int scrolls = 0;
    // Hooked up just before the grid moves, so the count covers that one move. It must be exactly
    // one: the dataset's answer to the grid must not come back as a second scroll.
    ds->AfterScroll = [&](TDataSet&) { ++scrolls; };
    grid.setCurrentIndex(grid.model()->index(1, 2));
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(scrolls, 1);
    // A refused post keeps the dataset, and the grid goes back to its row.
    ds->BeforePost = [](TDataSet&) { return false; };
    ds->Edit();
    ds->FieldByName("PIN_MING")->SetAsString("x");
    grid.setCurrentIndex(grid.model()->index(4, 2));
    QCOMPARE(ds->RecNo(), 2);
    // The grid goes back to the dataset's row on a later turn of the event loop, not inside
    // setCurrentIndex(), so the check needs the events handled first.
    QCoreApplication::processEvents();
    QCOMPARE(grid.currentIndex().row(), 1);
}

void TestDataset::gridEditingGoesThroughPost()
{
    auto ds = makeItems();
    TDBGrid grid;
    grid.SetDataSet(ds.get());
    QVERIFY(grid.ReadOnly());
    QVERIFY(!grid.model()->setData(grid.model()->index(0, 2), "x"));
    grid.SetReadOnly(false);
    int posts = 0;
    ds->AfterPost = [&](TDataSet&) { ++posts; };
    // One setData() does the whole edit: it moves the dataset to record 3 (model row 2), sets the
    // field and posts, which the single AfterPost call confirms.
    QVERIFY(grid.model()->setData(grid.model()->index(2, 4), "5.5"));
    QCOMPARE(posts, 1);
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->FieldByName("JIN_E")->AsCurrency(), Currency::fromString("5.5"));
    // Text the field refuses makes setData() answer false, and the edit it began is cancelled.
    // Otherwise the dataset would stay in edit state behind a cell editor that has closed.
    QVERIFY(!grid.model()->setData(grid.model()->index(2, 4), "abc"));
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(ds->FieldByName("JIN_E")->AsCurrency(), Currency::fromString("5.5"));
}

void TestDataset::gridWaitsWhileControlsAreDisabled()
{
    auto ds = makeItems();
    TDBGrid grid;
    grid.SetDataSet(ds.get());
    ds->DisableControls();
    ds->AppendRecord({6, "E006"});
    ds->First();
    ds->Delete();
    // One row added and one deleted leave five, the same number as before, so the count alone
    // cannot show whether the grid has been told. The comparison with dump() after
    // EnableControls() does.
    QCOMPARE(grid.model()->rowCount(), 5);          // not told yet
    // Model row 5 is the sixth, one beyond the rows the grid knows; the answer is an empty text.
    QCOMPARE(grid.CellText(5, 0), QString());       // and never reads beyond the data
    ds->EnableControls();
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(gridDump(grid), dump(*ds));
    QCOMPARE(grid.currentIndex().row(), 0);
}

void TestDataset::gridTitlesFollowTitlesAndSizedColumnsFollowCells()
{
    auto ds = makeItems();
    TDBGrid grid;
    grid.SetDataSet(ds.get());
    grid.resize(600, 300);
    grid.show();
    QHeaderView* titles = grid.horizontalHeader();
    titles->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Header and column sizes are worked out on later turns of the event loop, so the events are
    // handled here and before each later reading of a width or height.
    QCoreApplication::processEvents();
    const int nameWidth = grid.columnWidth(2);
    const int titleHeight = titles->height();
    // A cell grows: the column sized to its contents grows with it, the
    // title row keeps its height.
    ds->Locate("ID", 4);
    ds->Edit();
    ds->FieldByName("PIN_MING")->SetAsString(QString(60, QLatin1Char('W')));
    ds->Post();
    QCoreApplication::processEvents();
    QVERIFY(grid.columnWidth(2) > nameWidth);
    QCOMPARE(titles->height(), titleHeight);
    // A new row does not change the titles either.
    ds->AppendRecord({6, "E006", "egg"});
    QCoreApplication::processEvents();
    QCOMPARE(titles->height(), titleHeight);
    QCOMPARE(titles->sizeHint().height(), titleHeight);
    // A title of two lines makes the title row taller.
    ds->FieldByName("TIAO_MA")->SetDisplayLabel(QStringLiteral("条码\n编号"));
    QCoreApplication::processEvents();
    QVERIFY(titles->height() > titleHeight);
    QCOMPARE(titles->height(), titles->sizeHint().height());
}

namespace {
// A style that paints behind every cell, also behind cells neither selected
// nor given a background.
class Cell_Panel_Style : public QProxyStyle {
public:
    // A proxy style takes ownership of the style it wraps. So a new style is created by the name
    // of the application's one, instead of handing over the object that the application still
    // uses.
    Cell_Panel_Style() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The fill keeps inside the cell's edges, and the normal painting follows on top of it.
        // gridPaintsAsTheTableDoes searches the picture for this very colour, so the two places
        // must change together.
        if (element == PE_PanelItemViewItem && !(option->state & State_Selected))
            painter->fillRect(option->rect.adjusted(1, 1, -2, -2), QColor(200, 230, 255));
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};
} // namespace

// The grid's own cell texts and grid lines give the very pixels of the
// table's own painting (the style's cell delegate, the table's pen), over
// the whole grid and over parts of it.
void TestDataset::gridPaintsAsTheTableDoes_data()
{
    QTest::addColumn<int>("hiddenColumn");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("area");   // empty: the whole viewport
    QTest::addColumn<bool>("panelStyle");   // a style painting behind every cell
    // A hidden column of -1 means none is hidden. The scroll point holds scroll bar values, x for
    // the horizontal bar and y for the vertical one.
    QTest::newRow("whole grid") << -1 << false << QPoint() << QRect() << false;
    QTest::newRow("wrapping texts") << -1 << true << QPoint() << QRect() << false;
    QTest::newRow("hidden column") << 1 << false << QPoint() << QRect() << false;
    QTest::newRow("scrolled") << -1 << false << QPoint(37, 5) << QRect() << false;
    QTest::newRow("part of it") << -1 << false << QPoint() << QRect(13, 7, 151, 61) << false;
    QTest::newRow("part, scrolled, hidden column") << 3 << true << QPoint(50, 3) << QRect(40, 20, 300, 35) << false;
    QTest::newRow("style painting behind cells") << -1 << false << QPoint() << QRect() << true;
    QTest::newRow("style painting behind cells, part") << -1 << false << QPoint(20, 2) << QRect(13, 7, 151, 61) << true;
}

void TestDataset::gridPaintsAsTheTableDoes()
{
    QFETCH(int, hiddenColumn);
    QFETCH(bool, wrap);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, area);
    QFETCH(bool, panelStyle);
    auto ds = makeItems();
    // Brings the table to 40 rows so that it can scroll. Each seventh new row (7, 14, 21, 28, 35)
    // gets 90 wide letters, too long for its cell, to cover shortened and wrapped texts; the dates
    // stay null for empty cells.
    for (int i = 6; i <= 40; ++i)
        ds->AppendRecord({i, QStringLiteral("X%1").arg(i), i % 7 ? QStringLiteral("商品 %1").arg(i) : QString(90, QLatin1Char('W')),
                          QStringLiteral("仓"), money(QByteArray::number(i * 1.25).constData()), double(i), QVariant(), i % 2 == 0});
    ds->Locate("ID", 3);
    Cell_Panel_Style cellPanels;   // outlives the grid
    TDBGrid grid;
    if (panelStyle) {
        grid.setStyle(&cellPanels);
        // A style set on a widget does not pass to its children, so the viewport needs it
        // separately.
        grid.viewport()->setStyle(&cellPanels);
    }
    grid.SetDataSet(ds.get());
    grid.resize(420, 260);
    if (hiddenColumn >= 0) grid.SetColumnVisible(hiddenColumn, false);
    grid.SetColumnAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    grid.setWordWrap(wrap);
    grid.show();
    grid.setFocus();
    QCoreApplication::processEvents();
    // The bars get their ranges when the shown grid has been laid out, hence the events handled
    // just before. Set earlier, the values would be cut to the old range.
    grid.horizontalScrollBar()->setValue(scroll.x());
    grid.verticalScrollBar()->setValue(scroll.y());
    QCoreApplication::processEvents();
    auto paint = [&] {
        QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. The fill gives pixels that are not painted, such as
        // those outside a partial area, the same value in both pictures.
        image.fill(Qt::magenta);
        grid.viewport()->render(&image, QPoint(), area.isEmpty() ? QRegion(grid.viewport()->rect()) : QRegion(area));
        return image;
    };
    const QImage mine = paint();
    QCOMPARE(paint(), mine);   // the texts laid out before, drawn again
    // The view does not own its delegate, so the grid's own one survives the exchange and can be
    // put back below. The plain delegate is a child of the grid and goes with it.
    QAbstractItemDelegate* own = grid.itemDelegate();
    grid.setItemDelegate(new QStyledItemDelegate(&grid));
    grid.setGridStyle(Qt::SolidLine);
    const QImage table = paint();
    grid.setItemDelegate(own);
    // The pictures are saved before the comparison, because a failing QCOMPARE leaves the function
    // at once and they would be missing just when they are wanted.
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS")) {
        mine.save(QDir::temp().filePath(QStringLiteral("grid_mine.png")));
        table.save(QDir::temp().filePath(QStringLiteral("grid_table.png")));
    }
    QCOMPARE(mine, table);
    if (panelStyle) {
        // Two equal pictures would also result if neither had drawn the panels, so at least one
        // pixel of the panel colour must be there.
        bool panelShown = false;
        for (int y = 0; y < mine.height() && !panelShown; ++y)
            for (int x = 0; x < mine.width() && !panelShown; ++x) panelShown = mine.pixelColor(x, y) == QColor(200, 230, 255);
        QVERIFY(panelShown);
    }
}

// The window's pixels on the screen (what was painted, not a fresh
// painting) stay those of the grid drawn anew while its rows and columns
// make the scroll bars come, move and go.
void TestDataset::gridScrollBarsOnScreenFollowTheRows()
{
    auto ds = makeItems();
    TDBGrid grid;
    grid.SetDataSet(ds.get());
    // Three columns of 80 make 240, which fits in the width of 320, so the test starts without a
    // horizontal bar and each bar that appears later comes from a step of the test.
    for (int column = 3; column < grid.ColumnCount(); ++column) grid.SetColumnVisible(column, false);
    for (int column = 0; column < 3; ++column) grid.SetColumnWidth(column, 80);
    grid.resize(320, 160);
    grid.show();
    auto onScreenAsDrawn = [&grid](const char* step) {
        // The table lays out and paints a resized column on its next turns.
        for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
        // Compares what the window system shows with a fresh painting of the same grid. Both go to
        // one format first, since images of different formats do not compare as equal by their
        // pixels alone.
        const QImage screen = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (screen != drawn && qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS")) {
            screen.save(QDir::temp().filePath(QStringLiteral("grid_screen_%1.png").arg(QLatin1String(step))));
            drawn.save(QDir::temp().filePath(QStringLiteral("grid_drawn_%1.png").arg(QLatin1String(step))));
        }
        return screen == drawn;
    };
    QVERIFY(onScreenAsDrawn("shown"));
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    QVERIFY(!grid.horizontalScrollBar()->isVisible());
    for (int i = 6; i <= 40; ++i) ds->AppendRecord({i, QStringLiteral("X%1").arg(i), QStringLiteral("商品 %1").arg(i)});
    QVERIFY(onScreenAsDrawn("rows added"));
    QVERIFY(grid.verticalScrollBar()->isVisible());
    // The widths are now 80 + 80 + 500 = 660 against 320, which brings the horizontal bar. Hiding
    // this column later leaves 160 and must take the bar away again.
    grid.SetColumnWidth(2, 500);
    QVERIFY(onScreenAsDrawn("wide column"));
    QVERIFY(grid.horizontalScrollBar()->isVisible());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    ds->Last();
    QVERIFY(onScreenAsDrawn("scrolled"));
    grid.SetColumnVisible(2, false);
    QVERIFY(onScreenAsDrawn("column hidden"));
    QVERIFY(!grid.horizontalScrollBar()->isVisible());
    // With the controls disabled the grid learns of the 38 deletions at once and has to go from 40
    // rows to 2 in a single step. Deleting from the last row moves the cursor back each time, so
    // the loop needs no move of its own.
    ds->DisableControls();
    while (ds->RecordCount() > 2) ds->Delete();
    ds->EnableControls();
    QVERIFY(onScreenAsDrawn("rows gone"));
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    grid.resize(200, 90);
    grid.SetColumnVisible(2, true);
    QVERIFY(onScreenAsDrawn("smaller"));
}

// A list read again (searched, sorted, shown in full) gets its new rows under
// the columns as the user left them; a statement with other columns gets
// their titles.
void TestDataset::gridOverAQueryReadAgain()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    Sql_Exec(c, "create table T_LIST (ID integer not null primary key, CODE varchar(20), NAME varchar(40))");
    for (int i = 1; i <= 30; ++i) Sql_Exec(c, "insert into T_LIST values (?, ?, ?)", {i, QStringLiteral("C%1").arg(i), QStringLiteral("名称 %1").arg(i)});
    TZQuery q;
    q.SetSQL("select * from T_LIST where ID <= :LAST order by ID");
    q.ParamByName("LAST")->setValue(30);
    q.Open();
    TDBGrid grid;
    grid.SetDataSet(&q);
    grid.resize(400, 200);
    grid.show();
    QCoreApplication::processEvents();
    // The width is changed through the header, as a drag does, not through the grid's
    // SetColumnWidth(), so the grid must pick up widths it did not set itself.
    grid.horizontalHeader()->resizeSection(2, 177);   // as the user drags it
    grid.SetColumnVisible(1, false);
    q.FieldByName("NAME")->SetDisplayLabel(QStringLiteral("名称"));
    // Moves cursor and view to the end, so that the later checks for the first row and a scroll
    // value of 0 show that reopening starts at the top.
    q.Last();
    QCoreApplication::processEvents();

    q.Close();
    q.ParamByName("LAST")->setValue(3);
    q.Open();
    QCoreApplication::processEvents();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.CellText(2, 2), QStringLiteral("名称 3"));
    QCOMPARE(grid.ColumnWidth(2), 177);
    QVERIFY(!grid.ColumnVisible(1));
    QCOMPARE(grid.ColumnTitle(2), QStringLiteral("名称"));
    QCOMPARE(grid.currentIndex().row(), 0);   // on the first row, as the dataset is
    QCOMPARE(q.RecNo(), 1);
    QCOMPARE(grid.verticalScrollBar()->value(), 0);

    // Another statement: other columns in another order, each with its own
    // title and width.
    q.Close();
    q.SetSQL("select NAME, ID from T_LIST where ID > 28 order by ID desc");
    q.Open();
    QCoreApplication::processEvents();
    QCOMPARE(grid.ColumnCount(), 2);
    QCOMPARE(grid.ColumnTitle(0), QStringLiteral("名称"));
    QCOMPARE(grid.ColumnTitle(1), QStringLiteral("ID"));
    // NAME was column 2 and is now column 0, yet keeps its width of 177 and its label: the layout
    // goes with the field's name, not with the column number.
    QCOMPARE(grid.ColumnWidth(0), 177);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.CellText(0, 0), QStringLiteral("名称 30"));
    // Column 1 was hidden while it was CODE. It is ID now, and the hiding must not pass to it by
    // its position.
    QVERIFY(grid.ColumnVisible(0) && grid.ColumnVisible(1));
}

// ---------------------------------------------------------------- queries

void TestDataset::queryRoundTripOnItems()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    QVERIFY(f.openShared());
    TZQuery q;
    q.SetSQL("select * from SHANG_PIN_BIAO order by ID");
    q.Open();
    QVERIFY(q.IsEmpty());
    QCOMPARE(q.UpdateTable(), QString("SHANG_PIN_BIAO"));
    QCOMPARE(q.FieldByName("LING_SHOU_JIA")->DataType(), ftCurrency);
    QCOMPARE(q.FieldByName("CAN_YU_DA_ZHE")->DataType(), ftInteger);
    QCOMPARE(q.FieldByName("SHI_JIAN")->DataType(), ftDateTime);
    QCOMPARE(q.FieldByName("TU_PIAN")->DataType(), ftBlob);

    const int id = Next_Generator_Id("SHANG_PIN_BIAO");
    // Quotes, a semicolon and a comment sign must arrive as plain text, which holds when the value
    // is sent as a parameter and not built into the statement.
    const QString name = QString::fromUtf8("O'Neil \"牛\" 1=1; --");
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 20, 30));
    q.Append();
    q.FieldByName("ID")->SetAsInteger(id);
    q.FieldByName("TIAO_MA")->SetAsString("6901234567892");
    q.FieldByName("PIN_MING")->SetAsString(name);
    q.FieldByName("LING_SHOU_JIA")->SetAsCurrency(Currency::fromString("12.3456"));
    q.FieldByName("CAN_YU_DA_ZHE")->SetAsBoolean(false);
    q.FieldByName("SHI_JIAN")->SetAsDateTime(when);
    QVERIFY(q.Post());

    // A second query reads the row, so the checks below see what the database stored and not the
    // values q still holds in memory.
    TZQuery r;
    r.SetSQL("select * from SHANG_PIN_BIAO where ID = :ID");
    r.ParamByName("id")->setValue(id);
    r.Open();
    QCOMPARE(r.RecordCount(), 1);
    QCOMPARE(r.FieldByName("LING_SHOU_JIA")->AsCurrency().raw(), qint64(123456));
    QCOMPARE(r.FieldByName("LING_SHOU_JIA")->AsString(), QString("12.3456"));
    QCOMPARE(r.FieldByName("PIN_MING")->AsString(), name);
    QCOMPARE(r.FieldByName("CAN_YU_DA_ZHE")->AsInteger(), 0);
    QVERIFY(!r.FieldByName("CAN_YU_DA_ZHE")->AsBoolean());
    // The field was not touched before the post, and the default of 1 shows that the insert left
    // the column out. Sending null for it would have suppressed the default.
    QCOMPARE(r.FieldByName("CAN_YU_JI_FEN")->AsInteger(), 1);       // the column default
    QCOMPARE(r.FieldByName("SHI_JIAN")->AsDateTime(), when);
    QVERIFY(r.FieldByName("JIN_JIA")->IsNull());

    // Edit writes only what changed, by key.
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set BEI_ZHU = 'kept' where ID = ?", {id});
    // The update above went past q, whose own copy of BEI_ZHU is still null. Were the whole row
    // written back, 'kept' would be lost.
    QVERIFY(q.Locate("ID", id));
    q.Edit();
    q.FieldByName("LING_SHOU_JIA")->SetAsString("-0.0001");
    q.FieldByName("PIN_MING")->SetAsString("it's");
    QVERIFY(q.Post());
    r.Refresh();
    QCOMPARE(r.FieldByName("LING_SHOU_JIA")->AsCurrency().raw(), qint64(-1));
    QCOMPARE(r.FieldByName("PIN_MING")->AsString(), QString("it's"));
    QCOMPARE(r.FieldByName("BEI_ZHU")->AsString(), QString("kept"));

    // Locate without regard to letter case; delete by key.
    q.AppendRecord({Next_Generator_Id("SHANG_PIN_BIAO"), "ab12"});
    q.Refresh();
    QCOMPARE(q.RecordCount(), 2);
    QVERIFY(q.Locate("TIAO_MA", "AB12", loCaseInsensitive));
    QVERIFY(q.Delete());
    // The count is asked of the database after each delete, since the dataset dropping its own row
    // would not prove that the table's row went.
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from SHANG_PIN_BIAO").toInt(), 1);
    QVERIFY(q.Locate("ID", id));
    QVERIFY(q.Delete());
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from SHANG_PIN_BIAO").toInt(), 0);
    q.Close();
    q.Open();
    QVERIFY(q.IsEmpty());
}

void TestDataset::queryMoneyRoundTrip_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("smallest") << "0.0001";
    QTest::newRow("smallest negative") << "-0.0001";
    QTest::newRow("four decimals") << "12.3456";
    QTest::newRow("zero") << "0";
    QTest::newRow("large") << "123456789.1234";
    QTest::newRow("eleven integer digits") << "99999999999.9999";
    QTest::newRow("eleven integer digits, negative") << "-99999999999.9999";
    QTest::newRow("twelve integer digits") << "199999999999.9999";
    // At this size neighbouring doubles are about 0.00006 apart, more than half of the 0.0001
    // step. An amount that passes through a double on its way keeps its last decimal only if it is
    // rounded to four decimals again.
    QTest::newRow("twelve integer digits, odd last decimal") << "299999999999.9997";
    QTest::newRow("half a trillion") << "-512345678901.2345";
}

void TestDataset::queryMoneyRoundTrip()
{
    QFETCH(QString, amount);
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    const Currency c = Currency::fromString(amount);
    TZQuery q;
    q.SetSQL("select ID, JIN_JIA from SHANG_PIN_BIAO");
    q.Open();
    q.Append();
    q.FieldByName("ID")->SetAsInteger(1);
    q.FieldByName("JIN_JIA")->SetAsCurrency(c);
    QVERIFY(q.Post());
    // The cast has the server itself turn the stored amount into text, so this check does not
    // depend on how the number is read back here.
    QCOMPARE(Sql_Value(Shared_Connection(), "select cast(JIN_JIA as varchar(40)) from SHANG_PIN_BIAO").toString(),
             c.toString());
    q.Close();
    q.Open();
    QCOMPARE(q.FieldByName("JIN_JIA")->AsCurrency().raw(), c.raw());
    // A sum comes back as money too.
    TZQuery s;
    s.SetSQL("select sum(JIN_JIA) as TOTAL, count(*) as N from SHANG_PIN_BIAO");
    s.Open();
    QCOMPARE(s.FieldByName("TOTAL")->DataType(), ftCurrency);
    QCOMPARE(s.FieldByName("TOTAL")->AsCurrency().raw(), c.raw());
    QCOMPARE(s.FieldByName("N")->AsInteger(), 1);
    QCOMPARE(s.UpdateTable(), QString("SHANG_PIN_BIAO"));
    // Written by the server from text, read by the dataset.
    Sql_Exec(Shared_Connection(), QString("update SHANG_PIN_BIAO set LING_SHOU_JIA = %1").arg(c.toString()));
    q.Refresh();
    QCOMPARE(q.FieldByName("JIN_JIA")->AsCurrency().raw(), c.raw());
    TZQuery r;
    r.SetSQL("select LING_SHOU_JIA from SHANG_PIN_BIAO");
    r.Open();
    QCOMPARE(r.FieldByName("LING_SHOU_JIA")->AsCurrency().raw(), c.raw());
}

void TestDataset::queryParamsAndTextBlobs()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    Sql_Exec(c, "create table T_NOTE (ID integer not null primary key, K varchar(20), NOTE blob sub_type 1, RAW blob sub_type 0)");

    TZQuery q;
    // The two spellings :K and :k are one parameter, and the names inside the quoted text and the
    // comment are none, so the count is 1. The line break ends the comment, so the order by is
    // still part of the statement.
    q.SetSQL("select * from T_NOTE where K = :K or K = :k or K = ':NOT_A_PARAM' -- :NOR_THIS\n order by ID");
    QCOMPARE(q.ParamCount(), 1);
    QVERIFY_THROWS_EXCEPTION(DataSetError, q.ParamByName("NOT_A_PARAM"));
    q.ParamByName("K")->SetAsString("a'b");
    q.Open();
    QVERIFY(q.IsEmpty());
    QCOMPARE(q.FieldByName("NOTE")->DataType(), ftMemo);
    QCOMPARE(q.FieldByName("RAW")->DataType(), ftBlob);
    const QString text = QString::fromUtf8("第一行\r\n第二行 'x'");
    q.Append();
    q.FieldByName("ID")->SetAsInteger(1);
    q.FieldByName("K")->SetAsString("a'b");
    q.FieldByName("NOTE")->SetAsString(text);
    // The length is given because the bytes start with a zero; taken as a C string the value would
    // be empty.
    q.FieldByName("RAW")->SetValue(QByteArray("\x00\x01\xff", 3));
    QVERIFY(q.Post());
    q.Refresh();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName("NOTE")->AsString(), text);
    QCOMPARE(q.FieldByName("RAW")->AsBytes(), QByteArray("\x00\x01\xff", 3));

    // A changed statement keeps the value of a parameter of the same name.
    q.SetSQL("select count(*) as N from T_NOTE where K = :K");
    QCOMPARE(q.ParamByName("K")->Value().toString(), QString("a'b"));
    q.Open();
    QCOMPARE(q.FieldByName("N")->AsInteger(), 1);

    TZQuery x;
    x.SetSQL("update T_NOTE set K = :NEW where ID = :ID");
    // ExecSQL() returns the number of rows the statement changed, here the one with ID 1.
    x.SetParams({{"NEW", "z"}, {"ID", 1}});
    QCOMPARE(x.ExecSQL(), 1);
    QCOMPARE(Sql_Value(c, "select K from T_NOTE").toString(), QString("z"));

    // A query over two tables cannot be written back.
    TZQuery j;
    j.SetSQL("select a.ID, b.ID from T_NOTE a join T_NOTE b on a.ID = b.ID");
    j.Open();
    // Both columns are called ID, so the second gets a suffix; without it a lookup by name could
    // not reach it.
    QCOMPARE(j.FieldNames(), QStringList({"ID", "ID_1"}));
    j.Edit();
    j.FieldByName("ID")->SetAsInteger(5);
    // Editing is allowed on such a query and the error comes at the post, which leaves the row in
    // edit state with its value.
    QVERIFY_THROWS_EXCEPTION(DataSetError, j.Post());
    QCOMPARE(j.State(), dsEdit);
}

void TestDataset::queryUpdateTable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::newRow("plain") << "select * from SHANG_PIN_BIAO" << "SHANG_PIN_BIAO";
    QTest::newRow("lower case, where") << "Select  * from shang_pin_biao Where ZHUANG_TAI=1 " << "SHANG_PIN_BIAO";
    QTest::newRow("first, params") << "Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(:TIAO_MA)"
                                   << "SHANG_PIN_BIAO";
    QTest::newRow("alias and order") << "select t.* from HUI_YUAN_BIAO t order by t.ID" << "HUI_YUAN_BIAO";
    QTest::newRow("order only") << "select * from HUI_YUAN_BIAO order by ID desc" << "HUI_YUAN_BIAO";
    // From here on the statements name no single table to write to, and the expected answer is an
    // empty name.
    QTest::newRow("join") << "select * from A join B on A.ID=B.ID" << "";
    QTest::newRow("two tables") << "select * from A, B" << "";
    QTest::newRow("union") << "select ID from A union select ID from B" << "";
    QTest::newRow("not a select") << "update A set X=1" << "";
}

void TestDataset::queryUpdateTable()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    // No fixture is opened: the table is found from the statement's text alone, so tables A and B
    // need not exist. A name set by hand takes precedence, for a join as well.
    TZQuery q;
    q.SetSQL(sql);
    QCOMPARE(q.UpdateTable(), table);
    q.SetTableName("OTHER");
    QCOMPARE(q.UpdateTable(), QString("OTHER"));
}

void TestDataset::queryPostInsideRolledBackTransaction()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    TZQuery q(&c);
    q.SetSQL("select * from SHANG_PIN_BIAO");
    q.Open();
    {
        Transaction t(c);
        // The post takes part in the open transaction and must not commit by itself, so the
        // rollback at the end of the block takes the row away. The count of 0 after it shows that.
        q.AppendRecord({1, "in-transaction"});
        TZQuery inside;
        inside.SetSQL("select count(*) as N from SHANG_PIN_BIAO");
        inside.Open();
        QCOMPARE(inside.FieldByName("N")->AsInteger(), 1);   // visible inside the transaction
        // not committed: the destructor rolls back
    }
    QCOMPARE(Sql_Value(c, "select count(*) from SHANG_PIN_BIAO").toInt(), 0);
    {
        Transaction t(c);
        q.AppendRecord({2, "committed"});
        t.commit();
    }
    QCOMPARE(Sql_Value(c, "select count(*) from SHANG_PIN_BIAO").toInt(), 1);
}

void TestDataset::queryRefreshKeepsRowAndLostUpdateIsReported()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    for (int i = 1; i <= 4; ++i)
        Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA) values (?, ?)", {i, QString("T%1").arg(i)});
    TZQuery q;
    q.SetSQL("select * from SHANG_PIN_BIAO order by ID");
    q.Open();
    q.Locate("ID", 3);
    Sql_Exec(c, "delete from SHANG_PIN_BIAO where ID = 1");
    q.Refresh();
    QCOMPARE(q.RecordCount(), 3);
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 3);         // the same row, at another position
    // ID 3 was record 3 and is record 2 once ID 1 is gone; Refresh() keeps to the row and not to
    // the number.
    QCOMPARE(q.RecNo(), 2);

    TBookmark b = q.GetBookmark();
    q.Close();
    q.Open();
    QVERIFY(q.GotoBookmark(b));                           // found again by its key
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 3);

    // Another till deleted the row: the post fails and nothing is lost here.
    Sql_Exec(c, "delete from SHANG_PIN_BIAO where ID = 3");
    q.Edit();
    q.FieldByName("TIAO_MA")->SetAsString("changed");
    // The update by key finds no row any more. This throws where a handler's refusal would return
    // false, and the typed text stays in the edit state so the user can still see it.
    QVERIFY_THROWS_EXCEPTION(DataSetError, q.Post());
    QCOMPARE(q.State(), dsEdit);
    QCOMPARE(q.FieldByName("TIAO_MA")->AsString(), QString("changed"));
    q.Cancel();
}

void TestDataset::queryColumnsFollowDefinitionChanges_data()
{
    // How the table's definition changes after the query has been opened
    // once, and what this program does before opening it again.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("by");       // "this program", or another attachment's "reopen" / "upgrade"
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("row");      // the row's values as shown
    QTest::newRow("column added here") << "ALTER TABLE T_LAYOUT ADD B NUMERIC(18,4)"
                                       << "this program" << "ID,A,M,B" << "1|x|12.5|";
    QTest::newRow("columns moved elsewhere, connection reopened") << "ALTER TABLE T_LAYOUT ALTER M POSITION 2"
                                                                  << "reopen" << "ID,M,A" << "1|12.5|x";
    QTest::newRow("column dropped elsewhere, then the upgrade") << "ALTER TABLE T_LAYOUT DROP A"
                                                                << "upgrade" << "ID,M" << "1|12.5";
}

void TestDataset::queryColumnsFollowDefinitionChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, by);
    QFETCH(QString, fields);
    QFETCH(QString, row);
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    if (by == "upgrade") {
        // From the second run on the upgrade changes nothing by itself.
        Upgrade_Schema(c);
        Upgrade_Schema(c);
    }
    Sql_Exec(c, "create table T_LAYOUT (ID integer not null primary key, A varchar(10), M numeric(18,4))");
    Sql_Exec(c, "insert into T_LAYOUT (ID, A, M) values (1, 'x', 12.5)");
    TZQuery q;
    q.SetSQL("select * from T_LAYOUT where ID = :ID");
    q.ParamByName("ID")->SetAsInteger(1);
    // This first opening makes the query know the old layout. The second one, after the change,
    // must not lay the new columns out by it.
    q.Open();
    QCOMPARE(q.FieldNames().join(','), QString("ID,A,M"));
    q.Close();

    if (by == "this program") {
        Sql_Exec(c, change);
    } else {
        // A second connection with its own plain QSqlQuery makes the change, so it bypasses this
        // program's Sql_Exec() and the shared connection cannot learn of it that way. It is closed
        // again before the shared one goes on.
        Connection other;
        QVERIFY(other.open(f.params()));
        QSqlQuery raw(other.database());
        QVERIFY2(raw.exec(change), qPrintable(raw.lastError().text()));
        raw.finish();
        other.close();
        // This is the one thing done between the foreign change and the next opening: either the
        // connection is opened anew or the upgrade runs, and after each the query must show the
        // new columns.
        if (by == "reopen") QVERIFY(c.open(f.params()));
        else Upgrade_Schema(c);
    }
    // The columns come as the statement was described at its preparing:
    // nothing asks the catalogue about the money column (the driver's
    // record would, a statement and a transaction of its own).
    QStringList catalogueAsked;
    {
        // The watch lives for the one Open() in this block, so later reads are not counted. The
        // list is declared outside because the callback writes to it and the check comes after the
        // watch has gone. System tables of Firebird have names starting with RDB$.
        Engine_Call_Watch watch([&](const Engine_Call& call) {
            if (call.kind == Engine_Call::Kind::Statement && call.sql.contains(QLatin1String("RDB$"))) catalogueAsked << call.sql;
        });
        q.Open();
    }
    QVERIFY2(catalogueAsked.isEmpty(), qPrintable(catalogueAsked.join('\n')));
    QCOMPARE(q.FieldNames().join(','), fields);
    QCOMPARE(dump(q), QStringList{row});
    // M must still be known as money though its position has changed in one of the cases, and
    // though the catalogue was not asked.
    QCOMPARE(q.FieldByName("M")->DataType(), ftCurrency);
    QCOMPARE(q.FieldByName("M")->AsCurrency(), Currency::fromString("12.5"));
}

QTEST_MAIN(TestDataset)
#include "test_dataset.moc"
