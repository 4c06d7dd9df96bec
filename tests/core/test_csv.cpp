/*
 * Checks how lists are written to and read from CSV and tab files, from the GBK or UTF-8 bytes up
 * to the export and import commands. A typical case fills an in-memory dataset, writes it to a
 * temporary folder, then compares the raw bytes or imports the file into a fresh dataset and
 * compares its rows as text. Two cases import into a database table instead, for the IDs given and
 * for the undoing of a failed import. Where a message or file chooser is expected, a
 * ScriptedDialogs made beforehand answers it and records what was shown.
 */
#include "core/csv.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/gbk.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A list like the windows export: ID, a barcode text, a quantity float, a
// price currency, a name text.
std::unique_ptr<TMemDataset> makeList()
{
    auto ds = std::make_unique<TMemDataset>();
    // ID stands first and gets no label of its own, so an export from field 0 heads it "ID" and
    // one from field 1 leaves it out. The order of the other four fields matters too: a file with
    // an unknown header is matched to them by position.
    ds->FieldDefs.Add("ID", ftInteger);
    ds->FieldDefs.Add("TIAO_MA", ftString, 100);
    ds->FieldDefs.Add("SHU_LIANG", ftFloat);
    ds->FieldDefs.Add("JIA_GE", ftCurrency);
    ds->FieldDefs.Add("PIN_MING", ftString, 255);
    ds->CreateTable();
    ds->Open();
    // The labels are what an export writes as its header and what an import looks for there, so
    // changing one breaks the expected bytes and the header matching together.
    ds->FieldByName("TIAO_MA")->SetDisplayLabel("条码");
    ds->FieldByName("SHU_LIANG")->SetDisplayLabel("数量");
    ds->FieldByName("JIA_GE")->SetDisplayLabel("价格");
    ds->FieldByName("PIN_MING")->SetDisplayLabel("品名");
    return ds;
}

// Opened without the Text flag, so line ends are compared byte for byte. A file that cannot be
// opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Truncates what an earlier case left under the same name. The content goes through To_Ansi, so
// the file carries no mark and the reader has to find the encoding from the bytes.
void writeGbk(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(To_Ansi(text));
}

// The rows of the dataset, one line per row, values joined by '|', NULL as ~.
QStringList rowsOf(TDataSet& ds)
{
    // Walks the dataset itself, so its cursor stands at the end afterwards. NULL becomes ~ while
    // an empty text stays empty, which lets a case tell the two apart.
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        QStringList v;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            TField* f = ds.Fields(i);
            if (f->IsNull()) v << "~";
            else if (f->DataType() == ftCurrency) v << f->AsCurrency().toPlainString();
            else if (f->DataType() == ftFloat) v << QString::number(f->AsFloat(), 'g', QLocale::FloatingPointShortest);
            else v << f->AsString();
        }
        out << v.join('|');
        ds.Next();
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as cases; a slot ending in _data supplies the rows for the slot
// named before the suffix, which then runs once per row.
class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void init();
    void exportFormat();
    void exportEmptyList();
    void exportVisibleOnlyAndFirstField();
    void heldOrderKeepsFullPrecision();
    void roundTrip_data();
    void roundTrip();
    void legacyFiles_data();
    void legacyFiles();
    void importMessages_data();
    void importMessages();
    void importClearsPictureAndSkipsHiddenFields();
    void typedValuesRead();
    void refusedFiles_data();
    void refusedFiles();
    void refusedRowCancelsItAndStops();
    void importIntoTableTakesGeneratorIds();
    void failingRowUndoesTheWholeTableImport();
    void exportToFileInUse();
    void writeThatFailsKeepsTheOldFile_data();
    void writeThatFailsKeepsTheOldFile();
    void tabFile();
    void exportCommand();

    void fileTextDecoding_data();
    void fileTextDecoding();
    void everyImportRoadReadsTheFileAlike_data();
    void everyImportRoadReadsTheFileAlike();
    void exportKeepsEveryCharacter_data();
    void exportKeepsEveryCharacter();
    void fileBytesReadBackAsWritten_data();
    void fileBytesReadBackAsWritten();

private:
    // One folder serves the whole run, so a file written by one case or data row is still there
    // for the next. A case that needs a file to be absent has to remove it first.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

namespace {

// The bytes of the literal as the compiler holds them; gbk() below reads the same kind of literal
// as UTF-8 and converts it, so one text can be given in both encodings.
QByteArray utf8(const char* text) { return QByteArray(text); }
QByteArray gbk(const char* text) { return To_Ansi(QString::fromUtf8(text)); }
// The three bytes of the UTF-8 byte order mark. Cases put it in front of the content to make a
// marked file, and expect it in front of what the program writes as UTF-8.
const QByteArray Utf8_Mark("\xEF\xBB\xBF");

} // namespace

void TestCsv::init()
{
    // Runs before each case and each data row. The formats are shared by the whole program and
    // tabFile changes them, so without this the later exports would show three decimals.
    Set_Current_Formats("0.00", "0.00");
}

void TestCsv::exportFormat()
{
    auto ds = makeList();
    ds->AppendRecord({1, "6901234567890", 0.126, QVariant::fromValue(Currency::fromString("2.005")), "可乐"});
    ds->AppendRecord({2, "6902", 1.0, QVariant(), QVariant()});
    // The 1 is the index of the first field written, which skips ID; the last argument limits the
    // export to visible fields.
    QVERIFY(Write_Csv_File(*ds, path("list.csv"), 1, true));
    // Text values get a leading tab, numbers do not. With the format 0.00, 0.126 becomes 0.13 and
    // 2.005 becomes 2.01, the half rounded up. A NULL number leaves nothing between its commas, a
    // NULL text still leaves its tab.
    QCOMPARE(readAll(path("list.csv")),
             To_Ansi("条码,数量,价格,品名\r\n"
                     "\t6901234567890,0.13,2.01,\t可乐\r\n"
                     "\t6902,1.00,,\t\r\n"));
    // The export leaves the dataset at its end; it does not go back to the row it started from.
    QVERIFY(ds->Eof());
}

