/*
 * Keeps a table of rows in memory with a cursor over it, and lets fields read and write the row
 * the cursor stands on. m_rows owns the rows; m_view holds plain pointers to those that pass the
 * filter, in sorted order, plus the pending row of an insert; m_cur is an index into m_view, so a
 * change to one of the three must put the others right before signals go out. Edit, Append and
 * Insert work on a buffer (m_editValues) that reaches the store in Post or is dropped in Cancel;
 * moving, filtering and sorting settle an open edit first. Hooks such as DoOpen, FetchRows,
 * DoPostRow and DoDeleteRow connect the source of the rows. View signals go out at once or, while
 * controls are disabled, are merged and sent by EnableControls.
 */
#include "core/dataset.h"
#include <limits>
#include "core/dataset_filter.h"
#include "core/dialogs.h"
#include "core/unit_money.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- basics

void Abort() { throw EAbort(); }

bool Is_Float_Or_Bcd(TFieldType type)
{
    return type == TFieldType::Float || type == TFieldType::Currency;
}

// Boolean does not count as numeric, which decides two things here: columns of these types align
// right, and a display mask applies to them.
bool Is_Numeric_Type(TFieldType type)
{
    return type == TFieldType::Integer || type == TFieldType::LargeInt || Is_Float_Or_Bcd(type);
}

// A repeated name is taken as it comes; DefineFields gives the later ones a suffix when the fields
// are made.
void TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    m_defs.append(TFieldDef{name, type, size, required});
}

// Ignores case and gives the first match when a name is repeated, -1 when there is none.
int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {

// While this is empty, Format_Display_Value uses its built-in formatting.
TDisplayFormatter g_formatter;

// An invalid QVariant and a typed one without a value both count as an empty field.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Delphi-style date pattern ("yyyy-mm-dd hh:nn:ss") to a Qt pattern.
QString qtDatePattern(const QString& mask)
{
    // Walks the mask in runs of the same letter, ignoring case, and writes each run as its Qt
    // counterpart: "yyyy-mm-dd hh:nn:ss" becomes "yyyy-MM-dd HH:mm:ss".
    QString out;
    // The letter m has two meanings in a mask: minutes right after an hour, otherwise the month.
    // So "hh:mm" gives "HH:mm" while "yyyy-mm" gives "yyyy-MM"; n means minutes in either place.
    bool lastWasHour = false;
    for (int i = 0; i < mask.size();) {
        QChar c = mask[i];
        QChar lc = c.toLower();
        int run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == lc) ++run;
        // Quoted text is copied as a Qt literal with its letters untouched. A quote that is not
        // closed runs to the end of the mask.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = int(mask.indexOf(c, i + 1));
            if (j < 0) j = int(mask.size());
            out += QLatin1Char('\'') + mask.mid(i + 1, j - i - 1) + QLatin1Char('\'');
            i = j + 1;
            continue;
        }
        // Tested before the letter switch; otherwise the a and the m would be taken one by one and
        // the m read as a month or as minutes.
        if (mask.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        switch (lc.unicode()) {
        // Three or more y give a four-digit year, one or two a two-digit year.
        case 'y': out += QString(run >= 3 ? 4 : 2, QLatin1Char('y')); lastWasHour = false; break;
        case 'm':
            out += QString(qMin(run, 4), lastWasHour ? QLatin1Char('m') : QLatin1Char('M'));
            lastWasHour = false;
            break;
        case 'n': out += QString(qMin(run, 2), QLatin1Char('m')); lastWasHour = false; break;
        case 'd': out += QString(qMin(run, 4), QLatin1Char('d')); lastWasHour = false; break;
        case 'h': out += QString(qMin(run, 2), QLatin1Char('H')); lastWasHour = true; break;
        case 's': out += QString(qMin(run, 2), QLatin1Char('s')); lastWasHour = false; break;
        case 'z': out += QString(run >= 3 ? 3 : 1, QLatin1Char('z')); lastWasHour = false; break;
        default:
            // Letters without a meaning in the mask are quoted, or Qt could read them as pattern
            // letters of its own.
            if (c.isLetter()) out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
            else out += QString(run, c);
            // Spaces and colons keep the hour in mind, so the mm of "hh : mm" still means minutes;
            // another separator such as "-" ends it.
            if (!c.isSpace() && c != QLatin1Char(':')) lastWasHour = false;
        }
        i += run;
    }
    return out;
}

// Days since 1899-12-30 with the time as the fraction (the old date numbers).
double toDayNumber(const QDateTime& dt)
{
    static const QDate base(1899, 12, 30);
    qint64 days = base.daysTo(dt.date());
    // A day has 86,400,000 milliseconds, so 1900-01-01 06:00 gives 2 + 0.25 = 2.25. Before the
    // base date the fraction is still added: 1899-12-29 18:00 gives -1 + 0.75 = -0.25.
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days + frac;
}

QDateTime fromDayNumber(double d)
{
    static const QDate base(1899, 12, 30);
    // Floor, not truncation, is what undoes toDayNumber for negative numbers: -0.25 gives day -1
    // and the fraction 0.75, which is 1899-12-29 18:00 again.
    double whole = std::floor(d);
    QDate date = base.addDays(qint64(whole));
    int ms = int(std::llround((d - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0).addMSecs(ms));
}


// Stopping at 15 digits hides the noise of binary fractions: 0.1 + 0.2 prints as "0.3".
QString floatText(double d)
{
    // 15 significant digits, no exponent for ordinary amounts.
    QString s = QString::number(d, 'g', 15);
    return s;
}

// The common exit for a value that a field cannot take. It does not return, so callers need no
// result after it, as at the end of TField::AsBoolean.
[[noreturn]] void conversionError(const TField& f, const QVariant& v)
{
    throw DataSetError(QStringLiteral("“%1”不是字段“%2”的有效值。").arg(v.toString(), f.FieldName()));
}

// A field's text read as another type: blank reads as the empty value, a
// text parse (text, &ok) does not take is a conversion error.
template <typename T, typename Parse>
T parseFieldText(const TField& f, Parse parse)
{
    const QString t = f.AsString().trimmed();
    // T() is 0 for numbers and an invalid value for QDateTime, so a text field holding only spaces
    // reads as empty instead of raising an error.
    if (t.isEmpty()) return T();
    bool ok = false;
    T value = parse(t, &ok);
    if (!ok) conversionError(f, t);
    return value;
}

// Compares two canonical values of one field type; nulls first.
int compareValues(TFieldType type, const QVariant& a, const QVariant& b)
{
    bool na = isNull(a), nb = isNull(b);
    // Two nulls are equal and a null comes before a value. SortView turns the sign for a
    // descending sort, which puts nulls last there.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case TFieldType::Integer: return three(a.toInt(), b.toInt());
    case TFieldType::LargeInt: return three(a.toLongLong(), b.toLongLong());
    case TFieldType::Float: return three(a.toDouble(), b.toDouble());
    case TFieldType::Currency: return three(a.value<Currency>(), b.value<Currency>());
    case TFieldType::Date: return three(a.toDate(), b.toDate());
    case TFieldType::Time: return three(a.toTime(), b.toTime());
    case TFieldType::DateTime: return three(a.toDateTime(), b.toDateTime());
    case TFieldType::Boolean: return three(int(a.toBool()), int(b.toBool()));
    case TFieldType::Blob: return three(a.toByteArray(), b.toByteArray());
    // Text compares by character code, not by the rules of a language, so "B" comes before "a".
    default: {
        int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

// Used when a field is made and again when DefineFields finds that the type of a kept field has
// changed.
Qt::Alignment defaultAlignment(TFieldType t)
{
    return (Is_Numeric_Type(t) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

// Tries the fixed formats first and the locale last, and stops at the first that fits. ok must
// point to a bool, as it is written on each way out.
QDateTime Parse_Date_Time_Text(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss",
                                    "yyyy-MM-dd HH:mm", "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm",
                                    "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy-MM-ddTHH:mm:ss",
                                    "yyyy-MM-ddTHH:mm:ss.zzz"};
    // The whole text has to match a format, so "2024-03-05" without a time passes through this
    // loop and is taken by the date formats below.
    for (const char* f : formats) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) { *ok = true; return d; }
    }
    // A date alone stands for the start of that day. "20240305" is taken by the last of these
    // formats.
    static const char* dateFormats[] = {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"};
    for (const char* f : dateFormats) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) { *ok = true; return d.startOfDay(); }
    }
    // Because the locale comes last, a text that fits one of the fixed formats means the same date
    // under each locale setting.
    QDateTime d = QLocale().toDateTime(t, QLocale::ShortFormat);
    if (d.isValid()) { *ok = true; return d; }
    QDate dd = QLocale().toDate(t, QLocale::ShortFormat);
    if (dd.isValid()) { *ok = true; return dd.startOfDay(); }
    *ok = false;
    return QDateTime();
}

// Seconds may be missing: "8:05" gives 08:05:00. Failure shows only as an invalid QTime, so the
// caller has to test the result.
QTime Parse_Time_Text(const QString& text)
{
    const QString t = text.trimmed();
    QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!tm.isValid()) tm = QTime::fromString(t, QStringLiteral("H:mm"));
    return tm;
}

// A formatter set here takes over the display of each non-null value, masked or not; setting an
// empty one brings the built-in formatting back.
void Set_Display_Formatter(TDisplayFormatter formatter) { g_formatter = std::move(formatter); }

