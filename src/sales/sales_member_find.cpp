// The member of the sale: the find by card, name or phone (or by the id a
// hit of the live member list names), the card password, the member's terms
// for the open sale, dropping the member, the live member list, the picker,
// card prompt, editor and photo, and the member commands.
#include "sales/unit_sales.h"

#include "checkout/unit_select_member_card.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "item_entry/hit_list_choice.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sales_window_helpers.h"
#include "window_base/main_window_link.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

#include <memory>

using namespace Sales_Window_Detail;

namespace {

// Finds the sale's member from the card box, checks the card password, applies the member's terms
// and stamps the sale's lines with the card. Keys reach the box's handlers through an event
// filter, while textChanged leads to Edit_Card_IdChange, which drops the member on an empty box or
// refreshes the live list. A chosen hit is written into the box and goes through the same find as
// typed text. ZQuery_HUI_YUAN_BIAO holds the member for the find, editor and photo, ZQuery1 the
// list's rows. m_inMemberFind must be set around the find's own writes to the box.
const QString Not_Available_Text = QStringLiteral("此功能尚未提供。");

// Shows a registered dialog modally and frees it; false when none is registered.
template <class Entries>
bool Run_Member_Dialog(const std::function<void(Entries&)>& entry)
{
    QDialog* d = Create_Dialog_Form(Entries::Component_Name());
    if (!d) return false;
    // The guard turns null if the dialog is destroyed while it runs, so the delete below cannot
    // free it a second time.
    QPointer<QDialog> guard(d);
    // The entry call prepares the dialog before it is shown. It is skipped when the caller passes
    // an empty function, as the photo command does.
    if (auto* e = dynamic_cast<Entries*>(d); e && entry) entry(*e);
    d->exec();
    if (guard) delete guard.data();
    Clear_Form_Global(Entries::Component_Name());
    return true;
}

// The card box's keys and the live member list's keys.
class Member_Box_Keys : public QObject {
public:
    // The form is also the QObject parent, so it owns the filter and m_form needs no check of its
    // own.
    explicit Member_Box_Keys(Tform_sales* form) : QObject(form), m_form(form) {}

protected:
    // True swallows the event before the watched widget sees it; false lets it go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_form->Edit_Card_Id) {
            switch (event->type()) {
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(event);
                // The key code is tried first, for arrows and Enter, then the typed text, for the
                // space. A key without text, such as Shift, skips the second test.
                if (m_form->Edit_Card_IdKeyDown(k->key())) return true;
                if (!k->text().isEmpty() && m_form->Edit_Card_IdKeyPress(k->text())) return true;
                break;
            }
            case QEvent::KeyRelease:
                // A held key sends auto-repeat releases as well. Only the real one may end the
                // hold time.
                if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) m_form->Edit_Card_IdKeyUp();
                break;
            case QEvent::MouseButtonDblClick:
                m_form->BitBtn_Select_Member->click();
                return true;
            default:
                break;
            }
        } else if (watched == m_form->ListBox_Members && event->type() == QEvent::KeyPress) {
            // The key only hides the list here and still reaches it, as the filter goes on to
            // return false.
            m_form->ListBox_Members->hide();
        }
        return false;
    }

private:
    Tform_sales* m_form;
};

} // namespace

// ============================================================================
// Controls
// ============================================================================

