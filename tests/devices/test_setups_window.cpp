// The settings window between load and store: its field rules, its commands,
// the tax table, when it stores by itself, and the drawer pause window.
#include "catalogue/unit_add_tax.h"
#include "devices/setups_fixture.h"
#include "devices/unit_halt_window.h"
#include "core/db_helpers.h"
#include "platform/report/report_engine.h"
#include "support/screenshots.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {
// Tests compare the whole list of messages with this one text, so a save that shows a second
// message, or a refusal next to it, fails as well.
const QString Saved = QStringLiteral("系统设置保存成功,请重启[销售开单]。");

// The mouse moved onto the control (Enter), or from it out of its window
// (Leave).
void sendEvent(QWidget* w, QEvent::Type type)
{
    // The pointer is moved onto the control for both event types, because a Leave needs a control
    // that was entered first. A type other than Leave stops at this hover.
    Window_Hover(SetupsFixture::onPage(w));
    if (type == QEvent::Leave) Window_Hover_Away(w);
}

// Puts a tax row straight into the table, past the add dialog and its checks, with the ID the
// caller chooses. The tests call it before fx.window(), so that the window finds the rows when it
// loads.
void addTax(int id, const QString& name, const QString& rate)
{
    Sql_Exec(Shared_Connection(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, SHI_JIAN) values (?,?,?,?)",
             {id, name, rate, QDateTime::currentDateTime()});
}

// Reads the field row by row in the order of the view, not of the table, which lets the sort test
// compare what the user sees. Values come back as text, so ID 1 is "1".
QStringList columnOf(TDataSet* ds, const QString& field)
{
    QStringList out;
    for (int i = 0; i < ds->ViewRowCount(); ++i) out << ds->ViewValue(i, ds->FieldByName(field)->Index()).toString();
    return out;
}

// Runs `work` on the tax dialog as soon as the window has shown it.
void onTaxDialog(std::function<void(Tform_add_tax*)> work)
{
    // The zero timer only queues the work. It runs once the click that opens the dialog spins its
    // own event loop, so onTaxDialog has to be called before that click, and the click returns
    // only after the dialog has closed.
    QTimer::singleShot(0, [work] {
        // A failed check returns from this lambda only, not from the test function. A failed check
        // inside `work` likewise ends just `work`, and the Cancel below still runs.
        QVERIFY(form_add_tax);
        work(form_add_tax);
        // An accepted entry may already have closed the dialog and cleared the pointer. After a
        // refusal, or with the stay-open box ticked, the dialog is still up, and without this
        // Cancel the click that opened it would never return.
        if (form_add_tax) form_add_tax->BitBtn_CancelClick();
    });
}
} // namespace

// Apart from the drawer pause test, each test builds its own SetupsFixture and so starts from
// fresh settings. Files, columns and tax rows a test needs are put in place before fx.window()
// creates the window. Answers to dialogs are queued before the click that asks, and fx.dialogs()
// then gives back the messages and questions in order.
class TestSetupsWindow : public QObject {
    Q_OBJECT
private slots:
    void roundingWritesTheScope_data();
    void roundingWritesTheScope();
    void receiptTitleLosesBrackets_data();
    void receiptTitleLosesBrackets();
    void formatButtons_data();
    void formatButtons();
    void scaleLayoutTest_data();
    void scaleLayoutTest();
    void deviceGroupFollowsItsBox_data();
    void deviceGroupFollowsItsBox();
    void digitEditsTakeDigitsOnly();
    void identificationCodeRefuses_data();
    void identificationCodeRefuses();
    void drawerCommandsUnlockAndLockAgain();
    void hintsInTheStatusBar();
    void leavingForAnotherModuleWindowStores();
    void scanIntoTheShopNameIsNeverStored();
    void ownDialogsAndOtherProgramsAreNoLeaving();
    void saleDeliveryDetailsAreNeverTouched();
    void previewShowsTheSampleReceipt();
    void openerShowsTheRequestedPage();
    void keysOfTheWindow();
    void keySaveRunsTheBoxChecks_data();
    void keySaveRunsTheBoxChecks();
    void scaleDigitsThatCannotFitAreRefused_data();
    void scaleDigitsThatCannotFitAreRefused();
    void defaultTemplateKey();
    void defaultButtonReturnsToTheRows();
    void expiryOptionIsStored();
    void logoReplacesTheOthers();
    void taxAddEditAndRefusals();
    void taxReloadKeepsTheRowAndSorts();
    void taxPrintAndExport();
    void haltWindowHoldsTheKeysForOneTick();
    void everyControlReachableOnSmallScreens_data();
    void everyControlReachableOnSmallScreens();
};

void TestSetupsWindow::roundingWritesTheScope_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("quZheng");
    // `button` is the index in RadioButton_MO_LING. Buttons 0 to 2 round to cent, ten cents or
    // yuan and share scope 2; buttons 3 to 5 cut off at the same three places and share scope 1.
    QTest::newRow("四舍五入到分") << 0 << 2;
    QTest::newRow("四舍五入到角") << 1 << 2;
    QTest::newRow("四舍五入到元") << 2 << 2;
    QTest::newRow("抹零取整到分") << 3 << 1;
    QTest::newRow("抹零取整到角") << 4 << 1;
    QTest::newRow("抹零取整到元") << 5 << 1;
}

void TestSetupsWindow::roundingWritesTheScope()
{
    QFETCH(int, button);
    QFETCH(int, quZheng);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->Show_Setups_Page(3);   // the cashier page, as its menu entry opens it
    // Start from the other scope, so that the file must change.
    Window_Click(SetupsFixture::onPage(w->RadioButton_MO_LING[button < 3 ? 5 : 1]));
    QCOMPARE(SetupsFixture::ini("Privates/panelshow.ini", "set", "QuZheng"), QString::number(button < 3 ? 1 : 2));
    Window_Click(SetupsFixture::onPage(w->RadioButton_MO_LING[button]));
    QCOMPARE(SetupsFixture::ini("Privates/panelshow.ini", "set", "QuZheng"), QString::number(quZheng));
    // The ini key holds only the scope, which three buttons share; the exact button is kept in
    // Rounding_Type.
    QCOMPARE(Settings().Rounding_Type, button);
}

void TestSetupsWindow::receiptTitleLosesBrackets_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("messages");
    const QString open = "小票标题中不能含有 [ 。";
    const QString close = "小票标题中不能含有 ]。";
    QTest::newRow("letter in brackets") << "[x]" << "x" << QStringList{open, close};
    // The placeholder is let through only when it is the whole title apart from blanks around it.
    // The blanks themselves are kept, so the text comes back exactly as typed.
    QTest::newRow("placeholder alone") << "  [店铺名称] " << "  [店铺名称] " << QStringList{};
    // With further text next to it the placeholder loses its exemption: both brackets go, the
    // words between them stay, and each kind of bracket gives its own message, the opening one
    // first.
    QTest::newRow("placeholder and text") << "[店铺名称]欢迎您" << "店铺名称欢迎您" << QStringList{open, close};
    QTest::newRow("closing bracket only") << "好店]" << "好店" << QStringList{close};
    QTest::newRow("no bracket") << "好店" << "好店" << QStringList{};
}

