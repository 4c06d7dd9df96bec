// The label rules as plain functions: the byte cut of barcodes and names,
// the label count, the roll-printer check and its notes, the label formats
// of both print menus, the CSV header of a label list, and the shipped
// templates (page sizes, capacities, the objects the prints set).
#include "catalogue/label_rules.h"
#include "core/program_paths.h"
#include "platform/report/report_data.h"
#include "platform/report/report_engine.h"

#include <QtTest>

// Feeds fixed inputs to the label functions and compares the answers with literal values, so a
// changed blank or full stop in a caption or note fails here. Where a method has a partner ending
// in _data, Qt Test runs it once per row of that table, and QFETCH reads the columns by name. The
// cut, count, printer and CSV checks work on plain strings, the format checks read the two menu
// lists, and templates() loads the shipped files and lays out rows to count pages. No state passes
// from one test to the next.
class TestLabelRules : public QObject {
    Q_OBJECT
private slots:
    void cutText_data();
    void cutText();
    void labelCount_data();
    void labelCount();
    void rollPrinter_data();
    void rollPrinter();
    void rollNotes();
    void formats();
    void csvHeader_data();
    void csvHeader();
    void templates_data();
    void templates();
};

void TestLabelRules::cutText_data()
{
    // The limit counts UTF-8 bytes, not characters: a digit or Latin letter takes 1, each Chinese
    // character here 3.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("cut");
    QTest::newRow("short") << "6901234" << 20 << "6901234";
    QTest::newRow("exactly 20") << "12345678901234567890" << 20 << "12345678901234567890";
    QTest::newRow("24 characters") << "123456789012345678901234" << 20 << "12345678901234567890";
    // Thirteen characters make 39 bytes and a fourteenth would make 42, so the cut stops one byte
    // short of 40 instead of splitting a character.
    QTest::newRow("15 Chinese into 40") << "一二三四五六七八九十一二三四五" << 40 << "一二三四五六七八九十一二三";
    QTest::newRow("13 Chinese fit 39") << "一二三四五六七八九十一二三" << 40 << "一二三四五六七八九十一二三";
    // The two Chinese characters take 6 bytes, which leaves 14 for the letters A to N: exactly 20.
    QTest::newRow("mixed: a Chinese one would split") << QString("可乐ABCDEFGHIJKLMNOPQ") << 20
                                                      << QString("可乐ABCDEFGHIJKLMN");
    QTest::newRow("Chinese at the edge") << QString("123456789012345678可") << 20 << QString("123456789012345678");
    // The combining accent takes 2 bytes. The e alone would be byte 20, but letter and accent
    // together reach 22, so both go and 19 letters stay.
    QTest::newRow("accent stays on its letter") << QString::fromUtf8("abcdefghijklmnopqrse\xcc\x81") << 20
                                               << QString("abcdefghijklmnopqrs");
    // The last character takes 4 bytes in UTF-8 and two QChars in the QString. Cutting between the
    // two would leave half a character, so the whole pair is dropped.
    QTest::newRow("surrogate pair") << QString::fromUtf8("1234567890123456789\xf0\x9f\x98\x80") << 20
                                    << QString("1234567890123456789");
    QTest::newRow("empty") << "" << 20 << "";
    // One character of 3 bytes cannot fit into 2, so the result is empty.
    QTest::newRow("nothing fits") << "一" << 2 << "";
}

void TestLabelRules::cutText()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, cut);
    QCOMPARE(Cut_Label_Text(text, bytes), cut);
    // Measures the result itself, so a row whose expected text was typed too long fails as well.
    QVERIFY(Cut_Label_Text(text, bytes).toUtf8().size() <= bytes);
}

