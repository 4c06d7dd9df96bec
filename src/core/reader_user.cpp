#include "core/reader_user.h"
#include "core/lookup_basics.h"

#include "core/receipt_rows.h"

#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/lookup_statements.h"
#include "core/rights_table.h"
#include "core/sql.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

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
    if (!Fetch_Next(q)) return {};
    return {q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString()};
}

// What SHOU_QUAN begins with when the grants were made by the explicit
// list (an older version's signature is hexadecimal: never a capital L).
const QString List_Rule = QStringLiteral("L2");

bool onServer(Connection& c) { return !c.params().host.trimmed().isEmpty(); }

// RDB$OBJECT_TYPE and RDB$DEPENDENT_TYPE / RDB$DEPENDED_ON_TYPE values.
enum Object_Type : int {
    Relation = 0,
    View = 1,
    Computed_Column = 3,
    Procedure = 5,
    Exception = 7,
    Role = 13,
    Generator = 14,
    Function = 15,
    Package = 18,
    Package_Body = 19,
};

// An object as the catalogue's privileges and dependencies name it: tables
// and views share one kind (both are relations), a package's header and
// body are the package.
QString objectKey(int type, const QString& name)
{
    switch (type) {
    case Relation:
    case View: return QStringLiteral("R:") + name;
    case Procedure: return QStringLiteral("P:") + name;
    case Function: return QStringLiteral("F:") + name;
    case Package:
    case Package_Body: return QStringLiteral("K:") + name;
    default: return QString::number(type) + QLatin1Char(':') + name;
    }
}

QString columnKey(const QString& relation, const QString& column) { return relation + QLatin1Char('.') + column; }

// True when the value was not in the set before.
bool insertNew(QSet<QString>& set, const QString& value)
{
    if (set.contains(value)) return false;
    set.insert(value);
    return true;
}

struct Privilege {
    QString grantee;   // the reader or PUBLIC
    QString object;
    int objectType = Relation;
    QString privilege;   // S, I, U, D, R, X, G
    QString grantor;
};

struct Dependency {
    QString dependent;         // a view, a routine, a package; a computed column's relation
    QString dependentColumn;   // the computed column
    int dependentType = View;
    QString on;                // what it reads (a packaged routine: its package)
    QString onColumn;          // the column read, when a column
    int onType = Relation;
};

// Who may read what, as the catalogue says it now: the reader (its name and
// password as its table holds them), the reader's and PUBLIC's privileges
// on the shop's objects (not the engine's own), what every view, routine
// and computed column reads, the columns named like a secret, and the
// routines whose reading their dependencies do not show (a dynamic
// statement, an external body, a body the catalogue does not hold).
struct Access {
    QString reader;
    QString readerPassword;
    QList<Privilege> privileges;
    QList<Dependency> dependencies;
    QSet<QString> unfollowed;              // object keys
    QList<QPair<QString, QString>> named;   // relation, column: named like a secret
};

// The words a secret column's name holds (Is_Secret_Column decides; these
// only narrow what the catalogue sends).
const char* const Secret_Words[] = {"MI_MA", "MI_YAO", "PASSWORD", "PASSWD", "SECRET", "TOKEN"};

// Who reads who may read what: the program's user, which names the reader
// by its table, or the reader itself on its own connection (it may not read
// its table: the catalogue's CURRENT_USER names it, no password comes).
enum class Read_By { Program_User, Reader };

