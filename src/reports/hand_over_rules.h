#pragma once
// The rules of the shift hand-over, as plain functions: the cash a payment
// row leaves in the drawer, the expected cash of a cashier's shift, the
// over/short, the question and the slip, and the hand-over row.
#include "core/connection.h"
#include "core/document_send.h"
#include "core/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// What one shift at one till of one shop covers: the payment and debt rows
// whose SHI_JIAN lies inside [start, end] (both ends included), compared
// with the three texts as they are (trimmed, letter case kept).
struct Handover_Window {
    QString shop;
    QString cashier;
    QString till;
    QDateTime start;
    QDateTime end;
};

// The cash a payment row leaves in the drawer: the cash tendered less the
// change handed back (XIAN_JIN_JIN_E - ZHAO_LING_JIN_E; a credit sale's row
// carries a negative change, the credited part).
Currency Handover_Cash_Kept(Currency cash, Currency change);
// The cash kept by every payment row of the window (sales and member
// top-ups alike), summed by the database.
Currency Sum_Handover_Payments(Connection& c, const QString& cashier, const QString& till, const QDateTime& start,
                               const QDateTime& end, const QString& shop);
// The debt rows of the window: credit sales (negative) and repayments
// (positive); 0 when there are none.
Currency Sum_Handover_Debts(Connection& c, const Handover_Window& w);
// Payments + debts.
Currency Expected_Handover_Cash(Connection& c, const Handover_Window& w);

// Counted - expected, each read with Text_To_Currency.
Currency Handover_Over_Short(const QString& countedText, const QString& expectedText);

// One bound of the window from its date and its time text (H:mm:ss or H:mm);
// fallback when the time is not a time or the date is invalid.
QDateTime Handover_Bound(const QDate& date, const QString& timeText, const QDateTime& fallback);

// "确认对 001 执行交班操作 ( 实收：180.00  实交：175.00  长短款：-5.00 )？"
QString Handover_Question(const QString& cashier, const QString& expected, const QString& counted,
                          const QString& overShort);

// The texts of the slip as the dialog's boxes show them (untrimmed).
struct Handover_Slip_Texts {
    QString shop, till, cashier;
    QString startDate, startTime, endDate, endTime;
    QString expected, counted, overShort;
};
// The 19 lines of the slip, each ended by CR LF.
QString Handover_Slip(const Handover_Slip_Texts& t);

// One hand-over as JIAO_BAN_BIAO stores it.
struct Handover_Row {
    QString shop, cashier, till;
    Currency expected, counted, overShort;
    QDate date;        // RI_QI: the end date
    QTime startTime;   // KAI_SHI_SHI_JIAN
    QTime endTime;     // JIE_SHU_SHI_JIAN
    QString operatorCode;   // CAO_ZUO_YUAN: the logged-in employee
    bool operator==(const Handover_Row&) const = default;
};
// Writes the row in one transaction (ID from S_JIAO_BAN_BIAO_ID, SHI_JIAN
// the server's clock) with the send's mark (core/document_send.h; the ID
// drawn once, kept in the send); returns its ID, the stored row's when it
// was stored before. Raises DbError.
int Write_Handover(Connection& c, Document_Send& send, const Handover_Row& row);
// The same as a new document.
int Write_Handover(Connection& c, const Handover_Row& row);
