#include "picker/item_list_sql.h"

#include "core/item_fragments.h"
#include "core/lookup_sql.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool Is_Number_Search_Field(const char* field)
{
    for (const char* n : {"LING_SHOU_JIA", "HUI_YUAN_JIA", "XIAO_SHOU_SHU_LIANG", "KU_CUN_SHU_LIANG"})
        if (qstrcmp(n, field) == 0) return true;
    return false;
}

// A number column's text holds only digits, "." and "-": a text with
// anything else cannot be in it.
bool Could_Be_Number(const QString& text)
{
    static const QRegularExpression numberText(QStringLiteral("^[-.0-9]*$"));
    return numberText.match(text).hasMatch();
}

} // namespace

const char* const Item_List_Columns =
    "ID,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,JIN_JIA,LING_SHOU_JIA,HUI_YUAN_JIA,PI_FA_JIA,"
    "XIAO_SHOU_SHU_LIANG,KU_CUN_SHU_LIANG,YUAN_GONG_JIA,SHUI_LV1,SHUI_LV2,SHUI_LV3,PIN_PAI,YAN_SE,CHI_MA,"
    "CAI_ZHI,CHAN_DI,CAN_YU_DA_ZHE,CAN_YU_JI_FEN,CAN_YU_TI_CHENG,HUO_HAO,GONG_YING_SHANG,ZHUANG_TAI,SHI_JIAN,"
    "KU_CUN_XIA_XIAN,TI_CHENG,JI_FEN,CANG_KU";

const char* const Item_Search_Fields[9] = {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE", "LING_SHOU_JIA",
                                           "HUI_YUAN_JIA", "XIAO_SHOU_SHU_LIANG", "KU_CUN_SHU_LIANG"};

QString Item_List_From(const Picker_List_Filter& filter)
{
    if (filter.mode != Picker_List_Filter::Mode::Search || !filter.searchTable) return QStringLiteral("SHANG_PIN_BIAO");
    // A text of three characters or more: its candidates from the search
    // index, and from the number columns when it may be a number.
    if (filter.fragments && Lookup_Sql::Item_Fragments_Find(filter.text))
        return Lookup_Sql::Items_Containing_Fragments_From(Could_Be_Number(filter.text), false, filter.fragmentsWhole);
    // A search whose text cannot be a number reads only text columns: every
    // one of them is in the item search table.
    if (!Could_Be_Number(filter.text)) return Lookup_Sql::Items_Containing_From;
    return QStringLiteral("SHANG_PIN_BIAO");
}

QString Item_List_Where(const Picker_List_Filter& filter, QVariantMap* params)
{
    QString where;
    switch (filter.mode) {
    case Picker_List_Filter::Mode::All:
        where = QStringLiteral(" where ZHUANG_TAI=1");
        break;
    case Picker_List_Filter::Mode::Category:
        where = QStringLiteral(" where UPPER(LEI_BIE)=UPPER(CAST(:LEI_BIE AS VARCHAR(8191))) and ZHUANG_TAI=1");
        params->insert(QStringLiteral("LEI_BIE"), Lookup_Sql::Text(filter.text));
        break;
    case Picker_List_Filter::Mode::Barcode:
        // Inactive items are found too.
        where = QStringLiteral(" where UPPER(TIAO_MA)=UPPER(CAST(:S AS VARCHAR(8191)))");
        params->insert(QStringLiteral("S"), Lookup_Sql::Text(filter.text));
        break;
    case Picker_List_Filter::Mode::Search: {
        // Any shown field contains the text, letter case ignored; inactive
        // items are found too.
        // A number column's text holds only digits, "." and "-": a text with
        // anything else cannot be in it, and the column is not read.
        const bool couldBeNumber = Could_Be_Number(filter.text);
        QStringList parts;
        for (const char* f : Item_Search_Fields) {
            if (!couldBeNumber && Is_Number_Search_Field(f)) continue;
            parts << QStringLiteral("%1 containing CAST(:S AS VARCHAR(8191))").arg(QLatin1String(f));
        }
        where = QStringLiteral(" where (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
        params->insert(QStringLiteral("S"), Lookup_Sql::Text(filter.text));
        break;
    }
    }
    if (!filter.warehouse.isEmpty()) {
        where += QStringLiteral(" and UPPER(CANG_KU)=UPPER(CAST(:CANG_KU AS VARCHAR(8191)))");
        params->insert(QStringLiteral("CANG_KU"), Lookup_Sql::Text(filter.warehouse));
    }
    return where;
}

QString Item_List_Order(const Picker_List_Filter& filter)
{
    // A text search reads every item in the table's order and sorts the few
    // it finds: walking the order's index would fetch every item in that
    // order, one scattered page at a time.
    if (filter.mode == Picker_List_Filter::Mode::Search)
        return filter.bySales ? QStringLiteral(" order by XIAO_SHOU_SHU_LIANG+0 desc, ID") : QStringLiteral(" order by ID+0");
    return filter.bySales ? QStringLiteral(" order by XIAO_SHOU_SHU_LIANG desc") : QStringLiteral(" order by ID");
}

namespace {
QString Item_List_Select(const Picker_List_Filter& filter, int first, const QString& extraColumns, QVariantMap* params)
{
    QString sql = QStringLiteral("select ");
    if (first > 0) sql += QStringLiteral("first %1 ").arg(first);
    sql += QLatin1String(Item_List_Columns) + extraColumns;
    return sql + QStringLiteral(" from ") + Item_List_From(filter) + Item_List_Where(filter, params) + Item_List_Order(filter);
}
} // namespace

QString Item_List_Statement(const Picker_List_Filter& filter, int first, QVariantMap* params)
{
    // A text search counts its rows and sums their stock in the same pass.
    return Item_List_Select(filter, first,
                            filter.mode == Picker_List_Filter::Mode::Search
                                ? QStringLiteral(", count(*) over () as LIST_ROWS, sum(KU_CUN_SHU_LIANG) over () as LIST_STOCK")
                                : QString(),
                            params);
}

QString Item_List_Rows_Statement(const Picker_List_Filter& filter, int first, QVariantMap* params)
{
    return Item_List_Select(filter, first, QString(), params);
}

QString Item_List_Total_Statement(const Picker_List_Filter& filter, QVariantMap* params)
{
    return QStringLiteral("select count(*) as N, sum(KU_CUN_SHU_LIANG) as TOTAL from ") + Item_List_From(filter)
         + Item_List_Where(filter, params);
}
