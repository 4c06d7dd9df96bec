/*
 * Prepares and previews label lists for the callers that print them. A caller first runs the
 * roll-printer check, then has its dataset defined here, fills it and hands it to the preview
 * together with the price caption. The field names given to the dataset and the object names below
 * are the link to the report templates. The caption lives in an ini file under the program path,
 * so it is shared by all who print from that folder.
 */
#include "catalogue/label_print.h"

#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "platform/printers.h"
#include "platform/report/report_engine.h"


namespace {
const QString Label_Ini = QStringLiteral("Privates/barcode.ini");
// These two names must match the objects inside the report templates; Preview_Labels refuses a
// template that lacks either.
const QString Caption_Object = QStringLiteral("Memo_LING_SHOU_JIA");
const QString Price_Object = QStringLiteral("Memo_LING_SHOU_JIA_VALUE");
} // namespace

QString Read_Label_Price_Caption(const QString& defaultCaption)
{
    TIniFile ini(Program_Path(Label_Ini));
    return ini.ReadString(QStringLiteral("set"), QStringLiteral("pricetext"), defaultCaption);
}

bool Write_Label_Price_Caption(const QString& caption)
{
    // Opening and writing are both inside the try, so a File_Write_Error from either becomes a
    // message and false.
    try {
        TIniFile ini(Program_Path(Label_Ini));
        ini.WriteString(QStringLiteral("set"), QStringLiteral("pricetext"), caption);
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QString(), DialogIcon::Error);
        return false;
    }
    return true;
}

bool Label_Roll_Check(const Label_Format& format)
{
    if (!format.rollCheck) return true;
    if (!Roll_Printer_Installed(Installed_Printer_Names())) {
        Show_Message(Roll_Printer_Install_Message());
        return false;
    }
    // Shown at every print on such a format, as nothing records that the user has seen it.
    Show_Message(format.note);
    return true;
}

void Define_Label_Fields(TMemDataset& labels, bool withId)
{
    // Closing and clearing first lets a dataset that was already defined be defined again, with or
    // without ID.
    labels.Close();
    labels.FieldDefs.Clear();
    if (withId) labels.FieldDefs.Add(QStringLiteral("ID"), ftString, 15);
    labels.FieldDefs.Add(QStringLiteral("TIAO_MA"), ftString, Label_Barcode_Bytes);
    labels.FieldDefs.Add(QStringLiteral("PIN_MING"), ftString, Label_Name_Bytes);
    labels.FieldDefs.Add(QStringLiteral("LING_SHOU_JIA"), ftFloat);
    labels.CreateTable();
    // The captions are the CSV file's column names as well.
    const QList<std::pair<const char*, QString>> captions{{"ID", QStringLiteral("序号")},
                                                          {"TIAO_MA", QStringLiteral("条码")},
                                                          {"PIN_MING", QStringLiteral("品名")},
                                                          {"LING_SHOU_JIA", QStringLiteral("零售价")}};
    // FindField is used because ID exists only when withId is set; an absent field is skipped.
    for (const auto& [field, caption] : captions)
        if (TField* f = labels.FindField(QString::fromLatin1(field))) f->SetDisplayLabel(caption);
    // Cutting at post time covers every writer in one place. A name of 14 Chinese characters has
    // 42 bytes, so its first 13 (39 bytes) are kept. NULL is skipped so that it stays NULL, and a
    // text that fits is not written back.
    labels.BeforePost = [](TDataSet& ds) {
        for (const auto& [field, bytes] : {std::pair{"TIAO_MA", Label_Barcode_Bytes}, std::pair{"PIN_MING", Label_Name_Bytes}}) {
            TField* f = ds.FieldByName(QString::fromLatin1(field));
            if (f->IsNull()) continue;
            const QString text = f->AsString();
            const QString cut = Cut_Label_Text(text, bytes);
            if (cut != text) f->SetAsString(cut);
        }
        return true;
    };
    labels.Open();
}

bool Preview_Labels(ReportEngine& report, const Label_Format& format, const QString& datasetName,
                    const ReportDataSource& rows, const QString& caption, QWidget* parent)
{
    const QString missing = QStringLiteral("找不到报表文件") + format.templateFile + QStringLiteral("。");
    if (!report.load(format.templateFile, missing)) return false;
    if (format.priceObjects) {
        // Both objects are checked before either is changed, so a refused template is left as it
        // was loaded.
        for (const QString& name : {Caption_Object, Price_Object}) {
            if (report.hasObject(name)) continue;
            Show_Message(QStringLiteral("报表文件") + format.templateFile + QStringLiteral("中没有对象") + name
                         + QStringLiteral("，不能打印。"));
            return false;
        }
        report.setText(Caption_Object, caption);
        report.setNumberFormat(Price_Object, Current_Money_Format());
    }
    report.setDataSource(datasetName, &rows);
    report.preview(parent);
    // The report outlives the rows, which may be local to the caller, so it must not keep a
    // pointer to them.
    report.setDataSource(datasetName, nullptr);
    return true;
}
