// Restoring a backup: refused while another till is attached, never touching
// the shop database when the file is no database of this program, swapped in
// whole otherwise; the restore window's list, questions and messages.
#include "devices/log_rows.h"

#include "devices/db_maintenance.h"
#include "devices/unit_restore.h"

#include "core/connection.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/schema.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QSet>
#include <QtTest>

namespace {

// The tests compare these texts with the dialogs character by character, so a changed wording in
// the window has to be changed here too.
const QString Restored_Text = QStringLiteral("数据恢复成功。");
const QString Failed_Text = QStringLiteral("数据恢复失败。");
const QString Default_Question = QStringLiteral("确认要恢复数据(原有数据将被删除，必须连续3次确认才能执行) ？");
const QString Chosen_Question = QStringLiteral("确认要恢复数据库(当前数据将全部被清空,必须确认3次才能执行恢复) ？");

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // QVERIFY returns from this helper alone: a failed open is recorded as a test failure, but the
    // calling test runs on. The bytes are flushed and the file closed when f goes out of scope.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The files a restore may leave beside the database.
QStringList leftovers(const QString& database)
{
    // Returns full paths, not a flag, so that a failed comparison with an empty list names the
    // file left behind.
    QStringList found;
    for (const char* suffix : {".restore", ".replaced", ".delta"})
        if (QFileInfo::exists(database + QLatin1String(suffix))) found << database + QLatin1String(suffix);
    return found;
}

} // namespace

// Most tests follow one pattern: insert log rows, take a backup, insert further rows, then read
// the row ids to tell which state the database is in. A backup state and a current state with
// different ids are what make a restore, or its absence, visible.
class TestBackupRestore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void restorePutsTheBackupInPlace();
    void refusedWhileAnotherEmbeddedConnectionIsAttached();
    void refusedWhileAnotherTillIsAttachedToTheServer();
    void notADatabaseLeavesTheShopDatabaseUntouched_data();
    void notADatabaseLeavesTheShopDatabaseUntouched();
    void theDatabaseItselfIsNoSource();

    void windowListIsSortedNewestFirst();
    void emptyListMessage();
    void defaultRestoreAfterThreeYesShowsProgress();
    void noToAnyQuestionChangesNothing_data();
    void noToAnyQuestionChangesNothing();
    void windowRefusesWhileAnotherTillIsAttached();
    void windowReportsAFileThatIsNoDatabase();
    void chosenFileMessages_data();
    void chosenFileMessages();
    void deleteOneAndDeleteAll();

private:
    QString makeBackup(const QString& stem);
    std::unique_ptr<Tform_restore> openWindow();
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestBackupRestore::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    // writeFile and makeBackup put files in this folder and neither creates it, so it has to exist
    // before a test starts.
    QDir(m_folder->path()).mkpath(QStringLiteral("backups"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestBackupRestore::cleanup()
{
    m_dialogs.reset();
    // Close the shared connection before the folder fixture goes, since the open database lies in
    // that folder. The connection outlives the test object's fixtures and would otherwise carry
    // over into the next test.
    Shared_Connection().close();
    m_folder.reset();
}

// A backup in "backups/" holding the log rows of the moment.
QString TestBackupRestore::makeBackup(const QString& stem)
{
    const QString file = m_folder->path() + QStringLiteral("/backups/") + stem + QStringLiteral(".bak");
    QString error;
    // A failed backup gives just a warning and the path is returned all the same; the test then
    // fails later, at its own comparison. Look for this warning first when a restore result is
    // unexpected.
    if (!Backup_Database(m_folder->params(), file, {}, &error)) qWarning("%s", qPrintable(error));
    return file;
}

// The window as its opener fills it: the names of the default folder's backups.
std::unique_ptr<Tform_restore> TestBackupRestore::openWindow()
{
    std::unique_ptr<Tform_restore> w(new Tform_restore);
    // The list is filled once, here, so backups must be on disk before openWindow is called. Files
    // come from Program_Path while the tests write below m_folder->path(); both have to mean the
    // same folder.
    w->ListBox1->addItems(Find_Files(Program_Path(QStringLiteral("backups")), QStringLiteral(".bak")));
    w->show();
    return w;
}

void TestBackupRestore::restorePutsTheBackupInPlace()
{
    Connection& shared = Shared_Connection();
    insertLog(shared, 1);
    insertLog(shared, 2);
    const QString backup = makeBackup(QStringLiteral("20240101_080000"));
    // Row 3 comes after the backup, so ids 1 and 2 alone afterwards show that the content was
    // replaced. With 3 still present, nothing would have been restored.
    insertLog(shared, 3);
    QString error;
    QCOMPARE(Restore_Database(shared, backup, {}, &error), Restore_Result::Restored);
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), (QSet<int>{1, 2}));
    QCOMPARE(leftovers(m_folder->databasePath()), QStringList());
    // The backup has to survive its own restore, so it must be copied and not moved into place.
    QVERIFY(QFileInfo(backup).isFile());
    // The restored database keeps working.
    insertLog(shared, 4);
    QCOMPARE(logIds(shared), (QSet<int>{1, 2, 4}));
}

