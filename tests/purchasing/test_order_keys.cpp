// The purchase window at the keyboard and the mouse, opened from the menu:
// Home and Delete edit the barcode box while it holds text (the line's delete
// stays on its key), End saves from it; a line's quantity is changed from the
// keyboard; the lists' column widths are kept only as the user set them.
#include "shell/main_window_fixture.h"

#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "purchasing/unit_orders.h"
#include "item_entry/unit_edit_sales_item.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

class TestOrderKeys : public QObject {
    Q_OBJECT
private:
    static int purchaseRows() { return Sql_Value(Shared_Connection(), "select count(*) from JIN_HUO_BIAO").toInt(); }
    static bool startMain(MainWindowFixture& f)
    {
        if (!f.start()) return false;
        f.main->activateWindow();
        QApplication::setActiveWindow(f.main);
        return QTest::qWaitForWindowActive(f.main);
    }

private slots:
    void editingKeysInTheBarcodeBox();
    void quantityFromTheKeyboard();
    void columnWidthsAsTheUserSetThem();
};

void TestOrderKeys::editingKeysInTheBarcodeBox()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(startMain(f));
    const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("SHANG_PIN_BIAO"));
    f.exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LING_SHOU_JIA, HUI_YUAN_JIA, "
           "KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI) values (?, '6901', '苹果', '个', '', 10, 0, 0, 2, 1)",
           {id});
    f.main->Open_Purchase_Order();
    Wait_For_Openings();
    QVERIFY(form_orders);
    QCOMPARE(QApplication::focusWidget(), form_orders->Edit_Enter);
    dialogs.answerInput(QStringLiteral("3"));
    Type_Text(QStringLiteral("6901"));
    Press_Key(Qt::Key_Return);
    QCOMPARE(form_orders->MemDataset_Orders->RecordCount(), 1);

    Type_Text(QStringLiteral("69"));
    Press_Key(Qt::Key_Home);
    QCOMPARE(form_orders->Edit_Enter->cursorPosition(), 0);
    Press_Key(Qt::Key_Delete);                   // a character, not the line
    QCOMPARE(form_orders->Edit_Enter->text(), QStringLiteral("9"));
    QCOMPARE(form_orders->MemDataset_Orders->RecordCount(), 1);
    QCOMPARE(purchaseRows(), 0);
    QCOMPARE(dialogs.questions(), QStringList());

    // End saves from the box that holds text, as its caption says.
    f.exec("INSERT INTO GONG_YING_SHANG_BIAO (ID, MING_CHENG) VALUES (gen_id(S_GONG_YING_SHANG_BIAO_ID, 1), 'S1')");
    form_orders->ComboBox_Supplier->setEditText(QStringLiteral("S1"));
    dialogs.answer(DialogAnswer::Yes);
    Press_Key(Qt::Key_End);
    QCOMPARE(dialogs.questions(), QStringList{QStringLiteral("保存当前进货单 ？")});
    QCOMPARE(purchaseRows(), 1);
}

