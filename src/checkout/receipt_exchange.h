#pragma once
// The receipt exchange files of the checkout, under the program folder:
//   "receipts\receipt_text.ini"     [Text] the sale's values, key by key
//   "receipts\items_list.txt"       one line per sale line, 13 fields by "!"
//   "receipts\last_receipt.txt"     the last settlement's composed receipt
//   "receipts\last_receipt_id.ini"  [receipt] id, its receipt number
// All UTF-8 without a byte-order mark; the text files end every line with
// CR LF.
#include "checkout/checkout_rows.h"
#include "checkout/tender_rules.h"
#include "core/currency.h"

#include "core/ini_file.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TDataSet;

// What a sale's receipt shows, as the sales window and the payment window
// hold it (texts as shown in their boxes, amounts as read from them).
struct Sale_Receipt_Input {
    int receiptNumber = 0;      // the stored receipt number
    QDateTime saleTime;
    QString cashier;            // Edit_Cashier
    QString cashierId;          // Edit_Cashier_ID
    QString subtotal;           // Edit_Subtotal
    QString discount;           // Edit_Discount
    QString discountRate;       // Edit_Discount_Rate
    QString tax;                // Edit_Tax
    QString shipping;           // Edit_Shipping
    QString payable;            // the payment window's amount due box
    QString total;              // Edit_Total
    QString quantity;           // Edit_Quantity
    Tenders tenders;
    Currency change;            // the change box
    QString warehouse;          // ComboBox_CANG_KU
    QString salesman;           // ComboBox_Salesman
    bool member = false;        // the sales window shows the sale's member
    QString memberCard;
    QString memberName;
    QString currentPoints;      // Edit_Point
    Currency totalPoints;       // the member's points with this sale's
    Currency cardBalance;       // the member's balance after this sale
    Currency availableTimes;    // the member's count-card times
    QString receiptNote;        // the note typed for this sale (may be empty)
};

using Receipt_Entries = QList<std::pair<QString, QString>>;

// The [Text] keys of a sale, in the order they are written; amounts in the
// money format, padded by Receipt_Total_Pad_Width where the file format
// pads them. The receipt note is written with every sale (empty when none
// was typed), so that it is never printed for a later customer.
Receipt_Entries Sale_Receipt_Text(const Sale_Receipt_Input& in);
// Deletes "receipts\receipt_text.ini" and "receipts\items_list.txt", so that
// a sale's receipt is never composed from an earlier sale's values. Raises
// Receipt_File_Error when a file stays.
void Clear_Receipt_Files();
// Writes the entries into "receipts\receipt_text.ini" [Text]; other keys of
// the file stay as they are. Returns the bytes the file now holds. Raises
// Receipt_File_Error.
QByteArray Write_Receipt_Text(const Receipt_Entries& entries);
// Writes one key of [Text] (the receipt note of the payment window). Raises
// Receipt_File_Error.
void Write_Receipt_Text_Value(const QString& key, const QString& value);
// Replaces "receipts\receipt_text.ini" with a [Text] section of the entries
// alone: nothing the file held before is kept. Returns the file's bytes.
// Raises Receipt_File_Error.
QByteArray Replace_Receipt_Text(const Receipt_Entries& entries);
// Removes "receipts\receipt_text.ini" (text) and "receipts\items_list.txt"
// (items) where asked, quietly: a file that cannot be removed stays.
void Remove_Receipt_Files(bool text, bool items);

// The items list in receipt form (printed receipt: amounts padded to
// Look().Receipt_Pad_Width) or in settle form (saved last receipt: padded to
// Receipt_Total_Pad_Width).
enum class Items_List_Form { Receipt, Settle };
// One line of the sale as it is stored (Stored_Sale_Line); lineNumber
// counts from 1.
QString Items_List_Line_Of(const Sale_Line_Values& line, int lineNumber, Items_List_Form form);
// Every line of the sale, in its order.
QStringList Items_List_Of(const QList<Sale_Line_Values>& lines, Items_List_Form form);
// Replaces "receipts\items_list.txt" with the lines; returns the bytes
// written. Raises Receipt_File_Error.
QByteArray Write_Items_List(const QStringList& lines);

// Replaces "receipts\last_receipt.txt" with the text followed by CR LF.
void Write_Last_Receipt(const QString& text);
// "receipts\last_receipt_id.ini" [receipt] id := the number. Raises
// Receipt_File_Error.
void Write_Last_Receipt_Id(int number);

// One exchange file's new bytes (its full path), for a replacement of
// several at once.
struct Receipt_File {
    QString path;
    QByteArray bytes;
};
// "receipts\receipt_text.ini": a [Text] section of the entries alone.
Receipt_File Receipt_Text_File(const Receipt_Entries& entries);
// "receipts\items_list.txt": the lines, each ended by CR LF.
Receipt_File Items_List_File(const QStringList& lines);
// "receipts\last_receipt.txt": the text followed by CR LF.
Receipt_File Last_Receipt_File(const QString& text);
// "receipts\last_receipt_id.ini": [receipt] id := the number, the file's
// other keys as they are.
Receipt_File Last_Receipt_Id_File(int number);
// Replaces the files whole and together after a settle: each new file is
// written beside its place, and only when all are written are they renamed
// over the old ones. A file that cannot be written (a full disk) raises
// Receipt_File_Error and every old file stays as it was.
void Replace_Receipt_Files(const QList<Receipt_File>& files);

// A file of the exchange that could not be written.
class Receipt_File_Error : public File_Write_Error {
public:
    using File_Write_Error::File_Write_Error;
};
