// Quantities, prices and amounts a sale line can hold. A barcode scanned
// into the quantity prompt (*) or the price prompt (~) of the real sales
// window is refused with its message and leaves the line as it was; a big
// but valid line settles and is stored as price x quantity exactly; the
// last-sale boxes take no typing.
#include "sales/till_on_main_window.h"

#include "core/unit_money.h"
#include "sale_model/sale_rules.h"
#include "item_entry/unit_edit_sales_item.h"
#include "sales/unit_no_barcode_sales.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// The editor's box for a prompt key.
QLineEdit* Prompt_Box(Tform_edit_sales_item* d, QChar key)
{
    if (key == QLatin1Char('*')) return d->Edit_Quantity;
    if (key == QLatin1Char('~')) return d->Edit_Price;
    return d->Edit_Amount;
}

} // namespace

class TestLineBounds : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boundRules_data();
    void boundRules();
    void absurdValuesInThePromptsAreRefused_data();
    void absurdValuesInThePromptsAreRefused();
    void noBarcodeSaleRefusesAbsurdValues_data();
    void noBarcodeSaleRefusesAbsurdValues();
    void bigValidLineIsStoredExactly();
    void lastSaleBoxesTakeNoTyping();

private:
    Connection& db() { return Shared_Connection(); }
    void addItem(const QString& code, const QString& price);
    void scan(const QString& code);
    QStringList lines() const;   // "quantity x price = amount" of each line of the open sale
    QString checkout();

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestLineBounds::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    QApplication::setActiveWindow(m_main->main);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=1, "
                   "HUI_YUAN_JIA_GE_LEI_XING=0, MO_LING_LEI_XING=0, HUO_BI_GE_SHI='0.00', ZHE_KOU_LEI_XING=0");
    Prepare_Test_Till(db());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
}

void TestLineBounds::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

void TestLineBounds::addItem(const QString& code, const QString& price) { Add_Test_Item(db(), code, price); }

void TestLineBounds::scan(const QString& code)
{
    form_sales->Edit_Barcode->setFocus();
    Window_Type_Into(form_sales->Edit_Barcode, code);
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
}

QStringList TestLineBounds::lines() const
{
    QStringList out;
    TMemDataset* ds = form_sales->MemDataset_Sales;
    if (!ds->Active()) return out;
    auto text = [ds](const char* name) {
        return Format_Money(QStringLiteral("0.00##"), ds->FieldByName(QLatin1String(name))->AsCurrency());
    };
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        ds->WithViewRow(r, [&] { out << text("SHU_LIANG") + " x " + text("SHOU_JIA") + " = " + text("SHI_SHOU_JIN_E"); });
    return out;
}

QString TestLineBounds::checkout() { return Checkout_With_Enter(); }

// ---------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------

void TestLineBounds::boundRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("refusal");
    const int q = int(Line_Value::Quantity), p = int(Line_Value::Price), a = int(Line_Value::Amount);
    QTest::newRow("quantity at the bound") << q << 999999.0 << "";
    QTest::newRow("quantity a step above") << q << 999999.0001 << "数量不能大于999999。";
    QTest::newRow("returned quantity at the bound") << q << -999999.0 << "";
    QTest::newRow("returned quantity below") << q << -1000000.0 << "数量不能小于-999999。";
    QTest::newRow("a barcode as quantity") << q << 6900000000045.0 << "数量不能大于999999。";
    QTest::newRow("price at the bound") << p << 9999999.0 << "";
    QTest::newRow("a barcode as price") << p << 36901234567892.0 << "售价不能大于9999999。";
    QTest::newRow("amount at the bound") << a << 99999999.0 << "";
    QTest::newRow("amount a cent above") << a << 99999999.01 << "金额不能大于99999999。";
    QTest::newRow("no number") << a << std::numeric_limits<double>::quiet_NaN() << "金额不能大于99999999。";
    QTest::newRow("infinite") << a << -std::numeric_limits<double>::infinity() << "金额不能小于-99999999。";
}

void TestLineBounds::boundRules()
{
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, refusal);
    const QString name = kind == int(Line_Value::Quantity) ? "数量" : kind == int(Line_Value::Price) ? "售价" : "金额";
    QCOMPARE(Line_Value_Refusal(Line_Value(kind), value, name), refusal);
    QCOMPARE(Line_Value_Fits(Line_Value(kind), value), refusal.isEmpty());
    // Every bound leaves a sale of a million lines of the largest amount
    // within the money columns (NUMERIC(18,4): 922337203685477.5807).
    QVERIFY(Max_Line_Amount * 1e6 < 922337203685477.0);
    QVERIFY(Max_Line_Quantity * Max_Line_Price >= Max_Line_Amount);
    // And a line's amount stays exact at four decimals in a double.
    QVERIFY(Max_Line_Amount * 1e4 < 9007199254740992.0 / 1000);
    // A sale line: the first value out of bounds.
    QCOMPARE(Sale_Line_Bound_Refusal(2, 1.5, 1.5, 3, 3), QString());
    QCOMPARE(Sale_Line_Bound_Refusal(6901234567892.0, 1.5, 1.5, 10351851851838, 10351851851838),
             QString("数量不能大于999999。"));
    QCOMPARE(Sale_Line_Bound_Refusal(1, 1.5, 6920000000050.0, 1.5, 6920000000050.0), QString("售价不能大于9999999。"));
    QCOMPARE(Sale_Line_Bound_Refusal(999999, 1000, 1000, 999999000, 999999000), QString("金额不能大于99999999。"));
}

