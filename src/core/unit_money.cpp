/*
 * Reads, rounds, formats and words amounts that are held as whole ten-thousandths (raw 10000 is
 * 1.00), so the arithmetic here is on integers and never on floating point. Formatting parses a
 * mask into items, rounds the magnitude to the decimals the mask allows, then walks the items and
 * hands out the digits. The Chinese words are built digit by digit with a unit after each, and
 * then shortened by text replacements whose order matters. The two current masks and a per-thread
 * copy of the last parsed mask are the only state kept between calls.
 */
#include "core/unit_money.h"

#include "core/os_helpers.h"

#include <QDate>
#include <QTime>
#include <limits>

namespace {

// Shared by the whole program without a lock. Set_Current_Formats stores them trimmed and never
// blank, so the formatters need no fallback of their own.
QString g_moneyFormat = QStringLiteral("0.00");
QString g_quantityFormat = QStringLiteral("0.00");

QString maskOrDefault(const QString& mask)
{
    return mask.trimmed().isEmpty() ? QStringLiteral("0.00") : mask.trimmed();
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// 10^n for 0 <= n <= 4.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

} // namespace

// --- reading and rounding ---------------------------------------------------

Currency Text_To_Currency(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return Currency();
    QString kept;
    kept.reserve(t.size());
    for (QChar c : t) {
        if (isAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            kept.append(c);
    }
    bool ok = false;
    // The filter has already joined what stood around dropped characters, so only the order of
    // signs and points can still make the text unreadable; that gives 0.
    Currency v = Currency::fromString(kept, &ok);
    return ok ? v : Currency();
}

Currency Round_Money(int places, Currency amount)
{
    if (places >= 4) return amount;
    if (places < 0) places = 0;
    // The raw steps in one unit of the last kept decimal. With 2 places it is 100: 1.005 is raw
    // 10050, plus 50 makes 10100, and cutting to whole hundreds leaves 10100, which is 1.01. The
    // 128-bit type lets the lowest raw value be negated and the half be added without overflow.
    const __int128 unit = pow10(4 - places);
    __int128 raw = amount.raw();
    const bool negative = raw < 0;
    __int128 mag = negative ? -raw : raw;
    mag = (mag + unit / 2) / unit * unit;
    // Rounding up next to the top of the range would leave it; stay inside.
    const __int128 limit = std::numeric_limits<std::int64_t>::max();
    // With 0 places the highest raw value, ending in 4775807, would round up to an end of 4780000,
    // above the limit; one unit less ends in 4770000 and fits.
    if (mag > limit) mag -= unit;
    return Currency::fromRaw(std::int64_t(negative ? -mag : mag));
}

Currency Abs_Money(Currency amount)
{
    if (amount.raw() >= 0) return amount;
    // The lowest 64-bit value has no positive counterpart, so the result is one raw step short of
    // its magnitude.
    if (amount.raw() == std::numeric_limits<std::int64_t>::min())
        return Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    return -amount;
}

bool Is_Numeric(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t) {
        if (!isAsciiDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('.')) return false;
    }
    return true;
}

QString Fix_Decimals(const QString& numberText, int places)
{
    const qsizetype point = numberText.indexOf(QLatin1Char('.'));
    if (point < 0) return numberText;
    if (places < 0) return numberText;
    // Must come before the cut below, which would leave an empty text for ".75" with 0 places.
    if (numberText == QLatin1String(".") || (point == 0 && places <= 0)) return QStringLiteral("0");
    if (places == 0) return numberText.left(point);
    const qsizetype decimals = numberText.size() - point - 1;
    if (decimals == places) return numberText;
    // "1.5" with 3 places has one decimal, so two zeros are added.
    if (decimals < places) return numberText + QString(places - decimals, QLatin1Char('0'));
    return numberText.left(point + 1 + places);
}

QString Pad_Left(const QString& text, int width)
{
    if (width == 0 || text.isEmpty()) return text;
    // A Chinese character counts as three here: "元" padded to 5 gets two blanks, not four.
    const qsizetype length = text.toUtf8().size();
    if (length >= width) return text;
    return QString(width - length, QLatin1Char(' ')) + text;
}

// --- the mask formatter -----------------------------------------------------

namespace {

struct MaskItem {
    enum Kind { Digit, Point, Literal } kind;
    bool zero = false;  // '0' rather than '#'
    QString text;       // Literal
};

// For "#,##0.00" the items are four digits, a point and two digits; the comma only sets grouping.
// That gives pointIndex 4, intPlaceholders 4, minIntDigits 1, and 2 for both decimal counts.
struct ParsedMask {
    QList<MaskItem> items;
    bool grouping = false;
    int pointIndex = -1;       // index in items, -1 when none
    int intPlaceholders = 0;
    int minIntDigits = 0;      // placeholders from the first '0' to the point
    int maxDecimals = 0;
    int minDecimals = 0;       // up to the last '0' after the point
};

ParsedMask parseMask(const QString& mask)
{
    ParsedMask m;
    bool afterPoint = false;
    int firstZeroInt = -1;       // placeholder ordinal of the first integer '0'
    int decimalOrdinal = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = mask.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the mask as literal text.
            if (end < 0) end = mask.size();
            m.items.append({MaskItem::Literal, false, mask.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            m.items.append({MaskItem::Digit, zero, QString()});
            if (afterPoint) {
                ++decimalOrdinal;
                m.maxDecimals = decimalOrdinal;
                if (zero) m.minDecimals = decimalOrdinal;
            } else {
                if (zero && firstZeroInt < 0) firstZeroInt = m.intPlaceholders;
                ++m.intPlaceholders;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            m.pointIndex = int(m.items.size());
            m.items.append({MaskItem::Point, false, QString()});
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint) m.grouping = true;
        } else {
            // A second point also ends up here and is written as plain text.
            m.items.append({MaskItem::Literal, false, QString(c)});
        }
    }
    // From the first '0' on, every integer placeholder is obligatory, '#' included: "#0##" has its
    // first '0' at ordinal 1 of 4, so at least 3 digits are written.
    if (firstZeroInt >= 0) m.minIntDigits = m.intPlaceholders - firstZeroInt;
    return m;
}

// A list formats a column with one mask, cell after cell: the last mask
// read is kept.
ParsedMask parsedMask(const QString& mask)
{
    // One copy per thread, so no lock is needed. The null text marks a thread that has not parsed
    // a mask yet.
    thread_local QString lastMask;
    thread_local ParsedMask last;
    if (lastMask.isNull() || mask != lastMask) {
        last = parseMask(mask);
        lastMask = mask;
    }
    return last;
}

} // namespace

QString Format_Money(const QString& mask, Currency amount)
{
    if (mask.isEmpty()) return amount.toPlainString();
    const ParsedMask m = parsedMask(mask);
    if (m.intPlaceholders == 0 && m.maxDecimals == 0) return QStringLiteral("0");

    // Round the magnitude half away from zero to the largest count of decimals.
    const std::int64_t raw = amount.raw();
    const bool negative = raw < 0;
    // Adding 1 before negating keeps the lowest raw value in range: -5 becomes -4, then 4, then 5.
    std::uint64_t mag = negative ? std::uint64_t(-(raw + 1)) + 1 : std::uint64_t(raw);
    QString intDigits, decDigits;
    if (m.maxDecimals >= 4) {
        // Four decimals are all an amount holds, so nothing is rounded and further placeholders
        // get zeros.
        intDigits = QString::number(mag / 10000);
        decDigits = QString::number(mag % 10000).rightJustified(4, QLatin1Char('0'))
                  + QString(m.maxDecimals - 4, QLatin1Char('0'));
    } else {
        const std::uint64_t unit = std::uint64_t(pow10(4 - m.maxDecimals));
        const std::uint64_t scale = std::uint64_t(pow10(m.maxDecimals));
        // The amount counted in its last shown decimal. For "0.00" and 2468.5, raw 24685000 plus
        // 50, divided by 100, is 246850; scale 100 then splits it into 2468 and 50.
        const unsigned __int128 scaled = ((unsigned __int128)mag + unit / 2) / unit;
        intDigits = QString::number(std::uint64_t(scaled / scale));
        if (m.maxDecimals > 0)
            decDigits = QString::number(std::uint64_t(scaled % scale)).rightJustified(m.maxDecimals, QLatin1Char('0'));
    }
    // Decided before the trimming below removes the zeros it looks at. It keeps -0.004 under
    // "0.00" from being written as "-0.00".
    const bool roundedToZero = intDigits == QLatin1String("0") && decDigits.count(QLatin1Char('0')) == decDigits.size();
    while (decDigits.size() > m.minDecimals && decDigits.endsWith(QLatin1Char('0'))) decDigits.chop(1);
    if (intDigits == QLatin1String("0")) intDigits.clear();  // a leading zero is written only by a '0'
    if (intDigits.size() < m.minIntDigits)
        intDigits = QString(m.minIntDigits - intDigits.size(), QLatin1Char('0')) + intDigits;
    QString out;
    if (negative && !roundedToZero) out += QLatin1Char('-');

    // Integer placeholders take digits from the right; the leftmost one takes
    // whatever is left over.
    qsizetype nextDigit = 0;  // index in intDigits of the next digit to write
    int intOrdinal = 0;
    int decOrdinal = 0;
    auto writeIntDigits = [&](qsizetype upTo) {
        for (; nextDigit < upTo; ++nextDigit) {
            out += intDigits.at(nextDigit);
            const qsizetype fromRight = intDigits.size() - nextDigit - 1;
            // The comma follows a digit when a multiple of three digits remains: in 1234567 after
            // the 1 (six left) and after the 4 (three left).
            if (m.grouping && fromRight > 0 && fromRight % 3 == 0) out += QLatin1Char(',');
        }
    };
    for (int i = 0; i < m.items.size(); ++i) {
        const MaskItem& it = m.items.at(i);
        const bool beforePoint = m.pointIndex < 0 || i < m.pointIndex;
        if (it.kind == MaskItem::Digit && beforePoint) {
            ++intOrdinal;
            const int placeholdersLeft = m.intPlaceholders - intOrdinal;  // to the right of this one
            // With seven digits and the four placeholders of "#,##0", the first one has three to
            // its right, so it writes up to index 4, "1,234,", and the others write one digit
            // each. With fewer digits than placeholders the bound is zero or negative for the
            // leftmost ones, and they write nothing.
            const qsizetype upTo = intDigits.size() - placeholdersLeft;
            writeIntDigits(upTo);
        } else if (it.kind == MaskItem::Point) {
            // A mask with decimal placeholders only writes the whole part here.
            if (m.intPlaceholders == 0) writeIntDigits(intDigits.size());
            if (!decDigits.isEmpty()) out += QLatin1Char('.');
        } else if (it.kind == MaskItem::Digit) {
            // Trailing zeros dropped earlier leave fewer digits than placeholders; the surplus
            // placeholders write nothing.
            if (decOrdinal < decDigits.size()) out += decDigits.at(decOrdinal);
            ++decOrdinal;
        } else {
            out += it.text;
        }
    }
    return out;
}

QString Format_Money(Currency amount) { return Format_Money(Current_Money_Format(), amount); }
QString Format_Quantity(Currency amount) { return Format_Money(Current_Quantity_Format(), amount); }

QString Current_Money_Format() { return g_moneyFormat; }
QString Current_Quantity_Format() { return g_quantityFormat; }

void Set_Current_Formats(const QString& moneyFormat, const QString& quantityFormat)
{
    g_moneyFormat = maskOrDefault(moneyFormat);
    g_quantityFormat = maskOrDefault(quantityFormat);
}

// --- dates ------------------------------------------------------------------

bool Is_Valid_Date(const QString& text)
{
    QString format = Program_Date_Formats().shortDate;
    // One-digit months and days are read as well.
    format.replace(QLatin1String("MM"), QLatin1String("M")).replace(QLatin1String("dd"), QLatin1String("d"));
    return QDate::fromString(text.trimmed(), format).isValid();
}

void Quarter_Range(const QDateTime& date, QDateTime& first, QDateTime& last)
{
    const QDate d = date.date();
    // Integer division finds the quarter: for August, 7 / 3 is 2, and 2 * 3 + 1 gives July.
    const int firstMonth = (d.month() - 1) / 3 * 3 + 1;
    const QDate start(d.year(), firstMonth, 1);
    const QDate lastMonth(d.year(), firstMonth + 2, 1);
    const QDate end(d.year(), firstMonth + 2, lastMonth.daysInMonth());
    // Copies keep the date's time zone.
    first = date;
    first.setDate(start);
    first.setTime(QTime(0, 0, 0, 0));
    last = date;
    last.setDate(end);
    last.setTime(QTime(23, 59, 59, 999));
}

// --- amounts in words -------------------------------------------------------

namespace {

const char16_t* const kDigitWords[10] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
// By position counted from the right, 1 = units.
const char16_t* const kIntegerUnits[14] = {u"", u"元", u"拾", u"佰", u"仟", u"万", u"拾万", u"佰万", u"仟万",
                                           u"亿", u"拾亿", u"佰亿", u"仟亿", u"万亿"};
// By position counted from the point.
const char16_t* const kDecimalUnits[4] = {u"", u"角", u"分", u"厘"};

QString word(const char16_t* w) { return QString::fromUtf16(w); }

QString digitWord(QChar c) { return isAsciiDigit(c) ? word(kDigitWords[c.unicode() - '0']) : QString(); }

// True when a digit other than zero stands directly before the unit: 伍万 counts for 万, 伍拾万 does
// not.
bool containsDigitBefore(const QString& text, const QString& unit)
{
    for (int d = 1; d <= 9; ++d) {
        if (text.contains(word(kDigitWords[d]) + unit)) return true;
    }
    return false;
}

// Within one group of units (万 or 亿) only the lowest unit keeps the group
// word: 壹佰万贰拾万 -> 壹佰贰拾万.
void collapseGroup(QString& r, const QString& group, bool withWan)
{
    const QString shi = QStringLiteral("拾") + group, bai = QStringLiteral("佰") + group,
                  qian = QStringLiteral("仟") + group, wan = QStringLiteral("万") + group;
    // The group's lowest place is filled, so the higher places lose the group word: 壹拾万贰万 becomes
    // 壹拾贰万. The checks after it do the same when 拾, 佰 or 仟 is the lowest place present; whatever
    // an earlier check has shortened no longer matches them.
    if (containsDigitBefore(r, group)) {
        r.replace(shi, QStringLiteral("拾"));
        r.replace(bai, QStringLiteral("佰"));
        r.replace(qian, QStringLiteral("仟"));
        if (withWan) r.replace(wan, QStringLiteral("万"));
    }
    if (r.contains(shi)) {
        r.replace(bai, QStringLiteral("佰"));
        r.replace(qian, QStringLiteral("仟"));
        if (withWan) r.replace(wan, QStringLiteral("万"));
    }
    if (r.contains(bai)) {
        r.replace(qian, QStringLiteral("仟"));
        if (withWan) r.replace(wan, QStringLiteral("万"));
    }
    if (withWan && r.contains(qian)) r.replace(wan, QStringLiteral("万"));
}

} // namespace

QString Amount_In_Chinese_Words(const QString& amountText)
{
    if (amountText.trimmed().isEmpty()) return amountText;
    // A plain decimal number: leading blanks and a sign are allowed, anything
    // after the last digit is not.
    if (amountText.back().isSpace()) return amountText;
    bool ok = false;
    Currency value = Currency::fromString(amountText, &ok);
    if (!ok) return amountText;
    // The words reach down to the 厘; finer amounts are rounded to it.
    value = Round_Money(3, value);
    const bool negative = value.raw() < 0;
    const QString s = Abs_Money(value).toPlainString();
    // Tested after rounding, so 0.0004 and -0.0004 both give 零, without a sign.
    if (s == QLatin1String("0")) return word(kDigitWords[0]);

    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const QString i = point < 0 ? s : s.left(point);
    const QString f = point < 0 ? QString() : s.mid(point + 1);
    // The unit table ends at index 13, and a Currency can hold longer whole parts, so this check
    // keeps the lookup below within the table.
    if (i.trimmed().size() > 13) return amountText;

    const QString ling = word(kDigitWords[0]);
    // Integer words.
    QString r;
    // 1004 first becomes 壹仟零佰零拾肆元; the replacements below turn it into 壹仟零零零零肆元 and then 壹仟零肆元.
    for (qsizetype k = 0; k < i.size(); ++k) r += digitWord(i.at(k)) + word(kIntegerUnits[i.size() - k]);
    // Zero units collapse into runs of zeros, runs into one zero.
    r.replace(QStringLiteral("零拾"), QStringLiteral("零零"));
    r.replace(QStringLiteral("零佰"), QStringLiteral("零零"));
    r.replace(QStringLiteral("零仟"), QStringLiteral("零零"));
    // Has to follow 拾, 佰 and 仟, because compound units lose their first part there: 零拾万 becomes
    // 零零万 and only now 零零零. 亿 comes last for the same reason, after 零万亿 has become 零零亿.
    r.replace(QStringLiteral("零万"), QStringLiteral("零零"));
    r.replace(QStringLiteral("零亿"), QStringLiteral("零零"));
    // Longest runs go first; what is left of a longer run is caught by the shorter lengths.
    for (int run = 8; run >= 2; --run) r.replace(QString(run, ling.at(0)), ling);
    r.replace(QStringLiteral("零元"), QStringLiteral("元"));
    // The 万 group lies below the last 亿, the 亿 group above it.
    const qsizetype yi = r.lastIndexOf(QStringLiteral("亿"));
    QString high = yi < 0 ? QString() : r.left(yi + 1);
    QString low = yi < 0 ? r : r.mid(yi + 1);
    collapseGroup(low, QStringLiteral("万"), false);
    collapseGroup(high, QStringLiteral("亿"), true);
    r = high + low;

    // Decimal words.
    QString d;
    // "05" gives 零角伍分, which the replacements below shorten to 零伍分, so 1.05 reads 壹元零伍分.
    for (qsizetype q = 0; q < f.size(); ++q) d += digitWord(f.at(q)) + (q < 3 ? word(kDecimalUnits[q + 1]) : QString());
    d.remove(QStringLiteral("零角零分零厘"));
    if (d.contains(QStringLiteral("零厘"))) {
        d.remove(QStringLiteral("零分"));
        d.remove(QStringLiteral("零厘"));
    }
    // Without a 厘 behind it a zero 分 ends the number and is dropped; with one it stands between
    // digits and has to stay as 零.
    if (d.contains(QStringLiteral("零分")) && !d.contains(QStringLiteral("厘"))) {
        d.remove(QStringLiteral("零分"));
        d.remove(QStringLiteral("零角"));
    } else {
        d.replace(QStringLiteral("零角"), ling);
    }
    d.replace(QStringLiteral("零分"), ling);
    d.replace(QStringLiteral("零零"), ling);

    // Below one: no 元, and no zero in front of a lone 分 or 厘.
    if (i == QLatin1String("0")) {
        // The whole part 0 has shrunk to a bare 元 by now, which is removed. For 0.05 the decimals
        // are 零伍分, three characters, and lose their zero to give 伍分.
        r.remove(QStringLiteral("元零"));
        r.remove(QStringLiteral("元"));
        if (d.size() == 3 && d.at(0) == ling.at(0) && (d.at(2) == QChar(u'分') || d.at(2) == QChar(u'厘'))) {
            bool digit = false;
            for (int k = 1; k <= 9; ++k) digit = digit || d.at(1) == QChar(kDigitWords[k][0]);
            if (digit) d.remove(0, 1);
        }
    }

    QString result = r + d;
    // No decimal unit was written, so the amount is whole and is closed with 整: 5 gives 伍元整.
    if (!d.contains(QChar(u'角')) && !d.contains(QChar(u'分')) && !d.contains(QChar(u'厘')))
        result += QStringLiteral("整");
    return negative ? QStringLiteral("负") + result : result;
}
