#include "core/item_fragments.h"
#include "core/item_fragments_batch.h"
#include "core/item_fragments_fill.h"

#include "core/db_helpers.h"
#include "core/document.h"
#include "core/lookup_basics.h"
#include "core/sql.h"
#include "core/sql_prepared.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <vector>

namespace Lookup_Sql {

QStringList Item_Text_Fragments(const QString& upper)
{
    const QList<uint> points = upper.toUcs4();
    QStringList out;
    QSet<QString> seen;
    for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
        if (points[i] == 1 || points[i + 1] == 1 || points[i + 2] == 1) continue;
        const QString fragment = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + i), 3);
        if (seen.contains(fragment)) continue;
        seen.insert(fragment);
        out << fragment;
    }
    return out;
}

} // namespace Lookup_Sql

namespace {

using namespace Lookup_Sql;

// Rows of a fragment table written by one statement: each row's update and
// insert are two of the engine's 256 streams of a statement, the update
// of a row counting twice.
constexpr int Bits_Block = 60;
// A mending statement's row also looks its row up: three streams and the
// update's two.
constexpr int Mend_Bits_Block = 45;

struct Bits_Row {
    QString fragment;
    qint64 block = 0;
    qint64 bits = 0;
};

// Each fragment's blocks and their items' bits.
using Bits_Map = QHash<QString, QHash<qint64, qint64>>;

// Adds the bits of the items read by q (key, upper-case text); when only is
// given, of those of its keys alone.
void addBits(Bits_Map& bits, QSqlQuery& q, int* items, const QSet<qint64>* only = nullptr)
{
    while (Fetch_Next(q)) {
        const qint64 id = q.value(0).toLongLong();
        if (only && !only->contains(id)) continue;
        const qint64 bit = qint64(1) << Item_Bit_Of(id);
        const qint64 block = Item_Block_Of(id);
        for (const QString& fragment : Item_Text_Fragments(q.value(1).toString())) bits[fragment][block] |= bit;
        if (items) ++*items;
    }
}

// The rows of the bits, one per fragment and block, in the index's order.
std::vector<Bits_Row> rowsOf(const Bits_Map& bits)
{
    std::vector<Bits_Row> rows;
    for (auto f = bits.constBegin(); f != bits.constEnd(); ++f)
        for (auto b = f.value().constBegin(); b != f.value().constEnd(); ++b) rows.push_back({f.key(), b.key(), b.value()});
    std::sort(rows.begin(), rows.end(), [](const Bits_Row& a, const Bits_Row& b) {
        return a.fragment != b.fragment ? a.fragment < b.fragment : a.block < b.block;
    });
    return rows;
}

// The fragments' rows of the items read by q (key, upper-case text).
std::vector<Bits_Row> bitsOf(QSqlQuery& q, int* items)
{
    Bits_Map bits;
    addBits(bits, q, items);
    return rowsOf(bits);
}

// "EXECUTE BLOCK" setting the bits of n rows: a fragment's row of the
// block takes them, or is made. A mending one (a check) changes only the
// rows that lack one of their bits and makes a row only where there is none
// (its look-up one more stream a row).
QString bitsBlockSql(const QString& table, int n, bool mend)
{
    QStringList inputs, body;
    for (int i = 0; i < n; ++i) {
        inputs << QStringLiteral("T%1 VARCHAR(3) CHARACTER SET UTF8 = ?, K%1 INTEGER = ?, W%1 BIGINT = ?").arg(i);
        if (mend)
            body << QStringLiteral("UPDATE %2 SET WEI = BIN_OR(WEI, :W%1) WHERE PIAN_DUAN = :T%1 AND KUAI = :K%1 "
                                   "AND BIN_AND(WEI, :W%1) <> :W%1; "
                                   "IF (ROW_COUNT = 0 AND NOT EXISTS (SELECT 1 FROM %2 WHERE PIAN_DUAN = :T%1 AND KUAI = :K%1)) "
                                   "THEN INSERT INTO %2 (PIAN_DUAN, KUAI, WEI) VALUES (:T%1, :K%1, :W%1);")
                        .arg(i)
                        .arg(table);
        else
            body << QStringLiteral("UPDATE %2 SET WEI = BIN_OR(WEI, :W%1) WHERE PIAN_DUAN = :T%1 AND KUAI = :K%1; "
                                   "IF (ROW_COUNT = 0) THEN INSERT INTO %2 (PIAN_DUAN, KUAI, WEI) VALUES (:T%1, :K%1, :W%1);")
                        .arg(i)
                        .arg(table);
    }
    return QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ")
         + body.join(QLatin1Char(' ')) + QStringLiteral(" END");
}

// Writes the rows; mending ones (a check) in the smaller blocks of the
// mending statement. With kept (the statement of full blocks, prepared once
// and kept by the caller for its next rows), the last rows are padded to a
// full block with the last row again (its bits set twice are set once).
void writeBits(Connection& c, const QString& table, const std::vector<Bits_Row>& rows, bool mend,
               std::unique_ptr<Sql_Prepared>* kept = nullptr)
{
    std::unique_ptr<Sql_Prepared> own;
    std::unique_ptr<Sql_Prepared>& full = kept ? *kept : own;
    const int block = mend ? Mend_Bits_Block : Bits_Block;
    for (size_t i = 0; i < rows.size(); i += size_t(block)) {
        const int n = int(std::min<size_t>(size_t(block), rows.size() - i));
        QVariantList values;
        values.reserve(block * 3);
        for (int k = 0; k < n; ++k) {
            const Bits_Row& r = rows[i + size_t(k)];
            values << r.fragment << r.block << r.bits;
        }
        if (kept)
            for (int k = n; k < block; ++k) values << rows.back().fragment << rows.back().block << rows.back().bits;
        if (n == block || kept) {
            if (!full) full = std::make_unique<Sql_Prepared>(c, bitsBlockSql(table, block, mend));
            full->run(values);
        } else {
            Sql_Prepared(c, bitsBlockSql(table, n, mend)).run(values);
        }
    }
}

qint64 readMark(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select %1 from RDB$DATABASE").arg(Item_Fragments_Mark())).toLongLong();
}

bool recorded(Connection& c, const QString& step)
{
    return Sql_Value(c, QStringLiteral("select 1 from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"), {step}).isValid();
}

// Whether the database is written through (forced writes): what a
// transaction committed is on the disk when its commit returns.
bool writesThrough(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE")).toInt() == 1;
}

// The search rows of the items in (from, to] that have none, each inserted
// with the batch's mark on its key: the index's trigger leaves its
// fragments to the step, which writes them with the rest of its keys'.
QString searchRowsFillSql()
{
    return QStringLiteral("EXECUTE BLOCK (A BIGINT = ?, B BIGINT = ?) AS DECLARE I INTEGER; DECLARE W VARCHAR(%2); "
                          "DECLARE M INTEGER; BEGIN "
                          "FOR SELECT P.ID, %3 FROM SHANG_PIN_BIAO P WHERE P.ID > :A AND P.ID <= :B "
                          "AND NOT EXISTS (SELECT 1 FROM %1 S WHERE S.ID = P.ID) INTO :I, :W DO BEGIN "
                          "M = RDB$SET_CONTEXT('USER_TRANSACTION', '%4', CAST(I AS VARCHAR(16))); "
                          "INSERT INTO %1 (ID, WEN_ZI) VALUES (:I, :W); END "
                          "M = RDB$SET_CONTEXT('USER_TRANSACTION', '%4', NULL); END")
        .arg(Item_Search_Table)
        .arg(Item_Search_Text_Length)
        .arg(Item_Search_Text_Of(QStringLiteral("P.")), Item_Fragments_Batch_Mark);
}

} // namespace

