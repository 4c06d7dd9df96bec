// The look of the sales window: the boxes, the shop sign and the key list
// shown or hidden, the per-machine ticks, the login options, the sales
// grid's and the shop sign's styling (shared by all tills) and the shop's
// name.
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "platform/shell.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "widgets/database_wait.h"
#include "widgets/till_identity.h"
#include "core/document.h"
#include "widgets/widget_factory.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlQuery>

using namespace Sales_Window_Detail;

namespace {

// Two refusal texts, one for the grid's styling and one for the shop sign's; Check_Look_Admin
// shows whichever its caller passes.
const QString Grid_Look_Refused = QStringLiteral("当前用户无权限，请用管理员账号admin登陆修改。");
const QString Sign_Look_Refused = QStringLiteral("当前用户无权限，请用管理员账号登陆修改。");
// The section under which the window's ticks and the program's title are kept in the ini files.
// Changing it would cut them off from the values already stored.
const QString Set = QStringLiteral("set");

// The style text of a font: "fsbold", "fsitalic", "fsstrikeout",
// "fsunderline" for each style it has, in that order.
QString Style_Text(const QFont& f)
{
    // The words are joined without a separator: bold and underlined gives "fsboldfsunderline", and
    // a plain font gives an empty text. The order is fixed, so equal styles give equal texts.
    QString s;
    if (f.bold()) s += QLatin1String("fsbold");
    if (f.italic()) s += QLatin1String("fsitalic");
    if (f.strikeOut()) s += QLatin1String("fsstrikeout");
    if (f.underline()) s += QLatin1String("fsunderline");
    return s;
}

// The window toolkit's colour values the look tables keep besides plain
// colours.
constexpr qint32 Window_Colour = qint32(0x80000005u);   // the window colour (stored as a 32-bit integer)
constexpr qint32 Default_Colour = 0x20000000;  // the toolkit's default

// Writes columns of a one-row look table: its row is updated, or appended
// (with these columns alone) when the table is empty.
void Write_Look_Row(const QString& table, const QList<QPair<QString, QVariant>>& columns)
{
    // The three lists and the values grow in step, so one list of values fits both statements.
    // Columns A and B give "set A=?,B=?" for the update and "(A,B) values (?,?)" for the insert.
    QStringList sets, names, marks;
    QVariantList values;
    for (const auto& col : columns) {
        sets << col.first + QStringLiteral("=?");
        names << col.first;
        marks << QStringLiteral("?");
        values << col.second;
    }
    // Table and column names go into the statement as text and must therefore be constants from
    // the code; the values are bound. "rows 1" limits the update to a single row.
    const QString update = QStringLiteral("update %1 set %2 rows 1").arg(table, sets.join(QLatin1Char(',')));
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // On the window's write road: absolute values, the same however often
    // they are written.
    Run_Write_Waiting([update, insert, values](Connection& c) {
        // Update and insert share one Write_Document call. The outer lambda holds copies of the
        // statements and values, the inner one runs within it and may refer to them.
        Write_Document(c, [&] {
            // An affected row means that the table had its row and the work is done. With zero
            // rows the insert creates it, and columns not named here are left to the database.
            if (Sql_Exec(c, update, values).numRowsAffected() > 0) return;
            Sql_Exec(c, insert, values);
        });
    });
}

// The grid's row height, also below what its font would ask.
void Set_Row_Height(QHeaderView* rows, int height)
{
    // The minimum is lowered where needed and never raised. With a minimum of 20, a height of 18
    // brings it down to 18, while a height of 30 leaves it at 20 and changes just the default
    // size.
    rows->setMinimumSectionSize(qMin(rows->minimumSectionSize(), height));
    rows->setDefaultSectionSize(height);
}

// Both tables are handled as one-row tables. A handler writes its own columns and leaves the rest
// of the row as it is.
const QString Grid_Table = QStringLiteral("XIAO_SHOU_LAN_SHE_ZHI_BIAO");
const QString Sign_Table = QStringLiteral("DIAN_BIAO_SHE_ZHI_BIAO");

} // namespace

