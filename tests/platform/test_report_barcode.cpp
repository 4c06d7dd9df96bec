// Barcode labels: the Code 128 symbols the report draws are read back by a
// decoder (zbarimg) from the rendered page, as a scanner at the till would.
#include "platform/report/report_barcode.h"
#include "platform/report/report_engine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 40 x 30 mm roll label: name, barcode with its digits, price.
const char* Roll_Label = R"(
report page=40x30 margins=1.3,1,1.3,1 size=7
band data height=28 dataset=frDBDataSet_Barcodes
text Memo_PIN_MING x=0 y=0 w=37.4 h=5 align=center text="[PIN_MING]"
barcode Barcode1 x=0 y=5.5 w=37.4 h=15 type=code128b text="[TIAO_MA]"
text Memo_LING_SHOU_JIA x=0 y=21.5 w=16 h=5 text=" 售价 :"
text Memo_LING_SHOU_JIA_VALUE x=16 y=21.5 w=21.4 h=5 format=number mask=0.00 text="[LING_SHOU_JIA]"
)";

// An A4 sheet of 3 x 8 labels.
const char* Sheet_Label = R"(
report page=A4 margins=0,0.5,0,0.5 size=8
band data height=37 columns=3 gap=0
text Memo_PIN_MING x=3 y=2 w=64 h=5 align=center text="[PIN_MING]"
barcode Barcode1 x=3 y=8 w=64 h=20 type=code128b text="[TIAO_MA]"
)";

// Decoded symbols of an image, "CODE-128:data" lines in reading order.
QStringList Decode(const QImage& image, QString* diagnostics)
{
    // The page goes through a PNG file because zbarimg is a separate program that reads files. The
    // folder and the picture go away when the function returns.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    if (!image.save(png)) return {};
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    // An image that cannot be saved, or a decoder that does not finish within 60 seconds, gives an
    // empty list, the same as a page without symbols.
    if (!p.waitForFinished(60000)) return {};
    if (diagnostics) *diagnostics = QString::fromUtf8(p.readAllStandardError());
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lines are sorted as text, whatever the places of the symbols on the page. A test that
    // expects several symbols has to sort its own list too.
    out.sort();
    return out;
}

} // namespace

class TestReportBarcode : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Set_Report_Output_Hook({}); }
    void encodedWidthFollowsTheSymbology_data();
    void encodedWidthFollowsTheSymbology();
    void rollLabelReadsBack_data();
    void rollLabelReadsBack();
    void sheetOfLabelsReadsBackEveryLabel();
    void labelPdfReadsBack();
    void dataTheSymbologyCannotCarryPrintsAsText();
};

void TestReportBarcode::encodedWidthFollowsTheSymbology_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("modules");
    // Start (11) + 11 per symbol character + check (11) + stop (13).
    QTest::newRow("one character") << "A" << 11 + 11 + 11 + 13;
    // Thirteen digits come to 11 + 143 + 11 + 13 = 178 modules. Each digit takes a symbol
    // character of its own; code set C would pack digits in pairs and give a shorter symbol.
    QTest::newRow("thirteen characters") << "6901234567892" << 11 + 13 * 11 + 11 + 13;
    QTest::newRow("lower case") << "abc" << 11 + 3 * 11 + 11 + 13;
}

void TestReportBarcode::encodedWidthFollowsTheSymbology()
{
    QFETCH(QString, data);
    QFETCH(int, modules);
    const ReportBarcode code = Encode_Code128(data, true);
    QVERIFY2(code.ok, qPrintable(code.error));
    QCOMPARE(code.modules, modules);
    // Bars stay inside the symbol, do not overlap, and start and end it.
    int end = 0;
    // Each bar is a pair of start module and width. `end` is the first module after the previous
    // bar, so a start before it would be an overlap, and a start beyond it leaves a space between
    // the bars.
    for (const auto& bar : code.bars) {
        QVERIFY(bar.first >= end);
        QVERIFY(bar.second >= 1 && bar.second <= 4);
        end = bar.first + bar.second;
    }
    QCOMPARE(code.bars.first().first, 0);
    // The stop pattern closes with a bar, so the last bar has to reach the full width.
    QCOMPARE(end, modules);
}

void TestReportBarcode::rollLabelReadsBack_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<int>("dpi");
    QTest::newRow("EAN digits, 300 dpi") << "6901234567892" << 300;
    // The hardest case for the drawing: 178 modules in at most 37.4 mm leave about 1.7 dots for a
    // module at 203 dpi, against about 2.5 at 300 dpi.
    QTest::newRow("EAN digits, 203 dpi thermal") << "6901234567892" << 203;
    QTest::newRow("letters and dash") << "ABC-123" << 300;
    QTest::newRow("lower case and blank") << "tea 500g" << 300;
    QTest::newRow("short") << "7" << 300;
}

