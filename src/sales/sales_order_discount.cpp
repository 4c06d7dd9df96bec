// The order discount of the sales window: a typed discount amount, a typed
// order rate and a typed total re-price the discountable lines; the restore
// command takes the order discount off again. The boxes' focus and Enter
// handlers call the same rules once.
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_statements.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_model.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>

using namespace Sales_Window_Detail;

namespace {

// The order boxes' keys and focus: a box that was entered runs its exit
// rule once, when Enter is pressed in it or when the focus leaves it; the
// rule hears whether the text differs from the one the box was entered with
// (a box left as it was changes nothing).
class Order_Box_Keys : public QObject {
public:
    Order_Box_Keys(Tform_sales* form) : QObject(form), m_form(form) {}

    // What the Enter key does in the box.
    enum Enter_Key { Enter_When_Writable, Enter_Always, Enter_Not_Handled };
    void watch(QLineEdit* box, std::function<void()> enter, std::function<void(bool typed)> exit, Enter_Key enterKey)
    {
        m_boxes.insert(box, Box{std::move(enter), std::move(exit), enterKey, false, std::nullopt});
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto it = m_boxes.find(watched);
        if (it == m_boxes.end()) return false;
        auto* box = static_cast<QLineEdit*>(watched);
        Box& b = it.value();
        switch (event->type()) {
        case QEvent::FocusIn: {
            // The text the box was entered with, also when the focus came
            // with the window's activation (a click into the box of a
            // window in the background).
            if (!b.textAtEntry) b.textAtEntry = box->text();
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            b.entered = true;
            if (b.enter) b.enter();
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            runExit(b, box);
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
            if (b.enterKey == Enter_Not_Handled) break;
            if (b.enterKey == Enter_When_Writable && (!box->isEnabled() || box->isReadOnly())) break;
            // Enter leaves the box: its exit runs now, and not again when
            // the focus goes.
            b.entered = true;
            runExit(b, box);
            m_form->Focus_Barcode();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (box->selectedText().isEmpty()) box->selectAll();
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Box {
        std::function<void()> enter;
        std::function<void(bool typed)> exit;
        Enter_Key enterKey = Enter_Always;
        bool entered = false;
        std::optional<QString> textAtEntry;
    };
    void runExit(Box& b, const QLineEdit* box)
    {
        if (!b.entered) return;
        b.entered = false;
        const bool typed = !b.textAtEntry || *b.textAtEntry != box->text();
        b.textAtEntry.reset();
        if (b.exit) b.exit(typed);
    }
    Tform_sales* m_form;
    QHash<QObject*, Box> m_boxes;
};

Sale_Order_Line Order_Line_Of(const TDataSet* ds)
{
    Sale_Order_Line l;
    l.note = S(ds, BEI_ZHU);
    l.discountable = Flag(ds, CAN_YU_DA_ZHE);
    l.itemId = S(ds, ID1).trimmed().toInt();
    l.sellingPrice = F(ds, SHOU_JIA);
    l.gross = C(ds, ZONG_JIN_E);
    return l;
}

} // namespace

// ============================================================================
// Controls
// ============================================================================

void Tform_sales::Build_Order_Controls()
{
    auto* keys = new Order_Box_Keys(this);
    keys->watch(Edit_Discount, [this] { Edit_DiscountEnter(); },
                [this](bool typed) {
                    if (Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Discount, Edit_Exit_Color);
                    if (typed) Apply_Typed_Discount();
                },
                Order_Box_Keys::Enter_When_Writable);
    keys->watch(Edit_Discount_Rate, [this] { Edit_Discount_RateEnter(Edit_Discount_Rate); },
                [this](bool typed) {
                    if (Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Discount_Rate, Edit_Exit_Color);
                    if (typed) Apply_Typed_Rate();
                },
                Order_Box_Keys::Enter_When_Writable);
    keys->watch(Edit_Total, {}, [this](bool typed) {
        if (typed) Apply_Typed_Total();
        else Focus_Barcode();
    }, Order_Box_Keys::Enter_Always);
    keys->watch(Edit_Point, [this] { Edit_Discount_RateEnter(Edit_Point); },
                [this](bool) {
                    Edit_Point->setText(Price_Text(Text_To_Currency(Edit_Point->text())));
                    Edit_PointExit();
                },
                Order_Box_Keys::Enter_Always);
    // The shipping box has its own exit; entering it lets the line
    // discounts drive the total again.
    keys->watch(Edit_Shipping, [this] { Edit_Discount_RateEnter(Edit_Shipping); }, {}, Order_Box_Keys::Enter_Not_Handled);

    // "恢复原始金额" ends the total box's menu.
    PopupMenu_MO_LING->addSeparator();
    MenuItem_HuiFu_JinE = PopupMenu_MO_LING->addAction(QStringLiteral("恢复原始金额"));
    MenuItem_HuiFu_JinE->setObjectName(QStringLiteral("MenuItem_HuiFu_JinE"));
    connect(MenuItem_HuiFu_JinE, &QAction::triggered, this, [this] { MenuItem_HuiFu_JinEClick(); });

    // Price types, the pinyin switch, points and promo codes.
    connect(ComboBox_Price_Type, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox_Price_TypeSelect(); });
    connect(CheckBox_PIN_YIN, &QCheckBox::clicked, this, [this] { CheckBox_PIN_YINClick(); });
    CheckBox_PIN_YIN->setToolTip(QStringLiteral("选中后输入品名首写字母或或完整拼音即可搜索商品(可能略微影响扫描速度)。"));
    connect(MenuItem_PIN_YIN, &QAction::triggered, this, [this] {
        CheckBox_PIN_YIN->setChecked(MenuItem_PIN_YIN->isChecked());
        CheckBox_PIN_YINClick();
    });
    connect(Edit_Promo_Code, &QLineEdit::returnPressed, this, [this] { Apply_Promo_Code(); });

    Build_Member_Controls();
}

void Tform_sales::Edit_DiscountEnter()
{
    Discount_Rate_Drives = false;
    if (!Edit_Discount->isReadOnly() && Edit_Enter_Color.isValid()) Color_On_Enter(Edit_Discount, Edit_Enter_Color);
    Edit_Discount->selectAll();
}

void Tform_sales::Edit_Discount_RateEnter(QWidget* control)
{
    Discount_Rate_Drives = true;
    auto* box = qobject_cast<QLineEdit*>(control);
    if (!box) return;
    if (!box->isReadOnly() && Edit_Enter_Color.isValid()) Color_On_Enter(box, Edit_Enter_Color);
    box->selectAll();
}

// ============================================================================
// The order's money
// ============================================================================

void Tform_sales::For_Each_Line(const std::function<void()>& fn)
{
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    const TBookmark back = ds->GetBookmark();
    Controls_Held held(ds);
    for (ds->First(); !ds->Eof(); ds->Next()) fn();
    if (back.isValid()) ds->GotoBookmark(back);
}

namespace {

Currency Active_Tax_Rate(const QString& name)
{
    const Lookup_Rows rows = Run_Lookup(
        Shared_Connection(),
        QStringLiteral("select SHUI_LV from SHUI_LV_BIAO WHERE UPPER(MING_CHENG)=UPPER(?) and ZHUANG_TAI=1"),
        {name.trimmed()}, 2);
    return rows.rows.size() == 1 ? Currency::fromVariant(rows.rows[0].value(0)) : Currency();
}

} // namespace

void Tform_sales::Retax_Current_Line()
{
    TMemDataset* ds = MemDataset_Sales;
    static const char* const nameFields[3] = {Tax_Name1, Tax_Name2, Tax_Name3};
    static const char* const rateFields[3] = {Tax_Rate1, Tax_Rate2, Tax_Rate3};
    static const char* const valueFields[3] = {Tax_Value1, Tax_Value2, Tax_Value3};
    std::array<Currency, 3> rates;
    for (int k = 0; k < 3; ++k) {
        const QString name = S(ds, nameFields[k]);
        if (!name.trimmed().isEmpty()) rates[k] = Active_Tax_Rate(name);
    }
    std::array<Currency, 3> values = Compute_Line_Taxes(F(ds, SHI_SHOU_JIN_E), rates, Settings().Tax_Mode);
    // A tax-free line stays tax-free whatever re-prices it.
    if (S(ds, BEI_ZHU) == Tax_Exempt_Mark) values = {};
    for (int k = 0; k < 3; ++k) {
        SetC(ds, rateFields[k], rates[k]);
        SetC(ds, valueFields[k], values[k]);
    }
}

Currency Tform_sales::Lines_Total() const
{
    const Sale_Sums s = Line_Sums();
    return s.net + s.taxes + Text_To_Currency(Edit_Shipping->text());
}

Currency Tform_sales::Order_Discount_Base() const
{
    Currency base;
    for (const Order_Money_Line& l : Order_Lines())
        if (l.discountable) base += l.gross;
    return base;
}

QList<Order_Money_Line> Tform_sales::Order_Lines() const
{
    const TMemDataset* ds = MemDataset_Sales;
    QList<Order_Money_Line> lines;
    if (!ds->Active()) return lines;
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        ds->WithViewRow(r, [&] {
            const Sale_Order_Line o = Order_Line_Of(ds);
            Order_Money_Line l;
            l.quantity = F(ds, SHU_LIANG);
            l.listPrice = F(ds, YUAN_JIA);
            l.price = F(ds, SHOU_JIA);
            l.rate = F(ds, ZHE_KOU_LV);
            l.gross = C(ds, ZONG_JIN_E);
            l.discount = C(ds, ZHE_KOU_JIN_E);
            l.amount = F(ds, SHI_SHOU_JIN_E);
            l.taxRates = {C(ds, Tax_Rate1), C(ds, Tax_Rate2), C(ds, Tax_Rate3)};
            l.taxes = {C(ds, Tax_Value1), C(ds, Tax_Value2), C(ds, Tax_Value3)};
            Mark_Order_Line(l, o);
            if (!Settings().Allow_Below_Cost && C(ds, JIN_JIA) > Currency()) l.lowestPrice = C(ds, JIN_JIA).toDouble();
            lines << l;
        });
    return lines;
}

Order_Pricing Tform_sales::Price_Order(Order_Change change, Currency value, int roundingType, bool roundUnitPrices) const
{
    Order_Terms t;
    t.change = change;
    t.value = value;
    t.discountType = Settings().Discount_Type;
    t.roundingType = roundingType;
    t.roundUnitPrices = roundUnitPrices;
    t.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    t.taxMode = Settings().Tax_Mode;
    t.shipping = Text_To_Currency(Edit_Shipping->text());
    t.currentLine = MemDataset_Sales->RecNo() - 1;
    return Price_Sale_Order(Order_Lines(), t);
}

QString Tform_sales::Order_Refusal_Text(const Order_Pricing& p) const
{
    if (p.outcome == Order_Outcome::Below_Lowest_Price) {
        QString barcode;
        const TMemDataset* ds = MemDataset_Sales;
        if (p.refusedLine >= 0 && p.refusedLine < ds->ViewRowCount())
            ds->WithViewRow(p.refusedLine, [&] { barcode = S(ds, TIAO_MA); });
        return Below_Cost_Text(barcode);
    }
    // What the other lines come to leaves the discountable ones nothing.
    return No_Discountable_Line_Text();
}

void Tform_sales::Store_Order(const Order_Pricing& p)
{
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    const TBookmark back = ds->GetBookmark();
    {
        Controls_Held held(ds);
        // The lines are written as priced: no quantity break prices them
        // again and the totals are summed once at the end.
        m_pricingOrder = true;
        auto done = qScopeGuard([this] { m_pricingOrder = false; });
        int r = 0;
        for (ds->First(); !ds->Eof() && r < int(p.lines.size()); ds->Next(), ++r) {
            const Order_Line_Result& l = p.lines[r];
            if (!l.changed) continue;
            ds->Edit();
            Edit_Guard guard(ds);
            SetF(ds, SHOU_JIA, l.price);
            SetF(ds, ZHE_KOU_LV, l.rate);
            SetC(ds, ZONG_JIN_E, l.gross);
            SetC(ds, ZHE_KOU_JIN_E, l.discount);
            SetF(ds, SHI_SHOU_JIN_E, l.amount.toDouble());
            SetC(ds, Tax_Value1, l.taxes[0]);
            SetC(ds, Tax_Value2, l.taxes[1]);
            SetC(ds, Tax_Value3, l.taxes[2]);
            const Line_Profit profit =
                Compute_Line_Profit(l.price, C(ds, CHENG_BEN_JIA), F(ds, SHU_LIANG), Sales_Item_Commission(S(ds, ID1)));
            SetC(ds, CHENG_BEN_JIN_E, profit.cost);
            SetC(ds, TI_CHENG_JIN_E, profit.commission);
            SetC(ds, LI_RUN_JIN_E, profit.profit);
            SetC(ds, JI_FEN, Line_Points());
            ds->Post();
        }
    }
    if (back.isValid()) ds->GotoBookmark(back);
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

bool Tform_sales::Apply_Order(const Order_Pricing& p)
{
    if (Order_Refused(p.outcome)) {
        Refuse_Order_Change(Order_Refusal_Text(p));
        return false;
    }
    Store_Order(p);
    return true;
}

void Tform_sales::Settle_Order_Lines()
{
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) return;
    Store_Order(Price_Order(Order_Change::None));
}

// ============================================================================
// Typed discount amount, rate and total
// ============================================================================

namespace {

// What a cashier types as an amount or a rate: digits with an optional
// sign, thousands commas and one point.
bool Is_Typed_Amount(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9,]*(\\.[0-9]*)?$"));
    const QString t = text.trimmed();
    return number.match(t).hasMatch() && t.contains(QRegularExpression(QStringLiteral("[0-9]")));
}

} // namespace

void Tform_sales::Apply_Typed_Discount()
{
    // What is not a number changes nothing.
    if (!Edit_Discount->text().trimmed().isEmpty() && !Is_Typed_Amount(Edit_Discount->text())) {
        Edit_Discount->setText(Price_Text(Last_Order_Discount));
        return;
    }
    if (const QString refusal = Sale_Amount_Refusal(Typed_Number(Edit_Discount->text()), QStringLiteral("折扣金额"));
        !refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Discount->setText(Price_Text(Last_Order_Discount));
        return;
    }
    TMemDataset* ds = MemDataset_Sales;
    const Sale_Sums sums = Line_Sums();
    if (sums.subtotal.isZero()) {
        Edit_Discount->setText(Price_Text(Currency()));
        return;
    }
    Edit_Discount->setText(Price_Text(Text_To_Currency(Edit_Discount->text())));
    if (!ds->Active() || ds->IsEmpty()) return;
    const Currency amount = Text_To_Currency(Edit_Discount->text());
    const Currency base = Order_Discount_Base();
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Settings().Discount_Type));
    if (base.isZero()) {
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
        Edit_Discount->setText(Price_Text(Currency()));
        Sum_Totals();
        return;
    }
    // Nothing to do when the amount is what the rate already gives.
    if (Amount_Matches_Rate(amount, base, Text_To_Currency(Edit_Discount_Rate->text()), Settings().Discount_Type)) return;
    const Currency implied = Currency::fromDouble(Implied_Order_Rate(amount, base, Settings().Discount_Type));
    // Member or wholesale prices already make the amount.
    if (!Edit_Card_Id->text().trimmed().isEmpty() && sums.subtotal - amount == Lines_Total()
        && ComboBox_Price_Type->currentIndex() > 0 && Edit_Discount_Rate->isEnabled()) {
        Edit_Discount_Rate->setText(Quantity_Text(implied));
        Focus_Barcode();
        return;
    }
    // A locked rate box keeps its rate.
    if (Edit_Discount_Rate->isEnabled()) Edit_Discount_Rate->setText(Quantity_Text(implied));
    Checkout_Allowed = true;
    const QString refusal = Order_Rate_Refusal(Text_To_Currency(Quantity_Text(implied)), Settings().Employee_Max_Discount, Settings().Discount_Type);
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Edit_Discount->setText(Price_Text(Currency()));
        Edit_Discount->setFocus(Qt::OtherFocusReason);
        Edit_Discount->selectAll();
        Checkout_Allowed = false;
        return;
    }
    // The lines come to the subtotal less the amount typed, which stands in
    // the discount box; afterwards the barcode box leads again.
    Focus_Barcode();
    Discount_Rate_Drives = false;
    Apply_Order(Price_Order(Order_Change::Discount, amount));
    Discount_Rate_Drives = true;
}

