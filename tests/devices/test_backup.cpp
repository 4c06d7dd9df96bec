// Backups of the shop database: consistent while another till writes, written
// under a temporary name and checked before they get their final name, and
// the backup window's names, messages and progress.
#include "devices/log_rows.h"

#include "devices/db_maintenance.h"
#include "devices/unit_auto_backup_set.h"
#include "devices/unit_backup.h"
#include "devices/unit_restore.h"

#include "core/connection.h"
#include "core/program_paths.h"
#include "core/sql.h"
#include "window_base/module_form.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both ends are included, so range(1, 40) has 40 members. If first is greater than last the set is
// empty.
QSet<int> range(int first, int last)
{
    QSet<int> s;
    for (int i = first; i <= last; ++i) s.insert(i);
    return s;
}

// Reads every row of every user table: a damaged page raises an error.
bool readsCompletely(Connection& c, QString* error)
{
    try {
        QStringList tables;
        // Views and system tables are left out, and a null system flag counts as a user table.
        // TRIM is needed because Firebird pads these names with blanks.
        QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                 "WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0 AND RDB$VIEW_BLR IS NULL"));
        while (q.next()) tables << q.value(0).toString();
        // A database without user tables is treated as unreadable, so an empty shell can't pass.
        // The error text stays as it was in this case.
        if (tables.isEmpty()) return false;
        for (const QString& t : tables) {
            QSqlQuery all = Sql_Exec(c, QStringLiteral("SELECT * FROM ") + t);
            // Fetching to the end is the point: running the query alone doesn't read all the rows,
            // and a damaged page further on would go unnoticed.
            while (all.next()) {}
        }
    } catch (const DbError& e) {
        *error = e.message();
        return false;
    }
    return true;
}

// The backup taken while `till` writes: rows 1..40 committed before, 41..50
// in a transaction still open when the copy starts, 51..60 committed by a
// third attachment while the copy runs, then 41..50 committed too.
void backUpWhileWriting(const ConnectionParams& params, const QString& target)
{
    Connection till;
    QVERIFY(till.open(params));
    insertLogRows(till, 1, 40);
    // Rows 1 to 40 were inserted outside an explicit transaction and are committed already. From
    // here the till holds 41 to 50 uncommitted until the callback commits them.
    till.begin();
    insertLogRows(till, 41, 50);

    // A separate attachment is needed: rows written through `till` would belong to its open
    // transaction and not be committed on their own.
    Connection other;
    QVERIFY(other.open(params));
    int calls = 0;
    bool wroteDuringCopy = false;
    QString error;
    const bool ok = Backup_Database(params, target, [&](int percent) {
        ++calls;
        // The callback runs inside Backup_Database, so the writes fall between the start and the
        // end of the copy. The flag lets them happen once, though later calls also have a
        // percentage of 30 or more.
        if (!wroteDuringCopy && percent >= 30) {
            wroteDuringCopy = true;
            insertLogRows(other, 51, 60);
            till.commit();
        }
    }, &error);
    QVERIFY2(ok, qPrintable(error));
    // Without this check the test could pass with no write during the copy, and would then prove
    // nothing about consistency.
    QVERIFY(wroteDuringCopy);
    // Progress has to arrive in many small steps, not just at the start and the end.
    QVERIFY(calls > 50);
    // The live database kept every row.
    QCOMPARE(logIds(other), range(1, 60));
}

// Restores the backup over the database of a fresh folder and checks that it
// holds exactly the rows committed when it was taken.
void restoredHoldsCommittedRows(const QString& backup)
{
    // Declared before the connection, so it is destroyed after it and the folder isn't removed
    // under an open database.
    QTemporaryDir fresh;
    QVERIFY(fresh.isValid());
    ConnectionParams params;
    params.database = fresh.path() + QStringLiteral("/data.db");
    QVERIFY(QFile::copy(Delivered_Database_Template(), params.database));
    // QFile::copy takes over the permissions of the source. If the template is read-only its copy
    // is too, and the database couldn't be written to.
    QFile(params.database).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Connection c;
    QString error;
    QVERIFY2(c.open(params, &error), qPrintable(error));
    QCOMPARE(Restore_Database(c, backup, {}, &error), Restore_Result::Restored);
    QVERIFY(c.isConnected());
    // Exactly 1 to 40. Rows 41 to 50 were uncommitted when the copy began, and 51 to 60 were
    // committed after that, so neither group may show up, even though the live database has all
    // 60.
    QCOMPARE(logIds(c), range(1, 40));
    QVERIFY2(readsCompletely(c, &error), qPrintable(error));
    // The restored database takes new rows.
    insertLogRows(c, 41, 45);
    QCOMPARE(logIds(c).size(), 45);
}

} // namespace