void TestLabelRules::labelCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::newRow("5") << "5" << 5;
    QTest::newRow("blanks around") << " 12 " << 12;
    // Input that does not read as a whole number counts as one label: empty, letters, decimals and
    // overflow alike.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("text") << "abc" << 1;
    QTest::newRow("decimal") << "2.5" << 1;
    // Zero and negative numbers come back as typed, so a caller cannot take the result to be at
    // least 1.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << -3;
    // 99999999999 is beyond the 2147483647 a 32-bit int can hold; it becomes 1 and is not clipped
    // to the maximum.
    QTest::newRow("too big for a number") << "99999999999" << 1;
    QTest::newRow("full-width digits are text") << "５" << 1;
}

void TestLabelRules::labelCount()
{
    QFETCH(QString, typed);
    QFETCH(int, count);
    QCOMPARE(Label_Count(typed), count);
}

void TestLabelRules::rollPrinter_data()
{
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<bool>("installed");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("office only") << QStringList{"HP_LaserJet", "PDF"} << false;
    // The letters TSC count in either case and anywhere inside a printer's name.
    QTest::newRow("TSC upper case") << QStringList{"PDF", "TSC_TDP-245"} << true;
    QTest::newRow("mixed case inside") << QStringList{"label-Tsc/roll"} << true;
    // Joined together the two names would read "tsc". Each name has to be searched on its own for
    // this to stay false.
    QTest::newRow("split over two names") << QStringList{"ts", "c"} << false;
}

void TestLabelRules::rollPrinter()
{
    QFETCH(QStringList, printers);
    QFETCH(bool, installed);
    QCOMPARE(Roll_Printer_Installed(printers), installed);
}

void TestLabelRules::rollNotes()
{
    QCOMPARE(Roll_Printer_Install_Message(),
             QString("请先安装TSC TDP 245打印驱动程序，然后配合TSC条码打印机或佳博3120TN，即可打印条码。"));
    // With true as second argument a blank follows "GP-3120TN。"; with false, as for R4030 below,
    // there is none. The size is repeated in the text: R3020 gives 长30MM and 宽20MM.
    QCOMPARE(Roll_Printer_Note("R3020", true),
             QString("首次使用，需要在打印机设置---打印机首选项---页面设置中新建一个名为R3020,长30MM,宽20MM的,左1.3MM,右1.3MM的卷才行。"
                     "并且在卷页面中设置，设置方式：热敏；类型：有间距的标签；间距高度：2.0MM. 打印机型号：GP-3120TN。 "
                     "驱动名称:TSC TDP-245 纸张型号：R3020 热敏 不干胶。"));
    QCOMPARE(Roll_Printer_Note("R4030", false),
             QString("首次使用，需要在打印机设置---打印机首选项---页面设置中新建一个名为R4030,长40MM,宽30MM的,左1.3MM,右1.3MM的卷才行。"
                     "并且在卷页面中设置，设置方式：热敏；类型：有间距的标签；间距高度：2.0MM. 打印机型号：GP-3120TN。"
                     "驱动名称:TSC TDP-245 纸张型号：R4030 热敏 不干胶。"));
    QCOMPARE(Roll_Printer_Note("R5030", true),
             QString("首次使用，需要在打印机设置---打印机首选项---页面设置中新建一个名为R5030,长50MM,宽30MM的,左1.3MM,右1.3MM的卷才行。"
                     "并且在卷页面中设置，设置方式：热敏；类型：有间距的标签；间距高度：2.0MM. 打印机型号：GP-3120TN。 "
                     "驱动名称:TSC TDP-245 纸张型号：R5030 热敏 不干胶。"));
}

