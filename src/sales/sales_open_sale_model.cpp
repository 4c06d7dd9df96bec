// The open sale behind the sales grid: the sale read from the rows and the
// order boxes, and the lines a command of the sale changed written back
// into their rows. The money of a line or of the whole sale is the sale's
// own (sale_model/sale_model.h); the window shows it and its refusals.
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "core/unit_money.h"
#include "sale_model/item_lines.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sale_line_rows.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "core/shop_settings.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QScopeGuard>

using namespace Sales_Window_Detail;

const Sale_Model& Tform_sales::Read_Sale_Model(Line_Rules rules)
{
    m_sale = Sale_Of_Rows(rules);
    return m_sale;
}

Sale_Model Tform_sales::Sale_Of_Rows(Line_Rules rules) const
{
    Sale_Model sale;
    Sale_Order_Terms& t = sale.terms;
    t.discountType = Settings().Discount_Type;
    t.roundingType = Settings().Rounding_Type;
    t.perLineRounding = MenuItem_Mei_Xiang->isChecked();
    t.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    t.taxMode = Settings().Tax_Mode;
    t.shipping = Text_To_Currency(Edit_Shipping->text());
    t.maxDiscount = Settings().Employee_Max_Discount;
    t.priceType = ComboBox_Price_Type->currentIndex();
    t.promoCode = Edit_Promo_Code->text().trimmed();
    t.rate = Last_Order_Rate;
    t.discount = Last_Order_Discount;
    if (Member_Loaded()) {
        ::Sale_Member m;
        m.card = Edit_Card_Id->text().trimmed();
        if (const TField* f = ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("JI_FEN_BI"))) m.pointsRatio = f->AsCurrency();
        sale.member = m;
    }
    const TMemDataset* ds = MemDataset_Sales;
    if (ds->Active()) {
        sale.currentLine = ds->RecNo() - 1;
        // An item's commission and points are looked up once per read.
        QHash<QString, std::optional<Currency>> commissions;
        QHash<QString, std::optional<Currency>> itemPoints;
        QHash<QString, Currency> categoryRatios;
        for (int r = 0; r < ds->ViewRowCount(); ++r)
            ds->WithViewRow(r, [&] {
                Order_Money_Line l = Sale_Line_Of_Row(*ds);
                Mark_Sale_Line(l, Settings().Allow_Below_Cost);
                if (rules == Line_Rules::None || (rules == Line_Rules::Current && r != sale.currentLine)) {
                    sale.lines << l;
                    return;
                }
                const QString item = S(ds, ID1);
                const QString category = S(ds, LEI_BIE);
                if (!commissions.contains(item)) {
                    commissions.insert(item, Sales_Item_Commission(item));
                    itemPoints.insert(item, Sales_Item_Points(item));
                }
                if (!categoryRatios.contains(category))
                    categoryRatios.insert(category, Sales_Category_Points_Ratio(category));
                l.commissionPerUnit = commissions.value(item);
                const Points_Values known{itemPoints.value(item), categoryRatios.value(category)};
                l.pointsRules = Line_Points_Rules(&known);
                sale.lines << l;
            });
    }
    return sale;
}

bool Tform_sales::Store_Order_Lines(const Sale_Command_Result& r)
{
    if (r.refused()) return false;
    m_sale = r.sale;
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return true;
    if (!r.changedLines.isEmpty()) {
        const TBookmark back = ds->GetBookmark();
        {
            Controls_Held held(ds);
            // The lines are written as priced: no quantity break prices them
            // again and the totals are summed once at the end.
            m_pricingOrder = true;
            auto done = qScopeGuard([this] { m_pricingOrder = false; });
            int row = 0;
            for (ds->First(); !ds->Eof() && row < int(r.sale.lines.size()); ds->Next(), ++row) {
                if (!r.changedLines.contains(row)) continue;
                ds->Edit();
                Edit_Guard guard(ds);
                // The whole row from the line: a number that was unset and
                // stays 0 stays unset.
                Write_Sale_Line_Row(*ds, r.sale.lines[row]);
                ds->Post();
            }
        }
        if (back.isValid()) ds->GotoBookmark(back);
    }
    Sum_Totals();
    return true;
}

