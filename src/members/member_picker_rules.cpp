/*
 * Turns the picker's filter into a parameterised select on HUI_YUAN_BIAO and reads the numbers
 * typed for it. Member_Picker_Sql chooses one condition by the base, joins at most one threshold
 * to it, and returns the condition both alone and inside the full select. Column names come from
 * fixed lists and a switch, while filter values travel in the parameter map. The parsers keep no
 * state and report bad input by value: nullopt for a threshold, 0 for a range answer.
 */
#include "members/member_picker_rules.h"

#include "members/birthday_remind.h"

#include "core/lookup_sql.h"
#include "core/unit_money.h"

#include <QRegularExpression>
#include <limits>

const QStringList& Member_Picker_Search_Columns()
{
    static const QStringList columns = {
        QStringLiteral("KA_HAO"),          QStringLiteral("XING_MING"),       QStringLiteral("XING_BIE"),
        QStringLiteral("SHENG_RI"),        QStringLiteral("LEI_XING"),        QStringLiteral("ZHE_KOU_LV"),
        QStringLiteral("XIAO_FEI_CI_SHU"), QStringLiteral("XIAO_FEI_SHU_LIANG"), QStringLiteral("XIAO_FEI_JIN_E"),
        QStringLiteral("JI_FEN"),          QStringLiteral("JIN_E"),           QStringLiteral("CI_SHU")};
    return columns;
}

const QString& Member_Picker_List_Columns()
{
    static const QString columns = QStringLiteral(
        "ID,KA_HAO,XING_MING,XING_BIE,SHENG_RI,LEI_XING,ZHE_KOU_LV,XIAO_FEI_CI_SHU,XIAO_FEI_SHU_LIANG,XIAO_FEI_JIN_E,"
        "JI_FEN,JIN_E,CI_SHU,DIAN_HUA");
    return columns;
}

QString Member_Picker_Threshold_Column(int box)
{
    switch (box) {
    case 1: return QStringLiteral("XIAO_FEI_JIN_E");
    case 2: return QStringLiteral("JI_FEN");
    case 3: return QStringLiteral("XIAO_FEI_CI_SHU");
    case 4: return QStringLiteral("XIAO_FEI_SHU_LIANG");
    // The null string tells Member_Picker_Sql that no threshold applies, so box 0 leaves the base
    // condition as it is.
    default: return QString();
    }
}