void TestCsv::exportEmptyList()
{
    auto ds = makeList();
    QVERIFY(Write_Csv_File(*ds, path("empty.csv"), 0, true));
    // A list without rows still gives a file holding its header line. Starting at field 0 brings
    // the ID column in.
    QCOMPARE(readAll(path("empty.csv")), To_Ansi("ID,条码,数量,价格,品名\r\n"));
}

void TestCsv::exportVisibleOnlyAndFirstField()
{
    auto ds = makeList();
    ds->AppendRecord({7, "A1", 2.0, QVariant::fromValue(Currency::fromInt(3)), "x"});
    ds->FieldByName("SHU_LIANG")->SetVisible(false);
    QVERIFY(Write_Csv_File(*ds, path("v.csv"), 1, true));
    QCOMPARE(readAll(path("v.csv")), To_Ansi("条码,价格,品名\r\n\tA1,3.00,\tx\r\n"));
    // With the visible-only switch off the hidden quantity column is back. ID is an integer yet is
    // written with a tab like a text; only the float and the currency come without one.
    QVERIFY(Write_Csv_File(*ds, path("all.csv"), 0, false));
    QCOMPARE(readAll(path("all.csv")), To_Ansi("ID,条码,数量,价格,品名\r\n\t7,\tA1,2.00,3.00,\tx\r\n"));
}

void TestCsv::heldOrderKeepsFullPrecision()
{
    auto held = makeList();
    held->AppendRecord({1, "6901", 0.126, QVariant::fromValue(Currency::fromString("12.3456")), "散装糖"});
    held->AppendRecord({2, "6902", 1.0 / 3.0, QVariant::fromValue(Currency::fromString("-0.0001")), "称重"});
    // Full writes the numbers as held instead of by the display format: under 0.00 the quantity
    // 0.126 would come back as 0.13 and the price -0.0001 would be lost.
    QVERIFY(Write_Csv_File(*held, path("order.csv"), 1, false, CsvNumbers::Full));

    auto back = makeList();
    QCOMPARE(Import_Csv(*back, path("order.csv"), QString(), false), 2);
    QStringList rows = rowsOf(*back);
    QCOMPARE(rows.size(), 2);
    // ID is ~ because an import without a table name leaves it NULL, and the caller has no numbers
    // to expect.
    QCOMPARE(rows[0], QString("~|6901|0.126|12.3456|散装糖"));
    // A float keeps what the money domain can hold (four decimals).
    QCOMPARE(rows[1], QString("~|6902|0.3333|-0.0001|称重"));
}

void TestCsv::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "可口可乐";
    QTest::newRow("comma") << "大,中,小";
    QTest::newRow("double quote") << "12\"寸";
    QTest::newRow("apostrophe") << "O'Brien";
    QTest::newRow("line break") << "第一行\r\n第二行";
    QTest::newRow("lone line feed") << "a\nb";
    QTest::newRow("blanks around") << "  两边空格 ";
    QTest::newRow("tab inside") << "a\tb";
    QTest::newRow("quoted looking") << "\"x\"";
}

void TestCsv::roundTrip()
{
    QFETCH(QString, text);
    auto ds = makeList();
    // The text is put once in the last column and once in the first one written, so a comma, quote
    // or line break in it is tried both before a line end and before another column.
    ds->AppendRecord({1, "6901", 1.5, QVariant::fromValue(Currency::fromString("3.25")), text});
    ds->AppendRecord({2, text, 2.0, QVariant::fromValue(Currency::fromInt(1)), "next"});
    QVERIFY(Write_Csv_File(*ds, path("rt.csv"), 1, true));
    auto back = makeList();
    // The count of 2 also shows that a line break inside a value does not split its row in two.
    QCOMPARE(Import_Csv(*back, path("rt.csv"), QString(), true), 2);
    QCOMPARE(rowsOf(*back), QStringList({"~|6901|1.5|3.25|" + text, "~|" + text + "|2|1|next"}));
}

void TestCsv::legacyFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    // The tab in front of a text is a mark of the export and not part of the value, so it is gone
    // after the import.
    QTest::newRow("old export") << "条码,数量,价格,品名\r\n\t6901,0.13,2.50,\t可乐\r\n"
                                << QStringList{"~|6901|0.13|2.5|可乐"};
    // Quotes go from around the values and from inside 品'名 too. An exported O'Brien, as roundTrip
    // expects, keeps its apostrophe, so a change here has to hold for both kinds of file.
    QTest::newRow("quotes of a hand-made file are removed")
        << "条码,数量,价格,品名\r\n'6901',\"1.5\",'12.50',品'名\r\n" << QStringList{"~|6901|1.5|12.5|品名"};
    QTest::newRow("blank values are NULL") << "条码,数量,价格,品名\r\n\t6901, ,,\t\r\n"
                                           << QStringList{"~|6901|~|~|~"};
    // A line of blanks only counts as blank, and so does a lone line feed between two CR LF lines.
    QTest::newRow("blank lines are skipped")
        << "条码,数量,价格,品名\r\n\r\n\tA,1,1,\ta\r\n   \r\n\n\tB,2,2,\tb\r\n\r\n"
        << QStringList{"~|A|1|1|a", "~|B|2|2|b"};
    // The two line ends are mixed in one file, and the last row has none at all but is still read.
    QTest::newRow("lines ended by LF or CR") << "条码,数量,价格,品名\n\tA,1,1,\ta\r\tB,2,2,\tb"
                                             << QStringList{"~|A|1|1|a", "~|B|2|2|b"};
    // Columns are found by their label, so their order is free. The quantity has no column here
    // and stays NULL.
    QTest::newRow("header in another order")
        << "品名,价格,条码\r\n\t可乐,3.00,\t6901\r\n" << QStringList{"~|6901|~|3|可乐"};
    // The ID column is recognised, but its 7 is dropped: a row never brings its own ID along.
    QTest::newRow("header with the ID column") << "ID,条码,数量,价格,品名\r\n\t7,\t6901,1.00,2.00,\tx\r\n"
                                               << QStringList{"~|6901|1|2|x"};
    // The field names serve as well as the labels, without regard to case: tiao_ma finds TIAO_MA.
    QTest::newRow("header with field names") << "tiao_ma,PIN_MING\r\n\t6901,\tx\r\n"
                                             << QStringList{"~|6901|~|~|x"};
    // The first line is taken as a header even when no name in it is known; it is not read as
    // data. The columns then go to the fields after ID in their order.
    QTest::newRow("unknown header: by position")
        << "a,b,c,d\r\n\t6901,1.00,2.00,\tx\r\n" << QStringList{"~|6901|1|2|x"};
    QTest::newRow("fewer columns than fields") << "a,b\r\n\t6901,2\r\n" << QStringList{"~|6901|2|~|~"};
    QTest::newRow("money text with signs") << "条码,价格\r\n\tA,\"￥1,234.50\"\r\n" << QStringList{"~|A|~|1234.5|~"};
    // A sign may stand before the currency sign and 元 behind the number: "-￥1,000" reads as -1000
    // and +12元 as 12. A missing digit before or after the point is accepted, so .5 is 0.5 and -5.
    // is -5.
    QTest::newRow("numbers as people write them")
        << "条码,数量,价格\r\n\tA,-5.,+12元\r\n\tB,.5,\"-￥1,000\"\r\n\tC,\" 7 \",￥ 3.25\r\n"
        << QStringList{"~|A|-5|12|~", "~|B|0.5|-1000|~", "~|C|7|3.25|~"};
}

