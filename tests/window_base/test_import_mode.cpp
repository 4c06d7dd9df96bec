// The paste-a-column dialog: the line rules (tables of cases), the writing
// into a grid (the first column makes the rows, later columns fill exactly
// those rows, never shifted), its refusals, and the dialog itself driven by
// its components' names.
#include "window_base/import_mode_rules.h"
#include "window_base/unit_import_mode.h"

#include "core/currency.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// A staging grid like the item import's: barcode, name, a price.
std::unique_ptr<TMemDataset> itemGrid()
{
    // The caller owns the grid, while Paste_Target is handed only the raw pointer. Each test
    // therefore declares the grid before the target, so that the target is destroyed first.
    auto m = std::make_unique<TMemDataset>();
    m->FieldDefs.Add(QStringLiteral("ID"), ftString, 255);
    m->FieldDefs.Add(QStringLiteral("TIAO_MA"), ftString, 255);
    m->FieldDefs.Add(QStringLiteral("PIN_MING"), ftString, 255);
    // The one column here that isn't text: a blank pasted price shows up in it as null, where a
    // blank pasted name shows up as an empty string.
    m->FieldDefs.Add(QStringLiteral("LING_SHOU_JIA"), ftFloat);
    // No paste in these tests names this column; it is filled only through the On_First_Column_Row
    // hook.
    m->FieldDefs.Add(QStringLiteral("CANG_KU"), ftString, 255);
    m->CreateTable();
    m->Open();
    return m;
}

// Reads one column from top to bottom in view order. Null is written as "<null>" so that a cell
// without a value can be told from one holding an empty string, which toString() alone would make
// look the same.
QStringList columnOf(TMemDataset* m, const QString& field)
{
    QStringList out;
    for (int r = 0; r < m->ViewRowCount(); ++r) {
        const QVariant v = m->ViewValue(r, m->FieldByName(field)->Index());
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return out;
}

// The kind decides how a column is written: First appends rows, while Text and Number fill rows
// that a First paste has already made. Tests that write a name or a price successfully therefore
// paste this field before it.
const Paste_Field barcodeField{QStringLiteral("TIAO_MA"), Paste_Kind::First};
const Paste_Field nameField{QStringLiteral("PIN_MING"), Paste_Kind::Text};
const Paste_Field priceField{QStringLiteral("LING_SHOU_JIA"), Paste_Kind::Number};

} // namespace

// Qt Test pairs a slot with its table by name, so lines_data() feeds lines(), and renaming one
// means renaming the other. The slots without a table each build their own grid and target, so no
// test depends on rows left by another.
class TestImportMode : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void numbers_data();
    void numbers();
    void checks_data();
    void checks();
    void keys_data();
    void keys();

    void laterColumnsFillThePastedRows();
    void blankLineInFirstColumnRefusedWithItsNumber();
    void badNumberRefusedNamingItsLine();
    void blankNumberIsNoValue();
    void countMustMatchTheLastFirstPaste();
    void firstColumnRowTakesExtraFields();
    void dialogRefusesAndStaysOpen();
    void dialogWritesAndCloses();
    void dialogLaterColumnWithEmptyLastCells();
};

