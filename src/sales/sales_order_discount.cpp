// The order discount of the sales window: a typed discount amount, a typed
// order rate and a typed total re-price the discountable lines; the restore
// command takes the order discount off again. The boxes' focus and Enter
// handlers call the same rules once.
#include "sales/sale_rows_view.h"
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "widgets/box_kinds.h"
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
    // exit says whether what was typed was taken.
    void watch(QLineEdit* box, std::function<void()> enter, std::function<bool(bool typed)> exit, Enter_Key enterKey)
    {
        const bool hasExit = bool(exit);
        m_boxes.insert(box, Box{std::move(enter), std::move(exit), enterKey, false, std::nullopt});
        box->installEventFilter(this);
        // A command run while the box has the focus (End: the settle) takes
        // what it holds first, and stops when that is refused.
        if (hasExit) Set_Box_Leave_Rule(box, [this, box] {
            auto it = m_boxes.find(box);
            return it == m_boxes.end() || runExit(it.value(), box);
        });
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
        std::function<bool(bool typed)> exit;
        Enter_Key enterKey = Enter_Always;
        bool entered = false;
        std::optional<QString> textAtEntry;
    };
    // False when what was typed was refused.
    bool runExit(Box& b, const QLineEdit* box)
    {
        if (!b.entered) return true;
        b.entered = false;
        const bool typed = !b.textAtEntry || *b.textAtEntry != box->text();
        b.textAtEntry.reset();
        return !b.exit || b.exit(typed);
    }
    Tform_sales* m_form;
    QHash<QObject*, Box> m_boxes;
};

} // namespace

// ============================================================================
// Controls
// ============================================================================

void Tform_sales::Build_Order_Controls()
{
    auto* keys = new Order_Box_Keys(this);
    keys->watch(Edit_Discount, [this] { Edit_DiscountEnter(); },
                [this](bool typed) {
                    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Discount, Look().Edit_Exit_Color);
                    return !typed || Apply_Typed_Discount();
                },
                Order_Box_Keys::Enter_When_Writable);
    keys->watch(Edit_Discount_Rate, [this] { Edit_Discount_RateEnter(Edit_Discount_Rate); },
                [this](bool typed) {
                    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Discount_Rate, Look().Edit_Exit_Color);
                    return !typed || Apply_Typed_Rate();
                },
                Order_Box_Keys::Enter_When_Writable);
    keys->watch(Edit_Total, {}, [this](bool typed) {
        if (typed) return Apply_Typed_Total();
        Focus_Barcode();
        return true;
    }, Order_Box_Keys::Enter_Always);
    keys->watch(Edit_Point, [this] { Edit_Discount_RateEnter(Edit_Point); },
                [this](bool) {
                    // Points no sale gives (a barcode typed into the box) are
                    // refused: the lines keep theirs.
                    if (const QString refusal = Box_Value_Refusal(Edit_Point); !refusal.isEmpty()) {
                        Show_Message(refusal);
                        Edit_Point->setText(Price_Text(Sum_Sale_Lines(m_sale).points));
                        return false;
                    }
                    Edit_Point->setText(Price_Text(Text_To_Currency(Edit_Point->text())));
                    Edit_PointExit();
                    return true;
                },
                Order_Box_Keys::Enter_Always);
    // The shipping box has its own exit (and leave rule, sales_layout.cpp);
    // entering it lets the line discounts drive the total again.
    keys->watch(Edit_Shipping, [this] { Edit_Discount_RateEnter(Edit_Shipping); }, {}, Order_Box_Keys::Enter_Not_Handled);

    // "恢复原始金额" ends the total box's menu.
    PopupMenu_MO_LING->addSeparator();
    MenuItem_HuiFu_JinE = PopupMenu_MO_LING->addAction(QStringLiteral("恢复原始金额"));
    MenuItem_HuiFu_JinE->setObjectName(QStringLiteral("MenuItem_HuiFu_JinE"));
    connect(MenuItem_HuiFu_JinE, &QAction::triggered, this, [this] { MenuItem_HuiFu_JinEClick(); });

    // Price types, the pinyin switch, points and promo codes.
    // The price type shown is the sale's, whoever sets the list (the
    // cashier, a member found, a held order taken back).
    connect(ComboBox_Price_Type, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int type) { m_sale.terms.priceType = type; });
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
    if (!Edit_Discount->isReadOnly() && Look().Edit_Enter_Color.isValid()) Color_On_Enter(Edit_Discount, Look().Edit_Enter_Color);
    Edit_Discount->selectAll();
}

void Tform_sales::Edit_Discount_RateEnter(QWidget* control)
{
    Discount_Rate_Drives = true;
    auto* box = qobject_cast<QLineEdit*>(control);
    if (!box) return;
    if (!box->isReadOnly() && Look().Edit_Enter_Color.isValid()) Color_On_Enter(box, Look().Edit_Enter_Color);
    box->selectAll();
}

