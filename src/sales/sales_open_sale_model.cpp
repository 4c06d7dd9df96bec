// The open sale behind the sales grid: the window's Sale_Model, its
// commands' results taken and the grid written from them (the grid is a
// view of the sale, sales/sale_rows_view.h). The money of a line or of the
// whole sale is the sale's own (sale_model/sale_model.h); the window shows
// it and its refusals.
#include "widgets/box_kinds.h"
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "core/unit_money.h"
#include "sale_model/item_lines.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sale_line_rows.h"
#include "sales/sale_rows_view.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "widgets/window_reads.h"
#include "core/shop_settings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

#include <memory>
#include <utility>

using namespace Sales_Window_Detail;

// ============================================================================
// The order terms
// ============================================================================

void Tform_sales::Take_Settings_Terms()
{
    Sale_Order_Terms& t = m_sale.terms;
    t.discountType = Settings().Discount_Type;
    t.roundingType = Settings().Rounding_Type;
    t.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    t.taxMode = Settings().Tax_Mode;
    t.maxDiscount = Settings().Employee_Max_Discount;
}

bool Tform_sales::Set_Shipping_Term(Currency fee)
{
    // The fee as its box shows it, in the money format's decimals.
    Sale_Command_Result r = Set_Sale_Shipping(m_sale, Text_To_Currency(Price_Text(fee)));
    const bool refused = r.refused();
    if (refused) {
        Show_Message(r.refusal);
        r = Set_Sale_Shipping(m_sale, Currency());
    }
    m_sale = r.sale;
    const QString shown = Price_Text(m_sale.terms.shipping);
    if (Edit_Shipping->text() != shown) Edit_Shipping->setText(shown);
    m_shippingTyped = false;
    return !refused;
}

void Tform_sales::Set_Price_Type_Term(int type)
{
    m_sale.terms.priceType = type;
    if (ComboBox_Price_Type->currentIndex() != type) ComboBox_Price_Type->setCurrentIndex(type);
}

void Tform_sales::Set_Promo_Code_Term(const QString& code)
{
    m_sale.terms.promoCode = code.trimmed();
    if (Edit_Promo_Code->text() != code) Edit_Promo_Code->setText(code);
}

void Tform_sales::Set_Order_Rate_Term(const QString& shown)
{
    m_sale.terms.rate = Text_To_Currency(shown);
    if (Edit_Discount_Rate->text() != shown) Edit_Discount_Rate->setText(shown);
}

void Tform_sales::Set_Order_Discount_Term(const QString& shown)
{
    m_sale.terms.discount = Text_To_Currency(shown);
    if (Edit_Discount->text() != shown) Edit_Discount->setText(shown);
}

void Tform_sales::Set_Per_Line_Rounding_Term(bool perLine)
{
    m_sale.terms.perLineRounding = perLine;
    MenuItem_Zheng_Ti->setChecked(!perLine);
    MenuItem_Mei_Xiang->setChecked(perLine);
}

void Tform_sales::Show_Order_Terms()
{
    Edit_Discount_Rate->setText(Quantity_Text(m_sale.terms.rate));
    Edit_Discount->setText(Price_Text(m_sale.terms.discount));
}

std::optional<::Sale_Member> Tform_sales::Member_Of_Boxes() const
{
    if (!Member_Loaded()) return std::nullopt;
    ::Sale_Member m;
    m.card = Edit_Card_Id->text().trimmed();
    const TZQuery* q = ZQuery_HUI_YUAN_BIAO;
    if (const TField* f = q->FindField(QStringLiteral("JI_FEN_BI"))) m.pointsRatio = f->AsCurrency();
    if (const TField* f = q->FindField(QStringLiteral("ID")); f && !f->IsNull()) m.id = f->AsInteger();
    return m;
}

namespace {

// The sale's own points ratios in a line's points rule.
void Put_Sale_Ratios(Order_Money_Line& l, const std::optional<::Sale_Member>& member)
{
    l.pointsRules.shopRatio = Settings().Points_Ratio;
    l.pointsRules.memberRatio = member ? member->pointsRatio : Currency();
}

} // namespace

