#include "support/window_thread_watch.h"

#include "core/engine_watch.h"
#include "support/watched_application.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

thread_local int t_own = 0;

// The window an object belongs to: the nearest of it and its parents whose
// name is a form's ("form_sales", "Form_Items"), else its top-level window;
// a window of the window system stands for its widget.
QString windowOf(QObject* o)
{
    for (QObject* p = o; p; p = p->parent())
        if (p->objectName().startsWith(QLatin1String("form_"), Qt::CaseInsensitive)) return p->objectName();
    if (auto* window = qobject_cast<QWindow*>(o)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return windowOf(top);
    }
    QObject* top = o;
    if (auto* w = qobject_cast<QWidget*>(o)) top = w->window();
    else
        while (top && top->parent()) top = top->parent();
    if (!top) return QString();
    return top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->objectName();
}

QString eventName(int type)
{
    const QMetaEnum e = QMetaEnum::fromType<QEvent::Type>();
    const char* name = e.valueToKey(type);
    return name ? QString::fromLatin1(name) : QString::number(type);
}

bool isTransaction(Engine_Call::Kind k)
{
    return k == Engine_Call::Kind::Start || k == Engine_Call::Kind::Commit || k == Engine_Call::Kind::Rollback;
}

// The entry of the list that names the statement, or null.
const Window_Thread_Exception* exceptionFor(const QString& sql)
{
    struct Compiled {
        const Window_Thread_Exception* entry;
        QRegularExpression statement;
    };
    static const std::vector<Compiled> compiled = [] {
        std::vector<Compiled> list;
        for (const Window_Thread_Exception& e : Window_Thread_Exceptions())
            list.push_back({&e, QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(e.statement)),
                                                   QRegularExpression::CaseInsensitiveOption
                                                       | QRegularExpression::DotMatchesEverythingOption)});
        return list;
    }();
    const QString text = sql.simplified();
    for (const Compiled& e : compiled)
        if (e.statement.match(text).hasMatch()) return e.entry;
    return nullptr;
}

// A transaction goes with its statements: its start is judged with the
// statement that follows it, its end with the last one sent.
struct Transaction_Road {
    bool startPending = false;   // a start not judged yet
    QString lastStatement;
};
thread_local Transaction_Road t_road;

QString describe(const Engine_Call& call)
{
    switch (call.kind) {
    case Engine_Call::Kind::Statement: return QStringLiteral("the statement \"%1\"").arg(call.sql.simplified());
    case Engine_Call::Kind::Fetch: return QStringLiteral("a fetch of \"%1\"").arg(call.sql.simplified());
    case Engine_Call::Kind::Start: return QStringLiteral("a transaction started");
    case Engine_Call::Kind::Commit: return QStringLiteral("a commit");
    case Engine_Call::Kind::Rollback: return QStringLiteral("a rollback");
    default: return QString();
    }
}

QString kindName(Engine_Call::Kind k)
{
    switch (k) {
    case Engine_Call::Kind::Statement: return QStringLiteral("statement");
    case Engine_Call::Kind::Fetch: return QStringLiteral("fetch");
    case Engine_Call::Kind::Start: return QStringLiteral("start");
    case Engine_Call::Kind::Commit: return QStringLiteral("commit");
    case Engine_Call::Kind::Rollback: return QStringLiteral("rollback");
    default: return QString();
    }
}

// Where the calls the watch would refuse go instead, when it is asked to list
// them (CORVANE_WINDOW_THREAD_LOG).
QFile* logFile()
{
    static QFile* file = [] {
        const QByteArray path = qgetenv("CORVANE_WINDOW_THREAD_LOG");
        if (path.isEmpty()) return static_cast<QFile*>(nullptr);
        auto* f = new QFile(QString::fromLocal8Bit(path));
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            delete f;
            return static_cast<QFile*>(nullptr);
        }
        return f;
    }();
    return file;
}

