// The batch changes of the item list driven offscreen on a real database:
// the batch prices (the rule as a table, the run over exactly the listed
// rows, rows the grid has not read included, all or none), the admin
// password, the three confirmations, the batch edit dialog for the item and
// the member list (the value checked against the column before the run),
// the item sales records with their totals, and the picture viewer.
#include "catalogue_fixture.h"

#include "catalogue/item_rules.h"
#include "catalogue/unit_batch_edit.h"
#include "catalogue/unit_item_records.h"
#include "catalogue/unit_items.h"
#include "catalogue/unit_show_picture.h"
#include "members/unit_members.h"
#include "window_base/batch_changes.h"
#include "window_base/module_form.h"
#include "window_base/sales_window_link.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include "widgets/date_presets.h"
#include "core/pinyin.h"
#include "core/unit_money.h"
#include "platform/report/report_engine.h"
#include "core/schema_upgrade.h"
#include "core/shop_settings.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>

namespace {

// The records' lines are read off the window's thread, and the totals of a
// list longer than its first read after them: both there.
bool Records_Shown(Tform_item_records* r)
{
    // The second wait runs only if the first succeeded. A filled amount box is taken as the sign
    // that the totals have arrived; the event loop keeps running meanwhile, for at most 30
    // seconds.
    return Wait_For_Searches(r) && QTest::qWaitFor([r] { return !r->Edit_Sales_Amount->text().isEmpty(); }, 30000);
}

} // namespace

// Tests the batch changes, sales records and picture viewer on a database set up anew for each
// test. Most batch tests follow one path: set the admin password, add items, open and narrow the
// list, queue the answers in the order the dialogs ask for them, run the menu entry, then read the
// columns back by SQL. Rows outside the narrowed list are added as a control, to show that a run
// touches only what is listed.
class TestItemBatch : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    TForm_Items* w = nullptr;

    // The list is read in the background, so the window is shown only after its first search has
    // ended; the tests can then use its rows at once.
    void openWindow()
    {
        w = new TForm_Items;
        QVERIFY(Wait_For_Searches());
        w->resize(1200, 700);
        QVERIFY(Show_Active(w));
    }
    void setAdminPassword(const QString& password)
    {
        // The update below changes nothing if there is no admin row, so one is added first, and
        // only when missing, to keep a single admin.
        if (db->count(QStringLiteral("select count(*) from YUAN_GONG_BIAO where DAI_MA='admin'")) == 0)
            db->addEmployee(900, QStringLiteral("admin"));
        db->exec(QStringLiteral("update YUAN_GONG_BIAO set MI_MA=? where DAI_MA='admin'"), {password});
    }
    // The member price starts at 99, a value that none of the tested rates produces from the
    // retail prices used. A row that still shows 99 was therefore not touched.
    int addPricedItem(const QString& barcode, const char* retail)
    {
        const int id = db->addItem(barcode, QStringLiteral("品") + barcode);
        db->exec(QStringLiteral("update SHANG_PIN_BIAO set LING_SHOU_JIA=?, HUI_YUAN_JIA=99 where ID=?"),
                 {QString::fromLatin1(retail), id});
        return id;
    }
    Currency itemMoney(int id, const char* column)
    {
        // A column name cannot be bound as a parameter, so it is put into the statement text; pass
        // only fixed column names here.
        return db->money(QStringLiteral("select %1 from SHANG_PIN_BIAO where ID=?").arg(QString::fromLatin1(column)), {id});
    }
    // The list narrowed the way the search dialog narrows it.
    void searchList(const QString& condition)
    {
        // The condition is added to the list's own statement, where L stands for the item table.
        // Batch runs take their rows from this narrowed list.
        w->ZQuery_SHANG_PIN_BIAO->Narrow_Statement(condition);
        w->ZQuery_SHANG_PIN_BIAO->Open();
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // The discount type is a setting of the whole program, not of the window. It is set to 0,
        // percent off, before each test and again after it, so a test that switches it cannot
        // affect the next.
        Change_Settings().Discount_Type = 0;
    }
    void cleanup()
    {
        Change_Settings().Discount_Type = 0;
        End_Window_Test(w, db);
    }

    void batchPriceRule_data();
    void batchPriceRule();
    void batchMemberPrice_data();
    void batchMemberPrice();
    void wrongPasswordChangesNothing();
    void refusedRateAndNeutralRate();
    void unreadRowsAreChangedToo();
    void zeroFamilyAsksThreeTimes();
    void taxNameAsTyped();
    void batchEditValueCheck_data();
    void batchEditValueCheck();
    void batchEditDialog();
    void batchEditRefusedRowChangesNothing();
    void batchEditFromTheMemberList();
    void itemRecordsTotalsFollowTheWarehouse();
    void itemRecordsPrintEveryRow();
    void pictureViewer();
    void pictureShownWhole_data();
    void pictureShownWhole();
    void pictureViewerStepsThroughTheSale();
};

void TestItemBatch::batchPriceRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("retail");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("refused");
    // Type 0 reads the rate as percent taken off: 50 * (100 - 20) / 100 = 40. Type 1, in the next
    // row, reads it as percent paid: 50 * 20 / 100 = 10.
    QTest::newRow("20 off") << "20" << 0 << "50" << "20" << "40" << false;
    QTest::newRow("20 paid") << "20" << 1 << "50" << "20" << "10" << false;
    // The outer blanks are ignored and decimals are kept: 10 * (100 - 87.5) / 100 = 1.25.
    QTest::newRow("blanks kept out") << " 87.5 " << 0 << "10" << "87.5" << "1.25" << false;
    // Text that is no number becomes the rate that leaves the price as it is: 0 for percent off,
    // 100 for percent paid. A slip in the box thus cannot set all prices to zero.
    QTest::newRow("not a number, off") << "abc" << 0 << "12.34" << "0" << "12.34" << false;
    // The leading 8 is not picked out of the text; the whole entry has to be a number.
    QTest::newRow("not a number, paid") << "8折" << 1 << "12.34" << "100" << "12.34" << false;
    QTest::newRow("blank, paid") << "" << 1 << "3" << "100" << "3" << false;
    // A comma is not accepted, neither as a decimal nor as a grouping sign, so the entry falls
    // back to the neutral 0.
    QTest::newRow("cleaned elsewhere, not here") << "1,5" << 0 << "10" << "0" << "10" << false;
    // 0.01 * 66.6667 / 100 = 0.00666667, rounded to the four decimals of Currency: 0.0067.
    QTest::newRow("third off rounds") << "33.3333" << 0 << "0.01" << "33.3333" << "0.0067" << false;
    QTest::newRow("all off") << "100" << 0 << "50" << "100" << "0" << false;
    // 50 * (100 - 150) / 100 = -25. A rate is refused when it makes prices negative; exactly 100,
    // in the row above, gives 0 and is allowed.
    QTest::newRow("more than all off") << "150" << 0 << "50" << "150" << "-25" << true;
    // A negative rate for percent off raises the price, 50 * 110 / 100 = 55, and is allowed. The
    // same -10 as percent paid gives -5 and is refused in the next row.
    QTest::newRow("markup") << "-10" << 0 << "50" << "-10" << "55" << false;
    QTest::newRow("negative share paid") << "-10" << 1 << "50" << "-10" << "-5" << true;
}

