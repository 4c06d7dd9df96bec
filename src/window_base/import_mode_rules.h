#pragma once
// The rules of the paste-a-column dialog (Tform_import_mode): which field a
// pair of keys writes, how the pasted text becomes lines and each line a
// value, and whether a paste may be written at all. Plain functions, no
// widgets and no database.
//
// A paste never shifts a column against the one it was pasted beside: the
// lines are the memo's lines (each trimmed, only blank lines at the end
// dropped), a blank line among the first column's values is refused, a later
// column must have exactly as many lines as the rows it fills, and a number
// or a date that does not read refuses the whole paste. A blank number cell
// is "no value" (null), never 0; a blank date cell no date.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The two keys a caller hands to the dialog: the target key names the
// caller's grid ("shangpinbiao", "jinhuobiao", "huiyuanbiao"), the column
// key the field (its name in lower case without underscores).
struct Import_Mode_Keys {
    QString target;
    QString column;
};

// How a pasted line becomes a value.
enum class Paste_Kind {
    First,   // the first column: one new row per line
    Text,    // the trimmed line
    Number,  // a decimal number, or no value for a blank line
    Date     // the trimmed line when it is a date; a blank line no date
};

struct Paste_Field {
    QString field;   // the grid's field
    Paste_Kind kind = Paste_Kind::Text;
};

// True for the three target keys the dialog knows (letter case ignored).
bool Is_Paste_Target(const QString& targetKey);
// The field a column key writes in the target's grid; nothing for a pair the
// dialog does not know (it then writes nothing).
std::optional<Paste_Field> Paste_Field_Of(const Import_Mode_Keys& keys);

// The pasted text as lines: every double and single quote removed, split at
// each line break (CR LF, LF or CR), each line trimmed of blanks, tabs and
// control characters at both ends, blank lines at the end dropped. Line n of
// the result is line n of the memo; a tab inside a line stays.
// A line break at the very end ends the last line (a spreadsheet ends every
// copied cell with one). keepLines: blank lines at the end are kept as far
// as they make up that many lines, so a later column whose last cells are
// empty (copied as blank lines) still fills every row; a text of blank
// lines only gives no lines.
QStringList Paste_Lines(const QString& text, int keepLines = 0);

// A line as a number: an optional '-', digits with at most one decimal
// point, nothing else ("12", "-3.5", ".5"); read to four decimals. Nothing
// for any other text ("1,200.00", "¥5", "+1", "1e5", "1.2.3").
std::optional<QVariant> Paste_Number(const QString& line);

// One line's value for a kind: ok false when the line does not convert (a
// number or a date). A blank number line gives ok with a null value, a
// blank date line ok with an empty text.
struct Paste_Cell {
    bool ok = true;
    QVariant value;
};
Paste_Cell Paste_Cell_Value(Paste_Kind kind, const QString& line);

// The refusal of a paste, "" when it may be written.
//   lines      what Paste_Lines gave
//   rowsToFill the rows a later column fills (the rows the last paste of the
//              first column created and that still exist); ignored for First
//   noRowsText the caller's message when a later column has no rows to fill
//              ("请先导入条码。")
// Messages: "要忖入的数据为空，请添加" (nothing pasted), "第 n 行为空，首列数据不能
// 有空行，请重新输入" (first column), "要导入的数据行小于首列数据行，请重新输入",
// "要导入的数据行多于首列数据行，请重新输入", "第 n 行“text”不是数字，请重新输入",
// "第 n 行“text”不是日期，请重新输入".
QString Check_Paste(Paste_Kind kind, const QStringList& lines, int rowsToFill, const QString& noRowsText);

// The message texts.
inline const QString Paste_Empty_Text = QStringLiteral("要忖入的数据为空，请添加");
inline const QString Paste_Fewer_Lines_Text = QStringLiteral("要导入的数据行小于首列数据行，请重新输入");
inline const QString Paste_More_Lines_Text = QStringLiteral("要导入的数据行多于首列数据行，请重新输入");
QString Paste_Blank_Line_Text(int lineNumber);
QString Paste_Not_A_Number_Text(int lineNumber, const QString& line);
QString Paste_Not_A_Date_Text(int lineNumber, const QString& line);