// Appends the look commands to the grid's popup, creates the shop sign's menu and connects the
// three stored ticks. The grid's menu, the sign and the tick entries must exist by then, as they
// are used here and not created.
void Tform_sales::Build_Look_Menus()
{
    QMenu* menu = PopupMenu_DBGrid_Sales;
    // Creates, names and connects an entry in one step, so an entry made this way cannot be left
    // without a handler. The handler pointer is captured by value because the lambda outlives this
    // function.
    auto action = [this](QMenu* m, QAction*& a, const char* name, const QString& caption, void (Tform_sales::*fn)()) {
        a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    auto submenu = [](QMenu* parent, QMenu*& m, const char* name, const QString& caption) {
        m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
    };
    action(menu, MenuItem_Show_Picture, "MenuItem_Show_Picture", QStringLiteral("查看商品图片"),
           &Tform_sales::MenuItem_Show_PictureClick);
    // The member pointer is filled by this call and is the parent menu of the entries that follow,
    // so a submenu has to be made before its entries.
    submenu(menu, MenuItem_Custom_Look, "MenuItem_Custom_Look", QStringLiteral("自定义界面"));
    action(MenuItem_Custom_Look, MenuItem_Show_LogoText, "MenuItem_Show_LogoText", QStringLiteral("隐藏/显示店标"),
           &Tform_sales::MenuItem_Show_LogoTextClick);
    action(MenuItem_Custom_Look, MenuItem_Show_ShortKey, "MenuItem_Show_ShortKey", QStringLiteral("隐藏/显示快捷键列表"),
           &Tform_sales::MenuItem_Show_ShortKeyClick);
    action(MenuItem_Custom_Look, MenuItem_Show_MemberInfo, "MenuItem_Show_MemberInfo",
           QStringLiteral("隐藏/显示会员信息"), &Tform_sales::MenuItem_Show_MemberInfoClick);
    action(MenuItem_Custom_Look, MenuItem_Show_ShipInfo, "MenuItem_Show_ShipInfo", QStringLiteral("隐藏/显示送货信息"),
           &Tform_sales::MenuItem_Show_ShipInfoClick);
    submenu(menu, MenuItem_Auto_Login_Options, "MenuItem_Auto_Login_Options", QStringLiteral("自动登陆"));
    action(MenuItem_Auto_Login_Options, MenuItem_Close_Auto_Login, "MenuItem_Close_Auto_Login",
           QStringLiteral("关闭自动登陆"), &Tform_sales::MenuItem_Close_Auto_LoginClick);
    action(MenuItem_Auto_Login_Options, MenuItem_Close_Save_Password, "MenuItem_Close_Save_Password",
           QStringLiteral("关闭记住密码"), &Tform_sales::MenuItem_Close_Save_PasswordClick);
    submenu(menu, MenuItem_DBGridSales, "MenuItem_DBGridSales", QStringLiteral("销售栏设置"));
    action(MenuItem_DBGridSales, MenuItem_DBGridSales_Font, "MenuItem_DBGridSales_Font", QStringLiteral("字体设置"),
           &Tform_sales::MenuItem_DBGridSales_FontClick);
    action(MenuItem_DBGridSales, MenuItem_DBGridSales_BackColor, "MenuItem_DBGridSales_BackColor",
           QStringLiteral("背景颜色"), &Tform_sales::MenuItem_DBGridSales_BackColorClick);
    action(MenuItem_DBGridSales, MenuItem_DBGridSales_Title_Font, "MenuItem_DBGridSales_Title_Font",
           QStringLiteral("标题字体"), &Tform_sales::MenuItem_DBGridSales_Title_FontClick);
    action(MenuItem_DBGridSales, MenuItem_DBGridSales_Default, "MenuItem_DBGridSales_Default",
           QStringLiteral("恢复默认"), &Tform_sales::MenuItem_DBGridSales_DefaultClick);

    // The shop sign's menu (a double click renames the shop).
    PopupMenu_Panel_Company_Name = Make<QMenu>(this, "PopupMenu_Panel_Company_Name");
    QMenu* sign = PopupMenu_Panel_Company_Name;
    action(sign, MenuItem_Company_Name, "MenuItem_Company_Name", QStringLiteral("店铺名称"),
           &Tform_sales::MenuItem_Company_NameClick);
    action(sign, MenuItem_Bak_Color, "MenuItem_Bak_Color", QStringLiteral("背景颜色"), &Tform_sales::MenuItem_Bak_ColorClick);
    action(sign, MenuItem_Font_Name, "MenuItem_Font_Name", QStringLiteral("字体设置"), &Tform_sales::MenuItem_Font_NameClick);
    action(sign, MenuItem_Font_Color, "MenuItem_Font_Color", QStringLiteral("字体颜色"),
           &Tform_sales::MenuItem_Font_ColorClick);
    // This submenu is reached only through the sign's menu and has no member of its own; its three
    // entries do.
    QMenu* align = sign->addMenu(QStringLiteral("对齐方式"));
    action(align, MenuItem_Align_Left, "MenuItem_Align_Left", QStringLiteral("左对齐"), &Tform_sales::MenuItem_Align_LeftClick);
    action(align, MenuItem_Align_Center, "MenuItem_Align_Center", QStringLiteral("中间对齐"),
           &Tform_sales::MenuItem_Align_CenterClick);
    action(align, MenuItem_Align_Right, "MenuItem_Align_Right", QStringLiteral("右对齐"),
           &Tform_sales::MenuItem_Align_RightClick);
    action(sign, MenuItem_Default_Set, "MenuItem_Default_Set", QStringLiteral("默认设置"),
           &Tform_sales::MenuItem_Default_SetClick);
    Panel_Company_Name->installEventFilter(this);   // a double click renames the shop
    // With this policy Qt sends the signal instead of handling the request in the widget. The
    // position comes in the sign's coordinates and popup wants screen coordinates, hence the
    // mapping.
    Panel_Company_Name->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel_Company_Name, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_Panel_Company_Name->popup(Panel_Company_Name->mapToGlobal(p)); });

    // The stored ticks (Qt flips a tick before its handler; the handlers
    // flip it themselves, so that a click from code works the same).
    auto tick = [this](QAction* a, void (Tform_sales::*fn)()) {
        connect(a, &QAction::triggered, this, [this, a, fn] {
            a->setChecked(!a->isChecked());
            (this->*fn)();
        });
    };
    // Traced for a ticked entry: Qt unticks it, the lambda ticks it again, and the handler unticks
    // it and stores false. The handlers below depend on getting the old state.
    tick(MenuItem_PIN_YIN, &Tform_sales::MenuItem_PIN_YINClick);
    tick(MenuItem_AutoDate, &Tform_sales::MenuItem_AutoDateClick);
    tick(MenuItem_ji_suan_qi, &Tform_sales::MenuItem_ji_suan_qiClick);
}

