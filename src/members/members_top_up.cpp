// The top-up page and the card-change page of the member window.
#include "members/unit_members.h"
#include "widgets/database_wait.h"
#include "members/member_rules.h"
#include "members/member_boxes.h"

#include "window_base/main_window_link.h"
#include "window_base/sales_window_link.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"

#include "checkout/settle.h"
#include "checkout/unit_payment.h"
#include "devices/customer_display.h"
#include "core/user_texts.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "widgets/form_helpers.h"
#include "widgets/form_rows.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

// --- building ---------------------------------------------------------------------------

void Tform_members::buildTopUpPage()
{
    // Builds the widgets first, then the start values, then the signal connections. That order
    // matters: filling a box emits textChanged, so a handler connected earlier would already run
    // while the page is being built.
    TabSheet_CHONG_ZHI_JIAO_FEI = Add_Page("TabSheet_CHONG_ZHI_JIAO_FEI", QStringLiteral("会员充值"));
    auto* pageLayout = new QVBoxLayout(TabSheet_CHONG_ZHI_JIAO_FEI);
    auto* area = new QWidget(TabSheet_CHONG_ZHI_JIAO_FEI);
    // The stretch of 1 gives spare height to the area above, while the button panel added at the
    // end keeps its own height at the bottom.
    pageLayout->addWidget(area, 1);
    Panel_Center1 = Make<QWidget>(area, "Panel_Center1");
    auto* center = new QVBoxLayout(Panel_Center1);

    GroupBox_HUI_YUAN_XIN_XI = Make<QGroupBox>(Panel_Center1, "GroupBox_HUI_YUAN_XIN_XI", QStringLiteral("会员信息"));
    auto* info = new QGridLayout(GroupBox_HUI_YUAN_XIN_XI);
    Label_Chong_Zhi_Ka_Hao = Make<QLabel>(GroupBox_HUI_YUAN_XIN_XI, "Label_Chong_Zhi_Ka_Hao", QStringLiteral("会员卡号："));
    Edit_Chong_Zhi_Ka_Hao = Make<QLineEdit>(GroupBox_HUI_YUAN_XIN_XI, "Edit_Chong_Zhi_Ka_Hao", Value_Kind::Code);
    LabelInformation = Make<QLabel>(GroupBox_HUI_YUAN_XIN_XI, "LabelInformation");
    LabelInformation->setAlignment(Qt::AlignCenter);
    info->addWidget(Label_Chong_Zhi_Ka_Hao, 0, 0);
    info->addWidget(Edit_Chong_Zhi_Ka_Hao, 0, 1);
    info->addWidget(LabelInformation, 1, 0, 1, 2);
    center->addWidget(GroupBox_HUI_YUAN_XIN_XI);

    // Both radio buttons have Panel_Center1 as parent, and Qt makes radio buttons of one parent
    // exclude each other. Moving one into its group box would break that pairing, even though they
    // already sit in separate layouts.
    RadioButton_Chu_Zhi_Ka = Make<QRadioButton>(Panel_Center1, "RadioButton_Chu_Zhi_Ka", QStringLiteral("储值卡交费"));
    RadioButton_Ji_Ci_Ka = Make<QRadioButton>(Panel_Center1, "RadioButton_Ji_Ci_Ka", QStringLiteral("计次卡交费"));
    // setChecked does not emit clicked, so Top_Up_Mode_Click does not run for this first choice.
    // The count group is therefore switched off by hand at the end of this method.
    RadioButton_Chu_Zhi_Ka->setChecked(true);

    GroupBox_CHU_ZHI_KA = Make<QGroupBox>(Panel_Center1, "GroupBox_CHU_ZHI_KA");
    auto* stored = new QGridLayout(GroupBox_CHU_ZHI_KA);
    Edit_Jiao_Fei_Jin_E = Make<QLineEdit>(GroupBox_CHU_ZHI_KA, "Edit_Jiao_Fei_Jin_E", Value_Kind::Money);
    Edit_Zeng_Song_Jin_E = Make<QLineEdit>(GroupBox_CHU_ZHI_KA, "Edit_Zeng_Song_Jin_E", Value_Kind::Money);
    Set_Box_Refusal_Name(Edit_Jiao_Fei_Jin_E, QStringLiteral("交费金额"));
    Set_Box_Refusal_Name(Edit_Zeng_Song_Jin_E, QStringLiteral("赠送金额"));
    Edit_Bei_Zhu2 = Make<QLineEdit>(GroupBox_CHU_ZHI_KA, "Edit_Bei_Zhu2");
    Add_Captioned_Rows(GroupBox_CHU_ZHI_KA, stored,
                       {{QStringLiteral("交费金额："), Edit_Jiao_Fei_Jin_E},
                        {QStringLiteral("赠送金额："), Edit_Zeng_Song_Jin_E},
                        {QStringLiteral("备    注："), Edit_Bei_Zhu2}});

    GroupBox_JI_CI_KA = Make<QGroupBox>(Panel_Center1, "GroupBox_JI_CI_KA");
    auto* count = new QGridLayout(GroupBox_JI_CI_KA);
    Edit_Jiao_Fei_Jin_E1 = Make<QLineEdit>(GroupBox_JI_CI_KA, "Edit_Jiao_Fei_Jin_E1", Value_Kind::Money);
    Edit_Ke_Yong_Ci_Shu = Make<QLineEdit>(GroupBox_JI_CI_KA, "Edit_Ke_Yong_Ci_Shu", Value_Kind::Count);
    Set_Box_Refusal_Name(Edit_Jiao_Fei_Jin_E1, QStringLiteral("交费金额"));
    Set_Box_Refusal_Name(Edit_Ke_Yong_Ci_Shu, QStringLiteral("使用次数"));
    Edit_Bei_Zhu1 = Make<QLineEdit>(GroupBox_JI_CI_KA, "Edit_Bei_Zhu1");
    Add_Captioned_Rows(GroupBox_JI_CI_KA, count,
                       {{QStringLiteral("交费金额："), Edit_Jiao_Fei_Jin_E1},
                        {QStringLiteral("使用次数："), Edit_Ke_Yong_Ci_Shu},
                        {QStringLiteral("备    注："), Edit_Bei_Zhu1}});

    auto* modes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(RadioButton_Chu_Zhi_Ka);
    left->addWidget(GroupBox_CHU_ZHI_KA);
    left->addWidget(new QLabel(QStringLiteral("充值成功后，在销售开单刷会员卡，结账窗口按F3，即可用会员余额支付。"), Panel_Center1));
    auto* right = new QVBoxLayout;
    right->addWidget(RadioButton_Ji_Ci_Ka);
    right->addWidget(GroupBox_JI_CI_KA);
    right->addWidget(new QLabel(QStringLiteral("充值成功后，在销售开单刷会员卡，文字空白处按鼠标右键，扣减次数。"), Panel_Center1));
    modes->addLayout(left);
    modes->addLayout(right);
    center->addLayout(modes);

    auto* panel4 = Make<QWidget>(TabSheet_CHONG_ZHI_JIAO_FEI, "Panel4");
    auto* buttons = new QHBoxLayout(panel4);
    buttons->addStretch(1);
    BitBtn_Charge = Make<QPushButton>(panel4, "BitBtn_Charge", QStringLiteral("会员充值(End)"));
    BitBtn_Cancel_Charge = Make<QPushButton>(panel4, "BitBtn_Cancel_Charge", QStringLiteral("取消(Esc)"));
    buttons->addWidget(BitBtn_Charge);
    buttons->addWidget(BitBtn_Cancel_Charge);
    pageLayout->addWidget(panel4);

    // These four boxes start at a formatted zero rather than blank, the same state that opening
    // and cancelling the page put back. The card and remark boxes are left out because they hold
    // text.
    for (QLineEdit* e : {Edit_Jiao_Fei_Jin_E, Edit_Zeng_Song_Jin_E, Edit_Jiao_Fei_Jin_E1, Edit_Ke_Yong_Ci_Shu}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setText(Format_Money(Currency()));
        Install_Numeric_Key_Filter(e);
        // Qt calls the event filter installed last first, so this window's eventFilter sees a key
        // before any filter put on the box earlier.
        e->installEventFilter(this);
    }
    for (QLineEdit* e : {Edit_Jiao_Fei_Jin_E, Edit_Jiao_Fei_Jin_E1}) {
        // Runs on typing and on setText alike, whenever the text really changes, so resetting an
        // amount to zero reaches the customer display too. Blank text, or a display switched off
        // in the settings, sends nothing. The settings are read anew at each change, so a new port
        // or speed applies at once.
        connect(e, &QLineEdit::textChanged, this, [](const QString& text) {
            if (text.trimmed().isEmpty() || !Settings().Display_Enabled) return;
            Customer_Display_Show(Settings().Display_Port, QString(), -1, Settings().Display_Baud);
            Customer_Display_Show(Settings().Display_Port, text, 2, Settings().Display_Baud);
        });
    }
    connect(Edit_Chong_Zhi_Ka_Hao, &QLineEdit::textChanged, this, [this] { Edit_Chong_Zhi_Ka_HaoChange(); });
    // clicked reports a user's click, not a change of state, so code that sets a radio button
    // itself must also switch the groups and reset the amounts.
    connect(RadioButton_Chu_Zhi_Ka, &QRadioButton::clicked, this, [this] { Top_Up_Mode_Click(RadioButton_Chu_Zhi_Ka); });
    connect(RadioButton_Ji_Ci_Ka, &QRadioButton::clicked, this, [this] { Top_Up_Mode_Click(RadioButton_Ji_Ci_Ka); });
    Keep_Button(BitBtn_Charge, [this] { BitBtn_ChargeClick(); });
    connect(BitBtn_Cancel_Charge, &QPushButton::clicked, this, [this] { BitBtn_Cancel_ChargeClick(); });
    // Matches the stored-value mode chosen above: only the group of the checked mode accepts
    // input.
    Enable_Children(GroupBox_JI_CI_KA, false);

    Set_Hint(BitBtn_Charge, QStringLiteral("点击此按钮，进行会员充值操作。快捷键：End。"));
    Set_Hint(BitBtn_Cancel_Charge, QStringLiteral("点击此按钮，取消会员充值，返回会员资料列表。快捷键：Esc。"));
    Set_Hint(Edit_Chong_Zhi_Ka_Hao, QStringLiteral("在此输入要充值的会员卡号。按Tab或Enter转到下一个输入框。"));
    Set_Hint(Edit_Jiao_Fei_Jin_E, QStringLiteral("在此输入储值卡充值交费金额。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。"));
    Set_Hint(Edit_Jiao_Fei_Jin_E1, QStringLiteral("在此输入计次卡充值金额。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。"));
}

