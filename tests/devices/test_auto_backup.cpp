// The automatic backup: the due-day rules on fixed dates, the plan file and
// its window, the clean-up of old backups and the run at the program's end.
#include "devices/auto_backup.h"
#include "devices/db_maintenance.h"
#include "devices/unit_auto_backup_set.h"

#include "core/connection.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds a plan whose ticked days are exactly the given keys. A key that matches no entry of
// Backup_Day_Keys() is skipped without an error, so a misspelt flag gives a plan with no rule at
// all, and a row that expects "not due" would then pass for the wrong reason.
Auto_Backup_Plan planWith(const QStringList& flags)
{
    Auto_Backup_Plan plan = Default_Auto_Backup_Plan(false);
    // The default plan has EveryDay ticked. Left in, it would make each date due and hide the rule
    // under test.
    plan.days.fill(false);
    for (const QString& flag : flags) {
        for (int i = 0; i < Backup_Day_Flag_Count; ++i)
            if (flag == QLatin1String(Backup_Day_Keys()[size_t(i)])) plan.days[size_t(i)] = true;
    }
    return plan;
}

// Makes a one-byte file, creating its folder first. The content is no database, so these files
// stand for old backups by name and count only. A failed QVERIFY returns from this helper, not
// from the test that called it.
void touch(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Names of the .bak files without their extension, in text order. The names are year, month, day,
// then the time, all zero-padded, so text order is also order of age and can be compared with a
// fixed list.
QStringList sortedNames(const QString& folder)
{
    QStringList names = Find_Files(folder, QStringLiteral(".bak"));
    names.sort();
    return names;
}

// Writes just the given keys; a key left out stays absent from the file and is read as its
// default. Tests depend on this: a plan written without EveryDay is due on any date.
void writePlan(const QMap<QString, QString>& values)
{
    QDir().mkpath(Program_Path(QStringLiteral("privates")));
    TIniFile ini(Program_Path(QStringLiteral("privates/auto_backup.ini")));
    for (auto it = values.begin(); it != values.end(); ++it) ini.WriteString(QStringLiteral("Backup"), it.key(), it.value());
}

// The "<missing>" default keeps an absent key apart from one stored with an empty value, which
// comes back as an empty string.
QString planValue(const QString& key)
{
    TIniFile ini(Program_Path(QStringLiteral("privates/auto_backup.ini")));
    return ini.ReadString(QStringLiteral("Backup"), key, QStringLiteral("<missing>"));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of its data
// table, so no plan file, backup or recorded dialog passes from one row to the next. The database
// is opened just by the tests that make a real backup, because the others work on files and
// windows alone.
class TestAutoBackup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dueDays_data();
    void dueDays();
    void clearKeepsTheNewest_data();
    void clearKeepsTheNewest();

    void planDefaultsAndFlagReading_data();
    void planDefaultsAndFlagReading();

    void windowCancelWithoutPlanWritesTheDefaults();
    void windowLoadsTheStoredPlan();
    void windowWithBackupOffDisablesThePlan();
    void windowCountTakesDigitsOnly();
    void windowRefusesAMissingFolder();
    void windowPathDoubleClickRestoresTheDefault();

    void runOnADueDayBacksUpAndClears();
    void runOnADayThatIsNotDueDoesNothing();
    void runWithoutUsableFolderDoesNothing_data();
    void runWithoutUsableFolderDoesNothing();
    void failedRunDeletesNoOldBackup();
    void runOnlyOnTheServerMachine();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestAutoBackup::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// The shared connection is closed before the folder goes, since the database file lies inside that
// folder. Closing is done for each test, including those that never opened it.
void TestAutoBackup::cleanup()
{
    m_dialogs.reset();
    Shared_Connection().close();
    m_folder.reset();
}

// Each rule is paired where possible with a near miss that a simpler calculation would accept. The
// dates are fixed, so the result doesn't depend on the day the tests run.
void TestAutoBackup::dueDays_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("due");
    QTest::newRow("every day") << QStringList{"EveryDay"} << QDate(2024, 5, 7) << true;
    QTest::newRow("month last, 28 Feb of a common year") << QStringList{"MonthLast"} << QDate(2023, 2, 28) << true;
    QTest::newRow("month last, 29 Feb of a leap year") << QStringList{"MonthLast"} << QDate(2024, 2, 29) << true;
    // Together with the two rows above, this shows that the month's end comes from the calendar:
    // 28 February is due in 2023 but not in 2024, where the 29th is.
    QTest::newRow("month last, 28 Feb of a leap year") << QStringList{"MonthLast"} << QDate(2024, 2, 28) << false;
    QTest::newRow("month last, 30 April") << QStringList{"MonthLast"} << QDate(2024, 4, 30) << true;
    QTest::newRow("season last, 30 June") << QStringList{"SeasonLast"} << QDate(2024, 6, 30) << true;
    QTest::newRow("season last, 31 December") << QStringList{"SeasonLast"} << QDate(2023, 12, 31) << true;
    // 30 April ends a month but not a quarter. SeasonLast has to look at the month as well as at
    // the last day.
    QTest::newRow("season last, 30 April") << QStringList{"SeasonLast"} << QDate(2024, 4, 30) << false;
    QTest::newRow("season last, 31 March") << QStringList{"SeasonLast"} << QDate(2024, 3, 31) << true;
    QTest::newRow("season first, 1 October") << QStringList{"SeasonFirst"} << QDate(2024, 10, 1) << true;
    QTest::newRow("season first, 1 November") << QStringList{"SeasonFirst"} << QDate(2024, 11, 1) << false;
    QTest::newRow("Monday only, on a Tuesday") << QStringList{"Monday"} << QDate(2024, 5, 7) << false;
    QTest::newRow("Monday only, on a Monday") << QStringList{"Monday"} << QDate(2024, 5, 6) << true;
    QTest::newRow("Sunday only, on a Sunday") << QStringList{"Sunday"} << QDate(2024, 5, 5) << true;
    QTest::newRow("Sunday only, on a Saturday") << QStringList{"Sunday"} << QDate(2024, 5, 4) << false;
    QTest::newRow("month first") << QStringList{"MonthFirst"} << QDate(2024, 8, 1) << true;
    QTest::newRow("month centre") << QStringList{"MonthCenter"} << QDate(2024, 8, 15) << true;
    QTest::newRow("month centre, 16th") << QStringList{"MonthCenter"} << QDate(2024, 8, 16) << false;
    QTest::newRow("year first") << QStringList{"YearFirst"} << QDate(2025, 1, 1) << true;
    QTest::newRow("year centre, 30 June") << QStringList{"YearCenter"} << QDate(2024, 6, 30) << true;
    // Same day number as the row above but in July, so YearCenter must test the month too.
    QTest::newRow("year centre, 30 July") << QStringList{"YearCenter"} << QDate(2024, 7, 30) << false;
    QTest::newRow("year last") << QStringList{"YearLast"} << QDate(2024, 12, 31) << true;
    // 31 December would satisfy MonthLast, SeasonLast and YearLast, yet a plan with nothing ticked
    // is never due.
    QTest::newRow("nothing ticked") << QStringList{} << QDate(2024, 12, 31) << false;
    // 1 June 2024 is a Saturday, so Friday fails and MonthFirst holds. One rule that holds is
    // enough; they aren't all required.
    QTest::newRow("two rules, one holds") << QStringList{"Friday", "MonthFirst"} << QDate(2024, 6, 1) << true;
}

void TestAutoBackup::dueDays()
{
    QFETCH(QStringList, flags);
    QFETCH(QDate, day);
    QFETCH(bool, due);
    QCOMPARE(Backup_Due(planWith(flags), day), due);
}

void TestAutoBackup::clearKeepsTheNewest_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"20240101_000000", "20240102_000000", "20240103_000000", "20240104_000000",
                          "20240105_000000", "20240106_000000", "20240107_000000", "20240108_000000"};
    QTest::newRow("three kept") << 3 << QStringList{"20240106_000000", "20240107_000000", "20240108_000000"};
    // Zero turns the clean-up off. Taken literally as "keep none" it would delete all the backups.
    QTest::newRow("zero deletes nothing") << 0 << all;
    QTest::newRow("more kept than there are") << 20 << all;
}

