#pragma once
// What the birthday reminder searches for: the two keys of one day and the
// member statement that finds the members born on it.
//
// A stored birthday (HUI_YUAN_BIAO.SHENG_RI) is "MM-DD" (Gregorian) or
// "农历 MM-DD" (lunar). The Gregorian key of a day finds only the Gregorian
// birthdays holding it, the lunar key ("农历 " + the lunar MM-DD) only lunar
// ones: a lunar birthday "农历 03-15" is not a birthday on 15 March.
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

struct Birthday_Remind_Keys {
    QString gregorian;   // "03-15"
    QString lunar;       // "农历 02-16"; "农历 -" outside the lunar table
    QString lunarKey;    // the lunar month and day alone: "02-16"
};
Birthday_Remind_Keys Birthday_Remind_Keys_Of(const QDate& day);

// "select * from HUI_YUAN_BIAO where ..." with the named parameters
// GONG_LI_SHENG_RI, NONG_LI_SHENG_RI and NONG_LI (the lunar mark).
QString Birthday_Remind_Statement();
// Its condition alone, for other lists of the same members.
QString Birthday_Remind_Condition();
QVariantMap Birthday_Remind_Params(const Birthday_Remind_Keys& keys);
// The same for the two keys alone: an empty key finds nothing (never every
// birthday of its calendar).
QVariantMap Birthday_Remind_Params(const QString& gregorianKey, const QString& lunarKey);

// The label under the date box: "农历：" + the lunar month and day of the
// day ("农历：二月(闰)初五"); "农历：" alone outside the lunar table.
QString Birthday_Remind_Label(const QDate& day);

// A member list the reminder reloads, by its target key (letter case
// ignored). The member window's list is "ZQuery_HUI_YUAN_BIAO"; the member
// picker registers "sms" for its list. A key with no list does nothing.
using Birthday_List_Target = std::function<void(const Birthday_Remind_Keys& keys)>;
void Set_Birthday_List_Target(const QString& targetKey, Birthday_List_Target target);
// Reloads the list of the key; false when no list answers to it.
bool Reload_Birthday_List(const QString& targetKey, const Birthday_Remind_Keys& keys);