void TestBackupRestore::refusedWhileAnotherEmbeddedConnectionIsAttached()
{
    Connection& shared = Shared_Connection();
    insertLog(shared, 1);
    const QString backup = makeBackup(QStringLiteral("20240101_080000"));
    insertLog(shared, 2);
    Connection other;
    QVERIFY(other.open(m_folder->params()));
    // The count leaves out the asking connection: with shared and other both attached to the
    // database it is 1, not 2.
    QCOMPARE(Other_Attachments(shared), 1);
    QCOMPARE(Restore_Database(shared, backup), Restore_Result::Other_Tills);
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), (QSet<int>{1, 2}));
    // Both connections must still see rows 1 and 2, so the refusal may neither swap the file nor
    // cut off the other connection.
    QCOMPARE(logIds(other), (QSet<int>{1, 2}));
    QCOMPARE(leftovers(m_folder->databasePath()), QStringList());
    other.close();
    QCOMPARE(Other_Attachments(shared), 0);
    // The same call with the same backup now succeeds, which pins the earlier refusal on the
    // second attachment. Row 2 was inserted after the backup and disappears, leaving 1.
    QCOMPARE(Restore_Database(shared, backup), Restore_Result::Restored);
    QCOMPARE(logIds(shared), QSet<int>{1});
}

void TestBackupRestore::refusedWhileAnotherTillIsAttachedToTheServer()
{
    // init() opened the shared connection on the folder's own database; it is closed here so that
    // it can be opened again through the server.
    Shared_Connection().close();
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    const ConnectionParams params = server.params(QStringLiteral("shop.fdb"));
    Connection& shared = Shared_Connection();
    QVERIFY2(shared.open(params, &error), qPrintable(error));
    insertLog(shared, 1);
    const QString backup = m_folder->path() + QStringLiteral("/backups/server.bak");
    QVERIFY2(Backup_Database(params, backup, {}, &error), qPrintable(error));
    insertLog(shared, 2);

    // Declared after server, so if a check returns early, till is destroyed before the server
    // fixture is.
    Connection till;
    QVERIFY2(till.open(params, &error), qPrintable(error));
    QCOMPARE(Other_Attachments(shared), 1);
    QCOMPARE(Restore_Database(shared, backup, {}, &error), Restore_Result::Other_Tills);
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(till), (QSet<int>{1, 2}));
    QCOMPARE(leftovers(params.database), QStringList());

    till.close();
    QCOMPARE(Restore_Database(shared, backup, {}, &error), Restore_Result::Restored);
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), QSet<int>{1});
    // Another till attaching now sees the restored database too.
    QVERIFY(till.open(params, &error));
    QCOMPARE(logIds(till), QSet<int>{1});
    till.close();
    // The shared connection outlives this function while server is local to it, so close it before
    // the server goes away.
    shared.close();
}

