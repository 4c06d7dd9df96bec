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

// What SHOU_QUAN begins with when the grants were made by the explicit
// list (an older version's signature is hexadecimal: never a capital L).
const QString List_Rule = QStringLiteral("L2");

// The program's tables that are there, with the columns of those holding a
// secret column (their views follow them), as one signature: when it is the
// one the grants were last made for, a start asks the catalogue nothing
// more.
QString tablesSignature(Connection& c)
{
    const Schema_Catalogue& catalogue = Catalogue_Of(c);
    QStringList names;
    for (const QString& t : Reader_Program_Tables()) {
        if (!catalogue.tables.contains(t)) continue;
        const QStringList columns = catalogue.columns.value(t);
        if (std::any_of(columns.begin(), columns.end(), Is_Secret_Column))
            names << t + QLatin1Char(':') + columns.join(QLatin1Char(' '));
        else
            names << t;
    }
    names.sort();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(names.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha1).toHex());
    return List_Rule + hash.left(40 - List_Rule.size());
}

// The shop's relations (not the engine's own) the catalogue holds now.
QSet<QString> shopRelations(Connection& c)
{
    QSet<QString> out;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                             "where coalesce(RDB$SYSTEM_FLAG, 0)=0"));
    while (q.next()) out.insert(q.value(0).toString().toUpper());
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

const QStringList& Reader_Program_Tables()
{
    static const QStringList tables{
        // The delivered database.
        QStringLiteral("DA_YIN_JI_SHE_ZHI_BIAO"), QStringLiteral("DIAN_BIAO_SHE_ZHI_BIAO"),
        QStringLiteral("GONG_SI_XIN_XI_BIAO"), QStringLiteral("GONG_YING_SHANG_BIAO"), QStringLiteral("HUI_YUAN_BIAO"),
        QStringLiteral("JIN_HUO_BIAO"), QStringLiteral("JI_SHI_BIAO"), QStringLiteral("LI_PIN_KA_BIAO"),
        QStringLiteral("QIAN_XIANG_SHE_ZHI_BIAO"), QStringLiteral("RI_ZHI_BIAO"), QStringLiteral("SHANG_PIN_BIAO"),
        QStringLiteral("SHOU_YIN_TAI_SHE_ZHI_BIAO"), QStringLiteral("SHUI_LV_BIAO"), QStringLiteral("SHUI_LV_SHE_ZHI_BIAO"),
        QStringLiteral("SHU_XING_BIAO"), QStringLiteral("SONG_HUO_BIAO"), QStringLiteral("TIAO_MA_CHENG_SHE_ZHI_BIAO"),
        QStringLiteral("XIAN_SHI_PING_SHE_ZHI_BIAO"), QStringLiteral("XIAO_PIAO_SHE_ZHI_BIAO"),
        QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("YI_DONG_BIAO"), QStringLiteral("YOU_HUI_MA_BIAO"),
        QStringLiteral("YUAN_GONG_BIAO"), QStringLiteral("ZHI_FU_BIAO"),
        // Made by the upgrade.
        QStringLiteral("CANG_KU_BIAO"), QStringLiteral("CHAI_LING_BIAO"), QStringLiteral("DIAO_BO_BIAO"),
        QStringLiteral("DUO_JI_JIA_GE_BIAO"), QStringLiteral("ER_WEI_MA_BIAO"), QStringLiteral("HUI_YUAN_GUI_ZE_BIAO"),
        QStringLiteral("JIAO_BAN_BIAO"), QStringLiteral("JI_FEN_DUI_HUAN_BIAO"), QStringLiteral("KUN_BANG_BIAO"),
        QStringLiteral("LEI_BIE_GUI_ZE_BIAO"), QStringLiteral("PAN_DIAN_BIAO"), QStringLiteral("QIAN_ZHANG_BIAO"),
        QStringLiteral("SHENG_JI_JI_LU_BIAO"), QStringLiteral("SHOU_ZHI_BIAO"), QStringLiteral("XIAO_SHOU_LAN_SHE_ZHI_BIAO"),
        QStringLiteral("YING_SHOU_YING_FU_BIAO"), QStringLiteral("ZHANG_HU_BIAO"),
        // The item search's tables.
        QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO"), QStringLiteral("SHANG_PIN_PIAN_DUAN_BIAO"),
        QStringLiteral("SHANG_PIN_SHU_ZI_PIAN_DUAN_BIAO"), QStringLiteral("WEI_ZHI_BIAO"),
    };
    return tables;
}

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
    // Grants made by an older rule: whatever it granted beyond the list
    // goes, once.
    const bool olderRule = !reader.granted.startsWith(List_Rule);
    // The list: each program table without a secret column, the view
    // without them of each with one (made again when the table's columns
    // changed since it was made).
    QSet<QString> wanted;
    QSet<QString> withheld{Reader_Table};
    const QSet<QString> present = shopRelations(c);
    for (const QString& table : Reader_Program_Tables()) {
        if (!present.contains(table)) continue;
        QStringList open;
        bool secret = false;
        for (const QString& column : Catalogue_Of(c).columns.value(table)) {
            if (Is_Secret_Column(column)) secret = true;
            else open << column;
        }
        if (!secret) {
            wanted.insert(table);
            continue;
        }
        withheld.insert(table);
        if (open.isEmpty()) continue;
        const QString view = Reader_View_Of(table);
        if (Catalogue_Of(c).columns.value(view) != open) {
            QStringList quoted;
            for (const QString& column : open) quoted << QLatin1Char('"') + column + QLatin1Char('"');
            try {
                Sql_Exec(c, QStringLiteral("CREATE OR ALTER VIEW \"%1\" (%2) AS SELECT %2 FROM \"%3\"")
                                .arg(view, quoted.join(QStringLiteral(", ")), table));
            } catch (const DbError&) {
                // Not the owner on a shared server (or a table of that
                // name): the table stays unreadable to the reader all the
                // same.
                continue;
            }
        }
        wanted.insert(view);
    }
    QSet<QString> granted;
    {
        QSqlQuery q = Sql_Exec(c,
                               QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where RDB$USER=? "
                                              "and RDB$USER_TYPE=8 and RDB$PRIVILEGE='S' and RDB$FIELD_NAME is null"),
                               {reader.user});
        while (q.next()) granted.insert(q.value(0).toString().toUpper());
    }
    try {
        for (const QString& relation : shopRelations(c)) {
            const bool want = wanted.contains(relation);
            if (want && !granted.contains(relation))
                Sql_Exec(c, QStringLiteral("GRANT SELECT ON \"%1\" TO USER %2").arg(relation, reader.user));
            else if (!want && granted.contains(relation) && (withheld.contains(relation) || olderRule))
                Sql_Exec(c, QStringLiteral("REVOKE SELECT ON \"%1\" FROM USER %2").arg(relation, reader.user));
        }
    } catch (const DbError&) {
        // Not the owner on a shared server: the administrator grants and
        // revokes, and the next start looks again.
        return;
    }
    // The views made above are among the relations now.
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