// One statement: a few hundred catalogue rows. Each row is its kind and
// seven values: the reader (name, password, ...), a privilege (grantee,
// object, -, object type, privilege, grantor, -), a dependency (dependent,
// its computed column, what it reads, dependent type, the column read, -,
// the type of what it reads), a routine not followed (name, -, -, type,
// -, -, -), a column named like a secret (relation, column, ...).
const QString& accessStatement(Read_By by)
{
    static const auto make = [](Read_By who) {
        QStringList words;
        for (const char* w : Secret_Words) words << QStringLiteral("f.RDB$FIELD_NAME containing '%1'").arg(QLatin1String(w));
        const QString reader = who == Read_By::Reader ? QStringLiteral("CURRENT_USER")
                                                      : QStringLiteral("(select first 1 trim(YONG_HU) from %1)").arg(Reader_Table);
        const QString readerRow = who == Read_By::Reader
                                      ? QStringLiteral("select 'U', trim(CURRENT_USER), null, null, null, null, null, null "
                                                       "from RDB$DATABASE")
                                      : QStringLiteral("select 'U', trim(YONG_HU), MI_MA, null, null, null, null, null from %1")
                                            .arg(Reader_Table);
        return QStringLiteral(
                   "select cast('P' as varchar(1)), cast(trim(p.RDB$USER) as varchar(63)), "
                   "cast(trim(p.RDB$RELATION_NAME) as varchar(63)), cast(null as varchar(63)), "
                   "cast(p.RDB$OBJECT_TYPE as integer), cast(trim(p.RDB$PRIVILEGE) as varchar(63)), "
                   "cast(trim(p.RDB$GRANTOR) as varchar(63)), cast(null as integer) "
                   "from RDB$USER_PRIVILEGES p where p.RDB$USER_TYPE=8 "
                   "and (p.RDB$USER=%1 or p.RDB$USER='PUBLIC') "
                   "and p.RDB$OBJECT_TYPE<>13 and not (p.RDB$OBJECT_TYPE in (0, 1) and exists (select 1 from RDB$RELATIONS r "
                   "where r.RDB$RELATION_NAME=p.RDB$RELATION_NAME and r.RDB$SYSTEM_FLAG=1)) "
                   "union all "
                   "select 'D', trim(coalesce(f.RDB$RELATION_NAME, d.RDB$DEPENDENT_NAME)), trim(f.RDB$FIELD_NAME), "
                   "trim(coalesce(d.RDB$PACKAGE_NAME, d.RDB$DEPENDED_ON_NAME)), d.RDB$DEPENDENT_TYPE, trim(d.RDB$FIELD_NAME), "
                   "null, iif(d.RDB$PACKAGE_NAME is null, d.RDB$DEPENDED_ON_TYPE, 18) "
                   "from RDB$DEPENDENCIES d left join RDB$RELATION_FIELDS f "
                   "on d.RDB$DEPENDENT_TYPE=3 and f.RDB$FIELD_SOURCE=d.RDB$DEPENDENT_NAME "
                   "where d.RDB$DEPENDENT_TYPE in (1, 3, 5, 15, 18, 19) "
                   "union all "
                   "select 'R', trim(coalesce(RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME)), null, null, "
                   "iif(RDB$PACKAGE_NAME is null, 5, 18), null, null, null from RDB$PROCEDURES "
                   "where coalesce(RDB$SYSTEM_FLAG, 0)=0 and (RDB$ENGINE_NAME is not null or (RDB$PACKAGE_NAME is null "
                   "and (RDB$PROCEDURE_SOURCE is null or RDB$PROCEDURE_SOURCE containing 'STATEMENT'))) "
                   "union all "
                   "select 'R', trim(coalesce(RDB$PACKAGE_NAME, RDB$FUNCTION_NAME)), null, null, "
                   "iif(RDB$PACKAGE_NAME is null, 15, 18), null, null, null from RDB$FUNCTIONS "
                   "where coalesce(RDB$SYSTEM_FLAG, 0)=0 and (RDB$ENGINE_NAME is not null or RDB$MODULE_NAME is not null "
                   "or (RDB$PACKAGE_NAME is null and (RDB$FUNCTION_SOURCE is null or RDB$FUNCTION_SOURCE containing 'STATEMENT'))) "
                   "union all "
                   "select 'R', trim(RDB$PACKAGE_NAME), null, null, 18, null, null, null from RDB$PACKAGES "
                   "where coalesce(RDB$SYSTEM_FLAG, 0)=0 "
                   "and (RDB$PACKAGE_BODY_SOURCE is null or RDB$PACKAGE_BODY_SOURCE containing 'STATEMENT') "
                   "union all "
                   "select 'C', trim(f.RDB$RELATION_NAME), trim(f.RDB$FIELD_NAME), null, null, null, null, null "
                   "from RDB$RELATION_FIELDS f where coalesce(f.RDB$SYSTEM_FLAG, 0)=0 and (%2) "
                   "union all %3")
            .arg(reader, words.join(QStringLiteral(" or ")), readerRow);
    };
    static const QString program = make(Read_By::Program_User);
    static const QString own = make(Read_By::Reader);
    return by == Read_By::Reader ? own : program;
}