// Builds the page with the old card above the new one. Each card box looks up its member as the
// text changes, and nothing is written until BitBtn_Change_CardClick.
void Tform_members::buildCardChangePage()
{
    TabSheet_HUI_YUAN_HUAN_KA = Add_Page("TabSheet_HUI_YUAN_HUAN_KA", QStringLiteral("会员换卡"));
    auto* pageLayout = new QVBoxLayout(TabSheet_HUI_YUAN_HUAN_KA);
    auto* area = new QWidget(TabSheet_HUI_YUAN_HUAN_KA);
    pageLayout->addWidget(area, 1);
    Panel_Center3 = Make<QWidget>(area, "Panel_Center3");
    auto* center = new QVBoxLayout(Panel_Center3);
    GroupBox_HUI_YUAN_HUAN_KA = Make<QGroupBox>(Panel_Center3, "GroupBox_HUI_YUAN_HUAN_KA", QStringLiteral("会员换卡："));
    auto* grid = new QGridLayout(GroupBox_HUI_YUAN_HUAN_KA);
    Edit_YUAN_KA_HAO = Make<QLineEdit>(GroupBox_HUI_YUAN_HUAN_KA, "Edit_YUAN_KA_HAO", Value_Kind::Code);
    Edit_XIN_KA_HAO = Make<QLineEdit>(GroupBox_HUI_YUAN_HUAN_KA, "Edit_XIN_KA_HAO", Value_Kind::Code);
    // Ties the box to the column KA_HAO of HUI_YUAN_BIAO. BitBtn_Change_CardClick passes this same
    // box to Check_Text_Columns before it writes to that column.
    Bind_Text_Column(Edit_XIN_KA_HAO, QStringLiteral("HUI_YUAN_BIAO"), QStringLiteral("KA_HAO"), QStringLiteral("新卡号"));
    LabelInformation2 = Make<QLabel>(GroupBox_HUI_YUAN_HUAN_KA, "LabelInformation2");
    grid->addWidget(new QLabel(QStringLiteral("原 卡 号："), GroupBox_HUI_YUAN_HUAN_KA), 0, 0);
    grid->addWidget(Edit_YUAN_KA_HAO, 0, 1);
    grid->addWidget(LabelInformation2, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("新 卡 号："), GroupBox_HUI_YUAN_HUAN_KA), 2, 0);
    grid->addWidget(Edit_XIN_KA_HAO, 2, 1);
    center->addWidget(GroupBox_HUI_YUAN_HUAN_KA);
    auto* panel = Make<QWidget>(TabSheet_HUI_YUAN_HUAN_KA, "Panel_HUI_YUAN_HUAN_KA");
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    BitBtn_Change_Card = Make<QPushButton>(panel, "BitBtn_Change_Card", QStringLiteral("会员换卡(End)"));
    BitBtn_Cancel_Change_Card = Make<QPushButton>(panel, "BitBtn_Cancel_Change_Card", QStringLiteral("取消(Esc)"));
    buttons->addWidget(BitBtn_Change_Card);
    buttons->addWidget(BitBtn_Cancel_Change_Card);
    pageLayout->addWidget(panel);
    connect(Edit_YUAN_KA_HAO, &QLineEdit::textChanged, this, [this] { Edit_YUAN_KA_HAOChange(); });
    connect(Edit_XIN_KA_HAO, &QLineEdit::textChanged, this, [this] {
        // The new-card box shares the top-up page's look-up.
        const QString card = Edit_XIN_KA_HAO->text().trimmed();
        // Clearing the box also emits textChanged. Leaving here avoids a database read for a blank
        // card and keeps the label as it is.
        if (card.isEmpty()) return;
        QList<Member_Card_Row> found;
        if (!Read_Members_With_Card(this, card, found)) return;
        LabelInformation->setText(found.isEmpty() ? QString() : Member_Information_Line(found.first()));
    });
    Keep_Button(BitBtn_Change_Card, [this] { BitBtn_Change_CardClick(); });
    connect(BitBtn_Cancel_Change_Card, &QPushButton::clicked, this, [this] { BitBtn_Cancel_Change_CardClick(); });
    Set_Hint(BitBtn_Change_Card, QStringLiteral("点击此按钮，进行会员换卡操作。快捷键：End。"));
    Set_Hint(Edit_YUAN_KA_HAO, QStringLiteral("在此输入要换卡的会员原会员卡号。按Tab或Enter转到下一个输入框。"));
}

