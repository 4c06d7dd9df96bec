// The data-maintenance windows opened the way the main window opens them:
// by their component names, with the opener's settings, shown modally.
#include "devices/db_maintenance.h"
#include "devices/unit_backup.h"
#include "devices/unit_initialize.h"
#include "devices/unit_restore.h"

#include "shell/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// Runs the action once the named window is the running modal dialog (the
// opener may process events before its modal loop starts).
void When_Modal(const QString& name, std::function<void()> action)
{
    // A zero interval makes the timer fire on each pass of the event loop, including the modal
    // loop the opener is about to enter, so the action can run while the opener's caller is
    // blocked. The timer has no parent and frees itself only after a match.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name || !modal->isVisible()) return;
        // Stop before the action, because the action may start a nested event loop in which a
        // running timer could match again. deleteLater waits for control to return to the loop
        // that fired the timer, so the captured action stays alive during its own call.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}
} // namespace

// Each test arms When_Modal before calling an opener, since the opener returns only after its
// window has closed.
class TestBackupLauncher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void restoreWindowListsTheBackupsNewestFirst();
    void backupWindowBacksUpAndTheMainWindowGoesOn();
    void initialisationOpensTheBackupWindow();

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestBackupLauncher::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QVERIFY(m_fixture->start());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestBackupLauncher::cleanup()
{
    m_dialogs.reset();
    m_fixture.reset();
}

void TestBackupLauncher::restoreWindowListsTheBackupsNewestFirst()
{
    const QString folder = Program_Path(QStringLiteral("backups"));
    QDir().mkpath(folder);
    // Created in neither ascending nor descending order, so creation order cannot pass for the
    // expected one. Empty files will do, as only the names are compared.
    for (const char* stem : {"20240102_090000", "20250101_000000", "20231231_235959"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(stem) + QStringLiteral(".bak"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList shown;
    QString selected;
    // Copy the texts while the window exists; form_restore is null once the opener returns.
    // Capturing locals by reference works because the opener blocks until the action has closed
    // the window.
    When_Modal(QStringLiteral("form_restore"), [&] {
        for (int i = 0; i < form_restore->ListBox1->count(); ++i) shown << form_restore->ListBox1->item(i)->text();
        if (form_restore->ListBox1->currentItem()) selected = form_restore->ListBox1->currentItem()->text();
        Window_Click(form_restore->BitBtn_Cancel);
    });
    m_fixture->main->Open_Restore_Form();
    QCOMPARE(shown, (QStringList{"20250101_000000", "20240102_090000", "20231231_235959"}));
    QCOMPARE(selected, QStringLiteral("20250101_000000"));
    QCOMPARE(form_restore, nullptr);
}

void TestBackupLauncher::backupWindowBacksUpAndTheMainWindowGoesOn()
{
    QString target;
    When_Modal(QStringLiteral("form_backup"), [&] {
        // Work out the path before the click, as the edit field is gone when the file is checked.
        target = Program_Path(QStringLiteral("backups")) + QLatin1Char('/') + form_backup->Edit_Default_File->text()
                 + QStringLiteral(".bak");
        Window_Click(form_backup->BitBtn_OK);
    });
    m_fixture->main->Open_Backup_Form();
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("数据备份成功！")});
    QVERIFY(Is_Shop_Database(target));
    QCOMPARE(form_backup, nullptr);
    // The shared connection must still answer queries after the backup, or the main window could
    // not go on.
    QVERIFY(Shared_Connection().isConnected());
    QVERIFY(m_fixture->exec(QStringLiteral("SELECT COUNT(*) FROM YUAN_GONG_BIAO")).next());
}

void TestBackupLauncher::initialisationOpensTheBackupWindow()
{
    bool backupOpened = false;
    When_Modal(QStringLiteral("form_initialize"), [&] {
        // Arm the inner wait before the backup click, which blocks until form_backup closes. Its
        // timer ignores form_initialize because the name differs; the outer window is cancelled
        // afterwards.
        When_Modal(QStringLiteral("form_backup"), [&] {
            backupOpened = true;
            Window_Click(form_backup->BitBtn_Cancel);
        });
        form_initialize->BitBtn_BackupClick();
        Window_Click(form_initialize->BitBtn_Cancel);
    });
    m_fixture->main->Open_Initialize_Form();
    QVERIFY(backupOpened);
    QCOMPARE(form_initialize, nullptr);
    QCOMPARE(m_dialogs->texts(), QStringList());
}

QTEST_MAIN(TestBackupLauncher)
#include "test_backup_launcher.moc"
