/*
 * Stands in for the program's dialogs while an object of the class lives, so that code asking the
 * user something runs on without one. Each call first appends an entry to one shared log, then
 * takes its reply from the front of the queue for its kind, falling back to a refusal or default
 * when that queue is empty. Except for beeps, onEntry runs between the two, so a handler can still
 * queue the reply to the very dialog it is told of. The text queries are computed from the log on
 * each call.
 */
#include "support/scripted_dialogs.h"
#include "support/dialog_guard.h"

namespace {
// Messages, questions and input boxes; not beeps nor choosers.
bool Is_Text_Entry(const ScriptedDialogs::Entry& e)
{
    // Kinds are excluded by name, so a new kind counts as text until it is listed here.
    for (const char* k : {"beep", "file", "color", "font"})
        if (e.kind == QLatin1String(k)) return false;
    return true;
}
} // namespace

ScriptedDialogs::ScriptedDialogs() { Install_Test_Dialogs(this, this); }
ScriptedDialogs::~ScriptedDialogs() { Uninstall_Test_Dialogs(this); }


QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& e : m_entries)
        if (Is_Text_Entry(e)) out << e.text;
    return out;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const auto& e : m_entries) if (e.kind == QLatin1String("message")) out << e.text;
    return out;
}

QStringList ScriptedDialogs::questions() const
{
    QStringList out;
    for (const auto& e : m_entries) if (e.kind == QLatin1String("question")) out << e.text;
    return out;
}

int ScriptedDialogs::beeps() const
{
    int n = 0;
    for (const auto& e : m_entries) if (e.kind == QLatin1String("beep")) ++n;
    return n;
}

QString ScriptedDialogs::lastText() const
{
    // The size is made a signed int so that an empty log starts at -1 and skips the loop, giving a
    // null string.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (Is_Text_Entry(m_entries[i])) return m_entries[i].text;
    return QString();
}

void ScriptedDialogs::message(const QString& text, const QString& caption, DialogIcon)
{
    m_entries << Entry{QStringLiteral("message"), caption, text};
    if (onEntry) onEntry(m_entries.last());
}

DialogAnswer ScriptedDialogs::question(const QString& text, const QString& caption, DialogButtons buttons,
                                       DialogIcon, DialogDefault enter)
{
    // The answer Enter would give is only recorded for the test to check; the reply below doesn't
    // depend on it. YesNoCancel with a default other than Yes records No, OkCancel with Yes
    // records Ok.
    const bool yesNo = buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel;
    DialogAnswer onEnter = DialogAnswer::Ok;
    if (buttons != DialogButtons::Ok)
        onEnter = enter == DialogDefault::Yes ? (yesNo ? DialogAnswer::Yes : DialogAnswer::Ok)
                                              : (yesNo ? DialogAnswer::No : DialogAnswer::Cancel);
    m_entries << Entry{QStringLiteral("question"), caption, text, onEnter};
    if (onEntry) onEntry(m_entries.last());
    if (!m_answers.isEmpty()) return m_answers.takeFirst();
    switch (buttons) {
    case DialogButtons::YesNo:
    case DialogButtons::YesNoCancel: return DialogAnswer::No;
    case DialogButtons::OkCancel: return DialogAnswer::Cancel;
    default: return DialogAnswer::Ok;
    }
}

bool ScriptedDialogs::input(const QString& caption, const QString& prompt, QString& value, InputKind kind)
{
    m_entries << Entry{QStringLiteral("input"), caption, prompt, DialogAnswer::Ok, kind};
    m_inputMasks << (kind == InputKind::Password);
    if (onEntry) onEntry(m_entries.last());
    if (m_inputs.isEmpty()) return false;
    // A queued nullopt cancels and leaves value untouched, while a queued empty string is accepted
    // as input.
    auto v = m_inputs.takeFirst();
    if (!v) return false;
    value = *v;
    return true;
}

void ScriptedDialogs::beep(int frequency, int milliseconds)
{
    m_entries << Entry{QStringLiteral("beep"), QString(),
                       QStringLiteral("%1Hz %2ms").arg(frequency).arg(milliseconds)};
}

QString ScriptedDialogs::choose_file(const FileRequest& request, QString* selectedFilter)
{
    m_entries << Entry{QStringLiteral("file"), request.caption, request.filter};
    m_fileRequests << request;
    if (onEntry) onEntry(m_entries.last());
    // Filters are separated by ";;": "A (*.a);;B (*.b)" gives "A (*.a)".
    QString filter = request.filter.section(QStringLiteral(";;"), 0, 0);
    QString path;
    if (!m_files.isEmpty()) {
        // A queued empty path cancels here without asking onFile.
        const auto answer = m_files.takeFirst();
        path = answer.first;
        if (!answer.second.isEmpty()) filter = answer.second;
    } else if (onFile) {
        path = onFile(request);
    }
    // A cancelled chooser leaves the caller's filter as it was.
    if (selectedFilter && !path.isEmpty()) *selectedFilter = filter;
    return path;
}

bool ScriptedDialogs::choose_color(QColor& color)
{
    // Logs the colour passed in, not the one chosen.
    m_entries << Entry{QStringLiteral("color"), QString(), color.name()};
    if (onEntry) onEntry(m_entries.last());
    if (m_colors.isEmpty()) return false;
    color = m_colors.takeFirst();
    return true;
}

bool ScriptedDialogs::choose_font(QFont& font)
{
    m_entries << Entry{QStringLiteral("font"), QString(), font.family()};
    if (onEntry) onEntry(m_entries.last());
    if (m_fonts.isEmpty()) return false;
    font = m_fonts.takeFirst();
    return true;
}
