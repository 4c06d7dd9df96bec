/*
 * Turns values into report text by way of exact decimal digits instead of doubles. A value is
 * first read into sign, integer digits and fraction digits; a mask section is parsed into literals
 * and digit counts; the two are then joined, with rounding done on the digit string.
 * Report_Format_Number picks the section for positive, negative or zero, and falls back on
 * Report_Plain_Text for values that are no number. Dates take a separate path through Qt's own
 * masks.
 */
#include "platform/report/report_format.h"

#include "core/currency.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace {

// A decimal number as sign, integer digits and fraction digits.
struct ReportDecimal {
    bool negative = false;
    QString integer;   // no leading zeros, "" for zero
    QString fraction;  // no trailing zeros

    // Relies on both parts being stripped of their outer zeros; "0.00" kept unstripped would not
    // count as zero.
    bool isZero() const { return integer.isEmpty() && fraction.isEmpty(); }
};

// Parses plain or exponent notation exactly, without going through a double.
bool Report_Parse_Decimal(const QString& text, ReportDecimal& out)
{
    // The digit groups may be empty, to accept ".5" and "5."; a lone sign or point also matches
    // and is refused below.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch()) return false;
    QString intDigits = m.captured(2);
    QString fracDigits = m.captured(3);
    if (intDigits.isEmpty() && fracDigits.isEmpty()) return false;
    int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    if (exponent > 400 || exponent < -400) return false;
    QString digits = intDigits + fracDigits;
    // The exponent moves the point within the joined digits. "1.5e3" has digits "15" and point 1 +
    // 3 = 4, so two zeros follow: 1500.
    int point = int(intDigits.size()) + exponent;   // digits before the point
    // "12.5e-3" has digits "125" and point 2 - 3 = -1; one zero in front gives the fraction
    // "0125", that is 0.0125.
    if (point < 0) { digits.prepend(QString(-point, QLatin1Char('0'))); point = 0; }
    if (point > digits.size()) digits.append(QString(point - digits.size(), QLatin1Char('0')));
    ReportDecimal d;
    d.negative = m.captured(1) == QLatin1String("-");
    d.integer = digits.left(point);
    d.fraction = digits.mid(point);
    while (d.integer.startsWith(QLatin1Char('0'))) d.integer.remove(0, 1);
    while (d.fraction.endsWith(QLatin1Char('0'))) d.fraction.chop(1);
    // Keeps "-0" from printing a sign.
    if (d.isZero()) d.negative = false;
    out = d;
    return true;
}

// Integers and money go through their text, so 64-bit values keep digits a double would lose. Null
// and types not listed, such as bool or dates, give false.
bool Report_To_Decimal(const QVariant& value, ReportDecimal& out)
{
    if (!value.isValid() || value.isNull()) return false;
    if (value.userType() == qMetaTypeId<Currency>()) return Report_Parse_Decimal(value.value<Currency>().toString(), out);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Report_Parse_Decimal(value.toString(), out);
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = value.toDouble();
        if (!std::isfinite(d)) return false;
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads as 0.3 and not as
        // 0.30000000000000004.
        return Report_Parse_Decimal(QString::number(d, 'g', 15), out);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Report_Parse_Decimal(value.toString(), out);
    default:
        return false;
    }
}

// Rounds to a number of fraction digits, half away from zero.
ReportDecimal Report_Round_Decimal(const ReportDecimal& d, int places)
{
    if (d.fraction.size() <= places) return d;
    ReportDecimal r = d;
    // Looking at the first dropped digit is enough for half away from zero, since the sign is held
    // apart from the digits.
    const bool up = d.fraction[places] >= QLatin1Char('5');
    QString digits = d.integer + d.fraction.left(places);
    if (up) {
        int i = int(digits.size()) - 1;
        // Carries through nines: 9.995 to two places has digits "999", which become "000" and then
        // "1000", split as 10 and 00.
        while (i >= 0 && digits[i] == QLatin1Char('9')) { digits[i] = QLatin1Char('0'); --i; }
        if (i < 0) digits.prepend(QLatin1Char('1'));
        else digits[i] = QChar(digits[i].unicode() + 1);
    }
    // Counted from the right, because a carry may have added a digit in front.
    const int intLen = int(digits.size()) - places;
    r.integer = digits.left(intLen);
    r.fraction = digits.mid(intLen);
    while (r.integer.startsWith(QLatin1Char('0'))) r.integer.remove(0, 1);
    while (r.fraction.endsWith(QLatin1Char('0'))) r.fraction.chop(1);
    if (r.isZero()) r.negative = false;
    return r;
}

// One section of a mask. "¥#,##0.00元" gives prefix "¥", suffix "元", grouping, one integer zero and
// two fraction zeros.
struct ReportMask {
    QString prefix;
    QString suffix;
    int intZeros = 0;
    int fracZeros = 0;
    int fracHashes = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// Text before the first placeholder is prefix and text after it is suffix. Once an unquoted
// literal ends the number, later '0' and '#' are plain text too.
ReportMask Report_Parse_Mask(const QString& section)
{
    ReportMask m;
    bool inNumber = false;   // between the first and the last placeholder
    bool afterPoint = false;
    bool numberDone = false;
    QString pendingLiteral;  // literal text met inside the number
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = int(section.indexOf(c, i + 1));
            // A quote left open runs to the end of the section.
            if (j < 0) j = int(section.size());
            const QString lit = section.mid(i + 1, j - i - 1);
            if (!m.hasDigits) m.prefix += lit; else pendingLiteral += lit;
            i = j;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder && !numberDone) {
            m.hasDigits = true;
            inNumber = true;
            // Quoted text between digits cannot stay in the middle and moves behind the number.
            if (!pendingLiteral.isEmpty()) { m.suffix += pendingLiteral; pendingLiteral.clear(); }
            if (afterPoint) { if (c == QLatin1Char('0')) ++m.fracZeros; else ++m.fracHashes; }
            else if (c == QLatin1Char('0')) ++m.intZeros;
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint && !numberDone && (inNumber || !m.hasDigits)) {
            afterPoint = true;
            inNumber = true;
            m.hasDigits = true;
            continue;
        }
        // A comma counts as grouping just after the first placeholder and before the point;
        // elsewhere it is literal.
        if (c == QLatin1Char(',') && inNumber && !afterPoint && !numberDone) { m.grouping = true; continue; }
        if (!m.hasDigits) { m.prefix += c; continue; }
        numberDone = true;
        pendingLiteral += c;
    }
    m.suffix += pendingLiteral;
    return m;
}

