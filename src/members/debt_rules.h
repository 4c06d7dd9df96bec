#pragma once
// The rules of the debts window, without widgets: the statements of the
// debtor summary and of a debtor's debt and repayment lists (with the totals
// the database computes over the same conditions), the date bounds they
// bind, the repayment's checks, its receipt text, and the text that shows the
// sale behind a debt.
//
// A debt is a row of QIAN_ZHANG_BIAO with ZONG_JIN_E below zero (a credit
// sale), a repayment a row above zero. A debtor is the pair name and phone
// copied into every row; its current debt is the sum of its rows.
#include "core/currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The days the lists cover, as bounds of SHI_JIAN: from is the first day at
// 00:00, before the day after the last at 00:00 (SHI_JIAN < before), so the
// statements compare the column itself and its index serves. allDates (the
// preset "所有") gives 1999-01-01 .. 9999-12-31 whatever the boxes show.
struct Debt_Range {
    QDateTime from;
    QDateTime before;
};
Debt_Range Debt_Date_Range(const QDate& min, const QDate& max, bool allDates);

// One line per debtor (name and phone compared exactly) whose rows in the
// range add up to less than zero; parameters :MIN_RI_QI and :BEFORE_RI_QI.
QString Debt_Summary_Sql();
// The net debt of every debtor of the summary (one row, one column).
QString Debt_Summary_Total_Sql();
// The debtor's debts (debts true) or repayments in the range, newest first,
// name and phone compared without regard to letter case; parameters
// :MIN_RI_QI, :BEFORE_RI_QI, :KE_HU_XING_MING, :LIAN_XI_DIAN_HUA.
QString Debt_Detail_Sql(bool debts);
// The sum of the same rows.
QString Debt_Detail_Total_Sql(bool debts);

// The amount the repayment's input box proposes: the debt without its sign,
// plain ("100", "12.5").
QString Repayment_Proposal_Text(Currency debt);
// The typed answer as an amount; a text that is not a number counts as 0.
Currency Repayment_Amount(const QString& answer);

enum class Repayment_Check {
    Accepted,
    Not_Positive,      // "还款金额必须大于0。"
    Above_Debt         // "还款金额不能大于欠款金额。"
};
// debt: the debtor's sum (negative). An amount equal to the debt is accepted.
Repayment_Check Check_Repayment(Currency amount, Currency debt);
// The refusal's message; empty for Accepted.
QString Repayment_Check_Message(Repayment_Check check);

// The success message: "本次还款成功,还款金额：" + the answer exactly as
// typed + "，仍欠金额：" + the remaining sum as plain text (negative, without
// the money format: -70 for -70.00). The slip prints both in the money format.
QString Repayment_Success_Message(const QString& answer, Currency remaining);

// The repayment receipt (lines end with CR LF): title, 27 hyphens, the
// name, the sum before, the amount, the sum after (each with the money
// mask), 27 hyphens, the date and time, two empty lines.
QString Repayment_Receipt_Text(const QString& name, Currency before, Currency amount, Currency after,
                               const QDateTime& now, const QString& moneyMask);

// The sale behind a debt: its lines as the view shows them.
struct Receipt_View_Line {
    QString name;        // PIN_MING
    Currency price;      // SHOU_JIA
    Currency quantity;   // SHU_LIANG
    Currency amount;     // SHI_SHOU_JIN_E
};
// Heading (number, cashier, time), 52 hyphens, the column titles, one line
// per sale line (price and amount padded to padWidth), 52 hyphens, the
// totals of quantity and amount; lines joined with CR LF.
QString Receipt_View_Text(const QString& number, const QString& cashier, const QDateTime& when,
                          const QList<Receipt_View_Line>& lines, const QString& moneyMask, int padWidth);
