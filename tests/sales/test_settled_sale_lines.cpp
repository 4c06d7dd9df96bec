// What a settled sale stores, column by column: a sale rung up on the real
// windows with an item sold at an order discount with a tax, a gift, a
// returned line that takes no discount, a gift card, a member, a price type
// chosen halfway, a promo code, a note and a salesman, settled through the
// payment window; every XIAO_SHOU_BIAO column of its rows read back against
// the values the till's rules give by hand. After every step the window's
// open sale agrees with its rows and its order boxes.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"
#include "sales/till_on_main_window.h"

#include "core/unit_money.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sale_rows_check.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QtTest>

namespace {

// One stored row as the rules make it.
struct Expected_Row {
    QVariant itemId;             // ID1
    QString barcode, name, unit, spec, articleNo, brand, colour, supplier;
    int discountable = 0, earnsPoints = 0, earnsCommission = 0;
    const char* listPrice;       // YUAN_JIA
    const char* quantity;        // SHU_LIANG
    const char* rate;            // ZHE_KOU_LV
    const char* price;           // SHOU_JIA
    const char* costPrice;       // CHENG_BEN_JIA
    const char* gross;           // ZONG_JIN_E
    const char* discount;        // ZHE_KOU_JIN_E
    const char* amount;          // SHI_SHOU_JIN_E
    const char* cost;            // CHENG_BEN_JIN_E
    const char* profit;          // LI_RUN_JIN_E
    QString taxName;             // TAX_NAME1 (the others empty)
    const char* taxRate;         // TAX_RATE1
    const char* tax;             // TAX_VALUE1
    int priceType = 0;           // JIA_GE_LEI_XING
    QString note;                // BEI_ZHU1
    QString warehouse;           // CANG_KU
};

Currency Money(const QVariant& v) { return Currency::fromVariant(v); }

} // namespace

class TestSettledSaleLines : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyColumnOfASettledSale();

private:
    Connection& db() { return Shared_Connection(); }
    int addItem(const QString& code, const QString& price, const QString& cost, bool discountable, const QString& tax);
    void scan(const QString& code);
    void typeInto(QLineEdit* box, const QString& text);
    void inStep(const char* step);

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestSettledSaleLines::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    // No rounding, two decimals, a rate is percent off; no member pricing
    // question, points only where an item gives them.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=0, "
                   "HUI_YUAN_JIA_GE_LEI_XING=0, MO_LING_LEI_XING=0, HUO_BI_GE_SHI='0.00', ZHE_KOU_LEI_XING=0, JI_FEN_BI=0");
    Sql_Exec(db(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?, 'VAT', 5, 1)",
             {Next_Generator_Id(db(), QStringLiteral("SHUI_LV_BIAO"))});
    Prepare_Test_Till(db());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
}

void TestSettledSaleLines::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

int TestSettledSaleLines::addItem(const QString& code, const QString& price, const QString& cost, bool discountable,
                                  const QString& tax)
{
    // The member price is the retail price: choosing member prices leaves
    // every line's money as it is.
    const int id = Next_Generator_Id(db(), QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(db(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, HUI_YUAN_JIA, JIN_JIA, KU_CUN_SHU_LIANG, "
             "XIAO_SHOU_SHU_LIANG, DAN_WEI, GUI_GE, HUO_HAO, PIN_PAI, YAN_SE, GONG_YING_SHANG, ZHUANG_TAI, "
             "CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, SHUI_LV1) "
             "values (?,?,?,?,?,?,100,0,'个',?,?,'牌子','红','供应商甲',1,?,1,1,?)",
             {id, code, QStringLiteral("商品") + code, price, price, cost, QStringLiteral("规格") + code,
              QStringLiteral("HH-") + code, discountable ? 1 : 0, tax.isEmpty() ? QVariant() : QVariant(tax)});
    Sql_Exec(db(), "update SHANG_PIN_BIAO set CANG_KU='一号仓' where ID=?", {id});
    return id;
}

void TestSettledSaleLines::scan(const QString& code)
{
    form_sales->Edit_Barcode->setText(code);
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
}

void TestSettledSaleLines::typeInto(QLineEdit* box, const QString& text)
{
    Window_Mouse_Click(box, Qt::LeftButton);
    box->selectAll();
    Window_Type_Into(box, text);
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(box, Qt::Key_Return);
}

void TestSettledSaleLines::inStep(const char* step)
{
    const QString differs = Sale_Rows_Disagreement(*form_sales);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(step), differs)));
}

