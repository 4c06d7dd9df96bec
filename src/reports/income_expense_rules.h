#pragma once
// The rules of the income and expense book and its accounts, as plain
// functions: the kind of an amount, the account moves of a save, and the
// writes (an entry with its account moves, an account), each in one
// transaction with relative balance updates.
#include "core/connection.h"
#include "core/currency.h"
#include "core/document_send.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// "收入" for zero or more, "支出" below zero.
QString Entry_Kind(Currency amount);

// One change of an account's balance (account matched ignoring letter case).
struct Account_Move {
    QString account;
    Currency change;
    bool operator==(const Account_Move& o) const { return account == o.account && change == o.change; }
};
// What a save moves. Added: the amount onto its account. Edited: the old
// amount off the old account and the new amount onto the new one (the
// difference when both name the same account). Blank names move nothing;
// zero moves are left out.
QList<Account_Move> Entry_Account_Moves(const std::optional<QPair<QString, Currency>>& previous,
                                        const QString& account, Currency amount);

// One entry of SHOU_ZHI_BIAO as the entry page saves it.
struct Income_Expense_Entry {
    int id = 0;             // 0: a new entry
    QString name;           // MING_CHENG
    Currency amount;        // JIN_E; the kind follows its sign
    QString account;        // BEI_ZHU
    QDate date;             // RI_QI
    QString shop;           // GONG_SI
    bool operator==(const Income_Expense_Entry&) const = default;
};
struct Income_Expense_Saved {
    int id = 0;
    QStringList newAccounts;   // accounts the save created
    // Sent again, it was stored before: nothing was written now (id is the
    // stored entry's, newAccounts empty).
    bool storedBefore = false;
};
// Writes the entry (a new row: ID from the generator, SHI_JIAN the server's
// clock; an edit: its row by ID, the stored amount and account taken as the
// previous ones) and its account moves, in one transaction. A move onto an
// account that does not exist creates it (balance = the move); a move off
// a missing account, or onto a name two accounts share, moves nothing.
// Written with the send's mark (core/document_send.h; a new row's ID drawn
// once, kept in the send).
Income_Expense_Saved Save_Income_Expense(Connection& c, Document_Send& send, const Income_Expense_Entry& e);
// The same as a new document.
Income_Expense_Saved Save_Income_Expense(Connection& c, const Income_Expense_Entry& e);

// Adds an account; false (nothing written) when the name exists, letter
// case ignored. The check and the insert are one transaction.
bool Add_Account(Connection& c, const QString& name, Currency amount, const QString& note, const QString& shop);
