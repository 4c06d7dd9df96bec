// Line commands of the sales grid's menu: a line's direction and quantity,
// its delete, its discount, points, commission, gift and tax switches, its
// note and listing, and the three lock toggles of the window.
#include "sales/unit_sales.h"

#include "core/user_texts.h"
#include "core/dialogs.h"
#include "core/os_helpers.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/sale_model.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace Sales_Window_Detail;

namespace {

// Sends a menu command as if the user had chosen it, so its handler runs with its own checks. A
// null or disabled action is ignored.
void Click(QAction* a)
{
    if (a && a->isEnabled()) a->trigger();
}

} // namespace

// ============================================================================
// Menus
// ============================================================================

namespace {

// The row layout that holds the widget, searched from the window's layout.
QBoxLayout* Row_Holding(QLayout* layout, QWidget* w)
{
    // The recursion hands in a null layout for an item that is a widget or a spacer, and such a
    // branch ends here.
    if (!layout) return nullptr;
    // indexOf finds a widget only when this box holds it directly, so the result is the innermost
    // row and its index can be used for inserting beside the widget.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(w) >= 0) return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = Row_Holding(layout->itemAt(i)->layout(), w)) return found;
    // Null tells the caller that no box layout under the starting one holds the widget.
    return nullptr;
}

} // namespace

