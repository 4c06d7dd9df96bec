// ctest: one program per function
// The item window driven offscreen on a real database: the save of a new
// item with its opening stock record, the refusals, the edit save that keeps
// other tills' stock changes, the warehouse kept through an activation, a
// failed save that writes nothing, the multi-size save, the list's filters,
// sort and count in SQL, the tax boxes and the search-code fill (the
// opening's check, and the fill behind it by the main window's upkeep).
#include "catalogue_fixture.h"
#include "support/window_thread_watch.h"
#include "shell/upkeep_fixture.h"
#include "support/held_reads.h"
#include "support/search_wait.h"
#include "support/search_dialog_keys.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include "catalogue/catalogue_links.h"
#include "catalogue/unit_add_size_color.h"
#include "catalogue/unit_items.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/background_read.h"
#include "core/engine_watch.h"
#include "core/sql.h"
#include "widgets/unit_properties.h"
#include <QListWidget>
#include "platform/report/report_engine.h"

#include "core/shop_settings.h"
#include "support/main_window_stub.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QSemaphore>
#include <QThread>
#include <QScopeGuard>
#include <atomic>
#include <algorithm>
#include <functional>
#include <QtTest>

namespace {
QString currentPage(TForm_Items* w) { return w->PageControl1->currentWidget()->objectName(); }

// The main window as the item window sees it: its upkeep behind the till
// (shell/database_upkeep.h), which the opening starts where items lack
// their search code; installed while it lives.
struct Upkeep_Main : Main_Window_Stub {
    Database_Upkeep upkeep;
    int started = 0;
    ~Upkeep_Main() override { upkeep.End(); }
    void Start_Database_Upkeep() override
    {
        ++started;
        upkeep.Start(Shared_Connection().params(), true);
    }
    void End_Database_Upkeep() override { upkeep.End(); }
};

// The search-code index's state: 1 inactive, 0 active.
int codeIndexInactive(CatalogueFixture& db)
{
    const Test_Own_Statements own;   // also read while the fill's bar shows
    return db.value("select RDB$INDEX_INACTIVE from RDB$INDICES where RDB$INDEX_NAME='SHANG_PIN_BIAO_UPPER_JIAN_MA'").toInt();
}

// Rows found through the index by a code prefix, with the plan that says so.
int rowsByCodePrefix(CatalogueFixture& db, const QString& prefix)
{
    const QString sql = QStringLiteral("select count(*) from SHANG_PIN_BIAO where UPPER(JIAN_MA) starting with ?");
    if (!Statement_Plan(Shared_Connection(), sql).contains(QLatin1String("SHANG_PIN_BIAO_UPPER_JIAN_MA"))) return -1;
    return db.count(sql, {prefix});
}

// count items named "Red Apple <n>" (code "ra" and the number's first digit) with keys far apart (1000 + n * 997,
// above the key generator) and no search code.
void addUncodedItems(CatalogueFixture& db, int count)
{
    db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                           "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) "
                           "VALUES (1000 + :i * 997, 'K' || :i, 'Red Apple ' || :i, 1); i = i + 1; END END")
                .arg(count));
}
}

class TestItemWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    TForm_Items* w = nullptr;

    void openWindow()
    {
        w = new TForm_Items;
        QVERIFY(Wait_For_Searches());
        w->resize(1200, 700);
        QVERIFY(Show_Active(w));
        // The opening's search-code check, and the fill it finds needed.
        QVERIFY(QTest::qWaitFor([this] { return !w->Search_Codes_Checking(); }, 30000));
        QVERIFY(waitForUpkeep());
    }
    // The main window's upkeep done, where a test has one.
    bool waitForUpkeep() { return !main || QTest::qWaitFor([this] { return !main->upkeep.Running(); }, 60000); }
    std::unique_ptr<Upkeep_Main> main;
    void startAdd(const QString& barcode, const QString& name)
    {
        Window_Click(w->SpeedButton_Add);
        QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
        QVERIFY(w->RadioButton_Tian_Jia->isChecked());
        w->Edit_Tiao_Ma->setText(barcode);
        w->Edit_Pin_Ming->setText(name);
    }
    void startEdit(int id)
    {
        QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate("ID", id));
        Window_Click(w->SpeedButton_Edit);
        QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
        QVERIFY(w->RadioButton_Bian_Ji->isChecked());
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanup()
    {
        Change_Settings().Discount_Type = 0;
        main.reset();
        End_Window_Test(w, db);
    }

    void newItemWithOpeningStock_data();
    void newItemWithOpeningStock();
    void refusedSavesWriteNothing_data();
    void refusedSavesWriteNothing();
    void valuesTheirKindsRefuseWriteNothing_data();
    void valuesTheirKindsRefuseWriteNothing();
    void barcodeRule();
    void editKeepsOtherTillsStock();
    void editKeepsWarehouseThroughActivation();
    void failedSaveKeepsEditor();
    void openingStockBeyondTheRangeWritesNothing();
    void saveVariantsAndCaption();
    void newItemAfterADisabledOneStartsEnabled();
    void blankTextBoxesStoreEmptyText_data();
    void blankTextBoxesStoreEmptyText();
    void multiSizeSave();
    void firstOpeningReadsOffTheThread_data();
    void firstOpeningReadsOffTheThread();
    void listFiltersInSql();
    void lowStockQuestion();
    void taxBoxesAndPrices();
    void searchCodeFill();
    void searchCodeFillByRanges();
    void searchCodeFillCutShortResumes();
    void searchCodeFillRunsOnce();
    void searchCodeFillBesideTheOpenList();
    void searchCodeFillRebuildsIndex();
    void searchCodeFillBesideAnotherTill();
    void searchCodeIndexLeftInactive_data();
    void searchCodeIndexLeftInactive();
    void searchCodeCheckOffTheThread_data();
    void searchCodeCheckOffTheThread();
    void searchCodeFillOffTheThread_data();
    void searchCodeFillOffTheThread();
    void pickerFillsEditor();
    void printList();
    void addSizeDialog();
    void pictures();
};

void TestItemWindow::newItemWithOpeningStock_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("kind");      // "" = no record
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::newRow("5") << "5" << 0 << "5" << "进货单" << "10" << "0";
    QTest::newRow("5, share paid") << "5" << 1 << "5" << "进货单" << "10" << "100";
    QTest::newRow("-2") << "-2" << 0 << "-2" << "退货单" << "-4" << "0";
    QTest::newRow("0") << "0" << 0 << "0" << "" << "" << "";
    QTest::newRow("blank") << "" << 0 << "0" << "" << "" << "";
}

