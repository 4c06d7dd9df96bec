/*
 * Runs the receipt composer on small templates and compares the whole composed text with an
 * expected string. For each data row a fresh program folder is made, prepare writes the ini and
 * item files into it, and Compose_Receipt is called. The table-driven tests call it twice, once
 * reading the folder by itself and once with the bytes that files_on_disk has loaded, and both
 * must agree. Settings are global to the process, so they are reset before and after each row. The
 * last two tests build item lines with the writer's own functions, which ties the written format
 * to the one read.
 */
#include "devices/device_sinks.h"
#include "devices/receipt_composer.h"
#include "core/ini_file.h"
#include "widgets/settings_cache.h"

#include <QtTest>

namespace {

// Each entry must contain "=". Only the first one splits, so a value may hold more of them:
// "Total=1,234.50" gives the key "Total" and the value "1,234.50". Without any "=" the whole entry
// would become both key and value.
void write_ini(const QString& relative, const QString& section, const QStringList& entries)
{
    // The ini object is local to this function, so it is destroyed before the caller goes on to
    // compose.
    TIniFile ini(Program_Path(relative));
    for (const QString& e : entries) {
        const int eq = int(e.indexOf(QLatin1Char('=')));
        ini.WriteString(section, e.left(eq), e.mid(eq + 1));
    }
}

// The three exchange files as they are on disk (empty when missing), for
// composing from what a writer has just saved.
Receipt_Exchange_Files files_on_disk()
{
    // A file that cannot be opened and an empty file both give an empty array, so the composer
    // cannot tell the two apart from the bytes.
    auto bytes = [](const char* relative) {
        QFile f(Program_Path(QString::fromLatin1(relative)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The order matters, since the struct is filled by position: receipt text, shipping, items.
    return {bytes("receipts/receipt_text.ini"), bytes("receipts/shipping_information.ini"),
            bytes("receipts/items_list.txt")};
}

} // namespace

class TestReceiptComposer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void composes_data();
    void composes();
    void itemLines_data();
    void itemLines();
    void goldenReceipt();
    void weekdayPlaceholder();
    void writerKeepsSeparatorsInsideFields();
    void writerKeepsOneLinePerItem();

private:
    void prepare(const QStringList& text, const QStringList& shipping, const QString* items);
    // Made anew by init and released by cleanup, so exchange files written for one row cannot be
    // read by the next.
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestReceiptComposer::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    // A failed check returns from init at once, and Qt Test then skips the test function for that
    // row.
    QVERIFY(m_folder->ok());
    Reset_Global_Settings();
    // This is the name the expected texts show for [店铺名称] and [Company Name].
    Change_Settings().Shop_Name = "小店";
}

void TestReceiptComposer::cleanup()
{
    m_folder.reset();
    Reset_Global_Settings();
}

// An empty list writes no ini file at all, which lets rows test missing files. For the items a
// null pointer means no file, while a pointer to an empty string means an empty file.
void TestReceiptComposer::prepare(const QStringList& text, const QStringList& shipping, const QString* items)
{
    if (!text.isEmpty()) write_ini("receipts/receipt_text.ini", "Text", text);
    if (!shipping.isEmpty()) write_ini("receipts/shipping_information.ini", "Shipping", shipping);
    if (items) m_folder->write("receipts/items_list.txt", items->toUtf8());
}

// Line dropping, blank and dash thinning, placeholders; no items file.
void TestReceiptComposer::composes_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QStringList>("shipping");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    const QString points = "A\r\n积分:[Current Points]\r\n总积分:[Total Points]\r\n卡余额:[Card Balance]\r\n"
                           "次数:[Available Times]\r\nB";
    // "Available times" is spelled with a small t on purpose: the template asks for [Available
    // Times], and the member row still expects 3.
    const QStringList pointValues = {"Current Points=5", "Total Points=100", "Card Balance=50.00",
                                     "Available times=3"};

    // White space alone counts as no template. The result is an empty string, without even a line
    // end, although a total is there.
    QTest::newRow("blank template") << " \r\n\t \r\n" << QStringList{"Total=5"} << none << "" << "" << "";
    // All four values are above zero, yet the lines go, because it is the missing Member Card Id
    // that decides.
    QTest::newRow("no member: points lines go though not zero")
        << points << pointValues << none << "" << "" << "A\r\nB\r\n";
    QTest::newRow("member: points lines stay, keys read without regard to case")
        << points << (pointValues + QStringList{"Member Card Id=M001"}) << none << "" << ""
        << "A\r\n积分:5\r\n总积分:100\r\n卡余额:50.00\r\n次数:3\r\nB\r\n";
    QTest::newRow("no debtor: both signature lines go")
        << "A\r\nSign:______\r\n签字:\r\nB" << none << none << "" << "" << "A\r\nB\r\n";
    QTest::newRow("debtor: signature stays")
        << "欠账人:[Debtor]\r\n签字:" << QStringList{"Debtor=张三"} << none << "" << ""
        << "欠账人:张三\r\n签字:\r\n";
    // The three rate rows go together: 100 and 0 both mean no discount and drop the line, while 90
    // keeps it. The [总折扣率] placeholder is bound to the same key as [TotalDiscountRate].
    QTest::newRow("discount rate 100 goes")
        << "A\r\n折扣率:[TotalDiscountRate]%\r\nB" << QStringList{"TotalDiscountRate=100"} << none << "" << ""
        << "A\r\nB\r\n";
    QTest::newRow("discount rate 0 goes")
        << "A\r\n折扣率:[总折扣率]%\r\nB" << QStringList{"TotalDiscountRate=0"} << none << "" << ""
        << "A\r\nB\r\n";
    QTest::newRow("discount rate 90 stays")
        << "A\r\n折扣率:[TotalDiscountRate]%\r\nB" << QStringList{"TotalDiscountRate=90"} << none << "" << ""
        << "A\r\n折扣率:90%\r\nB\r\n";
    QTest::newRow("zero tax alone goes")
        << "税1:[Tax1]\r\nEND" << QStringList{"Tax1=0.00"} << none << "" << "" << "END\r\n";
    // The row above shows that a zero tax line goes on its own. Here it stays as "税1:0.00",
    // because the pass works from the bottom up and ends when it drops the debtor line, before it
    // reaches the tax line.
    QTest::newRow("first pass ends at a dropped debtor line")
        << "税1:[Tax1]\r\n欠账人:[Debtor]\r\nEND" << QStringList{"Tax1=0.00"} << none << "" << ""
        << "税1:0.00\r\nEND\r\n";
    QTest::newRow("zero tender goes, cash stays")
        << "现金:[Cash]\r\n微信:[微信]\r\n支付宝:[支付宝]"
        << QStringList{"Cash=10.00", "Debit Card=0.00", "Check=0.00"} << none << "" << ""
        << "现金:10.00\r\n";
    // The alipay amount is read from the key "Check". Paypal has no value here, so its line goes.
    QTest::newRow("alipay line stays when paid by alipay alone")
        << "支付宝:[支付宝]\r\nPaypal:[Paypal]\r\nEND" << QStringList{"Check=5.00"} << none << "" << ""
        << "支付宝:5.00\r\nEND\r\n";
    // With no salesman given, the lower line is dropped and that ends the search. The upper line
    // stays, and its placeholder is filled with nothing, which leaves "上".
    QTest::newRow("two salesman lines: only the lower goes")
        << "[Salesman]上\r\n[Salesman]下\r\nEND" << none << none << "" << "" << "上\r\nEND\r\n";
    // Empty lines go in pairs: four become two and then none, while three in the next row become
    // one.
    QTest::newRow("four empty lines vanish")
        << "A\r\n\r\n\r\n\r\n\r\nB" << none << none << "" << "" << "A\r\nB\r\n";
    QTest::newRow("three empty lines leave one")
        << "A\r\n\r\n\r\n\r\nB" << none << none << "" << "" << "A\r\n\r\nB\r\n";
    // The lines are A, empty, B, empty, C. A lone CR and a lone LF each end a line, and a single
    // empty line between texts stays.
    QTest::newRow("two empty lines vanish, lone CR and LF end lines")
        << "A\r\rB\n\nC" << none << none << "" << "" << "A\r\n\r\nB\r\n\r\nC\r\n";
    QTest::newRow("adjacent dash lines become one")
        << "A\r\n----\r\n----\r\nB" << none << none << "" << "" << "A\r\n----\r\nB\r\n";
    QTest::newRow("dash line at the end goes")
        << "A\r\n----" << none << none << "" << "" << "A\r\n";
    // A line counts as a dash line as soon as it holds a hyphen. "a-b" and "----" are therefore
    // neighbours of the same kind, and the lower one goes.
    QTest::newRow("hyphen text above dashes")
        << "a-b\r\n----\r\nC" << none << none << "" << "" << "a-b\r\nC\r\n";
    // Each pass takes out one of the adjacent dash lines. Seven lines less five passes leaves two.
    QTest::newRow("five passes at most")
        << "A\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nB" << none << none << "" << "" << "A\r\n-\r\n-\r\nB\r\n";
    QTest::newRow("dash lines only")
        << "----\r\n----" << none << none << "" << "" << "";
    // [Consignee] is filled from the shipping key "Name". There is no address, so that line goes.
    QTest::newRow("consignee line goes without one")
        << "收货人:[Consignee]\r\n地址:[Address]\r\nEND" << none << QStringList{"Name=李四"} << "" << ""
        << "收货人:李四\r\nEND\r\n";
    // The key 收货人 is enough to stop the line from being dropped, but the value is still taken from
    // "Name", which is missing. The label stays with nothing after it.
    QTest::newRow("chinese delivery key keeps the line, english key fills it")
        << "收货人:[收货人]\r\nEND" << none << QStringList{"收货人=王五"} << "" << "" << "收货人:\r\nEND\r\n";
    QTest::newRow("subtotal written as SubTotal")
        << "小计:[Subtotal] [小计]" << QStringList{"SubTotal=20.00"} << none << "" << ""
        << "小计:20.00 20.00\r\n";
    QTest::newRow("capital amount")
        << "大写:[大写金额]" << QStringList{"Total=12.50"} << none << "" << "" << "大写:壹拾贰元伍角\r\n";
    // The grouping comma must be taken out before the conversion, otherwise 1,234.50 could not be
    // read as one number.
    QTest::newRow("capital amount of a grouped total")
        << "大写:[金额大写]" << QStringList{"Total=1,234.50"} << none << "" << ""
        << "大写:壹仟贰佰叁拾肆元伍角\r\n";
    // A whole amount ends in 整, while 12.50 above ends in 角 without it. Zero and a missing total
    // both give 零.
    QTest::newRow("capital amount of a padded whole total")
        << "[大写金额]" << QStringList{"Total=100.00"} << none << "" << "" << "壹佰元整\r\n";
    QTest::newRow("capital amount of zero")
        << "[大写金额]" << QStringList{"Total=0.00"} << none << "" << "" << "零\r\n";
    QTest::newRow("capital amount without a total")
        << "[大写金额]" << none << none << "" << "" << "零\r\n";
    // The title and the message bring their own line ends, and the template line adds another.
    // That is where the empty line after each of them comes from, and a single empty line is kept.
    QTest::newRow("title with the shop name, bottom message")
        << "[小票标题]\r\n[Total]\r\n[底部文本]" << QStringList{"Total=9.90"} << none
        << "[店铺名称]欢迎您\r\n" << "谢谢惠顾\r\n" << "小店欢迎您\r\n\r\n9.90\r\n谢谢惠顾\r\n\r\n";
    QTest::newRow("company name in the title")
        << "[Receipt Title]" << none << none << "[Company Name]" << "" << "小店\r\n";
    QTest::newRow("values read back without the blanks around them")
        << "现金:[现金]|[Consignee]|" << QStringList{"Cash=  5.00  "} << QStringList{"Name= 张三 "} << "" << ""
        << "现金:5.00|张三|\r\n";
    // Placeholders are replaced one after the other in a fixed order over the whole text. Member
    // Name comes before Zip, so "X[Zip]" is inserted first and then becomes "X100000".
    QTest::newRow("a value is subject only to later rows")
        << "会员:[Member Name]" << QStringList{"Member Name=X[Zip]"} << QStringList{"Zip=100000"} << "" << ""
        << "会员:X100000\r\n";
    // Date comes first and turns "[Ca[Date]h]" into "[Cash]", which the later Cash replacement
    // fills with 7.
    QTest::newRow("a placeholder made by an earlier row is filled by a later one")
        << "[Ca[Date]h]|" << QStringList{"Date=s", "Cash=7"} << none << "" << "" << "7|\r\n";
    // The value "x[" and the text after the placeholder join to "x[Zip]", and the later Zip
    // replacement makes that "x100".
    QTest::newRow("a bracket put in by a value opens a placeholder with the text after it")
        << "[Member Name]Zip]" << QStringList{"Member Name=x["} << QStringList{"Zip=100"} << "" << "" << "x100\r\n";
}

void TestReceiptComposer::composes()
{
    QFETCH(QString, tmpl);
    QFETCH(QStringList, text);
    QFETCH(QStringList, shipping);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // No items file is written here. The templates of this table have no bracket left once they
    // are filled, so no item block is looked for.
    prepare(text, shipping, nullptr);
    QCOMPARE(Compose_Receipt(tmpl, title, message), expected);
    // The same from the files' bytes handed over.
    QCOMPARE(Compose_Receipt(tmpl, title, message, files_on_disk()), expected);
}

// The item block repeated per sold line.
void TestReceiptComposer::itemLines_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasItems");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("expected");