void Tform_sales::Build_Member_Controls()
{
    Label_Member_Information->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The member box's buttons, two by two; they never widen the window.
    auto button = [this](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, GroupBox_Member_Info);
        b->setObjectName(QString::fromLatin1(name));
        // Without focus of their own, the buttons leave the keyboard where it was when they are
        // clicked.
        b->setFocusPolicy(Qt::NoFocus);
        // Their padding where the screen has room; on a narrow one they give
        // way to the order boxes down to their whole captions.
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumWidth(Caption_Width_Of(b));
        return b;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(button(BitBtn_Select_Member, "BitBtn_Select_Member", QStringLiteral("选择")), 0, 0);
    grid->addWidget(button(BitBtn_Select_Member_Card2, "BitBtn_Select_Member_Card2", QStringLiteral("会员刷卡(Insert)")), 0, 1);
    grid->addWidget(button(BitBtn_Edit_Member, "BitBtn_Edit_Member", QStringLiteral("编辑")), 1, 0);
    grid->addWidget(button(BitBtn_New_Members, "BitBtn_New_Members", QStringLiteral("新会员(F5)")), 1, 1);
    if (auto* box = qobject_cast<QBoxLayout*>(GroupBox_Member_Info->layout())) box->addLayout(grid);

    auto action = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // The box is read when a command is triggered, not when the menu is built. The handlers take
    // copies of this lambda and the next one, as both locals are gone by then.
    auto card = [this] { return Edit_Card_Id->text().trimmed(); };
    // Without a main window the command does nothing.
    auto open = [](const std::function<void(Main_Window_Link*)>& fn) {
        if (Main_Window_Link* m = Main_Window()) fn(m);
    };
    PopupMenu_Member = Make<QMenu>(this, "PopupMenu_Member");
    MenuItem_Point_Record = action(PopupMenu_Member, "MenuItem_Point_Record", QStringLiteral("消费记录"));
    MenuItem_Charge_Record = action(PopupMenu_Member, "MenuItem_Charge_Record", QStringLiteral("充值记录"));
    MenuItem_Member_Photo = action(PopupMenu_Member, "MenuItem_Member_Photo", QStringLiteral("会员照片"));
    connect(MenuItem_Point_Record, &QAction::triggered, this,
            [=] { open([&](Main_Window_Link* m) { m->Open_Member_Records_Form(card()); }); });
    connect(MenuItem_Charge_Record, &QAction::triggered, this,
            [=] { open([&](Main_Window_Link* m) { m->Open_Member_Payment_Form(card()); }); });
    connect(MenuItem_Member_Photo, &QAction::triggered, this, [this] { MenuItem_Member_PhotoClick(); });

    PopupMenu_Member_Options = Make<QMenu>(this, "PopupMenu_Member_Options");
    connect(action(PopupMenu_Member_Options, "MenuItem18", QStringLiteral("积分兑换")), &QAction::triggered, this,
            [this, open] { open([&](Main_Window_Link* m) { m->Open_Members_Points_Exchange(Edit_Card_Id->text()); }); });
    connect(action(PopupMenu_Member_Options, "MenuItem22", QStringLiteral("积分兑换记录")), &QAction::triggered, this,
            [=] { open([&](Main_Window_Link* m) { m->Open_Member_Records_Form(card()); }); });
    PopupMenu_Member_Options->addSeparator()->setObjectName(QStringLiteral("MenuItem21"));
    connect(action(PopupMenu_Member_Options, "MenuItem20", QStringLiteral("会员充值")), &QAction::triggered, this,
            [this, open] { open([&](Main_Window_Link* m) { m->Open_Members_Top_Up(Edit_Card_Id->text()); }); });
    connect(action(PopupMenu_Member_Options, "MenuItem19", QStringLiteral("充值消费记录")), &QAction::triggered, this,
            [=] { open([&](Main_Window_Link* m) { m->Open_Member_Payment_Form(card()); }); });
    PopupMenu_Member_Options->addSeparator()->setObjectName(QStringLiteral("MenuItem23"));
    // This entry triggers the other menu's action, so both share one handler.
    connect(action(PopupMenu_Member_Options, "MenuItem25", QStringLiteral("会员照片")), &QAction::triggered, this,
            [this] { MenuItem_Member_Photo->trigger(); });
    // The member box offers the member's commands while a member is shown.
    GroupBox_Member_Info->setContextMenuPolicy(Qt::NoContextMenu);
    // Qt sends this signal only under the CustomContextMenu policy. The find sets that policy once
    // a member is shown and Drop_Member takes it back, so no test is needed here.
    connect(GroupBox_Member_Info, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenu_Member_Options->popup(GroupBox_Member_Info->mapToGlobal(p));
    });
    connect(BitBtn_Member_Records, &QPushButton::clicked, this, [this] {
        // The point (0, height) is the button's lower left corner, so the menu opens beneath it.
        PopupMenu_Member->popup(BitBtn_Member_Records->mapToGlobal(QPoint(0, BitBtn_Member_Records->height())));
    });

    connect(BitBtn_Find_Member, &QPushButton::clicked, this, [this] { BitBtn_Find_MemberClick(); });
    connect(BitBtn_Select_Member, &QPushButton::clicked, this, [this] { BitBtn_Select_MemberClick(); });
    connect(BitBtn_Select_Member_Card2, &QPushButton::clicked, this, [this] { BitBtn_Select_Member_CardClick(); });
    connect(BitBtn_Edit_Member, &QPushButton::clicked, this, [this] { BitBtn_Edit_MemberClick(); });
    connect(BitBtn_New_Members, &QPushButton::clicked, this, [this] { BitBtn_New_MembersClick(); });
    // textChanged also fires for setText, unlike textEdited, so the code's own writes to the box
    // arrive here too. Refusing a member relies on that.
    connect(Edit_Card_Id, &QLineEdit::textChanged, this, [this] { Edit_Card_IdChange(); });
    connect(ListBox_Members, &QListWidget::itemClicked, this, [this] { ListBox_MembersClick(); });
    auto* keys = new Member_Box_Keys(this);
    Edit_Card_Id->installEventFilter(keys);
    ListBox_Members->installEventFilter(keys);
    // The focus stays in the card box while the list is open. Typing goes on there, and
    // Edit_Card_IdKeyDown moves the list's row.
    ListBox_Members->setFocusPolicy(Qt::NoFocus);

    Set_Hints({
        {BitBtn_Find_Member, QStringLiteral("点击此按钮，查找会员信息。")},
        {BitBtn_Select_Member, QStringLiteral("点击此按钮，浏览选择会员。")},
        {BitBtn_New_Members, QStringLiteral("点击此按钮，添加录入新会员资料。快捷键：F5。")},
        {Edit_Card_Id, QStringLiteral("在此处输入会员卡号(如1001、1002)/姓名，按回车键确认。会员卡号必须事先在会员管理中添加。"
                                      "按空格键或用鼠标双击浏览选择所有会员。快速切入键：F2。")},
        {ComboBox_Price_Type, QStringLiteral("在此处修改当前销售价格类型，用上下方向键可快速选择。快速切入键：Alt+T。")},
    });
}

