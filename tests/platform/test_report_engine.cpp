// The report engine: template reading, number and date formats, references,
// pagination, the missing-template message, the shipped templates' named
// objects, the dataset adapter, and a PDF file or a print that fails.
#include "core/currency.h"
#include "core/dataset.h"
#include "core/program_paths.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_format.h"
#include "platform/report/report_layout.h"
#include "support/file_size_limit.h"
#include "support/report_pdf_text.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Items of a page whose object has the given name.
QList<ReportPlacedItem> Items(const PreparedReport& r, int page, const QString& name)
{
    // Returns copies in the order of the page, each still pointing to its template object. The
    // name has to match in letter case too, unlike the names given to setText.
    QList<ReportPlacedItem> out;
    for (const ReportPlacedItem& item : r.pages[page].items)
        if (item.object->name == name) out << item;
    return out;
}

// A 100 mm page: 10 mm margins, title 10, page header 5, column header 5,
// rows 10, summary 15, footer 10. The body ends at 80 mm, so page 1 holds
// rows from 30 to 80 (5 rows) and later pages rows from 20 to 80 (6 rows).
const char* Paging_Template = R"(
report page=100x100 margins=10
band title height=10
text T x=0 y=0 w=80 h=10 text="title"
band page_header height=5
text PH x=0 y=0 w=80 h=5 text="header"
band column_header height=5
text CH x=0 y=0 w=80 h=5 text="columns"
band data height=10
text D x=0 y=0 w=80 h=10 text="[N]"
band summary height=15
text S x=0 y=0 w=80 h=15 text="summary"
band page_footer height=10
text F x=0 y=0 w=80 h=10 text="[Page#]/[TOTALPAGES]"
)";

// A list on a 100 mm page (body from 10 to 90 mm): name, unit and amount
// in a grid of framed cells of 7 mm.
const char* Grid_Template = R"(
report page=100x100 margins=10 size=9
band column_header height=6
text CH x=0 y=0 w=80 h=6 text="columns"
band data height=7
text Name x=0 y=0 w=30 h=7 frame=all text="[NAME]"
text Unit x=30 y=0 w=15 h=7 frame=all text="[UNIT]"
text Amount x=45 y=0 w=35 h=7 frame=all align=right format=number mask="0.00" text="[AMOUNT]"
band summary height=8
text S x=0 y=0 w=80 h=8 text="total"
)";

// The font of the grid's cells as the pages draw it: at the PDF files'
// resolution (600 dpi) and the printers' (1200 dpi), each advance rounded to
// whole dots; a text takes the width of the wider.
struct GridFont {
    // These images of one pixel are never drawn on. They lend QFontMetricsF their resolution, so
    // text is measured as on a device of that many dots.
    QImage pdf{1, 1, QImage::Format_RGB32}, printer{1, 1, QImage::Format_RGB32};
    QFont font;
    GridFont()
    {
        // QImage takes dots per metre: 600 dpi divided by 0.0254 m to the inch is about 23,622.
        pdf.setDotsPerMeterX(qRound(600 / 0.0254));
        pdf.setDotsPerMeterY(qRound(600 / 0.0254));
        printer.setDotsPerMeterX(qRound(1200 / 0.0254));
        printer.setDotsPerMeterY(qRound(1200 / 0.0254));
        // Grid_Template names no font, so the default family of an empty ReportTemplate applies;
        // the 9 points repeat its size=9 and have to change with it.
        font.setFamilies(Report_Font_Families(ReportTemplate().fontFamily));
        font.setPointSizeF(9);
    }
    double width(const QString& text) const
    {
        // Advances are in dots, so dots x 25.4 / dpi gives millimetres, which makes the two
        // resolutions comparable.
        return qMax(QFontMetricsF(font, &pdf).horizontalAdvance(text) * 25.4 / 600,
                    QFontMetricsF(font, &printer).horizontalAdvance(text) * 25.4 / 1200);
    }
    // A line of Chinese text as lines are set one under the other.
    double line() const
    {
        // The height of two lines less the height of one is the distance from line to line, which
        // includes any leading that a single line would not show. The huge rectangle keeps the
        // text from being wrapped or limited.
        const QFontMetricsF fm(font, &printer);
        const QRectF big(0, 0, 1e6, 1e6);
        return (fm.boundingRect(big, 0, QStringLiteral("国\n国")).height() - fm.boundingRect(big, 0, QStringLiteral("国")).height()) * 25.4 / 1200;
    }
};

// A file that cannot be opened gives an empty array, so the checks on its first bytes fail instead
// of reading nothing unnoticed.
QByteArray Report_File_Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows carry their own numbers, row1, row2 and so on, so a test sees from the texts whether
// one was lost, repeated or moved.
ReportTable Numbered_Rows(int count)
{
    ReportTable t({"N"});
    for (int i = 1; i <= count; ++i) t.addRow({QStringLiteral("row%1").arg(i)});
    return t;
}

} // namespace

// Most subjects come as a pair: the function ending in _data fills a table, and its partner runs
// once for each row of it. Each run starts with an empty program folder, so a template file is
// there only when the test puts it there; tests that need just a layout use loadText.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void numberMask_data();
    void numberMask();
    void plainAndDateText_data();
    void plainAndDateText();
    void references_data();
    void references();
    void pagination_data();
    void pagination();
    void labelsFillAcrossThenDown();
    void slipIsOnePageAsTallAsItsContents();
    void numberWiderThanItsCellShowsWhole();
    void rowsGrowToHoldLongTexts();
    void rowTallerThanAPageGoesOnOverTheNext();
    void labelsKeepTheirHeight_data();
    void labelsKeepTheirHeight();
    void parseErrorsNameTheLine_data();
    void parseErrorsNameTheLine();
    void missingTemplateSaysSo_data();
    void missingTemplateSaysSo();
    void brokenTemplateSaysWhatIsWrong();
    void shippedTemplatesHoldTheObjectsTheWindowsFill_data();
    void shippedTemplatesHoldTheObjectsTheWindowsFill();
    void textsAndFormatsBelongToTheLoadedTemplate();
    void outputHookReplacesPreviewPrintAndDesign();
    void datasetRowsAsTheGridShowsThem();
    void previewLeadsWithPrintAndSave();
    void pdfIsOfferedUnderTheReportsName_data();
    void pdfIsOfferedUnderTheReportsName();
    void pdfThatCannotBeWrittenWholeIsNotSaved_data();
    void pdfThatCannotBeWrittenWholeIsNotSaved();
    void printerThatCannotStartPrintsNothing();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestReportEngine::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    Set_Program_Folder(m_folder->path());
}

