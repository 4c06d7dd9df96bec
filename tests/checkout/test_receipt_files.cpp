// The receipt exchange files as the receipt composer reads them: the
// [Text] values of a sale, the items list in receipt and settle form, the
// last receipt and its number.
#include "checkout_fixture.h"

#include "checkout/receipt_exchange.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "shell/unit_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened reads as empty, just like a file with no content. The tests compare
// the result with non-empty text, so a file that was never written fails them.
QByteArray fileBytes(const QString& relative)
{
    QFile f(Program_Path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

// Qt Test runs init and cleanup around each test function and around each row of a data-driven
// one, so no test sees receipt files left by another.
class TestReceiptFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemsListForms_data();
    void itemsListForms();
    void itemsListKeepsTheCursor();
    void saleValuesInOrder();
    void memberValues();
    void changeOrDebt_data();
    void changeOrDebt();
    void lastReceiptFiles();
    void clearingRemovesTheSaleFiles();
    void failedWritesAreReported_data();
    void failedWritesAreReported();

private:
    Sale_Receipt_Input sample() const;
    // Owns the folder on disk: resetting the pointer deletes it with all that the test wrote
    // there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReceiptFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Set_Program_Folder(m_dir->path());
    // Expected texts such as "9.00" rest on these formats, so they are set before any value is
    // formatted.
    Set_Current_Formats(QStringLiteral("0.00"), QStringLiteral("0.00"));
    // The receipt form pads its prices and amounts to this width: 4.50 becomes two spaces and
    // "4.50", a rate of 0 becomes five spaces and "0". The quantity stays unpadded.
    Change_Look().Receipt_Pad_Width = 6;
}

void TestReceiptFiles::cleanup()
{
    // The setting is cleared while the folder still exists, so that it does not go on pointing to
    // a deleted one.
    Set_Program_Folder(QString());
    m_dir.reset();
}

void TestReceiptFiles::itemsListForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // name!price!quantity!amount!list price!rate!discount!unit!model!note!barcode!article!line
    QTest::newRow("receipt form") << int(Items_List_Form::Receipt)
                                  << "可乐！大瓶!  4.50!2.00!  9.00!  5.00!     0!  1.00!个!标准!少冰 多糖!6901!HH-6901! 1"
                                  << "薯片!  6.00!1.00!  6.00!  6.00!     0!  0.00!个!标准!!6902!HH-6902! 2";
    // The settle form leaves the money unpadded and writes the rate as 0.00 where the receipt form
    // has a padded 0. The line number is two characters wide in both forms, and the first line's
    // amount is 2 x 4.50 = 9.00 in both.
    QTest::newRow("settle form") << int(Items_List_Form::Settle)
                                 << "可乐！大瓶!4.50!2.00!9.00!5.00!0.00!1.00!个!标准!少冰 多糖!6901!HH-6901! 1"
                                 << "薯片!6.00!1.00!6.00!6.00!0.00!0.00!个!标准!!6902!HH-6902! 2";
}

void TestReceiptFiles::itemsListForms()
{
    QFETCH(int, form);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Sale_Table t;
    // A "!" in a name or a line break in a note cannot shift the fields.
    t.add({1, "6901", "可乐!大瓶", 2, 5, 4.5, "2", "0", "0", "少冰\n多糖"});
    // This line has no note: its field must stay as an empty one between 标准 and the barcode, or
    // the fields after it would move.
    t.add({2, "6902", "薯片", 1, 6, 6});
    Write_Items_List(Items_List_Of(Read_Sale_Lines(t.table), Items_List_Form(form)));
    const QByteArray bytes = fileBytes("receipts/items_list.txt");
    // Checked on the raw bytes, before decoding: a byte order mark would stand in front of the
    // first line's name.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Each line ends with CR LF, the last one included.
    QCOMPARE(QString::fromUtf8(bytes), first + "\r\n" + second + "\r\n");
    // The split keeps empty parts, so the empty note counts as one of the 13 fields.
    const QStringList fields = second.split(QLatin1Char('!'));
    QCOMPARE(fields.size(), 13);
}

void TestReceiptFiles::itemsListKeepsTheCursor()
{
    Sale_Table t;
    for (int i = 1; i <= 3; ++i) t.add({i, QString::number(i), QStringLiteral("商品%1").arg(i)});
    // The cursor stands on the middle record, so a reader that starts at the cursor would miss the
    // first line, and one that does not put it back would leave it elsewhere than on 2.
    t.table.SetRecNo(2);
    QCOMPARE(Items_List_Of(Read_Sale_Lines(t.table), Items_List_Form::Settle).size(), 3);
    QCOMPARE(t.table.RecNo(), 2);
}