// Adds the two buttons, regroups the grid's popup menu and wires its commands. The popup menus,
// the separators MenuItem_Line3 and MenuItem3, the gift, tax, quantity and lock entries and the
// relogin button are used here without being created, so they must exist before the call. Entries
// are made first and connected afterwards.
void Tform_sales::Build_Line_Command_Menus()
{
    // The buttons of the keys F6 and F10, before the relogin button (F5's
    // stands with the member's boxes).
    auto button = [this](QPushButton*& b, const char* name, const QString& caption) {
        // The window is the button's parent, so it owns the button even when no row is found for
        // it below.
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // A click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        // They share the row's width: the window still fits a 1024-pixel screen.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The index of the relogin button is looked up for each insertion, so a new button lands
        // directly before it and after the ones inserted earlier: F6, F10, relogin. If no row
        // holds the relogin button, the new one stays outside the layouts.
        if (QBoxLayout* row = Row_Holding(layout(), BitBtn_Relogin)) row->insertWidget(row->indexOf(BitBtn_Relogin), b);
    };
    button(BitBtn_No_Barcode_Sales, "BitBtn_No_Barcode_Sales", QStringLiteral("无码销售(F6)"));
    button(BitBtn_Open_Cash_Drawer, "BitBtn_Open_Cash_Drawer", QStringLiteral("开钱箱(F10)"));

    QMenu* menu = PopupMenu_DBGrid_Sales;
    auto action = [this](QMenu* m, QAction*& a, const char* name, const QString& caption) {
        a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto submenu = [menu](QMenu*& m, const char* name, const QString& caption, QAction* before) {
        // The submenu belongs to the grid's menu and goes in front of the given entry; with a null
        // entry insertMenu appends it.
        m = new QMenu(caption, menu);
        m->setObjectName(QString::fromLatin1(name));
        menu->insertMenu(before, m);
    };
    auto moveInto = [menu](QMenu* m, QAction* a) {
        // removeAction takes the entry out of the menu without deleting it, so the member pointer
        // stays valid and the same action can be shown in the submenu.
        menu->removeAction(a);
        m->addAction(a);
    };
    // The quantity steps and the locks keep their places; their captions are
    // the ones the key list names.
    MenuItem_Quantity_Add->setText(QStringLiteral("数量　+"));
    MenuItem_Quantity_Reduce->setText(QStringLiteral("数量　-"));
    MenuItem_Lock_Salesman->setText(QStringLiteral("固定销售员"));
    MenuItem_Lock_Discount_Rate->setText(QStringLiteral("固定折扣率"));
    MenuItem_Lock_Price_Type->setText(QStringLiteral("固定价格类型"));
    MenuItem_Set_Gift->setText(QStringLiteral("设为赠品"));
    MenuItem_Cancel_Gift->setText(QStringLiteral("取消赠品"));
    MenuItem_No_Tax->setText(QStringLiteral("商品免税"));
    MenuItem_Do_Tax->setText(QStringLiteral("取消免税"));

    // Taken before anything is inserted, so the sale submenu comes ahead of the entry that led the
    // menu until now. An empty menu gives null here, and the submenu is then appended.
    QAction* first = menu->actions().value(0);
    submenu(MenuItem_Sale_Item, "MenuItem_Sale_Item", QStringLiteral("销售选项"), first);
    action(MenuItem_Sale_Item, MenuItem_Return_Item, "MenuItem_Return_Item", QStringLiteral("商品退货"));
    action(MenuItem_Sale_Item, MenuItem_Sales_Item, "MenuItem_Sales_Item", QStringLiteral("商品销售"));
    // The discount, points and commission submenus are all inserted before the same entry, so they
    // stand in the order of these calls. Swapping the calls swaps them on screen.
    submenu(MenuItem_Discount_Item, "MenuItem_Discount_Item", QStringLiteral("折扣选项"), MenuItem_Line3);
    action(MenuItem_Discount_Item, MenuItem_No_Discount, "MenuItem_No_Discount", QStringLiteral("取消打折"));
    action(MenuItem_Discount_Item, MenuItem_Do_Discount, "MenuItem_Do_Discount", QStringLiteral("参与打折"));
    submenu(MenuItem_Point_Item, "MenuItem_Point_Item", QStringLiteral("积分选项"), MenuItem_Line3);
    action(MenuItem_Point_Item, MenuItem_No_Point, "MenuItem_No_Point", QStringLiteral("取消积分"));
    action(MenuItem_Point_Item, MenuItem_Do_Point, "MenuItem_Do_Point", QStringLiteral("参与积分"));
    submenu(MenuItem_Commision_Item, "MenuItem_Commision_Item", QStringLiteral("提成选项"), MenuItem_Line3);
    action(MenuItem_Commision_Item, MenuItem_No_Commission, "MenuItem_No_Commission", QStringLiteral("取消提成"));
    action(MenuItem_Commision_Item, MenuItem_Do_Commission, "MenuItem_Do_Commission", QStringLiteral("参与提成"));
    // Gift and tax work the same way in front of MenuItem3. Their entries exist already and are
    // moved in, not made anew.
    submenu(MenuItem_Gift_Item, "MenuItem_Gift_Item", QStringLiteral("赠品选项"), MenuItem3);
    moveInto(MenuItem_Gift_Item, MenuItem_Set_Gift);
    moveInto(MenuItem_Gift_Item, MenuItem_Cancel_Gift);
    submenu(MenuItem_Tax_Item, "MenuItem_Tax_Item", QStringLiteral("消费税选项"), MenuItem3);
    moveInto(MenuItem_Tax_Item, MenuItem_No_Tax);
    moveInto(MenuItem_Tax_Item, MenuItem_Do_Tax);
    menu->addSeparator()->setObjectName(QStringLiteral("MenuItem_Line1"));
    // addSeparator appends, so the last action is the separator just made. Fetch it before
    // anything else is added to the menu.
    MenuItem_Line1 = menu->actions().constLast();
    // From here on the entries are appended, and the order of the calls is their order below the
    // separator.
    action(menu, MenuItem_Delete_Item, "MenuItem_Delete_Item", QStringLiteral("删除商品"));
    action(menu, MenuItem_Empty_Items, "MenuItem_Empty_Items", QStringLiteral("清空所有"));
    action(menu, MenuItem26, "MenuItem26", QStringLiteral("添加商品备注"));
    action(menu, MenuItem_Item_Information, "MenuItem_Item_Information", QStringLiteral("商品详情"));
    action(menu, MenuItem13, "MenuItem13", QStringLiteral("打印预览"));
    action(menu, MenuItem_Print_Up_Receipt, "MenuItem_Print_Up_Receipt", QStringLiteral("浏览小票 PageUp"));
    action(menu, MenuItem_Modify_Password, "MenuItem_Modify_Password", QStringLiteral("修改密码 PageDown"));
    action(menu, MenuItem_Date_Format, "MenuItem_Date_Format", QStringLiteral("日期格式"));
    // Despite its name this is a command with a caption and a handler, not a separator like
    // MenuItem_Line1.
    action(menu, MenuItem_Line6, "MenuItem_Line6", QStringLiteral("复制条码"));
    action(menu, MenuItem_Send_Sms, "MenuItem_Send_Sms", QStringLiteral("发送销售短信"));
    // This entry goes to the shipping popup, not to the grid's menu.
    action(PopupMenu_Shipping, MenuItem_Print_Shipping_Information, "MenuItem_Print_Shipping_Information",
           QStringLiteral("打印"));

    // The table copies the action pointers as they are now, so it has to stand after the calls
    // that create the entries. An entry built later would go in with the wrong pointer and not be
    // connected.
    const QList<QPair<QAction*, void (Tform_sales::*)()>> handlers{
        {MenuItem_Return_Item, &Tform_sales::MenuItem_Return_ItemClick},
        {MenuItem_Sales_Item, &Tform_sales::MenuItem_Sales_ItemClick},
        {MenuItem_Quantity_Add, &Tform_sales::MenuItem_Quantity_AddClick},
        {MenuItem_Quantity_Reduce, &Tform_sales::MenuItem_Quantity_ReduceClick},
        {MenuItem_Delete_Item, &Tform_sales::MenuItem_Delete_ItemClick},
        {MenuItem_Empty_Items, &Tform_sales::MenuItem_Empty_ItemsClick},
        {MenuItem_No_Discount, &Tform_sales::MenuItem_No_DiscountClick},
        {MenuItem_Do_Discount, &Tform_sales::MenuItem_Do_DiscountClick},
        {MenuItem_No_Point, &Tform_sales::MenuItem_No_PointClick},
        {MenuItem_Do_Point, &Tform_sales::MenuItem_Do_PointClick},
        {MenuItem_No_Commission, &Tform_sales::MenuItem_No_CommissionClick},
        {MenuItem_Do_Commission, &Tform_sales::MenuItem_Do_CommissionClick},
        {MenuItem_Set_Gift, &Tform_sales::MenuItem_Set_GiftClick},
        {MenuItem_Cancel_Gift, &Tform_sales::MenuItem_Cancel_GiftClick},
        {MenuItem_No_Tax, &Tform_sales::MenuItem_No_TaxClick},
        {MenuItem_Do_Tax, &Tform_sales::MenuItem_Do_TaxClick},
        {MenuItem26, &Tform_sales::MenuItem26Click},
        {MenuItem_Item_Information, &Tform_sales::MenuItem_Item_InformationClick},
        {MenuItem13, &Tform_sales::MenuItem13Click},
        {MenuItem_Print_Up_Receipt, &Tform_sales::MenuItem_Print_Up_ReceiptClick},
        {MenuItem_Line6, &Tform_sales::MenuItem_Line6Click},
        {MenuItem_Send_Sms, &Tform_sales::MenuItem_Send_SmsClick},
        {MenuItem_Print_Shipping_Information, &Tform_sales::MenuItem_Print_Shipping_InformationClick},
    };
    for (const auto& h : handlers) {
        // The handler is copied out and captured by value, since the table is gone by the time a
        // command is triggered. The lambda also drops the checked flag that the signal carries.
        auto fn = h.second;
        connect(h.first, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    }
    connect(MenuItem_Modify_Password, &QAction::triggered, this, [] {
        // The main window link may be null; the command then does nothing.
        if (Main_Window()) Main_Window()->Open_Modify_Password_Form();
    });
    // The same as the main window's command: the program's formats are its
    // own and fixed, and the user is told so.
    connect(MenuItem_Date_Format, &QAction::triggered, this,
            [] { Show_Message(Date_Formats_Fixed_Text(QDateTime::currentDateTime())); });
    // The locks are ticked by their commands (also when clicked from code).
    for (QAction* a : {MenuItem_Lock_Salesman, MenuItem_Lock_Discount_Rate, MenuItem_Lock_Price_Type}) a->setCheckable(true);
    // Connects a lock so that one click gives one change. From unticked, Qt ticks the entry, the
    // lambda unticks it and the handler ticks it. Without the step back the two flips would cancel
    // out. setChecked does not emit triggered, so there is no loop.
    auto lock = [this](QAction* a, void (Tform_sales::*fn)()) {
        connect(a, &QAction::triggered, this, [this, a, fn] {
            a->setChecked(!a->isChecked());   // Qt has flipped it already
            (this->*fn)();
        });
    };
    lock(MenuItem_Lock_Salesman, &Tform_sales::MenuItem_Lock_SalesmanClick);
    lock(MenuItem_Lock_Discount_Rate, &Tform_sales::MenuItem_Lock_Discount_RateClick);
    lock(MenuItem_Lock_Price_Type, &Tform_sales::MenuItem_Lock_Price_TypeClick);
    // The shipping menu is prepared each time just before it opens.
    connect(PopupMenu_Shipping, &QMenu::aboutToShow, this, [this] { PopupMenu_ShippingPopup(); });
    connect(BitBtn_Delete_Item, &QPushButton::clicked, this, [this] { BitBtn_Delete_ItemClick(); });
}

// ============================================================================
// Shared steps
// ============================================================================

bool Tform_sales::Line_Command_Ready(std::optional<Right_Name> right)
{
    // A paid sale kept on screen takes no line command.
    if (!DBGrid_Sales->isEnabled()) return false;
    // The right is asked before the lines are looked at, so an employee without it is turned away
    // on an empty sale too. Callers that pass nothing skip the question.
    if (right && !Check_Employee_Right(*right)) return false;
    // Success promises at least one line, not that one is current; Change_Current_Line looks at
    // that.
    return !m_sale.lines.isEmpty();
}

// The common path of the line commands: the command gets the sale and the index of the current
// line and returns a result, and Take_Line_Result brings that result into the window. The command
// sees the sale as const, so its change travels in the result. Callers ask Line_Command_Ready
// first.
void Tform_sales::Change_Current_Line(const Line_Command& command)
{
    const Sale_Model& sale = Sale_Now();
    // A negative index means that no line is current; the command is not run and nothing is taken
    // over.
    if (sale.currentLine < 0) return;
    Take_Line_Result(command(sale, sale.currentLine));
}

// ============================================================================
// Direction and quantity
// ============================================================================

void Tform_sales::MenuItem_Return_ItemClick()
{
    // Turning a line into a return needs the same right that the quantity step below asks when it
    // crosses zero.
    if (!Line_Command_Ready(Right_Name("Q_TUI_HUO_HUAN_HUO"))) return;
    Change_Current_Line(Return_Sale_Line);
}

void Tform_sales::MenuItem_Sales_ItemClick()
{
    // Turning a line back into a sale asks no right. MenuItem_Cancel_GiftClick relies on this
    // handler as well.
    if (!Line_Command_Ready()) return;
    Change_Current_Line(Sell_Sale_Line);
}

void Tform_sales::MenuItem_Quantity_AddClick()
{
    // Adding and reducing ask the same right to change quantities; this direction needs no return
    // right.
    if (!Line_Command_Ready(Right_Name("Q_XIU_GAI_SHU_LIANG"))) return;
    Change_Current_Line([](const Sale_Model& sale, int line) { return Step_Sale_Line_Quantity(sale, line, +1); });
}

void Tform_sales::MenuItem_Quantity_ReduceClick()
{
    if (!Line_Command_Ready(Right_Name("Q_XIU_GAI_SHU_LIANG"))) return;
    // A step that turns the line into a returned one asks the return right.
    const Sale_Model& sale = Sale_Now();
    // value() gives a default line instead of failing when the index is outside the list, so this
    // read is allowed before Change_Current_Line has looked at the index.
    const Currency q = sale.lines.value(sale.currentLine).quantity;
    // True only for the step that crosses from zero or above to below zero. A quantity of 1 goes
    // to 0 and needs no further right; 0.5 would go to -0.5 and 0 to -1, so both ask it. A line at
    // -1 is a return already and is reduced without asking again.
    if (q >= Currency() && q - Currency::fromInt(1) < Currency() && !Check_Employee_Right("Q_TUI_HUO_HUAN_HUO")) return;
    Change_Current_Line([](const Sale_Model& sale, int line) { return Step_Sale_Line_Quantity(sale, line, -1); });
}

void Tform_sales::BitBtn_Delete_ItemClick()
{
    // An empty sale ends the command silently, before the message about a paid sale could come up.
    if (m_sale.lines.isEmpty()) return;
    // A disabled grid marks a paid sale that is still shown. Here the user is told why nothing is
    // deleted, whereas Line_Command_Ready just refuses.
    if (!DBGrid_Sales->isEnabled()) {
        Show_Message(QStringLiteral("销售单已结账和锁定，不能删除。要开始，请重新扫描或清空(F4)。"), QString(),
                     DialogIcon::None);
        Focus_Barcode();
        return;
    }
    // No is the default answer, so a bare Enter keeps the line.
    if (Ask(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        == DialogAnswer::Yes) {
        Remove_Current_Line();
        // Removing the last line leaves an empty sale, and the terms set for the old one must not
        // carry over to the next: the price type returns to 0 and the card box is emptied. While
        // other lines remain, these terms stay.
        if (m_sale.lines.isEmpty()) {
            // The order's rate is put back to the no-discount rate only under discount types 0 and
            // 1. The rate is worked out from the type because its value depends on it; under other
            // types the box is left alone.
            Set_Price_Type_Term(0);
            if (Settings().Discount_Type == 0 || Settings().Discount_Type == 1)
                Set_Order_Rate_Term(Quantity_Text(No_Discount_Rate(Settings().Discount_Type)));
            Edit_Card_Id->clear();
        }
    }
    // Reached after either answer, so the next scan goes to the barcode box.
    Focus_Barcode();
}

// Goes through the button, so menu and button share one path with its question and reset. click()
// has no effect while the button is disabled.
void Tform_sales::MenuItem_Delete_ItemClick() { BitBtn_Delete_Item->click(); }

// Also forwarded to its button, so emptying the sale behaves the same from the menu.
void Tform_sales::MenuItem_Empty_ItemsClick() { BitBtn_Empty_Items->click(); }

// ============================================================================
// Line flags
// ============================================================================

void Tform_sales::MenuItem_No_DiscountClick()
{
    // The discount, points and commission switches ask no right; a usable grid and a line are
    // enough.
    if (!Line_Command_Ready()) return;
    // The lambda fixes the switch's value and so gives the three-argument model call the
    // two-argument form that Change_Current_Line expects. The other switches below are built
    // alike.
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Discountable(sale, line, false); });
}

void Tform_sales::MenuItem_Do_DiscountClick()
{
    if (!Line_Command_Ready()) return;
    // The counterpart of the command above, with true. Setting a flag instead of flipping it means
    // that choosing the same entry twice asks for the same state.
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Discountable(sale, line, true); });
}

