#pragma once
// The payment window Tform_payment (global form_payment, component name
// "form_payment"): the tenders of a sale rung up in the sales window or of a
// member top-up, the change, and the settle commands. The window lives for
// one checkout: its caller creates it, fills the amount due, the business
// type and the member card, shows it modally, and it frees itself when it
// closes.
//
// Settling: every settle command runs Settle() with its own Settle_Command.
// The rows of a settlement are written in one transaction
// (checkout/settle.h); only after the commit do the drawer open, the receipt
// files get the stored receipt number, the receipt print and the sales
// window clear. A settlement that fails writes nothing, says why, and leaves
// the window open with its buttons working and the sale on screen.
//
// Rules that the original ran on entering and leaving a box are member
// functions here (Amount_Enter, Amount_Exit, ...); the keys and commands
// call them through Focus_Box, and focus changes made with the mouse reach
// the same functions.
#include "checkout/open_sale.h"
#include "checkout/receipt_exchange.h"
#include "checkout/settle.h"
#include "checkout/tender_rules.h"
#include "core/currency.h"

#include <QDateTime>
#include "window_base/dialog_form.h"

#include <QDialog>
#include <optional>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TZQuery;
struct Payment_Hand_Over;

// Whether the last payment window settled its sale or top-up: false when one
// opens, true once its settle is stored. The window is gone when its opener
// reads it.
extern bool Payment_Done;

// What the member window hands to the payment window for a top-up.
struct Top_Up_Hand_Over {
    QString caption;             // "会员充值 - ( " + label + card + " )"
    Currency amountDue;          // the amount paid for the top-up
    QString cardText;            // the card number typed for the top-up
    Settle_Top_Up topUp;         // the member selected and what is added to it
    // Runs after a settled top-up with the member as stored (the member
    // window reopens its list on the member).
    std::function<void(const Member_Values&)> afterTopUp;
};

// The sales window's hand-over: creates the payment window (unless one
// exists), applies the values in their order and shows it modally.
void Open_Payment_Window_For_Sale(const Payment_Hand_Over& h);
// The member window's hand-over; returns Payment_Done.
bool Open_Payment_Window_For_Top_Up(const Top_Up_Hand_Over& h);

// Sends the member the sale message (installed by the members unit; nothing
// is sent while none is installed): gateway host, port, card number.
using Member_Sale_Sms_Sender = std::function<void(const QString& host, int port, const QString& card)>;
void Set_Member_Sale_Sms_Sender(Member_Sale_Sms_Sender sender);

// The difference between the settle commands of the window.
struct Settle_Command {
    enum class Print { Receipt, Sales_Slip, Nothing };
    Print print = Print::Receipt;
    // The change may go into the member's account when its box is ticked.
    bool changeToMember = true;
    // Prints the sales slip (Print::Sales_Slip), after the commit, with the
    // stored receipt number.
    std::function<void(int receiptNumber)> printSlip;
    // A credit settle: the shortfall the debtor owes.
    std::optional<Settle_Debt> debt;
    // A credit settle: the tenders as typed, read before the debt was folded
    // into the cash box. The settle stores and prints these (the debt is
    // counted as cash by Write_Settlement; the receipt shows the cash as
    // tendered and the debt).
    std::optional<Settle_Payment> typed;
};