// The amounts fit together: 100 - 5 + 3 + 12 = 110 payable, and 100 cash + 10 debit card + 5
// cheque = 115 received, which leaves 5 change. Each test gets its own copy to alter.
Sale_Receipt_Input TestReceiptFiles::sample() const
{
    Sale_Receipt_Input in;
    in.receiptNumber = 1234;
    in.saleTime = QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30));
    in.cashier = "admin";
    in.cashierId = "01";
    in.subtotal = "100.00";
    in.discount = "5.00";
    in.discountRate = "95.5";
    in.tax = "3.00";
    in.shipping = "12.00";
    in.payable = "110.00";
    in.total = "110.00";
    in.quantity = "3.00";
    in.tenders.due = M("110");
    in.tenders.cash = M("100");
    in.tenders.debitCard = M("10");
    in.tenders.cheque = M("5");
    in.change = M("5");
    in.warehouse = "所有仓库";
    in.salesman = "张三";
    return in;
}

void TestReceiptFiles::saleValuesInOrder()
{
    // Two values are in the file before the sale is written: a note, which the sale must empty,
    // and a key that the sale does not write and must leave alone. Both keep their place at the
    // top, since the file is updated and not started anew.
    Write_Receipt_Text_Value("ReceiptNote", "上一单的备注");
    Write_Receipt_Text_Value("Extra", "留着");
    Write_Receipt_Text(Sale_Receipt_Text(sample()));
    TIniFile ini(Program_Path("receipts/receipt_text.ini"));
    const QStringList keys = ini.ReadSection("Text");
    const QStringList expected = {"ReceiptNote", "Extra", "Numberic", "Cashier", "Cashier_ID", "Date", "Time",
                                  "SubTotal", "TotalDiscount", "TotalDiscountRate", "Tax", "Tax1", "Tax2", "Tax3",
                                  "Shipping", "Payable", "Total", "Quantity", "Cash", "Credit Card", "Debit Card",
                                  "Gift Card", "Check", "Balance", "Paypal", "PayAmount", "Warehouse", "Debtor",
                                  "Debtor Phone", "Change", "Debt", "Salesman", "Member Card Id", "Member Name",
                                  "Current Points", "Total Points", "Card Balance", "Available times"};
    QCOMPARE(keys, expected);
    auto v = [&](const char* key) { return ini.ReadString("Text", QString::fromLatin1(key)); };
    QCOMPARE(v("Numberic"), QString("1234"));
    QCOMPARE(v("Date"), QString("2024-05-06"));
    QCOMPARE(v("Time"), QString("10:15:30"));
    // The key is written as "SubTotal"; looking it up in lower case shows that case does not
    // matter to the reader.
    QCOMPARE(v("subtotal"), QString("100.00"));
    // The rate is written as a whole number: 95.5 rounds up to 96.
    QCOMPARE(v("TotalDiscountRate"), QString("96"));
    QCOMPARE(v("Tax2"), QString("3.00"));
    QCOMPARE(v("Cash"), QString("100.00"));
    QCOMPARE(v("Debit Card"), QString("10.00"));
    QCOMPARE(v("Check"), QString("5.00"));
    QCOMPARE(v("Credit Card"), QString("0.00"));
    // The sum of the tenders, 100 + 10 + 5, and not the 110 due.
    QCOMPARE(v("PayAmount"), QString("115.00"));
    QCOMPARE(v("Warehouse"), QString("所有仓库"));
    QCOMPARE(v("Extra"), QString("留着"));
    // A sale without a member: the member keys are there, empty.
    for (const char* key : {"Member Card Id", "Member Name", "Current Points", "Total Points", "Card Balance",
                            "Available times"}) {
        // Presence is asserted apart from the text, so that a missing key is not taken for an
        // empty value.
        QVERIFY(ini.ValueExists("Text", QString::fromLatin1(key)));
        QCOMPARE(v(key), QString());
    }
    // The note of the previous sale is gone.
    QCOMPARE(v("ReceiptNote"), QString());
}

void TestReceiptFiles::memberValues()
{
    Sale_Receipt_Input in = sample();
    in.member = true;
    in.memberCard = "VIP001";
    in.memberName = "赵六";
    // The current points are handed over as ready text, while the total points, balance and times
    // are amounts that are formatted on writing: 112 becomes "112.00".
    in.currentPoints = "12.00";
    in.totalPoints = M("112");
    in.cardBalance = M("70");
    in.availableTimes = M("3");
    in.receiptNote = "送货上门";
    Write_Receipt_Text(Sale_Receipt_Text(in));
    TIniFile ini(Program_Path("receipts/receipt_text.ini"));
    QCOMPARE(ini.ReadString("Text", "Member Card Id"), QString("VIP001"));
    QCOMPARE(ini.ReadString("Text", "Member Name"), QString("赵六"));
    QCOMPARE(ini.ReadString("Text", "Current Points"), QString("12.00"));
    QCOMPARE(ini.ReadString("Text", "Total Points"), QString("112.00"));
    QCOMPARE(ini.ReadString("Text", "Card Balance"), QString("70.00"));
    QCOMPARE(ini.ReadString("Text", "Available Times"), QString("3.00"));
    QCOMPARE(ini.ReadString("Text", "ReceiptNote"), QString("送货上门"));
}

