/*
 * Lets the logged-in employee replace the own password in a small modal dialog. The constructor
 * builds the controls and at once starts a background read of the employee's ID and current
 * password into m_row. OK waits for that read, compares the typed old password with the row,
 * checks the new one against its column and writes it by ID. A refused check or a failed write
 * leaves the dialog open for another try; only a completed write accepts it.
 */
#include "shell/unit_modify_password.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"
#include "window_base/key_preview.h"
#include "shell/unit_main.h"

#include "core/connection.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "widgets/form_helpers.h"
#include "core/session.h"
#include "core/sql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

Tform_modify_password* form_modify_password = nullptr;

Tform_modify_password::Tform_modify_password(QWidget* parent) : TDialogForm(QStringLiteral("form_modify_password"), parent)
{
    form_modify_password = this;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("修改密码"));

    auto* grid = new QGridLayout(this);
    Label3 = Make<QLabel>(this, "Label3", QStringLiteral("请输入当前操作员的原密码和新密码进行修改："));
    grid->addWidget(Label3, 0, 0, 1, 3);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("原密码："));
    Edit_YUAN_MI_MA = Make<QLineEdit>(this, "Edit_YUAN_MI_MA");
    Edit_YUAN_MI_MA->setEchoMode(QLineEdit::Password);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit_YUAN_MI_MA, 1, 1, 1, 2);
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("新密码："));
    Edit_XIN_MI_MA = Make<QLineEdit>(this, "Edit_XIN_MI_MA");
    Edit_XIN_MI_MA->setEchoMode(QLineEdit::Password);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit_XIN_MI_MA, 2, 1, 1, 2);
    Create_OK_Cancel_Buttons(this, BitBtn_OK, BitBtn_Cancel);
    grid->addWidget(BitBtn_OK, 3, 1);
    grid->addWidget(BitBtn_Cancel, 3, 2);

    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &Tform_modify_password::BitBtn_CancelClick);
    Use_Focus_Colors({Edit_YUAN_MI_MA, Edit_XIN_MI_MA});
    Bind_Text_Column(Edit_XIN_MI_MA, QStringLiteral("YUAN_GONG_BIAO"), QStringLiteral("MI_MA"), QStringLiteral("新密码"));
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // The lambda holds its own copies of the shared pointer and the employee code, so the read
    // touches no member of the window while it runs on its own connection.
    m_rowRead.Start(Shared_Connection().params(), [row = m_row, code = Session().Employee_Code](Connection& c) {
        // UPPER on both sides makes the code match whatever its case: "ab1" finds "AB1". Without a
        // sole match *row stays empty, which OK reports as an unknown user.
        if (const auto found = Sql_Sole_Row(c, QStringLiteral("Select ID, MI_MA from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"),
                                            {code}))
            *row = Row{found->value(0).toInt(), found->value(1).toString()};
    });
    setWindowTitle(windowTitle() + QStringLiteral("(操作员：") + Session().Employee_Code + QStringLiteral(")"));
}

Tform_modify_password::~Tform_modify_password()
{
    // A newer dialog may already have put itself in the global, so it is cleared only while it
    // still points to this one.
    if (form_modify_password == this) form_modify_password = nullptr;
}

void Tform_modify_password::BitBtn_OKClick()
{
    // Given up while it waits for the server: the window stays as it was.
    if (!m_rowRead.Wait(this, Command_Waiting_Text())) return;
    // Tested before the row, because a failed read also leaves the row empty and would otherwise
    // be reported as a missing user.
    if (!m_rowRead.Error().isEmpty()) {
        Show_Message(m_rowRead.Error());
        return;
    }
    const std::optional<Row>& row = *m_row;
    if (!row) {
        Show_Message(QStringLiteral("当前用户名为空或用户不存在，不能修改。"));
        return;
    }
    if (Edit_YUAN_MI_MA->text().toLower() != row->password.toLower()) {
        Show_Message(QStringLiteral("原密码不正确，请重新输入。"));
        Edit_YUAN_MI_MA->clear();
        Edit_YUAN_MI_MA->setFocus();
        return;
    }
    if (!Check_Text_Columns(Shared_Connection(), {Edit_XIN_MI_MA})) return;
    const QString password = Edit_XIN_MI_MA->text().trimmed();
    const int id = row->id;
    try {
        // A false return ends the click without a message and with the dialog still open; a
        // database error arrives as DbError instead. The lambda takes copies of the password and
        // ID, not the controls.
        if (!Run_Write_Waiting([password, id](Connection& c) {
                Write_Document(c, [&] { Sql_Exec(c, QStringLiteral("UPDATE YUAN_GONG_BIAO SET MI_MA=? WHERE ID=?"), {password, id}); });
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
        return;
    }
    Show_Message(QStringLiteral("密码修改成功。"));
    accept();
}

void Tform_modify_password::BitBtn_CancelClick() { reject(); }

bool Tform_modify_password::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // Going through click() keeps the keys on the same path as the mouse, and a disabled button
    // ignores them. Returning true marks the key as handled.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) { BitBtn_OK->click(); return true; }
    if (key == Qt::Key_Escape) { BitBtn_Cancel->click(); return true; }
    if (key == Qt::Key_Up || key == Qt::Key_Down) { Move_Focus_On_Key(this, key, true); return true; }
    return false;
}

