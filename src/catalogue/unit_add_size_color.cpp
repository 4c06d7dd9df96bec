/*
 * Shows two pick lists and a quantity box and hands what was chosen to the item window as one row.
 * FormShow fills both lists from the database, later clicks and a finished quantity renew the
 * caption, and both adding buttons end in one handler that tells them apart by object name. The
 * dialog keeps no rows of its own, so an add does nothing unless form_items exists.
 */
#include "catalogue/unit_add_size_color.h"

#include "catalogue/unit_items.h"

#include "window_base/module_form.h"

#include "widgets/form_helpers.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"
#include "widgets/widget_factory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

Tform_add_size_color* form_add_size_color = nullptr;

CORVANE_DIALOG_WINDOW(Tform_add_size_color, form_add_size_color, Add_Size_Color_Entries)

Tform_add_size_color::Tform_add_size_color(QWidget* parent) : TDialogForm(QStringLiteral("form_add_size_color"), parent)
{
    m_caption = QStringLiteral("添加 单位/颜色/规格/尺码");
    setWindowTitle(m_caption);
    form_add_size_color = this;
    auto* grid = new QGridLayout(this);
    grid->addWidget(Make<QLabel>(this, "Label1", QStringLiteral("点击选择单位/颜色(F1)：")), 0, 0);
    grid->addWidget(Make<QLabel>(this, "Label2", QStringLiteral("点击选择规格/尺码(F2)：")), 0, 1);
    ListBox_Dan_Wei = Make<QListWidget>(this, "ListBox_Dan_Wei");
    ListBox_Gui_Ge = Make<QListWidget>(this, "ListBox_Gui_Ge");
    grid->addWidget(ListBox_Dan_Wei, 1, 0);
    grid->addWidget(ListBox_Gui_Ge, 1, 1);
    grid->addWidget(Make<QLabel>(this, "Label3", QStringLiteral("数量(&E)：")), 2, 0);
    Edit_Shu_Liang = Make<QLineEdit>(this, "Edit_Shu_Liang", Value_Kind::Quantity);
    Edit_Shu_Liang->setText(Format_Quantity(Currency()));
    Install_Numeric_Key_Filter(Edit_Shu_Liang);
    grid->addWidget(Edit_Shu_Liang, 2, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn_Ok = Make<QPushButton>(this, "BitBtn_Ok", QStringLiteral("添加(Enter)"));
    BitBtn_Add_New = Make<QPushButton>(this, "BitBtn_Add_New", QStringLiteral("继续添加(Insert)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Ok, BitBtn_Add_New, BitBtn_Cancel}) {
        // Without auto-default a focused button does not take Enter for itself; keyPressEvent
        // gives Enter to BitBtn_Ok.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    Keep_Button(BitBtn_Ok, [this] { BitBtn_OkClick(BitBtn_Ok->objectName()); });
    Keep_Button(BitBtn_Add_New, [this] { BitBtn_OkClick(BitBtn_Add_New->objectName()); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_Dan_Wei, &QListWidget::itemClicked, this, [this] { Update_Caption(); });
    connect(ListBox_Gui_Ge, &QListWidget::itemClicked, this, [this] { Update_Caption(); });
    connect(Edit_Shu_Liang, &QLineEdit::editingFinished, this, [this] { Update_Caption(); });
}

Tform_add_size_color::~Tform_add_size_color()
{
    // Only this dialog's own entry is cleared: the global may already point to another instance.
    if (form_add_size_color == this) form_add_size_color = nullptr;
}

void Tform_add_size_color::FormShow()
{
    ListBox_Dan_Wei->clear();
    ListBox_Gui_Ge->clear();
    // Entries that are blank once trimmed are left out; the others go in as stored and are trimmed
    // when they are read back.
    for (const QString& s : Read_Pick_List(Shared_Connection(), QStringLiteral("DAN_WEI")))
        if (!s.trimmed().isEmpty()) ListBox_Dan_Wei->addItem(s);
    for (const QString& s : Read_Pick_List(Shared_Connection(), QStringLiteral("GUI_GE")))
        if (!s.trimmed().isEmpty()) ListBox_Gui_Ge->addItem(s);
    selectFirstEntries();
}

void Tform_add_size_color::selectFirstEntries()
{
    // Setting the row in code emits no itemClicked, so the caption stays plain until the user
    // clicks an entry or leaves the quantity box.
    for (QListWidget* l : {ListBox_Dan_Wei, ListBox_Gui_Ge})
        if (l->count() > 0) l->setCurrentRow(0);
}

void Tform_add_size_color::Update_Caption()
{
    // An empty pick list has no current item; its part is then an empty text, not a refusal.
    auto chosen = [](QListWidget* l) { return l->currentItem() ? l->currentItem()->text().trimmed() : QString(); };
    setWindowTitle(m_caption + QStringLiteral(" - ") + chosen(ListBox_Dan_Wei) + QStringLiteral("  ") + chosen(ListBox_Gui_Ge)
                   + QStringLiteral("  ") + Edit_Shu_Liang->text());
}

bool Tform_add_size_color::BitBtn_OkClick(const QString& senderName)
{
    if (!form_items) return false;
    auto chosen = [](QListWidget* l) { return l->currentItem() ? l->currentItem()->text().trimmed() : QString(); };
    form_items->Append_Size_Row(chosen(ListBox_Dan_Wei), chosen(ListBox_Gui_Ge), Text_To_Currency(Edit_Shu_Liang->text()));
    // "BitBtn_Add_New" contains "new" once lower-cased, "BitBtn_Ok" does not. Renaming the button
    // would make Insert close the dialog. On continuing, the lists go back to their first entries
    // while the quantity stays as typed.
    if (senderName.toLower().contains(QLatin1String("new"))) {
        selectFirstEntries();
        setWindowTitle(m_caption);
    } else {
        accept();
    }
    return true;
}

void Tform_add_size_color::keyPressEvent(QKeyEvent* event)
{
    // Each handled key returns before QDialog sees it, so Enter and Escape run the same click
    // handlers as the mouse.
    switch (event->key()) {
    case Qt::Key_F1: ListBox_Dan_Wei->setFocus(); return;
    case Qt::Key_F2: ListBox_Gui_Ge->setFocus(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: BitBtn_Ok->click(); return;
    case Qt::Key_Insert: BitBtn_Add_New->click(); return;
    case Qt::Key_Escape: BitBtn_Cancel->click(); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}
