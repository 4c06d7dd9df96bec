/*
 * Turns a scanned code into a request and answers it by id alone, or by barcode, name and gift
 * card number, each tried only when the ones before found nothing. When exactly one item comes
 * out, the values its line needs are read on the same connection, and an empty shelf may get a big
 * pack opened as the last step. That pack's transaction outlives the read: it stays open on the
 * connection until End_Scan_Pack commits it or rolls it back on the same session. The waiting
 * functions run the plain ones as jobs that are handed their connection.
 */
#include "sales/scan_reads.h"

#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/database_wait.h"
#include "widgets/unpack.h"
#include "widgets/window_reads.h"

#include <QWidget>

#include <memory>

Scan_Request Scan_Request_Of(const QString& code, const QString& warehouse)
{
    Scan_Request r;
    r.code = code;
    r.warehouse = warehouse.trimmed();
    // Both tests must hold: "@-125" becomes id 125, while a code that merely begins with "@-"
    // stays a barcode or name as it was typed.
    if (code.startsWith(QLatin1String("@-")) && Is_Numeric(code.mid(2))) {
        r.byId = true;
        r.code = code.mid(2);
    }
    return r;
}

Scan_Item_Inputs Read_Item_Line_Inputs(Connection& c, const QString& itemId, const QString& category,
                                       const std::array<QString, 3>& taxNames, bool lineInputs)
{
    Scan_Item_Inputs in;
    in.categoryRule = Sales_Category_Rule(c, category);
    // A blank tax name costs no query and leaves its rate at the default, so each rate keeps the
    // index of its name.
    for (int k = 0; k < 3; ++k)
        if (!taxNames[k].trimmed().isEmpty()) in.taxRates[k] = Sales_Active_Tax_Rate(c, taxNames[k]);
    in.quantityBreaks = Sales_Quantity_Breaks(c, itemId);
    if (lineInputs) in.lineInputs = Sales_Line_Input_Values_Of(c, itemId, category);
    return in;
}

Scan_Found Read_Scan_Rows(Connection& c, const Scan_Request& r)
{
    // The lengths of the columns the line's texts go to (the salesman box
    // is checked against them before the line is added) are read here, with
    // the first scan's look-ups, for the window's thread too
    // (core/db_helpers.h, Catalogue_Of).
    (void)Catalogue_Of(c);
    Scan_Found found;
    // Reads found.items through the reference when called, so it must run after a look-up has
    // filled them; with no row or several it does nothing.
    const auto inputsOfTheOne = [&c, &found, &r] {
        if (found.items.rows.size() != 1) return;
        const QVariantList& row = found.items.rows.constFirst();
        const auto text = [&](const char* column) {
            const int k = found.items.indexOf(QLatin1String(column));
            return k < 0 ? QString() : row.value(k).toString();
        };
        Scan_Item_Inputs in = Read_Item_Line_Inputs(c, text("ID"), text("LEI_BIE"),
                                                    {text("SHUI_LV1"), text("SHUI_LV2"), text("SHUI_LV3")}, r.lineInputs);
        // An empty shelf opens a big pack, in this step of the scan.
        const int stock = found.items.indexOf(QLatin1String("KU_CUN_SHU_LIANG"));
        const int retail = found.items.indexOf(QLatin1String("LING_SHOU_JIA"));
        // A missing price column counts like a price of zero. The test comes before the opening,
        // so a line bound to be refused does not break up a pack first.
        const bool refused = r.amountBarcode && (retail < 0 || Currency::fromVariant(row.value(retail)).isZero());
        // Zero and negative stock both count as empty. Inside a transaction already begun nothing
        // is opened, because the pack needs one of its own that can be undone alone.
        if (r.opensPack && !refused && stock >= 0 && Currency::fromVariant(row.value(stock)) <= Currency()
            && !c.inTransaction()) {
            in.unpacked = Open_Big_Pack_Held(c, text("TIAO_MA"), text("CANG_KU"), &in.packHeld);
        }
        found.inputs = in;
    };
    if (r.byId) {
        found.items = Run_Lookup(c, QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(ID)=UPPER(?)and ZHUANG_TAI=1"),
                                 {Lookup_Sql::Number(r.code)});
        inputsOfTheOne();
        return found;
    }
    // Barcode, within the chosen warehouse.
    QString sql = QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 ");
    QVariantList params{Lookup_Sql::Text(r.code)};
    if (!r.warehouse.isEmpty()) {
        sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
        params << r.warehouse;
    }
    found.items = Run_Lookup(c, sql, params);
    // Name, in any warehouse.
    if (found.items.rows.isEmpty())
        found.items = Run_Lookup(c, QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(PIN_MING)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 "),
                                 {Lookup_Sql::Text(r.code)});
    // With one item found, both gift card reads below are skipped. So no statement follows the
    // opening of a pack, and none can fail and leave its transaction open.
    inputsOfTheOne();
    // A gift card by its number.
    if (found.items.rows.isEmpty()) found.giftCards = Read_Small(c, Lookup_Sql::Gift_Card_By_Number, {Lookup_Sql::Text(r.code)}, 2);
    // A gift card's line is of no item and no category.
    if (found.giftCards.rows.size() == 1) found.giftCardInputs = Sales_Line_Input_Values_Of(c, QStringLiteral("-1"), QString());
    return found;
}