void TestReportBarcode::rollLabelReadsBack()
{
    QFETCH(QString, barcode);
    QFETCH(int, dpi);
    ReportTable labels({"TIAO_MA", "PIN_MING", "LING_SHOU_JIA"});
    labels.addRow({barcode, QStringLiteral("农夫山泉550ml"), 2.5});
    labels.addRow({barcode, QStringLiteral("农夫山泉550ml"), 2.5});
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QString::fromUtf8(Roll_Label), &error), qPrintable(error));
    r.setDataSource(QStringLiteral("frDBDataSet_Barcodes"), &labels);
    // The margins leave 30 - 2 = 28 mm of the page's height, exactly one data band.
    QCOMPARE(r.pageCount(), 2);   // one label per page of the roll
    // Texts come in the template's order. The price 2.5 passes through mask 0.00 and prints as
    // 2.50; the barcode object gives its data as its text.
    QCOMPARE(r.prepare().pageTexts(0), (QStringList{"农夫山泉550ml", barcode, " 售价 :", "2.50"}));
    QString diagnostics;
    // Pages count from 0, so this is the second label, which shows that the later pages of the
    // roll carry their barcode as well.
    QCOMPARE(Decode(r.renderPage(1, dpi), &diagnostics), QStringList{QStringLiteral("CODE-128:") + barcode});
}

void TestReportBarcode::sheetOfLabelsReadsBackEveryLabel()
{
    ReportTable labels({"TIAO_MA", "PIN_MING"});
    const QStringList codes = {"6901234567892", "6920202888883", "A1B2C3"};
    for (const QString& c : codes) labels.addRow({c, QStringLiteral("商品") + c});
    ReportEngine r;
    QVERIFY(r.loadText(QString::fromUtf8(Sheet_Label)));
    // The band in Sheet_Label names no dataset, and the rows reach it under the name used here.
    r.setDataSource(QStringLiteral("frDBDataSet_TIAO_MA"), &labels);
    // Three labels fill one line of three columns, so one page holds them.
    QCOMPARE(r.pageCount(), 1);
    QStringList expected;
    for (const QString& c : codes) expected << QStringLiteral("CODE-128:") + c;
    // Decode returns its lines sorted, so the expected ones are put in the same order.
    expected.sort();
    QCOMPARE(Decode(r.renderPage(0, 300), nullptr), expected);
}

void TestReportBarcode::labelPdfReadsBack()
{
    // The PDF (and printer) path draws the bars as vectors; rasterised by
    // another program they must still scan.
    ReportTable labels({"TIAO_MA", "PIN_MING", "LING_SHOU_JIA"});
    labels.addRow({QStringLiteral("6901234567892"), QStringLiteral("农夫山泉550ml"), 2.5});
    ReportEngine r;
    QVERIFY(r.loadText(QString::fromUtf8(Roll_Label)));
    r.setDataSource(QStringLiteral("frDBDataSet_Barcodes"), &labels);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
    QVERIFY(r.exportPdf(pdf));
    // With this variable set to a folder, the PDF is also copied there, since the temporary folder
    // is deleted at the end of the test.
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS")).filePath(QStringLiteral("label.pdf")));
    QProcess p;
    // pdftoppm adds the page number and the extension to the name it is given, so page 1 of this
    // one-page file becomes page-1.png.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                                         dir.filePath(QStringLiteral("page"))});
    QVERIFY(p.waitForFinished(60000));
    QImage page(dir.filePath(QStringLiteral("page-1.png")));
    QVERIFY(!page.isNull());
    // Turns pixels back into millimetres: 40 mm at 300 dpi is about 472 pixels, and rounding to
    // whole millimetres absorbs the part of a pixel lost or gained.
    QCOMPARE(qRound(page.width() * 25.4 / 300), 40);
    QCOMPARE(qRound(page.height() * 25.4 / 300), 30);
    QCOMPARE(Decode(page, nullptr), QStringList{QStringLiteral("CODE-128:6901234567892")});
}

void TestReportBarcode::dataTheSymbologyCannotCarryPrintsAsText()
{
    // Code 128 has no symbol characters for Chinese text, so the encoder refuses it with a
    // message. It refuses an empty string as well.
    const ReportBarcode code = Encode_Code128(QStringLiteral("条码"), true);
    QVERIFY(!code.ok);
    QVERIFY(!code.error.isEmpty());
    QVERIFY(!Encode_Code128(QString(), true).ok);

    ReportTable labels({"TIAO_MA", "PIN_MING", "LING_SHOU_JIA"});
    labels.addRow({QStringLiteral("条码"), QStringLiteral("散装"), 1});
    ReportEngine r;
    QVERIFY(r.loadText(QString::fromUtf8(Roll_Label)));
    r.setDataSource(QStringLiteral("frDBDataSet_Barcodes"), &labels);
    const QImage page = r.renderPage(0, 300);
    // The page itself must still be drawn; refused data costs the label its barcode and not its
    // page.
    QVERIFY(!page.isNull());
    QCOMPARE(Decode(page, nullptr), QStringList());
}

QTEST_MAIN(TestReportBarcode)
#include "test_report_barcode.moc"