void Tform_sales::Apply_Typed_Rate()
{
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Settings().Discount_Type));
    // A blank rate is no discount; what is not a number changes nothing.
    const QString typed = Edit_Discount_Rate->text().trimmed();
    if (!typed.isEmpty() && !Is_Typed_Amount(typed)) {
        Edit_Discount_Rate->setText(Quantity_Text(Last_Order_Rate));
        return;
    }
    Edit_Discount_Rate->setText(Quantity_Text(typed.isEmpty() ? noRate : Text_To_Currency(typed)));
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    if (Order_Discount_Base().isZero()) {
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
        Edit_Discount->setText(Price_Text(Currency()));
        return;
    }
    if (Line_Sums().subtotal.isZero()) {
        Edit_Discount->setText(Price_Text(Currency()));
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        return;
    }
    const Currency rate = Text_To_Currency(Edit_Discount_Rate->text());
    Checkout_Allowed = true;
    const QString refusal = Order_Rate_Refusal(rate, Settings().Employee_Max_Discount, Settings().Discount_Type);
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Discount->setText(Price_Text(Currency()));
        Edit_Discount_Rate->setText(Price_Text(noRate));
        Edit_Discount_Rate->setFocus(Qt::OtherFocusReason);
        Checkout_Allowed = false;
        return;
    }
    Focus_Barcode();
    Discount_Rate_Drives = true;
    // Under per-line rounding each unit price is rounded too.
    Apply_Order(Price_Order(Order_Change::Rate, rate, Settings().Rounding_Type, MenuItem_Mei_Xiang->isChecked()));
}

