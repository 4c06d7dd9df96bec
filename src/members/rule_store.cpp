/*
 * Decides where an added category or level rule goes and writes it together with its pick list
 * entry. The decision and pick list functions work on rows already read and return what should
 * change, while the two save functions read the rows, ask for the decision and carry it out inside
 * one Write_Document body. One name comparison, blind to letter case and outer blanks, serves both
 * the category rows and the pick lists, so the two agree on what counts as the same name. The
 * checks are separate calls; saving does not run them.
 */
#include "members/rule_store.h"

#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/sql.h"
#include "widgets/unit_properties.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// Collects the IDs of the rows whose key matches, keeps the lowest and marks the rest for
// deletion. Rows (7, "A"), (3, "a"), (9, "B") against "a" give replaceId 3 and dropIds {7}; no
// match leaves replaceId at 0, which writeRuleRow takes as an insert.
template <class Key, class Same>
Rule_Add_Decision ruleDecision(const QList<QPair<int, Key>>& rows, Same same)
{
    QList<int> ids;
    for (const auto& r : rows)
        if (same(r.second)) ids << r.first;
    // The selects that feed this have no order by, so the sort is what makes the kept row the one
    // with the lowest ID.
    std::sort(ids.begin(), ids.end());
    Rule_Add_Decision d;
    if (ids.isEmpty()) return d;
    d.replaceId = ids.takeFirst();
    d.dropIds = ids;
    return d;
}

bool sameRuleName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Writes the rule row: an update of the kept row or a new row (its ID taken
// once, kept across reruns), then removes the other rows of its key.
int writeRuleRow(Connection& c, const QString& table, const Rule_Add_Decision& d, int& newId,
                 const QStringList& columns, const QVariantList& values)
{
    for (int id : d.dropIds)
        Sql_Exec(c, QStringLiteral("delete from %1 where ID=?").arg(table), {id});
    if (d.replaceId) {
        QStringList sets;
        for (const QString& col : columns) sets << col + QStringLiteral("=?");
        QVariantList params = values;
        // The ID goes last because its marker stands in the where clause, after the markers of the
        // set list.
        params << d.replaceId;
        Sql_Exec(c,
                 QStringLiteral("update %1 set %2, RI_QI=CURRENT_DATE, SHI_JIAN=CURRENT_TIMESTAMP where ID=?")
                     .arg(table, sets.join(QStringLiteral(", "))),
                 params);
        return d.replaceId;
    }
    if (!newId) newId = Next_Generator_Id(c, table);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    // The ID fills the first marker and the values follow, so values must match columns in number
    // and order; four columns make five markers in all.
    QVariantList params{newId};
    params << values;
    Sql_Exec(c,
             QStringLiteral("insert into %1 (ID, %2, RI_QI, SHI_JIAN) values (?, %3, CURRENT_DATE, CURRENT_TIMESTAMP)")
                 .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             params);
    return newId;
}

void addRuleToPickList(Connection& c, const QString& list, const QString& name)
{
    const QStringList stored = Read_Pick_List(c, list);
    const QStringList after = Pick_List_With(stored, name);
    if (after != stored) Write_Pick_List(c, list, after);
}

QVariant ruleMoneyValue(Currency v) { return Sql_Bind_Value(QVariant::fromValue(v)); }

} // namespace

Rule_Add_Decision Category_Rule_Decision(const QList<QPair<int, QString>>& rows, const QString& category)
{
    return ruleDecision(rows, [&](const QString& stored) { return sameRuleName(stored, category); });
}

Rule_Add_Decision Level_Rule_Decision(const QList<QPair<int, Currency>>& rows, Currency threshold)
{
    return ruleDecision(rows, [&](Currency stored) { return stored == threshold; });
}

// A blank name returns the list unchanged, which addRuleToPickList then sees as nothing to write.
// With "Gold" stored, " gold " adds nothing and " Silver " appends "Silver".
QStringList Pick_List_With(const QStringList& stored, const QString& typed)
{
    QStringList out = stored;
    const QString name = typed.trimmed();
    if (name.isEmpty()) return out;
    const bool known = std::any_of(stored.begin(), stored.end(), [&](const QString& e) { return sameRuleName(e, name); });
    if (!known) out << name;
    return out;
}

QString Check_Category_Rule(const QString& category)
{
    return category.trimmed().isEmpty() ? QStringLiteral("请输入类别名称。") : QString();
}

// The threshold is tested first, so a rule with both fields wrong is refused for its amount.
Level_Rule_Refusal Check_Level_Rule(Currency threshold, const QString& level)
{
    if (threshold <= Currency()) return Level_Rule_Refusal::Amount;
    if (level.trimmed().isEmpty()) return Level_Rule_Refusal::Level;
    return Level_Rule_Refusal::None;
}

QString Level_Rule_Refusal_Text(Level_Rule_Refusal r)
{
    switch (r) {
    case Level_Rule_Refusal::Amount: return QStringLiteral("请输入消费金额。");
    case Level_Rule_Refusal::Level: return QStringLiteral("请输入级别名称。");
    case Level_Rule_Refusal::None: break;
    }
    return QString();
}

int Save_Category_Rule(Connection& c, const Category_Rule_Values& v)
{
    const QString table = QStringLiteral("LEI_BIE_GUI_ZE_BIAO");
    const QString category = v.category.trimmed();
    // Declared outside the body so that a rerun finds the ID already taken; rows is declared
    // inside so that each run starts from an empty list.
    int newId = 0, id = 0;
    Write_Document(c, [&] {
        QList<QPair<int, QString>> rows;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID, LEI_BIE from LEI_BIE_GUI_ZE_BIAO"));
        while (q.next()) rows << qMakePair(q.value(0).toInt(), q.value(1).toString());
        id = writeRuleRow(c, table, Category_Rule_Decision(rows, category), newId,
                          {QStringLiteral("LEI_BIE"), QStringLiteral("ZHE_KOU_LV"), QStringLiteral("JI_FEN_BI"),
                           QStringLiteral("MIAN_SHUI")},
                          {category, ruleMoneyValue(v.discountRate), ruleMoneyValue(v.pointsRatio), v.taxFree ? 1 : 0});
        addRuleToPickList(c, QStringLiteral("LEI_BIE"), category);
    });
    return id;
}

int Save_Level_Rule(Connection& c, const Level_Rule_Values& v)
{
    const QString table = QStringLiteral("HUI_YUAN_GUI_ZE_BIAO");
    const QString level = v.level.trimmed();
    int newId = 0, id = 0;
    Write_Document(c, [&] {
        QList<QPair<int, Currency>> rows;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID, XIAO_FEI_JIN_E from HUI_YUAN_GUI_ZE_BIAO"));
        while (q.next()) rows << qMakePair(q.value(0).toInt(), Currency::fromVariant(q.value(1)));
        // The match is on the threshold alone, so replacing a rule may change its level name, and
        // two thresholds may share one name.
        id = writeRuleRow(c, table, Level_Rule_Decision(rows, v.threshold), newId,
                          {QStringLiteral("XIAO_FEI_JIN_E"), QStringLiteral("JI_BIE"), QStringLiteral("ZHE_KOU_LV"),
                           QStringLiteral("JI_FEN_BI"), QStringLiteral("MIAN_SHUI")},
                          {ruleMoneyValue(v.threshold), level, ruleMoneyValue(v.discountRate), ruleMoneyValue(v.pointsRatio),
                           v.taxFree ? 1 : 0});
        addRuleToPickList(c, QStringLiteral("LEI_XING"), level);
    });
    return id;
}