const Sale_Model& Tform_sales::Sale_Now()
{
    // A setting may have changed in another window since the last command.
    Take_Settings_Terms();
    m_sale.member = Member_Of_Boxes();
    // Negative stock is refused unless the shop allows it; a held order is
    // taken back whole, whatever its stock.
    m_sale.traits.refuseNegativeStock =
        !Settings().Allow_Negative_Stock && !Find_Component(QStringLiteral("form_unhold_order"));
    m_sale.traits.refuseOutOfBounds = true;
    const TMemDataset* ds = MemDataset_Sales;
    m_sale.currentLine = ds->Active() ? ds->RecNo() - 1 : -1;
    if (m_sale.currentLine >= m_sale.lines.size()) m_sale.currentLine = int(m_sale.lines.size()) - 1;
    for (Order_Money_Line& l : m_sale.lines) Put_Sale_Ratios(l, m_sale.member);
    return m_sale;
}

void Tform_sales::Line_Enters(Order_Money_Line& l, const std::optional<Order_Money_Line::Quantity_Breaks>* breaks) const
{
    Put_Sale_Ratios(l, Member_Of_Boxes());
    l.quantityBreaks = breaks ? *breaks : Quantity_Breaks_Of(l.itemId);
    Mark_Sale_Line(l, Settings().Allow_Below_Cost);
}

void Tform_sales::Bind_Sale_View()
{
    m_view = std::make_unique<Sale_Rows_View>(MemDataset_Sales);
    m_view->Opened = [this](TDataSet& ds) { MemDataset_SalesAfterOpen(ds); };
    // A cell typed into is a command of the sale, a row deleted by hand
    // its line's removal; a row appended by hand is no line of the sale.
    Sale_Rows_View::Owner owner;
    owner.now = [this]() -> const Sale_Model& { return Sale_Now(); };
    owner.keep = [this](const Sale_Command_Result& r) { Keep_Result(r); };
    owner.refuse = [this](const QString& refusal) { Refuse_Line_Change(refusal); };
    owner.taken = [this] { Sum_Totals(); };
    m_view->Serve(owner);
    // The line the cashier stands on is the grid's cursor.
    MemDataset_Sales->AfterScroll = [this](TDataSet& ds) {
        m_sale.currentLine = ds.IsEmpty() ? -1 : qMin(ds.RecNo() - 1, int(m_sale.lines.size()) - 1);
    };
}

void Tform_sales::Bind_Sale_Header()
{
    Sale_Header& h = m_sale.header;
    auto text = [](QString& value, QLineEdit* box) {
        value = box->text().trimmed();
        QObject::connect(box, &QLineEdit::textChanged, box, [&value](const QString& t) { value = t.trimmed(); });
    };
    text(h.memberCard, Edit_Card_Id);
    text(h.cashier, Edit_Cashier);
    // The till the sale is booked under: the number the till box is given
    // (the settings, a held sale, the first start), and one the cashier
    // types there once the box is left with it (Edit_Cashier_IDExit); a
    // number being typed, or refused, keeps the one before.
    h.till = Edit_Cashier_ID->text().trimmed();
    connect(Edit_Cashier_ID, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!Edit_Cashier_ID->isModified() && Box_Value_Refusal(Edit_Cashier_ID).isEmpty())
            m_sale.header.till = t.trimmed();
    });
    auto combo = [](QString& value, QComboBox* box) {
        value = box->currentText().trimmed();
        auto take = [&value](const QString& t) { value = t.trimmed(); };
        QObject::connect(box, &QComboBox::currentTextChanged, box, take);
        QObject::connect(box, &QComboBox::editTextChanged, box, take);
    };
    combo(h.salesman, ComboBox_Salesman);
    combo(h.warehouse, ComboBox_CANG_KU);
    h.date = DateEdit1->date();
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_sale.header.date = d; });
}

void Tform_sales::Keep_Result(const Sale_Command_Result& r)
{
    m_sale = r.sale;
    // The marks the money reads follow what the command made of the line.
    for (int line : r.changedLines)
        if (line >= 0 && line < m_sale.lines.size())
            Follow_Sale_Line_Marks(m_sale.lines[line], Settings().Allow_Below_Cost);
}