void takeRow(Access& a, const QVariantList& v)
{
    const QString kind = v.value(0).toString();
    if (kind == QLatin1String("P"))
        a.privileges << Privilege{v.value(1).toString(), v.value(2).toString(), v.value(4).toInt(), v.value(5).toString(),
                                  v.value(6).toString()};
    else if (kind == QLatin1String("D"))
        a.dependencies << Dependency{v.value(1).toString(), v.value(2).toString(), v.value(4).toInt(),
                                     v.value(3).toString(), v.value(5).toString(), v.value(7).toInt()};
    else if (kind == QLatin1String("R"))
        a.unfollowed.insert(objectKey(v.value(4).toInt(), v.value(1).toString()));
    else if (kind == QLatin1String("C")) {
        if (Is_Secret_Column(v.value(2).toString())) a.named << qMakePair(v.value(1).toString(), v.value(2).toString());
    } else if (kind == QLatin1String("U") && a.reader.isEmpty()) {
        a.reader = v.value(1).toString();
        a.readerPassword = v.value(2).toString();
    }
}

// The program's user reads it with the upgrade's statements (in the
// transaction open on c, if any). The reader's look reads it as a small
// read, in its connection's standing read-only read-committed transaction:
// each row as last committed when it is read.
Access readAccess(Connection& c, Read_By by)
{
    Access a;
    if (by == Read_By::Reader) {
        const Lookup_Rows rows = Read_Small(c, accessStatement(by));
        for (const QVariantList& row : rows.rows) takeRow(a, row);
        return a;
    }
    QSqlQuery q = Sql_Exec(c, accessStatement(by));
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i) row << q.value(i);
        takeRow(a, row);
    }
    return a;
}

// What reads a secret: the columns that hold one (named like a password,
// every column of the reader's own table, a computed column built on one),
// the relations holding such a column, and the views and routines that read
// one, directly or through another view, routine or computed column (with
// the routines that may read anything).
struct Secrets {
    QSet<QString> computed;    // columnKey: computed from a secret
    QSet<QString> relations;   // holding a secret column
    QSet<QString> readers;     // objectKey

    bool column(const QString& relation, const QString& column) const
    {
        return relation == Reader_Table || Is_Secret_Column(column) || computed.contains(columnKey(relation, column));
    }
    bool relationHolds(const QString& relation) const { return relations.contains(relation); }
    // A privilege on it lets its holder read a secret.
    bool reads(int type, const QString& name) const
    {
        if (readers.contains(objectKey(type, name))) return true;
        return (type == Relation || type == View) && relationHolds(name);
    }
};

Secrets judge(const Access& access)
{
    Secrets s;
    s.relations.insert(Reader_Table);
    for (const auto& [relation, column] : access.named) s.relations.insert(relation);
    s.readers = access.unfollowed;
    // To the fixed point: each round adds what reads something found in the
    // rounds before (a chain of views is as long as its rounds; routines
    // that call each other end it all the same, nothing being added twice).
    for (bool added = true; added;) {
        added = false;
        for (const Dependency& d : access.dependencies) {
            const bool onRelation = d.onType == Relation || d.onType == View;
            const bool readsSecret = s.readers.contains(objectKey(d.onType, d.on))
                                     || (onRelation && !d.onColumn.isEmpty() && s.column(d.on, d.onColumn));
            if (!readsSecret) continue;
            if (d.dependentType == Computed_Column) {
                if (!d.dependentColumn.isEmpty() && insertNew(s.computed, columnKey(d.dependent, d.dependentColumn))) {
                    s.relations.insert(d.dependent);
                    added = true;
                }
            } else {
                added |= insertNew(s.readers, objectKey(d.dependentType, d.dependent));
            }
        }
    }
    return s;
}

// The employees' columns in the order of YUAN_GONG_BIAO: its own columns,
// then every right of the rights table (core/rights_table.h) in the
// table's order, with the shift's start (KAI_SHI_SHI_JIAN, no right) where
// the upgrade put it, after Q_SHOU_ZHI_JI_LU. A right added to the table is
// read through the view where the database has its column.
QStringList employeeViewColumns()
{
    QStringList out{
        QStringLiteral("ID"), QStringLiteral("DAI_MA"), QStringLiteral("XING_MING"), QStringLiteral("XING_BIE"),
        QStringLiteral("ZHI_WU"), QStringLiteral("YONG_JIN_LV"), QStringLiteral("ZHE_KOU_LV"),
        QStringLiteral("DIAN_HUA"), QStringLiteral("YOU_XIANG"), QStringLiteral("DI_ZHI"),
        QStringLiteral("SHENG_FEN"), QStringLiteral("CHENG_SHI"), QStringLiteral("GUO_JIA"),
        QStringLiteral("YOU_BIAN"), QStringLiteral("IM_HAO"), QStringLiteral("BEI_ZHU"), QStringLiteral("SHENG_RI"),
        QStringLiteral("SHENG_RI_NIAN"), QStringLiteral("ZHUANG_TAI"), QStringLiteral("TU_PIAN"),
        QStringLiteral("SHI_JIAN"),
    };
    const QString shiftStartAfter = Right_Name("Q_SHOU_ZHI_JI_LU").Text();
    for (const QString& right : Employee_Right_Columns()) {
        out << right;
        if (right == shiftStartAfter) out << QStringLiteral("KAI_SHI_SHI_JIAN");
    }
    return out;
}

