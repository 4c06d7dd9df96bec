// The catalogue windows inside the real main window: the item openers (list,
// add page in add mode), the tax openers, the quantity-break window from the
// menu and from the item editor, and the expiry option of the main menu.
#include "shell/main_window_fixture.h"

#include "catalogue/unit_duo_ji_jia_ge.h"
#include "catalogue/unit_gift_cards.h"
#include "catalogue/unit_promo_codes.h"
#include "catalogue/unit_items.h"
#include "catalogue/unit_taxes.h"
#include "catalogue/unit_barcodes.h"
#include "inventory/unit_stock_taking.h"
#include "support/fit_check.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/unit_money.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

class TestCatalogueLauncher : public QObject {
    Q_OBJECT
private slots:
    void itemOpeners();
    void taxOpeners();
    void codeWindowOpeners();
    void codesAddedFromTheMenuStartUsable_data();
    void codesAddedFromTheMenuStartUsable();
    void multiPriceFromEditor();
    void labelWindowOpeners();
    void countSheetFromTheItemWindowShowsInItsList();
    void countSheetSavedByEndKeepsTheSelectedRowsStatus_data();
    void countSheetSavedByEndKeepsTheSelectedRowsStatus();
    void entryWindowsOpenedAfterTheItemListTakeTheKeys_data();
    void entryWindowsOpenedAfterTheItemListTakeTheKeys();
};

void TestCatalogueLauncher::itemOpeners()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(form_items);
    QCOMPARE(Find_Module_Form("form_items"), form_items);
    QCOMPARE(form_items->PageControl1->currentWidget(), form_items->TabSheet_List);
    QCOMPARE(f.main->Action("MenuItem_Item_Window")->text(), QStringLiteral("商品列表"));
    f.main->Open_Items_Add();
    Wait_For_Openings();
    QCOMPARE(form_items->PageControl1->currentWidget(), form_items->TabSheet_Add);
    QVERIFY(form_items->RadioButton_Tian_Jia->isChecked());
    QCOMPARE(form_items->windowTitle(), QStringLiteral("添加商品"));
    QCOMPARE(f.main->Action("MenuItem_Item_Window")->text(), QStringLiteral("添加商品"));
    // The expiry option of the main menu shows the date box and the column.
    f.main->MenuItem_YOU_XIAO_QI->trigger();
    Wait_For_Openings();
    QCOMPARE(!form_items->DateEdit_YOU_XIAO_QI->isHidden(), f.main->MenuItem_YOU_XIAO_QI->isChecked());
    form_items->Edit_Tiao_Ma->setText("L1");
    form_items->Edit_Pin_Ming->setText("启动器");
    QVERIFY(form_items->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(form_items->PageControl1->currentWidget(), form_items->TabSheet_List);
    QCOMPARE(dialogs.messages(), QStringList());
}

void TestCatalogueLauncher::taxOpeners()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Taxes_Add();
    Wait_For_Openings();
    QVERIFY(form_taxes);
    QCOMPARE(form_taxes->PageControl1->currentWidget(), form_taxes->TabSheet_Add);
    QVERIFY(!form_taxes->CheckBox_Edit->isChecked());
    QCOMPARE(form_taxes->windowTitle(), QStringLiteral("添加税率"));
    form_taxes->Edit_MING_CHENG->setText("VAT");
    QVERIFY(form_taxes->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(form_taxes->PageControl1->currentWidget(), form_taxes->TabSheet_List);
    QCOMPARE(f.main->Action("MenuItem_Tax_Window")->text(), QStringLiteral("税率列表"));
    f.main->Open_Taxes_List();
    Wait_For_Openings();
    QCOMPARE(form_taxes->ZQuery_SHUI_LV_BIAO->RecordCount(), 1);
}