QString Format_Display_Value(const QVariant& value, const QString& mask)
{
    // Tested before the formatter is asked, so a formatter has no nulls to deal with.
    if (isNull(value)) return QString();
    if (g_formatter) return g_formatter(value, mask);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return mask.isEmpty() ? value.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                              : value.toDate().toString(qtDatePattern(mask));
    case QMetaType::QTime:
        return mask.isEmpty() ? value.toTime().toString(QStringLiteral("HH:mm:ss"))
                              : value.toTime().toString(qtDatePattern(mask));
    case QMetaType::QDateTime:
        return mask.isEmpty() ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : value.toDateTime().toString(qtDatePattern(mask));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        if (mask.isEmpty()) return value.toString();
        // A masked number goes through Currency, so the mask gets at most four decimals to work
        // with, even from a double.
        return Format_Money(mask, Currency::fromVariant(value));
    default:
        // The type id of Currency is given out at run time, so it cannot be a case label and is
        // compared here.
        if (value.metaType() == QMetaType::fromType<Currency>()) {
            if (mask.isEmpty()) return value.value<Currency>().toPlainString();
            return Format_Money(mask, value.value<Currency>());
        }
        return value.toString();
    }
}

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* ds, const QString& name, TFieldType type, int size, bool required)
    : m_dataSet(ds), m_name(name), m_type(type), m_size(size), m_required(required),
      m_alignment(defaultAlignment(type))
{
}

// The setters below call this only after a real change, so setting the same value again does not
// disturb the views. While controls are disabled one reset is noted instead, and EnableControls
// sends it.
void TField::displayChanged()
{
    if (m_dataSet->m_disableCount > 0) m_dataSet->m_resetPending = true;
    else emit m_dataSet->fieldDisplayChanged(m_index);
}

void TField::SetDisplayLabel(const QString& label)
{
    if (label == m_label) return;
    m_label = label;
    displayChanged();
}

void TField::SetVisible(bool visible)
{
    if (visible == m_visible) return;
    m_visible = visible;
    displayChanged();
}

void TField::SetDisplayWidth(int pixels)
{
    if (pixels == m_width) return;
    m_width = pixels;
    displayChanged();
}

void TField::SetAlignment(Qt::Alignment a)
{
    if (a == m_alignment) return;
    m_alignment = a;
    displayChanged();
}

void TField::SetTitleAlignment(Qt::Alignment a)
{
    if (a == m_titleAlignment) return;
    m_titleAlignment = a;
    displayChanged();
}

void TField::SetDisplayFormat(const QString& format)
{
    if (format == m_displayFormat) return;
    m_displayFormat = format;
    displayChanged();
}

QVariant TField::Value() const
{
    // ReadValues decides which row is meant: one under evaluation, the edit buffer or the current
    // row. Without a row the field reads as null.
    const QVariantList* v = m_dataSet->ReadValues();
    if (!v || m_index < 0 || m_index >= v->size()) return QVariant();
    return v->at(m_index);
}

QVariant TField::OldValue() const
{
    const TDataSet* ds = m_dataSet;
    // The old values belong to the row being edited. While m_evalValues points the fields at some
    // row, for a filter test or for drawing, they do not apply and the value of that row is given
    // instead.
    if (ds->m_state == TDataSetState::Edit && !ds->m_evalValues) return ds->m_oldValues.value(m_index);
    // A new row had no values before, so its old value is null even after a default was set.
    if (ds->m_state == TDataSetState::Insert && !ds->m_evalValues) return QVariant();
    return Value();
}

bool TField::IsNull() const { return isNull(Value()); }

QString TField::AsString() const
{
    QVariant v = Value();
    if (isNull(v)) return QString();
    switch (m_type) {
    case TFieldType::Float: return floatText(v.toDouble());
    case TFieldType::Currency: return v.value<Currency>().toPlainString();
    case TFieldType::Date: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case TFieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TFieldType::DateTime: {
        QDateTime dt = v.toDateTime();
        // Midnight prints as the date alone, and Parse_Date_Time_Text turns such a text back into
        // the start of the day. Milliseconds are left out of the longer form.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case TFieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::Blob: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

int TField::AsInteger() const { return int(AsLargeInt()); }

qint64 TField::AsLargeInt() const
{
    QVariant v = Value();
    if (isNull(v)) return 0;
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: return v.toLongLong();
    case TFieldType::Boolean: return v.toBool() ? 1 : 0;
    // Rounds half to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
    // Currency branch below rounds halves differently.
    case TFieldType::Float: return qint64(std::nearbyint(v.toDouble()));
    case TFieldType::Currency: {
        // Rounds half away from zero in whole numbers, without a detour through double. For 2.5
        // raw is 25000, so q = 2 and r = 5000; twice r reaches 10000 and q becomes 3. For -2.5 the
        // same steps give -3.
        qint64 raw = v.value<Currency>().raw();
        qint64 q = raw / Currency::Scale, r = raw % Currency::Scale;
        if (2 * (r < 0 ? -r : r) >= Currency::Scale) q += raw < 0 ? -1 : 1;
        return q;
    }
    // Types without a case of their own go through their text, so a number in a text field is
    // read, while a date or time field that holds a value raises a conversion error.
    default: return parseFieldText<qint64>(*this, [](const QString& t, bool* ok) { return t.toLongLong(ok); });
    }
}

double TField::AsFloat() const
{
    QVariant v = Value();
    if (isNull(v)) return 0.0;
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Float: return v.toDouble();
    case TFieldType::Currency: return v.value<Currency>().toDouble();
    case TFieldType::Boolean: return v.toBool() ? 1.0 : 0.0;
    case TFieldType::Date:
    case TFieldType::DateTime: return toDayNumber(AsDateTime());
    // A time alone is the fraction of a day: 18:00 gives 0.75.
    case TFieldType::Time: return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    default: return parseFieldText<double>(*this, [](const QString& t, bool* ok) { return t.toDouble(ok); });
    }
}

Currency TField::AsCurrency() const
{
    QVariant v = Value();
    if (isNull(v)) return Currency();
    switch (m_type) {
    case TFieldType::Currency: return v.value<Currency>();
    case TFieldType::Integer:
    case TFieldType::LargeInt: return Currency::fromInt(v.toLongLong());
    case TFieldType::Float: return Currency::fromDouble(v.toDouble());
    case TFieldType::Boolean: return Currency::fromInt(v.toBool() ? 1 : 0);
    default: return parseFieldText<Currency>(*this, [](const QString& t, bool* ok) { return Currency::fromString(t, ok); });
    }
}

QDateTime TField::AsDateTime() const
{
    QVariant v = Value();
    if (isNull(v)) return QDateTime();
    switch (m_type) {
    case TFieldType::DateTime: return v.toDateTime();
    case TFieldType::Date: return v.toDate().startOfDay();
    // Day 0 of the day numbers serves as the date, so a time turned into a number this way has no
    // whole days in it.
    case TFieldType::Time: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case TFieldType::Float:
    // A number is read as a day number. AsFloat handles these two types without calling
    // AsDateTime, so the two methods do not call each other in a circle.
    case TFieldType::Currency: return fromDayNumber(AsFloat());
    // Whole-number fields come here too and are read by their digits, not as a day count: 20240305
    // gives 5 March 2024.
    default: return parseFieldText<QDateTime>(*this, Parse_Date_Time_Text);
    }
}

bool TField::AsBoolean() const
{
    QVariant v = Value();
    if (isNull(v)) return false;
    switch (m_type) {
    case TFieldType::Boolean: return v.toBool();
    case TFieldType::Integer:
    case TFieldType::LargeInt: return v.toLongLong() != 0;
    case TFieldType::Float: return v.toDouble() != 0.0;
    case TFieldType::Currency: return !v.value<Currency>().isZero();
    default: {
        // Only the words listed here are understood; other text, "2" included, raises a conversion
        // error, whereas a numeric field takes 2 as true.
        QString t = AsString().trimmed().toLower();
        if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f")
            || t == QLatin1String("n") || t == QLatin1String("no"))
            return false;
        if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t")
            || t == QLatin1String("y") || t == QLatin1String("yes"))
            return true;
        conversionError(*this, t);
    }
    }
}

QByteArray TField::AsBytes() const
{
    QVariant v = Value();
    if (isNull(v)) return QByteArray();
    if (m_type == TFieldType::Blob) return v.toByteArray();
    return AsString().toUtf8();
}

QString TField::DisplayText() const
{
    // The handler has the whole say: it is asked for null values too, and its text is not
    // formatted afterwards.
    if (OnGetText) return OnGetText(*this);
    QVariant v = Value();
    if (isNull(v)) return QString();
    // A mask on a text, memo, Boolean or blob field has no effect; those show their plain text.
    if (!m_displayFormat.isEmpty() && (Is_Numeric_Type(m_type) || m_type == TFieldType::Date
                                       || m_type == TFieldType::Time || m_type == TFieldType::DateTime))
        return Format_Display_Value(v, m_displayFormat);
    return AsString();
}

