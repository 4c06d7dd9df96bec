// The settle of the payment window: the request, the one-transaction write,
// and what follows the commit (receipt, display, the open sale).
#include "checkout/unit_payment.h"
#include "widgets/window_reads.h"

#include "checkout/payment_window_helpers.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "core/user_texts.h"
#include "widgets/progress_window.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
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
#include <QFile>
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

// ============================================================================
// The settle
// ============================================================================

void Tform_payment::Fix_Sale_Time()
{
    if (Payment_Sale_Time_Set) return;
    // Read off the window's thread; given up, the time read as the window
    // opened stands.
    auto now = std::make_shared<QDateTime>();
    if (Read_Waiting(this, [now](Connection& c) { *now = Server_Now(c); }) && now->isValid()) Payment_Sale_Time = *now;
    Payment_Sale_Time_Set = true;
}

Settle_Request Tform_payment::Build_Request(const Settle_Payment& p, Currency changeToMember,
                                            const std::optional<Settle_Debt>& debt) const
{
    Settle_Request r;
    r.businessType = Payment_Business_Type();
    r.payment = p;
    r.paymentMemberCard = Payment_Member_Card;
    r.tillId = Payment_Till_Id;
    r.employee = Session().Employee_Code;
    r.shopName = Settings().Shop_Name;
    // Not fixed yet: the settle reads the server's clock (Stamp_Sale_Time).
    r.saleTime = Payment_Sale_Time;
    r.memberOverdraftAllowed = Settings().Member_Overdraft_Allowed;
    r.changeToMember = changeToMember;
    r.debt = debt;
    Open_Sale* s = Sales();
    if (r.businessType == 0 && s) {
        const Sale_Settlement open = s->Sale_For_Settlement();
        r.salesman = open.salesman;
        Settle_Sale sale = open.sale;
        // Without a date of its own the sale takes the sale time's.
        if (open.hasShipping) sale.shipping = Shipping_For_Settlement();
        r.sale = sale;
    } else if (s) {
        r.salesman = s->Salesman();
    }
    if (r.businessType == 1 && Payment_Top_Up) {
        r.topUp = Payment_Top_Up->topUp;
        r.topUp->typedCard = Payment_Top_Up->cardText;
    }
    return r;
}

bool Tform_payment::Settle(const Settle_Command& command)
{
    // A payment settles once. Whatever still reaches a command after the
    // commit (a key, a menu entry, a button left enabled when something
    // after the commit failed) writes nothing: the sale is stored already.
    if (m_settled) return false;
    // Nor while one is being written (it waits for the server off the
    // window's thread; whatever reaches a command meanwhile starts nothing).
    if (m_writing) return false;
    // A settle whose outcome is not known goes again as it was pressed,
    // whichever settle command runs now.
    if (m_unknown) {
        const Unknown_Settle again = *m_unknown;
        return Write_Settle(again.command, again.request);
    }
    // The box being typed in is checked here, whatever ran the command
    // (a click or a key that does not move the focus skips its leaving).
    if (!Amounts_Validated) return false;
    if (!Check_Current_Box()) return false;
    // An amount due is needed.
    if (!Has_Amount_Due()) {
        Show_Message(QStringLiteral("请输入应收金额。"));
        Focus_Box(Edit_YING_SHOU_JIN_E);
        return false;
    }
    // The tenders as typed (a credit settle has read them before folding
    // its debt into the cash box).
    const Settle_Payment payment = command.typed ? *command.typed : Read_Payment();
    const Tenders& t = payment.amounts;
    // The tenders must cover the amount due (a credit settle owes the
    // shortfall instead).
    const Currency owed = command.debt ? command.debt->amount : Currency();
    if (!Settle_Accepts(t.due, payment.change - owed)) {
        PageControl1->setCurrentWidget(TabSheet1);
        Beep(500, 100);
        Show_Message(Short_Payment_Text);
        m_inFocusMove = true;
        Edit_XIAN_JIN_JIN_E->setFocus(Qt::OtherFocusReason);
        m_inFocusMove = false;
        m_current = Edit_XIAN_JIN_JIN_E;
        Edit_XIAN_JIN_JIN_E->selectAll();
        return false;
    }
    const bool sale = Payment_Business_Type() == 0;
    // A card refunded only as a member's sale's refund, and no more than it.
    if (const QString refusal = Stored_Value_Sign_Refusal(t, sale && saleMember(Sales())); !refusal.isEmpty()) {
        Show_Message(refusal);
        Focus_Box(Edit_CHU_ZHI_KA_JIN_E);
        return false;
    }
    // A top-up of a card that is not the selected member writes nothing.
    if (!sale && (!Payment_Top_Up
                  || Payment_Top_Up->cardText.trimmed().toLower() != Payment_Top_Up->topUp.memberCard.trimmed().toLower())) {
        Show_Message(Top_Up_No_Member_Text);
        Payment_Done = false;
        Close_Dialog(QDialog::Rejected);
        return false;
    }
    // The change that goes into the member's account.
    Currency changeToMember;
    if (command.changeToMember && sale && payment.change > Currency() && !CheckBox_Save_ZhaoLing->isHidden()
        && CheckBox_Save_ZhaoLing->isChecked() && saleMember(Sales()))
        changeToMember = payment.change;
    return Write_Settle(command, Build_Request(payment, changeToMember, command.debt));
}

