#pragma once
// A dialog service for tests: answers questions and input boxes from a queue,
// records every message, question, input and beep in order.
#include "foundation/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ScriptedDialogs : public DialogService {
public:
    struct Entry {
        QString kind;    // "message", "question", "input", "beep"
        QString caption;
        QString text;
    };

    ScriptedDialogs();            // installs itself
    ~ScriptedDialogs() override;  // uninstalls itself

    // Queued answers, used in order. A question without a queued answer gets
    // No (YesNo), Cancel (OkCancel) or Ok; an input without one is cancelled.
    void answer(DialogAnswer a) { m_answers << a; }
    void answerInput(const QString& value) { m_inputs << std::optional<QString>(value); }
    void cancelInput() { m_inputs << std::optional<QString>(); }
    // Called when a message is shown (a test can act on an open window then).
    std::function<void(const Entry&)> onEntry;

    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;           // every recorded text except beeps
    QStringList messages() const;        // texts of plain messages
    QStringList questions() const;
    int beeps() const;
    QString lastText() const;
    void clear() { m_entries.clear(); }

    void message(const QString& text, const QString& caption, DialogIcon icon) override;
    DialogAnswer question(const QString& text, const QString& caption, DialogButtons buttons,
                          DialogIcon icon) override;
    bool input(const QString& caption, const QString& prompt, QString& value, bool password) override;
    void beep(int frequency, int milliseconds) override;

private:
    QList<Entry> m_entries;
    QList<DialogAnswer> m_answers;
    QList<std::optional<QString>> m_inputs;
};
