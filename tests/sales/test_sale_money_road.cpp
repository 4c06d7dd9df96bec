// ctest: one program per function
// The sale's money on the real windows: a cashier rings a sale up in the
// sales window, discounts or rounds it with its boxes, keys and menus, and
// settles it through the payment window; the stored payment row and sale
// lines are read back. Each till configuration that charged wrong amounts,
// and a sample of generated sales in every rounding type and both money
// formats.
//
// The sample is seeded: a failure names the seed and the sale;
// SALE_MONEY_ROAD_SEED=<n> rings up another sample.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"
#include "returns/shown_window.h"
#include "sales/till_on_main_window.h"

#include "checkout/unit_payment.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"
#include "item_entry/unit_edit_sales_item.h"
#include "sales/unit_sales.h"
#include "sales/unit_unhold_order.h"
#include "shell/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QRandomGenerator>
#include <QtTest>

namespace {

struct Stored_Line {
    QString itemId;
    QString note;
    Currency quantity, listPrice, price, rate, amount, taxes;
};

struct Stored_Sale {
    Currency due;
    QList<Stored_Line> lines;
    Currency lineSum() const
    {
        Currency sum;
        for (const Stored_Line& l : lines) sum += l.amount + l.taxes;
        return sum;
    }
    QString amounts(const QString& format) const
    {
        QStringList out;
        for (const Stored_Line& l : lines) out << Format_Money(format, l.amount);
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

class TestSaleMoneyRoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void amountDueAndStoredLines_data();
    void amountDueAndStoredLines();
    void giftsStayFree_data();
    void giftsStayFree();
    void threeDecimalMoney_data();
    void threeDecimalMoney();
    void taxFreeMemberFoundLate();
    void roundedWithoutDiscountableLine_data();
    void roundedWithoutDiscountableLine();
    void everyRoundingTypeIsPaid_data();
    void everyRoundingTypeIsPaid();
    void givenUpBesideASmallDiscountableLine();
    void heldGiftOfTaxFreeMember();
    void cancelledCheckoutGivesTheSaleBack_data();
    void cancelledCheckoutGivesTheSaleBack();
    void lineEditorLimitHolds_data();
    void lineEditorLimitHolds();
    void generatedSalesOnTheWindows();

private:
    Connection& db() { return Shared_Connection(); }
    void setTill(int rounding, const QString& moneyFormat = QStringLiteral("0.00"), int discountType = 0);
    Tform_sales* openSales();
    int addItem(const QString& code, const QString& price, bool discountable = true, const QString& tax = QString());
    void addGiftCard(const QString& card, const QString& amount);
    void scan(const QString& code);
    // Clicks into the box, types the text and presses Enter.
    void typeInto(QLineEdit* box, const QString& text);
    // Enter on the empty barcode box, then Enter in the payment window
    // (cash equals the amount due); the amount due it showed.
    QString checkout();
    Stored_Sale lastSale();
    // checkout(), which shows `due` and is paid without a message; the sale
    // stored, whose lines add up to what was paid.
    void payDue(const QString& due, Stored_Sale* stored);
    // Rings up the items given as "price price/member price GC:face" (a gift
    // card) and does what `how` says, step by step (separated by ","):
    // "checkout", "typed:<total>", "menu:<item name>", "promo:<amount>" (a
    // promo code of that amount typed and accepted), "pricetype:<index>".
    void ringUp(const QString& items, const QString& how);

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_codes = 0;
};

void TestSaleMoneyRoad::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    Sql_Exec(db(), "update QIAN_XIANG_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db(), "update DA_YIN_JI_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    // Weighed goods: "88", a 5-digit item code, the weight in 2 + 3 digits
    // and one check digit.
    Sql_Exec(db(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=1, JIN_E_MA=0, ZHONG_LIANG_MA=1, BIAO_SHI_MA='88', "
                   "TIAO_MA_WEI_SHU='5', JIN_E_ZHONG_LIANG_WEI_SHU='5', ZHENG_SHU_WEI_SHU='2', XIAO_SHU_WEI_SHU='3', "
                   "SUI_JI_MA_WEI_SHU='1'");
    TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
    setTill(0);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
}

void TestSaleMoneyRoad::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

void TestSaleMoneyRoad::setTill(int rounding, const QString& moneyFormat, int discountType)
{
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=0, "
                   "HUI_YUAN_JIA_GE_LEI_XING=0, MO_LING_LEI_XING=?, HUO_BI_GE_SHI=?, ZHE_KOU_LEI_XING=?",
             {rounding, moneyFormat, discountType});
    Load_Global_Settings();
}

Tform_sales* TestSaleMoneyRoad::openSales()
{
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    return form_sales;
}

int TestSaleMoneyRoad::addItem(const QString& code, const QString& price, bool discountable, const QString& tax)
{
    const int id = Next_Generator_Id(db(), QStringLiteral("SHANG_PIN_BIAO"));
    // The cost is far below the price: no discount here is refused for it.
    Sql_Exec(db(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, KU_CUN_SHU_LIANG, "
             "XIAO_SHOU_SHU_LIANG, DAN_WEI, ZHUANG_TAI, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, SHUI_LV1) "
             "values (?,?,?,?,0.001,10000,0,'个',1,?,1,1,?)",
             {id, code, QStringLiteral("商品") + code, price, discountable ? 1 : 0, tax});
    return id;
}

void TestSaleMoneyRoad::addGiftCard(const QString& card, const QString& amount)
{
    Sql_Exec(db(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) values (?,?,?,1)",
             {Next_Generator_Id(db(), QStringLiteral("LI_PIN_KA_BIAO")), card, amount});
}

void TestSaleMoneyRoad::scan(const QString& code)
{
    form_sales->Edit_Barcode->setText(code);
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
}

void TestSaleMoneyRoad::typeInto(QLineEdit* box, const QString& text)
{
    Window_Mouse_Click(box, Qt::LeftButton);
    box->selectAll();
    Window_Type_Into(box, text);
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(box, Qt::Key_Return);
}

QString TestSaleMoneyRoad::checkout() { return Checkout_With_Enter(); }

Stored_Sale TestSaleMoneyRoad::lastSale()
{
    Stored_Sale s;
    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    s.due = Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where YE_WU_LEI_XING=0 and LIU_SHUI_HAO=?", {number});
    QSqlQuery q = Sql_Exec(db(), "select ID1, BEI_ZHU1, SHU_LIANG, YUAN_JIA, SHOU_JIA, ZHE_KOU_LV, SHI_SHOU_JIN_E, "
                                 "TAX_VALUE1, TAX_VALUE2, TAX_VALUE3 from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID",
                           {number});
    while (q.next()) {
        auto m = [&](int i) { return Currency::fromVariant(q.value(i)); };
        s.lines << Stored_Line{q.value(0).toString(), q.value(1).toString(), m(2), m(3), m(4), m(5), m(6),
                               m(7) + m(8) + m(9)};
    }
    return s;
}

void TestSaleMoneyRoad::payDue(const QString& due, Stored_Sale* stored)
{
    QCOMPARE(checkout(), due);
    QCOMPARE(m_dialogs->messages(), QStringList());
    *stored = lastSale();
    QCOMPARE(stored->due, Currency::fromString(due));
    QCOMPARE(stored->lineSum(), stored->due);
}

void TestSaleMoneyRoad::ringUp(const QString& items, const QString& how)
{
    for (const QString& item : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString code = QStringLiteral("T%1").arg(++m_codes);
        if (item.startsWith(QLatin1String("GC:"))) {
            addGiftCard(code, item.mid(3));
        } else {
            const QStringList prices = item.split(QLatin1Char('/'));
            const int id = addItem(code, prices[0]);
            if (prices.size() > 1) Sql_Exec(db(), "update SHANG_PIN_BIAO set HUI_YUAN_JIA=? where ID=?", {prices[1], id});
        }
        scan(code);
    }
    for (const QString& step : how.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("typed:"))) typeInto(form_sales->Edit_Total, step.mid(6));
        if (step.startsWith(QLatin1String("menu:"))) form_sales->findChild<QAction*>(step.mid(5))->trigger();
        if (step.startsWith(QLatin1String("promo:"))) {
            const QString name = QStringLiteral("P%1").arg(++m_codes);
            Sql_Exec(db(),
                     "insert into YOU_HUI_MA_BIAO (ID, MING_CHENG, TIAO_JIAN, JIN_E, ZHE_KOU_LV, ZHUANG_TAI) "
                     "values (?, ?, 0, ?, 0, 1)",
                     {Next_Generator_Id(db(), QStringLiteral("YOU_HUI_MA_BIAO")), name, step.mid(6)});
            m_dialogs->answer(DialogAnswer::Yes);
            typeInto(form_sales->Edit_Promo_Code, name);
        }
        if (step.startsWith(QLatin1String("pricetype:"))) {
            // Chosen from the list with the keyboard, as a cashier does.
            QComboBox* box = form_sales->ComboBox_Price_Type;
            box->setFocus();
            for (int i = box->currentIndex(); i < step.mid(10).toInt(); ++i) Window_Key_Into(box, Qt::Key_Down);
        }
    }
}

// ---------------------------------------------------------------------------
// The amount due is the rounded total; after every order-level change the
// stored lines add up to it
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::amountDueAndStoredLines_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("total");     // 合计 before checkout
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("amounts");   // the stored lines
    QTest::newRow("cut to yuan: 157.45 asks 157.00")
        << 5 << "157.45" << "checkout" << "157.45" << "157.00" << "157.00";
    QTest::newRow("cut to yuan: 2345.67 asks 2345.00")
        << 5 << "2345.67" << "checkout" << "2345.67" << "2345.00" << "2345.00";
    QTest::newRow("cut to jiao: 1234.56 asks 1234.50")
        << 4 << "1234.56" << "checkout" << "1234.56" << "1234.50" << "1234.50";
    QTest::newRow("gift card 50.00 and 3.40 cut to yuan: 53.00")
        << 5 << "GC:50 3.40" << "checkout" << "53.40" << "53.00" << "50.00 3.00";
    QTest::newRow("157 typed into the total of 157.45")
        << 0 << "157.45" << "typed:157" << "157.00" << "157.00" << "157.00";
    QTest::newRow("cut to yuan from the total's menu")
        << 0 << "157.45" << "menu:MenuItem_MoLing_Yuan" << "157.00" << "157.00" << "157.00";
    QTest::newRow("12.38 cut to jiao: the lines come to 12.30")
        << 4 << "5.19 7.19" << "checkout" << "12.38" << "12.30" << "5.16 7.14";
    QTest::newRow("one line of 57.45 cut to yuan is stored at 57.00")
        << 5 << "57.45" << "checkout" << "57.45" << "57.00" << "57.00";
    // 20.00 over three lines is 6.6667 each: the line the cashier stands
    // on gives up the cent the others' 6.67 take too much.
    QTest::newRow("a promo code of 10.00 on three of 10.00")
        << 0 << "10 10 10" << "promo:10" << "20.00" << "20.00" << "6.67 6.67 6.66";
    QTest::newRow("member prices of 3.335: 10.005 is charged 10.01")
        << 0 << "5/3.335 5/3.335 5/3.335" << "pricetype:1" << "10.01" << "10.01" << "3.34 3.34 3.33";
    QTest::newRow("a total of 25 typed on three of 10.00")
        << 0 << "10 10 10" << "typed:25" << "25.00" << "25.00" << "8.33 8.33 8.34";
    QTest::newRow("a total of 25 typed, then restored")
        << 0 << "10 10 10" << "typed:25,menu:MenuItem_HuiFu_JinE" << "30.00" << "30.00" << "10.00 10.00 10.00";
}

