// The supply records window: its filters and totals on real rows.
#include "core/schema_upgrade.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "support/search_wait.h"
#include "purchasing/unit_supplier_records.h"
#include "window_base/window_parts.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/typed_characters.h"
#include "support/window_input.h"
#include "widgets/type_ahead.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

class TestSupplierRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFolderFixture> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    Connection& c() { return Shared_Connection(); }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(folder->ok(), qPrintable(folder->error()));
        QVERIFY(folder->openShared());
        Upgrade_Schema(c());
        Load_Global_Settings();
        dialogs = std::make_unique<ScriptedDialogs>();
        Sql_Exec(c(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
        Sql_Exec(c(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, '二号库')");
        const char* rows[] = {
            "(1, 7, 'T1', '可乐', 2, 10, 20, 'Acme', '一号库', CURRENT_TIMESTAMP)",
            "(2, 7, 'T1', '可乐', 2, 5, 10, 'ACME', '二号库', CURRENT_TIMESTAMP)",
            "(3, 8, 'T2', '雪碧', 3, -2, -6, 'acme', '一号库', CURRENT_TIMESTAMP)",
            "(4, 8, 'T2', '雪碧', 3, 4, 12, '乙', '一号库', CURRENT_TIMESTAMP)",
            "(5, 7, 'T1', '可乐', 2, 1, 2, 'Acme', '一号库', '2001-05-05 10:00:00')",
        };
        for (const char* r : rows)
            Sql_Exec(c(), QStringLiteral("insert into JIN_HUO_BIAO (ID, ID1, TIAO_MA, PIN_MING, JIN_JIA, SHU_LIANG, JIN_E, "
                                         "GONG_YING_SHANG, CANG_KU, SHI_JIAN) values ") + QString::fromUtf8(r));
    }
    void cleanupTestCase()
    {
        dialogs.reset();
        Shared_Connection().close();
    }

    void filters_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("this month, every supplier") << "所有供应商" << "所有商品" << "所有仓库" << false << 4 << "17.00";
        QTest::newRow("supplier in any letter case") << "acme" << "" << "所有仓库" << false << 3 << "13.00";
        QTest::newRow("warehouse is in the totals") << "acme" << "" << "一号库" << false << 2 << "8.00";
        QTest::newRow("item entry by its id") << "所有供应商" << "7 < T1 可乐 >" << "" << false << 2 << "15.00";
        QTest::newRow("typed barcode") << "所有供应商" << "t2" << "" << false << 2 << "2.00";
        QTest::newRow("all dates") << "Acme" << "" << "" << true << 4 << "14.00";
    }
    void filters()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, item);
        QFETCH(QString, warehouse);
        QFETCH(bool, allDates);
        QFETCH(int, rows);
        QFETCH(QString, quantity);
        auto* w = new Tform_supplier_records;
        form_supplier_records = w;
        w->show();
        QVERIFY(!w->ComboBox_CANG_KU->isHidden());
        QCOMPARE(w->Hints->Hint(w->Edit_DETIAL_Total), QString("此处显示进货总金额。"));
        QCOMPARE(w->Hints->Hint(w->ComboBox_Barcode), QString("在此选择要查询的商品。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"));
        w->ComboBox_Supplier->setEditText(supplier);
        w->ComboBox_Barcode->setEditText(item);
        w->ComboBox_CANG_KU->setCurrentText(warehouse);
        if (allDates) w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
        Window_Click(w->BitBtn_Search);
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(w->List_Query->RecordCount(), rows);
        QCOMPARE(w->Edit_DETIAL_Records_Count->text(), QString::number(rows) + QStringLiteral(".00"));
        QCOMPARE(w->Edit_DETIAL_Quantity->text(), quantity);
        delete w;
    }

    void supplierBoxListsEverySupplierOnce()
    {
        // Lines without a supplier and with a blank one, and the same name in
        // other letter cases: each value once, in name order, the missing
        // supplier first.
        Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, ID1, TIAO_MA, PIN_MING, GONG_YING_SHANG, SHI_JIAN) values "
                      "(90, 7, 'T1', '可乐', NULL, '1990-01-01 10:00:00')");
        Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, ID1, TIAO_MA, PIN_MING, GONG_YING_SHANG, SHI_JIAN) values "
                      "(91, 7, 'T1', '可乐', '', '1990-01-01 10:00:00')");
        Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, ID1, TIAO_MA, PIN_MING, GONG_YING_SHANG, SHI_JIAN) values "
                      "(92, 7, 'T1', '可乐', '乙', '1990-01-01 10:00:00')");
        auto* w = new Tform_supplier_records;
        // The names are read off the window's thread.
        QTRY_COMPARE(w->ComboBox_Supplier->count(), 7);
        QStringList entries;
        for (int i = 0; i < w->ComboBox_Supplier->count(); ++i) entries << w->ComboBox_Supplier->itemText(i);
        QCOMPARE(entries, (QStringList{"所有供应商", "", "", "ACME", "Acme", "acme", "乙"}));
        delete w;
        Sql_Exec(c(), "delete from JIN_HUO_BIAO where ID >= 90");
    }

    // The item box offers the items bought whose barcode or name starts
    // with what is typed, each once, read off the window's thread a moment
    // after the last key.
    void itemBoxFindsBoughtItemsAsTyped()
    {
        auto* w = new Tform_supplier_records;
        form_supplier_records = w;
        w->show();
        QComboBox* box = w->ComboBox_Barcode;
        const struct {
            const char* typed;
            QStringList entries;
        } cases[] = {
            {"t", {"7 < T1 可乐 >", "8 < T2 雪碧 >"}},
            {"T2", {"8 < T2 雪碧 >"}},
            {"雪", {"8 < T2 雪碧 >"}},
            {"x", {}},
        };
        for (const auto& c : cases) {
            box->lineEdit()->clear();
            Type_Characters(box->lineEdit(), QString::fromUtf8(c.typed));
            QTRY_COMPARE(Type_Ahead_Of(box)->Entries(), c.entries);
            QCOMPARE(box->currentText(), QString::fromUtf8(c.typed));
        }
        QCOMPARE(dialogs->messages(), QStringList());
        delete w;
    }
};

QTEST_MAIN(TestSupplierRecords)
#include "test_supplier_records.moc"
