// Commands of the sales window that open the line editor, the salesman
// picker and the no-barcode sale, the count-card deduction, and the small
// handlers of the grid's menu, the splitter, the shop sign and the member
// query.
#include "sales/unit_sales.h"

#include "core/shop_settings.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "item_entry/unit_edit_sales_item.h"
#include "sales/unit_no_barcode_sales.h"
#include "sales/unit_select_salesman.h"
#include "window_base/window_keys.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Copies the entry texts in box order, empty entries included; a box without entries gives an
// empty list. The list is a copy, so a later change of the box does not reach a request already
// built from it.
QStringList Combo_Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The trimmed employee code names the ini section, so the sign-in flags read below belong to the
// employee of the current session.
QString Login_Section() { return Session().Employee_Code.trimmed(); }

TIniFile Login_Ini() { return TIniFile(Program_Path(QStringLiteral("privates\\login.ini"))); }

} // namespace

void Tform_sales::Build_Sale_Wide_Commands()
{
    // The five line commands.
    connect(MenuItem_Edit_Quantity, &QAction::triggered, this, [this] { MenuItem_Edit_QuantityClick(); });
    connect(MenuItem_Edit_Price, &QAction::triggered, this, [this] { MenuItem_Edit_PriceClick(); });
    connect(MenuItem_Edit_Amount, &QAction::triggered, this, [this] { MenuItem_Edit_AmountClick(); });
    connect(MenuItem_Edit_Discount_Rate, &QAction::triggered, this, [this] { MenuItem_Edit_Discount_RateClick(); });
    connect(MenuItem_Edit_Discount, &QAction::triggered, this, [this] { MenuItem_Edit_DiscountClick(); });
    connect(BitBtn_Edit_Items, &QPushButton::clicked, this, [this] { BitBtn_Edit_ItemsClick(); });

    MenuItem_Select_Salesman = Make<QAction>(PopupMenu_DBGrid_Sales, "MenuItem_Select_Salesman", QStringLiteral("当前销售员"));
    // insertAction puts the entry in front of MenuItem_Quantity_Add, so that action must already
    // be in the menu; Qt appends the entry at the end when it does not find it there.
    PopupMenu_DBGrid_Sales->insertAction(MenuItem_Quantity_Add, MenuItem_Select_Salesman);
    connect(MenuItem_Select_Salesman, &QAction::triggered, this, [this] { MenuItem_Select_SalesmanClick(); });

    // aboutToShow comes before the menu is drawn, so the entries get their enabled state in time
    // for this very opening.
    connect(PopupMenu_DBGrid_Sales, &QMenu::aboutToShow, this, [this] { PopupMenu_DBGrid_SalesPopup(); });

    // The member's menu (made with the member's boxes) takes the count card.
    if (!PopupMenu_Member_Options) {
        PopupMenu_Member_Options = Make<QMenu>(this, "PopupMenu_Member_Options");
    }
    MenuItem_Reduce_Times = PopupMenu_Member_Options->addAction(QStringLiteral("扣减次数"));
    MenuItem_Reduce_Times->setObjectName(QStringLiteral("MenuItem_Reduce_Times"));
    connect(MenuItem_Reduce_Times, &QAction::triggered, this, [this] { MenuItem_Reduce_TimesClick(); });
    // Qt emits customContextMenuRequested only under this policy, which also keeps the line edit's
    // own copy and paste menu from opening. The signal's point is in the box's coordinates, hence
    // the mapToGlobal before popup.
    Edit_Card_Id->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit_Card_Id, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_Member_Options->popup(Edit_Card_Id->mapToGlobal(p)); });

    // The no-barcode sale (its button stands with the other bottom buttons).
    connect(BitBtn_No_Barcode_Sales, &QPushButton::clicked, this, [this] { BitBtn_No_Barcode_SalesClick(); });

    // The whole-sale salesman: a click or double click into its box, or its
    // label's key Alt+S.
    On_Combo_Pick(ComboBox_Salesman, this, [this] { ComboBox_SalesmanClick(); });

    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1ChangeBounds(); });
    On_Events(Panel_Company_Name, {QEvent::MouseMove, QEvent::Enter}, [this](QEvent*) { Panel_Company_NameMouseMove(); });
    On_Events(Panel_Company_Name, {QEvent::Leave}, [this](QEvent*) { Panel_Company_NameMouseLeave(); });
    // Without tracking, Qt sends MouseMove only while a button is held, and the hint would not be
    // renewed by plain movement over the sign.
    Panel_Company_Name->setMouseTracking(true);
}

