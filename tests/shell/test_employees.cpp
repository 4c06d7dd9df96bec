// The employee window: the editor (add, edit, save, the checks on the way,
// the rights, the administrator rule, the code rename through the sales
// lines and payments in one transaction, birthdays, the status box) and the
// list page (grid, status line, delete, locate, search, sort, show all,
// export, print, keys, restoring the administrator's code), driven offscreen
// by the components' names.
#include "employee_window_fixture.h"

#include "core/csv.h"
#include "core/engine_watch.h"
#include "support/writes_here.h"
#include "core/gbk.h"
#include "widgets/unit_properties.h"
#include "widgets/unit_search.h"
#include "platform/report/report_engine.h"
#include "shell/unit_employees.h"
#include "shell/unit_main.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Pages are told apart by object name, not by index, so the checks still hold if the order of the
// tabs changes.
QString currentPage(Tform_employees* w) { return w->PageControl1->currentWidget()->objectName(); }

// Leaves a box the way a Tab does.
void leaveBox(QWidget* box)
{
    // The event is sent straight to the box, so the handler runs before sendEvent comes back and
    // does not depend on the window being active. The focus itself does not move; only the box's
    // leaving code runs.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

// Hidden columns are skipped and the grid's order is kept, so comparing the result with a list
// checks which columns show and in what order.
QStringList visibleTitles(TDBGrid* grid)
{
    QStringList out;
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (grid->ColumnVisible(c)) out << grid->ColumnTitle(c);
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around each test function, and around each data row of one that
// has a _data slot, so a test starts from a fresh database. The window is opened by the test
// itself through openWindow(), because many tests must first add rows, a trigger or session values
// that the window reads when it opens.
class TestEmployees : public QObject {
    Q_OBJECT
private:
    // The fixture must live as long as the window that reads through it, so cleanup() hands both
    // to End_Window_Test. The window is a plain pointer: a test that closes and frees the window
    // itself has to set it back to nullptr, as keys() does.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_employees* w = nullptr;

    void openWindow()
    {
        w = new Tform_employees;
        w->resize(1100, 650);
        QVERIFY(Show_Active(w));
    }
    // Edits the row with the code (the list moves to it first).
    void editEmployee(const QString& code)
    {
        // The edit command works on the list's current row, so the row is located first. A wrong
        // code fails here instead of opening the editor on some other employee. For the
        // administrator's row the command also raises a notice, so tests that count messages clear
        // them afterwards.
        QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", code));
        Window_Click(w->SpeedButton_Edit);
        QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    }

private slots:
    void init()
    {
        // Only the database is started here. Opening the window here too would read the list
        // before the tests have put their rows in.
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanup() { End_Window_Test(w, db); }

    // QtTest finds tests by these slots and runs them in this order. A slot whose name ends in
    // _data is not a test: it fills the rows for the slot of the same name, so the two names must
    // be changed together.
    void rightsTable();
    void birthdays_data();
    void birthdays();
    void addSavesEmployee();
    void duplicateCode_data();
    void duplicateCode();
    void rateBoxes_data();
    void rateBoxes();
    void saveRefusesDiscountWithoutLeavingTheBox_data();
    void saveRefusesDiscountWithoutLeavingTheBox();
    void renameCarriesCodeIntoSalesAndPayments();
    void failedSaveWritesNothing();
    void savedBirthdayKeepsItsForm_data();
    void savedBirthdayKeepsItsForm();
    void newEmployeeStartsActive();
    void administratorIsLocked();
    void firstEmployeeOfAnEmptyTable();
    void saveNewAndCopy();
    void emptyRateBoxKeepsColumn();
    void pictureIsStoredAsJpeg();
    void pickListsTakeTypedValues();
    void addEntryOpensPickListEditor();
    void rightsPopup();
    void listGridAndStatusLine();
    void emptyList();
    void deleteCommand();
    void locate_data();
    void locate();
    void searchAndShowAll();
    void searchOfAClosedListReadsItFirst();
    void sortEntries();
    void exportWritesShownColumnsButTheFirst();
    void importReadsAnExportedFile();
    void gridEditMode();
    void printsShownRows();
    void printWithoutTemplate();
    void keys();
    void restoreAdministratorCode();
    void statusHints();
};

// Checks the table of rights against the three places that depend on it: the check boxes, the
// columns of the employee table and the save order. A right added in one place only fails here.
// The counts 36 and 28 have to be raised by hand when a right is added.
void TestEmployees::rightsTable()
{
    openWindow();
    const QList<Employee_Right>& rights = Employee_Rights();
    QCOMPARE(rights.size(), 36);
    QStringList columns;
    int shown = 0;
    for (const Employee_Right& r : rights) {
        columns << QString::fromLatin1(r.column);
        // A box is wanted for the rights that are not shown as well. Their boxes are hidden but
        // still hold a value that the save writes, as addSavesEmployee() checks with one of them.
        QCheckBox* box = w->Right_Box(QString::fromLatin1(r.column));
        QVERIFY(box);
        QCOMPARE(box->objectName(), "CheckBox_" + QString::fromLatin1(r.column));
        QCOMPARE(!box->isHidden(), r.place == Employee_Right::Shown);
        if (r.place == Employee_Right::Shown) ++shown;
        // Every right is a column of the upgraded table.
        QVERIFY2(w->ZQuery_YUAN_GONG_BIAO->FindField(columns.last()), qPrintable(columns.last()));
    }
    QCOMPARE(shown, 28);
    // A set drops duplicates, so a size of 36 proves that no column is named twice in the table.
    QCOMPARE(QSet<QString>(columns.begin(), columns.end()).size(), 36);
    // Both lists are sorted before the comparison, so this proves that the save order holds the
    // same 36 columns, none left out or doubled. The order itself is not checked.
    QStringList order = Employee_Right_Save_Order();
    QCOMPARE(order.size(), 36);
    std::sort(order.begin(), order.end());
    std::sort(columns.begin(), columns.end());
    QCOMPARE(order, columns);

    // The hint's ending depends on where the box stands. The first box speaks only of moving on,
    // the last only of moving back, and one in between of both. The right asked for last has no
    // hint at all.
    QCOMPARE(w->Hint_Of(w->Right_Box("Q_XIAO_SHOU_KAI_DAN")),
             QStringLiteral("点击选中此复选框，则当前员工具有零售开单权限；反之，则没有此权限。按Tab或Enter转到下一个复选框。"));
    QCOMPARE(w->Hint_Of(w->Right_Box("Q_RUAN_JIAN_SHENG_JI")),
             QStringLiteral("点击选中此复选框，则当前员工具有查看软件升级的权限；反之，则没有此权限。按Shift+Tab转到上一个复选框。"));
    QCOMPARE(w->Hint_Of(w->Right_Box("Q_XIU_GAI_ZONG_JI")),
             QStringLiteral("点击选中此复选框，则当前员工具有修改总计权限；反之，则没有此权限。"
                            "按Tab或Enter转到下一个复选框,按Shift+Tab转到上一个复选框。"));
    QCOMPARE(w->Hint_Of(w->Right_Box("Q_QIAN_ZHANG_XIAO_SHOU")), QString());
}

void TestEmployees::birthdays_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QString>("stored");
    // The lunar mark is a prefix of the stored text, so the same month and day give two different
    // texts: "03-05" and "农历 03-05".
    QTest::newRow("solar") << "03" << "05" << false << "03-05";
    QTest::newRow("lunar") << "03" << "05" << true << "农历 03-05";
    // A birthday needs both parts. With the day or the month left empty the text is empty too, and
    // the lunar mark is not stored on its own.
    QTest::newRow("no day") << "03" << "" << false << "";
    QTest::newRow("no month, lunar") << "" << "05" << true << "";
    QTest::newRow("blanks") << " 12 " << " 31 " << false << "12-31";
}

// Goes both ways: the parts are joined into the stored text, then that text is parsed and must
// give the parts back. For " 12 " and " 31 " the text is "12-31", so the parts come back trimmed.
void TestEmployees::birthdays()
{
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(bool, lunar);
    QFETCH(QString, stored);
    QCOMPARE(Birthday_Text(month, day, lunar), stored);
    // An empty text cannot give back the single part that was typed, such as the month "03"
    // without a day, so the way back is checked for complete birthdays only.
    if (stored.isEmpty()) return;
    const Birthday_Parts p = Parse_Birthday(stored);
    QCOMPARE(p.month, month.trimmed());
    QCOMPARE(p.day, day.trimmed());
    QCOMPARE(p.lunar, lunar);
}

void TestEmployees::addSavesEmployee()
{
    openWindow();
    Window_Click(w->SpeedButton_Add);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加员工"));
    QVERIFY(w->Add_Mode());
    QVERIFY(w->GroupBox_Quan_Xian->isEnabled());
    QCOMPARE(w->Edit_YONG_JIN_LV->text(), QStringLiteral("0.00"));
    QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("0.00"));
    QVERIFY(w->BitBtn_Save_New->isEnabled() && w->BitBtn_Copy_One->isEnabled());
    // A new employee starts with the rights granted. The loop covers the ones out of view too,
    // because their boxes are saved as well.
    for (const Employee_Right& r : Employee_Rights()) QVERIFY(w->Right_Box(r.column)->isChecked());

    // The blanks around the code and the name must be gone from the stored row: it is looked up
    // below as 'zhang', and the name is compared without blanks.
    w->Edit_DAI_MA->setText("  zhang ");
    w->Edit_MI_MA->setText("123");
    w->Edit_XING_MING->setText(" 张三 ");
    w->ComboBox_XING_BIE->setEditText("男");
    w->ComboBox_ZHI_WU->setEditText("收银员");
    w->Edit_YONG_JIN_LV->setText("5");
    w->Edit_ZHE_KOU_LV->setText("80");
    w->Edit_DIAN_HUA->setText("13800000000");
    w->Edit_DI_ZHI->setText("中山路1号");
    w->Right_Box("Q_XIU_GAI_JIA_GE")->setChecked(false);
    w->Right_Box("Q_SHANG_PIN_MIAN_SHUI")->setChecked(false);   // out of view, still saved
    // Read before the save, so that the new row's ID can be checked as the generator's next value,
    // before + 1.
    const int before = db->currentEmployeeGenerator();
    // The five seconds of slack keep a small difference between the stored time and this clock
    // from failing the test.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-5);
    // The new row's id, its time and the row go off the window's thread: the
    // window's thread sends nothing that writes.
    QVERIFY(Engine_Call_Watch::In_Place());
    {
        // The braces limit the recording to the click alone, so the test's own statements before
        // and after it do not count. The watch is checked to be in place first, because an empty
        // list of writes would prove nothing with no watch running.
        const Writes_Here writes;
        Window_Click(w->BitBtn_Save);
        QCOMPARE(writes.sql(), QStringList());
    }
    QVERIFY(Wait_For_Searches(w));

    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    QCOMPARE(w->windowTitle(), QStringLiteral("员工列表"));
    QSqlQuery q = db->exec("select ID, MI_MA, XING_MING, XING_BIE, ZHI_WU, YONG_JIN_LV, ZHE_KOU_LV, DIAN_HUA, DI_ZHI, "
                           "ZHUANG_TAI, SHI_JIAN, Q_XIU_GAI_JIA_GE, Q_SHANG_PIN_MIAN_SHUI, Q_XIAO_SHOU_KAI_DAN, "
                           "Q_SHOU_ZHI_JI_LU, TU_PIAN from YUAN_GONG_BIAO where DAI_MA='zhang'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), before + 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("123"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("男"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("收银员"));
    // Rates are compared as Currency, not as text, so the number of decimals the database returns
    // does not matter: 5 and 5.0000 are equal.
    QCOMPARE(Currency::fromVariant(q.value(5)), Currency::fromInt(5));
    QCOMPARE(Currency::fromVariant(q.value(6)), Currency::fromInt(80));
    QCOMPARE(q.value(7).toString(), QStringLiteral("13800000000"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("中山路1号"));
    QCOMPARE(q.value(9).toInt(), 1);
    QVERIFY(q.value(10).toDateTime() >= started);
    // The two rights unchecked above are stored as 0, one of them out of view, while two that were
    // left alone are stored as 1.
    QCOMPARE(q.value(11).toInt(), 0);
    QCOMPARE(q.value(12).toInt(), 0);
    QCOMPARE(q.value(13).toInt(), 1);
    QCOMPARE(q.value(14).toInt(), 1);
    // With no picture chosen the column is NULL, not an empty value.
    QVERIFY(q.value(15).isNull());
    // The list shows the new employee as its current row.
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->RecordCount(), 2);
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), QStringLiteral("zhang"));
    QVERIFY(db->dialogs->messages().isEmpty());
}

