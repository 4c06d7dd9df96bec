/*
 * Shows the program's name, version, site and mail address in a small box, and lets them be edited
 * in a second dialog that keeps them in AppInfo.ini. Both take the current values from Look(). The
 * editor prefers what the file holds and, on saving, puts each filled-in value into the file and,
 * through Change_Look(), into the running program, so an about box opened later shows it. Each
 * dialog deletes itself on closing; its global pointer is set in the constructor and cleared in
 * the destructor.
 */
#include "shell/unit_about.h"
#include "widgets/widget_factory.h"
#include "window_base/key_preview.h"
#include "shell/unit_main.h"

#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_about* form_about = nullptr;
Tform_app_info* form_app_info = nullptr;

namespace {
const QString kAboutCrLf = QStringLiteral("\r\n");
const QString kAboutSet = QStringLiteral("set");
QString appInfoPath() { return Program_Path(QStringLiteral("AppInfo.ini")); }

// The dialog deletes itself once closed, so it has to be created with new. CustomizeWindowHint
// drops the default title-bar set, and the hints after it name what remains: title, system menu
// and close button, without minimise or maximise.
void fixedDialog(QDialog* d)
{
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // A closed window waits for its deletion; it no longer counts as open.
    QObject::connect(d, &QDialog::finished, d, [d] { d->setProperty("corvane_closed", true); });
}
} // namespace

// --- about box ---------------------------------------------------------------

QString Tform_about::About_Text()
{
    // Look() is read at each call, so the text follows earlier edits. It begins and ends with a
    // line break, which leaves a blank line above the first entry.
    const Program_Look& l = Look();
    return kAboutCrLf + QStringLiteral("软件名称：") + l.App_Title + kAboutCrLf + QStringLiteral("当前版本：") + l.App_Version + kAboutCrLf
        + QStringLiteral("官方网站：") + l.Web_Site + kAboutCrLf + QStringLiteral("技术支持：") + l.Contact_Email + kAboutCrLf;
}

Tform_about::Tform_about(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_about"));
    form_about = this;
    fixedDialog(this);
    setWindowTitle(QStringLiteral("关于"));
    auto* root = new QVBoxLayout(this);
    Label3 = Make<QLabel>(this, "Label3");
    // A label normally paints no background of its own; without the fill the white Window colour
    // would not show.
    Label3->setAutoFillBackground(true);
    QPalette pal = Label3->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Label3->setPalette(pal);
    QFont f = Label3->font();
    // The second family serves systems that lack the first.
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(14);
    Label3->setFont(f);
    Label3->setMargin(8);
    // Line ends CR LF show as single line breaks.
    Label3->setText(QString(About_Text()).replace(kAboutCrLf, QStringLiteral("\n")));
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(Label3, 1);
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定"));
    BitBtn_OK->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BitBtn_OK);
    root->addLayout(row);
    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::close);
    setMinimumSize(323, 223);
}

Tform_about::~Tform_about()
{
    // Deletion can come after a newer box has registered itself, so the pointer is cleared only
    // while it still names this one.
    if (form_about == this) form_about = nullptr;
}

// --- branding editor ---------------------------------------------------------

Tform_app_info::Tform_app_info(QWidget* parent) : TDialogForm(QStringLiteral("form_app_info"), parent)
{
    form_app_info = this;
    fixedDialog(this);
    setWindowTitle(QStringLiteral("软件信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Qt's default tab order follows creation, so the order of the calls below is also the order
    // in which Tab walks the fields.
    auto addEdit = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        auto* l = new QLabel(label, this);
        form->addRow(l, e);
        Use_Focus_Colors({e});
        return std::pair{e, l};
    };
    Edit1 = addEdit("Edit1", QStringLiteral("软件名称：")).first;
    Edit2 = addEdit("Edit2", QStringLiteral("软件版本：")).first;
    Edit3 = addEdit("Edit3", QStringLiteral("联系方式：")).first;
    Edit4 = addEdit("Edit4", QStringLiteral("电子邮箱：")).first;
    Edit5 = addEdit("Edit5", QStringLiteral("软件网址：")).first;
    auto buy = addEdit("Edit6", QStringLiteral("购买链接："));
    Edit6 = buy.first;
    // Hides the field together with its label. The value is still loaded and saved with the
    // others.
    form->setRowVisible(Edit6, false);
    root->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Create_OK_Cancel_Buttons(this, BitBtn1, BitBtn2, QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2"));
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    root->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &Tform_app_info::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tform_app_info::BitBtn2Click);
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
    resize(381, 267);

    // A key missing from the file falls back to the value the program is using now.
    TIniFile ini(appInfoPath());
    Edit1->setText(ini.ReadString(kAboutSet, QStringLiteral("sAppTitle"), Look().App_Title));
    Edit2->setText(ini.ReadString(kAboutSet, QStringLiteral("sVersion"), Look().App_Version));
    Edit3->setText(ini.ReadString(kAboutSet, QStringLiteral("sContact"), Look().Contact_Text));
    Edit4->setText(ini.ReadString(kAboutSet, QStringLiteral("Email"), Look().Contact_Email));
    Edit5->setText(ini.ReadString(kAboutSet, QStringLiteral("sWebSite"), Look().Web_Site));
    Edit6->setText(ini.ReadString(kAboutSet, QStringLiteral("sBuyUrl"), Look().Buy_Url));
}

Tform_app_info::~Tform_app_info()
{
    if (form_app_info == this) form_app_info = nullptr;
}

void Tform_app_info::BitBtn1Click()
{
    TIniFile ini(appInfoPath());
    ini.BeginUpdate();
    // Trims the text and returns whether it was saved. A blank field is skipped: neither the file
    // nor the running value changes, so clearing a field keeps the old value.
    auto save = [&](QLineEdit* e, const char* key, QString& value) {
        const QString v = e->text().trimmed();
        if (v.isEmpty()) return false;
        ini.WriteString(kAboutSet, QString::fromLatin1(key), v);
        value = v;
        return true;
    };
    // The main window's caption follows only a name that was really saved, and only if that window
    // exists.
    if (save(Edit1, "sAppTitle", Change_Look().App_Title)) {
        if (form_main) form_main->setWindowTitle(Look().App_Title);
    }
    save(Edit3, "sContact", Change_Look().Contact_Text);
    save(Edit4, "Email", Change_Look().Contact_Email);
    save(Edit2, "sVersion", Change_Look().App_Version);
    save(Edit5, "sWebSite", Change_Look().Web_Site);
    save(Edit6, "sBuyUrl", Change_Look().Buy_Url);
    // A file that cannot be written is reported and the window stays open.
    ini.EndUpdate();
    close();
}

void Tform_app_info::BitBtn2Click() { close(); }

bool Tform_app_info::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) { BitBtn2->click(); return true; }
    // Enter steps on to the next control while a line edit has the focus; from elsewhere it saves.
    // Returning true marks the key as handled.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            Move_Focus_On_Key(this, key, true);
            return true;
        }
        BitBtn1->click();
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) { Move_Focus_On_Key(this, key, true); return true; }
    return false;
}