// The gift card and promo code openers: the add page in add mode with the
// code box focused, the list page, one window each, the menu entry's caption.
void TestCatalogueLauncher::codeWindowOpeners()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Gift_Cards_Add();
    Wait_For_Openings();
    QVERIFY(form_gift_cards);
    QCOMPARE(form_gift_cards->PageControl1->currentWidget(), form_gift_cards->TabSheet_Add);
    QVERIFY(form_gift_cards->RadioButton_Tian_Jia->isChecked());
    QCOMPARE(QApplication::focusWidget(), form_gift_cards->Edit_KA_HAO);
    QCOMPARE(f.main->Action("MenuItem_Gift_Card_Window")->text(), QStringLiteral("添加礼品卡"));
    f.main->Open_Gift_Cards_List();
    Wait_For_Openings();
    QCOMPARE(form_gift_cards->PageControl1->currentWidget(), form_gift_cards->TabSheet_List);
    QCOMPARE(f.main->Action("MenuItem_Gift_Card_Window")->text(), QStringLiteral("礼品卡列表"));
    f.main->Open_Promo_Codes_Add();
    Wait_For_Openings();
    QVERIFY(form_promo_codes);
    QCOMPARE(form_promo_codes->PageControl1->currentWidget(), form_promo_codes->TabSheet_Add);
    QCOMPARE(QApplication::focusWidget(), form_promo_codes->Edit_MING_CHENG);
    QCOMPARE(f.main->Action("MenuItem_Promo_Code_Window")->text(), QStringLiteral("添加优惠码"));
    QCOMPARE(Find_Module_Form("form_promo_codes"), form_promo_codes);
    QCOMPARE(dialogs.messages(), QStringList());
}

void TestCatalogueLauncher::codesAddedFromTheMenuStartUsable_data()
{
    QTest::addColumn<bool>("promo");
    QTest::addColumn<bool>("cancelFirst");
    QTest::newRow("promo code, edit cancelled") << true << true;
    QTest::newRow("promo code, edit left open") << true << false;
    QTest::newRow("gift card, edit cancelled") << false << true;
    QTest::newRow("gift card, edit left open") << false << false;
}

// After an inactive code was opened for editing (cancelled or left open),
// the main menu's add entry starts a usable code without the old note: the
// new code is stored active and the till's look-up finds it.
void TestCatalogueLauncher::codesAddedFromTheMenuStartUsable()
{
    QFETCH(bool, promo);
    QFETCH(bool, cancelFirst);
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    const QString table = promo ? QStringLiteral("YOU_HUI_MA_BIAO") : QStringLiteral("LI_PIN_KA_BIAO");
    const QString key = promo ? QStringLiteral("MING_CHENG") : QStringLiteral("KA_HAO");
    Sql_Exec(Shared_Connection(),
             QStringLiteral("insert into %1 (ID, %2, JIN_E, BEI_ZHU, ZHUANG_TAI, SHI_JIAN) "
                            "values (gen_id(S_%1_ID, 1), 'OFF', 5, '停用', 0, CURRENT_TIMESTAMP)").arg(table, key));
    f.main->Action(promo ? "MenuItem_Promo_Codes" : "MenuItem_GiftCards")->trigger();
    Wait_For_Openings();
    TCode_List_Window* w = promo ? static_cast<TCode_List_Window*>(form_promo_codes)
                                 : static_cast<TCode_List_Window*>(form_gift_cards);
    QVERIFY(w);
    QVERIFY(w->List_Query->Locate(key, QStringLiteral("OFF")));
    Window_Click(w->SpeedButton_Edit);
    QVERIFY(!w->CheckBox_ZHUANG_TAI->isChecked());
    if (cancelFirst) {
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_List);
    }
    f.main->Action(promo ? "MenuItem_Add_Promo_Code" : "MenuItem_Add_Gift_Card")->trigger();
    Wait_For_Openings();
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Add);
    QVERIFY(w->RadioButton_Tian_Jia->isChecked());
    w->Key_Edit->setFocus();
    w->Key_Edit->selectAll();
    Window_Type_Into(w->Key_Edit, QStringLiteral("NEW"));
    // End saves from the box, which holds text.
    Window_Key_Into(w->Key_Edit, Qt::Key_End);
    QCOMPARE(dialogs.messages(), QStringList());
    const auto row = Sql_Sole_Row(Shared_Connection(),
                                  QStringLiteral("select ZHUANG_TAI, BEI_ZHU from %1 where %2='NEW'").arg(table, key));
    QVERIFY(row);
    QCOMPARE(row->value(0).toInt(), 1);
    QCOMPARE(row->value(1).toString(), QString());
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select ZHUANG_TAI from %1 where %2='OFF'").arg(table, key)).toInt(), 0);
    if (promo)
        QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from (") + Lookup_Sql::Promo_Code_By_Name
                                                     + QStringLiteral(")"),
                           {QStringLiteral("new")})
                     .toInt(),
                 1);
}

