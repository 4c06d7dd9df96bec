/*
 * Carries a sale line between its struct and its row in the lines table, and finds the first
 * difference between two lines. Static tables pair numeric and text columns with struct members,
 * and reading, writing and comparing loop over them; the tax slots, flags, price type and time are
 * handled one by one. An empty numeric field becomes a bit in blankNumbers when read, and that bit
 * with a value of 0 makes the field empty again when written. A field whose content already
 * matches is not written.
 */
#include "sales/sale_line_rows.h"

#include "checkout/sale_lines.h"

#include <QHash>

using namespace Sale_Line;

namespace {

// The numeric columns. The first five are real (double) columns: the
// dataset reads them as Currency rounded to four decimals and writes a
// Currency into them as its double, the one place a line's figures cross
// between the two.
struct Money_Column {
    const char* field;
    Currency Order_Money_Line::*member;
};
// The tax rates and values are not here because they sit in arrays of three, which a plain member
// pointer cannot reach. A column added here is picked up by reading, writing, the difference and
// Empty_Columns alike.
const Money_Column Money_Columns[] = {{SHU_LIANG, &Order_Money_Line::quantity},
                                      {YUAN_JIA, &Order_Money_Line::listPrice},
                                      {ZHE_KOU_LV, &Order_Money_Line::rate},
                                      {SHOU_JIA, &Order_Money_Line::price},
                                      {SHI_SHOU_JIN_E, &Order_Money_Line::amount},
                                      {KU_CUN_SHU_LIANG, &Order_Money_Line::stock},
                                      {ZONG_JIN_E, &Order_Money_Line::gross},
                                      {ZHE_KOU_JIN_E, &Order_Money_Line::discount},
                                      {CHENG_BEN_JIA, &Order_Money_Line::costPrice},
                                      {CHENG_BEN_JIN_E, &Order_Money_Line::cost},
                                      {TI_CHENG_JIN_E, &Order_Money_Line::commission},
                                      {LI_RUN_JIN_E, &Order_Money_Line::profit},
                                      {JI_FEN, &Order_Money_Line::points},
                                      {JIN_JIA, &Order_Money_Line::purchasePrice}};

struct Text_Column {
    const char* field;
    QString Order_Money_Line::*member;
};
const Text_Column Text_Columns[] = {
    {ID, &Order_Money_Line::lineKey},          {TIAO_MA, &Order_Money_Line::barcode},
    {PIN_MING, &Order_Money_Line::name},       {DAN_WEI, &Order_Money_Line::unit},
    {GUI_GE, &Order_Money_Line::spec},         {ID1, &Order_Money_Line::itemId},
    {HUO_HAO, &Order_Money_Line::articleNo},   {LEI_BIE, &Order_Money_Line::category},
    {PIN_PAI, &Order_Money_Line::brand},       {YAN_SE, &Order_Money_Line::colour},
    {CHI_MA, &Order_Money_Line::size},         {CAI_ZHI, &Order_Money_Line::material},
    {CHAN_DI, &Order_Money_Line::origin},      {XIAO_SHOU_YUAN, &Order_Money_Line::salesman},
    {SHOU_YIN_YUAN, &Order_Money_Line::cashier}, {SHOU_YIN_TAI, &Order_Money_Line::till},
    {GONG_YING_SHANG, &Order_Money_Line::supplier}, {GONG_SI_MING_CHENG, &Order_Money_Line::shopName},
    {YE_WU_LEI_XING, &Order_Money_Line::businessType}, {HUI_YUAN_KA_HAO, &Order_Money_Line::memberCard},
    {YOU_HUI_MA, &Order_Money_Line::promoCode}, {CANG_KU, &Order_Money_Line::warehouse},
    {BEI_ZHU, &Order_Money_Line::note}};

// These three arrays run in step: index k picks the name, rate and value of one tax, and the same
// index is used in the line's taxNames, taxRates and taxes.
const char* const Tax_Names[3] = {Tax_Name1, Tax_Name2, Tax_Name3};
const char* const Tax_Rates[3] = {Tax_Rate1, Tax_Rate2, Tax_Rate3};
const char* const Tax_Values[3] = {Tax_Value1, Tax_Value2, Tax_Value3};

// The column's position in the lines table (its bit of blankNumbers).
quint64 Blank_Bit(const char* field)
{
    // Built once, on the first call, from the order of Sale_Line_Field_Defs, so moving a field
    // there changes which bit stands for it.
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> p;
        const QList<TFieldDef>& defs = Sale_Line_Field_Defs();
        for (int i = 0; i < defs.size(); ++i) p.insert(defs[i].Name, i);
        return p;
    }();
    // The field at position 5 gives 1 << 5 = 32, and the 51 fields fit the 64 bits. A name that is
    // not defined would get position 0, the first field's bit, so pass defined columns only.
    return quint64(1) << positions.value(QLatin1String(field));
}

