#pragma once
// A help text of the program in a window of its own (caption, the text, a
// close button), for a machine where no browser opens the help page: the
// login's network set-up steps. The text is a Markdown file shipped in
// "help/"; the same file makes the page a browser shows (Write_Help_Page).
#include "window_base/dialog_form.h"

#include <QString>

class QPushButton;
class QTextBrowser;

class Tform_help_text : public TDialogForm {
    Q_OBJECT
public:
    // Shows the Markdown file's text; a file that cannot be read shows its name.
    Tform_help_text(const QString& caption, const QString& markdownFile, QWidget* parent = nullptr);

    QTextBrowser* Memo_Text = nullptr;
    QPushButton* BitBtn_Close = nullptr;
};

// The Markdown file's text; empty when it cannot be read.
QString Read_Help_Text(const QString& markdownFile);
// Writes the Markdown file as an HTML page (UTF-8, captioned) for a browser;
// false when the page cannot be written.
bool Write_Help_Page(const QString& markdownFile, const QString& caption, const QString& htmlFile);
