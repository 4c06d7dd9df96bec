/*
 * Decides whether a typed value may stand, answering with an empty text for yes and a ready
 * message for no. Value_Refusal is the central path: it turns numeric text into a number through
 * Typed_Number and hands it to the bound and rate checks, while till numbers, shop names and dates
 * are checked as text. Column_Value_Kind derives the kind from a column's name. Date_Box_Refusal
 * stands apart from that path, with the stricter Typed_Date and a day range.
 */
#include "core/value_kinds.h"

#include "core/dataset.h"
#include "core/unit_money.h"

#include <QRegularExpression>

#include <cmath>

const QString Amount_Burst_Text = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
const QString Box_Burst_Text = QStringLiteral("此框不能扫描条码，请用键盘输入。");

bool Kind_Takes_Scans(Value_Kind kind) { return kind == Value_Kind::Code; }

QString Kind_Scan_Refusal(Value_Kind kind)
{
    switch (kind) {
    case Value_Kind::Code: return QString();
    case Value_Kind::Money:
    case Value_Kind::Price:
    case Value_Kind::Shipping_Fee: return Amount_Burst_Text;
    // Quantities, counts, points and rates land here, as does a kind added later without its own
    // case.
    default: return Box_Burst_Text;
    }
}

// Drops all but digits, signs and points first, so "¥1,234.50" is read as 1234.5. When the rest is
// no number ("1-2", or nothing left), the untouched text goes to Text_To_Currency instead.
double Typed_Number(const QString& text)
{
    QString kept;
    for (const QChar c : text.trimmed())
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')) kept.append(c);
    bool ok = false;
    const double value = kept.toDouble(&ok);
    return ok ? value : Text_To_Currency(text).toDouble();
}

// The range is symmetric. Past the first test the value is outside it or not finite: against
// 999999, 1000000 is told as too large, -1000000 as too small, and a NaN as too large because NaN
// < 0 is false.
QString Bound_Refusal(double value, double bound, const QString& name)
{
    // A value that rounds to the bound at four decimals still fits.
    if (std::isfinite(value) && std::fabs(value) < bound + 0.00005) return QString();
    // Goes through qint64 because QString::number on the double keeps six significant digits and
    // would show 9999999999 as 1e+10.
    const QString limit = QString::number(qint64(bound));
    if (value < 0) return name + QStringLiteral("不能小于-") + limit + QStringLiteral("。");
    return name + QStringLiteral("不能大于") + limit + QStringLiteral("。");
}

namespace {
bool Is_Ascii_Letter_Or_Digit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
} // namespace

QString Till_Number_Refusal(const QString& text)
{
    const QString t = text.trimmed();
    bool fits = !t.isEmpty() && t.size() <= Max_Till_Number_Length;
    for (const QChar c : t) fits = fits && Is_Ascii_Letter_Or_Digit(c);
    if (fits) return QString();
    return QStringLiteral("收银台编号只能是1到%1位数字或字母(如01，02等,不收银的电脑请输入00)，请重新输入。")
        .arg(Max_Till_Number_Length);
}

QString Shop_Name_Refusal(const QString& text)
{
    const QString t = text.trimmed();
    // "1234567" stands with its seven digits and "12345678" is refused; one other character among
    // them makes the name acceptable again.
    bool digitsOnly = t.size() >= 8;
    for (const QChar c : t) digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digitsOnly ? QStringLiteral("店铺名称不能是条码，请输入您的店铺名称。") : QString();
}

Value_Kind Column_Value_Kind(const QString& column)
{
    const QString c = column.trimmed().toUpper();
    // Matches the whole name or its end after an underscore: LING_SHOU_JIA counts as JIA, LINGJIA
    // does not. The JIN_E test below needs no underscore.
    auto is = [&c](const char* name) { return c == QLatin1String(name) || c.endsWith(QLatin1Char('_') + QLatin1String(name)); };
    if (is("SHU_LIANG")) return Value_Kind::Quantity;
    if (c == QLatin1String("JIN_E") || c.endsWith(QLatin1String("JIN_E"))) return Value_Kind::Money;
    if (is("JIA") && !is("GUO_JIA")) return Value_Kind::Price;   // GUO_JIA: a country
    if (is("TIAO_MA") || is("KA_HAO") || is("YOU_HUI_MA") || is("LIU_SHUI_HAO")) return Value_Kind::Code;
    if (is("RI_QI") || is("SHI_JIAN")) return Value_Kind::Date;
    return Value_Kind::Text;
}