// --- top-up ------------------------------------------------------------------------------

void Tform_members::SpeedButton_Member_ChargeClick()
{
    // Filling the box emits textChanged, which looks the member up and fills the label, so no
    // separate call is needed. With no rows in the list, the box keeps what it held.
    if (List_Has_Rows()) Edit_Chong_Zhi_Ka_Hao->setText(List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString());
    Switch_To_Page(TabSheet_CHONG_ZHI_JIAO_FEI);
    // Amounts left from an earlier visit must not carry over to the next member, so all four go
    // back to zero, including those of the mode not chosen.
    for (QLineEdit* e : {Edit_Jiao_Fei_Jin_E, Edit_Zeng_Song_Jin_E, Edit_Jiao_Fei_Jin_E1, Edit_Ke_Yong_Ci_Shu})
        e->setText(Format_Money(Currency()));
    // With a card already filled in, the cursor skips to the amount box of the checked mode, since
    // the other mode's group is disabled and cannot take focus.
    if (Edit_Chong_Zhi_Ka_Hao->text().trimmed().isEmpty()) Focus_Control(QStringLiteral("Edit_Chong_Zhi_Ka_Hao"));
    else Focus_Control(RadioButton_Chu_Zhi_Ka->isChecked() ? QStringLiteral("Edit_Jiao_Fei_Jin_E")
                                                          : QStringLiteral("Edit_Jiao_Fei_Jin_E1"));
}

