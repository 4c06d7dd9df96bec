// A right added the way a developer adds one: a row at the end of the rights
// table (the next box, written last) and its column added to YUAN_GONG_BIAO.
// With nothing else changed, the employee editor shows its check box and
// writes it, the launcher's right check asks for it, and the free
// statements' reader reads it through the employees' view.
#include "main_window_fixture.h"
#include "reports/reader_clerk.h"

#include "core/reader_user.h"
#include "core/rights_table.h"
#include "shell/unit_employees.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

const QString kColumn = QStringLiteral("Q_CE_SHI_QUAN_XIAN");
const QString kRefused = QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。");

// The new right's row while the returned handle lives: shown, its box the
// next after the table's, written after the others.
std::shared_ptr<void> Add_Test_Right()
{
    const int next = int(Employee_Right_Table().size());
    Employee_Right_Table().push_back(
        {"Q_CE_SHI_QUAN_XIAN", "测试权限", "测试功能的权限", Employee_Right::Shown, next, next});
    return std::shared_ptr<void>(nullptr, [](void*) { Employee_Right_Table().pop_back(); });
}

// The column as the schema upgrade adds a right's: a flag at the table's end.
void Add_Right_Column(Connection& c)
{
    Sql_Exec(c, QStringLiteral("ALTER TABLE YUAN_GONG_BIAO ADD Q_CE_SHI_QUAN_XIAN D_BOOLEAN"));
}

} // namespace

class TestAddedRight : public QObject {
    Q_OBJECT
private slots:
    void editorShowsAndWritesIt();
    void launcherAsksForIt_data();
    void launcherAsksForIt();
    void readerReadsIt();
};

// Its box: named, captioned and hinted as its row says, shown at its place
// (the 37th box: row 18, left column), checked for a new employee; the
// editor writes it as it writes every right (checked 1, cleared 0) and
// loads it back.
void TestAddedRight::editorShowsAndWritesIt()
{
    const auto right = Add_Test_Right();
    auto db = std::make_unique<EmployeeDatabaseFixture>();
    QVERIFY2(db->start(), qPrintable(db->folder.error()));
    Add_Right_Column(Shared_Connection());
    Tform_employees* w = new Tform_employees;
    w->resize(1100, 650);
    QVERIFY(Show_Active(w));

    Window_Click(w->SpeedButton_Add);
    QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_Add"));
    auto* box = w->findChild<QCheckBox*>(QStringLiteral("CheckBox_Q_CE_SHI_QUAN_XIAN"));
    QVERIFY(box);
    QCOMPARE(w->Right_Box(kColumn), box);
    QCOMPARE(box->text(), QStringLiteral("测试权限"));
    QVERIFY(box->isVisible());
    QVERIFY(box->isChecked());
    auto* grid = qobject_cast<QGridLayout*>(w->GroupBox_Quan_Xian->layout());
    QVERIFY(grid);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 18);
    QCOMPARE(column, 0);
    QCOMPARE(w->Hint_Of(box), QStringLiteral("点击选中此复选框，则当前员工具有测试功能的权限；反之，则没有此权限。"
                                             "按Tab或Enter转到下一个复选框,按Shift+Tab转到上一个复选框。"));

    // A new employee without the right.
    w->Edit_DAI_MA->setText(QStringLiteral("li"));
    Window_Mouse_Click(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QVERIFY(!box->isChecked());
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->column(QStringLiteral("select Q_CE_SHI_QUAN_XIAN from YUAN_GONG_BIAO where DAI_MA='li'")),
             QStringList{"0"});
    QCOMPARE(db->column(QStringLiteral("select Q_XIAO_SHOU_KAI_DAN from YUAN_GONG_BIAO where DAI_MA='li'")),
             QStringList{"1"});

    // Edited: the box shows what is stored; granted, it is written 1.
    QVERIFY(w->ZQuery_YUAN_GONG_BIAO->Locate("DAI_MA", QStringLiteral("li")));
    Window_Click(w->SpeedButton_Edit);
    QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_Add"));
    QVERIFY(!box->isChecked());
    Window_Mouse_Click(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    Window_Click(w->BitBtn_Save);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(db->column(QStringLiteral("select Q_CE_SHI_QUAN_XIAN from YUAN_GONG_BIAO where DAI_MA='li'")),
             QStringList{"1"});
    QCOMPARE(db->dialogs->texts(), QStringList());
    End_Window_Test(w, db);
}

