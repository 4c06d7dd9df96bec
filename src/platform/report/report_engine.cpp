/*
 * Loads report templates, lets a window override the texts and formats of named objects, and turns
 * template plus bound data into pages for a printer, an image or a PDF. Overrides stay beside the
 * parsed template and are merged into a copy when prepare() lays out. Setters drop the cached
 * pages through invalidate(), and the outputs share one cached result until then. Loading comes
 * first, since it clears texts and formats, while sources and clock carry over. With an output
 * hook set, print() without a printer, preview() and design() hand over to it.
 */
#include "platform/report/report_engine.h"

#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/save_path.h"
#include "core/program_paths.h"
#include "platform/report/report_editor.h"
#include "platform/report/report_painter.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace {

// Returns a reference, so the setter assigns through it and the output calls test and run the same
// function.
ReportOutputHook& Report_Output_Hook_Slot()
{
    // Built on the first call, so a hook can be set during static initialization too.
    static ReportOutputHook hook;
    return hook;
}

// Paints every page on the device, one of its pages each, at its resolution
// (dots per inch); false when the device could not be started or finished.
bool Paint_Report_Pages(QPagedPaintDevice& device, int resolution, const PreparedReport& r)
{
    QPainter p;
    if (!p.begin(&device)) return false;
    // Device dots per millimetre, as the page is laid out in millimetres: 600 dpi gives 600 /
    // 25.4, about 23.6.
    const double k = resolution / 25.4;
    for (int i = 0; i < r.pageCount(); ++i) {
        // begin() already opened the first page, so a new one is asked for from the second on;
        // otherwise the output would start with a blank page.
        if (i > 0) device.newPage();
        Paint_Report_Page(p, r, i, k);
    }
    return p.end();
}

// QPageLayout takes an upright size plus an orientation and swaps the sides itself. A page 297
// wide and 210 high is therefore passed as 210 x 297 with Landscape; a square page counts as
// portrait.
QPageLayout Report_Page_Layout(const QSizeF& mm)
{
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    // ExactMatch keeps the given millimetres instead of snapping to a nearby standard size.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // No margins here: the layout has already moved the items in by the template's margins, and a
    // second set would shift them again.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

void Set_Report_Output_Hook(ReportOutputHook hook)
{
    Report_Output_Hook_Slot() = std::move(hook);
}

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

QString ReportEngine::templatePath(const QString& fileName)
{
    return Program_Path(QStringLiteral("reports/") + fileName);
}

bool ReportEngine::load(const QString& fileName)
{
    return load(fileName, QStringLiteral("找不到报表文件") + fileName + QStringLiteral("。"));
}

// Both failures end in unload(), because loadFile() leaves the earlier template in place when it
// fails and the window would go on printing the wrong report.
bool ReportEngine::load(const QString& fileName, const QString& missingMessage)
{
    const QString path = templatePath(fileName);
    if (!QFileInfo(path).isFile()) {
        // Emptied before the message shows, so the engine holds no stale template while it is up.
        unload();
        Show_Message(missingMessage);
        return false;
    }
    QString error;
    if (!loadFile(path, &error)) {
        unload();
        Show_Message(QStringLiteral("报表文件%1有错误：\n%2").arg(fileName, error), QString(), DialogIcon::Warning);
        return false;
    }
    return true;
}

// Forgets what belongs to the template. Sources and clock stay bound for the next load.
void ReportEngine::unload()
{
    m_template.reset();
    m_text.clear();
    m_path.clear();
    m_texts.clear();
    m_formats.clear();
    invalidate();
}

bool ReportEngine::loadFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    if (!loadText(text, error)) return false;
    // Set after loadText(), which clears the path because plain text has no file.
    m_path = QFileInfo(path).absoluteFilePath();
    return true;
}

// Parses into a fresh template and swaps it in on success, so a text with an error leaves the
// engine's template, overrides and pages as they were.
bool ReportEngine::loadText(const QString& text, QString* error)
{
    auto t = std::make_shared<ReportTemplate>();
    if (!Parse_Report_Template(text, *t, error)) return false;
    m_template = t;
    m_text = text;
    m_path.clear();
    m_texts.clear();
    m_formats.clear();
    invalidate();
    return true;
}

// Key under which an object's overrides are stored: the template's own spelling in lower case. An
// empty key means no template, no such object or an object without a name, and the setters refuse
// it.
QString ReportEngine::objectKey(const QString& name) const
{
    if (!m_template) return QString();
    const ReportObject* o = m_template->object(name);
    return o ? o->name.toLower() : QString();
}

bool ReportEngine::hasObject(const QString& name) const
{
    return !objectKey(name).isEmpty();
}

bool ReportEngine::setText(const QString& name, const QString& text)
{
    const QString key = objectKey(name);
    if (key.isEmpty()) return false;
    m_texts.insert(key, text);
    invalidate();
    return true;
}