// The column names and types must match the QFETCH calls in lines(). The keep column is the number
// of grid rows to fill: blank lines at the end are dropped when it is 0 and kept up to that number
// otherwise.
void TestImportMode::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf, trailing break") << "a\r\nb\r\n" << 0 << QStringList{"a", "b"};
    QTest::newRow("trailing blank lines") << "a\nb\n\n  \n\t\n" << 0 << QStringList{"a", "b"};
    // Only blank lines at the end may be dropped. Dropping one at the start or in the middle would
    // move every later value up a row and make the line numbers in the refusals wrong.
    QTest::newRow("leading blank kept") << "\nb\nc" << 0 << QStringList{"", "b", "c"};
    QTest::newRow("inner blank kept") << "a\n\nc" << 0 << QStringList{"a", "", "c"};
    QTest::newRow("each line trimmed") << "  a \t\n\tb  " << 0 << QStringList{"a", "b"};
    // Both kinds of quote go, wherever they stand in the line: 'x'y becomes xy.
    QTest::newRow("quotes removed") << "  \"苹果\"  \n'x'y" << 0 << QStringList{"苹果", "xy"};
    QTest::newRow("tab inside stays") << "a\tb\n" << 0 << QStringList{"a\tb"};
    QTest::newRow("lone cr") << "a\rb" << 0 << QStringList{"a", "b"};
    QTest::newRow("blank only") << " \n \r\n" << 0 << QStringList{};
    // A later column of 4 rows whose last two cells are empty.
    QTest::newRow("empty last cells fill the rows") << "a\r\nb\r\n\r\n\r\n" << 4 << QStringList{"a", "b", "", ""};
    // Two values and four blank lines against 3 rows: one blank is kept to make the third line,
    // and the other three are dropped.
    QTest::newRow("blank lines beyond the rows") << "a\nb\n\n\n\n\n" << 3 << QStringList{"a", "b", ""};
    // The text is not padded up to the row count. Two lines stay two, so a column that is really
    // too short can still be refused.
    QTest::newRow("the last break starts no line") << "a\nb\n" << 3 << QStringList{"a", "b"};
    // With no value in any line the result is empty even when there are rows to fill, so such a
    // paste ends in the "nothing" refusal and doesn't blank the column.
    QTest::newRow("blank only, rows to fill") << "\n\n\n" << 3 << QStringList{};
}

void TestImportMode::lines()
{
    QFETCH(QString, text);
    QFETCH(int, keep);
    QFETCH(QStringList, lines);
    QCOMPARE(Paste_Lines(text, keep), lines);
}

void TestImportMode::numbers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");   // Currency text when ok ("" for no value)
    QTest::newRow("plain") << "12" << true << "12";
    // The values are compared as Currency, so 12.50 and 12.5 are equal here although their texts
    // differ.
    QTest::newRow("decimals") << "12.50" << true << "12.5";
    QTest::newRow("negative") << "-3.25" << true << "-3.25";
    QTest::newRow("leading point") << ".5" << true << "0.5";
    QTest::newRow("blank") << "" << true << "";
    QTest::newRow("blanks") << "   " << true << "";
    // A separator is refused and not skipped, so the clerk is told about the line and no guessed
    // price is stored.
    QTest::newRow("thousands") << "1,200.00" << false << "";
    QTest::newRow("currency sign") << "¥5" << false << "";
    QTest::newRow("plus") << "+1" << false << "";
    QTest::newRow("exponent") << "1e5" << false << "";
    QTest::newRow("two points") << "1.2.3" << false << "";
    QTest::newRow("letters") << "abc" << false << "";
    QTest::newRow("inner minus") << "1-2" << false << "";
}

void TestImportMode::numbers()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, value);
    const Paste_Cell cell = Paste_Cell_Value(Paste_Kind::Number, line);
    QCOMPARE(cell.ok, ok);
    // The value text in the refused rows of the table is only a filler and is not compared.
    if (!ok) return;
    if (value.isEmpty()) {
        QVERIFY(cell.value.isNull() || !cell.value.isValid());
    } else {
        QCOMPARE(Currency::fromVariant(cell.value), Currency::fromString(value));
    }
}