// The columns this program defines for the tables it makes a view of, in
// their order, the secret one left out: the view names them, so that a
// column added to the table later (by hand, computed from the password or
// not) never joins it. Read afresh each time (the rights table may have
// grown in a test).
QHash<QString, QStringList> programViewColumns()
{
    static const QStringList members{
        QStringLiteral("ID"), QStringLiteral("KA_HAO"), QStringLiteral("JIAN_MA"), QStringLiteral("XING_MING"),
        QStringLiteral("XING_BIE"), QStringLiteral("SHENG_RI"), QStringLiteral("LEI_XING"),
        QStringLiteral("ZHE_KOU_LV"), QStringLiteral("JI_FEN_BI"), QStringLiteral("JI_FEN"), QStringLiteral("JIN_E"),
        QStringLiteral("CI_SHU"), QStringLiteral("XIAO_FEI_CI_SHU"), QStringLiteral("XIAO_FEI_SHU_LIANG"),
        QStringLiteral("XIAO_FEI_JIN_E"), QStringLiteral("XIAO_FEI_RI_QI"), QStringLiteral("DIAN_HUA"),
        QStringLiteral("YOU_XIANG"), QStringLiteral("DI_ZHI"), QStringLiteral("IM_HAO"), QStringLiteral("YOU_BIAN"),
        QStringLiteral("CHENG_SHI"), QStringLiteral("SHENG_FEN"), QStringLiteral("GUO_JIA"),
        QStringLiteral("MIAN_SHUI"), QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("KAI_KA_RI_QI"),
        QStringLiteral("JIE_SHU_RI_QI"), QStringLiteral("SHI_JIAN"), QStringLiteral("BEI_ZHU"),
        QStringLiteral("ZHUANG_TAI"), QStringLiteral("TU_PIAN"),
    };
    return {{QStringLiteral("YUAN_GONG_BIAO"), employeeViewColumns()}, {QStringLiteral("HUI_YUAN_BIAO"), members}};
}

// The columns of a table's view as this database can have it: the
// program's columns of the table that the table has and that hold no
// secret (one the administrator made computed from a password stays out).
// Empty for a table this program makes no view of.
QStringList viewColumns(const Schema_Catalogue& catalogue, const Secrets& secrets, const QString& table)
{
    QStringList out;
    const QStringList present = catalogue.columns.value(table);
    for (const QString& column : programViewColumns().value(table))
        if (present.contains(column) && !secrets.column(table, column)) out << column;
    return out;
}

// The program's tables that are there, with the columns of those holding a
// secret column (their views follow them), as one signature: when it is the
// one the grants were last made for, and the program's views are as they
// should be, a start makes no grant and no view.
QString tablesSignature(const Schema_Catalogue& catalogue, const Secrets& secrets)
{
    QStringList names;
    for (const QString& t : Reader_Program_Tables()) {
        if (!catalogue.tables.contains(t)) continue;
        if (secrets.relationHolds(t))
            names << t + QLatin1Char(':') + catalogue.columns.value(t).join(QLatin1Char(' '));
        else
            names << t;
    }
    names.sort();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(names.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha1).toHex());
    return List_Rule + hash.left(40 - List_Rule.size());
}

// True when a view of the program's is not what it should be: other
// columns, or it reads a secret (it was changed by hand).
bool programViewsAmiss(const Schema_Catalogue& catalogue, const Secrets& secrets)
{
    const QHash<QString, QStringList> views = programViewColumns();
    for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
        const QString& table = it.key();
        if (!catalogue.tables.contains(table) || !secrets.relationHolds(table)) continue;
        const QString view = Reader_View_Of(table);
        const QStringList columns = viewColumns(catalogue, secrets, table);
        if (columns.isEmpty()) continue;
        if (catalogue.columns.value(view) != columns || secrets.reads(View, view)) return true;
    }
    return false;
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

