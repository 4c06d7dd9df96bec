// ctest: one program per case
// What a sale took comes back exactly, on the real windows. A member's sale
// is brought back from its receipt in one, two or three visits (the return
// window's receipt load, a line's quantity set in the line editor, the
// lines not returned deleted), under each rounding type and money format;
// the member's points are read back after every settle. A sale with part
// of an item returned shows in its total box what the payment window asks
// and its stored lines add up to. Lines that took the checkout's remainder
// come back from their receipt at the price they were paid.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"
#include "returns/cashier_keys.h"
#include "returns/shown_window.h"
#include "sales/till_on_main_window.h"

#include "checkout/unit_payment.h"
#include "core/unit_money.h"
#include "item_entry/unit_edit_sales_item.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/stamped_keys.h"
#include "support/window_input.h"

#include <QAction>
#include <QtTest>

namespace {

// "*" in the return window's empty entry box: the line editor on the
// current line, its quantity typed as a person types it and Enter.
void Type_Line_Quantity(const QString& quantity)
{
    Run_On_Shown_Window<Tform_edit_sales_item>(
        form_edit_sales_item,
        [&](Tform_edit_sales_item* e) {
            Activate(e);
            QTRY_COMPARE(QApplication::focusWidget(), e->Edit_Quantity);
            Window_Key_Into(e->Edit_Quantity, Qt::Key_A, Qt::ControlModifier);
            Stamped_Typing(quantity);
        },
        [] { Press(Qt::Key_Asterisk); });
}

QList<Currency> Figures(const QString& text)
{
    QList<Currency> out;
    for (const QString& t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out << Currency::fromString(t);
    return out;
}

QString Figures_Text(const QList<Currency>& figures, const QString& format)
{
    QStringList out;
    for (Currency c : figures) out << Format_Money(format, c);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestPartReturns : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pointsComeBackExactly_data();
    void pointsComeBackExactly();
    void totalBoxIsTheDue_data();
    void totalBoxIsTheDue();
    void remainderLineComesBack_data();
    void remainderLineComesBack();

private:
    Connection& db() { return Shared_Connection(); }
    void setTill(int rounding, const QString& moneyFormat, const QString& pointsRatio = QStringLiteral("1"));
    // An item of its own for each entry: "10.35" takes discounts, "10.35n"
    // takes none; its barcode.
    QString addItem(const QString& entry);
    // The receipt loaded in the return window (F12); each of its lines, in
    // the receipt's order, returned in the quantity given ("0": deleted,
    // "": as loaded); then OK.
    void returnFromReceipt(int receipt, const QStringList& quantities);
    int lastReceipt() { return Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0"); }
    // The stored lines of a receipt, in the order written: a column's
    // figures in the money format.
    QString storedLines(int receipt, const char* column, const QString& format);

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_codes = 0;
};

void TestPartReturns::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    Prepare_Test_Till(db());
    setTill(0, QStringLiteral("0.00"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
    m_codes = 0;
}

void TestPartReturns::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

void TestPartReturns::setTill(int rounding, const QString& moneyFormat, const QString& pointsRatio)
{
    // The cash box takes the amount due; an item scanned again grows its
    // line; pointsRatio yuan a point.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=1, "
                   "HUI_YUAN_TOU_ZHI=0, MO_LING_LEI_XING=?, HUO_BI_GE_SHI=?, JI_FEN_BI=?",
             {rounding, moneyFormat, pointsRatio});
    Load_Global_Settings();
}

QString TestPartReturns::addItem(const QString& entry)
{
    const bool discountable = !entry.endsWith(QLatin1Char('n'));
    const QString price = discountable ? entry : entry.chopped(1);
    const QString code = QStringLiteral("R%1").arg(++m_codes);
    const int id = Add_Test_Item(db(), code, price);
    // The shop's ratio gives the points, the item has no value of its own;
    // no cost holds a price up.
    Sql_Exec(db(), "update SHANG_PIN_BIAO set JI_FEN=0, JIN_JIA=0, KU_CUN_SHU_LIANG=1000, CAN_YU_DA_ZHE=? where ID=?",
             {discountable ? 1 : 0, id});
    return code;
}


void TestPartReturns::returnFromReceipt(int receipt, const QStringList& quantities)
{
    In_Return_Window([&](Tform_return_exchange_item* w) {
        Type(QString::number(receipt));
        Press(Qt::Key_F12);
        QCOMPARE(w->MemDataset_Return->RecordCount(), quantities.size());
        // Esc empties the box; its one-key commands act on the current line
        // (the first one), Delete deletes it, Down moves to the next.
        Press(Qt::Key_Escape);
        QCOMPARE(w->Edit_Enter->text(), QString());
        for (const QString& quantity : quantities) {
            if (quantity == QLatin1String("0")) {
                m_dialogs->answer(DialogAnswer::Yes);
                Press(Qt::Key_Delete);
                continue;
            }
            if (!quantity.isEmpty()) {
                Type_Line_Quantity(QStringLiteral("-") + quantity);
                // Back to the entry box (F1).
                Activate(w);
                Press(Qt::Key_F1);
            }
            Press(Qt::Key_Down);
        }
    });
}

QString TestPartReturns::storedLines(int receipt, const char* column, const QString& format)
{
    QSqlQuery q = Sql_Exec(db(), QStringLiteral("select %1 from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID")
                                     .arg(QLatin1String(column)),
                           {receipt});
    QList<Currency> figures;
    while (q.next()) figures << Currency::fromVariant(q.value(0));
    return Figures_Text(figures, format);
}

// ---------------------------------------------------------------------------
// Points over part returns
// ---------------------------------------------------------------------------

// A member of 100 points buys; the sale is brought back from its receipt,
// part by part, in the visits given. Each returned line takes back its sold
// line's share of the points (points x returned / sold, in the money
// format's decimals), the last return of a line exactly what is left: the
// member never has fewer points than before the sale and ends with exactly
// as many, whatever the return's own rounding makes of its refund.
void TestPartReturns::pointsComeBackExactly_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("ratio");    // yuan a point
    QTest::addColumn<QString>("items");    // price x quantity, one line each
    // The visits, separated by ";": the quantity of each sold line returned
    // ("0": none), separated by ",".
    QTest::addColumn<QString>("visits");
    QTest::addColumn<QString>("points");   // after the sale, then after each visit
    // 20.70 earns 20.70. A return of one is refunded 10.35, half up to jiao
    // 10.40; it takes back 20.70 x 1 / 2 = 10.35, the second the 10.35 left.
    QTest::newRow("half up to jiao: 10.35 x 2 one at a time")
        << "0.00" << 1 << "1" << "10.35x2" << "1;1" << "120.70 110.35 100.00";
    // 30.90 half up to yuan is 31.00, which earns 31.00; each of three
    // visits 31 / 3 = 10.33, the last the 10.34 left.
    QTest::newRow("half up to yuan: 10.30 x 3 in three visits")
        << "0.00" << 2 << "1" << "10.30x3" << "1;1;1" << "131.00 120.67 110.34 100.00";
    // 10.05 shows 10.1, cut to yuan 10.0, which earns 10.0; one of three
    // takes 3.3, the other two the 6.7 left.
    QTest::newRow("cut to yuan, one decimal: 3.35 x 3 in two visits")
        << "0.0" << 5 << "1" << "3.35x3" << "1;2" << "110.0 106.7 100.0";
    // 10.20 in whole yuan is 10, which earns 10; each of three 10 / 3 = 3,
    // the last the 4 left.
    QTest::newRow("half up to fen, whole yuan: 3.40 x 3 in three visits")
        << "0" << 0 << "1" << "3.40x3" << "1;1;1" << "110 107 104 100";
    // 3.333 cut to fen is 3.330, which earns 3.330; one of three 1.110, the
    // other two the 2.220 left.
    QTest::newRow("cut to fen, three decimals: 1.111 x 3 in two visits")
        << "0.000" << 3 << "1" << "1.111x3" << "1;2" << "103.330 102.220 100.000";
    // A point a 3 yuan: two lines of 10.00 earn 3.3333 each, the sale
    // 6.6666, credited 6.67. The first line's part of it is 3.34, the
    // second's 3.33: returned one a visit, each takes back its part.
    QTest::newRow("cut to jiao, a point a 3 yuan: two lines one a visit")
        << "0.00" << 4 << "3" << "10.00x1 10.00x1" << "1,0;0,1" << "106.67 103.33 100.00";
    // A point a 2 yuan: 4.50 earns 2.25, credited 2.3; the whole of it in
    // one visit takes back 2.3.
    QTest::newRow("half up to jiao, one decimal, a point a 2 yuan: all at once")
        << "0.0" << 1 << "2" << "2.25x2" << "2" << "102.3 100.0";
}

void TestPartReturns::pointsComeBackExactly()
{
    QFETCH(QString, format);
    QFETCH(int, rounding);
    QFETCH(QString, ratio);
    QFETCH(QString, items);
    QFETCH(QString, visits);
    QFETCH(QString, points);
    setTill(rounding, format, ratio);
    const int member = Add_Member(db(), "VIP1", "张三", "0", "100");
    QVERIFY(Open_Sales_Window(*m_main));
    Find_Member_At_Till("VIP1");
    QStringList full;
    for (const QString& item : items.split(QLatin1Char(' '))) {
        const QStringList parts = item.split(QLatin1Char('x'));
        const QString code = addItem(parts[0]);
        for (int i = 0; i < parts[1].toInt(); ++i) Scan_At_Till(code);
        full << parts[1];
    }
    QVERIFY(!Checkout_With_Enter().isEmpty());
    QCOMPARE(m_dialogs->texts().join(QLatin1Char('|')), QString());
    const int sold = lastReceipt();
    const auto memberPoints = [&] {
        return Money_Value(db(), "select JI_FEN from HUI_YUAN_BIAO where ID=?", {member});
    };
    QList<Currency> seen{memberPoints()};
    for (const QString& visit : visits.split(QLatin1Char(';'))) {
        QStringList quantities = visit.split(QLatin1Char(','));
        // A line's whole quantity is returned as loaded.
        for (int i = 0; i < quantities.size(); ++i)
            if (quantities[i] == full[i]) quantities[i].clear();
        returnFromReceipt(sold, quantities);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(form_sales->Edit_Card_Id->text(), QString("VIP1"));
        QVERIFY(!Checkout_With_Enter().isEmpty());
        QCOMPARE(m_dialogs->messages().join(QLatin1Char('|')), QString());
        seen << memberPoints();
        // Never below what the member had before the sale.
        QVERIFY2(seen.last() >= M("100"), qPrintable(Figures_Text(seen, format)));
    }
    QCOMPARE(Figures_Text(seen, format), Figures_Text(Figures(points), format));
    QCOMPARE(seen, Figures(points));
}

// ---------------------------------------------------------------------------
// The total box is the amount due
// ---------------------------------------------------------------------------

// 144.78 sold and 0.75 of it weighed back on the same sale: 144.78 -
// 108.585. Each line stands in the money format, the returned one at
// 108.59 (half away from zero): what that leaves over goes onto a line that
// takes discounts, so a sale of lines that take none comes to 144.78 -
// 108.59 = 36.19, one that takes them to the exact total rounded once,
// 36.20. The total box shows what the payment window asks, the payment row
// stores it and the lines add up to it.
void TestPartReturns::totalBoxIsTheDue_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<bool>("discountable");
    QTest::addColumn<bool>("gift");        // a gift between the two lines
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("amounts");  // the stored lines, in the order rung up
    QTest::newRow("takes no discount") << 0 << false << false << "36.19" << "144.78 -108.59";
    QTest::newRow("takes no discount, a gift between") << 0 << false << true << "36.19" << "144.78 0.00 -108.59";
    QTest::newRow("takes no discount, cut to fen") << 3 << false << false << "36.19" << "144.78 -108.59";
    QTest::newRow("takes discounts") << 0 << true << false << "36.20" << "144.78 -108.58";
}

void TestPartReturns::totalBoxIsTheDue()
{
    QFETCH(int, rounding);
    QFETCH(bool, discountable);
    QFETCH(bool, gift);
    QFETCH(QString, due);
    setTill(rounding, QStringLiteral("0.00"));
    // Weighed goods: "88", the item's 5-digit code, the weight in 2 + 3
    // digits and one check digit.
    Sql_Exec(db(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=1, JIN_E_MA=0, ZHONG_LIANG_MA=1, BIAO_SHI_MA='88', "
                   "TIAO_MA_WEI_SHU='5', JIN_E_ZHONG_LIANG_WEI_SHU='5', ZHENG_SHU_WEI_SHU='2', XIAO_SHU_WEI_SHU='3', "
                   "SUI_JI_MA_WEI_SHU='1'");
    Load_Global_Settings();
    const QString item = QStringLiteral("10001");
    Sql_Exec(db(), "update SHANG_PIN_BIAO set TIAO_MA=? where TIAO_MA=?",
             {item, addItem(discountable ? QStringLiteral("144.78") : QStringLiteral("144.78n"))});
    QVERIFY(Open_Sales_Window(*m_main));
    Scan_At_Till(item);
    if (gift) {
        Scan_At_Till(addItem(QStringLiteral("5.00")));
        form_sales->MenuItem_Set_Gift->trigger();
    }
    In_Return_Window([&](Tform_return_exchange_item* w) {
        Type(QStringLiteral("88") + item + QStringLiteral("007500"));
        Press(Qt::Key_Return);
        QCOMPARE(w->MemDataset_Return->RecordCount(), 1);
    });
    QCOMPARE(m_dialogs->texts().join(QLatin1Char('|')), QString());
    QCOMPARE(form_sales->Edit_Total->text(), due);
    QCOMPARE(Checkout_With_Enter(), due);
    QCOMPARE(m_dialogs->texts().join(QLatin1Char('|')), QString());
    const int receipt = lastReceipt();
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {receipt}),
             Currency::fromString(due));
    QCOMPARE(Money_Value(db(), "select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {receipt}),
             Currency::fromString(due));
    QTEST(storedLines(receipt, "SHI_SHOU_JIN_E", QStringLiteral("0.00")), "amounts");
}

// ---------------------------------------------------------------------------
// A line that took the checkout's remainder comes back as it was paid
// ---------------------------------------------------------------------------

// The checkout's rounding moved the price of a line that takes no discount
// (and a small line's beside it). Brought back from the receipt, each paid
// line comes back at the price it was paid, and the refund is what the
// sale took.
void TestPartReturns::remainderLineComesBack_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("items");    // rung up in this order; "n" takes no discount
    QTest::addColumn<QString>("paid");     // the stored lines' amounts
    QTest::addColumn<QString>("prices");   // the returned lines' prices
    QTest::addColumn<QString>("refund");
    // 10.90 cut to yuan: the 0.30 line gives up all of it, the 10.60 line
    // the other 0.60; the 0.00 line gave nothing to give back.
    QTest::newRow("10.60 and 0.30, cut to yuan") << 5 << "10.60n 0.30" << "10.00 0.00" << "10.00" << "-10.00";
    // 7.51 cut to yuan: the 0.01 line cannot take 0.51, the 7.50 line can.
    QTest::newRow("7.50 and 0.01, cut to yuan") << 5 << "7.50n 0.01n" << "6.99 0.01" << "6.99 0.01" << "-7.00";
    // 3.45 half up to yuan is 3.00: the 3.40 line takes off 0.45.
    QTest::newRow("3.40 and 0.05, half up to yuan") << 2 << "3.40n 0.05n" << "2.95 0.05" << "2.95 0.05" << "-3.00";
}