// Paste_Kind travels through the table as an int and is cast back in checks(). An empty refusal
// means that the column is accepted.
void TestImportMode::checks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("refusal");
    const int first = int(Paste_Kind::First), text = int(Paste_Kind::Text), number = int(Paste_Kind::Number);
    // Emptiness is judged before the count: 0 lines against 3 rows gives the empty text, not the
    // one for fewer lines.
    QTest::newRow("nothing") << text << QStringList{} << 3 << Paste_Empty_Text;
    // A first column makes its own rows, so 2 lines against 0 rows are accepted.
    QTest::newRow("first ok") << first << QStringList{"1", "2"} << 0 << QString();
    QTest::newRow("first blank line 3") << first << QStringList{"1", "2", "", "4", "5"} << 0 << Paste_Blank_Line_Text(3);
    QTest::newRow("first blank line 1") << first << QStringList{"", "2"} << 0 << Paste_Blank_Line_Text(1);
    // With no rows to fill, the refusal is the text the caller passed in, so each caller can name
    // the column that has to come first.
    QTest::newRow("later without rows") << text << QStringList{"a"} << 0 << QStringLiteral("请先导入条码。");
    QTest::newRow("fewer") << text << QStringList{"a", "b"} << 3 << Paste_Fewer_Lines_Text;
    QTest::newRow("more") << text << QStringList{"a", "b", "c", "d"} << 3 << Paste_More_Lines_Text;
    QTest::newRow("text with blanks") << text << QStringList{"a", "", "c"} << 3 << QString();
    QTest::newRow("number bad on line 2") << number << QStringList{"5", "1,200.00", "7"} << 3
                                          << Paste_Not_A_Number_Text(2, QStringLiteral("1,200.00"));
    QTest::newRow("number blank ok") << number << QStringList{"5", "", "7"} << 3 << QString();
    const int date = int(Paste_Kind::Date);
    QTest::newRow("date bad on line 2") << date << QStringList{"2024-01-05", "2024-02-30", "x"} << 3
                                        << Paste_Not_A_Date_Text(2, QStringLiteral("2024-02-30"));
    QTest::newRow("date not one on line 3") << date << QStringList{"2024-01-05", "2024-3-7", "昨天"} << 3
                                            << Paste_Not_A_Date_Text(3, QStringLiteral("昨天"));
    QTest::newRow("date blank ok") << date << QStringList{"2024-01-05", "", "2024-3-7"} << 3 << QString();
}

void TestImportMode::checks()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    QFETCH(int, rows);
    QFETCH(QString, refusal);
    QCOMPARE(Check_Paste(Paste_Kind(kind), lines, rows, QStringLiteral("请先导入条码。")), refusal);
}

// An empty field means that no match is expected; the kind of 0 beside it is then never compared.
void TestImportMode::keys_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::newRow("item barcode") << "shangpinbiao" << "tiaoma" << "TIAO_MA" << int(Paste_Kind::First);
    // The target is found whatever its letter case.
    QTest::newRow("item stock") << "ShangPinBiao" << "kucunshuliang" << "KU_CUN_SHU_LIANG" << int(Paste_Kind::Number);
    QTest::newRow("order amount") << "jinhuobiao" << "jine" << "JIN_E" << int(Paste_Kind::Number);
    QTest::newRow("order name") << "jinhuobiao" << "pinming" << "PIN_MING" << int(Paste_Kind::Text);
    QTest::newRow("member card") << "huiyuanbiao" << "kahao" << "KA_HAO" << int(Paste_Kind::First);
    QTest::newRow("member opening") << "huiyuanbiao" << "kaikariqi" << "KAI_KA_RI_QI" << int(Paste_Kind::Date);
    // The two keys are looked up as a pair: a known target with a column it doesn't have gives
    // nothing.
    QTest::newRow("order has no huohao") << "jinhuobiao" << "huohao" << "" << 0;
    QTest::newRow("unknown target") << "xyz" << "tiaoma" << "" << 0;
}

void TestImportMode::keys()
{
    QFETCH(QString, target);
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(int, kind);
    const std::optional<Paste_Field> f = Paste_Field_Of({target, column});
    // Presence is compared first, so the return below leaves only for a pair that was rightly not
    // found, and f is not dereferenced when empty.
    QCOMPARE(f.has_value(), !field.isEmpty());
    if (!f) return;
    QCOMPARE(f->field, field);
    QCOMPARE(int(f->kind), kind);
}

void TestImportMode::laterColumnsFillThePastedRows()
{
    auto m = itemGrid();
    Paste_Target t(m.get());
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("A1\nA2\nA3\n")), QString());
    // The blank second line holds its place, so 丙 lands beside A3 and not beside A2.
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("甲\n\n丙\n")), QString());
    QCOMPARE(columnOf(m.get(), "TIAO_MA"), (QStringList{"A1", "A2", "A3"}));
    QCOMPARE(columnOf(m.get(), "PIN_MING"), (QStringList{"甲", "", "丙"}));
    // A second barcode paste appends; later columns then fill only its rows.
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("B1\nB2")), QString());
    // The grid has five rows by now, yet two names fit, because the count is taken from the last
    // barcode paste.
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("乙一\n乙二")), QString());
    QCOMPARE(columnOf(m.get(), "TIAO_MA"), (QStringList{"A1", "A2", "A3", "B1", "B2"}));
    QCOMPARE(columnOf(m.get(), "PIN_MING"), (QStringList{"甲", "", "丙", "乙一", "乙二"}));
}

