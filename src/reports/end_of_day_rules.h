#pragma once
// The rules of the end-of-day window, as plain functions: the filter clause
// of the day lists (every value bound), the statements of the lists and of
// their totals, the takings by tender, the summary slip, the payment
// correction of a line void and the reprint's item lines.
#include "core/connection.h"
#include "core/currency.h"
#include "core/receipt_rows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <limits>

// The filter panel as the search reads it (texts as typed or chosen).
struct Day_Filter {
    QString shop;        // ComboBox_Company_Name
    QString till;        // ComboBox_Cashier_ID
    QString cashier;     // ComboBox_Cashier
    QString salesman;    // ComboBox_Salesman
    QString warehouse;   // ComboBox_CANG_KU
    bool warehouseShown = false;
    QDate from;
    QDate to;
};

// A combo's filter is off when its text trimmed is empty or holds "所有".
bool Filter_Text_Off(const QString& text);
// The warehouse filter is on when the combo is shown and holds a warehouse
// (neither "所有仓库" nor blank).
bool Warehouse_Filter_On(const Day_Filter& f);

// The range the lists read for "所有" (every date): the dates the receipt
// rows table counts.
inline const QDate Day_Every_Date_From = Receipt_Rows::From;
inline const QDate Day_Every_Date_To = Receipt_Rows::To;

// A WHERE clause with its parameters (named, every value bound).
struct Day_Clause {
    QString where;       // "WHERE (RI_QI>=:MIN_RI_QI and ...)"
    QVariantMap params;
    // The range holds every date: the statements read the lines in table or
    // receipt order instead of through the date index, and the receipt list
    // comes receipt by receipt (its first rows at once, in bounded memory).
    bool everyDate = false;
};
// The clause of the sale lines and payment rows: the business date range,
// then the shop, till, cashier, salesman and warehouse that are on. A range
// from Day_Every_Date_From to Day_Every_Date_To (or wider) is every date.
Day_Clause Day_List_Clause(const Day_Filter& f);

// The receipt list: one row per receipt (and card, shop, cashier, salesman,
// date, time; warehouse only while that filter is on), in receipt order. Over
// every date the same rows come from a block that walks the receipts in
// order and groups each one alone, so the list needs no sort of every line.
QString Receipt_List_Sql(const Day_Clause& c, bool warehouseOn);
// Every line of the range, in ID order.
QString All_Lines_Sql(const Day_Clause& c);
// The columns a find in the day lines compares (whole values), those of
// fields that the list has, in the list's order.
QStringList Day_Line_Find_Columns(const QStringList& listFields);
// The clause narrowed by a find: one of those columns equals the text
// (bound as FIND_0, FIND_1, ...). An empty text or no column leaves it.
Day_Clause Day_Line_Find_Clause(const Day_Clause& c, const QStringList& columns, const QString& text);
// One aggregate row over the receipt list: COUNT_ROWS, SHU_LIANG,
// SHI_SHOU_JIN_E, TAX, YUN_FEI, then the totals of the lines under the same
// clause (LINE_ROWS, CHENG_BEN_JIN_E, LI_RUN_JIN_E, TI_CHENG_JIN_E beside the
// shared quantity, amount and tax), so one pass over the lines fills both
// lists' boxes. Over every date it aggregates receipt by receipt in receipt
// order (no sort of every line); the figures are the same.
//
// Over every date the pass may be read in parts side by side, each the
// receipts of a range of numbers (from <= number < to) or those without a
// number: the parts' figures add up to the whole's.
//
// Over every date with no filter on, once the receipt rows table is filled
// (core/receipt_rows.h), the pass reads instead the list's row count and
// fees from that table (with the lines without a number grouped), and every
// sum by one plain read of the lines.
struct Receipt_Numbers {
    // The lowest and highest qint64 leave that side open (the numbered
    // lines only: those without a number are a part of their own).
    qint64 from = std::numeric_limits<qint64>::min(), to = std::numeric_limits<qint64>::max();
    bool none = false;   // the lines without a receipt number instead
    enum class Read { Walk, Rows_Table, Plain_Lines };
    Read read = Read::Walk;   // Rows_Table, Plain_Lines: the parts above
};
QString Receipt_List_Totals_Sql(const Day_Clause& c, bool warehouseOn, const Receipt_Numbers* part = nullptr);
// The receipts in count parts to read side by side: the numbers from the
// lowest up split evenly (the last part open above), the first part also
// holding the lines without a number. Each part is a list of ranges.
QList<QList<Receipt_Numbers>> Receipt_Number_Parts(Connection& c, int count);
// The parts of the pass over every date: where the clause is every date
// with no filter on (the warehouse's neither) and the receipt rows table is
// filled, one part reading the table's figures, then the lines' sums; else
// Receipt_Number_Parts in count parts.
QList<QList<Receipt_Numbers>> Every_Date_Parts(Connection& c, const Day_Clause& clause, bool warehouseOn, int count);
// How many parts to read side by side on a machine of cores cores with the
// given load average (negative: not known, taken as idle): one for each
// core the load leaves idle, at most half the cores and three, at least two
// where there are four cores or more. Parts beyond the idle cores share no
// work out: they wait on each other inside the engine, and a busy machine
// read the pass in four parts slower than in two, from the cache and from
// the disk alike. The walk down the receipt-number index gains little from
// a fourth part even on idle cores (the parts' walks wait on each other in
// the engine), while the lists and the takings are read beside them.
int Day_Pass_Parts(int cores, double load);
// One aggregate row over the lines: COUNT_ROWS, SHU_LIANG, SHI_SHOU_JIN_E,
// TAX, CHENG_BEN_JIN_E, LI_RUN_JIN_E, TI_CHENG_JIN_E.
QString Line_Totals_Sql(const QString& where);

