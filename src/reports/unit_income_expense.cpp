/*
 * Keeps the income and expense entries of SHOU_ZHI_BIAO on two pages, a list and an entry form.
 * The sign of JIN_E carries the kind: the form's buttons, the search and the totals all take
 * positive as income and negative as expense. Two hidden radio buttons hold whether the form adds
 * or edits; entryOfBoxes turns that and the boxes into one entry, which BitBtn_SaveClick sends
 * through m_entry before the list is read again. Account names come from ZHANG_HU_BIAO and are
 * refreshed whenever the window becomes active.
 */
#include "reports/unit_income_expense.h"
#include "widgets/window_fill.h"
#include "window_base/window_parts.h"
#include "reports/income_expense_rules.h"

#include "widgets/text_limits.h"
#include "widgets/date_presets.h"
#include "core/lookup_statements.h"
#include "core/user_texts.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/main_window_link.h"
#include "sale_model/sale_rules.h"
#include "widgets/till_identity.h"
#include "widgets/widget_factory.h"
#include "widgets/date_box.h"

#include <QComboBox>
#include <QEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

Tform_income_expense* form_income_expense = nullptr;

CORVANE_MODULE_WINDOW(Tform_income_expense, form_income_expense, Income_Expense_Entries)

namespace {
// The list without any condition, used for the first opening and by SpeedButton_AllClick. It also
// shows entries without a date, which the date range of BitBtn_SearchClick cannot match.
const QString All_Entries_Sql = QStringLiteral("Select * from SHOU_ZHI_BIAO");
}