void TestSetupsWindow::receiptTitleLosesBrackets()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QStringList, messages);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->Memo_Receipt_Title->setPlainText(typed);
    // setPlainText changes the title without any key or focus event, so the cleaning is left to
    // the moment the pointer leaves the box.
    sendEvent(w->Memo_Receipt_Title, QEvent::Leave);
    QCOMPARE(w->Memo_Receipt_Title->toPlainText(), kept);
    QCOMPARE(fx.dialogs().messages(), messages);
}

void TestSetupsWindow::formatButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("moneyFormat");
    QTest::addColumn<QString>("shown");   // 1234.5 in the new format
    // The first and the last button empty the edit, yet the money format must not become empty
    // with it: it falls back to 0.00, and 1234.5 is shown as 1234.50.
    QTest::newRow("原始显示") << 0 << "" << "0.00" << "1234.50";
    QTest::newRow("百分位") << 1 << "0.00" << "0.00" << "1234.50";
    QTest::newRow("千分位") << 2 << "#,##0.00" << "#,##0.00" << "1,234.50";
    QTest::newRow("自定义") << 3 << "" << "0.00" << "1234.50";
}

void TestSetupsWindow::formatButtons()
{
    QFETCH(int, button);
    QFETCH(QString, edit);
    QFETCH(QString, moneyFormat);
    QFETCH(QString, shown);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // A value that none of the rows expects, so an edit the click failed to touch shows up as a
    // mismatch.
    w->Edit_FormatCurr->setText("0.0");
    // A radio button that is already checked does not toggle when clicked again. Clicking button 0
    // first makes sure that the click on button 1 is a real change.
    if (button == 1) Window_Click(SetupsFixture::onPage(w->RadioButton_formatcurr[0]));
    Window_Click(SetupsFixture::onPage(w->RadioButton_formatcurr[button]));
    QCOMPARE(w->Edit_FormatCurr->text(), edit);
    QCOMPARE(w->Edit_FormatCurr1->text(), edit);
    QCOMPARE(Settings().Money_Format, moneyFormat);
    // One choice of format governs both money and quantities, so the two settings must stay equal.
    QCOMPARE(Settings().Quantity_Format, moneyFormat);
    QCOMPARE(Format_Money(Currency::fromString("1234.5")), shown);
}

void TestSetupsWindow::scaleLayoutTest_data()
{
    QTest::addColumn<QStringList>("layout");   // flag, item, value, integer, decimal, trailing
    QTest::addColumn<QStringList>("answers");  // empty: no input box expected
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("messages");
    // Flag, item, value and trailing digits make up the length: 2 + 5 + 5 + 1 = 13. The integer
    // and decimal digits only divide the value part, 3 + 2 = 5, and are not counted again.
    const QStringList standard{"88", "5", "5", "3", "2", "1"};
    const QString prompt13 = "请输入13位以\"88\"开头的条码：";
    const QString split = "标识码：88\r\n商品条形码：45678\r\n金额/重量码：05678\r\n整数位：056\r\n小数位：78\r\n随机位：1";
    // 8845678056781 is cut from the left into 88, 45678, 05678 and 1; the value 05678 then becomes
    // 056 and 78.
    QTest::newRow("default layout splits") << standard << QStringList{"8845678056781"} << QStringList{prompt13}
                                           << QStringList{split};
    // Without blanks the input is 884567805678199, 15 characters long. The first 13 are the
    // barcode of the row above, and the final 99 is dropped, so the split is the same.
    QTest::newRow("blanks removed, extra ignored") << standard << QStringList{" 88456 7805678199 "}
                                                   << QStringList{prompt13} << QStringList{split};
    QTest::newRow("12 characters too short") << standard << QStringList{"884567805678"} << QStringList{prompt13}
                                             << QStringList{"条码位数至少为：13位。"};
    // This code has the full 13 digits, so it passes the length check and is turned down for its
    // start alone.
    QTest::newRow("wrong start") << standard << QStringList{"6945678056781"} << QStringList{prompt13}
                                 << QStringList{"条码必须以88开头。"};
    QTest::newRow("cancelled") << standard << QStringList{"<cancel>"} << QStringList{prompt13} << QStringList{};
    // 3 + 3 is 6 while the value has 5 digits. A layout that contradicts itself is refused before
    // a barcode is asked for, hence no prompt in this row.
    QTest::newRow("integer+decimal differ") << QStringList{"88", "5", "5", "3", "3", "1"} << QStringList{}
                                            << QStringList{} << QStringList{"整数位+小数位必须等于重量码/金额码位数。"};
    // An empty count is taken as 0. As 0 + 0 equals 0, the sum rule alone would accept this
    // layout, so the value needs a rule of its own.
    QTest::newRow("no value digits") << QStringList{"88", "5", "", "0", "0", "1"} << QStringList{} << QStringList{}
                                     << QStringList{"重量码/金额码位数必须大于0。"};
    // A single blank counts as no flag at all.
    QTest::newRow("no flag") << QStringList{" ", "5", "5", "3", "2", "1"} << QStringList{} << QStringList{}
                             << QStringList{"请输入标识码。"};
    // 3 + 4 + 6 + 0 is again 13, now cut into 210, 1234 and 001250, with 0012 and 50 from the
    // value. With no trailing digits the last label is still printed, followed by nothing.
    QTest::newRow("longer flag") << QStringList{"210", "4", "6", "4", "2", "0"} << QStringList{"2101234001250"}
                                 << QStringList{"请输入13位以\"210\"开头的条码："}
                                 << QStringList{"标识码：210\r\n商品条形码：1234\r\n金额/重量码：001250\r\n"
                                                "整数位：0012\r\n小数位：50\r\n随机位："};
}

void TestSetupsWindow::scaleLayoutTest()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, messages);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // The order has to match the columns of the `layout` lists: flag, item, value, integer,
    // decimal, trailing.
    QLineEdit* edits[6] = {w->Edit_Identification_Code, w->Edit_Barcode_Digits, w->Edit_Money_Weight_Digits,
                           w->Edit_Integer_Digits,      w->Edit_Decimal_Digits, w->Edit_Random_Code_Digits};
    // The test button is disabled while the scale's box is off, and a click on a disabled button
    // does nothing.
    w->CheckBox_Enable_Barcode_Scale->setChecked(true);
    for (int i = 0; i < 6; ++i) edits[i]->setText(layout[i]);
    // The input box opens and is answered inside the click below, so its answer has to be waiting
    // beforehand.
    for (const QString& a : answers) {
        if (a == "<cancel>") fx.dialogs().cancelInput();
        else fx.dialogs().answerInput(a);
    }
    Window_Click(SetupsFixture::onPage(w->BitBtn_Test_Barcode_Scale));
    QStringList asked;
    for (const auto& e : fx.dialogs().entries())
        if (e.kind == "input") {
            asked << e.text;
            QCOMPARE(e.caption, QString("电子条码称测试"));
        }
    // An empty expected list also proves that a faulty layout opened no input box.
    QCOMPARE(asked, prompts);
    QCOMPARE(fx.dialogs().messages(), messages);
}

