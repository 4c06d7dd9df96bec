#include "catalogue/item_import.h"

#include "catalogue/item_rules.h"
#include "catalogue/item_save.h"

#include "core/currency.h"
#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/item_fragments_batch.h"
#include "core/lookup_sql.h"
#include "core/pinyin.h"
#include "core/sql.h"
#include "core/sql_prepared.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <memory>

Item_Import_Decision Decide_Item_Import_Row(bool allowDuplicates, const QString& barcode, bool knownAnywhere,
                                            int matches)
{
    if (allowDuplicates || barcode.trimmed().isEmpty() || !knownAnywhere) return {Item_Import_Action::New, QString()};
    if (matches == 1) return {Item_Import_Action::Update, QString()};
    if (matches <= 0) return {Item_Import_Action::Skip, Item_Import_Not_In_Warehouse};
    return {Item_Import_Action::Skip, Item_Import_Several_Items};
}

namespace {

// Staged text columns, in the order a matched item takes them.
const char* const Import_Text_Columns[] = {"TIAO_MA", "PIN_MING", "HUO_HAO", "GONG_YING_SHANG", "DAN_WEI",
                                           "GUI_GE", "LEI_BIE", "SHUI_LV1", "SHUI_LV2", "SHUI_LV3"};
// Staged numbers other than the quantity.
const char* const Import_Number_Columns[] = {"LING_SHOU_JIA", "HUI_YUAN_JIA", "PI_FA_JIA", "JIN_JIA",
                                             "LI_RUN_LV", "TI_CHENG", "JI_FEN", "KU_CUN_XIA_XIAN"};

// The statements of one run of the import, each prepared when first
// needed and then run for every row (a statement stays bound to the
// transaction it was prepared in: a rerun starts a new set).
class Import_Statements {
public:
    explicit Import_Statements(Connection& c) : m_c(c) {}
    QSqlQuery& run(const QString& sql, const QVariantList& values)
    {
        std::unique_ptr<Sql_Prepared>& p = m_prepared[sql];
        if (!p) p = std::make_unique<Sql_Prepared>(m_c, sql);
        return p->run(values);
    }
private:
    Connection& m_c;
    std::map<QString, std::unique_ptr<Sql_Prepared>> m_prepared;
};

QString importStagedText(const QVariantMap& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString().trimmed();
}

// A staged number; nothing for a blank cell.
std::optional<Currency> importStagedNumber(const QVariantMap& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) return std::nullopt;
    return Currency::fromVariant(v);
}

// The item row as its stock record reads it.
Item_Record importItemForStockRecord(Connection& c, int id)
{
    const std::optional<QSqlRecord> r = Sql_Sole_Row(
        c, QStringLiteral("select TIAO_MA, PIN_MING, HUO_HAO, LEI_BIE, CANG_KU, PIN_PAI, DAN_WEI, GUI_GE, YAN_SE, "
                          "CHI_MA, CHAN_DI, CAI_ZHI, JIN_JIA, GONG_YING_SHANG from SHANG_PIN_BIAO where ID=?"),
        {id});
    Item_Record item;
    if (!r) throw DbError(QStringLiteral("要导入的商品已不存在。"));
    for (int i = 0; i < r->count(); ++i) item.Set(r->fieldName(i).toUpper(), r->value(i));
    // A cost never stored reads as 0.
    if (item.Value(QStringLiteral("JIN_JIA")).isNull())
        item.Set(QStringLiteral("JIN_JIA"), QVariant::fromValue(Currency()));
    else
        item.Set(QStringLiteral("JIN_JIA"), QVariant::fromValue(Currency::fromVariant(item.Value(QStringLiteral("JIN_JIA")))));
    return item;
}

// The ids of the items with the barcode (in the warehouse when given); at
// most two are read, which is enough to tell one from several.
QList<int> importMatchingItems(Import_Statements& c, const QString& barcode, const QString* warehouse)
{
    QString sql = QStringLiteral("select first 2 ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))");
    QVariantList params{Lookup_Sql::Text(barcode)};
    if (warehouse) {
        sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191)))");
        params << Lookup_Sql::Text(*warehouse);
    }
    QList<int> ids;
    QSqlQuery& q = c.run(sql, params);
    while (q.next()) ids << q.value(0).toInt();
    return ids;
}

bool importBarcodeKnown(Import_Statements& c, const QString& barcode)
{
    if (barcode.isEmpty()) return false;
    QSqlQuery& q = c.run(Lookup_Sql::Item_Id_By_Barcode, {Lookup_Sql::Text(barcode)});
    const bool known = q.next();
    q.finish();
    return known;
}

void importUpdateItem(Connection& c, int id, const QVariantMap& row)
{
    QStringList sets;
    QVariantList values;
    for (const char* column : Import_Text_Columns) {
        const QString text = importStagedText(row, column);
        if (text.isEmpty()) continue;
        sets << QString::fromLatin1(column) + QStringLiteral("=?");
        values << text;
        if (qstrcmp(column, "PIN_MING") == 0) {
            sets << QStringLiteral("JIAN_MA=?");
            values << Pinyin_Search_Code(text);
        }
    }
    for (const char* column : Import_Number_Columns) {
        const std::optional<Currency> n = importStagedNumber(row, column);
        if (!n) continue;
        sets << QString::fromLatin1(column) + QStringLiteral("=?");
        values << QVariant::fromValue(*n);
    }
    const std::optional<Currency> quantity = importStagedNumber(row, "KU_CUN_SHU_LIANG");
    if (quantity && !quantity->isZero()) {
        // Another till may sell the item meanwhile: the stock grows relative
        // to what it holds at the commit.
        sets << QStringLiteral("KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+?");
        values << QVariant::fromValue(*quantity);
    }
    if (sets.isEmpty()) return;
    values << id;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("UPDATE SHANG_PIN_BIAO SET %1 WHERE ID=?").arg(sets.join(QLatin1Char(','))),
                           values);
    if (q.numRowsAffected() == 0) throw DbError(QStringLiteral("要导入的商品已不存在。"));
}

