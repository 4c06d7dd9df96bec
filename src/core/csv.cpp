#include "core/csv.h"

#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/lookup_sql.h"
#include "core/save_path.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "core/user_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace {

const QString kFileInUse = QStringLiteral("要导出的文件正在使用，请关闭文件后重新导入。");
const QString kImportMissing = QStringLiteral("要导入的文件不存在,请重新选择文件。");
const QString kImportInUse = QStringLiteral("要导入的文件正在使用，请关闭文件后重新导入。");
const QString kImportEmpty = QStringLiteral("要导入的文件为空。");
const QString kExportHint = QStringLiteral(
    "温馨提示：导出的文件为CSV格式，以逗号分隔的表格文件，可先打开Excel，然后用文件---打开(选择：所有文件*.*)"
    "菜单打开，再另存为excel格式即可!");

// Keeps the dataset's views quiet while the rows are walked.
class ControlsOff {
public:
    explicit ControlsOff(TDataSet& ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~ControlsOff() { m_ds.EnableControls(); }
private:
    TDataSet& m_ds;
};

Currency fieldCurrency(const TField& f)
{
    return f.DataType() == TFieldType::Currency ? f.AsCurrency() : Currency::fromDouble(f.AsFloat());
}

QString floatText(const TField& f, CsvNumbers numbers)
{
    if (f.IsNull()) return QString();
    if (numbers == CsvNumbers::TwoDecimals) return Format_Money(QStringLiteral("0.00"), fieldCurrency(f));
    if (f.DataType() == TFieldType::Currency) return f.AsCurrency().toPlainString();
    return QString::number(f.AsFloat(), 'f', QLocale::FloatingPointShortest);
}

QList<TField*> writtenFields(TDataSet& ds, int firstField, bool visibleOnly)
{
    QList<TField*> out;
    for (int i = qMax(0, firstField); i < ds.FieldCount(); ++i) {
        TField* f = ds.Fields(i);
        if (visibleOnly && !f->Visible()) continue;
        out << f;
    }
    return out;
}

// The file is replaced in one step or not at all: a write that fails part
// way (a full disk, a quota) leaves the old file as it was and says so, so
// the caller keeps what it meant to write. A missing folder is not made.
bool writeFile(const QString& fileName, const QString& text)
{
    if (!QFileInfo(fileName).absoluteDir().exists()) {
        Show_Message(kFileInUse);
        return false;
    }
    try {
        Save_File_Atomically(fileName, File_Text_Bytes(text));
    } catch (const File_Write_Error&) {
        Show_Message(kFileInUse);
        return false;
    }
    return true;
}

// The text of one value as the import reads it: a quoted value stands as
// written (less the TAB the export puts in front of text); an unquoted one is
// trimmed and loses every double and single quote.
QString importText(const QString& value, bool quoted)
{
    if (quoted) return value.startsWith(QLatin1Char('\t')) ? value.mid(1) : value;
    QString v = value.trimmed();
    v.remove(QLatin1Char('"'));
    v.remove(QLatin1Char('\''));
    return v;
}

// The target of a column that no field takes: the first line has more
// columns than the dataset has fields after field 0.
constexpr int kNoField = -2;

// Target field of every column: by the header labels when they all name
// fields of the dataset, else column k -> field k+1. -1: the column is not
// read (it names field 0, which never takes a value from the file);
// kNoField: no field takes it.
QList<int> columnTargets(TDataSet& ds, const CsvRecord& header, int columns)
{
    QList<int> byHeader;
    bool headerNamesFields = !header.values.isEmpty();
    QList<bool> used(ds.FieldCount(), false);
    for (int k = 0; k < header.values.size() && headerNamesFields; ++k) {
        const QString label = importText(header.values.at(k), header.quoted.value(k)).trimmed();
        int found = -1;
        if (!label.isEmpty()) {
            for (int pass = 0; pass < 2 && found < 0; ++pass) {
                for (int i = 0; i < ds.FieldCount(); ++i) {
                    if (used[i]) continue;
                    const TField* f = ds.Fields(i);
                    const bool match = pass == 0 ? f->DisplayLabel() == label
                                                 : f->FieldName().compare(label, Qt::CaseInsensitive) == 0;
                    if (match) {
                        found = i;
                        break;
                    }
                }
            }
        }
        if (found < 0) headerNamesFields = false;
        else {
            used[found] = true;
            byHeader << found;
        }
    }
    QList<int> targets;
    for (int k = 0; k < columns; ++k) {
        int t = headerNamesFields ? byHeader.value(k, -1) : k + 1;
        if (t >= ds.FieldCount()) t = kNoField;
        else if (t <= 0) t = -1;   // field 0 never takes a value
        targets << t;
    }
    return targets;
}

void setFieldText(TField* f, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        f->Clear();
        return;
    }
    switch (f->DataType()) {
    case TFieldType::Currency:
        f->SetAsCurrency(Csv_Import_Number(text).value_or(Text_To_Currency(text)));
        break;
    case TFieldType::Float:
        f->SetAsFloat(Csv_Import_Number(text).value_or(Text_To_Currency(text)).toDouble());
        break;
    default:
        f->SetAsString(text);
        break;
    }
}