void TestItemWindow::newItemWithOpeningStock()
{
    QFETCH(QString, quantity);
    QFETCH(int, discountType);
    QFETCH(QString, stock);
    QFETCH(QString, kind);
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    Change_Settings().Discount_Type = discountType;
    openWindow();
    startAdd("T1001", "测试商品");
    w->Edit_Jin_Jia->setText("2.00");
    w->Edit_Ling_Shou_Jia->setText("3.50");
    w->Edit_Shu_Liang->setText(quantity);
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));

    QSqlQuery item = db->exec("select ID, KU_CUN_SHU_LIANG, SHI_XIAO_RI_QI, ZHUANG_TAI, JIAN_MA, JIN_JIA, LING_SHOU_JIA "
                              "from SHANG_PIN_BIAO where TIAO_MA='T1001'");
    QVERIFY(item.next());
    const int id = item.value(0).toInt();
    QCOMPARE(Currency::fromVariant(item.value(1)), Currency::fromString(stock));
    QCOMPARE(item.value(2).toDate(), QDate(9999, 12, 31));
    QCOMPARE(item.value(3).toInt(), 1);
    QVERIFY(!item.value(4).toString().isEmpty());
    QCOMPARE(Currency::fromVariant(item.value(6)), M("3.5"));
    // The list shows the new row.
    QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName("ID")->AsInteger(), id);

    QSqlQuery record = db->exec("select LEI_XING, SHU_LIANG, JIN_E, SHI_SHOU_JIN_E, ZHE_KOU_LV, ID1, PI_CI_RI_QI, TIAO_MA "
                                "from JIN_HUO_BIAO");
    if (kind.isEmpty()) {
        QVERIFY(!record.next());
        return;
    }
    QVERIFY(record.next());
    QCOMPARE(record.value(0).toString(), kind);
    QCOMPARE(Currency::fromVariant(record.value(1)), Currency::fromString(quantity));
    QCOMPARE(Currency::fromVariant(record.value(2)), Currency::fromString(amount));
    QCOMPARE(Currency::fromVariant(record.value(3)), Currency::fromString(amount));
    QCOMPARE(Currency::fromVariant(record.value(4)), Currency::fromString(rate));
    QCOMPARE(record.value(5).toInt(), id);
    QCOMPARE(record.value(6).toInt(), db->value("select gen_id(S_PI_CI_ID, 0) from RDB$DATABASE").toInt());
    QCOMPARE(record.value(7).toString(), QStringLiteral("T1001"));
    QVERIFY(!record.next());
}

void TestItemWindow::refusedSavesWriteNothing_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("categoryRequired");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank barcode") << "   " << "可乐" << "1" << false << "请输入条码。" << "Edit_Tiao_Ma";
    QTest::newRow("blank name") << "T1" << "" << "1" << false << "请输入品名。" << "Edit_Pin_Ming";
    QTest::newRow("no category") << "T1" << "可乐" << "1" << true << "请输入类别。" << "ComboBox_Lei_Bie";
    QTest::newRow("quantity not a number") << "T1" << "可乐" << "5箱" << false << "库存数量不是数字，请重新输入。"
                                           << "Edit_Shu_Liang";
}

void TestItemWindow::refusedSavesWriteNothing()
{
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    QFETCH(bool, categoryRequired);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    openWindow();
    startAdd(barcode, name);
    w->CheckBox_lei_bie->setChecked(categoryRequired);
    w->Edit_Shu_Liang->setText(quantity);
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 0);
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
    QCOMPARE(w->Edit_Pin_Ming->text(), name);
}

// A value its box's kind refuses, typed by hand and saved with End from
// the box: said once with the kind's words, the box takes the focus, and no
// row is written (a price beyond what a unit price holds, a barcode typed
// into a price, a day that does not exist). An empty expiry date is "never
// expires".
void TestItemWindow::valuesTheirKindsRefuseWriteNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Each box named as its caption calls it.
    const QString retail = QStringLiteral("零售价不能大于9999999。");
    QTest::newRow("retail price beyond a unit price") << "Edit_Ling_Shou_Jia" << "12345678" << retail;
    QTest::newRow("a barcode typed into the retail price") << "Edit_Ling_Shou_Jia" << "6923456789012" << retail;
    QTest::newRow("cost price beyond a unit price") << "Edit_Jin_Jia" << "12345678" << QStringLiteral("进价不能大于9999999。");
    QTest::newRow("member price beyond a unit price") << "Edit_Hui_Yuan_Jia" << "12345678"
                                                      << QStringLiteral("会员价不能大于9999999。");
    QTest::newRow("wholesale price beyond a unit price") << "Edit_Pi_Fa_Jia" << "12345678"
                                                         << QStringLiteral("批发价不能大于9999999。");
    QTest::newRow("quantity beyond a quantity") << "Edit_Shu_Liang" << "1000000" << QStringLiteral("库存数量不能大于999999。");
    QTest::newRow("the 30th of February") << "DateEdit_YOU_XIAO_QI" << "2026-02-30"
                                          << QStringLiteral("“2026-02-30”不是有效的日期，请输入日期，例如 2026-12-31。");
    QTest::newRow("a 13th month") << "DateEdit_YOU_XIAO_QI" << "2026-13-01"
                                  << QStringLiteral("“2026-13-01”不是有效的日期，请输入日期，例如 2026-12-31。");
    QTest::newRow("no expiry") << "DateEdit_YOU_XIAO_QI" << "" << QString();
}

void TestItemWindow::valuesTheirKindsRefuseWriteNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    openWindow();
    w->Main_Option_Changed("MenuItem_YOU_XIAO_QI", true);
    startAdd("K1", "可乐");
    w->Edit_Ling_Shou_Jia->setText("3");
    auto* e = w->findChild<QLineEdit*>(box);
    QVERIFY(e && e->isVisible());
    e->setFocus();
    e->selectAll();
    Window_Type_Into(e, typed);
    if (typed.isEmpty()) e->clear();
    db->dialogs->clear();
    Window_Key_Into(e, Qt::Key_End);
    if (message.isEmpty()) {
        QCOMPARE(db->dialogs->messages(), QStringList());
        QCOMPARE(db->column("select cast(SHI_XIAO_RI_QI as varchar(10)) from SHANG_PIN_BIAO"), QStringList{"9999-12-31"});
        return;
    }
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
    QCOMPARE(e->text(), typed);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 0);
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
}

void TestItemWindow::barcodeRule()
{
    db->addWarehouse("北店");
    db->addWarehouse("南店");
    db->addItem("ABC1", "旧货", "0", "北店");
    openWindow();
    QVERIFY(!w->ComboBox_CANG_KU->isHidden());
    // Same barcode in lower case, same warehouse: refused.
    startAdd("abc1", "新货");
    w->ComboBox_CANG_KU->setCurrentIndex(w->ComboBox_CANG_KU->findText("北店"));
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("商品条码已存在，请重新输入。")});
    // Another warehouse: accepted.
    w->ComboBox_CANG_KU->setCurrentIndex(w->ComboBox_CANG_KU->findText("南店"));
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where CANG_KU='南店' and TIAO_MA='abc1'"), 1);
    // No warehouse chosen: any row refuses; the duplicate box lets it through.
    db->dialogs->clear();
    w->Edit_Tiao_Ma->setText("ABC1");
    w->Edit_Pin_Ming->setText("第三");
    w->ComboBox_CANG_KU->setCurrentIndex(-1);
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("商品条码已存在，请重新输入。")});
    w->CheckBox_Chong_Fu_Tiao_Ma->setChecked(true);
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where UPPER(TIAO_MA)='ABC1'"), 3);
    // Editing an item that keeps its barcode is not refused by itself, and an
    // item that shares its barcode opens with the duplicate box ticked.
    const int own = db->addItem("OWN1", "自己");
    w->Reopen_List_Queries();
    startEdit(own);
    QVERIFY(!w->CheckBox_Chong_Fu_Tiao_Ma->isChecked());
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate("TIAO_MA", "ABC1"));
    Window_Click(w->SpeedButton_Edit);
    QVERIFY(w->CheckBox_Chong_Fu_Tiao_Ma->isChecked());
}