// ============================================================================
// Boxes, ticks and login options (this machine)
// ============================================================================

void Tform_sales::MenuItem_Show_PictureClick()
{
    // Without a record there is no product whose picture could be asked for.
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) return;
    // The picture window gets the id and the barcode field of the dataset's current record.
    if (Main_Window()) Main_Window()->Open_Show_Picture_Form(S(MemDataset_Sales, ID1), S(MemDataset_Sales, TIAO_MA));
}

void Tform_sales::MenuItem_Show_LogoTextClick()
{
    // isHidden is the widget's own setting, whereas isVisible is also false while its window is
    // not shown. Passing it to setVisible flips the sign correctly in either case.
    Panel_Company_Name->setVisible(Panel_Company_Name->isHidden());
    // Read after the switch, so the value stored is the new state: true means shown. The key is
    // the widget's name.
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(Set, QStringLiteral("Panel_Company_Name"), !Panel_Company_Name->isHidden());
}

void Tform_sales::MenuItem_Show_ShortKeyClick()
{
    // Unlike the sign and the two boxes, the key list's state is not written to an ini file here.
    // The grid's columns are set up once the list has been switched, and the focus then goes to
    // the barcode box.
    Memo_Keys->setVisible(Memo_Keys->isHidden());
    Setup_Grid_Columns();
    Focus_Barcode();
}

void Tform_sales::MenuItem_Show_MemberInfoClick()
{
    // The boxes sit in a row: the payment box takes the member box's place
    // when it goes, and moves back beside the shipping box when it comes.
    GroupBox_Member_Info->setVisible(GroupBox_Member_Info->isHidden());
    // The new state is stored under the box's name, true for shown, beside the one of the shop
    // sign.
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(Set, QStringLiteral("GroupBox_Member_Info"), !GroupBox_Member_Info->isHidden());
}

