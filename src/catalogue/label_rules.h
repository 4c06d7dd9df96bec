#pragma once
// Barcode labels: the rules the item list's label menus and the label
// printing window share, as plain functions.
//
// A label carries an item's barcode (at most 20 bytes), its name (at most 40
// bytes) and its retail price. Texts are cut at a byte count of their UTF-8
// form, and always between two whole characters, so a name of Chinese
// characters (3 bytes each) keeps its first 13.
#include <QList>
#include <QString>
#include <QStringList>

constexpr int Label_Barcode_Bytes = 20;
constexpr int Label_Name_Bytes = 40;
// More labels than this in one print are refused (a mistyped count would
// otherwise build millions of rows).
constexpr int Label_Count_Limit = 10000;

// The text cut to at most maxBytes bytes of UTF-8, never inside a character
// (a character being what the user sees as one: a base with its combining
// marks, a surrogate pair).
QString Cut_Label_Text(const QString& text, int maxBytes);
inline QString Cut_Label_Barcode(const QString& text) { return Cut_Label_Text(text, Label_Barcode_Bytes); }
inline QString Cut_Label_Name(const QString& text) { return Cut_Label_Text(text, Label_Name_Bytes); }

// The number of labels typed into the count prompt: the text read as a whole
// number (blanks around it allowed); any other text gives 1. Zero and
// negative numbers stay as they are (no labels).
int Label_Count(const QString& typed);

// The roll-printer check: true when the names of the installed printers,
// one per line and lower-cased, contain "tsc".
bool Roll_Printer_Installed(const QStringList& printerNames);
// Shown when the roll printer's driver is missing.
QString Roll_Printer_Install_Message();
// The first-use note of a roll size ("R3020", "R4030", "R5030");
// blankAfterModel: a blank after "GP-3120TN。" (every note but the item
// list's R4030 has one).
QString Roll_Printer_Note(const QString& size, bool blankAfterModel);

// One label format of a print menu.
struct Label_Format {
    QString entry;          // the action entry of PopupMenu_Print_Barcodes
    QString caption;        // its caption
    QString menuEntry;      // the item list's twin in its "打印条码" submenu (empty in the label window)
    QString menuCaption;
    QString templateFile;   // under "reports/"
    bool rollCheck = false; // the roll-printer check runs first
    QString note;           // its first-use note (roll check only)
    bool priceObjects = true;   // the template's price caption and value objects are set
};
// The item list's eight formats, in menu order (three A4 sheets, five rolls).
const QList<Label_Format>& Item_Label_Formats();
// The label window's six formats, in menu order.
const QList<Label_Format>& Label_Window_Formats();
// The format of an action entry's name; null when none.
const Label_Format* Find_Label_Format(const QList<Label_Format>& formats, const QString& entry);

// Price captions: the item list prints " 售价 :" when none is stored; the
// label window prints "  售价 :" and offers "零售价" for editing.
QString Item_Label_Default_Caption();
QString Label_Window_Default_Caption();
QString Label_Window_Edit_Default_Caption();

// Whether the header line of a CSV file is the label list's: its names,
// trimmed, are the captions "条码", "品名", "零售价" (or the field names
// TIAO_MA, PIN_MING, LING_SHOU_JIA, any letter case), each at most once,
// with the barcode among them; "序号"/ID may stand in front.
bool Label_Csv_Header_Fits(const QStringList& header);