Connection& connectionOf(TDataSet& ds)
{
    if (auto* q = qobject_cast<TZQuery*>(&ds)) return q->GetConnection();
    return Shared_Connection();
}

} // namespace

QString Csv_Quote_Value(const QString& value)
{
    // A leading TAB is the export's text marker and needs no quotes itself.
    const QString core = value.startsWith(QLatin1Char('\t')) ? value.mid(1) : value;
    bool needs = core != core.trimmed();
    for (QChar c : core) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            needs = true;
            break;
        }
    }
    if (!needs) return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QList<CsvRecord> Csv_Parse(const QString& text)
{
    QList<CsvRecord> records;
    CsvRecord rec;
    int line = 1;   // the file's line at i
    rec.line = line;
    QString value;
    bool quoted = false;     // the current value began with a quote
    bool inQuotes = false;   // inside the quotes of the current value
    bool valueStarted = false;
    auto endValue = [&] {
        rec.values << value;
        rec.quoted << quoted;
        value.clear();
        quoted = false;
        valueStarted = false;
    };
    auto endRecord = [&] {
        endValue();
        const bool blank =
            rec.values.size() == 1 && !rec.quoted.constFirst() && rec.values.constFirst().trimmed().isEmpty();
        if (!blank) records << rec;
        rec = CsvRecord();
        rec.line = line;
    };
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            // A line break inside quotes is the value's, and a line of the file.
            if ((c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))) || c == QLatin1Char('\n'))
                ++line;
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    value += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                value += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !valueStarted) {
            quoted = true;
            inQuotes = true;
            valueStarted = true;
        } else if (c == QLatin1Char(',')) {
            endValue();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            ++line;
            endRecord();
        } else {
            value += c;
            valueStarted = true;
        }
    }
    if (!value.isEmpty() || quoted || !rec.values.isEmpty()) endRecord();
    return records;
}

bool Write_Csv_File(TDataSet& ds, const QString& fileName, int firstField, bool visibleOnly, CsvNumbers numbers)
{
    const QList<TField*> fields = writtenFields(ds, firstField, visibleOnly);
    QString text;
    {
        ControlsOff off(ds);
        QStringList header;
        for (const TField* f : fields) header << Csv_Quote_Value(f->DisplayLabel());
        text += header.join(QLatin1Char(',')) + QLatin1String("\r\n");
        if (ds.Active()) {
            ds.First();
            while (!ds.Eof()) {
                QStringList values;
                for (const TField* f : fields) {
                    if (Is_Float_Or_Bcd(f->DataType())) values << floatText(*f, numbers);
                    else values << Csv_Quote_Value(QLatin1Char('\t') + f->AsString());
                }
                text += values.join(QLatin1Char(',')) + QLatin1String("\r\n");
                ds.Next();
            }
        }
    }
    return writeFile(fileName, text);
}