void TestCatalogueLauncher::multiPriceFromEditor()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Items_Add();
    Wait_For_Openings();
    QVERIFY(form_items);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = form_duo_ji_jia_ge && form_duo_ji_jia_ge->isVisible();
        if (form_duo_ji_jia_ge) {
            QCOMPARE(form_duo_ji_jia_ge->Edit_ID->text(), QString());
            Window_Click(form_duo_ji_jia_ge->Button_Close);
        }
    });
    Window_Click(form_items->Button2);
    QVERIFY(shown);
    QVERIFY(!form_duo_ji_jia_ge);
}

void TestCatalogueLauncher::labelWindowOpeners()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    // The item window's toolbar button opens the label window on its list page.
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(form_items);
    Window_Click(form_items->SpeedButton_Print_Barcode);
    QVERIFY(form_barcodes);
    QCOMPARE(Find_Module_Form("form_barcodes"), form_barcodes);
    QCOMPARE(form_barcodes->PageControl1->currentWidget(), form_barcodes->TabSheet_List);
    QVERIFY(form_barcodes->RadioButton_Tian_Jia->isChecked());
    QCOMPARE(f.main->Action("MenuItem_Barcode_Window")->text(), QStringLiteral("条码列表"));
    Window_Click(form_barcodes->SpeedButton_Add);
    QCOMPARE(f.main->Action("MenuItem_Barcode_Window")->text(), QStringLiteral("添加条码"));
    form_barcodes->Edit_Tiao_Ma->setText("L1");
    form_barcodes->Edit_Pin_Ming->setText("标签");
    form_barcodes->Edit_Ling_Shou_Jia->setText("1");
    form_barcodes->Edit_Da_Yin_Shu_Liang->setText("2");
    QVERIFY(form_barcodes->BitBtn_SaveClick("BitBtn_Save"));
    // Opening it again brings the same window forward, its list unchanged.
    Tform_barcodes* first = form_barcodes;
    f.main->Open_Barcodes_Form();
    Wait_For_Openings();
    QCOMPARE(form_barcodes, first);
    QCOMPARE(form_barcodes->Label_Row_Count(), 2);
    QCOMPARE(dialogs.messages(), QStringList());
}

// The item window's 库存盘点 opens a count sheet; a counted item saved with
// the stock update shows its new stock in the item list when the user goes
// back to it, on the same row, without 显示全部.
void TestCatalogueLauncher::countSheetFromTheItemWindowShowsInItsList()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    for (const char* code : {"6901234567801", "6901234567802"})
        Sql_Exec(Shared_Connection(),
                 "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, LING_SHOU_JIA, JIN_JIA, ZHUANG_TAI) "
                 "values (gen_id(S_SHANG_PIN_BIAO_ID, 1), ?, '盘点品', 10, 5, 2, 1)",
                 {QString::fromLatin1(code)});
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(form_items);
    // The items inserted above lack their search code: the opening's check
    // finds them and fills them, reading the list again.
    QTRY_VERIFY_WITH_TIMEOUT(!form_items->Search_Codes_Checking(), 30000);
    // The fill's progress window leaves the home panel in front of the item
    // list: brought forward again, as a clerk does, by its entry of the
    // window menu.
    f.main->Action("MenuItem_Item_Window")->trigger();
    TZQuery* list = form_items->ZQuery_SHANG_PIN_BIAO;
    QVERIFY(list->Locate(QStringLiteral("TIAO_MA"), QStringLiteral("6901234567802")));
    const QVariant row = list->FieldValue(QStringLiteral("ID"));
    auto shownStock = [list] { return list->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency(); };
    QCOMPARE(shownStock(), Text_To_Currency("10"));

    Window_Mouse_Click(form_items->SpeedButton_Stock_Taking, Qt::LeftButton);
    Wait_For_Openings();
    QVERIFY(form_stock_taking);
    QCOMPARE(form_stock_taking->PageControl1->currentWidget(), form_stock_taking->TabSheet_Add);
    form_stock_taking->CheckBox_Update_Ku_Cun->setChecked(true);
    dialogs.answerInput(QStringLiteral("7"));
    // A scanner's barcode and its Enter.
    form_stock_taking->Edit_Enter->setFocus();
    form_stock_taking->Edit_Enter->setText(QStringLiteral("6901234567802"));
    Window_Key_Into(form_stock_taking->Edit_Enter, Qt::Key_Return);
    QCOMPARE(form_stock_taking->MemDataset_Stocks->RecordCount(), 1);
    QCOMPARE(form_stock_taking->MemDataset_Stocks->FieldByName("PAN_DIAN_SHU_LIANG")->AsCurrency(), Text_To_Currency("7"));
    Window_Mouse_Click(form_stock_taking->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(Currency::fromVariant(Sql_Value(Shared_Connection(),
                                             "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='6901234567802'")),
             Text_To_Currency("7"));

    // Back to the item list: the new figure, on the row the user was on.
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QCOMPARE(list->FieldValue(QStringLiteral("ID")), row);
    QCOMPARE(shownStock(), Text_To_Currency("7"));
    Save_Screenshot(form_items, QStringLiteral("stock_after_count"));
    QVERIFY(list->Locate(QStringLiteral("TIAO_MA"), QStringLiteral("6901234567801")));
    QCOMPARE(shownStock(), Text_To_Currency("10"));
    QCOMPARE(dialogs.messages(), QStringList());
}