// Eight files are made, dated 1 to 8 January. With keep = 3 the five oldest go and the 6th, 7th
// and 8th stay; with keep = 20 there is no surplus, so the count to delete must not go below zero.
void TestAutoBackup::clearKeepsTheNewest()
{
    QFETCH(int, keep);
    QFETCH(QStringList, left);
    const QString folder = m_folder->path() + QStringLiteral("/plan");
    for (int day = 1; day <= 8; ++day) touch(folder + QStringLiteral("/2024010%1_000000.bak").arg(day));
    Clear_Old_Backups(folder, keep);
    QCOMPARE(sortedNames(folder), left);
}

void TestAutoBackup::planDefaultsAndFlagReading_data()
{
    QTest::addColumn<QString>("everyDay");
    QTest::addColumn<bool>("expected");
    // A null string tells the test to write no plan file at all, which is a different case from a
    // file with an empty value.
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("1") << "1" << true;
    // A flag counts as on when its text begins with "1", so "10" is on while "yes" is off.
    QTest::newRow("10 starts with 1") << "10" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("yes is off") << "yes" << false;
}

// Reads the same file in both modes of Read_Auto_Backup_Plan, false for the run and true for the
// window. Apart from the flag in the data row, the values checked are defaults, because the file
// holds EveryDay at most.
void TestAutoBackup::planDefaultsAndFlagReading()
{
    QFETCH(QString, everyDay);
    QFETCH(bool, expected);
    if (!everyDay.isNull()) writePlan({{"EveryDay", everyDay}});
    const Auto_Backup_Plan run = Read_Auto_Backup_Plan(false);
    const Auto_Backup_Plan window = Read_Auto_Backup_Plan(true);
    QCOMPARE(run.days[0], expected);
    QVERIFY(run.enable);
    QCOMPARE(run.path, m_folder->path() + QStringLiteral("/backups"));
    // The default of Clear depends on who asks. When the key is absent the run deletes no old
    // backups, while the window shows the box ticked; the deletion starts once the window has
    // stored the key.
    QVERIFY(!run.clear);
    QVERIFY(window.clear);
    QCOMPARE(run.backups, 10);
    // Starts at 1 because entry 0 is EveryDay, which the data row decides.
    for (int i = 1; i < Backup_Day_Flag_Count; ++i) QVERIFY(!run.days[size_t(i)]);
}

