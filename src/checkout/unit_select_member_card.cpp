/*
 * Asks for a member card number and passes it to the open sale. OK trims the text, keeps the
 * prompt open if nothing is left, and otherwise calls the sale's Find_Member before closing;
 * Cancel closes without touching the sale. An event filter on the card box adds select-on-click
 * and key navigation.
 */
#include "checkout/unit_select_member_card.h"

#include "checkout/open_sale.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/form_rows.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tform_select_member_card* form_select_member_card = nullptr;

Tform_select_member_card::Tform_select_member_card(QWidget* parent)
    : TDialogForm(QStringLiteral("form_select_member_card"), parent)
{
    setWindowTitle(QStringLiteral("form_select_member_card"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(340, 179);
    auto* layout = new QGridLayout(this);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("请输入会员卡号："));
    Edit_Card_Id = Make<QLineEdit>(this, "Edit_Card_Id", Value_Kind::Code);
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消"));
    // Enter in the card box then clicks OK through QDialog's default button handling.
    BitBtn_OK->setDefault(true);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Edit_Card_Id, 1, 0, 1, 2);
    layout->addWidget(BitBtn_OK, 2, 0);
    layout->addWidget(BitBtn_Cancel, 2, 1);
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    Use_Focus_Colors({Edit_Card_Id});
    Edit_Card_Id->installEventFilter(this);
    form_select_member_card = this;
}

Tform_select_member_card::~Tform_select_member_card()
{
    // A prompt created later may have replaced the pointer; only this window's own entry is
    // cleared.
    if (form_select_member_card == this) form_select_member_card = nullptr;
}

void Tform_select_member_card::BitBtn_OKClick()
{
    const QString card = Edit_Card_Id->text().trimmed();
    // Trimming comes first, so a number of only spaces counts as empty.
    if (card.isEmpty()) {
        Show_Message(QStringLiteral("请输入会员卡号。"));
        Edit_Card_Id->setFocus();
        return;
    }
    // The sale's own find reports what follows; the prompt closes after it.
    if (Open_Sale* sale = Open_Sale_Window()) sale->Find_Member(card);
    // Runs even when no sale window is open, so an accepted result only means that a number was
    // entered.
    accept();
}

void Tform_select_member_card::BitBtn_CancelClick() { reject(); }

bool Tform_select_member_card::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Card_Id) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // Done on release because the press places the cursor and would drop the selection.
            Edit_Card_Id->selectAll();
            break;
        case QEvent::KeyPress:
            // Returning true keeps a handled key from the box; other keys go on to it.
            if (Up_Down_Moves_Focus(this, event)) return true;
            break;
        default:
            break;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}