// Looks the card up at each change of the text, so a half-typed number is searched too and blanks
// the label if no member has it. If several rows match, the first is shown. A failed read leaves
// the label untouched.
void Tform_members::Edit_Chong_Zhi_Ka_HaoChange()
{
    const QString card = Edit_Chong_Zhi_Ka_Hao->text().trimmed();
    if (card.isEmpty()) return;
    QList<Member_Card_Row> found;
    if (!Read_Members_With_Card(this, card, found)) return;
    LabelInformation->setText(found.isEmpty() ? QString() : Member_Information_Line(found.first()));
}

// Handles both radio buttons. The groups are switched before the focus moves, because a disabled
// box cannot take focus.
void Tform_members::Top_Up_Mode_Click(QRadioButton* radio)
{
    const bool stored = radio == RadioButton_Chu_Zhi_Ka;
    // Exactly one mode is chosen: the other group goes off with it.
    Enable_Children(GroupBox_CHU_ZHI_KA, RadioButton_Chu_Zhi_Ka->isChecked());
    Enable_Children(GroupBox_JI_CI_KA, RadioButton_Ji_Ci_Ka->isChecked());
    QLineEdit* first = stored ? Edit_Jiao_Fei_Jin_E : Edit_Jiao_Fei_Jin_E1;
    QLineEdit* second = stored ? Edit_Zeng_Song_Jin_E : Edit_Ke_Yong_Ci_Shu;
    // Only the clicked mode's two boxes are zeroed, and clicking the mode that is already checked
    // zeroes them again. Amounts in the other group stay, but BitBtn_ChargeClick reads only the
    // checked mode's boxes.
    first->setText(Format_Money(Currency()));
    second->setText(Format_Money(Currency()));
    if (radio->isChecked()) {
        first->setFocus();
        first->selectAll();
    }
}