void TestBackupRestore::notADatabaseLeavesTheShopDatabaseUntouched_data()
{
    // The kind selects how the bad file is built; "truncated" has no branch of its own and falls
    // to the final else.
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("database of another program") << "foreign";
    QTest::newRow("cut-off backup") << "truncated";
}

void TestBackupRestore::notADatabaseLeavesTheShopDatabaseUntouched()
{
    QFETCH(QString, kind);
    Connection& shared = Shared_Connection();
    insertLog(shared, 7);
    const QString file = m_folder->path() + QStringLiteral("/backups/bad.bak");
    if (kind == QLatin1String("text")) {
        writeFile(file, QByteArray("not a database at all\n").repeated(50));
    } else if (kind == QLatin1String("empty")) {
        writeFile(file, QByteArray());
    } else if (kind == QLatin1String("foreign")) {
        ConnectionParams p;
        p.database = file;
        QString error;
        // This one is a genuine database without the shop's content, so being able to open a file
        // is not enough for a restore to accept it.
        QVERIFY2(Create_Empty_Database(p, &error), qPrintable(error));
    } else {
        const QString good = makeBackup(QStringLiteral("good"));
        const QByteArray bytes = fileBytes(good);
        // Keeps the first third, so the beginning of the file is that of a real backup: of 3000
        // bytes, 1000 would remain. A check that looked at the start alone would let it through.
        writeFile(file, bytes.left(bytes.size() / 3));
    }
    // All four kinds must give this same result, with the connection open again, row 7 in place
    // and no working files beside the database.
    QCOMPARE(Restore_Database(shared, file), Restore_Result::Not_Shop_Database);
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), QSet<int>{7});
    QCOMPARE(leftovers(m_folder->databasePath()), QStringList());
}

void TestBackupRestore::theDatabaseItselfIsNoSource()
{
    Connection& shared = Shared_Connection();
    insertLog(shared, 3);
    // The source is a proper shop database, so the result is Failed and not Not_Shop_Database:
    // what rules it out is being the target of the restore as well.
    QCOMPARE(Restore_Database(shared, m_folder->databasePath()), Restore_Result::Failed);
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), QSet<int>{3});
}

void TestBackupRestore::windowListIsSortedNewestFirst()
{
    for (const char* stem : {"20240102_090000", "20250101_000000", "20231231_235959"})
        writeFile(m_folder->path() + QStringLiteral("/backups/") + QLatin1String(stem) + ".bak", "x");
    auto w = openWindow();
    QCOMPARE(w->objectName(), QStringLiteral("form_restore"));
    QCOMPARE(w->windowTitle(), QStringLiteral("数据还原"));
    QStringList shown;
    for (int i = 0; i < w->ListBox1->count(); ++i) shown << w->ListBox1->item(i)->text();
    QCOMPARE(shown, (QStringList{"20250101_000000", "20240102_090000", "20231231_235959"}));
    // The first row is selected on opening, so pressing OK at once would take the newest backup.
    QCOMPARE(w->ListBox1->currentRow(), 0);
    QVERIFY(w->RadioButton_Restore_From_Default_Location->isChecked());
    QVERIFY(!w->Edit_Special_File->isEnabled());
    Window_Click(w->RadioButton_Restore_From_Special_Location);
    QVERIFY(w->Edit_Special_File->isEnabled());
    QVERIFY(w->BitBtn_Select_File->isEnabled());
    // Choosing the special location enables the file field and its button but does not disable the
    // list.
    QVERIFY(w->ListBox1->isEnabled());
}

void TestBackupRestore::emptyListMessage()
{
    auto w = openWindow();
    Window_Click(w->BitBtn_OK);
    // texts() holds this message alone, so the empty list is noticed before any question is asked,
    // and the window stays open.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("默认位置没有可供恢复的文件。")});
    QVERIFY(w->isVisible());
}