TField* Field(TDataSet& row, const char* name) { return row.FieldByName(QLatin1String(name)); }
const TField* Field(const TDataSet& row, const char* name) { return row.FieldByName(QLatin1String(name)); }

Tri_Flag Flag_Of(const TField* f)
{
    // Empty is a state of its own and must be tested before the value, or it would be taken for a
    // yes or no.
    if (f->IsNull()) return Tri_Flag::Unset;
    return f->AsBoolean() ? Tri_Flag::True : Tri_Flag::False;
}

void Put_Flag(TField* f, Tri_Flag v)
{
    if (v == Tri_Flag::Unset) {
        if (!f->IsNull()) f->Clear();
        return;
    }
    const bool b = v == Tri_Flag::True;
    // The null test matters for False: an empty field that reads as false would look equal, stay
    // empty and come back as Unset.
    if (f->IsNull() || f->AsBoolean() != b) f->SetValue(b);
}

void Put_Text(TField* f, const QString& v)
{
    if (f->AsString() != v) f->SetAsString(v);
}

void Put_Money(TField* f, Currency v, bool blank)
{
    // The blank mark counts only while the value is 0: blank with 0 empties the field, blank with
    // 12.5 writes 12.5, and 0 without the mark writes a real 0.
    if (blank && v.isZero()) {
        if (!f->IsNull()) f->Clear();
    } else if (f->IsNull() || f->AsCurrency() != v) {
        f->SetAsCurrency(v);
    }
}

} // namespace

quint64 Sale_Line_Blank_Bit(const char* column) { return Blank_Bit(column); }

// Marks that are not read from a column here, such as gift, giftCard, discountable and taxFree,
// keep the values of a new line; a caller that needs them has to set them.
Order_Money_Line Sale_Line_Of_Row(const TDataSet& row)
{
    Order_Money_Line l;
    // Notes an empty field in blankNumbers before its value is taken, since the Currency alone
    // cannot tell an empty field from a stored 0.
    auto number = [&](const char* name) {
        const TField* f = Field(row, name);
        if (f->IsNull()) l.blankNumbers |= Blank_Bit(name);
        return f;
    };
    for (const Money_Column& c : Money_Columns) l.*c.member = number(c.field)->AsCurrency();
    for (int k = 0; k < 3; ++k) {
        l.taxRates[k] = number(Tax_Rates[k])->AsCurrency();
        l.taxes[k] = number(Tax_Values[k])->AsCurrency();
        l.taxNames[k] = Field(row, Tax_Names[k])->AsString();
    }
    for (const Text_Column& c : Text_Columns) l.*c.member = Field(row, c.field)->AsString();
    l.discountFlag = Flag_Of(Field(row, CAN_YU_DA_ZHE));
    l.pointsRules.earnsPoints = Flag_Of(Field(row, CAN_YU_JI_FEN));
    l.commissionFlag = Flag_Of(Field(row, CAN_YU_TI_CHENG));
    const TField* type = Field(row, JIA_GE_LEI_XING);
    // An empty field leaves priceType without a value, which stays distinct from a stored type 0.
    if (!type->IsNull()) l.priceType = type->AsInteger();
    const TField* time = Field(row, SHI_JIAN);
    if (!time->IsNull()) l.time = time->AsDateTime();
    return l;
}

// Neither starts an edit nor posts the row; both are left to the caller.
void Write_Sale_Line_Row(TDataSet& row, const Order_Money_Line& l)
{
    auto blank = [&](const char* name) { return (l.blankNumbers & Blank_Bit(name)) != 0; };
    for (const Money_Column& c : Money_Columns) Put_Money(Field(row, c.field), l.*c.member, blank(c.field));
    for (int k = 0; k < 3; ++k) {
        Put_Money(Field(row, Tax_Rates[k]), l.taxRates[k], blank(Tax_Rates[k]));
        Put_Money(Field(row, Tax_Values[k]), l.taxes[k], blank(Tax_Values[k]));
        Put_Text(Field(row, Tax_Names[k]), l.taxNames[k]);
    }
    for (const Text_Column& c : Text_Columns) Put_Text(Field(row, c.field), l.*c.member);
    Put_Flag(Field(row, CAN_YU_DA_ZHE), l.discountFlag);
    Put_Flag(Field(row, CAN_YU_JI_FEN), l.pointsRules.earnsPoints);
    Put_Flag(Field(row, CAN_YU_TI_CHENG), l.commissionFlag);
    TField* type = Field(row, JIA_GE_LEI_XING);
    // No price type empties the field, so that the row reads back without one.
    if (!l.priceType) {
        if (!type->IsNull()) type->Clear();
    } else if (type->IsNull() || type->AsInteger() != *l.priceType) {
        type->SetValue(*l.priceType);
    }
    TField* time = Field(row, SHI_JIAN);
    // An invalid time stands for no time and empties the field.
    if (!l.time.isValid()) {
        if (!time->IsNull()) time->Clear();
    } else if (time->IsNull() || time->AsDateTime() != l.time) {
        time->SetAsDateTime(l.time);
    }
}

