// A sale line and its row: a line written into a row of the sale's lines
// table and read back is the same line (what the sales window's check of
// its sale against its rows relies on), and a line that differs from its row
// in any column is told, naming the column.
#include "checkout/sale_lines.h"
#include "sale_model/item_lines.h"
#include "sales/sale_line_rows.h"
#include "support/line_figures.h"

#include <QtTest>
#include <functional>

using namespace Sale_Line;

namespace {


Order_Money_Line Sold_Line()
{
    Order_Money_Line l;
    l.lineKey = QStringLiteral("7");
    l.itemId = QStringLiteral("12");
    l.barcode = QStringLiteral("690123");
    l.name = QStringLiteral("可乐");
    l.quantity = D(1.125);
    l.listPrice = D(3.5);
    l.price = D(3.15);
    l.rate = D(90);
    l.gross = Currency::fromString(QStringLiteral("3.94"));
    l.discount = Currency::fromString(QStringLiteral("0.39"));
    l.amount = D(3.54);
    l.taxNames = {QStringLiteral("增值"), QString(), QString()};
    l.taxRates = {Currency::fromInt(6), Currency(), Currency()};
    l.taxes = {Currency::fromString(QStringLiteral("0.21")), Currency(), Currency()};
    l.purchasePrice = Currency::fromString(QStringLiteral("1.2"));
    l.discountFlag = Tri_Flag::True;
    l.pointsRules.earnsPoints = Tri_Flag::False;
    l.priceType = 1;
    l.time = QDateTime(QDate(2024, 5, 6), QTime(0, 0));
    l.salesman = QStringLiteral("小王");
    l.memberCard = QStringLiteral("M-1");
    return l;
}

// The line through a row of the lines table and back, marked as the sales
// window marks what it reads; behind: what changes the row meanwhile.
Order_Money_Line Through_A_Row(const Order_Money_Line& line, const std::function<void(TDataSet&)>& behind = {})
{
    TMemDataset rows;
    Define_Sale_Lines(rows);
    if (!rows.Active()) rows.Open();
    rows.Append();
    Write_Sale_Line_Row(rows, line);
    if (behind) behind(rows);
    rows.Post();
    Order_Money_Line back = Sale_Line_Of_Row(rows);
    Mark_Sale_Line(back, false);
    return back;
}

} // namespace

class TestSaleLineRows : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void differenceNamesTheColumn_data();
    void differenceNamesTheColumn();
};

void TestSaleLineRows::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a sold line") << 0;
    QTest::newRow("a gift") << 1;
    QTest::newRow("returned and tax exempt") << 2;
    QTest::newRow("empty numbers kept empty") << 3;
    QTest::newRow("an empty column given a value") << 4;
}

void TestSaleLineRows::roundTrip()
{
    QFETCH(int, kind);
    Order_Money_Line l = Sold_Line();
    const quint64 points = Sale_Line_Blank_Bit(JI_FEN);
    const quint64 cost = Sale_Line_Blank_Bit(CHENG_BEN_JIA);
    switch (kind) {
    case 1:
        l.price = D(0);
        l.amount = D(0);
        l.note = QStringLiteral("+");
        break;
    case 2:
        l.quantity = D(-2);
        l.amount = D(-6.3);
        l.note = QStringLiteral("免税");
        l.taxes = {};
        break;
    case 3:
        l.blankNumbers = points | cost;
        break;
    case 4:
        // The column's bit stays while its value is no longer 0: the row
        // holds the value.
        l.blankNumbers = points;
        l.points = Currency::fromInt(4);
        break;
    }
    Mark_Sale_Line(l, false);
    const QString differs = Sale_Line_Difference(l, Through_A_Row(l));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void TestSaleLineRows::differenceNamesTheColumn_data()
{
    QTest::addColumn<QString>("column");
    for (const char* c : {SHU_LIANG, SHOU_JIA, ZHE_KOU_LV, SHI_SHOU_JIN_E, ZONG_JIN_E, JI_FEN, Tax_Value1, Tax_Name1,
                          BEI_ZHU, XIAO_SHOU_YUAN, HUI_YUAN_KA_HAO, YOU_HUI_MA, CAN_YU_DA_ZHE, CAN_YU_JI_FEN,
                          JIA_GE_LEI_XING, SHI_JIAN})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestSaleLineRows::differenceNamesTheColumn()
{
    QFETCH(QString, column);
    Order_Money_Line model = Sold_Line();
    Mark_Sale_Line(model, false);
    // The row as written, then that one column changed behind the line.
    const Order_Money_Line back = Through_A_Row(model, [&](TDataSet& rows) {
        TField* f = rows.FieldByName(column);
        switch (f->DataType()) {
        case ftFloat: f->SetAsFloat(f->AsFloat() + 1); break;
        case ftCurrency: f->SetAsCurrency(f->AsCurrency() + Currency::fromInt(1)); break;
        case ftBoolean: f->SetValue(!f->AsBoolean()); break;
        case ftInteger: f->SetAsInteger(f->AsInteger() + 1); break;
        case ftDateTime: f->SetAsDateTime(f->AsDateTime().addDays(1)); break;
        default: f->SetAsString(f->AsString() + QStringLiteral("x")); break;
        }
    });
    const QString differs = Sale_Line_Difference(model, back);
    QVERIFY2(differs.startsWith(column + QLatin1Char(' ')), qPrintable(differs));
}

QTEST_MAIN(TestSaleLineRows)
#include "test_sale_line_rows.moc"