// Cancelling is not free of effect when there is no plan yet: afterwards the file exists and holds
// the full set of defaults. Clear is stored as "1", the window's default, so later runs will clean
// up.
void TestAutoBackup::windowCancelWithoutPlanWritesTheDefaults()
{
    QVERIFY(!QFileInfo::exists(Program_Path(QStringLiteral("Privates/auto_backup.ini"))));
    std::unique_ptr<Tform_auto_backup_set> w(new Tform_auto_backup_set);
    QCOMPARE(w->objectName(), QStringLiteral("form_auto_backup_set"));
    QCOMPARE(w->windowTitle(), QStringLiteral("自动备份设置"));
    w->show();
    QVERIFY(w->CheckBox_Enable_Auto_Backup->isChecked());
    QCOMPARE(w->CheckListBox1->count(), 16);
    QCOMPARE(w->CheckListBox1->item(0)->text(), QStringLiteral("每天自动备份"));
    QCOMPARE(w->CheckListBox1->item(15)->text(), QStringLiteral("每年末自动备份"));
    Window_Click(w->BitBtn_Cancel);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(planValue("Enable"), QStringLiteral("1"));
    QCOMPARE(planValue("Path"), m_folder->path() + QStringLiteral("/backups"));
    QCOMPARE(planValue("EveryDay"), QStringLiteral("1"));
    for (int i = 1; i < Backup_Day_Flag_Count; ++i)
        QCOMPARE(planValue(QString::fromLatin1(Backup_Day_Keys()[size_t(i)])), QStringLiteral("0"));
    QCOMPARE(planValue("Clear"), QStringLiteral("1"));
    QCOMPARE(planValue("Backups"), QStringLiteral("10"));
    // Written in the order the run's reader documents.
    TIniFile ini(Program_Path(QStringLiteral("privates/auto_backup.ini")));
    QStringList expectedKeys{"Enable", "Path"};
    for (const char* key : Backup_Day_Keys()) expectedKeys << QString::fromLatin1(key);
    expectedKeys << "Clear" << "Backups";
    // ReadSection gives the keys in file order, so this compares the order as well as the set:
    // Enable, Path, the day flags in the order of Backup_Day_Keys(), then Clear and Backups.
    QCOMPARE(ini.ReadSection(QStringLiteral("Backup")), expectedKeys);
}