// Undoes what a test may have changed for the whole program. The folder setting goes first and the
// temporary folder after it, so the setting does not point to a deleted folder.
void TestReportEngine::cleanup()
{
    Set_Report_Output_Hook({});
    Set_Program_Folder(QString());
    m_folder.reset();
}

void TestReportEngine::numberMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << "0.00" << QVariant(1234.5) << "1234.50";
    QTest::newRow("grouping") << "#,##0.00" << QVariant(1234567.891) << "1,234,567.89";
    QTest::newRow("grouping, small") << "#,##0.00" << QVariant(12.3) << "12.30";
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 requires rounding the decimal digits, and the next row requires the
    // same distance from zero for negative values.
    QTest::newRow("half away from zero") << "0.00" << QVariant(2.675) << "2.68";
    QTest::newRow("half away, negative") << "0.00" << QVariant(-2.675) << "-2.68";
    // The sign is decided after rounding: -0.004 becomes 0.00, and a minus before a zero would be
    // wrong.
    QTest::newRow("rounds to zero, no sign") << "#,##0.00" << QVariant(-0.004) << "0.00";
    // Rounding 9.999 to two places carries through both decimals into the integer part and adds a
    // digit there.
    QTest::newRow("carry into integer") << "0.00" << QVariant(9.999) << "10.00";
    QTest::newRow("literal suffix") << "0.00元" << QVariant(-5) << "-5.00元";
    QTest::newRow("quoted literal") << "\"¥\"#,##0.00" << QVariant(1000) << "¥1,000.00";
    QTest::newRow("optional decimals") << "0.##" << QVariant(2.5) << "2.5";
    // A # prints a decimal only where there is one to show. For 3.0 none is left, and the decimal
    // point goes too.
    QTest::newRow("optional decimals, whole") << "0.##" << QVariant(3.0) << "3";
    QTest::newRow("no decimals") << "0" << QVariant(2.5) << "3";
    // Seventeen significant digits are more than a double can hold reliably, so the amount starts
    // as a Currency. The grouping covers all thirteen integer digits, and .4567 rounds to .46.
    QTest::newRow("currency value") << "#,##0.00" << Currency::fromString("1234567890123.4567").toVariant()
                                    << "1,234,567,890,123.46";
    // Numbers that arrive as text are read as numbers first, exponent included: 1e-04 is 0.0001.
    QTest::newRow("database text, exponent") << "0.0000" << QVariant("1e-04") << "0.0001";
    QTest::newRow("integer") << "0.00" << QVariant(12) << "12.00";
    // A semicolon separates the sections for positive, negative and zero values. The negative
    // section brings its own sign, here the brackets, so no minus is put before it: (3.50) and not
    // -(3.50).
    QTest::newRow("negative section") << "0.00;(0.00)" << QVariant(-3.5) << "(3.50)";
    QTest::newRow("zero section") << "0.00;-0.00;\"-\"" << QVariant(0) << "-";
    QTest::newRow("empty mask") << "" << QVariant(2.50) << "2.5";
    // Text that is no number prints unchanged in spite of the mask, so the reader sees what the
    // data holds.
    QTest::newRow("not a number stays") << "0.00" << QVariant("abc") << "abc";
    // A null value is not zero: the cell stays empty and does not show 0.00.
    QTest::newRow("null prints empty") << "0.00" << QVariant() << "";
}

void TestReportEngine::numberMask()
{
    QFETCH(QString, mask);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(Report_Format_Number(mask, value), expected);
}

void TestReportEngine::plainAndDateText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    const QDateTime dt(QDate(2024, 3, 5), QTime(9, 7, 1));
    QTest::newRow("date-time plain") << QVariant(dt) << "" << "2024-03-05 09:07:01";
    QTest::newRow("date plain") << QVariant(dt.date()) << "" << "2024-03-05";
    QTest::newRow("date-time masked") << QVariant(dt) << "yyyy年M月d日" << "2024年3月5日";
    // Text from a database is read as a date first, and the mask then works on it as on a real
    // date.
    QTest::newRow("date text masked") << QVariant("2024-03-05 09:07:01") << "MM/dd" << "03/05";
    QTest::newRow("money plain") << Currency::fromString("3.5").toVariant() << "" << "3.5";
    // The sum is 0.30000000000000004 as a double. Plain text leaves out that remainder of the
    // binary arithmetic.
    QTest::newRow("double plain") << QVariant(0.1 + 0.2) << "" << "0.3";
    QTest::newRow("text plain") << QVariant("张三") << "" << "张三";
}

void TestReportEngine::plainAndDateText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    // An empty mask in the table selects the plain text function; it is never passed to
    // Report_Format_Date.
    QCOMPARE(mask.isEmpty() ? Report_Plain_Text(value) : Report_Format_Date(mask, value), expected);
}

void TestReportEngine::references_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");     // object attributes
    QTest::addColumn<QStringList>("expected"); // one per row, page 1 of 1
    QTest::newRow("field") << "[DAI_MA]" << "" << QStringList{"A1", "b2"};
    QTest::newRow("field, letter case") << "[dai_ma]" << "" << QStringList{"A1", "b2"};
    // The dataset's name may stand before the field, and the characters around the brackets are
    // kept as they are.
    QTest::newRow("dataset and field") << "<[rows.XING_MING]>" << "" << QStringList{"<张三>", "<李四>"};
    // The format applies to the value put in for the reference and not to the text beside it, so
    // 1234.5 with 元 behind it becomes 1,234.50元.
    QTest::newRow("number format") << "[JIN_E]元" << "format=number mask=#,##0.00"
                                   << QStringList{"1,234.50元", "-0.50元"};
    // The second row has no date. It still gives an entry, with an empty text, so the list keeps
    // one entry for each row.
    QTest::newRow("date format") << "[SHI_JIAN]" << "format=date mask=yyyy/MM/dd"
                                 << QStringList{"2024/03/05", ""};
    QTest::newRow("line number") << "[Line#]." << "" << QStringList{"1.", "2."};
    QTest::newRow("clock") << "[Date] [Time]" << "" << QStringList{"2024-03-05 14:30:00", "2024-03-05 14:30:00"};
    QTest::newRow("pages") << "第 [Page#] 页  共 [TOTALPAGES] 页" << "" << QStringList{"第 1 页  共 1 页", "第 1 页  共 1 页"};
    // A name that is neither a field nor one of the built-in references stays in its brackets, so
    // a missing value shows on the page instead of leaving a blank.
    QTest::newRow("unknown name stays") << "[店铺名称] [NO_SUCH]" << ""
                                        << QStringList{"[店铺名称] [NO_SUCH]", "[店铺名称] [NO_SUCH]"};
    QTest::newRow("unclosed bracket stays") << "a[DAI_MA" << "" << QStringList{"a[DAI_MA", "a[DAI_MA"};
}

