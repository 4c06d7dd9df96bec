#pragma once
// CSV export and import of list datasets, the held-order files of the sales
// window, and the tab file of the tax list.
//
// The CSV file (GBK text, CR LF line ends, the file ends with CR LF):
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

#include <QString>
#include <functional>

enum class CsvNumbers {
    TwoDecimals,  // list exports: floats as "0.00"
    Full          // held orders: floats at full precision
};

// Writes the CSV file of the dataset's fields from firstField (0 or 1) on;
// visibleOnly leaves out hidden fields. Shows "要导出的文件正在使用，请关闭
// 文件后重新导入。" when the file cannot be written. Returns true when written.
// The dataset is left after its last row.
bool Write_Csv_File(TDataSet& ds, const QString& fileName, int firstField, bool visibleOnly,
                    CsvNumbers numbers = CsvNumbers::TwoDecimals);

// Export command of the list windows: hint, file-save dialog, then
// Write_Csv_File with visible fields only. Nothing when the dataset is closed.
// The chooser offers the list's title (a window's caption) and today's date
// in the documents folder.
void Export_Csv(TDataSet& ds, int firstField, const QString& title = QString());

// Reads a CSV file into the dataset, appending one row per data line. With a
// table name the ID field takes Next_Generator_Id of that table. Messages for
// a missing, unreadable and empty file. A value a field cannot take cancels
// that row and raises the error: in a memory dataset the rows already posted
// stay; a database query imports in one transaction, so nothing stays (the
// query is read again). Returns the number of rows appended. progress, when
// given, is told the data lines read so far and their number.
int Import_Csv(TDataSet& ds, const QString& fileName, const QString& tableName, bool visibleOnly,
               const std::function<void(int done, int total)>& progress = {});

// Import command: file-open dialog, then Import_Csv with visible fields only.
// Nothing when the dataset is closed.
void Import_Csv_Dialog(TDataSet& ds, const QString& tableName);

// The tab file of the tax list: visible fields from firstField on, "'" before
// every value and a TAB after it, floats with the money format; every line
// ends with CR and the file with CR LF.
bool Write_Tab_File(TDataSet& ds, const QString& fileName, int firstField);

// Helpers of the format, shared with their tests.
// One value as written (quoted when needed).
QString Csv_Quote_Value(const QString& value);
// Splits the file text into records of values. Quotes are understood; a
// record ends at CR LF, LF or CR outside quotes. quoted[k] tells whether
// value k was written between quotes. Blank records are dropped.
struct CsvRecord {
    QStringList values;
    QList<bool> quoted;
};
QList<CsvRecord> Csv_Parse(const QString& text);
