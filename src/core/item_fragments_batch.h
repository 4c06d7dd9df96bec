#pragma once
// Many new items written in one transaction (an import) with the item
// search index (core/item_fragments.h) kept by whole blocks rather than
// item by item.
//
// Item by item, the triggers walk each new item's fragments and set its bit
// in a row per fragment: one update per fragment and item. A batch draws the
// new items' keys and marks each in its transaction (the context variable
// Item_Fragments_Batch_Mark): the triggers leave the fragments of an insert
// of the marked key alone, and the batch sets those of every key it drew
// itself, every so many items and at its end, from the items' texts as they
// are then: one row per fragment and block for all the items of a block
// that share a fragment. The mark is always a key the batch has yet to
// write, so an insert the triggers leave alone is always written. Changes,
// re-keys and deletions are still kept by the triggers. The batch's rows
// and the items commit together: a kill leaves the index and the items in
// step, as a transaction of single items does.
#include "core/connection.h"
#include "core/sql_prepared.h"

#include <QList>
#include <QString>
#include <memory>

namespace Lookup_Sql {
// The transaction's context variable that tells the index's triggers the
// key whose insert's fragments are the batch's.
inline const QString Item_Fragments_Batch_Mark = QStringLiteral("PI_LIANG_PIAN_DUAN");
} // namespace Lookup_Sql

class Item_Fragments_Batch {
public:
    // Inside the caller's transaction. Without the index in the database,
    // the batch only draws keys.
    explicit Item_Fragments_Batch(Connection& c);
    ~Item_Fragments_Batch();
    Item_Fragments_Batch(const Item_Fragments_Batch&) = delete;
    Item_Fragments_Batch& operator=(const Item_Fragments_Batch&) = delete;
    // The key of the next new item (from the item table's generator), to
    // be inserted with it: its fragments are written with the next items'
    // (every Flush_Items keys).
    qint64 Next_Key();
    // Writes the fragments of the keys drawn and not yet written, and
    // clears the mark: an item inserted after it is the triggers' again.
    // Called before the commit; a batch left without it (an error) is rolled
    // back with its transaction.
    void Finish();

    static constexpr int Flush_Items = 2016;   // 32 blocks

private:
    void flush();
    Connection& m_c;
    bool m_on = false;
    QList<qint64> m_pending;
    std::unique_ptr<Sql_Prepared> m_next;
    std::unique_ptr<Sql_Prepared> m_write[2];   // the text's and the numbers' rows
};
