// ctest: processors 2
// ctest: one program per case
// The program killed (SIGKILL) while its upkeep behind the till works
// (shell/database_upkeep.h): a process of its own logs in on a shop as an
// older version left it and is killed during one phase, at a step drawn
// from the test's seed (CORVANE_TEST_SEED replays a run), the kill landing
// in the step's transaction. The next start finds the session's mark left
// and goes on: on a database written through (forced writes) from where the
// killed one stopped, its phase neither begun again nor turned into a check
// (nothing done twice); on one that is not, with a check of the whole index
// (an end there may have lost what was written since the last flush). At
// the end every search code, search row, index bit and receipt row is
// exactly what the rows give: nothing lost.
#include "shell/main_window_fixture.h"
#include "shell/upkeep_fixture.h"

#include "core/schema.h"
#include "support/watched_application.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>

namespace {

using Phase = Database_Upkeep::Phase;

constexpr int Items = 6000, Lines = 24000;

Connection& Db() { return Shared_Connection(); }

// --- the killed program -----------------------------------------------------

// Logs in on a copy of the database named (in a program folder of its own,
// named on its first line; "marked": with the mark a session that did not
// end leaves), tells every step boundary of its upkeep ("STEP <phase>
// <share>") and runs until killed, or tells "DONE" once the upkeep has ended.
int Run_Till(int argc, char** argv)
{
    Test_Application app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[2]);
    MainWindowFixture f;
    QFile::remove(f.folder.databasePath());
    if (!QFile::copy(source, f.folder.databasePath())) return 3;
    if (argc > 3 && qstrcmp(argv[3], "marked") == 0) {
        QFile mark(Tform_main::Session_Mark_Path());
        if (!mark.open(QIODevice::WriteOnly)) return 5;
    }
    std::printf("FOLDER %s\n", qPrintable(f.folder.path()));
    std::fflush(stdout);
    ScriptedDialogs dialogs;
    Database_Upkeep::First_Index_Step = 63;
    Database_Upkeep::First_Receipt_Step = 200;
    Database_Upkeep::Between_Steps = [](Phase phase, double done) {
        std::printf("STEP %d %.6f\n", int(phase), done);
        std::fflush(stdout);
    };
    if (!f.start()) return 4;
    QTest::qWaitFor([&] { return !f.main->Upkeep()->Running(); }, 600000);
    std::printf("DONE\n");
    std::fflush(stdout);
    // Left as a kill leaves it: no clean end.
    std::_Exit(0);
}

QString seedText()
{
    static const QByteArray seed = qgetenv("CORVANE_TEST_SEED");
    return seed.isEmpty() ? QString::number(QRandomGenerator::global()->generate()) : QString::fromLatin1(seed);
}

} // namespace

class TestUpkeepKills : public QObject {
    Q_OBJECT
private slots:
    void killedAndGoneOn_data();
    void killedAndGoneOn();
};

void TestUpkeepKills::killedAndGoneOn_data()
{
    QTest::addColumn<int>("phase");         // the phase the kill lands in
    QTest::addColumn<bool>("writesThrough");
    QTest::addColumn<int>("after");         // the phase the next start goes on with
    QTest::newRow("search codes") << int(Phase::Search_Codes) << true << int(Phase::Search_Codes);
    QTest::newRow("receipt rows") << int(Phase::Receipt_Rows) << true << int(Phase::Receipt_Rows);
    QTest::newRow("index fill") << int(Phase::Index_Fill) << true << int(Phase::Index_Fill);
    QTest::newRow("index fill not written through") << int(Phase::Index_Fill) << false << int(Phase::Index_Check);
    QTest::newRow("index check") << int(Phase::Index_Check) << true << int(Phase::Index_Check);
}