// Unlike a plain file test, each case here starts with the shared connection open on the fresh
// database, as it is in the running program. Backups are therefore made beside at least one
// attachment, unless a test closes it first.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void consistentWhileAnotherEmbeddedConnectionWrites();
    void consistentWhileAnotherTillWritesThroughTheServer();
    void existingTargetIsReplacedOnlyByACheckedCopy();
    void backupModeLeftByACrashIsEnded();
    void refusedTargets_data();
    void refusedTargets();

    void fileNameCheck_data();
    void fileNameCheck();
    void chosenNameGetsOneBakExtension_data();
    void chosenNameGetsOneBakExtension();

    void windowsAreRegisteredForTheLauncher_data();
    void windowsAreRegisteredForTheLauncher();
    void windowStartsOnTheDefaultLocation();
    void defaultBackupShowsProgressAndSucceeds();
    void chosenFileMessages_data();
    void chosenFileMessages();
    void chosenFileBackupTrimsBlanks();
    void failedBackupIsReportedAndConnectionReopened();
    void fileChoosersGoThroughTheDialogService();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestBackup::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// The shared connection must let go of the database before the folder that holds it is removed.
void TestBackup::cleanup()
{
    m_dialogs.reset();
    Shared_Connection().close();
    m_folder.reset();
}

void TestBackup::consistentWhileAnotherEmbeddedConnectionWrites()
{
    const QString target = m_folder->path() + QStringLiteral("/copy.bak");
    backUpWhileWriting(m_folder->params(), target);
    // A QVERIFY that fails in the helper leaves just the helper. Without this check the test would
    // go on and report follow-up failures about a backup that was never finished.
    if (QTest::currentTestFailed()) return;
    QVERIFY(QFileInfo(target).isFile());
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
    // While a Firebird database is in backup mode its changes go to a ".delta" file beside it.
    // When that file is gone, the mode has ended and the changes are merged back into the main
    // file.
    QVERIFY(!QFileInfo::exists(m_folder->databasePath() + QStringLiteral(".delta")));
    restoredHoldsCommittedRows(target);
}

// Repeats the embedded case over a server connection. The database then belongs to the server
// process, while the backup still has to arrive as a file in the test's own folder and be
// restorable into an embedded database.
void TestBackup::consistentWhileAnotherTillWritesThroughTheServer()
{
    // Frees the embedded database that init() opened; the shared connection is opened again below
    // on the server's database.
    Shared_Connection().close();
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    const ConnectionParams params = server.params(QStringLiteral("shop.fdb"));
    QVERIFY2(Shared_Connection().open(params, &error), qPrintable(error));

    const QString target = m_folder->path() + QStringLiteral("/server.bak");
    backUpWhileWriting(params, target);
    if (QTest::currentTestFailed()) return;
    QVERIFY(Shared_Connection().isConnected());
    // Closed here because `server` is destroyed when this function returns, before cleanup() runs,
    // and the restore check works on its own separate database.
    Shared_Connection().close();
    restoredHoldsCommittedRows(target);
}

void TestBackup::existingTargetIsReplacedOnlyByACheckedCopy()
{
    const QString target = m_folder->path() + QStringLiteral("/old.bak");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an older backup");
    }
    // A tool that cannot mark the copy usable: the check fails, the old file stays.
    Set_Backup_Tool(QStringLiteral("/bin/false"));
    QString error;
    QVERIFY(!Backup_Database(m_folder->params(), target, {}, &error));
    // The replaced tool would make the second backup fail as well, so the override is taken back
    // before that backup runs.
    Set_Backup_Tool(QString());
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an older backup"));
    }
    // The failed attempt also removes its temporary file, so nothing half-made stays beside the
    // older backup.
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
    // The database is not left locked: a backup now succeeds and replaces it.
    QVERIFY2(Backup_Database(m_folder->params(), target, {}, &error), qPrintable(error));
    QVERIFY(Is_Shop_Database(target));
}

