// The sales window's look: the grid's and the shop sign's styling kept in
// their settings rows (administrator only), the boxes and ticks kept per
// machine, the login options and the shop's name.
#include "sales_window_fixture.h"
#include "support/box_script.h"

#include "platform/shell.h"
#include "window_base/main_window_link.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

// Drives the sales window's styling and settings menu items and checks each effect where it must
// show: on the live widgets, in the single-row settings tables read through row(), and in ini
// files opened afresh. init() empties the settings tables and opens a window before each test and
// data row, so nothing styled earlier is inherited. Answers to questions and choosers are queued
// on f.dialogs before the action that asks for them. The session, the title and the application
// font outlive a window, so a test that changes one puts it back. The last tests compare painted
// pixels and check control geometry.
class TestSalesLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void gridFontAndDefault();
    void signDefaultAndCancelledColour();
    void onlyTheAdministratorStyles();
    void boxesTicksAndLoginOptions();
    void shopNameFollowsIntoTheTitle();
    void scanIntoTheRenameBoxIsRefused();
    void gridCellsPaintAsTheStyleDoes_data();
    void gridCellsPaintAsTheStyleDoes();
    void boxesPaintAsTheStyleDoes();
    void everyControlFitsTheScreen_data();
    void everyControlFitsTheScreen();
private:
    Sales_Window_Fixture f;
    // Stands in for the user's desktop; initTestCase() exports its path, and it is removed
    // together with the test object.
    QTemporaryDir desktop;
    // Looks the action up through f.form on each call, so it follows the window f.open() made
    // last. An unknown name gives a null pointer, and the callers trigger the result directly.
    QAction* action(const char* name) { return f.form->findChild<QAction*>(QString::fromLatin1(name)); }
    // Reads one column without a where clause, so the answer is only definite while the table
    // holds one row; the tests count the rows separately. Table and column are put into the text
    // because SQL cannot bind identifiers as parameters.
    QVariant row(const char* table, const char* column)
    {
        return Sql_Value(Shared_Connection(), QStringLiteral("select %1 from %2").arg(QLatin1String(column), QLatin1String(table)));
    }
};

void TestSalesLook::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
    // Has to be set before a shop name is stored, since shopNameFollowsIntoTheTitle() counts the
    // shortcut files in this directory.
    qputenv("XDG_DESKTOP_DIR", desktop.path().toUtf8());
}

void TestSalesLook::cleanupTestCase() { f.finish(); }

void TestSalesLook::init()
{
    f.reset();
    Connection& c = Shared_Connection();
    // Emptied first, as init() runs before each test and inserts the same IDs 1 and 2 again.
    Sql_Exec(c, "delete from YUAN_GONG_BIAO");
    // Both style tables are cleared before f.open(), so the window finds no stored look, and the
    // counts of 0 and 1 rows further down hold.
    Sql_Exec(c, "delete from XIAO_SHOU_LAN_SHE_ZHI_BIAO");
    Sql_Exec(c, "delete from DIAN_BIAO_SHE_ZHI_BIAO");
    Sql_Exec(c, "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (1, 'admin', 1)");
    // A second, ordinary employee, for the refusals in onlyTheAdministratorStyles(). The code
    // "nobody" used there deliberately gets no row.
    Sql_Exec(c, "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (2, 'c1', 1)");
    f.open();
}