void TestItemWindow::editKeepsOtherTillsStock()
{
    const int id = db->addItem("S1", "洗发水", "5");
    openWindow();
    startEdit(id);
    QCOMPARE(w->Edit_Shu_Liang->text(), QStringLiteral("5.00"));
    QVERIFY(!w->BitBtn_Save_New->isEnabled());
    // Another till sells 2 while the editor is open.
    db->exec("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG-2 where ID=?", {id});
    w->Edit_Pin_Ming->setText("洗发水 大瓶");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {id}), M("3"));
    QCOMPARE(db->value("select PIN_MING from SHANG_PIN_BIAO where ID=?", {id}).toString(), QStringLiteral("洗发水 大瓶"));
    // A stock typed into the editor is stored as typed, without a stock record.
    startEdit(id);
    w->Edit_Shu_Liang->setText("8");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {id}), M("8"));
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 1);
}

void TestItemWindow::editKeepsWarehouseThroughActivation()
{
    db->addWarehouse("北店");
    db->addWarehouse("南店");
    const int id = db->addItem("W1", "毛巾", "1", "南店");
    openWindow();
    startEdit(id);
    QCOMPARE(w->ComboBox_CANG_KU->currentText(), QStringLiteral("南店"));
    w->FormActivate();
    QCOMPARE(w->ComboBox_CANG_KU->currentText(), QStringLiteral("南店"));
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->value("select CANG_KU from SHANG_PIN_BIAO where ID=?", {id}).toString(), QStringLiteral("南店"));
}

void TestItemWindow::failedSaveKeepsEditor()
{
    // The shop's database refuses the stock record of an item named 拒收,
    // after the item, its supplier and its unit have been written.
    db->exec("CREATE EXCEPTION E_REFUSED '此商品不能入库'");
    db->exec("CREATE TRIGGER T_REFUSED FOR JIN_HUO_BIAO BEFORE INSERT AS BEGIN "
             "IF (NEW.PIN_MING = '拒收') THEN EXCEPTION E_REFUSED; END");
    openWindow();
    // A name longer than its column is refused before anything is sent.
    startAdd("LONG1", QString(300, QLatin1Char('x')));
    w->Edit_Shu_Liang->setText("4");
    w->ComboBox_Dan_Wei->setEditText("瓶");
    w->ComboBox_Gong_Ying_Shang->setEditText("新供应商");
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(),
             QStringList{QStringLiteral("“品名”最多只能输入 255 个字符（现在是 300 个），没有保存。请改短后再保存。")});
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 0);
    QCOMPARE(w->Edit_Pin_Ming->text(), QString(300, QLatin1Char('x')));
    // The engine refusing the save half-way leaves nothing either, and says
    // what the database said.
    w->Edit_Pin_Ming->setText("拒收");
    db->dialogs->clear();
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("保存失败：此商品不能入库")});
    // Nothing of the document stays.
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 0);
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
    QCOMPARE(db->count("select count(*) from GONG_YING_SHANG_BIAO where MING_CHENG='新供应商'"), 0);
    QVERIFY(!db->value("select DAN_WEI from SHU_XING_BIAO").toString().contains(QStringLiteral("瓶")));
    // The editor keeps every value for another try.
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(w->Edit_Shu_Liang->text(), QStringLiteral("4"));
    w->Edit_Pin_Ming->setText("短名");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 1);
    QCOMPARE(db->count("select count(*) from GONG_YING_SHANG_BIAO where MING_CHENG='新供应商'"), 1);
    QVERIFY(db->value("select DAN_WEI from SHU_XING_BIAO").toString().contains(QStringLiteral("瓶")));
}

// Ten items at a cost of fourteen nines: their stock record's amount is
// beyond what money can hold. The save is refused and nothing is written,
// instead of a purchase of -844674407370965.1616 being stored.
void TestItemWindow::openingStockBeyondTheRangeWritesNothing()
{
    openWindow();
    startAdd("BIG1", "大数");
    w->Edit_Jin_Jia->setText("99999999999999");
    w->Edit_Shu_Liang->setText("10");
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("保存失败：数字太大，超出了金额和数量允许的范围。")});
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 0);
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(w->Edit_Shu_Liang->text(), QStringLiteral("10"));
}

void TestItemWindow::saveVariantsAndCaption()
{
    openWindow();
    startAdd("C1", "复制品");
    w->Edit_Hui_Yuan_Jia->setText("9");
    w->ComboBox_SHUI_LV1->setEditText("增值税 ( 13% ) ");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Copy_One"));
    // Copy keeps the values but the barcode; the caption counts the rows.
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString());
    QCOMPARE(w->Edit_Pin_Ming->text(), QStringLiteral("复制品"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加商品 - 1"));
    w->Edit_Tiao_Ma->setText("C2");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加商品 - 2"));
    QCOMPARE(w->Edit_Pin_Ming->text(), QString());
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QStringLiteral("0.00"));
    // The member price switched the member-price mode; the tax name was added.
    QCOMPARE(db->value("select HUI_YUAN_JIA_GE_LEI_XING from SHOU_YIN_TAI_SHE_ZHI_BIAO").toInt(), 1);
    QVERIFY(Settings().Member_Price_By_Price);
    QCOMPARE(db->value("select SHUI_LV1 from SHANG_PIN_BIAO where TIAO_MA='C2'").toString(), QStringLiteral("增值税"));
    QCOMPARE(db->count("select count(*) from SHUI_LV_BIAO where MING_CHENG='增值税' and SHUI_LV=0 and ZHUANG_TAI=1"), 1);
}

