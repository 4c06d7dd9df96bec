/*
 * Fixed-point money arithmetic on a 64-bit integer that counts ten-thousandths, so 1.5 is held as
 * 15000. Doubles, text and variants are converted to that raw count, and the text functions turn
 * it back into decimals. Products and quotients pass through a 128-bit intermediate, are rounded
 * once and range-checked. Failures differ by route: a conversion that cannot be done gives zero,
 * which text parsing also reports through its flag, while a product or quotient that does not fit
 * throws.
 */
#include "core/currency.h"

#include "core/connection.h"

#include <cmath>
#include <algorithm>
#include <limits>
#include <QRegularExpression>

namespace {

// Integer division truncates toward zero, so the remainder decides whether to move q one step away
// from zero. Ties go to the even neighbour: 25/10 stays 2, 35/10 becomes 4, -35/10 becomes -4.
__int128 roundDivHalfEven(__int128 num, __int128 den)
{
    // The tie test compares against den as a magnitude, so a negative divisor hands its sign to
    // num first.
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r == 0) return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
    // The sign comes from num because q may already be 0: -7/10 truncates to 0 and must still step
    // to -1.
    bool negative = num < 0;
    if (twice > den || (twice == den && (q % 2 != 0))) q += negative ? -1 : 1;
    return q;
}

// The product or quotient as money, when it fits.
Currency fitted(__int128 raw)
{
    // The test must precede the narrowing cast, which would otherwise silently drop the high bits.
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        Money_Out_Of_Range();
    return Currency::fromRaw(std::int64_t(raw));
}

} // namespace

void Money_Out_Of_Range()
{
    throw DbError(QStringLiteral("数字太大，超出了金额和数量允许的范围。"));
}

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value)) return Currency();
    long double scaled = (long double)value * Scale;
    // Outside the 64-bit range there is no sensible money value.
    if (fabsl(scaled) >= 9.2e18L) return Currency();
    // Values that are meant to be exact four-decimal numbers arrive with
    // binary noise; snap that away before rounding halves to even.
    long double nearest = std::nearbyintl(scaled);
    // 1e-6 here is a millionth of the last stored decimal, so only representation noise is
    // absorbed.
    if (fabsl(scaled - nearest) < 1e-6L) return fromRaw((std::int64_t)nearest);
    long double fl = std::floor(scaled);
    long double diff = scaled - fl;
    std::int64_t base = (std::int64_t)fl;
    // floor leaves base below the value for negatives too: -2.5 gives base -3, which is odd, so
    // the result is -2.
    if (fabsl(diff - 0.5L) < 1e-9L) return fromRaw(base % 2 == 0 ? base : base + 1);
    return fromRaw(diff > 0.5L ? base + 1 : base);
}

