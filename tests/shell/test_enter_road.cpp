// ctest: one program per function
// Every editor and entry page opened from the menu as a shop opens it, then
// Enter pressed again and again in the box that has the focus: the focus
// walks every shown box of the page, never lands on a button or a hidden
// box, and nothing is saved at the end of the walk. Tab and Shift+Tab leave
// every box; End presses the save button from a box that holds text; every
// caption that names a key with "&" takes the focus to its box with Alt.
#include "shell/main_window_fixture.h"

#include "shell/unit_home.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTableView>
#include <QSignalSpy>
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
        {"form_income_expense", [](Tform_main* m) { m->Open_Income_Expense_Add(); }, "", {}, "SHOU_ZHI_BIAO"},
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
    void homeMovesTheCaretEndSaves_data();
    void homeMovesTheCaretEndSaves();
    void tabLeavesEveryBox_data();
    void tabLeavesEveryBox();
    void captionKeysReachTheirBoxes_data();
    void captionKeysReachTheirBoxes();
    void homeFromAListBringsBackTheHomePanel_data();
    void homeFromAListBringsBackTheHomePanel();
};

namespace {

// The case's window opened from the menu on a shop with two warehouses, the
// main window active.
struct Opened_Case {
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    TModuleForm* w = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* page = nullptr;

    bool open(const Road_Case& c)
    {
        if (!f.start()) return false;
        f.main->activateWindow();
        QApplication::setActiveWindow(f.main);
        if (!QTest::qWaitForWindowActive(f.main)) return false;
        f.exec(QStringLiteral("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), '总仓')"));
        f.exec(QStringLiteral("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), '分仓')"));
        c.open(f.main);
        Wait_For_Openings();
        w = Find_Module_Form(QString::fromLatin1(c.window));
        pages = w ? qobject_cast<QTabWidget*>(w->Control(QStringLiteral("PageControl1"))) : nullptr;
        page = pages ? pages->currentWidget() : nullptr;
        return page != nullptr;
    }
};

// The rows of the table the case's window writes to (0 for a window without one).
int Rows_Written(const Road_Case& c)
{
    return *c.rows ? Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from ") + QLatin1String(c.rows)).toInt()
                   : 0;
}

void Add_Case_Rows(bool firstPageOnly)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < Road_Cases().size(); ++i)
        if (!firstPageOnly || !*Road_Cases()[i].row)
            QTest::newRow(*Road_Cases()[i].row ? Road_Cases()[i].row : Road_Cases()[i].window) << i;
}

} // namespace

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
    const int before = Rows_Written(c);
    c.open(f.main);
    Wait_For_Openings();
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
    QCOMPARE(Rows_Written(c), before);
    QCOMPARE(dialogs.messages(), QStringList());
}

// One page of each window: the settings' other pages hold few text boxes.
void TestEnterRoad::homeMovesTheCaretEndSaves_data() { Add_Case_Rows(true); }

// End and Home are bound to the save and copy commands: in a box that holds
// text Home moves the caret and copies nothing, End presses the save button.
void TestEnterRoad::homeMovesTheCaretEndSaves()
{
    QFETCH(int, index);
    const Road_Case& c = Road_Cases()[index];
    Opened_Case o;
    QVERIFY(o.open(c));
    QLineEdit* box = nullptr;
    // Not a barcode box: leaving it looks the typed code up.
    for (QWidget* b : Entry_Boxes(o.page))
        if ((box = qobject_cast<QLineEdit*>(b)) && !box->objectName().startsWith(QLatin1String("Edit_TIAO_MA"))) break;
    QVERIFY(box);
    auto* save = o.page->findChild<QAbstractButton*>(QStringLiteral("BitBtn_Save"));
    if (!save) save = o.w->findChild<QAbstractButton*>(QStringLiteral("BitBtn_OK"));
    QVERIFY(save && save->isVisible());
    QSignalSpy saved(save, &QAbstractButton::clicked);
    const int before = Rows_Written(c);
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    Type_Text(QStringLiteral("12"));
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Home}) {
        Press_Key(key);
        QCOMPARE(box->cursorPosition(), key == Qt::Key_Home ? 0 : 1);
        QCOMPARE(o.pages->currentWidget(), o.page);
    }
    QCOMPARE(box->text(), QStringLiteral("12"));
    // Nothing saved or copied, by the button or any other road: no row
    // written, no message (the settings say when they are saved).
    QCOMPARE(saved.count(), 0);
    QCOMPARE(Rows_Written(c), before);
    QCOMPARE(o.dialogs.texts(), QStringList());
    Press_Key(Qt::Key_End);
    QCOMPARE(saved.count(), 1);
}

