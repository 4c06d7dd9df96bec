// The import windows inside the real main window: the item list's
// "批量导入(&I)" and the member list's "批量导入(&I)" open their import window
// hosted like every module window, once; a second click brings it forward.
#include "shell/main_window_fixture.h"

#include "catalogue/unit_import_item.h"
#include "catalogue/unit_items.h"
#include "members/unit_import_member.h"
#include "members/unit_members.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

class TestImportLauncher : public QObject {
    Q_OBJECT
private slots:
    void itemImportFromItemList();
    void memberImportFromMemberList();
};

void TestImportLauncher::itemImportFromItemList()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(form_items);
    Window_Click(form_items->SpeedButton_Import);
    QVERIFY(form_import_item);
    QCOMPARE(Find_Module_Form("form_import_item"), form_import_item);
    QVERIFY(form_import_item->Frame());
    Tform_import_item* first = form_import_item;
    // The item list brought forward again (the menu's entry for it), and
    // its import button clicked again.
    f.main->Action("MenuItem_Item_Window")->trigger();
    Window_Click(form_items->SpeedButton_Import);
    QCOMPARE(form_import_item, first);
    QCOMPARE(Open_Module_Forms().count(first), 1);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestImportLauncher::memberImportFromMemberList()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScriptedDialogs dialogs;
    f.main->Open_Members_List();
    Wait_For_Openings();
    QVERIFY(form_members);
    Window_Click(form_members->BitBtn_Import);
    QVERIFY(form_import_member);
    QCOMPARE(Find_Module_Form("form_import_member"), form_import_member);
    QVERIFY(form_import_member->Frame());
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(TestImportLauncher)
#include "test_import_launcher.moc"