void Tform_sales::MenuItem_No_PointClick()
{
    if (!Line_Command_Ready()) return;
    // Points are switched by a call of their own, apart from discount and commission.
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Earns_Points(sale, line, false); });
}

void Tform_sales::MenuItem_Do_PointClick()
{
    if (!Line_Command_Ready()) return;
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Earns_Points(sale, line, true); });
}

void Tform_sales::MenuItem_No_CommissionClick()
{
    if (!Line_Command_Ready()) return;
    // False takes the line out of the commission, true in the next handler brings it back.
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Earns_Commission(sale, line, false); });
}

void Tform_sales::MenuItem_Do_CommissionClick()
{
    if (!Line_Command_Ready()) return;
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Earns_Commission(sale, line, true); });
}

void Tform_sales::MenuItem_Set_GiftClick()
{
    // Making a line a gift needs its own right; taking the gift back does not ask it.
    if (!Line_Command_Ready(Right_Name("Q_SHE_WEI_ZENG_PIN"))) return;
    Change_Current_Line(Set_Sale_Line_Gift);
}

void Tform_sales::MenuItem_Cancel_GiftClick()
{
    // Checked here, then again by the handler that Click reaches: MenuItem_Sales_Item triggers
    // MenuItem_Sales_ItemClick, which runs Sell_Sale_Line on the current line. If the sale entry
    // is disabled, Click ignores the request.
    if (!DBGrid_Sales->isEnabled()) return;
    // The sale-line command; a gift's mark goes with it.
    Click(MenuItem_Sales_Item);
}

