/*
 * Turns typed texts, list filters and rates into refusals, records, captions, prices and SQL text
 * for the item catalogue, without touching the database itself. The checks return the first
 * refusal they meet, and an empty optional means the input passes. For the item list,
 * Item_List_Sql puts the text from Item_List_Where into the full statement, and both fill one
 * value list whose order has to match the question marks. For batch prices, Batch_Rate reads the
 * text, Batch_Rate_Refused tests the rate and Batch_Price applies it; the three must be given the
 * same discount type, because it turns the meaning of the rate around.
 */
#include "catalogue/item_rules.h"

#include "core/lookup_basics.h"
#include "core/lookup_sql.h"
#include "core/unit_money.h"

#include <QRegularExpression>

std::optional<Item_Refusal> Check_Item_Inputs(const QString& barcode, const QString& name, const QString& category,
                                              bool categoryRequired)
{
    if (barcode.trimmed().isEmpty()) return Item_Refusal{QStringLiteral("请输入条码。"), QStringLiteral("Edit_Tiao_Ma")};
    if (name.trimmed().isEmpty()) return Item_Refusal{QStringLiteral("请输入品名。"), QStringLiteral("Edit_Pin_Ming")};
    if (categoryRequired && category.trimmed().isEmpty())
        return Item_Refusal{QStringLiteral("请输入类别。"), QStringLiteral("ComboBox_Lei_Bie")};
    return std::nullopt;
}

