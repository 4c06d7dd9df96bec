#pragma once
// The report engine the windows print with.
//
//   ReportEngine frReport1;
//   if (!frReport1.load(QStringLiteral("employee.lrf"))) return;   // says "找不到报表文件employee.lrf。"
//   frReport1.setDataSource(QStringLiteral("frDBDataSet_YUAN_GONG_BIAO"), &rows);
//   frReport1.setText(QStringLiteral("MemoTitle"), QStringLiteral("员工资料表"));
//   frReport1.setNumberFormat(QStringLiteral("Memo_SHUI_LV_VALUE"), Money_Format);
//   frReport1.preview();          // or print() without preview, or exportPdf(path)
//
// Templates live in the program folder's "reports/" (shipped copies are
// installed there by Install_Shipped_Files); see report_template.h for their
// format. Data sources are not owned and must outlive the output calls.
#include "platform/report/report_data.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_template.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

enum class ReportAction { Preview, Print, Design };

class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // --- loading ---------------------------------------------------------
    // Loads "reports/<fileName>" of the program folder. A missing file shows
    // "找不到报表文件" + fileName + "。" (or missingMessage when given) and
    // returns false; a file that does not parse shows what is wrong in it.
    // Loading forgets the texts and formats set before; bound data stays.
    // A failed load leaves no template loaded (preview and print do nothing).
    bool load(const QString& fileName);
    bool load(const QString& fileName, const QString& missingMessage);
    // Path of a template under the program folder: "reports/<fileName>".
    static QString templatePath(const QString& fileName);
    // Silent variants (no message): a file by full path, or template text.
    bool loadFile(const QString& path, QString* error = nullptr);
    bool loadText(const QString& text, QString* error = nullptr);
    bool isLoaded() const { return bool(m_template); }
    QString filePath() const { return m_path; }
    QString templateText() const { return m_text; }
    const ReportTemplate* reportTemplate() const { return m_template.get(); }

    // --- named objects ---------------------------------------------------
    bool hasObject(const QString& name) const;
    // Sets the text of a named object; false (nothing changes) when the
    // template has no object of that name.
    bool setText(const QString& name, const QString& text);
    // The object's text as it will print (before filling references).
    QString text(const QString& name) const;
    // Number format of an object's field values with a mask such as
    // Money_Format ("0.00", "#,##0.00"); see Report_Format_Number.
    bool setNumberFormat(const QString& name, const QString& mask);
    bool setDateFormat(const QString& name, const QString& mask);

    // --- data ------------------------------------------------------------
    // Binds a source under a name; the data band whose dataset has that
    // name prints one row per row of it (a band without a dataset name
    // takes the first source bound). nullptr unbinds.
    void setDataSource(const QString& name, const ReportDataSource* source);
    void clearDataSources() { m_sources.clear(); invalidate(); }
    // The source bound under a name (letter case ignored); nullptr when none.
    const ReportDataSource* dataSource(const QString& name) const;
    // [Date] and [Time]; the current clock unless set (tests).
    void setNow(const QDateTime& now) { m_now = now; invalidate(); }

    // --- output ----------------------------------------------------------
    // Lays the pages out (again only after a change).
    const PreparedReport& prepare();
    int pageCount() { return prepare().pageCount(); }
    QImage renderPage(int page, int dpi);
    // Saves every page as a PDF file, replacing the file in one step; false
    // (the old file, if any, left as it was) when it cannot be written whole.
    bool exportPdf(const QString& path);
    // Prints every page once on the given printer (page size set from the
    // template), or on the default printer; false without a printer, or
    // when the printer could not be started or finished.
    bool print(QPrinter& printer);
    bool print();
    // Modal print preview (print and save as PDF from there).
    void preview(QWidget* parent = nullptr);
    // The file the preview's "保存为PDF" offers: the report's title
    // ("Memo_Title"), else the caption of the window it is printed from, else
    // the template's name, with today's date, in the documents folder.
    QString suggestedPdfPath(const QWidget* parent) const;
    // Opens the template in the template editor (text with live preview).
    void design(QWidget* parent = nullptr);

    // Copies the texts, formats, sources and clock of another engine (the
    // editor previews with the window's data).
    void copyBindingsFrom(const ReportEngine& other);
    // Sets the page layout of a printer to the template's page.
    void setupPrinter(QPrinter& printer);
    // Paints all pages on a printer that is already set up; false when the
    // printer could not be started or finished.
    bool paintOnPrinter(QPrinter& printer);

private:
    void invalidate() { m_prepared.reset(); }
    void unload();
    QString objectKey(const QString& name) const;
    std::shared_ptr<ReportTemplate> effectiveTemplate() const;

    std::shared_ptr<ReportTemplate> m_template;
    QString m_text;
    QString m_path;
    QHash<QString, QString> m_texts;                                   // by lower-case name
    QHash<QString, QPair<ReportObject::Format, QString>> m_formats;    // by lower-case name
    QList<QPair<QString, const ReportDataSource*>> m_sources;
    QDateTime m_now;
    std::unique_ptr<PreparedReport> m_prepared;
};

// Tests replace the preview, printing and the editor with a function of their
// own (nothing is shown or printed then); an empty function restores them.
using ReportOutputHook = std::function<void(ReportEngine& report, ReportAction action)>;
void Set_Report_Output_Hook(ReportOutputHook hook);
