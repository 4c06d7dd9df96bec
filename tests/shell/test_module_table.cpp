// The table of module windows: every row opens its window; the launcher's
// registry, the menu bar, the "显示窗口" menu, the home panel, the employee
// editor's rights and the search dialog hold exactly the table's windows; a
// row added here shows in each of them.
#include "fake_modules.h"
#include "main_window_fixture.h"

#include "core/rights_table.h"
#include "core/sql.h"
#include "shell/module_windows.h"
#include "shell/unit_employees.h"
#include "shell/unit_home.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "widgets/unit_search.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSet>
#include <QToolButton>
#include <QtTest>

namespace {

QString latin(const char* text) { return QString::fromLatin1(text); }

void closeAll()
{
    for (TModuleForm* w : Open_Module_Forms())
        if (w->objectName().compare(QLatin1String("form_home"), Qt::CaseInsensitive) != 0) w->Close_Form();
    Flush_Deleted_Windows();
}

// The buttons of the home panel that are the panel's own (backup, restore,
// help, web site), not a module window's.
const QStringList Home_Own_Buttons{"SpeedButton_Backup", "SpeedButton_Restore", "SpeedButton_Helps",
                                   "SpeedButton_WebSites"};

} // namespace

class TestModuleTable : public QObject {
    Q_OBJECT
private slots:
    void everyRowOpensItsWindow();
    void menuBarHoldsTheTablesEntries();
    void homePanelHoldsTheTablesButtons();
    void rightsSearchTablesAndRegistryHoldTheTable();
    void addedRowShowsEverywhere();
};

// Each row's plain opening opens its window, of its class; a second opening
// brings the same window forward.
void TestModuleTable::everyRowOpensItsWindow()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    for (const Module_Window_Row& r : Module_Windows()) {
        QVERIFY2(r.open, r.component);
        r.open(*f.main);
        Wait_For_Openings();
        TModuleForm* w = Find_Module_Form(latin(r.component));
        QVERIFY2(w, r.component);
        QVERIFY2(Wait_For_Searches(w), r.component);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), latin(r.window));
        r.open(*f.main);
        Wait_For_Openings();
        QCOMPARE(Find_Module_Form(latin(r.component)), w);
        closeAll();
    }
    QCOMPARE(dialogs.texts(), QStringList());
}

// Every menu entry of the table sits in its menu with its caption, shown or
// hidden as the row says; the "显示窗口" menu lists exactly the rows that
// have an entry there, in the table's order.
void TestModuleTable::menuBarHoldsTheTablesEntries()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QSet<QString> names;
    for (const Module_Window_Row& r : Module_Windows())
        for (const Module_Menu_Entry& e : r.menu) {
            QVERIFY2(!names.contains(latin(e.name)), e.name);   // one entry, one row
            names << latin(e.name);
            QAction* a = f.main->Action(latin(e.name));
            QVERIFY2(a, e.name);
            QMenu* menu = qobject_cast<QMenu*>(a->parent());
            QVERIFY2(menu, e.name);
            QCOMPARE(menu->objectName(), latin(e.menu));
            QVERIFY2(menu->actions().contains(a), e.name);
            QCOMPARE(a->text(), QString::fromUtf8(e.caption));
            if (e.hidden) QVERIFY2(!a->isVisible(), e.name);
        }
    QStringList shown;
    QStringList expected;
    for (const Module_Window_Row& r : Module_Windows())
        if (r.show_entry) expected << latin(r.show_entry) + QLatin1Char('=') + latin(r.component);
    for (const auto& [action, window] : f.main->Show_Window_Entries()) shown << action->objectName() + QLatin1Char('=') + window;
    QCOMPARE(shown, expected);
    QStringList inMenu;
    for (QAction* a : f.main->MenuItem_Show_Window->actions()) inMenu << a->objectName();
    for (QString& e : expected) e = e.section(QLatin1Char('='), 0, 0);
    QCOMPARE(inMenu, expected);
}

// The home panel's buttons are the table's (and the panel's four own), each
// in its group with its caption and letter key; the key opens its window.
void TestModuleTable::homePanelHoldsTheTablesButtons()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QVERIFY(form_home);
    QStringList expected = Home_Own_Buttons;
    for (const Module_Window_Row& r : Module_Windows())
        for (const Module_Home_Button& b : r.home) {
            expected << latin(b.name);
            auto* button = form_home->findChild<QToolButton*>(latin(b.name));
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromUtf8(b.caption));
            QCOMPARE(form_home->Button_For_Key(b.key), button);
            auto* group = qobject_cast<QGroupBox*>(button->parentWidget());
            QVERIFY2(group, b.name);
            QCOMPARE(group->objectName(), latin(b.group));
        }
    QStringList buttons;
    for (QToolButton* b : form_home->TabSheet_Nav->findChildren<QToolButton*>()) buttons << b->objectName();
    buttons.sort();
    expected.sort();
    QCOMPARE(buttons, expected);
    // Each letter opens its row's window (the rows of one window once).
    for (const Module_Window_Row& r : Module_Windows()) {
        if (r.home.empty()) continue;
        Press_Main_Window_Key(f.main, r.home.front().key);
        QVERIFY2(Find_Module_Form(latin(r.component)), r.component);
        QVERIFY2(Wait_For_Searches(Find_Module_Form(latin(r.component))), r.component);
        closeAll();
    }
    QCOMPARE(dialogs.texts(), QStringList());
}