namespace {
// The sale time into the request, and into a sale without a date of its own.
void Stamp_Sale_Time(Settle_Request& r, const QDateTime& time)
{
    r.saleTime = time;
    if (r.sale && !r.sale->date.isValid()) r.sale->date = time.date();
}
} // namespace

bool Tform_payment::Write_Settle(const Settle_Command& command, Settle_Request request)
{
    // No second settle while this one runs.
    Set_Settle_Buttons(false);
    m_writing = true;
    const auto written = qScopeGuard([this] { m_writing = false; });
    // Everything stored, in one transaction, off the window's thread: the
    // windows paint and say so when the server keeps the settle waiting;
    // no key or click starts anything meanwhile. The sale time is the
    // server's, read there the first time (kept for a settle pressed again).
    Settle_Result result;
    const bool timeFixed = Payment_Sale_Time_Set;
    std::optional<QDateTime> timeRead;
    if (timeFixed) Stamp_Sale_Time(request, Payment_Sale_Time);
    try {
        Write_Waiting_In_Background(Shared_Connection(), Waiting_For_Server_Text(), [&](Connection& c) {
            if (!timeFixed) {
                timeRead = Server_Now(c);
                Stamp_Sale_Time(request, *timeRead);
            }
            result = Write_Settlement(c, request);
        });
    } catch (const Settle_Refused& e) {
        takeSaleTime(timeRead);
        // A refusal of the write itself (past the check of an earlier
        // settle) means nothing of the sale is stored: the window is the
        // cashier's again.
        if (m_unknown && e.message() != Earlier_Settle_Pending_Text) {
            m_unknown.reset();
            PageControl1->setEnabled(true);
        }
        Show_Message(e.message());
        Set_Settle_Buttons(true);
        if (m_unknown) Hold_Unknown_Settle();
        return false;
    } catch (const Settle_Outcome_Unknown& e) {
        takeSaleTime(timeRead);
        // The same settle goes again whole, first finding out whether it
        // was stored; until then the window keeps it.
        request.earlier = e.earlier();
        m_unknown = Unknown_Settle{command, request};
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
        Set_Settle_Buttons(true);
        Hold_Unknown_Settle();
        return false;
    } catch (const DbError& e) {
        takeSaleTime(timeRead);
        // A settle pressed again after its outcome was unknown may have been
        // stored: it does not say that it was not.
        const QString head = m_unknown ? QStringLiteral("还不能确定本单是否已经保存，请在数据库服务器恢复后再按结账。")
                                       : QStringLiteral("结账失败，本单没有保存，请重新结账。");
        Show_Message(head + kPaymentCrLf + User_Error_Text(e), QStringLiteral("错误"), DialogIcon::Error);
        Set_Settle_Buttons(true);
        if (m_unknown) Hold_Unknown_Settle();
        return false;
    }
    takeSaleTime(timeRead);
    // Paid.
    m_unknown.reset();
    Payment_Done = true;
    m_settled = true;
    if (request.changeToMember > Currency()) Edit_ZHAO_LING_JIN_E->setText(Money_Text(Currency()));
    After_Commit(command, result);
    return true;
}

