// The payment window: its callers, creation, the boxes it reads, showing and
// closing. Its other features live beside it: payment_layout.cpp (widget
// tree), payment_boxes.cpp (rules and focus of the boxes),
// payment_commands.cpp (keys and commands) and payment_settle.cpp (the settle).
#include "checkout/unit_payment.h"
#include "widgets/window_fill.h"

#include "checkout/payment_window_helpers.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "core/lookup_statements.h"
#include "core/user_texts.h"
#include "core/dataset.h"
#include "core/document.h"
#include "widgets/database_wait.h"
#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "widgets/till_identity.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "window_base/employee_rights.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

using namespace Payment_Window_Detail;

Tform_payment* form_payment = nullptr;
bool Payment_Done = false;

namespace {

// The sales window hands its sales to this window.
const bool g_openerInstalled = [] {
    Set_Payment_Window_Opener(&Open_Payment_Window_For_Sale);
    return true;
}();

} // namespace

void Set_Member_Sale_Sms_Sender(Member_Sale_Sms_Sender sender) { smsSender() = std::move(sender); }

// ============================================================================
// Callers
// ============================================================================

void Open_Payment_Window_For_Sale(const Payment_Hand_Over& h)
{
    if (Find_Component(QStringLiteral("form_payment"))) return;
    auto* f = new Tform_payment;
    f->Credit_Sale_Allowed = h.creditSaleAllowed;
    f->setWindowTitle(h.caption);
    f->Set_Amount_Due(h.amountDue);
    f->ComboBox_YE_WU_LEI_XING->setCurrentIndex(h.businessType);
    if (h.memberCardLocked) {
        f->Edit_CHU_ZHI_KA_HAO->setText(h.memberCardText);
        f->Edit_CHU_ZHI_KA_HAO->setReadOnly(true);
        f->Edit_CHU_ZHI_KA_HAO->setEnabled(false);
    }
    f->Payment_Member_Card = h.paymentMemberCard;
    f->exec();   // frees the window when it closes
}

bool Open_Payment_Window_For_Top_Up(const Top_Up_Hand_Over& h)
{
    if (Find_Component(QStringLiteral("form_payment"))) return false;
    // The money is booked under this shop and till: asked on a new machine.
    Payment_Done = false;
    if (!Ensure_Till_Identity()) return false;
    auto* f = new Tform_payment;
    f->setWindowTitle(h.caption);
    f->Set_Amount_Due(h.amountDue);
    f->ComboBox_YE_WU_LEI_XING->setCurrentIndex(1);
    f->Edit_CHU_ZHI_KA_JIN_E->setReadOnly(true);
    f->Edit_CHU_ZHI_KA_HAO->setText(h.cardText);
    f->Payment_Member_Card = h.cardText.trimmed();
    f->Payment_Top_Up = h;
    f->exec();
    return Payment_Done;
}

// ============================================================================
// Creation
// ============================================================================

Tform_payment::Tform_payment(QWidget* parent) : TDialogForm(QStringLiteral("form_payment"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    FormCreate();
    // Published only once it is whole: a failing FormCreate (the server's
    // time) must not leave the global pointing at a dead window.
    form_payment = this;
}

Tform_payment::~Tform_payment()
{
    if (form_payment == this) form_payment = nullptr;
}

void Tform_payment::FormCreate()
{
    // Nothing paid, owed or timed yet.
    Payment_Paid_Amount = Currency();
    Payment_Debt_Amount = Currency();
    Payment_Receipt_Copies = 1;
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move((s.width() - width()) / 2, (s.height() - height()) / 2 - 70);
    }
    Payment_Receipt_Printed = false;
    Payment_Sale_Time_Set = false;
    // The server's time as the window opens, read with its opening (the
    // settle reads it again as it writes); this machine's until then.
    Payment_Sale_Time = QDateTime::currentDateTime();
    if (Shared_Connection().isConnected())
        Read_Value_And_Fill<QDateTime>(this, [](Connection& c) { return Server_Now(c); }, [this](const QDateTime& now) {
            if (!Payment_Sale_Time_Set) Payment_Sale_Time = now;
        });
    // The receipts folder exists.
    Program_Dir(QStringLiteral("receipts"));
    // No box has refused its amount yet.
    Amounts_Validated = true;
    // The business types: 0 a sale, 1 a member top-up.
    ComboBox_YE_WU_LEI_XING->clear();
    ComboBox_YE_WU_LEI_XING->addItems({QStringLiteral("0"), QStringLiteral("1")});
    // A fixed-size dialog that stays on top.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Not paid until a settle succeeds.
    Payment_Done = false;
    // The card tenders start at zero.
    Edit_XIN_YONG_KA_JIN_E->setText(Money_Text(Currency()));
    Edit_CHU_ZHI_KA_JIN_E->setText(Money_Text(Currency()));
    // The change and the amount due are not typed; credit sales only with
    // their right.
    Edit_ZHAO_LING_JIN_E->setReadOnly(true);
    BitBtn_Debt->setVisible(Employee_Has_Right(Right_Name("Q_QIAN_ZHANG_XIAO_SHOU").Text()));
    MenuItem1->setVisible(!BitBtn_Debt->isHidden());
    Edit_YING_SHOU_JIN_E->setReadOnly(true);
    // The shop's payment QR pictures.
    Load_QR_Pictures();
    // The gateway of the sale text message.
    TIniFile sms(Program_Path(QStringLiteral("sms.ini")));
    Payment_Sms_Host = sms.ReadString(QStringLiteral("set"), QStringLiteral("ghostname"), QString());
    Payment_Sms_Port = sms.ReadInteger(QStringLiteral("set"), QStringLiteral("gport"), 4002);
}