void Tform_sales::MenuItem_No_TaxClick()
{
    // The right covers exempting a line. Ending the exemption, in the next handler, asks none.
    if (!Line_Command_Ready(Right_Name("Q_SHANG_PIN_MIAN_SHUI"))) return;
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Tax_Exempt(sale, line, true); });
}

void Tform_sales::MenuItem_Do_TaxClick()
{
    if (!Line_Command_Ready()) return;
    // The flag means exempt, so restoring the tax passes false, unlike the discount, points and
    // commission switches where restoring passes true.
    Change_Current_Line([](const Sale_Model& sale, int line) { return Set_Sale_Line_Tax_Exempt(sale, line, false); });
}

void Tform_sales::MenuItem26Click()
{
    const Sale_Model& sale = Sale_Now();
    const int line = sale.currentLine;
    // This command indexes the list itself and does not go through Change_Current_Line, so both
    // ends of the range are checked.
    if (line < 0 || line >= sale.lines.size()) return;
    // A copy, which the box fills in place; the line's own note stays as it was until the result
    // is taken.
    QString note = sale.lines[line].note;
    // Leaving the box without confirming drops the edited copy.
    if (!Input_Box(QStringLiteral("添加备注"), QStringLiteral("请输入商品备注："), note)) return;
    // The sale is asked for again after the dialog, while the index is the one taken before it
    // opened.
    Take_Line_Result(Set_Sale_Line_Note(Sale_Now(), line, note));
}

