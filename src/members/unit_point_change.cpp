/*
 * Takes one points redemption from the boxes to the database. Each change of the card box looks
 * the member up and shows the name and balance; the redeem button reads the member again, checks
 * the input and hands a request to m_redemption, which has Write_Redemption store it. That kept
 * document is the state that outlives a click: while the outcome of a save is unknown, the next
 * click skips the checks and sends it again. The key handler leads Enter from box to box up to the
 * button, so Enter in a box does not redeem.
 */
#include "members/unit_point_change.h"

#include "members/member_redemption.h"
#include "members/member_rules.h"
#include "members/member_boxes.h"

#include "core/user_texts.h"
#include "core/connection.h"
#include "widgets/text_limits.h"
#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "window_base/key_preview.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"
#include "widgets/date_box.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_point_change* form_point_change = nullptr;

Tform_point_change::Tform_point_change(QWidget* parent) : TDialogForm(QStringLiteral("form_point_change"), parent)
{
    // The newest dialog takes the global pointer. The destructor clears it only while it still
    // points here, so a later dialog keeps its own.
    form_point_change = this;
    setWindowTitle(QStringLiteral("积分兑换"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(422, 299);

    auto* root = new QVBoxLayout(this);
    GroupBox1 = Make<QGroupBox>(this, "GroupBox1", QStringLiteral("积分兑换"));
    auto* form = new QFormLayout(GroupBox1);
    Edit_Dui_Huan_Ka_Hao = Make<QLineEdit>(GroupBox1, "Edit_Dui_Huan_Ka_Hao", Value_Kind::Code);
    Edit_Dui_Huan_Ji_Fen = Make<QLineEdit>(GroupBox1, "Edit_Dui_Huan_Ji_Fen", Value_Kind::Points);
    Set_Box_Refusal_Name(Edit_Dui_Huan_Ji_Fen, QStringLiteral("兑换积分"));
    Install_Numeric_Key_Filter(Edit_Dui_Huan_Ji_Fen);
    // Label22 and Label24 are made by hand, unlike the captions of the card and points rows, which
    // the form layout makes from a string: they must be reachable to be hidden together with their
    // boxes.
    Label22 = Make<QLabel>(GroupBox1, "Label22", QStringLiteral("兑换商品："));
    Edit_Dui_Huan_Nei_Rong = Make<QLineEdit>(GroupBox1, "Edit_Dui_Huan_Nei_Rong");
    Label24 = Make<QLabel>(GroupBox1, "Label24", QStringLiteral("兑换日期："));
    DateEdit1 = Make<Date_Box>(GroupBox1, "DateEdit1");
    DateEdit1->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("会员卡号："), Edit_Dui_Huan_Ka_Hao);
    form->addRow(QStringLiteral("兑换积分："), Edit_Dui_Huan_Ji_Fen);
    form->addRow(Label22, Edit_Dui_Huan_Nei_Rong);
    form->addRow(Label24, DateEdit1);
    LabelInformation1 = Make<QLabel>(GroupBox1, "LabelInformation1", QStringLiteral(" "));
    LabelInformation1->setAlignment(Qt::AlignCenter);
    form->addRow(LabelInformation1);
    root->addWidget(GroupBox1);
    auto* buttons = new QHBoxLayout;
    BitBtn_Point_Change = Make<QPushButton>(this, "BitBtn_Point_Change", QStringLiteral("兑换积分(Enter)"));
    BitBtn_Point_Change_Cancel = Make<QPushButton>(this, "BitBtn_Point_Change_Cancel", QStringLiteral("取消(Esc)"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then click
    // it from a text box. Enter belongs to FormKeyDown here.
    BitBtn_Point_Change->setAutoDefault(false);
    BitBtn_Point_Change_Cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_Point_Change);
    buttons->addWidget(BitBtn_Point_Change_Cancel);
    root->addLayout(buttons);

    Use_Focus_Colors({Edit_Dui_Huan_Ka_Hao, Edit_Dui_Huan_Ji_Fen, Edit_Dui_Huan_Nei_Rong, DateEdit1});
    Bind_Text_Column(Edit_Dui_Huan_Nei_Rong, QStringLiteral("JI_FEN_DUI_HUAN_BIAO"), QStringLiteral("DUI_HUAN_NEI_RONG"),
                     QStringLiteral("兑换商品"));
    // textChanged also fires when the text is set by code, so a card filled in by the opener shows
    // its member line without a key being pressed.
    connect(Edit_Dui_Huan_Ka_Hao, &QLineEdit::textChanged, this, [this] { Edit_Dui_Huan_Ka_HaoChange(); });
    Keep_Button(BitBtn_Point_Change, [this] { BitBtn_Point_ChangeClick(); });
    connect(BitBtn_Point_Change_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // Without the redemption table only the points change: no goods, no date.
    if (!Table_Exists(Shared_Connection(), QStringLiteral("JI_FEN_DUI_HUAN_BIAO"))) {
        // The boxes are hidden but still exist, so the request can go on reading them: it then
        // carries today's date, set above, and an empty goods text. FormKeyDown takes the hidden
        // date box as its sign to skip both.
        for (QWidget* w : QList<QWidget*>{Label22, Label24, Edit_Dui_Huan_Nei_Rong, DateEdit1}) w->hide();
    }
}

Tform_point_change::~Tform_point_change()
{
    if (form_point_change == this) form_point_change = nullptr;
}

void Tform_point_change::FormShow()
{
    // Starts at the first box that still needs input: with the card filled in by the opener that
    // is the points box. With both filled the focus is left alone.
    if (Edit_Dui_Huan_Ka_Hao->text().trimmed().isEmpty()) Edit_Dui_Huan_Ka_Hao->setFocus(Qt::OtherFocusReason);
    else if (Edit_Dui_Huan_Ji_Fen->text().trimmed().isEmpty()) Edit_Dui_Huan_Ji_Fen->setFocus(Qt::OtherFocusReason);
}

void Tform_point_change::Edit_Dui_Huan_Ka_HaoChange()
{
    const QString card = Edit_Dui_Huan_Ka_Hao->text().trimmed();
    if (card.isEmpty()) {
        LabelInformation1->clear();
        return;
    }
    QList<Member_Card_Row> found;
    // This runs for each typed character, so a half-typed card usually finds nobody and just
    // empties the line below.
    if (!Read_Members_With_Card(this, card, found)) return;
    if (found.isEmpty()) {
        LabelInformation1->clear();
        return;
    }
    // Shows the first row found; the redemption itself insists on exactly one.
    LabelInformation1->setText(QStringLiteral("会员姓名：") + found.first().name + QStringLiteral("  ")
                               + QStringLiteral("   可用积分：") + Format_Money(Settings().Money_Format, found.first().points));
}

bool Tform_point_change::BitBtn_Point_ChangeClick()
{
    const QString card = Edit_Dui_Huan_Ka_Hao->text().trimmed();
    const QString typedPoints = Edit_Dui_Huan_Ji_Fen->text().trimmed();
    const Currency points = Text_To_Currency(typedPoints);
    // A redemption whose save's outcome was not known is sent again as it
    // was: it was checked then.
    const bool kept = m_redemption.Kept();
    if (!kept && card.isEmpty()) {
        Show_Message(QStringLiteral("请输入要兑换的会员卡号。"));
        Edit_Dui_Huan_Ka_Hao->setFocus(Qt::OtherFocusReason);
        return false;
    }
    QList<Member_Card_Row> found;
    // The member is read again at the click, since the balance on the label may be old by now. A
    // kept redemption may come with an empty card box, and found then stays empty.
    if (!card.isEmpty() && !Read_Members_With_Card(this, card, found)) return false;
    if (!kept) {
        // No row and several rows are both refused, so the points cannot come off the wrong one of
        // two members sharing a card.
        if (found.size() != 1) {
            Show_Message(QStringLiteral("会员卡号不存在，请重新输入。"));
            Edit_Dui_Huan_Ka_Hao->clear();
            Edit_Dui_Huan_Ka_Hao->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // Nothing to take, or points given instead of taken: refused.
        if (typedPoints.isEmpty() || points <= Currency()) {
            Show_Message(QStringLiteral("请输入要兑换的积分。"));
            Edit_Dui_Huan_Ji_Fen->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // The whole balance may be spent: with 500 available, 500 passes and 501 is refused. The
        // write can still fail later if the balance has dropped since this read.
        if (points > found.first().points) {
            Show_Message(QStringLiteral("当前会员可用积分小于要兑换的积分，请重新输入。"));
            Edit_Dui_Huan_Ji_Fen->clear();
            Edit_Dui_Huan_Ji_Fen->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (!Check_Text_Columns(Shared_Connection(), this)) return false;
    }
    Redemption_Request r;
    // A new redemption has exactly one row by now, so 0 can only go along with the resend of a
    // kept one.
    r.memberId = found.size() == 1 ? found.first().id : 0;
    r.total = points;
    r.date = DateEdit1->date();
    r.shopName = Settings().Shop_Name;
    r.operatorCode = Session().Employee_Code;
    r.content = Edit_Dui_Huan_Nei_Rong->text();
    std::optional<Kept_Document<Redemption_Request, Redemption_Result>::Sent> sent;
    try {
        // The lambda captures nothing and writes v, the request that Send hands it, because a kept
        // request can differ from what the boxes gave for r.
        sent = m_redemption.Send(r, [](Connection& c, const Redemption_Request& v, Document_Send& send) {
            return Write_Redemption(c, send, v);
        });
    } catch (const DbError& e) {
        // Another till spent the points meanwhile, or the database refused:
        // nothing was written. Or the outcome is not known: it says so.
        Show_Message(Document_Error_Text(e));
        Edit_Dui_Huan_Ji_Fen->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // No result and no exception: the dialog stays open with its boxes as they are.
    if (!sent) return false;
    if (sent->changed) {
        // The boxes changed after the redemption that is saved now stay for the clerk.
        Show_Message(Kept_Document_Sent_Text);
        return true;
    }
    accept();
    return true;
}

// Returns true when the key is used up here. Enter walks from card to points, goods, date and the
// redeem button, and only Enter on that button redeems.
bool Tform_point_change::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        BitBtn_Point_Change_Cancel->click();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus == Edit_Dui_Huan_Ka_Hao || focus == Edit_Dui_Huan_Nei_Rong) {
        Move_Focus_On_Key(this, key, true);
        return true;
    }
    if (focus == Edit_Dui_Huan_Ji_Fen) {
        // With goods and date hidden there is no box left after the points, so the focus goes
        // straight to the button.
        if (DateEdit1->isVisible()) Move_Focus_On_Key(this, key, true);
        else BitBtn_Point_Change->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The focus may sit on a child widget inside the date box, hence the ancestor test.
    if (focus && (focus == DateEdit1 || DateEdit1->isAncestorOf(focus))) {
        BitBtn_Point_Change->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (focus == BitBtn_Point_Change) {
        BitBtn_Point_Change->click();
        return true;
    }
    return false;
}