void TestBackupRestore::defaultRestoreAfterThreeYesShowsProgress()
{
    Connection& shared = Shared_Connection();
    insertLog(shared, 1);
    makeBackup(QStringLiteral("20240101_080000"));
    insertLog(shared, 2);
    makeBackup(QStringLiteral("20240301_080000"));
    // The log now tells the outcomes apart: ids 1 for the January backup, 1 and 2 for the March
    // one, 1 to 3 for no restore. The final check expects 1 and 2, the newest backup.
    insertLog(shared, 3);
    auto w = openWindow();
    bool visibleDuringCopy = false;
    int highest = 0;
    // Visibility is sampled inside the signal, as the window is already closed when the click
    // returns. Passing w.get() as context ends the connection with the window, so the captured
    // locals are not used after that.
    connect(w->ProgressBar1, &QProgressBar::valueChanged, w.get(), [&](int v) {
        if (w->ProgressBar1->isVisible()) visibleDuringCopy = true;
        highest = std::max(highest, v);
    });
    // Queue the answers before the click, because the questions are asked and answered while the
    // click is being handled.
    for (int i = 0; i < 3; ++i) m_dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->texts(), (QStringList{Default_Question, Default_Question, Default_Question, Restored_Text}));
    QStringList captions;
    for (const auto& e : m_dialogs->entries())
        if (e.kind == QLatin1String("question")) captions << e.caption;
    // The questions share one text; the caption alone tells the user which of the three
    // confirmations this is.
    QCOMPARE(captions, (QStringList{"第1次 确认", "第2次 确认", "第3次 确认"}));
    QVERIFY(visibleDuringCopy);
    // Asks for clear progress without fixing the last value the bar reports.
    QVERIFY(highest >= 90);
    QVERIFY(!w->isVisible());
    // The newest backup, selected at opening, is the database now.
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), (QSet<int>{1, 2}));
}

void TestBackupRestore::noToAnyQuestionChangesNothing_data()
{
    // The number of Yes answers given before the No.
    QTest::addColumn<int>("yesCount");
    QTest::newRow("no to the first") << 0;
    QTest::newRow("no to the second") << 1;
    QTest::newRow("no to the third") << 2;
}

void TestBackupRestore::noToAnyQuestionChangesNothing()
{
    QFETCH(int, yesCount);
    Connection& shared = Shared_Connection();
    makeBackup(QStringLiteral("20240101_080000"));
    // The backup was taken before row 5, so a restore would leave the log without it; finding 5
    // proves that nothing was swapped.
    insertLog(shared, 5);
    auto w = openWindow();
    for (int i = 0; i < yesCount; ++i) m_dialogs->answer(DialogAnswer::Yes);
    m_dialogs->answer(DialogAnswer::No);
    Window_Click(w->BitBtn_OK);
    // The first No ends the questioning: with yesCount 1 the answers are Yes, No and two questions
    // are asked, not three.
    QCOMPARE(m_dialogs->questions().size(), yesCount + 1);
    QCOMPARE(m_dialogs->messages(), QStringList());
    QVERIFY(w->isVisible());
    QCOMPARE(logIds(shared), QSet<int>{5});
    QCOMPARE(leftovers(m_folder->databasePath()), QStringList());
}

void TestBackupRestore::windowRefusesWhileAnotherTillIsAttached()
{
    Connection& shared = Shared_Connection();
    makeBackup(QStringLiteral("20240101_080000"));
    insertLog(shared, 8);
    Connection other;
    QVERIFY(other.open(m_folder->params()));
    auto w = openWindow();
    for (int i = 0; i < 3; ++i) m_dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    // messages() leaves the questions out, so this pins the refusal text but not how many
    // questions came before it.
    QCOMPARE(m_dialogs->messages(), QStringList{Restore_Other_Tills_Text});
    QVERIFY(w->isVisible());
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), QSet<int>{8});
}