void Export_Csv(TDataSet& ds, int firstField, const QString& title)
{
    if (!ds.Active()) return;
    Show_Message(kExportHint);
    FileRequest r;
    r.kind = FileChoice::Save;   // an existing file is replaced
    r.caption = QStringLiteral("导出");
    // The file is offered under the list's title and today's date.
    r.start = Suggested_Save_Path(title, QStringLiteral("导出"), QStringLiteral("csv"));
    r.defaultSuffix = QStringLiteral("csv");
    r.filter = QStringLiteral("CSV文件(*.csv)");
    const QString name = Choose_File(r);
    if (name.isEmpty()) return;
    Write_Csv_File(ds, name, firstField, true);
}

namespace {

// Why a column's value cannot be read as its field; "" when it can (a blank
// value is NULL).
QString valueRefusal(const TField& f, const QString& text)
{
    if (text.trimmed().isEmpty()) return QString();
    switch (f.DataType()) {
    case TFieldType::Currency:
    case TFieldType::Float: return Csv_Import_Number(text) ? QString() : QStringLiteral("不是数字");
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Unknown:
        // A field's size counts characters as the engine does.
        if (f.Size() > 0 && Lookup_Sql::Char_Length(text) > f.Size()) return QStringLiteral("超过 %1 个字").arg(f.Size());
        return QString();
    case TFieldType::Blob: return QString();
    default: break;
    }
    try {
        f.Convert(text);
        return QString();
    } catch (const DataSetError&) {
    }
    switch (f.DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: return QStringLiteral("不是整数");
    case TFieldType::Date:
    case TFieldType::DateTime: return QStringLiteral("不是日期");
    case TFieldType::Time: return QStringLiteral("不是时间");
    default: return QStringLiteral("不是有效的值");
    }
}

// A value as a message shows it: trimmed, cut after 20 characters.
QString shownValue(const QString& text)
{
    const QList<uint> points = text.trimmed().toUcs4();
    if (points.size() <= 20) return text.trimmed();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 20) + QStringLiteral("…");
}

const QString kNothingImported = QStringLiteral("，没有导入任何数据。");

// A column as a message names it: the label of the field it goes to, else
// its heading in the file, else (and in the first line) its place.
QString columnName(TDataSet& ds, const CsvImport& file, int k, bool inHeader)
{
    if (inHeader) return QStringLiteral("第 %1 列").arg(k + 1);
    const int t = file.targets.value(k, -1);
    if (t >= 0) return QStringLiteral("“%1”列").arg(ds.Fields(t)->DisplayLabel());
    const CsvRecord& header = file.records.constFirst();
    const QString heading = importText(header.values.value(k), header.quoted.value(k)).trimmed();
    if (!heading.isEmpty() && !Has_Undecoded_Bytes(heading)) return QStringLiteral("“%1”列").arg(heading);
    return QStringLiteral("第 %1 列").arg(k + 1);
}

// The first value of the record holding a byte the file's decoding could
// not read: why it is refused; "" when there is none.
QString undecodedRefusal(TDataSet& ds, const CsvImport& file, const CsvRecord& rec, Text_Encoding encoding)
{
    for (int k = 0; k < rec.values.size(); ++k) {
        if (!Has_Undecoded_Bytes(rec.values.at(k))) continue;
        const QString text = importText(rec.values.at(k), rec.quoted.at(k));
        return QStringLiteral("第 %1 行%2的“%3”不是有效的 %4 文字")
                   .arg(rec.line)
                   .arg(columnName(ds, file, k, &rec == &file.records.constFirst()), shownValue(Shown_Undecoded(text)), Text_Encoding_Name(encoding))
             + kNothingImported;
    }
    return QString();
}

// The column of a table that is its rows' key (a member's card): no two
// rows hold the same value, letter case ignored.
struct Import_Key {
    const char* table;
    const char* column;
};
const Import_Key Import_Keys[] = {{"HUI_YUAN_BIAO", "KA_HAO"}};