// ============================================================================
// Small helpers
// ============================================================================

QString Tform_payment::Money_Text(Currency v) const { return Format_Money(Current_Money_Format(), v); }

void Tform_payment::Set_Amount_Due(Currency due)
{
    m_amountDue = due;
    Edit_YING_SHOU_JIN_E->setText(Money_Text(due));
}

Open_Sale* Tform_payment::Sales() const { return Open_Sale_Window(); }

int Tform_payment::Payment_Business_Type() const { return ComboBox_YE_WU_LEI_XING->currentIndex(); }

Tenders Tform_payment::Read_Tenders() const
{
    Tenders t;
    t.due = Amount_Due();
    t.cash = Text_To_Currency(Edit_XIAN_JIN_JIN_E->text());
    t.creditCard = Text_To_Currency(Edit_XIN_YONG_KA_JIN_E->text());
    t.debitCard = Text_To_Currency(Edit_JIE_JI_KA_JIN_E->text());
    t.cheque = Text_To_Currency(Edit_ZHI_PIAO_JIN_E->text());
    t.storedValue = Text_To_Currency(Edit_CHU_ZHI_KA_JIN_E->text());
    t.giftCard = Text_To_Currency(Edit_LI_PIN_KA_JIN_E->text());
    t.eAccount = Text_To_Currency(Edit_DIAN_ZI_ZHANG_HU_JIN_E->text());
    return t;
}

Settle_Payment Tform_payment::Read_Payment() const
{
    Settle_Payment p;
    p.amounts = Read_Tenders();
    p.change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    p.creditCardNo = Edit_XIN_YONG_KA_HAO->text();
    p.debitCardNo = Edit_JIE_JI_KA_HAO->text();
    p.chequeNo = Edit_ZHI_PIAO_HAO->text();
    p.giftCardNo = Edit_LI_PIN_KA_HAO->text();
    p.storedValueCardNo = Edit_CHU_ZHI_KA_HAO->text();
    p.eAccountNo = Edit_DIAN_ZI_ZHANG_HU_HAO->text();
    if (ZQuery_LI_PIN_KA_BIAO->Active() && ZQuery_LI_PIN_KA_BIAO->RecordCount() == 1)
        p.giftCardId = ZQuery_LI_PIN_KA_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger();
    return p;
}

bool Tform_payment::Is_Amount_Box(QWidget* w) const
{
    return w == Edit_YING_SHOU_JIN_E || w == Edit_XIAN_JIN_JIN_E || w == Edit_JIE_JI_KA_JIN_E
        || w == Edit_ZHI_PIAO_JIN_E || w == Edit_CHU_ZHI_KA_JIN_E || w == Edit_XIN_YONG_KA_JIN_E
        || w == Edit_DIAN_ZI_ZHANG_HU_JIN_E || w == Edit_ZHAO_LING_JIN_E;
}

// ============================================================================
// Showing and closing
// ============================================================================

void Tform_payment::Read_Till_Id()
{
    Payment_Till_Id = TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini")))
                          .ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    if (Open_Sale* s = Sales()) Payment_Till_Id = s->Till_Text();
}

