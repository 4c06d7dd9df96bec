#pragma once
// The template editor of the design command: the template's text on the
// left, a live preview with the window's data on the right.
#include "platform/report/report_engine.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

class ReportTemplateEditor : public QDialog {
    Q_OBJECT
public:
    // Edits the template loaded in source (its file when it came from one);
    // the preview uses source's texts and data.
    explicit ReportTemplateEditor(ReportEngine& source, QWidget* parent = nullptr);
    ~ReportTemplateEditor() override;

    QPlainTextEdit* Memo_Template = nullptr;
    QPrintPreviewWidget* PrintPreview = nullptr;
    QLabel* Label_Status = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Close = nullptr;

    // Re-reads the text and redraws the preview (also runs shortly after
    // every change); false when the text has an error, which the status
    // line then shows.
    bool refreshPreview();
    // Writes the text to the template file; refuses a text with errors.
    bool save();
    bool isModified() const { return m_modified; }
    // The text last saved, null when nothing was saved.
    QString savedText() const { return m_saved; }
    ReportEngine& previewEngine() { return m_preview; }

protected:
    void reject() override;

private:
    ReportEngine& m_source;
    ReportEngine m_preview;
    std::unique_ptr<QPrinter> m_printer;
    QTimer m_timer;
    QString m_path;
    QString m_saved;
    bool m_modified = false;
};
