#pragma once
// A dialog service for tests: answers questions, input boxes and file
// choosers from a queue, records every message, question, input, file chooser
// and beep in order.
#include "core/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ScriptedDialogs : public DialogService {
public:
    struct Entry {
        QString kind;    // "message", "question", "input", "file", "beep"
        QString caption;
        QString text;
        // A question: the answer Enter gives (Yes or Ok, No or Cancel).
        DialogAnswer enter = DialogAnswer::Ok;
        // An input box: what it takes.
        InputKind input = InputKind::Text;
    };

    ScriptedDialogs();            // installs itself
    ~ScriptedDialogs() override;  // uninstalls itself

    // Queued answers, used in order. A question without a queued answer gets
    // No (YesNo), Cancel (OkCancel) or Ok; an input without one is cancelled.
    void answer(DialogAnswer a) { m_answers << a; }
    void answerInput(const QString& value) { m_inputs << std::optional<QString>(value); }
    void cancelInput() { m_inputs << std::optional<QString>(); }
    // File choosers: a queued path (empty: cancelled) is used first, else
    // onFile answers, else the chooser is cancelled. The selected filter is
    // the one queued with the path, else the request's first.
    void answerFile(const QString& path, const QString& filter = QString()) { m_files << qMakePair(path, filter); }
    void cancelFile() { m_files << qMakePair(QString(), QString()); }
    std::function<QString(const FileRequest&)> onFile;
    const QList<FileRequest>& fileRequests() const { return m_fileRequests; }
    // Colour and font choosers: a queued choice is used first, else the
    // chooser is cancelled (recorded as "color" and "font").
    void answerColor(const QColor& c) { m_colors << c; }
    void answerFont(const QFont& f) { m_fonts << f; }
    // Called when a message is shown (a test can act on an open window then).
    std::function<void(const Entry&)> onEntry;

    const QList<Entry>& entries() const { return m_entries; }
    // For every input box shown, in order: whether it hid what was typed.
    const QList<bool>& inputMasks() const { return m_inputMasks; }
    QStringList texts() const;           // every recorded text except beeps and file choosers
    QStringList messages() const;        // texts of plain messages
    QStringList questions() const;
    int beeps() const;
    QString lastText() const;
    void clear() { m_entries.clear(); }

    void message(const QString& text, const QString& caption, DialogIcon icon) override;
    DialogAnswer question(const QString& text, const QString& caption, DialogButtons buttons, DialogIcon icon,
                          DialogDefault enter) override;
    bool input(const QString& caption, const QString& prompt, QString& value, InputKind kind) override;
    void beep(int frequency, int milliseconds) override;
    QString choose_file(const FileRequest& request, QString* selectedFilter) override;
    bool choose_color(QColor& color) override;
    bool choose_font(QFont& font) override;

private:
    QList<Entry> m_entries;
    QList<bool> m_inputMasks;
    QList<DialogAnswer> m_answers;
    QList<std::optional<QString>> m_inputs;
    QList<QPair<QString, QString>> m_files;
    QList<FileRequest> m_fileRequests;
    QList<QColor> m_colors;
    QList<QFont> m_fonts;
};
