// The tests' dialog guard: a message, question, input box or chooser that
// no test scripted fails the running test at once, naming its kind, caption
// and text, and never opens a box that would hold the program; after a
// ScriptedDialogs or RealDialogs is gone the one installed before it is in
// use again, else the guard. The failing runs are this program started again
// ("--child <case>"), each watched to its end with a guard of a minute.
#include "core/dialogs.h"
#include "support/dialog_guard.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

QString g_case;

// The box of a case, shown with nothing scripted.
void Show_Unscripted(const QString& kind)
{
    if (kind == QLatin1String("message")) Show_Message(QStringLiteral("找不到此商品。"));
    if (kind == QLatin1String("question")) (void)Ask_Yes_No(QStringLiteral("确认要删除吗？"), QStringLiteral("删除"), DialogDefault::No);
    if (kind == QLatin1String("input")) {
        QString value;
        (void)Input_Box(QStringLiteral("收银台编号"), QStringLiteral("请输入收银台编号"), value);
    }
    if (kind == QLatin1String("file")) {
        FileRequest r;
        r.caption = QStringLiteral("导出");
        r.filter = QStringLiteral("CSV文件(*.csv)");
        (void)Choose_File(r);
    }
}

// The child's test functions: one shows the case's box in the function
// itself; "late" leaves a box behind for the next function.
class ChildTests : public QObject {
    Q_OBJECT
private slots:
    void first()
    {
        if (g_case == QLatin1String("late")) {
            ScriptedDialogs dialogs;
            QTimer::singleShot(0, [] { Show_Message(QStringLiteral("晚到的消息")); });
            return;
        }
        if (g_case != QLatin1String("outside")) Show_Unscripted(g_case);
    }
    void second()
    {
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        QTRY_VERIFY(turned);
    }
};

int Run_Child(int argc, char** argv)
{
    g_case = QString::fromLatin1(argv[2]);
    Test_Application app(argc, argv);
    ChildTests tests;
    char* args[] = {argv[0]};
    const int failed = QTest::qExec(&tests, 1, args);
    // A box once no test function runs ends the program.
    if (g_case == QLatin1String("outside")) Show_Message(QStringLiteral("测试之后的消息"));
    return failed;
}

struct Child_Run {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = 0;
    QString output;
    qint64 ms = 0;
};

Child_Run Run_Case(const QString& name)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), name});
    Child_Run run;
    run.ended = p.waitForStarted() && p.waitForFinished(60000);
    run.ms = clock.elapsed();
    if (!run.ended) {
        p.kill();
        p.waitForFinished(10000);
    }
    run.status = p.exitStatus();
    run.code = p.exitCode();
    run.output = QString::fromUtf8(p.readAll());
    qInfo("case %s ended after %lld ms", qPrintable(name), run.ms);
    return run;
}

} // namespace

class TestDialogGuard : public QObject {
    Q_OBJECT
private slots:
    void unscriptedBoxFailsTheTestAtOnce_data();
    void unscriptedBoxFailsTheTestAtOnce();
    void boxOutsideEveryTestEndsTheProgram();
    void servicesComeBackInOrder();
    void scriptedQuestionsKeepTheirAnswers();
};

void TestDialogGuard::unscriptedBoxFailsTheTestAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("said");
    QTest::newRow("message") << "message" << "first"
                             << "unexpected message that no test scripted: caption \"提示\", text \"找不到此商品。\"";
    QTest::newRow("question") << "question" << "first"
                              << "unexpected question that no test scripted: caption \"删除\", text \"确认要删除吗？\"";
    QTest::newRow("input box") << "input" << "first"
                               << "unexpected input box that no test scripted: caption \"收银台编号\", text \"请输入收银台编号\"";
    QTest::newRow("file chooser") << "file" << "first"
                                  << "unexpected file chooser that no test scripted: caption \"导出\", text \"CSV文件(*.csv)\"";
    // Shown by a timer after the function that scripted it returned.
    QTest::newRow("after the script is gone") << "late" << "second"
                                              << "unexpected message that no test scripted: caption \"提示\", text \"晚到的消息\"";
}

void TestDialogGuard::unscriptedBoxFailsTheTestAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, function);
    QFETCH(QString, said);
    const Child_Run run = Run_Case(name);
    QVERIFY2(run.ended, qPrintable(QStringLiteral("still running after a minute:\n") + run.output));
    QCOMPARE(run.status, QProcess::NormalExit);
    // One function failed, naming the box; the others ran and passed.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.output.contains(QStringLiteral("FAIL!  : ChildTests::%1() %2").arg(function, said)),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Totals: 3 passed, 1 failed")), qPrintable(run.output));
}

void TestDialogGuard::boxOutsideEveryTestEndsTheProgram()
{
    const Child_Run run = Run_Case(QStringLiteral("outside"));
    QVERIFY2(run.ended, qPrintable(QStringLiteral("still running after a minute:\n") + run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Totals: 4 passed, 0 failed")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral(
                 "unexpected message that no test scripted: caption \"提示\", text \"测试之后的消息\"")),
             qPrintable(run.output));
    QCOMPARE(run.status, QProcess::CrashExit);
}

// Each service comes back once the one installed after it is gone, in
// whatever order they go; with none left, the guard.
void TestDialogGuard::servicesComeBackInOrder()
{
    QCOMPARE(&Dialogs(), &Dialog_Guard());
    {
        auto outer = std::make_unique<ScriptedDialogs>();
        QCOMPARE(&Dialogs(), static_cast<DialogService*>(outer.get()));
        // A fixture's scripted service replaced by a new one: the new one.
        auto replaced = std::make_unique<ScriptedDialogs>();
        replaced = std::make_unique<ScriptedDialogs>();
        QCOMPARE(&Dialogs(), static_cast<DialogService*>(replaced.get()));
        {
            RealDialogs real;
            QVERIFY(&Dialogs() != &Dialog_Guard());
            QVERIFY(&Dialogs() != static_cast<DialogService*>(replaced.get()));
        }
        QCOMPARE(&Dialogs(), static_cast<DialogService*>(replaced.get()));
        // The outer one goes first: the newer stays.
        outer.reset();
        QCOMPARE(&Dialogs(), static_cast<DialogService*>(replaced.get()));
        Show_Message(QStringLiteral("已保存"));
        QCOMPARE(replaced->messages(), QStringList{QStringLiteral("已保存")});
    }
    QCOMPARE(&Dialogs(), &Dialog_Guard());
}

// Inside a ScriptedDialogs a question without a queued answer is answered
// No or Cancel and recorded: the tests assert the texts they expect.
void TestDialogGuard::scriptedQuestionsKeepTheirAnswers()
{
    ScriptedDialogs dialogs;
    QVERIFY(!Ask_Yes_No(QStringLiteral("确认退出收银系统 ？"), QString(), DialogDefault::Yes));
    QVERIFY(!Ask_Ok_Cancel(QStringLiteral("确认打印？"), QString(), DialogDefault::Yes));
    dialogs.answer(DialogAnswer::Yes);
    QVERIFY(Ask_Yes_No(QStringLiteral("确认退出收银系统 ？"), QString(), DialogDefault::Yes));
    QCOMPARE(dialogs.questions(), (QStringList{QStringLiteral("确认退出收银系统 ？"), QStringLiteral("确认打印？"),
                                               QStringLiteral("确认退出收银系统 ？")}));
}

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) return Run_Child(argc, argv);
    Test_Application app(argc, argv);
    TestDialogGuard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialog_guard.moc"