    // The fields of an item line are separated by "!". The first four are name, price, quantity
    // and amount.
    const QString threeItems = "A!1.00!1!1.00\r\nB!2.00!2!4.00\r\nC!3.00!1!3.00";
    QTest::newRow("one-line block, three items, trailing blanks cut")
        << "品名 数量 金额\r\n[Desc] [Qty] [Amount]   \r\n合计:[Total]" << QStringList{"Total=8.00"} << ""
        << true << threeItems << "品名 数量 金额\r\nA 1 1.00\r\nB 2 4.00\r\nC 1 3.00\r\n合计:8.00\r\n";
    // The block runs from the first to the last line with a bracket left in it, and is repeated as
    // a whole. Blanks after the name are inside the block and stay, and item lines may end in a
    // lone LF.
    QTest::newRow("two-line block repeated as a pair, inner blanks kept")
        << "[品名]  \r\n  [数量] x [单价] = [金额]\r\nEND" << QStringList{} << "" << true
        << "A!1.00!2!2.00\nB!3.00!1!3.00\n" << "A  \r\n  2 x 1.00 = 2.00\r\nB  \r\n  1 x 3.00 = 3.00\r\nEND\r\n";
    // The block is found after the receipt values and the message are put in. "[再次]" is no
    // placeholder but still has a bracket, so the block now reaches from the item line down to the
    // message, and the total is repeated with each item.
    QTest::newRow("bracketed word in the bottom message widens the block")
        << "[品名] [金额]\r\n合计:[Total]\r\n[底部文本]" << QStringList{"Total=3"} << "欢迎[再次]光临\r\n" << true
        << "A!1.00!1!1.00\r\nB!2.00!1!2.00"
        << "A 1.00\r\n合计:3\r\n欢迎[再次]光临\r\nB 2.00\r\n合计:3\r\n欢迎[再次]光临\r\n\r\n";
    // [Company Name] is filled in a title but not in the template itself. It stays as text, and
    // its bracket makes it the first line of the block.
    QTest::newRow("company name in the template widens the block")
        << "[Company Name]\r\n[品名] [数量]\r\nEND" << QStringList{} << "" << true << "苹果!5.00!2\r\n梨!3.00!1\r\n"
        << "[Company Name]\r\n苹果 2\r\n[Company Name]\r\n梨 1\r\nEND\r\n";
    QTest::newRow("no bracket left: unchanged")
        << "A\r\nB" << QStringList{} << "" << true << threeItems << "A\r\nB\r\n";
    // The item has two fields. Placeholders for the fields it lacks become empty instead of
    // staying in the text.
    QTest::newRow("short item line")
        << "[品名]|[单价]|[数量]|[备注]|[序号]" << QStringList{} << "" << true << "A!1.00" << "A|1.00|||\r\n";
    // Without items the block is replaced by a single LF, which leaves "\n" between 头 and 尾. An
    // empty file gives the same.
    QTest::newRow("no items file leaves a line feed")
        << "头\r\n[品名]\r\n尾" << QStringList{} << "" << false << "" << "头\r\n\n尾\r\n";
    QTest::newRow("items file with a byte-order mark")
        << "头\r\n[品名]|[单价]\r\n尾" << QStringList{} << "" << true << QString(QChar(0xFEFF)) + "A!1.00\r\nB!2.00"
        << "头\r\nA|1.00\r\nB|2.00\r\n尾\r\n";
    QTest::newRow("empty items file")
        << "头\r\n[品名]\r\n尾" << QStringList{} << "" << true << "" << "头\r\n\n尾\r\n";
    // The second field, 8.00, is the selling price and the fifth, 10.00, the retail price.
    // [SalePrice] goes with [原价] to the retail price, while [Price] goes with [售价].
    QTest::newRow("retail and selling prices")
        << "[SalePrice]/[售价]/[原价]/[Price]" << QStringList{} << "" << true << "A!8.00!1!8.00!10.00!80!2.00"
        << "10.00/8.00/10.00/8.00\r\n";
    // Thirteen different letters stand for the thirteen fields, so two swapped fields would show
    // in the result.
    QTest::newRow("every field, chinese placeholders")
        << "[品名][单价][数量][金额][原价][折率][折扣][单位][规格][备注][条码][货号][序号]" << QStringList{} << ""
        << true << "n!p!q!a!r!d!x!u!s!o!b!i!l" << "npqardxusobil\r\n";
    QTest::newRow("every field, english placeholders")
        << "[Desc][Price][Qty][Amount][SalePrice][DisRate][Dis][unit][spec][note][barcode][no][id]" << QStringList{}
        << "" << true << "n!p!q!a!r!d!x!u!s!o!b!i!l" << "npqardxusobil\r\n";
    QTest::newRow("the other names of rate and discount")
        << "[DiscountRate][Discount][折扣率][折扣额][折扣金额][售价]" << QStringList{} << "" << true
        << "n!p!q!a!r!d!x" << "dxdxxp\r\n";
    // The unit is filled after the name, so "[unit]" inside the name becomes 个, the eighth field.
    QTest::newRow("an item's name holding a later item placeholder")
        << "[品名]|[Desc]" << QStringList{} << "" << true << "X[unit]!1!1!1!1!1!1!个" << "X个|X个\r\n";
    // Date is replaced before Member Name, so the "[Date]" brought in by the name comes too late
    // to be filled. No item field has that name either, so it is printed as it is.
    QTest::newRow("a value keeping a receipt placeholder")
        << "会员:[Member Name]" << QStringList{"Member Name=Y[Date]", "Date=2024-05-01"} << "" << true << "苹果"
        << "会员:Y[Date]\r\n";
}