void TestReportEngine::references()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    ReportTable rows({"DAI_MA", "XING_MING", "JIN_E", "SHI_JIAN"});
    rows.addRow({"A1", "张三", Currency::fromString("1234.5").toVariant(), QDateTime(QDate(2024, 3, 5), QTime(8, 0))});
    rows.addRow({"b2", "李四", Currency::fromString("-0.5").toVariant(), QVariant()});
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QStringLiteral("report page=A4\nband data height=5 dataset=rows\ntext V x=0 y=0 w=50 h=5 ")
                            + format + QStringLiteral(" text=\"x\""),
                        &error),
             qPrintable(error));
    // The template is loaded with the text "x" and the real one is set afterwards, so brackets and
    // blanks in it reach the engine without passing through the template's parser.
    QVERIFY(r.setText(QStringLiteral("V"), text));
    r.setDataSource(QStringLiteral("rows"), &rows);
    // A fixed clock makes [Date] and [Time] give the same result whenever the test runs.
    r.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    const PreparedReport& p = r.prepare();
    QCOMPARE(p.pageCount(), 1);
    QCOMPARE(p.pageTexts(0), expected);
}

void TestReportEngine::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("summaryPage");   // 0-based
    // An empty list still gives one page, with its column headings and its summary.
    QTest::newRow("no rows") << 0 << QList<int>{0} << 0;
    // Three rows end at 30 + 30 = 60 mm and the summary of 15 mm at 75, inside the body. With four
    // rows it would end at 70 + 15 = 85, past the 80 mm, so in the next row it moves to a page of
    // its own.
    QTest::newRow("summary fits") << 3 << QList<int>{3} << 0;
    QTest::newRow("summary moves on") << 4 << QList<int>{4, 0} << 1;
    QTest::newRow("page 1 full") << 5 << QList<int>{5, 0} << 1;
    QTest::newRow("second page") << 6 << QList<int>{5, 1} << 1;
    // 5 + 6 = 11 rows fill two pages to the last millimetre, so the summary stands alone on a
    // third.
    QTest::newRow("two full pages") << 11 << QList<int>{5, 6, 0} << 2;
    // 33 rows are 5, then four pages of 6, then 4. The last four end at 20 + 40 = 60 mm, which
    // leaves room for the summary on the same page, the sixth.
    QTest::newRow("many") << 33 << QList<int>{5, 6, 6, 6, 6, 4} << 5;
}

void TestReportEngine::pagination()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, summaryPage);
    ReportTable table = Numbered_Rows(rows);
    ReportEngine r;
    QVERIFY(r.loadText(QString::fromUtf8(Paging_Template)));
    r.setDataSource(QStringLiteral("list"), &table);
    const PreparedReport& p = r.prepare();
    QCOMPARE(p.pageCount(), int(rowsPerPage.size()));
    // Counts on across the pages and is never reset, so together with the check after the loop it
    // proves that each row is printed once and in order.
    int next = 1;
    for (int page = 0; page < p.pageCount(); ++page) {
        const auto data = Items(p, page, QStringLiteral("D"));
        QCOMPARE(int(data.size()), rowsPerPage[page]);
        // Rows follow each other without gaps and in order.
        for (const ReportPlacedItem& item : data) QCOMPARE(item.text, QStringLiteral("row%1").arg(next++));
        for (int i = 1; i < data.size(); ++i) QCOMPARE(data[i].rect.top(), data[i - 1].rect.bottom());
        // The title belongs to the first page only.
        QCOMPARE(Items(p, page, QStringLiteral("T")).size(), page == 0 ? 1 : 0);
        QCOMPARE(Items(p, page, QStringLiteral("PH")).size(), 1);
        // On page 1 the title takes 10 to 20 mm and the page header follows it; on later pages the
        // header starts right at the top margin of 10 mm.
        QCOMPARE(Items(p, page, QStringLiteral("PH"))[0].rect.top(), page == 0 ? 20.0 : 10.0);
        // Column headings head every page with rows (and the page of an empty list).
        const bool headed = rowsPerPage[page] > 0 || rows == 0;
        QCOMPARE(Items(p, page, QStringLiteral("CH")).size(), headed ? 1 : 0);
        if (!data.isEmpty()) QCOMPARE(data[0].rect.top(), Items(p, page, QStringLiteral("CH"))[0].rect.bottom());
        const auto footer = Items(p, page, QStringLiteral("F"));
        QCOMPARE(footer.size(), 1);
        // The footer keeps its place at the foot of the page, 100 - 10 - 10 = 80 mm, however few
        // rows the page holds.
        QCOMPARE(footer[0].rect.top(), 80.0);
        // The number of pages is known only when paging is done, so the text with [TOTALPAGES] is
        // asked from the prepared report, together with its page, and not read from the item.
        QCOMPARE(p.itemText(page, footer[0]), QStringLiteral("%1/%2").arg(page + 1).arg(p.pageCount()));
        const auto summary = Items(p, page, QStringLiteral("S"));
        QCOMPARE(summary.size(), page == summaryPage ? 1 : 0);
        if (!summary.isEmpty()) QVERIFY(summary[0].rect.bottom() <= 80.0);
    }
    QCOMPARE(next, rows + 1);
}

void TestReportEngine::labelsFillAcrossThenDown()
{
    // An A4 sheet of 3 x 8 labels (70 x 37 mm, no margins to speak of).
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QStringLiteral("report page=A4 margins=0,0.5,0,0.5\n"
                                       "band data height=37 columns=3 gap=0\n"
                                       "text L x=2 y=2 w=66 h=6 text=\"[N]\"\n"),
                        &error),
             qPrintable(error));
    ReportTable table = Numbered_Rows(26);
    r.setDataSource(QStringLiteral("frDBDataSet_Barcodes"), &table);
    const PreparedReport& p = r.prepare();
    // The height of 297 mm less 1 mm of margins holds eight labels of 37 mm, which take 296. Three
    // columns make 24 labels to the sheet, and 26 rows leave 2 for a second one.
    QCOMPARE(p.pageCount(), 2);
    const auto first = Items(p, 0, QStringLiteral("L"));
    QCOMPARE(first.size(), 24);
    QCOMPARE(Items(p, 1, QStringLiteral("L")).size(), 2);
    QCOMPARE(first[0].text, QStringLiteral("row1"));
    // Across: same top, 70 mm apart; then down one label.
    QCOMPARE(first[1].rect.top(), first[0].rect.top());
    // With no side margins and no gap, a column is a third of the 210 mm.
    QCOMPARE(first[1].rect.left() - first[0].rect.left(), 70.0);
    QCOMPARE(first[2].rect.left() - first[0].rect.left(), 140.0);
    // The fourth label starts the second line: back at the left edge and 37 mm further down.
    QCOMPARE(first[3].rect.left(), first[0].rect.left());
    QCOMPARE(first[3].rect.top() - first[0].rect.top(), 37.0);
    QVERIFY(first[23].rect.bottom() <= 297.0);
}

