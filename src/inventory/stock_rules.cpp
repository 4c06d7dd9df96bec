/*
 * Decides the small questions of the stock windows from their arguments alone: quantities are
 * reckoned in Currency, box texts are checked, and the stock statement is put together as text.
 * The functions share no state, touch no database and need no order of calls.
 */
#include "inventory/stock_rules.h"

#include "core/unit_money.h"

Currency Count_Difference(Currency counted, Currency stock) { return counted - stock; }

Currency Count_After_Scan(std::optional<Currency> current, Currency q) { return current ? *current + q : q; }

Currency Typed_Count(const QString& answer)
{
    const QString t = answer.trimmed();
    return Is_Numeric(t) ? Text_To_Currency(t) : Currency::fromInt(1);
}

bool Is_Accumulate_Key(const QString& typed) { return typed == QStringLiteral("/"); }

QString Count_Stock_Statement(bool accumulate, bool byWarehouse)
{
    // COALESCE counts a NULL stock as 0, since NULL plus a count would stay NULL. The warehouse
    // clause is appended last, so its parameter follows the quantity and the id.
    QString sql = accumulate
        ? QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+? where ID=?")
        : QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=? where ID=?");
    if (byWarehouse) sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
    return sql;
}

std::optional<Write_Off_Refusal> Write_Off_Entry_Refusal(const QString& itemId, const QString& barcode,
                                                         const QString& quantity)
{
    if (itemId.trimmed().isEmpty()) return Write_Off_Refusal{QStringLiteral("商品不存在。"), QStringLiteral("Edit_TIAO_MA")};
    if (barcode.trimmed().isEmpty()) return Write_Off_Refusal{QStringLiteral("条码不能为空。"), QStringLiteral("Edit_TIAO_MA")};
    if (Text_To_Currency(quantity).isZero())
        return Write_Off_Refusal{QStringLiteral("请输入异动数量。"), QStringLiteral("Edit_SHU_LIANG")};
    return std::nullopt;
}