namespace {
// The first maxChars characters of a text, never half a surrogate pair.
QString firstChars(const QString& text, int maxChars)
{
    if (text.size() <= maxChars) return text;
    int n = maxChars;
    // Lengths count UTF-16 units. With maxChars 3 and a text of "ab" plus one surrogate pair, the
    // cut would fall inside the pair, so only "ab" is kept.
    if (n > 0 && text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}
} // namespace

QString TField::DisplayText(int maxChars) const
{
    // A negative limit means the whole text.
    if (maxChars < 0) return DisplayText();
    // A short way for text and blobs: the start is taken straight from the stored value, so
    // showing a long memo in a grid cell does not convert all of it. With an OnGetText handler the
    // full path has to be taken.
    if (!OnGetText && (m_type == TFieldType::String || m_type == TFieldType::Memo || m_type == TFieldType::Blob
                       || m_type == TFieldType::Unknown)) {
        const QVariant v = Value();
        if (isNull(v)) return QString();
        // The pointer leads into v, so v must live until the characters are copied out.
        if (v.typeId() == QMetaType::QString) return firstChars(*static_cast<const QString*>(v.constData()), maxChars);
        if (v.typeId() == QMetaType::QByteArray) {
            // No character takes more than four bytes.
            const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
            // For maxChars 10 at most 44 bytes are decoded. A character cut in two at the end of
            // that piece lies beyond the ones wanted, and firstChars drops it.
            const qsizetype head = qMin(bytes.size(), 4 * qsizetype(maxChars) + 4);
            return firstChars(QString::fromUtf8(bytes.constData(), head), maxChars);
        }
    }
    return firstChars(DisplayText(), maxChars);
}

// Brings a value into the one form in which this field type is stored; compareValues and the typed
// readers rely on that form. Null gives an invalid QVariant, a blank string gives null for the
// types other than text and blob, and a value that cannot be taken throws before anything is
// written.
QVariant TField::Convert(const QVariant& v) const
{
    if (isNull(v)) return QVariant();
    const bool isCur = v.metaType() == QMetaType::fromType<Currency>();
    const int id = v.metaType().id();
    switch (m_type) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Unknown:
        if (isCur) return v.value<Currency>().toPlainString();
        if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        // Uses the same text as AsString, so a double put into a text field looks the way a float
        // field would show it.
        if (id == QMetaType::Double) return floatText(v.toDouble());
        if (id == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (id == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (id == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v.toString();
    case TFieldType::Integer:
    case TFieldType::LargeInt: {
        qint64 n = 0;
        if (isCur) {
            // Rounds half away from zero, as AsLargeInt does: 1.5 becomes 2 and -1.5 becomes -2.
            qint64 raw = v.value<Currency>().raw();
            n = raw / Currency::Scale;
            qint64 r = raw % Currency::Scale;
            if (2 * (r < 0 ? -r : r) >= Currency::Scale) n += raw < 0 ? -1 : 1;
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            double d = v.toDouble();
            // Infinity and not-a-number have no whole number, and the cast below is not defined
            // for them.
            if (!std::isfinite(d)) conversionError(*this, v);
            n = qint64(std::nearbyint(d));
        } else if (id == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            QString t = v.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            bool ok = false;
            // Text has to be a whole number already: "12" is taken, "12.5" is refused and not
            // rounded.
            n = t.toLongLong(&ok);
            if (!ok) conversionError(*this, v);
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok) conversionError(*this, v);
        }
        if (m_type == TFieldType::Integer) {
            // Tested before the narrowing, which would otherwise change the figure: 3,000,000,000
            // fits a LargeInt field but is refused for an Integer one.
            if (n < INT_MIN || n > INT_MAX) conversionError(*this, v);
            return QVariant(int(n));
        }
        return QVariant(qlonglong(n));
    }
    case TFieldType::Float: {
        if (isCur) return v.value<Currency>().toDouble();
        if (id == QMetaType::QString) {
            QString t = v.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            bool ok = false;
            double d = t.toDouble(&ok);
            if (!ok) conversionError(*this, v);
            return d;
        }
        // QVariant does not turn a date-time into a double, so it is stored as a day number, which
        // AsDateTime can read back.
        if (id == QMetaType::QDateTime) return toDayNumber(v.toDateTime());
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) conversionError(*this, v);
        return d;
    }
    case TFieldType::Currency: {
        if (isCur) return v;
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            QString t = v.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            bool ok = false;
            Currency c = Currency::fromString(t, &ok);
            if (!ok) conversionError(*this, v);
            return QVariant::fromValue(c);
        }
        if (id == QMetaType::Double || id == QMetaType::Float) {
            double d = v.toDouble();
            // Money is a 64-bit integer scaled by 10,000 and so ends near 9.22e14. A larger double
            // is refused here, because Currency::fromDouble would give 0 for it and the figure
            // would be lost without a word.
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e14) conversionError(*this, v);
        }
        return QVariant::fromValue(Currency::fromVariant(v));
    }
    case TFieldType::Date: {
        if (id == QMetaType::QDate) return v;
        if (id == QMetaType::QDateTime) return v.toDateTime().date();
        // A number counts as a day number and its fraction, the time, is dropped: 2.5 gives
        // 1900-01-01.
        if (id == QMetaType::Double) return fromDayNumber(v.toDouble()).date();
        QString t = v.toString().trimmed();
        if (t.isEmpty()) return QVariant();
        bool ok = false;
        QDateTime d = Parse_Date_Time_Text(t, &ok);
        if (!ok) conversionError(*this, v);
        return d.date();
    }
    case TFieldType::Time: {
        if (id == QMetaType::QTime) return v;
        if (id == QMetaType::QDateTime) return v.toDateTime().time();
        QString t = v.toString().trimmed();
        if (t.isEmpty()) return QVariant();
        const QTime tm = Parse_Time_Text(t);
        if (!tm.isValid()) conversionError(*this, v);
        return tm;
    }
    case TFieldType::DateTime: {
        if (id == QMetaType::QDateTime) return v;
        if (id == QMetaType::QDate) return v.toDate().startOfDay();
        if (id == QMetaType::Double) return fromDayNumber(v.toDouble());
        QString t = v.toString().trimmed();
        if (t.isEmpty()) return QVariant();
        bool ok = false;
        QDateTime d = Parse_Date_Time_Text(t, &ok);
        if (!ok) conversionError(*this, v);
        return d;
    }
    case TFieldType::Boolean: {
        if (id == QMetaType::Bool) return v;
        // Money of any amount other than zero is true, negative amounts included.
        if (isCur) return !v.value<Currency>().isZero();
        if (id == QMetaType::QString) {
            QString t = v.toString().trimmed().toLower();
            if (t.isEmpty()) return QVariant();
            if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t")
                || t == QLatin1String("y") || t == QLatin1String("yes"))
                return true;
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f")
                || t == QLatin1String("n") || t == QLatin1String("no"))
                return false;
            conversionError(*this, v);
        }
        // Other types are judged as numbers: the number 2 is true, although the text "2" was
        // refused above.
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) conversionError(*this, v);
        return d != 0.0;
    }
    case TFieldType::Blob:
        if (id == QMetaType::QByteArray) return v;
        // Stored as UTF-8, the encoding in which AsString reads a blob.
        if (id == QMetaType::QString) return v.toString().toUtf8();
        return v.toByteArray();
    }
    return v;
}

// Convert runs before the dataset is touched, so a conversion error leaves the edit buffer as it
// was.
void TField::SetValue(const QVariant& v) { m_dataSet->SetFieldValueAt(m_index, Convert(v)); }
void TField::SetAsString(const QString& v)
{
    // An empty text clears number and date fields, and is an empty text in text fields.
    if (v.isEmpty() && (m_type == TFieldType::String || m_type == TFieldType::Memo))
        m_dataSet->SetFieldValueAt(m_index, QString(QLatin1String("")));
    else
        SetValue(v);
}
void TField::SetAsInteger(int v) { SetValue(v); }
void TField::SetAsLargeInt(qint64 v) { SetValue(qlonglong(v)); }
void TField::SetAsFloat(double v) { SetValue(v); }
void TField::SetAsCurrency(Currency v) { SetValue(QVariant::fromValue(v)); }
// An invalid date-time clears the field.
void TField::SetAsDateTime(const QDateTime& v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void TField::SetAsBoolean(bool v)
{
    // Each kind of field gets a form that AsBoolean reads back: a Boolean, 1 or 0, or the words
    // True and False.
    if (m_type == TFieldType::Boolean) SetValue(v);
    else if (Is_Numeric_Type(m_type)) SetValue(v ? 1 : 0);
    else SetValue(v ? QStringLiteral("True") : QStringLiteral("False"));
}
void TField::Clear() { m_dataSet->SetFieldValueAt(m_index, QVariant()); }

// ---------------------------------------------------------------- TDataSet

// Fires AfterScroll once, at the end of the outermost operation, when the
// current row changed.
struct ScrollWatch {
    explicit ScrollWatch(TDataSet& ds) : d(ds)
    {
        // Watches nest: First holds one while RequireBrowse may call Post, which makes its own.
        // Only the outermost notes the starting row and fires, so one call from outside gives at
        // most one AfterScroll.
        if (d.m_scrollDepth++ == 0) {
            // The destructor only compares this pointer and does not follow it, since the row may
            // be gone by then.
            d.m_scrollRow = d.m_cur >= 0 ? d.m_view[size_t(d.m_cur)] : nullptr;
            d.m_scrollIndex = d.m_cur;
        }
    }
    ~ScrollWatch()
    {
        if (--d.m_scrollDepth != 0) return;
        const TDataSet::Row* now = d.m_cur >= 0 && size_t(d.m_cur) < d.m_view.size() ? d.m_view[size_t(d.m_cur)] : nullptr;
        // Row and index are both compared: a different row at the same place counts as a move, and
        // so does the same row at a new place after a sort.
        if (force || now != d.m_scrollRow || d.m_cur != d.m_scrollIndex) {
            // The handler is not run while an exception is on its way out, when the operation has
            // stopped halfway.
            if (std::uncaught_exceptions() == 0) fire();
        }
    }
    // Runs in a destructor: an error of the handler cannot leave it, so it
    // is shown here instead of ending the program.
    void fire() noexcept
    {
        try {
            d.FireScroll();
        } catch (const std::exception& e) {
            showScrollError(QString::fromUtf8(e.what()));
        } catch (...) {
            showScrollError(QStringLiteral("未知错误"));
        }
    }
    // Showing the message can fail as well. An exception leaving a noexcept function would end the
    // program, so it stops here.
    static void showScrollError(const QString& text) noexcept
    {
        try {
            Show_Message(text, QStringLiteral("错误"), DialogIcon::Error);
        } catch (...) {
        }
    }
    TDataSet& d;
    // Set by Open, First, Last and Reload, which report a scroll even when the cursor ends where
    // it began.
    bool force = false;
};

namespace {
// Points the fields of a dataset at given row values for a while.
struct EvalScope {
    // Puts back the pointer it found, not null, so one evaluation may run inside another. The list
    // is only borrowed and must outlive the scope.
    EvalScope(const QVariantList*& slot, const QVariantList* values) : m_slot(slot), m_old(slot) { slot = values; }
    ~EvalScope() { m_slot = m_old; }
    const QVariantList*& m_slot;
    const QVariantList* m_old;
};
} // namespace

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}
TDataSet::~TDataSet() = default;