// A line's quantity changed without the mouse: a scanned item asks
// "请输入进货数量：", and "*" typed into the empty barcode box opens the line
// editor on the quantity, where the new quantity is typed, Tab moves on to
// the cost and Enter confirms.
void TestOrderKeys::quantityFromTheKeyboard()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(startMain(f));
    const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("SHANG_PIN_BIAO"));
    f.exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LING_SHOU_JIA, HUI_YUAN_JIA, "
           "KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI) values (?, '6902', '梨', '个', '', 10, 0, 0, 2, 1)",
           {id});
    f.main->Open_Purchase_Order();
    Wait_For_Openings();
    QVERIFY(form_orders);
    dialogs.answerInput(QStringLiteral("3"));
    Type_Text(QStringLiteral("6902"));
    Press_Key(Qt::Key_Return);
    QCOMPARE(dialogs.entries().last().text, QStringLiteral("请输入进货数量："));
    TMemDataset* lines = form_orders->MemDataset_Orders;
    QCOMPARE(lines->FieldByName(QStringLiteral("SHU_LIANG"))->AsFloat(), 3.0);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* e = form_edit_sales_item;
        if (!e) return;
        shown = true;
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTRY_COMPARE(QApplication::focusWidget(), e->Edit_Quantity);
        Window_Key_Into(e->Edit_Quantity, Qt::Key_A, Qt::ControlModifier);
        Window_Type_Into(e->Edit_Quantity, QStringLiteral("5"));
        Window_Key_Into(e->Edit_Quantity, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), e->Edit_Price);
        QCOMPARE(e->Edit_Quantity->text().toDouble(), 5.0);
        Window_Key_Into(e->Edit_Price, Qt::Key_Return);
        if (form_edit_sales_item) e->BitBtn_CancelClick();
    });
    Type_Text(QStringLiteral("*"));
    QVERIFY(shown);
    QCOMPARE(form_orders->Edit_Enter->text(), QString());
    QCOMPARE(lines->FieldByName(QStringLiteral("SHU_LIANG"))->AsFloat(), 5.0);
    QCOMPARE(lines->FieldByName(QStringLiteral("JIN_E"))->AsFloat(), 10.0);
    QCOMPARE(form_orders->Edit_Quantity->text(), QStringLiteral("5.00"));
}

void TestOrderKeys::columnWidthsAsTheUserSetThem()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(startMain(f));
    Change_Settings().Grid_Layout_Remembered = true;
    auto widths = [](const char* grid) {
        const QString file = Program_Path(QStringLiteral("Privates/form_orders.%1.ini").arg(QLatin1String(grid)));
        QStringList keys;
        TIniFile ini(file);
        for (int i = 0; i < 40; ++i)
            if (ini.ValueExists(QStringLiteral("form_orders.%1.Width").arg(QLatin1String(grid)), QString::number(i)))
                keys << QString::number(i) + QLatin1Char('=')
                            + QString::number(ini.ReadInteger(QStringLiteral("form_orders.%1.Width").arg(QLatin1String(grid)),
                                                              QString::number(i), 0));
        return keys;
    };
    // The entry page only: the lists are never laid out, nothing is kept.
    f.main->Open_Purchase_Order();
    Wait_For_Openings();
    QVERIFY(form_orders);
    form_orders->Close_Form();
    Flush_Deleted_Windows();
    QVERIFY(!form_orders);
    for (const char* g : {"DBGrid_Orders", "DBGrid_JIN_HUO_BIAO_GROUP", "DBGrid_JIN_HUO_BIAO_DETAIL"})
        QVERIFY2(widths(g).isEmpty(), g);

    // The list: the width the user drags is kept, and only that one.
    f.main->Open_Orders_List();
    Wait_For_Openings();
    // The orders are read off the window's thread; their columns come with them.
    QVERIFY(Wait_For_Searches(form_orders));
    TDBGrid* grid = form_orders->DBGrid_JIN_HUO_BIAO_GROUP;
    QTRY_VERIFY(grid->isVisible() && grid->viewport()->width() > 300);
    int column = -1;
    for (int i = 0; i < grid->ColumnCount() && column < 0; ++i)
        if (grid->ColumnVisible(i) && i > 0) column = i;
    QVERIFY(column > 0);
    Drag_Column_Width(grid, column, grid->ColumnWidth(column) + 50);
    const int dragged = grid->ColumnWidth(column);
    form_orders->Close_Form();
    Flush_Deleted_Windows();
    QCOMPARE(widths("DBGrid_JIN_HUO_BIAO_GROUP"), QStringList{QString::number(column) + QLatin1Char('=') + QString::number(dragged)});
    QVERIFY(widths("DBGrid_Orders").isEmpty());
    Change_Settings().Grid_Layout_Remembered = false;
}

QTEST_MAIN(TestOrderKeys)
#include "test_order_keys.moc"