void TestEnterRoad::tabLeavesEveryBox_data() { Add_Case_Rows(false); }

// Tab and Shift+Tab move on from every shown box of the page, the money and
// quantity boxes included: a digit typed after Tab never lands in the box left.
void TestEnterRoad::tabLeavesEveryBox()
{
    QFETCH(int, index);
    Opened_Case o;
    QVERIFY(o.open(Road_Cases()[index]));
    // (The receipt page holds memos only: Tab there is the memo's own.)
    const QList<QWidget*> boxes = Entry_Boxes(o.page);
    QStringList stuck;
    for (QWidget* box : boxes) {
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            if (!box->isVisible() || !box->isEnabled()) continue;
            box->setFocus(Qt::TabFocusReason);
            if (Focused_Control() != box) continue;       // a box that hands its focus on by itself
            Press_Key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            if (Focused_Control() == box)
                stuck << box->objectName() + (key == Qt::Key_Tab ? QStringLiteral(" (Tab)") : QStringLiteral(" (Shift+Tab)"));
        }
    }
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("the focus stayed in ") + stuck.join(QStringLiteral(", "))));
}

void TestEnterRoad::captionKeysReachTheirBoxes_data() { Add_Case_Rows(false); }

// A caption naming a key with "&" shows it underlined, not as a literal "&"
// (it has its box as buddy), and Alt with the key moves the focus there.
void TestEnterRoad::captionKeysReachTheirBoxes()
{
    QFETCH(int, index);
    Opened_Case o;
    QVERIFY(o.open(Road_Cases()[index]));
    QStringList literal;
    QList<QLabel*> keyed;
    for (QLabel* label : o.w->findChildren<QLabel*>()) {
        if (!label->isVisible() || QKeySequence::mnemonic(label->text()).isEmpty()) continue;
        if (!label->buddy()) literal << label->text();
        else keyed << label;
    }
    QVERIFY2(literal.isEmpty(), qPrintable(QStringLiteral("shown with \"&\": ") + literal.join(QStringLiteral(", "))));
    for (QLabel* label : keyed) {
        QWidget* box = label->buddy();
        if (!box->isVisible() || !box->isEnabled()) continue;
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        // Away from the box, then Alt with the caption's key.
        for (QWidget* other : Entry_Boxes(o.page))
            if (other != box && !box->isAncestorOf(other)) {
                other->setFocus(Qt::TabFocusReason);
                break;
            }
        Window_Key_Into(QApplication::focusWidget(), Qt::Key(key[0].key()), Qt::AltModifier);
        QWidget* at = QApplication::focusWidget();
        QVERIFY2(at == box || box->isAncestorOf(at),
                 qPrintable(label->text() + QStringLiteral(" moved the focus to ") + (at ? at->objectName() : QStringLiteral("nothing"))));
        o.dialogs.clear();
    }
}

void TestEnterRoad::homeFromAListBringsBackTheHomePanel_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("items") << "form_items";
    QTest::newRow("members") << "form_members";
    QTest::newRow("suppliers") << "form_suppliers";
    QTest::newRow("employees") << "form_employees";
}

// Home brings back the home panel from a back-office window's list, its grid
// having the focus, as it does everywhere; the window stays open behind it.
void TestEnterRoad::homeFromAListBringsBackTheHomePanel()
{
    QFETCH(QString, window);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    if (window == "form_items") f.main->Open_Items_List();
    else if (window == "form_members") f.main->Open_Members_List();
    else if (window == "form_suppliers") f.main->Open_Suppliers_List();
    else f.main->Open_Employees_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    TModuleForm* w = Find_Module_Form(window);
    QVERIFY(w);
    QCOMPARE(f.main->MdiArea_Modules->activeSubWindow(), w->Frame());
    form_home->PageControl1->setCurrentWidget(form_home->TabSheet_Help);
    QTableView* grid = nullptr;
    for (QTableView* g : w->findChildren<QTableView*>())
        if (g->isVisible()) {
            grid = g;
            break;
        }
    QVERIFY(grid);
    grid->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    Window_Key_Into(grid, Qt::Key_Home);
    QCOMPARE(f.main->MdiArea_Modules->activeSubWindow(), form_home->Frame());
    QCOMPARE(form_home->PageControl1->currentWidget(), form_home->TabSheet_Nav);
    QVERIFY(Find_Module_Form(window));
    QVERIFY(dialogs.texts().isEmpty());
}

QTEST_MAIN(TestEnterRoad)
#include "test_enter_road.moc"
