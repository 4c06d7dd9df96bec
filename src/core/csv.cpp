#include "core/csv.h"

#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/gbk.h"
#include "core/save_path.h"
#include "core/unit_money.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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

bool writeFile(const QString& fileName, const QString& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Show_Message(kFileInUse);
        return false;
    }
    const QByteArray bytes = To_Ansi(text);
    if (file.write(bytes) != bytes.size()) {
        file.close();
        Show_Message(kFileInUse);
        return false;
    }
    file.close();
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

// Target field of every column: by the header labels when they all name
// fields of the dataset, else column k -> field k+1. -1: no target.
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
        if (t <= 0 || t >= ds.FieldCount()) t = -1; // field 0 never takes a value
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
        f->SetAsCurrency(Text_To_Currency(text));
        break;
    case TFieldType::Float:
        f->SetAsFloat(Text_To_Currency(text).toDouble());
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
    };
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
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
int appendCsvRows(TDataSet& ds, const QList<CsvRecord>& records, const QList<int>& targets,
                  const QList<TField*>& pictures, const QString& tableName, bool visibleOnly,
                  const std::function<void(int, int)>& progress);
} // namespace

int Import_Csv(TDataSet& ds, const QString& fileName, const QString& tableName, bool visibleOnly,
               const std::function<void(int, int)>& progress)
{
    if (!QFileInfo::exists(fileName)) {
        Show_Message(kImportMissing);
        return 0;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Show_Message(kImportInUse);
        return 0;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QList<CsvRecord> records = Csv_Parse(From_Ansi(bytes));
    if (records.size() < 2) {
        Show_Message(kImportEmpty);
        return 0;
    }

    if (!ds.Active()) ds.Open();
    int appended = 0;
    ControlsOff off(ds);
    int columns = 0;
    for (int r = 1; r < records.size(); ++r) columns = qMax(columns, int(records.at(r).values.size()));
    const QList<int> targets = columnTargets(ds, records.constFirst(), columns);
    QList<TField*> pictures;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i)->FieldName().toLower() == QLatin1String("tu_pian")) pictures << ds.Fields(i);

    // A list of the database is imported all or nothing: one transaction,
    // rolled back (and the list read again) when a row fails. No events are
    // processed meanwhile, so the list cannot be closed under the import.
    auto* query = qobject_cast<TZQuery*>(&ds);
    std::optional<Transaction> tx;
    if (query && query->GetConnection().isConnected() && !query->GetConnection().inTransaction())
        tx.emplace(query->GetConnection());
    try {
        appended = appendCsvRows(ds, records, targets, pictures, tableName, visibleOnly, progress);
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

namespace {
int appendCsvRows(TDataSet& ds, const QList<CsvRecord>& records, const QList<int>& targets,
                  const QList<TField*>& pictures, const QString& tableName, bool visibleOnly,
                  const std::function<void(int, int)>& progress)
{
    int appended = 0;
    for (int r = 1; r < records.size(); ++r) {
        if (progress) progress(r, int(records.size()) - 1);
        const CsvRecord& rec = records.at(r);
        ds.Append();
        try {
            if (!tableName.isEmpty())
                ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(Next_Generator_Id(connectionOf(ds), tableName));
            for (int k = 0; k < rec.values.size(); ++k) {
                const int t = targets.value(k, -1);
                if (t < 0) continue;
                TField* f = ds.Fields(t);
                if (visibleOnly && !f->Visible()) continue;
                setFieldText(f, importText(rec.values.at(k), rec.quoted.at(k)));
            }
            for (TField* p : pictures) p->Clear();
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

void Import_Csv_Dialog(TDataSet& ds, const QString& tableName)
{
    if (!ds.Active()) return;
    FileRequest r;
    r.caption = QStringLiteral("导入");
    r.defaultSuffix = QStringLiteral("ods");
    r.filter = QStringLiteral("OpenOffice数据表格文件(*.csv)");
    const QString name = Choose_File(r);
    if (name.isEmpty()) return;
    Import_Csv(ds, name, tableName, true);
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