void TestItemBatch::batchPriceRule()
{
    QFETCH(QString, typed);
    QFETCH(int, discountType);
    QFETCH(QString, retail);
    QFETCH(QString, rate);
    QFETCH(QString, price);
    QFETCH(bool, refused);
    const Currency r = Batch_Rate(typed, discountType);
    QCOMPARE(r, Currency::fromString(rate));
    // The price function calculates refused rates too, for example -25, so a caller has to ask
    // Batch_Rate_Refused before it writes anything.
    QCOMPARE(Batch_Price(Currency::fromString(retail), r, discountType), Currency::fromString(price));
    QCOMPARE(Batch_Rate_Refused(r, discountType), refused);
}

void TestItemBatch::batchMemberPrice_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("price50");
    QTest::addColumn<QString>("price20");
    QTest::newRow("percent off") << 0 << "40" << "16";
    QTest::newRow("percent paid") << 1 << "10" << "4";
}

// Runs the whole path through the menu entry for both discount types and checks the listed rows,
// the rows outside the list and the position in the list afterwards.
void TestItemBatch::batchMemberPrice()
{
    QFETCH(int, discountType);
    QFETCH(QString, price50);
    QFETCH(QString, price20);
    Change_Settings().Discount_Type = discountType;
    setAdminPassword(QStringLiteral("pw1"));
    const int b1 = addPricedItem(QStringLiteral("B1"), "50");
    const int b2 = addPricedItem(QStringLiteral("B2"), "20");
    const int b3 = addPricedItem(QStringLiteral("B3"), "8");
    const int x1 = addPricedItem(QStringLiteral("X1"), "30");
    // X2 has the same retail price as B1 but is not listed: rows are chosen by the list, not by
    // their price.
    const int x2 = addPricedItem(QStringLiteral("X2"), "50");
    openWindow();
    searchList(QStringLiteral("L.TIAO_MA starting with 'B'"));
    QCOMPARE(w->List_Row_Count(), 3);
    // The current row is moved to the second item, so that the check at the end can tell a kept
    // position from a jump to the first row.
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate(QStringLiteral("ID"), b2));

    // Answers are taken in the order they are queued: password, rate, confirmation. The stored
    // password is pw1, so this one also shows that letter case and outer blanks do not matter.
    db->dialogs->answerInput(QStringLiteral(" PW1 "));
    db->dialogs->answerInput(QStringLiteral("20"));
    db->dialogs->answer(DialogAnswer::Yes);
    w->MenuItem_Pi_Liang_Hui_Yuan_Jia->trigger();

    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认对当前所有商品会员价应用 20 折 ？")});
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("批量会员价操作完成。")});
    // The password box hides what is typed; the rate box does not.
    QCOMPARE(db->dialogs->inputMasks(), (QList<bool>{true, false}));
    QCOMPARE(itemMoney(b1, "HUI_YUAN_JIA"), Currency::fromString(price50));
    QCOMPARE(itemMoney(b2, "HUI_YUAN_JIA"), Currency::fromString(price20));
    // B3 is listed too. Only the change itself is checked here; 8 gives 6.4 or 1.6, depending on
    // the discount type.
    QVERIFY(itemMoney(b3, "HUI_YUAN_JIA") != M("99"));
    QCOMPARE(itemMoney(x1, "HUI_YUAN_JIA"), M("99"));
    QCOMPARE(itemMoney(x2, "HUI_YUAN_JIA"), M("99"));
    // Nothing else of the rows changed; the list shows the new values on
    // the row that was current, still searched.
    QCOMPARE(itemMoney(b1, "LING_SHOU_JIA"), M("50"));
    QCOMPARE(w->List_Row_Count(), 3);
    QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger(), b2);
    // Read from the list, not by SQL: the grid has to show the new price without the user
    // searching again.
    QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName(QStringLiteral("HUI_YUAN_JIA"))->AsCurrency(),
             Currency::fromString(price20));
}

void TestItemBatch::wrongPasswordChangesNothing()
{
    setAdminPassword(QStringLiteral("pw1"));
    const int b1 = addPricedItem(QStringLiteral("B1"), "50");
    openWindow();
    db->dialogs->answerInput(QStringLiteral("pw2"));
    // The handler is called directly for its result: false means that nothing was changed. The
    // menu action used elsewhere returns nothing.
    QVERIFY(!w->MenuItem_Pi_Liang_Hui_Yuan_JiaClick());
    // Only the password prompt and the error appear, so the rate is not asked for after a wrong
    // password.
    QCOMPARE(db->dialogs->texts(), (QStringList{QStringLiteral("请输入admin密码："), QStringLiteral("admin密码错误。")}));
    QCOMPARE(itemMoney(b1, "HUI_YUAN_JIA"), M("99"));
    // Cancel at the password: nothing, no message.
    db->dialogs->clear();
    db->dialogs->cancelInput();
    QVERIFY(!w->MenuItem_Pi_Liang_Jin_JiaClick());
    QCOMPARE(db->dialogs->messages(), QStringList());
    // An empty list asks nothing at all.
    db->dialogs->clear();
    searchList(QStringLiteral("L.TIAO_MA = 'none'"));
    // No password is queued here: with no rows listed, the handler has to return before its first
    // prompt.
    QVERIFY(!w->MenuItem_Pi_Liang_Hui_Yuan_JiaClick());
    QVERIFY(db->dialogs->texts().isEmpty());
}

