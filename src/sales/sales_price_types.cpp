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

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace Sales_Window_Detail;

void Tform_sales::Reprice_Sale_Lines()
{
    // Not on a paid sale kept on screen, not on an empty one.
    if (!DBGrid_Sales->isEnabled()) return;
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    const int priceType = m_sale.terms.priceType;
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    bool allDiscounted = true;
    Sale_Now();
    Change_Every_Line([&](Order_Money_Line& l) {
        const QString itemId = l.itemId.trimmed();
        if (itemId.isEmpty() || itemId == QLatin1String("0")) return false;
        // A free gift stays free.
        if (Is_Gift_Line(l.note, l.price)) return false;
        // Gift cards (-1) and deleted items find no row and keep their values.
        const Lookup_Rows item = Run_Lookup(
            Shared_Connection(),
            QStringLiteral("select LING_SHOU_JIA,HUI_YUAN_JIA,PI_FA_JIA,YUAN_GONG_JIA,SHUI_LV1,SHUI_LV2,SHUI_LV3 "
                           "from SHANG_PIN_BIAO where ID=?"),
            {Lookup_Sql::Number(itemId)}, 2);
        if (item.rows.size() != 1) return false;
        const QVariantList& row = item.rows[0];
        auto price = [&](int i) { return Currency::fromVariant(row.value(i)); };
        const Catalogue_Prices prices{price(0), price(1), price(2), price(3)};
        const Repriced_Line r = Reprice_By_Price_Type(prices, priceType, l.price, l.listPrice, l.quantity, l.costPrice,
                                                      Sales_Item_Commission(itemId), Settings().Discount_Type);
        if (r.rate == noRate) allDiscounted = false;
        l.rate = r.rate;
        l.gross = r.gross;
        l.price = r.price;
        l.discount = r.discount;
        l.amount = r.actual;
        l.cost = r.profit.cost;
        l.commission = r.profit.commission;
        l.profit = r.profit.profit;
        l.points = Compute_Line_Points(l.amount, l.pointsRules);
        // The taxes again from the item's tax names (active taxes, the
        // cached tax mode); a tax-free line keeps 0.
        for (int k = 0; k < 3; ++k) {
            l.taxNames[k] = row.value(4 + k).toString();
            l.taxRates[k] = l.taxNames[k].trimmed().isEmpty() ? Currency() : Sales_Active_Tax_Rate(l.taxNames[k]);
        }
        l.taxes = Compute_Line_Taxes(l.amount, l.taxRates, Settings().Tax_Mode);
        if (l.note == Tax_Exempt_Mark) l.taxes = {};
        return true;
    });
    // The lines in the money format's decimals, adding up to the total.
    Settle_Order_Lines();
    // The rate box shows what the prices mean; it is not applied.
    if (Edit_Discount_Rate->isEnabled() && !ds->IsEmpty()) {
        if (allDiscounted) Set_Order_Rate_Term(Quantity_Text(Money(F(ds, ZHE_KOU_LV))));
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
