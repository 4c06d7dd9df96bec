/*
 * Turns pasted text into checked cell values for one column of a grid. A pair of keys is looked up
 * in a table that gives the field and its kind; Paste_Lines cuts the text into trimmed lines;
 * Check_Paste then decides on the whole paste, trying number and date lines with the same
 * Paste_Cell_Value that yields the values. The functions keep no state between calls, so the
 * caller carries the lines, the kind and the number of rows from one to the next.
 */
#include "window_base/import_mode_rules.h"

#include "core/currency.h"
#include "core/unit_money.h"

#include <QRegularExpression>

namespace {

// One allowed pair of keys with the field it writes and the way its lines are read. The target and
// column are in lower case, because the look-up lowers the caller's keys before comparing.
struct Paste_Key_Row {
    const char* target;
    const char* column;
    const char* field;
    Paste_Kind kind;
};

// Every pair of keys the dialog writes.
const Paste_Key_Row Paste_Key_Table[] = {
    {"shangpinbiao", "tiaoma", "TIAO_MA", Paste_Kind::First},
    {"shangpinbiao", "pinming", "PIN_MING", Paste_Kind::Text},
    {"shangpinbiao", "huohao", "HUO_HAO", Paste_Kind::Text},
    {"shangpinbiao", "gongyingshang", "GONG_YING_SHANG", Paste_Kind::Text},
    {"shangpinbiao", "danwei", "DAN_WEI", Paste_Kind::Text},
    {"shangpinbiao", "guige", "GUI_GE", Paste_Kind::Text},
    {"shangpinbiao", "leibie", "LEI_BIE", Paste_Kind::Text},
    {"shangpinbiao", "lingshoujia", "LING_SHOU_JIA", Paste_Kind::Number},
    {"shangpinbiao", "huiyuanjia", "HUI_YUAN_JIA", Paste_Kind::Number},
    {"shangpinbiao", "pifajia", "PI_FA_JIA", Paste_Kind::Number},
    {"shangpinbiao", "jinjia", "JIN_JIA", Paste_Kind::Number},
    {"shangpinbiao", "lirunlv", "LI_RUN_LV", Paste_Kind::Number},
    {"shangpinbiao", "ticheng", "TI_CHENG", Paste_Kind::Number},
    {"shangpinbiao", "jifen", "JI_FEN", Paste_Kind::Number},
    {"shangpinbiao", "kucunshuliang", "KU_CUN_SHU_LIANG", Paste_Kind::Number},
    {"shangpinbiao", "kucunxiaxian", "KU_CUN_XIA_XIAN", Paste_Kind::Number},
    {"jinhuobiao", "tiaoma", "TIAO_MA", Paste_Kind::First},
    {"jinhuobiao", "pinming", "PIN_MING", Paste_Kind::Text},
    {"jinhuobiao", "danwei", "DAN_WEI", Paste_Kind::Text},
    {"jinhuobiao", "guige", "GUI_GE", Paste_Kind::Text},
    {"jinhuobiao", "leibie", "LEI_BIE", Paste_Kind::Text},
    {"jinhuobiao", "lingshoujia", "LING_SHOU_JIA", Paste_Kind::Number},
    {"jinhuobiao", "huiyuanjia", "HUI_YUAN_JIA", Paste_Kind::Number},
    {"jinhuobiao", "jinjia", "JIN_JIA", Paste_Kind::Number},
    {"jinhuobiao", "shuliang", "SHU_LIANG", Paste_Kind::Number},
    {"jinhuobiao", "jine", "JIN_E", Paste_Kind::Number},
    {"huiyuanbiao", "kahao", "KA_HAO", Paste_Kind::First},
    {"huiyuanbiao", "mima", "MI_MA", Paste_Kind::Text},
    {"huiyuanbiao", "xingming", "XING_MING", Paste_Kind::Text},
    {"huiyuanbiao", "xingbie", "XING_BIE", Paste_Kind::Text},
    {"huiyuanbiao", "shengri", "SHENG_RI", Paste_Kind::Text},
    {"huiyuanbiao", "leixing", "LEI_XING", Paste_Kind::Text},
    {"huiyuanbiao", "dianhua", "DIAN_HUA", Paste_Kind::Text},
    {"huiyuanbiao", "youxiang", "YOU_XIANG", Paste_Kind::Text},
    {"huiyuanbiao", "dizhi", "DI_ZHI", Paste_Kind::Text},
    {"huiyuanbiao", "beizhu", "BEI_ZHU", Paste_Kind::Text},
    {"huiyuanbiao", "zhekoulv", "ZHE_KOU_LV", Paste_Kind::Number},
    {"huiyuanbiao", "jifenbi", "JI_FEN_BI", Paste_Kind::Number},
    {"huiyuanbiao", "jifen", "JI_FEN", Paste_Kind::Number},
    {"huiyuanbiao", "kaikariqi", "KAI_KA_RI_QI", Paste_Kind::Date},
};

// Besides the control characters and DEL, isSpace also takes Unicode spaces such as the no-break
// space and the full-width space, so a cell holding just these counts as blank.
bool Is_Paste_Trim_Char(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSpace(); }

QString Paste_Trimmed(const QString& line)
{
    // The end index stops at b, so a line of blanks alone gives an empty text and not a negative
    // length.
    qsizetype b = 0, e = line.size();
    while (b < e && Is_Paste_Trim_Char(line.at(b))) ++b;
    while (e > b && Is_Paste_Trim_Char(line.at(e - 1))) --e;
    return line.mid(b, e - b);
}

} // namespace