void TestAutoBackup::windowLoadsTheStoredPlan()
{
    const QString folder = m_folder->path() + QStringLiteral("/elsewhere");
    // The folder has to exist, because OK reports a path that doesn't and the test expects no
    // dialog.
    QDir().mkpath(folder);
    // The flags, the path and the count differ from the defaults wherever they are checked below,
    // so a window that ignored the file would fail. In the list, row 0 is EveryDay, row 7 is
    // Sunday and row 15 is YearLast.
    writePlan({{"Enable", "1"}, {"Path", folder}, {"EveryDay", "0"}, {"Sunday", "1"}, {"YearLast", "1"},
               {"Clear", "0"}, {"Backups", "4"}});
    std::unique_ptr<Tform_auto_backup_set> w(new Tform_auto_backup_set);
    QCOMPARE(w->Edit_Auto_Backup_Path->text(), folder);
    QCOMPARE(w->CheckListBox1->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(w->CheckListBox1->item(7)->checkState(), Qt::Checked);
    QCOMPARE(w->CheckListBox1->item(15)->checkState(), Qt::Checked);
    QVERIFY(!w->CheckBox_Backups->isChecked());
    QCOMPARE(w->Edit_Backups->text(), QStringLiteral("4"));
    // OK saves once, with one message at most.
    w->show();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(planValue("Sunday"), QStringLiteral("1"));
    QCOMPARE(planValue("Backups"), QStringLiteral("4"));
    QCOMPARE(planValue("Clear"), QStringLiteral("0"));
}

void TestAutoBackup::windowWithBackupOffDisablesThePlan()
{
    writePlan({{"Enable", "0"}});
    std::unique_ptr<Tform_auto_backup_set> w(new Tform_auto_backup_set);
    QVERIFY(!w->CheckBox_Enable_Auto_Backup->isChecked());
    // The element type is spelled out because the controls are of different classes and share just
    // the base QWidget, which the compiler won't deduce from the list.
    for (QWidget* c : std::initializer_list<QWidget*>{w->Edit_Auto_Backup_Path, w->CheckListBox1, w->BitBtn_Select_Path,
                                                      w->Label1, w->Label3, w->CheckBox_Backups, w->Edit_Backups})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    w->show();
    // The click must enable the controls again at once, without saving or reopening the window.
    Window_Click(w->CheckBox_Enable_Auto_Backup);
    QVERIFY(w->Edit_Backups->isEnabled());
    QVERIFY(w->CheckListBox1->isEnabled());
}

void TestAutoBackup::windowCountTakesDigitsOnly()
{
    std::unique_ptr<Tform_auto_backup_set> w(new Tform_auto_backup_set);
    w->show();
    // The box reacts to losing the focus, and Qt gives focus to widgets of the active window.
    // Without this line the last check would depend on the desktop's window handling.
    QApplication::setActiveWindow(w.get());
    w->Edit_Backups->setFocus();
    w->Edit_Backups->clear();
    // Typed key by key, since setText would bypass a filter on key presses. Of "a1b-2.x" just 1
    // and 2 get through, leaving "12"; Backspace must still pass and leaves "1".
    Window_Type_Into(w->Edit_Backups, QStringLiteral("a1b-2.x"));
    QCOMPARE(w->Edit_Backups->text(), QStringLiteral("12"));
    Window_Key_Into(w->Edit_Backups, Qt::Key_Backspace);
    QCOMPARE(w->Edit_Backups->text(), QStringLiteral("1"));
    w->Edit_Backups->clear();
    // Moving the focus away from the empty box puts the default count of 10 back.
    w->Edit_Auto_Backup_Path->setFocus();
    QCOMPARE(w->Edit_Backups->text(), QStringLiteral("10"));
}

void TestAutoBackup::windowRefusesAMissingFolder()
{
    std::unique_ptr<Tform_auto_backup_set> w(new Tform_auto_backup_set);
    w->show();
    w->Edit_Auto_Backup_Path->setText(m_folder->path() + QStringLiteral("/no such folder"));
    // 99999999999 is all digits but larger than a 32-bit int can hold (2147483647). It is stored
    // as the default 10, not as a wrapped number.
    w->Edit_Backups->setText(QStringLiteral("99999999999"));
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("备份目录不存在。")});
    // The plan is saved in spite of the message, with the Path key present but empty. An absent
    // key would read "<missing>" here.
    QCOMPARE(planValue("Path"), QString());
    QCOMPARE(planValue("Backups"), QStringLiteral("10"));
    QVERIFY(!QFileInfo::exists(m_folder->path() + QStringLiteral("/no such folder")));
}