// ============================================================================
// The find
// ============================================================================

bool Tform_sales::Member_Shown_For_Card() const
{
    // Compares the box with the loaded row, so once the text is edited after a find, the editor
    // and photo commands do nothing instead of opening for a member the box no longer names.
    const QString card = Edit_Card_Id->text().trimmed();
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    return !card.isEmpty() && m->Active() && m->RecordCount() == 1
        && m->FieldByName(QStringLiteral("KA_HAO"))->AsString().trimmed() == card;
}

// Reads the rows first and touches the member query only when that succeeded. On false the former
// member, its SQL and its parameters are all still in place.
bool Tform_sales::Read_Member(const QString& sql, const QVariantList& params)
{
    // The reading function holds its own share of the rows, so they stay alive for it even if this
    // method has already returned.
    auto rows = std::make_shared<Lookup_Rows>();
    if (!Read_Waiting(this, [rows, sql, params](Connection& c) { *rows = Read_Small(c, sql, params); })) return false;
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    m->SetSQL(sql);
    // The values stay with the query's parameters (each named once), for
    // reading the member again.
    for (int i = 0; i < m->ParamCount() && i < params.size(); ++i) m->Params(i)->SetValue(params.at(i));
    // The rows are moved out, so they must not be used after this call.
    m->Open_Rows_Read_Elsewhere(rows->fields, std::move(rows->rows), false);
    return true;
}

// Repeats the last read with the SQL and values kept in the query, whether it went by id or by
// text. It renews the rows only: the information label, the sale's terms and the lines' stamps
// stay as they are. A closed query gives false.
bool Tform_sales::Read_Member_Again()
{
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    if (!m->Active()) return false;
    QVariantList params;
    // Copied out before the call, since Read_Member sets the SQL and the parameters of this same
    // query anew.
    for (int i = 0; i < m->ParamCount(); ++i) params << m->Params(i)->Value();
    return Read_Member(m->SQL(), params);
}