bool Tform_sales::Apply_Order_Total(Order_Change change, Currency total, int roundingType, bool atCheckout)
{
    const Order_Pricing p = Price_Order(change, total, roundingType);
    // A total the lines already come to changes nothing but the box.
    bool changed = Order_Refused(p.outcome);
    for (const Order_Line_Result& l : p.lines) changed = changed || l.changed;
    if (!changed) {
        Sum_Totals();
        return p.outcome == Order_Outcome::Done;
    }
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Settings().Discount_Type));
    if (p.outcome == Order_Outcome::No_Discountable_Line) {
        if (!atCheckout) {
            Edit_Discount_Rate->setText(Quantity_Text(noRate));
            Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
            Edit_Discount->setText(Price_Text(Currency()));
        }
        Sum_Totals();
        return false;
    }
    // A total the other lines already pass: no line can take the discount,
    // whatever the operator's limit.
    if (p.outcome == Order_Outcome::Below_Zero) {
        if (!atCheckout) Refuse_Order_Change(Order_Refusal_Text(p));
        return false;
    }
    // The operator's limit holds for a total typed or rounded by hand; the
    // shop's own rounding at checkout is no discount of the operator's.
    const Currency rate = Round_Money(2, p.orderRate);
    if (!atCheckout) {
        const QString refusal = Order_Rate_Refusal(rate, Settings().Employee_Max_Discount, Settings().Discount_Type);
        if (!refusal.isEmpty()) {
            Show_Message(refusal);
            Edit_Discount_Rate->setText(Quantity_Text(noRate));
            Edit_Discount->setText(Price_Text(Currency()));
            Sum_Totals();
            Edit_Discount->setFocus(Qt::OtherFocusReason);
            Edit_Discount->selectAll();
            Checkout_Allowed = false;
            return false;
        }
    }
    if (Order_Refused(p.outcome)) {
        if (!atCheckout) Refuse_Order_Change(Order_Refusal_Text(p));
        return false;
    }
    if (Edit_Discount_Rate->isEnabled()) Edit_Discount_Rate->setText(Quantity_Text(rate));
    Checkout_Allowed = true;
    Discount_Rate_Drives = true;
    Store_Order(p);
    return p.outcome == Order_Outcome::Done;
}

