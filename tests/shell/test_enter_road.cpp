// Every editor and entry page opened from the menu as a shop opens it, then
// Enter pressed again and again in the box that has the focus: the focus
// walks every shown box of the page, never lands on a button or a hidden
// box, and nothing is saved at the end of the walk.
#include "shell/main_window_fixture.h"

#include "support/scripted_dialogs.h"
#include "support/user_input.h"

#include <QTabWidget>
#include <QtTest>

namespace {

struct Road_Case {
    const char* window;                       // component name
    std::function<void(Tform_main*)> open;
    const char* start;                        // the box the walk starts in ("" : the focused one)
    QStringList boxes;                        // the boxes the walk must reach (empty: all of the page)
    const char* rows;                         // the table nothing may be written to ("" : none)
    const char* row = "";                     // the case's name, where the window has several
};

const QList<Road_Case>& Road_Cases()
{
    static const QList<Road_Case> cases{
        {"form_items", [](Tform_main* m) { m->Open_Items_Add(); }, "", {}, "SHANG_PIN_BIAO"},
        {"form_members", [](Tform_main* m) { m->Open_Members_Add(); }, "", {}, "HUI_YUAN_BIAO"},
        {"form_suppliers", [](Tform_main* m) { m->Open_Suppliers_Add(); }, "", {}, "GONG_YING_SHANG_BIAO"},
        {"form_employees", [](Tform_main* m) { m->Open_Employees_Add(); }, "", {}, "YUAN_GONG_BIAO"},
        {"form_taxes", [](Tform_main* m) { m->Open_Taxes_Add(); }, "", {}, "SHUI_LV_BIAO"},
        {"form_gift_cards", [](Tform_main* m) { m->Open_Gift_Cards_Add(); }, "", {}, "LI_PIN_KA_BIAO"},
        {"form_promo_codes", [](Tform_main* m) { m->Open_Promo_Codes_Add(); }, "", {}, "YOU_HUI_MA_BIAO"},
        // Enter in a barcode box that holds a code looks it up; empty, it walks on.
        {"form_stock_change", [](Tform_main* m) { m->Open_Stock_Change_Add(); }, "DateEdit1", {}, "YI_DONG_BIAO"},
        // Document pages: Enter in the barcode box reads the entry; the
        // header boxes walk on to it.
        {"form_orders", [](Tform_main* m) { m->Open_Purchase_Order(); }, "ComboBox_Mode",
         {"ComboBox_Mode", "ComboBox_Supplier", "DateEdit1", "ComboBox_Person", "Combobox_CANG_KU", "Edit_Enter"},
         "JIN_HUO_BIAO"},
        {"form_stock_taking", [](Tform_main* m) { m->Open_Stock_Taking_Form(); }, "DateEdit1", {}, "PAN_DIAN_BIAO"},
        {"form_stock_trans", [](Tform_main* m) { m->Open_Stock_Trans_Form(); }, "DateEdit1", {}, "DIAO_BO_BIAO"},
        {"form_setups", [](Tform_main* m) { m->Open_Setups_Form(0); }, "", {}, ""},
        {"form_setups", [](Tform_main* m) { m->Open_Setups_Form(1); }, "", {}, "", "form_setups_1"},
        {"form_setups", [](Tform_main* m) { m->Open_Setups_Form(2); }, "", {}, "", "form_setups_2"},
        {"form_setups", [](Tform_main* m) { m->Open_Setups_Form(3); }, "", {}, "", "form_setups_3"},
    };
    return cases;
}

} // namespace

class TestEnterRoad : public QObject {
    Q_OBJECT
private slots:
    void enterWalksTheBoxesAndNeverSaves_data();
    void enterWalksTheBoxesAndNeverSaves();
    void endAndHomeMoveTheCaret_data();
    void endAndHomeMoveTheCaret();
};

void TestEnterRoad::enterWalksTheBoxesAndNeverSaves_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < Road_Cases().size(); ++i)
        QTest::newRow(*Road_Cases()[i].row ? Road_Cases()[i].row : Road_Cases()[i].window) << i;
}

void TestEnterRoad::enterWalksTheBoxesAndNeverSaves()
{
    QFETCH(int, index);
    const Road_Case& c = Road_Cases()[index];
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->activateWindow();
    QApplication::setActiveWindow(f.main);
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    f.exec(QStringLiteral("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), '总仓')"));
    f.exec(QStringLiteral("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), '分仓')"));
    auto count = [&] {
        return QString::fromLatin1(c.rows).isEmpty()
                   ? 0
                   : Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from ") + QLatin1String(c.rows)).toInt();
    };
    const int before = count();
    c.open(f.main);
    TModuleForm* w = Find_Module_Form(QString::fromLatin1(c.window));
    QVERIFY(w);
    auto* pages = qobject_cast<QTabWidget*>(w->Control(QStringLiteral("PageControl1")));
    QVERIFY(pages);
    QWidget* page = pages->currentWidget();
    if (*c.start) w->Control(QString::fromLatin1(c.start))->setFocus(Qt::TabFocusReason);
    QVERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) Type_Text(QStringLiteral("R1"));
    // On a document page the road ends in the barcode box, where Enter reads the entry.
    QList<QWidget*> road{Focused_Control()};
    for (int i = 0; i < 60 && !(road.last() && road.last()->objectName() == QLatin1String("Edit_Enter")); ++i)
        road << Walk_Enter_Road(1).last();

    QList<QWidget*> expected;
    for (const QString& name : c.boxes) expected << w->Control(name);
    const QString faults = Road_Faults(road, page, expected);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QCOMPARE(pages->currentWidget(), page);
    QCOMPARE(count(), before);
    QCOMPARE(dialogs.messages(), QStringList());
}

// One page of each window: the settings' other pages hold few text boxes.
void TestEnterRoad::endAndHomeMoveTheCaret_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < Road_Cases().size(); ++i)
        if (!*Road_Cases()[i].row) QTest::newRow(Road_Cases()[i].window) << i;
}

// End, Home and Insert bound to the save commands: in a box that holds text
// End and Home move the caret and nothing is saved or copied.
void TestEnterRoad::endAndHomeMoveTheCaret()
{
    QFETCH(int, index);
    const Road_Case& c = Road_Cases()[index];
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->activateWindow();
    QApplication::setActiveWindow(f.main);
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    auto count = [&] {
        return QString::fromLatin1(c.rows).isEmpty()
                   ? 0
                   : Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from ") + QLatin1String(c.rows)).toInt();
    };
    const int before = count();
    c.open(f.main);
    TModuleForm* w = Find_Module_Form(QString::fromLatin1(c.window));
    QVERIFY(w);
    auto* pages = qobject_cast<QTabWidget*>(w->Control(QStringLiteral("PageControl1")));
    QWidget* page = pages->currentWidget();
    QLineEdit* box = nullptr;
    // Not a barcode box: leaving it looks the typed code up.
    for (QWidget* b : Entry_Boxes(page))
        if ((box = qobject_cast<QLineEdit*>(b)) && !box->objectName().startsWith(QLatin1String("Edit_TIAO_MA"))) break;
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    Type_Text(QStringLiteral("12"));
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Home}) {
        Press_Key(key);
        QCOMPARE(box->cursorPosition(), key == Qt::Key_Home ? 0 : 2);
        QCOMPARE(pages->currentWidget(), page);
    }
    QCOMPARE(box->text(), QStringLiteral("12"));
    QCOMPARE(count(), before);
    QCOMPARE(dialogs.texts(), QStringList());
}

QTEST_MAIN(TestEnterRoad)
#include "test_enter_road.moc"