void TestReportEngine::slipIsOnePageAsTallAsItsContents()
{
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QStringLiteral("report page=80xauto margins=3,4,3,6\n"
                                       "band title height=20\ntext Memo_Title x=0 y=0 w=74 h=8 text=\"销售单\"\n"
                                       "band data height=5\ntext V x=0 y=0 w=74 h=5 text=\"[N]\"\n"
                                       "band summary height=12\ntext Memo_XIAO_XIE x=0 y=0 w=74 h=6 text=\"合计\"\n"
                                       "band page_footer height=7\ntext P x=0 y=0 w=74 h=6 text=\"[Page#]/[TOTALPAGES]\"\n"),
                        &error),
             qPrintable(error));
    ReportTable table = Numbered_Rows(100);
    r.setDataSource(QStringLiteral("frDBDataSet_Sales"), &table);
    const PreparedReport& p = r.prepare();
    // With an automatic height the page grows with its contents, so 100 rows cause no page break.
    QCOMPARE(p.pageCount(), 1);
    QCOMPARE(p.pageSize.width(), 80.0);
    // Top margin, title, 100 rows of 5 mm, summary, footer and bottom margin: 549 mm in all.
    QCOMPARE(p.pageSize.height(), 4 + 20 + 100 * 5 + 12 + 7 + 6.0);
    QCOMPARE(Items(p, 0, QStringLiteral("V")).size(), 100);
    // On a page of automatic height the footer follows the summary directly, here at 536 mm.
    QCOMPARE(Items(p, 0, QStringLiteral("P"))[0].rect.top(), 4 + 20 + 500 + 12.0);
    // The picture is rounded up to whole pixels, from 2,161.4 to 2,162, so that no part of the
    // last millimetre is cut off.
    QCOMPARE(r.renderPage(0, 100).height(), qCeil(p.pageSize.height() * 100 / 25.4));
}

void TestReportEngine::numberWiderThanItsCellShowsWhole()
{
    // A right-aligned cell of 15 mm at 9 points: an amount with thousands
    // separators is wider than the cell; it is drawn smaller and shows whole
    // instead of losing digits to the clip.
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QStringLiteral("report page=60x20 margins=0 size=9\n"
                                       "band data height=8\n"
                                       "text A x=10 y=0 w=15 h=8 align=right format=number mask=\"#,##0.00\" text=\"[N]\"\n"),
                        &error),
             qPrintable(error));
    ReportTable table({"N"});
    table.addRow({9999999.99});
    r.setDataSource(QStringLiteral("rows"), &table);
    const int dpi = 300;
    const QImage page = r.renderPage(0, dpi);
    // The first and last inked columns inside [from, to) millimetres, from `from`.
    auto ink = [&](double from, double to) {
        // Goes through the pixel columns and notes the first and the last that hold a dark pixel;
        // one such pixel settles a column. Without any ink both stay -1, which gives negative
        // distances, and the check on the left margin then fails.
        const int x0 = int(from * dpi / 25.4), x1 = int(to * dpi / 25.4);
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < page.height(); ++y)
                if (qGray(page.pixel(x, y)) < 128) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return qMakePair((first - x0) * 25.4 / dpi, (last - x0) * 25.4 / dpi);
    };
    // The whole amount lies inside the cell's inner margins (0.6 mm) with
    // room to spare: one too wide starts right at the left margin and is cut
    // at the cell's right side.
    const auto amount = ink(10, 30);
    QVERIFY2(amount.first >= 0.75 && amount.second <= 15 - 0.4, qPrintable(QStringLiteral("%1 %2").arg(amount.first).arg(amount.second)));
}

// A text longer than its cell takes more lines in it, each inside the cell;
// its row grows by them, every cell of the row with it (one grid); a text
// that fits stays on one line in a row of the template's height.
void TestReportEngine::rowsGrowToHoldLongTexts()
{
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QString::fromUtf8(Grid_Template), &error), qPrintable(error));
    // Nine Chinese characters of 9 points take 9 x 9/72 inch = 28.58 mm:
    // they fill the cell's 28.8 mm on one line, with nothing to spare.
    const QStringList names = {QStringLiteral("可乐"), QStringLiteral("纯棉T恤男款短袖圆领红色"),
                               QStringLiteral("农夫山泉天然饮用水550ml×24瓶整箱装（家庭量贩装）"),
                               QStringLiteral("纯棉男款短袖圆领衫")};
    ReportTable table({"NAME", "UNIT", "AMOUNT"});
    for (const QString& name : names) table.addRow({name, QStringLiteral("件"), 59.0});
    r.setDataSource(QStringLiteral("rows"), &table);
    const PreparedReport& p = r.prepare();
    QCOMPARE(p.pageCount(), 1);
    const auto name = Items(p, 0, QStringLiteral("Name")), unit = Items(p, 0, QStringLiteral("Unit")),
               amount = Items(p, 0, QStringLiteral("Amount"));
    QCOMPARE(name.size(), names.size());
    const GridFont font;
    // Moves down with the rows. Each row has to start exactly where the one before it ended,
    // whatever height that one has grown to.
    double top = Items(p, 0, QStringLiteral("CH"))[0].rect.bottom();
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(name[i].text, names[i]);
        // Wider than the cell's 28.8 mm inside its margins: more lines.
        const bool longer = font.width(names[i]) > 28.8;
        // Whether a name needs more lines is worked out from the font actually in use, not written
        // down beforehand, so the test holds with fonts of different widths.
        QCOMPARE(name[i].lines.size() > 1, longer);
        if (longer) {
            // Joined again, the lines give the name back: no character is lost, repeated or added
            // where a line breaks.
            QCOMPARE(name[i].lines.join(QString()), names[i]);
            // A blank at the end of a line does not print, so it need not fit inside the cell.
            for (const QString& line : name[i].lines) QVERIFY2(font.width(line.trimmed()) <= 28.8, qPrintable(line));
        }
        const int lines = qMax(1, int(name[i].lines.size()));
        // One grid: the row's cells from the row's top to its foot.
        for (const auto* cells : {&name, &unit, &amount}) {
            QCOMPARE((*cells)[i].rect.top(), top);
            QCOMPARE((*cells)[i].rect.bottom(), name[i].rect.bottom());
        }
        // The first line fits into the template's 7 mm, and each further line has to add at least
        // the distance between lines. The 0.01 mm allows for rounding.
        const double height = name[i].rect.height();
        if (lines == 1) QCOMPARE(height, 7.0);
        else QVERIFY2(height >= 7 + (lines - 1) * font.line() - 0.01, qPrintable(QString::number(height)));
        top += height;
    }
    // The summary follows the grown rows and not the place where rows of 7 mm would have ended.
    QCOMPARE(Items(p, 0, QStringLiteral("S"))[0].rect.top(), top);
}