void Tform_sales::Apply_Typed_Total()
{
    // What is not a number (a blank box too) changes nothing.
    if (!Is_Typed_Amount(Edit_Total->text())) {
        Edit_Total->setText(Price_Text(Lines_Total()));
        Focus_Barcode();
        return;
    }
    // A total no sale holds (a barcode scanned into the box).
    if (const QString refusal = Sale_Amount_Refusal(Typed_Number(Edit_Total->text()), QStringLiteral("合计金额"));
        !refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Total->setText(Price_Text(Lines_Total()));
        Focus_Barcode();
        return;
    }
    const Currency total = Text_To_Currency(Edit_Total->text());
    if (Line_Sums().subtotal.isZero() || !MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) {
        Edit_Total->setText(Price_Text(Currency()));
        Focus_Barcode();
        return;
    }
    Apply_Order_Total(Order_Change::Total, total, Settings().Rounding_Type, false);
    Focus_Barcode();
}

void Tform_sales::MenuItem_HuiFu_JinEClick()
{
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty() || Lines_Total().isZero()) return;
    // Every discountable line at the no-discount rate (rounded per line
    // under per-line rounding); the boxes as the lines then stand.
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Settings().Discount_Type));
    Edit_Discount->setText(Price_Text(Currency()));
    Edit_Discount_Rate->setText(Quantity_Text(noRate));
    Discount_Rate_Drives = true;
    if (Order_Discount_Base().isZero()) {
        Sum_Totals();
        return;
    }
    Apply_Order(Price_Order(Order_Change::Rate, noRate, Settings().Rounding_Type, MenuItem_Mei_Xiang->isChecked()));
    Focus_Barcode();
}
