/*
 * Builds the birthday search on HUI_YUAN_BIAO and routes its keys to a registered list. A day
 * becomes a Gregorian key and a marked lunar key, bound by name to the placeholders of the
 * condition. Separately, a list registers a callback under a target key, and a reload hands the
 * search keys to that callback.
 */
#include "members/birthday_remind.h"

#include "members/lunar_calendar.h"

#include <QHash>

namespace {

const QString Remind_Lunar_Mark = QStringLiteral("农历");

// Built on first call, so a registration made during static initialisation still finds it.
QHash<QString, Birthday_List_Target>& birthdayTargets()
{
    static QHash<QString, Birthday_List_Target> targets;
    return targets;
}

} // namespace

Birthday_Remind_Keys Birthday_Remind_Keys_Of(const QDate& day)
{
    Birthday_Remind_Keys k;
    // 5 March gives "03-05"; without the year the key can match a birthday of any year.
    k.gregorian = day.toString(QStringLiteral("MM-dd"));
    k.lunarKey = Lunar_Birthday_Key(day);
    k.lunar = Remind_Lunar_Mark + QLatin1Char(' ') + k.lunarKey;
    return k;
}

QString Birthday_Remind_Condition()
{
    // "containing" finds the key anywhere in the stored text, letter case
    // ignored; a Gregorian key leaves the lunar birthdays out.
    return QStringLiteral("((SHENG_RI containing :GONG_LI_SHENG_RI) "
                          "and not (SHENG_RI containing :NONG_LI)) or (SHENG_RI containing :NONG_LI_SHENG_RI)");
}

QString Birthday_Remind_Statement()
{
    return QStringLiteral("select * from HUI_YUAN_BIAO where ") + Birthday_Remind_Condition();
}

QVariantMap Birthday_Remind_Params(const Birthday_Remind_Keys& keys)
{
    return {{QStringLiteral("GONG_LI_SHENG_RI"), keys.gregorian},
            {QStringLiteral("NONG_LI"), Remind_Lunar_Mark},
            {QStringLiteral("NONG_LI_SHENG_RI"), keys.lunar}};
}

QVariantMap Birthday_Remind_Params(const QString& gregorianKey, const QString& lunarKey)
{
    // NULL matches nothing.
    auto key = [](const QString& k) { return k.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(k); };
    // The lunar key is tested for blank before the mark is prepended: the mark and a space alone
    // would match any stored text holding them.
    return {{QStringLiteral("GONG_LI_SHENG_RI"), key(gregorianKey)},
            {QStringLiteral("NONG_LI"), Remind_Lunar_Mark},
            {QStringLiteral("NONG_LI_SHENG_RI"),
             lunarKey.trimmed().isEmpty() ? key(QString()) : QVariant(Remind_Lunar_Mark + QLatin1Char(' ') + lunarKey.trimmed())}};
}

QString Birthday_Remind_Label(const QDate& day) { return QStringLiteral("农历：") + Lunar_Date_Caption(day); }

void Set_Birthday_List_Target(const QString& targetKey, Birthday_List_Target target)
{
    // An empty target unregisters the key; a second target under the same key, letter case
    // ignored, replaces the first.
    if (target) birthdayTargets().insert(targetKey.toLower(), std::move(target));
    else birthdayTargets().remove(targetKey.toLower());
}

bool Reload_Birthday_List(const QString& targetKey, const Birthday_Remind_Keys& keys)
{
    const auto it = birthdayTargets().constFind(targetKey.trimmed().toLower());
    if (it == birthdayTargets().constEnd()) return false;
    it.value()(keys);
    return true;
}