void TestItemBatch::refusedRateAndNeutralRate()
{
    // The admin has an empty password here, and the empty answers below match it: a blank password
    // is compared like any other.
    setAdminPassword(QString());
    const int b1 = addPricedItem(QStringLiteral("B1"), "50");
    openWindow();
    // 150 percent off would make the prices negative: refused before the question.
    db->dialogs->answerInput(QString());
    // Percent off is the active type, so 150 would turn 50 into -25. No Yes is queued, as the
    // refusal comes before the confirmation.
    db->dialogs->answerInput(QStringLiteral("150"));
    QVERIFY(!w->MenuItem_Pi_Liang_Pi_Fa_JiaClick());
    QCOMPARE(db->dialogs->questions(), QStringList());
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("折扣率不能大于100。")});
    QCOMPARE(itemMoney(b1, "PI_FA_JIA"), M("0"));
    // Not a number under percent paid: the neutral 100, the retail price.
    Change_Settings().Discount_Type = 1;
    // The setting was switched while the window is open; the next run already uses it, so it is
    // read per run and not kept from the opening. Clearing the dialogs drops the texts of the
    // first run.
    db->dialogs->clear();
    db->dialogs->answerInput(QString());
    db->dialogs->answerInput(QStringLiteral("九折"));
    db->dialogs->answer(DialogAnswer::Yes);
    QVERIFY(w->MenuItem_Pi_Liang_Pi_Fa_JiaClick());
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认对当前所有商品批发价应用 100 折 ？")});
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("批量批发价操作完成。")});
    // The wholesale price started at 0 and becomes 50 * 100 / 100 = 50, so the neutral rate still
    // writes: it copies the retail price.
    QCOMPARE(itemMoney(b1, "PI_FA_JIA"), M("50"));
}

void TestItemBatch::unreadRowsAreChangedToo()
{
    // More items than the list reads when it opens: every listed one changes.
    setAdminPassword(QStringLiteral("pw1"));
    // Derived from the page size and not a fixed number, so that there are 50 rows beyond the
    // first read even if that size is changed.
    const int rows = Paged_First_Rows + 50;
    for (int i = 0; i < rows; ++i) addPricedItem(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), "10");
    const int other = addPricedItem(QStringLiteral("Q1"), "10");
    openWindow();
    searchList(QStringLiteral("L.TIAO_MA starting with 'P'"));
    // A condition of the test itself: if the list had already read every row, the run below would
    // not show that unread rows are changed.
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->RecordCount() < rows);
    db->dialogs->answerInput(QStringLiteral("pw1"));
    db->dialogs->answerInput(QStringLiteral("1.5"));
    db->dialogs->answer(DialogAnswer::Yes);
    QVERIFY(w->MenuItem_PI_LANG_JIN_FEN_BIClick());
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认对当前所有商品应用消费1元积 1.5 分 ？")});
    // Counted in the table, not in the grid, as the grid may not hold all rows. Q1 is not listed
    // and keeps its 0.
    QCOMPARE(db->count(QStringLiteral("select count(*) from SHANG_PIN_BIAO where JI_FEN=1.5")), rows);
    QCOMPARE(itemMoney(other, "JI_FEN"), M("0"));
}

void TestItemBatch::zeroFamilyAsksThreeTimes()
{
    setAdminPassword(QStringLiteral("pw1"));
    db->addWarehouse(QStringLiteral("W1"));
    const int a = db->addItem(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("7"), QStringLiteral("W1"));
    openWindow();
    // The entry is found by its object name, so renaming it in the window makes the check below
    // fail.
    auto* entry = w->findChild<QAction*>(QStringLiteral("MenuItem_modify_kucunshuliang"));
    QVERIFY(entry);
    const QString question = QStringLiteral("要将当前列表中的库存数量全部设置为0(不可恢复，需三次确认) ？");
    // Yes, Yes, No: nothing.
    db->dialogs->answerInput(QStringLiteral("pw1"));
    // Only two Yes are queued for three questions. The third confirmation is not given, and two
    // out of three must leave the stock at 7.
    db->dialogs->answer(DialogAnswer::Yes);
    db->dialogs->answer(DialogAnswer::Yes);
    entry->trigger();
    QCOMPARE(db->dialogs->questions(), (QStringList{question, question, question}));
    QCOMPARE(itemMoney(a, "KU_CUN_SHU_LIANG"), M("7"));
    db->dialogs->clear();
    db->dialogs->answerInput(QStringLiteral("pw1"));
    // Each of the three questions uses up one answer, so three are queued.
    for (int i = 0; i < 3; ++i) db->dialogs->answer(DialogAnswer::Yes);
    entry->trigger();
    QCOMPARE(itemMoney(a, "KU_CUN_SHU_LIANG"), M("0"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("批量操作完成。")});
    // No stock record is written.
    QCOMPARE(db->count(QStringLiteral("select count(*) from JIN_HUO_BIAO")), 0);
    // The warehouse entry shows with the warehouse box; the pinyin entry rewrites the search code.
    w->MenuItem_ModifysClick();
    // The entries are shown or hidden when the menu's own handler runs, so it is called before the
    // visibility is read.
    QVERIFY(w->MenuItem_Delete_CangKu->isVisible());
    db->dialogs->clear();
    db->dialogs->answerInput(QStringLiteral("pw1"));
    for (int i = 0; i < 3; ++i) db->dialogs->answer(DialogAnswer::Yes);
    // Needs the password and three confirmations like the zeroing. The expected code is calculated
    // with the same function from the item name.
    QVERIFY(w->MenuItem_Batch_PinYinClick());
    QCOMPARE(db->value(QStringLiteral("select JIAN_MA from SHANG_PIN_BIAO where ID=?"), {a}).toString(),
             Pinyin_Search_Code(QStringLiteral("甲")));
}

