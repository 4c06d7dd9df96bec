/*
 * Turns a sale's values and lines into key/value entries and delimited text, and writes, replaces
 * or deletes the receipt files that hold them. There are two routes to disk: the Write and
 * Replace_Receipt_Text functions save one file at once, while the builders returning a
 * Receipt_File just prepare bytes, which Replace_Receipt_Files then saves together. Single INI
 * saves go through writeIni, which either merges with the file or starts it afresh. Failed saves
 * on both routes pass through receiptFile, so callers have one error type to catch.
 */
#include "checkout/receipt_exchange.h"

#include "devices/receipt_composer.h"
#include "core/dataset.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "window_base/main_window_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSaveFile>

namespace {

const QString Text_Section = QStringLiteral("Text");
const QString kReceiptCrLf = QStringLiteral("\r\n");
const QString Receipt_Text_File_Name = QStringLiteral("receipts\\receipt_text.ini");
const QString Items_List_File_Name = QStringLiteral("receipts\\items_list.txt");

QString receiptMoney(Currency v) { return Format_Money(Current_Money_Format(), v); }
QString quantity(Currency v) { return Format_Money(Current_Quantity_Format(), v); }
// Pads to the fixed total width; item lines in receipt form take their width from Look() instead.
QString padded(const QString& text) { return Pad_Left(text, Receipt_Total_Pad_Width); }

// Runs the writes of one receipt file; its failure is a receipt file error.
template <typename Fn> void receiptFile(Fn&& writes)
{
    try {
        writes();
    } catch (const Receipt_File_Error&) {
        throw;
    } catch (const File_Write_Error& e) {
        throw Receipt_File_Error(e.message());
    }
}

QByteArray saveFile(const Receipt_File& file)
{
    receiptFile([&] { Save_File_Atomically(file.path, file.bytes); });
    return file.bytes;
}

const QString Last_Receipt_File_Name = QStringLiteral("receipts\\last_receipt.txt");
const QString Last_Receipt_Id_File_Name = QStringLiteral("receipts\\last_receipt_id.ini");

// Writes the keys into one INI file with a single save, over what the file
// holds or over nothing; the file's bytes.
enum class Ini_Over { File, Nothing };
QByteArray writeIni(const QString& relative, const QString& section, const Receipt_Entries& entries,
                    Ini_Over over = Ini_Over::File)
{
    // Declared outside the lambda because receiptFile returns nothing; the bytes come back through
    // the captured reference, and not at all when a save raises.
    QByteArray bytes;
    receiptFile([&] {
        const QString path = Program_Path(relative);
        if (over == Ini_Over::Nothing) {
            // Built from the entries without reading the file, so these are the same bytes
            // Receipt_Text_File prepares for a joint replacement.
            bytes = Ini_Section_Bytes(section, entries);
            Save_File_Atomically(path, bytes);
            return;
        }
        TIniFile ini(path);
        // The batch holds back saving until all keys are set, so a long list of entries costs one
        // save.
        Ini_Batch(ini, [&] {
            for (const auto& [key, value] : entries) ini.WriteString(section, key, value);
        });
        bytes = ini.Contents();
    });
    return bytes;
}

} // namespace