Currency Currency::fromString(const QString& text, bool* ok)
{
    // The usual form, as the database gives every money column of every row
    // read ("-123.4500"): a sign, at most 14 whole digits and 4 decimals,
    // read directly. Anything else takes the general way below.
    {
        const QChar* p = text.constData();
        const qsizetype size = text.size();
        qsizetype i = 0;
        const bool negative = size > 0 && p[0] == QLatin1Char('-');
        if (size > 0 && (negative || p[0] == QLatin1Char('+'))) i = 1;
        std::int64_t value = 0;
        int whole = 0, decimals = 0;
        bool dot = false, plain = true;
        for (; i < size; ++i) {
            const char16_t c = p[i].unicode();
            if (c >= u'0' && c <= u'9') {
                // The digit limits keep value below 10^18, so it cannot overflow 64 bits. Leading
                // zeros count toward the 14.
                if (dot ? ++decimals > 4 : ++whole > 14) {
                    plain = false;
                    break;
                }
                value = value * 10 + (c - u'0');
            } else if (c == u'.' && !dot) {
                dot = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && whole + decimals > 0) {
            // Pads to four decimals: "-123.45" has collected 12345 and becomes 1234500 before the
            // sign is applied.
            for (int d = decimals; d < 4; ++d) value *= 10;
            if (ok) *ok = true;
            return fromRaw(negative ? -value : value);
        }
    }
    // From here ok stays false until a result is certain, so every early return below reports
    // failure.
    if (ok) *ok = false;
    QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    auto m = re.match(t);
    // Both digit groups are optional in the pattern, so a lone sign or point matches and has to be
    // refused here.
    if (t.isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return Currency();
    const bool negative = m.captured(1) == QLatin1String("-");
    QString digits = m.captured(2) + m.captured(3);
    // Exponents beyond any sensible size are clamped; they give 0 or an
    // overflow below either way.
    qint64 exponent = 0;
    if (!m.captured(4).isEmpty()) {
        bool expOk = false;
        exponent = m.captured(4).toLongLong(&expOk);
        if (!expOk) exponent = m.captured(4).startsWith(QLatin1Char('-')) ? -1000000000 : 1000000000;
        exponent = std::clamp<qint64>(exponent, -1000000000, 1000000000);
    }
    // value = digits * 10^-decimals
    qint64 decimals = qint64(m.captured(3).size()) - exponent;
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == QLatin1Char('0')) ++lead;
    digits.remove(0, lead);
    // Dropping a trailing zero lowers decimals by one and keeps the value: "1200" becomes "12"
    // with decimals -2. Without this, the length checks below would count digits that carry no
    // information.
    while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0'))) { digits.chop(1); --decimals; }
    if (digits.isEmpty()) {
        if (ok) *ok = true;
        return Currency();
    }
    // We want value * 10^4, rounded half away from zero on the magnitude.
    const qint64 shift = 4 - decimals;  // Scale is 10^4
    const qint64 len = digits.size();
    unsigned __int128 n = 0;
    if (shift >= 0) {
        // Up to 19 digits can still exceed the 64-bit maximum; the final comparison catches those.
        if (len + shift > 19) return Currency();  // beyond the 64-bit range
        for (QChar c : digits) n = n * 10 + unsigned(c.unicode() - '0');
        for (qint64 i = 0; i < shift; ++i) n *= 10;
    } else {
        const qint64 cut = -shift;           // digits dropped on the right
        if (cut > len) {
            n = 0;                          // below half of the last decimal
        } else {
            if (len - cut > 19) return Currency();
            for (qint64 i = 0; i < len - cut; ++i) n = n * 10 + unsigned(digits.at(i).unicode() - '0');
            // The first dropped digit alone decides the rounding. For "0.00005" the digits are "5"
            // and cut is 1, so nothing is kept, n goes from 0 to 1 and the result is 0.0001.
            if (digits.at(len - cut).unicode() >= '5') ++n;
        }
    }
    if (n > (unsigned __int128)std::numeric_limits<std::int64_t>::max()) return Currency();
    if (ok) *ok = true;
    return fromRaw(negative ? -std::int64_t(n) : std::int64_t(n));
}

Currency Currency::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return Currency();
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return fromInt(value.toLongLong());
    case QMetaType::Bool:
        return fromInt(value.toBool() ? 1 : 0);
    default:
        // No flag is passed on, so unreadable text becomes zero without the caller being told.
        return fromString(value.toString());
    }
}

QString Currency::toString() const
{
    // Adding 1 before negating keeps the most negative raw value in range, since its plain
    // negation would overflow.
    std::uint64_t mag = m_raw < 0 ? std::uint64_t(-(m_raw + 1)) + 1 : std::uint64_t(m_raw);
    QString s = QString::number(mag / Scale) + QLatin1Char('.')
              + QString::number(mag % Scale).rightJustified(4, QLatin1Char('0'));
    return m_raw < 0 ? QLatin1Char('-') + s : s;
}

QString Currency::toPlainString() const
{
    QString s = toString();
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    // toString always writes a point, so the zero stripping stops there: "100.0000" becomes "100."
    // and then "100".
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

QVariant Currency::toVariant() const { return QVariant::fromValue(*this); }

Currency Currency::operator*(Currency o) const
{
    // The raw product carries the scale twice, so one is divided out: 1.5 * 2.5 is 15000 * 25000 /
    // 10000 = 37500, or 3.75.
    return fitted(roundDivHalfEven((__int128)m_raw * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    // Dividing by zero yields zero instead of raising an error.
    if (o.m_raw == 0) return Currency();
    // Scaling the dividend first keeps four decimals: 1 / 3 is 100000000 / 30000, rounded to 3333,
    // or 0.3333.
    return fitted(roundDivHalfEven((__int128)m_raw * Scale, o.m_raw));
}