void TestCsv::legacyFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    writeGbk(path("legacy.csv"), file);
    auto ds = makeList();
    QCOMPARE(Import_Csv(*ds, path("legacy.csv"), QString(), true), int(rows.size()));
    QCOMPARE(rowsOf(*ds), rows);
}

void TestCsv::importMessages_data()
{
    QTest::addColumn<QString>("content");   // "-" for no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "-" << "要导入的文件不存在,请重新选择文件。";
    QTest::newRow("empty file") << "" << "要导入的文件为空。";
    QTest::newRow("blanks only") << "  \r\n \r\n" << "要导入的文件为空。";
    QTest::newRow("header only") << "条码,数量\r\n" << "要导入的文件为空。";
    QTest::newRow("header and blank lines") << "条码,数量\r\n\r\n  \r\n" << "要导入的文件为空。";
}

void TestCsv::importMessages()
{
    QFETCH(QString, content);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    const QString file = path("m.csv");
    // The previous row's file has the same name, so it has to go before the row that wants no
    // file.
    QFile::remove(file);
    if (content != "-") writeGbk(file, content);
    auto ds = makeList();
    QCOMPARE(Import_Csv(*ds, file, QString(), true), 0);
    // Compared as a whole list: exactly one message, so a second box for the same failure would be
    // noticed.
    QCOMPARE(dialogs.messages(), QStringList{message});
    QVERIFY(ds->IsEmpty());
}

// A list with a value of every kind a file may fail to give: a short name,
// a quantity, a price, a day, a count and a time.
std::unique_ptr<TMemDataset> makeTypedList()
{
    struct Def {
        const char* name;
        TFieldType type;
        int size;
        const char* label;
    };
    // Six fields follow ID, which is the 6 in the messages about the number of columns. The name
    // holds five characters, the limit that typedValuesRead fills and refusedFiles exceeds by one.
    const Def defs[] = {{"ID", ftInteger, 0, "ID"},         {"MING_CHENG", ftString, 5, "名称"}, {"SHU_LIANG", ftFloat, 0, "数量"},
                        {"JIA_GE", ftCurrency, 0, "价格"}, {"RI_QI", ftDate, 0, "日期"},         {"CI_SHU", ftInteger, 0, "次数"},
                        {"SHI_JIAN", ftDateTime, 0, "时间"}};
    auto ds = std::make_unique<TMemDataset>();
    for (const Def& d : defs) ds->FieldDefs.Add(QString::fromLatin1(d.name), d.type, d.size);
    ds->CreateTable();
    ds->Open();
    for (const Def& d : defs) ds->FieldByName(QString::fromLatin1(d.name))->SetDisplayLabel(QString::fromUtf8(d.label));
    // A row is already there, so a refused import can be seen to leave existing data as it was,
    // and an accepted one to add behind it.
    ds->AppendRecord({1, "已有", 1.0, QVariant(), QVariant(), QVariant(), QVariant()});
    return ds;
}

void TestCsv::typedValuesRead()
{
    // Five characters fill a name of five; blank values are NULL.
    writeGbk(path("typed.csv"), "名称,数量,价格,日期,次数,时间\r\n"
                                "\t五个字名字,2.5,\"1,234.5\",2024-2-29,-3,2024-03-05 08:30:00\r\n"
                                "\t,,,,,\r\n");
    auto ds = makeTypedList();
    // A line of commas is no blank line: its six blank values make a second row. The day 2024-2-29
    // is read without its leading zero, and the quoted 1,234.5 loses its grouping comma.
    QCOMPARE(Import_Csv(*ds, path("typed.csv"), QString(), true), 2);
    const QStringList rows = rowsOf(*ds);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1], QString("~|五个字名字|2.5|1234.5|2024-02-29|-3|2024-03-05 08:30:00"));
    QCOMPARE(rows[2], QString("~|~|~|~|~|~|~"));
}