const QVariantList* TDataSet::ReadValues() const
{
    // The order matters. A row under evaluation goes before the edit buffer, so a filter or a view
    // can read other rows during an edit; the buffer goes before the stored row, so fields show
    // what was typed.
    if (m_evalValues) return m_evalValues;
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) return &m_editValues;
    if (m_state == TDataSetState::Browse && m_cur >= 0 && size_t(m_cur) < m_view.size())
        return &m_view[size_t(m_cur)]->values;
    return nullptr;
}

// Takes a value already in the form of the field; TField::SetValue has run Convert on it. The row
// counts as modified even if the new value equals the old one, and the stored row stays untouched
// until Post.
void TDataSet::SetFieldValueAt(int field, const QVariant& canonical)
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw DataSetError(QStringLiteral("数据集不在编辑或插入状态。"));
    // An index outside the row is passed over without an error; only the wrong state raises one.
    if (field < 0 || field >= m_editValues.size()) return;
    m_editValues[field] = canonical;
    if (size_t(field) < m_modifiedFields.size()) m_modifiedFields[size_t(field)] = true;
    m_modified = true;
    EmitRowChanged(m_cur);
}

void TDataSet::RequireActive() const
{
    if (!Active()) throw DataSetError(QStringLiteral("数据集没有打开。"));
}

void TDataSet::RequireBrowse()
{
    // Turns a refused post into EAbort, so the move, sort or filter that asked stops before it has
    // touched the cursor or the view.
    if (!CheckBrowseMode()) throw EAbort();
}

bool TDataSet::CheckBrowseMode()
{
    // An edit without changes is cancelled, not posted, so a new row that nobody filled in goes
    // away when the user moves on. False comes from a refused Post; Post may also throw, for
    // instance for a required field without a value.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        if (m_modified) return Post();
        Cancel();
    }
    return true;
}

// ---- open / close

void TDataSet::Open()
{
    if (Active()) return;
    // As the first local it is destroyed last, so AfterScroll comes after AfterOpen.
    ScrollWatch watch(*this);
    watch.force = true;
    try {
        DoOpen();
    } catch (...) {
        // The state has not been changed yet, so after a failed open the dataset is still closed.
        m_view.clear();
        m_cur = -1;
        throw;
    }
    // Has to come before the fetch below, since FetchMore gives 0 in a state other than Browse.
    m_state = TDataSetState::Browse;
    Rebuild(nullptr, 0);
    // A filter may have passed none of the first rows read.
    if (m_view.empty() && MoreRows()) FetchMore(Paged_First_Rows);
    m_bof = true;
    // On a view with rows only bof is true, so a loop that runs until eof sees the first row; on
    // an empty view both are true and the loop ends at once.
    m_eof = m_view.empty();
    EmitReset();
    EmitState();
    if (AfterOpen) AfterOpen(*this);
}

void TDataSet::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    // An open edit is dropped without a post and without AfterCancel. A caller that wants it kept
    // has to post before closing.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        if (m_pending) m_pending.reset();
        EndEdit();
    }
    DoClose();
    m_state = TDataSetState::Inactive;
    // Only the view is emptied. The rows in m_rows are left alone, which is how a memory dataset
    // finds them again at the next Open.
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    EmitReset();
    EmitState();
}

// ---- fields

TField* TDataSet::Fields(int i) const
{
    if (i < 0 || size_t(i) >= m_fields.size()) return nullptr;
    return m_fields[size_t(i)].get();
}

TField* TDataSet::FindField(const QString& name) const
{
    // Names are indexed in upper case and trimmed here, so " id " finds the field ID. Null means
    // there is no such field.
    auto it = m_fieldIndex.constFind(name.trimmed().toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

TField* TDataSet::FieldByName(const QString& name) const
{
    // Throws where FindField gives null, so callers may use the result without a test.
    TField* f = FindField(name);
    if (!f) {
        QString owner = objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
        throw DataSetError(owner + QStringLiteral("字段“%1”不存在。").arg(name));
    }
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields) out << f->FieldName();
    return out;
}

QList<int> TDataSet::FieldIndexes(const QString& names) const
{
    QList<int> out;
    // "ID; Name" gives two indexes in the order written. Empty parts, as in "ID;;Name", are
    // skipped, but an unknown name throws.
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& p : parts) out << FieldByName(p.trimmed())->Index();
    return out;
}

qint64 Held_Row_Bytes(int fields)
{
    // The row's record and its list of values.
    return 64 + qint64(fields) * qint64(sizeof(QVariant));
}

qint64 Held_Value_Bytes(const QVariant& v)
{
    // A string counts two bytes for each character: ten characters make 24 + 20 = 44. Values other
    // than strings and byte arrays add nothing to what Held_Row_Bytes counts for them.
    if (v.typeId() == QMetaType::QString) return 24 + 2 * qint64(static_cast<const QString*>(v.constData())->size());
    if (v.typeId() == QMetaType::QByteArray) return 24 + qint64(static_cast<const QByteArray*>(v.constData())->size());
    return 0;
}

qint64 Held_Bytes(const QVariantList& values)
{
    qint64 bytes = Held_Row_Bytes(int(values.size()));
    for (const QVariant& v : values) bytes += Held_Value_Bytes(v);
    return bytes;
}

void TDataSet::Load_Rows(const QList<TFieldDef>& defs, QList<QVariantList>&& rows)
{
    // The old rows go before the fields change, so no row of the old shape meets the new fields.
    // The view stays empty until Rebuild or FetchMore takes the new rows up.
    ClearRows();
    DefineFields(defs);
    for (QVariantList& values : rows) {
        RowPtr row = NewRow();
        row->values = std::move(values);
        AddRow(row);
    }
}

void TDataSet::DefineFields(const QList<TFieldDef>& defs)
{
    std::vector<std::unique_ptr<TField>> old;
    // The old fields are set aside and used again by name, so pointers to them, and their labels,
    // widths and handlers, survive a reopen. Those that no definition claims are destroyed at the
    // end, and pointers held to them are then dead.
    old.swap(m_fields);
    m_fieldIndex.clear();
    for (const TFieldDef& d : defs) {
        QString name = d.Name;
        // Repeated names (joined tables) get a suffix: ID, ID_1, ID_2.
        if (m_fieldIndex.contains(name.toUpper())) {
            int k = 1;
            while (m_fieldIndex.contains(QStringLiteral("%1_%2").arg(name).arg(k).toUpper())) ++k;
            name = QStringLiteral("%1_%2").arg(name).arg(k);
        }
        std::unique_ptr<TField> f;
        for (auto& o : old) {
            // A field already claimed has been moved out and left null, hence the test before the
            // name is compared.
            if (o && o->m_name.compare(name, Qt::CaseInsensitive) == 0) {
                f = std::move(o);
                break;
            }
        }
        if (f) {
            // The alignment goes back to the default only when the type changed, so one that was
            // set by hand is kept.
            if (f->m_type != d.DataType) f->m_alignment = defaultAlignment(d.DataType);
            f->m_name = name;
            f->m_type = d.DataType;
            f->m_size = d.Size;
            f->m_required = d.Required;
        } else {
            f.reset(new TField(this, name, d.DataType, d.Size, d.Required));
        }
        // The index is the position in m_fields and also the position of the value in each row, so
        // both must follow the order of the definitions.
        f->m_index = int(m_fields.size());
        m_fieldIndex.insert(name.toUpper(), f->m_index);
        m_fields.push_back(std::move(f));
    }
}

TDataSet::RowPtr TDataSet::NewRow() const
{
    auto r = std::make_shared<Row>();
    // Ids come from a running counter and are not used again, so a bookmark to a row that is gone
    // cannot hit a newer one by mistake.
    r->id = m_nextRowId++;
    for (size_t i = 0; i < m_fields.size(); ++i) r->values.append(QVariant());
    return r;
}

// Short rows are filled up with nulls so that each field has its value. The row is in the store
// only; it shows once Rebuild or FetchMore has put it into the view.
void TDataSet::AddRow(RowPtr row)
{
    while (row->values.size() < int(m_fields.size())) row->values.append(QVariant());
    m_rows.push_back(std::move(row));
}

void TDataSet::ClearRows()
{
    // The view goes first, as its pointers lead to the rows that are destroyed with m_rows.
    m_view.clear();
    m_cur = -1;
    m_rows.clear();
}

// ---- filter / sort / view

bool TDataSet::Passes(const Row& row) const
{
    if (!m_filtered) return true;
    if (!m_filterCompiled && !m_filterPredicate) return true;
    // Points the fields at this row for the test, so the compiled filter and the handler read it
    // through ordinary field access without moving the cursor. If both are set, the row has to
    // pass both.
    EvalScope scope(m_evalValues, &row.values);
    if (m_filterCompiled && !Eval_Filter(*m_filterCompiled, *this)) return false;
    if (m_filterPredicate && !m_filterPredicate(const_cast<TDataSet&>(*this))) return false;
    return true;
}

