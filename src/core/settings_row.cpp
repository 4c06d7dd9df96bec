/*
 * Runs its query once, on construction. Later calls answer by column name from the kept rows. The
 * typed readers go through value(), where a missing row, a missing column and NULL all become an
 * invalid QVariant.
 */
#include "core/settings_row.h"

Settings_Row::Settings_Row(Connection& c, const QString& sql, const QVariantList& params)
    : m_rows(Read_Small(c, sql, params, 1))
{
}

Settings_Row Settings_Row::Of_Table(Connection& c, const QString& table)
{
    // A table name cannot be a bound parameter, so it is joined into the text.
    return Settings_Row(c, QStringLiteral("select * from ") + table);
}

bool Settings_Row::isNull(const QString& column) const
{
    if (m_rows.rows.isEmpty()) return true;
    const int i = m_rows.indexOf(column);
    return i < 0 || m_rows.rows.constFirst().value(i).isNull();
}

QVariant Settings_Row::value(const QString& column) const
{
    if (isNull(column)) return QVariant();
    return m_rows.rows.constFirst().value(m_rows.indexOf(column));
}

QString Settings_Row::text(const QString& column) const
{
    const QVariant v = value(column);
    if (!v.isValid()) return QString();
    if (v.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

bool Settings_Row::flag(const QString& column) const
{
    const QVariant v = value(column);
    if (!v.isValid()) return false;
    // The raw value is scaled, so 0.5 also counts as set.
    return Currency::fromVariant(v).raw() != 0;
}

int Settings_Row::integer(const QString& column) const
{
    const QVariant v = value(column);
    if (!v.isValid()) return 0;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (ok) return n;
    // Text such as "2.75" fails toInt; dividing the scaled value drops the fraction, giving 2.
    return int(Currency::fromVariant(v).raw() / Currency::Scale);
}

Currency Settings_Row::money(const QString& column) const { return Currency::fromVariant(value(column)); }

void Settings_Row::keepOr(bool& target, const QString& column) const
{
    // NULL leaves the caller's default in target, where flag() alone would give false.
    if (!isNull(column)) target = flag(column);
}

void Settings_Row::keepOr(int& target, const QString& column) const
{
    if (!isNull(column)) target = integer(column);
}

void Settings_Row::keepOr(QString& target, const QString& column) const
{
    if (!isNull(column)) target = text(column);
}