void TestEmployees::duplicateCode_data()
{
    QTest::addColumn<QString>("edit");     // empty: add mode
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    // The fixture's database already holds "admin". "ADMIN" and " Admin " count as the same code,
    // since letter case and outer blanks are ignored. The whole code is compared, so "adminx" is
    // free although it begins with "admin".
    QTest::newRow("add, other case") << "" << "ADMIN" << true;
    QTest::newRow("add, blanks around") << "" << " Admin " << true;
    QTest::newRow("add, new code") << "" << "adminx" << false;
    // The edited row must not count as its own duplicate, or an employee's code could not be
    // changed from "zhang" to "ZHANG". The next row shows that the other employees are still
    // compared without regard to case.
    QTest::newRow("edit, own code in other case") << "zhang" << "ZHANG" << false;
    QTest::newRow("edit, another's code in other case") << "zhang" << "LI" << true;
    QTest::newRow("edit, free code") << "zhang" << "wang" << false;
}

void TestEmployees::duplicateCode()
{
    QFETCH(QString, edit);
    QFETCH(QString, code);
    QFETCH(bool, refused);
    db->addEmployee(2, "zhang");
    db->addEmployee(3, "li");
    openWindow();
    if (edit.isEmpty()) Window_Click(w->SpeedButton_Add);
    else editEmployee(edit);
    // Drops what opening the editor may have raised, so the messages read below come from the
    // save.
    db->dialogs->clear();
    // A refused save must leave this count unchanged. In edit mode the count could not show a
    // changed row, so the stored code of ID 2 is compared as well.
    const int rows = db->value("select count(*) from YUAN_GONG_BIAO").toInt();
    w->Edit_DAI_MA->setText(code);
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    if (refused) {
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("此员工编号已存在。")});
        QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
        QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO").toInt(), rows);
        if (!edit.isEmpty()) QCOMPARE(db->value("select DAI_MA from YUAN_GONG_BIAO where ID=2").toString(), edit);
    } else {
        QVERIFY(db->dialogs->messages().isEmpty());
        // The code is looked up as typed, less its outer blanks: the save keeps the letter case
        // the user entered, although the duplicate check ignores it.
        QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO where DAI_MA=?", {code.trimmed()}).toInt(), 1);
    }
}

void TestEmployees::rateBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    // 99 is the highest discount still accepted and is only reformatted to two decimals. 99.5 is
    // over the limit: a message comes up and the box falls back to 0.00, which stands for any
    // discount.
    QTest::newRow("discount 99") << "Edit_ZHE_KOU_LV" << "99" << "99.00" << "";
    QTest::newRow("discount 99.5") << "Edit_ZHE_KOU_LV" << "99.5" << "0.00"
                                   << "员工最高折扣率不能大于99，填写0可打任意折扣率。";
    QTest::newRow("discount -1") << "Edit_ZHE_KOU_LV" << "-1" << "0.00"
                                 << "员工最高折扣率不能小于0，填写0可打任意折扣率。";
    // Text that is not a number becomes 0.00 without a message; only numbers out of range are
    // reported.
    QTest::newRow("discount not a number") << "Edit_ZHE_KOU_LV" << "abc" << "0.00" << "";
    QTest::newRow("discount 0") << "Edit_ZHE_KOU_LV" << "0" << "0.00" << "";
    // The commission box shares the formatting but not the limits. 150 stays, and -3.456 is
    // rounded to -3.46.
    QTest::newRow("commission has no limit") << "Edit_YONG_JIN_LV" << "150" << "150.00" << "";
    QTest::newRow("commission negative") << "Edit_YONG_JIN_LV" << "-3.456" << "-3.46" << "";
}