// The list made again: each program table without a secret column, the
// program's view of each with one (made again when it is not as it should
// be), SELECT granted on each the reader lacks; once, at the first start
// of this rule, what an older version granted beyond the list is taken
// back. True when a definition or a grant changed.
bool makeList(Connection& c, Reader& reader, const Access& access, const Secrets& secrets)
{
    const Schema_Catalogue& catalogue = Catalogue_Of(c);
    const bool olderRule = !reader.granted.startsWith(List_Rule);
    bool changed = false;
    QSet<QString> wanted;
    for (const QString& table : Reader_Program_Tables()) {
        if (!catalogue.tables.contains(table)) continue;
        if (!secrets.relationHolds(table)) {
            wanted.insert(table);
            continue;
        }
        const QStringList columns = viewColumns(catalogue, secrets, table);
        if (columns.isEmpty()) continue;
        const QString view = Reader_View_Of(table);
        if (catalogue.columns.value(view) != columns || secrets.reads(View, view)) {
            QStringList quoted;
            for (const QString& column : columns) quoted << QLatin1Char('"') + column + QLatin1Char('"');
            try {
                Sql_Exec(c, QStringLiteral("CREATE OR ALTER VIEW \"%1\" (%2) AS SELECT %2 FROM \"%3\"")
                                .arg(view, quoted.join(QStringLiteral(", ")), table));
                changed = true;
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
    for (const Privilege& p : access.privileges)
        if (p.grantee == reader.user && p.privilege == QLatin1String("S") && p.objectType == Relation)
            granted.insert(p.object);
    try {
        for (const QString& relation : shopRelations(c)) {
            const bool want = wanted.contains(relation);
            if (want && !granted.contains(relation)) {
                Sql_Exec(c, QStringLiteral("GRANT SELECT ON \"%1\" TO USER %2").arg(relation, reader.user));
                changed = true;
            } else if (!want && granted.contains(relation) && olderRule) {
                Sql_Exec(c, QStringLiteral("REVOKE SELECT ON \"%1\" FROM USER %2").arg(relation, reader.user));
                changed = true;
            }
        }
    } catch (const DbError&) {
        // Not the owner on a shared server: the administrator grants, and
        // the next start looks again.
        return changed;
    }
    const QString signature = tablesSignature(Catalogue_Of(c), secrets);
    if (signature != reader.granted) {
        Sql_Exec(c, QStringLiteral("update %1 set SHOU_QUAN=?").arg(Reader_Table), {signature});
        reader.granted = signature;
    }
    return changed;
}

QString privilegeName(const QString& letter)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("S"), QStringLiteral("SELECT")},     {QStringLiteral("I"), QStringLiteral("INSERT")},
        {QStringLiteral("U"), QStringLiteral("UPDATE")},     {QStringLiteral("D"), QStringLiteral("DELETE")},
        {QStringLiteral("R"), QStringLiteral("REFERENCES")}, {QStringLiteral("X"), QStringLiteral("EXECUTE")},
        {QStringLiteral("G"), QStringLiteral("USAGE")},
    };
    return names.value(letter);
}

QString objectWord(int type)
{
    switch (type) {
    case Relation:
    case View: return QStringLiteral("TABLE");
    case Procedure: return QStringLiteral("PROCEDURE");
    case Function: return QStringLiteral("FUNCTION");
    case Package: return QStringLiteral("PACKAGE");
    case Generator: return QStringLiteral("SEQUENCE");
    case Exception: return QStringLiteral("EXCEPTION");
    default: return QString();
    }
}

// A privilege as the user reads it: "YUAN_GONG_BIAO 的读取权限（授予所有用户）".
QString describe(const Privilege& p, const QString& reader)
{
    static const QHash<QString, QString> rights{
        {QStringLiteral("S"), QStringLiteral("读取")}, {QStringLiteral("I"), QStringLiteral("添加")},
        {QStringLiteral("U"), QStringLiteral("修改")}, {QStringLiteral("D"), QStringLiteral("删除")},
        {QStringLiteral("R"), QStringLiteral("引用")}, {QStringLiteral("X"), QStringLiteral("执行")},
        {QStringLiteral("G"), QStringLiteral("使用")},
    };
    const QString right = rights.value(p.privilege, QStringLiteral("其他"));
    const QString who = p.grantee == reader ? QStringLiteral("只读查询用户") : QStringLiteral("所有用户");
    return QStringLiteral("%1 的%2权限（授予%3）").arg(p.object, right, who);
}

