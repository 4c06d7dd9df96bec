// The supplier list's pop-up reaches the windows the main window opens: the
// supply records of the current supplier (this month's lines of that
// supplier, letter case ignored), the SMS window with its telephone and name,
// and the first and last rows.
#include "shell/main_window_fixture.h"

#include "core/db_helpers.h"
#include "core/sql.h"
#include "members/unit_sms.h"
#include "purchasing/unit_supplier_records.h"
#include "purchasing/unit_suppliers.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

class TestPurchasingLauncher : public QObject {
    Q_OBJECT
private slots:
    void supplierListMenu();
};

namespace {
QAction* Menu_Entry(QMenu* menu, const char* name)
{
    return menu->findChild<QAction*>(QString::fromLatin1(name));
}
} // namespace

void TestPurchasingLauncher::supplierListMenu()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Connection& c = Shared_Connection();
    Sql_Exec(c, QStringLiteral("insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG, DIAN_HUA) values (1, '甲公司', '1')"));
    Sql_Exec(c, QStringLiteral("insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG, DIAN_HUA) values (2, 'Acme', ' 13800000002 ')"));
    Sql_Exec(c, QStringLiteral("insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG, DIAN_HUA) values (3, '丙公司', '3')"));
    const char* lines[] = {
        "(1, 7, 'T1', '可乐', 2, 10, 20, 'ACME', CURRENT_TIMESTAMP)",
        "(2, 8, 'T2', '雪碧', 3, 4, 12, 'acme', CURRENT_TIMESTAMP)",
        "(3, 7, 'T1', '可乐', 2, 1, 2, 'Acme', '2001-05-05 10:00:00')",
        "(4, 7, 'T1', '可乐', 2, 5, 10, '甲公司', CURRENT_TIMESTAMP)",
    };
    for (const char* l : lines)
        Sql_Exec(c, QStringLiteral("insert into JIN_HUO_BIAO (ID, ID1, TIAO_MA, PIN_MING, JIN_JIA, SHU_LIANG, JIN_E, "
                                   "GONG_YING_SHANG, SHI_JIAN) values ")
                        + QString::fromUtf8(l));
    f.main->Open_Suppliers_List();
    Wait_For_Openings();
    QVERIFY(form_suppliers);
    QMenu* menu = form_suppliers->PopupMenu_DBGrid;
    for (const char* name : {"MenuItem_Locate", "MenuItem_Go_To_First", "MenuItem_Go_To_Last", "MenuItem_Send_SMS",
                             "MenuItem_Supplier_Records"})
        QVERIFY2(Menu_Entry(menu, name), name);
    QCOMPARE(Menu_Entry(menu, "MenuItem_Send_SMS")->text(), QStringLiteral("发送短信"));
    QCOMPARE(Menu_Entry(menu, "MenuItem_Supplier_Records")->text(), QStringLiteral("供货记录"));
    QCOMPARE(menu->findChild<QMenu*>(QStringLiteral("MenuItem_Go_To"))->title(), QStringLiteral("转到"));

    // 转到: the last and the first row.
    TZQuery* list = form_suppliers->List_Query;
    Menu_Entry(menu, "MenuItem_Go_To_Last")->trigger();
    Wait_For_Openings();
    QCOMPARE(list->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    Menu_Entry(menu, "MenuItem_Go_To_First")->trigger();
    Wait_For_Openings();
    QCOMPARE(list->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    // 查找 through the pop-up finds the supplier by name.
    dialogs.answerInput(QStringLiteral("acme"));
    Menu_Entry(menu, "MenuItem_Locate")->trigger();
    Wait_For_Openings();
    QCOMPARE(list->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);

    // 发送短信: the telephone and the name, trimmed.
    QString shown;
    QTimer::singleShot(0, [&] {
        if (Tform_sms* s = form_sms) {
            shown = s->Memo_Mobile->toPlainText() + u'|' + s->Memo_Text->toPlainText();
            s->reject();
        }
    });
    Menu_Entry(menu, "MenuItem_Send_SMS")->trigger();
    Wait_For_Openings();
    QCOMPARE(shown, QStringLiteral("13800000002|Acme"));

    // 供货记录: this month's lines of the supplier, whatever their letter case.
    Menu_Entry(menu, "MenuItem_Supplier_Records")->trigger();
    Wait_For_Openings();
    QVERIFY(form_supplier_records);
    QVERIFY(Wait_For_Searches(form_supplier_records));   // the lines are read off the window's thread
    QCOMPARE(form_supplier_records->ComboBox_Supplier->currentText(), QStringLiteral("Acme"));
    QCOMPARE(form_supplier_records->ComboBox_Date->currentText(), QStringLiteral("本月"));
    QCOMPARE(form_supplier_records->List_Query->RecordCount(), 2);
    QCOMPARE(form_supplier_records->Edit_DETIAL_Quantity->text(), QStringLiteral("14.00"));
    QCOMPARE(form_supplier_records->Edit_DETIAL_Total->text(), QStringLiteral("32.00"));
    QVERIFY(form_supplier_records->isVisible());
    QCOMPARE(dialogs.messages(), QStringList());
}

QTEST_MAIN(TestPurchasingLauncher)
#include "test_purchasing_launcher.moc"