void TestEmployees::rateBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    openWindow();
    Window_Click(w->SpeedButton_Add);
    // The box is found by the object name in the data row, so one test body serves both rate
    // boxes.
    auto* edit = w->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    // setText does not go through the box's typing filter. That is how "abc" gets into a box that
    // takes only digits from the keyboard, and how the check on leaving comes to see it.
    edit->setText(typed);
    leaveBox(edit);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(db->dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestEmployees::saveRefusesDiscountWithoutLeavingTheBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");
    QTest::newRow("above, save button") << "99.5" << "员工最高折扣率不能大于99，填写0可打任意折扣率。" << "";
    // End saves from the box itself, which holds text.
    QTest::newRow("below, End key") << "-1" << "员工最高折扣率不能小于0，填写0可打任意折扣率。" << "End";
}

// The discount is also checked by the save itself, before anything is written. The code is changed
// in the same edit, so a save that began with the rename and only then looked at the discount
// would show up in the employee's row and in the sales line.
void TestEmployees::saveRefusesDiscountWithoutLeavingTheBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, key);
    db->addEmployee(2, "zhang");
    db->addSaleLine(1, "zhang", "zhang", QDateTime::currentDateTime());
    openWindow();
    editEmployee("zhang");
    w->Edit_DAI_MA->setText("li");
    // leaveBox() is not called in this test, so the refusal has to come from the save and not from
    // the check on leaving that rateBoxes() covers.
    w->Edit_ZHE_KOU_LV->setFocus();
    w->Edit_ZHE_KOU_LV->setText(typed);
    db->dialogs->clear();
    if (!key.isEmpty()) Window_Key_Into(w->Edit_ZHE_KOU_LV, Qt::Key_End);
    else Window_Click(w->BitBtn_Save);
    // Exactly one message is expected. If the save and the leaving of the box both reported the
    // value, the list would hold two.
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("0.00"));
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    // Nothing ran: no rename, no row written.
    QCOMPARE(db->value("select DAI_MA from YUAN_GONG_BIAO where ID=2").toString(), QStringLiteral("zhang"));
    QCOMPARE(db->value("select XIAO_SHOU_YUAN from XIAO_SHOU_BIAO where ID=1").toString(), QStringLiteral("zhang"));
    // The column was NULL before and stays NULL. Neither the refused value nor the 0.00 now
    // standing in the box has reached the table.
    QVERIFY(db->value("select ZHE_KOU_LV from YUAN_GONG_BIAO where ID=2").isNull());
}

// A changed code has to be carried into the sales lines, in both the seller and the cashier
// column, into the payments and into the running session. Otherwise the employee's old sales would
// belong to a code that no longer exists.
void TestEmployees::renameCarriesCodeIntoSalesAndPayments()
{
    db->addEmployee(2, "zhang");
    const QDateTime now = QDateTime::currentDateTime();
    db->addSaleLine(1, "Zhang", "ZHANG", now);
    db->addSaleLine(2, "zhangsan", "zHaNg", now);
    db->addSaleLine(3, "admin", "admin", now);
    db->addPayment(1, "ZHANG");
    db->addPayment(2, "zhangsan");
    // The session's code differs in case and has a trailing blank, yet counts as the edited
    // employee. The save therefore has to change it to "li" as well.
    Change_Session().Employee_Code = "ZHANG ";
    openWindow();
    editEmployee("zhang");
    QCOMPARE(w->windowTitle(), QStringLiteral("编辑员工"));
    // Save-and-new and save-and-copy make sense only while adding, so both are off in edit mode.
    QVERIFY(!w->BitBtn_Save_New->isEnabled() && !w->BitBtn_Copy_One->isEnabled());
    w->Edit_DAI_MA->setText("li");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));

    QCOMPARE(db->column("select XIAO_SHOU_YUAN || '/' || SHOU_YIN_YUAN from XIAO_SHOU_BIAO order by ID"),
             (QStringList{"li/li", "zhangsan/li", "admin/admin"}));
    QCOMPARE(db->column("select SHOU_YIN_YUAN from ZHI_FU_BIAO order by ID"), (QStringList{"li", "zhangsan"}));
    QCOMPARE(db->value("select DAI_MA from YUAN_GONG_BIAO where ID=2").toString(), QStringLiteral("li"));
    QCOMPARE(Session().Employee_Code, QStringLiteral("li"));
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    // The list reloaded and stayed on the employee.
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), QStringLiteral("li"));

    // Saving again with the code unchanged changes nothing.
    editEmployee("li");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->column("select XIAO_SHOU_YUAN || '/' || SHOU_YIN_YUAN from XIAO_SHOU_BIAO order by ID"),
             (QStringList{"li/li", "zhangsan/li", "admin/admin"}));
}

// The save is all or nothing. The trigger refuses the employee's row after the sales lines and
// payments have been renamed, and the test then checks that the row, the renames and the new job
// title have all been undone.
void TestEmployees::failedSaveWritesNothing()
{
    db->addEmployee(2, "zhang", "张三");
    db->addSaleLine(1, "zhang", "zhang", QDateTime::currentDateTime());
    db->addPayment(1, "zhang");
    // The database refuses the row: the renames before it must not stay.
    db->exec("CREATE EXCEPTION E_TEST_REFUSED 'refused by test'");
    // The exception has to exist before the trigger that names it. Only the code 'boom' is
    // refused, so other updates of the table still pass.
    db->exec("CREATE TRIGGER T_TEST_REFUSE FOR YUAN_GONG_BIAO BEFORE UPDATE AS BEGIN "
             "IF (NEW.DAI_MA = 'boom') THEN EXCEPTION E_TEST_REFUSED; END");
    openWindow();
    editEmployee("zhang");
    w->Edit_DAI_MA->setText("boom");
    // A title that is not yet in the pick list. An ordinary save would add it there, so its
    // absence below shows that the list was undone with the rest.
    w->ComboBox_ZHI_WU->setEditText("新职务");
    bool raised = false;
    // The handler is called directly and not by a click, since Qt does not support exceptions
    // passing through its event delivery. Called this way, the DbError reaches the catch below.
    try {
        w->BitBtn_SaveClick("BitBtn_Save");
    } catch (const DbError&) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(db->value("select DAI_MA from YUAN_GONG_BIAO where ID=2").toString(), QStringLiteral("zhang"));
    QCOMPARE(db->value("select XIAO_SHOU_YUAN || '/' || SHOU_YIN_YUAN from XIAO_SHOU_BIAO").toString(),
             QStringLiteral("zhang/zhang"));
    QCOMPARE(db->value("select SHOU_YIN_YUAN from ZHI_FU_BIAO").toString(), QStringLiteral("zhang"));
    QVERIFY(!Read_Pick_List(Shared_Connection(), "ZHI_WU").contains("新职务"));
    // The list is browsing the stored rows again (read off the window's
    // thread); the editor stays open.
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->State(), dsBrowse);
    // Located by ID and not by code, because the code is what is being checked: the row must show
    // "zhang" again and not the refused "boom".
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("ID", 2));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), QStringLiteral("zhang"));
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
}

void TestEmployees::savedBirthdayKeepsItsForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("afterSave");
    QTest::newRow("lunar") << "农历 03-05" << "农历 03-05";
    QTest::newRow("solar") << "03-05" << "03-05";
    QTest::newRow("lunar end of year") << "农历 12-31" << "农历 12-31";
    // "07" has a month but no day, so the editor cannot build a birthday from it. The save must
    // then leave the column as it is and not empty it.
    QTest::newRow("month only stays") << "07" << "07";
    // "<null>" is how the fixture's column() writes NULL. An employee without a birthday must keep
    // NULL and not get an empty text.
    QTest::newRow("none") << "" << "<null>";
}

// Saving for another reason must not alter the birthday. The lunar mark is the delicate part: lost
// on the way, "农历 03-05" would turn into the solar "03-05"; left over from the employee edited
// before, it would turn a solar date into a lunar one.
void TestEmployees::savedBirthdayKeepsItsForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, afterSave);
    db->addEmployee(2, "lunar");
    db->exec("UPDATE YUAN_GONG_BIAO SET SHENG_RI='农历 01-01' WHERE ID=2");
    db->addEmployee(3, "zhang");
    if (!stored.isEmpty()) db->exec("UPDATE YUAN_GONG_BIAO SET SHENG_RI=? WHERE ID=3", {stored});
    openWindow();
    // A lunar employee edited before must not lend its mark.
    editEmployee("lunar");
    Window_Click(w->BitBtn_Cancel);
    editEmployee("zhang");
    w->Edit_XING_MING->setText("张三");   // saved for another reason
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->column("select SHENG_RI from YUAN_GONG_BIAO where ID=3"), QStringList{afterSave});
    QCOMPARE(db->value("select XING_MING from YUAN_GONG_BIAO where ID=3").toString(), QStringLiteral("张三"));
}