// Builds the listing from the dataset's current record, one "label : value" row for each visible
// field. A closed or empty dataset gives an empty string.
QString Tform_sales::Line_Information_Text() const
{
    const TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return QString();
    QString text;
    // Counting starts at 1, so field 0 is left out even if it is visible.
    for (int i = 1; i < ds->FieldCount(); ++i) {
        const TField* f = ds->Fields(i);
        if (!f->Visible()) continue;
        // Floating-point fields are turned into Money and written in the price format; other types
        // appear as the dataset gives them.
        const QString value = f->DataType() == ftFloat ? Price_Text(Money(f->AsFloat())) : f->AsString();
        // Two fields A and B with 1 and 2 give "A : 1\r\nB : 2\r\n". The two characters after the
        // last row are cut off below; with no visible field there is nothing to cut and chop
        // leaves the text empty.
        text += f->DisplayLabel() + QStringLiteral(" : ") + value + QStringLiteral("\r\n");
    }
    // The listing ends without a line break.
    text.chop(2);
    return text;
}

void Tform_sales::MenuItem_Item_InformationClick()
{
    const QString text = Line_Information_Text();
    // Without a record no box is shown at all, rather than an empty one.
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) return;
    Show_Message(text, QStringLiteral("商品详情"), DialogIcon::None);
}