// A section without digit placeholders prints as its literal text.
QString Report_Literal_Section(const QString& section)
{
    QString out;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) { if (c == quote) quote = QChar(); else out += c; continue; }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
        out += c;
    }
    return out;
}

// The sign goes before the prefix, so -5 with "¥0.00" prints "-¥5.00". showSign is off for the
// negative and zero sections, which bring their own wording.
QString Report_Apply_Mask(const ReportMask& m, ReportDecimal d, bool showSign)
{
    d = Report_Round_Decimal(d, m.fracZeros + m.fracHashes);
    // Zero has no integer digits here, so "0.00" pads to "0" while "#.##" leaves nothing.
    QString intText = d.integer;
    while (intText.size() < m.intZeros) intText.prepend(QLatin1Char('0'));
    if (m.grouping) {
        // Works from the right so earlier positions stay valid: "1234567" gets a comma at 4, then
        // at 1, giving "1,234,567".
        for (int i = int(intText.size()) - 3; i > 0; i -= 3) intText.insert(i, QLatin1Char(','));
    }
    QString frac = d.fraction;
    while (frac.size() < m.fracZeros) frac.append(QLatin1Char('0'));
    QString out = m.prefix + intText;
    if (!frac.isEmpty()) out += QLatin1Char('.') + frac;
    out += m.suffix;
    if (showSign && d.negative) out.prepend(QLatin1Char('-'));
    return out;
}

QString Report_Decimal_Plain(const ReportDecimal& d)
{
    QString s = d.integer.isEmpty() ? QStringLiteral("0") : d.integer;
    if (!d.fraction.isEmpty()) s += QLatin1Char('.') + d.fraction;
    if (d.negative) s.prepend(QLatin1Char('-'));
    return s;
}

} // namespace

QString Report_Decimal_Text(const QVariant& value)
{
    ReportDecimal d;
    if (!Report_To_Decimal(value, d)) return QString();
    return Report_Decimal_Plain(d);
}

QString Report_Format_Number(const QString& mask, const QVariant& value, bool* ok)
{
    ReportDecimal d;
    if (!Report_To_Decimal(value, d)) {
        if (ok) *ok = false;
        return Report_Plain_Text(value);
    }
    if (ok) *ok = true;
    if (mask.trimmed().isEmpty()) return Report_Decimal_Plain(d);
    // Sections split on ';' outside quotes.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        // Quotes stay in the section, as the section parsers still need them to tell literals from
        // placeholders.
        if (!quote.isNull()) { current += c; if (c == quote) quote = QChar(); continue; }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; current += c; continue; }
        if (c == QLatin1Char(';')) { sections << current; current.clear(); continue; }
        current += c;
    }
    sections << current;

    const ReportMask positive = Report_Parse_Mask(sections[0]);
    if (!positive.hasDigits) return Report_Literal_Section(sections[0]);
    // Zero is judged after rounding: 0.004 with "0.00;;-" rounds to zero and prints "-".
    const ReportDecimal rounded = Report_Round_Decimal(d, positive.fracZeros + positive.fracHashes);
    if (rounded.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        const ReportMask zero = Report_Parse_Mask(sections[2]);
        return zero.hasDigits ? Report_Apply_Mask(zero, ReportDecimal(), false) : Report_Literal_Section(sections[2]);
    }
    if (d.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        const ReportMask negative = Report_Parse_Mask(sections[1]);
        ReportDecimal a = d;
        // The section shows the sign in its own way, as in "(0.00)".
        a.negative = false;
        return negative.hasDigits ? Report_Apply_Mask(negative, a, false) : Report_Literal_Section(sections[1]);
    }
    // An empty or absent negative section ends up here: -1.5 with "0.00;;-" prints "-1.50".
    return Report_Apply_Mask(positive, d, true);
}

// Texts are tried as a date-time and then as a date; one that is neither comes back trimmed but
// otherwise as it is.
QString Report_Format_Date(const QString& mask, const QVariant& value)
{
    if (mask.isEmpty()) return Report_Plain_Text(value);
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(mask);
    case QMetaType::QDateTime: return value.toDateTime().toString(mask);
    case QMetaType::QTime: return value.toTime().toString(mask);
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
        if (dt.isValid()) return dt.toString(mask);
        const QDate date = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) return date.toString(mask);
        return s;
    }
    default:
        return Report_Plain_Text(value);
    }
}

QString Report_Plain_Text(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QString();
    if (value.userType() == qMetaTypeId<Currency>()) return value.value<Currency>().toPlainString();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        ReportDecimal d;
        // Goes through the decimal digits so that no exponent shows: 1e-7 prints as 0.0000001.
        // Infinity and NaN take Qt's text instead.
        if (Report_To_Decimal(value, d)) return Report_Decimal_Plain(d);
        return value.toString();
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}
