#include "item_entry/scale_barcodes.h"

#include "widgets/settings_cache.h"

Scale_Layout Scale_Layout_From_Settings()
{
    Scale_Layout l;
    l.enabled = Scale_Barcode_Enabled;
    l.amountCode = Scale_Amount_Code;
    l.weightCode = Scale_Weight_Code;
    l.flag = Scale_Flag_Code;
    l.itemDigits = Scale_Item_Digits;
    l.valueDigits = Scale_Value_Digits;
    l.integerDigits = Scale_Integer_Digits;
    l.decimalDigits = Scale_Decimal_Digits;
    l.checkDigits = Scale_Check_Digits;
    return l;
}