void TestSetupsWindow::deviceGroupFollowsItsBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("member");   // another control of the group
    QTest::newRow("printer") << "CheckBox_Enable_Printer" << "BitBtn_Test_Printer";
    QTest::newRow("printer, receipt option") << "CheckBox_Enable_Printer" << "CheckBox_Print_Receipt";
    QTest::newRow("drawer") << "CheckBox_Enable_Cash_Drawer" << "CheckBox_Open_Cash_Drawer";
    QTest::newRow("pole display") << "CheckBox_Enable_Customer_Display" << "ComboBox_Customer_Display_Port";
    QTest::newRow("scale") << "CheckBox_Enable_Barcode_Scale" << "BitBtn_Test_Barcode_Scale";
}

void TestSetupsWindow::deviceGroupFollowsItsBox()
{
    QFETCH(QString, box);
    QFETCH(QString, member);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // Found by object name, as the data rows give it. A control renamed in the window fails at the
    // check below instead of crashing the test.
    auto* check = w->findChild<QCheckBox*>(box);
    QWidget* other = w->findChild<QWidget*>(member);
    QVERIFY(check && other);
    // The delivered rows switch every device off.
    QVERIFY(!check->isChecked());
    // The box must stay enabled while the rest of its group is not, otherwise a device that is off
    // could never be switched on again.
    QVERIFY(check->isEnabled());
    QVERIFY(!other->isEnabled());
    Window_Click(SetupsFixture::onPage(check));
    QVERIFY(other->isEnabled());
    Window_Click(SetupsFixture::onPage(check));
    QVERIFY(!other->isEnabled());
    QVERIFY(check->isEnabled());
}

void TestSetupsWindow::digitEditsTakeDigitsOnly()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->CheckBox_Enable_Barcode_Scale->setChecked(true);
    for (QLineEdit* e : {w->Edit_Barcode_Digits, w->Edit_Integer_Digits, w->Edit_Money_Weight_Digits,
                         w->Edit_Decimal_Digits, w->Edit_Random_Code_Digits}) {
        e->clear();
        // The refused characters are dropped one by one and the digits around them kept: "1a-2.3"
        // leaves 123. The minus sign and the point are refused too, so a count can't be typed as
        // negative or as a fraction.
        Window_Type_Into(SetupsFixture::onPage(e), "1a-2.3");
        QCOMPARE(e->text(), QString("123"));
        // Backspace produces no digit but still has to get past the filter, or a typing mistake
        // could not be corrected.
        Window_Key_Into(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString("12"));
    }
    w->Edit_Identification_Code->clear();
    // The identification code is not a count, and letters are allowed in it.
    Window_Type_Into(SetupsFixture::onPage(w->Edit_Identification_Code), "A8");
    QCOMPARE(w->Edit_Identification_Code->text(), QString("A8"));
}

void TestSetupsWindow::identificationCodeRefuses_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("refused");
    QTest::newRow("69") << "69" << "" << true;
    // Blanks around the code don't hide it from the check, and a refused code leaves the box
    // empty.
    QTest::newRow("97 with blanks") << " 97 " << "" << true;
    // Only the exact codes 69 and 97 are refused. A longer code that starts with 69 is accepted.
    QTest::newRow("690") << "690" << "690" << false;
    QTest::newRow("6") << "6" << "6" << false;
}

void TestSetupsWindow::identificationCodeRefuses()
{
    QFETCH(QString, code);
    QFETCH(QString, left);
    QFETCH(bool, refused);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->Edit_Identification_Code->setText(code);
    // Like the receipt title, the code is checked when the pointer leaves its box, not while it is
    // being set.
    sendEvent(w->Edit_Identification_Code, QEvent::Leave);
    QCOMPARE(w->Edit_Identification_Code->text(), left);
    QCOMPARE(fx.dialogs().messages(),
             refused ? QStringList{"标识码不能为69或97，因为这是某些商品的首位码。"} : QStringList{});
}

void TestSetupsWindow::drawerCommandsUnlockAndLockAgain()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // True only if all ten edits, the five commands and the five port commands, are in the given
    // state. all(false) therefore means that every one is unlocked, which says more than
    // !all(true).
    auto all = [w](bool readOnly) {
        for (int i = 0; i < 5; ++i)
            if (w->Edit_Cash_Drawer_Command[i]->isReadOnly() != readOnly
                || w->Edit_Cash_Drawer_Port_Command[i]->isReadOnly() != readOnly)
                return false;
        return true;
    };
    QVERIFY(all(true));
    // A double click on the group box, not on one of the edits, switches the lock, and the next
    // one switches it back.
    Window_Mouse_DClick(SetupsFixture::onPage(w->GroupBox_Cash_Drawer_Setup), Qt::LeftButton);
    QVERIFY(all(false));
    Window_Mouse_DClick(SetupsFixture::onPage(w->GroupBox_Cash_Drawer_Setup), Qt::LeftButton);
    QVERIFY(all(true));
}

void TestSetupsWindow::hintsInTheStatusBar()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    sendEvent(w->Edit_Cashier_ID, QEvent::Enter);
    QCOMPARE(w->Status_Text(1), w->Hint_Of(w->Edit_Cashier_ID));
    QVERIFY(w->Status_Text(1).startsWith("在此输入收银台编号"));
    sendEvent(w->Edit_Cashier_ID, QEvent::Leave);
    // Leaving the control restores both parts of the status bar, the prefix as well as the default
    // text, so that no hint stays behind for a control the pointer has left.
    QCOMPARE(w->Status_Text(0), Look().Status_Hint_Prefix);
    QCOMPARE(w->Status_Text(1), Look().Status_Default_Text);
    // Leaving the money format keeps its hint.
    sendEvent(w->Edit_FormatCurr, QEvent::Enter);
    sendEvent(w->Edit_FormatCurr, QEvent::Leave);
    QCOMPARE(w->Status_Text(1), w->Hint_Of(w->Edit_FormatCurr));
}

