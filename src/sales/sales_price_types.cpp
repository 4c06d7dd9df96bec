// Price types of the sales window: choosing retail, member or wholesale
// prices re-prices every line from the catalogue; the pinyin search switch.
#include "sales/unit_sales.h"

#include "core/ini_file.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "widgets/lookups.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

using namespace Sales_Window_Detail;

void Tform_sales::Reprice_Sale_Lines()
{
    // Not on a paid sale kept on screen, not on an empty one.
    if (!DBGrid_Sales->isEnabled()) return;
    if (m_sale.lines.isEmpty()) return;
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    const Sale_Model& sale = Sale_Now();
    // What the catalogue holds now for each line's item: gift cards (-1),
    // lines sold without a barcode and deleted items find no row and keep
    // their values.
    QStringList itemIds;
    for (const Order_Money_Line& l : sale.lines) {
        const QString itemId = l.itemId.trimmed();
        const bool none = itemId.isEmpty() || itemId == QLatin1String("0") || Is_Gift_Line(l.note, l.price);
        itemIds << (none ? QString() : itemId);
    }
    // Read at once off the window's thread; given up, the lines stay.
    auto catalogue = std::make_shared<QList<std::optional<Line_Catalogue_Entry>>>();
    if (!Read_Waiting(this, [itemIds, catalogue](Connection& c) {
            for (const QString& itemId : itemIds) {
                catalogue->append(std::nullopt);
                if (itemId.isEmpty()) continue;
                const Lookup_Rows item = Run_Lookup(
                    c,
                    QStringLiteral("select LING_SHOU_JIA,HUI_YUAN_JIA,PI_FA_JIA,YUAN_GONG_JIA,SHUI_LV1,SHUI_LV2,SHUI_LV3 "
                                   "from SHANG_PIN_BIAO where ID=?"),
                    {Lookup_Sql::Number(itemId)}, 2);
                if (item.rows.size() != 1) continue;
                const QVariantList& row = item.rows[0];
                auto price = [&](int i) { return Currency::fromVariant(row.value(i)); };
                Line_Catalogue_Entry e;
                e.prices = Catalogue_Prices{price(0), price(1), price(2), price(3)};
                // The taxes again from the item's tax names (active taxes).
                for (int k = 0; k < 3; ++k) {
                    e.taxNames[k] = row.value(4 + k).toString();
                    e.taxRates[k] = e.taxNames[k].trimmed().isEmpty() ? Currency() : Sales_Active_Tax_Rate(c, e.taxNames[k]);
                }
                e.commissionPerUnit = Item_Commission_By_Id(c, QVariant(itemId));
                catalogue->last() = e;
            }
        }))
        return;
    const Sale_Command_Result r = ::Reprice_Sale_Lines(sale, *catalogue);
    Take_Line_Result(r);
    // The lines in the money format's decimals, adding up to the total.
    Settle_Order_Lines();
    // The rate box shows what the prices mean; it is not applied.
    bool allDiscounted = true;
    for (int line : r.changedLines)
        if (r.sale.lines[line].rate == noRate) allDiscounted = false;
    if (Edit_Discount_Rate->isEnabled() && !m_sale.lines.isEmpty()) {
        const int current = qBound(0, m_sale.currentLine, int(m_sale.lines.size()) - 1);
        if (allDiscounted) Set_Order_Rate_Term(Quantity_Text(m_sale.lines[current].rate));
        if (m_sale.terms.discount.isZero()) Set_Order_Rate_Term(Quantity_Text(noRate));
    }
    Focus_Barcode();
}

void Tform_sales::ComboBox_Price_TypeSelect()
{
    // The type the cashier chose in the list is the sale's.
    Set_Price_Type_Term(ComboBox_Price_Type->currentIndex());
    Reprice_Sale_Lines();
}

void Tform_sales::CheckBox_PIN_YINClick()
{
    MenuItem_PIN_YIN->setChecked(CheckBox_PIN_YIN->isChecked());
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("MenuItem_PIN_YIN"), CheckBox_PIN_YIN->isChecked());
    Focus_Barcode();
}