void TestAutoBackup::windowPathDoubleClickRestoresTheDefault()
{
    std::unique_ptr<Tform_auto_backup_set> w(new Tform_auto_backup_set);
    w->show();
    w->Edit_Auto_Backup_Path->setText(QStringLiteral("/somewhere"));
    Window_Mouse_DClick(w->Edit_Auto_Backup_Path, Qt::LeftButton);
    QCOMPARE(w->Edit_Auto_Backup_Path->text(), m_folder->path() + QStringLiteral("/backups"));
}

// Runs a whole backup with a fixed time. Seven old files plus the new one make eight; with Backups
// = 3 the files of 6 and 7 January and the new one remain. The new backup counts towards the
// three, so clearing has to come after it.
void TestAutoBackup::runOnADueDayBacksUpAndClears()
{
    QVERIFY(m_folder->openShared());
    const QString folder = m_folder->path() + QStringLiteral("/auto");
    for (int day = 1; day <= 7; ++day) touch(folder + QStringLiteral("/2024010%1_000000.bak").arg(day));
    // The blanks after the folder must not reach the file name: the path returned below has none.
    writePlan({{"Path", folder + QStringLiteral("  ")}, {"EveryDay", "0"}, {"MonthLast", "1"}, {"Clear", "1"},
               {"Backups", "3"}});
    const QString made = Run_Auto_Backup(m_folder->params(), QDateTime(QDate(2024, 2, 29), QTime(18, 5, 9)));
    QCOMPARE(made, folder + QStringLiteral("/20240229_180509.bak"));
    QVERIFY(Is_Shop_Database(made));
    QCOMPARE(sortedNames(folder), (QStringList{"20240106_000000", "20240107_000000", "20240229_180509"}));
}

void TestAutoBackup::runOnADayThatIsNotDueDoesNothing()
{
    const QString folder = m_folder->path() + QStringLiteral("/auto");
    // Clear is on with a limit of 3, so the seven files still there at the end show that a day
    // that isn't due skips the clean-up as well as the backup.
    for (int day = 1; day <= 7; ++day) touch(folder + QStringLiteral("/2024010%1_000000.bak").arg(day));
    writePlan({{"Path", folder}, {"EveryDay", "0"}, {"Monday", "1"}, {"Clear", "1"}, {"Backups", "3"}});
    // 7 May 2024 is a Tuesday.
    QCOMPARE(Run_Auto_Backup(m_folder->params(), QDateTime(QDate(2024, 5, 7), QTime(9, 0))), QString());
    QCOMPARE(sortedNames(folder).size(), 7);
}