void TestSaleMoneyRoad::amountDueAndStoredLines()
{
    QFETCH(int, rounding);
    QFETCH(QString, items);
    QFETCH(QString, how);
    setTill(rounding);
    QVERIFY(openSales());
    ringUp(items, how);
    QTEST(form_sales->Edit_Total->text(), "total");
    QFETCH(QString, due);
    Stored_Sale s;
    payDue(due, &s);
    if (QTest::currentTestFailed()) return;
    QTEST(s.amounts("0.00"), "amounts");
}

// ---------------------------------------------------------------------------
// Gifts keep their price of 0
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::giftsStayFree_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("discount");   // typed into the discount box, or nothing
    QTest::addColumn<QString>("due");
    QTest::newRow("cut to yuan with the gift as the current line") << 5 << "" << "57.00";
    QTest::newRow("a discount of 10 typed") << 0 << "10" << "47.45";
}

void TestSaleMoneyRoad::giftsStayFree()
{
    QFETCH(int, rounding);
    QFETCH(QString, discount);
    QFETCH(QString, due);
    setTill(rounding);
    addItem("A1", "57.45");
    addItem("G1", "15");
    QVERIFY(openSales());
    scan("A1");
    scan("G1");
    form_sales->MenuItem_Set_Gift->trigger();
    Wait_For_Openings();
    QCOMPARE(form_sales->Edit_Total->text(), QString("57.45"));
    if (!discount.isEmpty()) {
        typeInto(form_sales->Edit_Discount, discount);
        QCOMPARE(form_sales->Edit_Total->text(), due);
    }
    QCOMPARE(checkout(), due);
    QCOMPARE(m_dialogs->messages(), QStringList());
    const Stored_Sale s = lastSale();
    QCOMPARE(s.lines.size(), 2);
    QCOMPARE(s.lines[0].amount, Currency::fromString(due));
    QCOMPARE(s.lines[1].amount, Currency());
    QCOMPARE(s.lines[1].price, Currency());
    QCOMPARE(s.lines[1].note, QString("+"));
    QCOMPARE(s.lineSum(), s.due);
}

