#pragma once
// CSV export and import of list datasets, the held-order files of the sales
// window, and the tab file of the tax list.
//
// The CSV file (GBK text, or UTF-8 behind its byte-order mark when GBK
// cannot hold a character of it: File_Text_Bytes; CR LF line ends, the file
// ends with CR LF):
//   line 1   the display labels of the written fields, joined by ","
//   then     one line per row: a float field as "0.00" (list exports) or at
//            full precision (held orders, Csv_Full_Precision); any other
//            field as a TAB followed by its text (spreadsheets keep codes
//            such as barcodes as text). A value holding a comma, a quote, an
//            apostrophe, a line break or blanks at its ends is written
//            between double quotes, with inner double quotes doubled.
// Import reads both that form and the older one without quotes: columns go
// to the fields whose display labels (or names) the header names, or, when
// the header does not name the dataset's fields, value k goes to field k+1.
// Field 0 never takes a value from the file. Blank lines are skipped.
#include "core/dataset.h"

#include "core/currency.h"

#include <QString>
#include <functional>
#include <optional>

enum class CsvNumbers {
    TwoDecimals,  // list exports: floats as "0.00"
    Full          // held orders: floats at full precision
};

// Writes the CSV file of the dataset's fields from firstField (0 or 1) on;
// visibleOnly leaves out hidden fields. The file is replaced in one step or
// not at all: when it cannot be written whole (locked, a missing folder, a
// full disk) the old file stays as it was, "要导出的文件正在使用，请关闭
// 文件后重新导入。" is shown and false returned. Returns true when written.
// The dataset is left after its last row.
bool Write_Csv_File(TDataSet& ds, const QString& fileName, int firstField, bool visibleOnly,
                    CsvNumbers numbers = CsvNumbers::TwoDecimals);

// Export command of the list windows: hint, file-save dialog, then
// Write_Csv_File with visible fields only. Nothing when the dataset is closed.
// The chooser offers the list's title (a window's caption) and today's date
// in the documents folder.
void Export_Csv(TDataSet& ds, int firstField, const QString& title = QString());

// Reading a file to import is refused whole, before any row is appended,
// with a message naming the file's line (and column) when:
//   - a data line has another number of values than the first line has
//     columns (a value holding an unquoted comma splits its line);
//   - the first line has more columns than the dataset has fields to take
//     them (columns go by position);
//   - a value cannot be read as its field: a number (digits with at most
//     one point, a sign, thousands grouped by commas and a currency sign
//     allowed), a whole number, a date, a time; or a text is longer than
//     its field;
//   - into a table whose rows a column identifies (a member by its card:
//     the card is the key every look-up of a member goes by), a value of
//     that column (trimmed, letter case ignored) that an earlier line of the
//     file holds, or that the table holds already (importing a file twice
//     adds nobody twice). A blank value is not checked.
// A blank value is NULL. A column whose field is hidden (visibleOnly) or
// is field 0 is not read.
// The file's text is read as every file brought in is (Decode_File_Text,
// core/gbk.h): UTF-8 when the file is UTF-8 throughout or begins with
// UTF-8's byte-order mark, else GBK. A value holding a byte that decoding
// cannot read (a cut pair, a byte no code page assigns), in any column,
// refuses the file too, naming its line and column: nothing is ever stored
// in place of what the file holds.

// One record of a CSV file: its values; quoted[k] tells whether value k was
// written between quotes; line is the file's line (from 1) it begins on.
struct CsvRecord {
    QStringList values;
    QList<bool> quoted;
    int line = 0;
};

// A file read and checked for import; nothing appended yet.
struct CsvImport {
    QList<CsvRecord> records;   // the first line, then the data lines
    QList<int> targets;         // the field of each column; -1: none
    QList<TField*> pictures;    // fields always left NULL
};

// The records of a file read as an import reads it (nothing when it cannot
// be opened): for a look at its header before the import.
QList<CsvRecord> Csv_File_Records(const QString& fileName);

// Reads and checks the file against the dataset (opened when closed) and,
// with a table name, against the table's key. Shows the message of a
// missing, unreadable, empty or refused file and returns false then.
bool Read_Csv_Import(TDataSet& ds, const QString& fileName, bool visibleOnly, CsvImport& out,
                     const QString& tableName = QString());

// Appends the rows read, one per data line. With a table name the ID field
// takes Next_Generator_Id of that table. A row the dataset refuses (a post
// check, an error of the database) cancels that row and raises the error:
// in a memory dataset the rows already posted stay; a database query
// imports in one transaction, so nothing stays (the query is read again).
// Returns the number of rows appended. progress, when given, is told the
// data lines done so far and their number.
int Append_Csv_Import(TDataSet& ds, const CsvImport& file, const QString& tableName, bool visibleOnly,
                      const std::function<void(int done, int total)>& progress = {});

// Read_Csv_Import, then Append_Csv_Import: the rows appended, 0 when the
// file was refused (its message shown).
int Import_Csv(TDataSet& ds, const QString& fileName, const QString& tableName, bool visibleOnly,
               const std::function<void(int done, int total)>& progress = {});

// The end of an import command: how many rows it brought in.
QString Import_Csv_Done_Text(int rows);

// Import command: file-open dialog, then Import_Csv with visible fields
// only, then Import_Csv_Done_Text (or, for a database query whose import
// failed and was rolled back, the error and that nothing was imported).
// Nothing when the dataset is closed.
void Import_Csv_Dialog(TDataSet& ds, const QString& tableName);

// The tab file of the tax list: visible fields from firstField on, "'" before
// every value and a TAB after it, floats with the money format; every line
// ends with CR and the file with CR LF. Written and refused as
// Write_Csv_File's file.
bool Write_Tab_File(TDataSet& ds, const QString& fileName, int firstField);

// Helpers of the format, shared with their tests.
// One value as written (quoted when needed). The parse's record is
// CsvRecord above.
QString Csv_Quote_Value(const QString& value);
// A value of a number field as the import reads it: a sign, digits (the
// whole part may be grouped by thousands with commas) with at most one
// point, a currency sign (¥, ￥, $) before and "元" after allowed; nothing
// for any other text ("abc", "1e5", "1.2.3", "12-").
std::optional<Currency> Csv_Import_Number(const QString& text);
// Splits the file text into records of values. Quotes are understood; a
// record ends at CR LF, LF or CR outside quotes. Blank records are dropped.
QList<CsvRecord> Csv_Parse(const QString& text);