namespace {

// Search columns listed here are compared as they stand; the others are cast to text first. A text
// column added to the search list belongs here too, or it goes through the cast to 40 characters.
bool pickerTextColumn(const QString& column)
{
    static const QStringList text = {QStringLiteral("KA_HAO"), QStringLiteral("XING_MING"), QStringLiteral("XING_BIE"),
                                     QStringLiteral("SHENG_RI"), QStringLiteral("LEI_XING")};
    return text.contains(column);
}

// A list entry as the text it shows: the empty entry is the empty text, never NULL.
QString pickerEntry(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

// Reads only the fields that belong to the chosen base. With Level and box 2, the condition
// becomes (UPPER(LEI_XING)=... AND ZHUANG_TAI=1) and JI_FEN>=:THRESHOLD, with LEI_XING and
// THRESHOLD in params.
Member_Picker_Statement Member_Picker_Sql(const Member_Picker_Filter& f)
{
    Member_Picker_Statement s;
    QString where;
    switch (f.base) {
    case Member_Picker_Filter::Active:
        where = QStringLiteral("ZHUANG_TAI=1");
        break;
    // Unlike Active, Level and Sex, a search sets no condition on ZHUANG_TAI, so members who are
    // not active are found as well. Range does the same.
    case Member_Picker_Filter::Search: {
        // The text is a value to look for, whatever it says.
        QStringList parts;
        for (const QString& column : Member_Picker_Search_Columns()) {
            const QString operand =
                pickerTextColumn(column) ? column : QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(column);
            // The parameter as wide as any text, so that a long text is
            // compared whole (and finds nothing) instead of failing.
            parts << QStringLiteral("(%1 containing CAST(:S AS VARCHAR(8191)))").arg(operand);
        }
        where = QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
        // The name :S occurs once in each column's test; this single entry serves them all.
        s.params.insert(QStringLiteral("S"), Lookup_Sql::Text(f.text));
        break;
    }
    case Member_Picker_Filter::Level:
        where = QStringLiteral("UPPER(LEI_XING)=UPPER(CAST(:LEI_XING AS VARCHAR(8191))) AND ZHUANG_TAI=1");
        // An SQL comparison with NULL is true for no row, so an unset text has to arrive as empty
        // text.
        s.params.insert(QStringLiteral("LEI_XING"), Lookup_Sql::Text(pickerEntry(f.text)));
        break;
    case Member_Picker_Filter::Sex:
        where = QStringLiteral("UPPER(XING_BIE)=UPPER(CAST(:XING_BIE AS VARCHAR(8191))) AND ZHUANG_TAI=1");
        s.params.insert(QStringLiteral("XING_BIE"), Lookup_Sql::Text(pickerEntry(f.text)));
        break;
    // Both ends are included; a minimum above the maximum gives an empty list, not an error.
    case Member_Picker_Filter::Range:
        where = QStringLiteral("ID>=:MIN_ID and ID<=:MAX_ID");
        s.params.insert(QStringLiteral("MIN_ID"), f.minId);
        s.params.insert(QStringLiteral("MAX_ID"), f.maxId);
        break;
    case Member_Picker_Filter::Birthday:
        // The reminder's own condition: the member window lists the same members.
        where = QLatin1Char('(') + Birthday_Remind_Condition() + QLatin1Char(')');
        // These names share the map with THRESHOLD, which is inserted below and would replace an
        // entry of the same name.
        s.params.insert(Birthday_Remind_Params(f.gregorianKey, f.lunarKey));
        break;
    }
    const QString column = Member_Picker_Threshold_Column(f.thresholdBox);
    // The brackets keep the base one operand of the "and", whatever it contains. A member with
    // NULL in the threshold column fails the comparison and drops out, even at a threshold of 0.
    if (!column.isEmpty()) {
        where = QLatin1Char('(') + where + QStringLiteral(") and ") + column + QStringLiteral(">=:THRESHOLD");
        s.params.insert(QStringLiteral("THRESHOLD"), QVariant::fromValue(f.threshold));
    }
    // Uses the same parameter names as the full select, so whoever runs the condition alone must
    // bind params with it.
    s.where = where;
    s.sql = QStringLiteral("select ") + Member_Picker_List_Columns() + QStringLiteral(" from HUI_YUAN_BIAO where ") + where
          + QStringLiteral(" order by ID");
    return s;
}

std::optional<Currency> Parse_Picker_Threshold(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return Currency();
    // Commas go only where they form thousands groups: "1,000" becomes 1000, while "1,00" keeps
    // its comma and fails the next pattern.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (grouped.match(t).hasMatch()) t.remove(QLatin1Char(','));
    // Accepts "5." and ".5", but neither a lone "." nor "1e3".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    // Beyond what a money column holds is no amount either.
    const QString digits = t.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('+')).remove(QLatin1Char('-'));
    // Counts the digits before the point without the sign, leading zeros included. Tested before
    // the conversion, which therefore gets at most 14 of them.
    if (digits.size() > 14) return std::nullopt;
    return Text_To_Currency(t);
}

QString Picker_Threshold_Message(const QString& text)
{
    return QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是有效的数字，请重新输入。");
}

// A typed "0" and an unreadable answer both give 0, so the caller cannot tell them apart.
qint64 Parse_Picker_Range_Answer(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch()) return 0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // ok turns false beyond 64 bits; the bounds then cut to 32 bits. 2147483647 is kept,
    // 2147483648 gives 0.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) return 0;
    return n;
}