// How many values one look-up of stored keys asks about.
constexpr int Stored_Key_Batch = 200;

// Why the rows of the file cannot be the table's rows: a key value (trimmed,
// not blank) that a row before it in the file holds, or that the table
// holds already; "" when none.
QString keyRefusal(TDataSet& ds, const CsvImport& file, bool visibleOnly, const QString& tableName)
{
    const Import_Key* key = nullptr;
    for (const Import_Key& k : Import_Keys)
        if (tableName.compare(QLatin1String(k.table), Qt::CaseInsensitive) == 0) key = &k;
    if (!key) return QString();
    int column = -1;
    for (int k = 0; k < file.targets.size(); ++k) {
        const int t = file.targets.at(k);
        if (t < 0) continue;
        const TField* f = ds.Fields(t);
        if (visibleOnly && !f->Visible()) continue;
        if (f->FieldName().compare(QLatin1String(key->column), Qt::CaseInsensitive) == 0) column = k;
    }
    if (column < 0) return QString();
    const TField* field = ds.Fields(file.targets.at(column));
    const auto valueOf = [&](const CsvRecord& rec) {
        return importText(rec.values.value(column), rec.quoted.value(column)).trimmed();
    };
    // Every value once, with the line that first holds it.
    QHash<QString, int> first;
    QStringList values;
    for (int r = 1; r < file.records.size(); ++r) {
        const CsvRecord& rec = file.records.at(r);
        const QString value = valueOf(rec);
        if (value.isEmpty()) continue;
        const auto it = first.constFind(value.toUpper());
        if (it != first.constEnd())
            return QStringLiteral("第 %1 行“%2”列的“%3”与第 %4 行的相同")
                       .arg(rec.line)
                       .arg(field->DisplayLabel(), shownValue(value))
                       .arg(*it)
                 + kNothingImported;
        first.insert(value.toUpper(), rec.line);
        values << value;
    }
    // Those the table holds already, looked up a batch at a time.
    QSet<QString> stored;
    auto* query = qobject_cast<TZQuery*>(&ds);
    if (!query) return QString();
    Connection& c = query->GetConnection();
    const QString table = QString::fromLatin1(key->table), name = QString::fromLatin1(key->column);
    // Every value fits the field (checked before).
    const int length = field->Size() > 0 ? field->Size() : 255;
    for (qsizetype at = 0; at < values.size(); at += Stored_Key_Batch) {
        const qsizetype n = qMin<qsizetype>(Stored_Key_Batch, values.size() - at);
        QVariantList batch;
        for (qsizetype i = 0; i < n; ++i) batch << values.at(at + i);
        QSqlQuery q = Sql_Exec(c, Lookup_Sql::Stored_Key_Values(table, name, int(n), length), batch);
        while (q.next()) stored.insert(q.value(0).toString());
    }
    if (stored.isEmpty()) return QString();
    for (int r = 1; r < file.records.size(); ++r) {
        const CsvRecord& rec = file.records.at(r);
        const QString value = valueOf(rec);
        if (!value.isEmpty() && stored.contains(value))
            return QStringLiteral("第 %1 行“%2”列的“%3”已经存在")
                       .arg(rec.line)
                       .arg(field->DisplayLabel(), shownValue(value))
                 + kNothingImported;
    }
    return QString();
}

