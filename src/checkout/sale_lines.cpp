/*
 * Builds the column layout of an open sale's line table once and applies it to a memory dataset.
 * The definitions are made from the name constants in Sale_Line, kept for the life of the program,
 * and copied one by one into each table handed in. A table so defined ends up open and empty,
 * ready for lines.
 */
#include "checkout/sale_lines.h"

namespace {

// The order of the appends is the order of the fields, so a line moved here moves the column in
// each table defined from the list.
QList<TFieldDef> buildDefs()
{
    QList<TFieldDef> d;
    // Every field may stay empty: a field that no writer sets reads as empty
    // text (or 0), so none is declared required.
    auto text = [&](const char* n) { d.append({QString::fromLatin1(n), ftString, 255, false}); };
    auto real = [&](const char* n) { d.append({QString::fromLatin1(n), ftFloat, 0, false}); };
    auto money = [&](const char* n) { d.append({QString::fromLatin1(n), ftCurrency, 0, false}); };
    auto flag = [&](const char* n) { d.append({QString::fromLatin1(n), ftBoolean, 0, false}); };
    using namespace Sale_Line;
    text(ID);
    text(TIAO_MA);
    text(PIN_MING);
    text(DAN_WEI);
    text(GUI_GE);
    real(SHU_LIANG);
    real(YUAN_JIA);
    real(ZHE_KOU_LV);
    real(SHOU_JIA);
    real(SHI_SHOU_JIN_E);
    money(KU_CUN_SHU_LIANG);
    text(ID1);
    text(HUO_HAO);
    text(LEI_BIE);
    text(PIN_PAI);
    text(YAN_SE);
    text(CHI_MA);
    text(CAI_ZHI);
    text(CHAN_DI);
    money(ZONG_JIN_E);
    money(ZHE_KOU_JIN_E);
    money(CHENG_BEN_JIA);
    money(CHENG_BEN_JIN_E);
    money(TI_CHENG_JIN_E);
    money(LI_RUN_JIN_E);
    money(JI_FEN);
    text(Tax_Name1);
    money(Tax_Rate1);
    money(Tax_Value1);
    text(Tax_Name2);
    money(Tax_Rate2);
    money(Tax_Value2);
    text(Tax_Name3);
    money(Tax_Rate3);
    money(Tax_Value3);
    flag(CAN_YU_DA_ZHE);
    flag(CAN_YU_JI_FEN);
    flag(CAN_YU_TI_CHENG);
    text(XIAO_SHOU_YUAN);
    text(SHOU_YIN_YUAN);
    text(SHOU_YIN_TAI);
    text(GONG_YING_SHANG);
    text(GONG_SI_MING_CHENG);
    d.append({QString::fromLatin1(JIA_GE_LEI_XING), ftInteger, 3, false});
    text(YE_WU_LEI_XING);
    text(HUI_YUAN_KA_HAO);
    d.append({QString::fromLatin1(SHI_JIAN), ftDateTime, 0, false});
    text(YOU_HUI_MA);
    text(CANG_KU);
    text(BEI_ZHU);
    money(JIN_JIA);
    return d;
}

} // namespace

const QList<TFieldDef>& Sale_Line_Field_Defs()
{
    // Built on the first call only; later calls return the same list, so the reference stays
    // valid.
    static const QList<TFieldDef> defs = buildDefs();
    return defs;
}

void Define_Sale_Lines(TMemDataset& table)
{
    // Closed before its definitions are replaced, and created from the new ones before it is
    // opened; lines it held are not carried over.
    table.Close();
    table.FieldDefs.Clear();
    for (const TFieldDef& f : Sale_Line_Field_Defs())
        table.FieldDefs.Add(f.Name, f.DataType, f.Size, f.Required);
    table.CreateTable();
    table.Open();
}