void TestItemBatch::taxNameAsTyped()
{
    setAdminPassword(QStringLiteral("pw1"));
    db->addTax(QStringLiteral("VAT"), QStringLiteral("13"));
    const int a = db->addItem(QStringLiteral("A1"), QStringLiteral("甲"));
    openWindow();
    db->dialogs->answerInput(QStringLiteral("pw1"));
    db->dialogs->answerInput(QStringLiteral("GST"));
    // GST is not in the tax table, so the run ends with the message and no confirmation is asked;
    // none is queued.
    QVERIFY(!w->MenuItem8Click());
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("此税率名称不存在。")});
    db->dialogs->clear();
    db->dialogs->answerInput(QStringLiteral("pw1"));
    // The lookup ignores letter case and outer blanks, so this finds VAT.
    db->dialogs->answerInput(QStringLiteral(" vat "));
    db->dialogs->answer(DialogAnswer::Yes);
    QVERIFY(w->MenuItem7Click());
    // The question repeats the entry with its blanks, while the stored value is trimmed. The
    // stored letter case is the typed one, "vat", not the VAT of the tax table.
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认对当前所有商品税率2设置为  vat   ？")});
    QCOMPARE(db->value(QStringLiteral("select SHUI_LV2 from SHANG_PIN_BIAO where ID=?"), {a}).toString(), QStringLiteral("vat"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("批量税率2操作完成。")});
}

void TestItemBatch::batchEditValueCheck_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("refused");
    // The field type travels through the table as an int, so the enum needs no declaration as a Qt
    // meta type; the test casts it back.
    const auto t = [](TFieldType f) { return int(f); };
    QTest::newRow("text") << t(TFieldType::String) << 10 << "abc" << QVariant(QStringLiteral("abc")) << false;
    // Empty text is a valid value for a text column, which lets a batch run clear it. For a number
    // the empty box is refused, as the "blank money" row shows.
    QTest::newRow("empty text") << t(TFieldType::String) << 10 << "" << QVariant(QString()) << false;
    // Three characters for a column of two: refused before the run, so the database is not asked
    // to store them.
    QTest::newRow("text too long") << t(TFieldType::String) << 2 << "abc" << QVariant() << true;
    QTest::newRow("money") << t(TFieldType::Currency) << 0 << "12.5" << M("12.5").toVariant() << false;
    QTest::newRow("letters for money") << t(TFieldType::Currency) << 0 << "abc" << QVariant() << true;
    QTest::newRow("blank money") << t(TFieldType::Currency) << 0 << "" << QVariant() << true;
    // Grouped digits are not cleaned up but refused, though money shown elsewhere may look like
    // this.
    QTest::newRow("grouped money") << t(TFieldType::Currency) << 0 << "1,200.00" << QVariant() << true;
    // The accepted whole number is handed on as a 64-bit value, even though its range is that of a
    // 32-bit column.
    QTest::newRow("whole") << t(TFieldType::Integer) << 0 << "-7" << QVariant(qlonglong(-7)) << false;
    QTest::newRow("decimal for whole") << t(TFieldType::Integer) << 0 << "1.5" << QVariant() << true;
    // 3000000000 is above 2147483647, the largest 32-bit integer.
    QTest::newRow("beyond a whole") << t(TFieldType::Integer) << 0 << "3000000000" << QVariant() << true;
    QTest::newRow("date") << t(TFieldType::Date) << 0 << "2026-02-28" << QVariant(QDate(2026, 2, 28)) << false;
    // The form is right, but February has no 30th day, so the calendar is checked as well.
    QTest::newRow("no date") << t(TFieldType::Date) << 0 << "2026-02-30" << QVariant() << true;
    QTest::newRow("date-time") << t(TFieldType::DateTime) << 0 << "2026-02-28 08:30:00"
                               << QVariant(QDateTime(QDate(2026, 2, 28), QTime(8, 30))) << false;
    // A picture column cannot be filled from typed text; it is refused whatever the text is.
    QTest::newRow("picture") << t(TFieldType::Blob) << 0 << "x" << QVariant() << true;
}

void TestItemBatch::batchEditValueCheck()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(bool, refused);
    const Batch_Edit_Value v = Check_Batch_Edit_Value(TFieldType(type), size, text);
    QCOMPARE(!v.refusal.isEmpty(), refused);
    // The value has a meaning only when there is no refusal text, so it is not compared for
    // refused rows.
    if (!refused) QCOMPARE(v.value, value);
}

void TestItemBatch::batchEditDialog()
{
    setAdminPassword(QStringLiteral("pw1"));
    // The last argument is the lower stock limit, 3, the column that is batch edited below. X1
    // gets the same value and stays outside the list.
    const int b1 = db->addItem(QStringLiteral("B1"), QStringLiteral("甲"), QStringLiteral("1"), QString(), QStringLiteral("3"));
    const int b2 = db->addItem(QStringLiteral("B2"), QStringLiteral("乙"), QStringLiteral("1"), QString(), QStringLiteral("3"));
    const int x1 = db->addItem(QStringLiteral("X1"), QStringLiteral("丙"), QStringLiteral("1"), QString(), QStringLiteral("3"));
    openWindow();
    searchList(QStringLiteral("L.TIAO_MA starting with 'B'"));
    // Through the menu: the password, then the dialog (acted on while it is shown).
    QStringList offered;
    QString answer;
    // The menu entry shows the dialog and returns only when it is closed, so the steps are
    // scheduled beforehand and run in the dialog's own event loop. Placed after the trigger they
    // would come too late.
    QTimer::singleShot(0, this, [&] {
        Tform_batch_edit* d = form_batch_edit;
        // If the dialog did not open, for example after a refused password, the lambda ends; the
        // offered list stays empty and the checks below report it.
        if (!d) return;
        for (int i = 0; i < d->ComboBox1->count(); ++i) offered << d->ComboBox1->itemText(i);
        // Nothing picked.
        Window_Click(d->BitBtn1);
        // Letters for a number column: refused before any question, the dialog stays.
        d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(QStringLiteral("库存下限")));
        d->Edit1->setText(QStringLiteral("abc"));
        Window_Click(d->BitBtn1);
        // A refused value must leave the dialog open so that the user can correct it; the same
        // dialog is used for the next attempt.
        answer = d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
        d->Edit1->setText(QStringLiteral(" 12 "));
        // The confirmations are queued only now. Had one of the two refused attempts asked a
        // question, it would have found no Yes waiting.
        for (int i = 0; i < 3; ++i) db->dialogs->answer(DialogAnswer::Yes);
        Window_Click(d->BitBtn1);
    });
    db->dialogs->answerInput(QStringLiteral("PW1"));
    w->MenuItem_batch_edit->trigger();
    // The global pointer is null again once the dialog has closed, so other code can use it to
    // tell whether one is open.
    QVERIFY(!form_batch_edit);
    // The first three fields and the hidden ones are never offered; an empty entry ends the list.
    QVERIFY(!offered.isEmpty());
    QCOMPARE(offered.last(), QString());
    for (const char* caption : {"序号", "条码", "品名"}) QVERIFY(!offered.contains(QString::fromUtf8(caption)));
    QVERIFY(offered.contains(QStringLiteral("库存下限")));
    // Hidden fields would appear under their column name; JIAN_MA stands for them here.
    QVERIFY(!offered.contains(QStringLiteral("JIAN_MA")));
    QCOMPARE(answer, QStringLiteral("open"));
    const QString question = QStringLiteral("要将当前列表中的 库存下限 列内容全部修改为 12 (需三次确认) ？");
    // The same question comes three times. It names the column by its caption and shows the value
    // trimmed, 12 instead of " 12 ".
    QCOMPARE(db->dialogs->questions(), (QStringList{question, question, question}));
    // One message per click, in order: no column picked, letters for a number, then the completed
    // run.
    QCOMPARE(db->dialogs->messages(), (QStringList{QStringLiteral("请选择要修改的列。"), QStringLiteral("输入的值不是数字。"),
                                                   QStringLiteral("批量修改完成。")}));
    QCOMPARE(itemMoney(b1, "KU_CUN_XIA_XIAN"), M("12"));
    QCOMPARE(itemMoney(b2, "KU_CUN_XIA_XIAN"), M("12"));
    QCOMPARE(itemMoney(x1, "KU_CUN_XIA_XIAN"), M("3"));
}