void TestCsv::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    const QString head = "名称,数量,价格,日期,次数,时间\r\n\t甲,1,1,2024-01-02,1,2024-01-02 10:00\r\n";
    QTest::newRow("quantity") << head + "\t乙,abc,1,,,\r\n" << "第 3 行“数量”列的“abc”不是数字，没有导入任何数据。";
    QTest::newRow("quantity with a sign behind") << head + "\t乙,12-,1,,,\r\n" << "第 3 行“数量”列的“12-”不是数字，没有导入任何数据。";
    QTest::newRow("two signs") << head + "\t乙,-￥-1,1,,,\r\n" << "第 3 行“数量”列的“-￥-1”不是数字，没有导入任何数据。";
    // A 元 is accepted only behind the number: 12元 is read elsewhere as 12, but here digits follow
    // it.
    QTest::newRow("price") << head + "\t乙,1,12元5,,,\r\n" << "第 3 行“价格”列的“12元5”不是数字，没有导入任何数据。";
    // Only digits, but more than the currency type can hold; it is refused like a text and not cut
    // down or wrapped round.
    QTest::newRow("price beyond money") << head + "\t乙,1,12345678901234567890,,,\r\n"
                                        << "第 3 行“价格”列的“12345678901234567890”不是数字，没有导入任何数据。";
    QTest::newRow("day") << head + "\t乙,1,1,2024-13-01,,\r\n" << "第 3 行“日期”列的“2024-13-01”不是日期，没有导入任何数据。";
    QTest::newRow("count") << head + "\t乙,1,1,,1.5,\r\n" << "第 3 行“次数”列的“1.5”不是整数，没有导入任何数据。";
    QTest::newRow("time") << head + "\t乙,1,1,,,昨天\r\n" << "第 3 行“时间”列的“昨天”不是日期，没有导入任何数据。";
    // The length is counted in characters, not bytes: these six characters are one over the
    // field's five.
    QTest::newRow("name too long") << head + "\t六个字的名字,1,1,,,\r\n" << "第 3 行“名称”列的“六个字的名字”超过 5 个字，没有导入任何数据。";
    // The four commas make 5 values. Blank values count, so a row must have as many commas as the
    // header even when its last columns are empty.
    QTest::newRow("too few values") << head + "\t乙,1,1,,\r\n" << "第 3 行有 5 个值，而第 1 行有 6 列，没有导入任何数据。";
    QTest::newRow("too many values") << head + "\t乙,1,1,,,,\r\n" << "第 3 行有 7 个值，而第 1 行有 6 列，没有导入任何数据。";
    QTest::newRow("more columns than fields") << "a,b,c,d,e,f,g\r\n\t甲,1,1,,,,\r\n"
                                              << "第 1 行有 7 列，多于可以导入的 6 列，没有导入任何数据。";
    QTest::newRow("line of the file") << head + "\r\n\"两\r\n行\",1,1,,,\r\n\t丙,1,x,,,\r\n"
                                      << "第 6 行“价格”列的“x”不是数字，没有导入任何数据。";
}

void TestCsv::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    writeGbk(path("refused.csv"), file);
    auto ds = makeTypedList();
    const QStringList before = rowsOf(*ds);
    QCOMPARE(Import_Csv(*ds, path("refused.csv"), QString(), true), 0);
    QCOMPARE(dialogs.messages(), QStringList{message});
    QCOMPARE(rowsOf(*ds), before);
    // The dataset must not be left in an insert, nor its controls disabled, or a window showing it
    // would stay frozen after the message.
    QCOMPARE(ds->State(), dsBrowse);
    QVERIFY(!ds->ControlsDisabled());
}

void TestCsv::importClearsPictureAndSkipsHiddenFields()
{
    TMemDataset ds;
    ds.FieldDefs.Add("ID", ftInteger);
    ds.FieldDefs.Add("KA_HAO", ftString, 50);
    ds.FieldDefs.Add("BEI_ZHU", ftString, 50);
    ds.FieldDefs.Add("Tu_Pian", ftString, 50);
    ds.CreateTable();
    ds.Open();
    ds.FieldByName("BEI_ZHU")->SetVisible(false);
    writeGbk(path("p.csv"), "a,b,c\r\n\tK1,\tnote,\tpicture\r\n");
    // The hidden field's "note" is dropped though the file has a column for it. Tu_Pian stays NULL
    // in this import and in the second one, where hidden fields are taken.
    QCOMPARE(Import_Csv(ds, path("p.csv"), QString(), true), 1);
    QCOMPARE(rowsOf(ds), QStringList{"~|K1|~|~"});
    // Emptied so that the second import of the same file gives one row to compare.
    ds.EmptyTable();
    QCOMPARE(Import_Csv(ds, path("p.csv"), QString(), false), 1);
    QCOMPARE(rowsOf(ds), QStringList{"~|K1|note|~"});
}

void TestCsv::refusedRowCancelsItAndStops()
{
    // Every value reads; the dataset's own check throws on the second row:
    // that row is cancelled, the first stays, the third never comes.
    TMemDataset ds;
    ds.FieldDefs.Add("ID", ftInteger);
    ds.FieldDefs.Add("MING_CHENG", ftString, 50);
    ds.CreateTable();
    ds.Open();
    // A refusal the reader cannot foresee, since it comes while a row is posted. It is thrown, not
    // shown as a message, and the import has to pass it on.
    ds.BeforePost = [](TDataSet& d) {
        if (d.FieldByName("MING_CHENG")->AsString() == QLatin1String("B")) throw DbError(QStringLiteral("不能保存"));
        return true;
    };
    writeGbk(path("bad.csv"), "a\r\n\tA\r\n\tB\r\n\tC\r\n");
    bool raised = false;
    try {
        Import_Csv(ds, path("bad.csv"), QString(), true);
    } catch (const DbError&) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(ds.State(), dsBrowse);
    // Without a table name the rows posted before the failure stay.
    // failingRowUndoesTheWholeTableImport is the contrast: with a table, they are undone.
    QCOMPARE(rowsOf(ds), QStringList{"~|A"});
    QVERIFY(!ds.ControlsDisabled());
}