// ---------------------------------------------------------------------------
// Three-decimal money
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::threeDecimalMoney_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<bool>("returned");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("due");
    QTest::newRow("12.345 half up to jiao is 12.300") << 1 << false << "12.345" << "12.300";
    QTest::newRow("-12.35 cut to jiao is -12.300") << 4 << true << "12.35" << "-12.300";
}

void TestSaleMoneyRoad::threeDecimalMoney()
{
    QFETCH(int, rounding);
    QFETCH(bool, returned);
    QFETCH(QString, price);
    QFETCH(QString, due);
    setTill(rounding, QStringLiteral("0.000"));
    addItem("M1", price);
    QVERIFY(openSales());
    scan("M1");
    if (returned) form_sales->MenuItem_Return_Item->trigger();
    QCOMPARE(checkout(), due);
    QCOMPARE(m_dialogs->messages(), QStringList());
    const Stored_Sale s = lastSale();
    QCOMPARE(s.due, Currency::fromString(due));
    QCOMPARE(s.lines.value(0).amount, s.due);
}

// ---------------------------------------------------------------------------
// A tax-free member found after taxed lines
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::taxFreeMemberFoundLate()
{
    Sql_Exec(db(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?, 'VAT', 10, 1)",
             {Next_Generator_Id(db(), QStringLiteral("SHUI_LV_BIAO"))});
    Sql_Exec(db(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI, ZHE_KOU_LV, JI_FEN, JIN_E) "
                   "values (?, 'M9', '免税会员', 1, 1, 0, 0, 0)",
             {Next_Generator_Id(db(), QStringLiteral("HUI_YUAN_BIAO"))});
    addItem("V1", "100", true, "VAT");
    addItem("V2", "50", true, "VAT");
    QVERIFY(openSales());
    scan("V1");
    scan("V2");
    QCOMPARE(form_sales->Edit_Tax->text(), QString("15.00"));
    QCOMPARE(form_sales->Edit_Total->text(), QString("165.00"));
    // The tax command is hidden on this till, as the main window hides its
    // tax menu; the member's exemption applies all the same.
    QVERIFY(!form_sales->MenuItem_No_Tax->isVisible());
    m_dialogs->answer(DialogAnswer::Yes);
    typeInto(form_sales->Edit_Card_Id, "M9");
    QCOMPARE(m_dialogs->questions(), QStringList{"对当前会员免税？"});
    QCOMPARE(form_sales->Edit_Tax->text(), QString("0.00"));
    QCOMPARE(form_sales->Edit_Total->text(), QString("150.00"));
    QCOMPARE(checkout(), QString("150.00"));
    const Stored_Sale s = lastSale();
    QCOMPARE(s.lines.size(), 2);
    for (const Stored_Line& l : s.lines) {
        QCOMPARE(l.taxes, Currency());
        QCOMPARE(l.note, QString("免税"));
    }
    QCOMPARE(s.lineSum(), M("150"));
}

