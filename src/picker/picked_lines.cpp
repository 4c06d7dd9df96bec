#include "picker/picked_lines.h"

#include "checkout/open_sale.h"
#include "checkout/sale_lines.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/unpack.h"
#include "window_base/picker_targets.h"
#include "sale_model/sale_rules.h"
#include "item_entry/scale_barcodes.h"
#include "sales/sales_services.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <array>

const QString Scale_Value_Not_Number_Text = QStringLiteral("称重条码中的金额或重量不是数字。");

namespace {

using namespace Sale_Line;

const QString Tax_Free_Mark = QStringLiteral("免税");

double F(const TDataSet& ds, const char* name) { return ds.FieldByName(QLatin1String(name))->AsFloat(); }
Currency C(const TDataSet& ds, const char* name) { return ds.FieldByName(QLatin1String(name))->AsCurrency(); }
QString S(const TDataSet& ds, const char* name) { return ds.FieldByName(QLatin1String(name))->AsString(); }
Tri_Flag Flag(const TDataSet& ds, const char* name)
{
    const TField* f = ds.FieldByName(QLatin1String(name));
    if (f->IsNull()) return Tri_Flag::Unset;
    return f->AsBoolean() ? Tri_Flag::True : Tri_Flag::False;
}
void SetF(TDataSet& ds, const char* name, double v) { ds.FieldByName(QLatin1String(name))->SetAsFloat(v); }
void SetC(TDataSet& ds, const char* name, Currency v) { ds.FieldByName(QLatin1String(name))->SetAsCurrency(v); }
void SetS(TDataSet& ds, const char* name, const QString& v) { ds.FieldByName(QLatin1String(name))->SetAsString(v); }
void SetV(TDataSet& ds, const char* name, const QVariant& v) { ds.FieldByName(QLatin1String(name))->SetValue(v); }

bool Pick_Editing(const TDataSet& ds) { return ds.State() == dsEdit || ds.State() == dsInsert; }

// The value digits of a scale barcode of the layout, or nothing when the
// text is not one.
std::optional<QString> Scale_Digits_Of(const QString& text, const Scale_Layout& l)
{
    if (!l.enabled || !text.startsWith(l.flag)) return std::nullopt;
    if (text.size() != l.flag.size() + l.itemDigits + l.valueDigits + l.checkDigits) return std::nullopt;
    const int at = int(l.flag.size()) + l.itemDigits;
    return text.mid(at, l.integerDigits) + text.mid(at + l.integerDigits, l.decimalDigits);
}

// The transaction a pack is opened in: committed with the accepted line,
// rolled back when the line is refused or the pick fails.
class Pack_Transaction {
public:
    ~Pack_Transaction() { rollback(); }
    void begin(Connection& c)
    {
        if (m_c || c.inTransaction()) return;
        c.begin();
        m_c = &c;
    }
    void commit()
    {
        if (!m_c) return;
        Connection* c = m_c;
        m_c = nullptr;
        c->commit();
    }
    void rollback()
    {
        if (!m_c) return;
        Connection* c = m_c;
        m_c = nullptr;
        try {
            c->rollback();
        } catch (...) {
        }
    }
private:
    Connection* m_c = nullptr;
};

// The tax rate of an active tax by name; 0 unless exactly one row.
Currency Tax_Rate(const QString& name)
{
    if (name.trimmed().isEmpty()) return {};
    const auto row = Sql_Sole_Row(Shared_Connection(),
                                  QStringLiteral("select SHUI_LV from SHUI_LV_BIAO where UPPER(MING_CHENG)=UPPER(?) and ZHUANG_TAI=1"),
                                  {name.trimmed()});
    return row ? Currency::fromVariant(row->value(0)) : Currency();
}

} // namespace

Picked_Sale_Values Picked_Sale_Values_Of(Open_Sale& sale)
{
    Picked_Sale_Values v;
    const Open_Sale::Line_Settings settings = sale.Sale_Line_Settings();
    v.priceType = settings.priceType;
    v.discountRateText = settings.discountRateText;
    v.cashier = settings.cashier;
    v.till = settings.till;
    v.date = settings.date;
    v.card = sale.Member_Card_Text();
    // The member row the window holds; loaded while its card is typed too.
    if (TDataSet* m = sale.Sale_Member(false)) {
        v.memberCard = m->FieldByName(QStringLiteral("KA_HAO"))->AsString();
        v.memberLoaded = !v.card.isEmpty();
        if (const TField* f = m->FindField(QStringLiteral("JI_FEN_BI"))) v.memberPointsRatio = f->AsCurrency();
        const TField* f = m->FindField(QStringLiteral("MIAN_SHUI"));
        v.memberTaxFree = f && !f->IsNull() && f->AsInteger() == 1;
    }
    return v;
}

