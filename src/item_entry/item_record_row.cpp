/*
 * Copies the current row of an item dataset into plain values, so that a sale line can be built
 * without the dataset at hand.
 */
#include "item_entry/item_record_row.h"

Item_Record_Values Item_Record_Of_Row(const TDataSet& item)
{
    auto text = [&](const char* name) { return item.FieldByName(QLatin1String(name))->AsString(); };
    auto money = [&](const char* name) { return item.FieldByName(QLatin1String(name))->AsCurrency(); };
    auto flag = [&](const char* name) {
        // NULL is kept apart from False, so a reader of the values can tell a flag that was not
        // set from one switched off.
        const TField* f = item.FieldByName(QLatin1String(name));
        if (f->IsNull()) return Tri_Flag::Unset;
        return f->AsBoolean() ? Tri_Flag::True : Tri_Flag::False;
    };
    auto value = [&](const char* name) -> std::optional<Currency> {
        // FindField with the null test lets a row without the column pass and gives nullopt, as
        // NULL does; a stored 0 still comes back as 0.
        const TField* f = item.FindField(QLatin1String(name));
        if (!f || f->IsNull()) return std::nullopt;
        return f->AsCurrency();
    };
    Item_Record_Values v;
    v.itemId = text("ID");
    v.barcode = text("TIAO_MA");
    v.name = text("PIN_MING");
    v.category = text("LEI_BIE");
    v.warehouse = text("CANG_KU");
    v.articleNo = text("HUO_HAO");
    v.brand = text("PIN_PAI");
    v.unit = text("DAN_WEI");
    v.spec = text("GUI_GE");
    v.colour = text("YAN_SE");
    v.size = text("CHI_MA");
    v.origin = text("CHAN_DI");
    v.material = text("CAI_ZHI");
    v.supplier = text("GONG_YING_SHANG");
    v.retail = money("LING_SHOU_JIA");
    v.memberPrice = money("HUI_YUAN_JIA");
    v.wholesalePrice = money("PI_FA_JIA");
    v.staffPrice = money("YUAN_GONG_JIA");
    v.purchasePrice = money("JIN_JIA");
    v.stock = money("KU_CUN_SHU_LIANG");
    v.discountable = flag("CAN_YU_DA_ZHE");
    v.earnsPoints = flag("CAN_YU_JI_FEN");
    v.earnsCommission = flag("CAN_YU_TI_CHENG");
    v.commission = value("TI_CHENG");
    v.points = value("JI_FEN");
    // The names keep the column order: index 0 is SHUI_LV1, index 2 is SHUI_LV3.
    v.taxNames = {text("SHUI_LV1"), text("SHUI_LV2"), text("SHUI_LV3")};
    return v;
}