// ---------------------------------------------------------------------------
// A sale whose lines all take no discount, rounded at checkout
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::roundedWithoutDiscountableLine_data()
{
    QTest::addColumn<int>("rounding");
    // Items that take no discount: "45.64" sold, "-45.64" returned
    // ("商品退货"), "GC:50" a gift card of 50.00, rung up in this order.
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("amounts");   // the stored lines
    // The rounding's difference is the item line's: 45.64 half up to jiao
    // is 45.60 (the line gives up 0.04), to yuan 46.00 (it takes 0.36); cut
    // to jiao 45.60, to yuan 45.00.
    QTest::newRow("45.64 half up to jiao") << 1 << "45.64" << "45.60" << "45.60";
    QTest::newRow("45.64 half up to yuan") << 2 << "45.64" << "46.00" << "46.00";
    QTest::newRow("45.64 cut to jiao") << 4 << "45.64" << "45.60" << "45.60";
    QTest::newRow("45.64 cut to yuan") << 5 << "45.64" << "45.00" << "45.00";
    // Returned: -45.64 half up to jiao is -45.60; -147.67 cut to yuan
    // -147.00; -111.161 is shown -111.16 and cut to jiao -111.10; -160.73
    // half up to yuan -161.00.
    QTest::newRow("45.64 returned, half up to jiao") << 1 << "-45.64" << "-45.60" << "-45.60";
    QTest::newRow("147.67 returned, cut to yuan") << 5 << "-147.67" << "-147.00" << "-147.00";
    QTest::newRow("111.161 returned, cut to jiao") << 4 << "-111.161" << "-111.10" << "-111.10";
    QTest::newRow("160.73 returned, half up to yuan") << 2 << "-160.73" << "-161.00" << "-161.00";
    // Beside a gift card, which keeps its 50.00: 95.64 half up to jiao is
    // 95.60; 50.00 - 45.64 = 4.36 cut to yuan is 4.00, the returned line
    // refunding 46.00.
    QTest::newRow("beside a gift card, half up to jiao") << 1 << "GC:50 45.64" << "95.60" << "50.00 45.60";
    QTest::newRow("returned beside a gift card, cut to yuan") << 5 << "GC:50 -45.64" << "4.00" << "50.00 -46.00";
}

void TestSaleMoneyRoad::roundedWithoutDiscountableLine()
{
    QFETCH(int, rounding);
    QFETCH(QString, items);
    QFETCH(QString, due);
    setTill(rounding);
    QVERIFY(openSales());
    for (const QString& item : items.split(QLatin1Char(' '))) {
        const QString code = QStringLiteral("N%1").arg(++m_codes);
        if (item.startsWith(QLatin1String("GC:"))) {
            addGiftCard(code, item.mid(3));
            scan(code);
            continue;
        }
        const bool returned = item.startsWith(QLatin1Char('-'));
        addItem(code, returned ? item.mid(1) : item, false);
        scan(code);
        if (returned) form_sales->MenuItem_Return_Item->trigger();
    }
    QCOMPARE(m_dialogs->messages(), QStringList());
    Stored_Sale s;
    payDue(due, &s);
    if (QTest::currentTestFailed()) return;
    QTEST(s.amounts("0.00"), "amounts");
}

// ---------------------------------------------------------------------------
// Every sale is paid, whatever the rounding type and the money format
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::everyRoundingTypeIsPaid_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rounding");
    // Rung up in this order: "0.34" takes discounts, "277.57n" takes none,
    // "@c" after a price its cost (selling below it is not allowed here;
    // without one an item has no cost), "GC:50.5" a gift card.
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("amounts");   // the stored lines, in the format
    // What the rounding leaves goes onto the discountable line as far as it
    // goes (down to 0), the rest onto the line the cashier stands on (the
    // last one rung up), whatever its discount flag.
    //
    // 0.00. 0.34 + 277.57 = 277.91: cut to yuan 277.00, the 0.34 line gives
    // up all of it and the 277.57 line the other 0.57.
    QTest::newRow("0.00 cut to yuan: 0.34 beside 277.57") << "0.00" << 5 << "0.34 277.57n" << "277.00" << "0.00 277.00";
    // 0.10 + 45.64 = 45.74 half up to yuan 46.00: the 0.10 line takes 0.26.
    QTest::newRow("0.00 half up to yuan: 0.10 beside 45.64") << "0.00" << 2 << "0.10 45.64n" << "46.00" << "0.36 45.64";
    // 0.10 + 45.30 = 45.40 half up to yuan 45.00: 0.10 and 0.30 off.
    QTest::newRow("0.00 half up to yuan, down") << "0.00" << 2 << "0.10 45.30n" << "45.00" << "0.00 45.00";
    // 0.01 + 5.03 = 5.04 half up to jiao 5.00: 0.01 and 0.03 off.
    QTest::newRow("0.00 half up to jiao") << "0.00" << 1 << "0.01 5.03n" << "5.00" << "0.00 5.00";
    // 0.02 + 12.37 = 12.39 cut to jiao 12.30: 0.02 and 0.07 off.
    QTest::newRow("0.00 cut to jiao") << "0.00" << 4 << "0.02 12.37n" << "12.30" << "0.00 12.30";
    // Two decimals are whole fen already: nothing to round.
    QTest::newRow("0.00 half up to fen") << "0.00" << 0 << "0.34 277.57n" << "277.91" << "0.34 277.57";
    QTest::newRow("0.00 cut to fen") << "0.00" << 3 << "0.34 277.57n" << "277.91" << "0.34 277.57";
    // The discountable line last, where the cashier stands: it gives up its
    // 0.34, the 277.57 line before it the other 0.57.
    QTest::newRow("0.00 cut to yuan, the small line last") << "0.00" << 5 << "277.57n 0.34" << "277.00" << "277.00 0.00";
    // Beside a gift card, which keeps its 50.00: 50.00 + 0.34 + 7.80 =
    // 58.14, cut to yuan 58.00.
    QTest::newRow("0.00 cut to yuan beside a gift card") << "0.00" << 5 << "GC:50 0.34 7.80n" << "58.00" << "50.00 0.20 7.80";
    // 50.00 + 0.02 + 7.95 = 57.97 cut to yuan 57.00: 0.02 and 0.95 off.
    QTest::newRow("0.00 cut to yuan beside a gift card, the rest onto 7.95")
        << "0.00" << 5 << "GC:50 0.02 7.95n" << "57.00" << "50.00 0.00 7.00";
    // No line can take it: a gift card alone, or lines at their cost. The
    // sale is paid at what its lines come to.
    QTest::newRow("0.00 cut to yuan, a gift card alone") << "0.00" << 5 << "GC:50.5" << "50.50" << "50.50";
    QTest::newRow("0.00 cut to yuan, every line at its cost")
        << "0.00" << 5 << "0.34@0.34 277.57n@277.57" << "277.91" << "0.34 277.57";
    //
    // 0.000. 0.010 + 10.085 = 10.095 cut to jiao 10.000: 0.010 and 0.085 off.
    QTest::newRow("0.000 cut to jiao: 0.010 beside 10.085") << "0.000" << 4 << "0.010 10.085n" << "10.000" << "0.000 10.000";
    // 0.002 + 10.002 = 10.004 half up to fen 10.000.
    QTest::newRow("0.000 half up to fen") << "0.000" << 0 << "0.002 10.002n" << "10.000" << "0.000 10.000";
    // 0.001 + 10.008 = 10.009 half up to fen 10.010: the 0.001 line takes it.
    QTest::newRow("0.000 half up to fen, up") << "0.000" << 0 << "0.001 10.008n" << "10.010" << "0.002 10.008";
    // 0.010 + 5.035 = 5.045 half up to jiao 5.000.
    QTest::newRow("0.000 half up to jiao") << "0.000" << 1 << "0.010 5.035n" << "5.000" << "0.000 5.000";
    // 0.100 + 45.300 = 45.400 half up to yuan 45.000.
    QTest::newRow("0.000 half up to yuan") << "0.000" << 2 << "0.100 45.300n" << "45.000" << "0.000 45.000";
    // 0.002 + 10.007 = 10.009 cut to fen 10.000.
    QTest::newRow("0.000 cut to fen") << "0.000" << 3 << "0.002 10.007n" << "10.000" << "0.000 10.000";
    // 0.340 + 277.575 = 277.915 cut to yuan 277.000.
    QTest::newRow("0.000 cut to yuan") << "0.000" << 5 << "0.340 277.575n" << "277.000" << "0.000 277.000";
    //
    // 0: whole yuan already, whatever the type.
    for (int type = 0; type < 6; ++type)
        QTest::addRow("0, type %d", type) << "0" << type << "1 57n" << "58" << "1 57";
}