void TestEmployees::newEmployeeStartsActive()
{
    // The last argument stores the state 0, so this employee's state box comes up unchecked.
    // Opening and cancelling this editor first leaves an unchecked box behind, which a following
    // add must not take over.
    db->addEmployee(2, "idle", QString(), QVariant(), 0);
    openWindow();
    // By the add command.
    editEmployee("idle");
    QVERIFY(!w->CheckBox_Zhuang_Tai->isChecked());
    Window_Click(w->BitBtn_Cancel);
    Window_Click(w->SpeedButton_Add);
    w->Edit_DAI_MA->setText("new1");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->value("select ZHUANG_TAI from YUAN_GONG_BIAO where DAI_MA='new1'").toInt(), 1);
    // By the launcher's way: add mode and the add page, without the add command.
    editEmployee("idle");
    Window_Click(w->BitBtn_Cancel);
    // These three calls stand in for the add button: the pages are hidden, add mode is set, then
    // the add page is shown. The state box must be checked on this way too, so the reset cannot
    // live in the button's handler alone.
    w->Hide_All_Pages();
    w->Set_Add_Mode();
    w->Show_Page("TabSheet_Add");
    QCOMPARE(w->windowTitle(), QStringLiteral("添加员工"));
    QVERIFY(w->BitBtn_Save_New->isEnabled());
    w->Edit_DAI_MA->setText("new2");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->value("select ZHUANG_TAI from YUAN_GONG_BIAO where DAI_MA='new2'").toInt(), 1);
    // Editing keeps the stored state.
    editEmployee("idle");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->value("select ZHUANG_TAI from YUAN_GONG_BIAO where DAI_MA='idle'").toInt(), 0);
}

void TestEmployees::administratorIsLocked()
{
    // Gives the administrator rights in three states: one 0, one NULL and the others as delivered.
    // The save must leave each as it is.
    db->exec("UPDATE YUAN_GONG_BIAO SET Q_XIU_GAI_JIA_GE=0, Q_KU_CUN_YI_DONG=NULL WHERE ID=1");
    openWindow();
    editEmployee("admin");
    QCOMPARE(db->dialogs->messages(),
             QStringList{QStringLiteral("这个账户为管理员账户，是系统保留账户。默认拥有所有权限不能修改，只能修改密码。 "
                                        "其它账户可任意添加修改删除编辑权限，保存后重登陆生效。")});
    QVERIFY(!w->Edit_DAI_MA->isEnabled());
    QVERIFY(!w->GroupBox_Quan_Xian->isEnabled());
    // The code box is disabled, so the focus goes to the password, which can still be changed.
    QCOMPARE(QApplication::focusWidget(), w->Edit_MI_MA);
    QVERIFY(!w->Right_Box("Q_XIU_GAI_JIA_GE")->isChecked());
    QVERIFY(w->Right_Box("Q_KU_CUN_YI_DONG")->isChecked());   // NULL shows granted
    // setChecked works on a box in a disabled group, so the test can make changes that a user
    // could not. The save must ignore them, which shows that the lock does not rest on the
    // disabled group alone.
    w->Right_Box("Q_XIU_GAI_JIA_GE")->setChecked(true);
    w->Right_Box("Q_XIAO_SHOU_KAI_DAN")->setChecked(false);
    w->Edit_MI_MA->setText("secret");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->value("select MI_MA from YUAN_GONG_BIAO where ID=1").toString(), QStringLiteral("secret"));
    // The rights keep their stored values, not those of the boxes: the 0 stays although its box
    // was checked, the 1 stays although its box was unchecked, and the NULL that showed as granted
    // is not written as 1. Only the password has changed.
    QCOMPARE(db->column("select Q_XIU_GAI_JIA_GE from YUAN_GONG_BIAO where ID=1"), QStringList{"0"});
    QCOMPARE(db->column("select Q_XIAO_SHOU_KAI_DAN from YUAN_GONG_BIAO where ID=1"), QStringList{"1"});
    QCOMPARE(db->column("select Q_KU_CUN_YI_DONG from YUAN_GONG_BIAO where ID=1"), QStringList{"<null>"});
    // The next add unlocks both.
    Window_Click(w->SpeedButton_Add);
    QVERIFY(w->Edit_DAI_MA->isEnabled());
    QVERIFY(w->GroupBox_Quan_Xian->isEnabled());
}

void TestEmployees::firstEmployeeOfAnEmptyTable()
{
    db->exec("DELETE FROM YUAN_GONG_BIAO");
    openWindow();
    Window_Click(w->SpeedButton_Add);
    // In an empty table the first employee becomes the administrator, so the rights are locked
    // even in add mode.
    QVERIFY(!w->GroupBox_Quan_Xian->isEnabled());
    w->Edit_DAI_MA->setText("boss");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    // The generator gave 2: while the table was empty the administrator
    // counted as 1, so all rights were written as granted.
    QCOMPARE(db->value("select ID from YUAN_GONG_BIAO where DAI_MA='boss'").toInt(), 2);
    // Three rights stand for the rest here, among them Q_SHANG_PIN_MIAN_SHUI, whose box is out of
    // view.
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO where DAI_MA='boss' and Q_XIAO_SHOU_KAI_DAN=1 "
                       "and Q_XI_TONG_SHE_ZHI=1 and Q_SHANG_PIN_MIAN_SHUI=1")
                 .toInt(),
             1);
    // The administrator's ID is not fixed at 1. With this single row in the table it is 2.
    QCOMPARE(Administrator_Id(Shared_Connection()), 2);
}

// Adds three employees without leaving the page. Save-and-new empties the text boxes,
// save-and-copy empties only the code, and the rights boxes stay as they are in both. The number
// in the title says which employee of the run is being entered, so it reads 2 after the first save
// and 3 after the second.
void TestEmployees::saveNewAndCopy()
{
    openWindow();
    Window_Click(w->SpeedButton_Add);
    w->Edit_DAI_MA->setText("a1");
    w->Edit_XING_MING->setText("甲");
    w->Edit_DIAN_HUA->setText("555");
    w->Right_Box("Q_XIU_GAI_ZHE_KOU")->setChecked(false);
    Window_Click(w->BitBtn_Save_New);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加员工 - 2"));
    QCOMPARE(w->Edit_DAI_MA->text(), QString());
    QCOMPARE(w->Edit_XING_MING->text(), QString());
    QCOMPARE(w->Edit_DIAN_HUA->text(), QString());
    QVERIFY(!w->Right_Box("Q_XIU_GAI_ZHE_KOU")->isChecked());   // rights stay as they were

    w->Edit_DAI_MA->setText("a2");
    w->Edit_XING_MING->setText("乙");
    w->Edit_DIAN_HUA->setText("666");
    Window_Click(w->BitBtn_Copy_One);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加员工 - 3"));
    QCOMPARE(w->Edit_DAI_MA->text(), QString());
    QCOMPARE(w->Edit_XING_MING->text(), QStringLiteral("乙"));
    QCOMPARE(w->Edit_DIAN_HUA->text(), QStringLiteral("666"));
    w->Edit_DAI_MA->setText("a3");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    // The right was unchecked once, for a1, and is 0 in all three rows because it is carried
    // along. a3 has the name of a2, which the copy left in the box. The coalesce is needed because
    // joining a NULL name would make the whole text NULL.
    QCOMPARE(db->column("select DAI_MA || ':' || coalesce(XING_MING, '') || ':' || Q_XIU_GAI_ZHE_KOU "
                        "from YUAN_GONG_BIAO where ID>1 order by ID"),
             (QStringList{"a1:甲:0", "a2:乙:0", "a3:乙:0"}));
}

