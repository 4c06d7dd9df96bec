// The order discount of the sales window: a typed discount amount, a typed
// order rate and a typed total re-price the discountable lines; the restore
// command takes the order discount off again. The boxes' focus and Enter
// handlers call the same rules once.
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_statements.h"
#include "widgets/settings_cache.h"
#include "core/unit_money.h"
#include "sales/sale_order_rules.h"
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

using namespace Sales_Window_Detail;

namespace {

// The order boxes' keys and focus: a box that was entered runs its exit
// rule once, when Enter is pressed in it or when the focus leaves it.
class Order_Box_Keys : public QObject {
public:
    Order_Box_Keys(Tform_sales* form) : QObject(form), m_form(form) {}

    // What the Enter key does in the box.
    enum Enter_Key { Enter_When_Writable, Enter_Always, Enter_Not_Handled };
    void watch(QLineEdit* box, std::function<void()> enter, std::function<void()> exit, Enter_Key enterKey)
    {
        m_boxes.insert(box, Box{std::move(enter), std::move(exit), enterKey, false});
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
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            b.entered = true;
            if (b.enter) b.enter();
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            runExit(b);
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
            runExit(b);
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
        std::function<void()> exit;
        Enter_Key enterKey = Enter_Always;
        bool entered = false;
    };
    void runExit(Box& b)
    {
        if (!b.entered) return;
        b.entered = false;
        if (b.exit) b.exit();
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
                [this] {
                    if (Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Discount, Edit_Exit_Color);
                    Apply_Typed_Discount();
                },
                Order_Box_Keys::Enter_When_Writable);
    keys->watch(Edit_Discount_Rate, [this] { Edit_Discount_RateEnter(Edit_Discount_Rate); },
                [this] {
                    if (Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Discount_Rate, Edit_Exit_Color);
                    Apply_Typed_Rate();
                },
                Order_Box_Keys::Enter_When_Writable);
    keys->watch(Edit_Total, {}, [this] { Apply_Typed_Total(); }, Order_Box_Keys::Enter_Always);
    keys->watch(Edit_Point, [this] { Edit_Discount_RateEnter(Edit_Point); },
                [this] {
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
// The lines an order discount touches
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

Currency Tform_sales::Order_Discount_Base() const
{
    const TMemDataset* ds = MemDataset_Sales;
    QList<Sale_Order_Line> lines;
    for (int r = 0; r < ds->ViewRowCount(); ++r) ds->WithViewRow(r, [&] { lines << Order_Line_Of(ds); });
    return Discount_Base(lines);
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
    std::array<Currency, 3> values = Compute_Line_Taxes(F(ds, SHI_SHOU_JIN_E), rates, Tax_Mode);
    // A tax-free line stays tax-free whatever re-prices it.
    if (S(ds, BEI_ZHU) == Tax_Exempt_Mark) values = {};
    for (int k = 0; k < 3; ++k) {
        SetC(ds, rateFields[k], rates[k]);
        SetC(ds, valueFields[k], values[k]);
    }
}

void Tform_sales::Reprice_By_Order_Rate(bool typedRate, bool roundUnitPrices)
{
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    const std::optional<int> rounding = typedRate && roundUnitPrices && MenuItem_Mei_Xiang->isChecked()
                                          ? std::optional<int>(Rounding_Type)
                                          : std::nullopt;
    For_Each_Line([&] {
        if (!Takes_Order_Rate(Order_Line_Of(ds))) return;
        Rate_Reprice_Input in;
        in.listPrice = F(ds, YUAN_JIA);
        in.quantity = F(ds, SHU_LIANG);
        in.gross = C(ds, ZONG_JIN_E);
        in.costPrice = C(ds, CHENG_BEN_JIA);
        in.commissionPerUnit = Sales_Item_Commission(S(ds, ID1));
        // The rate box is read for every line: a line that the line check
        // refuses sets it back to no discount for the lines after it.
        const Repriced_Line r = Reprice_By_Rate(in, Edit_Discount_Rate->text(), Discount_Type, typedRate, rounding);
        ds->Edit();
        Edit_Guard guard(ds);
        Store_Repriced(ds, r);
        SetC(ds, JI_FEN, Line_Points());
        Retax_Current_Line();
        ds->Post();
    });
}

// ============================================================================
// Typed discount amount, rate and total
// ============================================================================

void Tform_sales::Apply_Typed_Discount()
{
    const Currency subtotal = Text_To_Currency(Edit_Subtotal->text());
    if (subtotal.isZero()) {
        Edit_Discount->setText(Price_Text(Currency()));
        return;
    }
    Edit_Discount->setText(Price_Text(Text_To_Currency(Edit_Discount->text())));
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    const Currency amount = Text_To_Currency(Edit_Discount->text());
    const Currency base = Order_Discount_Base();
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Discount_Type));
    if (base.isZero()) {
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
        Edit_Discount->setText(Price_Text(Currency()));
        const Currency full = subtotal + Text_To_Currency(Edit_Tax->text()) + Text_To_Currency(Edit_Shipping->text());
        if (full != Text_To_Currency(Edit_Total->text())) Edit_Total->setText(Price_Text(full));
        return;
    }
    // Nothing to do when the amount is what the rate already gives.
    if (Amount_Matches_Rate(amount, base, Text_To_Currency(Edit_Discount_Rate->text()), Discount_Type)) return;
    const Currency implied = Currency::fromDouble(Implied_Order_Rate(amount, base, Discount_Type));
    // Member or wholesale prices already make the amount.
    if (!Edit_Card_Id->text().trimmed().isEmpty() && subtotal - amount == Text_To_Currency(Edit_Total->text())
        && ComboBox_Price_Type->currentIndex() > 0 && Edit_Discount_Rate->isEnabled()) {
        Edit_Discount_Rate->setText(Quantity_Text(implied));
        Focus_Barcode();
        return;
    }
    // A locked rate box keeps its rate.
    if (Edit_Discount_Rate->isEnabled()) Edit_Discount_Rate->setText(Quantity_Text(implied));
    Checkout_Allowed = true;
    const QString refusal =
        Order_Rate_Refusal(Text_To_Currency(Edit_Discount_Rate->text()), Employee_Max_Discount, Discount_Type);
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Edit_Discount->setText(Price_Text(Currency()));
        Edit_Discount->setFocus(Qt::OtherFocusReason);
        Edit_Discount->selectAll();
        Checkout_Allowed = false;
        return;
    }
    // The typed amount stands in the total while the lines take the rate;
    // afterwards the barcode box leads again.
    Focus_Barcode();
    Discount_Rate_Drives = false;
    Reprice_By_Order_Rate(false);
    Discount_Rate_Drives = true;
}

void Tform_sales::Apply_Typed_Rate(bool roundUnitPrices)
{
    const Currency noRate = Currency::fromDouble(No_Discount_Rate(Discount_Type));
    // A blank rate is no discount.
    const QString typed = Edit_Discount_Rate->text().trimmed();
    Edit_Discount_Rate->setText(Quantity_Text(typed.isEmpty() ? noRate : Text_To_Currency(typed)));
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    if (Order_Discount_Base().isZero()) {
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Show_Message(QStringLiteral("无可参与打折的商品，不能打折！"));
        Edit_Discount->setText(Price_Text(Currency()));
        return;
    }
    if (Text_To_Currency(Edit_Subtotal->text()).isZero()) {
        Edit_Discount->setText(Price_Text(Currency()));
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        return;
    }
    const Currency rate = Text_To_Currency(Edit_Discount_Rate->text());
    Edit_Discount_Rate->setText(Quantity_Text(rate));
    Checkout_Allowed = true;
    const QString refusal = Order_Rate_Refusal(rate, Employee_Max_Discount, Discount_Type);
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
    Reprice_By_Order_Rate(true, roundUnitPrices);
}

void Tform_sales::Apply_Typed_Total()
{
    const Currency total = Text_To_Currency(Edit_Total->text());
    const Currency subtotal = Text_To_Currency(Edit_Subtotal->text());
    const Currency discount = Text_To_Currency(Edit_Discount->text());
    const Currency rate = Text_To_Currency(Edit_Discount_Rate->text());
    const Currency shipping = Text_To_Currency(Edit_Shipping->text());
    const Currency tax = Text_To_Currency(Edit_Tax->text());
    if (subtotal.isZero() || !MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) {
        Edit_Total->setText(Price_Text(Currency()));
        Focus_Barcode();
        return;
    }
    if (const auto newDiscount = Discount_For_Typed_Total(subtotal, discount, shipping, tax, total)) {
        Discount_Rate_Drives = false;
        Edit_Discount->setText(Price_Text(*newDiscount));
        Apply_Typed_Discount();
    }
    Edit_Total->setText(Price_Text(total));
    // A rate box at no discount (or full price) passes the implied rate on
    // to the lines once more. Unit prices are not rounded here: rounding
    // each of them again would move the total away from the one typed (a
    // sale cut to 12.00 would be charged 10.00).
    if (rate.isZero() || rate == Currency::fromInt(100)) {
        Discount_Rate_Drives = true;
        Apply_Typed_Rate(false);
    }
    Focus_Barcode();
}

void Tform_sales::MenuItem_HuiFu_JinEClick()
{
    if (Text_To_Currency(Edit_Total->text()).isZero()) return;
    Discount_Rate_Drives = false;
    Edit_Discount->setText(Price_Text(Currency()));
    Apply_Typed_Discount();
    // The boxes as the undiscounted lines left them (the taxes follow the
    // amounts).
    const Currency full = Text_To_Currency(Edit_Subtotal->text()) + Text_To_Currency(Edit_Shipping->text())
                        + Text_To_Currency(Edit_Tax->text());
    Edit_Total->setText(Price_Text(full));
    Apply_Typed_Total();
}
