// A database error in the middle of an item entry, after the sale line was
// appended: the sale keeps no half-built line, and the next scan adds a whole
// one.
#include "sales_window_fixture.h"
#include "support/search_wait.h"

using namespace Sale_Line;

class TestSalesLineGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedEntryLeavesNoHalfLine();
private:
    Sales_Window_Fixture f;
};

void TestSalesLineGuard::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestSalesLineGuard::cleanupTestCase()
{
    f.finish();
}

void TestSalesLineGuard::failedEntryLeavesNoHalfLine()
{
    f.reset();
    const int id = f.addItem({"12345", "苹果", "3"});
    f.open();
    TZQuery item;
    item.SetSQL("select * from SHANG_PIN_BIAO where ID=:ID");
    item.ParamByName("ID")->SetAsInteger(id);
    item.Open();
    // The column is renamed only once the window's reads off its thread are
    // in: no other attachment of this process is then compiling a statement
    // as the table's definition changes under it.
    QVERIFY(Wait_For_Reads(f.form));

    // The category rule's look-up, made after the line is appended, fails.
    Connection& c = Shared_Connection();
    Sql_Exec(c, "alter table LEI_BIE_GUI_ZE_BIAO alter column LEI_BIE to LEI_BIE_GONE");
    bool failed = false;
    try {
        f.form->Add_Item_Line(item);
    } catch (const DbError&) {
        failed = true;
    }
    Sql_Exec(c, "alter table LEI_BIE_GUI_ZE_BIAO alter column LEI_BIE_GONE to LEI_BIE");
    QVERIFY(failed);
    QCOMPARE(f.lines().State(), dsBrowse);
    QCOMPARE(f.lines().RecordCount(), 0);

    // The next scan adds one whole line.
    f.scan("12345");
    QCOMPARE(f.lines().State(), dsBrowse);
    QCOMPARE(f.lines().RecordCount(), 1);
    f.lines().First();
    QCOMPARE(f.text(TIAO_MA), QString("12345"));
    QCOMPARE(f.real(SHU_LIANG), 1.0);
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("3"));
    QCOMPARE(f.text(SHOU_YIN_TAI), QString("01"));
    QVERIFY(!f.text(SHOU_YIN_YUAN).isEmpty());
    QCOMPARE(f.text(YE_WU_LEI_XING), QString("0"));
    QVERIFY(f.dialogs->messages().isEmpty());
}

QTEST_MAIN(TestSalesLineGuard)
#include "test_sales_line_guard.moc"