void TestItemBatch::batchEditRefusedRowChangesNothing()
{
    // A row the database refuses: counted and told, and no row changes.
    db->exec(QStringLiteral("ALTER TABLE SHANG_PIN_BIAO ADD CONSTRAINT TEST_B2_LIMIT CHECK (TIAO_MA <> 'B2' OR KU_CUN_XIA_XIAN < 100)"));
    // The constraint added above stops only B2 from reaching 100 or more. B1 could take the new
    // value of 500 without trouble.
    const int b1 = db->addItem(QStringLiteral("B1"), QStringLiteral("甲"), QStringLiteral("1"), QString(), QStringLiteral("3"));
    const int b2 = db->addItem(QStringLiteral("B2"), QStringLiteral("乙"), QStringLiteral("1"), QString(), QStringLiteral("3"));
    openWindow();
    Tform_batch_edit d;
    // The dialog is given its list and table directly, so neither the menu nor the password takes
    // part in this test.
    d.Set_Target(w, QStringLiteral("SHANG_PIN_BIAO"));
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("库存下限")));
    d.Edit1->setText(QStringLiteral("500"));
    for (int i = 0; i < 3; ++i) db->dialogs->answer(DialogAnswer::Yes);
    // All three questions are answered with Yes, so the false result comes from the database's
    // refusal and not from a missing confirmation.
    QVERIFY(!d.BitBtn1Click());
    QCOMPARE(db->dialogs->messages().size(), 1);
    QVERIFY2(db->dialogs->messages().first().startsWith(QStringLiteral("有 1 条记录不能修改：")),
             qPrintable(db->dialogs->messages().first()));
    QVERIFY(db->dialogs->messages().first().endsWith(QStringLiteral("没有修改任何记录。")));
    // B1 alone would have been accepted; its old 3 shows that the whole run is undone when one row
    // is refused.
    QCOMPARE(itemMoney(b1, "KU_CUN_XIA_XIAN"), M("3"));
    QCOMPARE(itemMoney(b2, "KU_CUN_XIA_XIAN"), M("3"));
    // A key that names neither list does nothing.
    db->dialogs->clear();
    // The key decides which table is changed. With an unknown one the handler ends before any
    // question or message, although a column and a value are still filled in.
    d.Batch_Edit_Table_Key = QStringLiteral("other");
    QVERIFY(!d.BitBtn1Click());
    QVERIFY(db->dialogs->texts().isEmpty());
}

void TestItemBatch::batchEditFromTheMemberList()
{
    setAdminPassword(QStringLiteral("pw1"));
    // G1 and G2 are of the type the list is narrowed to, O1 is not. All phone numbers start as
    // '1', so a changed row is easy to see.
    for (const char* card : {"G1", "G2", "O1"})
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, LEI_XING, DIAN_HUA, SHI_JIAN) "
                                "VALUES (gen_id(S_HUI_YUAN_BIAO_ID, 1), ?, ?, ?, '1', CURRENT_TIMESTAMP)"),
                 {QString::fromLatin1(card), QString::fromLatin1(card),
                  card[0] == 'G' ? QStringLiteral("金卡") : QStringLiteral("普通")});
    auto* m = new Tform_members;
    // The window is created directly here, so the global pointer to the open member list is set by
    // hand.
    form_members = m;
    m->resize(1200, 700);
    QVERIFY(Show_Active(m));
    // The guard deletes the window on every way out of the test, also after a failed check, and so
    // before cleanup ends the fixture with its database.
    auto closeMembers = qScopeGuard([m] { delete m; });
    m->Open_List_Now(QStringLiteral("select * from HUI_YUAN_BIAO where LEI_XING='金卡'"), QStringLiteral("ID"));
    QVERIFY(m->List_Has_Rows());
    QTimer::singleShot(0, this, [&] {
        Tform_batch_edit* d = form_batch_edit;
        if (!d) return;
        // The caption is taken from the field itself, so the test does not depend on how the phone
        // column is labelled.
        d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(m->ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("DIAN_HUA"))->DisplayLabel()));
        d->Edit1->setText(QStringLiteral("555"));
        for (int i = 0; i < 3; ++i) db->dialogs->answer(DialogAnswer::Yes);
        Window_Click(d->BitBtn1);
    });
    db->dialogs->answerInput(QStringLiteral("pw1"));
    m->MenuItem_batch_edit->trigger();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("批量修改完成。")});
    // Ordered by card: G1 and G2 are changed, O1 outside the list keeps its 1.
    QCOMPARE(db->column(QStringLiteral("select DIAN_HUA from HUI_YUAN_BIAO order by KA_HAO")),
             (QStringList{QStringLiteral("555"), QStringLiteral("555"), QStringLiteral("1")}));
}