bool Read_Scan(QWidget* window, const Scan_Request& request, Scan_Found& found)
{
    // The job shares the result and copies the request, so it does not lean on this call's
    // variables; found changes only after a completed read.
    auto result = std::make_shared<Scan_Found>();
    if (!Read_Waiting(window, [result, request](Connection& c) { *result = Read_Scan_Rows(c, request); })) return false;
    found = std::move(*result);
    return true;
}

Currency Open_Big_Pack_Held(Connection& c, const QString& smallBarcode, const QString& warehouse, bool* held)
{
    *held = false;
    // Begun outside the try: when begin() itself raises, there is nothing to roll back.
    c.begin();
    Currency units;
    try {
        units = Unpack_Bulk_Item(c, smallBarcode, warehouse);
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the error that stopped the
        // unpacking.
        try {
            c.rollback();
        } catch (...) {
        }
        throw;
    }
    *held = !units.isZero();
    if (!*held) c.rollback();
    return units;
}

std::optional<Opened_Pack> Open_Big_Pack_Waiting(Background_Session& session, QWidget* window, const QString& itemId,
                                                 const QString& smallBarcode, const QString& warehouse)
{
    auto opened = std::make_shared<Opened_Pack>();
    if (!Run_Command_Waiting(
            session, window, Command_Waiting_Text(), Shared_Connection().params(),
            [opened, itemId, smallBarcode, warehouse](Background_Job& job) {
                Connection& c = job.connection();
                if (const auto fresh = Sql_Sole_Row(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"),
                                                    {itemId}))
                    opened->stock = Currency::fromVariant(fresh->value(0));
                // Stock may have come in since the scan: if it now reads 3, the job ends with
                // stock 3, no units and no transaction held.
                if (opened->stock && *opened->stock > Currency()) return;
                opened->unpacked = Open_Big_Pack_Held(c, smallBarcode, warehouse, &opened->held);
            },
            true))
        return std::nullopt;
    return *opened;
}

bool End_Scan_Pack(Background_Session* session, QWidget* window, bool keep)
{
    if (!session) return false;
    // True tells only that the job ran through, not that there was a pack to end.
    return Run_Command_Waiting(
        *session, window, Command_Waiting_Text(), Shared_Connection().params(),
        [keep](Background_Job& job) {
            // A session opened anew holds no pack.
            Connection& c = job.connection();
            if (!c.inTransaction()) return;
            if (keep) c.commit();
            else c.rollback();
        },
        true);
}