void TestSaleMoneyRoad::everyRoundingTypeIsPaid()
{
    QFETCH(QString, format);
    QFETCH(int, rounding);
    QFETCH(QString, items);
    setTill(rounding, format);
    QVERIFY(openSales());
    for (const QString& item : items.split(QLatin1Char(' '))) {
        const QString code = QStringLiteral("E%1").arg(++m_codes);
        if (item.startsWith(QLatin1String("GC:"))) {
            addGiftCard(code, item.mid(3));
        } else {
            QString price = item.section(QLatin1Char('@'), 0, 0);
            const QString cost = item.section(QLatin1Char('@'), 1, 1);
            const bool discountable = !price.endsWith(QLatin1Char('n'));
            if (!discountable) price.chop(1);
            const int id = addItem(code, price, discountable);
            Sql_Exec(db(), "update SHANG_PIN_BIAO set JIN_JIA=? where ID=?", {cost.isEmpty() ? QStringLiteral("0") : cost, id});
        }
        scan(code);
    }
    QCOMPARE(m_dialogs->messages(), QStringList());
    QFETCH(QString, due);
    Stored_Sale s;
    payDue(due, &s);
    if (QTest::currentTestFailed()) return;
    QTEST(s.amounts(format), "amounts");
    // Each stored line agrees with itself: the gross less the discount is
    // the amount, the price the amount over the quantity, the profit the
    // amount less the cost and the commission.
    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    QSqlQuery q = Sql_Exec(db(), "select ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, SHU_LIANG, SHOU_JIA, CHENG_BEN_JIA, "
                                 "TI_CHENG_JIN_E, LI_RUN_JIN_E, ID1 from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID",
                           {number});
    while (q.next()) {
        auto m = [&](int i) { return Currency::fromVariant(q.value(i)); };
        QCOMPARE(m(0) - m(1), m(2));
        if (q.value(8).toInt() < 0) continue;   // a gift card
        QCOMPARE(m(3), M("1"));
        QCOMPARE(m(4), m(2));
        QCOMPARE(m(7), m(2) - m(5) - m(6));
    }
}

// The checkout of 0.34 that takes discounts beside 277.57 that takes none,
// cut to yuan, given up with Esc: the 277.57 line is back at its price, the
// 0.34 line keeps its rounding as an order discount (0.00); checked out
// again, 277.57 is cut to 277.00 on the line that takes none.
void TestSaleMoneyRoad::givenUpBesideASmallDiscountableLine()
{
    setTill(5);
    addItem("D1", "0.34");
    addItem("N1", "277.57", false);
    Sql_Exec(db(), "update SHANG_PIN_BIAO set JIN_JIA=0");
    QVERIFY(openSales());
    scan("D1");
    scan("N1");
    QCOMPARE(form_sales->Edit_Total->text(), QString("277.91"));
    QCOMPARE(Checkout_Pressing(Qt::Key_Escape), QString("277.00"));
    QVERIFY(!Payment_Done);
    QCOMPARE(m_dialogs->messages(), QStringList());
    const QList<Order_Money_Line>& lines = form_sales->Open_Sale_Model().lines;
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].amount, Currency());
    QCOMPARE(lines[0].discount, M("0.34"));
    QCOMPARE(lines[1].price, M("277.57"));
    QCOMPARE(lines[1].amount, M("277.57"));
    QCOMPARE(lines[1].discount, Currency());
    QCOMPARE(form_sales->Edit_Total->text(), QString("277.57"));
    QCOMPARE(form_sales->Edit_Discount->text(), QString("0.34"));
    Stored_Sale s;
    payDue(QStringLiteral("277.00"), &s);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(s.amounts(QStringLiteral("0.00")), QString("0.00 277.00"));
}

// ---------------------------------------------------------------------------
// A tax-free member's held sale with a gift, taken back
// ---------------------------------------------------------------------------

