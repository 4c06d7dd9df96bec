/*
 * Runs the cashier's hand-over dialog: it sums the cash a shift should have taken, compares it
 * with the cash counted, saves the result and prints a slip. The constructor builds the boxes and
 * formCreate() fills them twice, first with local values and then with what a background read
 * brings from the server. From then on the boxes are the state: shiftWindow() turns them into the
 * query's window, rowOfBoxes() into the row to save, and the slip is made from their texts. A
 * change to the window, cashier, till or shop goes through Recalc_Expected_Cash(), which ends in
 * Edit_SHI_JIAO_JIN_EChange() so that the over/short matches the new figure. BitBtn_OKClick()
 * confirms, saves, prints and closes, in that order.
 */
#include "reports/unit_hand_over.h"
#include "reports/hand_over_rules.h"

#include "devices/receipt_printing.h"
#include "core/user_texts.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/date_presets.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"
#include "widgets/date_box.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <memory>
#include <optional>

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

Tform_hand_over* form_hand_over = nullptr;

CORVANE_DIALOG_WINDOW(Tform_hand_over, form_hand_over, Hand_Over_Entries)

Lazy_List_Combo::Lazy_List_Combo(std::function<QStringList(Connection& c)> reader, QWidget* parent)
    : QComboBox(parent), m_reader(std::move(reader))
{
    // Editable, so a name the list does not hold can still be typed; NoInsert keeps Enter from
    // adding that text to the list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

// Fills the list at the first drop-down, so that opening the dialog does not wait for three
// DISTINCT queries. m_read is set once a read has ended; a read given up returns before that and
// leaves the popup closed.
void Lazy_List_Combo::showPopup()
{
    if (!m_read) {
        // Read off the window's thread; given up, the list is read at the
        // next drop-down.
        auto items = std::make_shared<QStringList>();
        bool read = false;
        try {
            // A combo without a reader counts as read and opens with an empty list. The function
            // takes copies of the reader and of the shared list, so it touches no widget and its
            // target lives as long as the function does.
            read = !m_reader || Read_Waiting(Fill_Window_Of(this), [items, reader = m_reader](Connection& c) { *items = reader(c); });
        } catch (const DbError& e) {
            Show_Message(User_Error_Text(e));
            // A failed read counts as done too: the message appears once, the popup opens empty,
            // and later drop-downs do not ask the database again. Typing a value still works.
            read = true;
        }
        if (!read) return;
        m_read = true;
        // clear() empties the edit line, and adding items to an empty combo selects the first one.
        // Without putting the text back, opening the list on "A01" would replace it with the first
        // name read. setEditText() emits neither activated nor editingFinished, so no
        // recalculation starts here.
        const QString text = currentText();
        clear();
        addItems(*items);
        setEditText(text);
    }
    QComboBox::showPopup();
}

namespace {

const QString Sort_Ini = QStringLiteral("Privates/sort.ini");

// Makes the reader for one column's distinct values. A column name cannot be a bound parameter, so
// it is spliced into the SQL; pass fixed names from the code, as the constructor does, and no text
// typed by a user. The finished statement is captured by value because the reader runs later, off
// the window's thread.
std::function<QStringList(Connection& c)> distinctOf(const char* column)
{
    const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM XIAO_SHOU_BIAO").arg(QString::fromLatin1(column));
    return [sql](Connection& c) {
        QStringList out;
        QSqlQuery q = Sql_Exec(c, sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    };
}

// What the dialog shows as it opens: the server's clock (the shift ends
// now), the cashier's start of shift as stored, and the cash expected.
struct Handover_Opening {
    QDateTime now;
    // Stays invalid when the cashier box is blank, the column does not exist, no row is found or
    // the value is null. The start box then keeps the login time.
    QVariant shiftStart;
    std::optional<Currency> expected;
};

} // namespace

// Creates and connects the widgets, then calls formCreate() last, since that reads and fills
// nearly all of them.
Tform_hand_over::Tform_hand_over(QWidget* parent) : TDialogForm(QStringLiteral("form_hand_over"), parent)
{
    setWindowTitle(QStringLiteral("收银交班"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Adds one captioned row and moves on to the next, so the order of the calls below is the
    // order on the screen. The button rows further down go on with the same counter.
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    ComboBox_Cashier = Make<Lazy_List_Combo>(this, "ComboBox_Cashier", distinctOf("SHOU_YIN_YUAN"));
    ComboBox_Cashier_Id = Make<Lazy_List_Combo>(this, "ComboBox_Cashier_Id", Value_Kind::Till_Number, distinctOf("SHOU_YIN_TAI"));
    ComboBox_Company_Name = Make<Lazy_List_Combo>(this, "ComboBox_Company_Name", Value_Kind::Shop_Name, distinctOf("GONG_SI_MING_CHENG"));
    DateEdit_Start_Date = Make<Date_Box>(this, "DateEdit_Start_Date");
    Edit_Start_Time = Make<QLineEdit>(this, "Edit_Start_Time", Value_Kind::Date);
    DateEdit_End_Date = Make<Date_Box>(this, "DateEdit_End_Date");
    Edit_End_Time = Make<QLineEdit>(this, "Edit_End_Time", Value_Kind::Date);
    // A date left blank makes its bound of the shift now, without a word.
    for (QDateEdit* d : {DateEdit_Start_Date, DateEdit_End_Date}) Set_Blank_Date_Stands(d);
    Edit_YING_JIAO_JIN_E = Make<QLineEdit>(this, "Edit_YING_JIAO_JIN_E", Value_Kind::Money);
    Edit_SHI_JIAO_JIN_E = Make<QLineEdit>(this, "Edit_SHI_JIAO_JIN_E", Value_Kind::Money);
    Edit_CHANG_DUAN_KUAN_JIN_E = Make<QLineEdit>(this, "Edit_CHANG_DUAN_KUAN_JIN_E", Value_Kind::Money);
    Set_Box_Refusal_Name(Edit_YING_JIAO_JIN_E, QStringLiteral("应交现金"));
    Set_Box_Refusal_Name(Edit_SHI_JIAO_JIN_E, QStringLiteral("实交现金"));
    Set_Box_Refusal_Name(Edit_CHANG_DUAN_KUAN_JIN_E, QStringLiteral("长短款金额"));
    add(QStringLiteral("收银员："), ComboBox_Cashier);
    add(QStringLiteral("收银台："), ComboBox_Cashier_Id);
    add(QStringLiteral("店铺名称："), ComboBox_Company_Name);
    add(QStringLiteral("开始日期："), DateEdit_Start_Date);
    add(QStringLiteral("时间："), Edit_Start_Time);
    add(QStringLiteral("结束日期："), DateEdit_End_Date);
    add(QStringLiteral("时间："), Edit_End_Time);
    add(QStringLiteral("应交现金："), Edit_YING_JIAO_JIN_E);
    add(QStringLiteral("实交现金："), Edit_SHI_JIAO_JIN_E);
    add(QStringLiteral("长短款金额："), Edit_CHANG_DUAN_KUAN_JIN_E);
    QFont bold = Edit_SHI_JIAO_JIN_E->font();
    bold.setBold(true);
    for (QLineEdit* e : {Edit_YING_JIAO_JIN_E, Edit_SHI_JIAO_JIN_E, Edit_CHANG_DUAN_KUAN_JIN_E}) e->setFont(bold);
    Edit_YING_JIAO_JIN_E->setStyleSheet(QStringLiteral("color: red;"));
    Edit_CHANG_DUAN_KUAN_JIN_E->setStyleSheet(QStringLiteral("color: green;"));

    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("交班(Enter)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    // QDialog makes its push buttons auto-default, so Enter would press the one with the focus.
    // With that off, Enter is left to the key preview below, which means OK even while Cancel has
    // the focus.
    BitBtn_OK->setAutoDefault(false);
    BitBtn_Cancel->setAutoDefault(false);
    CheckBox_Print_Receipt = Make<QCheckBox>(this, "CheckBox_Print_Receipt", QStringLiteral("打印交班小票(&P)"));
    CheckBox_Doubles = Make<QCheckBox>(this, "CheckBox_Doubles", QStringLiteral("打印双份(&D)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    grid->addLayout(buttons, row++, 0, 1, 2);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox_Print_Receipt);
    checks->addWidget(CheckBox_Doubles);
    grid->addLayout(checks, row++, 0, 1, 2);

    Use_Focus_Colors({ComboBox_Cashier, ComboBox_Cashier_Id, ComboBox_Company_Name, DateEdit_Start_Date, Edit_Start_Time,
                      DateEdit_End_Date, Edit_End_Time, Edit_SHI_JIAO_JIN_E});
    Install_Numeric_Key_Filter(Edit_SHI_JIAO_JIN_E);

    // Every change of the window, cashier, till or shop recomputes the
    // expected cash (and the over/short with it).
    for (QComboBox* c : {static_cast<QComboBox*>(ComboBox_Cashier), static_cast<QComboBox*>(ComboBox_Cashier_Id),
                         static_cast<QComboBox*>(ComboBox_Company_Name)}) {
        // Typed text arrives through editingFinished, a choice from the list through activated;
        // both are needed. Neither is emitted when code sets the text, so formCreate() can fill
        // these boxes without starting a recalculation for each.
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this] { Recalc_Expected_Cash(); });
        connect(c, &QComboBox::activated, this, [this] { Recalc_Expected_Cash(); });
    }
    for (QLineEdit* e : {Edit_Start_Time, Edit_End_Time})
        connect(e, &QLineEdit::editingFinished, this, [this] { Recalc_Expected_Cash(); });
    for (QDateEdit* d : {DateEdit_Start_Date, DateEdit_End_Date})
        connect(d, &QDateEdit::editingFinished, this, [this] { Recalc_Expected_Cash(); });
    // textChanged also fires when code sets the text, so the over/short follows both each
    // keystroke and the reformatting in BitBtn_OKClick().
    connect(Edit_SHI_JIAO_JIN_E, &QLineEdit::textChanged, this, [this] { Edit_SHI_JIAO_JIN_EChange(); });
    connect(CheckBox_Doubles, &QCheckBox::clicked, this, [this] { CheckBox_DoublesClick(); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    Install_Key_Preview(this, [this](QKeyEvent* e) {
        // Enter and Esc act whatever control has the focus.
        if (e->modifiers() & ~Qt::KeypadModifier) return false;
        // Return is the main key and Enter the keypad's. The keypad's carries KeypadModifier,
        // which is why the test above lets that one modifier pass; with Ctrl, Shift or Alt held
        // the key is not handled here.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            BitBtn_OK->click();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            BitBtn_Cancel->click();
            return true;
        }
        if (e->key() == Qt::Key_Up && BitBtn_OK->hasFocus()) {
            Edit_CHANG_DUAN_KUAN_JIN_E->setFocus();
            return true;
        }
        // Down on the last button wraps round to the first field.
        if (e->key() == Qt::Key_Down && BitBtn_Cancel->hasFocus()) {
            ComboBox_Cashier->setFocus();
            return true;
        }
        return false;
    });
    formCreate();
}

// Saves the boxes for a dialog destroyed without passing through done(); the child widgets still
// exist at this point, as QObject deletes them after this body. The global is cleared only while
// it points to this dialog, so that another instance's pointer is not lost.
Tform_hand_over::~Tform_hand_over()
{
    saveCheckBoxes();
    if (form_hand_over == this) form_hand_over = nullptr;
}

// Fills the boxes in two stages: the session, the settings and this machine's clock at once, then
// the server's time, the stored shift start and the expected cash when the read is in. The second
// stage overwrites the dates and the end time, and the start time only if one is stored.
void Tform_hand_over::formCreate()
{
    // The box texts at once; the lists when their drop-downs open.
    ComboBox_Cashier->setEditText(Session().Employee_Code);
    ComboBox_Cashier_Id->setEditText(Settings().Till_Id);
    ComboBox_Company_Name->setEditText(Settings().Shop_Name);
    Edit_Start_Time->setText(Session().Login_Time_Text);
    // Today by this machine's clock until the server's comes.
    const QDateTime here = QDateTime::currentDateTime();
    DateEdit_Start_Date->setDate(here.date());
    DateEdit_End_Date->setDate(here.date());
    Edit_End_Time->setText(here.time().toString(Program_Date_Formats().time));
    // The shift ends now by the server's clock; the opening's reads run off
    // the window's thread, the boxes filled once they are in.
    const QString cashier = ComboBox_Cashier->currentText().trimmed();
    // Taken here because widgets may be read only on the window's thread. The reader uses its
    // shop, cashier and till, and replaces both bounds with ones from the server's clock.
    const Handover_Window w = shiftWindow();
    const QString loginTime = Edit_Start_Time->text();
    Read_Value_And_Fill<Handover_Opening>(
        this,
        [cashier, shift = w, loginTime](Connection& c) {
            Handover_Window w = shift;
            Handover_Opening o;
            o.now = Server_Now(c);
            // On a database without this column the SELECT would fail and take the whole opening
            // read with it, so the column is looked up first. UPPER on both sides lets a cashier
            // typed as "a01" match a stored "A01".
            if (!cashier.isEmpty() && Column_Exists(c, QStringLiteral("KAI_SHI_SHI_JIAN"), QStringLiteral("YUAN_GONG_BIAO"))) {
                const auto r = Sql_Sole_Row(
                    c, QStringLiteral("Select KAI_SHI_SHI_JIAN from YUAN_GONG_BIAO where UPPER(DAI_MA)=UPPER(?)"), {cashier});
                if (r && !r->value(0).isNull()) o.shiftStart = r->value(0);
            }
            // The window as the boxes will show it: today's dates, the
            // shift's start and the server's now.
            const QString start = o.shiftStart.isValid()
                                      ? (o.shiftStart.typeId() == QMetaType::QTime
                                             ? o.shiftStart.toTime().toString(Program_Date_Formats().time)
                                             : o.shiftStart.toString())
                                      : loginTime;
            // Both bounds take the server's date. With 08:30:00 stored and the server at 17:45:10,
            // the texts passed on are "08:30:00" and "17:45:10" for that same day.
            w.start = Handover_Bound(o.now.date(), start, o.now);
            // The time goes through the program's format, as the box text does below, so a later
            // shiftWindow() over untouched boxes starts from the same text as this first sum.
            w.end = Handover_Bound(o.now.date(), o.now.time().toString(Program_Date_Formats().time), o.now);
            o.expected = Expected_Handover_Cash(c, w);
            return o;
        },
        [this](const Handover_Opening& o) {
            DateEdit_Start_Date->setDate(o.now.date());
            DateEdit_End_Date->setDate(o.now.date());
            Edit_End_Time->setText(o.now.time().toString(Program_Date_Formats().time));
            if (o.shiftStart.isValid()) {
                const QVariant& v = o.shiftStart;
                // A QTime is written in the program's time format, other types as their plain
                // text. The reader above makes the same choice for its start bound; change the two
                // together, or the box will show another start than the one summed.
                Edit_Start_Time->setText(v.typeId() == QMetaType::QTime ? v.toTime().toString(Program_Date_Formats().time)
                                                                          : v.toString());
            }
            if (o.expected) Edit_YING_JIAO_JIN_E->setText(Format_Money(*o.expected));
            // The over/short follows the figure it is taken from.
            Edit_SHI_JIAO_JIN_EChange();
        });
    // These two figures are calculated, so they are read-only, take the button colour to look it,
    // and are left out of the Tab order.
    for (QLineEdit* e : {Edit_YING_JIAO_JIN_E, Edit_CHANG_DUAN_KUAN_JIN_E}) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        e->setPalette(p);
        e->setFocusPolicy(Qt::NoFocus);
    }
    Edit_SHI_JIAO_JIN_E->setText(Format_Money(Currency()));
    Edit_SHI_JIAO_JIN_EChange();
    const TIniFile ini(Program_Path(Sort_Ini));
    CheckBox_Print_Receipt->setChecked(ini.ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_Print_Receipt"), false));
    CheckBox_Doubles->setChecked(ini.ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_Doubles"), false));
}

// Puts the cursor where the clerk has to type, with the zero amount selected so that the first
// digit replaces it.
void Tform_hand_over::FormShow()
{
    Edit_SHI_JIAO_JIN_E->setFocus();
    Edit_SHI_JIAO_JIN_E->selectAll();
}

// Takes the query's window from the boxes as they stand; call it on the window's thread. One
// reading of the clock serves both bounds, so two blank dates cannot get different moments. Unlike
// the opening read, this uses the local machine's clock.
Handover_Window Tform_hand_over::shiftWindow() const
{
    const QDateTime now = QDateTime::currentDateTime();
    Handover_Window w;
    w.shop = ComboBox_Company_Name->currentText().trimmed();
    w.cashier = ComboBox_Cashier->currentText().trimmed();
    w.till = ComboBox_Cashier_Id->currentText().trimmed();
    w.start = Handover_Bound(Date_Box_Day(DateEdit_Start_Date), Edit_Start_Time->text(), now);
    w.end = Handover_Bound(Date_Box_Day(DateEdit_End_Date), Edit_End_Time->text(), now);
    return w;
}

// Sums the expected cash again for the boxes' present values. They are copied before the wait, so
// the reader works on one fixed window. After a database error the old figure also stays, under
// the message shown.
void Tform_hand_over::Recalc_Expected_Cash()
{
    // Summed off the window's thread; given up, the figure stays as it was.
    const Handover_Window w = shiftWindow();
    auto expected = std::make_shared<Currency>();
    try {
        if (!Read_Waiting(this, [expected, w](Connection& c) { *expected = Expected_Handover_Cash(c, w); })) return;
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e));
        return;
    }
    Edit_YING_JIAO_JIN_E->setText(Format_Money(*expected));
    // The over/short follows the figure it is taken from.
    Edit_SHI_JIAO_JIN_EChange();
}

// Works from the two texts as displayed, not from numbers kept elsewhere, so the difference agrees
// with what the clerk sees. The expected box has no change signal connected, so code that sets it
// must call this itself.
void Tform_hand_over::Edit_SHI_JIAO_JIN_EChange()
{
    Edit_CHANG_DUAN_KUAN_JIN_E->setText(
        Format_Money(Handover_Over_Short(Edit_SHI_JIAO_JIN_E->text(), Edit_YING_JIAO_JIN_E->text())));
}

// Two copies imply printing, so ticking this ticks the other box. It hangs on clicked, which
// setChecked() does not emit, so loading the saved ticks in formCreate() leaves them as stored.
void Tform_hand_over::CheckBox_DoublesClick()
{
    if (CheckBox_Doubles->isChecked()) CheckBox_Print_Receipt->setChecked(true);
}

// Gathers the row to save from the boxes. The three amounts are read back from their texts, the
// over/short included, so the row holds the figures shown in the question. The times are parsed
// without a check here; BitBtn_OKClick() tests them before a new hand-over is sent.
Handover_Row Tform_hand_over::rowOfBoxes() const
{
    Handover_Row r;
    r.startTime = Parse_Time_Text(Edit_Start_Time->text());
    r.endTime = Parse_Time_Text(Edit_End_Time->text());
    r.shop = ComboBox_Company_Name->currentText().trimmed();
    r.cashier = ComboBox_Cashier->currentText().trimmed();
    r.till = ComboBox_Cashier_Id->currentText().trimmed();
    r.expected = Text_To_Currency(Edit_YING_JIAO_JIN_E->text());
    r.counted = Text_To_Currency(Edit_SHI_JIAO_JIN_E->text());
    r.overShort = Text_To_Currency(Edit_CHANG_DUAN_KUAN_JIN_E->text());
    // The business date is the end bound's: today when the box is blank.
    const QDate end = Date_Box_Day(DateEdit_End_Date);
    r.date = end.isValid() ? end : QDate::currentDate();
    // The logged-in employee, who may differ from the cashier, since that box can be changed.
    r.operatorCode = Session().Employee_Code;
    return r;
}

// Confirms, saves, and only after a successful save prints the slip, reloads the history list and
// closes. Each early return leaves the dialog open with its boxes as they are.
void Tform_hand_over::BitBtn_OKClick()
{
    const QString cashier = ComboBox_Cashier->currentText().trimmed();
    // The counted cash as typed ("320") stands in the question and on the slip as money ("320.00").
    Edit_SHI_JIAO_JIN_E->setText(Format_Money(Text_To_Currency(Edit_SHI_JIAO_JIN_E->text())));
    // A hand-over whose save's outcome was not known is sent again as it was
    // confirmed, without asking again.
    if (!m_handover.Kept()) {
        if (!Ask_Yes_No(Handover_Question(cashier, Edit_YING_JIAO_JIN_E->text(), Edit_SHI_JIAO_JIN_E->text(),
                                          Edit_CHANG_DUAN_KUAN_JIN_E->text()),
                        QStringLiteral("确认"), DialogDefault::Yes))
            return;
        // Checked after the question and before sending, because rowOfBoxes() would put an invalid
        // time into the row. The faulty box gets the focus. A kept hand-over skips this together
        // with the question, having been confirmed before.
        for (QLineEdit* e : {Edit_Start_Time, Edit_End_Time}) {
            if (!Parse_Time_Text(e->text()).isValid()) {
                Show_Message(QStringLiteral("“") + e->text() + QStringLiteral("”不是有效的时间，请输入时间，例如 08:30:00。"));
                e->setFocus();
                return;
            }
        }
    }
    std::optional<Kept_Document<Handover_Row>::Sent> sent;
    try {
        sent = m_handover.Send(rowOfBoxes(), [](Connection& c, const Handover_Row& r, Document_Send& send) -> qint64 {
            return Write_Handover(c, send, r);
        });
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("交班保存失败：")));
        return;
    }
    // No result means there is nothing to report as saved: no slip is printed and the dialog stays
    // open.
    if (!sent) return;
    // What was saved is the kept hand-over, while the boxes now hold other values. A slip made
    // from them would show figures that are not in the saved row, so this branch returns before
    // printing and before accept().
    if (sent->changed) {
        // The boxes changed after the hand-over that is saved now stay for the clerk.
        if (TModuleForm* history = Find_Module_Form(QStringLiteral("form_handovers"))) history->Reopen_List_Queries();
        Show_Message(Kept_Document_Sent_Text);
        return;
    }
    const QString slip = Handover_Slip({ComboBox_Company_Name->currentText(), ComboBox_Cashier_Id->currentText(),
                                        ComboBox_Cashier->currentText(), DateEdit_Start_Date->text(),
                                        Edit_Start_Time->text(), DateEdit_End_Date->text(), Edit_End_Time->text(),
                                        Edit_YING_JIAO_JIN_E->text(), Edit_SHI_JIAO_JIN_E->text(),
                                        Edit_CHANG_DUAN_KUAN_JIN_E->text()});
    // The second copy is a second print call inside this test, so the doubles box has no effect
    // while printing is unticked.
    if (CheckBox_Print_Receipt->isChecked()) {
        Print_Receipt(slip, 1);
        if (CheckBox_Doubles->isChecked()) Print_Receipt(slip, 1);
    }
    Show_Message(QStringLiteral("交班成功！"));
    if (TModuleForm* history = Find_Module_Form(QStringLiteral("form_handovers"))) history->Reopen_List_Queries();
    // Closing comes before the logout question, so done() has already stored the check boxes when
    // Relogin() starts. Nothing after this line reads the dialog's boxes.
    accept();
    if (Ask_Yes_No(QStringLiteral("注销登陆 ？"), QStringLiteral("确认"), DialogDefault::Yes))
        if (Main_Window_Link* main = Main_Window()) main->Relogin();
}

// Stores the two ticks once per dialog, as both done() and the destructor call it. The flag is set
// before the write, so a failed write gives one message and is not tried again on destruction. The
// error is caught here because an exception leaving the destructor would end the program.
void Tform_hand_over::saveCheckBoxes()
{
    if (m_saved) return;
    m_saved = true;
    try {
        TIniFile ini(Program_Path(Sort_Ini));
        ini.WriteBool(QStringLiteral("set"), QStringLiteral("CheckBox_Print_Receipt"), CheckBox_Print_Receipt->isChecked());
        ini.WriteBool(QStringLiteral("set"), QStringLiteral("CheckBox_Doubles"), CheckBox_Doubles->isChecked());
    } catch (const File_Write_Error& e) {
        Show_Message(e.message());
    }
}

// accept(), reject() and the title bar's close button all end in done(), so the ticks are kept
// after a cancel as well as after a hand-over.
void Tform_hand_over::done(int result)
{
    saveCheckBoxes();
    TDialogForm::done(result);
}