void TDataSet::SortView()
{
    // When SortsInStatement() is true, the rows stay in the order in which the store has them.
    if (SortsInStatement() || m_sortedFields.trimmed().isEmpty()) return;
    QList<int> idx;
    for (const QString& p : m_sortedFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TField* f = FindField(p.trimmed());
        // A name that no field has is skipped, so a sort over several fields still works with the
        // others after one has gone.
        if (f) idx << f->Index();
    }
    if (idx.isEmpty()) return;
    const bool desc = m_sortType == TSortType::Descending;
    // Stable, so rows with equal keys keep the order of the store. A descending sort turns the
    // comparison round and not the finished list, so ties keep their order there too. A later
    // field counts only when the earlier ones are equal.
    std::stable_sort(m_view.begin(), m_view.end(), [&](const Row* a, const Row* b) {
        for (int i : idx) {
            int c = compareValues(m_fields[size_t(i)]->DataType(), a->values.value(i), b->values.value(i));
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return false;
    });
}

void TDataSet::Rebuild(const Row* keep, int fallbackIndex)
{
    // The new view is built aside and swapped in after each row has been tested, so a filter that
    // throws leaves the old view and cursor in place.
    std::vector<Row*> view;
    view.reserve(m_rows.size());
    for (const RowPtr& r : m_rows)
        if (Passes(*r)) view.push_back(r.get());
    m_view.swap(view);
    SortView();
    // The row being inserted is not in m_rows yet, so the loop above cannot find it. It is put in
    // here without a filter test and stays current.
    if (m_pending && m_state == TDataSetState::Insert) {
        size_t at = size_t(qBound(0, fallbackIndex, int(m_view.size())));
        m_view.insert(m_view.begin() + long(at), m_pending.get());
        m_cur = int(at);
        return;
    }
    // The cursor stays on the row to keep if that is still shown, otherwise it goes to the
    // fallback index within range. With three rows and a fallback of 5 it lands on index 2; an
    // empty view gives -1.
    int found = keep ? ViewIndexOf(keep) : -1;
    if (found >= 0) m_cur = found;
    else if (m_view.empty()) m_cur = -1;
    else m_cur = qBound(0, fallbackIndex, int(m_view.size()) - 1);
}

int TDataSet::ViewIndexOf(const Row* row) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == row) return int(i);
    return -1;
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == m_filterText) return;
    if (m_filtered) {
        // Parsed before anything changes, so an error in the text leaves the old filter and an
        // open edit as they were.
        auto compiled = Parse_Filter(text);
        ScrollWatch watch(*this);
        RequireBrowse();
        auto oldCompiled = m_filterCompiled;
        QString oldText = m_filterText;
        m_filterCompiled = compiled;
        m_filterText = text;
        // The new filter is in place when the rows are tested. If that throws, the function handed
        // over puts back the old text and the old compiled filter together.
        if (Active()) Refilter([&] {
            m_filterCompiled = oldCompiled;
            m_filterText = oldText;
        });
    } else {
        // Without active filtering the text is only kept; SetFiltered parses it when the filter is
        // switched on.
        m_filterText = text;
        m_filterCompiled.reset();
    }
}

void TDataSet::SetFiltered(bool on)
{
    if (on == m_filtered) return;
    ScrollWatch watch(*this);
    if (Active()) RequireBrowse();
    // Comes before m_filtered is set, so a text that cannot be parsed leaves the filter off.
    if (on) m_filterCompiled = Parse_Filter(m_filterText);
    m_filtered = on;
    // Setting false is the right undo both ways: switching on goes back to off, and switching off
    // evaluates no filter, since Passes returns at once.
    if (Active()) Refilter([this] { m_filtered = false; });
}

void TDataSet::Refilter(const std::function<void()>& undo)
{
    // The pointer stays valid because filtering takes rows out of the view and not out of the
    // store.
    const Row* keep = m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr;
    try {
        Rebuild(keep, 0);
    } catch (...) {
        if (!undo) throw;
        // The old conditions come back first, then the view is built again under them, and the
        // caller still gets the error.
        undo();
        Rebuild(keep, 0);
        throw;
    }
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    EmitReset();
}

void TDataSet::SetOnFilterRecord(Guard predicate)
{
    ScrollWatch watch(*this);
    if (Active()) RequireBrowse();
    m_filterPredicate = std::move(predicate);
    // With filtering off the predicate is only stored and takes part once SetFiltered switches it
    // on.
    if (Active() && m_filtered) Refilter({});
}

void TDataSet::SetSortedFields(const QString& fields)
{
    ScrollWatch watch(*this);
    if (Active()) RequireBrowse();
    m_sortedFields = fields;
    if (!Active()) return;
    // When the order belongs to the statement, sorting the rows held here is not enough, so
    // StatementSortChanged takes over.
    if (SortsInStatement()) {
        StatementSortChanged();
        return;
    }
    // Noted after RequireBrowse, as a post can move the cursor. The cursor then follows this row
    // to its new place.
    const Row* keep = m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr;
    Rebuild(keep, 0);
    EmitReset();
}

void TDataSet::SetSortType(TSortType t)
{
    if (t == m_sortType) return;
    ScrollWatch watch(*this);
    if (Active()) RequireBrowse();
    m_sortType = t;
    if (!Active() || m_sortedFields.isEmpty()) return;
    if (SortsInStatement()) {
        StatementSortChanged();
        return;
    }
    const Row* keep = m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr;
    Rebuild(keep, 0);
    EmitReset();
}

void TDataSet::Sort(const QString& fields, TSortType type)
{
    ScrollWatch watch(*this);
    // Both members are set directly and the work is left to SetSortedFields, so the rows are
    // sorted once and not a second time for the direction.
    m_sortType = type;
    m_sortedFields.clear();
    SetSortedFields(fields);
}

// ---- navigation

void TDataSet::MoveTo(int viewRow)
{
    if (m_view.empty()) { m_cur = -1; return; }
    // Clamps to the rows at hand and signals only a real move. It leaves bof and eof alone; each
    // caller sets them to fit its own meaning.
    int target = qBound(0, viewRow, int(m_view.size()) - 1);
    if (target != m_cur) {
        m_cur = target;
        EmitCurrent();
    }
}