// The member's card typed, then 100.00 and an item of 97.59 made a gift:
// both lines exempt. Held (F7) and taken back (F8, Enter), the member is
// found again and asked about again; the gift stays a gift at 0, its mark
// "+", so an order rate of 10 off prices the 100.00 only: due 90.00.
void TestSaleMoneyRoad::heldGiftOfTaxFreeMember()
{
    Sql_Exec(db(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?, 'VAT', 10, 1)",
             {Next_Generator_Id(db(), QStringLiteral("SHUI_LV_BIAO"))});
    Sql_Exec(db(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI, ZHE_KOU_LV, JI_FEN, JIN_E) "
                   "values (?, 'M9', '免税会员', 1, 1, 0, 0, 0)",
             {Next_Generator_Id(db(), QStringLiteral("HUI_YUAN_BIAO"))});
    addItem("H1", "100", true, "VAT");
    addItem("H2", "97.59", true, "VAT");
    QVERIFY(openSales());
    m_dialogs->answer(DialogAnswer::Yes);
    typeInto(form_sales->Edit_Card_Id, "M9");
    scan("H1");
    scan("H2");
    form_sales->MenuItem_Set_Gift->trigger();
    Wait_For_Openings();
    QCOMPARE(form_sales->Edit_Tax->text(), QString("0.00"));
    QCOMPARE(form_sales->Edit_Total->text(), QString("100.00"));
    m_dialogs->answerInput(QStringLiteral("会员单"));
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_F7);
    QVERIFY(form_sales->Open_Sale_Model().lines.isEmpty());
    // Taken back: the member is found again and asked about again.
    m_dialogs->answer(DialogAnswer::Yes);
    Run_On_Shown_Window<Tform_unhold_order>(
        form_unhold_order, [](Tform_unhold_order* w) { Window_Key_Into(w->ListBox_Hold_Orders, Qt::Key_Return); },
        [] { Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_F8); });
    QCOMPARE(m_dialogs->questions(), (QStringList{"对当前会员免税？", "对当前会员免税？"}));
    const QList<Order_Money_Line>& lines = form_sales->Open_Sale_Model().lines;
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].gift);
    QCOMPARE(lines[1].note, QString("+"));
    QCOMPARE(form_sales->Edit_Total->text(), QString("100.00"));
    typeInto(form_sales->Edit_Discount_Rate, "10");
    QCOMPARE(form_sales->Edit_Total->text(), QString("90.00"));
    QCOMPARE(checkout(), QString("90.00"));
    QCOMPARE(m_dialogs->messages(), QStringList());
    const Stored_Sale s = lastSale();
    QCOMPARE(s.lines.size(), 2);
    QCOMPARE(s.lines[0].amount, M("90"));
    QCOMPARE(s.lines[0].note, QString("免税"));
    QCOMPARE(s.lines[1].amount, Currency());
    QCOMPARE(s.lines[1].price, Currency());
    QCOMPARE(s.lines[1].note, QString("+"));
    for (const Stored_Line& l : s.lines) QCOMPARE(l.taxes, Currency());
    QCOMPARE(s.lineSum(), s.due);
}

// ---------------------------------------------------------------------------
// A checkout given up on a sale without a discountable line
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::cancelledCheckoutGivesTheSaleBack_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<bool>("accumulate");   // a scan grows the item's line
    QTest::addColumn<bool>("giftCard");     // a gift card of 50.00 rung up first
    // After Esc on the payment window: "scan" the item again, "+" on its
    // line, or nothing.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("cancelledDue");
    QTest::addColumn<QString>("givenBack");  // 合计 after Esc
    QTest::addColumn<QString>("total");      // 合计 before the second checkout
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("quantities");
    QTest::addColumn<QString>("amounts");    // the stored lines
    // One item of 45.64 that takes no discount. Given up, the sale is 45.64
    // again; two of them come to 91.28, which rounds by the till's type:
    // half up to jiao 91.30, cut to jiao 91.20, cut to yuan 91.00 (the
    // second line, where the cashier stands, giving up 0.28: 45.36).
    QTest::newRow("scanned onto its line, half up to jiao")
        << 1 << true << false << "scan" << "45.60" << "45.64" << "91.28" << "91.30" << "2" << "91.30";
    QTest::newRow("+ on its line, cut to jiao")
        << 4 << false << false << "+" << "45.60" << "45.64" << "91.28" << "91.20" << "2" << "91.20";
    QTest::newRow("scanned onto a line of its own, cut to yuan")
        << 5 << false << false << "scan" << "45.00" << "45.64" << "91.28" << "91.00" << "1 1" << "45.64 45.36";
    QTest::newRow("checked out again as it was, half up to yuan")
        << 2 << false << false << "" << "46.00" << "45.64" << "45.64" << "46.00" << "1" << "46.00";
    // Beside a gift card, which keeps its 50.00: 95.64 cut to yuan is 95.00;
    // with two items 141.28, 141.00, the item line giving up 0.28.
    QTest::newRow("+ beside a gift card, cut to yuan")
        << 5 << false << true << "+" << "95.00" << "95.64" << "141.28" << "141.00" << "1 2" << "50.00 91.00";
}