void TestAddedRight::launcherAsksForIt_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("granted");
    QTest::newRow("NULL grants") << QVariant() << true;
    QTest::newRow("1 grants") << QVariant(1) << true;
    QTest::newRow("0 refuses") << QVariant(0) << false;
}

// The launcher's right check asks the employee's row for the new right as
// for any other; once the row is gone from the table, the name is no right
// and is refused whatever the column holds.
void TestAddedRight::launcherAsksForIt()
{
    QFETCH(QVariant, value);
    QFETCH(bool, granted);
    auto right = Add_Test_Right();
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Add_Right_Column(c);
        Add_Employee(c, 2, QStringLiteral("clerk"), QStringLiteral("1"), kColumn, value);
        c.close();
    }
    QVERIFY(f.start(QStringLiteral("clerk"), QStringLiteral("1")));
    QCOMPARE(f.main->Has_Module_Right(kColumn), granted);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(f.main->Check_Module_Right(kColumn), granted);
    QCOMPARE(dialogs.messages(), granted ? QStringList() : QStringList{kRefused});
    QCOMPARE(f.main->Pass_Gate({Module_Gate::Right, kColumn}, true), granted);

    right.reset();
    dialogs.clear();
    QVERIFY(!f.main->Has_Module_Right(kColumn));
    QVERIFY(!f.main->Check_Module_Right(kColumn));
    QCOMPARE(dialogs.messages(), QStringList{kRefused});
}

// The reader reads the employees through the program's view, which names
// the rights of the table that the database has: a column added by hand is
// not read until it is a right of the table; then the next start makes the
// view again with it, at its end, and the reader reads it. A database
// without the column is not troubled by the right.
void TestAddedRight::readerReadsIt()
{
    Either_Engine db(false);
    QVERIFY2(db.start(), qPrintable(db.error));
    Connection& c = Shared_Connection();
    QStringList employees = relationColumns(QStringLiteral("YUAN_GONG_BIAO"));
    QVERIFY(employees.removeAll(QStringLiteral("MI_MA")) == 1);
    QCOMPARE(relationColumns(QStringLiteral("V_YUAN_GONG_BIAO")), employees);

    // The right in the table, the database without its column.
    {
        const auto right = Add_Test_Right();
        db.restart();
        QCOMPARE(relationColumns(QStringLiteral("V_YUAN_GONG_BIAO")), employees);
        QCOMPARE(readAsReader(QStringLiteral("select DAI_MA from V_YUAN_GONG_BIAO where ID=900")), QStringList{"001"});
    }

    // The column, not yet a right of the table.
    Add_Right_Column(c);
    Sql_Exec(c, QStringLiteral("UPDATE YUAN_GONG_BIAO SET Q_CE_SHI_QUAN_XIAN=0 WHERE ID=900"));
    db.restart();
    QCOMPARE(relationColumns(QStringLiteral("V_YUAN_GONG_BIAO")), employees);
    QCOMPARE(readAsReader(QStringLiteral("select Q_CE_SHI_QUAN_XIAN from V_YUAN_GONG_BIAO where ID=900")), QStringList());

    // A right of the table.
    const auto right = Add_Test_Right();
    db.restart();
    QCOMPARE(relationColumns(QStringLiteral("V_YUAN_GONG_BIAO")), employees + QStringList{kColumn});
    QCOMPARE(readAsReader(QStringLiteral("select Q_CE_SHI_QUAN_XIAN from V_YUAN_GONG_BIAO where ID=900")),
             QStringList{"0"});
    // The password stays unread.
    QCOMPARE(readAsReader(QStringLiteral("select MI_MA from V_YUAN_GONG_BIAO where ID=900")), QStringList());
    Shared_Connection().close();
}

QTEST_MAIN(TestAddedRight)
#include "test_added_right.moc"