void TestImportMode::blankLineInFirstColumnRefusedWithItsNumber()
{
    auto m = itemGrid();
    Paste_Target t(m.get());
    // The whole paste is refused: 1001 and 1002 stand before the blank line and are not written
    // either, as the record count of 0 shows.
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("1001\n1002\n\n1004\n1005\n")), Paste_Blank_Line_Text(3));
    QCOMPARE(m->RecordCount(), 0);
    // The comparison above has the same function on both sides, so the wording with the line
    // number is checked here on its own.
    QVERIFY(Paste_Blank_Line_Text(3).contains(QStringLiteral("第 3 行")));
}

void TestImportMode::badNumberRefusedNamingItsLine()
{
    auto m = itemGrid();
    Paste_Target t(m.get());
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("1\n2\n3")), QString());
    QCOMPARE(t.Write_Column(priceField, Paste_Lines("5\n1,200.00\n7")),
             QStringLiteral("第 2 行“1,200.00”不是数字，请重新输入"));
    // Nothing of the refused column was written.
    QCOMPARE(columnOf(m.get(), "LING_SHOU_JIA"), (QStringList{"<null>", "<null>", "<null>"}));
}

void TestImportMode::blankNumberIsNoValue()
{
    auto m = itemGrid();
    Paste_Target t(m.get());
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("1\n2\n3")), QString());
    QCOMPARE(t.Write_Column(priceField, Paste_Lines("5.5\n\n-2")), QString());
    // The blank price is null, not 0, so a missing price can't be taken for a price of zero.
    QCOMPARE(columnOf(m.get(), "LING_SHOU_JIA"), (QStringList{"5.5", "<null>", "-2"}));
}

void TestImportMode::countMustMatchTheLastFirstPaste()
{
    auto m = itemGrid();
    Paste_Target t(m.get());
    // Before any first column the target refuses with this text by itself; the test has not set
    // it.
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("a")), QStringLiteral("请先导入条码。"));
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("1\n2\n3\n4")), QString());
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("a\nb\nc")), Paste_Fewer_Lines_Text);
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("a\nb\nc\nd\ne")), Paste_More_Lines_Text);
    // A row deleted since: the column must fit the rows that are left.
    m->SetRecNo(2);
    // Record numbers start at 1, so this removes barcode 2 and leaves 1, 3 and 4.
    m->Delete();
    // Four lines matched the paste as it was made, but only three of its rows remain, so the same
    // count is now one too many.
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("a\nb\nc\nd")), Paste_More_Lines_Text);
    QCOMPARE(t.Write_Column(nameField, Paste_Lines("a\nc\nd")), QString());
    QCOMPARE(columnOf(m.get(), "TIAO_MA"), (QStringList{"1", "3", "4"}));
    QCOMPARE(columnOf(m.get(), "PIN_MING"), (QStringList{"a", "c", "d"}));
}

void TestImportMode::firstColumnRowTakesExtraFields()
{
    auto m = itemGrid();
    Paste_Target t(m.get());
    // The hook is set before the paste because it runs while the rows are being made, once for
    // each new row, with the dataset standing on that row.
    t.On_First_Column_Row = [](TDataSet& row) { row.FieldByName("CANG_KU")->SetAsString(QStringLiteral("主仓")); };
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("1\n2")), QString());
    QCOMPARE(columnOf(m.get(), "CANG_KU"), (QStringList{"主仓", "主仓"}));
}