void TestLabelRules::formats()
{
    const QList<Label_Format>& items = Item_Label_Formats();
    QCOMPARE(items.size(), 8);
    QStringList files, checked, withoutPrice;
    for (const Label_Format& f : items) {
        files << f.templateFile;
        if (f.rollCheck) checked << f.entry;
        if (!f.priceObjects) withoutPrice << f.entry;
    }
    // The lists are compared in order, so moving a format within the menu fails here too.
    QCOMPARE(files, (QStringList{"barcode_code128b.lrf", "barcode_code128b_5_13.lrf", "barcode_code128b_5_9.lrf",
                                 "barcode_code128b_r5070.lrf", "barcode_code128b_r5030.lrf", "barcode_code128b_r4030.lrf",
                                 "barcode_code128b_r3020.lrf", "barcode_code128b_r2010.lrf"}));
    QCOMPARE(checked, (QStringList{"MenuItem_R5030", "MenuItem_R4030", "MenuItem_R3020"}));
    QCOMPARE(withoutPrice, QStringList{"MenuItem_R2010"});
    // The item list's R4030 note lacks the blank; the label window's has it.
    QCOMPARE(Find_Label_Format(items, "MenuItem_R4030A")->note, Roll_Printer_Note("R4030", false));
    // The look-up also answers to names other than the entry's own: the spelling with "Barcodes"
    // finds the entry spelled "Barcode".
    QCOMPARE(Find_Label_Format(items, "MenuItem_Barcodes_3_8")->entry, QString("MenuItem_Barcode_3_8"));

    const QList<Label_Format>& window = Label_Window_Formats();
    QCOMPARE(window.size(), 6);
    // The list is used again; without the clear the eight item templates would stand before the
    // six of the window.
    files.clear();
    for (const Label_Format& f : window) {
        files << f.templateFile;
        QVERIFY(f.priceObjects);
        // In this menu the roll check goes with the MenuItem_R prefix. The item list does not
        // follow that rule: its MenuItem_R2010 has no check.
        QCOMPARE(f.rollCheck, f.entry.startsWith("MenuItem_R"));
    }
    QCOMPARE(files, (QStringList{"code128b.lrf", "code128b_5_13.lrf", "code128b_5_9.lrf", "code128b_R5030.lrf",
                                 "code128b_R4030.lrf", "code128b_R3020.lrf"}));
    QCOMPARE(Find_Label_Format(window, "MenuItem_R4030")->note, Roll_Printer_Note("R4030", true));
    // A name the list does not hold gives a null pointer.
    QVERIFY(!Find_Label_Format(window, "MenuItem_R2010"));

    // The first two captions differ only in their leading blanks, one here and two in the next.
    QCOMPARE(Item_Label_Default_Caption(), QString(" 售价 :"));
    QCOMPARE(Label_Window_Default_Caption(), QString("  售价 :"));
    QCOMPARE(Label_Window_Edit_Default_Caption(), QString("零售价"));
}

void TestLabelRules::csvHeader_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<bool>("fits");
    QTest::newRow("export") << QStringList{"条码", "品名", "零售价"} << true;
    QTest::newRow("with blanks") << QStringList{" 条码", "品名 ", "零售价"} << true;
    QTest::newRow("other order") << QStringList{"品名", "条码", "零售价"} << true;
    // Field names are accepted in either case, and the price column may be missing.
    QTest::newRow("field names") << QStringList{"tiao_ma", "PIN_MING"} << true;
    QTest::newRow("row number first") << QStringList{"序号", "条码", "品名", "零售价"} << true;
    QTest::newRow("barcode alone") << QStringList{"条码"} << true;
    QTest::newRow("no barcode") << QStringList{"品名", "零售价"} << false;
    // One unknown column refuses the whole header, even with the barcode and name present.
    QTest::newRow("other columns") << QStringList{"条码", "品名", "进价"} << false;
    QTest::newRow("a member list") << QStringList{"卡号", "姓名", "电话"} << false;
    // A known column may appear only once.
    QTest::newRow("twice") << QStringList{"条码", "条码"} << false;
    QTest::newRow("data in the header") << QStringList{"6901234", "可乐", "2.50"} << false;
}

void TestLabelRules::csvHeader()
{
    QFETCH(QStringList, header);
    QFETCH(bool, fits);
    QCOMPARE(Label_Csv_Header_Fits(header), fits);
}

