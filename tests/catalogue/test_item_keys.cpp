// The item window at the keyboard and the mouse, as a shop enters an item:
// Enter walks every box of the editor in screen order, the prices included,
// and never saves; prices typed after a click or an Enter are stored as
// typed; Home moves the caret in a box that holds text while End saves from
// any box; the list's column widths are kept only as the user set them.
#include "catalogue_fixture.h"

#include "catalogue/unit_items.h"
#include "shell/main_window_fixture.h"
#include "widgets/form_helpers.h"
#include "support/user_input.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

QString pageOf(TForm_Items* w) { return w->PageControl1->currentWidget()->objectName(); }
QWidget* focused() { return Focused_Control(); }
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Press_Key(key, mods); }
void type(const QString& text) { Type_Text(text); }

} // namespace

class TestItemKeys : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    TForm_Items* w = nullptr;

    void openAdd()
    {
        w = new TForm_Items;
        QVERIFY(Wait_For_Searches());
        w->resize(1200, 700);
        QVERIFY(Show_Active(w));
        Window_Click(w->SpeedButton_Add);
        QCOMPARE(pageOf(w), QStringLiteral("TabSheet_Add"));
        QCOMPARE(focused(), static_cast<QWidget*>(w->Edit_Tiao_Ma));
    }
    int items() { return db->count("select count(*) from SHANG_PIN_BIAO"); }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanup() { End_Window_Test(w, db); }

    void enterWalksEveryBoxAndNeverSaves();
    void typedPricesAreStored();
    void editingKeysStayInTheBoxes();
    void tabMovesOnFromThePrices();
    void columnWidthsAsTheUserSetThem();
};