Picked_Line_Target Sale_Line_Target(Open_Sale& sale)
{
    Picked_Line_Target t;
    t.lines = &sale.Sale_Lines();
    t.entryText = [&sale] { return sale.Entry_Text(); };
    t.clearEntry = [&sale] { sale.Clear_Entry(); };
    t.sign = 1;
    t.opensPack = true;
    t.salesman = sale.Salesman();
    t.kind = QStringLiteral("0");
    t.taxFreeStep = true;
    // A paid sale still on screen gives way to a new one.
    t.clearLockedSale = [&sale] {
        if (!sale.Is_Sale_Open()) sale.Clear_Sale();
    };
    return t;
}

namespace {

// A line of a document grid of the return and exchange window.
Picked_Line_Target Grid_Line_Target(TDataSet& lines, QLineEdit* entry, const QString& salesman, int sign,
                                    const char* kind)
{
    Picked_Line_Target t;
    t.lines = &lines;
    QPointer<QLineEdit> box(entry);
    t.entryText = [box] { return box ? box->text() : QString(); };
    t.clearEntry = Clear_And_Focus(entry);
    t.sign = sign;
    t.opensPack = sign > 0;
    t.salesman = salesman.trimmed();
    t.kind = QString::fromLatin1(kind);
    t.taxFreeStep = false;
    return t;
}

} // namespace

Picked_Line_Target Return_Line_Target(TDataSet& returnLines, QLineEdit* entry, const QString& salesman)
{
    return Grid_Line_Target(returnLines, entry, salesman, -1, "-1");
}

Picked_Line_Target Exchange_Line_Target(TDataSet& exchangeLines, QLineEdit* entry, const QString& salesman)
{
    return Grid_Line_Target(exchangeLines, entry, salesman, 1, "-2");
}