void TestBackupRestore::windowReportsAFileThatIsNoDatabase()
{
    Connection& shared = Shared_Connection();
    insertLog(shared, 4);
    // Placed outside "backups", so it can be reached through the special location only.
    const QString file = m_folder->path() + QStringLiteral("/other.bak");
    writeFile(file, QByteArray(4096, 'z'));
    auto w = openWindow();
    Window_Click(w->RadioButton_Restore_From_Special_Location);
    w->Edit_Special_File->setText(file);
    for (int i = 0; i < 3; ++i) m_dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    // The questions come first and the file's content is judged after the third Yes, so a useless
    // file still costs three confirmations. This path uses its own question text.
    QCOMPARE(m_dialogs->texts(), (QStringList{Chosen_Question, Chosen_Question, Chosen_Question, Failed_Text}));
    for (const auto& e : m_dialogs->entries())
        if (e.kind == QLatin1String("question")) QCOMPARE(e.caption, QStringLiteral("确认"));
    QVERIFY(shared.isConnected());
    QCOMPARE(logIds(shared), QSet<int>{4});
    QCOMPARE(leftovers(m_folder->databasePath()), QStringList());
}

void TestBackupRestore::chosenFileMessages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // What the file field must contain afterwards: typed blanks stay as they are, while the path
    // of a missing file is cleared.
    QTest::addColumn<QString>("left");
    QTest::newRow("empty") << "" << "请输入要恢复的文件名。" << "";
    QTest::newRow("blanks") << "  " << "请输入要恢复的文件名。" << "  ";
    QTest::newRow("missing file") << "/nowhere/x.bak" << "文件不存在。" << "";
}

void TestBackupRestore::chosenFileMessages()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, left);
    auto w = openWindow();
    Window_Click(w->RadioButton_Restore_From_Special_Location);
    w->Edit_Special_File->setText(typed);
    // No answers are queued, since these inputs must be turned down before the first question; a
    // single message is expected.
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(w->Edit_Special_File->text(), left);
    QVERIFY(w->isVisible());
}

void TestBackupRestore::deleteOneAndDeleteAll()
{
    const QString folder = m_folder->path() + QStringLiteral("/backups/");
    for (const char* stem : {"20240101_000000", "20240102_000000", "20240103_000000"})
        writeFile(folder + QLatin1String(stem) + ".bak", "x");
    auto w = openWindow();
    // Delete in the list deletes the selected (newest) backup after the question.
    m_dialogs->answer(DialogAnswer::Yes);
    Window_Key_Into(w->ListBox1, Qt::Key_Delete);
    QCOMPARE(m_dialogs->questions(), QStringList{QStringLiteral("确认删除 ？")});
    QVERIFY(!QFileInfo::exists(folder + "20240103_000000.bak"));
    QCOMPARE(w->ListBox1->count(), 2);
    // After the deletion the selection moves to the next backup, 20240102, so there is still a
    // current item.
    QCOMPARE(w->ListBox1->currentItem()->text(), QStringLiteral("20240102_000000"));
    // No keeps everything.
    m_dialogs->answer(DialogAnswer::No);
    Window_Click(w->BitBtn_Delete_All);
    QCOMPARE(w->ListBox1->count(), 2);
    m_dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_Delete_All);
    QCOMPARE(w->ListBox1->count(), 0);
    // Looks at the folder as well, because an empty list alone would not show that the files were
    // deleted.
    QCOMPARE(Find_Files(folder, QStringLiteral(".bak")), QStringList());
    // Drops the deletion questions recorded so far, so the last comparison sees just what the OK
    // click produces.
    m_dialogs->clear();
    Window_Click(w->BitBtn_OK);
    // Emptying the list by deletion must lead to the same message as opening the window without
    // backups.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("默认位置没有可供恢复的文件。")});
}

QTEST_MAIN(TestBackupRestore)
#include "test_backup_restore.moc"