void Tform_payment::takeSaleTime(const std::optional<QDateTime>& time)
{
    if (!time || Payment_Sale_Time_Set) return;
    Payment_Sale_Time = *time;
    Payment_Sale_Time_Set = true;
}

void Tform_payment::Hold_Unknown_Settle()
{
    // Until it is known whether the sale is stored, the settle goes again
    // as it was: the tenders stay as they are and the window stays open.
    PageControl1->setEnabled(false);
    for (QPushButton* b : {BitBtn_Cancel, BitBtn_Debt, BitBtn_Print_Order}) b->setEnabled(false);
    // Enter settles again.
    Focus_Box(BitBtn_OK);
}

void Tform_payment::After_Commit(const Settle_Command& command, const Settle_Result& result)
{
    const bool sale = Payment_Business_Type() == 0;
    const Tenders tenders = Read_Tenders();
    const Currency change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    // Printing and the files report their own problems; the sale is stored
    // and the window goes on to clear it.
    auto guarded = [](const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const File_Write_Error& e) {
            Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
        } catch (const DbError& e) {
            Show_Message(User_Error_Text(e), QStringLiteral("错误"), DialogIcon::Error);
        }
        return false;
    };
    // The receipt files written after the commit are copies of the stored
    // sale (the receipt browser rebuilds them from the database): they are
    // replaced whole and together, without waiting for the disk, as a
    // rebuilt receipt's are; when one cannot be written none is, the
    // previous receipt's files stay whole, and the cashier is told.
    auto replaceReceiptFiles = [](const QList<Receipt_File>& files) {
        const Unsynced_File_Saves copies;
        try {
            Replace_Receipt_Files(files);
            return true;
        } catch (const File_Write_Error& e) {
            Show_Message(Receipt_Files_Not_Saved_Text + kPaymentCrLf + e.message(), QStringLiteral("错误"),
                         DialogIcon::Error);
        }
        return false;
    };
    // The cash drawer opens.
    if (Settings().Open_Drawer_At_Checkout) Open_Cash_Drawer();
    // The sale's receipt with the stored number, composed from the sale
    // itself (never from files another sale may have left), its files
    // written, then printed.
    if (sale) {
        std::optional<Settled_Receipt> receipt;
        guarded([&] { receipt = Settled_Receipt_Of(result.receiptNumber, result.member, command); });
        if (receipt) {
            if (replaceReceiptFiles(receipt->files) && receipt->dropShippingFile) QFile::remove(Shipping_File_Path());
            if (command.print == Settle_Command::Print::Receipt && Settings().Print_Receipt_At_Checkout && !Payment_Receipt_Printed) {
                Payment_Receipt_Printed = true;
                Print_Receipt(receipt->printed, Payment_Receipt_Copies);
            }
        }
        if (command.print == Settle_Command::Print::Sales_Slip && Settings().Print_Receipt_At_Checkout
            && !Payment_Receipt_Printed && command.printSlip) {
            Payment_Receipt_Printed = true;
            command.printSlip(result.receiptNumber);
        }
    }
    // The customer display shows the change.
    if (Settings().Display_Enabled) {
        QThread::msleep(100);
        Customer_Display_Show(Settings().Display_Port, QStringLiteral("fff"), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Edit_ZHAO_LING_JIN_E->text(), Lamp_Change, Settings().Display_Baud);
    }
    Open_Sale* s = Sales();
    if (sale && s) {
        // The member row holds the member as stored now.
        if (saleMember(s)) guarded([&] { s->Refresh_Member(false); });
        // The level reached.
        if (result.levelCrossed && result.member) {
            const Member_Values& m = *result.member;
            Show_Message(QStringLiteral("会员：") + m.card + QStringLiteral(" ") + m.name + QStringLiteral(" ")
                         + QStringLiteral("升级成功。") + kPaymentCrLf + QStringLiteral("会员级别：") + m.level + kPaymentCrLf
                         + QStringLiteral("折 扣 率：") + Money_Text(m.rate) + kPaymentCrLf + QStringLiteral("积 分 比：")
                         + Money_Text(m.pointsRatio));
        }
        // The sales text message to the member.
        const QString card = s->Member_Card_Text();
        if (!card.isEmpty() && !Payment_Sms_Host.trimmed().isEmpty() && smsSender())
            smsSender()(Payment_Sms_Host, Payment_Sms_Port, card);
        // The receipt number and the amounts; the sale's delivery
        // details have been stored with it.
        // What was paid: a credit settle folded its debt into the cash box,
        // the tenders as typed are what the customer handed over.
        const Currency paid = command.typed ? command.typed->amounts.sum() : tenders.sum();
        s->Show_Paid_Sale(Paid_Sale{result.receiptNumber, tenders.due, paid, change});
        // The sales window empties for the next sale, or keeps the paid sale locked on screen.
        if (!Settings().Keep_Sales_List) s->Clear_Sale();
        else s->Lock_Paid_Sale();
    }
    if (!sale && Payment_Top_Up && result.member) {
        // The sales window showing the same member shows its new values.
        const QString card = Payment_Top_Up->cardText.trimmed();
        if (s && s->Member_Card_Text() == card) guarded([&] { s->Refresh_Member(true); });
        if (Payment_Top_Up->afterTopUp) Payment_Top_Up->afterTopUp(*result.member);
    }
    if (!sale && result.member) {
        // The top-up receipt.
        const Member_Values& m = *result.member;
        const QString rule = QString(27, QLatin1Char('-'));
        const Date_Formats formats = Program_Date_Formats();
        const QString receipt = QStringLiteral("会员充值") + kPaymentCrLf + rule + kPaymentCrLf + QStringLiteral("会员卡号：") + m.card + kPaymentCrLf
                + QStringLiteral("本次充值：") + Edit_YING_SHOU_JIN_E->text() + kPaymentCrLf + rule + kPaymentCrLf
                + QStringLiteral("当前卡金额：") + Money_Text(m.balance) + kPaymentCrLf + QStringLiteral("当前卡次数：")
                + Format_Money(Current_Quantity_Format(), m.times) + kPaymentCrLf + QStringLiteral("当前卡积分：")
                + Money_Text(m.points) + kPaymentCrLf + rule + kPaymentCrLf + Payment_Sale_Time.date().toString(formats.shortDate)
                + QStringLiteral(" ") + Payment_Sale_Time.time().toString(formats.time) + kPaymentCrLf + kPaymentCrLf + kPaymentCrLf;
        Payment_Receipt_Printed = false;
        if (Settings().Print_Receipt_At_Checkout) {
            Payment_Receipt_Printed = true;
            Print_Receipt(receipt, Payment_Receipt_Copies);
        }
        // The last receipt, for a reprint.
        replaceReceiptFiles({Last_Receipt_File(receipt)});
    }
    // Windows whose figures the sale changed are closed.
    if (sale) Close_Stale_Forms();
    Close_Dialog(QDialog::Accepted);
}