// A row taller than a whole page (a name of 255 characters in a narrow
// column) goes on over the next page under its column headings; the name's
// parts, page by page, are the whole name; the next row follows it.
void TestReportEngine::rowTallerThanAPageGoesOnOverTheNext()
{
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(QString::fromUtf8(Grid_Template), &error), qPrintable(error));
    QString longest;
    while (longest.size() < 255) longest += QStringLiteral("纯棉T恤男款短袖圆领红色");
    // The loop adds 12 characters at a time and stops at 264, so the text is cut back to 255.
    longest.truncate(255);
    ReportTable table({"NAME", "UNIT", "AMOUNT"});
    table.addRow({QStringLiteral("可乐"), QStringLiteral("瓶"), 3.5});
    table.addRow({longest, QStringLiteral("件"), 59.0});
    table.addRow({QStringLiteral("雪碧"), QStringLiteral("瓶"), 3.0});
    r.setDataSource(QStringLiteral("rows"), &table);
    const PreparedReport& p = r.prepare();
    QVERIFY(p.pageCount() >= 2);
    // Collects the name column over all pages. A part lost or printed twice at a page break would
    // make it differ from the three names.
    QString printed;
    for (int page = 0; page < p.pageCount(); ++page) {
        // Headings over every page with rows.
        QCOMPARE(Items(p, page, QStringLiteral("CH")).size(), Items(p, page, QStringLiteral("Name")).isEmpty() ? 0 : 1);
        for (const ReportPlacedItem& item : p.pages[page].items) {
            // The body ends at 100 - 10 = 90 mm. The small allowance covers sums of fractions.
            QVERIFY2(item.rect.bottom() <= 90 + 1e-6, qPrintable(QStringLiteral("page %1: %2 to %3 mm").arg(page + 1).arg(item.object->name).arg(item.rect.bottom())));
            if (item.object->name == QLatin1String("Name")) printed += item.text;
        }
    }
    QCOMPARE(printed, QStringLiteral("可乐") + longest + QStringLiteral("雪碧"));
    // The unit and the amount once, with the row's start.
    QCOMPARE(Items(p, 0, QStringLiteral("Unit")).size(), 2);
    QCOMPARE(Items(p, 0, QStringLiteral("Unit"))[1].text, QStringLiteral("件"));
    // The name goes on at the top of the next page, under the headings; the
    // next row follows it.
    const auto next = Items(p, 1, QStringLiteral("Name"));
    QCOMPARE(next[0].rect.top(), Items(p, 1, QStringLiteral("CH"))[0].rect.bottom());
    // The continued row still has its unit cell on the next page, so the grid goes on there, but
    // its text is empty because it was printed at the row's start.
    QCOMPARE(Items(p, 1, QStringLiteral("Unit"))[0].text, QString());
    // The first part of the long row fills the page down to the end of the body, so no gap is left
    // above the break.
    QCOMPARE(Items(p, 0, QStringLiteral("Name")).last().rect.bottom(), 90.0);
    QCOMPARE(next.last().text, QStringLiteral("雪碧"));
    QCOMPARE(next.last().rect.top(), next[next.size() - 2].rect.bottom());
    // Drawn so: each part whole in its cell in the PDF's text.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    QVERIFY(r.exportPdf(pdf));
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS")).filePath(QStringLiteral("row-over-pages.pdf")));
    // Reads the finished PDF and returns a description of each cell whose text is not whole in it;
    // an empty list is the good result.
    const QStringList cut = Report_Cells_Not_Whole(r.prepare(), pdf);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// Rows that keep the template's height however long their texts: labels
// (side by side, or one a page) and bands declared fixed. Lists and slips
// grow.
void TestReportEngine::labelsKeepTheirHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grows");
    const QString cell = QStringLiteral("text N x=0 y=0 w=20 h=6 text=\"[N]\"\n");
    QTest::newRow("list") << "report page=A4 margins=10\nband data height=6\n" + cell << true;
    QTest::newRow("slip") << "report page=58xauto margins=3\nband data height=6\n" + cell << true;
    QTest::newRow("labels side by side") << "report page=A4 margins=10\nband data height=30 columns=3 gap=2\n" + cell << false;
    // The margins leave 30 - 2 = 28 mm, just one band to the page. A row that grew would run over
    // onto the next label, so such a template counts as labels even without columns.
    QTest::newRow("one label a page") << "report page=40x30 margins=1\nband data height=28\n" + cell << false;
    QTest::newRow("fixed") << "report page=A4 margins=10\nband data height=6 fixed\n" + cell << false;
}

void TestReportEngine::labelsKeepTheirHeight()
{
    QFETCH(QString, text);
    QFETCH(bool, grows);
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(text, &error), qPrintable(error));
    // The rule is asked from the template first, before any data is there. The laid-out cell below
    // has to agree with it.
    QCOMPARE(Report_Band_Stretches(*r.reportTemplate(), *r.reportTemplate()->band(ReportBand::Kind::Data)), grows);
    ReportTable table({"N"});
    table.addRow({QStringLiteral("农夫山泉天然饮用水550ml×24瓶整箱装")});
    r.setDataSource(QStringLiteral("rows"), &table);
    const auto cell = Items(r.prepare(), 0, QStringLiteral("N"));
    QCOMPARE(cell.size(), 1);
    // Height and line breaks go together: a row that may not grow keeps its 6 mm, and its text is
    // not broken into lines.
    QCOMPARE(cell[0].rect.height() > 6, grows);
    QCOMPARE(cell[0].lines.size() > 1, grows);
}