// The checkout rounds the sale onto its item line; Esc on the payment window
// gives the sale back as it was before the checkout, so the cashier goes on
// with it and the next checkout rounds it again.
void TestSaleMoneyRoad::cancelledCheckoutGivesTheSaleBack()
{
    QFETCH(int, rounding);
    QFETCH(bool, accumulate);
    QFETCH(bool, giftCard);
    QFETCH(QString, then);
    setTill(rounding);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=?", {accumulate ? 1 : 0});
    Load_Global_Settings();
    addItem("K1", "45.64", false);
    if (giftCard) addGiftCard("KC", "50");
    QVERIFY(openSales());
    if (giftCard) scan("KC");
    scan("K1");
    const QString rateBox = form_sales->Edit_Discount_Rate->text();
    const QString discountBox = form_sales->Edit_Discount->text();
    QTEST(Checkout_Pressing(Qt::Key_Escape), "cancelledDue");
    QVERIFY(!Payment_Done);
    QCOMPARE(m_dialogs->messages(), QStringList());
    // The item line is back at its price.
    const QList<Order_Money_Line>& lines = form_sales->Open_Sale_Model().lines;
    QCOMPARE(lines.size(), giftCard ? 2 : 1);
    if (giftCard) QCOMPARE(lines.first().amount, M("50"));
    QCOMPARE(lines.last().price, M("45.64"));
    QCOMPARE(lines.last().amount, M("45.64"));
    QCOMPARE(lines.last().discount, Currency());
    QTEST(form_sales->Edit_Total->text(), "givenBack");
    QCOMPARE(form_sales->Edit_Discount_Rate->text(), rateBox);
    QCOMPARE(form_sales->Edit_Discount->text(), discountBox);
    if (then == "scan") scan("K1");
    if (then == "+") Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(m_dialogs->messages(), QStringList());
    QTEST(form_sales->Edit_Total->text(), "total");
    QFETCH(QString, due);
    Stored_Sale s;
    payDue(due, &s);
    if (QTest::currentTestFailed()) return;
    QStringList quantities;
    for (const Stored_Line& l : s.lines) quantities << Format_Money(QStringLiteral("0"), l.quantity);
    QTEST(quantities.join(QLatin1Char(' ')), "quantities");
    QTEST(s.amounts("0.00"), "amounts");
}

// ---------------------------------------------------------------------------
// The line editor's limit
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::lineEditorLimitHolds_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rate");   // the line's rate afterwards
    QTest::newRow("percent off: 85 beyond 80") << 0 << "85" << "打折比率不能超过80。" << "0";
    QTest::newRow("percent paid: 75 below 80") << 1 << "75" << "打折比率不能小于80。" << "100";
}

void TestSaleMoneyRoad::lineEditorLimitHolds()
{
    QFETCH(int, discountType);
    QFETCH(QString, typed);
    setTill(0, QStringLiteral("0.00"), discountType);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=1");
    Sql_Exec(db(), "update YUAN_GONG_BIAO set ZHE_KOU_LV=80 where DAI_MA='admin'");
    Load_Global_Settings();
    addItem("E1", "10");
    QVERIFY(openSales());
    scan("E1");
    scan("E1");
    QCOMPARE(form_sales->Edit_Total->text(), QString("20.00"));
    bool shown = false, stayedOpen = false;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        QApplication::setActiveWindow(d);
        (void)QTest::qWaitForWindowActive(d);
        // The rate typed and Enter: refused, the editor stays.
        Window_Mouse_Click(d->Edit_Discount_Rate, Qt::LeftButton);
        d->Edit_Discount_Rate->selectAll();
        Window_Type_Into(d->Edit_Discount_Rate, typed);
        Window_Key_Into(d->Edit_Discount_Rate, Qt::Key_Return);
        // The refusal puts the focus back into the box on a posted call:
        // delivered before the editor is looked at.
        QCoreApplication::processEvents();
        stayedOpen = form_edit_sales_item == d && d->isVisible();
        // Into the quantity box, and Enter.
        Window_Mouse_Click(d->Edit_Quantity, Qt::LeftButton);
        Window_Key_Into(d->Edit_Quantity, Qt::Key_Return);
        if (form_edit_sales_item == d && d->isVisible()) Window_Click(d->BitBtn_Cancel);
    });
    form_sales->MenuItem_Edit_Discount_Rate->trigger();
    Wait_For_Openings();
    Flush_Deleted_Windows();
    QVERIFY(shown);
    QVERIFY(stayedOpen);
    QFETCH(QString, message);
    QCOMPARE(m_dialogs->messages(), QStringList{message});
    QCOMPARE(form_sales->Edit_Total->text(), QString("20.00"));
    QCOMPARE(checkout(), QString("20.00"));
    const Stored_Sale s = lastSale();
    QCOMPARE(s.lines.size(), 1);
    QCOMPARE(s.lines[0].quantity, M("2"));
    QCOMPARE(s.lines[0].price, M("10"));
    QCOMPARE(s.lines[0].amount, M("20"));
    QFETCH(QString, rate);
    QCOMPARE(s.lines[0].rate, Currency::fromString(rate));
}

// ---------------------------------------------------------------------------
// Generated sales on the windows
// ---------------------------------------------------------------------------