Receipt_Entries Sale_Receipt_Text(const Sale_Receipt_Input& in)
{
    const Date_Formats formats = Program_Date_Formats();
    const Tenders& t = in.tenders;
    Receipt_Entries e;
    auto add = [&e](const char* key, const QString& value) { e.append({QString::fromLatin1(key), value}); };
    add("Numberic", QString::number(in.receiptNumber));
    add("Cashier", in.cashier);
    add("Cashier_ID", in.cashierId);
    add("Date", in.saleTime.date().toString(formats.shortDate));
    add("Time", in.saleTime.time().toString(formats.time));
    add("SubTotal", padded(in.subtotal));
    add("TotalDiscount", padded(in.discount));
    // The rate arrives as text and is parsed so that it can be shown with the mask "0"; unlike the
    // amounts around it, it is not padded.
    add("TotalDiscountRate", Format_Money(QStringLiteral("0"), Text_To_Currency(in.discountRate)));
    // The input carries one tax amount, so all four tax keys get the same value.
    add("Tax", padded(in.tax));
    add("Tax1", padded(in.tax));
    add("Tax2", padded(in.tax));
    add("Tax3", padded(in.tax));
    add("Shipping", padded(in.shipping));
    add("Payable", padded(in.payable));
    add("Total", padded(in.total));
    add("Quantity", padded(in.quantity));
    add("Cash", padded(receiptMoney(t.cash)));
    add("Credit Card", padded(receiptMoney(t.creditCard)));
    add("Debit Card", padded(receiptMoney(t.debitCard)));
    add("Gift Card", padded(receiptMoney(t.giftCard)));
    add("Check", padded(receiptMoney(t.cheque)));
    add("Balance", padded(receiptMoney(t.storedValue)));
    add("Paypal", padded(receiptMoney(t.eAccount)));
    add("PayAmount", padded(receiptMoney(t.sum())));
    add("Warehouse", in.warehouse);
    // Written even though empty: Write_Receipt_Text keeps keys it is not given, so leaving these
    // out would let an earlier sale's debtor stand. The member keys below are blanked for the same
    // reason.
    add("Debtor", QString());
    add("Debtor Phone", QString());
    // A negative change is money still owed. Change of 5 gives Change 5 and Debt 0; change of -3
    // gives Debt -3, sign kept, and Change 0. Exactly 0 takes the first branch. Both keys are
    // written each time so neither keeps an old value, and the zero one is not padded.
    if (in.change >= Currency()) {
        add("Change", padded(receiptMoney(in.change)));
        add("Debt", receiptMoney(Currency()));
    } else {
        add("Debt", padded(receiptMoney(in.change)));
        add("Change", receiptMoney(Currency()));
    }
    add("Salesman", in.salesman);
    add("Member Card Id", in.member ? in.memberCard : QString());
    add("Member Name", in.member ? in.memberName : QString());
    add("Current Points", in.member ? in.currentPoints : QString());
    add("Total Points", in.member ? receiptMoney(in.totalPoints) : QString());
    add("Card Balance", in.member ? receiptMoney(in.cardBalance) : QString());
    add("Available times", in.member ? quantity(in.availableTimes) : QString());
    add("ReceiptNote", in.receiptNote);
    return e;
}

// Tries both files even when the first cannot be deleted, and raises only after the loop.
void Clear_Receipt_Files()
{
    QString failed;
    for (const QString& relative : {Receipt_Text_File_Name, Items_List_File_Name}) {
        const QString path = Program_Path(relative);
        QFile f(path);
        if (f.remove()) continue;
        // A file that was not there needs no removing.
        const QFileInfo fi(path);
        // exists() follows links and is false for a link whose target is gone, so the link itself
        // is tested too.
        if (!fi.exists() && !fi.isSymLink()) continue;
        // Keeps the first failure; a second one does not replace its message.
        if (failed.isEmpty()) failed = QStringLiteral("不能删除文件 ") + path + QStringLiteral("：") + f.errorString();
    }
    if (!failed.isEmpty()) throw Receipt_File_Error(failed);
}

QByteArray Write_Receipt_Text(const Receipt_Entries& entries)
{
    return writeIni(Receipt_Text_File_Name, Text_Section, entries);
}

QByteArray Replace_Receipt_Text(const Receipt_Entries& entries)
{
    return writeIni(Receipt_Text_File_Name, Text_Section, entries, Ini_Over::Nothing);
}