Picked_Line_Result Pick_Into_Line(TDataSet& item, const Picked_Line_Target& target, const Picked_Sale_Values& sale)
{
    TDataSet& ds = *target.lines;
    // A locked sale is emptied first.
    if (target.clearLockedSale) target.clearLockedSale();
    if (!ds.Active()) ds.Open();

    // A scale barcode in the entry box gives an amount or a weight.
    const QString entryText = target.entryText ? target.entryText().trimmed() : QString();
    const Scale_Layout layout = Scale_Layout_From_Settings();
    Currency scaleAmount, scaleWeight;
    if (const auto digits = Scale_Digits_Of(entryText, layout)) {
        for (const QChar ch : *digits) {
            if (!ch.isDigit()) {
                Show_Message(Scale_Value_Not_Number_Text);
                return Picked_Line_Result::Stopped;
            }
        }
        const Scale_Reading r = Decode_Scale_Barcode(entryText, layout);
        scaleAmount = r.amount;
        scaleWeight = r.weight;
        if (target.sign < 0) scaleAmount = Currency() - Abs_Money(scaleAmount);
    }

    auto itemText = [&](const char* name) { return item.FieldByName(QLatin1String(name))->AsString(); };
    auto itemReal = [&](const char* name) { return item.FieldByName(QLatin1String(name))->AsFloat(); };
    auto itemMoney = [&](const char* name) { return item.FieldByName(QLatin1String(name))->AsCurrency(); };
    const QString itemId = itemText("ID");

    Pack_Transaction pack;
    try {
        // The line: the item's line when merging, else a new one.
        bool merged = false;
        if (Settings().Merge_Same_Item && !ds.IsEmpty() && !S(ds, ID1).trimmed().isEmpty()) {
            if (S(ds, ID1) != itemId) {
                ds.DisableControls();
                ds.First();
                while (!ds.Eof() && S(ds, ID1) != itemId) ds.Next();
                if (ds.Eof() && !ds.IsEmpty()) ds.Last();
                ds.EnableControls();
            }
            merged = S(ds, ID1) == itemId;
        }
        if (merged) ds.Edit();
        else ds.Append();

        // Item basics and the price of the sale's price type.
        SetS(ds, ID1, itemId);
        for (const char* n : {TIAO_MA, PIN_MING, LEI_BIE, CANG_KU}) SetS(ds, n, itemText(n));
        SetC(ds, JIN_JIA, itemMoney("JIN_JIA"));
        const double retail = itemReal("LING_SHOU_JIA");
        SetF(ds, YUAN_JIA, retail);
        SetF(ds, SHOU_JIA, Price_For_Price_Type(sale.priceType, retail, itemReal("HUI_YUAN_JIA"), itemReal("PI_FA_JIA"),
                                                itemReal("YUAN_GONG_JIA")));
        SetC(ds, CHENG_BEN_JIA, itemMoney("JIN_JIA"));
        for (const char* n : {CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG}) {
            const TField* f = item.FieldByName(QLatin1String(n));
            SetV(ds, n, f->IsNull() ? QVariant() : QVariant(f->AsBoolean()));
        }

        // Discount rate: derived on a new line, the sale-level box
        // for the retail price type, the category rule over both.
        const double y = F(ds, YUAN_JIA);
        if (!merged) SetF(ds, ZHE_KOU_LV, Derived_Discount_Rate(y, F(ds, SHOU_JIA), Settings().Discount_Type));
        if (sale.priceType <= 0) {
            const QString box = sale.discountRateText.trimmed();
            SetF(ds, ZHE_KOU_LV, box.isEmpty() ? No_Discount_Rate(Settings().Discount_Type) : Text_To_Currency(box).toDouble());
        }
        const Category_Rule rule = Sales_Category_Rule(S(ds, LEI_BIE));
        if (!rule.discountRate.isZero()) SetF(ds, ZHE_KOU_LV, rule.discountRate.toDouble());

        // Quantity and gross amount.
        const double unit = target.sign < 0 ? -1.0 : 1.0;
        const double old = merged ? F(ds, SHU_LIANG) : 0.0;
        if (scaleAmount.isZero() && scaleWeight.isZero()) {
            SetF(ds, SHU_LIANG, old + unit);
        } else {
            if (!scaleAmount.isZero()) {
                const double q = Scale_Amount_Quantity(Abs_Money(scaleAmount), y, Settings().Money_Format).toDouble() * unit;
                SetF(ds, SHU_LIANG, y == 0 ? 0.0 : old + q);
                SetC(ds, ZONG_JIN_E, (merged ? C(ds, ZONG_JIN_E) : Currency()) + scaleAmount);
            }
            if (!scaleWeight.isZero()) SetF(ds, SHU_LIANG, old + unit * scaleWeight.toDouble());
        }
        if (scaleAmount.isZero()) SetC(ds, ZONG_JIN_E, Currency::fromDouble(y * F(ds, SHU_LIANG)));

        // Selling price from the rate, amounts, cost, commission, profit.
        const bool discountable = Flag(ds, CAN_YU_DA_ZHE) == Tri_Flag::True;
        SetF(ds, SHOU_JIA, Price_From_Rate(y, F(ds, ZHE_KOU_LV), Settings().Discount_Type, discountable));
        const double q = F(ds, SHU_LIANG);
        const Line_Amounts amounts = Compute_Line_Amounts(y, F(ds, SHOU_JIA), q, C(ds, ZONG_JIN_E));
        SetC(ds, ZHE_KOU_JIN_E, amounts.discount);
        SetF(ds, SHI_SHOU_JIN_E, C(ds, ZONG_JIN_E).toDouble() - amounts.discount.toDouble());
        const Line_Profit profit = Compute_Line_Profit(F(ds, SHOU_JIA), C(ds, CHENG_BEN_JIA), q, Sales_Item_Commission(itemId));
        SetC(ds, CHENG_BEN_JIN_E, profit.cost);
        SetC(ds, TI_CHENG_JIN_E, profit.commission);
        SetC(ds, LI_RUN_JIN_E, profit.profit);

        // Stock. An item out of stock is read again, and only when it is
        // still out is a big pack opened (in a transaction that the line's
        // refusal rolls back).
        Currency stock = itemMoney("KU_CUN_SHU_LIANG");
        Currency opened;
        if (target.opensPack && stock <= Currency()) {
            const auto fresh = Sql_Sole_Row(Shared_Connection(),
                                            QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {itemId});
            if (fresh) stock = Currency::fromVariant(fresh->value(0));
            if (stock <= Currency()) {
                pack.begin(Shared_Connection());
                opened = Unpack_Bulk_Item(Shared_Connection(), itemText("TIAO_MA"), itemText("CANG_KU"));
            }
        }
        SetC(ds, KU_CUN_SHU_LIANG, Currency::fromDouble(stock.toDouble() - q) + opened);

        // Who and when.
        SetS(ds, XIAO_SHOU_YUAN, target.salesman);
        SetS(ds, SHOU_YIN_YUAN, sale.cashier.trimmed());
        SetS(ds, SHOU_YIN_TAI, sale.till.trimmed());
        SetS(ds, GONG_YING_SHANG, itemText("GONG_YING_SHANG"));
        SetS(ds, GONG_SI_MING_CHENG, Settings().Shop_Name);
        SetV(ds, SHI_JIAN, QDateTime(sale.date, QTime(0, 0)));
        SetV(ds, JIA_GE_LEI_XING, sale.priceType);
        SetS(ds, YE_WU_LEI_XING, target.kind);
        SetS(ds, HUI_YUAN_KA_HAO, sale.card.trimmed());

        // Taxes.
        static const char* const nameFields[3] = {Tax_Name1, Tax_Name2, Tax_Name3};
        static const char* const rateFields[3] = {Tax_Rate1, Tax_Rate2, Tax_Rate3};
        static const char* const valueFields[3] = {Tax_Value1, Tax_Value2, Tax_Value3};
        static const char* const itemTaxes[3] = {"SHUI_LV1", "SHUI_LV2", "SHUI_LV3"};
        std::array<Currency, 3> rates;
        for (int k = 0; k < 3; ++k) {
            SetS(ds, nameFields[k], itemText(itemTaxes[k]));
            rates[k] = Tax_Rate(itemText(itemTaxes[k]));
        }
        const auto taxes = Compute_Line_Taxes(F(ds, SHI_SHOU_JIN_E), rates, Settings().Tax_Mode);
        for (int k = 0; k < 3; ++k) {
            SetC(ds, rateFields[k], rates[k]);
            SetC(ds, valueFields[k], taxes[k]);
        }
        // A tax-free member (the sale's card, MIAN_SHUI 1) pays no taxes.
        if (target.taxFreeStep && sale.memberTaxFree && !sale.card.trimmed().isEmpty()
            && sale.card.trimmed() == sale.memberCard) {
            for (const char* v : valueFields) SetC(ds, v, Currency());
            SetS(ds, BEI_ZHU, Tax_Free_Mark);
        }

        // Remaining item columns.
        for (const char* n : {HUO_HAO, LEI_BIE, CANG_KU, PIN_PAI, DAN_WEI, GUI_GE, YAN_SE, CHI_MA, CHAN_DI, CAI_ZHI})
            SetS(ds, n, itemText(n));

        // Points; an item that takes no points gets none.
        Points_Rules points;
        points.shopRatio = Settings().Points_Ratio;
        points.itemPoints = Sales_Item_Points(itemId);
        if (sale.memberLoaded) points.memberRatio = sale.memberPointsRatio;
        points.categoryRatio = rule.pointsRatio;
        points.earnsPoints = Flag(ds, CAN_YU_JI_FEN);
        SetC(ds, JI_FEN, Compute_Line_Points(F(ds, SHI_SHOU_JIN_E), points));

        // Post: the target's line check runs.
        if (!ds.Post()) {
            if (Pick_Editing(ds)) ds.Cancel();
            pack.rollback();
            return Picked_Line_Result::Refused;
        }
        pack.commit();
    } catch (...) {
        if (Pick_Editing(ds)) ds.Cancel();
        pack.rollback();
        throw;
    }
    return Picked_Line_Result::Posted;
}

Picker_Close Pick_Into_Line_Target(Picker_Pick& pick, const Picked_Line_Target& target, const Picked_Sale_Values& sale)
{
    if (Pick_Into_Line(pick.item, target, sale) == Picked_Line_Result::Stopped) return Picker_Close::Stop;
    // After a single row the entry box is cleared and focused.
    if (pick.singleRow && target.clearEntry) target.clearEntry();
    return Picker_Close::Unless_Keep_Open;
}
