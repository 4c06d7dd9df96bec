/*
 * Holds look-ups, checks and texts for members and their cards, with no state kept between calls.
 * The functions that take a Connection run SQL and compare codes and cards through UPPER on both
 * sides; the others work on their arguments alone. Check_Top_Up reads no database and needs the
 * number of matching members from its caller. Rekey_Member_Card is one step of a card change,
 * which Save_Member runs in its write.
 */
#include "members/member_rules.h"
#include "core/lookup_statements.h"

#include "core/lookup_sql.h"
#include "core/connection.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "core/value_kinds.h"
#include "sale_model/sale_rules.h"

#include <QDateTime>
#include <QSqlQuery>

Currency Operator_Discount_Limit(const std::optional<Currency>& storedRate)
{
    const Currency hundred = Currency::fromInt(100);
    if (!storedRate) return hundred;
    const Currency rate = *storedRate;
    // A rate of 0 counts as not set: 0 and 120 both give 100, while 85 stays 85.
    if (rate == Currency() || rate > hundred) return hundred;
    return rate;
}

Currency Operator_Discount_Limit(Connection& c, const QString& employeeCode)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select ZHE_KOU_LV from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(:DAI_MA)"),
                           {employeeCode});
    std::optional<Currency> rate;
    int rows = 0;
    // Reads every match because the count decides: rate holds the last row and is used only when
    // there was exactly one. Two codes that differ only in letter case make two rows and give 100.
    while (q.next()) {
        ++rows;
        rate = Currency::fromVariant(q.value(0));
    }
    return Operator_Discount_Limit(rows == 1 ? rate : std::nullopt);
}

QList<Member_Card_Row> Members_With_Card(Connection& c, const QString& card)
{
    QList<Member_Card_Row> out;
    // A small read: no transaction of its own.
    const Lookup_Rows rows = Read_Small(c, QStringLiteral("select ID, KA_HAO, XING_MING, JIN_E, CI_SHU, JI_FEN from HUI_YUAN_BIAO "
                                                          "where UPPER(KA_HAO)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                        {Lookup_Sql::Text(card.trimmed())});
    // The positions follow the select list above, so a column added there in the middle shifts the
    // ones after it. More than one member can come back; the caller has to judge the count.
    for (const QVariantList& row : rows.rows) {
        Member_Card_Row m;
        m.id = row.value(0).toInt();
        m.card = row.value(1).toString();
        m.name = row.value(2).toString();
        m.balance = Currency::fromVariant(row.value(3));
        m.times = Currency::fromVariant(row.value(4));
        m.points = Currency::fromVariant(row.value(5));
        out << m;
    }
    return out;
}

QString Member_Information_Line(const Member_Card_Row& m, bool cardChangeWords)
{
    return QStringLiteral("会员姓名：") + m.name + QStringLiteral("  ")
           + (cardChangeWords ? QStringLiteral("    卡内余额：") : QStringLiteral("    余额："))
           + Format_Money(m.balance) + QStringLiteral("  ")
           + (cardChangeWords ? QStringLiteral("    剩余次数：") : QStringLiteral("    次数："))
           + Format_Money(m.times);
}

// The first check that fails sets the message and the box to focus, so the order of the checks
// decides what the operator sees.
Top_Up_Check Check_Top_Up(const QString& cardText, int matches, const QString& amountText, const QString& giftText)
{
    Top_Up_Check r;
    if (cardText.trimmed().isEmpty()) {
        r.message = QStringLiteral("充值卡号不能为空，请重新输入。");
        r.focus = Top_Up_Check::Card;
        return r;
    }
    // Covers none and several alike: two members whose cards match apart from letter case also
    // stop the top-up.
    if (matches != 1) {
        r.message = QStringLiteral("会员卡号不存在，请重新输入。");
        r.focus = Top_Up_Check::Card;
        r.clearCard = true;
        return r;
    }
    if (const QString refusal = Value_Refusal(Value_Kind::Money, amountText); !refusal.isEmpty()) {
        r.message = refusal;
        r.focus = Top_Up_Check::Amount;
        return r;
    }
    // Runs before the zero test, so a refused gift is reported ahead of an amount of 0. A gift of
    // 0 is not held back by that test, which looks at the amount alone.
    if (const QString refusal = Value_Refusal(Value_Kind::Money, giftText); !refusal.isEmpty()) {
        r.message = refusal;
        r.focus = Top_Up_Check::Gift;
        return r;
    }
    // Only zero is refused: a negative amount is handed on as it is.
    if (Text_To_Currency(amountText) == Currency()) {
        r.message = QStringLiteral("请输入充值金额。");
        r.focus = Top_Up_Check::Amount;
    }
    return r;
}

// Leaves HUI_YUAN_BIAO alone; the caller stores the new card there. When only the letter case
// changes, the copies still take the new spelling.
void Rekey_Member_Card(Connection& c, const QString& oldCard, const QString& newCard)
{
    // Each statement names the new card before the old one, the order in which the loop passes the
    // values. A statement added here must keep it.
    static const char* const statements[] = {
        "UPDATE XIAO_SHOU_BIAO SET HUI_YUAN_KA_HAO=:NEW_KA_HAO WHERE UPPER(HUI_YUAN_KA_HAO)=UPPER(:OLD_KA_HAO)",
        "UPDATE ZHI_FU_BIAO SET HUI_YUAN_KA_HAO=:NEW_KA_HAO WHERE UPPER(HUI_YUAN_KA_HAO)=UPPER(:OLD_KA_HAO)",
        "UPDATE JI_FEN_DUI_HUAN_BIAO SET KA_HAO=:NEW_KA_HAO WHERE UPPER(KA_HAO)=UPPER(:OLD_KA_HAO)",
    };
    for (const char* sql : statements) Sql_Exec(c, QString::fromLatin1(sql), {newCard, oldCard});
}

QString Mobile_Numbers_File_Text(const QStringList& phones)
{
    QStringList kept;
    for (const QString& phone : phones) {
        const QString p = phone.trimmed();
        // Only the first character is tested, not the length: "11", "22" and "13" give "11;13" and
        // the line end.
        if (p.startsWith(QLatin1Char('1'))) kept << p;
    }
    return kept.isEmpty() ? QString() : kept.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QString Mobile_Numbers_File_Name(const QDateTime& now)
{
    // In Qt's format MM is the month and mm the minute, so the letter case matters.
    return QStringLiteral("会员手机号_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".txt");
}