void TestEmployees::emptyRateBoxKeepsColumn()
{
    db->addEmployee(2, "zhang", QString(), QStringLiteral("7.5"));
    openWindow();
    editEmployee("zhang");
    QCOMPARE(w->Edit_YONG_JIN_LV->text(), QStringLiteral("7.50"));
    QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("0.00"));   // NULL shows 0
    w->Edit_YONG_JIN_LV->clear();
    w->Edit_ZHE_KOU_LV->clear();
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(Currency::fromVariant(db->value("select YONG_JIN_LV from YUAN_GONG_BIAO where ID=2")),
             Currency::fromString("7.5"));
    QVERIFY(db->value("select ZHE_KOU_LV from YUAN_GONG_BIAO where ID=2").isNull());
}

void TestEmployees::pictureIsStoredAsJpeg()
{
    db->addEmployee(2, "zhang");
    openWindow();
    editEmployee("zhang");
    QVERIFY(w->Picture().isNull());
    // JPEG does not keep exact pixels, so the picture is recognised by its size of 40 by 30 after
    // it has been stored and read back.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Chosen through the file chooser; a cancelled chooser keeps it.
    QTemporaryDir dir;
    const QString file = dir.filePath("zhang.png");
    QVERIFY(picture.save(file, "PNG"));
    // The answers are used up in order: the first request gets the file, the second is cancelled.
    // That is why the command runs twice below and the picture must still be there after the
    // second run.
    db->dialogs->answerFile(file);
    db->dialogs->cancelFile();
    // The picture's group does not show: its button's command.
    QVERIFY(w->SpeedButton_Tian_Jia_Tu_Pian->isHidden() || !w->SpeedButton_Tian_Jia_Tu_Pian->isVisible());
    w->SpeedButton_Tian_Jia_Tu_PianClick();
    w->SpeedButton_Tian_Jia_Tu_PianClick();
    QCOMPARE(w->Picture().size(), QSize(40, 30));
    QCOMPARE(db->dialogs->fileRequests().size(), 2);
    QVERIFY(db->dialogs->fileRequests().first().kind == FileChoice::Open);
    QCOMPARE(db->dialogs->fileRequests().first().filter, QStringLiteral("所有图片类型(*.bmp *.png *.ico *.jpg *.jpeg)"));
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    const QByteArray stored = db->value("select TU_PIAN from YUAN_GONG_BIAO where ID=2").toByteArray();
    // FF D8 are the two bytes a JPEG file starts with. The chosen file was a PNG, so the picture
    // has been converted on its way into the table.
    QVERIFY(stored.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(stored).size(), QSize(40, 30));
    // Loaded with the employee; the cancel clears it; removing it stores NULL.
    editEmployee("zhang");
    QCOMPARE(w->Picture().size(), QSize(40, 30));
    Window_Click(w->BitBtn_Cancel);
    QVERIFY(w->Picture().isNull());
    editEmployee("zhang");
    w->SpeedButton_Tian_Jia_Tu_Pian1Click();   // the hidden group's button
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QVERIFY(db->value("select TU_PIAN from YUAN_GONG_BIAO where ID=2").isNull());
}

void TestEmployees::pickListsTakeTypedValues()
{
    openWindow();
    Window_Click(w->SpeedButton_Add);
    // The sex list of the delivered database, then the entry that opens the editor.
    QCOMPARE(w->ComboBox_XING_BIE->count(), 3);
    // The last entry is a command and not a value. It must not end up in the stored list, which is
    // read back below without it.
    QCOMPARE(w->ComboBox_XING_BIE->itemText(2), QStringLiteral("[ 添加 ]"));
    // Another till adds a job title meanwhile: it is kept.
    Write_Pick_List(Shared_Connection(), "ZHI_WU", {"经理"});
    w->Edit_DAI_MA->setText("zhang");
    w->ComboBox_XING_BIE->setEditText("未知");
    w->ComboBox_ZHI_WU->setEditText("收银员");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    // The typed value is added at the end. For the job titles the save has to read the stored list
    // again: "经理" was written after the editor opened, and saving the list as the box knew it
    // would have lost that title.
    QCOMPARE(Read_Pick_List(Shared_Connection(), "XING_BIE"), (QStringList{"男", "女", "未知"}));
    QCOMPARE(Read_Pick_List(Shared_Connection(), "ZHI_WU"), (QStringList{"经理", "收银员"}));
    // A value already in the list is not doubled (letter case ignored).
    Window_Click(w->SpeedButton_Add);
    w->Edit_DAI_MA->setText("li");
    w->ComboBox_ZHI_WU->setEditText("经理");
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(Read_Pick_List(Shared_Connection(), "ZHI_WU"), (QStringList{"经理", "收银员"}));
}

void TestEmployees::addEntryOpensPickListEditor()
{
    openWindow();
    Window_Click(w->SpeedButton_Add);
    // A value is put in first so that the empty text after the editor closes proves that the box
    // was cleared.
    w->ComboBox_XING_BIE->setEditText("男");
    // The editor is modal: add an entry in it and close it.
    db->dialogs->answerInput("保密");
    QString mode;
    // The editor runs its own event loop and holds up the line that opens it, so the steps inside
    // it must be queued beforehand. The timer fires within that loop. If no editor came up, the
    // function returns and the comparison of the mode fails.
    QTimer::singleShot(0, [&mode] {
        if (!form_properties) return;
        mode = form_properties->Edit_Mode->text();
        form_properties->BitBtn_AddClick();
        form_properties->BitBtn_OKClick();
    });
    // Picking the last entry opens the editor. The signal is sent by hand because setting the
    // index from code does not raise activated.
    emit w->ComboBox_XING_BIE->activated(w->ComboBox_XING_BIE->count() - 1);
    QCOMPARE(mode, QStringLiteral("XING_BIE"));
    // Neither the text of the add entry nor the former "男" may stay in the box, or the command's
    // text could be saved as the employee's sex.
    QCOMPARE(w->ComboBox_XING_BIE->currentText(), QString());
    QStringList items;
    for (int i = 0; i < w->ComboBox_XING_BIE->count(); ++i) items << w->ComboBox_XING_BIE->itemText(i);
    // The new value stands before the add entry, which stays last. The line above that picks it by
    // count() - 1 relies on this.
    QCOMPARE(items, (QStringList{"男", "女", "保密", "[ 添加 ]"}));
}

void TestEmployees::rightsPopup()
{
    db->addEmployee(2, "zhang");
    openWindow();
    editEmployee("zhang");
    // Both commands work on the whole table of rights, so the loops below also check the boxes out
    // of view.
    w->MenuItem_Cancel_Select_All_Checkbox->trigger();
    for (const Employee_Right& r : Employee_Rights()) QVERIFY(!w->Right_Box(r.column)->isChecked());
    w->MenuItem_Select_All_CheckBox->trigger();
    for (const Employee_Right& r : Employee_Rights()) QVERIFY(w->Right_Box(r.column)->isChecked());
    // The handler that runs before the menu shows is called directly, with no menu opened. It sets
    // the entries' state for the employee being edited: on for an ordinary one, off for the
    // administrator, whose rights are locked.
    w->PopupMenu_Select_CheckBoxPopup();
    QVERIFY(w->MenuItem_Select_All_CheckBox->isEnabled());
    Window_Click(w->BitBtn_Cancel);
    editEmployee("admin");
    w->PopupMenu_Select_CheckBoxPopup();
    QVERIFY(!w->MenuItem_Select_All_CheckBox->isEnabled());
    QVERIFY(!w->MenuItem_Cancel_Select_All_Checkbox->isEnabled());
}