void TestBackup::backupModeLeftByACrashIsEnded()
{
    // A program that died during the copy left the database in backup mode.
    {
        Connection other;
        QVERIFY(other.open(m_folder->params()));
        // The mode is recorded in the database, so it outlasts this connection. The row inserted
        // next goes to the delta file, not the main one; a copy of the main file alone would lack
        // it. The backup has to end the old mode, which merges the delta, before it begins its own
        // copy.
        Sql_Exec(other, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        Sql_Exec(other, QStringLiteral("insert into RI_ZHI_BIAO (ID, SHI_JIAN) values (9001, CURRENT_TIMESTAMP)"));
    }
    const QString target = m_folder->path() + QStringLiteral("/after_crash.bak");
    QString error;
    QVERIFY2(Backup_Database(m_folder->params(), target, {}, &error), qPrintable(error));
    QVERIFY(Is_Shop_Database(target));
    Connection check;
    QVERIFY(check.open(m_folder->params()));
    // Firebird reports 0 here when the database is in its normal state, neither locked for a
    // backup nor merging.
    QCOMPARE(Sql_Value(check, QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE")).toInt(), 0);
    // The row written while the database was in backup mode is in the copy.
    check.close();
    // The backup is opened directly as a database, with the same login parameters and another file
    // name. The connection object is used again, so it is closed first.
    ConnectionParams copy = m_folder->params();
    copy.database = target;
    QVERIFY(check.open(copy));
    QCOMPARE(Sql_Value(check, QStringLiteral("select count(*) from RI_ZHI_BIAO where ID=9001")).toInt(), 1);
}

void TestBackup::refusedTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the database itself") << QStringLiteral("data.db");
    // Another spelling of the same file. Comparing the two paths as text would miss it, and the
    // copy would then overwrite the database it reads from.
    QTest::newRow("the database through a dot folder") << QStringLiteral("./backups/../data.db");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/a.bak");
    QTest::newRow("a folder") << QStringLiteral("backups");
}

void TestBackup::refusedTargets()
{
    QFETCH(QString, target);
    // Needed by two rows: the dotted path goes through this folder, and the last row names the
    // folder itself as the target.
    QDir(m_folder->path()).mkpath(QStringLiteral("backups"));
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO RI_ZHI_BIAO (ID) VALUES (77)"));
    const qint64 sizeBefore = QFileInfo(m_folder->databasePath()).size();
    QString error;
    QVERIFY(!Backup_Database(m_folder->params(), m_folder->path() + QLatin1Char('/') + target, {}, &error));
    QVERIFY(!error.isEmpty());
    // A refusal has to come before anything is written. The unchanged size and row 77, read
    // through the open connection, show that the live database wasn't replaced or cut short.
    QCOMPARE(QFileInfo(m_folder->databasePath()).size(), sizeBefore);
    QCOMPARE(logIds(Shared_Connection()), QSet<int>{77});
}

void TestBackup::fileNameCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    // This character takes 3 bytes in UTF-8, so a name of 73 with ".bak" is 73 * 3 + 4 = 223 bytes
    // and one of 75 is 75 * 3 + 4 = 229. The first is accepted and the second refused: the length
    // limit is in bytes, and counting characters would let both through.
    const QString chinese73(73, QChar(0x5907));
    const QString chinese75(75, QChar(0x5907));
    QTest::newRow("absolute with folder") << QStringLiteral("/home/备份/a.bak") << true;
    QTest::newRow("no folder") << QStringLiteral("a.bak") << false;
    QTest::newRow("no name") << QStringLiteral("/home/备份/") << false;
    QTest::newRow("no extension") << QStringLiteral("/home/备份/abc") << false;
    QTest::newRow("extension only") << QStringLiteral("/home/备份/.bak") << false;
    // The dot is counted: ".backup" has 7 bytes and is refused, while ".back" in the next row has
    // 5 and is accepted. The extension needn't be ".bak".
    QTest::newRow("extension of 7 bytes") << QStringLiteral("/home/备份/a.backup") << false;
    QTest::newRow("extension of 5 bytes") << QStringLiteral("/home/a.back") << true;
    QTest::newRow("relative path") << QStringLiteral("home/a.bak") << false;
    QTest::newRow("doubled slash") << QStringLiteral("/home//a.bak") << false;
    QTest::newRow("network-like start") << QStringLiteral("//server/share/a.bak") << false;
    QTest::newRow("doubled dot") << QStringLiteral("/home/备份/a..bak") << false;
    QTest::newRow("doubled colon in folder") << QStringLiteral("/home/a::b/a.bak") << false;
    QTest::newRow("asterisk in name") << QStringLiteral("/home/a*b.bak") << false;
    QTest::newRow("colon in name") << QStringLiteral("/home/a:b.bak") << false;
    QTest::newRow("backslash in name") << QStringLiteral("/home/a\\b.bak") << false;
    QTest::newRow("quote in name") << QStringLiteral("/home/a\"b.bak") << false;
    QTest::newRow("73 Chinese characters, 223 bytes") << QStringLiteral("/home/") + chinese73 + QStringLiteral(".bak") << true;
    QTest::newRow("75 Chinese characters, 229 bytes") << QStringLiteral("/home/") + chinese75 + QStringLiteral(".bak") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestBackup::fileNameCheck()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(Check_Backup_File_Name(path), accepted);
}

void TestBackup::chosenNameGetsOneBakExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("backupFilter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backup filter, no extension") << "/home/x" << true << "/home/x.bak";
    QTest::newRow("backup filter, .bak already") << "/home/x.bak" << true << "/home/x.bak";
    // The extension is compared without regard to case and kept as typed, so the name doesn't
    // become "x.BAK.bak".
    QTest::newRow("backup filter, .BAK already") << "/home/x.BAK" << true << "/home/x.BAK";
    // Another extension is kept and ".bak" added after it, not put in its place.
    QTest::newRow("backup filter, other extension") << "/home/x.db" << true << "/home/x.db.bak";
    QTest::newRow("all files") << "/home/x.bak" << false << "/home/x.bak";
    // With the filter for all files the name is taken as it is, even without an extension.
    QTest::newRow("all files, no extension") << "/home/x" << false << "/home/x";
}