void TestReceiptFiles::changeOrDebt_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("changeText");
    QTest::addColumn<QString>("debtText");
    QTest::newRow("change") << "5" << "5.00" << "0.00";
    QTest::newRow("no change") << "0" << "0.00" << "0.00";
    QTest::newRow("debt") << "-20" << "0.00" << "-20.00";
}

void TestReceiptFiles::changeOrDebt()
{
    QFETCH(QString, change);
    QFETCH(QString, changeText);
    QFETCH(QString, debtText);
    Sale_Receipt_Input in = sample();
    in.change = Currency::fromString(change);
    Write_Receipt_Text(Sale_Receipt_Text(in));
    TIniFile ini(Program_Path("receipts/receipt_text.ini"));
    QCOMPARE(ini.ReadString("Text", "Change"), changeText);
    QCOMPARE(ini.ReadString("Text", "Debt"), debtText);
}

void TestReceiptFiles::lastReceiptFiles()
{
    Write_Last_Receipt("第一张\r\n合计:1.00\r\n");
    Write_Last_Receipt("第二张\r\n合计:2.00\r\n");
    // The second receipt replaces the first instead of following it. The text already ends with a
    // line break and the file holds one more after it.
    QCOMPARE(fileBytes("receipts/last_receipt.txt"), QString("第二张\r\n合计:2.00\r\n\r\n").toUtf8());
    Write_Last_Receipt_Id(41);
    Write_Last_Receipt_Id(42);
    QCOMPARE(TIniFile(Program_Path("receipts/last_receipt_id.ini")).ReadString("receipt", "id"), QString("42"));
}

void TestReceiptFiles::clearingRemovesTheSaleFiles()
{
    Write_Receipt_Text(Sale_Receipt_Text(sample()));
    Write_Items_List({QStringLiteral("可乐!1.00")});
    Write_Last_Receipt_Id(7);
    Clear_Receipt_Files();
    QVERIFY(!QFile::exists(Program_Path("receipts/receipt_text.ini")));
    QVERIFY(!QFile::exists(Program_Path("receipts/items_list.txt")));
    // The last receipt's number is not a sale file.
    QVERIFY(QFile::exists(Program_Path("receipts/last_receipt_id.ini")));
    // Nothing to clear is no failure.
    Clear_Receipt_Files();
}

void TestReceiptFiles::failedWritesAreReported_data()
{
    QTest::addColumn<QString>("blocked");   // made a folder, so it cannot be written
    QTest::addColumn<int>("write");
    QTest::newRow("values") << "receipts/receipt_text.ini" << 0;
    QTest::newRow("one value") << "receipts/receipt_text.ini" << 1;
    QTest::newRow("items list") << "receipts/items_list.txt" << 2;
    QTest::newRow("last receipt id") << "receipts/last_receipt_id.ini" << 3;
    QTest::newRow("clearing") << "receipts/receipt_text.ini" << 4;
}

void TestReceiptFiles::failedWritesAreReported()
{
    QFETCH(QString, blocked);
    QFETCH(int, write);
    // The file's path becomes a folder with a folder inside, so it can be neither opened for
    // writing nor removed. The clearing case needs the latter.
    QVERIFY(QDir().mkpath(Program_Path(blocked) + "/keep"));
    bool raised = false;
    try {
        switch (write) {
        case 0: Write_Receipt_Text(Sale_Receipt_Text(sample())); break;
        case 1: Write_Receipt_Text_Value("ReceiptNote", "x"); break;
        case 2: Write_Items_List({QStringLiteral("可乐!1.00")}); break;
        case 3: Write_Last_Receipt_Id(5); break;
        default: Clear_Receipt_Files(); break;
        }
    } catch (const Receipt_File_Error& e) {
        raised = true;
        // The message must name the file concerned, here only its last part, such as
        // "items_list.txt".
        QVERIFY2(e.message().contains(QFileInfo(blocked).fileName()), qPrintable(e.message()));
    }
    // Without this check a write that fails silently would pass, since the catch block would
    // simply not run.
    QVERIFY(raised);
}

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestReceiptFiles)
#include "test_receipt_files.moc"
