#pragma once
// The open sale as the windows that settle or change it see it: the payment
// window and the delivery details dialog today; returns, held orders, the
// item picker, the line editor and the slip and credit settles later. The
// sales window implements this interface next to TModuleForm and
// Sales_Window_Link:
//
//     class Tform_sales : public TModuleForm, public Sales_Window_Link, public Open_Sale { ... };
//
// and nobody outside the sales window reads or sets its controls. The
// interface lives here, below the sales window, so that the checkout never
// includes the sales window's headers.
#include "checkout/settle.h"
#include "core/currency.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_model.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
struct Item_Record_Values;
struct No_Barcode_Values;
struct Picked_Line_Terms;

// The sale as it stands, for the settle and for its receipt.
struct Sale_Settlement {
    // Lines, member card and id, cashier, till, totals, date and warehouse;
    // without the delivery details (the payment window adds them).
    Settle_Sale sale;
    QString salesman;            // the salesman box, trimmed
    bool hasShipping = false;    // the sale shows delivery details
    // The boxes' texts as shown, which the receipt prints.
    QString cashierText;
    QString tillText;
    QString subtotalText;
    QString discountText;
    QString discountRateText;
    QString taxText;
    QString shippingText;
    QString totalText;
    QString quantityText;
    QString pointsText;
    QString warehouseText;
    QString salesmanText;
    QString saleDateText;        // the sale date box as displayed
};

// What the sales window shows of a sale that has just been stored.
struct Paid_Sale {
    int receiptNumber = 0;
    Currency due;       // the amount due
    Currency paid;      // the sum of the tenders
    Currency change;    // the change given
};

// The sales window's line commands that a document grid (held orders,
// returns and exchanges) offers as well.
enum class Sale_Line_Command {
    Edit_Quantity,
    Edit_Price,
    Edit_Amount,
    Edit_Discount_Rate,
    Edit_Discount,
    Quantity_Add,
    Quantity_Reduce,
    No_Tax,
    Do_Tax,
    Set_Gift,
    Cancel_Gift,
};

class Open_Sale {
public:
    virtual ~Open_Sale() = default;

    // --- reading the sale -------------------------------------------------------
    virtual Sale_Settlement Sale_For_Settlement() const = 0;
    // The table that shows the sale's lines (the sales slip prints it).
    virtual TDataSet& Sale_Lines() = 0;
    // The salesman box, trimmed (without reading the lines).
    virtual QString Salesman() const = 0;
    // The card typed for the sale, trimmed (empty without a member).
    virtual QString Member_Card_Text() const = 0;
    // The member row the window holds (exactly one row), or null. With
    // typedCardOnly, only while a card is typed as well.
    virtual TDataSet* Sale_Member(bool typedCardOnly = true) = 0;
    // The member box of the sales window is shown.
    virtual bool Member_Info_Shown() const = 0;
    virtual QString Shop_Name_Text() const = 0;      // trimmed
    virtual QString Till_Text() const = 0;           // trimmed
    // The window shows item pictures where the delivery details stand.
    virtual bool Is_Picture_Mode() const = 0;
    // The lines may be changed (false while a paid sale stays on screen).
    virtual bool Is_Sale_Open() const = 0;
    virtual QString Shipping_Fee_Text() const = 0;
    virtual bool Has_Shipping() const = 0;
    // The open sale as the window holds it (its lines, header and terms).
    virtual const Sale_Model& Open_Sale_Model() const = 0;
    // The salesmen a line or the whole sale may be given (the salesman box's list).
    virtual QStringList Salesman_Choices() const = 0;
    // How the till searches what is typed for a sale, which the return and
    // exchange entries follow: the pinyin switch; the warehouse the sale's
    // box filters on (empty: every warehouse, or the shop keeps none);
    // whether that box picks the lines' warehouse (the hit list then shows none).
    virtual bool Pinyin_Search_On() const = 0;
    virtual QString Warehouse_Filter() const = 0;
    virtual bool Warehouse_Picked() const = 0;
    // Whether the sales window offers the line command (the cashier's rights
    // and the shop's tax menu decide); a document grid shows its own entry
    // of the command as the sales window does.
    virtual bool Line_Command_Shown(Sale_Line_Command command) const = 0;

