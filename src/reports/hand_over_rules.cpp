/*
 * Works out the cash a cashier should hand over at the end of a shift, compares it with the
 * counted cash, builds the question and slip texts, and stores the result. The payment and debt
 * sums share one filter and one parameter list, so both cover the same rows. The money and text
 * functions keep no state; storing goes through Write_Document, whose Document_Send ties repeated
 * attempts to one row.
 */
#include "reports/hand_over_rules.h"

#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/sql.h"
#include "core/unit_money.h"

namespace {

// Starts with a space because it is appended directly to a table name. Its five placeholders are
// positional.
const QString Window_Where = QStringLiteral(
    " Where (SHI_JIAN>=? and SHI_JIAN<=?) AND GONG_SI_MING_CHENG=? AND SHOU_YIN_TAI=? AND SHOU_YIN_YUAN=?");

// The order follows the placeholders of Window_Where, not the fields of Handover_Window. Till and
// cashier are both texts, so swapping them would still run but match the wrong rows.
QVariantList windowParams(const Handover_Window& w)
{
    return {w.start, w.end, w.shop, w.till, w.cashier};
}

} // namespace

Currency Handover_Cash_Kept(Currency cash, Currency change) { return cash - change; }

Currency Sum_Handover_Payments(Connection& c, const QString& cashier, const QString& till, const QDateTime& start,
                               const QDateTime& end, const QString& shop)
{
    const Handover_Window w{shop, cashier, till, start, end};
    // COALESCE works per column: without it, a row with cash 100 and a NULL change would give NULL
    // and drop out of the SUM.
    return Currency::fromVariant(Sql_Value(
        c, QStringLiteral("Select SUM(COALESCE(XIAN_JIN_JIN_E,0)-COALESCE(ZHAO_LING_JIN_E,0)) from ZHI_FU_BIAO") + Window_Where,
        windowParams(w)));
}

Currency Sum_Handover_Debts(Connection& c, const Handover_Window& w)
{
    return Currency::fromVariant(
        Sql_Value(c, QStringLiteral("Select SUM(ZONG_JIN_E) from QIAN_ZHANG_BIAO") + Window_Where, windowParams(w)));
}

Currency Expected_Handover_Cash(Connection& c, const Handover_Window& w)
{
    // A credit sale of 50 with no cash has change -50, so its payment row adds 0 - (-50) = 50 and
    // its debt row of -50 brings the total back to 0.
    return Sum_Handover_Payments(c, w.cashier, w.till, w.start, w.end, w.shop) + Sum_Handover_Debts(c, w);
}

Currency Handover_Over_Short(const QString& countedText, const QString& expectedText)
{
    // Negative means cash is short: counted 175.00 against expected 180.00 gives -5.00.
    return Text_To_Currency(countedText) - Text_To_Currency(expectedText);
}

QDateTime Handover_Bound(const QDate& date, const QString& timeText, const QDateTime& fallback)
{
    const QTime t = Parse_Time_Text(timeText);
    // The fallback replaces the whole bound; a valid date is not combined with the fallback's
    // time.
    if (!date.isValid() || !t.isValid()) return fallback;
    return QDateTime(date, t);
}

QString Handover_Question(const QString& cashier, const QString& expected, const QString& counted,
                          const QString& overShort)
{
    return QStringLiteral("确认对 ") + cashier.trimmed() + QStringLiteral(" 执行交班操作 ( ") + QStringLiteral("实收：")
        + expected + QStringLiteral("  实交：") + counted + QStringLiteral("  长短款：") + overShort
        + QStringLiteral(" )？");
}

QString Handover_Slip(const Handover_Slip_Texts& t)
{
    const QString rule(32, QLatin1Char('-'));
    const QStringList lines{QStringLiteral("交班报告 "),
                            rule,
                            QStringLiteral("店铺名称：") + t.shop,
                            QStringLiteral("收银台：") + t.till,
                            QStringLiteral("收银员：") + t.cashier,
                            rule,
                            QStringLiteral("开始日期：") + t.startDate,
                            QStringLiteral("时间：") + t.startTime,
                            QStringLiteral("结束日期：") + t.endDate,
                            QStringLiteral("时间：") + t.endTime,
                            rule,
                            QStringLiteral("应交现金：") + t.expected,
                            QStringLiteral("实交现金：") + t.counted,
                            QStringLiteral("长短款金额：") + t.overShort,
                            rule,
                            QStringLiteral("签字："),
                            QString(),
                            QString(),
                            QStringLiteral(".")};
    // The CR LF also follows the last line, so the text ends with a line break.
    QString out;
    for (const QString& l : lines) out += l + QStringLiteral("\r\n");
    return out;
}

int Write_Handover(Connection& c, const Handover_Row& r)
{
    // A fresh send makes this call a new document. To repeat an attempt without a second row, use
    // the overload below with the same send.
    Document_Send send;
    return Write_Handover(c, send, r);
}

int Write_Handover(Connection& c, Document_Send& send, const Handover_Row& r)
{
    // The id is taken once: a rerun after a conflict keeps it, and so does
    // the hand-over sent again.
    return int(Write_Document(c, send, [&]() -> qint64 {
        const int id = int(send.Number(0, c, Document_Numbers::Id_Of(QStringLiteral("JIAO_BAN_BIAO"))));
        // The eleven values follow the column list, where cashier precedes till. The over/short is
        // stored as given, not recalculated from the other two amounts.
        Sql_Exec(c,
                 QStringLiteral("insert into JIAO_BAN_BIAO (ID,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,SHOU_YIN_TAI,YING_JIAO_JIN_E,"
                                "SHI_JIAO_JIN_E,CHANG_DUAN_KUAN_JIN_E,RI_QI,KAI_SHI_SHI_JIAN,JIE_SHU_SHI_JIAN,CAO_ZUO_YUAN,"
                                "SHI_JIAN) values (?,?,?,?,?,?,?,?,?,?,?,CURRENT_TIMESTAMP)"),
                 {id, r.shop, r.cashier, r.till, QVariant::fromValue(r.expected), QVariant::fromValue(r.counted),
                  QVariant::fromValue(r.overShort), r.date, r.startTime, r.endTime, r.operatorCode});
        return id;
    }).reference);
}
