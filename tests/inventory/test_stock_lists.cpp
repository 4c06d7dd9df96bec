// The saved-sheet lists of the count sheet and transfer windows and the
// write-off list, on rows written straight into their tables: the operator
// and warehouse filters of the search, the summary boxes, deleting a whole
// sheet, finding a sheet, the write-off list's search dialog and sort entries.
#include "inventory/unit_stock_change.h"
#include "inventory/unit_stock_taking.h"
#include "inventory/unit_stock_trans.h"
#include "inventory_fixture.h"

#include "widgets/date_presets.h"
#include "widgets/unit_search.h"

#include "support/search_wait.h"
#include "widgets/window_fill.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

void Insert_Count_Row(Inventory_Fixture& f, int sheet, const QString& barcode, const QString& person, const QString& warehouse,
                double stock, double counted, const QDate& day)
{
    Sql_Exec(f.c(),
             "insert into PAN_DIAN_BIAO (ID, DAN_HAO, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, PAN_DIAN_SHU_LIANG, KU_CUN_CHA_E, "
             "CAO_ZUO_YUAN, CANG_KU, RI_QI, SHI_JIAN) values (?,?,?,?,?,?,?,?,?,?,current_timestamp)",
             {Next_Generator_Id("PAN_DIAN_BIAO"), sheet, barcode, barcode + QStringLiteral("名"), stock, counted, counted - stock,
              person, warehouse, day});
}

void Insert_Transfer_Row(Inventory_Fixture& f, int sheet, const QString& barcode, const QVariant& person, double quantity,
                   double price, const QDate& day)
{
    Sql_Exec(f.c(),
             "insert into DIAO_BO_BIAO (ID, DAN_HAO, TIAO_MA, PIN_MING, SHU_LIANG, DAN_JIA, JIN_E, DIAO_CHU_CANG_KU, "
             "DIAO_RU_CANG_KU, CAO_ZUO_YUAN, RI_QI, SHI_JIAN) values (?,?,?,?,?,?,?,'A','B',?,?,current_timestamp)",
             {Next_Generator_Id("DIAO_BO_BIAO"), sheet, barcode, barcode, quantity, price, quantity * price, person, day});
}

QString Box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }

} // namespace

class TestStockLists : public QObject {
    Q_OBJECT
private:
    Inventory_Fixture f;

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void init() { f.reset(); }

    void countSheetListFiltersSumsAndDeletes()
    {
        f.addWarehouse("一号库");
        f.addWarehouse("二号库");
        const QDate today = QDate::currentDate();
        Insert_Count_Row(f, 1, "A", "001", "一号库", 10, 7, today);
        Insert_Count_Row(f, 1, "B", "001", "二号库", 4, 5, today);
        Insert_Count_Row(f, 2, "C", "002", "一号库", 3, 3, today);
        Insert_Count_Row(f, 3, "D", "001", "一号库", 1, 2, today.addYears(-3));

        Tform_stock_taking form;
        form.BitBtn_ListClick();
        // The window is not shown: its opening's reads run here.
        QVERIFY(Run_Window_Opening(&form));
        QCOMPARE(form.ComboBox_Select_Person->currentText(), QString("所有员工"));
        // This month: sheets 1 and 2; the stock, count and difference summed over their lines.
        form.BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(&form));
        QCOMPARE(form.ZQuery_Group->RecordCount(), 2);
        QCOMPARE(Box(&form, "Edit_GROUP_Records_Count"), QString("2.00"));
        QCOMPARE(Box(&form, "Edit_KU_CUN_SHU_LIANG1"), QString("17.00"));
        QCOMPARE(Box(&form, "Edit_PAN_DIAN_SHU_LIANG1"), QString("15.00"));
        QCOMPARE(Box(&form, "Edit_PAN_CUN_CHA_E1"), QString("-2.00"));
        // The lines of the sheet under the cursor, with their own sums.
        QCOMPARE(form.Current_Sheet(), 1);
        QCOMPARE(form.ZQuery_Detail->RecordCount(), 2);
        QCOMPARE(Box(&form, "Edit_DETIAL_Records_Count"), QString("2.00"));
        QCOMPARE(Box(&form, "Edit_PAN_DIAN_SHU_LIANG2"), QString("12.00"));
        QVERIFY(form.StatusBar1->PanelText(1).startsWith("单号：1  库存数量：14.00"));