// A privilege the reader must not hold: one of the reader's or PUBLIC's
// that lets it read a secret (*secret then), and one of the reader's but
// SELECT (it reads and does nothing else).
bool mustGo(const Privilege& p, const QString& reader, const Secrets& secrets, bool* secret)
{
    *secret = secrets.reads(p.objectType, p.object);
    return *secret || (p.grantee == reader && p.privilege != QLatin1String("S"));
}

void noteOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text)) list << text;
}

// True when the engine refused a revoke for the program's user's rights
// (not the grantor, the database's owner or SYSDBA), not for a passing
// fault (a lock, a cancel, the link lost).
bool refusedForRights(const DbError& e)
{
    if (e.connectionLost() || !e.fromEngine()) return false;
    const QString text = e.detail();
    return text.contains(QLatin1String("permission"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("owner"), Qt::CaseInsensitive);
}

// Every privilege the reader must not hold is taken back, from whoever
// granted it, and the log says so (at once; or, inside the caller's
// transaction, in *notes for the caller to log once it has committed). A
// privilege the program's user may not take back (not the grantor, the
// database's owner or SYSDBA) stays, and the log says that; one that reads
// a secret is named among those kept. Inside the caller's transaction any
// other failure of a revoke ends the take-back (DbError): the caller rolls
// back, and no revoke of it stays without the others.
Reader_Grants takeBack(Connection& c, const QString& reader, const Access& access, const Secrets& secrets,
                       QStringList* notes = nullptr)
{
    Reader_Grants out;
    QSet<QString> done;
    const auto log = [notes](const QString& line) {
        if (notes) *notes << line;
        else qWarning("%s", qPrintable(line));
    };
    for (const Privilege& p : access.privileges) {
        bool secret = false;
        if (!mustGo(p, reader, secrets, &secret)) continue;
        const QString name = privilegeName(p.privilege);
        const QString word = objectWord(p.objectType);
        const QString from = p.grantee == reader ? QStringLiteral("the free statements' reader") : p.grantee;
        if (name.isEmpty() || word.isEmpty()) {
            log(QStringLiteral("reader check: %1 of %2 on %3 cannot be taken back by the program")
                    .arg(p.privilege, from, p.object));
            if (secret) noteOnce(out.kept, describe(p, reader));
            continue;
        }
        const QString key = p.grantee + QLatin1Char('|') + name + QLatin1Char('|') + word + QLatin1Char('|') + p.object
                            + QLatin1Char('|') + p.grantor;
        if (!insertNew(done, key)) continue;
        const QString grantee = p.grantee == QLatin1String("PUBLIC") ? p.grantee : QStringLiteral("USER ") + p.grantee;
        QString statement = QStringLiteral("REVOKE %1 ON %2 \"%3\" FROM %4").arg(name, word, p.object, grantee);
        if (!p.grantor.isEmpty()) statement += QStringLiteral(" GRANTED BY \"%1\"").arg(p.grantor);
        const char* why = secret ? "it reads a password" : "the reader only reads";
        try {
            Sql_Exec(c, statement);
            log(QStringLiteral("reader check: %1 on %2 taken back from %3 (%4)")
                    .arg(name, p.object, from, QLatin1String(why)));
            noteOnce(out.taken, describe(p, reader));
        } catch (const DbError& e) {
            if (notes && !refusedForRights(e)) throw;
            log(QStringLiteral("reader check: %1 on %2 of %3 could not be taken back (%4): the database's owner or "
                               "SYSDBA must revoke it")
                    .arg(name, p.object, from, QLatin1String(why)));
            noteOnce(out.kept, describe(p, reader));
        }
    }
    return out;
}

// What the last look in this process left in place (a start's, then each
// free statement's).
QMutex keptMutex;
QStringList keptNow;

void noteKept(const QStringList& kept)
{
    QMutexLocker lock(&keptMutex);
    keptNow = kept;
}

// On a server the reader is a user of the server's, created when missing
// by a program's user that manages the server's users (SYSDBA, or one that
// sees other users than itself: a user that may not sees only its own row
// and is never made to try).
void ensureServerUser(Connection& c, const Reader& reader)
{
    try {
        const std::optional<QSqlRecord> r = Sql_Sole_Row(
            c,
            QStringLiteral("select (select count(*) from SEC$USERS where SEC$USER_NAME<>CURRENT_USER), "
                           "(select count(*) from SEC$USERS where SEC$USER_NAME=?), CURRENT_USER from RDB$DATABASE"),
            {reader.user});
        if (!r) return;
        const bool manages = r->value(0).toInt() > 0 || r->value(2).toString().trimmed() == QLatin1String("SYSDBA");
        if (manages && r->value(1).toInt() == 0)
            Sql_Exec(c, QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(reader.user, reader.password));
    } catch (const DbError&) {
    }
}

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
        QStringLiteral("YING_SHOU_YING_FU_BIAO"), QStringLiteral("ZHANG_HU_BIAO"), QStringLiteral("DAN_JU_PAI_DUI_BIAO"),
        QStringLiteral("DAN_JU_BIAO_JI_BIAO"), QStringLiteral("DAN_JU_HAO_BIAO"),
        // The item search's tables.
        QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO"), Lookup_Sql::Item_Fragment_Table, Lookup_Sql::Item_Number_Fragment_Table,
        Lookup_Sql::Item_Bit_Table, Lookup_Sql::Upgrade_Progress_Table,
        // The end of day's receipt rows.
        Receipt_Rows::Table,
        // The returned lines' links to their sold lines.
        Lookup_Sql::Returned_Lines_Table,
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
    if (onServer(c)) ensureServerUser(c, reader);
    // Every start: who may read what, compared with what the reader may
    // read.
    Access access = readAccess(c, Read_By::Program_User);
    Secrets secrets = judge(access);
    if (definitionsChanged || tablesSignature(Catalogue_Of(c), secrets) != reader.granted
        || programViewsAmiss(Catalogue_Of(c), secrets)) {
        if (makeList(c, reader, access, secrets)) {
            access = readAccess(c, Read_By::Program_User);
            secrets = judge(access);
        }
    }
    noteKept(takeBack(c, reader.user, access, secrets).kept);
}