void TestItemBatch::itemRecordsTotalsFollowTheWarehouse()
{
    db->addWarehouse(QStringLiteral("W1"));
    db->addWarehouse(QStringLiteral("W2"));
    const QDateTime now = QDateTime::currentDateTime();
    // The line number is also used as the minute of the sale, so among today's lines a higher
    // number is a later sale; the "newest first" check depends on it.
    auto line = [&](int id, const char* barcode, const char* quantity, const char* amount, const char* warehouse,
                    const QDate& day) {
        db->addSaleLine(id, QStringLiteral("s"), QStringLiteral("c"), QDateTime(day, QTime(10, id)),
                        QString::fromLatin1(amount), QString::fromLatin1(quantity), 1, QString::fromLatin1(barcode),
                        QStringLiteral("品"));
        // Warehouse, unit and specification are written in a second step, together with the sale
        // day; the records window filters by them.
        db->exec(QStringLiteral("update XIAO_SHOU_BIAO set RI_QI=?, CANG_KU=?, DAN_WEI='个', GUI_GE='标准' where ID=?"),
                 {day, QString::fromLatin1(warehouse), id});
    };
    const QDate today = now.date();
    line(1, "R1", "2", "20", "W1", today);
    line(2, "R1", "-1", "-10", "W1", today);   // a return
    // The barcode is in lower case on purpose: it has to be counted under R1 as well.
    line(3, "r1", "5", "50", "W2", today);
    line(4, "R2", "1", "7", "W1", today);
    // An old sale that the preset for this month leaves out and the one for all dates brings back.
    line(5, "R1", "9", "90", "W1", QDate(2001, 5, 1));

    auto* r = new Tform_item_records;
    auto closeRecords = qScopeGuard([r] { delete r; });
    r->Show_Records(QStringLiteral("R1"), QStringLiteral("标准"), QStringLiteral("个"));
    r->resize(1000, 600);
    QVERIFY(Show_Active(r));
    QVERIFY(Records_Shown(r));
    // This month, every warehouse: newest first, the return lowers the totals.
    QCOMPARE(r->ComboBox_Date->currentIndex(), int(Date_Preset_This_Month));
    QCOMPARE(r->Row_Count(), 3);
    QCOMPARE(r->ZQuery_Item_Records->RecordCount(), 3);
    QCOMPARE(r->Edit_Sales_Quantity->text(), Format_Quantity(M("6")));
    QCOMPARE(r->Edit_Sales_Amount->text(), Format_Money(M("60")));
    QCOMPARE(r->ZQuery_Item_Records->FieldByName(QStringLiteral("JIN_E"))->AsCurrency(), M("50"));
    QCOMPARE(r->StatusBar1->PanelText(0), QStringLiteral("共 3 条"));
    // One warehouse: the grid and the totals cover the same rows.
    QVERIFY(r->ComboBox_CANG_KU->isVisibleTo(r));
    r->ComboBox_CANG_KU->setCurrentIndex(r->ComboBox_CANG_KU->findText(QStringLiteral("W1")));
    Window_Click(r->BitBtn_Search);
    QVERIFY(Records_Shown(r));
    QCOMPARE(r->ZQuery_Item_Records->RecordCount(), 2);
    QCOMPARE(r->Row_Count(), 2);
    QCOMPARE(r->Edit_Sales_Quantity->text(), Format_Quantity(M("1")));
    QCOMPARE(r->Edit_Sales_Amount->text(), Format_Money(M("10")));
    // "所有" whatever the date boxes show.
    r->ComboBox_Date->setCurrentIndex(Date_Preset_Count - 1);
    // Both boxes are set to today, which would leave out the sale of 2001. The last preset ignores
    // them.
    r->DateEdit_Min->setDate(today);
    r->DateEdit_Max->setDate(today);
    Window_Click(r->BitBtn_Search);
    QVERIFY(Records_Shown(r));
    QCOMPARE(r->Row_Count(), 3);
    QCOMPARE(r->Edit_Sales_Amount->text(), Format_Money(M("100")));
    // A typed barcode forgets the opener's unit and 规格; a blank one lists every item.
    r->Edit_Barcode->setText(QString());
    // Changing the barcode clears the unit at once, before any search. Otherwise the opener's unit
    // would go on filtering the rows of another item.
    QVERIFY(r->Edit_DAN_WEI->text().isEmpty());
    // The first entry stands for every warehouse; together with the blank barcode and all dates
    // the five lines appear.
    r->ComboBox_CANG_KU->setCurrentIndex(0);
    Window_Click(r->BitBtn_Search);
    QVERIFY(Records_Shown(r));
    QCOMPARE(r->Row_Count(), 5);
    // The print of the rows shown through its template.
    QString title, total;
    int pages = 0;
    // The values are copied inside the hook, while the report exists, and compared after the print
    // has returned.
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        title = report.text(QStringLiteral("Memo_Title"));
        total = report.text(QStringLiteral("Memo_ZONG_JIN_E"));
        pages = report.pageCount();
    });
    // The hook refers to local variables and is removed on leaving the test. Guards run in reverse
    // order, so this happens before the window is deleted.
    auto unhook = qScopeGuard([] { Set_Report_Output_Hook({}); });
    r->Edit_Barcode->setText(QStringLiteral(" R1 "));
    Window_Click(r->BitBtn_Search);
    QVERIFY(Records_Shown(r));
    QVERIFY(r->MenuItem_PrintClick());
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(title, QStringLiteral("商品销售记录表 R1"));
    QCOMPARE(total, QStringLiteral("总销售金额：") + Format_Money(M("150")));
    QCOMPARE(pages, 1);

    // The statements read the indexes the look-ups list.
    QStringList names;
    // Only the names in the look-up list are checked: one index for the barcode in upper case, one
    // for the time in descending order.
    for (const Lookup_Index& i : Lookup_Indexes()) names << i.name;
    QVERIFY(names.contains(QStringLiteral("XIAO_SHOU_BIAO_UPPER_TIAO_MA")));
    QVERIFY(names.contains(QStringLiteral("XIAO_SHOU_BIAO_SHI_JIAN_DESC")));
}