void TestSalesLook::gridFontAndDefault()
{
    QFont chosen(QStringLiteral("DejaVu Sans"), 12);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    // Queued before the trigger, because the chooser runs inside trigger() and takes its answer
    // from here.
    f.dialogs->answerFont(chosen);
    action("MenuItem_DBGridSales_Font")->trigger();
    QCOMPARE(f.form->DBGrid_Sales->verticalHeader()->defaultSectionSize(), 22);
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "HANG_HAO").toInt(), 22);
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "ZI_TI_DA_XIAO").toInt(), 12);
    // The styles are joined without a separator, in the order bold, italic, underline; an exact
    // comparison also catches a changed order.
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "ZI_TI_YANG_SHI").toString(), QString("fsboldfsitalicfsunderline"));
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "ZI_TI_MING_CHENG").toString(), QString("DejaVu Sans"));
    // A new window reads it back.
    f.open();
    // The grid is a new widget here, so the height of 22 can only come from the stored row.
    QCOMPARE(f.form->DBGrid_Sales->verticalHeader()->defaultSectionSize(), 22);
    QVERIFY(f.form->DBGrid_Sales->font().italic());

    f.dialogs->answer(DialogAnswer::Yes);
    action("MenuItem_DBGridSales_Default")->trigger();
    QCOMPARE(f.dialogs->lastText(), QString("确认恢复默认销售栏外观？"));
    // Restoring the default rewrites the row instead of deleting it: the height goes to 18, the
    // size to 0 and the font name to "default".
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "HANG_HAO").toInt(), 18);
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "ZI_TI_DA_XIAO").toInt(), 0);
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "ZI_TI_MING_CHENG").toString(), QString("default"));
    // toString() turns a null column into an empty string, so either form of "no style" passes.
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "ZI_TI_YANG_SHI").toString(), QString());
    // The value has its top bit set and does not fit a signed 32-bit integer; the cast gives
    // -2147483643, the form in which toInt() returns the column.
    QCOMPARE(row("XIAO_SHOU_LAN_SHE_ZHI_BIAO", "BEI_JING_YAN_SE").toInt(), qint32(0x80000005u));
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from XIAO_SHOU_LAN_SHE_ZHI_BIAO").toInt(), 1);
}