        // Operator 001 and warehouse 一号库: sheet 1 with that warehouse's line only,
        // while its line list still shows every line of the sheet.
        form.ComboBox_Select_Person->setEditText("001");
        QComboBox* warehouse = form.findChild<QComboBox*>("ComboBox_CANG_KU1");
        QVERIFY(warehouse && !warehouse->isHidden());
        warehouse->setCurrentText("一号库");
        form.BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(&form));
        QCOMPARE(form.ZQuery_Group->RecordCount(), 1);
        QCOMPARE(Box(&form, "Edit_KU_CUN_SHU_LIANG1"), QString("10.00"));
        QCOMPARE(form.ZQuery_Detail->RecordCount(), 2);

        // "所有" lists every date, whatever the boxes show.
        form.ComboBox_Select_Date->setCurrentIndex(form.ComboBox_Select_Date->count() - 1);
        form.BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(&form));
        QCOMPARE(form.ZQuery_Group->RecordCount(), 2);

        // A number not listed; then deleting sheet 1 removes its lines of both
        // warehouses and leaves the others.
        f.dialogs->answerInput("77");
        form.BitBtn_Find_OrderClick();
        QCOMPARE(f.dialogs->messages(), QStringList{"找不到此盘点单。"});
        f.dialogs->answerInput("1");
        form.BitBtn_Find_OrderClick();
        QCOMPARE(form.Current_Sheet(), 1);
        f.dialogs->answer(DialogAnswer::Yes);
        form.BitBtn_Delete_Order_GroupClick();
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO where DAN_HAO=1"), 0);
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 2);
        QCOMPARE(form.Hints->Hint(form.BitBtn_Search), QString("点此按钮查询盘点记录。"));
    }

    void transferListAveragesAndNullOperators()
    {
        const QDate today = QDate::currentDate();
        Insert_Transfer_Row(f, 5, "A", QVariant(QMetaType(QMetaType::QString)), 2, 3, today);   // no operator
        Insert_Transfer_Row(f, 5, "B", QVariant(QMetaType(QMetaType::QString)), 1, 12, today);
        Insert_Transfer_Row(f, 6, "C", "001", 1, 1, today);

        Tform_stock_trans form;
        form.BitBtn_ListClick();
        form.BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(&form));
        QCOMPARE(form.ZQuery_Group->RecordCount(), 2);
        // The average is the amount total over the quantity total: 19 / 4.
        QCOMPARE(Box(&form, "Edit_DIAO_BO_SHU_LIANG1"), QString("4.00"));
        QCOMPARE(Box(&form, "Edit_DIAO_BO_JIN_E1"), QString("19.00"));
        QCOMPARE(Box(&form, "Edit_PING_JUN_DAN_JIA1"), QString("4.75"));
        QCOMPARE(Box(&form, "Edit_PING_JUN_DAN_JIA2"), QString("6.00"));   // sheet 5: 18 / 3
        QVERIFY(!form.findChild<QComboBox*>("ComboBox_CANG_KU3")->isHidden());

        // A sheet without an operator is still deleted whole.
        QCOMPARE(form.Current_Sheet(), 5);
        f.dialogs->answer(DialogAnswer::Yes);
        form.BitBtn_Delete_Order_GroupClick();
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO where DAN_HAO=5"), 0);
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO"), 1);

        // A search that finds nothing: every box 0.00.
        form.ComboBox_Select_Person->setEditText("999");
        form.BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(&form));
        QCOMPARE(form.ZQuery_Group->RecordCount(), 0);
        for (const char* name : {"Edit_DIAO_BO_SHU_LIANG1", "Edit_PING_JUN_DAN_JIA1", "Edit_DIAO_BO_JIN_E1",
                                 "Edit_DIAO_BO_SHU_LIANG2", "Edit_DIAO_BO_JIN_E2"})
            QCOMPARE(Box(&form, name), QString("0.00"));
    }

    void writeOffSearchDialogAndSort()
    {
        const QDate today = QDate::currentDate();
        int id = 0;
        for (const char* reason : {"损坏", "丢失", "损坏"}) {
            ++id;
            Sql_Exec(f.c(),
                     "insert into YI_DONG_BIAO (ID, TIAO_MA, PIN_MING, SHU_LIANG, DAN_JIA, JIN_E, YUAN_YIN, RI_QI, SHI_JIAN) "
                     "values (?,?,?,?,1,?,?,?,current_timestamp)",
                     {Next_Generator_Id("YI_DONG_BIAO"), QStringLiteral("Z%1").arg(4 - id), QStringLiteral("品%1").arg(id), id, id,
                      QString::fromUtf8(reason), today});
        }
        auto* form = new Tform_stock_change;
        form_stock_change = form;
        form->Show_List();
        QVERIFY(Wait_For_Searches(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 3);
        QCOMPARE(form->Edit_ZONG_SHU_LIANG->text(), QString("6.00"));
        // The toolbar's sort menu sorts on the chosen column.
        QAction* byBarcode = form->PopupMenu_Sort->findChild<QAction*>("MenuItem_Sort__TIAO_MA");
        QVERIFY(byBarcode);
        byBarcode->trigger();
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->FieldByName("TIAO_MA")->AsString(), QString("Z1"));
        QVERIFY(form->PopupMenu_Sort->findChild<QAction*>("MenuItem_Sort__TIAO_MA"));
        // The search dialog narrows the list to the rows containing "损坏"; the
        // totals follow the rows shown.
        QTimer::singleShot(0, [] {
            QVERIFY(form_search);
            form_search->Edit1->setText("损坏");
            Window_Click(form_search->BitBtn_OK);
        });
        form->SpeedButton_SearchClick();
        QVERIFY(Wait_For_Searches(form));
        QCOMPARE(form->ZQuery_YI_DONG_BIAO->RecordCount(), 2);
        QCOMPARE(form->Edit_ZONG_SHU_LIANG->text(), QString("4.00"));
        delete form;
    }

    void cleanupTestCase() { f.dialogs.reset(); }
};

QTEST_MAIN(TestStockLists)
#include "test_stock_lists.moc"