void TestItemBatch::itemRecordsPrintEveryRow()
{
    // More lines than the grid reads when the list opens: the print has them all.
    const int lines = Paged_First_Rows + 30;
    // The loop runs inside the database, so many lines need only one statement. A day has 1440
    // minutes, so line i is i minutes old and every line has its own time.
    db->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                            "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, SHU_LIANG, SHI_SHOU_JIN_E, "
                            "RI_QI, SHI_JIAN) VALUES (:i, :i, 'R9', '品', 1, 2, CURRENT_DATE, "
                            "CURRENT_TIMESTAMP - :i / 1440.0); i = i + 1; END END")
                 .arg(lines));
    auto* r = new Tform_item_records;
    auto closeRecords = qScopeGuard([r] { delete r; });
    r->Show_Records(QStringLiteral("R9"), QString(), QString());
    r->resize(1000, 600);
    QVERIFY(Show_Active(r));
    QVERIFY(Records_Shown(r));
    QCOMPARE(r->Row_Count(), lines);
    // A condition of the test itself: the grid must still be missing rows, or the print would have
    // nothing more to fetch.
    QVERIFY(r->ZQuery_Item_Records->RecordCount() < lines);
    // The -1 remains if the hook does not run or the report has no such data source, which keeps
    // both cases apart from a report with zero rows.
    int printed = -1;
    QString total;
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        const ReportDataSource* rows = report.dataSource(QStringLiteral("frDBDataSet_Item_Records"));
        printed = rows ? rows->rowCount() : -1;
        total = report.text(QStringLiteral("Memo_ZONG_SHU_LIANG"));
    });
    auto unhook = qScopeGuard([] { Set_Report_Output_Hook({}); });
    QVERIFY(r->MenuItem_PrintClick());
    QCOMPARE(printed, lines);
    // Each line sells one piece, so the total quantity equals the number of lines.
    QCOMPARE(total, QStringLiteral("总销售数量：") + Format_Quantity(Currency::fromInt(lines)));
}

void TestItemBatch::pictureViewer()
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The picture is stored as encoded JPEG bytes, the way the column holds it, so the viewer has
    // to decode it. Only its size is compared later.
    QVERIFY(image.save(&buffer, "JPG"));
    const int a = db->addItem(QStringLiteral("P1"), QStringLiteral("图"));
    db->exec(QStringLiteral("update SHANG_PIN_BIAO set TU_PIAN=?, LEI_BIE='类', LING_SHOU_JIA=3.5 where ID=?"), {jpeg, a});
    // Two rows share the barcode D1 in different warehouses, so a search by that barcode does not
    // name a single item.
    db->addItem(QStringLiteral("D1"), QStringLiteral("一"), QStringLiteral("0"), QStringLiteral("W1"));
    db->addItem(QStringLiteral("D1"), QStringLiteral("二"), QStringLiteral("0"), QStringLiteral("W2"));

    {
        Tform_show_picture d;
        // The id is handed over with blanks around it; the lookup trims it. Showing the dialog is
        // enough to load the item, no search click is needed.
        d.Set_Texts(QStringLiteral(" %1 ").arg(a), QString());
        QVERIFY(Show_Active(&d));
        QCOMPARE(d.Picture().size(), QSize(24, 12));
        // The details have seven lines in a fixed order. Unit and specification are empty here,
        // yet their captions stay.
        QCOMPARE(d.Memo1->toPlainText().split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("条码：P1"), QStringLiteral("品名：图"), QStringLiteral("类别：类"),
                              QStringLiteral("单位："), QStringLiteral("规格："),
                              QStringLiteral("零售价：") + Format_Money(M("3.5")),
                              QStringLiteral("会员价：") + Format_Money(M("0"))}));
        // A barcode of two item rows: the first row's details, no picture.
        d.Edit1->clear();
        d.Edit2->setText(QStringLiteral("d1"));
        // F1 in the barcode box starts the search. The id box was emptied first so that the
        // barcode is what is looked up, and "d1" finds D1 without regard to case.
        Window_Key_Into(d.Edit2, Qt::Key_F1);
        QVERIFY(d.Picture().isNull());
        QVERIFY(d.Memo1->toPlainText().startsWith(QStringLiteral("条码：D1")));
        // Enter closes, even from the barcode box.
        Window_Key_Into(d.Edit2, Qt::Key_Return);
        QVERIFY(!d.isVisible());
    }
    Tform_show_picture none;
    none.Set_Texts(QStringLiteral("999999"), QString());
    // The search works without the dialog being shown. An unknown id leaves no picture but still
    // all seven captions, with prices of 0.
    none.BitBtn_SearchClick();
    QVERIFY(none.Picture().isNull());
    QCOMPARE(none.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 7);
    QVERIFY(none.Memo1->toPlainText().contains(QStringLiteral("零售价：") + Format_Money(M("0"))));
    // The two windows are registered under these names in separate lists, one for dialogs and one
    // for module windows.
    QVERIFY(Dialog_Form_Registered(QStringLiteral("form_show_picture")));
    QVERIFY(Module_Form_Registered(QStringLiteral("form_item_records")));
}

namespace {
// The lines of an open sale as the sales window offers them to the viewer.
class Picture_Test_Sales : public TModuleForm, public Sales_Window_Link {
public:
    Picture_Test_Sales() : TModuleForm(QStringLiteral("form_sales"))
    {
        // The viewer steps through these two fields, the item id and the barcode, so the table
        // needs no others.
        Lines.FieldDefs.Add(QStringLiteral("ID1"), ftInteger);
        Lines.FieldDefs.Add(QStringLiteral("TIAO_MA"), ftString, 50);
        Lines.CreateTable();
        Lines.Open();
    }
    // Posting leaves the new line as the current one, so a test has to call First before it starts
    // at the top.
    void Add_Line(int id, const QString& barcode)
    {
        Lines.Append();
        Lines.FieldByName(QStringLiteral("ID1"))->SetAsInteger(id);
        Lines.FieldByName(QStringLiteral("TIAO_MA"))->SetAsString(barcode);
        Lines.Post();
    }
    // The link demands all these controls, but stepping through the lines needs only the dataset,
    // so the rest return null.
    QWidget* Link_Edit_Barcode() const override { return nullptr; }
    QWidget* Link_Edit_Card_Id() const override { return nullptr; }
    QAbstractButton* Link_BitBtn_Show_Receipt() const override { return nullptr; }
    QAbstractButton* Link_BitBtn_Unhold_Order() const override { return nullptr; }
    QAbstractButton* Link_BitBtn_Payment() const override { return nullptr; }
    QAbstractButton* Link_BitBtn_Return_Exchange_Items() const override { return nullptr; }
    QLineEdit* Link_Edit_Cashier() const override { return nullptr; }
    QComboBox* Link_ComboBox_Salesman() const override { return nullptr; }
    // The method is const but hands out a dataset that the viewer moves through, hence the cast.
    // It is allowed because the window itself is not created const. The dataset belongs to the
    // window and ends with it.
    TMemDataset* Link_MemDataset_Sales() const override { return const_cast<TMemDataset*>(&Lines); }
    TMemDataset Lines;
};
} // namespace