// ============================================================================
// Lock toggles
// ============================================================================

void Tform_sales::MenuItem_Lock_SalesmanClick()
{
    // The handler flips the tick itself and derives the box's state from it. It therefore expects
    // the tick as it was before the command; the connection made in Build_Line_Command_Menus
    // restores that after Qt's own flip.
    MenuItem_Lock_Salesman->setChecked(!MenuItem_Lock_Salesman->isChecked());
    ComboBox_Salesman->setEnabled(!MenuItem_Lock_Salesman->isChecked());
    // Locking keeps the chosen salesman in the disabled box. Unlocking empties it, so the name
    // that was held does not stay for the next sale.
    if (ComboBox_Salesman->isEnabled()) ComboBox_Salesman->setEditText(QString());
}

void Tform_sales::MenuItem_Lock_Discount_RateClick()
{
    MenuItem_Lock_Discount_Rate->setChecked(!MenuItem_Lock_Discount_Rate->isChecked());
    // Both directions leave the rate in the box as it is; only editing is blocked or allowed.
    Edit_Discount_Rate->setEnabled(!MenuItem_Lock_Discount_Rate->isChecked());
}

void Tform_sales::MenuItem_Lock_Price_TypeClick()
{
    MenuItem_Lock_Price_Type->setChecked(!MenuItem_Lock_Price_Type->isChecked());
    // As with the rate, the chosen price type survives locking and unlocking.
    ComboBox_Price_Type->setEnabled(!MenuItem_Lock_Price_Type->isChecked());
}

// Tells whether a line command is offered, judged by its menu entry, so that hiding the entry is
// enough to withdraw the command for callers that ask here.
bool Tform_sales::Line_Command_Shown(Sale_Line_Command command) const
{
    const QAction* entry = nullptr;
    switch (command) {
    case Sale_Line_Command::Edit_Quantity: entry = MenuItem_Edit_Quantity; break;
    case Sale_Line_Command::Edit_Price: entry = MenuItem_Edit_Price; break;
    case Sale_Line_Command::Edit_Amount: entry = MenuItem_Edit_Amount; break;
    case Sale_Line_Command::Edit_Discount_Rate: entry = MenuItem_Edit_Discount_Rate; break;
    case Sale_Line_Command::Edit_Discount: entry = MenuItem_Edit_Discount; break;
    case Sale_Line_Command::Quantity_Add: entry = MenuItem_Quantity_Add; break;
    case Sale_Line_Command::Quantity_Reduce: entry = MenuItem_Quantity_Reduce; break;
    case Sale_Line_Command::No_Tax: entry = MenuItem_No_Tax; break;
    case Sale_Line_Command::Do_Tax: entry = MenuItem_Do_Tax; break;
    case Sale_Line_Command::Set_Gift: entry = MenuItem_Set_Gift; break;
    case Sale_Line_Command::Cancel_Gift: entry = MenuItem_Cancel_Gift; break;
    }
    // A command without an entry in the switch counts as shown. isVisible is the action's own flag
    // and does not depend on the menu being open, so the answer also holds while the popup is
    // closed.
    return !entry || entry->isVisible();
}
