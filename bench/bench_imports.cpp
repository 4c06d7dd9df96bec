// Imports of many lines, each beside the bare inserts of the same lines in
// one transaction, in the same run:
//   - barcodes pasted into a purchase order (the paste dialog, then the
//     order's totals), 10,000 by default;
//   - a count sheet's lines imported from a CSV file, 10,000 by default;
//   - items through the item import window (barcode and name pasted, then
//     "开始导入"), 100,000 by default, on a new database with the item search
//     index and on another without it, in the same run.
// Prints the times, the ratios and the database size. Not a test; run by
// hand:
//   QT_QPA_PLATFORM=offscreen bench_imports [order_lines [sheet_lines [items]]]
// BENCH_WITHOUT_INDEX=1 runs the first two on a database without the item
// search index (its tables and triggers dropped), as the version before it:
// the index's cost is the difference of the two runs.
#include "bench_support.h"

#include "catalogue/unit_import_item.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "core/sql.h"
#include "inventory/unit_stock_taking.h"
#include "purchasing/unit_orders.h"
#include "widgets/settings_cache.h"
#include "window_base/unit_import_mode.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQueue>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>

namespace {

// Answers every question yes and every file chooser with the next file.
class Bench_Dialogs : public DialogService {
public:
    QQueue<QString> files;
    QStringList messages;
    void message(const QString& text, const QString&, DialogIcon) override { messages << text; }
    DialogAnswer question(const QString&, const QString&, DialogButtons, DialogIcon, DialogDefault) override
    {
        return DialogAnswer::Yes;
    }
    bool input(const QString&, const QString&, QString&, InputKind) override { return false; }
    void beep(int, int) override {}
    QString choose_file(const FileRequest&, QString*) override { return files.isEmpty() ? QString() : files.dequeue(); }
};

// The paste dialog, answered with the text as soon as it shows.
void answerPaste(const QString& text)
{
    QTimer::singleShot(0, [text] {
        Tform_import_mode* d = form_import_mode;
        if (!d) qFatal("no paste dialog");
        d->Memo1->setPlainText(text);
        d->BitBtn1->click();
        if (form_import_mode == d && d->isVisible()) d->BitBtn2->click();
    });
}

QString barcode(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }

QString column(int count, const std::function<QString(int)>& cell)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 1; i <= count; ++i) lines << cell(i);
    return lines.join(QLatin1Char('\n'));
}

// Runs the statement once per line, bound to the line's values, in one
// transaction that is rolled back (the bare cost of writing the lines).
double bareInserts(Connection& c, const QString& sql, int count, const std::function<QVariantList(int)>& values)
{
    return Times(1, [&](int) {
        c.begin();
        QSqlQuery q(c.database());
        if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
        for (int i = 1; i <= count; ++i) {
            const QVariantList v = values(i);
            for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        }
        c.rollback();
    }).first();
}