// Totals of a list as the boxes show them.
struct Day_Totals {
    int rows = 0;
    Currency quantity, amount, tax, shipping, cost, profit, commission;
    Currency total() const { return tax + amount + shipping; }
};
// Profit sum / amount sum x 100, rounded once to four decimals; 0 when the
// amount sum is 0.
Currency Profit_Rate(Currency profit, Currency amount);

// --- takings by tender ------------------------------------------------------------
// What a payment row of ZHI_FU_BIAO holds as cash but was not paid: the debt
// of a credit sale (negative; the settle counts the debt as cash in the
// payment row), 0 for any other row. An expression over the row, for sums.
QString Payment_Debt_Sql();

struct Day_Takings {
    Currency cashReceived;   // 实收现金: cash of every payment row with cash, plus the debts
    Currency salesCash;      // 现金金额: cash received for sales (a credit sale's debt is no cash)
    Currency topUpCash;      // 充值收现
    Currency creditCard;     // 信用卡
    Currency storedValue;    // 会员卡
    Currency weChat;         // 微信 (debit-card column)
    Currency alipay;         // 支付宝 (cheque column)
    Currency debts;          // the debt rows of the range (negative: credit sales)
};
// The seven figures of the payment rows under the filter, in one aggregate
// statement, plus the debt sum of QIAN_ZHANG_BIAO from 00:00:00 of the first
// day up to, not including, the day after the last. A row's change is
// deducted once: from its cash when the cash covers it, else from its stored
// value.
Day_Takings Compute_Day_Takings(Connection& c, const Day_Filter& f);

// What a search's boxes show besides the lists: the receipt list's totals,
// the day lines' totals (over every date from the same pass) and the takings.
struct Day_Search_Totals {
    Day_Totals receipts;
    Day_Totals lines;
    Day_Takings takings;
};
// Reads them with the statements the window runs (the window runs this on a
// connection of its own while its lists show their first rows).
Day_Search_Totals Read_Day_Search_Totals(Connection& c, const Day_Clause& clause, bool warehouseOn,
                                         const Day_Filter& takings);
// The receipt list's and the lines' totals alone (the takings are read
// beside them on a connection of their own).
Day_Search_Totals Read_Day_List_Totals(Connection& c, const Day_Clause& clause, bool warehouseOn);
// The same over every date for one part of the receipts, without the first
// line's shipping (Read_Day_List_Totals_Of adds it).
Day_Search_Totals Read_Day_List_Part(Connection& c, const Day_Clause& clause, bool warehouseOn,
                                     const QList<Receipt_Numbers>& part);
// The totals of the parts added up, with the first line's shipping.
Day_Search_Totals Day_List_Totals_Of(const QList<Day_Search_Totals>& parts, Currency firstLineShipping);
// One aggregate row of Receipt_List_Totals_Sql as the boxes take it; *lines
// (if given) gets the lines' totals of the same row (without the shipping).
Day_Totals Read_Receipt_List_Totals(Connection& c, const Day_Clause& clause, bool warehouseOn, Day_Totals* lines,
                                    const Receipt_Numbers* part = nullptr);
// The lines' totals under a clause, with the shipping (the fee of the
// first line in ID order).
Day_Totals Read_Line_Totals(Connection& c, const QString& where, const QVariantMap& params, bool everyDate);
// The fee of the first line (ID order) under the clause: over every date
// read down the primary key, else from the clause's own index (a receipt's
// few lines, a day's lines), never down the key from the first sale ever.
Currency First_Line_Shipping(Connection& c, const QString& where, const QVariantMap& params, bool everyDate);

// --- the summary slip ------------------------------------------------------------
// The texts the slip prints, as the window shows them.
struct Day_Slip_Texts {
    QString dateCaption, dateFrom, dateTo;
    QString shop, till, cashier, salesman;
    // caption + value of each box, by box
    QString ordersCount, salesQuantity, salesAmount, salesTax, salesShipping, totalAmount;
    QString weChat, alipay, storedValue, creditCard, salesCash, topUpCash, cashReceived;
};
// The full form (every line ended by CR LF) or the short form (after print
// all: lines separated by CR LF, none after the last).
QString Day_Summary_Slip(const Day_Slip_Texts& t, bool shortForm);

// --- voids --------------------------------------------------------------------------
// A payment row's amounts in the void's order of tenders: cash, credit card,
// stored value, cheque, electronic account, debit card, gift card.
struct Void_Payment {
    Currency due, paid, change;
    std::array<Currency, 7> tenders{};
    Currency debt;   // what the receipt's debt rows still owe (0 or more)
};
// After voiding a line of the given amount: the new due; the receipt's debt
// falls first (not below 0); change becomes 0; the tenders fall (or, for a
// voided return, cash rises), cash first then the order above, none below
// 0, until tenders - change = new due; paid = new due.
Void_Payment Void_Line_Payment(const Void_Payment& before, Currency lineAmount);

// --- points credit -----------------------------------------------------------------
// The points a line without points earns when a card is attached afterwards:
// the member's own ratio (points per yuan) when not 0, else the item's points
// per yuan when not 0, else the shop's ratio (yuan per point; 0 earns none).
Currency Credited_Line_Points(Currency amount, Currency shopRatio, Currency itemPoints, Currency memberRatio);