// ---------------------------------------------------------------------------
// The prompts of the sales window
// ---------------------------------------------------------------------------

void TestLineBounds::absurdValuesInThePromptsAreRefused_data()
{
    QTest::addColumn<QString>("key");        // the prompt: * quantity, ~ price, $ amount
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("scanned");       // digits and Enter at once, else Enter after a pause
    QTest::addColumn<QString>("message");
    const QString burst = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
    const QString boxBurst = QStringLiteral("此框不能扫描条码，请用键盘输入。");
    QTest::newRow("barcode typed as quantity") << "*" << "6900000000045" << false << "数量不能大于999999。";
    QTest::newRow("barcode typed as returned quantity") << "*" << "-6901234567892" << false << "数量不能小于-999999。";
    QTest::newRow("eight nines typed as quantity") << "*" << "99999999" << false << "数量不能大于999999。";
    QTest::newRow("barcode typed as price") << "~" << "36901234567892" << false << "售价不能大于9999999。";
    QTest::newRow("another barcode typed as price") << "~" << "6900000000021" << false << "售价不能大于9999999。";
    QTest::newRow("barcode typed as amount") << "$" << "6920000000050" << false << "金额不能大于99999999。";
    QTest::newRow("quantity in bounds, amount not") << "*" << "999999" << false << "金额不能大于99999999。";
    QTest::newRow("barcode scanned as quantity") << "*" << "6900000000045" << true << boxBurst;
    QTest::newRow("short barcode scanned as quantity") << "*" << "10001" << true << boxBurst;
    QTest::newRow("barcode scanned as price") << "~" << "6900000000021" << true << burst;
    QTest::newRow("short barcode scanned as amount") << "$" << "69200001" << true << burst;
}

void TestLineBounds::absurdValuesInThePromptsAreRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, scanned);
    QFETCH(QString, message);
    // Every box of the line editor refuses a scan outright and keeps its
    // value; the next Enter then takes the line as it was.
    const bool burstRefused = scanned;
    addItem("B1", key == "*" && typed == "999999" ? "1000" : "1.50");
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(form_sales);
    scan("B1");
    const QStringList before = lines();
    QCOMPARE(before.size(), 1);
    bool shown = false, stayedOpen = false;
    QString boxAfter;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        QApplication::setActiveWindow(d);
        (void)QTest::qWaitForWindowActive(d);
        QLineEdit* box = Prompt_Box(d, key.at(0));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        const QString boxBefore = box->text();
        // The digits over the selected value, and Enter.
        Window_Type_Into(box, typed);
        if (!scanned) QCoreApplication::processEvents();
        Window_Key_Into(box, Qt::Key_Return);
        // A refusal puts the focus back into its box on a posted call: what
        // the Enter posted is delivered before the editor is looked at.
        QCoreApplication::processEvents();
        stayedOpen = form_edit_sales_item == d && d->isVisible();
        boxAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        if (burstRefused) QCOMPARE(box->text(), boxBefore);
        // Enter again commits nothing either (a refused scan: the line as it was).
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (!burstRefused) stayedOpen = stayedOpen && form_edit_sales_item == d && d->isVisible();
        if (form_edit_sales_item == d && d->isVisible()) Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Window_Type_Into(form_sales->Edit_Barcode, key);
    Flush_Deleted_Windows();
    QVERIFY(shown);
    QVERIFY(stayedOpen);
    // The focus back in the box the value was typed into.
    QCOMPARE(boxAfter, key == "*" ? "Edit_Quantity" : key == "~" ? "Edit_Price" : "Edit_Amount");
    QCOMPARE(m_dialogs->messages(), burstRefused ? QStringList{message} : (QStringList{message, message}));
    // The line is as it was, and settles as it was.
    QCOMPARE(lines(), before);
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
    const QString due = key == "*" && typed == "999999" ? "1000.00" : "1.50";
    QCOMPARE(checkout(), due);
    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    QCOMPARE(Money_Value(db(), "select sum(SHU_LIANG) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}), M("1"));
    QCOMPARE(Money_Value(db(), "select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}),
             Currency::fromString(due));
}

void TestLineBounds::noBarcodeSaleRefusesAbsurdValues_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("scanned");       // digits and Enter at once, else Enter after a pause
    QTest::addColumn<QString>("message");
    const QString boxBurst = QStringLiteral("此框不能扫描条码，请用键盘输入。");
    // A price box is one of money: it refuses a scan with the money boxes' words.
    const QString moneyBurst = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
    QTest::newRow("barcode typed as price") << "Edit_Price" << "6901234567892" << false << "售价不能大于9999999。";
    QTest::newRow("barcode typed as quantity") << "Edit_Quantity" << "6901234567892" << false << "数量不能大于999999。";
    QTest::newRow("barcode scanned as price") << "Edit_Price" << "6901234567892" << true << moneyBurst;
    QTest::newRow("barcode scanned as quantity") << "Edit_Quantity" << "6901234567892" << true << boxBurst;
}

void TestLineBounds::noBarcodeSaleRefusesAbsurdValues()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, scanned);
    QFETCH(QString, message);
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(form_sales);
    bool stayedOpen = false;
    QString focusAfter;
    QTimer::singleShot(0, [&] {
        Tform_no_barcode_sales* d = form_no_barcode_sales;
        if (!d) return;
        QApplication::setActiveWindow(d);
        (void)QTest::qWaitForWindowActive(d);
        auto* price = d->Edit_Price;
        auto* target = d->findChild<QLineEdit*>(box);
        // A price of 2.00, then the box typed or scanned into.
        price->setFocus();
        price->selectAll();
        Window_Type_Into(price, "2");
        QCoreApplication::processEvents();   // a person's pause
        target->setFocus();
        target->selectAll();
        const QString before = target->text();
        Window_Type_Into(target, typed);
        if (!scanned) QCoreApplication::processEvents();
        Window_Key_Into(target, Qt::Key_Return);
        if (scanned) QCOMPARE(target->text(), before);
        // What the Enter posted is delivered before the window is looked at.
        QCoreApplication::processEvents();
        stayedOpen = form_no_barcode_sales == d && d->isVisible();
        focusAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        if (form_no_barcode_sales == d && d->isVisible()) Window_Click(d->BitBtn_Cancel);
    });
    Open_No_Barcode_Sale();
    Flush_Deleted_Windows();
    QVERIFY(stayedOpen);
    QCOMPARE(focusAfter, box);
    QCOMPARE(m_dialogs->messages(), QStringList{message});
    QCOMPARE(lines(), QStringList());
}

