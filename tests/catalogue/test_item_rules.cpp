// The catalogue's plain rules: save checks, the strict quantity, the opening
// stock record, tax box texts, red prices, counted captions, the item list's
// SQL conditions, tier checks and the size grid's rows.
#include "catalogue/item_rules.h"

#include <QtTest>


namespace {
// Shortens the exact decimal amounts in the tables below. The text is read as Latin-1, so plain
// ASCII digits, sign and point are what belong here.
Currency M(const char* t) { return Currency::fromString(QString::fromLatin1(t)); }
}

// Holds no fields and no init or cleanup, so each test stands alone and can run in any order. Qt
// pairs a slot with its _data slot by name and runs it once per row, so the two must be renamed
// together.
class TestItemRules : public QObject {
    Q_OBJECT
private slots:
    void saveChecks_data();
    void saveChecks();
    void strictQuantity_data();
    void strictQuantity();
    void openingStock_data();
    void openingStock();
    void taxTexts();
    void redPricesAndCaptions();
    void listConditions();
    void tierChecks_data();
    void tierChecks();
    void sizeGrid();
};

// Each refusing row breaks one input and leaves the others acceptable, so the message and the box
// to focus can come from that check alone. An empty message stands for inputs that pass.
void TestItemRules::saveChecks_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank barcode") << "   " << "可乐" << "" << false << "请输入条码。" << "Edit_Tiao_Ma";
    QTest::newRow("blank name") << "T1" << " " << "" << false << "请输入品名。" << "Edit_Pin_Ming";
    // The category matters only when it is required: here a single space counts as blank and is
    // refused, while the next row leaves it empty with the flag off and passes.
    QTest::newRow("category required") << "T1" << "可乐" << " " << true << "请输入类别。" << "ComboBox_Lei_Bie";
    QTest::newRow("category free") << "T1" << "可乐" << "" << false << "" << "";
}

void TestItemRules::saveChecks()
{
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(bool, required);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const auto r = Check_Item_Inputs(barcode, name, category, required);
    // A passing check returns no result, which is turned into an empty string here so that it can
    // be compared with the row's empty message.
    QCOMPARE(r ? r->message : QString(), message);
    QCOMPARE(r ? r->focus : QString(), focus);
}

// Spaces around a number are allowed and a blank text counts as 0, but a text that is only partly
// a number is refused whole: "5a" does not become 5, nor "1,000" either 1 or 1000.
void TestItemRules::strictQuantity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<Currency>("value");
    QTest::newRow("5") << "5" << true << M("5");
    QTest::newRow("-2") << " -2 " << true << M("-2");
    QTest::newRow("1.5") << "1.5" << true << M("1.5");
    QTest::newRow("blank") << "" << true << M("0");
    QTest::newRow("letters") << "5a" << false << M("0");
    QTest::newRow("two points") << "1.2.3" << false << M("0");
    QTest::newRow("comma") << "1,000" << false << M("0");
}

void TestItemRules::strictQuantity()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(Currency, value);
    const auto q = Strict_Quantity(text);
    // Tests whether a number came back, not its value, so the blank row's 0 still counts as one.
    // In the refused rows the value column is only a filler and is never compared.
    QCOMPARE(bool(q), number);
    if (q) QCOMPARE(*q, value);
}

// The amounts follow from the price of 2 passed by the test: 5 x 2 = 10 and -2 x 2 = -4. The sign
// of the quantity picks the kind of document, and discount type 1 changes the rate to 100 but not
// the amount.
void TestItemRules::openingStock_data()
{
    QTest::addColumn<Currency>("quantity");
    QTest::addColumn<int>("discountType");
    QTest::addColumn<bool>("record");
    QTest::addColumn<Currency>("amount");
    QTest::addColumn<Currency>("rate");
    QTest::addColumn<QString>("kind");
    QTest::newRow("purchase") << M("5") << 0 << true << M("10") << M("0") << "进货单";
    QTest::newRow("share paid") << M("5") << 1 << true << M("10") << M("100") << "进货单";
    QTest::newRow("return") << M("-2") << 0 << true << M("-4") << M("0") << "退货单";
    QTest::newRow("zero") << M("0") << 0 << false << M("0") << M("0") << "";
}