void TDataSet::First()
{
    RequireActive();
    ScrollWatch watch(*this);
    watch.force = true;
    RequireBrowse();
    MoveTo(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void TDataSet::Last()
{
    RequireActive();
    ScrollWatch watch(*this);
    watch.force = true;
    RequireBrowse();
    // The last row is known only after the rows not read yet have been fetched.
    FetchAll();
    MoveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

void TDataSet::MoveBy(int distance)
{
    RequireActive();
    ScrollWatch watch(*this);
    RequireBrowse();
    if (m_view.empty()) { m_bof = m_eof = true; return; }
    if (distance == 0) return;
    int target = m_cur + distance;
    // Reads on until the target row exists or the source ends. With 50 rows and the cursor at
    // index 49, Next needs one more row, but at least Paged_Fetch_Rows are asked for, so stepping
    // down does not read row by row.
    while (target >= int(m_view.size()) && CanFetchMore())
        if (FetchMore(qMax(Paged_Fetch_Rows, target - int(m_view.size()) + 1)) == 0) break;
    // Going past the end stays on the last row and sets eof, which is what ends a loop of Next
    // calls. With three rows and the cursor at index 2, the target is 3, the cursor stays at 2 and
    // eof becomes true.
    if (target >= int(m_view.size())) {
        MoveTo(int(m_view.size()) - 1);
        m_eof = true;
        m_bof = false;
    } else if (target < 0) {
        MoveTo(0);
        m_bof = true;
        m_eof = false;
    } else {
        MoveTo(target);
        m_bof = m_eof = false;
    }
}

bool TDataSet::IsEmpty() const { return RecordCount() == 0; }

int TDataSet::RecordCount() const
{
    if (!Active()) return 0;
    int n = int(m_view.size());
    // The pending row is in the view but is no record until it is posted, so a dataset with
    // nothing but a new row still counts as empty.
    if (m_state == TDataSetState::Insert && m_pending) --n;
    return n;
}

// Counts from 1; 0 means there is no current row.
int TDataSet::RecNo() const { return Active() && m_cur >= 0 ? m_cur + 1 : 0; }

void TDataSet::SetRecNo(int recNo)
{
    RequireActive();
    // Skipped only in Browse. During an edit the same number goes on, so the edit is posted or
    // cancelled.
    if (recNo == RecNo() && m_state == TDataSetState::Browse) return;
    ScrollWatch watch(*this);
    RequireBrowse();
    while (recNo > int(m_view.size()) && CanFetchMore())
        if (FetchMore(qMax(Paged_Fetch_Rows, recNo - int(m_view.size()))) == 0) break;
    if (m_view.empty()) return;
    // MoveTo clamps, so 0 lands on the first row and a number beyond the end on the last.
    MoveTo(recNo - 1);
    m_bof = m_eof = false;
}

// ---- finding

QVariantList TDataSet::LocateValues(const QVariant& values, int count) const
{
    QVariantList vals;
    // A single field takes a bare value or a list with one element; several fields need a list
    // with one value for each.
    if (count > 1 || values.metaType().id() == QMetaType::QVariantList) vals = values.toList();
    else vals << values;
    if (vals.size() != count)
        throw DataSetError(QStringLiteral("查找的字段数与值的个数不一致。"));
    return vals;
}

bool TDataSet::MatchRow(const Row& row, const QList<int>& fields, const QVariantList& values,
                        TLocateOptions opt) const
{
    for (int k = 0; k < fields.size(); ++k) {
        const TField& f = *m_fields[size_t(fields[k])];
        const QVariant& have = row.values.value(fields[k]);
        const QVariant& want = values[k];
        // Case and partial matching are applied to text fields only; the other types compare by
        // value whatever the options say.
        if (f.DataType() == TFieldType::String || f.DataType() == TFieldType::Memo
            || f.DataType() == TFieldType::Unknown) {
            // A wanted null matches only null. The other way round a null in the row reads as
            // empty text, so a search for "" finds rows with null as well.
            if (isNull(want)) {
                if (!isNull(have)) return false;
                continue;
            }
            QString h = isNull(have) ? QString() : have.toString();
            QString w = want.toString();
            Qt::CaseSensitivity cs = opt.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (opt.testFlag(loPartialKey) ? !h.startsWith(w, cs) : h.compare(w, cs) != 0) return false;
            continue;
        }
        if (isNull(want) || isNull(have)) {
            if (isNull(want) != isNull(have)) return false;
            continue;
        }
        QVariant conv;
        try {
            // The wanted value is brought to the type of the field, so the text "5" finds the
            // integer 5. One that cannot be converted matches no row and does not end the search
            // with an error.
            conv = f.Convert(want);
        } catch (const DataSetError&) {
            return false;
        }
        if (compareValues(f.DataType(), have, conv) != 0) return false;
    }
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& values, TLocateOptions options)
{
    return Locate_Within(keyFields, values, std::numeric_limits<int>::max(), options);
}

bool TDataSet::Locate_Within(const QString& keyFields, const QVariant& values, int maxRows, TLocateOptions options)
{
    RequireActive();
    ScrollWatch watch(*this);
    RequireBrowse();
    QList<int> fields = FieldIndexes(keyFields);
    QVariantList vals = LocateValues(values, int(fields.size()));
    size_t from = 0;
    bool asked = false;
    for (;;) {
        // Searches from the first row and not from the cursor. maxRows limits how far down the
        // view it looks, and a limit of 0 or less finds nothing.
        for (size_t i = from; i < m_view.size() && i < size_t(qMax(0, maxRows)); ++i) {
            if (MatchRow(*m_view[i], fields, vals, options)) {
                MoveTo(int(i));
                m_bof = m_eof = false;
                return true;
            }
        }
        // Rows not read yet: the database says whether the row is there
        // at all before they are read up to it.
        if (!CanFetchMore() || m_view.size() >= size_t(qMax(0, maxRows))) return false;
        // Asked once and only after the rows at hand have failed, so a hit among those costs no
        // question at all.
        if (!asked) {
            asked = true;
            if (!RowMayExist(fields, vals, options)) return false;
        }
        // The next round starts at the first new row, so no row is compared twice.
        from = m_view.size();
        // Reads no further than the limit: with 450 rows in the view and maxRows 500, at most 50
        // more are asked for.
        if (FetchMore(qMin(Paged_Fetch_Rows, maxRows - int(m_view.size()))) == 0) return false;
    }
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& values, const QString& resultFields)
{
    // Works without a move: an open edit stays open, no signal goes out, and only rows already in
    // the view are searched.
    RequireActive();
    QList<int> fields = FieldIndexes(keyFields);
    QVariantList vals = LocateValues(values, int(fields.size()));
    QList<int> result = FieldIndexes(resultFields);
    for (const Row* r : m_view) {
        // A row not posted yet is not found, and a row being edited is matched by its stored
        // values, not by what was typed.
        if (r == m_pending.get()) continue;
        if (MatchRow(*r, fields, vals, {})) {
            // One result field gives the bare value, several give a list in the order named.
            // Without a match the result is an invalid QVariant.
            if (result.size() == 1) return r->values.value(result[0]);
            QVariantList out;
            for (int i : result) out << r->values.value(i);
            return out;
        }
    }
    return QVariant();
}

// ---- editing

void TDataSet::EndEdit()
{
    // Clears the edit buffers and flags but not m_pending, which callers release or move into the
    // store before they come here.
    m_state = TDataSetState::Browse;
    m_editValues.clear();
    m_oldValues.clear();
    m_modifiedFields.clear();
    m_modified = false;
    m_beforeInsert = nullptr;
    m_insertStoreIndex = -1;
}

void TDataSet::StartNew(bool append)
{
    RequireActive();
    ScrollWatch watch(*this);
    RequireBrowse();
    // Read after RequireBrowse, which can move the cursor. Cancel uses it to go back to this row.
    m_beforeInsert = m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr;
    m_pending = NewRow();
    // The new row needs two places, one in the view and one in the store, which differ under a
    // filter or sort. If the view shows store rows 0, 2 and 5 and the cursor is on index 1, the
    // new row goes to 1 in the view and to 2 in the store.
    int at;
    if (append || m_cur < 0) {
        at = int(m_view.size());
        m_insertStoreIndex = int(m_rows.size());
    } else {
        at = m_cur;
        m_insertStoreIndex = int(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].get() == m_view[size_t(m_cur)]) { m_insertStoreIndex = int(i); break; }
    }
    m_view.insert(m_view.begin() + at, m_pending.get());
    m_cur = at;
    m_state = TDataSetState::Insert;
    m_editValues = m_pending->values;
    m_oldValues = m_pending->values;
    m_modifiedFields.assign(m_fields.size(), false);
    m_modified = false;
    m_bof = m_eof = false;
    EmitInserted(at);
    EmitCurrent();
    EmitState();
    if (OnNewRecord) OnNewRecord(*this);
    // Defaults set by OnNewRecord are not changes by the user. With the flag cleared,
    // CheckBrowseMode drops a row that nobody touched; a value set in AfterInsert does count as a
    // change.
    m_modified = false;
    if (AfterInsert) AfterInsert(*this);
}

void TDataSet::Append() { StartNew(true); }
void TDataSet::Insert() { StartNew(false); }

void TDataSet::Edit()
{
    RequireActive();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) return;
    // There is no row to edit, so a new one is started; callers that write a value after Edit need
    // no case of their own for this.
    if (IsEmpty()) {
        Insert();
        return;
    }
    // The edit works on a copy. The stored row keeps its values until Post, which is all that
    // Cancel relies on.
    m_editValues = m_view[size_t(m_cur)]->values;
    m_oldValues = m_editValues;
    m_modifiedFields.assign(m_fields.size(), false);
    m_modified = false;
    m_state = TDataSetState::Edit;
    EmitState();
    if (AfterEdit) AfterEdit(*this);
}

bool TDataSet::IsModifiedField(int field) const
{
    return field >= 0 && size_t(field) < m_modifiedFields.size() && m_modifiedFields[size_t(field)];
}

bool TDataSet::Post()
{
    // With no edit open there is nothing to write, and that counts as success.
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) return true;
    ScrollWatch watch(*this);
    // The state to return to when the post is refused or fails.
    const QVariantList savedValues = m_editValues;
    const std::vector<bool> savedFlags = m_modifiedFields;
    const bool savedModified = m_modified;
    const TDataSetState savedState = m_state;
    // BeforePost may change fields before it refuses. Putting the buffer and its flags back leaves
    // the row as the user typed it, still in edit.
    auto restore = [&] {
        if (m_state != savedState) return; // the handler cancelled the row itself
        m_editValues = savedValues;
        m_modifiedFields = savedFlags;
        m_modified = savedModified;
        EmitRowChanged(m_cur);
    };

    if (BeforePost) {
        bool ok = false;
        try {
            // A handler refuses either by returning false or by raising EAbort, with the same
            // result. Other errors go on to the caller after the restore.
            ok = BeforePost(*this);
        } catch (const EAbort&) {
            ok = false;
        } catch (...) {
            restore();
            throw;
        }
        if (!ok) {
            restore();
            return false;
        }
        // The handler may have cancelled or posted the row itself; then there is no edit left to
        // go on with.
        if (m_state != savedState) return false;
    }

    // Tested after BeforePost, so the handler can still fill in required fields. The error leaves
    // the edit open for the user to complete.
    for (const auto& f : m_fields) {
        if (f->Required() && isNull(m_editValues.value(f->Index()))) {
            throw DataSetError(QStringLiteral("字段“%1”必须有值。").arg(f->FieldName()));
        }
    }

    const bool inserting = m_state == TDataSetState::Insert;
    Row* target = inserting ? m_pending.get() : m_view[size_t(m_cur)];
    // DoPostRow works with a copy, so if it throws, the row in the store and the open edit are
    // unchanged. What the copy holds afterwards is what gets stored below.
    Row newRow;
    newRow.id = target->id;
    newRow.values = m_editValues;
    DoPostRow(inserting ? nullptr : target, newRow, inserting);

    const int oldIndex = m_cur;
    target->values = newRow.values;
    if (inserting) {
        size_t at = size_t(qBound(0, m_insertStoreIndex, int(m_rows.size())));
        // The store takes its share of the row before m_pending lets go, so the pointer already in
        // the view stays valid.
        m_rows.insert(m_rows.begin() + long(at), m_pending);
        m_pending.reset();
    }
    EndEdit();
    // Filtering that is switched on without a compiled filter or a predicate lets each row pass,
    // so it does not count as a filter here.
    const bool storeOrder = !(m_filtered && (m_filterCompiled || m_filterPredicate))
                            && (SortsInStatement() || m_sortedFields.trimmed().isEmpty());
    if (storeOrder) {
        // Neither filter nor sort: the row stays where it is shown (a new
        // one was placed in the view and in the store at the same place),
        // and a post costs the same in a grid of any size.
        EmitRowChanged(m_cur);
    } else {
        // Kept for the comparison after the rebuild: if the pointers are in the same order, one
        // changed row is signalled and not a full reset. A row that no longer passes the filter
        // leaves the view, and the cursor falls to its old index within range.
        const std::vector<Row*> before = m_view;
        // The pending row is in the view already; rebuild places it by filter and sort.
        Rebuild(target, oldIndex);
        if (m_view == before) EmitRowChanged(m_cur);
        else EmitReset();
    }
    EmitState();
    // Runs in Browse with the row already stored, so an error raised here does not undo the post.
    if (AfterPost) AfterPost(*this);
    return true;
}