// ============================================================================
// The order's money
// ============================================================================

void Tform_sales::For_Each_Line(const std::function<void()>& fn)
{
    if (m_sale.lines.isEmpty()) return;
    const int back = Sale_Now().currentLine;
    for (int line = 0; line < m_sale.lines.size(); ++line) {
        m_view->Go_To(line);
        fn();
    }
    m_view->Go_To(back);
}


Currency Tform_sales::Lines_Total() const
{
    return Sale_Total(m_sale);
}

Currency Tform_sales::Order_Discount_Base() const { return Sale_Discount_Base(m_sale); }

void Tform_sales::Settle_Order_Lines()
{
    if (m_sale.lines.isEmpty()) return;
    Take_Order_Result(Settle_Sale_Amounts(Sale_Now()));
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

bool Tform_sales::Apply_Typed_Discount()
{
    // What is not a number changes nothing.
    if (!Edit_Discount->text().trimmed().isEmpty() && !Is_Typed_Amount(Edit_Discount->text())) {
        Edit_Discount->setText(Price_Text(m_sale.terms.discount));
        return true;
    }
    if (const QString refusal = Sale_Amount_Refusal(Typed_Number(Edit_Discount->text()), QStringLiteral("折扣金额"));
        !refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Discount->setText(Price_Text(m_sale.terms.discount));
        return false;
    }
    TMemDataset* ds = MemDataset_Sales;
    const Sale_Sums sums = Line_Sums();
    if (sums.subtotal.isZero()) {
        Set_Order_Discount_Term(Price_Text(Currency()));
        return true;
    }
    const Currency amount = Text_To_Currency(Price_Text(Text_To_Currency(Edit_Discount->text())));
    Edit_Discount->setText(Price_Text(amount));
    if (!ds->Active() || ds->IsEmpty()) return true;
    const Currency base = Order_Discount_Base();
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    if (base.isZero()) {
        Set_Order_Rate_Term(Quantity_Text(noRate));
        Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
        Set_Order_Discount_Term(Price_Text(Currency()));
        Sum_Totals();
        return false;
    }
    // Nothing to do when the amount is what the rate already gives: the
    // amount stands.
    if (Amount_Matches_Rate(amount, base, m_sale.terms.rate, Settings().Discount_Type)) {
        Set_Order_Discount_Term(Price_Text(amount));
        return true;
    }
    const Currency implied = Implied_Order_Rate(amount, base, Settings().Discount_Type);
    // Member or wholesale prices already make the amount.
    if (!Edit_Card_Id->text().trimmed().isEmpty() && sums.subtotal - amount == Lines_Total()
        && m_sale.terms.priceType > 0 && Edit_Discount_Rate->isEnabled()) {
        Set_Order_Rate_Term(Quantity_Text(implied));
        Set_Order_Discount_Term(Price_Text(amount));
        Focus_Barcode();
        return true;
    }
    // A locked rate box keeps its rate; the implied one is shown until the
    // discount is given or refused.
    if (Edit_Discount_Rate->isEnabled()) Edit_Discount_Rate->setText(Quantity_Text(implied));
    Checkout_Allowed = true;
    const QString refusal = Order_Rate_Refusal(Text_To_Currency(Quantity_Text(implied)), Settings().Employee_Max_Discount, Settings().Discount_Type);
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        Set_Order_Rate_Term(Quantity_Text(noRate));
        Set_Order_Discount_Term(Price_Text(Currency()));
        Edit_Discount->setFocus(Qt::OtherFocusReason);
        Edit_Discount->selectAll();
        Checkout_Allowed = false;
        return false;
    }
    // The lines come to the subtotal less the amount typed, which stands in
    // the discount box; afterwards the barcode box leads again.
    Focus_Barcode();
    Discount_Rate_Drives = false;
    const Sale_Command_Result r = Set_Order_Discount(Sale_Now(), amount);
    const bool taken = Take_Order_Result(r);
    if (taken) {
        if (Edit_Discount_Rate->isEnabled()) Set_Order_Rate_Term(Quantity_Text(implied));
        Set_Order_Discount_Term(Price_Text(amount));
    } else {
        Refuse_Order_Command(r, Edit_Discount);
    }
    Discount_Rate_Drives = true;
    return taken;
}