bool Tform_sales::Take_Line_Result(const Sale_Command_Result& r)
{
    if (r.refused()) {
        Refuse_Line_Change(r.refusal);
        return false;
    }
    Keep_Result(r);
    m_view->Show(m_sale.lines, r.changedLines, m_sale.currentLine);
    Sum_Totals();
    // The lines a command over several lines left as they were.
    for (const Refused_Line& refused : r.refusedLines) Refuse_Line_Change(refused.text);
    return r.refusedLines.isEmpty();
}

bool Tform_sales::Put_Sale_Line(Order_Money_Line line, int row,
                                const std::optional<Order_Money_Line::Quantity_Breaks>* breaks)
{
    // The item's quantity breaks, when the caller has not read them with
    // the line: off the window's thread; given up, the sale stays.
    std::optional<Order_Money_Line::Quantity_Breaks> read;
    if (!breaks && Sales_Item_Has_Breaks_To_Read(line.itemId)) {
        auto tiers = std::make_shared<std::optional<Order_Money_Line::Quantity_Breaks>>();
        if (!Read_Waiting(this, [tiers, id = line.itemId](Connection& c) { *tiers = Sales_Quantity_Breaks(c, id); }))
            return false;
        read = *tiers;
        breaks = &read;
    }
    Line_Enters(line, breaks ? breaks : &read);
    const Sale_Model& sale = Sale_Now();
    return Take_Line_Result(row < 0 ? Add_Sale_Line(sale, line) : Replace_Sale_Line(sale, row, line));
}

void Tform_sales::Remove_Current_Line()
{
    const Sale_Model& sale = Sale_Now();
    const int line = sale.currentLine;
    if (line < 0 || line >= sale.lines.size()) return;
    const Sale_Command_Result r = Remove_Sale_Line(sale, line);
    Keep_Result(r);
    m_view->Show_Removed(line, m_sale.currentLine);
    Sum_Totals();
}

void Tform_sales::Stamp_Lines(const Sale_Line_Stamp& stamp)
{
    if (m_sale.lines.isEmpty()) return;
    Take_Line_Result(Stamp_Sale_Lines(Sale_Now(), stamp));
}

bool Tform_sales::Take_Order_Result(const Sale_Command_Result& r)
{
    if (r.refused()) return false;
    // The order rate and discount stand as the window gave them: its boxes
    // show them.
    const Currency rate = m_sale.terms.rate;
    const Currency discount = m_sale.terms.discount;
    Keep_Result(r);
    m_sale.terms.rate = rate;
    m_sale.terms.discount = discount;
    m_view->Show(m_sale.lines, r.changedLines, m_sale.currentLine);
    Sum_Totals();
    return true;
}

void Tform_sales::Refuse_Line_Change(const QString& message)
{
    // Nothing is shown while item entry still reads; what the entry wrote
    // for the refused line (a big pack opened) is undone.
    Undo_Lookups();
    Edit_Barcode->clear();
    ListBox_Barcodes->hide();
    // The line is as it was; so are the order boxes.
    Show_Order_Terms();
    Show_Message(message);
    Sum_Totals();
}

void Tform_sales::Refuse_Order_Change(const QString& message)
{
    // The lines were not touched: the order boxes go back to the sale's
    // terms, the total to what the lines come to.
    Show_Order_Terms();
    Sum_Totals();
    Focus_Barcode();
    Show_Message(message);
}

void Tform_sales::Refuse_Order_Command(const Sale_Command_Result& r, QLineEdit* typedBox)
{
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    switch (r.reason) {
    case Sale_Refusal::Over_Limit:
        // No order discount, and the box that asked for it is to be typed
        // again (a typed total or rounding: the discount box).
        Show_Message(r.refusal);
        if (typedBox == Edit_Discount_Rate) {
            Set_Order_Discount_Term(Price_Text(Currency()));
            Set_Order_Rate_Term(Price_Text(noRate));
            Edit_Discount_Rate->setFocus(Qt::OtherFocusReason);
        } else {
            Set_Order_Rate_Term(Quantity_Text(noRate));
            Set_Order_Discount_Term(Price_Text(Currency()));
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
            Set_Order_Rate_Term(Quantity_Text(noRate));
            Show_Message(r.refusal);
            Set_Order_Discount_Term(Price_Text(Currency()));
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