void TestAutoBackup::runWithoutUsableFolderDoesNothing_data()
{
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << "1" << "missing";
    QTest::newRow("empty path") << "1" << "";
    QTest::newRow("backup off") << "0" << "auto";
}

// EveryDay isn't written and so defaults to on, which makes the date due. What stops the run is
// the path or, in the last row, Enable alone, as the "auto" folder exists. A missing folder isn't
// created by the run.
void TestAutoBackup::runWithoutUsableFolderDoesNothing()
{
    QFETCH(QString, enable);
    QFETCH(QString, path);
    QDir().mkpath(m_folder->path() + QStringLiteral("/auto"));
    const QString full = path.isEmpty() ? QString() : m_folder->path() + QLatin1Char('/') + path;
    writePlan({{"Enable", enable}, {"Path", full}});
    QCOMPARE(Run_Auto_Backup(m_folder->params(), QDateTime(QDate(2024, 5, 7), QTime(9, 0))), QString());
    QVERIFY(!QFileInfo::exists(m_folder->path() + QStringLiteral("/missing")));
    QCOMPARE(Find_Files(m_folder->path(), QStringLiteral(".bak")), QStringList());
}

void TestAutoBackup::failedRunDeletesNoOldBackup()
{
    const QString folder = m_folder->path() + QStringLiteral("/auto");
    for (int day = 1; day <= 5; ++day) touch(folder + QStringLiteral("/2024010%1_000000.bak").arg(day));
    writePlan({{"Path", folder}, {"Clear", "1"}, {"Backups", "2"}});
    ConnectionParams gone = m_folder->params();
    // No database exists under this name, so the copy fails on a day that is due and in a folder
    // that is fine. With Backups = 2, a clean-up after the failure would leave two of the five
    // files.
    gone.database = m_folder->path() + QStringLiteral("/gone.db");
    QCOMPARE(Run_Auto_Backup(gone, QDateTime(QDate(2024, 5, 7), QTime(9, 0))), QString());
    QCOMPARE(sortedNames(folder).size(), 5);
}

// Uses the form without arguments, which takes the connection, the plan and the time from the
// program itself. No plan file is written, so the defaults apply: every day, into the "backups"
// folder, which must exist beforehand. That keeps the test independent of the real date.
void TestAutoBackup::runOnlyOnTheServerMachine()
{
    QVERIFY(m_folder->openShared());
    Shared_Connection().close();   // as at the program's end
    QDir().mkpath(m_folder->path() + QStringLiteral("/backups"));
    QDir().mkpath(m_folder->path() + QStringLiteral("/Privates"));
    {
        // A filled Ip marks this machine as a till and the run does nothing; the empty one written
        // below marks it as the server. The inner block ends the ini object before the run reads
        // the file.
        TIniFile ini(Program_Path(QStringLiteral("Privates/connection.ini")));
        ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Ip"), QStringLiteral("192.168.1.20"));
    }
    Run_Auto_Backup();
    QCOMPARE(Find_Files(m_folder->path() + QStringLiteral("/backups"), QStringLiteral(".bak")), QStringList());
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates/connection.ini")));
        ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Ip"), QString());
    }
    Run_Auto_Backup();
    const QStringList made = Find_Files(m_folder->path() + QStringLiteral("/backups"), QStringLiteral(".bak"));
    QCOMPARE(made.size(), 1);
    QVERIFY(Is_Shop_Database(m_folder->path() + QStringLiteral("/backups/") + made.first() + QStringLiteral(".bak")));
}

QTEST_MAIN(TestAutoBackup)
#include "test_auto_backup.moc"
