#pragma once
// Receipt printing: a composed receipt text put on paper through the printer
// driver (drawn on the page, with the shop's logo), through the driver as a
// raw job in GBK so that the printer uses its own font, or written straight
// to a port. No cutter or drawer command is ever added.
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Prints a receipt the way the settings cache chooses (the driver way before
// the port way), copies times through the driver, once to a port. Nothing for
// copies of 0 or less. A configured printer that is not installed (its name
// compared without regard to case) is named in a message.
void Print_Receipt(const QString& text, int copies);
// Prints "receipts/last_receipt.txt" once; nothing when it does not exist.
void Reprint_Last_Receipt();

// Draws the text on the printer's pages below the logo (see
// Layout_Receipt_Page); a full stop is printed as a line under the receipt.
// True when the job was sent.
bool Print_Text_By_Driver(const QString& printerName, const QString& text, int fontSize = 22, bool bold = false,
                          int copies = 1);
// The text as one raw job: full-width punctuation made ASCII, CR LF line
// ends, three line feeds added, GBK. True when the job was sent.
bool Print_Text_Raw_By_Driver(const QString& printerName, const QString& text, int copies = 1);
// The text written to a port in GBK, each line ended by CR LF, three empty
// lines added. A port that cannot be opened is skipped without a message.
// True when written.
bool Print_Text_To_Port(const QString& port, const QString& text);

// The bytes of a raw receipt job or a port write.
QByteArray Raw_Receipt_Bytes(const QString& text);

// --- the page of the driver way, in the printer's dots ----------------------
// The logo file of the program folder: the last existing one of "logo.ico",
// "logo.jpeg", "logo.jpg", "logo.png", "logo.bmp"; empty when none exists.
QString Receipt_Logo_File();

struct Receipt_Page_Line {
    int page;   // 0 for the first page
    int x;
    int y;      // top of the text
    QString text;
};
struct Receipt_Page_Layout {
    QRect logo;                     // empty without a logo
    QList<Receipt_Page_Line> lines;
    int pages = 1;
};
// Lays the lines out: the logo stretched from (0, 0) to its pixel size times
// the printer's resolution / 200; the first line 10 dots below the drawn logo
// (at 20 without one); lines at x = 10, 24 dots apart; a line that would
// start below 2580 goes to the top (20) of a new page.
Receipt_Page_Layout Layout_Receipt_Page(const QStringList& lines, QSize logoPixels, int dpiX, int dpiY);
