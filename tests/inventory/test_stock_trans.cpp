// The transfer window driven offscreen: lines between warehouses, the save
// that moves stock from the source row to the target row (a missing target
// row created as a copy of the source), the warehouse checks at entry and at
// save, lines that cannot be moved staying on the sheet, and the status line
// of the current line.
#include "inventory/unit_stock_trans.h"
#include "inventory_fixture.h"

#include "core/unit_money.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

class TestStockTrans : public QObject {
    Q_OBJECT
private:
    Inventory_Fixture f;
    Tform_stock_trans* form = nullptr;
    int inA = 0, inB = 0;

    void boxes(const QString& source, const QString& target)
    {
        const int i = form->ComboBox_CANG_KU->findText(source);
        form->ComboBox_CANG_KU->setCurrentIndex(i);
        form->ComboBox_CANG_KU2->setEditText(target);
    }
    void scan(const QString& code, const QString& quantity)
    {
        f.dialogs->answerInput(quantity);
        form->Edit_Enter->setText(code);
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
    }
    void save()
    {
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_End);
        // The sheets' list is read again off the window's thread.
        QVERIFY(Wait_For_Reads(form));
    }

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void init()
    {
        f.reset();
        for (const char* w : {"A", "B", "C"}) f.addWarehouse(QString::fromLatin1(w));
        inA = f.addItem("T", "A", "10", "2", "5");
        inB = f.addItem("T", "B", "2", "2", "5");
        form = new Tform_stock_trans;
        form_stock_trans = form;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->Show_Sheet();
    }
    void cleanup()
    {
        f.dialogs->answer(DialogAnswer::Yes);
        delete form;
        form = nullptr;
    }

    // The status line names the current line: its number, barcode and name,
    // quantity, price (the item's cost), amount and the two warehouses.
    void statusLineNamesTheCurrentLine()
    {
        boxes("A", "B");
        scan("T", "3");
        const auto q = [](Currency v) { return Format_Money(Settings().Quantity_Format, v); };
        QCOMPARE(form->StatusBar1->PanelText(0), QStringLiteral("共 1 项"));
        QCOMPARE(form->StatusBar1->PanelText(1), QStringLiteral("  序号：1    条码：T  品名：T名  数量：") + q(Money("3"))
                                                     + QStringLiteral("  单价：") + q(Money("2")) + QStringLiteral("  金额：")
                                                     + q(Money("6")) + QStringLiteral("  调出仓库：A  调入仓库：B"));
    }

    void movesStockBetweenRows()
    {
        boxes("A", "B");
        scan("T", "3");
        QCOMPARE(f.dialogs->texts(), QStringList{"请输入调拔数量：(当前库存: " + Format_Money(Settings().Money_Format, Money("10")) + " )"});
        QCOMPARE(form->MemDataset_Trans->RecordCount(), 1);
        save();
        QCOMPARE(f.stockOf(inA), Money("7"));
        QCOMPARE(f.stockOf(inB), Money("5"));
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO"), 1);
        const auto row = Sql_Sole_Row(f.c(), "select SHU_LIANG, JIN_E, DIAO_CHU_CANG_KU, DIAO_RU_CANG_KU, DAN_HAO from DIAO_BO_BIAO");
        QVERIFY(row);
        QCOMPARE(Currency::fromVariant(row->value(0)), Money("3"));
        QCOMPARE(Currency::fromVariant(row->value(1)), Money("6"));   // 3 x cost 2
        QCOMPARE(row->value(2).toString(), QString("A"));
        QCOMPARE(row->value(3).toString(), QString("B"));
        QCOMPARE(row->value(4).toInt(), Current_Generator_Id("DIAO_BO_BIAO_DAN_HAO"));
        QCOMPARE(form->Edit_Order_Id->text(), QString::number(Current_Generator_Id("DIAO_BO_BIAO_DAN_HAO") + 1));
        QCOMPARE(form->MemDataset_Trans->RecordCount(), 0);
        QCOMPARE(form->Current_Sheet(), row->value(4).toInt());
    }

    // The save runs on a connection of its own while the window waits: with
    // another till holding the target row, the window's loop turns (the
    // status line saying so) until that till commits; the stock then moves
    // whole, once, onto the stock that till left.
    void saveWaitsForAnotherTillsLock()
    {
        boxes("A", "B");
        scan("T", "3");
        QVERIFY(f.saveWhileAnotherTillAdds100(inB, form, form->StatusBar1, [&] { save(); }));
        QCOMPARE(f.stockOf(inA), Money("7"));
        QCOMPARE(f.stockOf(inB), Money("105"));   // 2, +100 by the other till, +3 moved
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO"), 1);
        QCOMPARE(form->MemDataset_Trans->RecordCount(), 0);
        QCOMPARE(f.dialogs->messages(), QStringList());
    }

    void missingTargetRowIsCopied()
    {
        Sql_Exec(f.c(), "update SHANG_PIN_BIAO set TU_PIAN=?, HUI_YUAN_JIA=4, XIAO_SHOU_SHU_LIANG=10 where ID=?",
                 {QByteArray("png"), inA});
        boxes("A", "c");   // stored as the warehouse list spells it
        scan("T", "3");
        save();
        const auto row = Sql_Sole_Row(f.c(), "select ID, KU_CUN_SHU_LIANG, TIAO_MA, LING_SHOU_JIA, HUI_YUAN_JIA, JIN_JIA, TU_PIAN "
                                             "from SHANG_PIN_BIAO where CANG_KU='C'");
        QVERIFY(row);
        QVERIFY(row->value(0).toInt() != inA);
        QCOMPARE(Currency::fromVariant(row->value(1)), Money("3"));
        QCOMPARE(row->value(2).toString(), QString("T"));
        QCOMPARE(Currency::fromVariant(row->value(3)), Money("5"));
        QCOMPARE(Currency::fromVariant(row->value(4)), Money("4"));
        QCOMPARE(Currency::fromVariant(row->value(5)), Money("2"));
        QVERIFY(row->value(6).isNull());
        QCOMPARE(f.stockOf(inA), Money("7"));
        // Nothing was sold from the new warehouse; the source keeps its 10.
        QCOMPARE(Currency::fromVariant(Sql_Value(f.c(), "select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where CANG_KU='C'")),
                 Money("0"));
        QCOMPARE(Currency::fromVariant(Sql_Value(f.c(), "select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {inA})),
                 Money("10"));
        QCOMPARE(Sql_Value(f.c(), "select DIAO_RU_CANG_KU from DIAO_BO_BIAO").toString(), QString("C"));
    }

    void nullUnitMatchesOneTargetRow()
    {
        const int a = f.addItem("N", "A", "10", "2", "5", QVariant(), QVariant());
        for (int i = 0; i < 2; ++i) {
            Window_Click(form->BitBtn_Purchase_Order);
            boxes("A", "C");
            scan("N", "1");
            save();
        }
        QCOMPARE(f.count("select count(*) from SHANG_PIN_BIAO where TIAO_MA='N' and CANG_KU='C'"), 1);
        QCOMPARE(Currency::fromVariant(Sql_Value(f.c(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='N' and CANG_KU='C'")),
                 Money("2"));
        QCOMPARE(f.stockOf(a), Money("8"));
    }

    void warehouseChecksAtEntry_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank target") << "A" << " " << "调入仓库不能为空.";
        QTest::newRow("same") << "B" << "B" << "调出仓库和调入库存不能相同.";
        QTest::newRow("same other case") << "B" << "b" << "调出仓库和调入库存不能相同.";
        QTest::newRow("unknown target") << "A" << "Z库" << "调入仓库名称不存在。";
    }
    void warehouseChecksAtEntry()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        boxes(source, target);
        form->Edit_Enter->setText("T");
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
        QCOMPARE(f.dialogs->messages(), QStringList{message});
        QCOMPARE(form->MemDataset_Trans->RecordCount(), 0);
        QCOMPARE(form->Edit_Enter->text(), QString());
        QCOMPARE(f.stockOf(inB), Money("2"));
    }

    void unmovableLinesStay()
    {
        boxes("A", "C");
        scan("T", "1");
        boxes("B", "C");
        scan("T", "1");
        QCOMPARE(form->MemDataset_Trans->RecordCount(), 2);
        // The second line now goes from B to b: refused at the save.
        form->MemDataset_Trans->SetRecNo(2);
        form->MemDataset_Trans->Edit();
        form->MemDataset_Trans->FieldByName("DIAO_RU_CANG_KU")->SetAsString("b");
        QVERIFY(form->MemDataset_Trans->Post());
        save();
        QCOMPARE(form->MemDataset_Trans->RecordCount(), 1);
        QCOMPARE(form->MemDataset_Trans->FieldByName("DIAO_CHU_CANG_KU")->AsString(), QString("B"));
        QCOMPARE(f.dialogs->messages(), QStringList{"有 1 行商品未能调拔，仍保留在列表中：\nT  调出仓库和调入库存不能相同."});
        QCOMPARE(f.stockOf(inB), Money("2"));
        QCOMPARE(f.stockOf(inA), Money("9"));
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO"), 1);
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_Add);
    }

    void cleanupTestCase()
    {
        f.dialogs.reset();
        Shared_Connection().close();
    }
};

QTEST_MAIN(TestStockTrans)
#include "test_stock_trans.moc"