// ============================================================================
// Line editor commands
// ============================================================================

void Tform_sales::Open_Line_Editor_On_Line(int mode)
{
    // The mode travels as an int and is turned back into the enum here, so callers must pass a
    // value cast from Line_Editor_Mode.
    const auto m = Line_Editor_Mode(mode);
    Line_Editor_Request r;
    r.callerKey = QStringLiteral("memdataset_sales");
    r.lines = MemDataset_Sales;
    r.mode = m;
    r.salesmen = Combo_Items(ComboBox_Salesman);
    r.rateInQuantityFormat = true;
    // Picking a salesman skips the right check and also works while the grid is disabled. The
    // other modes stop without a message when the grid is disabled, before the editor is opened.
    if (m == Line_Editor_Mode::Salesman) {
        r.checkRight = false;
    } else {
        if (!DBGrid_Sales->isEnabled()) return;
        r.caption = QStringLiteral("编辑商品");
    }
    Open_Line_Editor(r);
}

void Tform_sales::MenuItem_Edit_QuantityClick() { Open_Line_Editor_On_Line(int(Line_Editor_Mode::Quantity)); }
void Tform_sales::MenuItem_Edit_PriceClick() { Open_Line_Editor_On_Line(int(Line_Editor_Mode::Price)); }
void Tform_sales::MenuItem_Edit_AmountClick() { Open_Line_Editor_On_Line(int(Line_Editor_Mode::Amount)); }
void Tform_sales::MenuItem_Edit_Discount_RateClick() { Open_Line_Editor_On_Line(int(Line_Editor_Mode::Discount_Rate)); }
void Tform_sales::MenuItem_Edit_DiscountClick() { Open_Line_Editor_On_Line(int(Line_Editor_Mode::Discount)); }
void Tform_sales::MenuItem_Select_SalesmanClick() { Open_Line_Editor_On_Line(int(Line_Editor_Mode::Salesman)); }

bool Tform_sales::Commit_Line_Edit(const Line_Edit_Commit& commit)
{
    // The line index is taken from the same sale that is handed to the commit, so both describe
    // one state. The caller gets back what Take_Line_Result says of the outcome.
    const Sale_Model& sale = Sale_Now();
    return Take_Line_Result(Commit_Sale_Line_Edit(sale, sale.currentLine, commit));
}

void Tform_sales::Set_Sale_Salesman_Of_Lines(const QString& salesman)
{
    Take_Line_Result(Set_Sale_Salesman(Sale_Now(), salesman));
}

void Tform_sales::BitBtn_Edit_ItemsClick()
{
    // Goes through the action instead of calling its handler, so the button obeys the same enabled
    // state as the menu entry and ends in MenuItem_Edit_PriceClick.
    if (MenuItem_Edit_Price->isEnabled()) MenuItem_Edit_Price->trigger();
}

// ============================================================================
// Whole-sale salesman and no-barcode sale
// ============================================================================

QStringList Tform_sales::Salesman_Choices() const { return Combo_Items(ComboBox_Salesman); }

bool Tform_sales::Pinyin_Search_On() const { return MenuItem_PIN_YIN->isChecked(); }

QString Tform_sales::Warehouse_Filter() const
{
    // isHidden tells whether the box itself was hidden, not whether the window is on screen. A
    // hidden box, the entry "所有仓库" and an empty warehouse all give the same empty text.
    if (ComboBox_CANG_KU->isHidden()) return QString();
    const QString w = m_sale.header.warehouse;
    return w == QStringLiteral("所有仓库") ? QString() : w;
}

bool Tform_sales::Warehouse_Picked() const
{
    // Unlike Warehouse_Filter, this counts "所有仓库" as picked, because the header text is then not
    // empty. A disabled box gives false even when the header names a warehouse.
    return ComboBox_CANG_KU->isEnabled() && !m_sale.header.warehouse.isEmpty();
}

