// The embedded engine's lock folder: every program of ours takes a folder of
// its own under <temp>/corvane-engine, so that a program killed while it
// held the engine's shared state cannot hold up another program's attach;
// the database file stays one program's at a time all the same.
//
// The test starts itself again ("--lock-folder <database>"): that program
// says the folder it took and whether it could open the database.
#include "core/connection.h"
#include "core/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>
#include <unistd.h>

namespace {

QString lockRoot() { return QDir::tempPath() + QStringLiteral("/corvane-engine"); }

// What a started copy of this program says: its folder, and OPENED or
// REFUSED for the database.
struct Child_Said {
    QString folder;
    QString database;
};

Child_Said runChild(const QString& database, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lock-folder"), database});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {lines.value(0), lines.value(1)};
}

} // namespace

class TestEngineLockFolder : public QObject {
    Q_OBJECT
private slots:
    void eachProgramTakesAFolderOfItsOwn();
    void aFolderTheEnvironmentNamesStands();
};

void TestEngineLockFolder::eachProgramTakesAFolderOfItsOwn()
{
    const QString mine = lockRoot() + QLatin1Char('/') + QString::number(getpid());
    QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), mine);

    // The engine keeps its files there once it runs.
    QTemporaryDir dir;
    ConnectionParams p;
    p.database = dir.filePath(QStringLiteral("shop.fdb"));
    QString error;
    QVERIFY2(Create_Empty_Database(p, &error), qPrintable(error));
    Connection c(QStringLiteral("holder"));
    QVERIFY2(c.open(p, &error), qPrintable(error));
    QVERIFY(QFileInfo::exists(mine + QStringLiteral("/fb_init")));

    // A folder left by a program no longer running: a number no process has.
    const QString ended = lockRoot() + QStringLiteral("/2147483600");
    QVERIFY(QDir().mkpath(ended));
    QFile left(ended + QStringLiteral("/fb_user_mapping"));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    QVERIFY(::kill(2147483600, 0) == -1);

    // A program started by this one, with its environment (the folder
    // named in it is this program's): a folder of its own, the ended
    // program's folder gone, this one's kept; the database this program
    // holds is refused to it.
    const Child_Said child = runChild(p.database, QProcessEnvironment::systemEnvironment());
    QVERIFY(child.folder.startsWith(lockRoot() + QLatin1Char('/')));
    QVERIFY(child.folder != mine);
    QCOMPARE(child.database, QStringLiteral("REFUSED"));
    QVERIFY(!QFileInfo::exists(ended));
    QVERIFY(QFileInfo::exists(mine + QStringLiteral("/fb_init")));

    // Let go, the database opens there.
    c.close();
    QCOMPARE(runChild(p.database, QProcessEnvironment::systemEnvironment()).database, QStringLiteral("OPENED"));
}

void TestEngineLockFolder::aFolderTheEnvironmentNamesStands()
{
    QTemporaryDir elsewhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), elsewhere.path());
    QTemporaryDir dir;
    ConnectionParams p;
    p.database = dir.filePath(QStringLiteral("shop.fdb"));
    QString error;
    QVERIFY2(Create_Empty_Database(p, &error), qPrintable(error));
    const Child_Said child = runChild(p.database, env);
    QCOMPARE(child.folder, elsewhere.path());
    QCOMPARE(child.database, QStringLiteral("OPENED"));
    QVERIFY(QFileInfo::exists(elsewhere.path() + QStringLiteral("/fb_init")));
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--lock-folder") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        out << qEnvironmentVariable("FIREBIRD_LOCK") << '\n';
        ConnectionParams p;
        p.database = QString::fromLocal8Bit(argv[2]);
        Connection c(QStringLiteral("child"));
        QString error;
        out << (c.open(p, &error) ? "OPENED" : "REFUSED") << '\n';
        c.close();
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestEngineLockFolder t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_engine_lock_folder.moc"