void TestReceiptComposer::itemLines()
{
    QFETCH(QString, tmpl);
    QFETCH(QStringList, text);
    QFETCH(QString, message);
    QFETCH(bool, hasItems);
    QFETCH(QString, items);
    QFETCH(QString, expected);
    prepare(text, {}, hasItems ? &items : nullptr);
    QCOMPARE(Compose_Receipt(tmpl, QString(), message), expected);
    QCOMPARE(Compose_Receipt(tmpl, QString(), message, files_on_disk()), expected);
}

void TestReceiptComposer::goldenReceipt()
{
    Change_Settings().Shop_Name = "星光便利店";
    const QString tmpl = "[小票标题]\r\n"
                         "单号:[单号]  收银员:[收银员]\r\n"
                         "[日期] [时间]\r\n"
                         "[品名] [数量]x[单价]=[金额]\r\n"
                         "------------------------\r\n"
                         "合计:[合计]  现金:[现金]  找零:[找零]\r\n"
                         "[大写金额]  会员:[会员卡号]\r\n";
    const QString items = "可乐!  3.50!2!  7.00!  3.50!100!  0.00!瓶!330ml!!6901234567890!KL01! 1\r\n"
                          "薯片!  7.50!1!  7.50!  7.50!100!  0.00!袋!70g!!6909876543210!SP02! 2\r\n";
    prepare({"Numberic=1001", "Cashier=admin", "Date=2024-05-01", "Time=10:30:00", "Total=14.50",
             "Cash=20.00", "Change=5.50", "Member Card Id=M008"},
            {}, &items);
    QCOMPARE(Compose_Receipt(tmpl, "[店铺名称]\r\n", "谢谢惠顾\r\n"),
             QString("星光便利店\r\n"
                     "\r\n"
                     "单号:1001  收银员:admin\r\n"
                     "2024-05-01 10:30:00\r\n"
                     "可乐 2x  3.50=  7.00\r\n"
                     "薯片 1x  7.50=  7.50\r\n"
                     "------------------------\r\n"
                     "合计:14.50  现金:20.00  找零:5.50\r\n"
                     "壹拾肆元伍角  会员:M008\r\n"));
}