// An item that is disabled and earns no commission, opened for editing,
// leaves neither flag to the next new item, by the add button (after Esc)
// or by the main menu's add entry (the edit left open).
void TestItemWindow::newItemAfterADisabledOneStartsEnabled()
{
    const int off = db->addItem("OFF1", "停用品");
    db->exec("update SHANG_PIN_BIAO set ZHUANG_TAI=0, CAN_YU_TI_CHENG=0 where ID=?", {off});
    openWindow();
    startEdit(off);
    QVERIFY(!w->CheckBox_Zhuang_Tai->isChecked());
    QVERIFY(!w->CheckBox_Can_Yu_Ti_Cheng->isChecked());
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    Window_Click(w->SpeedButton_Add);
    Window_Type_Into(w->Edit_Tiao_Ma, "N1");
    w->Edit_Pin_Ming->setText("新品一");
    w->Edit_Pin_Ming->setFocus();
    // End saves from the box, which holds text.
    Window_Key_Into(w->Edit_Pin_Ming, Qt::Key_End);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    startEdit(off);
    w->Show_Add();
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QVERIFY(w->RadioButton_Tian_Jia->isChecked());
    w->Edit_Tiao_Ma->setFocus();
    w->Edit_Tiao_Ma->selectAll();
    Window_Type_Into(w->Edit_Tiao_Ma, "N2");
    Window_Mouse_Click(w->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(db->column("select TIAO_MA || ' ' || ZHUANG_TAI || ' ' || CAN_YU_TI_CHENG from SHANG_PIN_BIAO order by ID"),
             (QStringList{"OFF1 0 0", "N1 1 1", "N2 1 1"}));
}

void TestItemWindow::blankTextBoxesStoreEmptyText_data()
{
    QTest::addColumn<bool>("warehouses");
    QTest::addColumn<bool>("editing");
    QTest::newRow("no warehouses, new item") << false << false;
    QTest::newRow("warehouses, none chosen, new item") << true << false;
    QTest::newRow("no warehouses, edited item") << false << true;
}

// Every text column of the item is written as text, empty or not: a blank
// box stores '' (never NULL), the warehouse included.
void TestItemWindow::blankTextBoxesStoreEmptyText()
{
    QFETCH(bool, warehouses);
    QFETCH(bool, editing);
    if (warehouses) db->addWarehouse(QStringLiteral("一号库"));
    const int old = db->addItem("E1", "旧品", "0", "一号库");
    openWindow();
    if (editing) {
        startEdit(old);
        for (QLineEdit* e : {w->Edit_HUO_HAO, w->Edit_Bei_Zhu}) e->clear();
        for (QComboBox* c : {w->ComboBox_Dan_Wei, w->Combobox_Gui_Ge, w->ComboBox_Lei_Bie, w->ComboBox_Gong_Ying_Shang})
            c->setEditText(QString());
    } else {
        startAdd("B1", "空白品");
        w->Edit_Shu_Liang->setText("1");
        if (warehouses) w->ComboBox_CANG_KU->setCurrentIndex(-1);
    }
    w->Edit_Pin_Ming->setFocus();
    Window_Mouse_Click(w->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    const QString barcode = editing ? QStringLiteral("E1") : QStringLiteral("B1");
    const QStringList columns{"HUO_HAO", "DAN_WEI", "GUI_GE", "LEI_BIE", "GONG_YING_SHANG", "CANG_KU", "SHUI_LV1", "SHUI_LV2",
                              "SHUI_LV3", "PIN_PAI", "YAN_SE", "CHI_MA", "CAI_ZHI", "CHAN_DI", "BEI_ZHU"};
    for (const QString& column : columns) {
        const QString v =
            db->value(QStringLiteral("select coalesce(%1, 'NULL') from SHANG_PIN_BIAO where TIAO_MA=?").arg(column), {barcode})
                .toString();
        QVERIFY2(v.isEmpty(), qPrintable(column + QStringLiteral(": ") + v));
    }
    if (editing) return;
    // The new item's stock record copies those texts and has an empty note.
    for (const char* column : {"HUO_HAO", "LEI_BIE", "CANG_KU", "DAN_WEI", "GUI_GE", "GONG_YING_SHANG", "BEI_ZHU"}) {
        const QString v = db->value(QStringLiteral("select coalesce(%1, 'NULL') from JIN_HUO_BIAO where TIAO_MA='B1'")
                                        .arg(QString::fromLatin1(column)))
                              .toString();
        QVERIFY2(v.isEmpty(), qPrintable(QString::fromLatin1(column) + QStringLiteral(": ") + v));
    }
}

void TestItemWindow::multiSizeSave()
{
    openWindow();
    startAdd("FS01", "衬衫");
    w->Edit_Jin_Jia->setText("20");
    w->Main_Option_Changed("MenuItem_YOU_XIAO_QI", true);
    w->DateEdit_YOU_XIAO_QI->setText("2027-06-30");
    QVERIFY(w->DBGrid1->isVisible());
    TMemDataset* grid = w->MemDataset1;
    QCOMPARE(grid->RecordCount(), 20);
    const QList<QStringList> rows = {{"红", "S", "3"}, {"红", "M", ""}, {"蓝", "L", "-1"}};
    grid->First();
    for (const QStringList& r : rows) {
        grid->Edit();
        grid->FieldByName("DAN_WEI")->SetAsString(r[0]);
        grid->FieldByName("GUI_GE")->SetAsString(r[1]);
        if (!r[2].isEmpty()) grid->FieldByName("SHU_LIANG")->SetAsString(r[2]);
        grid->Post();
        grid->Next();
    }
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(db->column("select DAN_WEI || '/' || GUI_GE || '/' || cast(KU_CUN_SHU_LIANG as integer) from SHANG_PIN_BIAO "
                        "where TIAO_MA='FS01' order by ID"),
             (QStringList{"红/S/3", "红/M/0", "蓝/L/-1"}));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where SHI_XIAO_RI_QI='2027-06-30'"), 3);
    QCOMPARE(db->column("select LEI_XING || ' ' || cast(SHU_LIANG as integer) || ' ' || cast(JIN_E as integer) from JIN_HUO_BIAO "
                        "order by ID"),
             (QStringList{"进货单 3 60", "退货单 -1 -20"}));
    // Each record its own document number.
    QCOMPARE(db->count("select count(distinct PI_CI_RI_QI) from JIN_HUO_BIAO"), 2);
    // The sizes and colours joined the pick lists; the grid is empty again.
    const QString units = db->value("select DAN_WEI from SHU_XING_BIAO").toString();
    QVERIFY(units.contains(QStringLiteral("红")) && units.contains(QStringLiteral("蓝")));
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    QCOMPARE(grid->RecordCount(), 20);
    QCOMPARE(Expand_Size_Grid(w->Size_Grid_Rows()).size(), 0);
    QVERIFY(!w->CheckBox_Chong_Fu_Tiao_Ma->isChecked());
}

// The window opens before its first rows are read: they are read off the
// window's thread, the status line says so and the event loop keeps
// turning meanwhile; then the rows come, or Esc stops the read (the window
// stays) and "显示全部" lists them. A refresh of every open window (another
// window saved something) while the first rows are on their way reads the
// list again and counts it like the first read.
void TestItemWindow::firstOpeningReadsOffTheThread_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("let run") << QString();
    QTest::newRow("stopped by Esc") << QStringLiteral("Esc");
    QTest::newRow("refreshed") << QStringLiteral("refresh");
}

void TestItemWindow::firstOpeningReadsOffTheThread()
{
    QFETCH(QString, meanwhile);
    const int first = db->addItem("A1", QStringLiteral("甲"), "3");
    db->addItem("A2", QStringLiteral("乙"), "4");
    Make_Searches_Slow();
    QElapsedTimer t;
    t.start();
    w = new TForm_Items;
    w->resize(1200, 700);
    QVERIFY(Show_Active(w));
    Set_Background_Query_Delay({});
    QVERIFY2(Happened_At_Once("the item window shown", t.elapsed()), qPrintable(QString::number(t.elapsed())));
    QVERIFY(w->List_Searching());
    QVERIFY(!w->ZQuery_SHANG_PIN_BIAO->Active());
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
    const int ticks = Event_Loop_Ticks(300);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY2(w->List_Searching(), "the slow statement should still run");
    if (meanwhile == QLatin1String("refresh")) w->Reopen_List_Queries();
    if (meanwhile == QLatin1String("Esc")) {
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QVERIFY(!w->List_Searching());
        QVERIFY(w->isVisible());
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(!w->ZQuery_SHANG_PIN_BIAO->Active());
        Window_Click(w->SpeedButton_All);
    }
    QVERIFY(Wait_For_Searches(w));
    TZQuery* list = w->ZQuery_SHANG_PIN_BIAO;
    QVERIFY(list->Active());
    QCOMPARE(list->FieldByName("ID")->AsInteger(), first);
    QCOMPARE(list->FieldByName("KU_CUN_SHU_LIANG")->AsCurrency(), Currency::fromString("3"));
    QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：2 项  "));
    QCOMPARE(db->dialogs->messages(), QStringList());
}

void TestItemWindow::listFiltersInSql()
{
    db->addWarehouse("北店");
    db->addWarehouse("南店");
    db->addItem("A1", "甲", "0", "北店");
    db->addItem("A2", "乙", "5", "北店");
    db->addItem("A3", "丙", "2", "南店");
    db->addItem("A1", "甲二", "1", "南店");
    openWindow();
    QCOMPARE(w->List_Row_Count(), 4);
    QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：4 项  "));
    Window_Click(w->CheckBox_Hide_Zero);
    QCOMPARE(w->List_Row_Count(), 3);
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->SQL().contains("KU_CUN_SHU_LIANG<>0"));
    w->ComboBox_CANG_KU1->setCurrentIndex(w->ComboBox_CANG_KU1->findText("北店"));
    w->ComboBox_CANG_KU1Select();
    QCOMPARE(w->List_Row_Count(), 1);
    QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName("TIAO_MA")->AsString(), QStringLiteral("A2"));
    // Duplicates over all warehouses, then the chosen warehouse's rows.
    w->MenuItem_Show_double->trigger();
    QCOMPARE(w->List_Row_Count(), 1);
    QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName("PIN_MING")->AsString(), QStringLiteral("甲"));
    // Sort by a column: the database orders.
    w->ComboBox_CANG_KU1->setCurrentIndex(w->ComboBox_CANG_KU1->findText("所有仓库"));
    w->SpeedButton_AllClick();
    w->Sort_By_Field("KU_CUN_SHU_LIANG");
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->SQL().contains("order by KU_CUN_SHU_LIANG"));
    QStringList order;
    for (w->ZQuery_SHANG_PIN_BIAO->First(); !w->ZQuery_SHANG_PIN_BIAO->Eof(); w->ZQuery_SHANG_PIN_BIAO->Next())
        order << w->ZQuery_SHANG_PIN_BIAO->FieldByName("PIN_MING")->AsString();
    QCOMPARE(order, (QStringList{"甲", "甲二", "丙", "乙"}));
    // Expiry: "abc" counts as 0 days; NULL dates never pass.
    db->exec("update SHANG_PIN_BIAO set SHI_XIAO_RI_QI=CURRENT_DATE - 1 where TIAO_MA='A3'");
    db->dialogs->answerInput("abc");
    w->MenuItem_Item_DateClick();
    QCOMPARE(w->List_Row_Count(), 1);
    // Locate a barcode in the list.
    w->SpeedButton_AllClick();
    db->dialogs->answerInput("a2");
    w->SpeedButton_LocateClick();
    QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName("PIN_MING")->AsString(), QStringLiteral("乙"));
    db->dialogs->answerInput("ZZZ");
    w->SpeedButton_LocateClick();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("未找到此条码。")});
    // A delete counts down; a search counts its own rows.
    db->dialogs->answer(DialogAnswer::Ok);
    w->SpeedButton_DeleteClick();
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("删除记录 ？")});
    QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：3 项  "));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 3);
    db->addItem("A2", "乙", "5");
    w->SpeedButton_AllClick();
    w->ZQuery_SHANG_PIN_BIAO->Close();
    w->ZQuery_SHANG_PIN_BIAO->SetSQL("select * from SHANG_PIN_BIAO where (TIAO_MA containing 'A')");
    w->ZQuery_SHANG_PIN_BIAO->Open();
    QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(w->ZQuery_SHANG_PIN_BIAO->RecordCount()));
    w->SpeedButton_AllClick();
    // Out-of-stock rows in red.
    Window_Click(w->CheckBox_Low_Red_Color);
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate("TIAO_MA", "A1"));
    QVERIFY(w->Row_Drawn_Red(w->ZQuery_SHANG_PIN_BIAO->RecNo() - 1));
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate("TIAO_MA", "A2"));
    QVERIFY(!w->Row_Drawn_Red(w->ZQuery_SHANG_PIN_BIAO->RecNo() - 1));
}