// Checks the entries, packs them into a Top_Up_Hand_Over and lets the payment window carry on;
// this method itself writes nothing to the database. It returns true only once
// Open_Payment_Window_For_Top_Up has returned true, and every false return leaves the page open.
bool Tform_members::BitBtn_ChargeClick()
{
    const QString card = Edit_Chong_Zhi_Ka_Hao->text().trimmed();
    const bool stored = RadioButton_Chu_Zhi_Ka->isChecked();
    QLineEdit* amountBox = stored ? Edit_Jiao_Fei_Jin_E : Edit_Jiao_Fei_Jin_E1;
    QList<Member_Card_Row> found;
    // A blank card skips the read, so found stays empty and Check_Top_Up gets a count of 0 to
    // judge.
    if (!card.isEmpty() && !Read_Members_With_Card(this, card, found)) return false;
    const Top_Up_Check check = Check_Top_Up(card, int(found.size()), amountBox->text(),
                                            stored ? Edit_Zeng_Song_Jin_E->text() : QString());
    // An empty message means the entries passed. Otherwise the message is shown and the cursor
    // goes to the box named by check.focus, with the card box as the fallback.
    if (!check.message.isEmpty()) {
        if (check.clearCard) {
            // The label is cleared by hand because emptying the card box does not do it:
            // Edit_Chong_Zhi_Ka_HaoChange returns early on blank text.
            LabelInformation->clear();
            Edit_Chong_Zhi_Ka_Hao->clear();
        }
        Show_Message(check.message);
        QLineEdit* focus = check.focus == Top_Up_Check::Amount ? amountBox
                         : check.focus == Top_Up_Check::Gift   ? Edit_Zeng_Song_Jin_E
                                                               : Edit_Chong_Zhi_Ka_Hao;
        focus->setFocus();
        return false;
    }
    // QList::first needs a non-empty list, so this line relies on Check_Top_Up giving a message
    // whenever the count is 0. Keep that rule if the check changes.
    const Member_Card_Row& member = found.first();
    const Currency paid = Text_To_Currency(amountBox->text());
    Top_Up_Hand_Over h;
    h.caption = QStringLiteral("会员充值 - ( ") + Label_Chong_Zhi_Ka_Hao->text().trimmed() + card + QStringLiteral(" )");
    // Only the money paid is due; a gift raises the balance but not the bill. Stored value with
    // 100 paid and 20 given: due 100, balance 120, times 0. Count card with 100 paid for 10 uses:
    // due 100, balance 100, times 10.
    h.amountDue = paid;
    h.cardText = Edit_Chong_Zhi_Ka_Hao->text();
    h.topUp.memberId = member.id;
    h.topUp.memberCard = member.card;
    // The card is handed over twice: as stored in the member row, and as typed, without trimming.
    h.topUp.typedCard = h.cardText;
    h.topUp.balance = stored ? paid + Text_To_Currency(Edit_Zeng_Song_Jin_E->text()) : paid;
    h.topUp.times = stored ? Currency() : Text_To_Currency(Edit_Ke_Yong_Ci_Shu->text());
    const int memberId = member.id;
    // The window can be destroyed before the payment window is done with it. QPointer then turns
    // null, so both the callback and the code below can tell. The callback holds the id by value,
    // not a reference into the local list.
    QPointer<Tform_members> self(this);
    h.afterTopUp = [self, memberId](const Member_Values&) {
        if (self) self->reopenListOn(memberId);
    };
    if (!Open_Payment_Window_For_Top_Up(h)) return false;
    // The top-up went through but this window is gone, so report success without touching any
    // member or widget.
    if (!self) return true;
    // Started from the sale of this very member: back to the sale.
    if (Sales_Window_Link* sales = Sales_Window()) {
        // qobject_cast gives null for a null pointer or another widget type, and the sale is then
        // treated as unrelated. Both card texts are compared trimmed.
        auto* saleCard = qobject_cast<QLineEdit*>(sales->Link_Edit_Card_Id());
        if (saleCard && saleCard->text().trimmed() == card) {
            Close_Form();
            return true;
        }
    }
    for (QWidget* g : {static_cast<QWidget*>(GroupBox_HUI_YUAN_XIN_XI), static_cast<QWidget*>(GroupBox_CHU_ZHI_KA),
                       static_cast<QWidget*>(GroupBox_JI_CI_KA)})
        Clear_Inputs(g);
    // Reached when no open sale holds this card. The amounts need no zeroing here, as
    // SpeedButton_Member_ChargeClick does that on the next visit.
    Show_List_Page();
    return true;
}