double megabytes() { return QFileInfo(Program_Path(QStringLiteral("data.db"))).size() / 1048576.0; }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int orderLines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int sheetLines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const int items = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100000;
    QTemporaryDir dir;
    Connection& c = Open_Bench_Database(dir);
    if (qEnvironmentVariableIntValue("BENCH_WITHOUT_INDEX") == 1) {
        Drop_Item_Search_Index(c);
        QTextStream(stdout) << "without the item search index\n";
    }
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
    Bench_Dialogs dialogs;
    Set_Dialog_Service(&dialogs);
    QTextStream out(stdout);
    auto report = [&](const char* what, int lines, double program, double bare) {
        out << what << " (" << lines << " lines): this program " << program << " ms, bare inserts " << bare
            << " ms, ratio " << program / bare << ", database " << megabytes() << " MB\n";
        out.flush();
    };

    // Barcodes pasted into a purchase order.
    {
        auto* form = new Tform_orders;
        form_orders = form;
        form->show();
        form->BitBtn_Purchase_Order->click();
        const QString text = column(orderLines, barcode);
        const double program = Times(1, [&](int) {
            answerPaste(text);
            form->Paste_Order_Column(QStringLiteral("tiaoma"), QStringLiteral("请粘贴："));
        }).first();
        if (form->MemDataset_Orders->RecordCount() != orderLines) qFatal("order lines missing");
        const double bare = bareInserts(
            c, QStringLiteral("insert into JIN_HUO_BIAO (ID, TIAO_MA, CANG_KU) values (?, ?, ?)"), orderLines,
            [](int i) { return QVariantList{i, barcode(i), QStringLiteral("主仓")}; });
        report("purchase order paste", orderLines, program, bare);
        form->MemDataset_Orders->EmptyTable();
        delete form;
    }

    // A count sheet's lines from a CSV file: the file is the sheet's own
    // export of the same lines.
    {
        Sql_Exec(c, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
            "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG, SHI_JIAN) VALUES "
            "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 10, 5, CURRENT_TIMESTAMP); i = i + 1; END END")
                        .arg(sheetLines));
        auto* form = new Tform_stock_taking;
        form->show();
        TMemDataset* lines = form->MemDataset_Stocks;
        if (!lines->Active()) lines->Open();
        {
            const auto afterPost = lines->AfterPost;
            lines->AfterPost = {};
            for (int i = 1; i <= sheetLines; ++i) {
                lines->Append();
                lines->FieldByName(QStringLiteral("ID1"))->SetAsString(QString::number(i));
                lines->FieldByName(QStringLiteral("TIAO_MA"))->SetAsString(barcode(i));
                lines->FieldByName(QStringLiteral("PIN_MING"))->SetAsString(QStringLiteral("ITEM %1").arg(i));
                lines->FieldByName(QStringLiteral("PAN_DIAN_SHU_LIANG"))->SetAsFloat(3);
                lines->Post();
            }
            lines->AfterPost = afterPost;
        }
        const QString file = dir.filePath(QStringLiteral("sheet.csv"));
        if (!Write_Csv_File(*lines, file, 1, false, CsvNumbers::Full)) qFatal("no csv");
        lines->EmptyTable();
        const double program = Times(1, [&](int) {
            dialogs.files.enqueue(file);
            form->BitBtn_Import_Data->click();
        }).first();
        if (lines->RecordCount() != sheetLines) qFatal("sheet lines missing: %d", lines->RecordCount());
        const double bare = bareInserts(
            c, QStringLiteral("insert into PAN_DIAN_BIAO (ID, DAN_HAO, ID1, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, "
                              "PAN_DIAN_SHU_LIANG, KU_CUN_CHA_E, LING_SHOU_JIA, JIN_E) values (?, 1, ?, ?, ?, 5, 3, -2, 10, 30)"),
            sheetLines, [](int i) { return QVariantList{i, i, barcode(i), QStringLiteral("ITEM %1").arg(i)}; });
        report("count sheet CSV import", sheetLines, program, bare);
        lines->EmptyTable();
        delete form;
        Sql_Exec(c, QStringLiteral("delete from SHANG_PIN_BIAO"));
    }

    // Items through the import window: barcodes and names pasted, then
    // written; on a new database with the item search index, then on
    // another without it, each beside the bare inserts of the same items.
    // Each import is a database of its own.
    c.close();
    struct Item_Run {
        double program = 0;
        double bare = 0;
        double size = 0;
    };
    auto importItems = [&](bool index, int items) {
        QTemporaryDir own;
        Connection& db = Open_Bench_Database(own);
        if (!index) Drop_Item_Search_Index(db);
        Load_Global_Settings();
        Item_Run run;
        auto* form = new Tform_import_item;
        form->show();
        const QString codes = column(items, [](int i) { return QStringLiteral("77%1").arg(i, 11, 10, QLatin1Char('0')); });
        const QString names = column(items, [](int i) { return QStringLiteral("新品 %1").arg(i); });
        QPointer<Tform_import_item> alive(form);
        run.program = Times(1, [&](int) {
            answerPaste(codes);
            form->Column_Button(QStringLiteral("BitBtn_TIAO_MA"))->click();
            answerPaste(names);
            form->Column_Button(QStringLiteral("BitBtn_PIN_MING"))->click();
            form->BitBtn_OK->click();
        }).first();
        const int written = Sql_Value(db, QStringLiteral("select count(*) from SHANG_PIN_BIAO")).toInt();
        if (written != items) qFatal("items written: %d (%s)", written, qPrintable(dialogs.messages.join(';')));
        run.size = megabytes();
        run.bare = bareInserts(
            db, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, SHI_JIAN) values (?, ?, ?, CURRENT_TIMESTAMP)"),
            items, [](int i) {
                return QVariantList{1000000 + i, QStringLiteral("78%1").arg(i, 11, 10, QLatin1Char('0')),
                                    QStringLiteral("新品 %1").arg(i)};
            });
        if (alive) delete form;
        db.close();
        return run;
    };
    // A small import first, on a database of its own: neither timed import
    // pays for what a first one warms (code, files, caches).
    importItems(true, std::min(items, 2000));
    const Item_Run with = importItems(true, items);
    const Item_Run without = importItems(false, items);
    out << "item import window (" << items << " items): with the item search index " << with.program
        << " ms (bare inserts " << with.bare << " ms, database " << with.size << " MB), without it " << without.program
        << " ms (bare inserts " << without.bare << " ms, database " << without.size << " MB), ratio "
        << with.program / without.program << "\n";
    out.flush();
    Set_Dialog_Service(nullptr);
    return 0;
}