void TestItemWindow::lowStockQuestion()
{
    db->addItem("L1", "多", "9", QString(), "1");
    openWindow();
    w->SpeedButton_Low_InventorysClick();
    QCOMPARE(db->dialogs->questions().size(), 1);
    QCOMPARE(w->List_Row_Count(), 0);
    QCOMPARE(w->StatusBar1->PanelText(1), Look().Status_Default_Text);
    db->dialogs->answer(DialogAnswer::Yes);
    w->SpeedButton_Low_InventorysClick();
    QCOMPARE(w->List_Row_Count(), 1);
}

void TestItemWindow::taxBoxesAndPrices()
{
    db->addTax("VAT", "13");
    const int id = db->addItem("P1", "带税");
    db->exec("update SHANG_PIN_BIAO set SHUI_LV1='vat', SHUI_LV2='GONE', JIN_JIA=5, LING_SHOU_JIA=5, HUI_YUAN_JIA=5.01, "
             "LI_RUN_LV=7 where ID=?",
             {id});
    openWindow();
    startEdit(id);
    QCOMPARE(w->ComboBox_SHUI_LV1->currentText(), QStringLiteral("vat ( 13% ) "));
    QCOMPARE(w->ComboBox_SHUI_LV2->currentText(), QStringLiteral("GONE ( 0% ) "));
    QCOMPARE(w->ComboBox_SHUI_LV3->currentText(), QString());
    QVERIFY(w->Edit_Ling_Shou_Jia->property("drawnRed").toBool());
    QVERIFY(!w->Edit_Hui_Yuan_Jia->property("drawnRed").toBool());
    QVERIFY(!w->Edit_Jin_Jia->property("drawnRed").toBool());
    w->Edit_Ling_Shou_Jia->setText("6");
    Leave_Box(w->Edit_Ling_Shou_Jia);
    QVERIFY(!w->Edit_Ling_Shou_Jia->property("drawnRed").toBool());
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QStringLiteral("6.00"));
    // Unticking the points box zeroes it; the save stores both.
    Window_Click(w->CheckBox_Can_Yu_Ji_Fen);
    QCOMPARE(w->Edit_Ji_Fen->text(), QStringLiteral("0.00"));
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QSqlQuery q = db->exec("select SHUI_LV1, SHUI_LV2, LI_RUN_LV, CAN_YU_JI_FEN, JI_FEN from SHANG_PIN_BIAO where ID=?", {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("vat"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("GONE"));
    QCOMPARE(Currency::fromVariant(q.value(2)), M("7"));
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(Currency::fromVariant(q.value(4)), M("0"));
}

void TestItemWindow::searchCodeFill()
{
    main = std::make_unique<Upkeep_Main>();
    db->addItem("J1", "可口可乐");
    db->addItem("J2", "Green Tea");
    // More items than one block of the fill writes, ids far apart.
    db->exec("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 350) DO BEGIN "
             "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) VALUES (1000 + :i * 997, 'K' || :i, 'Red Apple ' || :i, 1); "
             "i = i + 1; END END");
    db->exec("update SHANG_PIN_BIAO set JIAN_MA=NULL");
    openWindow();
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where TIAO_MA='J2'").toString(), QStringLiteral("gt"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'K' and JIAN_MA starting with 'ra'"), 350);
    QCOMPARE(w->windowTitle(), QStringLiteral("商品列表"));
}