// Why the file cannot be imported; "" when every line can. A value holding a
// byte the file's decoding (decoded) could not read is refused first; a key
// of the table (tableName) held twice, or held already, last.
QString fileRefusal(TDataSet& ds, const CsvImport& file, bool visibleOnly, const Decoded_Text& decoded,
                    const QString& tableName)
{
    const CsvRecord& header = file.records.constFirst();
    const int columns = int(header.values.size());
    if (decoded.undecoded > 0) {
        const QString why = undecodedRefusal(ds, file, header, decoded.encoding);
        if (!why.isEmpty()) return why;
    }
    for (int k = 0; k < columns; ++k)
        if (file.targets.at(k) == kNoField)
            return QStringLiteral("第 %1 行有 %2 列，多于可以导入的 %3 列").arg(header.line).arg(columns).arg(ds.FieldCount() - 1)
                 + kNothingImported;
    for (int r = 1; r < file.records.size(); ++r) {
        const CsvRecord& rec = file.records.at(r);
        if (decoded.undecoded > 0) {
            const QString why = undecodedRefusal(ds, file, rec, decoded.encoding);
            if (!why.isEmpty()) return why;
        }
        if (rec.values.size() != columns)
            return QStringLiteral("第 %1 行有 %2 个值，而第 %3 行有 %4 列").arg(rec.line).arg(rec.values.size()).arg(header.line).arg(columns)
                 + kNothingImported;
        for (int k = 0; k < columns; ++k) {
            const int t = file.targets.at(k);
            if (t < 0) continue;
            const TField* f = ds.Fields(t);
            if (visibleOnly && !f->Visible()) continue;
            const QString text = importText(rec.values.at(k), rec.quoted.at(k));
            const QString why = valueRefusal(*f, text);
            if (!why.isEmpty())
                return QStringLiteral("第 %1 行“%2”列的“%3”%4").arg(rec.line).arg(f->DisplayLabel(), shownValue(text), why)
                     + kNothingImported;
        }
    }
    return keyRefusal(ds, file, visibleOnly, tableName);
}

int appendCsvRows(TDataSet& ds, const CsvImport& file, const QString& tableName, bool visibleOnly,
                  const std::function<void(int, int)>& progress)
{
    int appended = 0;
    const QList<CsvRecord>& records = file.records;
    for (int r = 1; r < records.size(); ++r) {
        if (progress) progress(r, int(records.size()) - 1);
        const CsvRecord& rec = records.at(r);
        ds.Append();
        try {
            if (!tableName.isEmpty())
                ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(Next_Generator_Id(connectionOf(ds), tableName));
            for (int k = 0; k < rec.values.size(); ++k) {
                const int t = file.targets.value(k, -1);
                if (t < 0) continue;
                TField* f = ds.Fields(t);
                if (visibleOnly && !f->Visible()) continue;
                setFieldText(f, importText(rec.values.at(k), rec.quoted.at(k)));
            }
            for (TField* p : file.pictures) p->Clear();
            if (ds.Post()) ++appended;
            else ds.Cancel();
        } catch (...) {
            if (ds.State() == TDataSetState::Insert || ds.State() == TDataSetState::Edit) ds.Cancel();
            throw;
        }
    }
    return appended;
}

} // namespace

