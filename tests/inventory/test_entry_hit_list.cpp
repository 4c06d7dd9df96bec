// The live hit list under the barcode box of the purchase order and count
// sheet pages: the items whose barcode or name contain the typed text, those
// starting with it first, the rest found by a search in slices that lets the
// window's event loop turn; each entry shows the page's own number (the
// purchase price on an order, the stock on a count sheet); a new text ends
// the search before.
#include "inventory_fixture.h"

#include "inventory/unit_stock_taking.h"
#include "item_entry/entry_hit_list.h"
#include "purchasing/unit_orders.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

class TestEntryHitList : public QObject {
    Q_OBJECT
private:
    Inventory_Fixture f;

    QStringList entries(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Items that match nothing, so that the containing pass takes many
    // slices before it reaches the ids above them.
    void fillerItems(int count)
    {
        Sql_Exec(f.c(), QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                       "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) VALUES "
                                       "(:i + 1000, 'Q' || :i, 'filler', 1); i = i + 1; END END")
                             .arg(count));
    }
    // The hand-typed text (a key held long enough) put into the box.
    static void typeByHand(QLineEdit* box, qint64& holdMs, const QString& text)
    {
        box->clear();
        holdMs = 40;
        box->setText(text);
    }

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void init()
    {
        f.reset();
        Change_Settings().Smart_Suggest = true;
    }
    void orderPageListsPurchasePrices();
    void countSheetListsStockAndANewTextEndsTheSearch();
};

void TestEntryHitList::orderPageListsPurchasePrices()
{
    const int apple = f.addItem(QStringLiteral("KX01"), QString(), QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("5"));
    fillerItems(12000);
    // Far beyond the first slices: contains "KX" but does not start with it.
    Sql_Exec(f.c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, JIN_JIA, KU_CUN_SHU_LIANG, ZHUANG_TAI) "
                    "values (900000, 'ZKX05', '远处', '包', 3.5, 1, 1)");
    auto* form = new Tform_orders;
    form_orders = form;
    form->show();
    QVERIFY(Wait_For_Searches(form));
    Window_Click(form->BitBtn_Purchase_Order);

    // The event loop turns while the containing pass runs: ticks of the
    // timer come between its slices.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        if (form->m_hitList->Searching()) ++ticks;
    });
    ticker.start(1);
    typeByHand(form->Edit_Enter, form->Key_Hold_Ms, QStringLiteral("KX"));
    // At once: the item starting with the text, its purchase price shown.
    QVERIFY(!form->ListBox_Barcodes->isHidden());
    QCOMPARE(entries(form->ListBox_Barcodes), QStringList{QStringLiteral("%1 < KX01  KX01名  个  2.00 >").arg(apple, 4)});
    // Then the item that only contains it, under it.
    QTRY_COMPARE(form->ListBox_Barcodes->count(), 2);
    QCOMPARE(form->ListBox_Barcodes->item(1)->text(), QStringLiteral("900000 < ZKX05  远处  包  3.50 >"));
    qInfo("%d ticks of the event loop while the containing pass ran", ticks);
    QVERIFY2(ticks >= 1, qPrintable(QString::number(ticks)));
    // The same items as the plain containing statement.
    QCOMPARE(f.count("select count(*) from SHANG_PIN_BIAO where TIAO_MA containing 'KX' or PIN_MING containing 'KX'"), 2);

    // Picked with the keys, the line is the item's.
    f.dialogs->answerInput(QStringLiteral("4"));
    Window_Key_Into(form->Edit_Enter, Qt::Key_Down);
    Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
    QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
    QCOMPARE(form->MemDataset_Orders->FieldByName("TIAO_MA")->AsString(), QStringLiteral("KX01"));
    QVERIFY(form->ListBox_Barcodes->isHidden());
    form->MemDataset_Orders->EmptyTable();
    delete form;
    form_orders = nullptr;
}

void TestEntryHitList::countSheetListsStockAndANewTextEndsTheSearch()
{
    const int milk = f.addItem(QStringLiteral("M100"), QString(), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("5"));
    fillerItems(12000);
    Sql_Exec(f.c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, KU_CUN_SHU_LIANG, ZHUANG_TAI) "
                    "values (900000, 'ZM100', '远处', '包', 9, 1)");
    Sql_Exec(f.c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, KU_CUN_SHU_LIANG, ZHUANG_TAI) "
                    "values (900001, 'ZM101', '别处', '包', 8, 1)");
    auto* form = new Tform_stock_taking;
    form_stock_taking = form;
    form->show();
    form->Show_Sheet();
    QVERIFY(Wait_For_Searches(form));

    typeByHand(form->Edit_Enter, form->Key_Hold_Ms, QStringLiteral("M10"));
    QCOMPARE(entries(form->ListBox_Barcodes), QStringList{QStringLiteral("%1 < M100  M100名  个  12.00 >").arg(milk, 4)});
    // Another text before the search reached the far items: its hits only,
    // never the first text's (ZM101).
    typeByHand(form->Edit_Enter, form->Key_Hold_Ms, QStringLiteral("远处"));
    QTRY_COMPARE(form->ListBox_Barcodes->count(), 1);
    QCOMPARE(form->ListBox_Barcodes->item(0)->text(), QStringLiteral("900000 < ZM100  远处  包  9.00 >"));
    // Once the search has run to the table's end, still its hit alone.
    QTRY_VERIFY_WITH_TIMEOUT(!form->m_hitList->Searching(), 60000);
    QCOMPARE(entries(form->ListBox_Barcodes), QStringList{QStringLiteral("900000 < ZM100  远处  包  9.00 >")});
    // A blank box hides the list.
    form->Edit_Enter->clear();
    QVERIFY(form->ListBox_Barcodes->isHidden());
    delete form;
    form_stock_taking = nullptr;
}

QTEST_MAIN(TestEntryHitList)
#include "test_entry_hit_list.moc"
