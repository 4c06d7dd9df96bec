#pragma once
// The receipt composer: the shop's receipt template turned into the text of
// one receipt, from the three exchange files that the caller writes just
// before the call (under the program folder):
//   "receipts/receipt_text.ini"            [Text]      the sale's values
//   "receipts/shipping_information.ini"    [Shipping]  the delivery values
//   "receipts/items_list.txt"              one sold line per line, 13 fields
//                                           joined by "!"
// Lines whose value is missing are dropped, blank and dash lines thinned,
// placeholders filled, and the item block repeated once per sold line.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The composed receipt (lines ended by CR LF); the empty text for a blank
// template. Reads Shop_Name from the settings cache; shows nothing, writes
// nothing.
QString Compose_Receipt(const QString& receiptTemplate, const QString& title, const QString& message);
// The same with the sold lines given (each as a line of "items_list.txt"
// would be) instead of read from that file.
QString Compose_Receipt(const QString& receiptTemplate, const QString& title, const QString& message,
                        const QStringList& itemLines);

// The three exchange files as the caller has just saved them (their bytes;
// empty for a file that is not there): the same text as composing after
// reading them back, without reading them.
struct Receipt_Exchange_Files {
    QByteArray text;       // "receipts/receipt_text.ini"
    QByteArray shipping;   // "receipts/shipping_information.ini"
    QByteArray items;      // "receipts/items_list.txt"
};
QString Compose_Receipt(const QString& receiptTemplate, const QString& title, const QString& message,
                        const Receipt_Exchange_Files& files);

// The last step of composing: the item block of the working text (from the
// first line holding "[" to the last one) repeated once per line of
// "receipts/items_list.txt", with the item placeholders filled.
QString Expand_Receipt_Items(const QString& workingText);
QString Expand_Receipt_Items(const QString& workingText, const QStringList& itemLines);

// --- writing "receipts/items_list.txt" --------------------------------------
// A field as the writer puts it into the file: a "!" (the field separator)
// becomes the full-width "！" and a line break a blank, so that a name, note
// or item size text can never shift the fields or the lines.
QString Items_List_Field(const QString& value);
// One line of the file (without its line end): the fields, each passed
// through Items_List_Field, joined by "!".
QString Items_List_Line(const QStringList& fields);
