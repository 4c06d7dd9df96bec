/*
 * Takes a tax's name, rate and note, checks them, saves them on a waiting write and reads the
 * caller's list again. Tax_List must be set and open before OK is pressed: it supplies the
 * connection, the row being edited and the list to refresh. CheckBox_Edit, set by the opener and
 * hidden from the user, decides between a new row and the current one. A refusal or an error
 * leaves the dialog open with its text, and the boxes are cleared only after a save.
 */
#include "catalogue/unit_add_tax.h"
#include "widgets/window_reads.h"
#include "catalogue/unit_taxes.h"

#include "devices/tax_dialog_link.h"
#include "core/user_texts.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/text_limits.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"
#include "window_base/module_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <memory>

Tform_add_tax* form_add_tax = nullptr;

Tform_add_tax::Tform_add_tax(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_add_tax"));
    // The dialog is heap-made and goes away once closed, and its destructor resets form_add_tax;
    // that is what lets openTaxDialog open the next one.
    setAttribute(Qt::WA_DeleteOnClose);
    form_add_tax = this;

    auto* grid = new QGridLayout(this);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("名称："));
    Edit_MING_CHENG = Make<QLineEdit>(this, "Edit_MING_CHENG", Value_Kind::Text);
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("税率："));
    Edit_SHUI_LV = Make<QLineEdit>(this, "Edit_SHUI_LV", Value_Kind::Rate);
    Set_Box_Refusal_Name(Edit_SHUI_LV, QStringLiteral("税率"));
    Label3 = Make<QLabel>(this, "Label3", QStringLiteral("备注："));
    Edit_BEI_ZHU = Make<QLineEdit>(this, "Edit_BEI_ZHU", Value_Kind::Text);
    CheckBox_Edit = Make<QCheckBox>(this, "CheckBox_Edit", QStringLiteral("编辑"));
    CheckBox_Not_Close = Make<QCheckBox>(this, "CheckBox_Not_Close", QStringLiteral("保存后不关闭窗口"));
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消"));

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit_MING_CHENG, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit_SHUI_LV, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit_BEI_ZHU, 2, 1);
    grid->addWidget(CheckBox_Edit, 3, 0);
    grid->addWidget(CheckBox_Not_Close, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    Edit_MING_CHENG->setMinimumWidth(260);

    Bind_Text_Columns(QStringLiteral("SHUI_LV_BIAO"), {{Edit_MING_CHENG, "MING_CHENG", QStringLiteral("名称")},
                                                       {Edit_BEI_ZHU, "BEI_ZHU", QStringLiteral("备注")}});
    Bind_Keep(BitBtn_OK, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
}

Tform_add_tax::~Tform_add_tax()
{
    if (form_add_tax == this) form_add_tax = nullptr;
}

bool Tform_add_tax::BitBtn_OKClick()
{
    const QString name = Edit_MING_CHENG->text().trimmed();
    if (name.isEmpty()) {
        Show_Message(QStringLiteral("请输入税率名称。"));
        Edit_MING_CHENG->setFocus();
        return false;
    }
    if (!Tax_List || !Tax_List->Active()) return false;
    const bool editing = CheckBox_Edit->isChecked();
    Connection& c = Tax_List->GetConnection();
    if (!Check_Text_Columns(c, this)) return false;
    try {
        // Both sides are upper-cased, so "Vat" and "VAT" count as the same name. An edit leaves
        // out its own row: changing row 3 from "Vat" to "VAT" passes, because ID<>3 drops the only
        // match.
        QString sql = QStringLiteral("select ID from SHUI_LV_BIAO where UPPER(MING_CHENG)=UPPER(?)");
        QVariantList params{name};
        if (editing && !Tax_List->IsEmpty()) {
            sql += QStringLiteral(" and ID<>?");
            params << Tax_List->FieldByName(QStringLiteral("ID"))->Value();
        }
        // Asked off the window's thread; given up, nothing is written.
        auto taken = std::make_shared<bool>(false);
        // The answer sits in a shared_ptr captured by value, so it exists as long as either the
        // read or this method still holds it.
        if (!Read_Waiting(this, [taken, sql, params](Connection& r) { *taken = !Read_Small(r, sql, params, 1).rows.isEmpty(); }))
            return false;
        if (*taken) {
            Show_Message(QStringLiteral("此税率已存在，请重新输入。"));
            Edit_MING_CHENG->setFocus();
            return false;
        }
        // The row and, for an edit, the renamed tax in the items: together
        // or not at all, off the window's thread.
        if (editing && Tax_List->IsEmpty()) return false;
        // Everything the write needs is copied out of the list and the boxes here, on the window's
        // thread; the write itself touches no widget and no dataset. ID 0 stands for a new row,
        // and the old name goes along so that items carrying it can be renamed.
        const int id = editing ? Tax_List->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
        const QString oldName = editing ? Tax_List->FieldByName(QStringLiteral("MING_CHENG"))->AsString() : QString();
        const QString rate = Edit_SHUI_LV->text().trimmed();
        const QString note = Edit_BEI_ZHU->text().trimmed();
        // A rate that is no number leaves the row as it was.
        if (!rate.isEmpty() && !Is_Numeric(rate)) {
            Show_Message(QStringLiteral("税率必须是数字。"), QString(), DialogIcon::Error);
            Edit_SHUI_LV->setFocus();
            return false;
        }
        // Starts as the edited row's ID and takes what Save_Tax returns, which is how the list can
        // be placed on a new row too.
        auto saved = std::make_shared<int>(id);
        if (!Run_Write_Waiting([saved, id, oldName, name, rate, note](Connection& w) {
                *saved = Save_Tax(w, id, oldName, name, rate, note);
            }))
            return false;
        // The list is read again off the window's thread, on the row saved.
        if (Open_Waiting(this, *Tax_List)) Tax_List->Locate(QStringLiteral("ID"), *saved);
    } catch (const std::exception& e) {
        // A rate that is no number, or a database error: the row is dropped
        // and the dialog stays open with what was typed.
        if (Tax_List->State() == dsEdit || Tax_List->State() == dsInsert) Tax_List->Cancel();
        // This second read may fail for the same reason as the first step; its error is swallowed
        // so that the original one is shown.
        try {
            Open_Waiting(this, *Tax_List);
        } catch (...) {
        }
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
    Edit_MING_CHENG->clear();
    Edit_SHUI_LV->clear();
    Edit_BEI_ZHU->clear();
    // The keep-open box counts only when it is shown. An edit hides it, so an edit closes after
    // saving even if the box were checked.
    if (!(CheckBox_Not_Close->isVisibleTo(this) && CheckBox_Not_Close->isChecked())) close();
    else Edit_MING_CHENG->setFocus();
    return true;
}

void Tform_add_tax::BitBtn_CancelClick() { close(); }

namespace {

// The settings window's tax page: "添加税率" on a new row, "编辑税率" on the
// current row of its list; nothing while a tax dialog is open.
void openTaxDialog(TZQuery* q, bool edit)
{
    if (form_add_tax || Find_Component(QStringLiteral("form_add_tax"))) return;
    auto* dialog = new Tform_add_tax;
    dialog->setWindowTitle(edit ? QStringLiteral("编辑税率") : QStringLiteral("添加税率"));
    dialog->Tax_List = q;
    if (edit) {
        dialog->Edit_MING_CHENG->setText(q->FieldByName(QStringLiteral("MING_CHENG"))->AsString());
        const TField* rate = q->FieldByName(QStringLiteral("SHUI_LV"));
        // A missing rate shows as an empty box, so it can be told from a rate of 0.
        dialog->Edit_SHUI_LV->setText(rate->IsNull() ? QString() : rate->AsCurrency().toPlainString());
        dialog->Edit_BEI_ZHU->setText(q->FieldByName(QStringLiteral("BEI_ZHU"))->AsString());
    }
    dialog->CheckBox_Not_Close->setVisible(!edit);
    dialog->CheckBox_Edit->setChecked(edit);
    dialog->CheckBox_Edit->setVisible(false);
    // exec deletes the dialog before it returns because of WA_DeleteOnClose; the pointer must not
    // be used after this line.
    dialog->exec();
}

// Registers the opener while the program's globals are being set up. The comma expression only
// gives the constant a value, so that the call can stand at namespace level.
const bool taxDialogInstalled = (Set_Tax_Dialog_Opener(openTaxDialog), true);

} // namespace
