#pragma once
// The delivery details of the open sale and their file
// "receipts\shipping_information.ini" [Shipping], which the receipt composer
// reads.
//
// The shipping window stores the details of the open sale here and in the
// file; the settlement takes them from here, so that another window writing
// the shared file in the meantime (a reprint of a past receipt) can neither
// replace nor remove the delivery of the sale being paid. They are forgotten
// once the sale is settled or the cashier deletes them.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

struct Shipping_Details {
    QString name;
    QString address;
    QString country;
    QString state;
    QString city;
    QString zip;
    QString phone;
    QString email;
    QString im;
    QString sendCompany;
    QString sendPo;
    QString sendDate;     // short date text ("yyyy-MM-dd"); may be empty
    QString sendAmount;   // the fee box's text
    bool operator==(const Shipping_Details&) const = default;
};

// "receipts\shipping_information.ini" under the program folder.
QString Shipping_File_Path();
// Writes the thirteen keys, in order, into section "Shipping"; returns the
// bytes the file now holds.
QByteArray Write_Shipping_File(const Shipping_Details& d);
// The same thirteen keys alone: nothing the file held before is kept.
QByteArray Replace_Shipping_File(const Shipping_Details& d);
// The bytes Replace_Shipping_File writes, without writing them.
QByteArray Shipping_File_Bytes(const Shipping_Details& d);
// The file's keys (empty defaults); nothing when the file does not exist.
std::optional<Shipping_Details> Read_Shipping_File();
// The shipping date as a date: SendDate when it reads as one, else the
// fallback.
QDate Shipping_Date(const Shipping_Details& d, const QDate& fallback);

// The open sale's delivery details (none while the sale has none).
std::optional<Shipping_Details>& Open_Sale_Shipping();
// The details for the settlement: those kept for the open sale, else what
// the file holds.
std::optional<Shipping_Details> Shipping_For_Settlement();
// Forgets the open sale's details and deletes the file.
void Forget_Open_Sale_Shipping();