void TestSetupsWindow::leavingForAnotherModuleWindowStores()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    QMdiArea area;
    area.resize(1200, 900);
    Tform_setups* w = fx.window();
    QMdiSubWindow* frame = area.addSubWindow(w);
    // The window is told which subwindow holds it, as it is that frame, not the window itself,
    // that the MDI area activates and deactivates.
    w->Set_Frame(frame);
    auto* other = new QWidget;
    QMdiSubWindow* otherFrame = area.addSubWindow(other);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setActiveSubWindow(frame);
    QCOMPARE(area.activeSubWindow(), frame);

    w->Edit_Print_Test_Text->setText("离开时保存");
    area.setActiveSubWindow(otherFrame);
    QCOMPARE(SetupsFixture::column("DA_YIN_JI_SHE_ZHI_BIAO", "CE_SHI_WEN_BEN"), QString("离开时保存"));
    // Storing on leaving is silent, whereas the OK button and the End key report their success.
    QCOMPARE(fx.dialogs().messages(), QStringList{});

    // Coming back and leaving again stores again.
    area.setActiveSubWindow(frame);
    w->Edit_Print_Test_Text->setText("第二次");
    area.setActiveSubWindow(otherFrame);
    QCOMPARE(SetupsFixture::column("DA_YIN_JI_SHE_ZHI_BIAO", "CE_SHI_WEN_BEN"), QString("第二次"));
    // Locals are destroyed in reverse order, so the area, which owns the frame and through it the
    // window, would go before the fixture. Deleting the window here ends it while both still
    // exist.
    delete w;
}

// A barcode scanned into the shop's name is refused there, and leaving the
// window (which stores every box) stores the name as it was: the payments
// of the shop are never split under a name with a barcode in it.
void TestSetupsWindow::scanIntoTheShopNameIsNeverStored()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // Written before the window is created, so that the name is loaded into the box like any
    // stored one.
    SetupsFixture::setColumn(QStringLiteral("GONG_SI_XIN_XI_BIAO"), QStringLiteral("MING_CHENG"), QStringLiteral("Lucky Shop"));
    QMdiArea area;
    area.resize(1200, 900);
    Tform_setups* w = fx.window();
    QMdiSubWindow* frame = area.addSubWindow(w);
    w->Set_Frame(frame);
    QMdiSubWindow* otherFrame = area.addSubWindow(new QWidget);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setActiveSubWindow(frame);
    QCOMPARE(w->Edit_Company_Name->text(), QStringLiteral("Lucky Shop"));

    w->Edit_Company_Name->setFocus();
    // Moves the caret to the end without selecting. The scanned digits are thus added to the name
    // instead of replacing it, and the refusal has to take just them out again.
    w->Edit_Company_Name->end(false);
    Window_Type_Into(SetupsFixture::onPage(w->Edit_Company_Name), QStringLiteral("6900000000021"));
    // A scanner types its digits like a keyboard and finishes with Return. By then the message has
    // been shown and the box is back to the name it held before the scan.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Name), Qt::Key_Return);
    QCOMPARE(fx.dialogs().messages(), QStringList{QStringLiteral("此框不能扫描条码，请用键盘输入。")});
    QCOMPARE(w->Edit_Company_Name->text(), QStringLiteral("Lucky Shop"));
    area.setActiveSubWindow(otherFrame);
    QCOMPARE(SetupsFixture::column(QStringLiteral("GONG_SI_XIN_XI_BIAO"), QStringLiteral("MING_CHENG")), QStringLiteral("Lucky Shop"));
    delete w;
}

void TestSetupsWindow::ownDialogsAndOtherProgramsAreNoLeaving()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // Qt reports no active window when the focus goes to another program, so null must not count
    // as leaving for a window of this one.
    QVERIFY(!w->Leaves_For_Program_Window(nullptr));
    QVERIFY(!w->Leaves_For_Program_Window(w));
    QWidget other;
    QVERIFY(w->Leaves_For_Program_Window(&other));
    // A dialog that has the settings window as its parent belongs to it, and opening one must not
    // trigger a store.
    QDialog own(w);
    QVERIFY(!w->Leaves_For_Program_Window(&own));
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QVERIFY(!w->Leaves_For_Program_Window(&modal));
    // While a modal dialog is up, even the plain window accepted above no longer counts. The same
    // call succeeds again once the dialog is hidden, which shows that the modal dialog alone made
    // the difference.
    QVERIFY(!w->Leaves_For_Program_Window(&other));
    modal.hide();
    QVERIFY(w->Leaves_For_Program_Window(&other));
}

void TestSetupsWindow::saleDeliveryDetailsAreNeverTouched()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // The line ends are CR LF and the final comparison is by bytes, so even a rewrite that kept
    // the values but changed the line ends would be noticed.
    const QByteArray details = "[Shipping]\r\nName=张三\r\nPhone=139\r\n";
    SetupsFixture::writeFile("receipts/shipping_information.ini", details);
    Tform_setups* w = fx.window();
    Window_Click(SetupsFixture::onPage(w->BitBtn_Receipt_Preview));
    Window_Click(SetupsFixture::onPage(w->BitBtn_OK));
    // Called directly, since there is no MDI area here whose switch of windows would bring it
    // about.
    w->FormDeactivate();
    Window_Click(SetupsFixture::onPage(w->BitBtn_Cancel));
    // The closed window is deleted through a deferred delete event, which Qt holds back until
    // control returns to an event loop. Sending it by hand destroys the window now, and `w` must
    // not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form_setups);
    QCOMPARE(SetupsFixture::fileBytes("receipts/shipping_information.ini"), details);
}

void TestSetupsWindow::previewShowsTheSampleReceipt()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->Memo_Receipt_Title->setPlainText("预览标题");
    // The template has a single item line, yet the first and the fifth sample item are both
    // expected in the preview, so that line has to be repeated for the items.
    w->Memo_Receipt_template->setPlainText("[品名] [数量]\n收货人:[收货人]\n[底部文本]");
    w->Memo_Receipt_Message->setPlainText("谢谢");
    Window_Click(SetupsFixture::onPage(w->BitBtn_Receipt_Preview));
    const QString preview = w->Memo_Print_Preview->toPlainText();
    QVERIFY2(preview.contains("商品示例一"), qPrintable(preview));
    QVERIFY2(preview.contains("商品示例五"), qPrintable(preview));
    QVERIFY2(preview.contains("谢谢"), qPrintable(preview));
    // The sample files were not left in the program folder.
    QVERIFY(!QFileInfo::exists(Program_Path("receipts/items_list.txt")));
    QVERIFY(!QFileInfo::exists(Program_Path("receipts/shipping_information.ini")));
}

void TestSetupsWindow::openerShowsTheRequestedPage()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // The opener creates the window itself, so fx.window() is not used here. Page 4 is the tax
    // page and page 1 the hardware page, and the caption changes with the page.
    Tform_setups* w = Open_Setups_Window(4);
    QCOMPARE(w->objectName(), QString("form_setups"));
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Tax);
    QCOMPARE(w->Caption(), QString("税率设置"));
    // The tab bar is hidden, which leaves the page number passed to the opener as the way to
    // choose a page here.
    QVERIFY(!w->PageControl1->tabBar()->isVisible());
    // A second call brings the same window up on another page.
    QCOMPARE(Open_Setups_Window(1), w);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Hardware);
    QCOMPARE(w->Caption(), QString("硬件设置"));
    QVERIFY(Module_Form_Registered("form_setups"));
}

