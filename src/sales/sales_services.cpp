#include "sales/sales_services.h"


#include "core/connection.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/lookup_statements.h"
#include "widgets/lookups.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"
#include "window_base/main_window_link.h"
#include "core/session.h"

#include <QComboBox>

#include <memory>

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

std::optional<Currency> itemColumn(Connection& c, const QString& column, const QString& itemId)
{
    if (!c.isConnected()) return std::nullopt;
    // Item ids are whole numbers: a text that is none finds no item.
    bool numeric = false;
    const qlonglong id = itemId.trimmed().toLongLong(&numeric);
    if (!numeric) return std::nullopt;
    // A small read: no transaction of its own outside the sale's write.
    const auto r = Read_Small(c, QStringLiteral("select %1 FROM SHANG_PIN_BIAO WHERE ID=:ID").arg(column), {id}, 2).rows;
    if (r.size() != 1 || isNull(r[0][0])) return std::nullopt;
    return Currency::fromVariant(r[0][0]);
}

} // namespace

Currency Sales_Category_Discount_Rate(const QString& category)
{
    return Category_Discount_Rate(category);
}

Category_Rule Sales_Category_Rule(const QString& category) { return Sales_Category_Rule(Shared_Connection(), category); }

Category_Rule Sales_Category_Rule(Connection& c, const QString& category)
{
    // Runs on every scan: prepared once per connection.
    const Lookup_Rows r = Run_Lookup(
        c,
        QStringLiteral("Select ZHE_KOU_LV, JI_FEN_BI from LEI_BIE_GUI_ZE_BIAO Where UPPER(LEI_BIE)=UPPER(?)"),
        {category.trimmed()}, 2);
    if (r.rows.size() != 1) return {};
    return {Currency::fromVariant(r.rows[0][0]), Currency::fromVariant(r.rows[0][1])};
}

Currency Sales_Category_Points_Ratio(const QString& category)
{
    return Category_Points_Ratio(category);
}

std::optional<Currency> Sales_Item_Commission(const QString& itemId)
{
    // No value and a value of 0 give the same commission.
    return Item_Commission_By_Id(QVariant(itemId));
}

Currency Sales_Active_Tax_Rate(const QString& name) { return Sales_Active_Tax_Rate(Shared_Connection(), name); }

Currency Sales_Active_Tax_Rate(Connection& c, const QString& name)
{
    const Lookup_Rows rows = Run_Lookup(
        c,
        QStringLiteral("select SHUI_LV from SHUI_LV_BIAO WHERE UPPER(MING_CHENG)=UPPER(?) and ZHUANG_TAI=1"),
        {name.trimmed()}, 2);
    return rows.rows.size() == 1 ? Currency::fromVariant(rows.rows[0].value(0)) : Currency();
}

bool Sales_Item_Has_Breaks_To_Read(const QString& itemId)
{
    const QString id = itemId.trimmed();
    return !id.isEmpty() && id != QLatin1String("0") && id != QLatin1String("-1");
}

std::optional<Order_Money_Line::Quantity_Breaks> Sales_Quantity_Breaks(Connection& c, const QString& itemId)
{
    if (!Sales_Item_Has_Breaks_To_Read(itemId)) return std::nullopt;
    // Looked up once as a line enters the sale: prepared once per connection.
    const Lookup_Rows tiers = Run_Lookup(
        c, QStringLiteral("select SHU_LIANG, JIA_GE from duo_ji_jia_ge_biao where UPPER(ID1)=UPPER(?) order by SHU_LIANG"),
        {itemId});
    if (tiers.rows.isEmpty()) return std::nullopt;
    Order_Money_Line::Quantity_Breaks t;
    for (const QVariantList& row : tiers.rows)
        t.tiers << Quantity_Tier{Currency::fromVariant(row.value(0)), Currency::fromVariant(row.value(1))};
    const Lookup_Rows item = Run_Lookup(
        c, QStringLiteral("select HUI_YUAN_JIA, PI_FA_JIA from shang_pin_biao where UPPER(ID)=UPPER(?)"), {itemId}, 2);
    if (item.rows.size() == 1) {
        t.memberPrice = Currency::fromVariant(item.rows[0].value(0));
        t.wholesalePrice = Currency::fromVariant(item.rows[0].value(1));
    }
    return t;
}

std::optional<Currency> Sales_Item_Points(const QString& itemId)
{
    // The points rule tells an item without a points value (no row, or NULL)
    // from one whose value is 0, so this look-up keeps the difference.
    return itemColumn(Shared_Connection(), QStringLiteral("JI_FEN"), itemId);
}

Sales_Line_Input_Values Sales_Line_Input_Values_Of(Connection& c, const QString& itemId, const QString& category)
{
    Sales_Line_Input_Values v;
    // No value and a value of 0 give the same commission.
    v.commission = Item_Commission_By_Id(c, QVariant(itemId));
    v.itemPoints = itemColumn(c, QStringLiteral("JI_FEN"), itemId);
    v.categoryRatio = Category_Points_Ratio(c, category);
    return v;
}

void Apply_Sales_Line_Inputs(Order_Money_Line& l, const Sales_Line_Input_Values& v)
{
    l.commissionPerUnit = v.commission;
    l.pointsRules.itemPoints = v.itemPoints;
    l.pointsRules.categoryRatio = v.categoryRatio;
}

bool Read_Sales_Line_Inputs(QWidget* window, QList<Order_Money_Line>& lines,
                            QList<std::optional<Order_Money_Line::Quantity_Breaks>>* breaks)
{
    if (breaks) breaks->clear();
    if (lines.isEmpty()) return true;
    QList<std::pair<QString, QString>> keys;
    for (const Order_Money_Line& l : lines) keys << std::make_pair(l.itemId, l.category);
    auto values = std::make_shared<QList<Sales_Line_Input_Values>>();
    auto tiers = std::make_shared<QList<std::optional<Order_Money_Line::Quantity_Breaks>>>();
    const bool withBreaks = breaks != nullptr;
    if (!Read_Waiting(window, [keys, values, tiers, withBreaks](Connection& c) {
            for (const auto& [item, category] : keys) {
                values->append(Sales_Line_Input_Values_Of(c, item, category));
                if (withBreaks) tiers->append(Sales_Quantity_Breaks(c, item));
            }
        }))
        return false;
    for (int i = 0; i < lines.size() && i < values->size(); ++i) Apply_Sales_Line_Inputs(lines[i], values->at(i));
    if (breaks) *breaks = std::move(*tiers);
    return true;
}

void Sales_Warehouse_Combo(QWidget* window, QComboBox* combo, std::function<void()> then)
{
    Warehouse_Combo_Later(window, combo, true, [combo, then] {
        // The till sells from the warehouse its machine is pinned to
        // ("Privates\warehouse.ini" [set] warehouse_name), locked or not: a
        // scan finds that warehouse's row of the item. A lock keeps the box
        // fixed there; unlocked, the cashier may still choose another one.
        if (!combo->isHidden() && combo->isEnabled()) {
            const QString pinned = TIniFile(Program_Path(QStringLiteral("Privates/warehouse.ini")))
                                       .ReadString(QStringLiteral("set"), QStringLiteral("warehouse_name"))
                                       .trimmed();
            const int index = pinned.isEmpty() ? -1 : combo->findText(pinned, Qt::MatchExactly);
            if (index >= 0) combo->setCurrentIndex(index);
        }
        if (then) then();
    });
}