void TestBackup::chosenNameGetsOneBakExtension()
{
    QFETCH(QString, chosen);
    QFETCH(bool, backupFilter);
    QFETCH(QString, expected);
    QCOMPARE(Chosen_Backup_Name(chosen, backupFilter), expected);
}

void TestBackup::windowsAreRegisteredForTheLauncher_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("caption");
    QTest::newRow("backup") << "form_backup" << "数据备份";
    QTest::newRow("restore") << "form_restore" << "数据还原";
    QTest::newRow("initialisation") << "form_initialize" << "数据初始化";
    QTest::newRow("automatic backup plan") << "form_auto_backup_set" << "自动备份设置";
}

// Creates each window by its component name, without naming its class. The lookups of the controls
// go by object name, so renaming one of these controls breaks the test even where the C++ member
// keeps its name.
void TestBackup::windowsAreRegisteredForTheLauncher()
{
    QFETCH(QString, component);
    QFETCH(QString, caption);
    QVERIFY(Dialog_Form_Registered(component));
    // The caller owns the dialog that is created, hence the unique_ptr.
    std::unique_ptr<QDialog> d(Create_Dialog_Form(component));
    QVERIFY(d);
    QCOMPARE(d->objectName(), component);
    QCOMPARE(d->windowTitle(), caption);
    QVERIFY(d->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")));
    QVERIFY(d->findChild<QPushButton*>(QStringLiteral("BitBtn_OK")));
    QVERIFY(d->findChild<QPushButton*>(QStringLiteral("BitBtn_Cancel")));
}

void TestBackup::windowStartsOnTheDefaultLocation()
{
    // The window has to create the default folder itself, so it is removed first. rmdir takes away
    // an empty folder only.
    QDir(m_folder->path()).rmdir(QStringLiteral("backups"));
    // The proposed name holds the time to the second, and the clock may tick over while the window
    // is built. With a start at 10:00:00.9 and an end at 10:00:01.1 either second can be right, so
    // the name is compared with both.
    const QDateTime before = QDateTime::currentDateTime();
    std::unique_ptr<Tform_backup> w(new Tform_backup);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(w->objectName(), QStringLiteral("form_backup"));
    QCOMPARE(w->windowTitle(), QStringLiteral("数据备份"));
    QVERIFY(QFileInfo(m_folder->path() + QStringLiteral("/backups")).isDir());
    QVERIFY(w->RadioButton_Backup_To_Default_Location->isChecked());
    QVERIFY(!w->Edit_Default_File->isEnabled());
    QVERIFY(!w->Edit_Special_File->isEnabled());
    QVERIFY(!w->BitBtn_Select_File->isEnabled());
    // The window isn't shown yet, so isVisible() would be false for all its controls. isVisibleTo
    // asks whether the bar would appear once the window does.
    QVERIFY(!w->ProgressBar1->isVisibleTo(w.get()));
    const QString stem = w->Edit_Default_File->text();
    QVERIFY(stem == Backup_Stem(before) || stem == Backup_Stem(after));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}$")).match(stem).hasMatch());
    w->show();
    Window_Click(w->RadioButton_Backup_To_Special_Location);
    QVERIFY(w->Edit_Special_File->isEnabled());
    QVERIFY(w->BitBtn_Select_File->isEnabled());
    Window_Click(w->RadioButton_Backup_To_Default_Location);
    QVERIFY(!w->Edit_Special_File->isEnabled());
    QVERIFY(!w->BitBtn_Select_File->isEnabled());
}