void TestItemKeys::enterWalksEveryBoxAndNeverSaves()
{
    db->addWarehouse(QStringLiteral("总仓"));
    openAdd();
    type(QStringLiteral("6901"));
    QList<QWidget*> road{focused()};
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Return);
        road << focused();
    }
    const QList<QWidget*> boxes{w->Edit_Tiao_Ma, w->Edit_Pin_Ming, w->Edit_HUO_HAO, w->ComboBox_Dan_Wei,
                                w->Combobox_Gui_Ge, w->ComboBox_Lei_Bie, w->ComboBox_Gong_Ying_Shang, w->Edit_Shu_Liang,
                                w->Edit_Jin_Jia, w->Edit_Ling_Shou_Jia, w->Edit_Hui_Yuan_Jia, w->Edit_Pi_Fa_Jia,
                                w->Edit_Ku_Cun_Xia_Xian, w->Edit_Ti_Cheng, w->Edit_Ji_Fen, w->ComboBox_CANG_KU,
                                w->DateEdit_YOU_XIAO_QI, w->CheckBox_Can_Yu_Ji_Fen, w->CheckBox_Can_Yu_Da_Zhe,
                                w->CheckBox_Chong_Fu_Tiao_Ma, w->CheckBox_DBGrid1_Visible};
    // Every shown box in screen order (the left column, then the prices),
    // then the first box again.
    // The expiry box is shown only with its menu option.
    QList<QWidget*> shown;
    for (QWidget* b : boxes)
        if (b->isVisible()) shown << b;
    QVERIFY(!w->DateEdit_YOU_XIAO_QI->isVisible());
    QVERIFY(w->ComboBox_CANG_KU->isVisible());
    for (int i = 0; i < road.size(); ++i) {
        QWidget* expected = shown[i % shown.size()];
        QVERIFY2(road[i] == expected, qPrintable(QStringLiteral("Enter %1 reached %2, not %3")
                                                      .arg(i)
                                                      .arg(road[i] ? road[i]->objectName() : QStringLiteral("nothing"),
                                                           expected->objectName())));
        QVERIFY(road[i]->isVisible());
    }
    QCOMPARE(pageOf(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(items(), 0);
    QCOMPARE(db->dialogs->texts(), QStringList());
}

void TestItemKeys::typedPricesAreStored()
{
    openAdd();
    type(QStringLiteral("6902"));
    press(Qt::Key_Return);
    type(QStringLiteral("apple"));
    while (focused() != w->Edit_Jin_Jia) press(Qt::Key_Return);
    // Reached by Enter: the whole "0.00" is replaced.
    QCOMPARE(w->Edit_Jin_Jia->selectedText(), QStringLiteral("0.00"));
    type(QStringLiteral("1.80"));
    press(Qt::Key_Return);
    type(QStringLiteral("3.5"));
    // A click at the start of a box holding 0.00, then the keypad's point.
    Window_Mouse_Click(w->Edit_Hui_Yuan_Jia, Qt::LeftButton, Qt::NoModifier, QPoint(3, w->Edit_Hui_Yuan_Jia->height() / 2));
    QTRY_COMPARE(w->Edit_Hui_Yuan_Jia->selectedText(), QStringLiteral("0.00"));
    Window_Key_Into(w->Edit_Hui_Yuan_Jia, Qt::Key_3, Qt::KeypadModifier);
    Window_Key_Into(w->Edit_Hui_Yuan_Jia, Qt::Key_Period, Qt::KeypadModifier);
    Window_Key_Into(w->Edit_Hui_Yuan_Jia, Qt::Key_2, Qt::KeypadModifier);
    QCOMPARE(w->Edit_Hui_Yuan_Jia->text(), QStringLiteral("3.2"));
    // A click in a box that holds a typed price, Ctrl+A and the new price.
    Window_Mouse_Click(w->Edit_Jin_Jia, Qt::LeftButton, Qt::NoModifier, QPoint(3, w->Edit_Jin_Jia->height() / 2));
    QTRY_COMPARE(w->Edit_Jin_Jia->selectedText(), QStringLiteral("1.80"));
    Window_Mouse_Click(w->Edit_Jin_Jia, Qt::LeftButton, Qt::NoModifier, QPoint(3, w->Edit_Jin_Jia->height() / 2));
    Window_Key_Into(w->Edit_Jin_Jia, Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("1.85"));
    Window_Mouse_Click(w->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(pageOf(w), QStringLiteral("TabSheet_List"));
    QSqlQuery q = db->exec("select JIN_JIA, LING_SHOU_JIA, HUI_YUAN_JIA from SHANG_PIN_BIAO where TIAO_MA='6902'");
    QVERIFY(q.next());
    QCOMPARE(Currency::fromVariant(q.value(0)), M("1.85"));
    QCOMPARE(Currency::fromVariant(q.value(1)), M("3.5"));
    QCOMPARE(Currency::fromVariant(q.value(2)), M("3.2"));
}

void TestItemKeys::editingKeysStayInTheBoxes()
{
    openAdd();
    type(QStringLiteral("6903"));
    press(Qt::Key_Return);
    type(QStringLiteral("pear"));
    while (focused() != w->Edit_Jin_Jia) press(Qt::Key_Return);
    type(QStringLiteral("1"));
    // Home and Shift+End are the box's own: nothing is saved or copied.
    press(Qt::Key_Home);
    QCOMPARE(w->Edit_Jin_Jia->cursorPosition(), 0);
    type(QStringLiteral("2"));
    press(Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(w->Edit_Jin_Jia->selectedText(), QStringLiteral("1"));
    press(Qt::Key_Right);
    type(QStringLiteral(".5"));
    QCOMPARE(w->Edit_Jin_Jia->text(), QStringLiteral("21.5"));
    QCOMPARE(pageOf(w), QStringLiteral("TabSheet_Add"));
    QCOMPARE(items(), 0);
    // End alone is the save key, from the box that holds the price.
    press(Qt::Key_End);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(items(), 1);
    QCOMPARE(db->money("select JIN_JIA from SHANG_PIN_BIAO where TIAO_MA='6903'"), M("21.5"));
    QCOMPARE(pageOf(w), QStringLiteral("TabSheet_List"));

    // Insert saves and starts the next item from a box that holds text.
    Window_Click(w->SpeedButton_Add);
    type(QStringLiteral("6904"));
    press(Qt::Key_Return);
    type(QStringLiteral("peach"));
    press(Qt::Key_Insert);
    QCOMPARE(items(), 2);
    QCOMPARE(pageOf(w), QStringLiteral("TabSheet_Add"));
}

// Tab moves on from a money box as Enter does: 1 Tab 2 is 1 in the cost
// box and 2 in the next; prices typed with Tab between them are stored.
void TestItemKeys::tabMovesOnFromThePrices()
{
    openAdd();
    type(QStringLiteral("6905"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(w->Edit_Pin_Ming));
    type(QStringLiteral("plum"));
    while (focused() != w->Edit_Jin_Jia) press(Qt::Key_Return);
    type(QStringLiteral("1"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(w->Edit_Ling_Shou_Jia));
    type(QStringLiteral("2"));
    QCOMPARE(w->Edit_Jin_Jia->text().toDouble(), 1.0);
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QStringLiteral("2"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), static_cast<QWidget*>(w->Edit_Jin_Jia));
    type(QStringLiteral("1.80"));
    press(Qt::Key_Tab);
    type(QStringLiteral("3.50"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(w->Edit_Hui_Yuan_Jia));
    type(QStringLiteral("3.00"));
    press(Qt::Key_Tab);
    QVERIFY(focused() != w->Edit_Hui_Yuan_Jia);
    QCOMPARE(w->Edit_Jin_Jia->text().toDouble(), 1.8);
    press(Qt::Key_End);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(pageOf(w), QStringLiteral("TabSheet_List"));
    QSqlQuery q = db->exec("select JIN_JIA, LING_SHOU_JIA, HUI_YUAN_JIA from SHANG_PIN_BIAO where TIAO_MA='6905'");
    QVERIFY(q.next());
    QCOMPARE(Currency::fromVariant(q.value(0)), M("1.80"));
    QCOMPARE(Currency::fromVariant(q.value(1)), M("3.50"));
    QCOMPARE(Currency::fromVariant(q.value(2)), M("3.00"));
}

// Opening the editor straight from the menu and closing it stores no width
// (the list was never laid out); a width the user drags is kept and comes
// back, the other columns keep the widths the window gives them.
void TestItemKeys::columnWidthsAsTheUserSetThem()
{
    db.reset();
    MainWindowFixture f;
    QVERIFY(f.start());
    Change_Settings().Grid_Layout_Remembered = true;
    f.main->Open_Items_Add();
    Wait_For_Openings();
    QVERIFY(form_items);
    const QString file = Grid_Layout_File(form_items->DBGrid_SHANG_PIN_BIAO);
    const QString widths = Grid_Owner_Name(form_items->DBGrid_SHANG_PIN_BIAO) + QStringLiteral(".DBGrid_SHANG_PIN_BIAO.Width");
    QCOMPARE(pageOf(form_items), QStringLiteral("TabSheet_Add"));
    form_items->Close_Form();
    Flush_Deleted_Windows();
    QVERIFY(!form_items);
    QVERIFY(!QFile::exists(file) || !TIniFile(file).SectionExists(widths));

    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    TDBGrid* grid = form_items->DBGrid_SHANG_PIN_BIAO;
    QTRY_VERIFY(grid->isVisible() && grid->viewport()->width() > 500);
    const int name = form_items->ZQuery_SHANG_PIN_BIAO->FieldByName(QStringLiteral("PIN_MING"))->Index();
    const int barcode = form_items->ZQuery_SHANG_PIN_BIAO->FieldByName(QStringLiteral("TIAO_MA"))->Index();
    const int barcodeWidth = grid->ColumnWidth(barcode);
    QVERIFY(barcodeWidth > 40);
    Drag_Column_Width(grid, name, grid->ColumnWidth(name) + 60);
    const int dragged = grid->ColumnWidth(name);
    form_items->Close_Form();
    Flush_Deleted_Windows();
    const TIniFile ini(file);
    QCOMPARE(ini.ReadInteger(widths, QString::number(name), 0), dragged);
    QVERIFY(!ini.ValueExists(widths, QString::number(barcode)));

    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    grid = form_items->DBGrid_SHANG_PIN_BIAO;
    QTRY_VERIFY(grid->isVisible());
    QCOMPARE(grid->ColumnWidth(name), dragged);
    QCOMPARE(grid->ColumnWidth(barcode), barcodeWidth);
    Change_Settings().Grid_Layout_Remembered = false;
}

QTEST_MAIN(TestItemKeys)
#include "test_item_keys.moc"