QString ReportEngine::text(const QString& name) const
{
    const QString key = objectKey(name);
    if (key.isEmpty()) return QString();
    auto it = m_texts.find(key);
    // The template is not null here: a key that is not empty came from an object found in it.
    return it != m_texts.end() ? *it : m_template->object(name)->text;
}

// Number and date formats share one entry per object, so the later call replaces the earlier one,
// whichever kind it was.
bool ReportEngine::setNumberFormat(const QString& name, const QString& mask)
{
    const QString key = objectKey(name);
    if (key.isEmpty()) return false;
    m_formats.insert(key, qMakePair(ReportObject::Format::Number, mask));
    invalidate();
    return true;
}

bool ReportEngine::setDateFormat(const QString& name, const QString& mask)
{
    const QString key = objectKey(name);
    if (key.isEmpty()) return false;
    m_formats.insert(key, qMakePair(ReportObject::Format::Date, mask));
    invalidate();
    return true;
}

const ReportDataSource* ReportEngine::dataSource(const QString& name) const
{
    for (const auto& bound : m_sources)
        if (bound.first.compare(name, Qt::CaseInsensitive) == 0) return bound.second;
    return nullptr;
}

void ReportEngine::setDataSource(const QString& name, const ReportDataSource* source)
{
    for (int i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            // Replaced in place to keep its position: bands without a dataset name take the first
            // source of the list.
            if (source) m_sources[i].second = source;
            else m_sources.removeAt(i);
            // Leaves right after the change, as removeAt() has shifted the entries behind it.
            invalidate();
            return;
        }
    }
    // Unbinding a name that was not bound adds nothing.
    if (source) m_sources << qMakePair(name, source);
    invalidate();
}

// Own overrides are cleared before the other's are read, so other has to be a different engine.
// Texts and formats whose object this template lacks are dropped, which keeps each key here tied
// to an existing object.
void ReportEngine::copyBindingsFrom(const ReportEngine& other)
{
    m_sources = other.m_sources;
    m_now = other.m_now;
    m_texts.clear();
    m_formats.clear();
    if (m_template) {
        for (auto it = other.m_texts.constBegin(); it != other.m_texts.constEnd(); ++it)
            if (m_template->object(it.key())) m_texts.insert(it.key(), it.value());
        for (auto it = other.m_formats.constBegin(); it != other.m_formats.constEnd(); ++it)
            if (m_template->object(it.key())) m_formats.insert(it.key(), it.value());
    }
    invalidate();
}

// Merges the overrides into a copy, leaving m_template as parsed, so text() can still fall back to
// the original wording. Needs a loaded template.
std::shared_ptr<ReportTemplate> ReportEngine::effectiveTemplate() const
{
    auto t = std::make_shared<ReportTemplate>(*m_template);
    for (ReportBand& b : t->bands) {
        for (ReportObject& o : b.objects) {
            const QString key = o.name.toLower();
            // Overrides are stored by name, so an unnamed object keeps what the template says.
            if (key.isEmpty()) continue;
            auto ti = m_texts.find(key);
            if (ti != m_texts.end()) o.text = *ti;
            auto fi = m_formats.find(key);
            if (fi != m_formats.end()) { o.format = fi->first; o.mask = fi->second; }
        }
    }
    return t;
}

// The result stays until invalidate(). Rows that change inside a bound source do not reach it by
// themselves; binding the source again does. The reference ends with the next setter or load, so
// callers should not hold it across one. Without a template the report has no pages.
const PreparedReport& ReportEngine::prepare()
{
    if (!m_prepared) {
        m_prepared = std::make_unique<PreparedReport>();
        if (m_template) {
            ReportInputs in;
            in.layout = effectiveTemplate();
            in.sources = m_sources;
            // Read once per layout, so [Date] and [Time] agree on every page.
            in.now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
            *m_prepared = Prepare_Report(in);
        }
    }
    return *m_prepared;
}

QImage ReportEngine::renderPage(int page, int dpi)
{
    return Render_Report_Page(prepare(), page, dpi);
}

bool ReportEngine::exportPdf(const QString& path)
{
    const PreparedReport& r = prepare();
    // Also covers a missing template, which makes the use of m_template below valid.
    if (r.pageCount() == 0) return false;
    // The document is made in memory and saved in one step: the painter's
    // end() does not tell whether its device's writes reached the disk,
    // the save does, and a file that fails is never left half written.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer before the buffer's bytes are taken for saving.
        QPdfWriter writer(&pdf);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("corvane"));
        writer.setTitle(m_template->title);
        // The prepared size, not the template's: with automatic height the page's length is known
        // only after layout.
        writer.setPageLayout(Report_Page_Layout(r.pageSize));
        if (!Paint_Report_Pages(writer, writer.resolution(), r)) return false;
    }
    try {
        Save_File_Atomically(path, pdf.data());
    } catch (const File_Write_Error&) {
        return false;
    }
    return true;
}

