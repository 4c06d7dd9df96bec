// The quantity-break window on a real database: the list follows the barcode
// box, the add's refusals, the item id taken from the barcode's own look-up,
// the picker's hand-over, and the tiers as the till reads them.
#include "catalogue_fixture.h"

#include "catalogue/unit_duo_ji_jia_ge.h"
#include "catalogue/catalogue_links.h"
#include "picker/unit_select_item.h"
#include "support/window_input.h"
#include <QTimer>

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the quantity-break window as a user would and checks its boxes, its list, the messages
// shown and the rows stored. Each test, and each row of a test table, gets its own fixture from
// init(), and cleanup() ends window and fixture together. A test adds its items first, then calls
// openWindow() and works on the window's public widgets.
class TestMultiPrice : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    TForm_DUO_JI_JIA_GE* w = nullptr;

    void openWindow()
    {
        w = new TForm_DUO_JI_JIA_GE;
        // The window has to be active, because the tests ask which box has the focus.
        QVERIFY(Show_Active(w));
    }
    void addTier(int itemId, const QString& barcode, const QString& quantity, const QString& price)
    {
        // Writes a tier straight into the table, past the checks of the window's add. ID1 carries
        // the id of the item the tier belongs to.
        db->exec("INSERT INTO DUO_JI_JIA_GE_BIAO (ID, ID1, TIAO_MA, SHU_LIANG, JIA_GE) "
                 "VALUES (gen_id(S_DUO_JI_JIA_GE_BIAO_ID, 1), ?, ?, ?, ?)",
                 {itemId, barcode, quantity, price});
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    // Qt Test calls this after a failed test as well, so an open window does not reach into the
    // next one.
    void cleanup() { End_Window_Test(w, db); }

    void listFollowsBarcode();
    void refusals_data();
    void refusals();
    void addTakesItemFromBarcode();
    void pickerHandOver();
};

void TestMultiPrice::listFollowsBarcode()
{
    const int a = db->addItem("A1", "甲");
    const int b = db->addItem("B1", "乙");
    addTier(a, "A1", "10", "9");
    addTier(b, "B1", "5", "4");
    openWindow();
    QCOMPARE(w->ZQuery_DUO_JI_JIA_GE->RecordCount(), 2);
    // Handing over item B fills the boxes, which narrows the list from two tiers to B's one and
    // moves the focus to the quantity.
    w->Take_Picked_Items({{{"ID", b}, {"TIAO_MA", "B1"}, {"PIN_MING", "乙"}}});
    QCOMPARE(w->ZQuery_DUO_JI_JIA_GE->RecordCount(), 1);
    QVERIFY(w->Edit_PIN_MING->isReadOnly());
    QVERIFY(w->Edit_SHU_LIANG->hasFocus());
    // Emptying the barcode lifts the filter and also clears the id and name of the earlier pick.
    w->Edit_TIAO_MA->clear();
    QCOMPARE(w->ZQuery_DUO_JI_JIA_GE->RecordCount(), 2);
    QCOMPARE(w->Edit_ID->text(), QString());
    QCOMPARE(w->Edit_PIN_MING->text(), QString());
}

void TestMultiPrice::refusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no item") << "" << "A1" << "2" << "3" << "请选择商品." << "Edit_TIAO_MA";
    // The id is filled in here, so the add gets past the "no item" refusal and on to the barcode
    // look-up.
    QTest::newRow("unknown") << "1" << "ZZ" << "2" << "3" << "商品条码不存在，请重新输入或选择条码." << "Edit_TIAO_MA";
    // The items D1 and d1 differ only in case, and the look-up ignores case, so it finds two.
    QTest::newRow("two rows") << "1" << "D1" << "2" << "3" << "此条码不唯一，请重新选择唯一的条码。." << "Edit_TIAO_MA";
    QTest::newRow("zero quantity") << "1" << "A1" << "0" << "3" << "请输入数量." << "Edit_SHU_LIANG";
    QTest::newRow("negative price") << "1" << "A1" << "2" << "-1" << "请输入价格." << "Edit_JIA_GE";
}

void TestMultiPrice::refusals()
{
    QFETCH(QString, id);
    QFETCH(QString, barcode);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    db->addItem("A1", "甲");
    db->addItem("D1", "丁", "0");
    db->addItem("d1", "丁二", "0");
    openWindow();
    w->Edit_TIAO_MA->setText(barcode);
    // Set after the barcode, since a change in the barcode box can empty the id box, as
    // listFollowsBarcode() shows.
    w->Edit_ID->setText(id);
    w->Edit_SHU_LIANG->setText(quantity);
    w->Edit_JIA_GE->setText(price);
    QVERIFY(!w->Button1Click());
    // Exactly one message: the add stops at the first refusal.
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(db->count("select count(*) from DUO_JI_JIA_GE_BIAO"), 0);
}