void TestSetupsWindow::keysOfTheWindow()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->show();
    QApplication::setActiveWindow(w);
    // Focus and key events reach a box reliably only in an active window, so the test waits for
    // the activation before it sends keys.
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Edit_Company_Name->setFocus();
    w->Edit_Company_Name->setText("按键保存");
    // End saves from the box that holds the typed name; Home there moves the caret.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Name), Qt::Key_Home);
    QCOMPARE(w->Edit_Company_Name->cursorPosition(), 0);
    QCOMPARE(fx.dialogs().messages(), QStringList{});
    // Home has not saved anything, so the typed name is still only in the box.
    QVERIFY(SetupsFixture::column("GONG_SI_XIN_XI_BIAO", "MING_CHENG") != QString("按键保存"));
    // End does two things at once: it saves the window and still moves the caret to the end of the
    // box, as it would in any edit.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Name), Qt::Key_End);
    QCOMPARE(fx.dialogs().messages(), QStringList{Saved});
    QCOMPARE(w->Edit_Company_Name->cursorPosition(), int(QString("按键保存").size()));
    w->Edit_Company_Website->setFocus();
    QCOMPARE(SetupsFixture::column("GONG_SI_XIN_XI_BIAO", "MING_CHENG"), QString("按键保存"));
    // F3 away from the receipt page asks nothing.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Website), Qt::Key_F3);
    QCOMPARE(fx.dialogs().questions(), QStringList{});
    // Insert asks before loading the shop-wide settings again; No keeps all.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Website), Qt::Key_Insert);
    QCOMPARE(fx.dialogs().questions(), QStringList{"确认要加载恢复服务器统一设置吗 ？"});
    // Escape closes the window, and once the deferred delete has run form_setups must be null, so
    // that a later opening does not find a window that is gone.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Website), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form_setups);
}

void TestSetupsWindow::keySaveRunsTheBoxChecks_data()
{
    // codeAfter matters only in the row that saves. After a refusal the test expects the stored 88
    // in the table and works out the content of the box from `code`.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("titleAfter");
    QTest::addColumn<QString>("codeAfter");
    const QString open = "小票标题中不能含有 [ 。";
    const QString close = "小票标题中不能含有 ]。";
    const QString badCode = "标识码不能为69或97，因为这是某些商品的首位码。";
    // The brackets are taken out, but this attempt still does not save. The user sees the
    // corrected title and has to save again.
    QTest::newRow("brackets in the title") << "[好店]" << "28" << QStringList{open, close} << "好店" << "";
    QTest::newRow("code 69") << "好店" << "69" << QStringList{badCode} << "好店" << "";
    QTest::newRow("code 97, title placeholder") << "[店铺名称]" << "97" << QStringList{badCode} << "[店铺名称]" << "";
    QTest::newRow("both sound") << "好店" << "28" << QStringList{Saved} << "好店" << "28";
}

void TestSetupsWindow::keySaveRunsTheBoxChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, code);
    QFETCH(QStringList, messages);
    QFETCH(QString, titleAfter);
    QFETCH(QString, codeAfter);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Edit_Company_Name->setFocus();
    w->Edit_Company_Name->setText("按键保存");
    w->Memo_Receipt_Title->setPlainText(title);
    w->Edit_Identification_Code->setText(code);
    // End in a box that holds text.
    w->Edit_Company_Website->setFocus();
    w->Edit_Company_Website->setText("www.example.com");
    w->Edit_Company_Website->setCursorPosition(3);
    // End is pressed in the website box, so neither the title nor the code box sees the pointer
    // leave. The save has to run the checks of both itself, or a bad value would be stored unseen.
    Window_Key_Into(SetupsFixture::onPage(w->Edit_Company_Website), Qt::Key_End);   // neither box was left
    QCOMPARE(fx.dialogs().messages(), messages);
    // The box had the key too: its caret went to the end.
    QCOMPARE(w->Edit_Company_Website->cursorPosition(), int(QString("www.example.com").size()));
    QCOMPARE(w->Memo_Receipt_Title->toPlainText(), titleAfter);
    const bool saved = messages == QStringList{Saved};
    // The name is valid in each row, yet it is stored only when title and code pass too: one
    // refused box holds back the whole save.
    QCOMPARE(SetupsFixture::column("GONG_SI_XIN_XI_BIAO", "MING_CHENG") == QString("按键保存"), saved);
    QCOMPARE(SetupsFixture::column("TIAO_MA_CHENG_SHE_ZHI_BIAO", "BIAO_SHI_MA"), saved ? codeAfter : QString("88"));
    // A code the check refused is emptied, while the valid 28 survives a refusal that was caused
    // by the title.
    if (!saved) QCOMPARE(w->Edit_Identification_Code->text(), code == "28" ? code : QString());
}

void TestSetupsWindow::scaleDigitsThatCannotFitAreRefused_data()
{
    // Item, value, integer, decimal and check digits as typed.
    QTest::addColumn<QStringList>("digits");
    QTest::addColumn<bool>("refused");
    QTest::newRow("default layout") << QStringList{"5", "5", "3", "2", "1"} << false;
    // The flag 28 adds two digits to each row: 2 + 8 + 7 + 1 = 18. The integer and decimal digits,
    // 5 + 2, are the value's own 7 and are not added.
    QTest::newRow("18-digit barcode") << QStringList{"8", "7", "5", "2", "1"} << false;
    // 2 + 20 + 9 + 1 is exactly 32, the longest layout that is accepted. One more item digit, as
    // in the next row, makes 33.
    QTest::newRow("32 with the flag") << QStringList{"20", "9", "7", "2", "1"} << false;
    QTest::newRow("33 with the flag") << QStringList{"21", "9", "7", "2", "1"} << true;
    // The typed number is larger than 2147483647, so it can't even be read into a 32-bit int and
    // must not pass as 0 or as a shortened value.
    QTest::newRow("past a 32-bit count") << QStringList{"99999999999", "5", "3", "2", "1"} << true;
    // Each count fits an int, but their sum does not. Signed overflow is undefined in C++ and
    // could bring the total back under 32, so the counts can't simply be added up and compared.
    QTest::newRow("counts that overflow when summed")
        << QStringList{"2147483647", "2147483647", "3", "2", "1"} << true;
    // 2 + 5 + 15 + 1 = 23 is within the total, and 13 + 2 matches the value digits. Only the limit
    // of 12 integer digits refuses this row.
    QTest::newRow("13 integer digits") << QStringList{"5", "15", "13", "2", "1"} << true;
    // With -1 the total is 2 + 5 + 5 - 1 = 11, which the upper limit alone would let through.
    QTest::newRow("negative count") << QStringList{"5", "5", "3", "2", "-1"} << true;
}

