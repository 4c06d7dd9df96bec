/*
 * Runs the sale's line commands on a single grid record. The record is turned into the sale's line
 * and put into a one-line document with the given traits and inputs; the command returns a changed
 * sale, and its line is copied back into the record. The points and taxes functions skip the
 * document and recompute the converted line directly. The line check also starts from the
 * converted line but writes nothing back.
 */
#include "support/document_lines.h"

#include "sale_model/item_lines.h"
#include "sale_model/line_recompute.h"

#include <functional>

namespace {

// The line's own inputs for its commands; its points flag stays.
void Take_Inputs(Order_Money_Line& l, const Line_Rule_Inputs& in)
{
    l.commissionPerUnit = in.commissionPerUnit;
    Points_Rules& p = l.pointsRules;
    p.shopRatio = in.shopRatio;
    // A missing value reaches the points rules as zero, while a missing commissionPerUnit above is
    // handed on as missing.
    p.itemPoints = in.itemPoints.value_or(Currency());
    p.memberRatio = in.memberRatio;
    p.categoryRatio = in.categoryRatio;
}

// The sale's line back into the record.
void Take_Changes(Grid_Line& g, const Order_Money_Line& now)
{
    // The item, category, list price, cost price, purchase price and tax rates are not copied
    // back, so a command's change to one of these would not show in the record.
    g.note = now.note;
    g.quantity = now.quantity;
    g.price = now.price;
    g.rate = now.rate;
    g.actual = now.amount;
    g.stock = now.stock;
    g.gross = now.gross;
    g.discount = now.discount;
    g.cost = now.cost;
    g.commission = now.commission;
    g.profit = now.profit;
    g.points = now.points;
    g.taxValues = now.taxes;
    g.discountable = now.discountFlag;
    g.earnsPoints = now.pointsRules.earnsPoints;
    g.earnsCommission = now.commissionFlag;
}

// The command on a one-line document of the grid's traits.
void On_Document(Grid_Line& g, const Sale_Line_Traits& traits, const Line_Rule_Inputs& in,
                 const std::function<Sale_Command_Result(const Sale_Model&, int)>& command)
{
    Sale_Model document;
    document.traits = traits;
    document.terms.discountType = in.discountType;
    document.terms.taxMode = in.taxMode;
    // The record comes first and the inputs second: the record holds no ratios and no commission
    // per unit, so the converted line lacks them until then.
    Order_Money_Line l = Order_Line_Of(g);
    Take_Inputs(l, in);
    document.lines << l;
    document.currentLine = 0;
    const Sale_Command_Result r = command(document, 0);
    // The command gets the document as const and hands its result back in r.sale, so a refusal
    // leaves the record untouched.
    if (!r.refused()) Take_Changes(g, r.sale.lines[0]);
}

} // namespace

Order_Money_Line Order_Line_Of(const Grid_Line& l)
{
    Order_Money_Line out;
    out.itemId = l.itemId;
    out.category = l.category;
    out.note = l.note;
    out.quantity = l.quantity;
    out.listPrice = l.listPrice;
    out.price = l.price;
    out.rate = l.rate;
    out.gross = l.gross;
    out.discount = l.discount;
    out.amount = l.actual;
    out.taxRates = l.taxRates;
    out.taxes = l.taxValues;
    out.stock = l.stock;
    out.costPrice = l.costPrice;
    out.cost = l.cost;
    out.commission = l.commission;
    out.profit = l.profit;
    out.points = l.points;
    out.purchasePrice = l.purchasePrice;
    out.discountFlag = l.discountable;
    out.pointsRules.earnsPoints = l.earnsPoints;
    out.commissionFlag = l.earnsCommission;
    Mark_Sale_Line(out, true);
    return out;
}

void Apply_Line_Points(Grid_Line& g, const Line_Rule_Inputs& in)
{
    Order_Money_Line l = Order_Line_Of(g);
    Take_Inputs(l, in);
    // Default rule values are enough here; the tax mode and discount type of the inputs are not
    // used.
    Recompute_Line_Points(l, Line_Rule_Values());
    Take_Changes(g, l);
}

void Apply_Line_Taxes(Grid_Line& g, int taxMode)
{
    Order_Money_Line l = Order_Line_Of(g);
    Line_Rule_Values r;
    r.taxMode = taxMode;
    Recompute_Line_Taxes(l, r);
    Take_Changes(g, l);
}

void Line_Quantity_Step(Grid_Line& g, const Document_Grid_Traits& traits, int step, const Line_Rule_Inputs& in)
{
    On_Document(g, traits.lines, in, [&](const Sale_Model& d, int line) {
        // The grid's sign turns the step: with a quantitySign of -1, a step of 1 reaches the
        // command as -1.
        return Step_Sale_Line_Quantity(d, line, step * traits.quantitySign);
    });
}

void Line_Mark_Returned(Grid_Line& g, const Line_Rule_Inputs& in)
{
    On_Document(g, Sale_Line_Traits(), in, Return_Sale_Line);
}

void Line_Mark_Sold(Grid_Line& g, const Line_Rule_Inputs& in, bool keepReturned)
{
    // Default traits except for this one flag, so the outcome depends on no particular grid.
    Sale_Line_Traits traits;
    traits.cancelGiftKeepsReturned = keepReturned;
    On_Document(g, traits, in, Cancel_Sale_Line_Gift);
}

void Line_Set_Gift(Grid_Line& g, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    On_Document(g, traits.lines, in, Set_Sale_Line_Gift);
}

void Line_Set_Discount(Grid_Line& g, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    On_Document(g, traits.lines, in,
                [on](const Sale_Model& d, int line) { return Set_Sale_Line_Discountable(d, line, on); });
}

void Line_Set_Commission(Grid_Line& g, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    On_Document(g, traits.lines, in,
                [on](const Sale_Model& d, int line) { return Set_Sale_Line_Earns_Commission(d, line, on); });
}

void Line_Set_Points(Grid_Line& g, bool on, const Line_Rule_Inputs& in)
{
    On_Document(g, Sale_Line_Traits(), in,
                [on](const Sale_Model& d, int line) { return Set_Sale_Line_Earns_Points(d, line, on); });
}

void Line_Set_Tax_Free(Grid_Line& g, bool taxFree, const Line_Rule_Inputs& in)
{
    On_Document(g, Sale_Line_Traits(), in,
                [taxFree](const Sale_Model& d, int line) { return Set_Sale_Line_Tax_Exempt(d, line, taxFree); });
}

QString Document_Line_Refusal(const Grid_Line& g, const Document_Grid_Traits& traits, const Line_Check_Settings& s)
{
    Order_Money_Line l = Order_Line_Of(g);
    // Marked a second time because Order_Line_Of passes true, whereas the check needs the shop's
    // own setting.
    Mark_Sale_Line(l, s.allowBelowCost);
    Sale_Model grid;
    grid.traits = traits.lines;
    // Replaces whatever the grid's line traits held: true only if the grid checks stock and the
    // shop does not allow negative stock.
    grid.traits.refuseNegativeStock = traits.stockCheck && !s.allowNegativeStock;
    grid.terms.priceType = s.priceType;
    return Sale_Line_Check(l, grid);
}
