#pragma once
// A stored receipt made printable again: its rows (XIAO_SHOU_BIAO,
// ZHI_FU_BIAO, QIAN_ZHANG_BIAO, HUI_YUAN_BIAO, SONG_HUO_BIAO) written into
// the receipt exchange files as a settle writes them, and the receipt
// composed from them with the template, title and bottom message in force
// now. The end-of-day window and the receipt browser both reprint through
// it; they differ only in the rules below.
#include "core/connection.h"
#include "core/lookup_statements.h"

#include <QString>
#include <optional>

struct Receipt_Rebuild_Rules {
    // The line whose cashier, time, warehouse, salesman, card and note head
    // the receipt: the first stored line, or the last.
    bool headFromFirstLine = false;
    // Tax1 to Tax3 each their own sum, or each the sum of all three.
    bool separateTaxes = true;
    // TotalDiscountRate: the head line's rate, or the average of the lines.
    bool rateFromHeadLine = false;
    // The debt of a credit sale.
    //  Credit_Rows: the debt rows (amounts below 0) under the receipt number
    //    give the debt, the debtor and the phone; a negative change counts
    //    as a debt.
    //  Signed_Sum: the signed sum of all rows under the receipt number is the
    //    debt, shown with "Change" 0.00, or the change with "Debt" 0.00; the
    //    debtor is the one debt row written at the sale's time.
    //  Under both, "Cash" and "PayAmount" show what the printed receipt
    //  showed: the payment row, which counts a debt as cash, less the debt.
    enum class Debt_Rule { Credit_Rows, Signed_Sum };
    Debt_Rule debt = Debt_Rule::Credit_Rows;
    // Member keys only for a card found in HUI_YUAN_BIAO ("Current Points"
    // then the lines' total, else the head line's points), or always (zeros
    // for an unknown card, "Current Points" the lines' total).
    bool memberKeysOnlyWhenFound = false;
    // The shipping file as it was before is put back once the receipt is
    // composed (the open sale's delivery stays).
    bool restoreShippingFile = true;
    // An error while writing the text or shipping file, or in their queries,
    // ends that part silently; the receipt is composed from what was written.
    bool quietFileErrors = false;

    static Receipt_Rebuild_Rules End_Of_Day() { return {}; }
    static Receipt_Rebuild_Rules Receipt_Browser();
};

// A stored receipt's lines, in the order of their ID (as the rebuild reads
// them). Raises DbError.
Lookup_Rows Read_Stored_Receipt_Lines(Connection& c, qlonglong receiptNumber);

// Everything a rebuild reads of one receipt, read at once (on a window's
// read session, off its thread) and rebuilt from afterwards.
struct Stored_Receipt_Rows {
    Lookup_Rows lines;      // in the order of their ID
    Lookup_Rows debt;       // the debt sum of the receipt's number (by the rule)
    Lookup_Rows debtors;    // the debt row written at the sale's time
    Lookup_Rows payments;
    Lookup_Rows members;    // the head line's member
    QString memberName;
    Lookup_Rows shipping;   // in the order of their ID
    // A read that failed under quietFileErrors: that part is left out.
    bool textFailed = false;
    bool shippingFailed = false;
};

// Reads the receipt's rows (its lines as given, when a caller has read them
// already). Raises DbError (the lines' read always; the others where the
// rules do not make their errors quiet).
Stored_Receipt_Rows Read_Stored_Receipt(Connection& c, const QString& receiptNumber, const Receipt_Rebuild_Rules& rules,
                                        const Lookup_Rows* linesRead = nullptr);

// Rebuilds the exchange files of the receipt from its rows and returns the
// composed text; nothing (and no file touched) when the number has no
// stored line. Sends nothing to the database.
std::optional<QString> Rebuild_Stored_Receipt(const Stored_Receipt_Rows& rows, const QString& receiptNumber,
                                              const Receipt_Rebuild_Rules& rules);

// Both at once on c.
std::optional<QString> Rebuild_Stored_Receipt(Connection& c, const QString& receiptNumber,
                                              const Receipt_Rebuild_Rules& rules, const Lookup_Rows* linesRead = nullptr);