void TestLabelRules::templates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<bool>("priceObjects");
    // The templates of the two menus bind to datasets of different names, so each row says which
    // one has to receive the rows.
    const QString item = "frDBDataSet_Barcodes", window = "frDBDataSet_TIAO_MA";
    const QSizeF a4(210, 297);
    // The capacity is columns times rows: 3*8 is 24, 5*13 is 65 and 5*9 is 45. Page sizes are in
    // millimetres, width first.
    QTest::newRow("3*8") << "barcode_code128b.lrf" << item << a4 << 24 << true;
    QTest::newRow("5*13") << "barcode_code128b_5_13.lrf" << item << a4 << 65 << true;
    QTest::newRow("5*9") << "barcode_code128b_5_9.lrf" << item << a4 << 45 << true;
    QTest::newRow("R5070") << "barcode_code128b_r5070.lrf" << item << QSizeF(50, 70) << 1 << true;
    QTest::newRow("R5030") << "barcode_code128b_r5030.lrf" << item << QSizeF(50, 30) << 1 << true;
    QTest::newRow("R4030") << "barcode_code128b_r4030.lrf" << item << QSizeF(40, 30) << 1 << true;
    QTest::newRow("R3020") << "barcode_code128b_r3020.lrf" << item << QSizeF(30, 20) << 1 << true;
    // The only template without price objects, in step with priceObjects of MenuItem_R2010 in
    // formats().
    QTest::newRow("R2010") << "barcode_code128b_r2010.lrf" << item << QSizeF(20, 10) << 1 << false;
    QTest::newRow("window 3*8") << "code128b.lrf" << window << a4 << 24 << true;
    QTest::newRow("window 5*13") << "code128b_5_13.lrf" << window << a4 << 65 << true;
    QTest::newRow("window 5*9") << "code128b_5_9.lrf" << window << a4 << 45 << true;
    QTest::newRow("window R5030") << "code128b_R5030.lrf" << window << QSizeF(50, 30) << 1 << true;
    QTest::newRow("window R4030") << "code128b_R4030.lrf" << window << QSizeF(40, 30) << 1 << true;
    QTest::newRow("window R3020") << "code128b_R3020.lrf" << window << QSizeF(30, 20) << 1 << true;
}

void TestLabelRules::templates()
{
    QFETCH(QString, file);
    QFETCH(QString, dataset);
    QFETCH(QSizeF, page);
    QFETCH(int, perPage);
    QFETCH(bool, priceObjects);
    ReportEngine report;
    QString error;
    QVERIFY2(report.loadFile(Shipped_Resources_Folder() + "/reports/" + file, &error), qPrintable(error));
    QCOMPARE(report.reportTemplate()->pageSize, page);
    // Caption and value go together: a template has both objects or neither.
    QCOMPARE(report.hasObject("Memo_LING_SHOU_JIA"), priceObjects);
    QCOMPARE(report.hasObject("Memo_LING_SHOU_JIA_VALUE"), priceObjects);
    // One page holds exactly the labels its caption promises.
    ReportTable rows({"TIAO_MA", "PIN_MING", "LING_SHOU_JIA"});
    // The barcodes are "69" and the index padded to six digits, so row 7 gets "69000007".
    for (int i = 0; i < perPage; ++i) rows.addRow({QString("69%1").arg(i, 6, 10, QChar('0')), "可乐", 2.5});
    report.setDataSource(dataset, &rows);
    QCOMPARE(report.pageCount(), 1);
    // One row over the capacity has to open a second page: with 3*8, 24 rows give one page and 25
    // give two. A template holding more labels than stated would pass the first count but fail
    // this one.
    rows.addRow({"1", "x", 1.0});
    report.setDataSource(dataset, &rows);
    QCOMPARE(report.pageCount(), 2);
}

QTEST_MAIN(TestLabelRules)
#include "test_label_rules.moc"
