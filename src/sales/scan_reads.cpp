#include "sales/scan_reads.h"

#include "core/lookup_sql.h"

Item_Line_Reads Read_Item_Line_Inputs(Connection& c, const QString& itemId, const QString& category,
                                      const std::array<QString, 3>& taxNames)
{
    Item_Line_Reads r;
    r.category = Sales_Category_Rule(c, category);
    for (int k = 0; k < 3; ++k)
        if (!taxNames[k].trimmed().isEmpty()) r.taxRates[k] = Sales_Active_Tax_Rate(c, taxNames[k]);
    r.breaks = Sales_Quantity_Breaks(c, itemId);
    return r;
}

Scan_Reads Read_Scan(Connection& c, const Scan_Request& request)
{
    Scan_Reads s;
    const QString& code = request.code;
    if (request.byId) {
        s.items = Run_Lookup(c, QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(ID)=UPPER(?)and ZHUANG_TAI=1"),
                             {Lookup_Sql::Number(code)});
    } else {
        // Barcode, within the warehouse.
        QString sql = QStringLiteral(
            "Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 ");
        QVariantList params{Lookup_Sql::Text(code)};
        if (!request.warehouse.isEmpty()) {
            sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
            params << request.warehouse;
        }
        s.items = Run_Lookup(c, sql, params);
        // Name, in any warehouse.
        if (s.items.rows.isEmpty())
            s.items = Run_Lookup(
                c, QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(PIN_MING)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 "),
                {Lookup_Sql::Text(code)});
    }
    if (s.items.rows.size() == 1) {
        const QVariantList& row = s.items.rows.first();
        auto text = [&](const char* name) {
            const int at = s.items.indexOf(QLatin1String(name));
            return at < 0 ? QString() : row.value(at).toString();
        };
        s.line = Read_Item_Line_Inputs(c, text("ID"), text("LEI_BIE"), {text("SHUI_LV1"), text("SHUI_LV2"), text("SHUI_LV3")});
        return s;
    }
    if (!s.items.rows.isEmpty() || request.byId) return s;
    // A gift card's number.
    s.cards = Read_Small(c, Lookup_Sql::Gift_Card_By_Number, {Lookup_Sql::Text(code)}, 2);
    if (s.cards.rows.size() == 1) {
        s.cardPoints = Sales_Item_Points(c, QStringLiteral("-1"));
        s.cardCategoryPointsRatio = Sales_Category_Points_Ratio(c, QString());
        s.cardCommission = Sales_Item_Commission(c, QStringLiteral("-1"));
    }
    return s;
}
