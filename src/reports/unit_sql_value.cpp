/*
 * Cuts a long value into lines short enough for a text box to lay out quickly, and shows them in a
 * modeless dialog that deletes itself when closed. Only the read-only box gets the cut text. The
 * value itself stays in m_value, which the copy button uses, so the added line breaks do not reach
 * the clipboard.
 */
#include "reports/unit_sql_value.h"

#include "widgets/widget_factory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

QString Sql_Value_Shown_Text(const QString& value, int lineChars)
{
    // With a limit of 1, moving the cut back for a surrogate pair would leave it at the start and
    // the loop would not end.
    lineChars = qMax(2, lineChars);
    QString out;
    out.reserve(value.size() + value.size() / lineChars + 1);
    // The bound is inclusive so that an empty value, or one ending in a line break, still gets its
    // last, empty line.
    for (qsizetype i = 0; i <= value.size();) {
        qsizetype end = value.indexOf(QLatin1Char('\n'), i);
        if (end < 0) end = value.size();
        // The line [i, end) in pieces of lineChars, never splitting a pair.
        qsizetype at = i;
        // With a limit of 1000, a line of 2500 characters becomes 1000, 1000 and 500; one of
        // exactly 1000 is left whole.
        while (end - at > lineChars) {
            qsizetype cut = at + lineChars;
            if (value[cut - 1].isHighSurrogate()) --cut;
            out.append(QStringView(value).mid(at, cut - at));
            out.append(QLatin1Char('\n'));
            at = cut;
        }
        out.append(QStringView(value).mid(at, end - at));
        if (end == value.size()) break;
        out.append(QLatin1Char('\n'));
        i = end + 1;
    }
    return out;
}

Tform_sql_value::Tform_sql_value(const QString& title, const QString& value, QWidget* parent)
    : TDialogForm(QStringLiteral("form_sql_value"), parent), m_value(value)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    Label_Size = Make<QLabel>(this, "Label_Size", QStringLiteral("共 %1 个字符").arg(value.size()));
    root->addWidget(Label_Size);
    Memo_Value = Make<QPlainTextEdit>(this, "Memo_Value");
    Memo_Value->setReadOnly(true);
    Memo_Value->setPlainText(Sql_Value_Shown_Text(value));
    root->addWidget(Memo_Value, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn_Copy = Make<QPushButton>(this, "BitBtn_Copy", QStringLiteral("复制全部"));
    BitBtn_Copy->setAutoDefault(false);
    buttons->addWidget(BitBtn_Copy);
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    BitBtn_Close->setAutoDefault(false);
    buttons->addWidget(BitBtn_Close);
    root->addLayout(buttons);
    connect(BitBtn_Copy, &QPushButton::clicked, this, [this] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_value);
    });
    connect(BitBtn_Close, &QPushButton::clicked, this, &QDialog::close);
    QRect area(0, 0, 1024, 768);
    if (QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    resize(std::min(area.width() - 40, 800), std::min(area.height() - 80, 560));
}
