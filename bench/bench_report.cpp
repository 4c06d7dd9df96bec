// A 10,000-row list through the report engine to PDF: prints the time per
// page. Not a test; run by hand: bench_report [rows] [pdf file]
// (QT_QPA_PLATFORM=offscreen without a display).
#include "core/currency.h"
#include "core/program_paths.h"
#include "platform/report/report_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

// Fills a table in memory, loads the employee records layout, then times two stages apart:
// counting the pages and writing the PDF. Building the rows and loading the layout are not timed.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // Removed on exit together with the default PDF; to keep the file, give a path as second
    // argument.
    QTemporaryDir dir;
    const QString pdf = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.pdf"));
    QTextStream out(stdout);

    // The sales records list: nine columns, six of them money.
    ReportTable table({"ID", "LIU_SHUI_HAO", "TIAO_MA", "PIN_MING", "SHOU_JIA", "SHU_LIANG", "SHI_SHOU_JIN_E",
                       "CHENG_BEN_JIN_E", "TI_CHENG_JIN_E", "LI_RUN_JIN_E"});
    const QStringList names = {"康师傅红烧牛肉面", "农夫山泉550ml", "可口可乐330ml", "伊利纯牛奶250ml", "旺旺雪饼"};
    for (int i = 0; i < rows; ++i) {
        // Prices repeat after 97 rows, with raw values from 15000 to 15000 + 96 * 1250 = 135000,
        // and quantities run from 1 to 5, so the amounts vary in width.
        const Currency price = Currency::fromRaw(15000 + (i % 97) * 1250);
        const Currency qty = Currency::fromInt(1 + i % 5);
        // Values must follow the order of the column names above. Cost and profit are 0.7 and 0.3
        // of the amount, so together they make up the whole.
        table.addRow({i + 1, QStringLiteral("R%1").arg(20240000000LL + i), QStringLiteral("69%1").arg(10000000000LL + i),
                      names[i % names.size()], price.toVariant(), qty.toVariant(), (price * qty).toVariant(),
                      (price * qty * Currency::fromString("0.7")).toVariant(), Currency::fromString("0.1").toVariant(),
                      (price * qty * Currency::fromString("0.3")).toVariant()});
    }

    ReportEngine report;
    QString error;
    const QString path = Shipped_Resources_Folder() + QStringLiteral("/reports/employee_records.lrf");
    if (!report.loadFile(path, &error)) {
        out << "cannot load " << path << ": " << error << "\n";
        return 1;
    }
    // The table is handed over by address, so it has to live until the export is done.
    report.setDataSource(QStringLiteral("frDBDataSet_YUAN_GONG_JI_LU_BIAO"), &table);
    report.setText(QStringLiteral("Memo_Title"), QStringLiteral("员工销售记录表"));
    report.setText(QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页"));
    for (const char* name : {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", "Memo_SHOU_JIA_VALUE", "Memo_CHENG_BEN_VALUE",
                             "Memo_TI_CHENG_VALUE", "Memo_LI_RUN_VALUE"})
        report.setNumberFormat(QString::fromLatin1(name), QStringLiteral("#,##0.00"));

    QElapsedTimer timer;
    timer.start();
    // Asked for before the export, so that this stage has its own time, printed as the layout.
    const int pages = report.pageCount();
    const qint64 layoutMs = timer.elapsed();
    timer.restart();
    if (!report.exportPdf(pdf)) {
        out << "PDF export failed\n";
        return 1;
    }
    const qint64 pdfMs = timer.elapsed();
    const double total = double(layoutMs + pdfMs);
    out << rows << " rows, " << pages << " pages, " << QFileInfo(pdf).size() / 1024 << " KiB\n";
    out << "layout " << layoutMs << " ms, PDF " << pdfMs << " ms, total " << total << " ms\n";
    // Both stages together, divided by the pages: 3000 ms over 200 pages prints 15.00.
    out << "per page: " << QString::number(total / pages, 'f', 2) << " ms\n";
    return 0;
}