void Tform_sales::MenuItem_Show_ShipInfoClick()
{
    // Flips by isHidden, as with the shop sign, so the result does not depend on the window being
    // on screen.
    GroupBox_Ship_Info->setVisible(GroupBox_Ship_Info->isHidden());
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(Set, QStringLiteral("GroupBox_Ship_Info"), !GroupBox_Ship_Info->isHidden());
}

void Tform_sales::MenuItem_PIN_YINClick()
{
    MenuItem_PIN_YIN->setChecked(!MenuItem_PIN_YIN->isChecked());
    // The check box follows the menu's tick, which is flipped first and is the value that gets
    // stored.
    CheckBox_PIN_YIN->setChecked(MenuItem_PIN_YIN->isChecked());
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(Set, QStringLiteral("MenuItem_PIN_YIN"), MenuItem_PIN_YIN->isChecked());
}

void Tform_sales::MenuItem_AutoDateClick()
{
    // The tick is both the switch and the stored value; nothing else in the window is changed
    // here.
    MenuItem_AutoDate->setChecked(!MenuItem_AutoDate->isChecked());
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(Set, QStringLiteral("MenuItem_AutoDate"), MenuItem_AutoDate->isChecked());
}

void Tform_sales::MenuItem_ji_suan_qiClick()
{
    MenuItem_ji_suan_qi->setChecked(!MenuItem_ji_suan_qi->isChecked());
    // This tick is kept in colors.ini under a key of its own, not in panelshow.ini with the
    // others.
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteBool(Set, QStringLiteral("showjisuanqi"), MenuItem_ji_suan_qi->isChecked());
}

void Tform_sales::MenuItem_Close_Auto_LoginClick()
{
    // The section is the trimmed code of the employee who is logged in, so the login options of
    // other employees on this machine stay as they are.
    TIniFile(Program_Path(QStringLiteral("privates\\login.ini")))
        .WriteBool(Session().Employee_Code.trimmed(), QStringLiteral("AutoLogin"), false);
    Show_Message(QStringLiteral("自动登陆已关闭！"));
}

void Tform_sales::MenuItem_Close_Save_PasswordClick()
{
    TIniFile ini(Program_Path(QStringLiteral("privates\\login.ini")));
    const QString section = Session().Employee_Code.trimmed();
    // The stored password is overwritten with an empty text and both switches are turned off.
    // Automatic login goes too, so it is not left on without a remembered password.
    ini.WriteString(section, QStringLiteral("Password"), QString());
    ini.WriteBool(section, QStringLiteral("SavePassword"), false);
    ini.WriteBool(section, QStringLiteral("AutoLogin"), false);
    Show_Message(QStringLiteral("记住密码已关闭。"));
}

// ============================================================================
// Styling (the administrator)
// ============================================================================

bool Tform_sales::Check_Look_Admin(const QString& message)
{
    // The guard of the styling and shop name commands, asked before anything is changed or a
    // dialog opens. On refusal it shows the caller's message and returns false, so callers simply
    // return.
    if (Employee_Is_Administrator(Shared_Connection())) return true;
    Show_Message(message);
    return false;
}

void Tform_sales::MenuItem_DBGridSales_BackColorClick()
{
    if (!Check_Look_Admin(Grid_Look_Refused)) return;
    // The dialog starts from the colour now in use.
    QColor c = DBGrid_Sales->palette().color(QPalette::Base);
    if (Choose_Color(c)) {
        // The palette is copied, one role is replaced and the copy is set back, which keeps the
        // grid's other colours.
        QPalette p = DBGrid_Sales->palette();
        p.setColor(QPalette::Base, c);
        DBGrid_Sales->setPalette(p);
    }
    // Written after either answer, from the colour the grid has now. Cancelling therefore stores
    // the shown colour again.
    Write_Look_Row(Grid_Table, {{QStringLiteral("BEI_JING_YAN_SE"), colorValue(DBGrid_Sales->palette().color(QPalette::Base))}});
}