void TestPartReturns::remainderLineComesBack()
{
    QFETCH(int, rounding);
    QFETCH(QString, items);
    QFETCH(QString, paid);
    QFETCH(QString, refund);
    setTill(rounding, QStringLiteral("0.00"));
    QVERIFY(Open_Sales_Window(*m_main));
    for (const QString& item : items.split(QLatin1Char(' '))) Scan_At_Till(addItem(item));
    QVERIFY(!Checkout_With_Enter().isEmpty());
    QCOMPARE(m_dialogs->texts().join(QLatin1Char('|')), QString());
    const int sold = lastReceipt();
    QCOMPARE(storedLines(sold, "SHI_SHOU_JIN_E", QStringLiteral("0.00")), paid);

    // Every line that was paid for comes back.
    QStringList quantities;
    for (const QString& amount : paid.split(QLatin1Char(' ')))
        if (!Currency::fromString(amount).isZero()) quantities << QString();
    returnFromReceipt(sold, quantities);
    QCOMPARE(m_dialogs->texts().join(QLatin1Char('|')), QString());
    QCOMPARE(form_sales->Edit_Total->text(), refund);
    QCOMPARE(Checkout_With_Enter(), refund);
    QCOMPARE(m_dialogs->texts().join(QLatin1Char('|')), QString());
    const int back = lastReceipt();
    QTEST(storedLines(back, "SHOU_JIA", QStringLiteral("0.00")), "prices");
    QCOMPARE(Money_Value(db(), "select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {back}),
             Currency::fromString(refund));
}

QTEST_MAIN(TestPartReturns)
#include "test_part_returns.moc"