// Lays the report out first, since its page size may depend on the data.
void ReportEngine::setupPrinter(QPrinter& printer)
{
    const PreparedReport& r = prepare();
    // Puts the origin at the paper's corner instead of the printable area's, which the item
    // positions count from.
    printer.setFullPage(true);
    printer.setPageLayout(Report_Page_Layout(r.pageSize));
    printer.setDocName(m_template ? m_template->title : QString());
}

bool ReportEngine::paintOnPrinter(QPrinter& printer)
{
    // Uses the resolution of the printer passed in, as the preview may hand over one that differs
    // from the one set up.
    return Paint_Report_Pages(printer, printer.resolution(), prepare());
}

bool ReportEngine::print(QPrinter& printer)
{
    if (!m_template || prepare().pageCount() == 0) return false;
    setupPrinter(printer);
    return paintOnPrinter(printer);
}

// With a hook set it answers true without looking for a printer, so this path also works on a
// machine that has none.
bool ReportEngine::print()
{
    if (!m_template) return false;
    if (Report_Output_Hook_Slot()) {
        Report_Output_Hook_Slot()(*this, ReportAction::Print);
        return true;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    QPrinter printer(info, QPrinter::HighResolution);
    return print(printer);
}

void ReportEngine::preview(QWidget* parent)
{
    if (!m_template) return;
    if (Report_Output_Hook_Slot()) {
        Report_Output_Hook_Slot()(*this, ReportAction::Preview);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // Can fire repeatedly, for instance when settings change in the dialog; the pages come from
    // the cache, and the repeat costs just the painting. Capturing this holds because exec() below
    // keeps preview() running as long as the dialog is open.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { paintOnPrinter(*target); });
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        // Printing and saving lead the tool bar, captioned: on a narrow
        // screen the bar's last buttons go behind its "»" button.
        QAction* first = bar->actions().value(0);
        // Takes the last action of the bar for the print button; with fewer than two actions the
        // save button is simply appended.
        QAction* print = bar->actions().isEmpty() ? nullptr : bar->actions().last();
        QAction* save = new QAction(QStringLiteral("保存为PDF"), bar);
        if (print && first && print != first) {
            bar->removeAction(print);
            bar->insertAction(first, print);
            print->setText(QStringLiteral("打印"));
            bar->insertAction(first, save);
            // All three go before the same action, so the bar reads print, save, separator, then
            // the former first one.
            bar->insertSeparator(first);
            // Done after the insertion, because the tool button of an action exists once it is on
            // the bar.
            for (QAction* a : {print, save})
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        } else {
            bar->addSeparator();
            bar->addAction(save);
        }
        QObject::connect(save, &QAction::triggered, &dialog, [this, parent] {
            const QString start = suggestedPdfPath(parent);
            FileRequest request;
            request.kind = FileChoice::Save;
            request.caption = QStringLiteral("保存为PDF");
            request.start = start;
            request.filter = QStringLiteral("PDF文件(*.pdf)");
            request.confirmOverwrite = true;
            const QString file = Choose_File(request);
            // An empty name means the choice was cancelled, so nothing is reported.
            if (file.isEmpty()) return;
            if (!exportPdf(file)) Show_Message(QStringLiteral("保存PDF文件失败。"), QString(), DialogIcon::Warning);
        });
    }
    dialog.exec();
}

QString ReportEngine::suggestedPdfPath(const QWidget* parent) const
{
    // The report's own title, else the caption of the window it is printed
    // from, else the template's name.
    QString title = hasObject(QStringLiteral("Memo_Title")) ? text(QStringLiteral("Memo_Title")).simplified() : QString();
    if (title.contains(QLatin1Char('['))) title.clear();   // a template expression, not a title
    if (title.isEmpty() && parent) title = parent->windowTitle().simplified();
    // Cuts the last suffix off: "employee.lrf" offers "employee".
    const QString fallback = m_path.isEmpty() ? QStringLiteral("report") : QFileInfo(m_path).completeBaseName();
    return Suggested_Save_Path(title, fallback, QStringLiteral("pdf"));
}

void ReportEngine::design(QWidget* parent)
{
    if (!m_template) return;
    if (Report_Output_Hook_Slot()) {
        Report_Output_Hook_Slot()(*this, ReportAction::Design);
        return;
    }
    ReportTemplateEditor editor(*this, parent);
    editor.exec();
    // A null text means nothing was saved in the editor, and the loaded template stays.
    if (!editor.savedText().isNull()) {
        // Keep the window's texts and data with the edited layout.
        const auto texts = m_texts;
        const auto formats = m_formats;
        // Copied out first, since loadText() clears path, texts and formats.
        const QString path = m_path;
        if (loadText(editor.savedText())) {
            m_path = path;
            for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
                if (m_template->object(it.key())) m_texts.insert(it.key(), it.value());
            for (auto it = formats.constBegin(); it != formats.constEnd(); ++it)
                if (m_template->object(it.key())) m_formats.insert(it.key(), it.value());
        }
    }
}
