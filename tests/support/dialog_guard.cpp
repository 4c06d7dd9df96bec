#include "support/dialog_guard.h"

#include <QTest>
#include <QtGlobal>

namespace {

// Refuses every box: the running test fails, naming what reached it; a box
// while no test function runs (a timer after the last one, a program this
// test started) ends the program the same way. Nothing opens, so nothing
// waits for an answer. A beep opens nothing and passes.
class DialogGuard : public DialogService {
public:
    void message(const QString& text, const QString& caption, DialogIcon) override
    {
        refuse("message", caption, text);
    }
    DialogAnswer question(const QString& text, const QString& caption, DialogButtons buttons, DialogIcon,
                          DialogDefault) override
    {
        refuse("question", caption, text);
        return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
    }
    bool input(const QString& caption, const QString& prompt, QString&, InputKind) override
    {
        refuse("input box", caption, prompt);
        return false;
    }
    void beep(int, int) override {}
    QString choose_file(const FileRequest& request, QString*) override
    {
        refuse("file chooser", request.caption, request.filter);
        return QString();
    }
    bool choose_color(QColor& color) override
    {
        refuse("colour chooser", QString(), color.name());
        return false;
    }
    bool choose_font(QFont& font) override
    {
        refuse("font chooser", QString(), font.family());
        return false;
    }

private:
    static void refuse(const char* kind, const QString& caption, const QString& text)
    {
        const QByteArray what = QStringLiteral("unexpected %1 that no test scripted: caption \"%2\", text \"%3\"")
                                    .arg(QLatin1String(kind), caption, text)
                                    .toUtf8();
        if (QTest::currentTestFunction()) QTest::qFail(what.constData(), __FILE__, __LINE__);
        else qFatal("%s", what.constData());
    }
};

DialogGuard& Guard()
{
    static DialogGuard guard;
    return guard;
}

// The services the tests installed that are still there, the newest last:
// the newest is in use, the guard when there is none. (A null service is
// the real one.)
struct Installed {
    const void* owner;
    DialogService* service;
};
QList<Installed>& Installed_Services()
{
    static QList<Installed> list;
    return list;
}

} // namespace

void Install_Test_Dialogs(const void* owner, DialogService* service)
{
    Installed_Services() << Installed{owner, service};
    Set_Dialog_Service(service);
}

void Uninstall_Test_Dialogs(const void* owner)
{
    auto& list = Installed_Services();
    list.removeIf([owner](const Installed& i) { return i.owner == owner; });
    Set_Dialog_Service(list.isEmpty() ? &Guard() : list.last().service);
}

RealDialogs::RealDialogs() { Install_Test_Dialogs(this, nullptr); }
RealDialogs::~RealDialogs() { Uninstall_Test_Dialogs(this); }

void Install_Dialog_Guard()
{
    if (Installed_Services().isEmpty()) Set_Dialog_Service(&Guard());
}

DialogService& Dialog_Guard() { return Guard(); }