// ---------------------------------------------------------------------------
// A big but valid line
// ---------------------------------------------------------------------------

void TestLineBounds::bigValidLineIsStoredExactly()
{
    // 99,999.99 x 999 = 99,899,990.01: within the bounds, far above a day's
    // takings of a small shop.
    addItem("BIG", "99999.99");
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(form_sales);
    scan("BIG");
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        QApplication::setActiveWindow(d);
        (void)QTest::qWaitForWindowActive(d);
        Window_Type_Into(d->Edit_Quantity, "999");
        // A person's pause before Enter (a burst ending in Enter is a scan, refused).
        QCoreApplication::processEvents();
        Window_Key_Into(d->Edit_Quantity, Qt::Key_Return);
    });
    Window_Type_Into(form_sales->Edit_Barcode, "*");
    Flush_Deleted_Windows();
    QCOMPARE(m_dialogs->messages(), QStringList());
    QCOMPARE(lines(), QStringList{"999.00 x 99999.99 = 99899990.01"});
    QCOMPARE(checkout(), QString("99899990.01"));
    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    QSqlQuery q = Sql_Exec(db(), "select SHU_LIANG, YUAN_JIA, SHOU_JIA, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E "
                                 "from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?",
                           {number});
    QVERIFY(q.next());
    auto m = [&](int i) { return Currency::fromVariant(q.value(i)); };
    QCOMPARE(m(0), M("999"));
    QCOMPARE(m(1), M("99999.99"));
    QCOMPARE(m(2), M("99999.99"));
    // Price x quantity, less the discount, to the last of four decimals.
    QCOMPARE(m(3), M("99899990.01"));
    QCOMPARE(m(4), M("0"));
    QCOMPARE(m(5), M("99899990.01"));
    QVERIFY(!q.next());
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where YE_WU_LEI_XING=0 and LIU_SHUI_HAO=?",
                         {number}),
             M("99899990.01"));
}

// ---------------------------------------------------------------------------
// The last-sale boxes
// ---------------------------------------------------------------------------

void TestLineBounds::lastSaleBoxesTakeNoTyping()
{
    addItem("L1", "3.00");
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(form_sales);
    scan("L1");
    QCOMPARE(checkout(), QString("3.00"));
    for (QLineEdit* box : {form_sales->Edit_Ying_Fu, form_sales->Edit_Shi_Shou, form_sales->Edit_Zhao_Ling}) {
        const QString shown = box->text();
        Window_Mouse_Click(box, Qt::LeftButton);
        Window_Type_Into(box, "6901234567892");
        Window_Key_Into(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), shown);
        QVERIFY(box->isReadOnly());
    }
    QCOMPARE(form_sales->Edit_Ying_Fu->text(), QString("3.00"));
}

QTEST_MAIN(TestLineBounds)
#include "test_line_bounds.moc"