std::optional<Currency> Strict_Quantity(const QString& text)
{
    const QString t = text.trimmed();
    // Blank passes as 0 here, so a caller for whom blank means something else has to test the text
    // first, as Batch_Rate does.
    if (t.isEmpty()) return Currency();
    // Takes "5.", ".5" and "+3"; turns away "1,5", "1e3", a lone "-" and "5 kg".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const Currency value = Currency::fromString(t, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<Opening_Stock_Record> Opening_Stock(Currency quantity, Currency cost, int discountType)
{
    // No quantity, no purchase line: the caller then writes no stock record at all.
    if (quantity.isZero()) return std::nullopt;
    Opening_Stock_Record r;
    r.quantity = quantity;
    // The sign carries through: quantity -2 at cost 3 gives amount -6 together with the return
    // kind below.
    r.amount = quantity * cost;
    r.discountRate = discountType == 1 ? Currency::fromInt(100) : Currency();
    r.kind = quantity > Currency() ? QStringLiteral("进货单") : QStringLiteral("退货单");
    return r;
}

QString Tax_Name_From_Text(const QString& boxText)
{
    // Undoes Tax_Box_Text: "VAT ( 13% ) " has its "(" at index 4, and the four characters before
    // it trim to "VAT".
    const int paren = boxText.indexOf(QLatin1Char('('));
    return (paren >= 0 ? boxText.left(paren) : boxText).trimmed();
}

QString Tax_Box_Text(const QString& name, bool taxExists, const QString& rateText)
{
    if (name.trimmed().isEmpty()) return QString();
    return name + QStringLiteral(" ( ") + (taxExists ? rateText : QStringLiteral("0")) + QStringLiteral("% ) ");
}

// A price equal to the cost counts as red: at cost 5, a price of 5 is red and 5.01 is not. A price
// of 0 is left out as not set.
bool Price_Is_Red(Currency price, Currency cost) { return !price.isZero() && !(price > cost); }

QString Counted_Caption(const QString& caption, int count)
{
    // "Items" with 3 becomes "Items - 3"; a later call with 4 finds that dash, keeps "Items -" and
    // gives "Items - 4", so counts replace each other instead of piling up.
    const int dash = caption.indexOf(QLatin1Char('-'));
    if (dash < 0) return caption + QStringLiteral(" - ") + QString::number(count);
    return caption.left(dash + 1) + QLatin1Char(' ') + QString::number(count);
}

// --- the item list ---------------------------------------------------------------------

QString Item_List_Where(const Item_List_Filter& f, QVariantList& params)
{
    // Each condition holding a question mark appends its value in the same step. Keep the two
    // together when adding or moving a filter, or later values bind to the wrong condition.
    QStringList conditions;
    const QString warehouse = f.warehouse.trimmed();
    if (!warehouse.isEmpty() && warehouse != All_Warehouses_Text) {
        conditions << QStringLiteral("UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191)))");
        params << Lookup_Sql::Text(warehouse);
    }
    if (f.hideZeroStock) conditions << QStringLiteral("KU_CUN_SHU_LIANG<>0");
    if (f.lowStock) conditions << QStringLiteral("KU_CUN_SHU_LIANG<=KU_CUN_XIA_XIAN");
    // The subquery counts over the whole table, not over the other filters: with a warehouse
    // chosen, an item still shows when its twin is in another warehouse.
    if (f.duplicates)
        conditions << QStringLiteral("TIAO_MA in (select TIAO_MA from SHANG_PIN_BIAO group by TIAO_MA "
                                     "having count(TIAO_MA) > 1)");
    // Items without an expiry date drop out, since a comparison with NULL is not true.
    if (f.expiresBy) {
        conditions << QStringLiteral("SHI_XIAO_RI_QI<=?");
        params << *f.expiresBy;
    }
    if (!f.category.isEmpty()) {
        conditions << QStringLiteral("LEI_BIE=CAST(? AS VARCHAR(8191))");
        params << Lookup_Sql::Text(f.category);
    }
    if (!f.supplier.isEmpty()) {
        conditions << QStringLiteral("GONG_YING_SHANG=CAST(? AS VARCHAR(8191))");
        params << Lookup_Sql::Text(f.supplier);
    }
    const QString text = f.searchText.trimmed();
    // Without fields the joined list would be an empty pair of brackets, which is not valid SQL.
    if (!text.isEmpty() && !f.searchFields.isEmpty()) {
        QStringList any;
        for (const QString& field : f.searchFields) {
            // A column name cannot be bound, so it goes in as text and has to be a real column;
            // the search text is bound once per field.
            any << QStringLiteral("(") + field + QStringLiteral(" containing CAST(? AS VARCHAR(8191)))");
            params << Lookup_Sql::Text(text);
        }
        // The outer brackets hold the "or" group together. "and" binds tighter, so without them a
        // hit in the second field would ignore the other filters.
        conditions << QStringLiteral("(") + any.join(QStringLiteral(" or ")) + QStringLiteral(")");
    }
    if (conditions.isEmpty()) return QString();
    return QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

QString Item_List_Sql(const Item_List_Filter& filter, const Item_List_Order& order, QVariantList& params)
{
    // params is appended to, not cleared, so it should arrive empty. The order clause adds no
    // values.
    QString sql = QStringLiteral("select * from SHANG_PIN_BIAO") + Item_List_Where(filter, params);
    const QString field = order.field.isEmpty() ? QStringLiteral("ID") : order.field;
    sql += QStringLiteral(" order by ") + field + (order.descending ? QStringLiteral(" desc") : QString());
    // Equal values keep the order in which the items were added.
    if (field.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0) sql += QStringLiteral(", ID");
    return sql;
}

QDate Expiry_Limit(const QString& answer, const QDate& today)
{
    bool ok = false;
    const int days = answer.trimmed().toInt(&ok);
    // "7" gives the day a week ahead and "-1" yesterday; "1.5" or a blank answer gives today.
    return today.addDays(ok ? days : 0);
}

// --- quantity-break tiers ----------------------------------------------------------------

std::optional<Item_Refusal> Check_Tier(const QString& pickedId, int barcodeRows, Currency quantity, Currency price)
{
    if (pickedId.trimmed().isEmpty()) return Item_Refusal{QStringLiteral("请选择商品."), QStringLiteral("Edit_TIAO_MA")};
    if (barcodeRows == 0)
        return Item_Refusal{QStringLiteral("商品条码不存在，请重新输入或选择条码."), QStringLiteral("Edit_TIAO_MA")};
    if (barcodeRows > 1)
        return Item_Refusal{QStringLiteral("此条码不唯一，请重新选择唯一的条码。."), QStringLiteral("Edit_TIAO_MA")};
    // A threshold or price of 0 or below would price every line of the item.
    if (!(quantity > Currency())) return Item_Refusal{QStringLiteral("请输入数量."), QStringLiteral("Edit_SHU_LIANG")};
    if (!(price > Currency())) return Item_Refusal{QStringLiteral("请输入价格."), QStringLiteral("Edit_JIA_GE")};
    return std::nullopt;
}

// --- the size grid -----------------------------------------------------------------------

QList<Size_Variant> Expand_Size_Grid(const QList<Size_Grid_Row>& rows)
{
    QList<Size_Variant> variants;
    for (const Size_Grid_Row& r : rows) {
        Size_Variant v;
        v.colour = r.colour.trimmed();
        v.size = r.size.trimmed();
        // A row with only a quantity typed is dropped here too.
        if (v.colour.isEmpty() && v.size.isEmpty()) continue;
        // Kept beside the number because a Currency alone cannot tell an empty box from a typed 0.
        v.quantityGiven = !r.quantity.trimmed().isEmpty();
        v.quantity = Text_To_Currency(r.quantity);
        variants << v;
    }
    return variants;
}

Currency Batch_Rate(const QString& text, int discountType)
{
    const Currency neutral = discountType == 1 ? Currency::fromInt(100) : Currency();
    // Tested before Strict_Quantity, which reads blank as 0: under discount type 1 that would mean
    // paying 0 percent and set every price to 0.
    if (text.trimmed().isEmpty()) return neutral;
    const std::optional<Currency> rate = Strict_Quantity(text);
    return rate ? *rate : neutral;
}

Currency Batch_Price(Currency retail, Currency rate, int discountType)
{
    const Currency hundred = Currency::fromInt(100);
    // Retail 50 with rate 80 gives 40 here, but 50 - 40 = 10 in the percent-off form below.
    if (discountType == 1) return retail * rate / hundred;
    return retail - retail * rate / hundred;
}

bool Batch_Rate_Refused(Currency rate, int discountType)
{
    // Rates that raise the price are let through in both forms: 120 percent paid turns 50 into 60,
    // and -10 percent off turns 50 into 55.
    if (discountType == 1) return rate < Currency();
    return rate > Currency::fromInt(100);
}
