/*
 * Carries a delivery's text fields between memory and an ini file, and holds the open sale's copy
 * in one process-wide optional. The functions that produce file bytes share one list of keys; they
 * differ in whether they start from the stored file or from nothing, and in whether the batch is
 * ended. A settlement looks in memory first and falls back to the file.
 */
#include "checkout/shipping_details.h"

#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"

#include <QFile>

namespace {
const QString Section = QStringLiteral("Shipping");
}

QString Shipping_File_Path() { return Program_Path(QStringLiteral("receipts\\shipping_information.ini")); }

namespace {
// The thirteen keys, in order, in a batch of the file (saved at its end).
void putShipping(TIniFile& ini, const Shipping_Details& d)
{
    // The batch stays open when this returns, so the caller decides: EndUpdate saves the keys,
    // dropping the object does not.
    ini.BeginUpdate();
    ini.WriteString(Section, QStringLiteral("Name"), d.name);
    ini.WriteString(Section, QStringLiteral("Address"), d.address);
    ini.WriteString(Section, QStringLiteral("Country"), d.country);
    ini.WriteString(Section, QStringLiteral("State"), d.state);
    ini.WriteString(Section, QStringLiteral("City"), d.city);
    ini.WriteString(Section, QStringLiteral("Zip"), d.zip);
    ini.WriteString(Section, QStringLiteral("Phone"), d.phone);
    ini.WriteString(Section, QStringLiteral("Email"), d.email);
    ini.WriteString(Section, QStringLiteral("IM"), d.im);
    ini.WriteString(Section, QStringLiteral("SendCompany"), d.sendCompany);
    ini.WriteString(Section, QStringLiteral("SendPo"), d.sendPo);
    ini.WriteString(Section, QStringLiteral("SendDate"), d.sendDate);
    ini.WriteString(Section, QStringLiteral("SendAmount"), d.sendAmount);
}

QByteArray writeShipping(TIniFile& ini, const Shipping_Details& d)
{
    putShipping(ini, d);
    ini.EndUpdate();
    return ini.Contents();
}
} // namespace

QByteArray Shipping_File_Bytes(const Shipping_Details& d)
{
    TIniFile ini(Shipping_File_Path(), QByteArray());
    putShipping(ini, d);   // a batch never ended: nothing is saved
    return ini.Contents();
}

QByteArray Write_Shipping_File(const Shipping_Details& d)
{
    // Opened without replacement bytes, the ini object starts from the stored file, so other
    // sections and keys survive.
    TIniFile ini(Shipping_File_Path());
    return writeShipping(ini, d);
}

QByteArray Replace_Shipping_File(const Shipping_Details& d)
{
    TIniFile ini(Shipping_File_Path(), QByteArray());
    return writeShipping(ini, d);
}

std::optional<Shipping_Details> Read_Shipping_File()
{
    const QString path = Shipping_File_Path();
    // A missing file means no delivery, while a file that lacks the keys still gives a value, with
    // empty texts.
    if (!QFile::exists(path)) return std::nullopt;
    TIniFile ini(path);
    auto v = [&](const char* key) { return ini.ReadString(Section, QString::fromLatin1(key)); };
    Shipping_Details d;
    d.name = v("Name");
    d.address = v("Address");
    d.country = v("Country");
    d.state = v("State");
    d.city = v("City");
    d.zip = v("Zip");
    d.phone = v("Phone");
    d.email = v("Email");
    d.im = v("IM");
    d.sendCompany = v("SendCompany");
    d.sendPo = v("SendPO");
    d.sendDate = v("SendDate");
    d.sendAmount = v("SendAmount");
    return d;
}

QDate Shipping_Date(const Shipping_Details& d, const QDate& fallback)
{
    const QDate date = QDate::fromString(d.sendDate.trimmed(), Program_Date_Formats().shortDate);
    if (date.isValid()) return date;
    // Accepts month and day without leading zeros, so "2024-3-5" reads as 5 March 2024. Empty text
    // fits neither pattern and gives the fallback.
    const QDate loose = QDate::fromString(d.sendDate.trimmed(), QStringLiteral("yyyy-M-d"));
    return loose.isValid() ? loose : fallback;
}

std::optional<Shipping_Details>& Open_Sale_Shipping()
{
    // Callers get a reference to this one object, so assigning to it or resetting it changes what
    // every later caller sees.
    static std::optional<Shipping_Details> details;
    return details;
}

std::optional<Shipping_Details> Shipping_For_Settlement()
{
    if (Open_Sale_Shipping()) return Open_Sale_Shipping();
    return Read_Shipping_File();
}

void Forget_Open_Sale_Shipping()
{
    // Memory and file must go together: with the file left behind, Shipping_For_Settlement would
    // hand this delivery to the next sale.
    Open_Sale_Shipping().reset();
    const QString path = Shipping_File_Path();
    if (QFile::exists(path)) QFile::remove(path);
}