void Tform_members::BitBtn_Cancel_ChargeClick()
{
    for (QWidget* g : {static_cast<QWidget*>(GroupBox_HUI_YUAN_XIN_XI), static_cast<QWidget*>(GroupBox_CHU_ZHI_KA),
                       static_cast<QWidget*>(GroupBox_JI_CI_KA)})
        Clear_Inputs(g);
    // Must follow Clear_Inputs, so that the amount boxes end up at a formatted zero whatever the
    // clearing left in them.
    for (QLineEdit* e : {Edit_Jiao_Fei_Jin_E, Edit_Zeng_Song_Jin_E, Edit_Jiao_Fei_Jin_E1, Edit_Ke_Yong_Ci_Shu})
        e->setText(Format_Money(Currency()));
    Show_List_Page();
    Setup_Grid();
}

// --- card change ------------------------------------------------------------------------

void Tform_members::SpeedButton_Change_Card_IDClick()
{
    // Clearing has to come before the fill below, or it would wipe the card just taken from the
    // list. It also drops a new card number left from an earlier visit.
    Clear_Inputs(GroupBox_HUI_YUAN_HUAN_KA);
    if (List_Has_Rows()) Edit_YUAN_KA_HAO->setText(List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString());
    Switch_To_Page(TabSheet_HUI_YUAN_HUAN_KA);
    Focus_Control(Edit_YUAN_KA_HAO->text().trimmed().isEmpty() ? QStringLiteral("Edit_YUAN_KA_HAO")
                                                              : QStringLiteral("Edit_XIN_KA_HAO"));
}