// The new item keyed by the batch, which writes its search fragments.
int importInsertItem(Import_Statements& c, Item_Fragments_Batch& fragments, const QVariantMap& row,
                     const QString& warehouse, const QDateTime& now)
{
    const int id = int(fragments.Next_Key());
    Item_Record item;
    item.Set(QStringLiteral("ID"), id);
    for (const char* column : Import_Text_Columns) item.Set(QString::fromLatin1(column), importStagedText(row, column));
    item.Set(QStringLiteral("JIAN_MA"), Pinyin_Search_Code(importStagedText(row, "PIN_MING")));
    for (const char* column : Import_Number_Columns)
        if (const std::optional<Currency> n = importStagedNumber(row, column))
            item.Set(QString::fromLatin1(column), QVariant::fromValue(*n));
    if (const std::optional<Currency> n = importStagedNumber(row, "KU_CUN_SHU_LIANG"))
        item.Set(QStringLiteral("KU_CUN_SHU_LIANG"), QVariant::fromValue(*n));
    item.Set(QStringLiteral("CANG_KU"), warehouse);
    item.Set(QStringLiteral("SHI_XIAO_RI_QI"), QDate(9999, 12, 31));
    item.Set(QStringLiteral("SHI_JIAN"), now);
    // Imported items can be sold at once.
    item.Set(QStringLiteral("ZHUANG_TAI"), 1);
    QVariantList values;
    const QString sql = Item_Insert_Sql(QStringLiteral("SHANG_PIN_BIAO"), item, &values);
    c.run(sql, values);
    return id;
}

Item_Import_Result importWriteItems(Connection& c, const Item_Import_Request& request, int batch)
{
    Item_Import_Result result;
    const QDateTime now = Server_Now(c);
    const QString* warehouse = request.matchInWarehouse ? &request.warehouse : nullptr;
    Import_Statements statements(c);
    // The new items' search fragments are written by blocks of items, in
    // this transaction.
    Item_Fragments_Batch fragments(c);
    int done = 0;
    // The batch's number is stored with its first record (one import under it).
    bool batchStored = false;
    for (const QVariantMap& row : request.rows) {
        if (request.progress) request.progress(++done, int(request.rows.size()));
        const QString barcode = importStagedText(row, "TIAO_MA");
        const bool known = !request.allowDuplicates && importBarcodeKnown(statements, barcode);
        const QList<int> matches = known ? importMatchingItems(statements, barcode, warehouse) : QList<int>();
        const Item_Import_Decision d = Decide_Item_Import_Row(request.allowDuplicates, barcode, known, int(matches.size()));
        const std::optional<Currency> quantity = importStagedNumber(row, "KU_CUN_SHU_LIANG");
        int id = 0;
        std::optional<int> purchaseNumber;
        switch (d.action) {
        case Item_Import_Action::Skip:
            ++result.skipped;
            result.reasons << d.reason;
            continue;
        case Item_Import_Action::Update:
            id = matches.first();
            importUpdateItem(c, id, row);
            purchaseNumber = batch;
            ++result.updated;
            break;
        case Item_Import_Action::New:
            id = importInsertItem(statements, fragments, row, request.warehouse, now);
            ++result.added;
            break;
        }
        result.reasons << QString();
        if (!request.stockRecords || !quantity) continue;
        const Item_Record item = importItemForStockRecord(c, id);
        const Currency cost = Currency::fromVariant(item.Value(QStringLiteral("JIN_JIA")));
        if (const std::optional<Opening_Stock_Record> s = Opening_Stock(*quantity, cost, request.discountType)) {
            if (purchaseNumber && !batchStored) Document_Numbers::Store_Number(c, Document_Numbers::Purchase(), *purchaseNumber);
            batchStored = batchStored || purchaseNumber.has_value();
            Write_Stock_Record(c, item, id, *s, request.operatorCode, now, purchaseNumber);
            ++result.stockRecords;
        }
    }
    fragments.Finish();
    return result;
}

} // namespace

Item_Import_Result Write_Item_Import(Connection& c, const Item_Import_Request& request)
{
    Document_Send send;
    return Write_Item_Import(c, send, request);
}

Item_Import_Result Write_Item_Import(Connection& c, Document_Send& send, const Item_Import_Request& request)
{
    // One purchase number for the stock records of every matched row, drawn
    // once: a rerun of the transaction keeps it, and so does the import
    // sent again.
    Item_Import_Result result;
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        const int batch = int(send.Number(0, c, Document_Numbers::Purchase()));
        result = importWriteItems(c, request, batch);
        return batch;
    });
    if (written.storedBefore) {
        result = Item_Import_Result();
        result.storedBefore = true;
    }
    return result;
}
