/*
 * Collects the receiver's address and the delivery terms of the open sale in a modal dialog and
 * hands them to the sale. An opener finds the sales window, creates the dialog, fills the boxes
 * and runs it; the pick lists arrive later from the database without disturbing that text. OK
 * checks the boxes, stores the details in a file and for the sale, passes a caption and the fee to
 * the sales window, then saves the pick lists and closes. The save button instead writes the
 * address to the member's row and leaves the dialog open. Both writes get values copied from the
 * boxes beforehand, so their database code touches no widget.
 */
#include "checkout/unit_shipping_information.h"

#include "checkout/open_sale.h"
#include "core/dataset.h"
#include "widgets/text_limits.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/os_helpers.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "window_base/main_window_link.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"
#include "core/document_send.h"
#include "widgets/date_box.h"
#include "widgets/window_fill.h"
#include "core/lookup_statements.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it is null while no window exists.
Tform_shipping_information* form_shipping_information = nullptr;

namespace {

const QString LFCR = QStringLiteral("\n\r");

// Names the SHU_XING_BIAO column behind a pick-list box. Any box other than country or state falls
// through to CHENG_SHI, so pass just the three combo boxes. The result is spliced into SQL text
// and must stay a fixed literal.
const char* columnOf(const Tform_shipping_information* f, const QComboBox* box)
{
    if (box == f->ComboBox_Country) return "GUO_JIA";
    if (box == f->ComboBox_State) return "SHENG_FEN";
    return "CHENG_SHI";
}

// The column may come back as bytes or as text; bytes are decoded as UTF-8, which matches the
// toUtf8() used when BitBtn_OKClick writes the lists.
QString blobText(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

} // namespace

Tform_shipping_information::Tform_shipping_information(QWidget* parent)
    : TDialogForm(QStringLiteral("form_shipping_information"), parent)
{
    Set_Activate_On_Show(true);
    // The window frees itself once closed, which is why the openers create it with new and never
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    form_shipping_information = this;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* address = new QGroupBox(QStringLiteral("地址信息："), this);
    auto* a = new QFormLayout(address);
    // The pointer comes in by reference so that the member itself is set. The widget is made
    // without a parent; addRow gives it to the group box that owns the layout.
    auto edit = [&](QLineEdit*& e, const char* name, QFormLayout* layout, const QString& caption) {
        e = Make<QLineEdit>(nullptr, name);
        layout->addRow(caption, e);
    };
    auto combo = [&](QComboBox*& c, const char* name, QFormLayout* layout, const QString& caption) {
        c = Make<QComboBox>(nullptr, name);
        c->setEditable(true);
        // Keeps Qt from adding typed text to the items on Enter; the box still accepts a place
        // that is not in its list.
        c->setInsertPolicy(QComboBox::NoInsert);
        layout->addRow(caption, c);
    };
    edit(Edit_Name, "Edit_Name", a, QStringLiteral("*  姓名："));
    edit(Edit_Address, "Edit_Address", a, QStringLiteral("地址："));
    combo(ComboBox_Country, "ComboBox_Country", a, QStringLiteral("国家："));
    combo(ComboBox_State, "ComboBox_State", a, QStringLiteral("省份："));
    combo(ComboBox_City, "ComboBox_City", a, QStringLiteral("城市："));
    edit(Edit_Zip, "Edit_Zip", a, QStringLiteral("邮编："));
    edit(Edit_Phone, "Edit_Phone", a, QStringLiteral("电话："));
    edit(Edit_IM, "Edit_IM", a, QStringLiteral("ＱＱ号："));
    edit(Edit_Email, "Edit_Email", a, QStringLiteral("邮箱："));
    BitBtn_Save = Make<QPushButton>(nullptr, "BitBtn_Save", QStringLiteral("更新会员地址信息(Insert)"));
    // In a QDialog an auto-default button would be pressed by Enter; here Enter moves between the
    // boxes, see FormKeyDown.
    BitBtn_Save->setAutoDefault(false);
    a->addRow(QString(), BitBtn_Save);
    outer->addWidget(address);

    auto* delivery = new QGroupBox(QStringLiteral("运送信息："), this);
    auto* d = new QFormLayout(delivery);
    edit(Edit_Send_Company, "Edit_Send_Company", d, QStringLiteral("公司："));
    edit(Edit_Send_PO, "Edit_Send_PO", d, QStringLiteral("单号："));
    edit(Edit_Send_Amount, "Edit_Send_Amount", d, QStringLiteral("运费："));
    // The fee is a sale's shipping fee: money, never below zero.
    Set_Box_Kind(Edit_Send_Amount, Value_Kind::Shipping_Fee);
    DateEdit_Send_Date = Make<Date_Box>(nullptr, "DateEdit_Send_Date", QDate::currentDate());
    // Details() turns the date into text with this same format, so the stored text reads as the
    // box shows it.
    DateEdit_Send_Date->setDisplayFormat(Program_Date_Formats().shortDate);
    d->addRow(QStringLiteral("日期："), DateEdit_Send_Date);
    outer->addWidget(delivery);

    // The delivery row of the sale, and the member's address (the same lengths).
    Bind_Text_Columns(QStringLiteral("SONG_HUO_BIAO"),
                      {{Edit_Name, "XING_MING", QStringLiteral("姓名")},     {Edit_Address, "DI_ZHI", QStringLiteral("地址")},
                       {ComboBox_Country, "GUO_JIA", QStringLiteral("国家")}, {ComboBox_State, "SHENG_FEN", QStringLiteral("省份")},
                       {ComboBox_City, "CHENG_SHI", QStringLiteral("城市")},  {Edit_Zip, "YOU_BIAN", QStringLiteral("邮编")},
                       {Edit_Phone, "DIAN_HUA", QStringLiteral("电话")},      {Edit_IM, "IM_HAO", QStringLiteral("ＱＱ号")},
                       {Edit_Email, "YOU_XIANG", QStringLiteral("邮箱")},
                       {Edit_Send_Company, "WU_LIU_GONG_SI", QStringLiteral("公司")},
                       {Edit_Send_PO, "WU_LIU_DAN_HAO", QStringLiteral("单号")}});
    auto* buttons = new QHBoxLayout;
    BitBtn_OK = Make<QPushButton>(nullptr, "BitBtn_OK", QStringLiteral("确定(End)"));
    BitBtn_Cancel = Make<QPushButton>(nullptr, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_OK, BitBtn_Cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    // Entry order: the address boxes, the save button, then the delivery.
    setTabOrder(Edit_Email, BitBtn_Save);
    // Tab goes through number, fee and date before the company, although the company stands first
    // in the group.
    setTabOrder(BitBtn_Save, Edit_Send_PO);
    setTabOrder(Edit_Send_PO, Edit_Send_Amount);
    setTabOrder(Edit_Send_Amount, DateEdit_Send_Date);
    setTabOrder(DateEdit_Send_Date, Edit_Send_Company);

    Install_Numeric_Key_Filter(Edit_Send_Amount);
    const QList<QWidget*> boxes{Edit_Name,  Edit_Address, ComboBox_Country,  ComboBox_State, ComboBox_City,
                                Edit_Zip,   Edit_Phone,   Edit_IM,           Edit_Email,     Edit_Send_Company,
                                Edit_Send_PO, Edit_Send_Amount, DateEdit_Send_Date};
    Use_Focus_Colors(boxes);
    // eventFilter depends on this: without it the lists would not reload on focus, and the fee
    // would not be formatted on leaving its box.
    for (QWidget* w : boxes) w->installEventFilter(this);
    for (QComboBox* c : {ComboBox_Country, ComboBox_State, ComboBox_City})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, c](int i) { Pick_List_Chosen(c, i); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { close(); });
    Keep_Button(BitBtn_Save, [this] { BitBtn_SaveClick(); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

Tform_shipping_information::~Tform_shipping_information()
{
    // The test keeps a window that is going away from clearing the pointer of another one that has
    // since taken its place.
    if (form_shipping_information == this) form_shipping_information = nullptr;
}

// Asked for anew on each call instead of being kept, and may be null when no sales window exists.
Open_Sale* Tform_shipping_information::Sales() const { return Open_Sale_Window(); }

// True when the sale has a member and that member's card number equals the card text now in the
// sales window. With member card 1001 and the text changed to 1002 it is false, so the address
// cannot be written to the member loaded earlier. The comparison is exact, without trimming.
bool Tform_shipping_information::Member_Matches() const
{
    Open_Sale* s = Sales();
    if (!s) return false;
    const TDataSet* m = s->Sale_Member();
    return m && m->FieldByName(QStringLiteral("KA_HAO"))->AsString() == s->Member_Card_Text();
}

// Takes the texts as they stand, untrimmed; the date and the fee travel as text too.
// BitBtn_SaveClick, by contrast, trims what it writes to the member.
Shipping_Details Tform_shipping_information::Details() const
{
    Shipping_Details d;
    d.name = Edit_Name->text();
    d.address = Edit_Address->text();
    d.country = ComboBox_Country->currentText();
    d.state = ComboBox_State->currentText();
    d.city = ComboBox_City->currentText();
    d.zip = Edit_Zip->text();
    d.phone = Edit_Phone->text();
    d.email = Edit_Email->text();
    d.im = Edit_IM->text();
    d.sendCompany = Edit_Send_Company->text();
    d.sendPo = Edit_Send_PO->text();
    d.sendDate = DateEdit_Send_Date->date().toString(Program_Date_Formats().shortDate);
    d.sendAmount = Edit_Send_Amount->text();
    return d;
}

void Tform_shipping_information::Set_Details(const Shipping_Details& d)
{
    Edit_Name->setText(d.name);
    Edit_Address->setText(d.address);
    // The edit text is set rather than an index, because the list may not have arrived yet and the
    // stored place need not be in it.
    ComboBox_Country->setEditText(d.country);
    ComboBox_State->setEditText(d.state);
    ComboBox_City->setEditText(d.city);
    Edit_Zip->setText(d.zip);
    Edit_Phone->setText(d.phone);
    Edit_Email->setText(d.email);
    Edit_IM->setText(d.im);
    Edit_Send_Company->setText(d.sendCompany);
    Edit_Send_PO->setText(d.sendPo);
    // A date of blanks counts as empty and gives today; other text goes through Shipping_Date,
    // with today handed over as the fallback.
    DateEdit_Send_Date->setDate(d.sendDate.trimmed().isEmpty() ? QDate::currentDate()
                                                               : Shipping_Date(d, QDate::currentDate()));
    Edit_Send_Amount->setText(d.sendAmount);
}

// Turns the column's text into items, one per line, trimmed and without blank lines, whichever
// line ending was used. A text of "A", an empty line and " B " gives A, B and then the add entry.
// An empty table or blank column leaves the add entry alone.
void Tform_shipping_information::Load_Pick_List(QComboBox* box)
{
    // Worked out here because the reading function runs off the window's thread and must not look
    // at the widgets.
    const QString column = QString::fromLatin1(columnOf(this, box));
    // The window can be closed and its boxes deleted while the read is under way; the guarded
    // pointer is then null and the result is dropped.
    const QPointer<QComboBox> target = box;
    // Read off the window's thread (with the window's opening, or as a later
    // fill); the box keeps the text it holds when the list comes.
    Read_Value_And_Fill<QStringList>(
        this,
        [column](Connection& c) {
            QStringList items;
            // A column name cannot be bound as a parameter, so it is put into the text; it comes
            // from columnOf, not from what the user typed.
            const Lookup_Rows r = Read_Small(c, QStringLiteral("SELECT %1 FROM SHU_XING_BIAO").arg(column), {}, 1);
            if (!r.rows.isEmpty()) {
                const QString list = blobText(r.rows.constFirst().value(0));
                if (!list.trimmed().isEmpty())
                    for (const QString& line : list.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                        if (!line.trimmed().isEmpty()) items << line.trimmed();
            }
            return items;
        },
        [target](const QStringList& items) {
            if (!target) return;
            QComboBox* box = target;
            const QString text = box->currentText();
            // Clearing and refilling changes the current index and text; blocked signals keep
            // listeners from taking that for a choice.
            const QSignalBlocker block(box);
            box->clear();
            box->addItems(items);
            // Must stay the last item, since Pick_List_Chosen recognises it by position and not by
            // its text.
            box->addItem(Add_Entry_Text);
            box->setCurrentIndex(-1);
            // Has to come last: adding items to an empty box selects the first one, and setting
            // the index to -1 empties the edit text.
            box->setEditText(text);
        });
}

// Runs for the user's own choices, as activated is not sent when code changes the index. With four
// places and the add entry, count is 5 and index 4 opens the manager; 0 to 3 return here and Qt
// leaves the chosen text in the box.
void Tform_shipping_information::Pick_List_Chosen(QComboBox* box, int index)
{
    if (index != box->count() - 1) return;
    // Removes the add entry's caption, which would otherwise stay in the box and be saved as a
    // place name.
    box->setEditText(QString());
    if (Main_Window()) Main_Window()->Open_Properties_Form(QString::fromLatin1(columnOf(this, box)));
}

// Passes the text through a currency value and back, so that on leaving the box the cashier sees
// the amount as it was understood.
void Tform_shipping_information::Edit_Send_AmountExit()
{
    Edit_Send_Amount->setText(Format_Money(Current_Money_Format(), Text_To_Currency(Edit_Send_Amount->text())));
}

void Tform_shipping_information::FormShow()
{
    for (QComboBox* c : {ComboBox_Country, ComboBox_State, ComboBox_City}) Load_Pick_List(c);
}

// Decided again at each activation, because the sale's member or card text may differ from the
// last time. FormKeyDown skips the button while it is hidden.
void Tform_shipping_information::FormActivate() { BitBtn_Save->setVisible(Member_Matches()); }

bool Tform_shipping_information::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // Read before any move of focus, so the tests below, including the return value for Up and
    // Down, concern the box the key was pressed in.
    QWidget* focused = focusWidget();
    // End is OK from any box (Shift+End and Ctrl+End still edit).
    if (key == Qt::Key_End && !Text_Box_Keeps_Key(event)) {
        // Going through click() means a disabled button ignores the key, just as it ignores the
        // mouse.
        BitBtn_OK->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        BitBtn_Cancel->click();
        return true;
    }
    // click() also works on a hidden button, so Insert reaches BitBtn_SaveClick even when no
    // member matches; the test at its start ends it there.
    if (key == Qt::Key_Insert) {
        BitBtn_Save->click();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter after the last address box goes to the save button if it is on offer, otherwise
        // straight to the delivery boxes.
        if (focused == Edit_Email) {
            if (!BitBtn_Save->isHidden() && BitBtn_Save->isEnabled()) BitBtn_Save->setFocus();
            else Edit_Send_Company->setFocus();
            return true;
        }
        // The focus may be on the line edit inside the date box, hence the look at the parent.
        if (focused == DateEdit_Send_Date || (focused && focused->parentWidget() == DateEdit_Send_Date)) {
            BitBtn_OK->setFocus();
            return true;
        }
        if (qobject_cast<QPushButton*>(focused)) return false;
        Move_Focus_On_Key(this, key, true);
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Move_Focus_On_Key(this, key, true);
        return !qobject_cast<QComboBox*>(focused) && !(focused && qobject_cast<QComboBox*>(focused->parentWidget()));
    }
    return false;
}

// The file, the sale's details, the caption and the fee are in place before the pick lists are
// written. If that last write does not go through, the window stays open and the earlier steps
// stand; pressing OK again sets them anew from the boxes.
void Tform_shipping_information::BitBtn_OKClick()
{
    // A receiver's name is needed.
    if (Edit_Name->text().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入收货人姓名。"));
        Edit_Name->setFocus();
        return;
    }
    // Comes before the first store, so a failed check leaves file, sale and database untouched.
    if (!Check_Text_Columns(Shared_Connection(), this)) return;
    // The details belong to the open sale until it is settled.
    const Shipping_Details d = Details();
    Write_Shipping_File(d);
    Open_Sale_Shipping() = d;
    if (Open_Sale* s = Sales()) {
        // The sales window shows the details.
        const QString caption = d.name + LFCR + d.address + LFCR + d.country + QStringLiteral(" ") + d.state
                              + QStringLiteral(" ") + d.city + LFCR + d.zip + LFCR + LFCR + LFCR
                              + QStringLiteral("运送公司：") + d.sendCompany + LFCR + QStringLiteral("运送日期：")
                              + d.sendDate + LFCR + QStringLiteral("运送单号：") + d.sendPo;
        // The fee goes into the sale; the sales window's own rule sums
        // the total again (taxes included). 5. Its buttons follow.
        s->Show_Shipping(caption, Text_To_Currency(Edit_Send_Amount->text()));
    }
    // The countries, states and cities join their pick lists, off the
    // window's thread (absolute values: the same however often it runs).
    const QByteArray countries = Combo_Items_Text(ComboBox_Country).toUtf8();
    const QByteArray states = Combo_Items_Text(ComboBox_State).toUtf8();
    const QByteArray cities = Combo_Items_Text(ComboBox_City).toUtf8();
    try {
        // The lists are captured by value because the function runs off the window's thread. A
        // false result returns without closing, so the entries remain in the boxes.
        if (!Run_Write_Waiting([countries, states, cities](Connection& c) {
                Write_Document(c, [&] {
                    // The table is used as a single row with one list per column, so the UPDATE
                    // needs no WHERE. With a count of 0 the row is inserted; with 1 its three
                    // columns are overwritten and other columns keep their values.
                    const bool hasRow = Sql_Value(c, QStringLiteral("select count(*) from SHU_XING_BIAO")).toInt() > 0;
                    if (hasRow)
                        Sql_Exec(c, QStringLiteral("UPDATE SHU_XING_BIAO SET GUO_JIA = ?, SHENG_FEN = ?, CHENG_SHI = ?"),
                                 {countries, states, cities});
                    else
                        Sql_Exec(c, QStringLiteral("INSERT INTO SHU_XING_BIAO (GUO_JIA, SHENG_FEN, CHENG_SHI) VALUES (?, ?, ?)"),
                                 {countries, states, cities});
                });
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败：")));
        return;
    }
    // Done.
    close();
}

// Writes the address and contact boxes to the member's row and leaves the window open. The name is
// not part of the update.
void Tform_shipping_information::BitBtn_SaveClick()
{
    // Also guarantees that the sales window and the member exist, which is why the pointers below
    // are used without a test.
    if (!Member_Matches()) return;
    if (!Check_Text_Columns(Shared_Connection(), this)) return;
    Open_Sale* s = Sales();
    const TDataSet* m = s->Sale_Member();
    // The order must follow the placeholders of the UPDATE: e-mail before IM number, and the
    // member's ID last for the WHERE.
    const QVariantList values{Edit_Address->text().trimmed(), ComboBox_Country->currentText().trimmed(),
                              ComboBox_State->currentText().trimmed(), ComboBox_City->currentText().trimmed(),
                              Edit_Zip->text().trimmed(), Edit_Phone->text().trimmed(), Edit_Email->text().trimmed(),
                              Edit_IM->text().trimmed(), m->FieldByName(QStringLiteral("ID"))->AsInteger()};
    try {
        if (!Run_Write_Waiting([values](Connection& c) {
                Write_Document(c, [&] {
                    Sql_Exec(c,
                             QStringLiteral("UPDATE HUI_YUAN_BIAO SET DI_ZHI = ?, GUO_JIA = ?, SHENG_FEN = ?, CHENG_SHI = ?, "
                                            "YOU_BIAN = ?, DIAN_HUA = ?, YOU_XIANG = ?, IM_HAO = ? WHERE ID = ?"),
                             values);
                });
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("更新失败：")));
        return;
    }
    // Reached after a completed write alone, so the sale takes up the new address and a failed
    // update leaves its member as it was.
    s->Refresh_Member(false);
    Show_Message(QStringLiteral("更新成功。"));
}

// OK and Cancel both end in close(), and the title bar's button arrives here too, so the focus
// goes back to the sales entry whichever way the window is left.
void Tform_shipping_information::closeEvent(QCloseEvent* event)
{
    setProperty("corvane_closed", true);
    QDialog::closeEvent(event);
    if (Open_Sale* s = Sales()) s->Focus_Entry();
}

// Watches the boxes without consuming their events; each one goes on to the base class.
bool Tform_shipping_information::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) {
        // Reloading on entry picks up places added in the pick-list manager since the last fill.
        if (auto* c = qobject_cast<QComboBox*>(w)) Load_Pick_List(c);
    } else if (w && event->type() == QEvent::FocusOut) {
        if (w == ComboBox_State) Load_Pick_List(ComboBox_State);
        if (w == Edit_Send_Amount) Edit_Send_AmountExit();
    } else if (w == Edit_Send_Amount && event->type() == QEvent::MouseButtonRelease) {
        // The filter sees the release before the box does. Queuing the selection lets the box
        // finish with the click first, so its own handling cannot undo it.
        QMetaObject::invokeMethod(Edit_Send_Amount, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// ============================================================================
// Openers
// ============================================================================

void Open_Shipping_Information_For_Sale()
{
    Open_Sale* s = Open_Sale_Window();
    // Looks for an existing window by its object name, so a second call while one is open does
    // nothing.
    if (!s || !s->Is_Sale_Open() || Find_Component(QStringLiteral("form_shipping_information"))) return;
    auto* f = new Tform_shipping_information;
    f->setWindowTitle(QStringLiteral("送货信息"));
    const QString card = s->Member_Card_Text();
    const TDataSet* m = s->Sale_Member();
    // The same test as Member_Matches: if the card text has changed since the member was found,
    // the address boxes stay blank instead of showing someone else's address.
    if (m && m->FieldByName(QStringLiteral("KA_HAO"))->AsString() == card) {
        auto v = [&](const char* field) { return m->FieldByName(QLatin1String(field))->AsString(); };
        f->Edit_Name->setText(v("XING_MING"));
        f->Edit_Address->setText(v("DI_ZHI"));
        f->ComboBox_Country->setEditText(v("GUO_JIA"));
        f->ComboBox_State->setEditText(v("SHENG_FEN"));
        f->ComboBox_City->setEditText(v("CHENG_SHI"));
        f->Edit_Zip->setText(v("YOU_BIAN"));
        f->Edit_Phone->setText(v("DIAN_HUA"));
        f->Edit_Email->setText(v("YOU_XIANG"));
        f->Edit_IM->setText(v("IM_HAO"));
    }
    f->DateEdit_Send_Date->setDate(QDate::currentDate());
    f->Edit_Send_Amount->setText(s->Shipping_Fee_Text());
    // exec() returns after the window has closed and, with WA_DeleteOnClose, been deleted; f must
    // not be used after it.
    f->exec();
}

void Open_Shipping_Information_Edit()
{
    Open_Sale* s = Open_Sale_Window();
    if (!s || !s->Has_Shipping()
        || Find_Component(QStringLiteral("form_shipping_information")))
        return;
    auto* f = new Tform_shipping_information;
    f->setWindowTitle(QStringLiteral("送货信息"));
    // Without stored details an empty set is used, which leaves the address blank and the date at
    // today.
    f->Set_Details(Shipping_For_Settlement().value_or(Shipping_Details{}));
    // Comes after Set_Details to replace the stored fee with the sale's present one: stored 10,
    // sale now 15, the box shows 15.
    f->Edit_Send_Amount->setText(s->Shipping_Fee_Text());
    f->exec();
}