void Tform_sales::MenuItem_DBGridSales_FontClick()
{
    if (!Check_Look_Admin(Grid_Look_Refused)) return;
    QFont f = DBGrid_Sales->font();
    if (Choose_Font(f)) {
        DBGrid_Sales->setFont(f);
        // The row height follows the font's point size: 12 points give 22 pixels.
        Set_Row_Height(DBGrid_Sales->verticalHeader(), f.pointSize() + 10);
    }
    // Read back from the grid instead of from the dialog's font, so after a cancel the row holds
    // the unchanged look.
    const QFont& now = DBGrid_Sales->font();
    // Text colour and row height are stored with the font, though the dialog's result is applied
    // to the font and the height alone.
    Write_Look_Row(Grid_Table, {{QStringLiteral("ZI_TI_MING_CHENG"), now.family()},
                                {QStringLiteral("ZI_TI_DA_XIAO"), now.pointSize()},
                                {QStringLiteral("ZI_TI_YAN_SE"), colorValue(DBGrid_Sales->palette().color(QPalette::Text))},
                                {QStringLiteral("HANG_HAO"), DBGrid_Sales->verticalHeader()->defaultSectionSize()},
                                {QStringLiteral("ZI_TI_YANG_SHI"), Style_Text(now)}});
}

void Tform_sales::MenuItem_DBGridSales_Title_FontClick()
{
    if (!Check_Look_Admin(Grid_Look_Refused)) return;
    QHeaderView* title = DBGrid_Sales->horizontalHeader();
    QFont f = title->font();
    if (Choose_Font(f)) {
        title->setFont(f);
        // The titles and the lines share one row height, and the font chosen last decides it:
        // lines at 12 points give 22, and a title then set to 14 makes it 24. Both handlers store
        // it in HANG_HAO.
        Set_Row_Height(DBGrid_Sales->verticalHeader(), f.pointSize() + 10);
    }
    const QFont& now = title->font();
    // The title has its own columns, so the font stored for the lines is not touched; HANG_HAO is
    // the one they share.
    Write_Look_Row(Grid_Table, {{QStringLiteral("BIAO_TI_MING_CHENG"), now.family()},
                                {QStringLiteral("BIAO_TI_DA_XIAO"), now.pointSize()},
                                {QStringLiteral("BIAO_TI_YAN_SE"), colorValue(title->palette().color(QPalette::ButtonText))},
                                {QStringLiteral("HANG_HAO"), DBGrid_Sales->verticalHeader()->defaultSectionSize()},
                                {QStringLiteral("BIAO_TI_YANG_SHI"), Style_Text(now)}});
}