QDate Typed_Date(const QString& text)
{
    // The \2 demands the same separator again, so "2026-2/28" does not match. The separator is
    // capture 2, which puts month and day at 3 and 4 here but at 2 and 3 in the eight-digit form.
    static const QRegularExpression shown(QStringLiteral("^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = shown.match(t);
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    m = digits.match(t);
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QDate();
}

QString Date_Box_Refusal(const QString& text, const QDate& first, const QDate& last)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("请输入日期，例如 2026-12-31。");
    const QDate d = Typed_Date(t);
    // An invalid first or last leaves that side open. A real day outside the range gets the same
    // message as one that does not exist.
    if (d.isValid() && (!first.isValid() || d >= first) && (!last.isValid() || d <= last)) return QString();
    return QStringLiteral("“") + t + QStringLiteral("”不是有效的日期，请输入日期，例如 2026-12-31。");
}

QString Date_Text_Refusal(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    Parse_Date_Time_Text(t, &ok);
    if (ok || Parse_Time_Text(t).isValid()) return QString();
    // A time of day written wrong is told as a time, anything else as a date.
    const bool time = t.contains(QLatin1Char(':')) && !t.contains(QLatin1Char('-')) && !t.contains(QLatin1Char('/'))
                   && !t.contains(QLatin1Char('.'));
    if (time) return QStringLiteral("“") + t + QStringLiteral("”不是有效的时间，请输入时间，例如 08:30:00。");
    return QStringLiteral("“") + t + QStringLiteral("”不是有效的日期，请输入日期，例如 2026-12-31。");
}

QString Shipping_Fee_Refusal(double fee)
{
    // Bound_Refusal alone would accept -5, its range being symmetric. A fee of -0.00004 rounds to
    // zero at four decimals and passes.
    if (std::isfinite(fee) && fee < -0.00005) return QStringLiteral("运费不能小于0。");
    return Bound_Refusal(fee, Max_Sale_Amount_Value, QStringLiteral("运费"));
}

QString Rate_Refusal(double rate, const QString& name)
{
    if (std::isfinite(rate) && rate < -0.00005) return name + QStringLiteral("不能小于0。");
    // The isfinite test is what refuses a NaN, since NaN > 100.00005 is false.
    if (!std::isfinite(rate) || rate > 100.00005) return name + QStringLiteral("不能超过100。");
    return QString();
}

QString Member_Rate_Refusal(double rate, const QString& name)
{
    if (const QString r = Rate_Refusal(rate, name); !r.isEmpty()) return r;
    // Closes the gap between 0 and 1: 0.5 is refused, while 0.00003 counts as 0 and 0.99996 as 1.
    if (rate > 0.00005 && rate < 0.99995) return name + QStringLiteral("不能小于1(不打折请输入0)。");
    return QString();
}

QString Non_Negative_Refusal(double value, double bound, const QString& name)
{
    if (std::isfinite(value) && value < -0.00005) return name + QStringLiteral("不能小于0。");
    return Bound_Refusal(value, bound, name);
}

QString Value_Refusal(Value_Kind kind, const QString& text, const QString& name)
{
    // Blank text leaves before the switch, so Till_Number_Refusal refuses an empty number just
    // when it is called directly.
    if (text.trimmed().isEmpty()) return QString();
    auto named = [&name](const char* own) { return name.isEmpty() ? QString::fromUtf8(own) : name; };
    switch (kind) {
    case Value_Kind::Money: return Bound_Refusal(Typed_Number(text), Max_Money_Value, named("金额"));
    case Value_Kind::Price: return Bound_Refusal(Typed_Number(text), Max_Price_Value, named("单价"));
    case Value_Kind::Quantity: return Bound_Refusal(Typed_Number(text), Max_Quantity_Value, named("数量"));
    case Value_Kind::Till_Number: return Till_Number_Refusal(text);
    case Value_Kind::Shop_Name: return Shop_Name_Refusal(text);
    case Value_Kind::Date: return Date_Text_Refusal(text);
    case Value_Kind::Shipping_Fee: return Shipping_Fee_Refusal(Typed_Number(text));
    case Value_Kind::Rate: return Rate_Refusal(Typed_Number(text), named("折扣率"));
    case Value_Kind::Member_Rate: return Member_Rate_Refusal(Typed_Number(text), named("折扣率"));
    case Value_Kind::Points: return Bound_Refusal(Typed_Number(text), Max_Money_Value, named("积分"));
    case Value_Kind::Points_Ratio: return Non_Negative_Refusal(Typed_Number(text), Max_Money_Value, named("积分比"));
    case Value_Kind::Count: return Non_Negative_Refusal(Typed_Number(text), Max_Count_Value, named("次数"));
    // Text, Password and Code stand whatever they hold; a new numeric kind has no bound until it
    // gets a case above.
    default: return QString();
    }
}
