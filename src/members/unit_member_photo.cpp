/*
 * Shows the picture of the member held by the open sale in a small fixed-size dialog. The
 * constructor builds the box and the close button and then loads the picture, so a window shows
 * the sale as it stood when it was made. Loading goes from the sale window to its member row and
 * on to that row's TU_PIAN field; a gap anywhere on the way leaves the box empty.
 */
#include "members/unit_member_photo.h"

#include "checkout/open_sale.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Tform_member_photo* form_member_photo = nullptr;

CORVANE_DIALOG_WINDOW(Tform_member_photo, form_member_photo, Member_Photo_Entries)

Tform_member_photo::Tform_member_photo(QWidget* parent) : TDialogForm(QStringLiteral("form_member_photo"), parent)
{
    form_member_photo = this;
    setWindowTitle(QStringLiteral("会员照片"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(322, 261);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Centred, then raised by 50 pixels: on a 1920 by 1080 screen the dialog lands at x = 799
        // and y = 409 - 50 = 359.
        move((s.width() - width()) / 2, (s.height() - height()) / 2 - 50);
    }
    auto* root = new QVBoxLayout(this);
    Image1 = Make<QLabel>(this, "Image1");
    Image1->setFixedSize(271, 189);
    Image1->setAlignment(Qt::AlignCenter);
    root->addWidget(Image1, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    Button_Close = Make<QPushButton>(this, "Button_Close", QStringLiteral("关闭"));
    Button_Close->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Button_Close);
    buttons->addStretch(1);
    root->addLayout(buttons);
    connect(Button_Close, &QPushButton::clicked, this, [this] { reject(); });
    // The picture is there before the window shows.
    Load_Member_Picture();
}

Tform_member_photo::~Tform_member_photo()
{
    // Another instance may have taken over the global since, so it is reset only while it still
    // points here.
    if (form_member_photo == this) form_member_photo = nullptr;
}

void Tform_member_photo::Load_Member_Picture()
{
    // Cleared first, so each early return below leaves an empty box and not an earlier picture.
    Image1->clear();
    Open_Sale* sale = Open_Sale_Window();
    TDataSet* member = sale ? sale->Sale_Member() : nullptr;
    if (!member) return;
    const TField* picture = member->FindField(QStringLiteral("TU_PIAN"));
    if (!picture || picture->IsNull()) return;
    QImage image;
    if (!image.loadFromData(picture->AsBytes())) {
        Show_Message(QStringLiteral("会员照片不是有效的图片，不能查看。"));
        return;
    }
    // At its own size, centred.
    Image1->setPixmap(QPixmap::fromImage(image));
}

void Tform_member_photo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        reject();
        return;
    default:
        TDialogForm::keyPressEvent(event);
    }
}
