/*
 * Answers the questions that arise while a document's lines are entered: which line takes an item,
 * which item a typed text means, and whether two warehouses can be used for a transfer. The string
 * from Entry_Warehouse_Filter fits the warehouse argument of Look_Up_Entry, where an empty string
 * means no warehouse condition. Transfer_Warehouse_Refusal judges names against a list such as the
 * one Warehouse_Names reads.
 */
#include "shell/document_entry.h"

#include "foundation/dataset.h"
#include "foundation/lookups.h"
#include "foundation/sql.h"
#include "foundation/unit_money.h"

#include <QComboBox>
#include <QSqlQuery>

// Returns the index of the line to merge into, or -1 for none. With ids {"7", "9"} and current 1,
// item "7" gives 0 and item "8" gives -1. A blank current line gives -1 even when another line
// holds the item.
int Accumulate_Line(const QList<QString>& lineItemIds, int current, const QString& itemId, bool mergeSameItem)
{
    if (!mergeSameItem || current < 0 || current >= lineItemIds.size()) return -1;
    if (lineItemIds.at(current).trimmed().isEmpty()) return -1;
    // The current line wins over an earlier line with the same item, which indexOf would find
    // first.
    if (lineItemIds.at(current) == itemId) return current;
    return int(lineItemIds.indexOf(itemId));
}

QString Entry_Warehouse_Filter(const QComboBox* box)
{
    if (!box || box->isHidden()) return QString();
    const QString w = box->currentText();
    if (w == All_Warehouses_Text) return QString();
    return w.trimmed();
}

Entry_Lookup Look_Up_Entry(TZQuery* q, const QString& s, const QString& warehouse)
{
    q->Close();
    if (s.isEmpty()) return Entry_Lookup::Blank;
    // A typed "@-15" means the item with ID 15; the warehouse is not applied on this road.
    if (s.startsWith(QStringLiteral("@-")) && Is_Numeric(s.mid(2))) {
        q->SetSQL(QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(ID)=UPPER(:ID)and ZHUANG_TAI=1"));
        q->ParamByName(QStringLiteral("ID"))->SetAsString(s.mid(2));
        q->Open();
        return Entry_Lookup::By_Id;
    }
    auto lookUp = [&](const QString& sql, const QString& param) {
        q->Close();
        // The condition is appended as text, so each statement passed in must end inside its WHERE
        // clause.
        q->SetSQL(sql + (warehouse.isEmpty() ? QString() : QStringLiteral(" and UPPER(CANG_KU)=UPPER(:CANG_KU)")));
        q->ParamByName(param)->SetAsString(s);
        if (!warehouse.isEmpty()) q->ParamByName(QStringLiteral("CANG_KU"))->SetAsString(warehouse);
        q->Open();
    };
    lookUp(QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(:TIAO_MA)  and ZHUANG_TAI=1 "),
           QStringLiteral("TIAO_MA"));
    // The name is tried only when no barcode matched. By_Code is returned even if both find
    // nothing, so the caller has to look at q for the result.
    if (q->IsEmpty())
        lookUp(QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(PIN_MING)=UPPER(:PIN_MING)  and ZHUANG_TAI=1 "),
               QStringLiteral("PIN_MING"));
    return Entry_Lookup::By_Code;
}

namespace {
std::optional<QString> listedName(const QStringList& warehouses, const QString& name)
{
    for (const QString& w : warehouses)
        if (w.trimmed().compare(name, Qt::CaseInsensitive) == 0) return w.trimmed();
    return std::nullopt;
}
} // namespace

std::optional<Transfer_Refusal> Transfer_Warehouse_Refusal(const QString& source, const QString& target,
                                                           const QStringList& warehouses, QString* listedTarget)
{
    const QString from = source.trimmed();
    const QString to = target.trimmed();
    if (to.isEmpty()) return Transfer_Refusal{QStringLiteral("调入仓库不能为空."), Transfer_Refusal::Target};
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return Transfer_Refusal{QStringLiteral("调出仓库和调入库存不能相同."), Transfer_Refusal::Source};
    // An empty source is let through; only a source that was filled in must be in the list.
    if (!from.isEmpty() && !listedName(warehouses, from))
        return Transfer_Refusal{QStringLiteral("调出仓库名称不存在。"), Transfer_Refusal::Source};
    const std::optional<QString> listed = listedName(warehouses, to);
    if (!listed) return Transfer_Refusal{QStringLiteral("调入仓库名称不存在。"), Transfer_Refusal::Target};
    // The caller gets the list's own spelling, which may differ from the typed one in letter case.
    // It is written only on success.
    if (listedTarget) *listedTarget = *listed;
    return std::nullopt;
}

QStringList Warehouse_Names()
{
    QStringList names;
    QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("select MING_CHENG from CANG_KU_BIAO order by ID"));
    while (q.next()) names << q.value(0).toString().trimmed();
    return names;
}