void TestItemWindow::searchCodeFillByRanges()
{
    const int gt = db->addItem("J2", "Green Tea");
    const int odd = db->addItem("Q1", "问?号");
    const int kept = db->addItem("J3", "可口可乐");
    addUncodedItems(*db, 700);
    db->exec("update SHANG_PIN_BIAO set JIAN_MA=NULL where ID<>?", {kept});
    db->exec("update SHANG_PIN_BIAO set JIAN_MA='zz' where ID=?", {kept});
    // More rows lack their code than the few filled at once: by ranges of
    // keys, on connections of their own.
    QList<double> heard;
    const int filled = Fill_Item_Search_Codes(Shared_Connection(), [&](double done) { heard << done; }, 10);
    QCOMPARE(filled, 702);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where ID=?", {gt}).toString(), QStringLiteral("gt"));
    // A name that gives no code is done all the same (an empty code).
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where ID=?", {odd}).toString(), QString(""));
    // A row that had its code keeps it.
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where ID=?", {kept}).toString(), QStringLiteral("zz"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'K' and JIAN_MA starting with 'ra'"), 700);
    QVERIFY(!heard.isEmpty());
    QVERIFY(std::is_sorted(heard.begin(), heard.end()));
    QCOMPARE(heard.last(), 1.0);
    // Nothing left: nothing written, nothing heard.
    heard.clear();
    QCOMPARE(Fill_Item_Search_Codes(Shared_Connection(), [&](double done) { heard << done; }, 10), 0);
    QVERIFY(heard.isEmpty());
}

void TestItemWindow::searchCodeFillCutShortResumes()
{
    // More items than the upkeep fills at once, and one of them refused by
    // the database in the middle of the fill.
    main = std::make_unique<Upkeep_Main>();
    addUncodedItems(*db, 2500);
    const int refused = 1000 + 1250 * 997;
    db->exec("CREATE EXCEPTION E_TEST_FILL 'refused'");
    db->exec(QStringLiteral("CREATE TRIGGER T_TEST_FILL FOR SHANG_PIN_BIAO BEFORE UPDATE AS BEGIN "
                            "IF (NEW.ID = %1 AND NEW.JIAN_MA IS NOT NULL) THEN EXCEPTION E_TEST_FILL; END")
                 .arg(refused));
    openWindow();
    // Said in the main window's status line, not in a box over the till.
    QCOMPARE(main->upkeep.Left(), QStringList{QStringLiteral("拼音简码没有全部生成，下次启动时继续生成。")});
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(w->windowTitle(), QStringLiteral("商品列表"));
    QVERIFY(w->isEnabled());
    QCOMPARE(codeIndexInactive(*db), 0);
    // What was written before the refusal is kept; the refused row's range
    // is not.
    QVERIFY(db->value("select JIAN_MA from SHANG_PIN_BIAO where ID=?", {refused}).isNull());
    const int left = db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null");
    QVERIFY(left > 0);
    QVERIFY(left < 2500);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is not null and JIAN_MA not starting with 'ra'"), 0);
    delete w;
    w = nullptr;
    Flush_Closed_Windows();
    db->exec("DROP TRIGGER T_TEST_FILL");
    db->exec("DROP EXCEPTION E_TEST_FILL");
    // Each code the next fill writes is counted.
    db->exec("CREATE SEQUENCE G_TEST_FILLED");
    db->exec("CREATE TRIGGER T_TEST_FILLED FOR SHANG_PIN_BIAO AFTER UPDATE AS DECLARE n BIGINT; BEGIN "
             "IF (NEW.JIAN_MA IS DISTINCT FROM OLD.JIAN_MA) THEN n = GEN_ID(G_TEST_FILLED, 1); END");
    // The next opening goes on with the rest, and writes only the rest.
    openWindow();
    QCOMPARE(main->upkeep.Left(), QStringList());
    QVERIFY(db->dialogs->messages().isEmpty());
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    QCOMPARE(db->value("select GEN_ID(G_TEST_FILLED, 0) from RDB$DATABASE").toInt(), left);
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where ID=?", {refused}).toString(), QStringLiteral("ra1"));
}

void TestItemWindow::searchCodeFillRunsOnce()
{
    main = std::make_unique<Upkeep_Main>();
    addUncodedItems(*db, 2500);
    openWindow();
    QCOMPARE(main->started, 1);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    delete w;
    w = nullptr;
    Flush_Closed_Windows();
    // A code changed by hand stays: the next opening writes nothing and
    // starts no fill.
    db->exec("update SHANG_PIN_BIAO set JIAN_MA='zz' where TIAO_MA='K7'");
    openWindow();
    QCOMPARE(main->started, 1);
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where TIAO_MA='K7'").toString(), QStringLiteral("zz"));
    QCOMPARE(w->windowTitle(), QStringLiteral("商品列表"));
    delete w;
    w = nullptr;
    Flush_Closed_Windows();
    // An item added since without a code (written by another program, an
    // older till or a purchase order) gets its code after the next opening.
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) VALUES (7, 'N1', '可口可乐', 1)");
    openWindow();
    QCOMPARE(main->started, 2);
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where ID=7").toString(), QStringLiteral("kkkl kekoukele"));
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where TIAO_MA='K7'").toString(), QStringLiteral("zz"));
}

void TestItemWindow::searchCodeFillBesideTheOpenList()
{
    // The codes are written behind the window (the upkeep held while its
    // ranges are under way): the window's list stays open and shows its
    // rows and count, and the look-ups by code keep their index (the
    // window's own connection is another attachment).
    main = std::make_unique<Upkeep_Main>();
    addUncodedItems(*db, 2500);
    Upkeep_Hold hold;
    hold.Arm(Database_Upkeep::Phase::Search_Codes);
    w = new TForm_Items;
    w->resize(1200, 700);
    QVERIFY(Show_Active(w));
    QVERIFY(QTest::qWaitFor([&] { return hold.Held(); }, 30000));
    QVERIFY(Wait_For_Searches(w));
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Active());
    QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：2500 项  "));
    QCOMPARE(codeIndexInactive(*db), 0);
    hold.Release();
    QVERIFY(waitForUpkeep());
    QCOMPARE(codeIndexInactive(*db), 0);
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Active());
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    QCOMPARE(rowsByCodePrefix(*db, "RA"), 2500);
    QCOMPARE(db->dialogs->messages(), QStringList());
}