void refuse(const Engine_Call& call, const QString& statement)
{
    const QString window = windowOf(Watched_Deliveries::Delivered_To());
    const QString what = QStringLiteral("%1%2 sent from the window's thread in answer to an event (%3, to %4)")
                             .arg(describe(call),
                                  isTransaction(call.kind) ? QStringLiteral(" (its statement \"%1\")").arg(statement)
                                                           : QString(),
                                  eventName(Watched_Deliveries::Delivered_Type()),
                                  window.isEmpty() ? QStringLiteral("no window") : window);
    if (QFile* log = logFile()) {
        const char* function = QTest::currentTestFunction();
        const char* tag = QTest::currentDataTag();
        log->write(QStringLiteral("%1\t%2%3\t%4\t%5\t%6\n")
                       .arg(QCoreApplication::applicationName(), QString::fromLatin1(function ? function : "-"),
                            tag ? QStringLiteral(":") + QString::fromLatin1(tag) : QString(), window, kindName(call.kind),
                            statement)
                       .toUtf8());
        log->flush();
        return;
    }
    const QByteArray message = (what + QStringLiteral(": move it off the window's thread (or, until it is, name it in "
                                                      "tests/support/window_thread_exceptions.cpp with its owner)"))
                                   .toUtf8();
    // Asked for the road that sent it: the program ends here, its stack
    // printed (CORVANE_WINDOW_THREAD_STACK).
    if (qEnvironmentVariableIsSet("CORVANE_WINDOW_THREAD_STACK")) qFatal("%s", message.constData());
    const char* function = QTest::currentTestFunction();
    // Once a test function: the first call says it.
    static QByteArray failedIn;
    const QByteArray here = QByteArray(function) + '/' + QByteArray(QTest::currentDataTag() ? QTest::currentDataTag() : "");
    if (failedIn == here) return;
    failedIn = here;
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

void seen(const Engine_Call& call)
{
    if (call.kind == Engine_Call::Kind::Attach || call.kind == Engine_Call::Kind::Detach) return;
    // Outside a test function (a program a test starts, the program
    // itself, the program's end) nothing is looked at.
    if (t_own > 0 || !QCoreApplication::instance() || !QTest::currentTestFunction()) return;
    // Only a widgets application has windows; one that is not watched
    // cannot say what answers an event.
    if (!dynamic_cast<Watched_Deliveries*>(QCoreApplication::instance())) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            qFatal("the test's application is no Test_Application (tests/support/watched_application.h): "
                   "the window-thread statement watch cannot tell what a window sends");
        return;
    }
    if (Watched_Deliveries::Delivering() == 0) {
        t_road = {};
        return;
    }
    switch (call.kind) {
    case Engine_Call::Kind::Start:
        t_road.startPending = true;
        return;
    case Engine_Call::Kind::Statement:
    case Engine_Call::Kind::Fetch: {
        const QString statement = call.sql.simplified();
        if (call.kind == Engine_Call::Kind::Statement) t_road.lastStatement = statement;
        const bool pending = std::exchange(t_road.startPending, false);
        if (!logFile() && exceptionFor(statement)) return;
        if (pending) {
            Engine_Call start;
            start.kind = Engine_Call::Kind::Start;
            refuse(start, statement);
        }
        refuse(call, statement);
        return;
    }
    default: {
        // The end of a transaction: with the statement it ran last.
        const bool pending = std::exchange(t_road.startPending, false);
        const QString statement = t_road.lastStatement;
        if (!logFile() && !pending && !statement.isEmpty() && exceptionFor(statement)) return;
        refuse(call, pending || statement.isEmpty() ? QStringLiteral("none") : statement);
        return;
    }
    }
}

} // namespace

Test_Own_Statements::Test_Own_Statements() { ++t_own; }
Test_Own_Statements::~Test_Own_Statements() { --t_own; }

void Install_Window_Thread_Watch()
{
    if (!Engine_Call_Watch::In_Place()) {
        std::fprintf(stderr, "the window-thread statement watch cannot see the database client's calls\n");
        std::abort();
    }
    static Engine_Call_Watch* const watch = new Engine_Call_Watch(seen);
    (void)watch;
}