void TestEmployees::listGridAndStatusLine()
{
    // The IDs 7 and 40 leave gaps on purpose. A first column that showed the ID would read 1, 7,
    // 40 and not 1, 2, 3.
    db->addEmployee(7, "zhang", "张三", QStringLiteral("5"));
    db->addEmployee(40, "li", "李四");
    db->exec("UPDATE YUAN_GONG_BIAO SET ZHE_KOU_LV=80, ZHI_WU='经理', DIAN_HUA='555' WHERE ID=7");
    openWindow();
    TDBGrid* grid = w->DBGrid_YUAN_GONG_BIAO;
    QCOMPARE(grid->objectName(), QStringLiteral("DBGrid_YUAN_GONG_BIAO"));
    QCOMPARE(visibleTitles(grid), (QStringList{"序号", "员工编号", "登陆密码", "姓名", "性别", "职务", "销售提成率%",
                                              "最高折扣率%", "电话", "邮箱", "地址", "创建时间"}));
    // Rows in ID order, numbered 1, 2, 3 whatever the IDs.
    QCOMPARE(grid->Model()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) QCOMPARE(Grid_Shown_Text(grid, r, 0), QString::number(r + 1));
    // The grid has a column for each field in the same order, hidden ones included, so a field's
    // index is also its column number.
    const int rate = w->ZQuery_YUAN_GONG_BIAO->FieldByName("YONG_JIN_LV")->Index();
    QCOMPARE(Grid_Shown_Text(grid, 1, rate), QStringLiteral("5.00"));
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Fields(rate)->Alignment() & Qt::AlignRight);
    const int width = grid->viewport()->width();
    // The address column takes 11 percent of the visible width. One pixel either way is allowed
    // for rounding.
    QVERIFY(qAbs(grid->ColumnWidth(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DI_ZHI")->Index()) - qRound(width * 0.11)) <= 1);

    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("ID", 7));
    // The status line follows once the rows are painted.
    QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 3 项  "));
    // The number is the row's place in the list, so ID 7 reads 2. Rates have two decimals, and an
    // empty field keeps its label with nothing after it.
    QTRY_COMPARE(w->StatusBar1->PanelText(1),
             QStringLiteral("  序号：2    员工编号：zhang    密码：1    姓名：张三    职务：经理    提成率：5.00    "
                            "打折率：80.00    电话：555    邮箱：    地址："));
    // The grid follows the list's row.
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestEmployees::emptyList()
{
    db->exec("DELETE FROM YUAN_GONG_BIAO");
    // The look settings belong to the program and not to this window, so the text is cleared again
    // below, before the next test can see it.
    Change_Look().Status_Default_Text = QStringLiteral("默认提示");
    openWindow();
    // Marks both panels, so that the reload has to put the hint and the default text there.
    // Without this, panels that were right from the start would pass as well.
    w->StatusBar1->SetPanelText(0, "x");
    w->StatusBar1->SetPanelText(1, "y");
    Window_Click(w->SpeedButton_All);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->StatusBar1->PanelText(0), Look().Status_Hint_Prefix);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("默认提示"));
    Change_Look().Status_Default_Text.clear();
    // Commands that need a row do nothing.
    Window_Click(w->SpeedButton_Delete);
    w->MenuItem_Employee_Records->trigger();
    w->MenuItem_Send_SMS->trigger();
    Window_Click(w->SpeedButton_Edit);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    // Questions, messages and requests for input are all recorded as entries, so an empty list
    // shows that the commands above stopped before asking anything.
    QVERIFY(db->dialogs->entries().isEmpty());
    // The restore entry is offered.
    w->PopupMenu_DBGridPopup();
    // The table has no employee with the administrator's code, which is the condition for offering
    // this entry. restoreAdministratorCode() covers what it does.
    QVERIFY(w->MenuItem_to_admin->isVisible());
}

void TestEmployees::deleteCommand()
{
    db->addEmployee(2, "zhang");
    db->addSaleLine(1, "zhang", "zhang", QDateTime::currentDateTime());
    openWindow();
    // The administrator is refused without a question.
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "admin"));
    Window_Click(w->SpeedButton_Delete);
    // texts() holds a single entry, the refusal, so no question was asked before it.
    QCOMPARE(db->dialogs->texts(), QStringList{QStringLiteral("这个账户为管理员账户，是系统保留账户，不能删除,只能修改密码。")});
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO").toInt(), 2);
    // Another employee: asked, Cancel keeps it, OK deletes it.
    db->dialogs->clear();
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "zhang"));
    Window_Click(w->SpeedButton_Delete);
    // No answer was queued, and the dialog double then answers as Cancel: the question is recorded
    // and both rows are still there.
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("删除记录 ？")});
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO").toInt(), 2);
    db->dialogs->answer(DialogAnswer::Ok);
    // The menu entry runs the same command as the button. This time the queued OK lets it through.
    w->MenuItem_Delete->trigger();
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO").toInt(), 1);
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->RecordCount(), 1);
    // The sales keep the code.
    QCOMPARE(db->value("select XIAO_SHOU_YUAN from XIAO_SHOU_BIAO").toString(), QStringLiteral("zhang"));
}

void TestEmployees::locate_data()
{
    QTest::addColumn<QString>("answer");   // "<cancel>": Cancel
    QTest::addColumn<QString>("row");      // the code of the row moved to
    QTest::addColumn<QString>("message");
    QTest::newRow("other case") << "ADMIN" << "admin" << "";
    QTest::newRow("blanks") << " li " << "li" << "";
    // The list starts on its last row, zhang. An unknown code leaves it there with a message,
    // while a blank or cancelled entry leaves it there silently.
    QTest::newRow("unknown") << "nobody" << "zhang" << "未找到此编号。";
    QTest::newRow("blank answer") << "  " << "zhang" << "";
    QTest::newRow("cancel") << "<cancel>" << "zhang" << "";
}

void TestEmployees::locate()
{
    QFETCH(QString, answer);
    QFETCH(QString, row);
    QFETCH(QString, message);
    db->addEmployee(2, "li");
    db->addEmployee(3, "zhang");
    openWindow();
    // Starting from the last row makes the results tell apart: reaching admin or li takes a move
    // upwards, and zhang means that the list did not move.
    w->MenuItem_Go_To_Last->trigger();
    if (answer == "<cancel>") db->dialogs->cancelInput();
    else db->dialogs->answerInput(answer);
    Window_Click(w->SpeedButton_Locate);
    QCOMPARE(db->dialogs->entries().first().caption, QStringLiteral("查找编号"));
    QCOMPARE(db->dialogs->entries().first().text, QStringLiteral("请输入要查找的员工编号："));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), row);
    QCOMPARE(db->dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

namespace {
// The columns the search dialog shown offers.
QStringList Offered_Columns()
{
    // Reads the dialog through its global pointer, so it may be called only while the search
    // dialog exists.
    QStringList offered;
    for (int i = 0; i < form_search->CheckListBox1->count(); ++i) offered << form_search->CheckListBox1->item(i)->text();
    return offered;
}
} // namespace

void TestEmployees::searchAndShowAll()
{
    db->addEmployee(2, "zhang", "张三");
    db->addEmployee(3, "zhao", "赵六");
    db->addEmployee(4, "li", "李四");
    openWindow();
    // The dialog is modal: type into it and run the search.
    QStringList offered;
    // The search dialog holds up the click that opens it, so its input is queued first and runs in
    // the dialog's own event loop. The list of offered columns is copied out because the dialog is
    // gone by the time it is compared.
    QTimer::singleShot(0, [&offered] {
        if (!form_search) return;
        offered = Offered_Columns();
        form_search->Edit1->setText("zh'");
        form_search->Edit1->setText("ZH");
        Window_Click(form_search->BitBtn_OK);
    });
    Window_Click(w->SpeedButton_Search);
    QVERIFY(Wait_For_Searches(w));
    // The row number in the grid's first column is counted by the grid, so it cannot be searched
    // and is not offered.
    QCOMPARE(offered, (QStringList{"员工编号", "登陆密码", "姓名", "性别", "职务", "销售提成率%", "最高折扣率%", "电话",
                                   "邮箱", "地址", "创建时间"}));
    // "ZH" finds zhang and zhao without regard to case; li and admin do not contain it.
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->RecordCount(), 2);
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "zhao"));
    // The grid is set up again for the new statement.
    QCOMPARE(visibleTitles(w->DBGrid_YUAN_GONG_BIAO).size(), 12);
    Window_Click(w->SpeedButton_All);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->RecordCount(), 4);
    // Showing all keeps the row the user was on, zhao, although the list was read anew with more
    // rows.
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), QStringLiteral("zhao"));
    // The condition of the search must be gone from the statement, or a later reload would bring
    // the filtered list back.
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->SQL(), QStringLiteral("Select * from YUAN_GONG_BIAO"));
}

