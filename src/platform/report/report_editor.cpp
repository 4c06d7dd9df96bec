/*
 * Lets the user edit a report template as text beside a live preview. The text goes into
 * m_preview, an engine separate from the source, which lends only its texts and data; the source's
 * own template is not reloaded here. Each change restarts a short timer that ends in
 * refreshPreview, and save runs the same refresh first, so only text that loads is written.
 * m_modified links editing, saving and closing: a change sets it, a successful save clears it, and
 * reject asks while it is set.
 */
#include "platform/report/report_editor.h"

#include "core/dialogs.h"
#include "core/ini_file.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

ReportTemplateEditor::ReportTemplateEditor(ReportEngine& source, QWidget* parent)
    : QDialog(parent), m_source(source), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_path = source.filePath();
    setObjectName(QStringLiteral("form_report_design"));
    setWindowTitle(QStringLiteral("报表设计 - %1")
                       .arg(m_path.isEmpty() ? QStringLiteral("未命名") : QFileInfo(m_path).fileName()));
    resize(1100, 720);

    Memo_Template = new QPlainTextEdit(this);
    Memo_Template->setObjectName(QStringLiteral("Memo_Template"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Memo_Template->setFont(mono);
    Memo_Template->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Template->setPlainText(source.templateText());

    PrintPreview = new QPrintPreviewWidget(m_printer.get(), this);
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    // The widget asks for its pages through this signal, on the first showing and after each
    // updatePreview.
    connect(PrintPreview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_preview.paintOnPrinter(*printer); });

    Label_Status = new QLabel(this);
    Label_Status->setObjectName(QStringLiteral("Label_Status"));
    Label_Status->setWordWrap(true);

    BitBtn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn_Save->setObjectName(QStringLiteral("BitBtn_Save"));
    BitBtn_Close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    BitBtn_Close->setObjectName(QStringLiteral("BitBtn_Close"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise trigger save or close.
    BitBtn_Save->setAutoDefault(false);
    BitBtn_Close->setAutoDefault(false);
    connect(BitBtn_Save, &QPushButton::clicked, this, [this] { save(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, &ReportTemplateEditor::reject);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(Memo_Template);
    splitter->addWidget(PrintPreview);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label_Status, 1);
    buttons->addWidget(BitBtn_Save);
    buttons->addWidget(BitBtn_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    m_timer.setSingleShot(true);
    // Each change starts the 400 ms again, so the preview is rebuilt after a pause in typing and
    // not at every key.
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, [this] { refreshPreview(); });
    // Connected after the template text was set, so loading it neither starts the timer nor counts
    // as a change.
    connect(Memo_Template, &QPlainTextEdit::textChanged, this, [this] {
        m_modified = true;
        m_timer.start();
    });
    refreshPreview();
    m_modified = false;
}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the full type
// to delete it.
ReportTemplateEditor::~ReportTemplateEditor() = default;

bool ReportTemplateEditor::refreshPreview()
{
    // A direct call already covers the pending change, so the waiting timer would only repeat the
    // work.
    m_timer.stop();
    QString error;
    // On an error the function leaves before the redraw, and the status line turns red with the
    // reason.
    if (!m_preview.loadText(Memo_Template->toPlainText(), &error)) {
        Label_Status->setText(error);
        Label_Status->setStyleSheet(QStringLiteral("color: #b00000;"));
        return false;
    }
    // Data and printer settings must be in place before updatePreview, which makes the widget
    // request its pages from m_preview.
    m_preview.copyBindingsFrom(m_source);
    m_preview.setupPrinter(*m_printer);
    PrintPreview->updatePreview();
    Label_Status->setStyleSheet(QString());
    Label_Status->setText(QStringLiteral("共 %1 页").arg(m_preview.pageCount()));
    return true;
}

bool ReportTemplateEditor::save()
{
    // The refresh has just put the reason into Label_Status, from where the message takes it.
    if (!refreshPreview()) {
        Show_Message(QStringLiteral("模板有错误，不能保存：\n%1").arg(Label_Status->text()), QString(),
                     DialogIcon::Warning);
        return false;
    }
    // A template without a file asks for one. The path stays in m_path, so later saves go there
    // without asking; an empty answer ends the save with the text still marked as modified.
    if (m_path.isEmpty()) {
        FileRequest request;
        request.kind = FileChoice::Save;
        request.caption = QStringLiteral("保存报表模板");
        request.filter = QStringLiteral("报表模板(*.lrf)");
        request.confirmOverwrite = true;
        m_path = Choose_File(request);
        if (m_path.isEmpty()) return false;
    }
    const QString text = Memo_Template->toPlainText();
    // Replaced in one step: a write that fails (a full disk) leaves the old
    // template whole and the text still to be saved.
    try {
        Save_File_Atomically(m_path, text.toUtf8());
    } catch (const File_Write_Error&) {
        Show_Message(QStringLiteral("保存报表模板失败：%1").arg(m_path), QString(), DialogIcon::Warning);
        return false;
    }
    // Reached only after the write succeeded, so after a failure the text still counts as modified
    // and closing will ask again.
    m_saved = text;
    m_modified = false;
    return true;
}

// The close button and Esc both come through here. Cancel, or a Yes whose save fails, keeps the
// dialog open; No drops the changes.
void ReportTemplateEditor::reject()
{
    if (m_modified) {
        const DialogAnswer a = Ask(QStringLiteral("报表模板已修改，是否保存？"), QStringLiteral("确认"),
                                   DialogButtons::YesNoCancel, DialogDefault::Yes);
        if (a == DialogAnswer::Cancel) return;
        if (a == DialogAnswer::Yes && !save()) return;
    }
    QDialog::reject();
}
