#include "members/unit_birthday_remind.h"

#include "members/birthday_remind.h"
#include "members/unit_members.h"

#include "core/dialogs.h"
#include "core/os_helpers.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

Tform_birthday_remind* form_birthday_remind = nullptr;

CORVANE_DIALOG_WINDOW(Tform_birthday_remind, form_birthday_remind, Birthday_Remind_Entries)

namespace {

QString remindDateFormat() { return Program_Date_Formats().shortDate; }

// The day of the date box: the short date format, one-digit months and days
// read as well; invalid for anything else.
QDate remindDateOf(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, remindDateFormat());
    if (!d.isValid()) {
        QString loose = remindDateFormat();
        loose.replace(QLatin1String("MM"), QLatin1String("M")).replace(QLatin1String("dd"), QLatin1String("d"));
        d = QDate::fromString(t, loose);
    }
    return d;
}

} // namespace

Tform_birthday_remind::Tform_birthday_remind(QWidget* parent)
    : TDialogForm(QStringLiteral("form_birthday_remind"), parent)
{
    setWindowTitle(QStringLiteral("生日提醒"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("选择日期(&D)："));
    DateEdit1 = Make<QLineEdit>(this, "DateEdit1");
    Label1->setBuddy(DateEdit1);
    Label2 = Make<QLabel>(this, "Label2");
    RadioButton1 = Make<QRadioButton>(this, "RadioButton1", QStringLiteral("今天(&T)"));
    RadioButton2 = Make<QRadioButton>(this, "RadioButton2", QStringLiteral("明天(&M)"));
    RadioButton3 = Make<QRadioButton>(this, "RadioButton3", QStringLiteral("后天(&A)"));
    RadioButton4 = Make<QRadioButton>(this, "RadioButton4", QStringLiteral("指定日期(&S)"));
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel->setAutoDefault(false);
    Edit1 = Make<QLineEdit>(this, "Edit1");
    Edit1->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateEdit1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 1, 1, 2);
    grid->addWidget(RadioButton1, 2, 0);
    grid->addWidget(RadioButton2, 2, 1);
    grid->addWidget(RadioButton3, 2, 2);
    grid->addWidget(RadioButton4, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    setFixedSize(328, 151);

    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        connect(r, &QRadioButton::clicked, this, [this, r] { RadioButtonClick(r); });
    connect(DateEdit1, &QLineEdit::textChanged, this, [this] { DateEdit1Change(); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    RadioButton1->setChecked(true);
    DateEdit1->setText(today().toString(remindDateFormat()));
}

Tform_birthday_remind::~Tform_birthday_remind()
{
    if (form_birthday_remind == this) form_birthday_remind = nullptr;
}

void Tform_birthday_remind::Set_Text(const QString& text) { Edit1->setText(text); }

void Tform_birthday_remind::Set_Today(const QDate& day)
{
    m_today = day;
    if (RadioButton1->isChecked()) DateEdit1->setText(today().toString(remindDateFormat()));
}

QDate Tform_birthday_remind::today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

void Tform_birthday_remind::RadioButtonClick(QRadioButton* button)
{
    if (!button->isChecked()) return;
    if (button == RadioButton4) {
        DateEdit1->clear();
        DateEdit1->setFocus();
        return;
    }
    const int ahead = button == RadioButton2 ? 1 : button == RadioButton3 ? 2 : 0;
    DateEdit1->setText(today().addDays(ahead).toString(remindDateFormat()));
}

void Tform_birthday_remind::DateEdit1Change()
{
    if (DateEdit1->text().trimmed().isEmpty()) {
        Label2->clear();
        return;
    }
    const QDate d = remindDateOf(DateEdit1->text());
    Label2->setText(d.isValid() ? Birthday_Remind_Label(d) : QString());
}

bool Tform_birthday_remind::BitBtn_OKClick()
{
    // A text that is no date counts as none: nothing is searched.
    const QDate d = remindDateOf(DateEdit1->text());
    if (!d.isValid()) {
        Show_Message(QStringLiteral("请选择日期。"));
        DateEdit1->setFocus();
        return false;
    }
    const Birthday_Remind_Keys keys = Birthday_Remind_Keys_Of(d);
    const QString key = Edit1->text().trimmed().toLower();
    if (key == QLatin1String("zquery_hui_yuan_biao")) {
        if (form_members) form_members->Show_Birthday_Members(keys);
    } else {
        Reload_Birthday_List(key, keys);
    }
    accept();
    return true;
}
