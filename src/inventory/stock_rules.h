#pragma once
// The rules of count sheets, transfers and write-offs as plain functions
// without widgets: the count difference, the counted quantity after a scan,
// a typed count, the stock statement of a count sheet, the write-off check.
#include "core/currency.h"

#include <QString>
#include <optional>

// Counted minus book stock.
Currency Count_Difference(Currency counted, Currency stock);

// The counted quantity of a line after a scan of q: a new line (no current
// count) gets q, a line found by the accumulate rule its count plus q. With
// auto quantity on, q is 1 and nothing is asked.
Currency Count_After_Scan(std::optional<Currency> current, Currency q);

// A count typed into "修改数量 *" or "累加数量  /": the number typed, 1 when the
// answer is not a number.
Currency Typed_Count(const QString& answer);

// True for the character that runs "累加数量  /" anywhere in a sheet window
// (the main keyboard's "/" or the keypad's: both type "/").
bool Is_Accumulate_Key(const QString& typed);

// The stock statement a count sheet runs per line, with positional
// parameters (quantity, item id[, warehouse]): accumulate adds the count to
// the stock (relative), otherwise the stock is set to the count; a warehouse
// limits the statement to the item rows of that warehouse.
QString Count_Stock_Statement(bool accumulate, bool byWarehouse);

// The refusal of a write-off before the database is asked: no item chosen
// ("商品不存在。"), no barcode ("条码不能为空。"), a quantity of 0 or not a
// number ("请输入异动数量。"). focus: "Edit_TIAO_MA" or "Edit_SHU_LIANG".
struct Write_Off_Refusal {
    QString message;
    QString focus;
};
std::optional<Write_Off_Refusal> Write_Off_Entry_Refusal(const QString& itemId, const QString& barcode,
                                                         const QString& quantity);
