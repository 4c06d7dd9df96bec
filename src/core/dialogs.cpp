/*
 * Gives the program's messages, questions, input boxes, choosers and beeps one way out: the free
 * functions forward to whichever service Dialogs() picks at that moment. An installed service
 * comes first, then the default one, and a log-only fallback answers when neither is set or the
 * program is ending. Because the choice is made anew on each call, a service installed later takes
 * effect from the next call on.
 */
#include "core/dialogs.h"
#include "core/termination.h"

#include <QDebug>

namespace {

// The service of a process without windows (or before the window service is
// installed): messages go to the log, questions and input boxes are
// cancelled, the beep is silent.
class LogDialogs : public DialogService {
public:
    void message(const QString& text, const QString& caption, DialogIcon) override
    {
        qWarning().noquote() << caption << text;
    }
    DialogAnswer question(const QString& text, const QString& caption, DialogButtons, DialogIcon, DialogDefault) override
    {
        qWarning().noquote() << caption << text;
        // Cancel is neither Yes nor Ok, so Ask_Yes_No and Ask_Ok_Cancel both return false and an
        // unseen question never counts as agreement.
        return DialogAnswer::Cancel;
    }
    // False also ends the loop in Input_Box, which would otherwise ask again for as long as the
    // value is refused.
    bool input(const QString&, const QString&, QString&, InputKind) override { return false; }
    void beep(int, int) override {}
    QString choose_file(const FileRequest& r, QString*) override
    {
        qWarning().noquote() << r.caption;
        return QString();
    }
};

DialogService* g_service = nullptr;
DialogService* g_default = nullptr;

} // namespace

DialogService& Dialogs()
{
    static LogDialogs log;
    // Tested before the termination check, so an installed service keeps answering while the
    // program ends.
    if (g_service) return *g_service;
    // While the program ends on a signal no window waits for an answer (a
    // statement cancelled on the way out fails quietly).
    if (Termination_Requested()) return log;
    return g_default ? *g_default : log;
}

void Set_Dialog_Service(DialogService* service) { g_service = service; }

void Set_Default_Dialog_Service(DialogService* service) { g_default = service; }

void Show_Message(const QString& text, const QString& caption, DialogIcon icon)
{
    Dialogs().message(text, caption.isEmpty() ? QStringLiteral("提示") : caption, icon);
}

bool Ask_Yes_No(const QString& text, const QString& caption, DialogDefault enter)
{
    return Dialogs().question(text, caption.isEmpty() ? QStringLiteral("确认") : caption, DialogButtons::YesNo,
                              DialogIcon::Question, enter) == DialogAnswer::Yes;
}

bool Ask_Ok_Cancel(const QString& text, const QString& caption, DialogDefault enter)
{
    return Dialogs().question(text, caption.isEmpty() ? QStringLiteral("确认") : caption, DialogButtons::OkCancel,
                              DialogIcon::Question, enter) == DialogAnswer::Ok;
}

DialogAnswer Ask(const QString& text, const QString& caption, DialogButtons buttons, DialogDefault enter,
                 DialogIcon icon)
{
    return Dialogs().question(text, caption, buttons, icon, enter);
}

bool Input_Box(const QString& caption, const QString& prompt, QString& value, InputKind kind)
{
    for (;;) {
        // A fresh copy each round: with "1" in value, a refused answer is dropped and the next box
        // shows "1" again, and a cancel then leaves value at "1".
        QString answer = value;
        if (!Dialogs().input(caption, prompt, answer, kind)) return false;
        const QString refusal = Value_Refusal(kind, answer);
        if (refusal.isEmpty()) {
            value = answer;
            return true;
        }
        Show_Message(refusal);
    }
}

bool Choose_Color(QColor& color)
{
    // The service works on a copy, so whatever it writes before a cancel never reaches the caller.
    QColor chosen = color;
    if (!Dialogs().choose_color(chosen)) return false;
    color = chosen;
    return true;
}

bool Choose_Font(QFont& font)
{
    QFont chosen = font;
    if (!Dialogs().choose_font(chosen)) return false;
    font = chosen;
    return true;
}

QString Choose_File(const FileRequest& request, QString* selectedFilter)
{
    return Dialogs().choose_file(request, selectedFilter);
}

void Beep(int frequency, int milliseconds) { Dialogs().beep(frequency, milliseconds); }