void TestSetupsWindow::scaleDigitsThatCannotFitAreRefused()
{
    QFETCH(QStringList, digits);
    QFETCH(bool, refused);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // Differs from the stored 88, so the table shows whether a save took place. In the "default
    // layout" row this is the only sign, as its item digits equal the stored 5.
    w->Edit_Identification_Code->setText("28");
    QLineEdit* edits[5] = {w->Edit_Barcode_Digits, w->Edit_Money_Weight_Digits, w->Edit_Integer_Digits,
                           w->Edit_Decimal_Digits, w->Edit_Random_Code_Digits};
    // Set by code, so the digit filter of the edits is bypassed and even "-1" reaches the check
    // made on saving.
    for (int i = 0; i < 5; ++i) edits[i]->setText(digits[i]);
    w->BitBtn_OKClick();
    const QString refusal = "条码称位数设置不正确：标识码、商品条码、金额/重量码和校验码的位数合计不能超过32位，"
                            "整数位不能超过12位。";
    QCOMPARE(fx.dialogs().messages(), refused ? QStringList{refusal} : QStringList{Saved});
    QCOMPARE(SetupsFixture::column("TIAO_MA_CHENG_SHE_ZHI_BIAO", "TIAO_MA_WEI_SHU"),
             refused ? QString("5") : digits[0]);
    QCOMPARE(SetupsFixture::column("TIAO_MA_CHENG_SHE_ZHI_BIAO", "BIAO_SHI_MA"), refused ? QString("88") : QString("28"));
}

void TestSetupsWindow::defaultTemplateKey()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    Window_Click(SetupsFixture::onPage(w->SpeedButton_Receipt_Set));
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Receipt);
    QCOMPARE(w->Caption(), QString("小票设置"));
    w->Memo_Receipt_template->setPlainText("新的默认模板");
    // The answer is queued before the key, because F3 on the receipt page asks before it
    // overwrites the default template.
    fx.dialogs().answer(DialogAnswer::Yes);
    Window_Key_Into(SetupsFixture::onPage(w->Memo_Receipt_template), Qt::Key_F3);
    QCOMPARE(fx.dialogs().questions(), QStringList{"保存当前模板为默认模板 ？"});
    QCOMPARE(fx.dialogs().messages(), QStringList{"保存默认模板成功。"});
    // The stored template ends with a line break that was not typed.
    QCOMPARE(SetupsFixture::column("XIAO_PIAO_SHE_ZHI_BIAO", "MO_REN_MO_BAN"), QString("新的默认模板\r\n"));
}

void TestSetupsWindow::defaultButtonReturnsToTheRows()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // As a till, the window takes the shop's name from the local company.ini, which wins over the
    // row in the database.
    fx.actAsTill(true);
    SetupsFixture::setColumn("GONG_SI_XIN_XI_BIAO", "MING_CHENG", "总店");
    SetupsFixture::writeIni("settings/company.ini", "Company", "Name", "本机店名");
    SetupsFixture::writeIni("Privates/cashier_id.ini", "Cashier", "ID", "T9");
    Tform_setups* w = fx.window();
    QCOMPARE(w->Edit_Company_Name->text(), QString("本机店名"));
    fx.dialogs().answer(DialogAnswer::Yes);
    Window_Click(SetupsFixture::onPage(w->BitBtn_Default));
    QCOMPARE(w->Edit_Company_Name->text(), QString("总店"));
    QVERIFY(!QFileInfo::exists(Program_Path("settings/company.ini")));
    // Going back to the shop-wide settings removes the local company file but must leave the
    // cashier ID alone, because it belongs to this till and the shared rows can't give it back.
    QCOMPARE(SetupsFixture::ini("Privates/cashier_id.ini", "Cashier", "ID"), QString("T9"));
    QCOMPARE(fx.dialogs().messages(), QStringList{"服务器统一默认设置恢复成功！"});
}

void TestSetupsWindow::expiryOptionIsStored()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // The click alone writes the file; no OK button is pressed in this test.
    Window_Click(SetupsFixture::onPage(w->CheckBox_YOU_XIAO_QI));
    QCOMPARE(SetupsFixture::ini("Privates/auto_run.ini", "Set", "MenuItem_YOU_XIAO_QI"), QString("1"));
    Window_Click(SetupsFixture::onPage(w->CheckBox_YOU_XIAO_QI));
    QCOMPARE(SetupsFixture::ini("Privates/auto_run.ini", "Set", "MenuItem_YOU_XIAO_QI"), QString("0"));
}

void TestSetupsWindow::logoReplacesTheOthers()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // An older logo of another format. If it survived the choice of a new one, two logos would lie
    // in the program folder.
    QVERIFY(picture.save(Program_Path("logo.jpg")));
    QTemporaryDir source;
    // The fixture hands this path back when the window asks for a file. The ending is in capitals
    // on purpose: the copy must be named logo.png in small letters.
    fx.chosenFile = source.path() + "/shop.PNG";
    QVERIFY(picture.save(fx.chosenFile, "PNG"));
    Tform_setups* w = fx.window();
    // Raw mode and printing by port are switched on first, so the test can see that choosing a
    // logo turns to printing by driver and clears raw mode.
    w->CheckBox_Raw_Mode->setChecked(true);
    w->RadioButton_Print_By_Port->setChecked(true);
    Window_Click(SetupsFixture::onPage(w->BitBtn5));
    QVERIFY(!QFileInfo::exists(Program_Path("logo.jpg")));
    QVERIFY(QFileInfo::exists(Program_Folder() + "/logo.png"));
    QVERIFY(!w->CheckBox_Raw_Mode->isChecked());
    QVERIFY(w->RadioButton_Print_By_Driver->isChecked());
    QVERIFY(!w->Image1->pixmap().isNull());

    fx.dialogs().answer(DialogAnswer::Yes);
    Window_Click(SetupsFixture::onPage(w->BitBtn6));
    QCOMPARE(fx.dialogs().questions(), QStringList{"删除图片 ？"});
    QVERIFY(!QFileInfo::exists(Program_Folder() + "/logo.png"));
    QVERIFY(w->Image1->pixmap().isNull());
}