void TestBackup::defaultBackupShowsProgressAndSucceeds()
{
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO RI_ZHI_BIAO (ID) VALUES (5)"));
    std::unique_ptr<Tform_backup> w(new Tform_backup);
    w->show();
    QList<int> seen;
    bool visibleDuringCopy = false;
    // The copy runs inside the click below and the bar is hidden again before the click returns,
    // so its visibility can be seen only from a signal sent in the meantime.
    connect(w->ProgressBar1, &QProgressBar::valueChanged, w.get(), [&](int v) {
        seen << v;
        if (w->ProgressBar1->isVisible()) visibleDuringCopy = true;
    });
    const QString target = m_folder->path() + QStringLiteral("/backups/") + w->Edit_Default_File->text() + ".bak";
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("数据备份成功！")});
    QVERIFY(visibleDuringCopy);
    QVERIFY(!seen.isEmpty());
    // The highest value is checked and not the last one, so the bar is free to be set back when
    // the work is done.
    QVERIFY(*std::max_element(seen.begin(), seen.end()) >= 90);
    QVERIFY(!w->ProgressBar1->isVisible());
    // Success closes the window; the rejected names in chosenFileMessages leave it open.
    QVERIFY(!w->isVisible());
    QVERIFY(Is_Shop_Database(target));
    QVERIFY(Shared_Connection().isConnected());
    // The shared connection still works after the backup.
    QCOMPARE(logIds(Shared_Connection()), QSet<int>{5});
}

void TestBackup::chosenFileMessages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty") << "" << "请输入备份文件名。" << "";
    QTest::newRow("blanks") << "   " << "请输入备份文件名。" << "   ";
    QTest::newRow("no folder") << "a.bak" << "错误的文件名！" << "";
    QTest::newRow("relative") << "backups/a.bak" << "错误的文件名！" << "";
    QTest::newRow("no extension") << "/tmp/abc" << "错误的文件名！" << "";
}

// The two kinds of error treat the box differently. An empty or blank entry is left as typed, down
// to the three blanks, while a name that fails the check is cleared. In both cases the window
// stays open for another try.
void TestBackup::chosenFileMessages()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, left);
    std::unique_ptr<Tform_backup> w(new Tform_backup);
    w->show();
    Window_Click(w->RadioButton_Backup_To_Special_Location);
    w->Edit_Special_File->setText(typed);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{message});
    QVERIFY(w->isVisible());
    QCOMPARE(w->Edit_Special_File->text(), left);
}

void TestBackup::chosenFileBackupTrimsBlanks()
{
    std::unique_ptr<Tform_backup> w(new Tform_backup);
    w->show();
    Window_Click(w->RadioButton_Backup_To_Special_Location);
    const QString target = m_folder->path() + QStringLiteral("/chosen.bak");
    // Blanks on both sides are cut off before the name is checked and used: with them the path
    // wouldn't start with a slash, and the file wouldn't be found under `target`.
    w->Edit_Special_File->setText(QStringLiteral("  ") + target + QStringLiteral(" "));
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("数据备份成功！")});
    QVERIFY(Is_Shop_Database(target));
    // A second backup to the same file replaces it without a question.
    m_dialogs->clear();
    // A new window is used because a successful backup closes the first one.
    std::unique_ptr<Tform_backup> again(new Tform_backup);
    again->show();
    Window_Click(again->RadioButton_Backup_To_Special_Location);
    again->Edit_Special_File->setText(target);
    Window_Click(again->BitBtn_OK);
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("数据备份成功！")});
}

