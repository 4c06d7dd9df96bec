#include "widgets/type_ahead.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>
#include <exception>

Type_Ahead::Type_Ahead(QComboBox* combo, const QString& firstEntry, Lookup lookup)
    : QObject(combo), m_combo(combo), m_first(firstEntry), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("type_ahead"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->clear();
    combo->addItem(firstEntry);
    combo->setCurrentIndex(0);
    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setCompleter(m_completer);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] { Refresh(); });
    // Only what the user types asks: a chosen entry or a set text does not.
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { m_timer->start(); });
}

void Type_Ahead::Refresh()
{
    m_timer->stop();
    const QString text = m_combo->currentText().trimmed();
    if (text == m_looked && !m_entries.isEmpty()) return;
    m_looked = text;
    QStringList found;
    if (!text.isEmpty() && text != m_first) {
        try {
            found = m_lookup(text);
        } catch (const std::exception&) {
            // A look-up that fails offers nothing; the typed text still searches.
        }
    }
    while (found.size() > Type_Ahead_Entries) found.removeLast();
    m_entries = found;
    // The box's own list: the first entry and the matches; the text typed
    // stays as it is.
    QLineEdit* edit = m_combo->lineEdit();
    const QString typed = edit->text();
    const int cursor = edit->cursorPosition();
    const QSignalBlocker block(m_combo);
    while (m_combo->count() > 1) m_combo->removeItem(m_combo->count() - 1);
    m_combo->addItems(found);
    m_combo->setCurrentIndex(-1);
    edit->setText(typed);
    edit->setCursorPosition(cursor);
    m_model->setStringList(found);
    if (!found.isEmpty() && edit->hasFocus()) m_completer->complete();
}

Type_Ahead* Type_Ahead_Of(QComboBox* combo)
{
    return combo ? combo->findChild<Type_Ahead*>(QStringLiteral("type_ahead"), Qt::FindDirectChildrenOnly) : nullptr;
}
