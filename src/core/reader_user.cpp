#include "core/reader_user.h"

#include "core/db_helpers.h"
#include "core/sql.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <QSqlQuery>

namespace {

QString randomText(int length, const char* alphabet)
{
    const int size = int(qstrlen(alphabet));
    QString out;
    for (int i = 0; i < length; ++i) out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(size)]);
    return out;
}

struct Reader {
    QString user;
    QString password;
    QString granted;   // the signature of the tables the grants were made for
};

Reader readReader(Connection& c)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select YONG_HU, MI_MA, SHOU_QUAN from %1").arg(Reader_Table));
    if (!q.next()) return {};
    return {q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString()};
}

// The shop's tables and views as the kept catalogue knows them, with the
// columns of those holding a secret column (their views follow them), as
// one signature: when it is the one the grants were last made for, a start
// asks the catalogue nothing more.
QString tablesSignature(Connection& c)
{
    const Schema_Catalogue& catalogue = Catalogue_Of(c);
    QStringList names;
    for (const QString& t : catalogue.tables) {
        if (t.startsWith(QLatin1String("RDB$")) || t.startsWith(QLatin1String("MON$"))
            || t.startsWith(QLatin1String("SEC$")))
            continue;
        const QStringList columns = catalogue.columns.value(t);
        if (std::any_of(columns.begin(), columns.end(), Is_Secret_Column))
            names << t + QLatin1Char(':') + columns.join(QLatin1Char(' '));
        else
            names << t;
    }
    names.sort();
    // The rule the grants follow is part of it: grants made by an older
    // rule (SELECT on the tables with passwords too) are looked at again.
    names.prepend(QStringLiteral("without-secrets"));
    return QString::fromLatin1(
        QCryptographicHash::hash(names.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The shop's tables and views (not the engine's own), each with whether it
// is a view.
QList<std::pair<QString, bool>> shopRelations(Connection& c)
{
    QList<std::pair<QString, bool>> out;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select trim(RDB$RELATION_NAME), iif(RDB$VIEW_BLR is null, 0, 1) "
                                             "from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0)=0 order by 1"));
    while (q.next()) out.append({q.value(0).toString().toUpper(), q.value(1).toInt() != 0});
    return out;
}

bool onServer(Connection& c) { return !c.params().host.trimmed().isEmpty(); }

} // namespace

bool Is_Secret_Column(const QString& column)
{
    static const QRegularExpression re(QStringLiteral("(^|_)(MI_MA|MI_YAO)(_|$)|PASSWORD|PASSWD|SECRET|TOKEN"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(column.trimmed()).hasMatch();
}

QString Reader_View_Of(const QString& table) { return QStringLiteral("V_") + table.trimmed().toUpper(); }

void Ensure_Reader_User(Connection& c, bool definitionsChanged)
{
    if (!Table_Exists(c, Reader_Table))
        Sql_Exec(c, QStringLiteral("CREATE TABLE %1 (YONG_HU VARCHAR(31), MI_MA VARCHAR(31), SHOU_QUAN VARCHAR(40))")
                        .arg(Reader_Table));
    else if (!Column_Exists(c, QStringLiteral("SHOU_QUAN"), Reader_Table))
        Add_Column(c, QStringLiteral("SHOU_QUAN"), Reader_Table, QStringLiteral("VARCHAR(40)"));
    Reader reader = readReader(c);
    if (reader.user.isEmpty()) {
        reader.user = QStringLiteral("CORVANE_R_") + randomText(8, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
        reader.password = randomText(20, "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
        Sql_Exec(c, QStringLiteral("insert into %1 (YONG_HU, MI_MA) values (?, ?)").arg(Reader_Table),
                 {reader.user, reader.password});
    }
    if (onServer(c)) {
        // The user lives on the server; a program's user that may not
        // create users leaves this to the server's administrator.
        try {
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME=?"),
                                   {reader.user});
            if (q.next() && q.value(0).toInt() == 0)
                Sql_Exec(c, QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(reader.user, reader.password));
        } catch (const DbError&) {
        }
    }
    const QString signature = tablesSignature(c);
    if (!definitionsChanged && signature == reader.granted) return;
    // A table with secret columns gets its view without them (again when
    // the table's columns changed since it was made).
    QSet<QString> withheld{Reader_Table};
    for (const auto& [relation, isView] : shopRelations(c)) {
        QStringList open;
        bool secret = false;
        for (const QString& column : Catalogue_Of(c).columns.value(relation)) {
            if (Is_Secret_Column(column)) secret = true;
            else open << column;
        }
        if (!secret) continue;
        withheld.insert(relation);
        if (isView || relation == Reader_Table || open.isEmpty()) continue;
        const QString view = Reader_View_Of(relation);
        if (Catalogue_Of(c).columns.value(view) == open) continue;
        QStringList quoted;
        for (const QString& column : open) quoted << QLatin1Char('"') + column + QLatin1Char('"');
        try {
            Sql_Exec(c, QStringLiteral("CREATE OR ALTER VIEW \"%1\" (%2) AS SELECT %2 FROM \"%3\"")
                            .arg(view, quoted.join(QStringLiteral(", ")), relation));
        } catch (const DbError&) {
            // Not the owner on a shared server (or a table of that name):
            // the table stays unreadable to the reader all the same.
        }
    }
    // SELECT on every other table and view of the shop; none on those
    // withheld (an older version granted it on every table).
    QSet<QString> granted;
    {
        QSqlQuery q = Sql_Exec(c,
                               QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where RDB$USER=? "
                                              "and RDB$USER_TYPE=8 and RDB$PRIVILEGE='S' and RDB$FIELD_NAME is null"),
                               {reader.user});
        while (q.next()) granted.insert(q.value(0).toString().toUpper());
    }
    try {
        for (const auto& found : shopRelations(c)) {
            const QString& relation = found.first;
            const bool wanted = !withheld.contains(relation);
            if (wanted && !granted.contains(relation))
                Sql_Exec(c, QStringLiteral("GRANT SELECT ON \"%1\" TO USER %2").arg(relation, reader.user));
            else if (!wanted && granted.contains(relation))
                Sql_Exec(c, QStringLiteral("REVOKE SELECT ON \"%1\" FROM USER %2").arg(relation, reader.user));
        }
    } catch (const DbError&) {
        // Not the owner on a shared server: the administrator grants and
        // revokes, and the next start looks again.
        return;
    }
    // The views made above are among the tables now.
    Sql_Exec(c, QStringLiteral("update %1 set SHOU_QUAN=?").arg(Reader_Table), {tablesSignature(c)});
}

ConnectionParams Reader_Params(Connection& c)
{
    const Reader reader = readReader(c);
    if (reader.user.isEmpty()) throw DbError(QStringLiteral("数据库没有只读查询用户。"));
    ConnectionParams p = c.params();
    p.user = reader.user;
    p.password = reader.password;
    return p;
}