std::optional<Currency> Csv_Import_Number(const QString& text)
{
    // A sign (before or after a currency sign), digits grouped by thousands
    // or not, at most one point, "元" after.
    static const QRegularExpression number(QStringLiteral(
        "^([+-]?)\\s*[¥￥$]?\\s*([+-]?)((?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d*)?|\\.\\d+)\\s*元?$"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    if (!m.hasMatch() || (!m.captured(1).isEmpty() && !m.captured(2).isEmpty())) return std::nullopt;
    QString digits = m.captured(3);
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const Currency value = Currency::fromString(m.captured(1) + m.captured(2) + digits, &ok);
    if (!ok) return std::nullopt;
    return value;
}

QList<CsvRecord> Csv_File_Records(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return Csv_Parse(Decode_File_Text(file.readAll()).text);
}

bool Read_Csv_Import(TDataSet& ds, const QString& fileName, bool visibleOnly, CsvImport& out, const QString& tableName)
{
    out = CsvImport();
    if (!QFileInfo::exists(fileName)) {
        Show_Message(kImportMissing);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Show_Message(kImportInUse);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const Decoded_Text decoded = Decode_File_Text(bytes);
    out.records = Csv_Parse(decoded.text);
    if (out.records.size() < 2) {
        out = CsvImport();
        Show_Message(kImportEmpty);
        return false;
    }
    if (!ds.Active()) ds.Open();
    out.targets = columnTargets(ds, out.records.constFirst(), int(out.records.constFirst().values.size()));
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i)->FieldName().toLower() == QLatin1String("tu_pian")) out.pictures << ds.Fields(i);
    const QString refusal = fileRefusal(ds, out, visibleOnly, decoded, tableName);
    if (!refusal.isEmpty()) {
        out = CsvImport();
        Show_Message(refusal);
        return false;
    }
    return true;
}

int Append_Csv_Import(TDataSet& ds, const CsvImport& file, const QString& tableName, bool visibleOnly,
                      const std::function<void(int, int)>& progress)
{
    if (file.records.size() < 2) return 0;
    if (!ds.Active()) ds.Open();
    ControlsOff off(ds);
    // A list of the database is imported all or nothing: one transaction,
    // rolled back (and the list read again) when a row fails. No events are
    // processed meanwhile, so the list cannot be closed under the import.
    auto* query = qobject_cast<TZQuery*>(&ds);
    std::optional<Transaction> tx;
    if (query && query->GetConnection().isConnected() && !query->GetConnection().inTransaction())
        tx.emplace(query->GetConnection());
    int appended = 0;
    try {
        appended = appendCsvRows(ds, file, tableName, visibleOnly, progress);
        if (tx) tx->commit();
    } catch (...) {
        if (tx) {
            tx.reset();   // rolls back
            try {
                query->Refresh();
            } catch (...) {
            }
        }
        throw;
    }
    return appended;
}

int Import_Csv(TDataSet& ds, const QString& fileName, const QString& tableName, bool visibleOnly,
               const std::function<void(int, int)>& progress)
{
    CsvImport file;
    if (!Read_Csv_Import(ds, fileName, visibleOnly, file, tableName)) return 0;
    return Append_Csv_Import(ds, file, tableName, visibleOnly, progress);
}

QString Import_Csv_Done_Text(int rows) { return QStringLiteral("导入完成：共导入 %1 行。").arg(rows); }

void Import_Csv_Dialog(TDataSet& ds, const QString& tableName)
{
    if (!ds.Active()) return;
    FileRequest r;
    r.caption = QStringLiteral("导入");
    r.defaultSuffix = QStringLiteral("ods");
    r.filter = QStringLiteral("OpenOffice数据表格文件(*.csv)");
    const QString name = Choose_File(r);
    if (name.isEmpty()) return;
    CsvImport file;
    if (!Read_Csv_Import(ds, name, true, file, tableName)) return;
    int rows = 0;
    try {
        rows = Append_Csv_Import(ds, file, tableName, true);
    } catch (const DbError& e) {
        // A list of the database took none of the rows (rolled back).
        if (!qobject_cast<TZQuery*>(&ds)) throw;
        Show_Message(QStringLiteral("导入失败，没有导入任何数据：") + User_Error_Text(e));
        return;
    }
    Show_Message(Import_Csv_Done_Text(rows));
}

bool Write_Tab_File(TDataSet& ds, const QString& fileName, int firstField)
{
    const QList<TField*> fields = writtenFields(ds, firstField, true);
    QString text;
    {
        ControlsOff off(ds);
        for (const TField* f : fields) text += f->DisplayLabel() + QLatin1Char('\t');
        text += QLatin1Char('\r');
        if (ds.Active()) {
            ds.First();
            while (!ds.Eof()) {
                for (const TField* f : fields) {
                    const QString v = Is_Float_Or_Bcd(f->DataType())
                                          ? (f->IsNull() ? QString() : Format_Money(fieldCurrency(*f)))
                                          : f->AsString();
                    text += QLatin1Char('\'') + v + QLatin1Char('\t');
                }
                text += QLatin1Char('\r');
                ds.Next();
            }
        }
        text += QLatin1String("\r\n");
    }
    return writeFile(fileName, text);
}