bool Item_Fragments_Whole(Connection& c)
{
    return recorded(c, Item_Fragments_Fill_Step);
}

bool Item_Fragments_Fill_Pending(Connection& c)
{
    for (const QString& table : {QStringLiteral("SHENG_JI_JI_LU_BIAO"), Upgrade_Progress_Table, Item_Fragment_Table,
                                 Item_Number_Fragment_Table, Item_Search_Table})
        if (!Table_Exists(c, table)) return false;
    return !Item_Fragments_Whole(c);
}

bool Item_Fragments_Checking(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select 1 from %1 where BU_ZHOU = ?").arg(Upgrade_Progress_Table), {Item_Fragments_Check_Step})
        .isValid();
}

void Item_Fragments_Check_Begin(Connection& c)
{
    if (!Table_Exists(c, Upgrade_Progress_Table) || !Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"))) return;
    // A fill or check under way on a database written through lost nothing
    // it committed: it goes on from its mark.
    if (!Item_Fragments_Whole(c) && writesThrough(c)) return;
    // The index may have lost what the engine had not written when the
    // session ended: the fill begins again from the first key, as a check
    // (one that was under way too: what it did may be lost).
    Write_Document(c, [&] {
        Sql_Exec(c, QStringLiteral("UPDATE OR INSERT INTO %1 (BU_ZHOU, JIN_DU) VALUES (?, NULL) MATCHING (BU_ZHOU)").arg(Upgrade_Progress_Table),
                 {Item_Fragments_Check_Step});
        Sql_Exec(c, QStringLiteral("UPDATE OR INSERT INTO %1 (BU_ZHOU, JIN_DU) VALUES (?, -2147483649) MATCHING (BU_ZHOU)").arg(Upgrade_Progress_Table),
                 {Item_Fragments_Fill_Step});
        Sql_Exec(c, QStringLiteral("delete from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"), {Item_Fragments_Fill_Step});
    });
}

Item_Fragments_Fill::Item_Fragments_Fill(Connection& c) : m_c(c)
{
    m_whole = Item_Fragments_Whole(c);
    if (m_whole) return;
    m_check = Item_Fragments_Checking(c);
    m_searchRows = !recorded(c, Item_Search_Table_Fill_Step);
    m_mark = readMark(c);
    // The key range the bar runs over: from the first key to the highest
    // the generator gave (or the highest there is, when rows were written
    // with keys of their own).
    const QVariant first = Sql_Value(c, QStringLiteral("select min(ID) from %1").arg(keyTable()));
    m_first = first.isNull() ? 0 : first.toLongLong();
    m_last = std::max(m_first, Sql_Value(c, QStringLiteral("select GEN_ID(S_SHANG_PIN_BIAO_ID, 0) from RDB$DATABASE")).toLongLong());
    QSqlQuery above = Sql_Exec(c, QStringLiteral("select first 1 ID from %1 where ID > CAST(? AS BIGINT) order by ID desc").arg(keyTable()),
                               {m_last});
    if (Fetch_Next(above)) m_last = above.value(0).toLongLong();
}

QString Item_Fragments_Fill::keyTable() const
{
    // A fill takes the keys of the search table (filled by the upgrade); a
    // check, and a fill that writes the search rows too, the items' own.
    return m_check || m_searchRows ? QStringLiteral("SHANG_PIN_BIAO") : Item_Search_Table;
}

bool Item_Fragments_Fill::Left_At_Most(int n)
{
    if (m_whole) return true;
    return Sql_Value(m_c, QStringLiteral("select count(*) from (select first %2 ID from %1 where ID > CAST(? AS BIGINT))").arg(keyTable()).arg(n + 1),
                     {m_mark})
               .toInt()
           <= n;
}

double Item_Fragments_Fill::Done() const
{
    if (m_whole) return 1.0;
    if (m_mark < m_first || m_last <= m_first) return 0.0;
    return std::min(1.0, double(m_mark - m_first) / double(m_last - m_first));
}

int Item_Fragments_Fill::Step(int items)
{
    if (m_whole) return 0;
    items = std::max(1, items);
    int done = 0;
    const QString search = Item_Search_Table;
    Write_Document(m_c, [&] {
        done = 0;
        // The mark's row held first: a second till filling at the same time
        // waits here, then runs its step again from the mark moved.
        Sql_Exec(m_c, QStringLiteral("UPDATE OR INSERT INTO %1 (BU_ZHOU, JIN_DU) VALUES (?, %2) MATCHING (BU_ZHOU)")
                          .arg(Upgrade_Progress_Table, Item_Fragments_Mark()),
                 {Item_Fragments_Fill_Step});
        const qint64 mark = readMark(m_c);
        QSqlQuery next = Sql_Exec(
            m_c, QStringLiteral("select first %2 ID from %1 where ID > CAST(? AS BIGINT) order by ID").arg(keyTable()).arg(items), {mark});
        qint64 last = mark;
        while (Fetch_Next(next)) last = next.value(0).toLongLong();
        next.finish();
        if (last == mark) {
            // A check: the search rows above the last item are of items no
            // longer there.
            if (m_check) Sql_Exec(m_c, QStringLiteral("DELETE FROM %1 WHERE ID > CAST(? AS BIGINT)").arg(search), {mark});
            // Every item has its fragments: the index is whole (and the
            // search table filled, when the steps filled it).
            for (const QString& step : m_searchRows ? QStringList{Item_Search_Table_Fill_Step, Item_Fragments_Fill_Step}
                                                    : QStringList{Item_Fragments_Fill_Step})
                Sql_Exec(m_c, QStringLiteral("UPDATE OR INSERT INTO SHENG_JI_JI_LU_BIAO (BU_ZHOU, SHI_JIAN) "
                                             "VALUES (?, CURRENT_TIMESTAMP) MATCHING (BU_ZHOU)"),
                         {step});
            Sql_Exec(m_c, QStringLiteral("DELETE FROM %1 WHERE BU_ZHOU = ?").arg(Upgrade_Progress_Table), {Item_Fragments_Check_Step});
            m_mark = mark;
            m_whole = true;
            return;
        }
        // To the end of the last item's block: a block is filled in one step.
        const qint64 to = std::min<qint64>(Item_Last_Key_Of_Block(Item_Block_Of(last)), 2147483647LL);
        if (m_searchRows) Sql_Exec(m_c, searchRowsFillSql(), {mark, to});
        if (m_check) {
            // The search rows of the keys made as their items' (their
            // trigger changes the fragments of a text it changes).
            Sql_Exec(m_c, QStringLiteral("DELETE FROM %1 S WHERE S.ID > CAST(? AS BIGINT) AND S.ID <= CAST(? AS BIGINT) "
                                         "AND NOT EXISTS (SELECT 1 FROM SHANG_PIN_BIAO P WHERE P.ID = S.ID)")
                              .arg(search),
                     {mark, to});
            Sql_Exec(m_c, QStringLiteral("MERGE INTO %1 S USING (SELECT P.ID, CAST(%2 AS VARCHAR(%3)) AS W FROM SHANG_PIN_BIAO P "
                                         "WHERE P.ID > CAST(? AS BIGINT) AND P.ID <= CAST(? AS BIGINT)) N ON S.ID = N.ID "
                                         "WHEN MATCHED AND S.WEN_ZI IS DISTINCT FROM N.W THEN UPDATE SET WEN_ZI = N.W "
                                         "WHEN NOT MATCHED THEN INSERT (ID, WEN_ZI) VALUES (N.ID, N.W)")
                              .arg(search, Item_Search_Text_Of(QStringLiteral("P.")))
                              .arg(Item_Search_Text_Length),
                     {mark, to});
        }
        QSqlQuery text = Sql_Exec(m_c, QStringLiteral("select ID, UPPER(WEN_ZI) from %1 where ID > CAST(? AS BIGINT) and ID <= CAST(? AS BIGINT)").arg(search),
                                  {mark, to});
        writeBits(m_c, Item_Fragment_Table, bitsOf(text, &done), m_check);
        text.finish();
        QSqlQuery numbers = Sql_Exec(
            m_c, QStringLiteral("select ID, UPPER(%1) from SHANG_PIN_BIAO where ID > CAST(? AS BIGINT) and ID <= CAST(? AS BIGINT)").arg(Item_Number_Text_Of(QString())),
            {mark, to});
        writeBits(m_c, Item_Number_Fragment_Table, bitsOf(numbers, nullptr), m_check);
        numbers.finish();
        Sql_Exec(m_c, QStringLiteral("UPDATE %1 SET JIN_DU = ? WHERE BU_ZHOU = ?").arg(Upgrade_Progress_Table),
                 {to, Item_Fragments_Fill_Step});
        m_mark = to;
    });
    if (m_whole) m_check = m_searchRows = false;
    return done;
}

Item_Fragments_Batch::Item_Fragments_Batch(Connection& c) : m_c(c)
{
    m_on = Table_Exists(c, Item_Fragment_Table) && Table_Exists(c, Item_Number_Fragment_Table);
    // The key drawn and marked in one statement.
    m_next = std::make_unique<Sql_Prepared>(
        c, m_on ? QStringLiteral("EXECUTE BLOCK RETURNS (ID INTEGER) AS DECLARE M INTEGER; BEGIN "
                                 "ID = GEN_ID(S_SHANG_PIN_BIAO_ID, 1); "
                                 "M = RDB$SET_CONTEXT('USER_TRANSACTION', '%1', CAST(ID AS VARCHAR(16))); SUSPEND; END")
                      .arg(Item_Fragments_Batch_Mark)
                : QStringLiteral("select GEN_ID(S_SHANG_PIN_BIAO_ID, 1) from RDB$DATABASE"));
}

Item_Fragments_Batch::~Item_Fragments_Batch() = default;

qint64 Item_Fragments_Batch::Next_Key()
{
    // The keys drawn so far are written before the mark moves past them.
    if (m_on && m_pending.size() >= Flush_Items) flush();
    QSqlQuery& q = m_next->run({});
    if (!Fetch_Next(q)) throw DbError(QStringLiteral("生成子加1错误"));
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    if (m_on) m_pending << id;
    return id;
}

void Item_Fragments_Batch::Finish()
{
    if (!m_on) return;
    flush();
    Sql_Value(m_c, QStringLiteral("select RDB$SET_CONTEXT('USER_TRANSACTION', ?, NULL) from RDB$DATABASE"),
              {Item_Fragments_Batch_Mark});
    m_on = false;
}

void Item_Fragments_Batch::flush()
{
    if (m_pending.isEmpty()) return;
    std::sort(m_pending.begin(), m_pending.end());
    const QSet<qint64> only(m_pending.cbegin(), m_pending.cend());
    // The keys in runs, each read as one range (keys a block or more apart
    // start a run of their own): the texts as they are now, of these items
    // alone.
    QList<std::pair<qint64, qint64>> runs;
    for (const qint64 id : std::as_const(m_pending)) {
        if (!runs.isEmpty() && id - runs.last().second <= Item_Block_Keys) runs.last().second = id;
        else runs.append({id, id});
    }
    m_pending.clear();
    const QString texts[] = {
        QStringLiteral("select ID, UPPER(WEN_ZI) from %1 where ID between CAST(? AS BIGINT) and CAST(? AS BIGINT)")
            .arg(Item_Search_Table),
        QStringLiteral("select ID, UPPER(%1) from SHANG_PIN_BIAO where ID between CAST(? AS BIGINT) and CAST(? AS BIGINT)")
            .arg(Item_Number_Text_Of(QString()))};
    const QString tables[] = {Item_Fragment_Table, Item_Number_Fragment_Table};
    for (int t = 0; t < 2; ++t) {
        Bits_Map bits;
        for (const auto& [from, to] : std::as_const(runs)) {
            QSqlQuery q = Sql_Exec(m_c, texts[t], {from, to});
            addBits(bits, q, nullptr, &only);
        }
        writeBits(m_c, tables[t], rowsOf(bits), false, &m_write[t]);
    }
}