// Runs in a fixed order: read, password, display, terms, stamp. A refused member ends the run
// before any term is applied; a read that was given up ends it with the former member untouched.
void Tform_sales::BitBtn_Find_MemberClick()
{
    ListBox_Members->hide();
    const QString text = Edit_Card_Id->text().trimmed();
    if (text.isEmpty()) {
        Show_Message(QStringLiteral("请输入会员卡号。"));
        Edit_Card_Id->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Not on a paid sale kept on screen.
    if (!DBGrid_Sales->isEnabled()) return;
    // The rate in force before the member's terms. A member rate equal to it is neither asked
    // about nor applied again.
    const Currency rateBefore = m_sale.terms.rate;

    // The member read off the window's thread; given up, nothing changed.
    const auto id = Member_Id_Of_Find_Text(text);
    const QString sql = id ? Lookup_Sql::Active_Member_By_Id : Lookup_Sql::Active_Member_By_Card_Name_Or_Phone;
    QVariantList params;
    // The statement by id takes one value. The other one takes the same text three times, as each
    // of its parameters gets its own value by position.
    if (id) params << Lookup_Sql::Number(*id);
    else
        for (int k = 0; k < 3; ++k) params << Lookup_Sql::Member_Find_Text(text);
    if (!Read_Member(sql, params)) return;

    Label_Member_Information->clear();
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    // The text named an id, so the box is reduced to that id for now. The card number replaces it
    // once the password is passed.
    if (id) {
        // The texts the find puts into the card box start no list search.
        const QScopedValueRollback<bool> finding(m_inMemberFind, true);
        Edit_Card_Id->setText(*id);
    }
    // Clearing the box fires textChanged, and Edit_Card_IdChange then runs Drop_Member, which
    // closes the query and takes back the former member's terms. A refusal therefore needs no
    // cleanup of its own.
    auto refuse = [this](const QString& message) {
        Show_Message(message);
        Edit_Card_Id->clear();   // drops the member
        Edit_Card_Id->setFocus(Qt::OtherFocusReason);
    };
    if (m->IsEmpty()) return refuse(QStringLiteral("找不到此会员。"));
    // Several members can match, for example by the same name. The picker gets the typed text and
    // this run ends without password, terms or stamp. The query keeps its several rows, which
    // Member_Shown_For_Card does not accept as a member.
    if (m->RecordCount() >= 2) {
        ListBox_Members->hide();
        Open_Member_Picker(text, false);
        return;
    }
    ListBox_Members->hide();
    Focus_Barcode();

    // The card password.
    const QString password = m->FieldByName(QStringLiteral("MI_MA"))->AsString().trimmed();
    // A card without a password is accepted without a question.
    if (!password.isEmpty()) {
        QString answer;
        // Cancelling leaves an empty answer, which cannot equal the non-empty password, so it
        // refuses the member just as a wrong password does.
        if (!Input_Box(QStringLiteral("会员卡密码"), QStringLiteral("请输入会员卡密码: "), answer, InputKind::Password)) answer.clear();
        if (answer.trimmed() != password) return refuse(QStringLiteral("会员卡密码错误，请重新刷卡输入！"));
    }

    // The member is shown.
    {
        // The block ends the flag right after the write. The handler still runs for this text but
        // stops before the list search.
        const QScopedValueRollback<bool> finding(m_inMemberFind, true);
        Edit_Card_Id->setText(m->FieldByName(QStringLiteral("KA_HAO"))->AsString());
    }
    auto t = [m](const char* f) { return m->FieldByName(QLatin1String(f))->AsString(); };
    auto n = [this, m](const char* f) { return Price_Text(m->FieldByName(QLatin1String(f))->AsCurrency()); };
    // The values are passed without their field names, so their order here must match what
    // Member_Information_Text expects.
    Label_Member_Information->setText(Member_Information_Text(
        {t("XING_MING"), t("XING_BIE"), t("LEI_XING"), n("XIAO_FEI_CI_SHU"), n("XIAO_FEI_SHU_LIANG"),
         n("XIAO_FEI_JIN_E"), n("JIN_E"), n("CI_SHU"), n("JI_FEN"), t("BEI_ZHU"), t("XIAO_FEI_RI_QI"),
         t("KAI_KA_RI_QI")}));
    GroupBox_Member_Info->setContextMenuPolicy(Qt::CustomContextMenu);

    // The member's terms, unless the rate or price type is locked or the
    // shop gives members no terms.
    const bool noTerms = MenuItem_Lock_Discount_Rate->isChecked() || MenuItem_Lock_Price_Type->isChecked()
                      || Settings().Member_Price_None;
    // Locked or switched-off terms also skip the tax question, but the lines below still get the
    // member's card.
    if (!noTerms) {
        // Both boxes are enabled while the terms go in and get their former state back afterwards,
        // so a box that was disabled ends up disabled again.
        const bool typeEnabled = ComboBox_Price_Type->isEnabled();
        const bool rateEnabled = Edit_Discount_Rate->isEnabled();
        ComboBox_Price_Type->setEnabled(true);
        Edit_Discount_Rate->setEnabled(true);
        const Currency memberRate = m->FieldByName(QStringLiteral("ZHE_KOU_LV"))->AsCurrency();
        // A rate of zero counts as none. With the sale at 90, a member rate of 90 or 0 is passed
        // over, while 80 is asked about, or applied at once when the prompt is switched off.
        if (Settings().Member_Price_By_Discount && !memberRate.isZero() && memberRate != rateBefore) {
            ListBox_Members->hide();
            if (Settings().Member_Price_No_Prompt
                || Ask(QStringLiteral("对当前会员应用 ") + memberRate.toPlainString() + QStringLiteral(" 折扣？"),
                       QStringLiteral("确认"), DialogButtons::OkCancel, DialogDefault::Yes, DialogIcon::Question)
                       == DialogAnswer::Ok) {
                // The flag comes first, then the text, then the call that applies the rate from
                // the box. Drop_Member follows the same order.
                Discount_Rate_Drives = true;
                Edit_Discount_Rate->setText(Quantity_Text(memberRate));
                Apply_Typed_Rate();
            }
        }
        Focus_Barcode();
        // Independent of the rate above: with both settings on, one question follows the other and
        // both terms can be applied.
        if (Settings().Member_Price_By_Price) {
            ListBox_Members->hide();
            if (Settings().Member_Price_No_Prompt
                || Ask(QStringLiteral("应用会员价 ？"), QStringLiteral("确认"), DialogButtons::OkCancel, DialogDefault::Yes,
                       DialogIcon::Question)
                       == DialogAnswer::Ok) {
                // The term must be set before the lines are repriced, as the new prices depend on
                // it. Drop_Member goes back from 1 to 0 the same way.
                Set_Price_Type_Term(1);
                Reprice_Sale_Lines();
            }
            Focus_Barcode();
        }
        // Restored ahead of the tax question, because that branch can leave the method early.
        ComboBox_Price_Type->setEnabled(typeEnabled);
        Edit_Discount_Rate->setEnabled(rateEnabled);

        // Tax exemption, line by line through the line command.
        const TField* taxFree = m->FindField(QStringLiteral("MIAN_SHUI"));
        // The question stands last in the condition, so it appears only when the tax box is in use
        // and the member's MIAN_SHUI is 1.
        if (!Edit_Tax->isHidden() && taxFree && !taxFree->IsNull() && taxFree->AsInteger() == 1
            && Ask(QStringLiteral("对当前会员免税？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::Yes,
                   DialogIcon::Question)
                   == DialogAnswer::Yes) {
            // Without lines there is nothing to exempt and nothing to stamp, so the rest can be
            // skipped. The barcode box already has the focus.
            if (m_sale.lines.isEmpty()) return;
            // The exemption rule itself on every line (its right is asked
            // as for the command): the menu item is hidden, and a hidden
            // item runs nothing when triggered.
            For_Each_Line([this] { MenuItem_No_TaxClick(); });
        }
    }

    // Every line carries the member's card.
    Sale_Line_Stamp stamp;
    // The box holds the row's KA_HAO by now, so a member found by name, phone or id is still
    // stamped by card number.
    stamp.memberCard = Edit_Card_Id->text().trimmed();
    Stamp_Lines(stamp);
    Focus_Barcode();
}

// ============================================================================
// Dropping the member and the live member list
// ============================================================================

void Tform_sales::Drop_Member()
{
    // Reached from Edit_Card_IdChange whenever the box becomes blank, by hand or by a refusal.
    // What shows the member goes first, then the terms on the sale.
    GroupBox_Member_Info->setContextMenuPolicy(Qt::NoContextMenu);
    // The three values agree with how Edit_Card_IdKeyUp computes the hold time: 36 - 0 = 36. With
    // the measured flag off, the next key typed has to wait for its own release before the list is
    // read.
    Key_Down_Tick = 0;
    Key_Up_Tick = 36;
    Key_Hold_Ms = 36;
    m_cardHoldMeasured = false;
    Label_Member_Information->clear();
    ZQuery_HUI_YUAN_BIAO->Close();
    Set_Order_Discount_Term(Price_Text(Currency()));
    // A sale without lines keeps its price type and rate; only the order discount has been reset
    // by then.
    if (m_sale.lines.isEmpty()) return;
    // A disabled box keeps its price type, and a type already at 0 saves the repricing.
    if (ComboBox_Price_Type->isEnabled() && m_sale.terms.priceType != 0) {
        Set_Price_Type_Term(0);
        Reprice_Sale_Lines();
    }
    // The rate that means no discount depends on the shop's discount type, so it is asked for and
    // not written as a fixed number.
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    if (m_sale.terms.rate != noRate && Edit_Discount_Rate->isEnabled()) {
        Discount_Rate_Drives = true;
        Edit_Discount_Rate->setText(Quantity_Text(noRate));
        Apply_Typed_Rate();
    }
    // The lines no longer belong to a member.
    Sale_Line_Stamp stamp;
    stamp.memberCard = QString();
    Stamp_Lines(stamp);
}

// The blank test comes before the flag test, so emptying the box drops the member even during a
// find. The flag holds back only the list search.
void Tform_sales::Edit_Card_IdChange()
{
    if (Edit_Card_Id->text().trimmed().isEmpty()) Drop_Member();
    if (m_inMemberFind) return;
    Refresh_Member_List();
}

void Tform_sales::Refresh_Member_List()
{
    const QString text = Edit_Card_Id->text().trimmed();
    // The first key on an emptied box is judged by its own hold time.
    if (!m_cardHoldMeasured && m_cardKeyHeld && !text.isEmpty()) {
        // Edit_Card_IdKeyUp sees this mark and calls the method again. Typing 1 into an emptied
        // box stops here while the key is down; on release the hold time is known, the measured
        // flag is set and the search goes on with the text 1.
        m_memberListAtKeyUp = true;
        ListBox_Members->hide();
        return;
    }
    // From the second key on, the text changes while that key is still down, so Key_Hold_Ms is the
    // time of the key released before it.
    if (!Settings().Smart_Suggest || !Member_List_Text_Fits(text) || !Key_Hold_Passes(Key_Hold_Ms)) {
        ListBox_Members->hide();
        return;
    }
    if (text.isEmpty()) {
        ListBox_Members->hide();
        ListBox_Members->clear();
        return;
    }
    // At most 50 hits are read. In Firebird, containing matches anywhere in the value without
    // regard to case, so 00 finds 1001 as well as 2003. The cast gives the text a width of its own
    // instead of one taken from the compared column.
    QString sql = QStringLiteral("select First 50 ID,KA_HAO,XING_MING,XING_BIE,DIAN_HUA,JI_FEN from HUI_YUAN_BIAO WHERE "
                                 "(KA_HAO containing CAST(:S AS VARCHAR(8191)))or(XING_MING containing CAST(:S AS VARCHAR(8191)))");
    if (MenuItem_PIN_YIN->isChecked()) sql += QStringLiteral("or(JIAN_MA containing CAST(:S AS VARCHAR(8191)))");
    sql += QStringLiteral("or(DIAN_HUA containing CAST(:S AS VARCHAR(8191)))");
    // Off the window's thread; each place of the text takes its value.
    const QVariantList params(sql.count(QLatin1String(":S")), Lookup_Sql::Text(text));
    auto rows = std::make_shared<Lookup_Rows>();
    if (!Read_Waiting(this, [rows, sql, params](Connection& c) { *rows = Read_Small(c, sql, params); })) return;
    // The box may have changed meanwhile (a key typed before the list came
    // goes in afterwards and reads its own).
    TZQuery* q = ZQuery1;
    // The list has its own query, so searching while a member is shown does not disturb the
    // member's row.
    q->SetSQL(sql);
    q->Open_Rows_Read_Elsewhere(rows->fields, std::move(rows->rows), false);
    ListBox_Members->hide();
    if (q->IsEmpty()) return;
    ListBox_Members->clear();
    auto t = [q](const char* f) { return q->FieldByName(QLatin1String(f))->AsString(); };
    for (q->First(); !q->Eof(); q->Next())
        ListBox_Members->addItem(Member_List_Text(t("ID"), t("KA_HAO"), t("XING_MING"), t("XING_BIE"), t("DIAN_HUA"),
                                                 Price_Text(q->FieldByName(QStringLiteral("JI_FEN"))->AsCurrency())));
    const QPoint at = Edit_Card_Id->mapTo(this, QPoint(0, 0));
    // sizeHintForRow gives -1 for a row that does not exist; the lower bound keeps the height
    // positive.
    const int itemHeight = qMax(1, ListBox_Members->sizeHintForRow(0));
    // Placed in the window's coordinates below the card box. With the box at y 100 and 24 high,
    // the top is 100 + 48 + 6 = 154. Three hits of 20 each give (3 + 0.5) * 20 = 70, half a row to
    // spare.
    ListBox_Members->setGeometry(at.x() + 10, at.y() + 2 * Edit_Card_Id->height() + 6,
                                 GroupBox_Member_Info->width() - 20,
                                 int(std::lround((ListBox_Members->count() + 0.5) * itemHeight)));
    ListBox_Members->show();
    // Raised above the widgets it overlaps, which could otherwise cover it.
    ListBox_Members->raise();
}

// Serves both the mouse click and Enter on a chosen row. The hit goes into the box under the flag,
// so the write does not start another search, and the find then reads it from there.
void Tform_sales::ListBox_MembersClick()
{
    if (ListBox_Members->currentRow() < 0) return;
    const QString entry = Chosen_Hit_Entry(ListBox_Members);
    if (entry.isEmpty()) return;
    ListBox_Members->hide();
    {
        const QScopedValueRollback<bool> finding(m_inMemberFind, true);
        Edit_Card_Id->setText(entry);
    }
    // Goes through the button, so a disabled find button also stops a choice from the list.
    BitBtn_Find_Member->click();
    ListBox_Members->hide();
}

// ============================================================================
// Keys of the card box
// ============================================================================

bool Tform_sales::Edit_Card_IdKeyDown(int key)
{
    // Noted before the key is looked at, so arrows and Enter count as held keys too and their
    // release is measured like that of a character.
    Key_Down_Tick = Tick();
    m_cardKeyHeld = true;
    const bool listShown = !ListBox_Members->isHidden();
    if (listShown && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const int row = ListBox_Members->currentRow();
        // The row does not wrap round. With three hits, Down goes from no row to 0, 1, 2 and stays
        // at 2; Up stops at 0 and does nothing while no row is chosen.
        if (key == Qt::Key_Up) {
            if (row > 0) ListBox_Members->setCurrentRow(row - 1);
        } else if (row < 0) {
            ListBox_Members->setCurrentRow(0);
        } else if (row < ListBox_Members->count() - 1) {
            ListBox_Members->setCurrentRow(row + 1);
        }
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A chosen row wins over the typed text. With the list open but no row chosen, Enter finds
        // what was typed.
        if (listShown && ListBox_Members->currentRow() >= 0) ListBox_MembersClick();
        else BitBtn_Find_MemberClick();
        return true;
    }
    return false;
}

bool Tform_sales::Edit_Card_IdKeyPress(const QString& text)
{
    // False lets the space into the box as an ordinary character, so names containing one can be
    // typed.
    if (text != QLatin1String(" ") || !Edit_Card_Id->text().trimmed().isEmpty()) return false;
    // A space on an empty box browses the members; the rate the chosen
    // member left in the rate box is applied afterwards.
    if (Open_Member_Picker(QString(), false)) {
        Apply_Typed_Rate();
        Edit_Card_Id->setFocus(Qt::OtherFocusReason);
    }
    // The space is swallowed even when no picker opened, so the box stays empty.
    return true;
}

void Tform_sales::Edit_Card_IdKeyUp()
{
    Key_Up_Tick = Tick();
    Key_Hold_Ms = Key_Up_Tick - Key_Down_Tick;
    // A release whose press went to another widget, as when the focus arrived with the key down,
    // does not count as a measured hold.
    if (!m_cardKeyHeld) return;
    m_cardKeyHeld = false;
    m_cardHoldMeasured = true;
    if (m_memberListAtKeyUp) {
        // Taken back before the search, so one postponed key leads to one search.
        m_memberListAtKeyUp = false;
        Refresh_Member_List();
    }
}

// ============================================================================
// Picker, card prompt, editor, photo
// ============================================================================

bool Tform_sales::Open_Member_Picker(const QString& searchText, bool disableSelectAll)
{
    // Only one picker may be open. A second request gives false without a message, and the callers
    // then leave the rate alone.
    if (Find_Component(Select_Member_Entries::Component_Name())) return false;
    const bool shown = Run_Member_Dialog<Select_Member_Entries>(
        [&](Select_Member_Entries& picker) { picker.Start_Sale_Search(searchText, disableSelectAll); });
    if (!shown) Show_Message(Not_Available_Text);
    return shown;
}

void Tform_sales::BitBtn_Select_MemberClick()
{
    if (!Open_Member_Picker(QString(), true)) return;
    // Applies the rate that is in the box after the picker closes, provided the shop gives members
    // a rate and the box may be changed.
    if (Settings().Member_Price_By_Discount && Edit_Discount_Rate->isEnabled()) {
        Discount_Rate_Drives = true;
        Apply_Typed_Rate();
        Focus_Barcode();
    }
}

void Tform_sales::BitBtn_Select_Member_CardClick()
{
    if (Edit_Card_Id->isVisible()) Edit_Card_Id->setFocus(Qt::OtherFocusReason);
    if (Find_Component(QStringLiteral("form_select_member_card"))) return;
    // The pointer turns null if the prompt is destroyed while it runs, and deleting null does
    // nothing.
    QPointer<Tform_select_member_card> prompt = new Tform_select_member_card(this);
    prompt->setWindowTitle(QStringLiteral("会员刷卡"));
    prompt->exec();
    delete prompt.data();
}

void Tform_sales::BitBtn_Edit_MemberClick()
{
    // With no member loaded, or with the text changed since the find, the button does nothing.
    if (!Member_Shown_For_Card()) return;
    if (Find_Component(Add_Member_Entries::Component_Name())) return;
    // Start_Edit gets this copy, taken before the dialog runs, and not the live text of the box.
    const QString card = Edit_Card_Id->text().trimmed();
    const bool shown = Run_Member_Dialog<Add_Member_Entries>([&](Add_Member_Entries& editor) { editor.Start_Edit(card); });
    if (!shown) Show_Message(Not_Available_Text);
}

void Tform_sales::BitBtn_New_MembersClick()
{
    // Adding needs no member on the sale, so only an editor that is already open stops it.
    if (Find_Component(Add_Member_Entries::Component_Name())) return;
    const bool shown = Run_Member_Dialog<Add_Member_Entries>([](Add_Member_Entries& editor) { editor.Start_Add(); });
    if (!shown) Show_Message(Not_Available_Text);
}

void Tform_sales::MenuItem_Member_PhotoClick()
{
    if (!Member_Shown_For_Card()) return;
    // A member without a photo gets the message here, before any dialog is created.
    if (ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("TU_PIAN"))->IsNull()) {
        Show_Message(QStringLiteral("会员照片为空，不能查看。"));
        return;
    }
    if (Find_Component(Member_Photo_Entries::Component_Name())) return;
    if (!Run_Member_Dialog<Member_Photo_Entries>({})) Show_Message(Not_Available_Text);
}