namespace {
// A pick list's stored text (a blob column may come as bytes).
QString pickListText(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}
} // namespace

void Tform_payment::Add_To_Pick_List(const char* column, const QString& entry, const std::optional<QString>& stored)
{
    if (entry.trimmed().isEmpty()) return;
    // Asked at every checkout, written only when the entry is new: the list
    // as the window's opening read it decides, so a checkout whose entries
    // are known writes nothing.
    if (stored && Text_In_List(entry, *stored)) return;
    const QString col = QString::fromLatin1(column);
    // The list read again and written in one transaction on the window's
    // write road, off its thread (another till may have added to it); a pick
    // list entry never stops the checkout.
    try {
        Run_Write_Waiting(
            [col, entry](Connection& w) {
                Write_Document(w, [&] {
                    QSqlQuery q = Sql_Exec(w, QStringLiteral("Select %1 from SHU_XING_BIAO").arg(col));
                    const bool hasRow = q.next();
                    const QString list = hasRow ? pickListText(q.value(0)) : QString();
                    if (Text_In_List(entry, list)) return;
                    const QString value =
                        list.trimmed().isEmpty() ? entry.trimmed() : list.trimmed() + kPaymentCrLf + entry.trimmed();
                    Sql_Exec(w,
                             hasRow ? QStringLiteral("UPDATE SHU_XING_BIAO SET %1 = ?").arg(col)
                                    : QStringLiteral("INSERT INTO SHU_XING_BIAO (%1) VALUES (?)").arg(col),
                             {value.toUtf8()});
                });
            },
            QString());
    } catch (const DbError&) {
    }
}