// As a user goes: the second row of the item list clicked, 库存盘点 clicked,
// a barcode typed and counted, End in the barcode box, Esc back to the item
// list (or the main menu's 商品管理 with the count sheet left open). The
// count is saved, the list shows the new figure on the row the user had
// chosen, and the status line describes that row.
void TestCatalogueLauncher::countSheetSavedByEndKeepsTheSelectedRowsStatus_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Esc closes the count sheet") << false;
    QTest::newRow("the menu's item list") << true;
}

void TestCatalogueLauncher::countSheetSavedByEndKeepsTheSelectedRowsStatus()
{
    QFETCH(bool, byMenu);
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    for (const char* code : {"6901234567801", "6901234567802", "6901234567803"})
        Sql_Exec(Shared_Connection(),
                 "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, LING_SHOU_JIA, JIN_JIA, ZHUANG_TAI) "
                 "values (gen_id(S_SHANG_PIN_BIAO_ID, 1), ?, ?, 10, 5, 2, 1)",
                 {QString::fromLatin1(code), QStringLiteral("盘点品") + QString::fromLatin1(code).right(1)});
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(form_items);
    // The items inserted above lack their search code: the opening's check
    // finds them and fills them, reading the list again.
    QTRY_VERIFY_WITH_TIMEOUT(!form_items->Search_Codes_Checking(), 30000);
    // The fill's progress window leaves the home panel in front of the item
    // list: brought forward again, as a clerk does, by its entry of the
    // window menu.
    f.main->Action("MenuItem_Item_Window")->trigger();
    TZQuery* list = form_items->ZQuery_SHANG_PIN_BIAO;
    QTRY_VERIFY(list->Active() && list->RecordCount() >= 3);
    TDBGrid* grid = form_items->List_Grid;
    int barcodeColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("条码")) barcodeColumn = c;
    QVERIFY(barcodeColumn >= 0);
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, barcodeColumn).data().toString() == QStringLiteral("6901234567802")) row = r;
    QCOMPARE(row, 1);
    Window_Mouse_Click(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, barcodeColumn)).center());
    QCOMPARE(list->FieldByName(QStringLiteral("TIAO_MA"))->AsString(), QStringLiteral("6901234567802"));
    QTRY_VERIFY(form_items->StatusBar1->PanelText(1).contains(QStringLiteral("条码：6901234567802")));

    Window_Mouse_Click(form_items->SpeedButton_Stock_Taking, Qt::LeftButton);
    Wait_For_Openings();
    QVERIFY(form_stock_taking);
    QCOMPARE(form_stock_taking->PageControl1->currentWidget(), form_stock_taking->TabSheet_Add);
    form_stock_taking->CheckBox_Update_Ku_Cun->setChecked(true);
    // The barcode box has the focus as the window comes up.
    QCOMPARE(QApplication::focusWidget(), form_stock_taking->Edit_Enter);
    dialogs.answerInput(QStringLiteral("7"));
    Window_Type_Into(QApplication::focusWidget(), QStringLiteral("6901234567802"));
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form_stock_taking->MemDataset_Stocks->RecordCount(), 1);
    QCOMPARE(QApplication::focusWidget(), form_stock_taking->Edit_Enter);
    // End from the barcode box saves.
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(Currency::fromVariant(Sql_Value(Shared_Connection(),
                                             "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='6901234567802'")),
             Text_To_Currency("7"));
    QCOMPARE(form_stock_taking->PageControl1->currentWidget(), form_stock_taking->TabSheet_List);
    QCOMPARE(dialogs.messages(), QStringList());

    if (byMenu) {
        f.main->Action("MenuItem_ItemList")->trigger();
        Wait_For_Openings();
        QVERIFY(form_stock_taking);
    } else {
        // Esc on the list page closes the count sheet: back at the item list.
        // The saved sheet's list and lines are read first (an Esc while they
        // are read stops the read).
        QVERIFY(Wait_For_Searches(form_stock_taking));
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
        Flush_Deleted_Windows();
        QVERIFY(!form_stock_taking);
    }
    QCOMPARE(list->FieldByName(QStringLiteral("TIAO_MA"))->AsString(), QStringLiteral("6901234567802"));
    QCOMPARE(list->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency(), Text_To_Currency("7"));
    QCOMPARE(grid->currentIndex().row(), row);
    // The status line names the chosen row with its new stock.
    auto statusRight = [&] {
        const QString shown = form_items->StatusBar1->PanelText(1);
        return shown.contains(QStringLiteral("条码：6901234567802"))
               && shown.contains(QStringLiteral("库存数量：") + Format_Quantity(Text_To_Currency("7")));
    };
    QVERIFY2(statusRight(), qPrintable(form_items->StatusBar1->PanelText(1)));
    QCOMPARE(dialogs.messages(), QStringList());
}