void TestSettledSaleLines::everyColumnOfASettledSale()
{
    const int apple = addItem("A1", "100", "40", true, "VAT");
    const int bread = addItem("B1", "30", "10", true, QString());
    const int cell = addItem("C1", "20", "5", false, QString());
    Sql_Exec(db(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) values (?, 'GC-1', 50, 1)",
             {Next_Generator_Id(db(), QStringLiteral("LI_PIN_KA_BIAO"))});
    Sql_Exec(db(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) values (901, 'M-1', '会员', 1, 0)");
    Sql_Exec(db(), "insert into YOU_HUI_MA_BIAO (ID, MING_CHENG, TIAO_JIAN, JIN_E, ZHE_KOU_LV, ZHUANG_TAI) "
                   "values (?, 'P10', 0, 10, 0, 1)",
             {Next_Generator_Id(db(), QStringLiteral("YOU_HUI_MA_BIAO"))});
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    Tform_sales* s = form_sales;
    QVERIFY(s);

    // The salesman of every line to come.
    s->ComboBox_Salesman->setEditText(QStringLiteral("小王"));
    scan("A1");
    inStep("A1");
    scan("B1");
    s->MenuItem_Set_Gift->trigger();
    Wait_For_Openings();
    inStep("B1 a gift");
    // The member, then member prices: the lines rung up from now on carry
    // the price type.
    s->Edit_Barcode->setText(QStringLiteral("M-1"));
    Window_Key_Into(s->Edit_Barcode, Qt::Key_F2);
    inStep("member");
    QComboBox* type = s->ComboBox_Price_Type;
    type->setFocus();
    while (type->currentIndex() < 1) Window_Key_Into(type, Qt::Key_Down);
    inStep("member prices");
    scan("C1");
    s->MenuItem_Return_Item->trigger();
    Wait_For_Openings();
    inStep("C1 returned");
    scan("GC-1");
    inStep("gift card");
    QCOMPARE(s->Edit_Total->text(), QString("135.00"));
    // The promo code's 10.00 comes off the one line an order discount
    // touches: A1 at 90.00.
    m_dialogs->answer(DialogAnswer::Yes);
    typeInto(s->Edit_Promo_Code, QStringLiteral("P10"));
    inStep("promo code");
    QCOMPARE(s->Edit_Total->text(), QString("124.50"));
    // A note on the first line.
    s->Focus_Barcode();
    while (s->MemDataset_Sales->RecNo() > 1) Window_Key_Into(s->Edit_Barcode, Qt::Key_Up);
    m_dialogs->answerInput(QStringLiteral("加急"));
    s->MenuItem26->trigger();
    Wait_For_Openings();
    inStep("note");
    const QString cashier = s->Edit_Cashier->text().trimmed();
    const QString saleWarehouse = s->ComboBox_CANG_KU->currentText().trimmed();
    const QDate saleDate = s->DateEdit1->date();

    QCOMPARE(Checkout_With_Enter(), QString("124.50"));
    QCOMPARE(m_dialogs->messages(), QStringList());

    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number}), M("124.5"));
    const QDateTime paidAt = Sql_Value(db(), "select SHI_JIAN from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number}).toDateTime();

    // A1: 100.00 less the promo's 10.00 (10% off), its tax 5% of 90.00;
    // profit 90.00 - 40.00. B1: a gift, the whole list value its discount,
    // profit 0 - 10.00. C1 returned: -1 at 20.00, profit -20.00 + 5.00.
    // The gift card: its face value, no cost, no commission. The promo
    // code's mark is the note of every line but the gift's, until A1's note.
    const QString none;
    const Expected_Row expected[] = {
        {apple, "A1", "商品A1", "个", "规格A1", "HH-A1", "牌子", "红", "供应商甲", 1, 1, 1, "100", "1", "10", "90",
         "40", "100", "10", "90", "40", "50", "VAT", "5", "4.5", 0, "加急", "一号仓"},
        {bread, "B1", "商品B1", "个", "规格B1", "HH-B1", "牌子", "红", "供应商甲", 1, 1, 1, "30", "1", "0", "0", "10",
         "30", "30", "0", "10", "-10", none, "0", "0", 0, "+", "一号仓"},
        {cell, "C1", "商品C1", "个", "规格C1", "HH-C1", "牌子", "红", "供应商甲", 0, 1, 1, "20", "-1", "0", "20", "5",
         "-20", "0", "-20", "-5", "-15", none, "0", "0", 1, "P10", "一号仓"},
        {-1, "GC-1", "GC-1", none, none, none, none, none, none, 1, 1, 0, "50", "1", "0", "50", "0", "50", "0", "50",
         "0", "50", none, "0", "0", 1, "P10", saleWarehouse},
    };
    QSqlQuery q = Sql_Exec(
        db(),
        "select LIU_SHUI_HAO, HUI_YUAN_KA_HAO, ID1, TIAO_MA, PIN_MING, HUO_HAO, LEI_BIE, PIN_PAI, DAN_WEI, GUI_GE, YAN_SE, "
        "CHI_MA, CAI_ZHI, CHAN_DI, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, YUAN_JIA, SHU_LIANG, ZHE_KOU_LV, "
        "SHOU_JIA, CHENG_BEN_JIA, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, LI_RUN_JIN_E, "
        "TI_CHENG_JIN_E, JI_FEN, YUN_FEI, TAX_NAME1, TAX_RATE1, TAX_VALUE1, TAX_NAME2, TAX_RATE2, TAX_VALUE2, "
        "TAX_NAME3, TAX_RATE3, TAX_VALUE3, XIAO_SHOU_YUAN, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_YING_SHANG, "
        "GONG_SI_MING_CHENG, YOU_HUI_MA, YE_WU_LEI_XING, JIA_GE_LEI_XING, BEI_ZHU1, CANG_KU, RI_QI, SHI_JIAN "
        "from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID",
        {number});
    Currency stored;
    for (const Expected_Row& e : expected) {
        QVERIFY(q.next());
        const QString row = e.barcode;
        auto text = [&](int c) { return q.value(c).toString(); };
        auto flag = [&](int c) { return q.value(c).toInt(); };
        auto money = [&](int c, const char* want) {
            QVERIFY2(Money(q.value(c)) == Currency::fromString(QString::fromLatin1(want)),
                     qPrintable(QStringLiteral("%1 column %2: %3, not %4")
                                    .arg(row)
                                    .arg(c)
                                    .arg(Money(q.value(c)).toPlainString(), QString::fromLatin1(want))));
        };
        QCOMPARE(q.value(0).toInt(), number);
        QCOMPARE(text(1), QString("M-1"));
        QCOMPARE(q.value(2).toInt(), e.itemId.toInt());
        QCOMPARE(text(3), e.barcode);
        QCOMPARE(text(4), e.name);
        QCOMPARE(text(5), e.articleNo);
        QCOMPARE(text(6), QString());
        QCOMPARE(text(7), e.brand);
        QCOMPARE(text(8), e.unit);
        QCOMPARE(text(9), e.spec);
        QCOMPARE(text(10), e.colour);
        for (int c : {11, 12, 13}) QCOMPARE(text(c), QString());
        QCOMPARE(flag(14), e.discountable);
        QCOMPARE(flag(15), e.earnsPoints);
        QCOMPARE(flag(16), e.earnsCommission);
        money(17, e.listPrice);
        money(18, e.quantity);
        money(19, e.rate);
        money(20, e.price);
        money(21, e.costPrice);
        money(22, e.gross);
        money(23, e.discount);
        money(24, e.amount);
        money(25, e.cost);
        money(26, e.profit);
        money(27, "0");   // no item pays a commission
        money(28, "0");   // no item gives points
        money(29, "0");   // no shipping
        QCOMPARE(text(30), e.taxName);
        money(31, e.taxRate);
        money(32, e.tax);
        for (int c : {33, 36}) QCOMPARE(text(c), QString());
        for (int c : {34, 35, 37, 38}) money(c, "0");
        QCOMPARE(text(39), QString("小王"));
        QCOMPARE(text(40), cashier);
        QCOMPARE(text(41), QString("01"));
        QCOMPARE(text(42), e.supplier);
        QCOMPARE(text(43), QString("测试小店"));
        QCOMPARE(text(44), QString("P10"));
        QCOMPARE(q.value(45).toInt(), 0);
        QCOMPARE(q.value(46).toInt(), e.priceType);
        QCOMPARE(text(47), e.note);
        QCOMPARE(text(48), e.warehouse);
        QCOMPARE(q.value(49).toDate(), saleDate);
        QCOMPARE(q.value(50).toDateTime(), paidAt);
        stored += Money(q.value(24)) + Money(q.value(32));
    }
    QVERIFY(!q.next());
    QCOMPARE(stored, M("124.5"));
}

QTEST_MAIN(TestSettledSaleLines)
#include "test_settled_sale_lines.moc"