void TestImportMode::dialogRefusesAndStaysOpen()
{
    ScriptedDialogs dialogs;
    auto m = itemGrid();
    Paste_Target t(m.get());
    Tform_import_mode d;
    // The global pointer is set by the constructor, before the dialog is shown.
    QCOMPARE(form_import_mode, &d);
    QCOMPARE(d.objectName(), QStringLiteral("form_import_mode"));
    QCOMPARE(d.windowTitle(), QStringLiteral("添加数据"));
    d.Set_Call(QStringLiteral("请粘贴要导入的条码列表："), {QStringLiteral("shangpinbiao"), QStringLiteral("tiaoma")}, &t);
    d.show();
    d.Memo1->setPlainText(QStringLiteral("  \n \n"));
    Window_Click(d.BitBtn1);
    QCOMPARE(dialogs.messages(), QStringList{Paste_Empty_Text});
    QVERIFY(d.isVisible());
    d.Memo1->setPlainText(QStringLiteral("1001\n1002\n\n1004\n1005"));
    Window_Click(d.BitBtn1);
    // The messages add up over the test, so only the last one belongs to this second click.
    QCOMPARE(dialogs.messages().last(), Paste_Blank_Line_Text(3));
    QVERIFY(d.isVisible());
    QCOMPARE(m->RecordCount(), 0);
}

void TestImportMode::dialogWritesAndCloses()
{
    ScriptedDialogs dialogs;
    auto m = itemGrid();
    Paste_Target t(m.get());
    bool ran = false;
    // Queued before the dialog opens, because Open_Import_Mode does not return until the dialog is
    // closed; the timer then fires inside the dialog's own event loop and plays the clerk.
    QTimer::singleShot(0, [&] {
        Tform_import_mode* d = form_import_mode;
        if (!d) return;
        ran = true;
        QCOMPARE(d->Panel1->text(), QStringLiteral("请粘贴要导入的条码列表："));
        QCOMPARE(d->Edit1->text(), QStringLiteral("shangpinbiao"));
        QCOMPARE(d->Edit2->text(), QStringLiteral("tiaoma"));
        d->Memo1->setPlainText(QStringLiteral("\"1001\"\r\n1002\r\n"));
        Window_Click(d->BitBtn1);
    });
    Open_Import_Mode(nullptr, QStringLiteral("请粘贴要导入的条码列表："),
                     {QStringLiteral("shangpinbiao"), QStringLiteral("tiaoma")}, t);
    // Without this check, a dialog that never opened would leave the steps above unrun without
    // saying so.
    QVERIFY(ran);
    QCOMPARE(columnOf(m.get(), "TIAO_MA"), (QStringList{"1001", "1002"}));
    QVERIFY(dialogs.messages().isEmpty());
    // A deferred delete waits for an event loop, and none runs at this point. The pending deletes
    // are sent by hand so that the dialog is gone before the global pointer is compared with null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(form_import_mode, nullptr);
}

void TestImportMode::dialogLaterColumnWithEmptyLastCells()
{
    ScriptedDialogs dialogs;
    auto m = itemGrid();
    Paste_Target t(m.get());
    QCOMPARE(t.Write_Column(barcodeField, Paste_Lines("1\n2\n3")), QString());
    const Import_Mode_Keys prices{QStringLiteral("shangpinbiao"), QStringLiteral("lingshoujia")};
    // Each call uses a new dialog on the same target and returns whether the dialog is still open
    // afterwards: true means refused, false means written and closed.
    const auto pasteThrough = [&](const QString& text) {
        Tform_import_mode d;
        // The dialog lives on the stack, so closing it must not delete it; isVisible() is also
        // read after the click.
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        d.Set_Call(QStringLiteral("请粘贴要导入的零售价列表："), prices, &t);
        d.show();
        d.Memo1->setPlainText(text);
        Window_Click(d.BitBtn1);
        return d.isVisible();
    };
    // One value on a line of its own: fewer lines than rows, refused.
    QVERIFY(pasteThrough(QStringLiteral("5\r\n")));
    QCOMPARE(dialogs.messages(), QStringList{Paste_Fewer_Lines_Text});
    QCOMPARE(columnOf(m.get(), "LING_SHOU_JIA"), (QStringList{"<null>", "<null>", "<null>"}));
    // The same column copied with its two empty cells: every row, no value in the last two.
    QVERIFY(!pasteThrough(QStringLiteral("5\r\n\r\n\r\n")));
    // The list is not cleared between the two pastes, so a size of 1 means that the second one
    // brought no message.
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(columnOf(m.get(), "LING_SHOU_JIA"), (QStringList{"5", "<null>", "<null>"}));
}

// The class is declared in this source file and not in a header, so its moc output has to be
// included here, after the class.
QTEST_MAIN(TestImportMode)
#include "test_import_mode.moc"