// The item list's first opening fills the items' search codes under a
// progress window; afterwards the keyboard is the main window's again: a
// count sheet, transfer or purchase order opened next, by any road, has
// the focus in its barcode box, where End saves.
void TestCatalogueLauncher::entryWindowsOpenedAfterTheItemListTakeTheKeys_data()
{
    QTest::addColumn<QString>("road");     // a menu entry, or "item window" for its 库存盘点 button
    QTest::addColumn<QString>("window");
    QTest::newRow("count sheet, item window") << "item window" << "form_stock_taking";
    QTest::newRow("count sheet, menu") << "MenuItem_Stock_Taking" << "form_stock_taking";
    QTest::newRow("transfer, menu") << "MenuItem_Stock_Trans" << "form_stock_trans";
    QTest::newRow("purchase order, menu") << "MenuItem_PO" << "form_orders";
}

void TestCatalogueLauncher::entryWindowsOpenedAfterTheItemListTakeTheKeys()
{
    QFETCH(QString, road);
    QFETCH(QString, window);
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    // Written without their search codes, as an older version or an import leaves them.
    Sql_Exec(Shared_Connection(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, LING_SHOU_JIA, JIN_JIA, ZHUANG_TAI) "
             "values (gen_id(S_SHANG_PIN_BIAO_ID, 1), '6901234567801', '旧品', 10, 5, 2, 1)");
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    // The list's first rows are still on their way when the fill starts.
    Make_Searches_Slow();
    f.main->Open_Items_List();
    Wait_For_Openings();
    Set_Background_Query_Delay({});
    QVERIFY(form_items);
    // The list the fill stopped on its way is read again and counted: the
    // status line never says a search was stopped, as nobody stopped one.
    QCOMPARE_NE(form_items->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
    QVERIFY(Wait_For_Searches());
    QVERIFY(form_items->ZQuery_SHANG_PIN_BIAO->Active());
    QTRY_COMPARE(form_items->StatusBar1->PanelText(0), QStringLiteral("共计：1 项  "));
    QTRY_COMPARE(QApplication::activeWindow(), f.main);
    if (road == QLatin1String("item window")) {
        // The fill's progress window leaves the home panel in front of the item
        // list: brought forward again, as a clerk does, by its entry of the
        // window menu.
        f.main->Action("MenuItem_Item_Window")->trigger();
        Window_Mouse_Click(form_items->SpeedButton_Stock_Taking, Qt::LeftButton);
    }
    else f.main->Action(road.toLatin1().constData())->trigger();
    Wait_For_Openings();
    TModuleForm* w = Find_Module_Form(window);
    QVERIFY(w);
    QCOMPARE(QApplication::activeWindow(), f.main);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->objectName(), QStringLiteral("Edit_Enter"));
    QVERIFY(w->isAncestorOf(focus));
    QCOMPARE(dialogs.messages(), QStringList());
}

QTEST_MAIN(TestCatalogueLauncher)
#include "test_catalogue_launcher.moc"