void TestMultiPrice::addTakesItemFromBarcode()
{
    const int a = db->addItem("A1", "甲");
    const int b = db->addItem("B1", "乙");
    openWindow();
    // Picked A1 earlier, then the barcode box was changed to B1.
    w->Take_Picked_Items({{{"ID", a}, {"TIAO_MA", "A1"}, {"PIN_MING", "甲"}}});
    w->Edit_TIAO_MA->setText("b1");
    // Puts the old id back, so the id box says A while the barcode says B. The stored ID1 has to
    // be B's.
    w->Edit_ID->setText(QString::number(a));
    w->Edit_SHU_LIANG->setText("10");
    w->Edit_JIA_GE->setText("8.50");
    QVERIFY(w->Button1Click());
    QSqlQuery q = db->exec("select ID1, TIAO_MA, PIN_MING, SHU_LIANG, JIA_GE, RI_QI, SHI_JIAN from DUO_JI_JIA_GE_BIAO");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), b);
    // The barcode is stored as typed, in lower case, while the name comes from the item found.
    QCOMPARE(q.value(1).toString(), QStringLiteral("b1"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("乙"));
    QCOMPARE(Currency::fromVariant(q.value(3)), M("10"));
    QCOMPARE(Currency::fromVariant(q.value(4)), M("8.5"));
    QVERIFY(q.value(5).toDate().isValid() && q.value(6).toDateTime().isValid());
    // After an add the quantity starts again at zero with the focus on it, ready for the next
    // tier.
    QCOMPARE(w->Edit_SHU_LIANG->text(), QStringLiteral("0.00"));
    QVERIFY(w->Edit_SHU_LIANG->hasFocus());
    QCOMPARE(w->ZQuery_DUO_JI_JIA_GE->RecordCount(), 1);
    // What the till reads for a line of the item.
    QCOMPARE(db->money("select first 1 JIA_GE from duo_ji_jia_ge_biao where UPPER(ID1)=UPPER(?) order by SHU_LIANG", {b}),
             M("8.5"));
}

void TestMultiPrice::pickerHandOver()
{
    const int a = db->addItem("A1", "甲");
    const int b = db->addItem("B1", "乙");
    openWindow();
    // The real picker: the chosen row lands in the boxes and the picker closes.
    bool picked = false;
    // Queued before the click, because these steps must run while the picker is open inside
    // Window_Click.
    QTimer::singleShot(0, [&] {
        QVERIFY(form_select_item);
        TZQuery* list = form_select_item->ZQuery_SHANG_PIN_BIAO;
        // The picker's list may not be filled yet, so this waits for rows before looking for B1.
        QTRY_VERIFY(list->Active() && !list->IsEmpty());
        QVERIFY(list->Locate(QStringLiteral("TIAO_MA"), QStringLiteral("B1")));
        form_select_item->Button1Click();
        picked = true;
    });
    Window_Click(w->Button3);
    // A failed check inside the lambda leaves only the lambda; picked shows that it ran to its
    // end.
    QVERIFY(picked);
    QVERIFY(!form_select_item);
    QCOMPARE(w->Edit_ID->text(), QString::number(b));
    QCOMPARE(w->Edit_PIN_MING->text(), QStringLiteral("乙"));
    QCOMPARE(db->dialogs->messages(), QStringList());
    Item_Picker_Call seen;
    // Replaces the real picker by a function that delivers item A at once under the caller's key,
    // which shows the key the window passes.
    Set_Catalogue_Item_Picker([&](const Item_Picker_Call& call) {
        seen = call;
        bool close = false;
        QVERIFY(Deliver_Picked_Items(call.callerKey, {{{"ID", a}, {"TIAO_MA", "A1"}, {"PIN_MING", "甲"}}}, &close));
        QVERIFY(close);
    });
    Window_Click(w->Button3);
    // The function refers to local variables of this test, so it must be taken out before they go.
    Set_Catalogue_Item_Picker({});
    QCOMPARE(seen.callerKey, QStringLiteral("form_duo_ji_jia_ge"));
    // The second pick replaces the first: the boxes change from B to A.
    QCOMPARE(w->Edit_ID->text(), QString::number(a));
    QCOMPARE(w->Edit_PIN_MING->text(), QStringLiteral("甲"));
}

QTEST_MAIN(TestMultiPrice)
#include "test_multi_price.moc"