void TestCsv::importIntoTableTakesGeneratorIds()
{
    ProgramFolderFixture folder;
    QVERIFY2(folder.ok(), qPrintable(folder.error()));
    QVERIFY(folder.openShared());
    Connection& c = Shared_Connection();
    // Read before the import, so the two new rows must get the next numbers, before + 1 and before
    // + 2, in the order of the file.
    const int before = Current_Generator_Id(c, "SHUI_LV_BIAO");
    TZQuery q;
    q.SetSQL("select * from SHUI_LV_BIAO order by ID");
    q.Open();
    const int existing = q.RecordCount();
    // The header of the file below uses these labels; without them its columns would not be
    // recognised by name.
    q.FieldByName("MING_CHENG")->SetDisplayLabel("税率名称");
    q.FieldByName("SHUI_LV")->SetDisplayLabel("税率");
    writeGbk(path("tax.csv"), "税率名称,税率\r\n\t增值税,13.00\r\n\t消费税,5.50\r\n");
    // The table name is what makes the import take IDs from the table's generator; the in-memory
    // cases pass an empty one and get NULL.
    QCOMPARE(Import_Csv(q, path("tax.csv"), "SHUI_LV_BIAO", true), 2);
    // Read through the connection and not through q, so the rows are shown to be in the database
    // and not just in the dataset.
    QSqlQuery rows = Sql_Exec(c, "select ID, MING_CHENG, SHUI_LV from SHUI_LV_BIAO where ID>? order by ID", {before});
    QStringList got;
    while (rows.next())
        got << QString("%1 %2 %3")
                   .arg(rows.value(0).toInt())
                   .arg(rows.value(1).toString(), Currency::fromVariant(rows.value(2)).toPlainString());
    QCOMPARE(got, QStringList({QString("%1 增值税 13").arg(before + 1), QString("%1 消费税 5.5").arg(before + 2)}));
    QCOMPARE(Sql_Value(c, "select count(*) from SHUI_LV_BIAO").toInt(), existing + 2);
}

void TestCsv::failingRowUndoesTheWholeTableImport()
{
    ProgramFolderFixture folder;
    QVERIFY2(folder.ok(), qPrintable(folder.error()));
    QVERIFY(folder.openShared());
    Connection& c = Shared_Connection();
    TZQuery q;
    q.SetSQL("select * from SHUI_LV_BIAO order by ID");
    q.Open();
    const int existing = q.RecordCount();
    q.FieldByName("MING_CHENG")->SetDisplayLabel("税率名称");
    q.FieldByName("SHUI_LV")->SetDisplayLabel("税率");
    q.FieldByName("SHI_JIAN")->SetDisplayLabel("时间");
    // The engine refuses the third row: the two before it go too.
    Sql_Exec(c, "ALTER TABLE SHUI_LV_BIAO ADD CONSTRAINT TEST_SHUI_LV_BELOW_100 CHECK (SHUI_LV < 100)");
    // 150 is a sound number for the reader, so the file passes its checks. Only the constraint
    // refuses it, when the rows 13 and 5.5 have already been sent.
    writeGbk(path("tax.csv"), "税率名称,税率,时间\r\n\t增值税,13.00,2024-01-02\r\n\t消费税,5.50,2024-01-02\r\n"
                              "\t关税,150,2024-01-02\r\n");
    bool raised = false;
    try {
        Import_Csv(q, path("tax.csv"), "SHUI_LV_BIAO", true);
    } catch (const DbError&) {
        raised = true;
    }
    QVERIFY(raised);
    // No transaction may stay open on the shared connection, or the next write on it would be
    // caught up in it.
    QVERIFY(!c.inTransaction());
    QCOMPARE(Sql_Value(c, "select count(*) from SHUI_LV_BIAO").toInt(), existing);
    // The dataset has to lose the two rows as well; otherwise it would show rows the database does
    // not have.
    QCOMPARE(q.RecordCount(), existing);
    QCOMPARE(q.State(), dsBrowse);
    QVERIFY(!q.ControlsDisabled());
}

void TestCsv::exportToFileInUse()
{
    ScriptedDialogs dialogs;
    auto ds = makeList();
    ds->AppendRecord({1, "A", 1.0, QVariant(), "x"});
    // The folder does not exist, so the file cannot be opened. Each writer returns false and shows
    // the message once.
    QVERIFY(!Write_Csv_File(*ds, path("no/such/folder/x.csv"), 1, true));
    QVERIFY(!Write_Tab_File(*ds, path("no/such/folder/x.txt"), 1));
    QCOMPARE(dialogs.messages(), QStringList({"要导出的文件正在使用，请关闭文件后重新导入。",
                                              "要导出的文件正在使用，请关闭文件后重新导入。"}));
}

void TestCsv::writeThatFailsKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");            // "csv": Write_Csv_File; "tab": Write_Tab_File
    QTest::addColumn<QByteArray>("smallFile");    // the bytes of one short row
    QTest::newRow("csv") << "csv" << To_Ansi("条码,数量,价格,品名\r\n\tA,1.00,,\tx\r\n");
    // In a tab file each value starts with an apostrophe and ends with a tab, a row ends with a
    // lone CR, and CR LF comes once at the very end. The header has no apostrophes.
    QTest::newRow("tab") << "tab" << To_Ansi("条码\t数量\t价格\t品名\t\r'A\t'1.00\t'\t'x\t\r\r\n");
}

void TestCsv::writeThatFailsKeepsTheOldFile()
{
    // The disk takes 1,000 bytes of a file; 100 rows need a few thousand.
    // The write fails after the file was opened, as on a full disk: the
    // caller is told, and the file it replaces is still there.
    QFETCH(QString, kind);
    QFETCH(QByteArray, smallFile);
    ScriptedDialogs dialogs;
    // A folder of its own, because the listing further down must find just this one file.
    QTemporaryDir dir;
    const QString file = dir.filePath("list." + kind);
    const QByteArray old = To_Ansi("上次导出的文件\r\n");
    writeGbk(file, "上次导出的文件\r\n");
    auto write = [&](TDataSet& ds) {
        // The limit lasts only as long as this object, so it covers the write and is gone before
        // the test reads the file or writes the next one.
        File_Size_Limit full(1000);
        // True makes the first check of a failed write fail as well, so a system on which the
        // limit does not work cannot pass unnoticed.
        if (!full.active()) return true;   // reported below
        return kind == "csv" ? Write_Csv_File(ds, file, 1, true) : Write_Tab_File(ds, file, 1);
    };
    auto big = makeList();
    // The first of these rows takes 33 bytes as CSV: 14 for the tab and barcode, 4 for each
    // number, 6 for the tab and name, and 5 for commas and line end. A hundred pass the 1,000 by
    // far.
    for (int i = 1; i <= 100; ++i)
        big->AppendRecord({i, QString("69012345%1").arg(i, 5, 10, QChar('0')), 1.0,
                           QVariant::fromValue(Currency::fromInt(i)), QString("商品%1").arg(i)});
    QVERIFY(File_Size_Limit(1000).active());
    QVERIFY(!write(*big));
    QCOMPARE(dialogs.messages(), QStringList{"要导出的文件正在使用，请关闭文件后重新导入。"});
    QCOMPARE(readAll(file), old);
    // Hidden files are listed too, so a half-written temporary file left beside the old one would
    // be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"list." + kind});

    // A file within what the disk takes is written whole, replacing the old one.
    auto small = makeList();
    small->AppendRecord({1, "A", 1.0, QVariant(), "x"});
    QVERIFY(write(*small));
    QCOMPARE(readAll(file), smallFile);
    // Still the one message of the failed write: a write that succeeds shows nothing.
    QCOMPARE(dialogs.messages().size(), 1);
}