void TestItemRules::openingStock()
{
    QFETCH(Currency, quantity);
    QFETCH(int, discountType);
    QFETCH(bool, record);
    QFETCH(Currency, amount);
    QFETCH(Currency, rate);
    QFETCH(QString, kind);
    const auto r = Opening_Stock(quantity, M("2"), discountType);
    QCOMPARE(bool(r), record);
    // A zero quantity gives no record, so there is nothing to read through r below.
    if (!r) return;
    QCOMPARE(r->quantity, quantity);
    QCOMPARE(r->amount, amount);
    QCOMPARE(r->discountRate, rate);
    QCOMPARE(r->kind, kind);
}

void TestItemRules::taxTexts()
{
    // The name is what stands before the bracketed rate, trimmed. This is the same form
    // Tax_Box_Text builds below, trailing space included, so a text from the box leads back to its
    // name.
    QCOMPARE(Tax_Name_From_Text(QStringLiteral("VAT ( 13% ) ")), QStringLiteral("VAT"));
    QCOMPARE(Tax_Name_From_Text(QStringLiteral("  消费税 ")), QStringLiteral("消费税"));
    QCOMPARE(Tax_Box_Text(QStringLiteral("VAT"), true, QStringLiteral("13")), QStringLiteral("VAT ( 13% ) "));
    // With false and no rate the name is still shown, at 0%; a blank name gives an empty text even
    // when a rate is passed.
    QCOMPARE(Tax_Box_Text(QStringLiteral("GONE"), false, QString()), QStringLiteral("GONE ( 0% ) "));
    QCOMPARE(Tax_Box_Text(QStringLiteral("  "), true, QStringLiteral("5")), QString());
}

void TestItemRules::redPricesAndCaptions()
{
    // A price is red when equal to or below the second amount, but a price of 0 is not, although
    // it is below 5.
    QVERIFY(Price_Is_Red(M("5"), M("5")));
    QVERIFY(Price_Is_Red(M("4.99"), M("5")));
    QVERIFY(!Price_Is_Red(M("5.01"), M("5")));
    QVERIFY(!Price_Is_Red(M("0"), M("5")));
    QCOMPARE(Counted_Caption(QStringLiteral("添加商品"), 1250), QStringLiteral("添加商品 - 1250"));
    // An existing count is replaced rather than followed by a second one, so a caption can be
    // passed through again and again.
    QCOMPARE(Counted_Caption(QStringLiteral("添加商品 - 1250"), 1251), QStringLiteral("添加商品 - 1251"));
}

void TestItemRules::listConditions()
{
    Item_List_Filter f;
    QVariantList p;
    QCOMPARE(Item_List_Where(f, p), QString());
    // This text stands for every warehouse and so adds no condition, just like an empty filter.
    f.warehouse = QStringLiteral("所有仓库");
    QCOMPARE(Item_List_Where(f, p), QString());
    f.warehouse = QStringLiteral(" 北店 ");
    f.hideZeroStock = true;
    f.expiresBy = QDate(2026, 1, 31);
    f.searchText = QStringLiteral("O'Brien");
    f.searchFields = {QStringLiteral("TIAO_MA"), QStringLiteral("PIN_MING")};
    p.clear();
    // The search fields are joined with "or" inside their own brackets; without these, a match in
    // the last field would bypass the warehouse, stock and date conditions.
    QCOMPARE(Item_List_Where(f, p),
             QStringLiteral(" where UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191))) and KU_CUN_SHU_LIANG<>0 and SHI_XIAO_RI_QI<=? and "
                            "((TIAO_MA containing CAST(? AS VARCHAR(8191))) or (PIN_MING containing CAST(? AS VARCHAR(8191))))"));
    // Values must follow the order of the question marks. The search text is bound once per field,
    // hence twice here, and its apostrophe never enters the SQL; the warehouse is bound trimmed.
    QCOMPARE(p, (QVariantList{QStringLiteral("北店"), QDate(2026, 1, 31), QStringLiteral("O'Brien"), QStringLiteral("O'Brien")}));
    Item_List_Order o;
    o.field = QStringLiteral("LING_SHOU_JIA");
    o.descending = true;
    p.clear();
    // ID comes last in the order so that items with the same price keep a fixed sequence.
    QCOMPARE(Item_List_Sql(Item_List_Filter(), o, p), QStringLiteral("select * from SHANG_PIN_BIAO order by LING_SHOU_JIA desc, ID"));
    // 1 January plus 30 days is 31 January; a text that is no number adds no days.
    QCOMPARE(Expiry_Limit(QStringLiteral("30"), QDate(2026, 1, 1)), QDate(2026, 1, 31));
    QCOMPARE(Expiry_Limit(QStringLiteral("abc"), QDate(2026, 1, 1)), QDate(2026, 1, 1));
}