void TestSetupsWindow::taxAddEditAndRefusals()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    TZQuery* list = w->ZQuery_SHUI_LV_BIAO;
    QVERIFY(list->Active());

    // Add, with the dialog closing after the row.
    onTaxDialog([](Tform_add_tax* d) {
        QCOMPARE(d->windowTitle(), QString("添加税率"));
        // The dialog serves for adding and editing. When adding, it offers to stay open and hides
        // the box meant for editing.
        QVERIFY(d->CheckBox_Not_Close->isVisibleTo(d));
        QVERIFY(!d->CheckBox_Edit->isVisibleTo(d));
        // The blanks around the name must be gone when it is stored, as the query below looks for
        // exactly 'VAT'.
        d->Edit_MING_CHENG->setText(" VAT ");
        d->Edit_SHUI_LV->setText("13");
        QVERIFY(d->BitBtn_OKClick());
    });
    w->SpeedButton_AddClick();
    QCOMPARE(list->RecordCount(), 1);
    QCOMPARE(Sql_Value(Shared_Connection(), "select SHUI_LV from SHUI_LV_BIAO where MING_CHENG='VAT'").toDouble(), 13.0);
    // The new ID has to be the one the table's generator gave out last. An ID made up in any other
    // way could later clash with one from the generator.
    QCOMPARE(Sql_Value(Shared_Connection(), "select ID from SHUI_LV_BIAO").toInt(),
             Current_Generator_Id(Shared_Connection(), "SHUI_LV_BIAO"));

    // An empty name and a name another row has (letter case ignored) are refused.
    onTaxDialog([&fx](Tform_add_tax* d) {
        d->Edit_MING_CHENG->setText("  ");
        QVERIFY(!d->BitBtn_OKClick());
        // Differs from the stored VAT only in letter case, so the comparison of names must ignore
        // case.
        d->Edit_MING_CHENG->setText("vat");
        QVERIFY(!d->BitBtn_OKClick());
        QCOMPARE(fx.dialogs().messages(), (QStringList{"请输入税率名称。", "此税率已存在，请重新输入。"}));
    });
    w->SpeedButton_AddClick();
    QCOMPARE(list->RecordCount(), 1);

    // Stay open for the next entry.
    onTaxDialog([](Tform_add_tax* d) {
        // The dialog now survives a successful OK and empties the name for the next entry.
        // onTaxDialog closes it afterwards, which lets SpeedButton_AddClick return.
        d->CheckBox_Not_Close->setChecked(true);
        d->Edit_MING_CHENG->setText("消费税");
        QVERIFY(d->BitBtn_OKClick());
        QVERIFY(d->isVisible());
        QCOMPARE(d->Edit_MING_CHENG->text(), QString());
    });
    w->SpeedButton_AddClick();
    QCOMPARE(list->RecordCount(), 2);
    QVERIFY(!form_add_tax);

    // Edit the current row: its own name is no clash.
    QVERIFY(list->Locate("MING_CHENG", "VAT"));
    onTaxDialog([](Tform_add_tax* d) {
        QCOMPARE(d->windowTitle(), QString("编辑税率"));
        QCOMPARE(d->Edit_MING_CHENG->text(), QString("VAT"));
        QCOMPARE(d->Edit_SHUI_LV->text(), QString("13"));
        d->Edit_SHUI_LV->setText("9");
        QVERIFY(d->BitBtn_OKClick());
    });
    w->SpeedButton_EditClick();
    QCOMPARE(Sql_Value(Shared_Connection(), "select SHUI_LV from SHUI_LV_BIAO where MING_CHENG='VAT'").toDouble(), 9.0);

    // A rate that is no number leaves the row as it was.
    onTaxDialog([&fx](Tform_add_tax* d) {
        // Drops the messages of the earlier refusals, so that the count below covers this attempt
        // alone.
        fx.dialogs().clear();
        d->Edit_SHUI_LV->setText("abc");
        QVERIFY(!d->BitBtn_OKClick());
        QCOMPARE(fx.dialogs().messages().size(), 1);
    });
    w->SpeedButton_EditClick();
    QCOMPARE(Sql_Value(Shared_Connection(), "select SHUI_LV from SHUI_LV_BIAO where MING_CHENG='VAT'").toDouble(), 9.0);

    // Delete after the question.
    fx.dialogs().answer(DialogAnswer::Ok);
    w->SpeedButton_DeleteClick();
    QCOMPARE(list->RecordCount(), 1);
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from SHUI_LV_BIAO").toInt(), 1);
}

void TestSetupsWindow::taxReloadKeepsTheRowAndSorts()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // The names are inserted out of order on purpose, so a sort that does nothing can't pass. By
    // character code they come out as 丁税, 丙税, 乙税, 甲税, which are the IDs 4, 1, 3, 2.
    addTax(1, "丙税", "3");
    addTax(2, "甲税", "1");
    addTax(3, "乙税", "2");
    addTax(4, "丁税", "4");
    Tform_setups* w = fx.window();
    TZQuery* list = w->ZQuery_SHUI_LV_BIAO;
    QCOMPARE(columnOf(list, "ID"), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(w->DBGrid_SHUI_LV_BIAO->ColumnTitle(1), QString("名称"));
    QVERIFY(!w->DBGrid_SHUI_LV_BIAO->ColumnVisible(list->FieldByName("BEI_ZHU")->Index()));

    // Moves off the first row before the reload. A reload that lost its place would come back to
    // another row, and the ID would not be 3.
    list->SetRecNo(3);
    w->SpeedButton_AllClick();
    QCOMPARE(list->FieldByName("ID")->AsInteger(), 3);

    // The sort entries are found by a fixed prefix followed by the field name. The popup menu and
    // the main menu use different prefixes, so their actions have distinct names.
    QAction* byName = w->PopupMenu_Sort->findChild<QAction*>("MenuItem_Sort__MING_CHENG");
    QVERIFY(byName);
    QCOMPARE(byName->text(), QString("名称"));
    QVERIFY(w->MenuItem_Sort->findChild<QAction*>("MenuItem_Sort1__MING_CHENG"));
    // The remark column is hidden in the grid and must not be offered for sorting either.
    QVERIFY(!w->PopupMenu_Sort->findChild<QAction*>("MenuItem_Sort__BEI_ZHU"));
    byName->trigger();
    QStringList names = columnOf(list, "MING_CHENG");
    QStringList sorted = names;
    // std::sort compares QStrings by character code, so the view has to be in that order too, not
    // in a Chinese dictionary order.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);

    // Navigation: next wraps round at the end.
    w->SpeedButton_LastClick();
    const int last = list->FieldByName("ID")->AsInteger();
    w->SpeedButton_DownClick();
    QVERIFY(list->FieldByName("ID")->AsInteger() != last);
    QCOMPARE(list->RecNo(), 1);
}