// The search of a list that is not open (closed by a failed read, say):
// the list is read again off the window's thread before the dialog offers
// its columns (the watch fails a statement sent on it), then searched.
void TestEmployees::searchOfAClosedListReadsItFirst()
{
    db->addEmployee(2, "zhang", "张三");
    db->addEmployee(3, "zhao", "赵六");
    db->addEmployee(4, "li", "李四");
    openWindow();
    QVERIFY(Wait_For_Searches(w));
    // Closes the list by hand, which leaves it with no rows or columns for the dialog to offer.
    w->ZQuery_YUAN_GONG_BIAO->Close();
    QStringList offered;
    // The dialog shows once the list is read (the event loop turns while it
    // is): answered when it is there.
    std::function<void()> answer = [&offered, &answer] {
        if (!form_search || !form_search->isVisible()) {
            // Queues itself again until the dialog is visible, since reading the list first takes
            // an unknown number of turns of the event loop. The function refers to itself and to
            // offered by reference, so both must live until it has run to its end. They do,
            // because the click below returns only after the dialog has closed.
            QTimer::singleShot(0, answer);
            return;
        }
        offered = Offered_Columns();
        form_search->Edit1->setText("ZH");
        Window_Click(form_search->BitBtn_OK);
    };
    QTimer::singleShot(0, answer);
    Window_Click(w->SpeedButton_Search);
    // The dialog is gone once the click has returned, so the queued function found it and answered
    // it.
    QVERIFY(!form_search);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(offered, (QStringList{"员工编号", "登陆密码", "姓名", "性别", "职务", "销售提成率%", "最高折扣率%", "电话",
                                   "邮箱", "地址", "创建时间"}));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->RecordCount(), 2);   // zhang and zhao
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "zhang"));
    QVERIFY(db->dialogs->messages().isEmpty());
}

void TestEmployees::sortEntries()
{
    db->addEmployee(2, "zhang");
    db->addEmployee(3, "bai");
    openWindow();
    QStringList names;
    for (QAction* a : w->PopupMenu_Sort->actions()) names << a->objectName();
    // One entry for the ID and one for each of the eleven data columns. The row number has none.
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.first(), QStringLiteral("MenuItem_Sort__ID"));
    QCOMPARE(w->PopupMenu_Sort->actions().at(1)->text(), QStringLiteral("员工编号"));
    // The same entries stand in two menus. The object names differ by the prefix "Sort1__" so that
    // they do not clash within the window.
    QCOMPARE(w->MenuItem_Sort->actions().at(1)->objectName(), QStringLiteral("MenuItem_Sort1__DAI_MA"));
    w->MenuItem_Sort->actions().at(1)->trigger();
    QVERIFY(Wait_For_Searches(w));
    QStringList codes;
    // Column 1 holds the employee code.
    for (int r = 0; r < 3; ++r) codes << w->DBGrid_YUAN_GONG_BIAO->CellText(r, 1);
    QCOMPARE(codes, (QStringList{"admin", "bai", "zhang"}));
    // The entries follow the list after it reopens, and still sort it.
    Window_Click(w->SpeedButton_All);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->PopupMenu_Sort->actions().size(), 12);
    w->PopupMenu_Sort->actions().at(0)->trigger();
    QVERIFY(Wait_For_Searches(w));
    // The two orders differ in the second row: by ID it is zhang with 2, by code it would be bai.
    // One cell is therefore enough to tell them apart.
    QCOMPARE(w->DBGrid_YUAN_GONG_BIAO->CellText(1, 1), QStringLiteral("zhang"));   // in ID order
    w->PopupMenu_Sort->actions().at(1)->trigger();
    QVERIFY(Wait_For_Searches(w));
    codes.clear();
    for (int r = 0; r < 3; ++r) codes << w->DBGrid_YUAN_GONG_BIAO->CellText(r, 1);
    QCOMPARE(codes, (QStringList{"admin", "bai", "zhang"}));
}

void TestEmployees::exportWritesShownColumnsButTheFirst()
{
    db->addEmployee(2, "zhang", "张三", QStringLiteral("5"));
    openWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath("employees.csv");
    // Answers only a request to save. A request of another kind would get an empty name, as if
    // cancelled, and no file would be there to open.
    db->dialogs->onFile = [path](const FileRequest& r) { return r.kind == FileChoice::Save ? path : QString(); };
    Window_Click(w->SpeedButton_Export);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = From_Ansi(f.readAll()).split("\r\n");
    QCOMPARE(lines.first(), QStringLiteral("员工编号,登陆密码,姓名,性别,职务,销售提成率%,最高折扣率%,电话,邮箱,地址,创建时间"));
    QCOMPARE(lines.size(), 4);   // header, two rows, the final line end
    QVERIFY(lines.at(2).startsWith("\tzhang,\t1,\t张三,"));
}

// Exports two employees, deletes one behind the window's back and imports the file. This shows
// that the import understands what the export writes, the tab before each value included.
void TestEmployees::importReadsAnExportedFile()
{
    db->addEmployee(2, "zhang", "张三", QStringLiteral("5"));
    openWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath("employees.csv");
    FileRequest asked;
    // The same path serves the export and the import. The last request is kept, so after the
    // import the caption and filter checked below are those of the import's chooser.
    db->dialogs->onFile = [path, &asked](const FileRequest& r) {
        asked = r;
        return path;
    };
    Window_Click(w->SpeedButton_Export);
    db->exec("DELETE FROM YUAN_GONG_BIAO WHERE ID=2");
    // The row was deleted directly in the database, so the list has to be read again before it
    // agrees with the table.
    w->SpeedButton_AllClick();
    QVERIFY(Wait_For_Searches(w));
    w->SpeedButton_ImportClick();
    QCOMPARE(asked.caption, QStringLiteral("导入"));
    QVERIFY(asked.filter.contains("*.csv"));
    // The exported employee comes back with a new ID from the generator.
    QCOMPARE(db->column("select ID || ':' || XING_MING || ':' || YONG_JIN_LV from YUAN_GONG_BIAO "
                        "where DAI_MA='zhang'"),
             QStringList{QStringLiteral("%1:张三:5.0000").arg(db->currentEmployeeGenerator())});
    // Finding the row in the list, and not only in the table, shows that the import has refreshed
    // the window.
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", "zhang"));
    // The end says how many rows came in: the file's two (the administrator
    // comes in again too).
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("导入完成：共导入 2 行。"));
}

void TestEmployees::gridEditMode()
{
    openWindow();
    TDBGrid* grid = w->DBGrid_YUAN_GONG_BIAO;
    // The entry is hidden in the menu, but its action can still be triggered from code, which is
    // how the mode is switched here.
    QVERIFY(!w->MenuItem_Edit_Mode->isVisible());
    QVERIFY(grid->ReadOnly());
    w->MenuItem_Edit_Mode->trigger();
    QVERIFY(w->MenuItem_Edit_Mode->isChecked());
    QVERIFY(!grid->ReadOnly());
    // Editing works on single cells, so the selection goes from whole rows to items. Leaving the
    // mode must put back both this and the read-only state.
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectItems);
    w->MenuItem_Edit_Mode->trigger();
    QVERIFY(!w->MenuItem_Edit_Mode->isChecked());
    QVERIFY(grid->ReadOnly());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Nothing to edit in an empty list.
    db->exec("DELETE FROM YUAN_GONG_BIAO");
    w->SpeedButton_AllClick();
    QVERIFY(Wait_For_Searches(w));
    // Triggering the action checks it, so with an empty list the handler has to take the check
    // mark off again. Otherwise the menu would claim a mode the grid is not in.
    w->MenuItem_Edit_Mode->trigger();
    QVERIFY(!w->MenuItem_Edit_Mode->isChecked());
    QVERIFY(grid->ReadOnly());
}