bool Tform_sales::Apply_Typed_Rate()
{
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    // A blank rate is no discount; what is not a number changes nothing.
    const QString typed = Edit_Discount_Rate->text().trimmed();
    if (!typed.isEmpty() && !Is_Typed_Amount(typed)) {
        Edit_Discount_Rate->setText(Quantity_Text(m_sale.terms.rate));
        return true;
    }
    const QString shown = Quantity_Text(typed.isEmpty() ? noRate : Text_To_Currency(typed));
    Edit_Discount_Rate->setText(shown);
    TMemDataset* ds = MemDataset_Sales;
    // Without lines the rate stands for the lines to come.
    if (!ds->Active() || ds->IsEmpty()) {
        Set_Order_Rate_Term(shown);
        return true;
    }
    if (Order_Discount_Base().isZero()) {
        Set_Order_Rate_Term(Quantity_Text(noRate));
        Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
        Set_Order_Discount_Term(Price_Text(Currency()));
        return false;
    }
    if (Line_Sums().subtotal.isZero()) {
        Set_Order_Discount_Term(Price_Text(Currency()));
        Set_Order_Rate_Term(Quantity_Text(noRate));
        return true;
    }
    const Currency rate = Text_To_Currency(shown);
    Checkout_Allowed = true;
    const QString refusal = Order_Rate_Refusal(rate, Settings().Employee_Max_Discount, Settings().Discount_Type);
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        Set_Order_Discount_Term(Price_Text(Currency()));
        Set_Order_Rate_Term(Price_Text(noRate));
        Edit_Discount_Rate->setFocus(Qt::OtherFocusReason);
        Checkout_Allowed = false;
        return false;
    }
    Focus_Barcode();
    Discount_Rate_Drives = true;
    // Under per-line rounding each unit price is rounded too.
    const Sale_Command_Result r = Set_Order_Rate(Sale_Now(), rate);
    if (!Take_Order_Result(r)) {
        Refuse_Order_Command(r, Edit_Discount_Rate);
        return false;
    }
    Set_Order_Rate_Term(shown);
    return true;
}

bool Tform_sales::Apply_Order_Total(Order_Change change, Currency total, int roundingType, bool atCheckout)
{
    // The lines in the format first: a total they already come to leaves
    // them so.
    const Sale_Command_Result settled = Settle_Sale_Amounts(Sale_Now());
    const Sale_Model& sale = settled.sale;
    // The operator's limit holds for a total typed or rounded by hand; the
    // shop's own rounding at checkout is no discount of the operator's.
    Sale_Command_Result r = change == Order_Change::Total ? Set_Order_Total(sale, total)
                                                           : Round_Order_Total(sale, roundingType,
                                                                               atCheckout ? Rounding_By::Checkout
                                                                                          : Rounding_By::Cashier);
    if (r.refused()) {
        // The shop's rounding at checkout is never refused; were it, the sale
        // would be paid at what its lines (in the format) come to.
        if (atCheckout) Take_Order_Result(settled);
        else Refuse_Order_Command(r, Edit_Total);
        return false;
    }
    for (int line : settled.changedLines)
        if (!r.changedLines.contains(line)) r.changedLines << line;
    // A total the lines already come to changes nothing but the box.
    const bool repriced = !r.changedLines.isEmpty() || r.sale.terms.rate != sale.terms.rate
                       || r.sale.terms.discount != sale.terms.discount;
    if (repriced) {
        if (Edit_Discount_Rate->isEnabled()) Set_Order_Rate_Term(Quantity_Text(r.sale.terms.rate));
        Checkout_Allowed = true;
        Discount_Rate_Drives = true;
    }
    Take_Order_Result(r);
    return true;
}

bool Tform_sales::Apply_Typed_Total()
{
    // What is not a number (a blank box too) changes nothing.
    if (!Is_Typed_Amount(Edit_Total->text())) {
        Edit_Total->setText(Price_Text(Lines_Total()));
        Focus_Barcode();
        return true;
    }
    // A total no sale holds (a barcode scanned into the box).
    if (const QString refusal = Sale_Amount_Refusal(Typed_Number(Edit_Total->text()), QStringLiteral("合计金额"));
        !refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Total->setText(Price_Text(Lines_Total()));
        Focus_Barcode();
        return false;
    }
    const Currency total = Text_To_Currency(Edit_Total->text());
    if (Line_Sums().subtotal.isZero() || !MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) {
        Edit_Total->setText(Price_Text(Currency()));
        Focus_Barcode();
        return true;
    }
    const bool taken = Apply_Order_Total(Order_Change::Total, total, Settings().Rounding_Type, false);
    Focus_Barcode();
    return taken;
}

void Tform_sales::MenuItem_HuiFu_JinEClick()
{
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty() || Lines_Total().isZero()) return;
    // Every discountable line at the no-discount rate (rounded per line
    // under per-line rounding); the boxes as the lines then stand.
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    const Sale_Order_Terms before = m_sale.terms;
    Set_Order_Discount_Term(Price_Text(Currency()));
    Set_Order_Rate_Term(Quantity_Text(noRate));
    Discount_Rate_Drives = true;
    if (Order_Discount_Base().isZero()) {
        Sum_Totals();
        return;
    }
    const Sale_Command_Result r = Restore_Order_Amounts(Sale_Now());
    if (!Take_Order_Result(r)) {
        // Refused: the rate and discount stand as they were.
        m_sale.terms.rate = before.rate;
        m_sale.terms.discount = before.discount;
        Refuse_Order_Command(r, nullptr);
    }
    Focus_Barcode();
}