void TestReportEngine::parseErrorsNameTheLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const QString head = QStringLiteral("report page=A4\nband data height=5\n");
    QTest::newRow("no report line") << "band data height=5" << "第 1 行：缺少 report 行";
    QTest::newRow("unknown keyword") << head + "memo X x=0 y=0 w=1 h=1" << "第 3 行：未知的关键字：memo";
    QTest::newRow("unknown attribute") << head + "text X x=0 y=0 w=1 h=1 colour=red" << "第 3 行：未知的属性：colour";
    QTest::newRow("unclosed quote") << head + "text X x=0 y=0 w=1 h=1 text=\"abc" << "第 3 行：引号没有结束";
    // The decimal sign is a point, whatever the computer's regional settings are; "1,5" is refused
    // and not read as 1 or 15.
    QTest::newRow("bad number") << head + "text X x=1,5 y=0 w=1 h=1" << "第 3 行：x 的值不是有效数字：1,5";
    QTest::newRow("missing size") << head + "text X x=0 y=0 w=1" << "第 3 行：对象缺少 w 或 h";
    QTest::newRow("object before band") << "report page=A4\ntext X x=0 y=0 w=1 h=1" << "第 2 行：对象必须写在 band 之后";
    QTest::newRow("duplicate name") << head + "text X x=0 y=0 w=1 h=1\ntext x x=0 y=0 w=1 h=1"
                                    << "第 4 行：对象名重复：x";
    // Each kind of band may stand in a template once, so a second data band is refused and not
    // merged with the first.
    QTest::newRow("duplicate band") << head + "band data height=5" << "第 3 行：区域 data 重复";
    QTest::newRow("bad page") << "report page=A9" << "第 1 行：无效的纸张：A9";
    QTest::newRow("bad barcode type") << head + "barcode B x=0 y=0 w=1 h=1 type=ean13"
                                      << "第 3 行：条码类型应为 code128 或 code128b：ean13";
}

void TestReportEngine::parseErrorsNameTheLine()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    ReportTemplate t;
    QString got;
    QVERIFY(!Parse_Report_Template(text, t, &got));
    QCOMPARE(got, error);
}

void TestReportEngine::missingTemplateSaysSo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("customMessage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("employee") << "employee.lrf" << "" << "找不到报表文件employee.lrf。";
    QTest::newRow("taxes") << "taxes.lrf" << "" << "找不到报表文件taxes.lrf。";
    // The caller's own wording appears unchanged, here without the full stop that the built-in
    // message has.
    QTest::newRow("own wording") << "debt_group.lrf" << "找不到报表文件debt_group.lrf" << "找不到报表文件debt_group.lrf";
}

void TestReportEngine::missingTemplateSaysSo()
{
    QFETCH(QString, file);
    QFETCH(QString, customMessage);
    QFETCH(QString, expected);
    ScriptedDialogs dialogs;
    ReportEngine r;
    // A template loaded earlier does not stand in for the missing one.
    QVERIFY(r.loadText(QStringLiteral("report page=A4\nband title height=5\ntext T x=0 y=0 w=9 h=5 text=\"old\"")));
    // An empty message in the table stands for the call without one, which uses the engine's own
    // wording.
    const bool loaded = customMessage.isEmpty() ? r.load(file) : r.load(file, customMessage);
    QVERIFY(!loaded);
    QVERIFY(!r.isLoaded());
    QCOMPARE(dialogs.messages(), QStringList{expected});
    // Nothing to show afterwards: no preview, no print.
    bool called = false;
    // preview() and print() would hand over to this hook if they had something to show. It must
    // stay silent because both give up before that point when no template is loaded.
    Set_Report_Output_Hook([&](ReportEngine&, ReportAction) { called = true; });
    r.preview();
    QVERIFY(!r.print());
    QVERIFY(!called);
}

void TestReportEngine::brokenTemplateSaysWhatIsWrong()
{
    QDir(Program_Folder()).mkpath(QStringLiteral("reports"));
    QFile f(Program_Path(QStringLiteral("reports/broken.lrf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("report page=A4\nband data height=5\ntext X x=0 y=0 w=1 h=1 text=\"open\n");
    // Closing writes the buffered text to the disk, where load() is about to read it.
    f.close();
    ScriptedDialogs dialogs;
    ReportEngine r;
    QVERIFY(!r.load(QStringLiteral("broken.lrf")));
    // The message joins the file's name to the parser's own text with its line number, so the user
    // knows where to look.
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("报表文件broken.lrf有错误：\n第 3 行：引号没有结束")});
}

void TestReportEngine::shippedTemplatesHoldTheObjectsTheWindowsFill_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QStringList>("objects");
    // The report windows set texts and formats by object name and supply their rows by dataset
    // name. Renaming either in a shipped template would break that link, so these lists have to
    // change together with the windows.
    QTest::newRow("employee") << "employee.lrf" << "frDBDataSet_YUAN_GONG_BIAO"
                              << QStringList{"Memo_DAI_MA", "Memo_XING_MING", "Memo_XING_BIE", "Memo_ZHI_WU",
                                             "Memo_DIAN_HUA", "Memo_YOU_XIANG", "Memo_DI_ZHI", "MemoTitle",
                                             "MemoDateTime", "MemoPage"};
    QTest::newRow("employee_records")
        << "employee_records.lrf" << "frDBDataSet_YUAN_GONG_JI_LU_BIAO"
        << QStringList{"Memo_LIU_SHUI_HAO", "Memo_TIAO_MA", "Memo_PIN_MING", "Memo_SHOU_JIA", "Memo_SHU_LIANG",
                       "Memo_JIN_E", "Memo_CHENG_BEN", "Memo_TI_CHENG", "Memo_LI_RUN", "Memo_ZONG_SHU_LIANG",
                       "Memo_ZONG_JIN_E", "Memo_ZONG_CHENG_BEN", "Memo_ZONG_TI_CHENG", "Memo_ZONG_LI_RUN",
                       "Memo_Title", "Memo_DAN_HAO", "Memo_RI_QI", "MemoPage", "Memo_SHU_LIANG_VALUE",
                       "Memo_JIN_E_VALUE", "Memo_SHOU_JIA_VALUE", "Memo_CHENG_BEN_VALUE", "Memo_TI_CHENG_VALUE",
                       "Memo_LI_RUN_VALUE"};
    QTest::newRow("taxes") << "taxes.lrf" << "frDBDataSet_SHUI_LV_BIAO"
                           << QStringList{"Memo_MING_CHENG", "Memo_SHUI_LV", "Memo_BEI_ZHU", "MemoTitle",
                                          "MemoDateTime", "MemoPage", "Memo_SHUI_LV_VALUE"};
}

void TestReportEngine::shippedTemplatesHoldTheObjectsTheWindowsFill()
{
    QFETCH(QString, file);
    QFETCH(QString, dataset);
    QFETCH(QStringList, objects);
    Install_Shipped_Files();
    ScriptedDialogs dialogs;
    ReportEngine r;
    QVERIFY(r.load(file));
    // The templates have to load without a message to the user.
    QVERIFY(dialogs.messages().isEmpty());
    for (const QString& name : objects) QVERIFY2(r.hasObject(name), qPrintable(name));
    const ReportBand* data = r.reportTemplate()->band(ReportBand::Kind::Data);
    QVERIFY(data);
    QCOMPARE(data->dataset, dataset);
    // Every object stays inside the printable width of its page.
    const ReportTemplate& t = *r.reportTemplate();
    // Objects are placed relative to the inside of the margins, so the limit is the page's width
    // less both of them.
    const double width = t.pageSize.width() - t.margins.left() - t.margins.right();
    for (const ReportBand& b : t.bands)
        for (const ReportObject& o : b.objects) {
            // The tiny allowance is for sums of decimal fractions that end a hair beyond the
            // limit.
            QVERIFY2(o.rect.right() <= width + 1e-9, qPrintable(o.name));
            QVERIFY2(o.rect.bottom() <= b.height + 1e-9, qPrintable(o.name));
        }
}