void TestCsv::tabFile()
{
    // Both number columns below come out with three decimals, so the tab file uses the first
    // format for the price too: 1.2345 becomes 1.235. The second format is set differently to show
    // this.
    Set_Current_Formats("0.000", "0.00");
    auto ds = makeList();
    ds->AppendRecord({1, "A", 0.5, QVariant::fromValue(Currency::fromString("1.2345")), "增值税"});
    ds->AppendRecord({2, "B", 2.0, QVariant(), "x"});
    // The tab writer takes no visible-only argument; it leaves hidden fields out by itself.
    ds->FieldByName("PIN_MING")->SetVisible(false);
    QVERIFY(Write_Tab_File(*ds, path("tax.txt"), 1));
    QCOMPARE(readAll(path("tax.txt")), To_Ansi("条码\t数量\t价格\t\r"
                                               "'A\t'0.500\t'1.235\t\r"
                                               "'B\t'2.000\t'\t\r"
                                               "\r\n"));
}

void TestCsv::exportCommand()
{
    ScriptedDialogs dialogs;
    // A reference to the list the dialogs keep, so its size grows as the commands below ask for
    // files.
    const QList<FileRequest>& asked = dialogs.fileRequests();
    QString answer = path("chosen.csv");
    // Captures answer by reference: setting it later changes what the chooser returns, and an
    // empty one stands for a cancelled dialog.
    dialogs.onFile = [&](const FileRequest&) { return answer; };
    auto ds = makeList();
    ds->AppendRecord({1, "A", 1.0, QVariant(), "x"});
    Export_Csv(*ds, 1);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].kind == FileChoice::Save);
    QCOMPARE(asked[0].caption, QString("导出"));
    // No title given: the chooser still offers a name, dated, in the documents folder.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(asked[0].start, documents.filePath("导出_" + today + ".csv"));
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.messages()[0].startsWith("温馨提示：导出的文件为CSV格式"));
    QCOMPARE(readAll(answer), To_Ansi("条码,数量,价格,品名\r\n\tA,1.00,,\tx\r\n"));

    // The import command reads the chosen file back; a cancelled dialog does nothing.
    auto back = makeList();
    Import_Csv_Dialog(*back, QString());
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[1].kind == FileChoice::Open);
    QCOMPARE(asked[1].caption, QString("导入"));
    // The quantity was written as 1.00 and the price as nothing, and they come back as 1 and NULL.
    QCOMPARE(rowsOf(*back), QStringList{"~|A|1|~|x"});
    answer.clear();
    Import_Csv_Dialog(*back, QString());
    // The same single row as before: the cancelled dialog has neither added to the list nor
    // emptied it.
    QCOMPARE(back->RecordCount(), 1);

    // A list's export offers the list's title.
    dialogs.cancelFile();
    Export_Csv(*ds, 1, QStringLiteral("商品列表"));
    QCOMPARE(asked.last().start, documents.filePath("商品列表_" + today + ".csv"));
    dialogs.cancelFile();
    Export_Csv(*ds, 1, QStringLiteral(" 进货单 - 2026/12/14 "));
    // The blanks around the title are trimmed and each slash becomes an underscore, because a
    // slash in the offered name would be taken for a folder. The date is then added as for any
    // other title.
    QCOMPARE(asked.last().start, documents.filePath("进货单 - 2026_12_14_" + today + ".csv"));
    const int before = int(asked.size());

    // A closed dataset is neither exported nor imported.
    ds->Close();
    Export_Csv(*ds, 1);
    // No new request: a closed dataset is turned away before the chooser is shown.
    QCOMPARE(asked.size(), before);
}

