/*
 * Saves income and expense entries and keeps the account balances in step with them. An edit is
 * treated as taking back the old entry and applying the new one; the net change per account is
 * worked out first and then applied to the database. Entry row and balances are written inside the
 * same Write_Document call, whose body may run again, so results collected outside it are reset at
 * its start.
 */
#include "reports/income_expense_rules.h"
#include "core/lookup_basics.h"

#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/sql.h"

#include <QSqlQuery>

QString Entry_Kind(Currency amount)
{
    // Zero counts as income; the kind follows from the sign alone.
    return amount < Currency() ? QStringLiteral("支出") : QStringLiteral("收入");
}

// Changing 100 to 150 on one account gives -100 + 150, a single move of +50. Moving 100 from
// account A to B gives A -100 and B +100. With no previous entry, the amount itself is the move.
QList<Account_Move> Entry_Account_Moves(const std::optional<QPair<QString, Currency>>& previous,
                                        const QString& account, Currency amount)
{
    QList<Account_Move> moves;
    auto add = [&](const QString& name, Currency change) {
        // A blank account name means the entry touches no balance.
        if (name.trimmed().isEmpty() || change == Currency()) return;
        // Names are compared without regard to case, as the SQL does with UPPER, so two spellings
        // of one account merge. The merged move keeps the spelling added first, that of the
        // previous entry.
        for (Account_Move& m : moves)
            if (m.account.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                m.change = m.change + change;
                return;
            }
        moves << Account_Move{name.trimmed(), change};
    };
    if (previous) add(previous->first, Currency() - previous->second);
    add(account, amount);
    // Has to come after both additions, since a merged move can cancel out: an edit that leaves
    // account and amount alone gives -100 + 100 = 0.
    moves.removeIf([](const Account_Move& m) { return m.change == Currency(); });
    return moves;
}

namespace {

// Moves the balance by a relative update; creates the account when asked
// and none has the name. True when an account was created.
bool moveAccount(Connection& c, const Account_Move& m, bool createMissing, const QDateTime& now)
{
    const int found = Sql_Value(c, QStringLiteral("select count(*) from ZHANG_HU_BIAO where UPPER(MING_CHENG)=UPPER(?)"),
                                {m.account})
                          .toInt();
    if (found == 1) {
        // The database does the addition, so a change made by another session is not overwritten
        // with a balance read earlier. A NULL balance counts as 0.
        Sql_Exec(c, QStringLiteral("update ZHANG_HU_BIAO set JIN_E=COALESCE(JIN_E,0)+? where UPPER(MING_CHENG)=UPPER(?)"),
                 {QVariant::fromValue(m.change), m.account});
        return false;
    }
    // With several accounts of that name nothing is moved, because the update by name would change
    // all of them.
    if (found > 1 || !createMissing) return false;
    const qint64 id = Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("ZHANG_HU_BIAO")));
    // The move becomes the opening balance of the new account.
    Sql_Exec(c, QStringLiteral("insert into ZHANG_HU_BIAO (ID,MING_CHENG,JIN_E,RI_QI,SHI_JIAN) values (?,?,?,?,?)"),
             {id, m.account, QVariant::fromValue(m.change), now.date(), now});
    return true;
}

} // namespace

Income_Expense_Saved Save_Income_Expense(Connection& c, const Income_Expense_Entry& e)
{
    Document_Send send;
    return Save_Income_Expense(c, send, e);
}

Income_Expense_Saved Save_Income_Expense(Connection& c, Document_Send& send, const Income_Expense_Entry& e)
{
    Income_Expense_Saved saved;
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        const int newId = e.id == 0 ? int(send.Number(0, c, Document_Numbers::Id_Of(QStringLiteral("SHOU_ZHI_BIAO")))) : e.id;
        // Starts afresh on every run, otherwise a rerun would list accounts created by an
        // abandoned attempt.
        saved = Income_Expense_Saved{newId, {}};
        const QDateTime now = Server_Now(c);
        std::optional<QPair<QString, Currency>> previous;
        if (e.id == 0) {
            Sql_Exec(c,
                     QStringLiteral("insert into SHOU_ZHI_BIAO (ID,MING_CHENG,LEI_XING,JIN_E,GONG_SI,BEI_ZHU,RI_QI,SHI_JIAN) "
                                    "values (?,?,?,?,?,?,?,?)"),
                     {newId, e.name, Entry_Kind(e.amount), QVariant::fromValue(e.amount), e.shop, e.account, e.date, now});
        } else {
            // The old account and amount must be read before the update overwrites them. In this
            // table BEI_ZHU holds the account name, while in ZHANG_HU_BIAO it holds the note.
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select BEI_ZHU, JIN_E from SHOU_ZHI_BIAO where ID=?"), {e.id});
            if (!Fetch_Next(q)) throw DbError(QStringLiteral("此收支记录已被删除。"));
            previous = qMakePair(q.value(0).toString(), Currency::fromVariant(q.value(1)));
            // Releases the select before the same connection runs the update.
            q.finish();
            Sql_Exec(c, QStringLiteral("update SHOU_ZHI_BIAO set MING_CHENG=?,LEI_XING=?,JIN_E=?,GONG_SI=?,BEI_ZHU=?,RI_QI=? where ID=?"),
                     {e.name, Entry_Kind(e.amount), QVariant::fromValue(e.amount), e.shop, e.account, e.date, e.id});
        }
        // Just the entry's current account may be created. If the previous account no longer
        // exists, its reversal is skipped rather than bringing it back with a negative balance.
        for (const Account_Move& m : Entry_Account_Moves(previous, e.account, e.amount))
            if (moveAccount(c, m, m.account.compare(e.account.trimmed(), Qt::CaseInsensitive) == 0, now))
                saved.newAccounts << m.account;
        // An entry onto a new account with a zero amount still creates it.
        if (Entry_Account_Moves(previous, e.account, e.amount).isEmpty() && !e.account.trimmed().isEmpty()
            && e.amount == Currency())
            if (moveAccount(c, {e.account.trimmed(), Currency()}, true, now)) saved.newAccounts << e.account.trimmed();
        return newId;
    });
    // When the send was already stored, the result carries the stored ID and an empty list of new
    // accounts, with the last field set to true.
    if (written.storedBefore) saved = Income_Expense_Saved{int(written.reference), {}, true};
    return saved;
}

// Returns false and writes nothing when the name exists in any letter case. The name is used as
// passed, without the trimming that entry accounts get.
bool Add_Account(Connection& c, const QString& name, Currency amount, const QString& note, const QString& shop)
{
    bool added = false;
    Write_Document(c, [&] {
        // Reset inside the body so that a rerun which finds the name taken does not report the
        // earlier attempt's success.
        added = false;
        if (Sql_Value(c, QStringLiteral("select count(*) from ZHANG_HU_BIAO where UPPER(MING_CHENG)=UPPER(?)"), {name}).toInt() > 0)
            return;
        const qint64 id = Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("ZHANG_HU_BIAO")));
        const QDateTime now = Server_Now(c);
        Sql_Exec(c, QStringLiteral("insert into ZHANG_HU_BIAO (ID,MING_CHENG,JIN_E,GONG_SI,BEI_ZHU,RI_QI,SHI_JIAN) values (?,?,?,?,?,?,?)"),
                 {id, name, QVariant::fromValue(amount), shop, note, now.date(), now});
        added = true;
    });
    return added;
}