namespace {

// The numeric columns a line keeps empty in its row: those of its blank
// bits whose value is still 0 (a value written clears the column's bit on
// the row read back).
quint64 Empty_Columns(const Order_Money_Line& l)
{
    quint64 empty = 0;
    auto keep = [&](const char* name, bool zero) {
        const quint64 bit = Blank_Bit(name);
        // Follows the rule of Put_Money: a marked column with 0 counts as empty, while one that
        // has since been given 3 does not, although its bit is still set.
        if ((l.blankNumbers & bit) && zero) empty |= bit;
    };
    for (const Money_Column& c : Money_Columns) keep(c.field, (l.*c.member).isZero());
    for (int k = 0; k < 3; ++k) {
        keep(Tax_Rates[k], l.taxRates[k].isZero());
        keep(Tax_Values[k], l.taxes[k].isZero());
    }
    return empty;
}

} // namespace

// Checks the columns first and the marks after them, and stops at the first mismatch, so the text
// names one difference even when there are several. An empty result means that none was found.
QString Sale_Line_Difference(const Order_Money_Line& a, const Order_Money_Line& b)
{
    auto text = [](const char* column, const QString& x, const QString& y) {
        // The three values are filled in one pass, so a name or note that itself contains %1 or %2
        // is shown as it stands.
        return QStringLiteral("%1 %2 / %3").arg(QLatin1String(column), x, y);
    };
    for (const Money_Column& c : Money_Columns)
        if (a.*c.member != b.*c.member) return text(c.field, (a.*c.member).toPlainString(), (b.*c.member).toPlainString());
    for (int k = 0; k < 3; ++k) {
        if (a.taxRates[k] != b.taxRates[k]) return text(Tax_Rates[k], a.taxRates[k].toPlainString(), b.taxRates[k].toPlainString());
        if (a.taxes[k] != b.taxes[k]) return text(Tax_Values[k], a.taxes[k].toPlainString(), b.taxes[k].toPlainString());
        if (a.taxNames[k] != b.taxNames[k]) return text(Tax_Names[k], a.taxNames[k], b.taxNames[k]);
    }
    // The line's key in ID is one of these columns, so two lines alike in all else but their keys
    // count as different.
    for (const Text_Column& c : Text_Columns)
        if (a.*c.member != b.*c.member) return text(c.field, a.*c.member, b.*c.member);
    auto flag = [](Tri_Flag f) { return QString::number(int(f)); };
    if (a.discountFlag != b.discountFlag) return text(CAN_YU_DA_ZHE, flag(a.discountFlag), flag(b.discountFlag));
    if (a.pointsRules.earnsPoints != b.pointsRules.earnsPoints)
        return text(CAN_YU_JI_FEN, flag(a.pointsRules.earnsPoints), flag(b.pointsRules.earnsPoints));
    if (a.commissionFlag != b.commissionFlag) return text(CAN_YU_TI_CHENG, flag(a.commissionFlag), flag(b.commissionFlag));
    // A dash shows a missing type, which keeps it apart from type 0 in the message.
    auto type = [](const std::optional<int>& t) { return t ? QString::number(*t) : QStringLiteral("-"); };
    if (a.priceType != b.priceType) return text(JIA_GE_LEI_XING, type(a.priceType), type(b.priceType));
    if (a.time != b.time) return text(SHI_JIAN, a.time.toString(Qt::ISODate), b.time.toString(Qt::ISODate));
    // Compares the columns that would be empty in the row, not blankNumbers itself, so a leftover
    // bit on a column with a value makes no difference. The sets are shown in hexadecimal:
    // position 5 alone reads 20.
    if (Empty_Columns(a) != Empty_Columns(b))
        return QStringLiteral("empty columns %1 / %2").arg(Empty_Columns(a), 0, 16).arg(Empty_Columns(b), 0, 16);
    // The marks the money rules read.
    auto yes = [](bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); };
    if (a.discountable != b.discountable) return QStringLiteral("discountable %1 / %2").arg(yes(a.discountable), yes(b.discountable));
    if (a.gift != b.gift) return QStringLiteral("gift %1 / %2").arg(yes(a.gift), yes(b.gift));
    if (a.giftCard != b.giftCard) return QStringLiteral("gift card %1 / %2").arg(yes(a.giftCard), yes(b.giftCard));
    // A gift's row holds its gift's mark only, whether it is tax exempt or not.
    if (a.taxFree != b.taxFree && !a.gift && !b.gift)
        return QStringLiteral("tax free %1 / %2").arg(yes(a.taxFree), yes(b.taxFree));
    if (a.remainder != b.remainder) return QStringLiteral("remainder %1 / %2").arg(int(a.remainder)).arg(int(b.remainder));
    if (a.listPriceOnly != b.listPriceOnly) return QStringLiteral("list price only");
    if (a.lowestPrice != b.lowestPrice) return QStringLiteral("lowest price");
    return QString();
}