void TestSetupsWindow::taxPrintAndExport()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    addTax(1, "增值税", "13");
    Tform_setups* w = fx.window();
    QList<QPair<QString, QString>> printed;
    // Catches the finished report in place of a printer or preview and notes two of its texts. The
    // lambda refers to the local list `printed`, so the hook must not outlive this function.
    Set_Report_Output_Hook([&printed](ReportEngine& r, ReportAction) {
        printed << qMakePair(r.text("MemoTitle"), r.text("Memo_SHUI_LV"));
    });
    // The report file is not installed yet, so printing has to end in a message and must not reach
    // the output hook.
    w->SpeedButton_PrintClick();
    QCOMPARE(fx.dialogs().messages(), QStringList{"找不到报表文件taxes.lrf。"});
    QVERIFY(printed.isEmpty());
    Install_Shipped_Files();
    w->SpeedButton_PrintClick();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first(), qMakePair(QString("税率表"), QString("税率")));
    // The hook is not part of the fixture; left in place, it would write into a destroyed list
    // when a later test prints.
    Set_Report_Output_Hook({});

    // Cancelling the file dialog writes nothing; a chosen file gets the rows.
    fx.chosenFile.clear();
    w->SpeedButton_ExportClick();
    QCOMPARE(fx.requests.size(), 1);
    QVERIFY(fx.requests.first().kind == FileChoice::Save);
    fx.chosenFile = Program_Folder() + "/taxes.xls";
    w->SpeedButton_ExportClick();
    QFile exported(fx.chosenFile);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The rate was stored as 13 and has to appear with two decimals in the exported file.
    QVERIFY(exported.readAll().contains("13.00"));
}

void TestSetupsWindow::haltWindowHoldsTheKeysForOneTick()
{
    QWidget cover;
    cover.resize(400, 300);
    auto* edit = new QLineEdit(&cover);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    // QPointer becomes null when the window is deleted, which lets the test see that the window is
    // gone without touching freed memory.
    QPointer<TForm_Halt_Window> first = new TForm_Halt_Window(&cover);
    Form_Halt_Window = first;
    first->show();
    QCOMPARE(first->geometry(), cover.rect());
    QVERIFY(first->Timer1->isActive());
    QCOMPARE(first->Timer1->interval(), 1000);
    // The keys go to the button of the pause window, and the edit underneath must stay empty.
    Window_Type_Into(first->Button1, "abc");
    QCOMPARE(edit->text(), QString());
    QPointer<TForm_Halt_Window> second = new TForm_Halt_Window(&cover);
    // The global now names the second window while the first is still open. The tick of the first
    // has to close the first itself, not whatever the global points to, and must leave the global
    // alone.
    Form_Halt_Window = second;
    second->show();
    // The timer's slot is called directly, which saves a wait of one second and fixes the order of
    // the two ticks.
    first->Timer1Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(second && second->isVisible());
    QCOMPARE(Form_Halt_Window, second.data());
    second->Timer1Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    QVERIFY(!Form_Halt_Window);
}

void TestSetupsWindow::everyControlReachableOnSmallScreens_data()
{
    QTest::addColumn<QSize>("size");
    // What a module window gets of a maximised main window on such screens.
    QTest::newRow("1366x768") << QSize(1366, 640);
    QTest::newRow("1024x768") << QSize(1024, 640);
}

void TestSetupsWindow::everyControlReachableOnSmallScreens()
{
    QFETCH(QSize, size);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    w->resize(size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QString dir = qEnvironmentVariable("CORVANE_SCREENS_DIR");
    QStringList reached;
    for (const QString page : {"TabSheet_Company", "TabSheet_Hardware", "TabSheet_Receipt", "TabSheet_Cashier"}) {
        w->Show_Page(page);
        QCoreApplication::processEvents();
        // The scroll area of a page is found by the page's name plus "_Scroll"; the pages in this
        // list must keep to that naming.
        auto* area = w->findChild<QScrollArea*>(page + "_Scroll");
        QVERIFY2(area, qPrintable(page));
        QVERIFY(area->isVisible());
        int checked = 0;
        for (QWidget* c : area->widget()->findChildren<QWidget*>()) {
            // isVisibleTo asks whether the control would show within its page, so controls that
            // are hidden on purpose are left out. Of the rest only buttons, edits and combo boxes
            // are checked.
            if (!c->isVisibleTo(area) || !(qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)
                                           || qobject_cast<QComboBox*>(c)))
                continue;
            if (qobject_cast<QComboBox*>(c->parentWidget())) continue;   // the edit inside a combo box
            area->ensureWidgetVisible(c, 0, 0);
            const QRect shown(c->mapTo(area->viewport(), QPoint(0, 0)), c->size());
            // The control is scrolled into view and its rectangle then measured against the
            // viewport. The whole of it has to fit, so a control wider than the screen fails even
            // if a part can be seen.
            QVERIFY2(area->viewport()->rect().contains(shown),
                     qPrintable(QString("%1 %2 cut off on %3").arg(page, c->objectName(), QTest::currentDataTag())));
            ++checked;
            reached << c->objectName();
        }
        // Keeps the loop from passing merely because it found nothing to check.
        QVERIFY(checked > 5);
        if (!dir.isEmpty()) {
            // The checks have scrolled the page, so it goes back to the top before the picture is
            // taken.
            area->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            w->grab().save(QString("%1/setups_%2_%3.png").arg(dir, page, QTest::currentDataTag()));
        }
    }
    // Makes sure that these three controls were really among those checked, and not skipped as
    // hidden.
    for (const char* name : {"BitBtn_Test_Customer_Display", "BitBtn_Test_Barcode_Scale", "BitBtn5"})
        QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
}

// Pictures of the window's pages for a person to look at, into the folder
// CORVANE_SCREENS_DIR names: `CORVANE_SCREENS_DIR=<folder>
// tests/test_setups_window --screenshots`.
class SetupsWindowScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots();
};

void SetupsWindowScreenshots::screenshots()
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENS_DIR");
    QVERIFY2(!folder.isEmpty(), "CORVANE_SCREENS_DIR names no folder");
    SetupsFixture fx;
    QVERIFY(fx.ok());
    addTax(1, "增值税", "13");
    addTax(2, "消费税", "5");
    // The update has no condition and so fills each row of the company table, before the window
    // loads it.
    Sql_Exec(Shared_Connection(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='好运来便利店', DI_ZHI='北京市海淀区中关村大街1号', "
                                  "CHENG_SHI='北京', SHENG_FEN='北京', GUO_JIA='中国', DIAN_HUA='010-12345678'");
    Tform_setups* w = fx.window();
    w->resize(1280, 860);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QStringList pages{"TabSheet_Company", "TabSheet_Hardware", "TabSheet_Receipt", "TabSheet_Cashier",
                            "TabSheet_Tax"};
    // Matches `pages` position by position; a page added to one list needs its file name in the
    // other.
    const QStringList names{"company", "hardware", "receipt", "cashier", "tax"};
    // QPixmap::save creates no folders, so the target has to exist before the first picture is
    // written.
    QDir().mkpath(folder);
    for (int i = 0; i < pages.size(); ++i) {
        w->Show_Page(pages[i]);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(folder + "/setups_" + names[i] + ".png"));
    }
}

// One program holds both classes; the --screenshots argument chooses the pictures instead of the
// tests.
int main(int argc, char** argv) { return Run_Tests_Or_Screenshots<TestSetupsWindow, SetupsWindowScreenshots>(argc, argv); }
#include "test_setups_window.moc"