void TestUpkeepKills::killedAndGoneOn()
{
    QFETCH(int, phase);
    QFETCH(bool, writesThrough);
    QFETCH(int, after);
    const QString seed = seedText();
    qInfo("seed %s (CORVANE_TEST_SEED replays it)", qPrintable(seed));
    QRandomGenerator draw(quint32(seed.toULongLong()));
    MainWindowFixture f;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Make_Older_Shop(c, Items, Lines);
        c.close();
    }
    QVERIFY(Set_Forced_Writes(f.folder.params(), writesThrough, nullptr));
    ScriptedDialogs dialogs;
    if (Phase(phase) == Phase::Index_Check) {
        // The shop updated whole first; the killed program's session begins
        // with the mark a session that did not end leaves: it checks.
        QVERIFY(f.start());
        QVERIFY(QTest::qWaitFor([&] { return !f.main->Upkeep()->Running(); }, 300000));
        f.close();
    }

    // The program, killed at the drawn step of the phase (the codes at their
    // ranges' start: all of them are written side by side).
    const int at = Phase(phase) == Phase::Search_Codes ? 1 : 1 + int(draw.bounded(3));
    QProcess till;
    till.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--till"), f.folder.databasePath()};
    if (Phase(phase) == Phase::Index_Check) arguments << QStringLiteral("marked");
    till.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(till.waitForStarted(30000));
    QByteArray out;
    QString folder;
    double lastShare = -1;
    int seen = 0;
    const QRegularExpression step(QStringLiteral("^STEP (\\d+) ([0-9.]+)$"));
    while (seen < at && till.state() == QProcess::Running) {
        if (!till.canReadLine() && !till.waitForReadyRead(600000)) break;
        while (till.canReadLine()) {
            const QString line = QString::fromLocal8Bit(till.readLine()).trimmed();
            if (!line.startsWith(QStringLiteral("STEP "))) out += line.toLocal8Bit() + '\n';
            if (line.startsWith(QStringLiteral("FOLDER "))) folder = line.mid(7);
            const QRegularExpressionMatch m = step.match(line);
            if (m.hasMatch() && m.captured(1).toInt() == phase && seen < at) {
                ++seen;
                lastShare = m.captured(2).toDouble();
            }
        }
    }
    QVERIFY2(seen == at && till.state() == QProcess::Running,
             qPrintable(QStringLiteral("no step %1 of phase %2 to kill at: %3 %4")
                            .arg(at)
                            .arg(phase)
                            .arg(QString::fromLocal8Bit(out), QString::fromLocal8Bit(till.readAll()))));
    till.kill();
    QVERIFY(till.waitForFinished(30000));
    QCOMPARE(till.exitStatus(), QProcess::CrashExit);
    qInfo("killed after step %d of phase %d, at %.4f", at, phase, lastShare);

    // What the killed program left (its session's mark with it) is this
    // folder's now.
    QVERIFY(!folder.isEmpty());
    QFile::remove(f.folder.databasePath());
    QVERIFY(QFile::copy(folder + QStringLiteral("/data.db"), f.folder.databasePath()));
    const QString markFile = QFileInfo(Tform_main::Session_Mark_Path()).fileName();
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Privates/") + markFile));
    QFile(Tform_main::Session_Mark_Path()).open(QIODevice::WriteOnly);
    QDir(folder).removeRecursively();

    // The next start goes on.
    Upkeep_Hold hold;
    QVERIFY(f.start());
    QVERIFY(QTest::qWaitFor([&] { return !f.main->Upkeep()->Running(); }, 300000));
    QCOMPARE(f.main->Upkeep()->Left(), QStringList());
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    QVERIFY(hold.Saw(Phase(after)));
    if (Phase(after) == Phase(phase) && Phase(phase) != Phase::Search_Codes) {
        // From where the killed one stopped: at its last step's share or
        // past it (that step's commit may have landed before the kill); the
        // share as the killed one printed it, to six places.
        QVERIFY2(hold.First_Of(Phase(after)) >= lastShare - 1e-6,
                 qPrintable(QStringLiteral("%1 < %2").arg(hold.First_Of(Phase(after))).arg(lastShare)));
    }
    if (Phase(after) == Phase::Index_Check && Phase(phase) != Phase::Index_Check) {
        QVERIFY(!hold.Saw(Phase::Index_Fill));
        QCOMPARE(hold.First_Of(Phase::Index_Check), 0.0);
    }
    QCOMPARE(Upkeep_Faults(Db()), QStringList());
    f.close();
}

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--till") == 0) return Run_Till(argc, argv);
    Test_Application app(argc, argv);
    TestUpkeepKills test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_upkeep_kills.moc"
