// Purchase orders: the line rules, the list search template, and the window
// driven offscreen on a fresh database (save, delete, failure, read-back).
#include "support/main_window_stub.h"
#include "core/background_write.h"
#include "core/db_helpers.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "purchasing/order_rules.h"
#include "purchasing/order_store.h"
#include "purchasing/unit_orders.h"
#include "platform/report/report_engine.h"
#include "item_entry/unit_edit_sales_item.h"
#include "window_base/main_window_link.h"
#include "picker/unit_select_item.h"
#include "window_base/window_parts.h"
#include "widgets/date_presets.h"
#include "support/user_input.h"
#include "support/fixtures.h"
#include "support/other_till_lock.h"
#include "support/box_script.h"
#include "support/scripted_dialogs.h"
#include "support/stamped_keys.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

class TestPurchaseOrders : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFolderFixture> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    Tform_orders* form = nullptr;

    Connection& c() { return Shared_Connection(); }
    int addItem(const QString& barcode, const QString& stock, const QString& cost)
    {
        const int id = Next_Generator_Id("SHANG_PIN_BIAO");
        Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LING_SHOU_JIA, HUI_YUAN_JIA, "
                      "KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI) values (?,?,?,'个','',10,0,?,?,1)",
                 {id, barcode, barcode + "名", stock, cost});
        return id;
    }
    QString stockOf(int id)
    {
        return Currency::fromVariant(Sql_Value(c(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {id})).toString();
    }
    int purchaseRows() { return Sql_Value(c(), "select count(*) from JIN_HUO_BIAO").toInt(); }
    double line(const char* field) { return form->MemDataset_Orders->FieldByName(QString::fromLatin1(field))->AsFloat(); }
    // Runs the line editor the trigger opens: sets one box, leaves it, OK.
    bool editLine(const std::function<void()>& trigger, QLineEdit* Tform_edit_sales_item::*box, const QString& text,
                  bool* salesmanShown = nullptr)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            Tform_edit_sales_item* d = form_edit_sales_item;
            if (!d) return;
            shown = true;
            if (salesmanShown) *salesmanShown = d->ComboBox_Salesman->isVisible();
            QLineEdit* e = d->*box;
            e->setFocus();
            e->setText(text);
            d->BitBtn_OK->setFocus();   // leaving the box recomputes the others
            QCoreApplication::processEvents();
            Window_Click(d->BitBtn_OK);
        });
        trigger();
        QCoreApplication::processEvents();
        return shown;
    }
    void scan(const QString& code, const QString& quantity)
    {
        dialogs->answerInput(quantity);
        form->Edit_Enter->setText(code);
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
    }
    void save()
    {
        dialogs->answer(DialogAnswer::Yes);
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_End);
        // The order list is read again off the window's thread.
        QVERIFY(Wait_For_Reads(form));
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(folder->ok(), qPrintable(folder->error()));
        QVERIFY(folder->openShared());
        Upgrade_Schema(c());
    }
    void init()
    {
        for (const char* t : {"SHANG_PIN_BIAO", "JIN_HUO_BIAO", "GONG_YING_SHANG_BIAO", "CANG_KU_BIAO"})
            Sql_Exec(c(), QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        Sql_Exec(c(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=1, ZHI_NENG_TI_SHI=0");
        Change_Session().Employee_Code = QStringLiteral("admin");
        Load_Global_Settings();
        dialogs.reset();
        dialogs = std::make_unique<ScriptedDialogs>();
        form = new Tform_orders;
        form_orders = form;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        waitForOrderList();
    }
    // The order list is read off the window's thread, the count and sums of
    // a long one after it: both there.
    void waitForOrderList()
    {
        QVERIFY(Wait_For_Reads(form));
        QTRY_VERIFY(!form->Edit_GROUP_Records_Count->text().isEmpty());
    }
    void cleanup()
    {
        dialogs->answer(DialogAnswer::Yes);   // a close question, if any
        delete form;
        form = nullptr;
    }
    void cleanupTestCase()
    {
        dialogs.reset();
        Shared_Connection().close();
    }

    void signAndAccumulateRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("current");   // empty: a new line
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("purchase new") << 0 << "" << "-3" << "3";
        QTest::newRow("return new") << 1 << "" << "3" << "-3";
        QTest::newRow("purchase adds") << 0 << "2.5" << "1" << "3.5";
        QTest::newRow("return subtracts") << 1 << "-2" << "-1" << "-3";
    }
    void signAndAccumulateRules()
    {
        QFETCH(int, mode);
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        std::optional<Currency> cur;
        if (!current.isEmpty()) cur = Text_To_Currency(current);
        QCOMPARE(Scanned_Quantity(cur, Text_To_Currency(typed), Order_Mode(mode)), Text_To_Currency(expected));
        QCOMPARE(Signed_Quantity(Text_To_Currency("-4"), Order_Mode::Purchase), Text_To_Currency("4"));
        // Accumulation: the current line when it is the item's, else the
        // first of the item; a new line when off or the current has no id.
        QCOMPARE(Accumulate_Line({"7", "9", "7"}, 2, "7", true), 2);
        QCOMPARE(Accumulate_Line({"7", "9", "7"}, 1, "7", true), 0);
        QCOMPARE(Accumulate_Line({"7", "", "7"}, 1, "7", true), -1);
        QCOMPARE(Accumulate_Line({"7"}, 0, "7", false), -1);
        QCOMPARE(Accumulate_Line({"7"}, 0, "8", true), -1);
    }

    void searchTemplate_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("warehouseShown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all filters") << "甲" << "690" << "一号库" << true
                                     << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND GONG_YING_SHANG=CAST(:GONG_YING_SHANG AS VARCHAR(8191))  AND "
                                        "TIAO_MA=CAST(:TIAO_MA AS VARCHAR(8191)) AND CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)))";
        QTest::newRow("all entries") << "所有供应商" << "所有商品" << "所有仓库" << true
                                     << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI    )";
        QTest::newRow("blank and hidden") << " " << "690" << "一号库" << false
                                          << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI   AND TIAO_MA=CAST(:TIAO_MA AS VARCHAR(8191)) )";
        QTest::newRow("a name holding 所有") << "所有人商店" << "" << "" << true
                                             << "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI    )";
    }
    void searchTemplate()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, barcode);
        QFETCH(QString, warehouse);
        QFETCH(bool, warehouseShown);
        QFETCH(QString, expected);
        const QString where = Search_Template_Where(
            "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND GONG_YING_SHANG=:GONG_YING_SHANG  AND TIAO_MA=:TIAO_MA AND CANG_KU=:CANG_KU)",
            {{"GONG_YING_SHANG", supplier}, {"TIAO_MA", barcode}, {"CANG_KU", warehouse, true, warehouseShown}});
        QCOMPARE(where, expected);
    }

    // Entering the supplier box lists the suppliers and "[ 添加 ]" last;
    // choosing that entry empties the box (and opens the supplier window in the
    // program) and keeps the text typed before otherwise.
    void supplierBoxAddEntry()
    {
        Sql_Exec(c(), "insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG) values (?, '甲供应商')",
                 {Next_Generator_Id("GONG_YING_SHANG_BIAO")});
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("乙");
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(form->ComboBox_Supplier, &in);
        QComboBox* box = form->ComboBox_Supplier;
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QString("甲供应商"));
        QCOMPARE(box->itemText(1), QString("[ 添加 ]"));
        QCOMPARE(box->currentText(), QString("乙"));
        box->setCurrentIndex(1);
        emit box->activated(1);
        QCOMPARE(box->currentText(), QString());
    }

    // A supplier picked with the mouse from the drop-down stays chosen, and
    // the order is saved under it.
    void supplierPickedFromTheList()
    {
        for (const char* name : {"甲供应商", "乙供应商"})
            Sql_Exec(c(), "insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG) values (?, ?)",
                     {Next_Generator_Id("GONG_YING_SHANG_BIAO"), QString::fromUtf8(name)});
        addItem("690001", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        QComboBox* box = form->ComboBox_Supplier;
        // A click on the box's arrow: the box takes the focus, its list opens.
        const QPoint arrow(box->width() - 5, box->height() / 2);
        Window_Mouse_Click(box, Qt::LeftButton, {}, arrow);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->count(), 3);
        QAbstractItemView* list = box->view();
        const QRect second = list->visualRect(box->model()->index(1, 0));
        // A release right after the list opened belongs to the opening click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        Window_Mouse_Click(list->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), QString("乙供应商"));
        scan("690001", "1");
        QCOMPARE(box->currentText(), QString("乙供应商"));
        save();
        QCOMPARE(Sql_Value(c(), "select GONG_YING_SHANG from JIN_HUO_BIAO").toString(), QString("乙供应商"));
    }

    // Stock 5 and cost 2; a purchase of 10 by scanner raises the stock to 15
    // and writes one row under the number the entry page showed.
    void savePurchaseOrder()
    {
        const int x = addItem("690001", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲供应商");
        const int shown = form->Edit_Order_Id->text().toInt();
        QCOMPARE(shown, Current_Generator_Id(c(), "PI_CI") + 1);
        scan("690001", "10");
        QCOMPARE(dialogs->entries().last().text, QString("请输入进货数量："));
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(form->Edit_Total->text(), QString("20.00"));
        save();
        QCOMPARE(dialogs->questions().last(), QString("保存当前进货单 ？"));
        QCOMPARE(stockOf(x), QString("15.0000"));
        auto row = Sql_Sole_Row(c(), "select LEI_XING, SHU_LIANG, JIN_JIA, JIN_E, GONG_YING_SHANG, JING_SHOU_REN, PI_CI_RI_QI, "
                                     "ID1, GENG_XIN_KU_CUN from JIN_HUO_BIAO");
        QVERIFY(row);
        QCOMPARE(row->value(0).toString(), QString("进货单"));
        QCOMPARE(Currency::fromVariant(row->value(1)).toString(), QString("10.0000"));
        QCOMPARE(Currency::fromVariant(row->value(2)).toString(), QString("2.0000"));
        QCOMPARE(Currency::fromVariant(row->value(3)).toString(), QString("20.0000"));
        QCOMPARE(row->value(4).toString(), QString("甲供应商"));
        QCOMPARE(row->value(5).toString(), QString("admin"));
        QCOMPARE(row->value(6).toInt(), shown);
        QCOMPARE(row->value(7).toInt(), x);
        QCOMPARE(row->value(8).toInt(), 1);
        QVERIFY(form->MemDataset_Orders->IsEmpty());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_List);
        // The new supplier is kept once.
        QCOMPARE(Sql_Value(c(), "select count(*) from GONG_YING_SHANG_BIAO where MING_CHENG='甲供应商'").toInt(), 1);
        QCOMPARE(form->ZQuery_JIN_HUO_BIAO_GROUP->FieldByName("PI_CI_RI_QI")->AsInteger(), shown);
        QCOMPARE(form->Edit_GROUP_Quantity->text(), QString("10.00"));
    }

    // The order's date typed at the keyboard into its date box (Alt+D), as
    // the program shows dates or as eight digits, is the order's date as
    // typed; a day that does not exist is refused when the order is saved,
    // and nothing is stored.
    void orderDateTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");   // invalid: refused
        QTest::newRow("dashes") << "2026-02-28" << QDate(2026, 2, 28);
        QTest::newRow("dashes, March") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("dashes, November") << "2025-11-20" << QDate(2025, 11, 20);
        QTest::newRow("eight digits") << "20260228" << QDate(2026, 2, 28);
        QTest::newRow("30 February") << "2026-02-30" << QDate();
        QTest::newRow("month 13") << "2026-13-01" << QDate();
        QTest::newRow("eight digits, 30 February") << "20260230" << QDate();
        // Emptied: the save asks for the order's date in its turn.
        QTest::newRow("blank") << "" << QDate();
    }
    void orderDateTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        addItem("690001", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲供应商");
        scan("690001", "10");
        form->Edit_Enter->setFocus();
        Press_Key(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->DateEdit1));
        Press_Key(Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty()) Press_Key(Qt::Key_Backspace);
        Type_Text(typed);   // and a person's pause before the key
        dialogs->clear();
        dialogs->answer(DialogAnswer::Yes);
        Press_Key(Qt::Key_End);
        QVERIFY(Wait_For_Reads(form));
        if (!stored.isValid()) {
            QCOMPARE(dialogs->messages(),
                     QStringList{typed.isEmpty() ? QStringLiteral("请输入或选择进货日期。")
                                                 : QStringLiteral("“") + typed
                                                       + QStringLiteral("”不是有效的日期，请输入日期，例如 2026-12-31。")});
            QCOMPARE(purchaseRows(), 0);
            QCOMPARE(form->DateEdit1->text(), typed);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->DateEdit1));
            return;
        }
        QCOMPARE(dialogs->messages(), QStringList());
        QCOMPARE(purchaseRows(), 1);
        QCOMPARE(Sql_Value(c(), "select RI_QI from JIN_HUO_BIAO").toDate(), stored);
    }

    // A name that several items share opens the real picker; the chosen item
    // becomes a purchase line of quantity 1, and a second pick of it adds up.
    void pickerFillsOrderLines()
    {
        addItem("690011", "0", "2");
        const int y = addItem("690012", "0", "3");
        Sql_Exec(c(), "update SHANG_PIN_BIAO set PIN_MING='同名'");
        Window_Click(form->BitBtn_Purchase_Order);
        for (int round = 1; round <= 2; ++round) {
            bool picked = false;
            QTimer::singleShot(0, [&] {
                QVERIFY(form_select_item);
                TZQuery* list = form_select_item->ZQuery_SHANG_PIN_BIAO;
                QTRY_VERIFY(list->Active() && list->RecordCount() == 2);
                QVERIFY(list->Locate("TIAO_MA", "690012"));
                form_select_item->Button1Click();
                picked = true;
            });
            form->Edit_Enter->setText("同名");
            Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
            QVERIFY(picked);
            QVERIFY(!form_select_item);
        }
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(form->MemDataset_Orders->FieldByName("ID1")->AsString(), QString::number(y));
        QCOMPARE(form->MemDataset_Orders->FieldByName("SHU_LIANG")->AsFloat(), 2.0);
        QCOMPARE(form->Edit_Enter->text(), QString());
    }

    // A double click in the barcode box opens the picker as well.
    void doubleClickOpensThePicker()
    {
        Window_Click(form->BitBtn_Purchase_Order);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            opened = form_select_item != nullptr;
            if (form_select_item) form_select_item->close();
        });
        Window_Mouse_DClick(form->Edit_Enter, Qt::LeftButton);
        QVERIFY(opened);
        QVERIFY(form->MemDataset_Orders->IsEmpty());
    }

    // A return lowers the stock; a known supplier in other letter case is not added again.
    void saveReturnOrder()
    {
        const int x = addItem("690002", "5", "2");
        Sql_Exec(c(), "insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG) values (1, 'Acme Ltd')");
        Window_Click(form->BitBtn_Return_Order);
        QVERIFY(!form->CheckBox_Update_Jin_Jia->isEnabled());
        form->ComboBox_Supplier->setEditText("ACME LTD");
        scan("690002", "10");
        QCOMPARE(dialogs->entries().last().text, QString("请输入退货数量："));
        save();
        QCOMPARE(stockOf(x), QString("-5.0000"));
        QCOMPARE(Currency::fromVariant(Sql_Value(c(), "select SHU_LIANG from JIN_HUO_BIAO")).toString(), QString("-10.0000"));
        QCOMPARE(Sql_Value(c(), "select count(*) from GONG_YING_SHANG_BIAO").toInt(), 1);
        // A part of a listed name is an unknown supplier.
        Order_Header h;
        h.supplier = "Acme";
        h.date = QDate::currentDate();
        h.person = "admin";
        Order_Line l;
        l.tiaoMa = "690002";
        l.pinMing = "690002名";
        l.danWei = "个";
        l.shuLiang = Currency::fromInt(1);
        Save_Purchase_Order(c(), h, {l});
        QCOMPARE(Sql_Value(c(), "select count(*) from GONG_YING_SHANG_BIAO").toInt(), 2);
    }

    void refusals()
    {
        Window_Click(form->BitBtn_Purchase_Order);
        Window_Click(form->BitBtn_Save);
        QCOMPARE(dialogs->messages().last(), QString("进货单为空，不能保存。"));
        addItem("690003", "0", "1");
        scan("690003", "1");
        form->ComboBox_Supplier->setEditText(" ");
        Window_Click(form->BitBtn_Save);
        QCOMPARE(dialogs->messages().last(), QString("请选择供应商。"));
        form->ComboBox_Supplier->setEditText("乙");
        form->ComboBox_Person->setEditText("");
        Window_Click(form->BitBtn_Save);
        QCOMPARE(dialogs->messages().last(), QString("请输入或选择经手人。"));
        QCOMPARE(purchaseRows(), 0);
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
    }

    // Saved with the stock box unticked, then deleted: the stock never moves.
    void deleteUnappliedOrder()
    {
        const int x = addItem("690004", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690004", "10");
        form->CheckBox_Update_Ku_Cun->setChecked(false);
        save();
        QCOMPARE(stockOf(x), QString("5.0000"));
        dialogs->answer(DialogAnswer::Yes);
        Window_Click(form->BitBtn_Delete_Order_Group);
        QCOMPARE(dialogs->questions().last(), QString("删除记录 ？"));
        QCOMPARE(purchaseRows(), 0);
        QCOMPARE(stockOf(x), QString("5.0000"));
    }

    // An order over two warehouses is given back row for row, once.
    void deleteOrderAcrossWarehouses()
    {
        const int a = addItem("690005", "5", "2");
        const int b = addItem("690006", "5", "2");
        Sql_Exec(c(), "update SHANG_PIN_BIAO set CANG_KU='二号库' where ID=?", {b});
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690005", "3");
        scan("690006", "4");
        save();
        QCOMPARE(stockOf(a), QString("8.0000"));
        QCOMPARE(stockOf(b), QString("9.0000"));
        // Older rows (NULL mark) count as applied.
        Sql_Exec(c(), "update JIN_HUO_BIAO set GENG_XIN_KU_CUN=NULL");
        const int order = Sql_Value(c(), "select max(PI_CI_RI_QI) from JIN_HUO_BIAO").toInt();
        QCOMPARE(Delete_Purchase_Order(c(), order), 2);
        QCOMPARE(Delete_Purchase_Order(c(), order), 0);
        QCOMPARE(stockOf(a), QString("5.0000"));
        QCOMPARE(stockOf(b), QString("5.0000"));
    }

    // The third line does not fit its column: nothing is written, every line
    // stays; the corrected order saves under one number.
    void failedSaveWritesNothing()
    {
        const int x = addItem("690007", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690007", "1");
        Sql_Exec(c(), "update SHANG_PIN_BIAO set CANG_KU='A' where ID=?", {x});   // a second row of the same item
        form->MemDataset_Orders->Append();
        form->MemDataset_Orders->FieldByName("TIAO_MA")->SetAsString("N1");
        form->MemDataset_Orders->FieldByName("PIN_MING")->SetAsString("新品");
        form->MemDataset_Orders->FieldByName("SHU_LIANG")->SetAsFloat(2);
        form->MemDataset_Orders->Post();
        form->MemDataset_Orders->Append();
        form->MemDataset_Orders->FieldByName("TIAO_MA")->SetAsString(QString(150, 'x'));
        form->MemDataset_Orders->FieldByName("PIN_MING")->SetAsString("太长");
        form->MemDataset_Orders->FieldByName("SHU_LIANG")->SetAsFloat(1);
        form->MemDataset_Orders->Post();
        const int before = Current_Generator_Id(c(), "SHANG_PIN_BIAO");
        save();
        QVERIFY(dialogs->messages().last().startsWith("保存失败，进货单未保存："));
        QCOMPARE(purchaseRows(), 0);
        QCOMPARE(stockOf(x), QString("5.0000"));
        QCOMPARE(Sql_Value(c(), "select count(*) from SHANG_PIN_BIAO where TIAO_MA='N1'").toInt(), 0);
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 3);
        QVERIFY(Current_Generator_Id(c(), "SHANG_PIN_BIAO") >= before);
        form->MemDataset_Orders->Last();
        form->MemDataset_Orders->Edit();
        form->MemDataset_Orders->FieldByName("TIAO_MA")->SetAsString("N2");
        form->MemDataset_Orders->Post();
        save();
        QCOMPARE(purchaseRows(), 3);
        QCOMPARE(Sql_Value(c(), "select count(distinct PI_CI_RI_QI) from JIN_HUO_BIAO").toInt(), 1);
        QCOMPARE(stockOf(x), QString("6.0000"));
        QCOMPARE(Currency::fromVariant(Sql_Value(c(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='N1'")).toString(),
                 QString("2.0000"));
    }

    // The save runs on a connection of its own while the window waits: here
    // another till holds an uncommitted change of the item's row, so the
    // save's stock statement waits for its lock. Meanwhile the window's
    // loop turns (the busy status line, the busy cursor), End and a click
    // on "取消" start nothing (Esc would give the wait up: the stopped
    // server's tests show that); once the other till commits (the save is
    // rerun after the conflict, on the stock the other till left) or rolls
    // back, the order is saved whole, once.
    void saveWaitsForAnotherTillsLock_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QString>("stock");   // 5 at first, +100 by the other till, +10 by the order
        QTest::newRow("other till commits") << true << "115.0000";
        QTest::newRow("other till rolls back") << false << "15.0000";
    }
    void saveWaitsForAnotherTillsLock()
    {
        QFETCH(bool, commit);
        QFETCH(QString, stock);
        const int x = addItem("690101", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690101", "10");
        Other_Till_Lock other(folder->params(), "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG+100 where ID=?",
                              {x}, commit ? Other_Till_Lock::End::Commit : Other_Till_Lock::End::Rollback);
        QVERIFY(other.Held());
        dialogs->clear();
        bool busyShown = false;
        bool heldOff = false;     // the keys and the click changed nothing
        other.Watch_Write(c(), "update SHANG_PIN_BIAO", [&] {
            busyShown = form->StatusBar1->PanelText(0) == QString("正在保存...")
                && form->StatusBar1->PanelText(1) == QString("正在保存，请稍候。") && QGuiApplication::overrideCursor()
                && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
            Window_Key_Into(form->Edit_Enter, Qt::Key_End);
            Window_Mouse_Click(form->BitBtn_Cancel, Qt::LeftButton);
            heldOff = dialogs->questions().size() == 1 && form->MemDataset_Orders->RecordCount() == 1
                && form->PageControl1->currentWidget() == form->TabSheet_Add;
        });
        save();
        QVERIFY(other.Waited());
        QVERIFY(other.Turns() > 0);
        QVERIFY(busyShown);
        QVERIFY(heldOff);
        QCOMPARE(dialogs->questions(), QStringList{"保存当前进货单 ？"});
        QVERIFY(dialogs->messages().isEmpty());
        QCOMPARE(purchaseRows(), 1);
        QCOMPARE(Currency::fromVariant(Sql_Value(c(), "select SHU_LIANG from JIN_HUO_BIAO")).toString(), QString("10.0000"));
        QCOMPARE(stockOf(x), stock);
        QCOMPARE(Sql_Value(c(), "select count(*) from GONG_YING_SHANG_BIAO where MING_CHENG='甲'").toInt(), 1);
        QVERIFY(form->MemDataset_Orders->IsEmpty());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_List);
        QCOMPARE(form->ZQuery_JIN_HUO_BIAO_GROUP->FieldByName("PI_CI_RI_QI")->AsInteger(),
                 Sql_Value(c(), "select PI_CI_RI_QI from JIN_HUO_BIAO").toInt());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A constraint the write breaks on its own connection (a unique index of
    // the shop's own that a row of the barcode holds already; a number of a
    // document met stored is drawn anew instead): the message is the save's,
    // in Chinese; nothing is written and the lines stay for another try,
    // which saves.
    void saveFailureOnItsOwnConnection()
    {
        const int x = addItem("690102", "5", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("乙");
        scan("690102", "10");
        Sql_Exec(c(), "create unique index JIN_HUO_BIAO_690102 on JIN_HUO_BIAO computed by (iif(TIAO_MA = '690102', TIAO_MA, null))");
        const auto dropIndex = qScopeGuard([this] { Sql_Exec(c(), "drop index JIN_HUO_BIAO_690102"); });
        const int taken = Current_Generator_Id(c(), "JIN_HUO_BIAO") + 100;
        Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, TIAO_MA) values (?, '690102')", {taken});
        dialogs->clear();
        save();
        QCOMPARE(dialogs->messages(), QStringList{"保存失败，进货单未保存：数据库中已有相同的记录，没有保存。"});
        QCOMPARE(purchaseRows(), 1);
        QCOMPARE(stockOf(x), QString("5.0000"));
        QCOMPARE(Sql_Value(c(), "select count(*) from GONG_YING_SHANG_BIAO").toInt(), 0);
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_Add);
        QVERIFY(!Background_Write_Running());
        Sql_Exec(c(), "delete from JIN_HUO_BIAO where ID=?", {taken});
        save();
        QCOMPARE(purchaseRows(), 1);
        QCOMPARE(stockOf(x), QString("15.0000"));
        QVERIFY(form->MemDataset_Orders->IsEmpty());
    }

    // A line without an item id (pasted) is matched by barcode, name, unit
    // and spec; an empty spec matches an item whose spec is empty, so no
    // second item is made.
    void lineWithoutItemIdIsMatched()
    {
        const int x = addItem("690010", "5", "2");
        Order_Header h;
        h.supplier = "丁";
        h.date = QDate::currentDate();
        h.person = "admin";
        Order_Line l;
        l.tiaoMa = "690010";
        l.pinMing = "690010名";
        l.danWei = "个";
        l.shuLiang = Currency::fromInt(3);
        const Order_Save_Result r = Save_Purchase_Order(c(), h, {l});
        QCOMPARE(r.lines.first().id1.toInt(), x);
        QCOMPARE(Sql_Value(c(), "select count(*) from SHANG_PIN_BIAO").toInt(), 1);
        QCOMPARE(stockOf(x), QString("8.0000"));
    }

    // Reading an order back keeps its quantities.
    void readBackKeepsQuantities()
    {
        addItem("690008", "0", "2");
        Order_Header h;
        h.supplier = "丙";
        h.date = QDate(2026, 3, 1);
        h.person = "admin";
        Order_Line l;
        l.tiaoMa = "690008";
        l.pinMing = "690008名";
        l.danWei = "个";
        l.jinJia = Currency::fromInt(2);
        l.shuLiang = Text_To_Currency("2.5");
        const int order = Save_Purchase_Order(c(), h, {l}).orderId;
        Window_Click(form->BitBtn_Purchase_Order);
        form->Edit_Enter->setText(QString::number(order));
        Window_Key_Into(form->Edit_Enter, Qt::Key_F2);
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(form->MemDataset_Orders->FieldByName("SHU_LIANG")->AsFloat(), 2.5);
        QCOMPARE(form->ComboBox_Supplier->currentText(), QString("丙"));
        QCOMPARE(form->DateEdit1->date(), QDate(2026, 3, 1));
    }

    // "保存打印" prints the order just saved, by its number, also when its date
    // lies outside the list's month and another order is the list's current one.
    void savePrintPrintsTheSavedOrder_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("this month") << QDate::currentDate();
        QTest::newRow("outside the list") << QDate(2020, 1, 5);
    }
    void savePrintPrintsTheSavedOrder()
    {
        QFETCH(QDate, date);
        Install_Shipped_Files();
        addItem("690031", "0", "2");
        addItem("690032", "0", "3");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690031", "1");
        save();
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("乙");
        form->DateEdit1->setDate(date);
        const QString shown = form->Edit_Order_Id->text();
        scan("690032", "4");
        QString orderId, supplier;
        QStringList barcodes;
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            orderId = r.text("Memo_Order_Id");
            supplier = r.text("Memo_Supplier");
            const ReportDataSource* rows = r.dataSource("frDBDataSet_JIN_HUO_BIAO_DETIAL");
            QVERIFY(rows);
            for (int i = 0; i < rows->rowCount(); ++i) barcodes << rows->value(i, rows->columnOf("TIAO_MA")).toString();
        });
        dialogs->answer(DialogAnswer::Yes);
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_Insert);
        Set_Report_Output_Hook({});
        QCOMPARE(orderId, "订货单号：" + shown);
        QCOMPARE(supplier, QString("供 应 商：乙"));
        QCOMPARE(barcodes, QStringList{"690032"});
        QCOMPARE(purchaseRows(), 2);
    }

    // The list page's line delete: while the chosen order's lines are still
    // read no line is chosen and nothing goes; once they are there, the
    // chosen line goes (its stock given back), the order's lines are read
    // again standing where it was, and their totals follow.
    void deleteOrderLineOnTheListPage()
    {
        const int a = addItem("690051", "0", "2");
        addItem("690052", "0", "3");
        addItem("690053", "0", "5");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690051", "1");
        scan("690052", "4");
        save();
        const int first = Sql_Value(c(), "select max(PI_CI_RI_QI) from JIN_HUO_BIAO").toInt();
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("乙");
        scan("690053", "1");
        save();
        QCOMPARE(purchaseRows(), 3);
        QCOMPARE(stockOf(a), QString("1.0000"));
        TZQuery* g = form->ZQuery_JIN_HUO_BIAO_GROUP;
        Background_Query* d = form->ZQuery_JIN_HUO_BIAO_DETIAL;

        Make_Searches_Slow();
        QVERIFY(g->Locate("PI_CI_RI_QI", first));
        QVERIFY(d->Opening());
        dialogs->answer(DialogAnswer::Yes);
        Window_Click(form->BitBtn_Delete_Order_Detial);
        QCOMPARE(purchaseRows(), 3);
        Set_Background_Query_Delay({});
        form->DBGrid_JIN_HUO_BIAO_GROUP->setFocus(Qt::OtherFocusReason);
        Window_Key_Into(form->DBGrid_JIN_HUO_BIAO_GROUP, Qt::Key_Escape);
        QVERIFY(!d->Opening());
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);

        // The first order chosen again by the keyboard: its two lines.
        Window_Key_Into(form->DBGrid_JIN_HUO_BIAO_GROUP, Qt::Key_Down);
        Window_Key_Into(form->DBGrid_JIN_HUO_BIAO_GROUP, Qt::Key_Up);
        QVERIFY(Wait_For_Reads(form));
        QCOMPARE(g->FieldByName("PI_CI_RI_QI")->AsInteger(), first);
        QCOMPARE(d->RecordCount(), 2);
        QCOMPARE(form->Edit_DETIAL_Records_Count->text(), QString("2.00"));
        d->First();
        dialogs->answer(DialogAnswer::Yes);
        Window_Click(form->BitBtn_Delete_Order_Detial);
        QCOMPARE(dialogs->questions().last(), QString("删除记录 ？"));
        QVERIFY(Wait_For_Reads(form));
        QCOMPARE(purchaseRows(), 2);
        QCOMPARE(stockOf(a), QString("0.0000"));
        // 690052 left: 4 at 3, 12.
        QCOMPARE(d->RecordCount(), 1);
        QCOMPARE(d->RecNo(), 1);
        QCOMPARE(d->FieldByName("TIAO_MA")->AsString(), QString("690052"));
        QCOMPARE(form->Edit_DETIAL_Records_Count->text(), QString("1.00"));
        QCOMPARE(form->Edit_DETIAL_Quantity->text(), QString("4.00"));
        QCOMPARE(form->Edit_DETIAL_Total->text(), QString("12.00"));
        QCOMPARE(form->Edit_DETIAL_Avg_Cost_Price->text(), QString("3.00"));
        QCOMPARE(dialogs->messages(), QStringList());
    }

    // Up and Down in the barcode box step through the lines (no hit list shown).
    void arrowKeysStepThroughLines()
    {
        for (const char* code : {"690041", "690042", "690043"}) addItem(code, "0", "1");
        Window_Click(form->BitBtn_Purchase_Order);
        for (const char* code : {"690041", "690042", "690043"}) scan(code, "1");
        QCOMPARE(form->MemDataset_Orders->RecNo(), 3);
        form->Edit_Enter->setFocus();
        QList<int> seen;
        for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}) {
            Window_Key_Into(form->Edit_Enter, k);
            seen << form->MemDataset_Orders->RecNo();
        }
        QCOMPARE(seen, (QList<int>{2, 1, 1, 2}));
    }

    // Esc on an empty barcode box asks before the lines go.
    void escapeAsksBeforeDroppingLines()
    {
        addItem("690009", "0", "1");
        Window_Click(form->BitBtn_Purchase_Order);
        scan("690009", "1");
        dialogs->answer(DialogAnswer::No);
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_Escape);
        QCOMPARE(dialogs->questions().last(), QString("有进货单未保存，确认要关闭当前窗口吗？"));
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_Add);
    }

    // The line commands: the line editor from the barcode box's "~", the
    // grid's "*" and the menu's "修改金额 $"; retail and member prices by
    // input box; deleting and emptying ask first.
    void lineCommandsEditTheLine()
    {
        const int x = addItem("690020", "0", "2");
        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("甲");
        scan("690020", "3");
        QCOMPARE(form->Edit_Total->text(), QString("6.00"));

        bool salesman = true;
        QVERIFY(editLine([&] { Window_Type_Into(form->Edit_Enter, "~"); }, &Tform_edit_sales_item::Edit_Price, "2.5", &salesman));
        QVERIFY(!salesman);
        QCOMPARE(form->Edit_Enter->text(), QString());
        QCOMPARE(line("JIN_JIA"), 2.5);
        QCOMPARE(line("JIN_E"), 7.5);
        QCOMPARE(form->Edit_Total->text(), QString("7.50"));

        QVERIFY(editLine([&] { Window_Type_Into(form->DBGrid_Orders, "*"); }, &Tform_edit_sales_item::Edit_Quantity, "4"));
        QCOMPARE(line("SHU_LIANG"), 4.0);
        QCOMPARE(line("JIN_E"), 10.0);
        QCOMPARE(form->Edit_Quantity->text(), QString("4.00"));

        QVERIFY(editLine([&] { form->MenuItem_Edit_Amount->trigger(); }, &Tform_edit_sales_item::Edit_Amount, "12"));
        QCOMPARE(line("JIN_E"), 12.0);
        QCOMPARE(line("JIN_JIA"), 3.0);
        QCOMPARE(form->Edit_Total->text(), QString("12.00"));

        dialogs->answerInput("12.5");
        form->MenuItem_Edit_Retail_Price->trigger();
        QCOMPARE(dialogs->entries().last().text, QString("请输入商品零售价："));
        QCOMPARE(line("LING_SHOU_JIA"), 12.5);
        dialogs->answerInput("abc");   // no number: 0
        form->MenuItem_Edit_Member_Price->trigger();
        QCOMPARE(dialogs->entries().last().text, QString("请输入商品会员价："));
        QCOMPARE(line("HUI_YUAN_JIA"), 0.0);
        dialogs->cancelInput();
        form->MenuItem_Edit_Retail_Price->trigger();
        QCOMPARE(line("LING_SHOU_JIA"), 12.5);

        // The grid's keys: "+" and "_" step the quantity.
        Window_Type_Into(form->DBGrid_Orders, "+");
        QCOMPARE(line("SHU_LIANG"), 5.0);
        Window_Type_Into(form->DBGrid_Orders, "_");
        QCOMPARE(line("SHU_LIANG"), 4.0);

        // Delete asks; Cancel keeps the line.
        Window_Key_Into(form->DBGrid_Orders, Qt::Key_Delete);
        QCOMPARE(dialogs->questions().last(), QString("删除记录 ？"));
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        form->MenuItem_Clear->trigger();
        QCOMPARE(dialogs->questions().last(), QString("确认清空 ？"));
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);

        form->activateWindow();   // back from the modal editor
        QVERIFY(QTest::qWaitForWindowActive(form));
        save();
        auto row = Sql_Sole_Row(c(), "select SHU_LIANG, JIN_JIA, JIN_E from JIN_HUO_BIAO");
        QVERIFY(row);
        QCOMPARE(Currency::fromVariant(row->value(0)).toString(), QString("4.0000"));
        QCOMPARE(Currency::fromVariant(row->value(1)).toString(), QString("3.0000"));
        QCOMPARE(Currency::fromVariant(row->value(2)).toString(), QString("12.0000"));
        QCOMPARE(stockOf(x), QString("4.0000"));

        // With lines again, Delete answered OK removes the line.
        Window_Click(form->BitBtn_Purchase_Order);
        scan("690020", "1");
        dialogs->answer(DialogAnswer::Ok);
        Window_Key_Into(form->DBGrid_Orders, Qt::Key_Delete);
        QVERIFY(form->MemDataset_Orders->IsEmpty());
        QCOMPARE(form->Edit_Total->text(), QString("0.00"));
    }

    // An unknown code: a beep, the question, and Yes opens the item editor's
    // add page through the main window.
    void unknownItemOpensTheItemEditor()
    {
        struct Main_Stub : Main_Window_Stub {
            int itemsAdd = 0;
            void Open_Items_Add() override { ++itemsAdd; }
        } stub;
        Set_Main_Window(&stub);
        Window_Click(form->BitBtn_Purchase_Order);
        dialogs->answer(DialogAnswer::No);
        form->Edit_Enter->setText("NOSUCH");
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
        QCOMPARE(dialogs->questions().last(), QString("找不到此商品，是否添加 ？"));
        QCOMPARE(stub.itemsAdd, 0);
        dialogs->answer(DialogAnswer::Yes);
        form->Edit_Enter->setText("NOSUCH");
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
        Set_Main_Window(nullptr);
        QCOMPARE(stub.itemsAdd, 1);
        QVERIFY(dialogs->beeps() >= 2);
        QVERIFY(form->MemDataset_Orders->IsEmpty());
        QCOMPARE(form->Edit_Enter->text(), QString());
    }

    // Every control of both pages carries its hint into the status line.
    void hintsFollowTheMouse()
    {
        QVERIFY(form->Hints);
        QCOMPARE(form->Hints->Hint(form->BitBtn_Save), QString("点击此按钮，保存当前进货单。"));
        QCOMPARE(form->Hints->Hint(form->Edit_DETIAL_Avg_Cost_Price), QString("此处显示当前选择进货单中的进货商品平均进价。"));
        Window_Hover(form->BitBtn_Return_Order);
        QCOMPARE(form->StatusBar1->PanelText(1), QString("点击此按钮，录入商品退货单。快捷键：Alt+R。"));
        Window_Hover_Away(form->BitBtn_Return_Order);
        QCOMPARE(form->StatusBar1->PanelText(1), Look().Status_Default_Text);
    }

    // The order list reads its orders as the grid scrolls; the count, the
    // sums and the status line come from the database, and an order saved
    // last is still found and shown.
    void orderListFetchesOnDemand()
    {
        const int x = addItem("690030", "0", "2");
        const int orders = 250;
        for (int i = 1; i <= orders; ++i)
            Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, JIN_JIA, SHU_LIANG, JIN_E, PI_CI_RI_QI, "
                          "GONG_YING_SHANG, LEI_XING, JING_SHOU_REN, RI_QI, ID1) "
                          "values (?, '690030', '690030名', '个', '', 2, 1, 2, ?, '甲', '进货单', 'admin', CURRENT_DATE, ?)",
                     {Next_Generator_Id("JIN_HUO_BIAO"), Next_Generator_Id("PI_CI"), x});
        Window_Click(form->BitBtn_List);
        Window_Click(form->BitBtn_Search);
        waitForOrderList();
        TZQuery* g = form->ZQuery_JIN_HUO_BIAO_GROUP;
        QVERIFY(g->RecordCount() < orders);
        // The count box shows the count through the quantity format; the
        // status line the plain count.
        QCOMPARE(form->Edit_GROUP_Records_Count->text(), QString("250.00"));
        QCOMPARE(form->Edit_GROUP_Quantity->text(), QString("250.00"));
        QCOMPARE(form->StatusBar1->PanelText(0), QString("共 250 项"));
        QCOMPARE(form->Edit_DETIAL_Records_Count->text(), QString("1.00"));

        Window_Click(form->BitBtn_Purchase_Order);
        form->ComboBox_Supplier->setEditText("乙");
        scan("690030", "3");
        save();
        waitForOrderList();
        QCOMPARE(form->Edit_GROUP_Records_Count->text(), QString("251.00"));
        QCOMPARE(form->StatusBar1->PanelText(0), QString("共 251 项"));
        QCOMPARE(g->FieldByName("GONG_YING_SHANG")->AsString(), QString("乙"));
        QCOMPARE(form->Edit_DETIAL_Quantity->text(), QString("3.00"));
    }

    // A month's few orders are all read: the count, quantity, amount and
    // average cost are those of the listed orders only (lines of another
    // month left out), each order's sums being its lines'.
    void orderListTotalsOfFewOrders()
    {
        const int x = addItem("690040", "0", "2");
        auto addLine = [&](int order, const char* supplier, const char* quantity, const char* amount, const QDate& day) {
            Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, JIN_JIA, SHU_LIANG, JIN_E, "
                          "PI_CI_RI_QI, GONG_YING_SHANG, LEI_XING, JING_SHOU_REN, RI_QI, ID1) "
                          "values (?, '690040', '690040名', '个', '', 2, ?, ?, ?, ?, '进货单', 'admin', ?, ?)",
                     {Next_Generator_Id("JIN_HUO_BIAO"), quantity, amount, order, QString::fromUtf8(supplier), day, x});
        };
        const QDate today = QDate::currentDate();
        const QDate lastMonth = QDate(today.year(), today.month(), 1).addDays(-1);
        const int first = Next_Generator_Id("PI_CI");
        const int second = Next_Generator_Id("PI_CI");
        const int earlier = Next_Generator_Id("PI_CI");
        addLine(first, "甲", "2", "7", today);
        addLine(first, "甲", "1.5", "3", today);
        addLine(second, "乙", "4", "10", today);
        addLine(second, "乙", "-0.5", "-1.25", today);
        addLine(earlier, "丙", "100", "1000", lastMonth);
        Window_Click(form->BitBtn_List);
        form->ComboBox_Select_Date->setCurrentIndex(Date_Preset_This_Month);
        Apply_Date_Preset(form->ComboBox_Select_Date, form->DateEdit_Min, form->DateEdit_Max);
        Window_Click(form->BitBtn_Search);
        waitForOrderList();
        QCOMPARE(form->ZQuery_JIN_HUO_BIAO_GROUP->RecordCount(), 2);
        // 2 orders; 2+1.5+4-0.5 = 7; 7+3+10-1.25 = 18.75; 18.75/7 = 2.678...
        QCOMPARE(form->Edit_GROUP_Records_Count->text(), QString("2.00"));
        QCOMPARE(form->Edit_GROUP_Quantity->text(), QString("7.00"));
        QCOMPARE(form->Edit_GROUP_Total->text(), QString("18.75"));
        QCOMPARE(form->Edit_GROUP_Avg_Cost_Price->text(), QString("2.68"));
        QCOMPARE(form->StatusBar1->PanelText(0), QString("共 2 项"));
    }

    // The supplier box lists each supplier of the purchase lines once, in
    // name order (a name that begins with another whole name included), and
    // steps from name to name down the index: it reads a few index entries
    // per supplier, not each of a supplier's many lines.
    void supplierBoxStepsFromNameToName()
    {
        const int x = addItem("690050", "0", "2");
        const QStringList suppliers{"ABC", "ABC Ltd", "ABC!", "乙", "甲", "甲 分店", "甲甲"};
        const int linesEach = 300;
        c().begin();
        for (const QString& s : suppliers)
            for (int i = 0; i < linesEach; ++i)
                Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, SHU_LIANG, JIN_E, PI_CI_RI_QI, GONG_YING_SHANG, "
                              "RI_QI, ID1) values (GEN_ID(S_JIN_HUO_BIAO_ID, 1), '690050', '690050名', 1, 2, 1, ?, CURRENT_DATE, ?)",
                         {s, x});
        c().commit();
        auto recordsRead = [&] {
            return Sql_Value(c(), "select sum(r.MON$RECORD_IDX_READS + r.MON$RECORD_SEQ_READS) from MON$ATTACHMENTS a "
                                  "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID "
                                  "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                .toLongLong();
        };
        const qint64 before = recordsRead();
        const QStringList listed = Purchase_Suppliers(c());
        const qint64 read = recordsRead() - before;
        QCOMPARE(listed, suppliers);
        QVERIFY2(read < qint64(suppliers.size()) * 10, qPrintable(QString::number(read)));

        Window_Click(form->BitBtn_List);
        // The names are read off the window's thread.
        QTRY_COMPARE(form->ComboBox_Select_Supplier->count(), int(suppliers.size()) + 1);
        QStringList boxed;
        for (int i = 0; i < form->ComboBox_Select_Supplier->count(); ++i) boxed << form->ComboBox_Select_Supplier->itemText(i);
        QCOMPARE(boxed, QStringList{"所有供应商"} + suppliers);
    }

    // The quantity asked after a scan is a quantity wherever it is typed: a
    // scanner's "10001" (its equal characters marked as a key held down, as
    // a busy machine's window system marks them) is refused, so is a number
    // beyond a quantity's bound; the question is asked again and takes what
    // a person types then.
    void quantityQuestionTakesOnlyAQuantity()
    {
        addItem("6901", "10", "1.80");
        QString afterScan = QStringLiteral("<not seen>");
        Box_Script boxes(Quantity_Question_Steps(&afterScan, QStringLiteral("5")));
        form->Edit_Enter->setFocus();
        form->Edit_Enter->setText("6901");
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
        Deliver_Posted();
        QCOMPARE(boxes.left(), 0);
        QCOMPARE(afterScan, QString());
        QCOMPARE(boxes.seen, (QStringList{"数量|请输入进货数量：", "提示|此框不能扫描条码，请用键盘输入。",
                                          "提示|数量不能大于999999。", "数量|请输入进货数量："}));
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(line("SHU_LIANG"), 5.0);
        QCOMPARE(line("JIN_E"), 9.0);
        QCOMPARE(dialogs->texts(), QStringList());
    }

    // A line that would grow beyond a quantity's bound by a scan of the same
    // item is refused with the bound's message and stays as it was.
    void mergedLineKeepsTheQuantityBound()
    {
        addItem("6901", "10", "2");
        scan("6901", "999999");
        QCOMPARE(line("SHU_LIANG"), 999999.0);
        scan("6901", "1");
        QCOMPARE(dialogs->messages(), QStringList{"数量不能大于999999。"});
        QCOMPARE(form->MemDataset_Orders->RecordCount(), 1);
        QCOMPARE(line("SHU_LIANG"), 999999.0);
        QCOMPARE(line("JIN_E"), 1999998.0);
        dialogs->clear();
        scan("6901", "999999999");
        QCOMPARE(dialogs->messages(), QStringList{"数量不能大于999999。"});
        QCOMPARE(line("SHU_LIANG"), 999999.0);
    }
};

QTEST_MAIN(TestPurchaseOrders)
#include "test_purchase_orders.moc"