// One value is wrong in each refusing row. The quantity must be above 0, and a negative price is
// refused; a barcode must match exactly one row, so 0 and 2 get different messages.
void TestItemRules::tierChecks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("rows");
    QTest::addColumn<Currency>("quantity");
    QTest::addColumn<Currency>("price");
    QTest::addColumn<QString>("message");
    QTest::newRow("no item") << " " << 1 << M("2") << M("3") << "请选择商品.";
    QTest::newRow("unknown barcode") << "7" << 0 << M("2") << M("3") << "商品条码不存在，请重新输入或选择条码.";
    QTest::newRow("two rows") << "7" << 2 << M("2") << M("3") << "此条码不唯一，请重新选择唯一的条码。.";
    QTest::newRow("zero quantity") << "7" << 1 << M("0") << M("3") << "请输入数量.";
    QTest::newRow("negative quantity") << "7" << 1 << M("-1") << M("3") << "请输入数量.";
    QTest::newRow("negative price") << "7" << 1 << M("2") << M("-3") << "请输入价格.";
    QTest::newRow("good") << "7" << 1 << M("2") << M("3") << "";
}

void TestItemRules::tierChecks()
{
    QFETCH(QString, id);
    QFETCH(int, rows);
    QFETCH(Currency, quantity);
    QFETCH(Currency, price);
    QFETCH(QString, message);
    const auto r = Check_Tier(id, rows, quantity, price);
    QCOMPARE(r ? r->message : QString(), message);
}

// Five rows go in and four come out: the second has neither colour nor size and is dropped despite
// its quantity of 9, so v[1] is the red M.
void TestItemRules::sizeGrid()
{
    const QList<Size_Variant> v = Expand_Size_Grid({{QStringLiteral("红"), QStringLiteral("S"), QStringLiteral("3")},
                                                    {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("9")},
                                                    {QStringLiteral("红"), QStringLiteral("M"), QString()},
                                                    {QStringLiteral(" 蓝 "), QStringLiteral("L"), QStringLiteral("-1")},
                                                    {QStringLiteral("白"), QStringLiteral("XL"), QStringLiteral("abc")}});
    // Must come before the indexed checks, since a failed QCOMPARE leaves the test and v[3] needs
    // four entries.
    QCOMPARE(v.size(), 4);
    QCOMPARE(v[0].quantity, M("3"));
    // An empty quantity counts as 0 but is marked as not given, which tells it apart from a typed
    // 0.
    QVERIFY(!v[1].quantityGiven);
    QCOMPARE(v[1].quantity, M("0"));
    QCOMPARE(v[2].colour, QStringLiteral("蓝"));
    QCOMPARE(v[2].quantity, M("-1"));
    QCOMPARE(v[3].quantity, M("0"));
}

// No widget is created here, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(TestItemRules)
#include "test_item_rules.moc"