bool Is_Paste_Target(const QString& targetKey)
{
    // These names must match the targets of Paste_Key_Table; a new grid needs its rows there and
    // its name here.
    const QString t = targetKey.trimmed().toLower();
    return t == QLatin1String("shangpinbiao") || t == QLatin1String("jinhuobiao") || t == QLatin1String("huiyuanbiao");
}

std::optional<Paste_Field> Paste_Field_Of(const Import_Mode_Keys& keys)
{
    const QString t = keys.target.trimmed().toLower();
    const QString c = keys.column.trimmed().toLower();
    // Both keys have to match, since a column key repeats between targets: "jifen" belongs to
    // shangpinbiao and to huiyuanbiao.
    for (const Paste_Key_Row& row : Paste_Key_Table)
        if (t == QLatin1String(row.target) && c == QLatin1String(row.column))
            return Paste_Field{QString::fromLatin1(row.field), row.kind};
    return std::nullopt;
}

QStringList Paste_Lines(const QString& text, int keepLines)
{
    QString t = text;
    t.remove(QLatin1Char('"'));
    t.remove(QLatin1Char('\''));
    // CR LF is joined before the lone CR is handled; the other way round each CR LF would become
    // two breaks and put a blank line after every row.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : t.split(QLatin1Char('\n'))) lines << Paste_Trimmed(line);
    // A line break at the very end ends the last line; it starts no other.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // Counts the lines up to the last one that is not blank. For "5" followed by three line
    // breaks, three lines remain here and filled is 1; keepLines 3 then returns "5" and two
    // blanks, keepLines 0 returns just "5".
    qsizetype filled = lines.size();
    while (filled > 0 && lines.at(filled - 1).isEmpty()) --filled;
    if (filled == 0) return {};
    // Lines with content are never cut, and no lines are added beyond those pasted: "5" alone with
    // keepLines 3 stays one line, which Check_Paste can then report as too few.
    lines.resize(qMax(filled, qMin<qsizetype>(lines.size(), keepLines)));
    return lines;
}

std::optional<QVariant> Paste_Number(const QString& line)
{
    // Without the Unicode option \d matches ASCII digits alone, so full-width digits are refused.
    // "5." passes, while "." and "-" do not, as each alternative needs a digit.
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = Paste_Trimmed(line);
    if (!plain.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const Currency value = Currency::fromString(t, &ok);
    if (!ok) return std::nullopt;
    return QVariant::fromValue(value);
}

Paste_Cell Paste_Cell_Value(Paste_Kind kind, const QString& line)
{
    const QString t = Paste_Trimmed(line);
    switch (kind) {
    case Paste_Kind::First:
    case Paste_Kind::Text: return {true, t};
    case Paste_Kind::Date:
        // A day the calendar does not have is refused, never staged empty.
        if (t.isEmpty() || Is_Valid_Date(t)) return {true, t};
        return {false, QVariant()};
    case Paste_Kind::Number: {
        // Blank is settled before Paste_Number, whose pattern would refuse an empty text.
        if (t.isEmpty()) return {true, QVariant()};
        const std::optional<QVariant> n = Paste_Number(t);
        if (!n) return {false, QVariant()};
        return {true, *n};
    }
    }
    return {false, QVariant()};
}

QString Paste_Blank_Line_Text(int lineNumber)
{
    return QStringLiteral("第 %1 行为空，首列数据不能有空行，请重新输入").arg(lineNumber);
}

QString Paste_Not_A_Number_Text(int lineNumber, const QString& line)
{
    // The pasted line is put in last, so a "%1" inside it is shown as it stands and not taken for
    // a place to fill.
    return QStringLiteral("第 %1 行“%2”不是数字，请重新输入").arg(lineNumber).arg(line);
}

QString Paste_Not_A_Date_Text(int lineNumber, const QString& line)
{
    return QStringLiteral("第 %1 行“%2”不是日期，请重新输入").arg(lineNumber).arg(line);
}

QString Check_Paste(Paste_Kind kind, const QStringList& lines, int rowsToFill, const QString& noRowsText)
{
    if (lines.isEmpty()) return Paste_Empty_Text;
    // The first column creates its rows, so there is no count to compare; a blank line is the one
    // thing refused.
    if (kind == Paste_Kind::First) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].isEmpty()) return Paste_Blank_Line_Text(i + 1);
        return QString();
    }
    if (rowsToFill <= 0) return noRowsText;
    if (lines.size() < rowsToFill) return Paste_Fewer_Lines_Text;
    if (lines.size() > rowsToFill) return Paste_More_Lines_Text;
    // Text lines always convert, so a failure here is a date or a number, and the two messages
    // cover both. The first bad line is reported, counted from 1.
    for (int i = 0; i < lines.size(); ++i)
        if (!Paste_Cell_Value(kind, lines[i]).ok)
            return kind == Paste_Kind::Date ? Paste_Not_A_Date_Text(i + 1, lines[i]) : Paste_Not_A_Number_Text(i + 1, lines[i]);
    return QString();
}