void TestReportEngine::textsAndFormatsBelongToTheLoadedTemplate()
{
    ReportEngine r;
    // Setting a text reports false when there is no such object, here because no template is
    // loaded and below because the name is missing.
    QVERIFY(!r.setText(QStringLiteral("MemoTitle"), QStringLiteral("x")));   // nothing loaded
    QVERIFY(r.loadText(QStringLiteral("report page=A4\nband title height=5\ntext MemoTitle x=0 y=0 w=9 h=5 text=\"a\"")));
    QVERIFY(!r.setText(QStringLiteral("Memo_Missing"), QStringLiteral("x")));
    QVERIFY(!r.setNumberFormat(QStringLiteral("Memo_Missing"), QStringLiteral("0.00")));
    // The object is found in spite of the different letter case, and text() returns the new text
    // under the original spelling.
    QVERIFY(r.setText(QStringLiteral("memotitle"), QStringLiteral("员工资料表")));
    QCOMPARE(r.text(QStringLiteral("MemoTitle")), QStringLiteral("员工资料表"));
    QCOMPARE(r.prepare().pageTexts(0), QStringList{QStringLiteral("员工资料表")});
    // Loading again starts from the template's own texts.
    QVERIFY(r.loadText(QStringLiteral("report page=A4\nband title height=5\ntext MemoTitle x=0 y=0 w=9 h=5 text=\"b\"")));
    QCOMPARE(r.prepare().pageTexts(0), QStringList{QStringLiteral("b")});
}

void TestReportEngine::outputHookReplacesPreviewPrintAndDesign()
{
    ReportEngine r;
    QVERIFY(r.loadText(QStringLiteral("report page=A4\nband title height=5\ntext MemoTitle x=0 y=0 w=9 h=5 text=\"a\"")));
    QList<ReportAction> seen;
    QStringList titles;
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction action) {
        seen << action;
        // The hook receives the engine itself and can prepare the pages, so it sees what would
        // have been printed, including texts set after loading.
        titles << report.prepare().pageTexts(0);
    });
    r.setText(QStringLiteral("MemoTitle"), QStringLiteral("税率表"));
    r.preview();
    // With a hook in place the call counts as printed, though no printer is involved.
    QVERIFY(r.print());
    r.design();
    QCOMPARE(seen, (QList<ReportAction>{ReportAction::Preview, ReportAction::Print, ReportAction::Design}));
    QCOMPARE(titles, (QStringList{"税率表", "税率表", "税率表"}));
}

void TestReportEngine::datasetRowsAsTheGridShowsThem()
{
    TMemDataset ds;
    ds.FieldDefs.Add(QStringLiteral("MING_CHENG"), ftString, 50);
    ds.FieldDefs.Add(QStringLiteral("SHUI_LV"), ftCurrency);
    ds.CreateTable();
    ds.Open();
    QVERIFY(ds.AppendRecord({QStringLiteral("消费税"), Currency::fromInt(10).toVariant()}));
    QVERIFY(ds.AppendRecord({QStringLiteral("增值税"), Currency::fromInt(13).toVariant()}));
    QVERIFY(ds.AppendRecord({QStringLiteral("营业税"), Currency::fromInt(5).toVariant()}));
    ds.Sort(QStringLiteral("SHUI_LV"));
    // Leaves 10 and 13 out of the three rates; 5 falls out. The report has to show the rows the
    // grid shows, in the grid's order, and not all records of the table.
    ds.SetFilter(QStringLiteral("SHUI_LV > 6"));
    ds.SetFiltered(true);
    ds.First();
    // Noted before printing: reading all rows for the report must leave the user's current record
    // where it was.
    const int recNo = ds.RecNo();

    TDataSource source;
    source.SetDataSet(&ds);
    ReportDataSetSource frDBDataSet_SHUI_LV_BIAO(&source);
    ReportEngine r;
    QVERIFY(r.loadText(QStringLiteral("report page=A4\nband data height=5 dataset=frDBDataSet_SHUI_LV_BIAO\n"
                                      "text V x=0 y=0 w=50 h=5 format=number mask=0.00 text=\"[MING_CHENG] [SHUI_LV]\"")));
    r.setDataSource(QStringLiteral("frDBDataSet_SHUI_LV_BIAO"), &frDBDataSet_SHUI_LV_BIAO);
    // The number format works on SHUI_LV, while MING_CHENG in the same object is no number and
    // passes through as it is.
    QCOMPARE(r.prepare().pageTexts(0), (QStringList{"消费税 10.00", "增值税 13.00"}));
    QCOMPARE(ds.RecNo(), recNo);   // the cursor did not move

    // A closed dataset prints no rows.
    ds.Close();
    r.setText(QStringLiteral("V"), QStringLiteral("[MING_CHENG]"));
    QCOMPARE(r.prepare().pageTexts(0), QStringList());
}

// The preview on a 1024 x 768 screen: 打印 and 保存为PDF stand first on the
// tool bar, captioned and shown, never behind the bar's "»" button.
void TestReportEngine::previewLeadsWithPrintAndSave()
{
    ReportEngine r;
    QVERIFY(r.loadText(QStringLiteral("report page=A4\nband title height=5\ntext MemoTitle x=0 y=0 w=9 h=5 text=\"a\"")));
    QStringList shown;
    QStringList first;
    // preview() does not return until its dialog is closed, so the inspection is queued beforehand
    // and runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->resize(1024, 740);
        // The tool bar lays itself out again after the change of size. Only then does isVisible()
        // tell which buttons still fit and which have moved behind the "»" button.
        QCoreApplication::processEvents();
        if (QToolBar* bar = dialog->findChild<QToolBar*>()) {
            for (QAction* a : bar->actions()) {
                QWidget* b = bar->widgetForAction(a);
                // Collects the first two real entries, passing over separators.
                if (first.size() < 2 && !a->isSeparator()) first << a->text();
                if (b && b->isVisible() && !a->text().isEmpty()) shown << a->text();
            }
            // A second pass takes out the two captions again if their buttons do not show the text
            // beside the icon, so what stays in `shown` is both visible and captioned.
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("打印") || a->text() == QStringLiteral("保存为PDF"))
                    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                        if (b->toolButtonStyle() != Qt::ToolButtonTextBesideIcon) shown.removeAll(a->text());
        }
        dialog->reject();
    });
    r.preview();
    // Both lists stay empty if the dialog was not found, so the test cannot pass without having
    // looked at it.
    QCOMPARE(first, (QStringList{"打印", "保存为PDF"}));
    QVERIFY2(shown.contains(QStringLiteral("打印")) && shown.contains(QStringLiteral("保存为PDF")), qPrintable(shown.join(',')));
}