// Runs from the destructor of Rebuilt_Exchange_Files, so the result of each removal is ignored
// rather than raised.
void Remove_Receipt_Files(bool text, bool items)
{
    if (text) QFile::remove(Program_Path(Receipt_Text_File_Name));
    if (items) QFile::remove(Program_Path(Items_List_File_Name));
}

void Write_Receipt_Text_Value(const QString& key, const QString& value)
{
    // Merges into the file, so the sale's other keys survive a change to this one.
    writeIni(Receipt_Text_File_Name, Text_Section, {{key, value}});
}

// Fields are told apart by position alone, and Rebuild_Stored_Receipt builds the same 13 in the
// same order, so a change here must be made there as well.
QString Items_List_Line_Of(const Sale_Line_Values& line, int lineNumber, Items_List_Form form)
{
    const bool receipt = form == Items_List_Form::Receipt;
    const int width = receipt ? Look().Receipt_Pad_Width : Receipt_Total_Pad_Width;
    auto amount = [&](Currency v) { return Pad_Left(receiptMoney(v), width); };
    QStringList f;
    f << line.name;
    f << amount(line.price);
    // The receipt form leaves the quantity unpadded; the settle form pads it like the amounts.
    f << (receipt ? quantity(line.quantity) : Pad_Left(quantity(line.quantity), width));
    f << amount(line.actual);
    f << amount(line.listPrice);
    // Both forms pad the rate, but the receipt form shows it with the mask "0" and the settle form
    // in the quantity format.
    f << Pad_Left(receipt ? Format_Money(QStringLiteral("0"), line.rate) : quantity(line.rate), width);
    f << amount(line.discount);
    f << line.unit;
    f << line.spec;
    f << line.note;
    f << line.barcode;
    f << line.articleNo;
    f << Pad_Left(QString::number(lineNumber), 2);
    return Items_List_Line(f);
}

QStringList Items_List_Of(const QList<Sale_Line_Values>& lines, Items_List_Form form)
{
    QStringList out;
    int n = 0;
    for (const Sale_Line_Values& l : lines) out << Items_List_Line_Of(l, ++n, form);
    return out;
}

QByteArray Write_Items_List(const QStringList& lines) { return saveFile(Items_List_File(lines)); }

void Write_Last_Receipt(const QString& text) { saveFile(Last_Receipt_File(text)); }

void Write_Last_Receipt_Id(int number)
{
    writeIni(Last_Receipt_Id_File_Name, QStringLiteral("receipt"), {{QStringLiteral("id"), QString::number(number)}});
}

Receipt_File Receipt_Text_File(const Receipt_Entries& entries)
{
    return {Program_Path(Receipt_Text_File_Name), Ini_Section_Bytes(Text_Section, entries)};
}

Receipt_File Items_List_File(const QStringList& lines)
{
    QString text;
    // An empty list gives empty text, so the file is replaced by one of zero bytes.
    for (const QString& l : lines) text += l + kReceiptCrLf;
    return {Program_Path(Items_List_File_Name), text.toUtf8()};
}

Receipt_File Last_Receipt_File(const QString& text)
{
    return {Program_Path(Last_Receipt_File_Name), (text + kReceiptCrLf).toUtf8()};
}

Receipt_File Last_Receipt_Id_File(int number)
{
    const QString path = Program_Path(Last_Receipt_Id_File_Name);
    TIniFile ini(path);
    // The key set in memory only (a batch never ended saves nothing).
    ini.BeginUpdate();
    // Has to follow BeginUpdate, which keeps the change off the disk. Contents() then gives the
    // file as read plus the new id, ready for the joint save.
    ini.WriteString(QStringLiteral("receipt"), QStringLiteral("id"), QString::number(number));
    return {path, ini.Contents()};
}

void Replace_Receipt_Files(const QList<Receipt_File>& files)
{
    QList<std::pair<QString, QByteArray>> saves;
    for (const Receipt_File& f : files) saves.append({f.path, f.bytes});
    receiptFile([&] { Save_Files_Atomically(saves); });
}