// A stored picture shows whole in the viewer's box: at its own size when it
// fits, else made smaller to fit, its proportions kept, its frame in view.
void TestItemBatch::pictureShownWhole_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::newRow("small") << QSize(24, 12);
    // Both large pictures need to shrink, one wider than high and one higher than wide, so that
    // width and height can each be the side that limits the size.
    QTest::newRow("wide") << QSize(1600, 1200);
    QTest::newRow("tall") << QSize(300, 900);
}

void TestItemBatch::pictureShownWhole()
{
    QFETCH(QSize, stored);
    // Blue inside a red frame of an eighth of the shorter side.
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The frame is 1 pixel wide for 24x12, 150 for 1600x1200 and 37 for 300x900, so it scales with
    // the picture and remains visible after shrinking.
    const int edge = std::min(stored.width(), stored.height()) / 8;
    for (int y = edge; y < stored.height() - edge; ++y)
        for (int x = edge; x < stored.width() - edge; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // High quality keeps the two colours close to pure, since the checks below read single pixels.
    QVERIFY(image.save(&buffer, "JPG", 95));
    const int a = db->addItem(QStringLiteral("P1"), QStringLiteral("图"));
    db->exec(QStringLiteral("update SHANG_PIN_BIAO set TU_PIAN=? where ID=?"), {jpeg, a});

    Tform_show_picture d;
    d.Set_Texts(QString(), QStringLiteral("P1"));
    QVERIFY(Show_Active(&d));
    // The viewer keeps the picture at its stored size; only the copy shown in the box is made
    // smaller.
    QCOMPARE(d.Picture().size(), stored);
    const QSize room = d.Image1->contentsRect().size();
    // The smaller of the two ratios lets both sides fit, and the 1.0 keeps a small picture from
    // being enlarged. In a box of 400x300, 1600x1200 would give 0.25 and 24x12 would stay at 1.
    const double scale = std::min({1.0, double(room.width()) / stored.width(), double(room.height()) / stored.height()});
    const QImage shown = d.Image1->pixmap().toImage();
    // One pixel of difference is allowed on each side, because the scaled size is rounded to whole
    // pixels.
    QVERIFY2(qAbs(shown.width() - stored.width() * scale) <= 1 && qAbs(shown.height() - stored.height() * scale) <= 1,
             qPrintable(QStringLiteral("%1x%2 shown in a box of %3x%4").arg(shown.width()).arg(shown.height())
                            .arg(room.width()).arg(room.height())));
    // Limits instead of exact values: JPEG and smooth scaling both shift the colours a little.
    auto red = [&shown](int x, int y) {
        const QColor c = shown.pixelColor(x, y);
        return c.red() > 160 && c.blue() < 100;
    };
    // Red in two opposite corners means that the frame is there on all four sides, so nothing was
    // cut off; the blue middle then rules out a wrongly placed picture.
    QVERIFY(red(0, 0));
    QVERIFY(red(shown.width() - 1, shown.height() - 1));
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    QVERIFY(middle.blue() > 160 && middle.red() < 100);
}

void TestItemBatch::pictureViewerStepsThroughTheSale()
{
    const int a = db->addItem(QStringLiteral("P1"), QStringLiteral("图"));
    const int b = db->addItem(QStringLiteral("P2"), QStringLiteral("画"));
    auto* sales = new Picture_Test_Sales;
    // The pointer is captured by reference, not by value: the test deletes the window itself near
    // the end and sets the pointer to null, after which the guard deletes nothing.
    auto closeSales = qScopeGuard([&sales] { delete sales; });
    sales->Add_Line(a, QStringLiteral("P1"));
    sales->Add_Line(b, QStringLiteral("P2"));
    // The line has an item id but no barcode, for the case where the viewer must not look anything
    // up.
    sales->Add_Line(b, QString());
    sales->Lines.First();
    QCOMPARE(Sales_Window(), static_cast<Sales_Window_Link*>(sales));

    Tform_show_picture d;
    d.Set_Texts(QString::number(a), QStringLiteral("P1"));
    QVERIFY(Show_Active(&d));
    QVERIFY(d.Memo1->toPlainText().startsWith(QStringLiteral("条码：P1")));
    // Down: the next line's item; the sale's current line moves with it.
    Window_Key_Into(d.Edit2, Qt::Key_Down);
    // The viewer moves the sale's own dataset and not a copy, so the line chosen here is also the
    // current one in the sales window.
    QCOMPARE(sales->Lines.RecNo(), 2);
    QCOMPARE(d.Edit1->text(), QString::number(b));
    QVERIFY(d.Memo1->toPlainText().startsWith(QStringLiteral("条码：P2")));
    // A line without a barcode empties the id and the details: nothing to look up.
    d.BitBtn_DownClick();
    QCOMPARE(sales->Lines.RecNo(), 3);
    // The id is emptied although the line holds one: without a barcode the line is treated as
    // having no item.
    QVERIFY(d.Edit1->text().isEmpty());
    QVERIFY(d.Memo1->toPlainText().isEmpty());
    // Past the last line it stays there.
    d.BitBtn_DownClick();
    QCOMPARE(sales->Lines.RecNo(), 3);
    Window_Key_Into(d.Edit2, Qt::Key_Up);
    QCOMPARE(sales->Lines.RecNo(), 2);
    // Going up loads P2 again, so an empty line on the way does not stop the viewer.
    QVERIFY(d.Memo1->toPlainText().startsWith(QStringLiteral("条码：P2")));
    // Without a sales window the buttons do nothing.
    delete sales;
    // Needed for the guard above, which would otherwise delete the window a second time.
    sales = nullptr;
    d.BitBtn_UpClick();
    // The viewer looks for the sales window on each step and does not keep a pointer to it, so it
    // shows the last item unchanged once that window is gone.
    QCOMPARE(d.Edit1->text(), QString::number(b));
    QVERIFY(d.Memo1->toPlainText().startsWith(QStringLiteral("条码：P2")));
}

QTEST_MAIN(TestItemBatch)
#include "test_item_batch.moc"