// The registry holds exactly the table's windows; every right of a row is a
// right of the rights table and a box of the employee editor; every search table leads to its row's window.
void TestModuleTable::rightsSearchTablesAndRegistryHoldTheTable()
{
    QStringList components;
    for (const Module_Window_Row& r : Module_Windows()) components << latin(r.component).toLower();
    components.sort();
    QCOMPARE(Registered_Module_Forms(), components);

    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->Open_Employees_Add();
    Wait_For_Openings();
    auto* editor = qobject_cast<Tform_employees*>(Find_Module_Form(QStringLiteral("form_employees")));
    QVERIFY(editor);
    for (const Module_Window_Row& r : Module_Windows()) {
        if (r.gate.kind == Module_Gate::Right) {
            QVERIFY2(Find_Employee_Right(r.gate.right), r.component);
            QVERIFY2(editor->Right_Box(r.gate.right), r.component);
            QVERIFY2(Employee_Right_Save_Order().contains(r.gate.right), r.component);
        }
        for (const QString& table : r.search_tables) QCOMPARE(Search_Target_Window(table), latin(r.component));
    }
}

// A row added to the table: its window opens through the launcher behind its
// right, its menu entry, "显示窗口" entry, home button and letter, right and
// search table are there, and the main window places, refreshes and enables
// it with the others.
void TestModuleTable::addedRowShowsEverywhere()
{
    const auto kept = Keep_Form_Registration(QStringLiteral("form_extra"));
    FakeListWindow*& extra = Register_Fake_List_Window(QStringLiteral("form_extra"));
    // A new window's right is a new row of the rights table, its box the
    // next one, written last.
    const int next = int(Employee_Right_Table().size());
    Employee_Right_Table().push_back({"Q_EXTRA_WINDOW", "附加窗口", nullptr, Employee_Right::Shown, next, next});
    const std::shared_ptr<void> removeRight(nullptr, [](void*) { Employee_Right_Table().pop_back(); });
    Module_Window_Row row{"form_extra", "FakeListWindow", "Items_Entries",
                          {Module_Gate::Right, QStringLiteral("Q_EXTRA_WINDOW")}};
    const Module_Opener open = [](Tform_main& m) { m.Open_Module_Window(QStringLiteral("form_extra")); };
    row.menu = {{"MenuItem_Sales", "MenuItem_Extra", "附加窗口", open}};
    row.show_entry = "MenuItem_Extra_Window";
    row.show_caption = "附加窗口";
    row.home = {{"GroupBox_Datas", "SpeedButton_Extra", "附加窗口(&X)", "附加窗口。快捷键：X。", Qt::Key_X, open}};
    row.search_tables = {QStringLiteral("EXTRA_BIAO")};
    row.open = open;
    Module_Windows().push_back(row);
    const std::shared_ptr<void> removeRow(nullptr, [](void*) {
        Module_Windows().pop_back();
        Register_Search_Table(QStringLiteral("EXTRA_BIAO"), QString());
    });
    Register_Module_Search_Tables();
    QCOMPARE(Search_Target_Window(QStringLiteral("EXTRA_BIAO")), QStringLiteral("form_extra"));

    MainWindowFixture f;
    ScriptedDialogs dialogs;
    {
        // A new window's right is a new column of the employee table.
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Sql_Exec(c, QStringLiteral("ALTER TABLE YUAN_GONG_BIAO ADD Q_EXTRA_WINDOW SMALLINT"));
        c.close();
    }
    QVERIFY(f.start());
    // Its right: a box of the editor, a column the launcher asks for.
    f.main->Open_Employees_Add();
    Wait_For_Openings();
    auto* editor = qobject_cast<Tform_employees*>(Find_Module_Form(QStringLiteral("form_employees")));
    QVERIFY(editor);
    QCheckBox* box = editor->Right_Box(QStringLiteral("Q_EXTRA_WINDOW"));
    QVERIFY(box);
    QVERIFY(!box->isHidden());
    QCOMPARE(box->text(), QStringLiteral("附加窗口"));
    closeAll();

    // Its menu entry, last of its menu, opens it; its "显示窗口" entry is last.
    QAction* entry = f.main->Action(QStringLiteral("MenuItem_Extra"));
    QVERIFY(entry);
    QCOMPARE(f.main->MenuItem_Sales->actions().last(), entry);
    QCOMPARE(f.main->MenuItem_Show_Window->actions().last()->objectName(), QStringLiteral("MenuItem_Extra_Window"));
    entry->trigger();
    Wait_For_Openings();
    QVERIFY(extra);
    QCOMPARE(f.main->Show_Window_Entries().last().second, QStringLiteral("form_extra"));

    // Placed, refreshed and enabled with the others.
    f.main->resize(f.main->width() + 40, f.main->height());
    QCoreApplication::processEvents();
    QCOMPARE(extra->Frame()->width(), f.main->Module_Place().width());
    f.main->Refresh_Module_Forms();
    QCOMPARE(extra->reopened, 1);
    f.main->Enable_Module_Forms(false);
    QVERIFY(!extra->isEnabled());
    f.main->Enable_Module_Forms(true);
    QVERIFY(extra->isEnabled());
    closeAll();
    QVERIFY(!extra);

    // Its home button and letter open it.
    auto* button = form_home->findChild<QToolButton*>(QStringLiteral("SpeedButton_Extra"));
    QVERIFY(button);
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("GroupBox_Datas"));
    Press_Main_Window_Key(f.main, Qt::Key_X);
    QVERIFY(extra);
    QCOMPARE(dialogs.texts(), QStringList());
}

QTEST_MAIN(TestModuleTable)
#include "test_module_table.moc"