void Tform_sales::ComboBox_SalesmanClick()
{
    if (!ComboBox_Salesman->isEnabled()) return;
    // The focus is moved before the dataset is checked, so a click still lands in the box when no
    // sale is open; only the picker stays away then.
    if (!ComboBox_Salesman->hasFocus()) ComboBox_Salesman->setFocus(Qt::OtherFocusReason);
    if (!MemDataset_Sales->Active()) return;
    Salesman_Picker_Request r;
    r.callerKey = QStringLiteral("memdataset_sales");
    r.lines = MemDataset_Sales;
    r.apply = [this](const QString& code) { Set_Sale_Salesman_Of_Lines(code); };
    r.chosen = [this](const QString& code) { Show_Salesman_In_Box(ComboBox_Salesman, code); };
    // The sale takes the code line by line: the box losing the focus to the
    // item entry meanwhile (each posted line moves it there) must not stamp
    // the box's old text over them.
    m_salesmanPickerOpen = true;
    bool opened = false;
    // The flag has to fall on the error path too: left set, it would go on marking the picker as
    // open after it had failed. The exception itself is passed on unchanged.
    try {
        opened = Open_Salesman_Picker(r);
    } catch (...) {
        m_salesmanPickerOpen = false;
        throw;
    }
    // Cleared before Focus_Barcode takes the focus away, so that this later focus change no longer
    // counts as one made during the picking.
    m_salesmanPickerOpen = false;
    if (opened) Focus_Barcode();
}

void Tform_sales::BitBtn_No_Barcode_SalesClick() { Open_No_Barcode_Sale(); }

// ============================================================================
// Count card
// ============================================================================