void Tform_payment::FormShow()
{
    const bool topUp = Payment_Business_Type() == 1;
    Open_Sale* s = Sales();
    // The cash page comes first.
    PageControl1->setCurrentWidget(TabSheet1);
    // A top-up is never a credit sale.
    if (topUp) {
        BitBtn_Debt->hide();
        MenuItem1->setVisible(false);
    }
    // The till, the receipt copies and the last choice of paying change into
    // the member account.
    Read_Till_Id();
    Payment_Receipt_Copies = TIniFile(Program_Path(QStringLiteral("Privates\\Printer.ini")))
                                 .ReadInteger(QStringLiteral("Printer"), QStringLiteral("iCopies"), 1);
    CheckBox_Save_ZhaoLing->setChecked(TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
                                           .ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_Save_ZhaoLing"), false));
    // The change goes into the account only of a sale with a member card.
    if (topUp) CheckBox_Save_ZhaoLing->hide();
    else CheckBox_Save_ZhaoLing->setVisible(s && !s->Member_Card_Text().isEmpty());
    // The amount due in red.
    setTextColour(Edit_YING_SHOU_JIN_E, Qt::red);
    // The cash box takes the focus, holding the amount due where the
    // settings ask for it (and always for a refund).
    Edit_XIAN_JIN_JIN_E->setEnabled(true);
    Edit_XIAN_JIN_JIN_E->setText(Money_Text(Currency()));
    const Currency due = Amount_Due();
    if (Has_Amount_Due() && (Settings().Cash_Equals_Payable || due < Currency())) Edit_XIAN_JIN_JIN_E->setText(Money_Text(due));
    m_inFocusMove = true;
    Edit_XIAN_JIN_JIN_E->setFocus(Qt::OtherFocusReason);
    m_inFocusMove = false;
    m_current = Edit_XIAN_JIN_JIN_E;
    Color_On_Enter(Edit_XIAN_JIN_JIN_E, Look().Edit_Enter_Color);
    Edit_XIAN_JIN_JIN_E->selectAll();
    // The hint that no receipt is printed.
    Label_Hint->setVisible(!Settings().Print_Receipt_At_Checkout);
    // The settings as stored now, read off the window's thread with the
    // window's opening (widgets/window_fill.h); what follows uses them.
    if (Shared_Connection().isConnected())
        Read_Value_And_Fill<Shop_Settings>(
            this, [from = Settings()](Connection& c) { return Read_Global_Settings(c, from); },
            [](const Shop_Settings& read) { Install_Global_Settings(read, Shared_Connection()); });
    // The shop's and the tills' pick lists, read with the opening.
    struct Stored_Lists {
        std::optional<QString> shops, tills;
    };
    auto lists = std::make_shared<Stored_Lists>();
    const auto readLists = [lists](Connection& c) {
        const Lookup_Rows found = Read_Small(c, QStringLiteral("Select GONG_SI_MING_CHENG, SHOU_YIN_TAI from SHU_XING_BIAO"), {}, 1);
        lists->shops = found.rows.isEmpty() ? QString() : pickListText(found.rows.constFirst().value(0));
        lists->tills = found.rows.isEmpty() ? QString() : pickListText(found.rows.constFirst().value(1));
    };
    Read_And_Fill(this, Shared_Connection().isConnected() ? std::function<void(Connection&)>(readLists) : nullptr,
                  [this, s, lists] {
        // The shop name and the member balance from the open sale.
        if (s) {
            Change_Settings().Shop_Name = s->Shop_Name_Text();
            const bool shown = s->Member_Info_Shown();
            Label9->setVisible(shown);
            Edit_CHU_ZHI_KA_JIN_E->setVisible(shown);
            if (const TDataSet* row = s->Sale_Member(false)) {
                const Currency balance = memberMoney(*row, "JIN_E");
                if (balance > Currency()) {
                    setWindowTitle(windowTitle() + QStringLiteral(" - ") + QStringLiteral("卡余额：") + Money_Text(balance));
                    QPalette p = Label9->palette();
                    p.setColor(QPalette::WindowText, Qt::red);
                    Label9->setPalette(p);
                }
            }
        }
        // The shop name and the till join their pick lists.
        try {
            Add_To_Pick_List("GONG_SI_MING_CHENG", Settings().Shop_Name, lists->shops);
            Add_To_Pick_List("SHOU_YIN_TAI", Payment_Till_Id, lists->tills);
        } catch (const DbError& e) {
            Show_Message(User_Error_Text(e), QStringLiteral("错误"), DialogIcon::Error);
        }
        // The stored colours of the amount due box.
        TIniFile colours(Program_Path(QStringLiteral("Privates\\colors.ini")));
        if (colours.ValueExists(QStringLiteral("set"), QStringLiteral("edit.total.color")))
            if (auto c = storedColour(colours.ReadInteger(QStringLiteral("set"), QStringLiteral("edit.total.color"), -1)))
                setBackground(Edit_YING_SHOU_JIN_E, *c);
        if (colours.ValueExists(QStringLiteral("set"), QStringLiteral("edit.total.font.color")))
            if (auto c = storedColour(colours.ReadInteger(QStringLiteral("set"), QStringLiteral("edit.total.font.color"), -1)))
                setTextColour(Edit_YING_SHOU_JIN_E, *c);
    });
}

void Tform_payment::FormActivate() { Read_Till_Id(); }

void Tform_payment::FormCloseQuery()
{
    // Written when it changed (the window closes after every settle).
    TIniFile shown(Program_Path(QStringLiteral("Privates\\panelshow.ini")));
    const QString section = QStringLiteral("set"), key = QStringLiteral("CheckBox_Save_ZhaoLing");
    const bool checked = CheckBox_Save_ZhaoLing->isChecked();
    if (!shown.ValueExists(section, key) || shown.ReadBool(section, key, !checked) != checked)
        shown.WriteBool(section, key, checked);
}

void Tform_payment::FormClose()
{
    // A cancelled payment leaves the open sale, and its delivery details,
    // as they were; a settled sale has stored them (After_Commit).
    if (Open_Sale* s = Sales()) s->Focus_Entry();
}

void Tform_payment::Close_Dialog(int result)
{
    if (m_closing) return;
    m_closing = true;
    FormCloseQuery();
    FormClose();
    setProperty("corvane_closed", true);
    done(result);
}

void Tform_payment::reject()
{
    // Esc that no control took: the sale of a settle whose outcome is not
    // known stays (as at the window's cancel).
    if (!m_closing && m_unknown) {
        Show_Message(Settle_Outcome_Unknown_Text);
        return;
    }
    TDialogForm::reject();
}

void Tform_payment::closeEvent(QCloseEvent* event)
{
    // The window's close button while a settle's outcome is not known: the
    // sale may be stored, it is not given back to the sales window.
    if (!m_closing && m_unknown && event->spontaneous()) {
        event->ignore();
        Show_Message(Settle_Outcome_Unknown_Text);
        return;
    }
    if (!m_closing) {
        m_closing = true;
        Payment_Done = Payment_Done && m_settled;
        FormCloseQuery();
        FormClose();
        setProperty("corvane_closed", true);
    }
    QDialog::closeEvent(event);
}
