/*
 * Shows the bank accounts of the ZHANG_HU_BIAO table in a grid, with fields beside it for adding
 * one. The constructor wires the query to the grid through a data source and starts the first
 * read, and the columns are set up again when that read completes. Adding writes through a waiting
 * helper and then reopens the query, while edit mode lets rows be changed in the grid itself and
 * switches adding and deleting off. Closing settles the query, saves the grid layout and has the
 * income and expense window, if there is one, reload its accounts.
 */
#include "reports/unit_account.h"
#include "core/document_send.h"
#include "reports/income_expense_rules.h"
#include "widgets/database_wait.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"
#include "reports/unit_income_expense.h"

#include "core/user_texts.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/form_rows.h"
#include "core/shop_settings.h"
#include "widgets/text_limits.h"
#include "core/unit_money.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"

#include <QCheckBox>
#include <memory>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

Tform_account* form_account = nullptr;

CORVANE_DIALOG_WINDOW(Tform_account, form_account, Account_Entries)

namespace {
// A null editor makes the view open nothing, so a column given this delegate can still be selected
// but not typed into, even while the grid as a whole is editable.
class Account_Cell_Without_Editor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};
} // namespace

Tform_account::Tform_account(QWidget* parent) : TDialogForm(QStringLiteral("form_account"), parent)
{
    setWindowTitle(QStringLiteral("银行账户"));
    // Replaces the whole set of flags: on Windows the dialog gets a border that can't be resized,
    // with a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("银行账户设置："), this));
    DBGrid_ZHANG_HU_BIAO = Make<TDBGrid>(this, "DBGrid_ZHANG_HU_BIAO");
    DBGrid_ZHANG_HU_BIAO->setMinimumSize(420, 260);
    left->addWidget(DBGrid_ZHANG_HU_BIAO, 1);
    CheckBox_Edit_Mode = Make<QCheckBox>(this, "CheckBox_Edit_Mode", QStringLiteral("编辑模式"));
    left->addWidget(CheckBox_Edit_Mode);
    root->addLayout(left, 0, 0);
    auto* right = new QGridLayout;
    Edit_MING_CHENG = Make<QLineEdit>(this, "Edit_MING_CHENG");
    Edit_JIN_E = Make<QLineEdit>(this, "Edit_JIN_E", Value_Kind::Money);
    Edit_BEI_ZHU = Make<QLineEdit>(this, "Edit_BEI_ZHU");
    Add_Captioned_Rows(this, right,
                       {{QStringLiteral("账户名称："), Edit_MING_CHENG},
                        {QStringLiteral("金额："), Edit_JIN_E},
                        {QStringLiteral("备注："), Edit_BEI_ZHU}});
    BitBtn_Add = Make<QPushButton>(this, "BitBtn_Add", QStringLiteral("添加(&A)"));
    BitBtn_Delete = Make<QPushButton>(this, "BitBtn_Delete", QStringLiteral("删除(&D)"));
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(&Esc)"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the
    // edits would then press one of them.
    for (QPushButton* b : {BitBtn_Add, BitBtn_Delete, BitBtn_Close}) b->setAutoDefault(false);
    right->addWidget(BitBtn_Add, 3, 1);
    right->addWidget(BitBtn_Delete, 4, 1);
    right->addWidget(BitBtn_Close, 5, 1);
    right->setRowStretch(6, 1);
    root->addLayout(right, 0, 1);

    Use_Focus_Colors({Edit_MING_CHENG, Edit_JIN_E, Edit_BEI_ZHU});
    Bind_Text_Columns(QStringLiteral("ZHANG_HU_BIAO"), {{Edit_MING_CHENG, "MING_CHENG", QStringLiteral("账户名称")},
                                                        {Edit_BEI_ZHU, "BEI_ZHU", QStringLiteral("备注")}});
    Install_Numeric_Key_Filter(Edit_JIN_E);
    // Rewrites the typed amount in the money format once the field is left or Enter is pressed.
    // setText doesn't emit editingFinished, so this can't call itself again.
    connect(Edit_JIN_E, &QLineEdit::editingFinished, this,
            [this] { Edit_JIN_E->setText(Format_Money(Text_To_Currency(Edit_JIN_E->text()))); });
    Keep_Button(BitBtn_Add, [this] { BitBtn_AddClick(); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { BitBtn_DeleteClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { reject(); });
    // clicked comes only from the user's action, so a setChecked in code would not switch the
    // mode.
    connect(CheckBox_Edit_Mode, &QCheckBox::clicked, this, [this] { CheckBox_Edit_ModeClick(); });

    ZQuery_ZHANG_HU_BIAO = Make<TZQuery>(this, "ZQuery_ZHANG_HU_BIAO");
    Datasource_ZHANG_HU_BIAO = Make<TDataSource>(this, "Datasource_ZHANG_HU_BIAO");
    Datasource_ZHANG_HU_BIAO->SetDataSet(ZQuery_ZHANG_HU_BIAO);
    DBGrid_ZHANG_HU_BIAO->SetDataSource(Datasource_ZHANG_HU_BIAO);
    DBGrid_ZHANG_HU_BIAO->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_ZHANG_HU_BIAO);
    // A view doesn't take ownership of a column delegate, so the window is its parent and frees
    // it.
    m_noEditor = new Account_Cell_Without_Editor(this);
    // Assigned before the query is first opened, so that the first read gets the money format too.
    ZQuery_ZHANG_HU_BIAO->AfterOpen = [this](TDataSet& ds) {
        if (TField* f = ds.FindField(QStringLiteral("JIN_E"))) f->SetDisplayFormat(Settings().Money_Format);
    };
    ZQuery_ZHANG_HU_BIAO->SetSQL(QStringLiteral("select * from ZHANG_HU_BIAO"));
    // The accounts are read off the window's thread as it opens.
    Open_And_Fill(this, ZQuery_ZHANG_HU_BIAO, [this] { setupColumns(); });
    Edit_JIN_E->setText(Format_Money(Currency()));
    // Gives the grid its captions without relying on the read having finished.
    setupColumns();
}

Tform_account::~Tform_account()
{
    // The global is cleared only if it points to this window; a pointer to another instance is
    // left alone.
    if (form_account == this) form_account = nullptr;
}

void Tform_account::setupColumns()
{
    Setup_Grid_Columns(DBGrid_ZHANG_HU_BIAO,
                       {{QStringLiteral("ID"), QStringLiteral("序号"), 0.1, Qt::AlignCenter, {}},
                        {QStringLiteral("MING_CHENG"), QStringLiteral("名称"), 0.3, {}, {}},
                        {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0.2, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
                        {QStringLiteral("BEI_ZHU"), QStringLiteral("备注"), 0.3, {}, {}}},
                       false);
    // Comes after the column setup, so that the layout stored by done() is applied over these
    // defaults.
    Load_Grid_Layout(DBGrid_ZHANG_HU_BIAO);
}

void Tform_account::FormShow()
{
    setupColumns();
    Edit_MING_CHENG->setFocus();
}

void Tform_account::BitBtn_AddClick()
{
    // Trimmed before the test, so a name made only of spaces counts as empty.
    const QString name = Edit_MING_CHENG->text().trimmed();
    if (name.isEmpty()) {
        Show_Message(QStringLiteral("账户名称不能为空。"));
        Edit_MING_CHENG->setFocus();
        return;
    }
    if (!Check_Text_Columns(ZQuery_ZHANG_HU_BIAO->GetConnection(), this)) return;
    // Off the window's thread; the name looked for inside its transaction.
    auto added = std::make_shared<bool>(false);
    try {
        // The captures read the fields and the shop name here, before the work is handed over, so
        // the job itself touches no widget. It holds its own share of the flag, which therefore
        // outlives this method if need be. A false return ends quietly; a true one with the flag
        // still false means the name was taken.
        if (!Run_Write_Waiting([added, name, amount = Text_To_Currency(Edit_JIN_E->text()), note = Edit_BEI_ZHU->text().trimmed(),
                                shop = Settings().Shop_Name](Connection& c) { *added = Add_Account(c, name, amount, note, shop); }))
            return;
        if (!*added) {
            Show_Message(QStringLiteral("账户名称已存在。"));
            Edit_MING_CHENG->setFocus();
            return;
        }
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败：")));
        return;
    }
    // Only the amount goes back to zero; the name and note keep their text.
    Edit_JIN_E->setText(Format_Money(Currency()));
    // A filter left on could hide the new row, and Last() would then land on a different one.
    ZQuery_ZHANG_HU_BIAO->SetFiltered(false);
    // Read again off the window's thread, on the new account (the last);
    // given up, the list stays as it was.
    if (Open_Waiting(this, *ZQuery_ZHANG_HU_BIAO)) ZQuery_ZHANG_HU_BIAO->Last();
    Edit_MING_CHENG->setFocus();
}

void Tform_account::BitBtn_DeleteClick()
{
    // Without an open query and at least one row there is nothing to delete, so no question is
    // asked.
    if (!ZQuery_ZHANG_HU_BIAO->Active() || ZQuery_ZHANG_HU_BIAO->IsEmpty()) return;
    Confirm_Delete(ZQuery_ZHANG_HU_BIAO);
}

void Tform_account::CheckBox_Edit_ModeClick()
{
    const bool editing = CheckBox_Edit_Mode->isChecked();
    // The row number and the name are never edited here.
    for (const char* name : {"ID", "MING_CHENG"})
        if (TField* f = ZQuery_ZHANG_HU_BIAO->FindField(QString::fromLatin1(name)))
            DBGrid_ZHANG_HU_BIAO->setItemDelegateForColumn(f->Index(), m_noEditor);
    // With the box ticked, editing is true: row selection and read-only go off, so single cells
    // can be entered, and both buttons are disabled. Unticking reverses all four.
    DBGrid_ZHANG_HU_BIAO->SetRowSelect(!editing);
    DBGrid_ZHANG_HU_BIAO->SetReadOnly(!editing);
    BitBtn_Add->setEnabled(!editing);
    BitBtn_Delete->setEnabled(!editing);
}

void Tform_account::done(int result)
{
    // Closing from the title bar, Esc and the close button all arrive here through reject(). The
    // flag is set before the work starts, so a second call skips straight to the base class.
    // CheckBrowseMode precedes the reload so that an edit still pending is dealt with before the
    // other window reads the accounts.
    if (!m_closed) {
        m_closed = true;
        ZQuery_ZHANG_HU_BIAO->CheckBrowseMode();
        Save_Grid_Layout(DBGrid_ZHANG_HU_BIAO);
        if (form_income_expense) form_income_expense->Reload_Accounts();
    }
    TDialogForm::done(result);
}