void Tform_sales::MenuItem_Reduce_TimesClick()
{
    const QString card = Edit_Card_Id->text().trimmed();
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    const QString tooMany = QStringLiteral("扣减次数大于会员可用次数，请重新操作!");
    // Both the first attempt and the repeat of kept uses go through this one write, so the stock
    // of uses is checked the same way in either case. The message is captured by value and serves
    // the early check further down as well.
    const auto write = [tooMany](Connection& c, const Card_Uses& u, Document_Send& send) -> qint64 {
        // Taken off what the card holds now: another till may have used it
        // since. Nothing taken: nothing written, the mark neither.
        return Write_Document(c, send, [&]() -> qint64 {
                   // Check and subtraction are one statement, so no other till can get in between.
                   // With 5 uses loaded and 3 asked for, a till that took 3 meanwhile leaves 2; 2
                   // >= 3 fails, no row changes, and the throw abandons the document.
                   if (Sql_Exec(c, QStringLiteral("UPDATE HUI_YUAN_BIAO SET CI_SHU = CI_SHU - ? WHERE ID = ? AND CI_SHU >= ?"),
                                {u.count, u.memberId, u.count})
                           .numRowsAffected()
                       != 1)
                       throw DbError(tooMany);
                   return u.memberId.toLongLong();
               })
            .reference;
    };
    // Uses whose save's outcome was not known are given up again as they
    // were, without asking again; when another member is loaded now, the
    // clerk is told that these uses were not taken.
    if (m_cardUses.Kept()) {
        std::optional<Kept_Document<Card_Uses>::Sent> sent;
        try {
            // The ID is read only when exactly one member is loaded; otherwise an empty value
            // stands in, which cannot pass for the kept member. The count always comes from the
            // kept values, so only the member can differ.
            const QVariant loaded = m->Active() && m->RecordCount() == 1 ? m->FieldByName(QStringLiteral("ID"))->Value() : QVariant();
            sent = m_cardUses.Send(Card_Uses{loaded, m_cardUses.Kept_Values().count}, write);
        } catch (const DbError& e) {
            Show_Message(Document_Error_Text(e));
            return;
        }
        // No result means nothing to report: the handler ends without a message and leaves the
        // label as it was.
        if (!sent) return;
        if (sent->changed) {
            if (m->Active()) m->Refresh();
            Show_Message(Kept_Document_Sent_Text);
            return;
        }
    } else {
        if (card.isEmpty()) return;
        // The order matters: the field is read only once the query is open with a single row. The
        // card number must also equal the box's text, so a number typed over after the member was
        // loaded takes nothing from the earlier member.
        if (!m->Active() || m->RecordCount() != 1 || m->FieldByName(QStringLiteral("KA_HAO"))->AsString().trimmed() != card)
            return;
        const Currency left = m->FieldByName(QStringLiteral("CI_SHU"))->AsCurrency();
        if (left <= Currency()) {
            Show_Message(QStringLiteral("会员可用次数小于等于0，不能扣减。"));
            return;
        }
        QString answer = QStringLiteral("1");
        if (!Input_Box(QStringLiteral("次数扣减"), QStringLiteral("请输入扣减次数："), answer)) return;
        bool whole = false;
        // toInt accepts whole numbers within int range only, so "2.5", an empty answer or an
        // overlong number clears the flag and is refused together with zero and negatives.
        const int n = answer.trimmed().toInt(&whole);
        if (!whole || n <= 0) {
            Show_Message(QStringLiteral("扣减数数不正确，请重新操作!"));
            return;
        }
        // An early answer from the loaded row, sparing a write. The row may be out of date, so the
        // condition in the UPDATE still decides.
        if (Currency::fromInt(n) > left) {
            Show_Message(tooMany);
            return;
        }
        try {
            if (!m_cardUses.Send(Card_Uses{m->FieldByName(QStringLiteral("ID"))->Value(), n}, write)) return;
        } catch (const DbError& e) {
            // The member is read again only when the write surely did not go through, so that the
            // true remaining count is loaded, for instance after another till used the card. With
            // the outcome unknown the loaded row is left alone.
            if (!Document_May_Be_Stored(e)) m->Refresh();
            Show_Message(Document_Error_Text(e));
            return;
        }
    }
    // New uses and repeated ones meet here. The refresh must come before the label is built, or it
    // would show the count from before the deduction.
    if (m->Active()) m->Refresh();
    if (m->RecordCount() != 1) return;
    const QString crlf = QStringLiteral("\r\n");
    auto t = [&](const char* f) { return m->FieldByName(QLatin1String(f))->AsString(); };
    // Counts and points pass through the money format as well, so "可用次数" appears with the same
    // decimals as the balance.
    auto n2 = [&](const char* f) { return Format_Money(Settings().Money_Format, m->FieldByName(QLatin1String(f))->AsCurrency()); };
    Label_Member_Information->setText(
        QStringLiteral("姓名: ") + t("XING_MING") + QStringLiteral(" 性别:") + t("XING_BIE") + QStringLiteral(" 等级:")
        + t("LEI_XING") + crlf + QStringLiteral("次数:") + n2("XIAO_FEI_CI_SHU") + QStringLiteral(" 数量:")
        + n2("XIAO_FEI_SHU_LIANG") + QStringLiteral(" 金额:") + n2("XIAO_FEI_JIN_E") + QStringLiteral(" 积分:")
        + n2("JI_FEN") + crlf + QStringLiteral("卡内余额:") + n2("JIN_E") + QStringLiteral(" 可用次数:") + n2("CI_SHU")
        + crlf + crlf + (QStringLiteral("上次消费：") + t("XIAO_FEI_RI_QI")).trimmed());
}

// ============================================================================
// Small handlers
// ============================================================================

void Tform_sales::PopupMenu_DBGrid_SalesPopup()
{
    // Read anew at each opening, so a change in the file shows the next time. A missing key reads
    // as false and leaves its entry disabled.
    TIniFile ini = Login_Ini();
    MenuItem_Close_Save_Password->setEnabled(ini.ReadBool(Login_Section(), QStringLiteral("SavePassword"), false));
    MenuItem_Close_Auto_Login->setEnabled(ini.ReadBool(Login_Section(), QStringLiteral("AutoLogin"), false));
}

void Tform_sales::Splitter1ChangeBounds() { Setup_Grid_Columns(); }

void Tform_sales::Panel_Company_NameMouseMove()
{
    Set_Status_Text(1, QStringLiteral("双击此处修改店铺标题。鼠标右键单击修改字体、字体颜色、背景。"));
}

void Tform_sales::Panel_Company_NameMouseLeave()
{
    // The hover handler changes only part 1 of the status bar; leaving sets both parts back to the
    // configured texts.
    Set_Status_Text(0, Look().Status_Hint_Prefix);
    Set_Status_Text(1, Look().Status_Default_Text);
}