class Tform_payment : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_payment(QWidget* parent = nullptr);   // FormCreate
    ~Tform_payment() override;

    // --- tenders (TabSheet1 of PageControl1) --------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QLineEdit* Edit_YING_SHOU_JIN_E = nullptr;       // amount due (read-only)
    QLineEdit* Edit_XIAN_JIN_JIN_E = nullptr;        // cash
    QLineEdit* Edit_JIE_JI_KA_JIN_E = nullptr;       // WeChat
    QLineEdit* Edit_ZHI_PIAO_JIN_E = nullptr;        // Alipay
    QLabel* Label9 = nullptr;                        // "卡余额(F4)："
    QLineEdit* Edit_CHU_ZHI_KA_JIN_E = nullptr;      // stored value
    QLineEdit* Edit_XIN_YONG_KA_JIN_E = nullptr;     // credit card
    QLabel* Label7 = nullptr;                        // "找零："
    QLineEdit* Edit_ZHAO_LING_JIN_E = nullptr;       // change (read-only)
    QLabel* Label_LI_PIN_KA = nullptr;               // "礼 品 卡：" (hidden)
    QLineEdit* Edit_LI_PIN_KA_JIN_E = nullptr;       // gift card (hidden)
    QLineEdit* Edit_DIAN_ZI_ZHANG_HU_JIN_E = nullptr;   // e-account (hidden)
    // Hidden number boxes.
    QLineEdit* Edit_XIN_YONG_KA_HAO = nullptr;
    QLineEdit* Edit_JIE_JI_KA_HAO = nullptr;
    QLineEdit* Edit_ZHI_PIAO_HAO = nullptr;
    QLineEdit* Edit_CHU_ZHI_KA_HAO = nullptr;
    QLineEdit* Edit_LI_PIN_KA_HAO = nullptr;
    QLineEdit* Edit_DIAN_ZI_ZHANG_HU_HAO = nullptr;
    QComboBox* ComboBox_YE_WU_LEI_XING = nullptr;    // hidden: "0" sale, "1" top-up
    QPushButton* BitBtn_Qian_Zhang = nullptr;        // hidden, no action

    // --- below the tabs ----------------------------------------------------------------
    QCheckBox* CheckBox_Save_ZhaoLing = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Print_Order = nullptr;
    QPushButton* BitBtn_Debt = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QPushButton* BitBtn_Payment = nullptr;           // hidden
    QLabel* Label_Hint = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem2 = nullptr;                    // "结账不打票(End)"
    QAction* MenuItem1 = nullptr;                    // "欠账打销售单(F5)"
    QAction* MenuItem3 = nullptr;                    // "销售单预览打印(F7)"
    QAction* MenuItem_debet_not_receipt = nullptr;   // "欠账不打小票(F9)"
    QAction* MenuItem_debet_not_order = nullptr;     // "欠账不打销售单(F6)"

    TZQuery* ZQuery_LI_PIN_KA_BIAO = nullptr;        // the gift card of the gift-card tender
    TZQuery* ZQuery1 = nullptr;                      // pick lists

    // --- payment QR pictures (TabSheet2 to TabSheet4) ----------------------------------
    QGroupBox* GroupBox_WEI_XIN = nullptr;
    QLabel* Image_WEI_XIN = nullptr;
    QGroupBox* GroupBox_ZHI_FU_BAO = nullptr;
    QLabel* Image_ZHI_FU_BAO = nullptr;
    QLabel* Label_WEI_XIN = nullptr;                 // "  点击这里设置微信收款二维码  "
    QLabel* Label_ZHI_FU_BAO = nullptr;              // "  点击这里设置支付宝收款二维码  "

    // --- state -----------------------------------------------------------------------------
    // The amount due as the sale or the top-up hands it over; the box
    // Edit_YING_SHOU_JIN_E only shows it. Without one nothing can be settled.
    void Set_Amount_Due(Currency due);
    bool Has_Amount_Due() const { return m_amountDue.has_value(); }
    Currency Amount_Due() const { return m_amountDue.value_or(Currency()); }
    QString Payment_Member_Card;
    // The cashier may sell on credit: the debt button follows the change
    // (the sales window's hand-over sets it; a top-up never sells on credit).
    bool Credit_Sale_Allowed = false;
    bool Amounts_Validated = true;
    QDateTime Payment_Sale_Time;
    bool Payment_Sale_Time_Set = false;
    bool Payment_Receipt_Printed = false;
    int Payment_Receipt_Copies = 1;
    QString Payment_Till_Id;
    QString Payment_Sms_Host;
    int Payment_Sms_Port = 4002;
    Currency Payment_Paid_Amount;
    Currency Payment_Debt_Amount;
    // The receipt note typed for this payment (Insert).
    QString Payment_Receipt_Note;
    // Set by the member window for a top-up.
    std::optional<Top_Up_Hand_Over> Payment_Top_Up;

    // ComboBox_YE_WU_LEI_XING's item index: 0 sale, 1 member top-up.
    int Payment_Business_Type() const;
    // The tenders as the boxes hold them.
    Tenders Read_Tenders() const;
    Settle_Payment Read_Payment() const;

    // --- rules of the boxes --------------------------------------------------------------------
    // The change computation (each change of a tender box or of the amount due).
    void Amount_Change(QLineEdit* box);
    // The change box's rule (each change of its text).
    void Edit_ZHAO_LING_JIN_EChange();
    // Entering and leaving an amount box. Amount_Exit returns false when the
    // box's check failed (the box then keeps the focus).
    void Amount_Enter(QLineEdit* box);
    bool Amount_Exit(QLineEdit* box);
    // False when the amount had to be corrected (the message was shown).
    bool Edit_CHU_ZHI_KA_JIN_EExit();
    void Edit_LI_PIN_KA_HAOKeyPress();     // Enter in the gift card number box
    void Edit_LI_PIN_KA_JIN_EEnter();
    bool Edit_LI_PIN_KA_JIN_EExit();
    void Edit_CHU_ZHI_KA_HAOKeyPress();    // Enter in the stored-value card number box
    // Moves the focus to the control, running the leaving rule of the box
    // that had it and the entering rule of the new one. False when the
    // leaving rule kept the focus.
    bool Focus_Box(QWidget* control);

    // --- commands ------------------------------------------------------------------------------
    bool FormKeyDown(QKeyEvent* event);
    void Receipt_Note();                   // Insert
    void BitBtn_OKClick();                 // Enter: settle and print the receipt
    void BitBtn_CancelClick();             // Esc
    void BitBtn_Print_OrderClick();
    void BitBtn_PaymentClick();
    void BitBtn_DebtClick();
    void MenuItem1Click();
    void MenuItem3Click();
    void MenuItem_debet_not_receiptClick();
    void MenuItem_debet_not_orderClick();
    // The window stops staying on top of the others (the slip preview and
    // the print dialog come in front of it); it stays normal until it closes.
    void Make_Normal_Window();

    // --- payment QR pictures ---------------------------------------------------------------
    // The pictures as ER_WEI_MA_BIAO held them when the window was created,
    // or as this window stored them (JPEG file images; empty when none).
    QByteArray QR_WEI_XIN;
    QByteArray QR_ZHI_FU_BAO;
    void TabSheet2Show();                  // shows the WeChat picture
    void TabSheet3Show();                  // shows the Alipay picture
    // Replaces the WeChat (Alipay) picture: the administrator's password,
    // a picture file, stored as JPEG in ER_WEI_MA_BIAO. False when nothing
    // was stored.
    bool Label_WEI_XINClick();
    bool Label_ZHI_FU_BAOClick();

    // The one settle routine of the window.
    bool Settle(const Settle_Command& command);
    // The receipt hand-off of a sale just stored, made in memory from the
    // sale: the exchange files it replaces after the commit (its values,
    // its delivery, the items list in settle form, the last receipt and its
    // number), the receipt printed (its items in receipt form) and whether
    // the shipping file goes (a sale without a delivery). Nothing for a
    // top-up. A credit settle's command gives the tenders as typed and the
    // debtor.
    struct Settled_Receipt {
        QList<Receipt_File> files;
        QString printed;
        bool dropShippingFile = false;
    };
    Settled_Receipt Settled_Receipt_Of(int receiptNumber, const std::optional<Member_Values>& member,
                                       const Settle_Command& command = Settle_Command());
    // Told when the receipt files of a stored sale could not be written
    // (the reason follows on the next line).
    static inline const QString Receipt_Files_Not_Saved_Text =
        QStringLiteral("本单已经结账并保存，但小票文件没有写入，原来的小票文件保持不变：");
    // Closes "form_items", "form_members", "form_end_of_day", "form_reports"
    // after a sale.
    void Close_Stale_Forms();

    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery();
    void FormClose();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<Currency> m_amountDue;
    void buildWindow();
    void FormCreate();
    void Focus_Changed(QWidget* now);
    bool Leave_Current();
    // Runs the leaving check of the box that has the focus without leaving
    // it; false when the check failed or corrected the amount.
    bool Check_Current_Box();
    void Enter_Control(QWidget* control);
    void Set_Settle_Buttons(bool enabled);
    void Fix_Sale_Time();
    Settle_Request Build_Request(const Settle_Payment& p, Currency changeToMember,
                                 const std::optional<Settle_Debt>& debt) const;
    // Writes the request off the window's thread and finishes the payment
    // (After_Commit), or says why not.
    bool Write_Settle(const Settle_Command& command, Settle_Request request);
    void takeSaleTime(const std::optional<QDateTime>& time);
    // The window while a settle's outcome is not known: the tenders fixed,
    // no cancel, only the settle again.
    void Hold_Unknown_Settle();
    void After_Commit(const Settle_Command& command, const Settle_Result& result);
    void Close_Dialog(int result);
    // The four credit settles: with the sales slip or the receipt, printed
    // or not, and whether the credit button must be showing.
    enum class Credit_Print { Receipt, Sales_Slip, Nothing_Receipt, Nothing_Slip };
    void Credit_Settle(Credit_Print kind);
    void Build_QR_Pages();
    void Load_QR_Pictures();
    bool Replace_QR_Picture(bool weChat);
    void Show_QR_Picture(bool weChat);
    void Read_Till_Id();
    void Add_To_Pick_List(const char* column, const QString& entry, const std::optional<QString>& stored);
    QString Money_Text(Currency v) const;
    Open_Sale* Sales() const;
    bool Is_Amount_Box(QWidget* w) const;

    // A settle whose commit the lost link left unknown: sent again whole
    // by the next settle command, which first finds out whether it was
    // stored (Settle_Request::earlier).
    struct Unknown_Settle {
        Settle_Command command;
        Settle_Request request;
    };
    std::optional<Unknown_Settle> m_unknown;
    QPointer<QWidget> m_current;     // the box whose entering rule ran last
    bool m_closing = false;
    bool m_settled = false;
    bool m_writing = false;          // a settle is being written
    bool m_inFocusMove = false;
};

extern Tform_payment* form_payment;
