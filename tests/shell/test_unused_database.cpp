// A till started once before its connection file named the database
// server: the shop database that start made in its program folder goes at
// the next start, unless somebody used it.
#include "shell/main_window_fixture.h"

#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/sql.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

class TestUnusedDatabase : public QObject {
    Q_OBJECT
private slots:
    void unusedDatabaseGoesOnceTheServerIsNamed_data();
    void unusedDatabaseGoesOnceTheServerIsNamed();
};

namespace {
void Name_The_Server(const QString& folder, const QString& file = QStringLiteral("/var/lib/firebird/3.0/data/shop.fdb"))
{
    QDir().mkpath(folder + "/Privates");
    TIniFile ini(folder + "/Privates/connection.ini");
    ini.WriteString("Connection", "Ip", "192.0.2.10");
    ini.WriteString("Connection", "Port", "3050");
    ini.WriteString("Connection", "File", file);
}
} // namespace

void TestUnusedDatabase::unusedDatabaseGoesOnceTheServerIsNamed_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<bool>("removed");
    QTest::newRow("started, nobody logged in") << "" << true;
    QTest::newRow("the login listed its staff from it") << "staff read" << true;
    QTest::newRow("logged in on it") << "login" << false;
    QTest::newRow("an item in it") << "item" << false;
    QTest::newRow("the server names this very file") << "same file" << false;
}

// A till started once before its connection file named the server: the
// database that start made goes at the next start once the server is named,
// as long as nobody has used it; a login on it, a row of the shop in it, or
// a server that serves this very file keep it.
void TestUnusedDatabase::unusedDatabaseGoesOnceTheServerIsNamed()
{
    QFETCH(QString, use);
    QFETCH(bool, removed);
    MainWindowFixture f(MainWindowFixture::None);
    ScriptedDialogs dialogs;
    const QString folder = Program_Folder();
    const QString db = folder + "/data.db";
    // The folder as a first start finds it: nothing but what the start makes.
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY(QDir(folder + '/' + sub).removeRecursively());
    QString error;
    QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
    QVERIFY(QFileInfo::exists(db));
    if (use == "login") {
        // The real login on this till's own database, as at its first start
        // (no automatic backup when its main window goes).
        TIniFile(Program_Path("privates/auto_backup.ini")).WriteBool("Backup", "Enable", false);
        QVERIFY(f.start());
        f.close();
        Shared_Connection().close();
    } else if (use == "staff read") {
        // The login window of that start, before the server was typed on its
        // connection page: it read the staff's codes from this database.
        ConnectionParams params;
        params.database = db;
        Connection c;
        QVERIFY2(c.open(params, &error), qPrintable(error));
        QSqlQuery q = Sql_Exec(c, "Select ID, DAI_MA, MI_MA from YUAN_GONG_BIAO WHERE ZHUANG_TAI=1 ORDER BY ID");
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("admin"));
        q = QSqlQuery();
        c.close();
    } else if (use == "item") {
        ConnectionParams params;
        params.database = db;
        Connection c;
        QVERIFY2(c.open(params, &error), qPrintable(error));
        Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (1, '6901234567892', '可乐')");
        c.close();
    }
    Name_The_Server(folder, use == "same file" ? db : QString("/var/lib/firebird/3.0/data/shop.fdb"));
    QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
    QCOMPARE(!QFileInfo::exists(db), removed);
    // Nothing else of the folder goes with it.
    QVERIFY(QFileInfo::exists(folder + "/Privates/connection.ini"));
    QVERIFY(QDir(folder + "/reports").exists());
    // A database that stays stays at every start; one found in use is never
    // looked at again (its mark of a database nobody used is gone).
    QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
    QCOMPARE(!QFileInfo::exists(db), removed);
    QCOMPARE(QFileInfo::exists(folder + "/Privates/unused_database.ini"), use == "same file");
    QVERIFY(dialogs.texts().isEmpty());
}

QTEST_MAIN(TestUnusedDatabase)
#include "test_unused_database.moc"