void TestEmployees::printsShownRows()
{
    db->addEmployee(2, "zhang", "张三");
    db->addEmployee(3, "li", "李四");
    openWindow();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("employees.pdf");
    // These starting values cannot come from a good run: -1 pages, and Design where Preview is
    // expected. A hook that was not called therefore fails the comparisons below.
    int pages = -1;
    QString title, dateTime, header;
    ReportAction action = ReportAction::Design;
    // The hook receives the finished report in place of a preview window. It runs during the click
    // on Print and writes into this function's locals, so the values can be compared once the
    // click has returned.
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction a) {
        action = a;
        title = report.text("MemoTitle");
        dateTime = report.text("MemoDateTime");
        header = report.text("Memo_DAI_MA");
        // The report is prepared first, because the export and the page count work on prepared
        // pages.
        const PreparedReport& prepared = report.prepare();
        Q_UNUSED(prepared);
        QVERIFY(report.exportPdf(pdf));
        pages = w->frReport1.pageCount();
    });
    // Only the rows shown: a search first.
    QTimer::singleShot(0, [] {
        if (!form_search) return;
        form_search->Edit1->setText("li");
        Window_Click(form_search->BitBtn_OK);
    });
    Window_Click(w->SpeedButton_Search);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->RecordCount(), 1);
    Window_Click(w->SpeedButton_Print);
    QCOMPARE(action, ReportAction::Preview);
    QCOMPARE(title, QStringLiteral("员工资料表"));
    // text() gives the template's text with its placeholders still in it, so the comparison does
    // not depend on the day the test runs.
    QCOMPARE(dateTime, QStringLiteral("时间: [Date] [Time]"));
    QCOMPARE(header, QStringLiteral("员工编号"));
    QCOMPARE(pages, 1);
    QVERIFY(QFile(pdf).size() > 0);
    // The report's data stays readable after printing. Its single row is the one the search left,
    // not the three employees of the table.
    QCOMPARE(w->List_Report_Data.rowCount(), 1);
    QCOMPARE(w->List_Report_Data.value(0, w->List_Report_Data.columnOf("DAI_MA")).toString(), QStringLiteral("li"));
    QVERIFY(db->dialogs->messages().isEmpty());
}

void TestEmployees::printWithoutTemplate()
{
    openWindow();
    // Takes the template away after the window has opened, so it must be looked for when Print is
    // clicked.
    QVERIFY(QFile::remove(Program_Path("reports/employee.lrf")));
    bool shown = false;
    Set_Report_Output_Hook([&](ReportEngine&, ReportAction) { shown = true; });
    Window_Click(w->SpeedButton_Print);
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到报表文件employee.lrf。")});
    // The hook not being called shows that the command stopped at the message and did not go on
    // with an empty report.
    QVERIFY(!shown);
}

void TestEmployees::keys()
{
    db->addEmployee(2, "zhang");
    openWindow();
    // Esc on the editor page goes back to the list.
    Window_Click(w->SpeedButton_Add);
    QVERIFY(w->Edit_DAI_MA->hasFocus());
    Window_Key_Into(w->Edit_DAI_MA, Qt::Key_Escape);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    // Enter moves on; End saves and goes back to the list.
    Window_Click(w->SpeedButton_Add);
    w->Edit_DAI_MA->setText("k1");
    // Enter goes to the next box, Up to the one before. The checks follow the real focus, so an
    // order of the boxes changed in the form shows up here.
    Window_Key_Into(w->Edit_DAI_MA, Qt::Key_Return);
    QVERIFY(w->Edit_MI_MA->hasFocus());
    Window_Key_Into(w->Edit_MI_MA, Qt::Key_Up);
    QVERIFY(w->Edit_DAI_MA->hasFocus());
    // The rate boxes take numbers only, with the money format's decimals.
    w->Edit_ZHE_KOU_LV->setFocus();
    w->Edit_ZHE_KOU_LV->clear();
    // Typed key by key, "1a2.345" gives "12.34": the letter is refused, and so is the third
    // decimal. The 5 is dropped as it is typed, not rounded afterwards.
    Window_Type_Into(w->Edit_ZHE_KOU_LV, "1a2.345");
    QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("12.34"));
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(w->Edit_ZHE_KOU_LV, Qt::Key_Return);
    QVERIFY(w->Edit_DIAN_HUA->hasFocus());
    w->Edit_DI_ZHI->setFocus();
    Window_Key_Into(w->Edit_DI_ZHI, Qt::Key_Return);
    // After the address, the last text box, Enter goes on to the first box of the rights.
    QCOMPARE(QApplication::focusWidget(), w->Right_Box("Q_XIAO_SHOU_KAI_DAN"));
    w->Edit_DI_ZHI->setFocus();
    Window_Key_Into(w->Edit_DI_ZHI, Qt::Key_End);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO where DAI_MA='k1'").toInt(), 1);
    // Insert saves and stays; Home is refused in edit mode (the button is disabled).
    Window_Click(w->SpeedButton_Add);
    w->Edit_DAI_MA->setText("k2");
    // Insert acts as save-and-new: k2 is stored and the page stays open for the next employee.
    Window_Key_Into(w->Edit_DAI_MA, Qt::Key_Insert);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO where DAI_MA='k2'").toInt(), 1);
    Window_Key_Into(w->Edit_DAI_MA, Qt::Key_Escape);
    editEmployee("zhang");
    w->Edit_DAI_MA->setFocus();
    w->Edit_DAI_MA->setText("zhang2");
    // Home is the key for save-and-copy. That command is off in edit mode, so the key must do
    // nothing: the page stays and "zhang2" is not written.
    Window_Key_Into(w->Edit_DAI_MA, Qt::Key_Home);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(db->value("select count(*) from YUAN_GONG_BIAO where DAI_MA='zhang2'").toInt(), 0);
    // Esc on the list page closes the window.
    Window_Key_Into(w->Edit_DAI_MA, Qt::Key_Escape);
    QCOMPARE(currentPage(w), QStringLiteral("TabSheet_List"));
    // A QPointer turns null when its window is destroyed, which makes the two steps visible: Esc
    // only marks the window closed, and Flush_Closed_Windows() frees it.
    QPointer<Tform_employees> guard(w);
    w->DBGrid_YUAN_GONG_BIAO->setFocus();
    Window_Key_Into(w->DBGrid_YUAN_GONG_BIAO, Qt::Key_Escape);
    QVERIFY(w->Is_Closed());
    Flush_Closed_Windows();
    QVERIFY(!guard);
    // The window is already freed. Without this line cleanup() would pass a dangling pointer to
    // End_Window_Test.
    w = nullptr;
}

void TestEmployees::restoreAdministratorCode()
{
    db->exec("UPDATE YUAN_GONG_BIAO SET DAI_MA='Boss' WHERE ID=1");
    // The codes differ in case from the stored 'Boss'. The restore must match them as the rename
    // in the editor does, so both columns end up as admin.
    db->addSaleLine(1, "boss", "BOSS", QDateTime::currentDateTime());
    Change_Session().Employee_Code = "Boss";
    openWindow();
    w->PopupMenu_DBGridPopup();
    QVERIFY(w->MenuItem_to_admin->isVisible());
    // Gives ID 1 its code back and carries the change into the sales lines and the session, so the
    // old sales stay with the administrator.
    w->MenuItem_to_admin->trigger();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("admin账户已恢复，建议退出收银系统，重新登陆一次．")});
    QCOMPARE(db->value("select DAI_MA from YUAN_GONG_BIAO where ID=1").toString(), QStringLiteral("admin"));
    QCOMPARE(db->value("select XIAO_SHOU_YUAN || '/' || SHOU_YIN_YUAN from XIAO_SHOU_BIAO").toString(),
             QStringLiteral("admin/admin"));
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->ZQuery_YUAN_GONG_BIAO->FieldByName("DAI_MA")->AsString(), QStringLiteral("admin"));
    w->PopupMenu_DBGridPopup();
    QVERIFY(!w->MenuItem_to_admin->isVisible());
    db->dialogs->clear();
    // The entry is hidden by now, so its command is called directly. The command checks for itself
    // that admin exists and then only says so.
    w->MenuItem_to_adminClick();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("admin已存在．")});
}

void TestEmployees::statusHints()
{
    openWindow();
    Window_Hover(w->SpeedButton_Add);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("点击此按钮，添加新员工资料。快捷键：Alt+A。"));
    // Moving away must put back both panels, the prefix and the default text, and not leave the
    // button's hint standing.
    Window_Hover_Away(w->SpeedButton_Add);
    QCOMPARE(w->StatusBar1->PanelText(0), Look().Status_Hint_Prefix);
    QCOMPARE(w->StatusBar1->PanelText(1), Look().Status_Default_Text);
    // The save button of the page Add opens.
    Window_Click(w->SpeedButton_Add);
    // This button stands on the editor page, so the page has to be open before the mouse can be
    // moved over it.
    Window_Hover(w->BitBtn_Save);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("点击此按钮，保存当前员工资料，返回员工列表。快捷键：End。"));
}

// Provides the main function with the QApplication that widgets need. The moc file has to be
// included after it because a class with Q_OBJECT declared in a .cpp file gets its generated code
// that way; without it the test does not link.
QTEST_MAIN(TestEmployees)
#include "test_employees.moc"