void Tform_sales::MenuItem_DBGridSales_DefaultClick()
{
    if (!Check_Look_Admin(Grid_Look_Refused)) return;
    if (Ask(QStringLiteral("确认恢复默认销售栏外观？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
            DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    // The toolkit's own look; the stored size 0 is the system default.
    DBGrid_Sales->setPalette(QPalette());
    // Lines and titles both go back to the application's font, and the empty palette set above
    // drops the colours chosen for the grid.
    DBGrid_Sales->setFont(QApplication::font());
    DBGrid_Sales->horizontalHeader()->setFont(QApplication::font());
    // The stored size 0 plus 18 gives 18. Here the height does not come from the real size of the
    // application's font.
    const int rowHeight = 0 + 18;
    Set_Row_Height(DBGrid_Sales->verticalHeader(), rowHeight);
    const QString name = QStringLiteral("default");
    // Covers the columns that the three grid commands write, so nothing of an earlier styling
    // remains in the row. The font name is stored as the word "default" and the colours as the
    // toolkit's values, not as what the grid shows at the moment.
    Write_Look_Row(Grid_Table, {{QStringLiteral("BEI_JING_YAN_SE"), Window_Colour},
                                {QStringLiteral("ZI_TI_MING_CHENG"), name},
                                {QStringLiteral("ZI_TI_DA_XIAO"), 0},
                                {QStringLiteral("ZI_TI_YANG_SHI"), QString()},
                                {QStringLiteral("ZI_TI_YAN_SE"), Default_Colour},
                                {QStringLiteral("BIAO_TI_MING_CHENG"), name},
                                {QStringLiteral("BIAO_TI_DA_XIAO"), 0},
                                {QStringLiteral("BIAO_TI_YANG_SHI"), QString()},
                                {QStringLiteral("BIAO_TI_YAN_SE"), Default_Colour},
                                {QStringLiteral("HANG_HAO"), rowHeight}});
}

void Tform_sales::MenuItem_Bak_ColorClick()
{
    if (!Check_Look_Admin(Sign_Look_Refused)) return;
    QColor c = Panel_Company_Name->palette().color(QPalette::Window);
    if (Choose_Color(c)) {
        QPalette p = Panel_Company_Name->palette();
        p.setColor(QPalette::Window, c);
        // A label does not paint its window colour unless it fills its background, so without this
        // the chosen colour would not show.
        Panel_Company_Name->setAutoFillBackground(true);
        Panel_Company_Name->setPalette(p);
    }
    // As with the grid, the colour in use is stored even if the dialog was cancelled.
    Write_Look_Row(Sign_Table,
                   {{QStringLiteral("BEI_JING_YAN_SE"), colorValue(Panel_Company_Name->palette().color(QPalette::Window))}});
}

void Tform_sales::MenuItem_Font_NameClick()
{
    if (!Check_Look_Admin(Sign_Look_Refused)) return;
    QFont f = Panel_Company_Name->font();
    // The sign has no rows, so no height follows from its font.
    if (Choose_Font(f)) Panel_Company_Name->setFont(f);
    const QFont& now = Panel_Company_Name->font();
    // The font command also stores the current text colour, which MenuItem_Font_ColorClick
    // changes; the background and the alignment are left out.
    Write_Look_Row(Sign_Table, {{QStringLiteral("ZI_TI_MING_CHENG"), now.family()},
                                {QStringLiteral("ZI_TI_DA_XIAO"), now.pointSize()},
                                {QStringLiteral("ZI_TI_YAN_SE"),
                                 colorValue(Panel_Company_Name->palette().color(QPalette::WindowText))},
                                {QStringLiteral("ZI_TI_YANG_SHI"), Style_Text(now)}});
}

void Tform_sales::MenuItem_Font_ColorClick()
{
    if (!Check_Look_Admin(Sign_Look_Refused)) return;
    QColor c = Panel_Company_Name->palette().color(QPalette::WindowText);
    // Only the text role is replaced; the background set by MenuItem_Bak_ColorClick stays in the
    // copied palette.
    if (Choose_Color(c)) {
        QPalette p = Panel_Company_Name->palette();
        p.setColor(QPalette::WindowText, c);
        Panel_Company_Name->setPalette(p);
    }
    Write_Look_Row(Sign_Table,
                   {{QStringLiteral("ZI_TI_YAN_SE"), colorValue(Panel_Company_Name->palette().color(QPalette::WindowText))}});
}

namespace {
// Sets the horizontal place and stores its word in one step, keeping the text centred vertically.
// It does not check rights, so its callers ask Check_Look_Admin first. The word has to match the
// alignment passed with it.
void Align_Sign(QLabel* sign, Qt::Alignment h, const char* stored)
{
    sign->setAlignment(h | Qt::AlignVCenter);
    Write_Look_Row(Sign_Table, {{QStringLiteral("DUI_QI_FANG_SHI"), QString::fromLatin1(stored)}});
}
} // namespace

void Tform_sales::MenuItem_Align_LeftClick()
{
    if (Check_Look_Admin(Sign_Look_Refused)) Align_Sign(Panel_Company_Name, Qt::AlignLeft, "left");
}

void Tform_sales::MenuItem_Align_CenterClick()
{
    if (Check_Look_Admin(Sign_Look_Refused)) Align_Sign(Panel_Company_Name, Qt::AlignHCenter, "center");
}

void Tform_sales::MenuItem_Align_RightClick()
{
    if (Check_Look_Admin(Sign_Look_Refused)) Align_Sign(Panel_Company_Name, Qt::AlignRight, "right");
}

void Tform_sales::MenuItem_Default_SetClick()
{
    if (!Check_Look_Admin(Sign_Look_Refused)) return;
    if (Ask(QStringLiteral("确认恢复默认店标设置？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
            DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    // Starts from the sign's present font; the attributes that the menu's font dialog may have
    // changed are then set one by one.
    QFont f = Panel_Company_Name->font();
    f.setFamily(QFontDatabase::systemFont(QFontDatabase::TitleFont).family());
    // Half the sign's height less 5: a height of 50 gives 20 points. For a very low sign the
    // result would be zero or less, which setPointSize does not accept, so 1 is the least.
    f.setPointSize(qMax(1, Panel_Company_Name->height() / 2 - 5));
    f.setBold(true);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    Panel_Company_Name->setFont(f);
    QPalette p = Panel_Company_Name->palette();
    // White text on red. The same two colours are written to the table below, so change them in
    // both places.
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Window, Qt::red);
    Panel_Company_Name->setAutoFillBackground(true);
    Panel_Company_Name->setPalette(p);
    Panel_Company_Name->setAlignment(Qt::AlignCenter);
    // Covers the columns that the sign's other styling commands write, so no part of an earlier
    // look is left in the row.
    Write_Look_Row(Sign_Table, {{QStringLiteral("BEI_JING_YAN_SE"), colorValue(Qt::red)},
                                {QStringLiteral("ZI_TI_MING_CHENG"), f.family()},
                                {QStringLiteral("ZI_TI_DA_XIAO"), Panel_Company_Name->height() / 2 - 5},
                                {QStringLiteral("ZI_TI_YAN_SE"), colorValue(Qt::white)},
                                {QStringLiteral("ZI_TI_YANG_SHI"), QStringLiteral("fsbold")},
                                {QStringLiteral("DUI_QI_FANG_SHI"), QStringLiteral("center")}});
}

// ============================================================================
// The shop's name
// ============================================================================

void Tform_sales::MenuItem_Company_NameClick()
{
    if (!Check_Look_Admin(Sign_Look_Refused)) return;
    // The box starts with the name on the sign and edits this copy.
    QString name = Panel_Company_Name->text();
    // Cancelling keeps the shown name, which is stored again.
    Input_Box(QStringLiteral("店铺名称"), QStringLiteral("请输入您的店铺名称: "), name, InputKind::Shop_Name);
    // The order matters: the name is stored, then put into the settings in memory, and the sign is
    // filled from those settings.
    Store_Shop_Name(name);
    Change_Settings().Shop_Name = name;
    Panel_Company_Name->setText(Settings().Shop_Name);
    // A name that still contains the prompt's words for "your shop name" is stored and shown, but
    // the program's title and the desktop entry are left alone.
    if (Panel_Company_Name->text().contains(QStringLiteral("您的店铺名称"))) return;
    // The program's title and its desktop entry follow the shop's name.
    const QString oldEntry = Desktop_Folder() + Look().App_Title + Shortcut_Extension();
    // The old path and its existence must be taken before App_Title changes, as the path is built
    // from the title and could not be found afterwards.
    const bool hadEntry = QFile::exists(oldEntry);
    Change_Look().App_Title = Panel_Company_Name->text();
    // The title is changed in three places: the application's display name, the main window if
    // there is one, and AppInfo.ini, which keeps it on this machine.
    QApplication::setApplicationDisplayName(Look().App_Title);
    if (Main_Window() && Main_Window()->Link_Widget()) Main_Window()->Link_Widget()->setWindowTitle(Look().App_Title);
    TIniFile(Program_Path(QStringLiteral("AppInfo.ini"))).WriteString(Set, QStringLiteral("sAppTitle"), Look().App_Title);
    const QString newEntry = Desktop_Folder() + Look().App_Title + Shortcut_Extension();
    // An existing entry is renamed, so it is not left behind under the old title. QFile::rename
    // does not overwrite: if a file of the new name is there, both files stay.
    if (hadEntry && oldEntry != newEntry) QFile::rename(oldEntry, newEntry);
    // Reached with no file of the new name when there was no old entry or the rename failed; a
    // fresh shortcut is then made. After a successful rename, or with an unchanged title and an
    // existing entry, nothing is created.
    if (!QFile::exists(newEntry)) {
        try {
            Create_Program_Shortcut(newEntry, Program_Folder());
        } catch (const std::exception&) {
            // A desktop entry that cannot be written is not reported.
        }
    }
}