void TestItemWindow::searchCodeFillRebuildsIndex()
{
    // The only user of the database, more rows lacking their code than the
    // few filled at once: the index is out of the way while the ranges are
    // written, and built again from every code at the end.
    addUncodedItems(*db, 700);
    QList<int> states;
    const int filled =
        Fill_Item_Search_Codes(Shared_Connection(), [&](double) { states << codeIndexInactive(*db); }, 10);
    QCOMPARE(filled, 700);
    QVERIFY(states.contains(1));
    QCOMPARE(codeIndexInactive(*db), 0);
    QCOMPARE(rowsByCodePrefix(*db, "RA"), 700);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
}

void TestItemWindow::searchCodeFillBesideAnotherTill()
{
    // Another attachment (a second till) is using the item table: its
    // look-ups keep their index through the whole fill.
    addUncodedItems(*db, 700);
    Connection other(QStringLiteral("other_till"));
    QString error;
    QVERIFY2(other.open(Shared_Connection().params(), &error), qPrintable(error));
    QCOMPARE(Sql_Value(other, "select count(*) from SHANG_PIN_BIAO where UPPER(JIAN_MA) starting with 'RA'").toInt(), 0);
    QList<int> states;
    QCOMPARE(Fill_Item_Search_Codes(Shared_Connection(), [&](double) { states << codeIndexInactive(*db); }, 10), 700);
    QVERIFY(!states.isEmpty());
    QVERIFY(!states.contains(1));
    QCOMPARE(codeIndexInactive(*db), 0);
    QCOMPARE(Sql_Value(other, "select count(*) from SHANG_PIN_BIAO where UPPER(JIAN_MA) starting with 'RA'").toInt(), 700);
    other.close();
}

void TestItemWindow::searchCodeIndexLeftInactive_data()
{
    QTest::addColumn<int>("uncoded");
    // A fill cut off (the program ended) in the middle of many rows, and
    // one cut off after the last range, before the index was built.
    QTest::newRow("rows left") << 2500;
    QTest::newRow("every row done") << 0;
}

void TestItemWindow::searchCodeIndexLeftInactive()
{
    QFETCH(int, uncoded);
    main = std::make_unique<Upkeep_Main>();
    db->addItem("J2", "Green Tea"); // with the code "x"
    addUncodedItems(*db, uncoded);
    db->exec("ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA INACTIVE");
    QCOMPARE(codeIndexInactive(*db), 1);
    openWindow();
    QVERIFY(db->dialogs->messages().isEmpty());
    QCOMPARE(codeIndexInactive(*db), 0);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    QCOMPARE(rowsByCodePrefix(*db, "RA"), uncoded);
    QCOMPARE(rowsByCodePrefix(*db, "X"), 1);
}

// The opening's question whether items lack their search code (seconds of
// the engine's work on a big shop just updated), held on its way to the
// engine: it runs on a thread of its own while the window paints, takes
// keys and shows its rows; then the fill follows where items lack their
// code, nothing where none does, and Esc stops the check (the window stays,
// nothing is filled, the next opening asks again and fills). A search the
// user runs meanwhile stays: its rows in the list, its count in the status.
void TestItemWindow::searchCodeCheckOffTheThread_data()
{
    QTest::addColumn<int>("uncoded");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("searched");
    QTest::newRow("codes missing") << 2500 << false << QString();
    QTest::newRow("every code there") << 0 << false << QString();
    QTest::newRow("stopped by Esc") << 2500 << true << QString();
    QTest::newRow("searched meanwhile") << 2500 << false << QStringLiteral("Green");
}

void TestItemWindow::searchCodeCheckOffTheThread()
{
    QFETCH(int, uncoded);
    QFETCH(bool, escape);
    QFETCH(QString, searched);
    main = std::make_unique<Upkeep_Main>();
    db->addItem("J2", "Green Tea");
    addUncodedItems(*db, uncoded);
    // The check's statement seen on its way, held there until released.
    Held_Statement held(Lookup_Sql::Item_Without_Search_Code);
    w = new TForm_Items;
    w->resize(1200, 700);
    QVERIFY(Show_Active(w));
    QVERIFY(QTest::qWaitFor([&] { return held->seen.load() > 0; }, 30000));
    QVERIFY2(!held->onWindowThread, "the check ran on the window's thread");
    QVERIFY(w->Search_Codes_Checking());
    // Meanwhile the window turns its loop and shows its rows.
    const int ticks = Event_Loop_Ticks(300);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(Wait_For_Searches(w));
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Active());
    QVERIFY(w->Search_Codes_Checking());
    const QString uncodedCount = QStringLiteral("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null");
    if (escape) {
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QVERIFY(!w->Search_Codes_Checking());
        QVERIFY(w->isVisible());
        held->release.release();
        QVERIFY(Wait_For_Stopped_Reads(30000));
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(!w->Search_Codes_Checking());
        QCOMPARE(db->count(uncodedCount), uncoded);
        QCOMPARE(db->dialogs->messages(), QStringList());
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        held->release.release(10);
        openWindow();
    } else {
        if (!searched.isEmpty()) {
            QCOMPARE(Search_With_Dialog(w->SpeedButton_Search, searched), searched);
            QVERIFY(Wait_For_Searches(w));
            QVERIFY(w->Search_Codes_Checking());
        }
        held->release.release();
        QVERIFY(QTest::qWaitFor([&] { return !w->Search_Codes_Checking(); }, 30000));
        QVERIFY(waitForUpkeep());
    }
    QCOMPARE(held->onWindowThread.load(), false);
    QCOMPARE(db->count(uncodedCount), 0);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'K' and JIAN_MA starting with 'ra'"),
             uncoded);
    QCOMPARE(w->windowTitle(), QStringLiteral("商品列表"));
    if (!searched.isEmpty()) {
        // Only the item named so ("J2", "Green Tea"), read again after the fill.
        QVERIFY(Wait_For_Searches(w));
        TZQuery* list = w->ZQuery_SHANG_PIN_BIAO;
        list->FetchAll();
        QCOMPARE(list->ViewRowCount(), 1);
        QCOMPARE(list->ViewValue(0, list->FieldByName(QStringLiteral("TIAO_MA"))->Index()).toString(), QStringLiteral("J2"));
        QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：1 项  "));
        QCOMPARE(db->dialogs->messages(), QStringList());
        return;
    }
    QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(uncoded + 1));
    QCOMPARE(db->dialogs->messages(), QStringList());
}

// The fill the opening finds needed, the index's build at its end included
// (a commit that sorts every item's code: seconds at a million items), runs
// behind the window on the upkeep's connection and thread: held on its way,
// the window's loop turns; the window's thread sends no definition, changes
// no row and commits no change meanwhile.
void TestItemWindow::searchCodeFillOffTheThread_data()
{
    QTest::addColumn<int>("uncoded");
    QTest::addColumn<bool>("indexInactive");
    QTest::newRow("more than filled at once") << 2500 << false;
    QTest::newRow("a few") << 40 << false;
    QTest::newRow("only the index left inactive") << 0 << true;
}