void TestSaleMoneyRoad::generatedSalesOnTheWindows()
{
    const quint64 seed = qEnvironmentVariableIsSet("SALE_MONEY_ROAD_SEED")
                           ? qEnvironmentVariable("SALE_MONEY_ROAD_SEED").toULongLong()
                           : 4420261213ULL;
    QRandomGenerator64 rnd(seed);
    auto chance = [&](int percent) { return int(rnd.bounded(100)) < percent; };
    Sql_Exec(db(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?, 'VAT', 13, 1)",
             {Next_Generator_Id(db(), QStringLiteral("SHUI_LV_BIAO"))});
    int sale = 0;
    for (const QString& format : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        const int places = Money_Format_Places(format);
        const std::int64_t unit = places == 3 ? 10 : 100;
        // A price with the format's decimals, from 0.10 to 399.99.
        auto price = [&] { return Currency::fromRaw(qint64(10 * 10000 / unit + rnd.bounded(quint64(400 * 10000 / unit))) * unit); };
        for (int k = 0; k < 12; ++k, ++sale) {
            const int rounding = k % 6;
            setTill(rounding, format);
            if (k == 0) QVERIFY(openSales());
            const QString where = QStringLiteral("seed %1, sale %2").arg(seed).arg(sale);
            struct Rung { QString kind; Currency face; Currency list; };
            QList<Rung> rung;
            Currency base;   // the discountable lines' gross amounts
            const int lines = 1 + int(rnd.bounded(6));
            const int anchor = int(rnd.bounded(lines));
            for (int i = 0; i < lines; ++i) {
                const QString code = QStringLiteral("R%1").arg(++m_codes);
                const int kind = i == anchor ? 0 : int(rnd.bounded(100));
                const Currency list = price();
                if (kind >= 85) {   // a gift card
                    const Currency face = Currency::fromInt(qint64(1 + rnd.bounded(100)));
                    addGiftCard(code, face.toPlainString());
                    scan(code);
                    rung << Rung{QStringLiteral("card"), face, face};
                    continue;
                }
                const bool discountable = kind < 70;
                const bool taxed = kind >= 55 && kind < 65;
                addItem(code, list.toPlainString(), discountable, taxed ? QStringLiteral("VAT") : QString());
                Currency quantity = Currency::fromInt(1);
                if (i != anchor && chance(40)) {
                    // Weighed: 88, the item's 5-digit code, the weight.
                    const int item = 10000 + m_codes;
                    Sql_Exec(db(), "update SHANG_PIN_BIAO set TIAO_MA=? where TIAO_MA=?", {QString::number(item), code});
                    const int grams = 5 + int(rnd.bounded(9990));
                    scan(QStringLiteral("88%1%2%3").arg(item).arg(grams, 5, 10, QLatin1Char('0')).arg(0));
                    quantity = Currency::fromRaw(qint64(grams) * 10);
                } else {
                    scan(code);
                }
                QString what = discountable ? QStringLiteral("item") : QStringLiteral("fixed");
                if (i != anchor && chance(15)) {
                    form_sales->MenuItem_Return_Item->trigger();
                    Wait_For_Openings();
                    quantity = -quantity;
                } else if (i != anchor && discountable && chance(15)) {
                    form_sales->MenuItem_Set_Gift->trigger();
                    Wait_For_Openings();
                    what = QStringLiteral("gift");
                }
                if (what == QLatin1String("item")) base += Round_Money(4, quantity * list);
                rung << Rung{what, Currency(), list};
            }
            QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(where + QStringLiteral(": ") + m_dialogs->messages().join('|')));
            // One change of the order, as a cashier makes it.
            const Currency shown = Text_To_Currency(form_sales->Edit_Total->text());
            QString change;
            switch (rnd.bounded(5)) {
            case 1:
                change = QString::number(5 + rnd.bounded(25));
                typeInto(form_sales->Edit_Discount_Rate, change);
                change = QStringLiteral("rate ") + change;
                break;
            case 2:
                if (base > Currency()) {
                    const Currency off = Round_Money(2, Currency::fromDouble(base.toDouble() * double(rnd.bounded(30)) / 100.0));
                    typeInto(form_sales->Edit_Discount, off.toPlainString());
                    change = QStringLiteral("discount ") + off.toPlainString();
                }
                break;
            case 3:
                if (base > Currency() && base.toDouble() > shown.toDouble() / 2) {
                    const Currency total = Round_Money(2, Currency::fromDouble(shown.toDouble() * (0.9 + rnd.generateDouble() * 0.1)));
                    typeInto(form_sales->Edit_Total, total.toPlainString());
                    QCOMPARE(Text_To_Currency(form_sales->Edit_Total->text()), total);
                    change = QStringLiteral("total ") + total.toPlainString();
                }
                break;
            case 4: {
                static const char* const menu[] = {"MenuItem_SiShe_Fen", "MenuItem_SiShe_Jiao", "MenuItem_SiShe_Yuan",
                                                   "MenuItem_MoLing_Fen", "MenuItem_MoLing_JIao", "MenuItem_MoLing_Yuan"};
                const int type = int(rnd.bounded(6));
                form_sales->findChild<QAction*>(QLatin1String(menu[type]))->trigger();
                change = QStringLiteral("menu ") + QString::number(type);
                break;
            }
            default:
                break;
            }
            const QString context = where + QStringLiteral(" (") + format + QStringLiteral(", rounding ")
                                  + QString::number(rounding) + QStringLiteral(", ") + change + QStringLiteral(")");
            QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(context + QStringLiteral(": ") + m_dialogs->messages().join('|')));
            // The amount due is the rounding of the total shown.
            const Currency total = Text_To_Currency(form_sales->Edit_Total->text());
            const Currency due = Round_Money(places, Checkout_Rounded_Total(total, rounding));
            const QString charged = checkout();
            QVERIFY2(!charged.isEmpty(), qPrintable(context + QStringLiteral(": not settled ") + m_dialogs->messages().join('|')));
            QVERIFY2(Text_To_Currency(charged) == due,
                     qPrintable(context + QStringLiteral(": total %1, due %2, charged %3").arg(total.toString(), due.toString(), charged)));
            // What is stored is what was charged, line by line.
            const Stored_Sale s = lastSale();
            QVERIFY2(s.due == due, qPrintable(context));
            QVERIFY2(s.lineSum() == s.due, qPrintable(context + QStringLiteral(": lines %1, due %2").arg(s.lineSum().toString(), s.due.toString())));
            QVERIFY2(s.lines.size() == rung.size(), qPrintable(context));
            // A line that takes no discount keeps its price, unless the
            // checkout's rounding went onto it, what the discountable lines
            // could not take of it.
            const bool rounded = due != total;
            for (int i = 0; i < rung.size(); ++i) {
                const Stored_Line& l = s.lines[i];
                const QString line = context + QStringLiteral(", line %1 (%2)").arg(i).arg(rung[i].kind);
                QVERIFY2(l.amount.raw() % unit == 0 && l.taxes.raw() % unit == 0, qPrintable(line + QStringLiteral(": ") + l.amount.toString()));
                if (rung[i].kind == QLatin1String("card")) QVERIFY2(l.amount == rung[i].face, qPrintable(line));
                if (rung[i].kind == QLatin1String("gift")) QVERIFY2(l.amount.isZero() && l.price.isZero(), qPrintable(line));
                if (rung[i].kind == QLatin1String("fixed")) QVERIFY2(l.price == rung[i].list || rounded, qPrintable(line));
            }
        }
    }
}

QTEST_MAIN(TestSaleMoneyRoad)
#include "test_sale_money_road.moc"