void TDataSet::Cancel()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) return;
    ScrollWatch watch(*this);
    if (m_state == TDataSetState::Insert) {
        // Looked up while m_pending still exists to compare with. The row to return to is copied
        // as well, because EndEdit clears m_beforeInsert.
        int at = ViewIndexOf(m_pending.get());
        Row* back = m_beforeInsert;
        if (at >= 0) m_view.erase(m_view.begin() + at);
        m_pending.reset();
        EndEdit();
        int idx = back ? ViewIndexOf(back) : -1;
        // Back to the row that was current before the insert. If that is no longer shown, the
        // cursor takes the row now at the place of the dropped one, or -1 in an empty view.
        m_cur = idx >= 0 ? idx : (m_view.empty() ? -1 : qBound(0, at, int(m_view.size()) - 1));
        if (at >= 0) EmitRemoved(at);
        EmitCurrent();
        m_bof = m_cur <= 0;
        m_eof = m_view.empty();
    } else {
        EndEdit();
        EmitRowChanged(m_cur);
    }
    EmitState();
    if (AfterCancel) AfterCancel(*this);
}

bool TDataSet::Delete()
{
    RequireActive();
    ScrollWatch watch(*this);
    // A new row was not stored yet, so it is only cancelled; neither BeforeDelete nor AfterDelete
    // is called for it.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return true;
    }
    if (m_state == TDataSetState::Edit) Cancel();
    if (IsEmpty() || m_cur < 0) return false;
    if (BeforeDelete) {
        bool ok = false;
        try {
            ok = BeforeDelete(*this);
        } catch (const EAbort&) {
            ok = false;
        }
        if (!ok) return false;
    }
    Row* row = m_view[size_t(m_cur)];
    // Comes before the changes in memory: if it throws, the row remains in the view and in the
    // store.
    DoDeleteRow(*row);
    int at = m_cur;
    m_view.erase(m_view.begin() + at);
    // Holds the row until the method ends, so it still exists while the signals and AfterDelete
    // run.
    RowPtr keepAlive;
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it->get() == row) {
            keepAlive = *it;
            m_rows.erase(it);
            break;
        }
    }
    // The row that moved up into the gap becomes current, or the new last one. Of three rows,
    // deleting index 0 leaves the cursor at 0, deleting index 2 moves it to 1.
    m_cur = m_view.empty() ? -1 : qMin(at, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    EmitRemoved(at);
    EmitCurrent();
    if (AfterDelete) AfterDelete(*this);
    return true;
}

bool TDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    try {
        // Values go to the fields by position. Surplus values are ignored, and fields without one
        // keep what OnNewRecord gave them.
        for (int i = 0; i < values.size() && i < FieldCount(); ++i) m_fields[size_t(i)]->SetValue(values[i]);
        if (Post()) return true;
    } catch (...) {
        // Takes the half-filled row out again. If the error came from AfterPost, the row is stored
        // already, the state is Browse, and this call does nothing.
        Cancel();
        throw;
    }
    Cancel();
    return false;
}

// ---- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    TBookmark b;
    if (!Active() || m_cur < 0) return b;
    const Row* r = m_view[size_t(m_cur)];
    // A row not posted yet gets no bookmark, and the result stays invalid.
    if (r == m_pending.get()) return b;
    // The id finds the row quickly as long as it is held here; the key is for finding it after the
    // rows have been read anew under other ids.
    b.rowId = r->id;
    b.key = RowKey(*r);
    return b;
}

namespace {

// Where the last bookmark of a dataset was found: bookmarks are mostly
// looked up in the order of their rows (a paste fills, one after the other,
// the rows it appended), so the next one is found next to it and a batch
// stays linear. The hint is only where to look first: the row found there
// is checked, and a miss searches the whole view.
struct Bookmark_Hint {
    const void* dataSet = nullptr;
    size_t index = 0;
};

Bookmark_Hint& bookmarkHint()
{
    // One hint for each thread, shared by its datasets: a search in another dataset overwrites it,
    // which costs speed but not correctness.
    static thread_local Bookmark_Hint hint;
    return hint;
}

// The view index of the row with the id (-1: none), the pending row left out.
template <class View, class Pending>
int viewIndexOfRowId(const void* dataSet, const View& view, quint64 id, const Pending* pending)
{
    // If the last bookmark was found at index 7, places 7 and 8 are tried first: the same row
    // asked for again, or the next one of a batch.
    Bookmark_Hint& hint = bookmarkHint();
    if (hint.dataSet == dataSet)
        for (size_t at : {hint.index, hint.index + 1})
            if (at < view.size() && view[at]->id == id && view[at] != pending) {
                hint.index = at;
                return int(at);
            }
    for (size_t i = 0; i < view.size(); ++i)
        if (view[i]->id == id && view[i] != pending) {
            hint = {dataSet, i};
            return int(i);
        }
    return -1;
}

} // namespace

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (!Active() || !bookmark.isValid()) return false;
    // Only rows in the view count, so a bookmark to a row that the filter hides is not valid for
    // now.
    if (bookmark.rowId != 0 && viewIndexOfRowId(this, m_view, bookmark.rowId, m_pending.get()) >= 0) return true;
    if (!bookmark.key.isEmpty())
        for (const Row* r : m_view)
            if (r != m_pending.get() && RowKey(*r) == bookmark.key) return true;
    return false;
}

bool TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    RequireActive();
    if (!bookmark.isValid()) return false;
    ScrollWatch watch(*this);
    RequireBrowse();
    // After RequireBrowse there is no pending row, so none has to be left out and the last
    // argument is null.
    int found = bookmark.rowId != 0 ? viewIndexOfRowId(this, m_view, bookmark.rowId, static_cast<const Row*>(nullptr)) : -1;
    if (found < 0 && !bookmark.key.isEmpty()) {
        for (size_t i = 0; i < m_view.size() && found < 0; ++i) {
            QVariantList k = RowKey(*m_view[i]);
            if (k.size() != bookmark.key.size()) continue;
            bool same = true;
            // Keys compare by their text, so a number still matches if it comes back in another
            // number type. The null test keeps null apart from an empty text.
            for (int j = 0; j < k.size() && same; ++j)
                same = k[j].toString() == bookmark.key[j].toString() && isNull(k[j]) == isNull(bookmark.key[j]);
            if (same) found = int(i);
        }
    }
    if (found < 0) return false;
    MoveTo(found);
    m_bof = m_eof = false;
    return true;
}

// ---- reload (Refresh of queries)

void TDataSet::Reload()
{
    RequireActive();
    ScrollWatch watch(*this);
    watch.force = true;
    RequireBrowse();
    // Taken after an open edit is settled and before the rows it points to are cleared.
    TBookmark b = GetBookmark();
    int pos = m_cur;
    ClearRows();
    try {
        DoOpen();
    } catch (...) {
        // Left open and empty; the views learn it too.
        Rebuild(nullptr, 0);
        m_bof = m_eof = true;
        EmitReset();
        throw;
    }
    Rebuild(nullptr, 0);
    // A paged query reads again as far as the row it stood on.
    while (pos >= int(m_view.size()) && CanFetchMore())
        if (FetchMore(qMax(Paged_Fetch_Rows, pos - int(m_view.size()) + 1)) == 0) break;
    // Rows read anew have new ids, so the key leads back to the old row. Failing that, the cursor
    // stays at its old position as far as the rows reach.
    if (!GotoBookmark(b) && !m_view.empty()) m_cur = qBound(0, pos, int(m_view.size()) - 1);
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    EmitReset();
}

// ---- fetching on demand

bool TDataSet::CanFetchMore() const { return Active() && MoreRows(); }

int TDataSet::FetchMore(int rows)
{
    // Works in Browse only. The result is the number of rows that reached the view, not of those
    // read.
    if (!Active() || m_state != TDataSetState::Browse || rows <= 0) return 0;
    const int first = int(m_view.size());
    int added = 0;
    // Rows that the filter rejects do not count. If ten are wanted and four of the first ten pass,
    // the next round asks for six more.
    while (added < rows && MoreRows()) {
        const size_t before = m_rows.size();
        const int read = FetchRows(rows - added);
        for (size_t i = before; i < m_rows.size(); ++i) {
            if (!Passes(*m_rows[i])) continue;
            m_view.push_back(m_rows[i].get());
            ++added;
        }
        // Ends the loop when no row came although MoreRows() still says yes; it would run on
        // forever otherwise.
        if (read == 0) break;
    }
    if (added == 0) return 0;
    // The first rows to reach an empty view need a current one.
    if (m_cur < 0) m_cur = 0;
    if (m_disableCount > 0) m_resetPending = true;
    else emit viewRowsAppended(first, first + added - 1);
    return added;
}

void TDataSet::FetchAll()
{
    // Asks for larger pieces than stepping does, since the rows are all wanted anyway. During an
    // edit FetchMore gives 0 and the loop ends.
    while (CanFetchMore())
        if (FetchMore(Paged_Fetch_Rows * 8) == 0) break;
}

// An edit that an early return or an exception left open is cancelled here. After a successful
// Post the state is Browse and nothing happens.
Edit_Guard::~Edit_Guard()
{
    if (!m_dataSet) return;
    const TDataSetState s = m_dataSet->State();
    if (s != TDataSetState::Edit && s != TDataSetState::Insert) return;
    try {
        m_dataSet->Cancel();
    } catch (...) {
        // Unwinding already: the cancel's own failure must not end the program.
    }
}

