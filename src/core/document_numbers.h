#pragma once
// The numbers and ids documents are known by, drawn on one road.
//
// A document draws its number (a receipt's, a purchase order's, a count
// sheet's, a transfer's) and the ids of the rows it adds (a new item, a
// member, a write-off, a repayment, ...) from generators, which hand a value
// out outside any transaction. A server lost before a commit loses the steps
// its generators took since the last commit; a document whose commit was cut
// is sent again with the numbers it drew (core/document_send.h), and stored
// under them while the generator stands behind them. The next draw would hand
// one of them out again. So:
//
// - the database refuses a second document under a number and a second row
//   under an id: the rows' primary keys, a unique index of the sales'
//   receipt numbers, and for the documents of many lines under one number
//   (orders, count sheets, transfers) a table of the numbers stored
//   (Number_Table, one row per document, its key the generator and the
//   number), written in the document's own transaction;
// - every draw takes Next_Document_Number (Document_Send::Number for the
//   numbers a document keeps across its sends);
// - a write that meets a number stored already (Taken_Kind) is rolled back,
//   the generator is moved past the highest number stored
//   (Move_Past_Stored) and the document runs again with new numbers of that
//   kind, unless its mark shows it stored (Write_Document, core/document.h).
#include "core/connection.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

// The kind of a number: the generator it is drawn from and the column that
// holds it.
struct Document_Number_Kind {
    enum class Unique {
        Primary_Key,      // the column is its table's key (the rows' ids)
        Receipt_Index,    // the sales' receipt numbers (Receipt_Index)
        Number_Table,     // a number of many lines (Number_Table)
    };
    QString generator;   // the part between "S_" and "_ID" ("PI_CI")
    QString table;
    QString column;
    Unique unique = Unique::Primary_Key;
    // What a clerk calls the number ("进货单号"; empty for the ids).
    QString caption;

    bool operator==(const Document_Number_Kind& o) const { return generator == o.generator; }
};

namespace Document_Numbers {

// The numbers documents are known by.
const Document_Number_Kind& Receipt();           // S_LIU_SHUI_HAO_ID, ZHI_FU_BIAO.LIU_SHUI_HAO
const Document_Number_Kind& Purchase();          // S_PI_CI_ID, JIN_HUO_BIAO.PI_CI_RI_QI
const Document_Number_Kind& Count_Sheet();       // S_PAN_DIAN_DAN_HAO_ID, PAN_DIAN_BIAO.DAN_HAO
const Document_Number_Kind& Transfer();          // S_DIAO_BO_BIAO_DAN_HAO_ID, DIAO_BO_BIAO.DAN_HAO
// The numbers of many lines under one number.
QList<Document_Number_Kind> Line_Kinds();
// The id of a table's rows: S_<table>_ID, <table>.ID, its primary key.
Document_Number_Kind Id_Of(const QString& table);
// The tables whose ids documents draw (Id_Of of each is a kind Taken_Kind
// tells).
const QStringList& Id_Tables();

// The one draw of a document's number or id (raises DbError when it cannot
// be read: the caller writes nothing).
qint64 Next_Document_Number(Connection& c, const Document_Number_Kind& kind);

// The highest number of the kind stored (0: none), read down an index
// where the kind has one, and its statement.
qint64 Highest_Stored(Connection& c, const Document_Number_Kind& kind);
QString Highest_Stored_Sql(const Document_Number_Kind& kind);
// Moves the generator past the highest number stored when it stands behind
// it (every till then meets the numbers the generator lost at once, not
// one by one); the generator's value afterwards. Outside a transaction.
qint64 Move_Past_Stored(Connection& c, const Document_Number_Kind& kind);
// Move_Past_Stored, then the next number.
qint64 Next_Free(Connection& c, const Document_Number_Kind& kind);

// The kind whose number the engine refused as stored already (a duplicate
// in its key, index or number table), from the engine's text; none for any
// other error.
std::optional<Document_Number_Kind> Taken_Kind(const DbError& e);
std::optional<Document_Number_Kind> Taken_Kind_Of_Text(const QString& engineText, const QString& nativeCode);

// The unique index of the sales' receipt numbers (business type 0, a
// number above 0; top-ups and change credited to a member, number 0, stay
// apart) and its definition.
extern const QString Receipt_Index;
QString Receipt_Index_Ddl();

// The table of the numbers documents of many lines are stored under:
// SHENG_CHENG_QI, the generator's part ("PI_CI"), DAN_HAO, the number,
// SHI_JIAN; its key, named Number_Table_Key, refuses a second document
// under a number.
extern const QString Number_Table;
extern const QString Number_Table_Key;
QString Number_Table_Ddl();
// Writes the row of a document's number in the document's transaction
// (nothing where the table is not made yet); a number stored already
// raises the engine's refusal (Taken_Kind gives the kind).
void Store_Number(Connection& c, const Document_Number_Kind& kind, qint64 number);

// The message of a document whose numbers were met stored again and again
// (other tills took each new one first): nothing was stored.
extern const QString Numbers_Clash_Text;

} // namespace Document_Numbers