Tform_payment::Settled_Receipt Tform_payment::Settled_Receipt_Of(int receiptNumber, const std::optional<Member_Values>& member,
                                                                 const Settle_Command& command)
{
    Fix_Sale_Time();
    Settled_Receipt out;
    Open_Sale* s = Sales();
    if (Payment_Business_Type() != 0 || !s) return out;
    const Sale_Settlement open = s->Sale_For_Settlement();
    Sale_Receipt_Input in;
    in.receiptNumber = receiptNumber;
    in.saleTime = Payment_Sale_Time;
    in.cashier = open.cashierText;
    in.cashierId = open.tillText;
    in.subtotal = open.subtotalText;
    in.discount = open.discountText;
    in.discountRate = open.discountRateText;
    in.tax = open.taxText;
    in.shipping = open.shippingText;
    in.payable = Money_Text(Amount_Due());
    in.total = open.totalText;
    in.quantity = open.quantityText;
    // A credit sale's receipt shows the tenders as typed; its negative
    // change is the debt (Sale_Receipt_Text prints it as "Debt" and the
    // change as 0).
    in.tenders = command.typed ? command.typed->amounts : Read_Tenders();
    in.change = command.typed ? command.typed->change : Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    in.warehouse = open.warehouseText;
    in.salesman = open.salesmanText;
    in.receiptNote = Payment_Receipt_Note;
    if (const TDataSet* row = s->Sale_Member()) {
        const TDataSet& q = *row;
        in.member = true;
        in.memberCard = memberText(q, "KA_HAO");
        in.memberName = memberText(q, "XING_MING");
        in.currentPoints = open.pointsText;
        if (member) {
            in.totalPoints = member->points;
            in.cardBalance = member->balance;
            in.availableTimes = member->times;
        } else {
            in.totalPoints = memberMoney(q, "JI_FEN") + Text_To_Currency(open.pointsText);
            in.cardBalance = memberMoney(q, "JIN_E") - in.tenders.storedValue;
            in.availableTimes = memberMoney(q, "CI_SHU");
        }
    }
    Receipt_Entries entries = Sale_Receipt_Text(in);
    if (command.debt) {
        for (auto& [key, value] : entries) {
            if (key == QLatin1String("Debtor")) value = command.debt->debtor;
            else if (key == QLatin1String("Debtor Phone")) value = command.debt->phone;
        }
    }
    const Receipt_File text = Receipt_Text_File(entries);
    // The delivery of this sale: the details kept for it (the shared file
    // may hold another receipt's, left by a reprint), else what the file
    // holds; a sale without one prints none, and the file goes.
    QByteArray shipping;
    if (open.hasShipping && Open_Sale_Shipping()) {
        shipping = Shipping_File_Bytes(*Open_Sale_Shipping());
        out.files << Receipt_File{Shipping_File_Path(), shipping};
    } else if (open.hasShipping) {
        QFile f(Shipping_File_Path());
        if (f.open(QIODevice::ReadOnly)) shipping = f.readAll();
    } else {
        out.dropShippingFile = true;
    }
    // The printed receipt lists the lines in receipt form; the items file
    // and the last receipt keep the settle form.
    const QList<Sale_Line_Values> lines = open.sale.lines;
    const Receipt_File printedItems = Items_List_File(Items_List_Of(lines, Items_List_Form::Receipt));
    const Receipt_File settledItems = Items_List_File(Items_List_Of(lines, Items_List_Form::Settle));
    const QString templ = Settings().Receipt_Template;
    out.printed = Compose_Receipt(templ, Settings().Receipt_Title, Settings().Receipt_Message,
                                  Receipt_Exchange_Files{text.bytes, shipping, printedItems.bytes});
    const QString last = Compose_Receipt(templ, Settings().Receipt_Title, Settings().Receipt_Message,
                                         Receipt_Exchange_Files{text.bytes, shipping, settledItems.bytes});
    out.files << text << settledItems << Last_Receipt_File(last) << Last_Receipt_Id_File(receiptNumber);
    return out;
}

void Tform_payment::Close_Stale_Forms()
{
    if (Payment_Business_Type() != 0) return;
    for (const char* name : {"form_items", "form_members", "form_end_of_day", "form_reports"}) {
        QWidget* w = Find_Component(QString::fromLatin1(name));
        if (!w) continue;
        if (auto* m = qobject_cast<TModuleForm*>(w)) m->Close_Form();
        else w->close();
    }
}
