#include "core/reader_user.h"

#include "core/db_helpers.h"
#include "core/sql.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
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

// The shop's tables and views as the kept catalogue knows them, as one
// signature: when it is the one the grants were last made for, a start asks
// the catalogue nothing more.
QString tablesSignature(Connection& c)
{
    QStringList names;
    for (const QString& t : Catalogue_Of(c).tables)
        if (!t.startsWith(QLatin1String("RDB$")) && !t.startsWith(QLatin1String("MON$"))
            && !t.startsWith(QLatin1String("SEC$")))
            names << t;
    names.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(names.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool onServer(Connection& c) { return !c.params().host.trimmed().isEmpty(); }

} // namespace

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
    // SELECT on every table and view of the shop but the one above.
    const QString signature = tablesSignature(c);
    if (!definitionsChanged && signature == reader.granted) return;
    QStringList missing;
    QSqlQuery q = Sql_Exec(c,
                           QStringLiteral("select trim(r.RDB$RELATION_NAME) from RDB$RELATIONS r "
                                          "where coalesce(r.RDB$SYSTEM_FLAG, 0)=0 and r.RDB$RELATION_NAME<>? "
                                          "and not exists (select 1 from RDB$USER_PRIVILEGES p "
                                          "where p.RDB$USER=? and p.RDB$USER_TYPE=8 and p.RDB$PRIVILEGE='S' "
                                          "and p.RDB$RELATION_NAME=r.RDB$RELATION_NAME and p.RDB$FIELD_NAME is null)"),
                           {Reader_Table, reader.user});
    while (q.next()) missing << q.value(0).toString();
    q.finish();
    for (const QString& relation : missing) {
        try {
            Sql_Exec(c, QStringLiteral("GRANT SELECT ON \"%1\" TO USER %2").arg(relation, reader.user));
        } catch (const DbError&) {
            // Not the owner on a shared server: the administrator grants,
            // and the next start looks again.
            return;
        }
    }
    Sql_Exec(c, QStringLiteral("update %1 set SHOU_QUAN=?").arg(Reader_Table), {signature});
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
