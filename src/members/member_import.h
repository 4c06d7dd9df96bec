#pragma once
// The member import: whether a staged row becomes a new member (a card no
// member has and that no earlier row of the list took) or is left out and
// why, and the writing of every new member in one transaction.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Connection;

// Why a staged row is left out; "" when it becomes a member.
//   card         the staged card, trimmed
//   cardExists   a member has the card already (letter case ignored)
//   takenByList  upper-cased cards the earlier rows of this import took
QString Member_Import_Skip_Reason(const QString& card, bool cardExists, const QSet<QString>& takenByList);

inline const QString Member_Import_Blank_Card = QStringLiteral("卡号为空");
inline const QString Member_Import_Card_Exists = QStringLiteral("此卡号的会员已存在");
inline const QString Member_Import_Card_Repeated = QStringLiteral("卡号在列表中重复，只导入第一行");

struct Member_Import_Result {
    int added = 0;
    int skipped = 0;
    QStringList reasons;   // one per staged row: "" when imported
};

// Writes every staged row (field name -> value, in grid order) that becomes
// a member, in one transaction: all of them or, on an error (DbError to the
// caller), none. New members are active.
Member_Import_Result Write_Member_Import(Connection& c, const QList<QVariantMap>& rows);