namespace {

// A line's flag by its column (CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG).
void Set_Line_Flag(Order_Money_Line& l, const char* field, bool on)
{
    const Tri_Flag v = on ? Tri_Flag::True : Tri_Flag::False;
    const QLatin1String name(field);
    if (name == QLatin1String(CAN_YU_DA_ZHE)) l.discountFlag = v;
    else if (name == QLatin1String(CAN_YU_JI_FEN)) l.pointsRules.earnsPoints = v;
    else if (name == QLatin1String(CAN_YU_TI_CHENG)) l.commissionFlag = v;
}

} // namespace

bool Tform_sales::Store_Current_Line(const Sale_Command_Result& r, const char* flagField, bool flag)
{
    if (r.refused()) {
        Refuse_Line_Change(r.refusal);
        return false;
    }
    TMemDataset* ds = MemDataset_Sales;
    const int line = ds->RecNo() - 1;
    if (!r.changedLines.contains(line) || line < 0 || line >= r.sale.lines.size()) return true;
    Sale_Model after = r.sale;
    Order_Money_Line& l = after.lines[line];
    if (flagField) Set_Line_Flag(l, flagField, flag);
    ds->Edit();
    Edit_Guard guard(ds);
    Write_Sale_Line_Row(*ds, l);
    // The line check may refuse the line: the guard then cancels the edit.
    if (!ds->Post()) return false;
    m_sale = after;
    return true;
}

void Tform_sales::Refuse_Line_Change(const QString& message)
{
    // The line is as it was; so are the order boxes.
    Edit_Discount_Rate->setText(Quantity_Text(Last_Order_Rate));
    Edit_Discount->setText(Price_Text(Last_Order_Discount));
    Show_Message(message);
    Sum_Totals();
}

void Tform_sales::Refuse_Order_Change(const QString& message)
{
    // The lines were not touched: the order boxes go back to what the last
    // totals pass left, the total to what the lines come to.
    Edit_Discount_Rate->setText(Quantity_Text(Last_Order_Rate));
    Edit_Discount->setText(Price_Text(Last_Order_Discount));
    Sum_Totals();
    Focus_Barcode();
    Show_Message(message);
}

void Tform_sales::Refuse_Order_Command(const Sale_Command_Result& r, QLineEdit* typedBox)
{
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Settings().Discount_Type));
    switch (r.reason) {
    case Sale_Refusal::Over_Limit:
        // No order discount, and the box that asked for it is to be typed
        // again (a typed total or rounding: the discount box).
        Show_Message(r.refusal);
        if (typedBox == Edit_Discount_Rate) {
            Edit_Discount->setText(Price_Text(Currency()));
            Edit_Discount_Rate->setText(Price_Text(noRate));
            Edit_Discount_Rate->setFocus(Qt::OtherFocusReason);
        } else {
            Edit_Discount_Rate->setText(Quantity_Text(noRate));
            Edit_Discount->setText(Price_Text(Currency()));
            if (typedBox != Edit_Discount) Sum_Totals();
            Edit_Discount->setFocus(Qt::OtherFocusReason);
            Edit_Discount->selectAll();
        }
        Checkout_Allowed = false;
        return;
    case Sale_Refusal::No_Discountable_Line: {
        bool anyLine = false;
        Sale_Discount_Base(r.sale, &anyLine);
        if (!anyLine) {
            // No line takes an order discount at all: none stands.
            Edit_Discount_Rate->setText(Quantity_Text(noRate));
            Show_Message(r.refusal);
            Edit_Discount->setText(Price_Text(Currency()));
            Sum_Totals();
            return;
        }
        break;
    }
    default:
        break;
    }
    Refuse_Order_Change(r.refusal);
}
