// Write-offs: the window's save with its checks and endings, the item row's
// warehouse recorded, delete giving the stock back, the list's filters and
// totals, the grid's edit mode, the list's status line, and two tills writing
// off the same stock on the Firebird server at once.
#include "inventory/stock_store.h"
#include "inventory/unit_stock_change.h"
#include "inventory_fixture.h"

#include "core/unit_money.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

// Drives the write-off window through its own boxes, buttons and keys, then reads the item's stock
// and the rows of YI_DONG_BIAO back with plain SQL. Before each test function and each data row,
// init empties the tables and opens a new window on its add page; cleanup deletes it. Tests that
// need rows in the list beforehand write them with Save_Write_Off and then make the window again.
// List contents are compared only after a wait, because they are read off the window's thread. The
// last test leaves the window aside and lets two connections save against one Firebird server.
class TestStockChange : public QObject {
    Q_OBJECT
private:
    Inventory_Fixture f;
    // Owned here: cleanup deletes whatever it points to, so a test that wants another window
    // deletes the old one first and stores the new one in this field.
    Tform_stock_change* form = nullptr;

    // Takes the item's id and reads its barcode back from the row; Return in the barcode box then
    // runs the window's own lookup, which sets Edit_ID1. The quantity is put in as text, unchecked
    // until the save.
    void fill(int item, const QString& quantity)
    {
        form->Edit_TIAO_MA->setText(Sql_Value(f.c(), "select TIAO_MA from SHANG_PIN_BIAO where ID=?", {item}).toString());
        Window_Key_Into(form->Edit_TIAO_MA, Qt::Key_Return);
        form->Edit_SHU_LIANG->setText(quantity);
    }

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void init()
    {
        // Done before the window is made, so that whatever it reads while opening comes from the
        // emptied tables and the reset settings.
        f.reset();
        form = new Tform_stock_change;
        form_stock_change = form;
        form->show();
        form->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the tests that compare
        // it or depend on a box losing the focus would fail.
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->Show_Add();
    }
    // Runs after a failed check too, which returns early from the test function, so the window is
    // deleted here and not at the end of each test.
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    // Each row gives the text typed as quantity, the one message expected (empty when the save
    // goes through) and the stock left, starting from 5.
    void saveChecksAndLowersStock_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stock");
        QTest::newRow("all of it") << "5" << "" << "0";
        // One hundredth over the stock of 5, so a comparison rounded to whole pieces would let it
        // pass.
        QTest::newRow("more than stock") << "5.01" << "异动数量不能大于库存数量。" << "5";
        // A negative write-off raises the stock: 5 - (-2) = 7.
        QTest::newRow("negative gives back") << "-2" << "" << "7";
        QTest::newRow("not a number") << "x" << "请输入异动数量。" << "5";
    }
    void saveChecksAndLowersStock()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(QString, stock);
        f.addWarehouse("一号库");
        const int item = f.addItem("T", "一号库", "5", "2");
        // init showed the add page before this warehouse and item existed, so it is shown again
        // now that they do.
        form->Show_Add();
        fill(item, quantity);
        QCOMPARE(form->Edit_ID1->text(), QString::number(item));
        Window_Click(form->BitBtn_Save);
        QCOMPARE(f.dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // A refused save must leave both sides alone: the stock still 5 and no write-off row.
        QCOMPARE(f.stockOf(item), Text_To_Currency(stock));
        QCOMPARE(f.count("select count(*) from YI_DONG_BIAO"), message.isEmpty() ? 1 : 0);
        // Only the saved rows go on; after a refusal there is no row for Sql_Sole_Row to read.
        if (!message.isEmpty()) return;
        // The item row's warehouse is recorded; the amount is quantity x cost.
        const auto row = Sql_Sole_Row(f.c(), "select CANG_KU, JIN_E, ID1, YUAN_YIN from YI_DONG_BIAO");
        QCOMPARE(row->value(0).toString(), QString("一号库"));
        // With a cost of 2, the quantity 5 gives 10 and -2 gives -4, so the amount keeps the
        // quantity's sign.
        QCOMPARE(Currency::fromVariant(row->value(1)), Text_To_Currency(quantity) * Money("2"));
        QCOMPARE(row->value(2).toInt(), item);
        // The test never picks a reason, so this is the one the add page starts with.
        QCOMPARE(row->value(3).toString(), QString("损坏"));
        // "保存(End)" shows the list with the new row, read off the window's thread.
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_List);
        QVERIFY(Wait_For_Reads(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 1);
        QCOMPARE(form->Edit_ZONG_SHU_LIANG->text(), Format_Money(Settings().Money_Format, Text_To_Currency(quantity)));
        // Deleting gives the stock back.
        f.dialogs->answer(DialogAnswer::Yes);
        // The Yes is scripted before the click because the question comes up while the click is
        // being handled. Taking the row back adds its quantity to the stock, sign included: 0 + 5
        // = 5, and 7 + (-2) = 5 for the negative one.
        Window_Click(form->SpeedButton_Delete);
        QCOMPARE(f.stockOf(item), Money("5"));
        QCOMPARE(f.count("select count(*) from YI_DONG_BIAO"), 0);
    }

    void unknownBarcodeAndCopyNew()
    {
        const int item = f.addItem("T", "", "9");
        form->Edit_TIAO_MA->setText("nope");
        Window_Key_Into(form->Edit_TIAO_MA, Qt::Key_Return);
        QCOMPARE(f.dialogs->messages(), QStringList{"商品不存在,请重新输入。"});
        QCOMPARE(form->Edit_TIAO_MA->text(), QString());
        // The failed lookup emptied the box, so this save has no item and is refused with a
        // message of its own. Messages pile up in the list, hence last().
        Window_Click(form->BitBtn_Save);
        QCOMPARE(f.dialogs->messages().last(), QString("商品不存在。"));
        // "复制新增": saved, everything but the barcode kept for the next one.
        fill(item, "2");
        // Not the reason the page starts with, so finding it again after the save shows that it
        // was kept and not set back.
        form->ComboBox_YUAN_YIN->setCurrentText("丢失");
        Window_Click(form->BitBtn_Copy_One);
        QCOMPARE(f.stockOf(item), Money("7"));
        QCOMPARE(form->Edit_TIAO_MA->text(), QString());
        QCOMPARE(form->Edit_SHU_LIANG->text(), QString("2"));
        QCOMPARE(form->ComboBox_YUAN_YIN->currentText(), QString("丢失"));
        // Unlike BitBtn_Save, which goes to the list, this button stays on the add page.
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_Add);
    }

    // A typed barcode is looked up when the box loses the focus: the name,
    // unit and price fill in, and the write-off saves against that item.
    void barcodeLookedUpOnLeavingTheBox()
    {
        const int item = f.addItem("T77", "", "9", "3");
        // The lookup under test is set off by this box losing the focus, so it has to have it
        // first.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Edit_TIAO_MA));
        // Typed in lower case while the row holds T77: the lookup has to find the item whatever
        // the case.
        Window_Type_Into(form->Edit_TIAO_MA, "t77");
        Window_Mouse_Click(form->Edit_SHU_LIANG, Qt::LeftButton);
        QCOMPARE(form->Edit_PIN_MING->text(), QString("T77名"));
        QCOMPARE(form->Edit_DAN_WEI->text(), QString("个"));
        QCOMPARE(form->Edit_ID1->text(), QString::number(item));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Edit_SHU_LIANG));
        // Selected so that the typed 2 replaces whatever the box holds instead of joining it.
        form->Edit_SHU_LIANG->selectAll();
        Window_Type_Into(form->Edit_SHU_LIANG, "2");
        Window_Click(form->BitBtn_Save);
        QCOMPARE(f.dialogs->messages(), QStringList());
        QCOMPARE(f.stockOf(item), Money("7"));
        const auto row = Sql_Sole_Row(f.c(), "select ID1, PIN_MING, JIN_E from YI_DONG_BIAO");
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), item);
        QCOMPARE(row->value(1).toString(), QString("T77名"));
        // Quantity 2 at the cost of 3 filled in by the lookup.
        QCOMPARE(Currency::fromVariant(row->value(2)), Money("6"));
    }

    // A barcode typed over a chosen item names no item until it is looked
    // up: leaving the box looks the new text up, and a barcode saved with
    // End from inside its box is looked up first.
    void retypedBarcodeIsLookedUpAgain()
    {
        const int first = f.addItem("A1", "", "9");
        const int second = f.addItem("B2", "", "9");
        fill(first, "1");
        QCOMPARE(form->Edit_ID1->text(), QString::number(first));
        form->Edit_TIAO_MA->setFocus();
        // Typing over the selection gives "nope"; without it the text would be added to A1.
        form->Edit_TIAO_MA->selectAll();
        Window_Type_Into(form->Edit_TIAO_MA, "nope");
        // The id goes with the first change of the text, before any lookup. If it stayed, a save
        // could write off A1 under another barcode.
        QVERIFY(form->Edit_ID1->text().isEmpty());
        Window_Mouse_Click(form->Edit_SHU_LIANG, Qt::LeftButton);
        QCOMPARE(f.dialogs->messages(), QStringList{"商品不存在,请重新输入。"});
        QCOMPARE(form->Edit_TIAO_MA->text(), QString());
        QCOMPARE(form->Edit_PIN_MING->text(), QString());
        Window_Click(form->BitBtn_Save);
        QCOMPARE(f.dialogs->messages().last(), QString("商品不存在。"));
        // Saved with End without leaving the box: the barcode is looked up,
        // and the quantity asked for.
        form->Edit_TIAO_MA->setFocus();
        Window_Type_Into(form->Edit_TIAO_MA, "B2");
        QVERIFY(form->Edit_ID1->text().isEmpty());
        Window_Key_Into(form->Edit_TIAO_MA, Qt::Key_End);
        QCOMPARE(form->Edit_ID1->text(), QString::number(second));
        // The id is B2's by now and the save has gone on to its next check, which finds no usable
        // quantity: the 1 entered for A1 did not outlast the retyping.
        QCOMPARE(f.dialogs->messages().last(), QString("请输入异动数量。"));
        QCOMPARE(f.count("select count(*) from YI_DONG_BIAO"), 0);
        QCOMPARE(f.stockOf(first), Money("9"));
        QCOMPARE(f.stockOf(second), Money("9"));
    }

    // The list opens on "所有" with its range, so every write-off shows.
    void listStartsOnEveryDate()
    {
        const int item = f.addItem("T", "", "10");
        Write_Off w;
        w.itemId = item;
        w.tiaoMa = "T";
        w.quantity = Money("1");
        w.price = Money("2");
        // Years before the day of the run, so a list that opened on a recent range would miss this
        // row.
        w.date = QDate(2001, 5, 5);
        QCOMPARE(Save_Write_Off(f.c(), w), Write_Off_Result::Saved);
        // The window is made again after the row is saved, so the test sees the state in which a
        // new window opens its list.
        delete form;
        form = new Tform_stock_change;
        form_stock_change = form;
        form->show();
        form->Show_List();
        QVERIFY(Wait_For_Searches(form));
        QCOMPARE(form->ComboBox_Date->currentText(), QString("所有"));
        QCOMPARE(form->DateEdit_Min->date(), QDate(1999, 1, 1));
        QCOMPARE(form->DateEdit_Max->date(), QDate(9999, 12, 31));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 1);
    }

    // The list's status line names the current write-off: its number, item
    // texts, quantity, price (the item's cost), amount, reason, clerk and date.
    void listStatusLineNamesTheRow()
    {
        const int item = f.addItem("T", "", "10", "2");
        fill(item, "3");
        Window_Click(form->BitBtn_Save);
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_List);
        QVERIFY(Wait_For_Reads(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 1);
        // The status line shows quantity, price and amount all in Quantity_Format, while the total
        // boxes use Money_Format.
        const auto q = [](Currency v) { return Format_Money(Settings().Quantity_Format, v); };
        QCOMPARE(form->StatusBar1->PanelText(0), QStringLiteral("共 1 项  "));
        // The amount is 3 x 2 = 6. The item's empty spec leaves its label with nothing after it.
        const QString head = QStringLiteral("  序号：1    条码：T    品名：T名    单位：个    规格：    数量：") + q(Money("3"))
                           + QStringLiteral("    单价：") + q(Money("2")) + QStringLiteral("    金额：") + q(Money("6"))
                           + QStringLiteral("    原因：损坏    操作员：admin    日期：");
        const QString text = form->StatusBar1->PanelText(1);
        // Only the start is compared, so the test doesn't depend on how the date is written; the
        // size check below makes sure that something follows.
        QVERIFY2(text.startsWith(head), qPrintable(text));
        QVERIFY2(text.size() > head.size(), qPrintable(text));   // the date follows
    }

    void itemListOpensWithItsItem()
    {
        const int item = f.addItem("T", "", "4", "3");
        // The item's texts are handed over ready-made, so no barcode is typed, and the focus goes
        // straight to the quantity.
        form->Show_Item(QString::number(item), "T", "T名", "个", "", "3", "");
        QCOMPARE(form->Edit_PIN_MING->text(), QString("T名"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Edit_SHU_LIANG));
        form->Edit_SHU_LIANG->setText("1");
        // Home moves the caret in the box; Insert saves.
        Window_Key_Into(form->Edit_SHU_LIANG, Qt::Key_Home);
        QCOMPARE(form->Edit_SHU_LIANG->cursorPosition(), 0);
        // The stock is still 4: Home in this box has not saved anything.
        QCOMPARE(f.stockOf(item), Money("4"));
        Window_Key_Into(form->Edit_SHU_LIANG, Qt::Key_Insert);
        QCOMPARE(f.stockOf(item), Money("3"));
        QCOMPARE(Currency::fromVariant(Sql_Value(f.c(), "select JIN_E from YI_DONG_BIAO")), Money("3"));
    }

    void listFiltersAndEditMode()
    {
        f.addWarehouse("一号库");
        f.addWarehouse("二号库");
        const int a = f.addItem("A", "一号库", "10");
        const int b = f.addItem("B", "二号库", "10");
        // The two write-offs differ in both warehouse and reason, so either filter alone leaves
        // one row. No warehouse is set on w; the filter depends on the one that comes from the
        // item.
        for (int item : {a, b}) {
            Write_Off w;
            w.itemId = item;
            w.tiaoMa = item == a ? "A" : "B";
            w.quantity = Money("1");
            w.price = Money("2");
            w.yuanYin = item == a ? "损坏" : "丢失";
            w.date = QDate::currentDate();
            QCOMPARE(Save_Write_Off(f.c(), w), Write_Off_Result::Saved);
        }
        delete form;
        form = new Tform_stock_change;
        form->show();
        form->Show_List();
        QVERIFY(Wait_For_Searches(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 2);
        form->ComboBox_CANG_KU1->setCurrentText("二号库");
        Window_Click(form->BitBtn_Search);
        QVERIFY(Wait_For_Searches(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 1);
        // Set back before the reason is chosen. The filters would otherwise combine, and no row
        // has both 二号库 and 损坏.
        form->ComboBox_CANG_KU1->setCurrentIndex(0);
        form->ComboBox_YUAN_YIN1->setCurrentText("损坏");
        Window_Click(form->BitBtn_Search);
        QVERIFY(Wait_For_Searches(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 1);
        // The total covers the filtered rows only: 1 x 2 = 2, where both write-offs would give 4.
        QCOMPARE(form->Edit_ZONG_JIN_E->text(), Format_Money(Settings().Money_Format, Money("2")));
        // Edit mode: the cells open, the quantity stays closed.
        form->MenuItem_Edit_Mode->trigger();
        QVERIFY(form->MenuItem_Edit_Mode->isChecked());
        QVERIFY(!form->DBGrid_YI_DONG_BIAO->ReadOnly());
        // Finds the quantity column by its field name, so the test holds if the columns are
        // reordered; -1 means the field is not in the list.
        const int column = [&] {
            for (int i = 0; i < form->ZQuery_YI_DONG_BIAO->FieldCount(); ++i)
                if (form->ZQuery_YI_DONG_BIAO->Fields(i)->FieldName() == "SHU_LIANG") return i;
            return -1;
        }();
        QVERIFY(column >= 0);
        // Asks the column's delegate for an editor directly. A null one means the cell cannot be
        // opened, although the grid as a whole is no longer read-only.
        QWidget* editor = form->DBGrid_YI_DONG_BIAO->itemDelegateForColumn(column)->createEditor(
            form->DBGrid_YI_DONG_BIAO, QStyleOptionViewItem(), form->DBGrid_YI_DONG_BIAO->model()->index(0, column));
        QVERIFY(editor == nullptr);
        form->MenuItem_Edit_Mode->trigger();
        QVERIFY(form->DBGrid_YI_DONG_BIAO->ReadOnly());
    }

    // Two tills each write off 3 of the same 5 pieces. Either fits alone, but together they need
    // 6, so exactly one must be saved and the other refused, however their transactions overlap.
    void twoTillsCannotBothPass()
    {
        FirebirdServerFixture server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
        const ConnectionParams params = server.params(QStringLiteral("shop.fdb"));
        {
            Connection c(QStringLiteral("office"));
            QVERIFY2(c.open(params, &error), qPrintable(error));
            Upgrade_Schema(c);
            Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI) "
                        "values (1, 'T1', '可乐', 5, 2, 1)");
            c.close();
        }
        // How far the two threads overlap differs from run to run, so the race is repeated, each
        // round starting again from a stock of 5 and no write-offs.
        for (int round = 0; round < 5; ++round) {
            {
                Connection c(QStringLiteral("office"));
                QVERIFY2(c.open(params, &error), qPrintable(error));
                Sql_Exec(c, "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=5 where ID=1");
                Sql_Exec(c, "delete from YI_DONG_BIAO");
                c.close();
            }
            // Holds both threads before their save until both have been started, so that the first
            // has no head start through the second's creation.
            QAtomicInt go(0);
            // Starting from No_Item, a till that never got as far as its save counts neither as
            // saved nor as refused.
            Write_Off_Result results[2] = {Write_Off_Result::No_Item, Write_Off_Result::No_Item};
            QString failures[2];
            // Runs in a thread of its own with a connection of its own. Each till writes only its
            // slot n, and the slots are read after both waits, so they need no lock.
            auto till = [&](int n) {
                Connection c(QStringLiteral("till%1").arg(n));
                QString e;
                if (!c.open(params, &e)) {
                    failures[n] = e;
                    return;
                }
                Write_Off w;
                w.itemId = 1;
                w.tiaoMa = QStringLiteral("T1");
                w.quantity = Currency::fromInt(3);
                w.price = Currency::fromInt(2);
                w.date = QDate(2026, 1, 5);
                while (!go.loadAcquire()) QThread::yieldCurrentThread();
                // An exception must not leave a thread's function, so it is kept as text and
                // reported by the main thread. A lock conflict that reaches the caller as DbError
                // therefore fails the test: the losing till has to get Over_Stock.
                try {
                    results[n] = Save_Write_Off(c, w);
                } catch (const DbError& ex) {
                    failures[n] = ex.message();
                }
                c.close();
            };
            std::unique_ptr<QThread> t0(QThread::create(till, 0)), t1(QThread::create(till, 1));
            t0->start();
            t1->start();
            go.storeRelease(1);
            // At most two minutes per thread, so tills blocking each other make the test fail
            // instead of hang.
            QVERIFY(t0->wait(120000));
            QVERIFY(t1->wait(120000));
            QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
            // Each comparison adds 0 or 1, so which of the tills wins does not matter.
            const int saved = (results[0] == Write_Off_Result::Saved) + (results[1] == Write_Off_Result::Saved);
            const int refused = (results[0] == Write_Off_Result::Over_Stock) + (results[1] == Write_Off_Result::Over_Stock);
            QCOMPARE(saved, 1);
            QCOMPARE(refused, 1);
            Connection c(QStringLiteral("check"));
            QVERIFY2(c.open(params, &error), qPrintable(error));
            QCOMPARE(Currency::fromVariant(Sql_Value(c, "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1")), Currency::fromInt(2));
            // The stock alone would not prove it: if both had read 5 and written 2, it would look
            // right too, but there would be two rows.
            QCOMPARE(Sql_Value(c, "select count(*) from YI_DONG_BIAO").toInt(), 1);
            c.close();
        }
    }

    void cleanupTestCase()
    {
        // The scripted dialogs go first, then the shared connection is closed while f still holds
        // the folder its database was opened from.
        f.dialogs.reset();
        Shared_Connection().close();
    }
};

QTEST_MAIN(TestStockChange)
#include "test_stock_change.moc"
