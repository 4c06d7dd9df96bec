#include "core/lookup_sql.h"
#include "widgets/unpack.h"

#include "widgets/lookups.h"
#include "core/sql.h"

#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace {

// The id of the only item row with the barcode (in the warehouse when one is
// given), or nothing when there is no such row or more than one.
std::optional<int> onlyItemRow(Connection& c, const QString& barcode, const QString& warehouse,
                               Currency* stock = nullptr)
{
    QString sql = Lookup_Sql::Item_Stock_By_Barcode;
    QVariantList params{Lookup_Sql::Text(barcode)};
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(:CANG_KU)");
        params << warehouse;
    }
    QSqlQuery q = Sql_Exec(c, sql, params);
    if (!Fetch_Next(q)) return std::nullopt;
    const int id = q.value(0).toInt();
    const QVariant s = q.value(1);
    if (Fetch_Next(q)) return std::nullopt;
    if (stock) *stock = s.isNull() ? Currency() : Currency::fromVariant(s);
    return id;
}

struct Credit {
    int itemId;
    Currency units;
};

} // namespace

Currency Unpack_Bulk_Item(Connection& c, const QString& smallBarcode, const QString& saleWarehouse)
{
    if (!c.isConnected()) return Currency();

    // The rule: exactly one enabled rule for the small barcode.
    QString bigBarcode, ruleWarehouse;
    Currency units;
    {
        QSqlQuery q = Sql_Exec(c,
                               QStringLiteral("Select DA_TIAO_MA, CANG_KU, SHU_LIANG from CHAI_LING_BIAO "
                                              "where UPPER(XIAO_TIAO_MA)=UPPER(CAST(:XIAO_TIAO_MA AS VARCHAR(8191))) "
                                              "and QI_YONG=1"),
                               {Lookup_Sql::Text(smallBarcode)});
        if (!Fetch_Next(q)) return Currency();
        bigBarcode = q.value(0).toString();
        ruleWarehouse = q.value(1).toString().trimmed();
        units = q.value(2).isNull() ? Currency() : Currency::fromVariant(q.value(2));
        if (Fetch_Next(q)) return Currency();
    }
    QString warehouse = ruleWarehouse;
    if (warehouse.isEmpty()) {
        warehouse = saleWarehouse.trimmed();
        if (warehouse == All_Warehouses_Text) warehouse.clear();
    }

    // The big pack, with stock to open.
    Currency bigStock;
    const std::optional<int> bigId = onlyItemRow(c, bigBarcode, warehouse, &bigStock);
    if (!bigId || bigStock <= Currency()) return Currency();

    // What the pack opens into: every enabled rule of the big barcode, each
    // small item found once in the same warehouse. A small item that cannot
    // be placed keeps the pack closed, so that no units are lost.
    QList<Credit> credits;
    {
        QSqlQuery q = Sql_Exec(c,
                               QStringLiteral("Select XIAO_TIAO_MA, SHU_LIANG from CHAI_LING_BIAO "
                                              "where UPPER(DA_TIAO_MA)=UPPER(CAST(:DA_TIAO_MA AS VARCHAR(8191))) and QI_YONG=1"),
                               {Lookup_Sql::Text(bigBarcode)});
        QList<std::pair<QString, Currency>> contents;
        while (Fetch_Next(q))
            contents.append({q.value(0).toString(),
                             q.value(1).isNull() ? Currency() : Currency::fromVariant(q.value(1))});
        for (const auto& [barcode, n] : contents) {
            const std::optional<int> id = onlyItemRow(c, barcode, warehouse);
            if (!id) return Currency();
            credits.append({*id, n});
        }
    }

    const bool ownTransaction = !c.inTransaction();
    std::optional<Transaction> tx;
    if (ownTransaction) tx.emplace(c);
    QSqlQuery open = Sql_Exec(c,
                              QStringLiteral("UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG-1 "
                                             "WHERE ID=:ID and KU_CUN_SHU_LIANG>0"),
                              {*bigId});
    if (open.numRowsAffected() != 1) return Currency(); // another till opened the last pack
    for (const Credit& cr : credits)
        Sql_Exec(c,
                 QStringLiteral("UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+:N "
                                "WHERE ID=:ID"),
                 {QVariant::fromValue(cr.units), cr.itemId});
    if (tx) tx->commit();
    return units;
}
