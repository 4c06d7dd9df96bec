/*
 * Copies the scale barcode settings into a Scale_Layout at each call, so a caller that keeps the
 * result must call again to see changed settings.
 */
#include "item_entry/scale_barcodes.h"

#include "core/shop_settings.h"

Scale_Layout Scale_Layout_From_Settings()
{
    Scale_Layout l;
    l.enabled = Settings().Scale_Barcode_Enabled;
    l.amountCode = Settings().Scale_Amount_Code;
    l.weightCode = Settings().Scale_Weight_Code;
    l.flag = Settings().Scale_Flag_Code;
    l.itemDigits = Settings().Scale_Item_Digits;
    l.valueDigits = Settings().Scale_Value_Digits;
    l.integerDigits = Settings().Scale_Integer_Digits;
    l.decimalDigits = Settings().Scale_Decimal_Digits;
    l.checkDigits = Settings().Scale_Check_Digits;
    return l;
}