// Replaces the two handlers by flags while many rows are written, so the real ones run once at the
// end and not for each row. The replacements hold a pointer to this object, which has to stay
// where it is until it is destroyed.
Batch_Of_Rows::Batch_Of_Rows(TDataSet* dataSet) : m_dataSet(dataSet)
{
    if (!dataSet) return;
    m_afterPost = std::move(dataSet->AfterPost);
    m_afterDelete = std::move(dataSet->AfterDelete);
    dataSet->AfterPost = [this](TDataSet&) { m_posted = true; };
    dataSet->AfterDelete = [this](TDataSet&) { m_deleted = true; };
}

Batch_Of_Rows::~Batch_Of_Rows()
{
    if (!m_dataSet) return;
    // The handlers are put back before one is called, so it finds the dataset as usual. AfterPost,
    // where there is one, speaks for the whole batch if a row was posted; AfterDelete is called
    // otherwise. This happens after an error too, for the rows written before it.
    m_dataSet->AfterPost = std::move(m_afterPost);
    m_dataSet->AfterDelete = std::move(m_afterDelete);
    try {
        if (m_posted && m_dataSet->AfterPost) m_dataSet->AfterPost(*m_dataSet);
        else if (m_deleted && m_dataSet->AfterDelete) m_dataSet->AfterDelete(*m_dataSet);
    } catch (...) {
        // The rows are written; a handler that fails here must not end the program.
    }
}

// ---- views

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls()
{
    // A call without a matching DisableControls is ignored, so the count does not fall below zero.
    if (m_disableCount == 0) return;
    if (--m_disableCount > 0) return;
    // Copied and cleared before anything is emitted, because a slot may change the dataset or
    // disable the controls again.
    const bool reset = m_resetPending, current = m_currentPending;
    const int inserted = m_insertPending, changed = m_changePending;
    m_resetPending = m_currentPending = false;
    m_insertPending = m_changePending = -1;
    if (reset) {
        emit viewReset();
        emit viewCurrentChanged(m_cur);
        return;
    }
    if (inserted < 0 && changed < 0 && !current) return;
    // One row came or changed: the views hear of that row only.
    if (inserted >= 0) emit viewRowInserted(inserted);
    if (changed >= 0 && changed != inserted) emit viewRowChanged(changed);
    emit viewCurrentChanged(m_cur);
}

void TDataSet::NotifyReset() { EmitReset(); }

void TDataSet::EmitReset()
{
    if (m_disableCount > 0) { m_resetPending = true; return; }
    emit viewReset();
    // Follows the reset because the current index may now mean another row.
    emit viewCurrentChanged(m_cur);
}

void TDataSet::EmitCurrent()
{
    if (m_disableCount > 0) { m_currentPending = true; return; }
    emit viewCurrentChanged(m_cur);
}

void TDataSet::EmitRowChanged(int row)
{
    if (row < 0) return;
    // Just one changed row can be remembered: changing row 4 twice stays one change, while rows 4
    // and 5 together become a reset.
    if (m_disableCount > 0) {
        // Rows of the view as it is now: after an insert (which moves the
        // rows behind it) only that row may change.
        if (m_changePending < 0 && (m_insertPending < 0 || m_insertPending == row)) m_changePending = row;
        else if (m_changePending != row) m_resetPending = true;
        return;
    }
    emit viewRowChanged(row);
}

void TDataSet::EmitInserted(int row)
{
    if (m_disableCount > 0) {
        // A second insert, or one after a remembered change, moves rows behind it and makes the
        // noted index unreliable, so a reset takes over.
        if (m_insertPending < 0 && m_changePending < 0) m_insertPending = row;
        else m_resetPending = true;
        return;
    }
    emit viewRowInserted(row);
}

void TDataSet::EmitRemoved(int row)
{
    // No place is remembered for a removed row, so a deletion while controls are disabled ends in
    // a reset.
    if (m_disableCount > 0) { m_resetPending = true; return; }
    emit viewRowRemoved(row);
}

// Sent at once even while controls are disabled; only the view signals wait.
void TDataSet::EmitState() { emit stateChanged(); }

void TDataSet::FireScroll()
{
    // A scroll during DisableControls is dropped, not remembered: EnableControls sends view
    // signals and does not call AfterScroll.
    if (m_disableCount > 0 || !Active()) return;
    if (AfterScroll) AfterScroll(*this);
}

QVariant TDataSet::ViewValue(int row, int field) const
{
    if (row < 0 || size_t(row) >= m_view.size() || field < 0 || size_t(field) >= m_fields.size()) return QVariant();
    // The row being edited shows its buffer, so a view displays what was typed before it is
    // posted.
    if (row == m_cur && (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert))
        return m_editValues.value(field);
    return m_view[size_t(row)]->values.value(field);
}

void TDataSet::WithViewRow(int row, const std::function<void()>& f) const
{
    if (row < 0 || size_t(row) >= m_view.size()) return;
    const QVariantList* values = (row == m_cur && (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert))
                                     ? &m_editValues
                                     : &m_view[size_t(row)]->values;
    // The fields answer for this row while f runs and the cursor stays put, so an OnGetText
    // handler can read other fields of the row being drawn.
    EvalScope scope(m_evalValues, values);
    f();
}

QString TDataSet::ViewDisplayText(int row, int field, int maxChars) const
{
    QString out;
    TField* f = Fields(field);
    if (!f) return out;
    WithViewRow(row, [&] { out = f->DisplayText(maxChars); });
    return out;
}

bool TDataSet::SetViewValue(int row, int field, const QVariant& value)
{
    TField* f = Fields(field);
    if (!f || row < 0 || row >= ViewRowCount()) return false;
    try {
        // Going to another row settles an open edit there first. If that post is refused, EAbort
        // leads out of here and the other edit stays open.
        if (row != m_cur) SetRecNo(row + 1);
        Edit();
        f->SetValue(value);
    } catch (const EAbort&) {
        return false;
    } catch (const DataSetError&) {
        // Gives up the whole edit of the row, earlier changes in it included, and not only the
        // value that could not be taken.
        Cancel();
        return false;
    }
    try {
        if (Post()) return true;
    } catch (const EAbort&) {
        // The write refused it (told already): the row stays as it was.
    }
    Cancel();
    return false;
}

// ---------------------------------------------------------------- TMemDataset

TMemDataset::TMemDataset(QObject* parent) : TDataSet(parent) {}

void TMemDataset::CreateTable()
{
    // Closing drops an open edit before the rows and fields go. With m_created set, the next Open
    // keeps these fields and whatever rows are added before it.
    Close();
    ClearRows();
    DefineFields(FieldDefs.list());
    m_created = true;
}

void TMemDataset::Clear(bool clearDefs)
{
    Close();
    ClearRows();
    if (clearDefs) {
        FieldDefs.Clear();
        // An empty definition destroys the fields, so pointers to them must not be used
        // afterwards. Without clearDefs the fields stay and only the rows go.
        DefineFields({});
        m_created = false;
    }
}

void TMemDataset::EmptyTable()
{
    if (!Active()) {
        ClearRows();
        return;
    }
    ScrollWatch watch(*this);
    // An open edit is cancelled and not posted, as its row is about to go anyway.
    if (State() != TDataSetState::Browse) Cancel();
    ClearRows();
    Rebuild(nullptr, 0);
    NotifyReset();
}

void TMemDataset::CopyFromDataset(TDataSet& source, bool copyData)
{
    // The source has to be another dataset, since the definitions and rows held here are dropped
    // before it is read.
    Close();
    FieldDefs.Clear();
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField* f = source.Fields(i);
        // Fields of the copy are not required, so rows with gaps can be posted in it.
        FieldDefs.Add(f->FieldName(), f->DataType(), f->Size(), false);
    }
    CreateTable();
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField* s = source.Fields(i);
        // The fields match by position: they were made in the order of the source just above.
        TField* d = Fields(i);
        // A label equal to the field name is handed over as empty, so it counts as not set.
        d->SetDisplayLabel(s->DisplayLabel() == s->FieldName() ? QString() : s->DisplayLabel());
        d->SetVisible(s->Visible());
        d->SetDisplayFormat(s->DisplayFormat());
        d->SetAlignment(s->Alignment());
        d->SetTitleAlignment(s->TitleAlignment());
        d->SetDisplayWidth(s->DisplayWidth());
    }
    if (copyData && source.Active()) {
        // Copies the view and not the store: the rows that pass the filter, in sorted order, and
        // only as far as they have been fetched.
        const int n = source.ViewRowCount();
        for (int r = 0; r < n; ++r) {
            if (r == source.CurrentViewRow() && source.State() == TDataSetState::Insert) continue;
            RowPtr row = NewRow();
            // For a row under edit this reads the buffer, so changes not posted yet are copied
            // too; a new row not posted yet was skipped above.
            for (int i = 0; i < source.FieldCount(); ++i) row->values[i] = source.ViewValue(r, i);
            AddRow(row);
        }
    }
    Open();
}

void TMemDataset::DoOpen()
{
    // The fields are set up once. Later opens pass this block by and find the rows that were there
    // at the last close.
    if (!m_created) {
        if (FieldDefs.Count() == 0 && FieldCount() == 0)
            throw DataSetError(QStringLiteral("内存数据集没有字段定义。"));
        if (FieldDefs.Count() > 0) DefineFields(FieldDefs.list());
        ClearRows();
        m_created = true;
    }
}

// Nothing to release: the rows wait in m_rows for the next Open.
void TMemDataset::DoClose() {}
