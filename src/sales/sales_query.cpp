/*
 * Opens a query by turning its named parameters into positional ones, running it and copying the
 * whole result into the dataset's rows. Column names and kinds are worked out on the first run of
 * a statement on a connection and kept in a map shared by all objects of the class; later runs
 * reuse them and skip the request for the result's record. Values are then converted by the kept
 * kinds, column by column, so a kept layout has to match the table until the map is cleared.
 */
#include "sales/sales_query.h"

#include "foundation/sql.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// defs and types run in parallel, one entry per result column in select order.
struct Layout {
    QList<TFieldDef> defs;
    QList<TFieldType> types;
};

QHash<QString, Layout>& layouts()
{
    static QHash<QString, Layout> l;
    return l;
}

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The statement with '?' for every ":NAME" outside quotes, and the names in order.
QString positional(const QString& sql, QStringList& names)
{
    QString out;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Finds the closing quote, stepping over doubled ones, so 'it''s :x' is copied whole
            // and :x in it is no parameter. Without a closing quote the rest of the text is
            // copied.
            int j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c))) j += (sql[j] == c) ? 2 : 1;
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j])) ++j;
            // A name used twice is listed twice, to match its two question marks.
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The same field kinds the dataset layer gives a query's columns.
TFieldType kindOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return TFieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // The precision is the number of decimals: a 64-bit column with 2 decimals becomes
        // Currency, one with none stays LargeInt.
        return f.precision() > 0 ? TFieldType::Currency : TFieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return f.precision() > 0 ? TFieldType::Currency : TFieldType::Float;
    case QMetaType::QByteArray:
        return f.precision() > 0 ? TFieldType::Memo : TFieldType::Blob;
    case QMetaType::QDateTime: return TFieldType::DateTime;
    case QMetaType::QDate: return TFieldType::Date;
    case QMetaType::QTime: return TFieldType::Time;
    case QMetaType::Bool: return TFieldType::Boolean;
    default: return TFieldType::String;
    }
}

QVariant valueOf(TFieldType type, const QVariant& v)
{
    // Null has to be caught first, or the conversions below would turn it into 0, false or empty
    // text.
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (type) {
    case TFieldType::Currency:
        if (v.metaType().id() == QMetaType::QString) return QVariant::fromValue(Currency::fromString(v.toString()));
        return QVariant::fromValue(Currency::fromVariant(v));
    case TFieldType::Memo: return QString::fromUtf8(v.toByteArray());
    case TFieldType::Blob: return v.toByteArray();
    case TFieldType::Integer: return v.toInt();
    case TFieldType::LargeInt: return v.toLongLong();
    case TFieldType::Float: return v.toDouble();
    case TFieldType::DateTime: return v.toDateTime();
    case TFieldType::Date: return v.toDate();
    case TFieldType::Time: return v.toTime();
    case TFieldType::Boolean: return v.toBool();
    default: return v.toString();
    }
}

} // namespace

// Clears the layouts of every connection, so the next open of each statement reads its columns
// afresh.
void TSales_Query::Forget_Column_Layouts()
{
    layouts().clear();
}

void TSales_Query::DoOpen()
{
    if (SQL().trimmed().isEmpty()) throw DataSetError(QStringLiteral("查询没有语句。"));
    Connection& c = GetConnection();
    if (!c.isConnected()) throw DataSetError(QStringLiteral("数据库没有连接。"));
    QStringList names;
    const QString text = positional(SQL(), names);
    QVariantList values;
    for (const QString& name : names) values << ParamByName(name)->Value();
    QSqlQuery q = Sql_Exec(c, text, values);
    if (!q.isSelect()) throw DataSetError(QStringLiteral("语句没有返回数据。"));
    // Built from the positional text, so statements that differ only in parameter names or values
    // share one layout.
    const QString key = c.name() + QLatin1Char('\n') + text;
    auto it = layouts().constFind(key);
    if (it == layouts().constEnd()) {
        Layout l;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            const TFieldType t = kindOf(f);
            // Only text columns carry a size: a reported length of 80 gives 20, and an unknown
            // length of -1 gives 0.
            l.defs.append(TFieldDef{f.name(), t, t == TFieldType::String ? qMax(0, f.length() / 4) : 0, false});
            l.types << t;
        }
        it = layouts().insert(key, l);
    }
    ClearRows();
    // The iterator points into the shared map until the last row is read, so the map must not be
    // cleared during the loop.
    DefineFields(it->defs);
    while (q.next()) {
        RowPtr row = NewRow();
        for (int i = 0; i < it->types.size(); ++i) row->values[i] = valueOf(it->types[i], q.value(i));
        AddRow(row);
    }
    // next() returns false at the end and on an error alike. After an error the rows read so far
    // are dropped, so a partial result is not taken for a full one.
    if (q.lastError().isValid()) {
        ClearRows();
        throw DbError(q.lastError().text());
    }
}