void TestSalesLook::signDefaultAndCancelledColour()
{
    // A cancelled chooser still stores the colour in force, alone in a new row.
    action("MenuItem_Bak_Color")->trigger();
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from DIAN_BIAO_SHE_ZHI_BIAO").toInt(), 1);
    // isNull() tells a column that was never written from one holding 0, which is a valid colour
    // value.
    QVERIFY(!row("DIAN_BIAO_SHE_ZHI_BIAO", "BEI_JING_YAN_SE").isNull());
    QVERIFY(row("DIAN_BIAO_SHE_ZHI_BIAO", "ZI_TI_MING_CHENG").isNull());

    // Fixes the panel's height whatever the layout and the fonts, so the reset works on a panel of
    // known size.
    f.form->Panel_Company_Name->setFixedHeight(50);
    f.dialogs->answer(DialogAnswer::Yes);
    action("MenuItem_Default_Set")->trigger();
    QCOMPARE(f.dialogs->lastText(), QString("确认恢复默认店标设置？"));
    QCOMPARE(f.form->Panel_Company_Name->font().pointSize(), 20);
    QVERIFY(f.form->Panel_Company_Name->font().bold());
    QCOMPARE(f.form->Panel_Company_Name->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(f.form->Panel_Company_Name->palette().color(QPalette::Window), QColor(Qt::red));
    // Masked, because the vertical flags share the same value and are not part of this check.
    QCOMPARE(f.form->Panel_Company_Name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(row("DIAN_BIAO_SHE_ZHI_BIAO", "ZI_TI_DA_XIAO").toInt(), 20);
    // Colours are stored with red in the lowest byte: red alone is 255, and white is 255 + 255 *
    // 256 + 255 * 65536 = 16777215.
    QCOMPARE(row("DIAN_BIAO_SHE_ZHI_BIAO", "ZI_TI_YAN_SE").toLongLong(), 16777215LL);
    QCOMPARE(row("DIAN_BIAO_SHE_ZHI_BIAO", "BEI_JING_YAN_SE").toLongLong(), 255LL);
    QCOMPARE(row("DIAN_BIAO_SHE_ZHI_BIAO", "ZI_TI_YANG_SHI").toString(), QString("fsbold"));
    QCOMPARE(row("DIAN_BIAO_SHE_ZHI_BIAO", "DUI_QI_FANG_SHI").toString(), QString("center"));
    action("MenuItem_Align_Right")->trigger();
    QCOMPARE(row("DIAN_BIAO_SHE_ZHI_BIAO", "DUI_QI_FANG_SHI").toString(), QString("right"));
    // Three menu items have written to the table by now; one row means the later two updated what
    // the first had inserted.
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from DIAN_BIAO_SHE_ZHI_BIAO").toInt(), 1);
}

void TestSalesLook::onlyTheAdministratorStyles()
{
    // The window is already open when the employee changes, so the refusals show that the code is
    // read when an item is triggered, not when the window is built.
    Change_Session().Employee_Code = QStringLiteral("c1");
    // The two groups have different words: the grid's refusal names the account admin, the shop
    // sign's does not.
    const QList<QPair<const char*, QString>> cases{
        {"MenuItem_DBGridSales_Font", "当前用户无权限，请用管理员账号admin登陆修改。"},
        {"MenuItem_DBGridSales_BackColor", "当前用户无权限，请用管理员账号admin登陆修改。"},
        {"MenuItem_DBGridSales_Default", "当前用户无权限，请用管理员账号admin登陆修改。"},
        {"MenuItem_Bak_Color", "当前用户无权限，请用管理员账号登陆修改。"},
        {"MenuItem_Align_Left", "当前用户无权限，请用管理员账号登陆修改。"},
        {"MenuItem_Company_Name", "当前用户无权限，请用管理员账号登陆修改。"},
    };
    for (const auto& c : cases) {
        action(c.first)->trigger();
        QCOMPARE(f.dialogs->lastText(), c.second);
    }
    // The refusal comes before any confirmation, so "restore default" does not get as far as
    // asking.
    QCOMPARE(f.dialogs->questions().size(), 0);
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from XIAO_SHOU_LAN_SHE_ZHI_BIAO").toInt(), 0);
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from DIAN_BIAO_SHE_ZHI_BIAO").toInt(), 0);
    // An unknown code is refused too; nobody logged in is allowed.
    Change_Session().Employee_Code = QStringLiteral("nobody");
    QVERIFY(!f.form->Check_Look_Admin(QStringLiteral("x")));
    Change_Session().Employee_Code.clear();
    QVERIFY(f.form->Check_Look_Admin(QStringLiteral("x")));
    // The session is shared by the whole process and outlives this window.
    Change_Session().Employee_Code = QStringLiteral("admin");
}

void TestSalesLook::boxesTicksAndLoginOptions()
{
    TIniFile panels(Program_Path("Privates\\panelshow.ini"));
    // isHidden() reads the widget's own flag, whereas isVisible() would also depend on its parents
    // being shown.
    const bool shown = !f.form->GroupBox_Member_Info->isHidden();
    action("MenuItem_Show_MemberInfo")->trigger();
    QCOMPARE(!f.form->GroupBox_Member_Info->isHidden(), !shown);
    // The default passed is the old state, the opposite of what is expected, so a key that was not
    // written fails the check. The new TIniFile reads what reached the disk.
    QCOMPARE(TIniFile(Program_Path("Privates\\panelshow.ini")).ReadBool("set", "GroupBox_Member_Info", shown), !shown);
    const bool pinyin = f.form->MenuItem_PIN_YIN->isChecked();
    action("MenuItem_PIN_YIN")->trigger();
    QCOMPARE(f.form->CheckBox_PIN_YIN->isChecked(), !pinyin);
    QCOMPARE(TIniFile(Program_Path("Privates\\panelshow.ini")).ReadBool("set", "MenuItem_PIN_YIN", pinyin), !pinyin);
    action("MenuItem_ji_suan_qi")->trigger();
    QVERIFY(f.form->MenuItem_ji_suan_qi->isChecked());
    QCOMPARE(TIniFile(Program_Path("Privates\\colors.ini")).ReadString("set", "showjisuanqi", ""), QString("1"));

    TIniFile login(Program_Path("privates\\login.ini"));
    login.WriteString("admin", "Password", "secret");
    login.WriteString("admin", "SavePassword", "1");
    login.WriteString("admin", "AutoLogin", "1");
    action("MenuItem_Close_Auto_Login")->trigger();
    QCOMPARE(f.dialogs->lastText(), QString("自动登陆已关闭！"));
    QCOMPARE(TIniFile(Program_Path("privates\\login.ini")).ReadString("admin", "AutoLogin", ""), QString("0"));
    // Closing the automatic login leaves the saved password alone; only the next menu item empties
    // it.
    QCOMPARE(TIniFile(Program_Path("privates\\login.ini")).ReadString("admin", "Password", ""), QString("secret"));
    action("MenuItem_Close_Save_Password")->trigger();
    QCOMPARE(f.dialogs->lastText(), QString("记住密码已关闭。"));
    // The default "x" would come back for a missing key, so this proves that the key is there with
    // an empty value.
    QCOMPARE(TIniFile(Program_Path("privates\\login.ini")).ReadString("admin", "Password", "x"), QString());
    QCOMPARE(TIniFile(Program_Path("privates\\login.ini")).ReadString("admin", "SavePassword", ""), QString("0"));
}

void TestSalesLook::shopNameFollowsIntoTheTitle()
{
    // A name that is still the placeholder changes no title.
    const QString title = Look().App_Title;
    f.dialogs->answerInput(QStringLiteral("您的店铺名称"));
    action("MenuItem_Company_Name")->trigger();
    QCOMPARE(f.form->Panel_Company_Name->text(), QString("您的店铺名称"));
    QCOMPARE(Sql_Value(Shared_Connection(), "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("您的店铺名称"));
    QCOMPARE(Look().App_Title, title);

    f.dialogs->answerInput(QStringLiteral("一号店"));
    action("MenuItem_Company_Name")->trigger();
    // A real name goes to the settings, the title, AppInfo.ini and a desktop shortcut, unlike the
    // placeholder above.
    QCOMPARE(Settings().Shop_Name, QString("一号店"));
    QCOMPARE(Look().App_Title, QString("一号店"));
    QCOMPARE(TIniFile(Program_Path("AppInfo.ini")).ReadString("set", "sAppTitle", ""), QString("一号店"));
    QVERIFY(QFile::exists(Desktop_Folder() + QStringLiteral("一号店") + Shortcut_Extension()));
    // Renamed again: the same entry follows.
    f.dialogs->answerInput(QStringLiteral("二号店"));
    action("MenuItem_Company_Name")->trigger();
    QVERIFY(!QFile::exists(Desktop_Folder() + QStringLiteral("一号店") + Shortcut_Extension()));
    QVERIFY(QFile::exists(Desktop_Folder() + QStringLiteral("二号店") + Shortcut_Extension()));
    // Counting the files also catches a shortcut left behind under some other name, which the two
    // exists() checks would miss.
    QCOMPARE(QDir(desktop.path()).entryList(QDir::Files).size(), 1);
    Change_Look().App_Title = title;
}

// On the real boxes: a barcode scanned into the rename box on the shop sign
// is refused there, the box keeps the name, and Enter keeps it stored.
void TestSalesLook::scanIntoTheRenameBoxIsRefused()
{
    const QString title = Look().App_Title;
    // The first naming goes through the scripted dialogs; only the second one, after Box_Script is
    // set up, opens the real box.
    f.dialogs->answerInput(QStringLiteral("一号店"));
    action("MenuItem_Company_Name")->trigger();
    QCOMPARE(Settings().Shop_Name, QString("一号店"));
    QString afterScan;
    Box_Script boxes({[&](QWidget* box) {
                          Read_The_Box();
                          Scan(QStringLiteral("6900000000021"));
                          Deliver_Posted();
                          // Read after the posted work is delivered and before Return closes the
                          // box, so it shows what the scan left in the text.
                          afterScan = Box_Script::Input_Text(box);
                          Press_By_Hand(Qt::Key_Return);
                      },
                      Read_And_Enter()});
    action("MenuItem_Company_Name")->trigger();
    // No step may be left over: both the rename box and the warning must have appeared.
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, (QStringList{QStringLiteral("店铺名称|请输入您的店铺名称: "),
                                      QStringLiteral("提示|此框不能扫描条码，请用键盘输入。")}));
    QCOMPARE(afterScan, QString("一号店"));
    QCOMPARE(Settings().Shop_Name, QString("一号店"));
    QCOMPARE(f.form->Panel_Company_Name->text(), QString("一号店"));
    QCOMPARE(Sql_Value(Shared_Connection(), "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("一号店"));
    Change_Look().App_Title = title;
}

void TestSalesLook::gridCellsPaintAsTheStyleDoes_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::newRow("texts wrapped") << true;
    QTest::newRow("texts cut") << false;
}

// The sale's cells look exactly as the style paints them: short texts, a
// name wider than its column, the line with the focus and a red line of
// quantity 0, with and without wrapped texts.
void TestSalesLook::gridCellsPaintAsTheStyleDoes()
{
    QFETCH(bool, wrap);
    Test_Item shortName{QStringLiteral("6901"), QStringLiteral("可乐")};
    // Eight characters repeated twelve times give 96, more than the column shows, so wrapping and
    // cutting have something to act on.
    Test_Item longName{QStringLiteral("6902"), QStringLiteral("特别长的商品名称").repeated(12)};
    Test_Item zero{QStringLiteral("6903"), QStringLiteral("Zero line")};
    zero.retail = QStringLiteral("12.5");
    for (const Test_Item& item : {shortName, longName, zero}) f.addItem(item);
    f.open();
    f.form->resize(1024, 700);
    // The scan order sets the rows: the item to be zeroed lands in row 0 and the long name in row
    // 2.
    for (const Test_Item& item : {zero, shortName, longName}) f.scan(item.barcode);
    QCOMPARE(f.lines().RecordCount(), 3);
    f.lines().First();
    f.lines().Edit();
    f.lines().FieldByName(Sale_Line::SHU_LIANG)->SetAsFloat(0);
    QVERIFY(f.lines().Post());
    // Moves the current line to the long name, so the red line and the focused line are different
    // rows of the picture.
    f.lines().Last();
    TDBGrid* grid = f.form->DBGrid_Sales;
    // Makes sure the special case is really present; without a red row the comparison would pass
    // without testing it.
    QVERIFY(f.form->Row_Text_Color(0) == QColor(Qt::red));
    grid->setWordWrap(wrap);
    grid->setFocus();
    QCoreApplication::processEvents();
    const QImage mine = grid->viewport()->grab().toImage();

    // The style's own way, with the same text colours.
    class Style_Cells : public QStyledItemDelegate {
    public:
        Style_Cells(Tform_sales* form, QObject* parent) : QStyledItemDelegate(parent), m_form(form) {}
        void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
        {
            // The base class fills the option first; colours set before it ran would be
            // overwritten.
            QStyledItemDelegate::initStyleOption(option, index);
            // An invalid colour means that the row has none of its own and keeps the palette's.
            // HighlightedText is set as well because selected cells are drawn with it.
            if (const QColor c = m_form->Row_Text_Color(index.row()); c.isValid()) {
                option->palette.setColor(QPalette::Text, c);
                option->palette.setColor(QPalette::HighlightedText, c);
            }
        }

    private:
        Tform_sales* m_form;
    };
    // The view neither owns nor deletes its delegate, so the window's own one survives the swap
    // and can be put back. The comparison delegate is parented to the grid and goes with it.
    QAbstractItemDelegate* own = grid->itemDelegate();
    grid->setItemDelegate(new Style_Cells(f.form, grid));
    QCoreApplication::processEvents();
    const QImage style = grid->viewport()->grab().toImage();
    grid->setItemDelegate(own);
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS")) {
        mine.save(QDir::temp().filePath(QStringLiteral("sales_cells_%1.png").arg(wrap)));
        style.save(QDir::temp().filePath(QStringLiteral("sales_cells_style_%1.png").arg(wrap)));
    }
    // Equality covers size and pixels. Both pictures come from the same run, so a different font
    // or theme on the machine changes both alike.
    QCOMPARE(mine, style);
}

// The boxes whose frames are kept look exactly as the style paints them:
// with the focus, disabled, in a colour of their own, before and after a
// new text, and after a new size.
void TestSalesLook::boxesPaintAsTheStyleDoes()
{
    f.addItem(Test_Item{QStringLiteral("6901"), QStringLiteral("可乐")});
    f.open();
    f.form->resize(1024, 700);
    Tform_sales* w = f.form;
    QPalette yellow = w->Edit_Shipping->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 160));
    w->Edit_Shipping->setPalette(yellow);
    w->Edit_Tax_Rate->setEnabled(false);
    // The focus is set after the colour and the disabled state, so one pass covers all three cases
    // on different boxes.
    w->Edit_Barcode->setFocus();
    const QList<QLineEdit*> boxes{w->Edit_Barcode, w->Edit_Card_Id, w->Edit_Quantity, w->Edit_Subtotal,
                                  w->Edit_SubTotal1, w->Edit_Discount, w->Edit_Discount_Rate, w->Edit_Point,
                                  w->Edit_Tax_Rate, w->Edit_Tax, w->Edit_Shipping, w->Edit_Total};
    auto compare = [&] {
        QCoreApplication::processEvents();
        for (QLineEdit* box : boxes) {
            QStyle* kept = box->style();
            const QImage mine = box->grab().toImage();
            // A null style falls back to the application's. setStyle() does not take ownership, so
            // the kept style stays valid and is put back after the picture.
            box->setStyle(nullptr);
            const QImage style = box->grab().toImage();
            box->setStyle(kept);
            QVERIFY2(mine == style, qPrintable(box->objectName()));
        }
    };
    compare();
    f.scan(QStringLiteral("6901"));
    w->Edit_Barcode->setText(QStringLiteral("69"));
    compare();
    // Both dimensions change, so a frame kept from the earlier size would show as a difference.
    w->Edit_Total->resize(w->Edit_Total->width() + 7, w->Edit_Total->height() + 3);
    compare();
}

void TestSalesLook::everyControlFitsTheScreen_data()
{
    QTest::addColumn<QSize>("size");
    // The main window's module area on a 1024 x 768 screen, and on larger ones.
    QTest::newRow("1024x768") << QSize(1016, 690);
    // Each row takes the same 8 off the width and 78 off the height of the screen: 1280 x 1024
    // gives 1272 x 946.
    QTest::newRow("1280x1024") << QSize(1272, 946);
    QTest::newRow("1920x1080") << QSize(1912, 1002);
}

// With the program's own font, every control of the window is whole and
// inside it: the boxes under the sale side by side, the big total at least
// as wide as its figure, every button at least as wide as its caption.
void TestSalesLook::everyControlFitsTheScreen()
{
    QFETCH(QSize, size);
    const QFont before = QApplication::font();
    // A failed check returns from the function at once; the guard still closes the window and puts
    // the font back, in that order.
    const auto restore = qScopeGuard([&] {
        f.close();
        QApplication::setFont(before);
    });
    QFont own = before;
    own.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    // Set before f.open(), so the window is laid out with this font from the start.
    QApplication::setFont(own);
    Tform_sales* w = f.open();
    w->resize(size);
    QCoreApplication::processEvents();
    // resize() does not go below a widget's minimum size, so a window needing more room than the
    // screen gives fails here.
    QCOMPARE(w->size(), size);
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS"))
        w->grab().save(QDir::temp().filePath(QStringLiteral("sales_fit_%1.png").arg(size.width())));

    // Maps into the window's coordinates, as a control may sit several panels deep and its own
    // geometry() is relative to its parent.
    auto placeOf = [w](const QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
    // isVisibleTo() ignores whether the window itself is shown; isWindow() leaves out popups,
    // which may lie outside it.
    auto shown = [w](const QWidget* c) { return c->isVisibleTo(w) && !c->isWindow(); };
    for (const QWidget* c : w->findChildren<QWidget*>()) {
        if (!shown(c)) continue;
        QVERIFY2(w->rect().contains(placeOf(c)),
                 qPrintable(c->objectName() + QLatin1Char(' ') + QString::fromLatin1(c->metaObject()->className())
                           + QStringLiteral(" at %1,%2 %3x%4").arg(placeOf(c).x()).arg(placeOf(c).y())
                                 .arg(c->width()).arg(c->height())));
    }
    // The window's own controls, and the member box's buttons, never overlap.
    for (const QWidget* parent : {static_cast<QWidget*>(w), static_cast<QWidget*>(w->GroupBox_Member_Info)}) {
        QList<const QWidget*> row;
        // Only direct children, because geometry() can be compared only between widgets with the
        // same parent.
        for (const QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (shown(c)) row << c;
        // Starting at i + 1 checks each pair once and no control against itself.
        for (int i = 0; i < row.size(); ++i)
            for (int j = i + 1; j < row.size(); ++j)
                QVERIFY2(!row[i]->geometry().intersects(row[j]->geometry()),
                         qPrintable(row[i]->objectName() + QLatin1Char('/') + QString::fromLatin1(row[i]->metaObject()->className())
                                    + QStringLiteral(" overlaps ") + row[j]->objectName() + QLatin1Char('/')
                                    + QString::fromLatin1(row[j]->metaObject()->className())));
    }
    QVERIFY(shown(w->Panel_Total));
    QVERIFY2(w->Panel_Total->width() >= w->Panel_Total->fontMetrics().horizontalAdvance(w->Panel_Total->text()),
             qPrintable(QString::number(w->Panel_Total->width())));
    for (const QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!shown(b)) continue;
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        // The ampersand marks the shortcut letter and takes no width. remove() works in place,
        // hence the copy of the caption.
        const int caption = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        // The frame counts on both sides: a caption of 40 pixels with a frame of 2 needs a button
        // of 44.
        QVERIFY2(b->width() >= caption + 2 * frame,
                 qPrintable(b->objectName() + QStringLiteral(" %1 < %2").arg(b->width()).arg(caption + 2 * frame)));
    }
}

QTEST_MAIN(TestSalesLook)
#include "test_sales_look.moc"
