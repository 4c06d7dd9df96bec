#pragma once
// The category rules (LEI_BIE_GUI_ZE_BIAO: per item category a discount
// rate, a points ratio and a tax-free flag) and the member-level rules
// (HUI_YUAN_GUI_ZE_BIAO: per spending threshold a level name, a discount
// rate, a points ratio and a tax-free flag) as the rules window adds them.
//
// Checkout reads them back: a sale line takes the rule of its category
// (UPPER(LEI_BIE)=UPPER(category), exactly one row), a paid sale the level
// of the highest threshold the member's spending reaches. So a category has
// one row (letter case and blanks around ignored) and a threshold one row:
// adding a rule for either replaces the rule that is there.
#include "core/currency.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Connection;

// Which row an added rule goes to: replaceId (0: a new row), and the other
// rows of the same key, which go (left by older versions or grid edits).
struct Rule_Add_Decision {
    int replaceId = 0;
    QList<int> dropIds;
    bool operator==(const Rule_Add_Decision&) const = default;
};
// rows: (ID, LEI_BIE) of every category rule. The lowest ID of the rows
// whose category equals the new one (trimmed, letter case ignored) is kept.
Rule_Add_Decision Category_Rule_Decision(const QList<QPair<int, QString>>& rows, const QString& category);
// rows: (ID, XIAO_FEI_JIN_E) of every level rule; the same for an equal
// threshold.
Rule_Add_Decision Level_Rule_Decision(const QList<QPair<int, Currency>>& rows, Currency threshold);

// The pick list after a rule: every stored entry kept, the typed name
// (trimmed) added at the end when it is not in it (letter case ignored).
QStringList Pick_List_With(const QStringList& stored, const QString& typed);

// The refusal of a rule as typed ("请输入类别名称。", "请输入消费金额。",
// "请输入级别名称。"), empty when it may be added.
QString Check_Category_Rule(const QString& category);
enum class Level_Rule_Refusal { None, Amount, Level };
Level_Rule_Refusal Check_Level_Rule(Currency threshold, const QString& level);
QString Level_Rule_Refusal_Text(Level_Rule_Refusal r);

struct Category_Rule_Values {
    QString category;         // trimmed when stored
    Currency discountRate;    // ZHE_KOU_LV, percent
    Currency pointsRatio;     // JI_FEN_BI
    bool taxFree = false;     // MIAN_SHUI
};
struct Level_Rule_Values {
    Currency threshold;       // XIAO_FEI_JIN_E
    QString level;            // JI_BIE, trimmed when stored
    Currency discountRate;
    Currency pointsRatio;
    bool taxFree = false;
};
// Adds or replaces the rule, and adds its name to the category (LEI_BIE) or
// level (LEI_XING) pick list, in one transaction; the rule row's ID.
// RI_QI and SHI_JIAN take the server's clock. DbError on failure (nothing
// written).
int Save_Category_Rule(Connection& c, const Category_Rule_Values& v);
int Save_Level_Rule(Connection& c, const Level_Rule_Values& v);