// The widgets come first and the data last: Open_List leads to List_After_Open, which writes the
// totals boxes, and clearEntry and Reload_Accounts write the entry boxes.
Tform_income_expense::Tform_income_expense()
    : TListWindow(QStringLiteral("form_income_expense"), QStringLiteral("SHOU_ZHI_BIAO"))
{
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"), QStringLiteral("点击此按钮，显示收支列表。"),
                                   [this] { SpeedButton_ListClick(); });
    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"), QStringLiteral("点击此按钮，添加收支。"),
                                  [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"), QStringLiteral("点击此按钮，编辑当前收支。"),
                                   [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"), QStringLiteral("点击此按钮，删除当前收支。"),
                                     [this] {
                                         // A list still being read is waited for: its row is deleted.
                                         Finish_Background_Search(List_Query);
                                         Delete_Command();
                                     });
    SpeedButton_Find = Tool_Button("SpeedButton_Find", QStringLiteral("查找(&F)"),
                                   QStringLiteral("点击此按钮，根据收支名称查找定位收支。"), [this] {
                                       Locate_Command(QStringLiteral("查找名称"), QStringLiteral("请输入要查找的收支名称："),
                                                      QStringLiteral("MING_CHENG"), QStringLiteral("未找到此收支。"));
                                   });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"), QStringLiteral("点击此按钮，查询收支。"),
                                     [this] { Search_Command(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"), QStringLiteral("点击此按钮，对收支列表排序。"),
                                   [this] { Sort_Command(); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"), QStringLiteral("点击此按钮，打印收支列表。"),
                                    [this] { SpeedButton_PrintClick(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"), QStringLiteral("点击此按钮，导出收支列表。"),
                                     [this] { Export_Command(1); });
    SpeedButton_Account = Tool_Button("SpeedButton_Account", QStringLiteral("账户管理(&C)"),
                                      QStringLiteral("点击此按钮，管理收支账户。"), [this] {
                                          // Main_Window may give null; the button then does
                                          // nothing.
                                          if (Main_Window_Link* main = Main_Window()) main->Open_Account_Form();
                                      });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"), QStringLiteral("点击此按钮，显示全部收支。"),
                                  [this] { SpeedButton_AllClick(); });
    QMenu* m = PopupMenu_DBGrid;
    // The menu entries click the tool buttons, so each command has one handler and a disabled
    // button stops its menu entry as well.
    Popup_Entry(m, "MenuItem_Add", QStringLiteral("添加"), [this] { SpeedButton_Add->click(); });
    Popup_Entry(m, "MenuItem_Edit", QStringLiteral("编辑"), [this] { SpeedButton_Edit->click(); });
    Popup_Entry(m, "MenuItem_Delete", QStringLiteral("删除"), [this] { SpeedButton_Delete->click(); });
    Popup_Separator(m);
    Popup_Entry(m, "MenuItem_Find", QStringLiteral("查找"), [this] { SpeedButton_Find->click(); });
    Popup_Entry(m, "MenuItem_Search", QStringLiteral("查询"), [this] { SpeedButton_Search->click(); });
    Sort_Submenu();
    Popup_Separator(m);
    Popup_Entry(m, "MenuItem_Show_All", QStringLiteral("显示全部"), [this] { SpeedButton_All->click(); });

    // The list page: date range and kind above the grid, totals below.
    auto* bar = Make<QWidget>(TabSheet_List, "Panel_Search");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(new QLabel(QStringLiteral("日期范围："), bar));
    ComboBox_Date = Make<QComboBox>(bar, "ComboBox_Date");
    barLayout->addWidget(ComboBox_Date);
    barLayout->addWidget(new QLabel(QStringLiteral("从"), bar));
    DateEdit_Min = Make<Date_Box>(bar, "DateEdit_Min");
    barLayout->addWidget(DateEdit_Min);
    barLayout->addWidget(new QLabel(QStringLiteral("到"), bar));
    DateEdit_Max = Make<Date_Box>(bar, "DateEdit_Max");
    barLayout->addWidget(DateEdit_Max);
    // The caption's access key is shown underlined as the other captions
    // are; Alt+T stays the export button's.
    barLayout->addWidget(new QLabel(QStringLiteral("类型(<u>T</u>)："), bar));
    ComboBox_Lei_Xing = Make<QComboBox>(bar, "ComboBox_Lei_Xing");
    barLayout->addWidget(ComboBox_Lei_Xing);
    BitBtn_Search = Make<QPushButton>(bar, "BitBtn_Search", QStringLiteral("查询(F1)"));
    barLayout->addWidget(BitBtn_Search);
    barLayout->addStretch();
    // Position 0 puts the bar above the grid. The list page must have a QVBoxLayout, since the
    // cast gives null for any other kind of layout.
    qobject_cast<QVBoxLayout*>(TabSheet_List->layout())->insertWidget(0, bar);
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    Add_Foot_Total(Label_SHOU_RU, Edit_Shou_Ru, "Label_SHOU_RU", "Edit_Shou_Ru", QStringLiteral("收入："));
    Add_Foot_Total(Label_ZHI_CHU, Edit_Zhi_Chu, "Label_ZHI_CHU", "Edit_Zhi_Chu", QStringLiteral("支出："));
    Add_Foot_Total(Label_CHA_E, Edit_Cha_E, "Label_CHA_E", "Edit_Cha_E", QStringLiteral("差额："));

    // The entry page.
    TabSheet_Add = Add_Page("TabSheet_Add", QStringLiteral("添加收支"));
    auto* page = new QVBoxLayout(TabSheet_Add);
    Panel_Center = Make<QWidget>(TabSheet_Add, "Panel_Center");
    auto* form = new QFormLayout(Panel_Center);
    RadioButton_Tian_Jia = Make<QRadioButton>(Panel_Center, "RadioButton_Tian_Jia", QStringLiteral("添加"));
    RadioButton_Bian_Ji = Make<QRadioButton>(Panel_Center, "RadioButton_Bian_Ji", QStringLiteral("编辑"));
    // These two are never shown; they are the form's memory of its mode. Having the same parent
    // they exclude each other, so checking one is enough to leave the other mode.
    RadioButton_Tian_Jia->setChecked(true);
    RadioButton_Tian_Jia->hide();
    RadioButton_Bian_Ji->hide();
    Edit_MING_CHENG = Make<QLineEdit>(Panel_Center, "Edit_MING_CHENG");
    Edit_JIN_E = Make<QLineEdit>(Panel_Center, "Edit_JIN_E", Value_Kind::Money);
    ComboBox_Account = Make<QComboBox>(Panel_Center, "ComboBox_Account");
    ComboBox_Account->setEditable(true);
    // Without this, Enter in the box would append the typed text to the list, behind the add entry
    // that has to stay last.
    ComboBox_Account->setInsertPolicy(QComboBox::NoInsert);
    // A new name typed here makes the account when the entry is saved; the
    // box says so while it is empty (a new shop lists no account at all).
    ComboBox_Account->lineEdit()->setPlaceholderText(QStringLiteral("在此输入收支账户名称"));
    DateEdit1 = Make<Date_Box>(Panel_Center, "DateEdit1");
    // A blank date is today's.
    Set_Blank_Date_Stands(DateEdit1);
    // The kind buttons need a parent of their own: Qt lets radio buttons with the same parent
    // exclude each other, so directly on Panel_Center a click on 收入 would also uncheck the hidden
    // mode button.
    auto* kinds = new QWidget(Panel_Center);
    auto* kindLayout = new QHBoxLayout(kinds);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    RadioButton_SHOURU = Make<QRadioButton>(kinds, "RadioButton_SHOURU", QStringLiteral("收入"));
    RadioButton_ZHICHU = Make<QRadioButton>(kinds, "RadioButton_ZHICHU", QStringLiteral("支出"));
    // Checked before the signals are connected, so kindChecked does not run while the form is
    // still being built.
    RadioButton_SHOURU->setChecked(true);
    kindLayout->addWidget(RadioButton_SHOURU);
    kindLayout->addWidget(RadioButton_ZHICHU);
    form->addRow(QStringLiteral("*  名称："), Edit_MING_CHENG);
    form->addRow(QStringLiteral("金额："), Edit_JIN_E);
    form->addRow(QStringLiteral("类型："), kinds);
    form->addRow(QStringLiteral("账户："), ComboBox_Account);
    form->addRow(QStringLiteral("日期："), DateEdit1);
    // Tab and Enter walk the rows as they are shown: the kind follows the amount.
    setTabOrder(Edit_MING_CHENG, Edit_JIN_E);
    setTabOrder(Edit_JIN_E, RadioButton_SHOURU);
    setTabOrder(RadioButton_SHOURU, RadioButton_ZHICHU);
    setTabOrder(RadioButton_ZHICHU, ComboBox_Account);
    setTabOrder(ComboBox_Account, DateEdit1);
    page->addWidget(Panel_Center, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn_Save = Make<QPushButton>(TabSheet_Add, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = Make<QPushButton>(TabSheet_Add, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Copy_One = Make<QPushButton>(TabSheet_Add, "BitBtn_Copy_One", QStringLiteral("复制新增(Home)"));
    BitBtn_Close1 = Make<QPushButton>(TabSheet_Add, "BitBtn_Close1", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One, BitBtn_Close1}) buttons->addWidget(b);
    page->addLayout(buttons);
    // The three buttons share one handler and are told apart by object name. BitBtn_SaveClick
    // compares these names, so renaming a button changes what happens after its save.
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One}) {
        const QString name = b->objectName();
        Keep_Button(b, [this, name] { BitBtn_SaveClick(name); });
    }
    connect(BitBtn_Close1, &QPushButton::clicked, this, [this] { BitBtn_Close1Click(); });
    // A change of kind makes both buttons emit toggled, one with true and one with false; acting
    // on true alone runs kindChecked once per change.
    connect(RadioButton_SHOURU, &QRadioButton::toggled, this, [this](bool on) { if (on) kindChecked(false); });
    connect(RadioButton_ZHICHU, &QRadioButton::toggled, this, [this](bool on) { if (on) kindChecked(true); });
    // editingFinished comes with Enter or when the box loses focus, not from setText, so the
    // handler can rewrite the box without calling itself.
    connect(Edit_JIN_E, &QLineEdit::editingFinished, this, [this] { Edit_JIN_EExit(); });
    // activated is emitted for a choice by the user only. Refilling the box in Reload_Accounts
    // therefore never opens the account window.
    connect(ComboBox_Account, &QComboBox::activated, this, [this](int index) { accountChosen(index); });
    Install_Numeric_Key_Filter(Edit_JIN_E);
    Use_Focus_Colors({Edit_MING_CHENG, Edit_JIN_E, ComboBox_Account, DateEdit1});
    // The account is kept in the entry's BEI_ZHU and as an account's name.
    Bind_Text_Columns(QStringLiteral("SHOU_ZHI_BIAO"), {{Edit_MING_CHENG, "MING_CHENG", QStringLiteral("名称")},
                                                        {ComboBox_Account, "BEI_ZHU", QStringLiteral("账户")}});
    Set_Hint(Edit_MING_CHENG, QStringLiteral("在此输入收支名称。按Tab或Enter转到下一个输入框。"));
    Set_Hint(Edit_JIN_E, QStringLiteral("在此输入收支金额。按Tab或Enter转到下一个输入框。"));
    Set_Hint(ComboBox_Account, QStringLiteral("在此输入收支账户名称。按Tab或Enter转到下一个输入框。"));
    Set_Hint(DateEdit1, QStringLiteral("在此输入选择收支日期。按Tab或Enter转到下一个输入框。"));
    List_Grid->OnDblClick = [this](TDBGrid&) { SpeedButton_EditClick(); };

    Open_List(All_Entries_Sql, QStringLiteral("ID"));
    Bind_Date_Preset_Combo(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    // The last preset is the one BitBtn_SearchClick widens to the whole range, which agrees with
    // the unfiltered list opened just above.
    ComboBox_Date->setCurrentIndex(Date_Preset_Count - 1);
    Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    // BitBtn_SearchClick goes by these positions: 0 no condition, 1 income, 2 expense. The
    // captions come from the radio buttons so that the words stay the same.
    ComboBox_Lei_Xing->addItems({QStringLiteral("所有"), RadioButton_SHOURU->text(), RadioButton_ZHICHU->text()});
    ComboBox_Lei_Xing->setCurrentIndex(0);
    clearEntry();
    Reload_Accounts();
    Show_List_Page();
}

Tform_income_expense::~Tform_income_expense()
{
    // Another instance may already be in the global; it is cleared only when it still points here.
    if (form_income_expense == this) form_income_expense = nullptr;
}

void Tform_income_expense::Reload_Accounts()
{
    // The accounts (a short list), read off the window's thread; filled when
    // read, what the box shows then kept.
    Read_Value_And_Fill<QStringList>(
        this,
        [](Connection& c) {
            // Runs off the window's thread on the connection handed in, so it only collects names
            // and leaves the box to the function below.
            QStringList names;
            for (const QVariantList& row : Read_Small(c, QStringLiteral("select MING_CHENG from ZHANG_HU_BIAO")).rows)
                names << row.value(0).toString();
            return names;
        },
        [this](const QStringList& names) {
            // The text is taken when the names arrive, not when the read was started, so what was
            // typed meanwhile survives. It has to be put back at the end: clear empties the edit
            // field, and the first item added to an empty combo box becomes its current text.
            const QString text = ComboBox_Account->currentText();
            ComboBox_Account->clear();
            ComboBox_Account->addItems(names);
            // This entry must be the last one: accountChosen recognizes it by position, and
            // BitBtn_SaveClick inserts new accounts in front of it.
            ComboBox_Account->addItem(Add_Entry_Text);
            ComboBox_Account->setEditText(text);
        });
}

// The event comes both when the window gains and when it loses activation; the isActiveWindow test
// keeps the gain only, so leaving the window starts no read.
void Tform_income_expense::changeEvent(QEvent* event)
{
    TListWindow::changeEvent(event);
    // Accounts added elsewhere are offered as soon as the window is used again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Reload_Accounts();
}

void Tform_income_expense::accountChosen(int index)
{
    // Only the last entry is a command; any other choice simply stays in the box as the account.
    if (index != ComboBox_Account->count() - 1) return;
    // The command's caption must not stand as an account name while the account window is open.
    ComboBox_Account->setEditText(QString());
    if (Main_Window_Link* main = Main_Window()) main->Open_Account_Form();
}

void Tform_income_expense::kindChecked(bool expense)
{
    // Taking the absolute value first makes the result depend on the kind alone: 12.50 becomes
    // -12.50 for an expense, stays -12.50 if that is ticked again, and returns to 12.50 for
    // income.
    const Currency a = Abs_Money(Text_To_Currency(Edit_JIN_E->text()));
    Edit_JIN_E->setText(Format_Money(expense ? -a : a));
}

void Tform_income_expense::Edit_JIN_EExit()
{
    // Here the sign decides and the button follows, the reverse of kindChecked. With 收入 ticked and
    // -30 typed, 支出 is checked, its signal makes kindChecked write -30 again, and the line at the
    // end writes the same amount. Zero counts as income, and 30 typed while 支出 is ticked goes back
    // to 收入.
    const Currency a = Text_To_Currency(Edit_JIN_E->text());
    if (a < Currency()) RadioButton_ZHICHU->setChecked(true);
    else RadioButton_SHOURU->setChecked(true);
    Edit_JIN_E->setText(Format_Money(a));
}

// Empties the boxes but leaves the kind and the hidden mode buttons alone; callers that change the
// mode set it themselves.
void Tform_income_expense::clearEntry()
{
    Edit_MING_CHENG->clear();
    ComboBox_Account->setEditText(QString());
    Edit_JIN_E->setText(Format_Money(Currency()));
    DateEdit1->setDate(QDate::currentDate());
}

void Tform_income_expense::Show_List() { SpeedButton_ListClick(); }

void Tform_income_expense::Show_Add()
{
    // An open window keeps what its entry fields hold.
    RadioButton_Tian_Jia->setChecked(true);
    // An edit may have switched these two off.
    BitBtn_Save_New->setEnabled(true);
    BitBtn_Copy_One->setEnabled(true);
    Switch_To_Page(TabSheet_Add);
    Set_Module_Caption(this, QStringLiteral("添加收支"));
    if (Module_Is_New()) Edit_MING_CHENG->setFocus();
}

QWidget* Tform_income_expense::Focus_Target() const
{
    return On_Page(TabSheet_Add) ? static_cast<QWidget*>(Edit_MING_CHENG) : TListWindow::Focus_Target();
}

void Tform_income_expense::SpeedButton_ListClick()
{
    // From the entry page the button only returns to the list as it was; pressed on the list page
    // it drops search and filter and reads every entry.
    if (On_List_Page()) SpeedButton_AllClick();
    RadioButton_Tian_Jia->setChecked(true);
    Show_List_Page();
    Setup_Grid();
}

void Tform_income_expense::SpeedButton_AddClick()
{
    clearEntry();
    // Leaving the edit mode is what makes entryOfBoxes give id 0; without it the save would
    // overwrite the list's current row.
    RadioButton_Tian_Jia->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    Set_Module_Caption(this, QStringLiteral("添加收支"));
    BitBtn_Save_New->setEnabled(true);
    BitBtn_Copy_One->setEnabled(true);
    Edit_MING_CHENG->setFocus();
}

void Tform_income_expense::SpeedButton_EditClick()
{
    // A list still being read (after a save) is waited for: its row is edited.
    Finish_Background_Search(List_Query);
    // Without a row there is nothing to edit, and the present page stays.
    if (!List_Has_Rows()) return;
    Edit_MING_CHENG->setText(List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString());
    const Currency amount = List_Query->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
    ComboBox_Account->setEditText(List_Query->FieldByName(QStringLiteral("BEI_ZHU"))->AsString());
    TField* date = List_Query->FieldByName(QStringLiteral("RI_QI"));
    // An entry without a date is offered today's, and saving it stores that.
    DateEdit1->setDate(date->IsNull() ? QDate::currentDate() : date->AsDateTime().date());
    const QString kind = List_Query->FieldByName(QStringLiteral("LEI_XING"))->AsString();
    {
        // The stored amount is shown as it is; the kind only ticks its button.
        const QSignalBlocker b1(RadioButton_SHOURU), b2(RadioButton_ZHICHU);
        // The empty test is needed because every string contains the empty one: an entry with no
        // kind would otherwise be ticked as an expense.
        const bool expense = !kind.isEmpty() && RadioButton_ZHICHU->text().contains(kind);
        // Qt ignores unchecking the ticked button of a group, so the switch is done by whichever
        // of the two calls passes true.
        RadioButton_SHOURU->setChecked(!expense);
        RadioButton_ZHICHU->setChecked(expense);
    }
    Edit_JIN_E->setText(Format_Money(amount));
    RadioButton_Bian_Ji->setChecked(true);
    Switch_To_Page(TabSheet_Add);
    Set_Module_Caption(this, QStringLiteral("编辑收支"));
    // Both buttons are for adding further entries, which has no meaning while an existing one is
    // changed.
    BitBtn_Save_New->setEnabled(false);
    BitBtn_Copy_One->setEnabled(false);
    Edit_MING_CHENG->setFocus();
}

Income_Expense_Entry Tform_income_expense::entryOfBoxes() const
{
    Income_Expense_Entry e;
    const bool editing = RadioButton_Bian_Ji->isChecked();
    // An id of 0 stands for a new entry. For an edit it is that of the list's current row at this
    // moment, not one remembered by SpeedButton_EditClick, so the list must stay on its row while
    // the entry page is open.
    e.id = editing && List_Query->Active() && !List_Query->IsEmpty() ? List_Query->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    e.name = Edit_MING_CHENG->text().trimmed();
    e.amount = Text_To_Currency(Edit_JIN_E->text());
    e.account = ComboBox_Account->currentText().trimmed();
    // The caption of the add entry can still be in the box as text; it is no account.
    if (e.account == Add_Entry_Text) e.account.clear();
    // A blank or incomplete date gives no valid day, and today stands in for it.
    const QDate typed = Date_Box_Day(DateEdit1);
    e.date = typed.isValid() ? typed : QDate::currentDate();
    e.shop = Settings().Shop_Name.trimmed();
    return e;
}

void Tform_income_expense::BitBtn_SaveClick(const QString& buttonName)
{
    // An entry whose save's outcome was not known is sent again as it was:
    // it was checked then.
    if (!m_entry.Kept()) {
        const QString name = Edit_MING_CHENG->text().trimmed();
        if (name.isEmpty()) {
            Show_Message(QStringLiteral("收支名称不能为空。"));
            Edit_MING_CHENG->setFocus();
            return;
        }
        // With no row in the list entryOfBoxes would give id 0, and the edit would be stored as an
        // additional entry.
        if (RadioButton_Bian_Ji->isChecked() && !List_Has_Rows()) return;
        if (!Check_Text_Columns(List_Query->GetConnection(), Panel_Center)) return;
        // The money is booked under this shop and till: asked on a new machine.
        if (!Ensure_Till_Identity()) return;
        // The save can start while the amount box still has the focus, before Edit_JIN_EExit has
        // run, so the kind is matched to the sign here. The signals are blocked to keep
        // kindChecked from rewriting the amount.
        const QSignalBlocker b1(RadioButton_SHOURU), b2(RadioButton_ZHICHU);
        (Text_To_Currency(Edit_JIN_E->text()) < Currency() ? RadioButton_ZHICHU : RadioButton_SHOURU)->setChecked(true);
    }
    std::optional<Kept_Document<Income_Expense_Entry, Income_Expense_Saved>::Sent> sent;
    try {
        // The function works from the entry it is given and not from the boxes, because a kept
        // entry may differ from what they show now.
        sent = m_entry.Send(entryOfBoxes(), [](Connection& c, const Income_Expense_Entry& e, Document_Send& send) {
            return Save_Income_Expense(c, send, e);
        });
    } catch (const DbError& err) {
        // The boxes are left as they are, so the clerk can press the button again.
        Show_Message(Document_Error_Text(err, QStringLiteral("保存失败：")));
        return;
    }
    if (!sent) return;
    const Income_Expense_Saved& saved = sent->result;
    // Taken from the entry that was sent: the mode button tells only what the form is set to now,
    // and a kept entry may have been made in the other mode.
    const bool editing = sent->values.id != 0;
    // A new account goes before "[ 添加 ]", which stays last.
    for (const QString& account : saved.newAccounts)
        ComboBox_Account->insertItem(qMax(0, ComboBox_Account->count() - 1), account);
    // The list is read again off the window's thread, on the entry saved.
    List_Query->SetFiltered(false);
    Open_List_Search(saved.id);
    if (sent->changed) {
        // The boxes changed after the entry that is saved now stay for the clerk.
        Show_Message(Kept_Document_Sent_Text);
        return;
    }
    // The copy button keeps amount and account for the next entry; only the name is emptied
    // further down. After an edit the boxes may stay, since the form is left and the next add or
    // edit fills them anew.
    if (!editing && buttonName != QStringLiteral("BitBtn_Copy_One")) clearEntry();
    DateEdit1->setDate(QDate::currentDate());
    // The caption's count of entries, read off the window's thread.
    Read_Value_And_Fill<int>(
        this,
        [](Connection& c) {
            const Lookup_Rows found = Read_Small(c, QStringLiteral("select count(*) from SHOU_ZHI_BIAO"), {}, 1);
            return found.rows.isEmpty() ? 0 : found.rows.constFirst().value(0).toInt();
        },
        [this](int rows) {
            // The title is read when the count arrives, after the page may have changed.
            // Everything behind the first dash is replaced: "添加收支 - 12" becomes "添加收支 - 13", and a
            // title without a dash gets " - 13" added.
            QString caption = windowTitle();
            const int dash = caption.indexOf(QLatin1Char('-'));
            caption = dash >= 0 ? caption.left(dash + 1) + QStringLiteral(" ") + QString::number(rows)
                                : caption + QStringLiteral(" - ") + QString::number(rows);
            Set_Module_Caption(this, caption);
        });
    // Three ways on: the copy button stays on the form with an empty name, an edit or the plain
    // save returns to the list, and save-and-new stays on the cleared form.
    if (!editing && buttonName == QStringLiteral("BitBtn_Copy_One")) {
        Edit_MING_CHENG->clear();
        Edit_MING_CHENG->setFocus();
    } else if (editing || buttonName == QStringLiteral("BitBtn_Save")) {
        RadioButton_Tian_Jia->setChecked(true);
        Show_List_Page();
    } else {
        Edit_MING_CHENG->setFocus();
    }
}

void Tform_income_expense::BitBtn_Close1Click()
{
    // Nothing typed is kept, and the mode goes back to adding so that a later save cannot hit the
    // row that was being edited.
    clearEntry();
    RadioButton_Tian_Jia->setChecked(true);
    Show_List_Page();
    Setup_Grid();
}

void Tform_income_expense::BitBtn_SearchClick()
{
    // The trailing blank separates the condition that may follow. The kind is judged by the sign
    // of the amount and not by LEI_XING, so an entry of 0 is found under "所有" only.
    QString sql = QStringLiteral("select * from SHOU_ZHI_BIAO where RI_QI>=:MIN_RI_QI and RI_QI<=:MAX_RI_QI ");
    if (ComboBox_Lei_Xing->currentIndex() == 1) sql += QStringLiteral("and JIN_E>0");
    if (ComboBox_Lei_Xing->currentIndex() == 2) sql += QStringLiteral("and JIN_E<0");
    QDate from = DateEdit_Min->date(), to = DateEdit_Max->date();
    // For the last preset the dates in the boxes are not used; the fixed range keeps one statement
    // for both cases, at the price that entries without a date stay out.
    if (ComboBox_Date->currentIndex() == ComboBox_Date->count() - 1) {
        from = QDate(1999, 1, 1);
        to = QDate(9999, 12, 31);
    }
    Open_List(sql, QStringLiteral("ID"), {{QStringLiteral("MIN_RI_QI"), from}, {QStringLiteral("MAX_RI_QI"), to}});
}

void Tform_income_expense::SpeedButton_AllClick()
{
    List_Query->SetFiltered(false);
    // Stays invalid when the list is empty. Otherwise it holds the current row's ID, read before
    // Open_List replaces the rows, so that the full list can open on the same entry.
    QVariant id;
    if (List_Has_Rows()) id = List_Query->FieldByName(QStringLiteral("ID"))->Value();
    Open_List(All_Entries_Sql, QStringLiteral("ID"), {}, id);
}

void Tform_income_expense::SpeedButton_PrintClick()
{
    Print_Command(
        QStringLiteral("income_expense.lrf"),
        [&] {
            // The totals are the label and box texts of the footer, as formatted by
            // List_After_Open, and the range is the text of the two date boxes.
            return List_Print_Texts{
                {QStringLiteral("Memo_MING_CHENG"), QStringLiteral("名称")},
                {QStringLiteral("Memo_LEI_XING"), QStringLiteral("类型")},
                {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
                {QStringLiteral("Memo_BEI_ZHU"), QStringLiteral("账户")},
                {QStringLiteral("Memo_RI_QI"), QStringLiteral("日期")},
                {QStringLiteral("Memo_RI_QI_FAN_WEI"),
                 QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text()},
                {QStringLiteral("Memo_SHOU_RU"), Label_SHOU_RU->text() + Edit_Shou_Ru->text()},
                {QStringLiteral("Memo_ZHI_CHU"), Label_ZHI_CHU->text() + Edit_Zhi_Chu->text()},
                {QStringLiteral("Memo_CHA_E"), Label_CHA_E->text() + Edit_Cha_E->text()},
                {QStringLiteral("Memo_Title"), QStringLiteral("收支资料表")},
                {QStringLiteral("MemoDateTime"), QStringLiteral("打印时间: [Date] [Time]")},
                {QStringLiteral("MemoPage"), QStringLiteral("第 [PAGE#] 页  共 [TOTALPAGES] 页")},
            };
        },
        Missing_Report_Message(QStringLiteral("income_expense.lrf")), {QStringLiteral("Memo_JIN_E_VALUE")});
}

bool Tform_income_expense::FormKeyDown(QKeyEvent* event)
{
    // Esc on the entry page acts as its cancel button, which empties the form and shows the list.
    // On the list page, or with a modifier held, the key goes on to TListWindow.
    if (On_Page(TabSheet_Add) && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return Click_Control(QStringLiteral("BitBtn_Close1"));
    return TListWindow::FormKeyDown(event);
}

QList<GridColumnSetup> Tform_income_expense::Grid_Columns() const
{
    // The statements here select *, so the names must be columns of SHOU_ZHI_BIAO itself. The
    // account is shown from BEI_ZHU, where the entry keeps it.
    return {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, {}},
            {QStringLiteral("MING_CHENG"), QStringLiteral("名称"), 0.2, {}, {}},
            {QStringLiteral("LEI_XING"), QStringLiteral("类型"), 0.1, {}, {}},
            {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0.1, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
            {QStringLiteral("BEI_ZHU"), QStringLiteral("账户"), 0.2, {}, {}},
            {QStringLiteral("RI_QI"), QStringLiteral("日期"), 0.1, {}, {}},
            {QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.15, {}, {}}};
}

void Tform_income_expense::List_After_Open()
{
    // Read off the window's thread: the boxes are empty until they are in
    // (never the totals of the list before).
    for (QLineEdit* box : {Edit_Shou_Ru, Edit_Zhi_Chu, Edit_Cha_E}) box->clear();
    // One pass over the list gives both sums, t.value(0) the income and t.value(1) the expense.
    // The 0 of the other branch lets an entry of the opposite sign count for nothing.
    Start_List_Totals({QStringLiteral("sum(case when JIN_E>0 then JIN_E else 0 end)"),
                       QStringLiteral("sum(case when JIN_E<0 then JIN_E else 0 end)")},
                      [this](const QVariantList& t) {
                          const Currency income = Currency::fromVariant(t.value(0)), expense = Currency::fromVariant(t.value(1));
                          Edit_Shou_Ru->setText(Format_Money(income));
                          Edit_Zhi_Chu->setText(Format_Money(expense));
                          // The expense is already negative, so the difference is an addition: 100
                          // income and -30 expense give 70.
                          Edit_Cha_E->setText(Format_Money(income + expense));
                      });
}
