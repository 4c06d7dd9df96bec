/*
 * Turns a Markdown help file into something a user can read: an HTML page on disk or a dialog that
 * shows the text itself. Both take the text from Read_Help_Text, where an empty result stands for
 * failure. Write_Help_Page reports that to its caller, while the dialog puts a message in place of
 * the text.
 */
#include "shell/unit_help_text.h"

#include "widgets/widget_factory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

QString Read_Help_Text(const QString& markdownFile)
{
    QFile f(markdownFile);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

bool Write_Help_Page(const QString& markdownFile, const QString& caption, const QString& htmlFile)
{
    const QString text = Read_Help_Text(markdownFile);
    // An unreadable file and an empty one look alike here; either way a page written earlier stays
    // as it is.
    if (text.isEmpty()) return false;
    QTextDocument doc;
    doc.setMarkdown(text);
    doc.setMetaInformation(QTextDocument::DocumentTitle, caption);
    QString html = doc.toHtml();
    // The browser reads the page as UTF-8 whatever its own default.
    if (!html.contains(QLatin1String("charset"), Qt::CaseInsensitive))
        html.replace(QLatin1String("<head>"), QLatin1String("<head><meta charset=\"utf-8\" />"));
    QDir().mkpath(QFileInfo(htmlFile).absolutePath());
    // QSaveFile replaces the target only on commit(), so a failed write leaves the old page alone
    // and comes out as false there.
    QSaveFile out(htmlFile);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(html.toUtf8());
    return out.commit();
}

Tform_help_text::Tform_help_text(const QString& caption, const QString& markdownFile, QWidget* parent)
    : TDialogForm(QStringLiteral("form_help_text"), parent)
{
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    Memo_Text = Make<QTextBrowser>(this, "Memo_Text");
    Memo_Text->setOpenLinks(false);
    const QString text = Read_Help_Text(markdownFile);
    if (text.isEmpty()) Memo_Text->setPlainText(QStringLiteral("找不到帮助文件") + markdownFile + QStringLiteral("。"));
    else Memo_Text->setMarkdown(text);
    root->addWidget(Memo_Text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    // Otherwise Enter could press this button and close the window.
    BitBtn_Close->setAutoDefault(false);
    buttons->addWidget(BitBtn_Close);
    root->addLayout(buttons);
    connect(BitBtn_Close, &QPushButton::clicked, this, &QDialog::close);
    // Wide enough for the commands' lines where the screen allows.
    QRect area(0, 0, 1024, 768);
    if (QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An 800x600 area gives 760x520; the 1024x768 fallback gives 980x640.
    resize(std::min(area.width() - 40, 980), std::min(area.height() - 80, 640));
}