QStringList Reader_Grants_Held(Connection& reader)
{
    const Access access = readAccess(reader, Read_By::Reader);
    if (access.reader.isEmpty()) throw DbError(QStringLiteral("数据库没有只读查询用户。"));
    const Secrets secrets = judge(access);
    QStringList held;
    for (const Privilege& p : access.privileges) {
        bool secret = false;
        if (mustGo(p, access.reader, secrets, &secret)) noteOnce(held, describe(p, access.reader));
    }
    // Nothing held: nothing kept either (what a look finds is the take-back's).
    if (held.isEmpty()) noteKept({});
    return held;
}

Reader_Grants Take_Back_Reader_Grants(Connection& c)
{
    QStringList notes;
    Reader_Grants grants;
    {
        Transaction t(c);
        const Access access = readAccess(c, Read_By::Program_User);
        if (access.reader.isEmpty()) throw DbError(QStringLiteral("数据库没有只读查询用户。"));
        grants = takeBack(c, access.reader, access, judge(access), &notes);
        t.commit();
    }
    for (const QString& line : notes) qWarning("%s", qPrintable(line));
    noteKept(grants.kept);
    return grants;
}

QStringList Reader_Grants_Kept()
{
    QMutexLocker lock(&keptMutex);
    return keptNow;
}

QString Reader_Grants_Taken_Text(const QStringList& taken)
{
    return QStringLiteral("数据库中有让只读查询读取密码或修改数据的授权，已收回：%1。此查询没有执行，请重新执行。")
        .arg(taken.join(QStringLiteral("；")));
}

QString Reader_Grants_Not_Taken_Text(const QStringList& held)
{
    return QStringLiteral("数据库中有让只读查询读取密码或修改数据的授权：%1。此查询没有执行，收回授权没有成功，请重新执行。")
        .arg(held.join(QStringLiteral("；")));
}

QString Reader_Grants_Kept_Text(const QStringList& kept)
{
    return QStringLiteral("数据库中有让只读查询读取密码或修改数据的授权：%1。本收银台连接数据库的用户无权收回，"
                          "请由数据库的所有者或SYSDBA收回。收回之前，管理员以外的员工不能执行SQL数据查询。")
        .arg(kept.join(QStringLiteral("；")));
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