// The one reader of a file's text: the whole file decides its decoding, and
// a byte that decoding cannot read stays marked where it is.
void TestCsv::fileTextDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("origin");       // Text_Origin
    QTest::addColumn<int>("encoding");     // Text_Encoding found
    QTest::addColumn<QString>("shown");    // the text, bytes not read as U+FFFD
    QTest::addColumn<int>("undecoded");
    QTest::addColumn<int>("line");         // of the first byte not read (0: none)
    QTest::addColumn<int>("column");
    // The origin matters where the bytes alone do not settle it: the same ASCII file below is
    // reported as GBK for the shop and as UTF-8 for the program.
    const int shop = int(Text_Origin::Shop_Code_Page), program = int(Text_Origin::Program_Utf8);
    const int g = int(Text_Encoding::Gbk), u = int(Text_Encoding::Utf8);
    QTest::newRow("GBK") << gbk("名称\r\n王小明") << shop << g << "名称\r\n王小明" << 0 << 0 << 0;
    // "王小明" in UTF-8 is nine bytes: its last one and the line end are
    // no GBK pair.
    QTest::newRow("UTF-8, not GBK") << utf8("名称\r\n王小明\r\n") << shop << u << "名称\r\n王小明\r\n" << 0 << 0 << 0;
    // "张三" in UTF-8 are three GBK pairs too: UTF-8 throughout is UTF-8.
    QTest::newRow("valid in both: UTF-8") << utf8("张三") << shop << u << "张三" << 0 << 0 << 0;
    QTest::newRow("valid in both, with the mark: UTF-8") << Utf8_Mark + utf8("张三") << shop << u << "张三" << 0 << 0 << 0;
    QTest::newRow("valid in both, a file of the program: UTF-8") << utf8("张三") << program << u << "张三" << 0 << 0 << 0;
    // The origin is no command: bytes that are not UTF-8 are still read as GBK in a file of the
    // program.
    QTest::newRow("GBK in a file of the program") << gbk("王小明,") << program << g << "王小明," << 0 << 0 << 0;
    QTest::newRow("ASCII") << utf8("a,b\r\n") << shop << g << "a,b\r\n" << 0 << 0 << 0;
    QTest::newRow("ASCII in a file of the program") << utf8("a,b\r\n") << program << u << "a,b\r\n" << 0 << 0 << 0;
    // GBK's table maps a byte no code page assigns, and a user-defined pair,
    // to private-use characters: such bytes are not read. Its euro sign is.
    QTest::newRow("GBK with a byte no code page assigns") << gbk("王") + "\xFF" + gbk("明") << shop << g << "王\uFFFD明" << 1
                                                          << 1 << 2;
    QTest::newRow("GBK with a user-defined pair") << gbk("可乐\n") + "\xAA\xA1" << shop << g << "可乐\n\uFFFD\uFFFD" << 2
                                                  << 2 << 1;
    QTest::newRow("GBK's euro sign") << gbk("价") + "\x80" << shop << g << "价€" << 0 << 0 << 0;
    // Neither: the decoding with fewer bytes not read, those kept marked.
    QTest::newRow("GBK with a broken pair") << gbk("可乐\r\n薯") + "\x81,1" << shop << g << "可乐\r\n薯\uFFFD,1" << 1 << 2 << 2;
    QTest::newRow("UTF-8 with a stray byte") << utf8("王小明\n李") + "\xFF" + utf8("四") << shop << u
                                             << "王小明\n李\uFFFD四" << 1 << 2 << 2;
    // The two bytes begin a character of three. The mark at the start of the file takes no column,
    // so after "ab" the first bad byte is in column 3.
    QTest::newRow("a cut character at the end") << Utf8_Mark + utf8("ab") + "\xE4\xB8" << shop << u << "ab\uFFFD\uFFFD" << 2
                                                << 1 << 3;
    // C0 AF would be a slash written in two bytes, which UTF-8 forbids; the reader must not turn
    // it into one.
    QTest::newRow("an overlong form is no UTF-8") << Utf8_Mark + "a\xC0\xAF" << shop << u << "a\uFFFD\uFFFD" << 2 << 1 << 2;
    // Qt holds this character in two units, so a count of units would give column 3; the position
    // counts it as one character and gives 2.
    QTest::newRow("a character beyond the basic plane counts once")
        << Utf8_Mark + utf8("𠮷") + "\xFF" << shop << u << "𠮷\uFFFD" << 1 << 1 << 2;
}

void TestCsv::fileTextDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, origin);
    QFETCH(int, encoding);
    QFETCH(QString, shown);
    QFETCH(int, undecoded);
    QFETCH(int, line);
    QFETCH(int, column);
    const Decoded_Text d = Decode_File_Text(bytes, Text_Origin(origin));
    QCOMPARE(int(d.encoding), encoding);
    QCOMPARE(d.undecoded, undecoded);
    // The text itself marks the bytes in a form of its own, which Shown_Undecoded turns into
    // U+FFFD for people to read. Code that has to find the bytes asks Has_Undecoded_Bytes.
    QCOMPARE(Shown_Undecoded(d.text), shown);
    QCOMPARE(Has_Undecoded_Bytes(d.text), undecoded > 0);
    // A text read whole holds no mark: what was read is what the file says.
    if (undecoded == 0) QCOMPARE(d.text, shown);
    const std::optional<Text_Position> at = First_Undecoded_Position(d.text);
    QCOMPARE(at.has_value(), line > 0);
    if (at) {
        QCOMPARE(at->line, line);
        QCOMPARE(at->column, column);
    }
}

// Every import reads a file through the same reader: the list imports
// (Read_Csv_Import: members, taxes, labels, count sheets), the held orders
// (Import_Csv of every field) and the look at a file's header before an
// import (Csv_File_Records: labels, count sheets, the held-order count). A
// UTF-8 file comes in as it reads, with or without its mark; a file valid in
// neither is refused by line and column and nothing comes in.
void TestCsv::everyImportRoadReadsTheFileAlike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");    // empty: refused
    QTest::addColumn<QString>("message");
    const char* text = "条码,数量,价格,品名\r\n\t6901,1,2.50,\t王小明\r\n\t6902,2,3,\t张三\r\n";
    const QStringList rows{"~|6901|1|2.5|王小明", "~|6902|2|3|张三"};
    QTest::newRow("GBK") << gbk(text) << rows << QString();
    QTest::newRow("UTF-8") << utf8(text) << rows << QString();
    QTest::newRow("UTF-8 with its mark") << Utf8_Mark + utf8(text) << rows << QString();
    // 张三丰 takes six bytes in GBK, and none of them reads as UTF-8 here, so the message shows six
    // marks.
    QTest::newRow("a GBK value in a UTF-8 file")
        << Utf8_Mark + utf8("条码,数量,价格,品名\r\n\t6901,1,2.50,\t王小明\r\n\t6902,2,3,\t") + gbk("张三丰") + "\r\n"
        << QStringList() << "第 3 行“品名”列的“\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD”不是有效的 UTF-8 文字，没有导入任何数据。";
    // 81 starts a GBK pair, but the CR after it cannot end one. Only the 81 is marked and the line
    // end is kept, so the row is still counted properly.
    QTest::newRow("a broken GBK pair")
        << gbk("条码,数量,价格,品名\r\n\t6901,1,2.50,\t王小明\r\n\t6902,2,3,\t张") + "\x81\r\n"
        << QStringList() << "第 3 行“品名”列的“张\uFFFD”不是有效的 GBK 文字，没有导入任何数据。";
    // The ID column is never imported, yet a bad byte in it refuses the whole file: the check
    // covers what the file says, not just the values taken.
    QTest::newRow("in a column no field takes")
        << Utf8_Mark + utf8("ID,条码,数量,价格,品名\r\n\t1") + "\xFF" + utf8(",\t6901,1,2.50,\t王小明\r\n") << QStringList()
        << "第 2 行“ID”列的“1\uFFFD”不是有效的 UTF-8 文字，没有导入任何数据。";
    QTest::newRow("a byte no code page assigns in GBK")
        << gbk("条码,数量,价格,品名\r\n\t6901,1,2.50,\t王小明\r\n\t6902,2,3,\t张") + "\xFF" + gbk("三\r\n") << QStringList()
        << "第 3 行“品名”列的“张\uFFFD三”不是有效的 GBK 文字，没有导入任何数据。";
    // The broken value is the column's own name, so the message gives the column by number, 3,
    // instead.
    QTest::newRow("in the header") << Utf8_Mark + utf8("条码,数量,价") + "\xFF" + utf8(",品名\r\n\t6901,1,2.50,\t王小明\r\n")
                                   << QStringList() << "第 1 行第 3 列的“价\uFFFD”不是有效的 UTF-8 文字，没有导入任何数据。";
}