void TestReceiptComposer::weekdayPlaceholder()
{
    // The expected name is taken from the system locale, so the test holds in any language. No
    // exchange file is needed for this placeholder.
    const QString day = QLocale::system().dayName(QDate::currentDate().dayOfWeek(), QLocale::LongFormat);
    QCOMPARE(Compose_Receipt("[星期]|[Week]", "", ""), day + "|" + day + "\r\n");
}

void TestReceiptComposer::writerKeepsSeparatorsInsideFields()
{
    QCOMPARE(Items_List_Field("买一送一!"), QString("买一送一！"));
    const QString line = Items_List_Line({"买一送一!", "  1.00", "2", "  2.00", "  1.00", "100", "  0.00", "盒",
                                          "规格!A", "备注!", "690", "N1", " 1"});
    // Thirteen fields need exactly twelve separators. An ASCII "!" left inside a field would move
    // all fields after it by one place, so the writer puts the full-width "！" in its stead.
    QCOMPARE(line.count('!'), 12);
    const QString items = line + "\r\n";
    prepare({}, {}, &items);
    QCOMPARE(Compose_Receipt("[品名]|[数量]|[规格]|[备注]|[条码]|[序号]", "", ""),
             QString("买一送一！|2|规格！A|备注！|690| 1\r\n"));
}

void TestReceiptComposer::writerKeepsOneLinePerItem()
{
    // An item must stay on one line, since the reader takes a line end as the end of the item. CR
    // LF becomes one blank, not two, and a lone LF becomes one as well. The second item stops
    // after four fields, so its remark is empty.
    const QString items = Items_List_Line({"A", "1.00", "1", "1.00", "", "", "", "", "", "第一行\r\n第二行\n第三行"})
                        + "\r\n" + Items_List_Line({"B", "2.00", "1", "2.00"}) + "\r\n";
    prepare({}, {}, &items);
    QCOMPARE(Compose_Receipt("[品名]:[备注]", "", ""), QString("A:第一行 第二行 第三行\r\nB:\r\n"));
}

QTEST_MAIN(TestReceiptComposer)
#include "test_receipt_composer.moc"