// Covers two failures that come after the name check, so the message is the one for a failed
// backup and not the one for a wrong file name. Row 9 marks the original database and shows that
// the connection afterwards leads to that same one.
void TestBackup::failedBackupIsReportedAndConnectionReopened()
{
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO RI_ZHI_BIAO (ID) VALUES (9)"));
    // The chosen file would be the database itself.
    std::unique_ptr<Tform_backup> w(new Tform_backup);
    w->show();
    Window_Click(w->RadioButton_Backup_To_Special_Location);
    // This path is well formed and passes the name check; Backup_Database is what refuses it,
    // because source and target are the same file.
    w->Edit_Special_File->setText(m_folder->databasePath());
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("数据备份失败！")});
    QVERIFY(Shared_Connection().isConnected());
    QCOMPARE(logIds(Shared_Connection()), QSet<int>{9});

    // A backup that fails after the shared connection was lost reopens it.
    m_dialogs->clear();
    Shared_Connection().close();
    std::unique_ptr<Tform_backup> second(new Tform_backup);
    second->show();
    Window_Click(second->RadioButton_Backup_To_Special_Location);
    // The folder doesn't exist, so the backup fails for a reason unrelated to the closed
    // connection. The shared connection must be open at the end even so, or the rest of the
    // program would be left without a database.
    second->Edit_Special_File->setText(m_folder->path() + QStringLiteral("/missing/x.bak"));
    Window_Click(second->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("数据备份失败！")});
    QVERIFY(Shared_Connection().isConnected());
    QCOMPARE(logIds(Shared_Connection()), QSet<int>{9});
}

void TestBackup::fileChoosersGoThroughTheDialogService()
{
    // Backup: a save chooser; with the backup filter selected the name gets ".bak".
    std::unique_ptr<Tform_backup> backup(new Tform_backup);
    // The answers are queued and used in turn by the three clicks below. The first names no filter
    // and gets ".bak", the second picks the one for all files and stays "/tmp/shop", and the third
    // cancels.
    m_dialogs->answerFile("/tmp/shop");
    m_dialogs->answerFile("/tmp/shop", QStringLiteral("所有文件(*.*)"));
    m_dialogs->cancelFile();
    backup->BitBtn_Select_FileClick();
    QCOMPARE(backup->Edit_Special_File->text(), QStringLiteral("/tmp/shop.bak"));
    backup->BitBtn_Select_FileClick();
    QCOMPARE(backup->Edit_Special_File->text(), QStringLiteral("/tmp/shop"));
    backup->BitBtn_Select_FileClick();   // cancelled: the box keeps its name
    QCOMPARE(backup->Edit_Special_File->text(), QStringLiteral("/tmp/shop"));
    backup.reset();
    // Restore: an existing file.
    std::unique_ptr<Tform_restore> restore(new Tform_restore);
    m_dialogs->answerFile("/tmp/monday.bak");
    restore->BitBtn_Select_FileClick();
    QCOMPARE(restore->Edit_Special_File->text(), QStringLiteral("/tmp/monday.bak"));
    restore.reset();
    // Automatic backups: a folder, starting at the one in the box.
    std::unique_ptr<Tform_auto_backup_set> autoBackup(new Tform_auto_backup_set);
    // Kept now because the chosen folder replaces the text; the request is compared with it at the
    // end.
    const QString before = autoBackup->Edit_Auto_Backup_Path->text();
    m_dialogs->answerFile("/tmp/backups");
    autoBackup->BitBtn_Select_PathClick();
    QCOMPARE(autoBackup->Edit_Auto_Backup_Path->text(), QStringLiteral("/tmp/backups"));

    const QList<FileRequest>& asked = m_dialogs->fileRequests();
    // Three requests from the backup window, the cancelled one included, then one from the restore
    // window and one from the plan window. The indexes below depend on this order: 0 is the first
    // save, 3 the restore and 4 the folder.
    QCOMPARE(asked.size(), 5);
    QVERIFY(asked[0].kind == FileChoice::Save);
    QCOMPARE(asked[0].caption, QStringLiteral("另存为"));
    QCOMPARE(asked[0].filter, QStringLiteral("备份文件(*.bak);;所有文件(*.*)"));
    // The save chooser isn't to ask about replacing a file, in line with a second backup going
    // over the first without a question.
    QVERIFY(!asked[0].confirmOverwrite);
    QVERIFY(asked[3].kind == FileChoice::Open);
    QCOMPARE(asked[3].filter, QStringLiteral("备份文件(*.bak);;所有文件(*.*)"));
    QVERIFY(asked[4].kind == FileChoice::Folder);
    QCOMPARE(asked[4].caption, QStringLiteral("选择目录："));
    QCOMPARE(asked[4].start, before);
    QVERIFY(m_dialogs->texts().isEmpty());
}

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