void TestCsv::everyImportRoadReadsTheFileAlike()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    const QString file = path("encoded.csv");
    {
        // The block closes the file, and with that writes out its buffer, before anything below
        // reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The header as the look before an import sees it.
    const QList<CsvRecord> records = Csv_File_Records(file);
    // The look at the header does not refuse a file with bad bytes; it returns the records with
    // their marks, and refusing is left to the import.
    QVERIFY(records.size() >= 2);
    if (message.isEmpty()) {
        QCOMPARE(records.constFirst().values, (QStringList{"条码", "数量", "价格", "品名"}));
        for (const CsvRecord& r : records) QVERIFY(!Has_Undecoded_Bytes(r.values.join(',')));
    }
    for (const bool visibleOnly : {true, false}) {
        ScriptedDialogs dialogs;
        auto ds = makeList();
        QCOMPARE(Import_Csv(*ds, file, QString(), visibleOnly), int(rows.size()));
        QCOMPARE(rowsOf(*ds), rows);
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The read alone refuses, before anything is appended.
        CsvImport read;
        // Drops the message of the import above, so the comparison below sees only what this read
        // shows.
        dialogs.clear();
        auto again = makeList();
        QCOMPARE(Read_Csv_Import(*again, file, visibleOnly, read), message.isEmpty());
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }
}

// What the program writes for the shop keeps every character: GBK as
// before when GBK holds them all, else UTF-8 behind its mark; both read back.
void TestCsv::exportKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gbk");
    QTest::newRow("GBK holds it") << "王小明" << true;
    QTest::newRow("a character GBK lacks") << "𠮷野家" << false;
    QTest::newRow("an emoji") << "可乐😀" << false;
    // A name whose GBK bytes alone are UTF-8 (of "张三"): the file's are not.
    QTest::newRow("GBK bytes that are UTF-8 too") << "寮犱笁" << true;
    QTest::newRow("a private-use character") << "可乐\uF8F5" << false;
}

void TestCsv::exportKeepsEveryCharacter()
{
    QFETCH(QString, name);
    // Hides the helper gbk() inside this case, which is why the expected bytes are made with
    // To_Ansi.
    QFETCH(bool, gbk);
    auto ds = makeList();
    ds->AppendRecord({1, "6901", 1.0, QVariant::fromValue(Currency::fromInt(2)), name});
    for (const CsvNumbers numbers : {CsvNumbers::TwoDecimals, CsvNumbers::Full}) {
        QVERIFY(Write_Csv_File(*ds, path("kept.csv"), 1, false, numbers));
        const QString text = numbers == CsvNumbers::Full ? QStringLiteral("条码,数量,价格,品名\r\n\t6901,1,2,\t%1\r\n")
                                                         : QStringLiteral("条码,数量,价格,品名\r\n\t6901,1.00,2.00,\t%1\r\n");
        // The encoding is chosen for the whole file: one character GBK lacks puts the header and
        // the other columns in UTF-8 as well.
        QCOMPARE(readAll(path("kept.csv")), gbk ? To_Ansi(text.arg(name)) : Utf8_Mark + text.arg(name).toUtf8());
        auto back = makeList();
        QCOMPARE(Import_Csv(*back, path("kept.csv"), QString(), false), 1);
        QCOMPARE(rowsOf(*back), QStringList{"~|6901|1|2|" + name});
    }
}

// The bytes the program writes for a text read back as that text: GBK when
// they do, else UTF-8 behind its mark.
void TestCsv::fileBytesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gbk");
    QTest::newRow("GBK holds it") << "王小明,可乐\r\n" << true;
    QTest::newRow("ASCII") << "a,b\r\n" << true;
    QTest::newRow("nothing") << "" << true;
    // Alone these bytes would be read back as 张三, so the text has to go out as UTF-8. The same
    // name inside a whole list stays GBK above, because the rest of that file is not valid UTF-8.
    QTest::newRow("GBK bytes that read as UTF-8") << "寮犱笁" << false;
    // The reader counts GBK bytes that map to private-use characters as not read, so writing this
    // one in GBK would not bring it back.
    QTest::newRow("a private-use character") << "\uF8F5" << false;
    QTest::newRow("a character GBK lacks") << "한글" << false;
}

void TestCsv::fileBytesReadBackAsWritten()
{
    QFETCH(QString, text);
    QFETCH(bool, gbk);
    const QByteArray bytes = File_Text_Bytes(text);
    QCOMPARE(bytes, gbk ? To_Ansi(text) : Utf8_Mark + text.toUtf8());
    const Decoded_Text back = Decode_File_Text(bytes);
    // The rule behind both encodings: whatever File_Text_Bytes chooses, the reader must find the
    // same text without being told which it was.
    QCOMPARE(back.text, text);
    QCOMPARE(back.undecoded, 0);
}

QTEST_MAIN(TestCsv)
#include "test_csv.moc"
