// The employee windows inside the real main window: the launcher's list and
// add openers, the captions of the show-window entry, the sales records
// opened from the list, and the shared list refresh.
#include "main_window_fixture.h"

#include "shell/unit_employee_records.h"
#include "shell/unit_employees.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// Drives the employee list, add page and sales records through a running main window and checks
// both the widgets and the shared database. Each test starts its own fixture, seeds rows through
// Shared_Connection() where it needs them, calls an opener on f.main and waits before touching the
// form. The forms are reached through global pointers such as form_employees, which are set while
// a window exists and null again once it is freed. Searches finish later than the call that starts
// them, so results are read after a wait.
class TestEmployeesLauncher : public QObject {
    Q_OBJECT
private slots:
    void openersAndCaptions();
    void salesRecordsFromTheList();
    void refreshKeepsTheRow();
};

void TestEmployeesLauncher::openersAndCaptions()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Employees_List();
    Wait_For_Openings();
    // QVERIFY returns from the test on failure, so the dereferences below are not reached with a
    // null pointer.
    QVERIFY(form_employees);
    QCOMPARE(Find_Module_Form("form_employees"), form_employees);
    QCOMPARE(form_employees->PageControl1->currentWidget(), form_employees->TabSheet_List);
    QCOMPARE(form_employees->windowTitle(), QStringLiteral("员工列表"));
    QCOMPARE(f.main->MenuItem_Employee_Window->text(), QStringLiteral("员工列表"));
    QCOMPARE(form_employees->ZQuery_YUAN_GONG_BIAO->RecordCount(), 1);

    // The add opener on the open window: the add page in add mode.
    form_employees->ZQuery_YUAN_GONG_BIAO->First();
    // Entering edit mode first makes the later Add_Mode() check meaningful: the opener has to
    // switch a window that was last used for editing.
    Window_Click(form_employees->SpeedButton_Edit);   // the administrator: a notice, edit mode
    QVERIFY(!form_employees->Add_Mode());
    Window_Click(form_employees->BitBtn_Cancel);
    f.main->Open_Employees_Add();
    Wait_For_Openings();
    QCOMPARE(form_employees->PageControl1->currentWidget(), form_employees->TabSheet_Add);
    QVERIFY(form_employees->Add_Mode());
    QCOMPARE(form_employees->windowTitle(), QStringLiteral("添加员工"));
    QCOMPARE(f.main->MenuItem_Employee_Window->text(), QStringLiteral("添加员工"));
    QVERIFY(form_employees->BitBtn_Save_New->isEnabled());
    // The administrator's lock does not outlive the edit.
    QVERIFY(form_employees->Edit_DAI_MA->isEnabled());
    QVERIFY(form_employees->GroupBox_Quan_Xian->isEnabled());
    form_employees->Edit_DAI_MA->setText("zhang");
    Window_Click(form_employees->BitBtn_Save);
    // Reads the table instead of the form, so the save must have reached the database, with
    // ZHUANG_TAI set to 1 on the new row.
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from YUAN_GONG_BIAO where DAI_MA='zhang' and ZHUANG_TAI=1")
                 .toInt(),
             1);
    QCOMPARE(f.main->MenuItem_Employee_Window->text(), QStringLiteral("员工列表"));

    // Closing frees the window; the next opener makes a new one on the add page.
    QVERIFY(form_employees->Close_Form());
    // The closed window is deleted later, not inside Close_Form(), so pending deletions must run
    // before the pointer can be expected to be null.
    Flush_Deleted_Windows();
    QVERIFY(!form_employees);
    f.main->Open_Employees_Add();
    Wait_For_Openings();
    QVERIFY(form_employees);
    QCOMPARE(form_employees->PageControl1->currentWidget(), form_employees->TabSheet_Add);
    QCOMPARE(QApplication::focusWidget(), form_employees->Edit_DAI_MA);
}

void TestEmployeesLauncher::salesRecordsFromTheList()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    Sql_Exec(Shared_Connection(), "INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, YONG_JIN_LV) VALUES (5, 'zhang', 10)");
    // This sale names the employee only as SHOU_YIN_YUAN and in capitals, so finding it for zhang
    // needs a match on that column that ignores case.
    Sql_Exec(Shared_Connection(),
             "INSERT INTO XIAO_SHOU_BIAO (ID, SHI_SHOU_JIN_E, XIAO_SHOU_YUAN, SHOU_YIN_YUAN, SHI_JIAN) "
             "VALUES (1, 200, 'admin', 'ZHANG', CURRENT_TIMESTAMP)");
    // A sale with admin in both columns must stay out of zhang's records; if it were counted, the
    // total would be 500.00 instead of 200.00.
    Sql_Exec(Shared_Connection(),
             "INSERT INTO XIAO_SHOU_BIAO (ID, SHI_SHOU_JIN_E, XIAO_SHOU_YUAN, SHOU_YIN_YUAN, SHI_JIAN) "
             "VALUES (2, 300, 'admin', 'admin', CURRENT_TIMESTAMP)");
    f.main->Open_Employees_List();
    Wait_For_Openings();
    QVERIFY(form_employees);
    QVERIFY(form_employees->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "zhang"));
    form_employees->MenuItem_Employee_Records->trigger();
    Wait_For_Openings();
    QVERIFY(form_employee_records);
    QVERIFY(Wait_For_Searches(form_employee_records));
    QCOMPARE(form_employee_records->ComboBox_Employee->currentText(), QStringLiteral("zhang"));
    QCOMPARE(form_employee_records->ZQuery_YUAN_GONG_JI_LU_BIAO->RecordCount(), 1);
    QCOMPARE(form_employee_records->Edit_Zong_Jin_E->text(), QStringLiteral("200.00"));
    // The rate of 10 is a percentage: 200 * 10 / 100 = 20.00.
    QCOMPARE(form_employee_records->Edit_Zong_Ti_Cheng1->text(), QStringLiteral("20.00"));
    // A second call brings the same window forward with its settings.
    Tform_employee_records* first = form_employee_records;
    form_employees->MenuItem_Employee_Records->trigger();
    Wait_For_Openings();
    // Comparing pointers proves the window was reused, since a second instance would have another
    // address.
    QCOMPARE(form_employee_records, first);
}

void TestEmployeesLauncher::refreshKeepsTheRow()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    Sql_Exec(Shared_Connection(), "INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA) VALUES (5, 'zhang')");
    f.main->Open_Employees_List();
    Wait_For_Openings();
    QVERIFY(form_employees->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "zhang"));
    // ID 3 is below zhang's 5, so in ID order the new row lands ahead of zhang, and a refresh that
    // restored only the row number could stop on another employee.
    Sql_Exec(Shared_Connection(), "INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA) VALUES (3, 'li')");
    f.main->Refresh_Module_Forms();
    QVERIFY(Wait_For_Searches(form_employees));
    // The existing administrator plus zhang and li make 3, which shows the refresh read the new
    // row.
    QCOMPARE(form_employees->ZQuery_YUAN_GONG_BIAO->RecordCount(), 3);
    QCOMPARE(form_employees->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), QStringLiteral("zhang"));
    // The totals of a paged list follow once its first screen is shown.
    QTRY_COMPARE(form_employees->StatusBar1->PanelText(0), QStringLiteral("共 3 项  "));
}

// Supplies main() with the application object widgets need; the .moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEmployeesLauncher)
#include "test_employees_launcher.moc"
