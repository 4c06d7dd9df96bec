#pragma once
// The limits of a scale-barcode layout, shared by the decoder at the till and
// the settings window that stores the layout.
#include <QtGlobal>

#include <initializer_list>

// The longest scale barcode a layout may describe (flag, item, value and check
// digits together) and the most integer digits of its value (an amount or a
// weight in the money type).
inline constexpr int Max_Scale_Barcode_Length = 32;
inline constexpr int Max_Scale_Integer_Digits = 12;

// True when every digit count is between 0 and the longest barcode, the
// whole barcode is no longer than Max_Scale_Barcode_Length and the integer
// digits fit the money type. Counts are taken as any integers (a layout
// stored from typed text), never summed before they are known to be small.
inline bool Scale_Layout_Fits(qint64 flagLength, qint64 itemDigits, qint64 valueDigits, qint64 integerDigits,
                              qint64 decimalDigits, qint64 checkDigits)
{
    for (const qint64 n : {flagLength, itemDigits, valueDigits, integerDigits, decimalDigits, checkDigits})
        if (n < 0 || n > Max_Scale_Barcode_Length) return false;
    if (integerDigits > Max_Scale_Integer_Digits) return false;
    return flagLength + itemDigits + valueDigits + checkDigits <= Max_Scale_Barcode_Length;
}