void TestItemWindow::searchCodeFillOffTheThread()
{
    QFETCH(int, uncoded);
    QFETCH(bool, indexInactive);
    main = std::make_unique<Upkeep_Main>();
    QVERIFY(Engine_Call_Watch::In_Place());
    db->addItem("J2", "Green Tea");
    addUncodedItems(*db, uncoded);
    if (indexInactive) db->exec("ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA INACTIVE");
    // The fill's first read, held on its way until released.
    Held_Statement held(Lookup_Sql::Items_Lacking_Search_Code(Item_Search_Codes_Few_Rows + 1));
    QList<Engine_Call> onThread;
    {
        Engine_Call_Watch watch([&](const Engine_Call& call) { onThread << call; });
        w = new TForm_Items;
        w->resize(1200, 700);
        QVERIFY(Show_Active(w));
        QVERIFY(QTest::qWaitFor([&] { return held->seen.load() > 0; }, 30000));
        QVERIFY2(!held->onWindowThread, "the fill ran on the window's thread");
        const int ticks = Event_Loop_Ticks(300);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(main->upkeep.Running());
        held->release.release();
        QVERIFY(QTest::qWaitFor([&] { return !w->Search_Codes_Checking(); }, 60000));
        QVERIFY(waitForUpkeep());
        QVERIFY(Wait_For_Searches(w));
    }
    QStringList faults;
    for (const Engine_Call& call : onThread) {
        if (call.kind == Engine_Call::Kind::Statement && (call.definition || call.changes))
            faults << QStringLiteral("statement: ") + call.sql.simplified().left(120);
        if (call.kind == Engine_Call::Kind::Commit && call.changes) faults << QStringLiteral("a commit of changes");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null"), 0);
    QCOMPARE(codeIndexInactive(*db), 0);
    QCOMPARE(rowsByCodePrefix(*db, "RA"), uncoded);
    QCOMPARE(w->windowTitle(), QStringLiteral("商品列表"));
    QVERIFY(w->isEnabled());
    QCOMPARE(db->dialogs->messages(), QStringList());
}

void TestItemWindow::pickerFillsEditor()
{
    const int id = db->addItem("PK1", "原品");
    db->exec("update SHANG_PIN_BIAO set SHUI_LV1='VAT', LING_SHOU_JIA=12.5 where ID=?", {id});
    openWindow();
    startAdd("pk1", "");
    // F12 does nothing while the look-up found nothing.
    Item_Picker_Call seen;
    Set_Catalogue_Item_Picker([&](const Item_Picker_Call& call) {
        seen = call;
        QVERIFY(Deliver_Picked_Items(call.callerKey, {{{"ID", id}, {"TIAO_MA", "PK1"}, {"PIN_MING", "原品"},
                                                       {"SHUI_LV1", "VAT"}, {"LING_SHOU_JIA", "12.5"}}}));
    });
    Leave_Box(w->Edit_Tiao_Ma);
    QVERIFY(w->BitBtn_Repeat->isVisible());
    QCOMPARE(w->BitBtn_Repeat->text(), QStringLiteral("1"));
    Window_Key_Into(w->Edit_Tiao_Ma, Qt::Key_F12);
    Set_Catalogue_Item_Picker({});
    QCOMPARE(seen.callerKey, QStringLiteral("form_item"));
    QCOMPARE(seen.searchText, QStringLiteral("pk1"));
    QCOMPARE(w->Edit_Pin_Ming->text(), QStringLiteral("原品"));
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QStringLiteral("12.50"));
    QCOMPARE(w->ComboBox_SHUI_LV1->currentText(), QStringLiteral("VAT"));
    QVERIFY(w->RadioButton_Tian_Jia->isChecked());
}

void TestItemWindow::printList()
{
    db->addItem("R1", "打印品", "3");
    openWindow();
    QString title, header;
    int rows = -1;
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        title = report.text("MemoTitle1");
        header = report.text("Memo_JIN_JIA");
        report.prepare();
        rows = w->List_Row_Count();
    });
    Window_Click(w->SpeedButton_Print);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(title, QStringLiteral("商品资料表"));
    QCOMPARE(header, QStringLiteral("成本价"));
    QCOMPARE(rows, 1);
}

void TestItemWindow::addSizeDialog()
{
    Write_Pick_List(Shared_Connection(), "DAN_WEI", {"红", "蓝"});
    Write_Pick_List(Shared_Connection(), "GUI_GE", {"S", "M"});
    openWindow();
    Window_Click(w->SpeedButton_Add);
    auto* d = new Tform_add_size_color;
    d->show();
    QCOMPARE(d->ListBox_Dan_Wei->count(), 2);
    QCOMPARE(d->ListBox_Dan_Wei->currentRow(), 0);
    d->ListBox_Gui_Ge->setCurrentRow(1);
    d->Edit_Shu_Liang->setText("4");
    d->Update_Caption();
    QCOMPARE(d->windowTitle(), QStringLiteral("添加 单位/颜色/规格/尺码 - 红  M  4"));
    QVERIFY(d->BitBtn_OkClick("BitBtn_Add_New"));
    QVERIFY(d->isVisible());
    QCOMPARE(d->ListBox_Gui_Ge->currentRow(), 0);
    QCOMPARE(d->windowTitle(), QStringLiteral("添加 单位/颜色/规格/尺码"));
    QVERIFY(d->BitBtn_OkClick("BitBtn_Ok"));
    delete d;
    const QList<Size_Variant> v = Expand_Size_Grid(w->Size_Grid_Rows());
    QCOMPARE(v.size(), 2);
    QCOMPARE(v[0].colour + v[0].size + v[0].quantity.toPlainString(), QStringLiteral("红M4"));
    QCOMPARE(v[1].colour + v[1].size + v[1].quantity.toPlainString(), QStringLiteral("红S4"));
    QCOMPARE(w->MemDataset1->RecordCount(), 22);
}

void TestItemWindow::pictures()
{
    QTemporaryDir files;
    const QString notPicture = files.filePath("note.jpg");
    QFile f(notPicture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    const QString picture = files.filePath("red.jpg");
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture, "JPG"));
    openWindow();
    startAdd("PIC1", "有图");
    db->dialogs->answerFile(notPicture);
    Window_Click(w->SpeedButton_Tian_Jia_Tu_Pian);
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("所选文件不是图片，请重新选择。")});
    QVERIFY(w->Picture().isNull());
    db->dialogs->answerFile(picture);
    Window_Click(w->SpeedButton_Tian_Jia_Tu_Pian);
    QVERIFY(!w->Picture().isNull());
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QImage stored;
    QVERIFY(stored.loadFromData(db->value("select TU_PIAN from SHANG_PIN_BIAO where TIAO_MA='PIC1'").toByteArray(), "JPG"));
    // Removing it asks first; the next save stores none.
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate("TIAO_MA", "PIC1"));
    Window_Click(w->SpeedButton_Edit);
    QVERIFY(!w->Picture().isNull());
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->SpeedButton_Tian_Jia_Tu_Pian1);
    QVERIFY(w->Picture().isNull());
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QVERIFY(db->value("select TU_PIAN from SHANG_PIN_BIAO where TIAO_MA='PIC1'").isNull());
}

QTEST_MAIN(TestItemWindow)
#include "test_item_window.moc"
