/*
 * Supplies the statements, date bounds, checks and texts for customer debts, and runs no query
 * itself: the caller binds the parameters and passes in the sums. Each total is built from the
 * same text as its list, the summary as a subquery and the details through debtDetailWhere, so a
 * changed condition reaches both. A typed repayment goes through Repayment_Amount, then
 * Check_Repayment, and its result picks the message.
 */
#include "members/debt_rules.h"

#include "core/unit_money.h"

namespace {

const QString Debt_Receipt_Rule = QString(27, QLatin1Char('-'));
const QString Debt_View_Rule = QString(52, QLatin1Char('-'));
const QString Debt_Crlf = QStringLiteral("\r\n");

// The range and the debtor, as the detail statements and their totals compare them.
QString debtDetailWhere(bool debts)
{
    // The sign test is the only part that differs between debts and repayments, so a row of
    // exactly 0 is in neither list. The casts give the parameters a text type, as inside UPPER no
    // column stands beside them to supply one.
    return QStringLiteral(" from QIAN_ZHANG_BIAO  where (ZONG_JIN_E%1)and(SHI_JIAN>=:MIN_RI_QI and SHI_JIAN<:BEFORE_RI_QI)"
                          "and(UPPER(KE_HU_XING_MING)=UPPER(CAST(:KE_HU_XING_MING AS VARCHAR(8191))))"
                          "and(UPPER(LIAN_XI_DIAN_HUA)=UPPER(CAST(:LIAN_XI_DIAN_HUA AS VARCHAR(8191))))")
        .arg(debts ? QStringLiteral("<0") : QStringLiteral(">0"));
}

QString debtDateText(const QDateTime& t)
{
    return t.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

Debt_Range Debt_Date_Range(const QDate& min, const QDate& max, bool allDates)
{
    QDate from = min;
    QDate to = max;
    // One invalid date replaces both bounds, not just its own. A min later than max is kept as it
    // is and matches no row: 10 March to 1 March asks for times from 10 March on and before 2
    // March.
    if (allDates || !from.isValid() || !to.isValid()) {
        from = QDate(1999, 1, 1);
        to = QDate(9999, 12, 31);
    }
    Debt_Range r;
    r.from = QDateTime(from, QTime(0, 0));
    // The last day the engine knows has no day after it: its last moment instead.
    r.before = to < QDate(9999, 12, 31) ? QDateTime(to.addDays(1), QTime(0, 0)) : QDateTime(to, QTime(23, 59, 59, 999));
    return r;
}

QString Debt_Summary_Sql()
{
    // HAVING tests the sum, not the rows: -100 and +30 in the range give a line of -70, while -100
    // and +100 give none. Rows outside the range do not count, so the dates change the sums as
    // well as the list.
    return QStringLiteral(
        "select KE_HU_XING_MING,LIAN_XI_DIAN_HUA,SUM(ZONG_JIN_E)AS ZONG_JIN_E  from QIAN_ZHANG_BIAO  "
        "where (SHI_JIAN>=:MIN_RI_QI and SHI_JIAN<:BEFORE_RI_QI)  GROUP BY KE_HU_XING_MING,LIAN_XI_DIAN_HUA "
        "HAVING SUM(ZONG_JIN_E)<0");
}

QString Debt_Summary_Total_Sql()
{
    // Summing the grouped lines keeps customers in credit out: sums of -70 and +20 total -70, not
    // -50.
    return QStringLiteral("select SUM(D.ZONG_JIN_E) from (") + Debt_Summary_Sql() + QStringLiteral(") D");
}

QString Debt_Detail_Sql(bool debts)
{
    return QStringLiteral("select KE_HU_XING_MING,LIAN_XI_DIAN_HUA,LIAN_XI_DI_ZHI,ZONG_JIN_E,SHI_JIAN") + debtDetailWhere(debts)
        + QStringLiteral(" ORDER BY SHI_JIAN DESC");
}

// With no matching row, SUM still returns one row, holding NULL instead of 0.
QString Debt_Detail_Total_Sql(bool debts) { return QStringLiteral("select SUM(ZONG_JIN_E)") + debtDetailWhere(debts); }

QString Repayment_Proposal_Text(Currency debt) { return Abs_Money(debt).toPlainString(); }

Currency Repayment_Amount(const QString& answer)
{
    bool ok = false;
    // An unreadable text becomes 0, which Check_Repayment then refuses as Not_Positive, so it
    // needs no message of its own.
    const Currency amount = Currency::fromString(answer.trimmed(), &ok);
    return ok ? amount : Currency();
}

Repayment_Check Check_Repayment(Currency amount, Currency debt)
{
    if (amount <= Currency()) return Repayment_Check::Not_Positive;
    // The debt is negative, so its size is compared: for -100, 100 passes and 100.01 is refused.
    // With a debt of 0 no amount passes.
    if (amount > Abs_Money(debt)) return Repayment_Check::Above_Debt;
    return Repayment_Check::Accepted;
}

QString Repayment_Check_Message(Repayment_Check check)
{
    switch (check) {
    case Repayment_Check::Not_Positive: return QStringLiteral("还款金额必须大于0。");
    case Repayment_Check::Above_Debt: return QStringLiteral("还款金额不能大于欠款金额。");
    case Repayment_Check::Accepted: break;
    }
    return QString();
}

QString Repayment_Success_Message(const QString& answer, Currency remaining)
{
    return QStringLiteral("本次还款成功,还款金额：") + answer + QStringLiteral("，仍欠金额：") + remaining.toPlainString();
}

QString Repayment_Receipt_Text(const QString& name, Currency before, Currency amount, Currency after,
                               const QDateTime& now, const QString& moneyMask)
{
    const QStringList lines = {QStringLiteral("还款小票"),
                               Debt_Receipt_Rule,
                               QStringLiteral("客户姓名：") + name,
                               QStringLiteral("当前欠款：") + Format_Money(moneyMask, before),
                               QStringLiteral("本次还款：") + Format_Money(moneyMask, amount),
                               QStringLiteral("仍欠金额：") + Format_Money(moneyMask, after),
                               Debt_Receipt_Rule,
                               debtDateText(now),
                               QString(),
                               QString()};
    // The join puts no break after the last entry, so one is added here. The date line's own break
    // and the two empty entries thus end the text with three CR LF in a row.
    return lines.join(Debt_Crlf) + Debt_Crlf;
}

QString Receipt_View_Text(const QString& number, const QString& cashier, const QDateTime& when,
                          const QList<Receipt_View_Line>& lines, const QString& moneyMask, int padWidth)
{
    QStringList out = {QStringLiteral("单号：") + number + QStringLiteral("   收银员：") + cashier,
                       QStringLiteral("时间：") + debtDateText(when), Debt_View_Rule,
                       QStringLiteral("品名             售价     数量   金额")};
    // The totals are added up from the lines passed in, not read from the sale; without lines they
    // print as zero.
    Currency quantity, amount;
    for (const Receipt_View_Line& l : lines) {
        out << l.name + QStringLiteral("   ") + Pad_Left(Format_Money(moneyMask, l.price), padWidth) + QStringLiteral("   ")
                   + Format_Money(moneyMask, l.quantity) + QStringLiteral("   ")
                   + Pad_Left(Format_Money(moneyMask, l.amount), padWidth);
        quantity += l.quantity;
        amount += l.amount;
    }
    out << Debt_View_Rule;
    out << QStringLiteral("总数量：") + Format_Money(moneyMask, quantity) + QStringLiteral("   总金额：")
               + Format_Money(moneyMask, amount);
    return out.join(Debt_Crlf);
}