void TestReportEngine::pdfIsOfferedUnderTheReportsName_data()
{
    QTest::addColumn<QString>("reportTitle");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("offered");
    // Both names are given, and the report's own title wins over the window's caption.
    QTest::newRow("the report's title") << "商品销售排行榜" << "统计报表" << "商品销售排行榜";
    QTest::newRow("the window's caption") << "" << "每日明细" << "每日明细";
    // A slash would split the name into folders, so each becomes an underscore.
    QTest::newRow("a title a file cannot hold") << "进货单 2026/12/14" << "" << "进货单 2026_12_14";
    // A title that is still a reference in brackets names nothing, so the window's caption takes
    // its place.
    QTest::newRow("an expression is no title") << "[店铺名称]" << "盘点单列表" << "盘点单列表";
    // With neither a title nor a caption, the template's name without its extension is the last
    // resort.
    QTest::newRow("neither: the template's name") << "" << "" << "day_sales_group";
}

// The preview's "保存为PDF" offers a file named after the report, never the
// template's own file name, with today's date, in the documents folder.
void TestReportEngine::pdfIsOfferedUnderTheReportsName()
{
    QFETCH(QString, reportTitle);
    QFETCH(QString, windowTitle);
    QFETCH(QString, offered);
    // An empty file name gives the templates' folder itself, which has to exist before a file can
    // be written into it.
    QDir().mkpath(ReportEngine::templatePath(QString()));
    QFile file(ReportEngine::templatePath(QStringLiteral("day_sales_group.lrf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Without a title in the table the template gets no Memo_Title object at all, so the engine
    // has to look for a name elsewhere.
    file.write(reportTitle.isEmpty() ? "report page=A4\nband title height=5\ntext Memo_Date x=0 y=0 w=9 h=5 text=\"a\"\n"
                                     : "report page=A4\nband title height=5\ntext Memo_Title x=0 y=0 w=9 h=5 text=\"a\"\n");
    file.close();
    ReportEngine r;
    QVERIFY(r.load(QStringLiteral("day_sales_group.lrf")));
    if (!reportTitle.isEmpty()) QVERIFY(r.setText(QStringLiteral("Memo_Title"), reportTitle));
    QWidget window;
    window.setWindowTitle(windowTitle);
    ScriptedDialogs dialogs;
    // The file dialog is answered with cancel: the request and its proposed name are recorded, but
    // no PDF is written to the real documents folder.
    dialogs.cancelFile();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (QToolBar* bar = dialog->findChild<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("保存为PDF")) a->trigger();
        dialog->reject();
    });
    r.preview(&window);
    QCOMPARE(dialogs.fileRequests().size(), 1);
    const QFileInfo start(dialogs.fileRequests().constFirst().start);
    // The offered name is followed by an underscore and today's date, as in 每日明细_yyyy-MM-dd.pdf
    // with the date filled in.
    QCOMPARE(start.fileName(), offered + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                   + QStringLiteral(".pdf"));
    QCOMPARE(start.absolutePath(), QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    QCOMPARE(dialogs.fileRequests().constFirst().filter, QStringLiteral("PDF文件(*.pdf)"));
}

void TestReportEngine::pdfThatCannotBeWrittenWholeIsNotSaved_data()
{
    QTest::addColumn<bool>("overOlder");   // the file chosen is an older PDF
    QTest::newRow("new file") << false;
    QTest::newRow("over an older file") << true;
}

void TestReportEngine::pdfThatCannotBeWrittenWholeIsNotSaved()
{
    // The disk takes 1,000 bytes of a file, a PDF of three pages needs more:
    // the save fails as on a full disk, and says so.
    QFETCH(bool, overOlder);
    ReportEngine r;
    QVERIFY(r.loadText(QString::fromUtf8(Paging_Template)));
    const ReportTable rows = Numbered_Rows(15);
    r.setDataSource(QStringLiteral("rows"), &rows);
    // 15 rows are 5, 6 and 4, and the summary still fits below the last four, at 20 + 40 + 15 = 75
    // mm.
    QCOMPARE(r.pageCount(), 3);
    QTemporaryDir out;
    const QString older = out.filePath(QStringLiteral("older.pdf"));
    QVERIFY(r.exportPdf(older));
    const QByteArray olderBytes = Report_File_Bytes(older);
    // Made before the limit applies, this file shows that the same report is a valid PDF larger
    // than the 1,000 bytes allowed later. Without that, the failure below would prove nothing.
    QVERIFY(olderBytes.startsWith("%PDF") && olderBytes.size() > 1000);
    const QString file = overOlder ? older : out.filePath(QStringLiteral("report.pdf"));
    bool saved = true;
    bool limited = false;
    {
        // The limit object lives for this one export only, so the checks that follow are not
        // affected by it.
        File_Size_Limit full(1000);
        limited = full.active();
        saved = r.exportPdf(file);
    }
    QVERIFY(limited);
    QVERIFY(!saved);
    // The older file has to be intact in both cases, also when it was the one to be replaced. A
    // failed save must not cost the user the PDF that was there before.
    QCOMPARE(Report_File_Bytes(older), olderBytes);
    // Nothing else is left in the folder: no new file, nothing half written.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"older.pdf"});
}

void TestReportEngine::printerThatCannotStartPrintsNothing()
{
    // A PDF printer whose file cannot be made cannot start: nothing printed.
    ReportEngine r;
    QVERIFY(r.loadText(QString::fromUtf8(Paging_Template)));
    const ReportTable rows = Numbered_Rows(3);
    r.setDataSource(QStringLiteral("rows"), &rows);
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // None of these folders exists inside the temporary one, so the file cannot be created.
    printer.setOutputFileName(out.filePath(QStringLiteral("no/such/folder/slip.pdf")));
    // Qt prints this warning when painting cannot begin. Announcing it keeps it out of the log,
    // and QtTest also fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!r.print(printer));
    // The same printer on a file it can make prints the report.
    printer.setOutputFileName(out.filePath(QStringLiteral("slip.pdf")));
    // The failed attempt leaves the printer object usable; a file name that can be created is
    // enough.
    QVERIFY(r.print(printer));
    QVERIFY(Report_File_Bytes(out.filePath(QStringLiteral("slip.pdf"))).startsWith("%PDF"));
}

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