    // --- changing the sale --------------------------------------------------
    // Looks the typed card up as the window's own member search does and
    // returns the card box's text afterwards.
    virtual QString Find_Member(const QString& card) = 0;
    // Reads the member row again (after the settle stored it); with
    // showInformation, the member box shows the new values too.
    virtual void Refresh_Member(bool showInformation) = 0;
    // Gives every line the note.
    virtual void Set_Line_Notes(const QString& note) = 0;
    // Shows the sale's delivery details and takes their fee into the totals.
    virtual void Show_Shipping(const QString& caption, Currency fee) = 0;
    // The sale is stored: shows its receipt number and amounts and forgets
    // its delivery details.
    virtual void Show_Paid_Sale(const Paid_Sale& paid) = 0;
    // Keeps the paid sale on screen with every box locked.
    virtual void Lock_Paid_Sale() = 0;
    // Empties the window for the next sale.
    virtual void Clear_Sale() = 0;
    // Puts the focus back into the item entry.
    virtual void Focus_Entry() = 0;

    // --- lines built elsewhere (the item picker) -------------------------------
    // What a line built for the sale reads of its boxes.
    struct Line_Settings {
        int priceType = 0;          // 0 retail, 1 member, 2 wholesale, 3 employee; -1 none
        QString discountRateText;   // the sale-level discount rate box
        QString cashier;            // the cashier box
        QString till;               // the till box
        QDate date;                 // the sale's date
    };
    virtual Line_Settings Sale_Line_Settings() const = 0;
    // The text of the item entry box (a scale barcode typed before choosing).
    virtual QString Entry_Text() const = 0;
    // Empties the item entry box and puts the focus into it.
    virtual void Clear_Entry() = 0;
    // Puts a picked item's line on the sale (Picked_Item_Line, grown onto
    // the item's line when the terms merge the same item) through the sale's
    // line check; false when it was refused.
    virtual bool Add_Picked_Line(const Item_Record_Values& item, const Picked_Line_Terms& terms) = 0;
    // Puts a line sold without a barcode on the sale (the no-barcode dialog)
    // through the sale's line check; false when it was refused.
    virtual bool Add_No_Barcode_Line(No_Barcode_Values values) = 0;
    // Puts the lines of a return and an exchange on the sale after its own,
    // all or none, each through the sale's line check (each refusal shown).
    // The positions of the lines refused; empty when every line was added.
    virtual QList<int> Add_Returned_Lines(const QList<Order_Money_Line>& lines) = 0;
    // Takes back the lines of a held order (the take-back window): a sale
    // with lines is held first, the lines go on each through the sale's line
    // check, then the sale-level values of the last line taken back (member
    // card and member, till, warehouse, promo code, the order rate and the
    // sum of the lines' discounts) and the totals. The positions of the
    // lines refused; empty when every line was taken back.
    virtual QList<int> Take_Back_Held_Lines(const QList<Order_Money_Line>& lines) = 0;
};

// --- the hand-over to the payment window ----------------------------------------
// What the sales window sets on the payment window before showing it
// modally, in this order: its caption, the amount due (what the sale's lines
// come to, which Edit_YING_SHOU_JIN_E shows), ComboBox_YE_WU_LEI_XING item
// index (0: sale), when a member is loaded Edit_CHU_ZHI_KA_HAO (the card
// box's text, read-only and disabled), and Payment_Member_Card (the trimmed
// card, also when empty). Whether the cashier may sell on credit comes with
// it, before anything else (the window's Credit_Sale_Allowed).
struct Payment_Hand_Over {
    QString caption;
    Currency amountDue;
    int businessType = 0;
    bool memberCardLocked = false;
    QString memberCardText;
    QString paymentMemberCard;
    bool creditSaleAllowed = false;
};
// Creates the payment window ("form_payment", owner the application), applies
// the hand-over and shows it modally; the payment window settles the sale by
// itself. Installed by the payment window's unit (tests install their own);
// without one the sales window says that checkout is not available.
using Payment_Window_Opener = std::function<void(const Payment_Hand_Over&)>;
void Set_Payment_Window_Opener(Payment_Window_Opener opener);
// The installed opener (empty when none).
const Payment_Window_Opener& Installed_Payment_Window_Opener();

// The open sales window, or null.
Open_Sale* Open_Sale_Window();