// Also runs when SpeedButton_Change_Card_IDClick fills the box from the list, so the member's line
// appears without typing. A card that no member holds blanks the line.
void Tform_members::Edit_YUAN_KA_HAOChange()
{
    const QString card = Edit_YUAN_KA_HAO->text().trimmed();
    if (card.isEmpty()) return;
    QList<Member_Card_Row> found;
    if (!Read_Members_With_Card(this, card, found)) return;
    LabelInformation2->setText(found.isEmpty() ? QString() : Member_Information_Line(found.first(), true));
}

// Checks run in the order of the page: old card given, old card known, new card given, new card
// fits its column, new card free. The first failure stops with false before anything is written.
bool Tform_members::BitBtn_Change_CardClick()
{
    const QString oldCard = Edit_YUAN_KA_HAO->text().trimmed();
    const QString newCard = Edit_XIN_KA_HAO->text().trimmed();
    Connection& c = connection();
    if (oldCard.isEmpty()) {
        Show_Message(QStringLiteral("请输入原始卡号。"));
        Edit_YUAN_KA_HAO->setFocus();
        return false;
    }
    QList<Member_Card_Row> members;
    if (!Read_Members_With_Card(this, oldCard, members)) return false;
    if (members.isEmpty()) {
        Show_Message(QStringLiteral("原卡号不存在，请重新输入。"));
        Edit_YUAN_KA_HAO->clear();
        Edit_YUAN_KA_HAO->setFocus();
        return false;
    }
    if (newCard.isEmpty()) {
        Show_Message(QStringLiteral("请输入新卡号。"));
        Edit_XIN_KA_HAO->setFocus();
        return false;
    }
    if (!Check_Text_Columns(c, {Edit_XIN_KA_HAO})) return false;
    QList<Member_Card_Row> holders;
    if (!Read_Members_With_Card(this, newCard, holders)) return false;
    // Any holder blocks the change, even the member being changed: with A001 in both boxes, the
    // search for the new card finds that member's own row and the entry is refused.
    if (!holders.isEmpty()) {
        Show_Message(QStringLiteral("新卡号已存在，请重新输入。"));
        Edit_XIN_KA_HAO->clear();
        Edit_XIN_KA_HAO->setFocus();
        return false;
    }
    // The id stays the same while the card number changes, so it picks the row to update and later
    // finds the member again in the list.
    const int id = members.first().id;
    // The copies and the member row change together or not at all, off the
    // window's thread.
    try {
        // The outer lambda copies both cards and the id, so the work off the window's thread reads
        // no widget or local variable. It uses the connection w it is given, not the window's own
        // c.
        if (!Run_Write_Waiting([oldCard, newCard, id](Connection& w) {
                Write_Document(w, [&] {
                    Rekey_Member_Card(w, oldCard, newCard);
                    Sql_Exec(w, QStringLiteral("UPDATE HUI_YUAN_BIAO SET KA_HAO=:KA_HAO WHERE ID=:ID"), {newCard, id});
                });
            }))
            return false;
    } catch (const std::exception& e) {
        // After an error both card numbers stay in their boxes, so the user can correct them or
        // try again.
        Show_Message(User_Error_Text(e));
        return false;
    }
    // Other open forms may still show the old card number, so they are refreshed once the write
    // has succeeded. Without a main window this step is skipped.
    if (Main_Window()) Main_Window()->Refresh_Module_Forms();
    reopenListOn(id);
    Clear_Inputs(GroupBox_HUI_YUAN_HUAN_KA);
    Show_List_Page();
    return true;
}

// Nothing needs undoing in the database, because this page writes only in BitBtn_Change_CardClick.
// Clearing the boxes and going back to the list is enough.
void Tform_members::BitBtn_Cancel_Change_CardClick()
{
    Clear_Inputs(GroupBox_HUI_YUAN_HUAN_KA);
    Show_List_Page();
    Setup_Grid();
}
