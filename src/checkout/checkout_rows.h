#pragma once
// The rows a settlement adds and the changes it makes to existing rows,
// column by column: the payment row of a sale or a top-up and the row that
// pays a sale's change into the member's account (ZHI_FU_BIAO), the shipping
// row (SONG_HUO_BIAO), one row per sale line (XIAO_SHOU_BIAO), the debt of a
// credit sale (QIAN_ZHANG_BIAO), and the changes to stock, members and gift
// cards.
//
// Every writer runs on the connection it is given and joins the transaction
// open there; none opens, commits or rolls back one. Stock, balances, points,
// counters and gift-card amounts change by relative updates
// ("SET X = COALESCE(X,0) - ?"), so two tills changing one row never lose
// a change. Values reach the statements only as bound parameters.
#include "checkout/shipping_details.h"
#include "core/connection.h"
#include "core/currency.h"
#include "sale_model/order_money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

class TDataSet;

// One ZHI_FU_BIAO row.
struct Payment_Row {
    int businessType = 0;          // YE_WU_LEI_XING: 0 sale, 1 top-up or change paid into the account
    int receiptNumber = 0;         // LIU_SHUI_HAO (0 for a top-up)
    QString memberCard;            // HUI_YUAN_KA_HAO
    Currency cash;                 // XIAN_JIN_JIN_E
    Currency creditCard;           // XIN_YONG_KA_JIN_E
    QString creditCardNo;          // XIN_YONG_KA_HAO
    Currency debitCard;            // JIE_JI_KA_JIN_E
    QString debitCardNo;
    Currency cheque;               // ZHI_PIAO_JIN_E
    QString chequeNo;
    Currency giftCard;             // LI_PIN_KA_JIN_E
    QString giftCardNo;            // LI_PIN_KA_KA_HAO
    Currency storedValue;          // CHU_ZHI_KA_JIN_E
    QString storedValueCardNo;
    Currency eAccount;             // DIAN_ZI_ZHANG_HU_JIN_E
    QString eAccountNo;
    Currency due;                  // YING_SHOU_JIN_E
    Currency change;               // ZHAO_LING_JIN_E
    QString cashier;               // SHOU_YIN_YUAN
    std::optional<QString> salesman;   // XIAO_SHOU_YUAN; not set when absent
    QString till;                  // SHOU_YIN_TAI
    QString shop;                  // GONG_SI_MING_CHENG
    QDate date;                    // RI_QI
    QDateTime time;                // SHI_JIAN
    std::optional<QString> warehouse;  // CANG_KU; not set when absent
    QString note;                  // BEI_ZHU1

    // SHI_SHOU_JIN_E: the sum of the seven amount columns.
    Currency received() const { return cash + creditCard + debitCard + cheque + giftCard + storedValue + eAccount; }
};
// The row that pays a sale's change into its member's account: type 1,
// receipt number 0, the change as cash, due and received, the other
// tenders 0 and their numbers empty, no change, note "找零存入"; the rest as
// in the sale's own payment row.
Payment_Row Change_Credit_Row(const Payment_Row& salePayment, Currency change);
void Insert_Payment_Row(Connection& c, const Payment_Row& row);

// One SONG_HUO_BIAO row.
struct Shipping_Row {
    int receiptNumber = 0;
    Currency total;                // ZONG_JIN_E
    Currency quantity;             // ZONG_JIAN_SHU
    Shipping_Details details;      // XING_MING ... WU_LIU_DAN_HAO
    QDate sendDate;                // YUN_SONG_RI_QI
    Currency fee;                  // YUN_FEI
    std::optional<QString> warehouse;
    QDateTime time;
};
void Insert_Shipping_Row(Connection& c, const Shipping_Row& row);

// One line of the open sale, as read from its line table.
struct Sale_Line_Values {
    QVariant itemId;               // ID1 as a number; null when it is none
    QString barcode, name, articleNo, category, brand, unit, spec, colour, size, material, origin;
    int discountable = 0, earnsPoints = 0, earnsCommission = 0;
    Currency listPrice, quantity, rate, price, costPrice, gross, discount, actual, cost, commission, points;
    Currency profit;               // LI_RUN_JIN_E: the line's own (Compute_Line_Profit)
    std::array<QString, 3> taxName;
    std::array<Currency, 3> taxRate, taxValue;
    QString salesman, supplier, promoCode;
    int priceType = 0;
    QString note;                  // BEI_ZHU, stored as BEI_ZHU1
    QString warehouse;             // CANG_KU
    QDate date;                    // SHI_JIAN, stored as RI_QI
    // A line brought back from an earlier receipt: the sold line's row,
    // linked to the returned line's own in Lookup_Sql::Returned_Lines_Table
    // (0: none).
    qint64 soldLine = 0;
};
// A line of the open sale as it is stored: every value from the line
// itself, its profit the line's own. An item id that is not a number stores
// none, a flag that is not set stores 0, a line without a price type type
// 0, a line without a time no date.
Sale_Line_Values Stored_Sale_Line(const Order_Money_Line& line);

// What every sale line row of one sale shares.
struct Sale_Line_Common {
    int receiptNumber = 0;
    QString memberCard;            // trimmed Edit_Card_Id
    Currency shippingFee;          // YUN_FEI on every line
    QString cashier;               // SHOU_YIN_YUAN: trimmed Edit_Cashier
    QString till;                  // SHOU_YIN_TAI: trimmed Edit_Cashier_ID
    QString shop;
    int businessType = 0;
    QDateTime time;
};

// Writes sale line rows and stock changes with statements prepared once.
class Sale_Line_Writer {
public:
    explicit Sale_Line_Writer(Connection& c);
    // The row; a line brought back from a receipt also its link to the
    // sold line (Sale_Line_Values::soldLine).
    void insertLine(const Sale_Line_Common& common, const Sale_Line_Values& line);
    // KU_CUN_SHU_LIANG -= quantity, XIAO_SHOU_SHU_LIANG += quantity of the
    // item; nothing for a line without an item id or an item that is gone.
    void changeStock(const QVariant& itemId, Currency quantity);
private:
    Connection& m_c;
    QSqlQuery m_insert;
    QSqlQuery m_stock;
    QSqlQuery m_returned;
};

// One QIAN_ZHANG_BIAO row: the debt of a credit sale.
struct Debt_Row {
    int businessType = 0;          // YE_WU_LEI_XING as text
    int receiptNumber = 0;         // YE_WU_HAO_MA as text
    QString debtor;                // KE_HU_XING_MING as typed
    QString phone;
    QString address;
    QString cashier;               // CAO_ZUO_YUAN and SHOU_YIN_YUAN
    Currency amount;               // ZONG_JIN_E, negative
    QDateTime time;
    QString shop;
    QString till;
};
void Insert_Debt_Row(Connection& c, const Debt_Row& row);

// --- changes to existing rows ---------------------------------------------------
// Each returns the rows changed (0: the row is gone, or a guard refused).

// JIN_E += amount.
int Add_Member_Balance(Connection& c, int memberId, Currency amount);
// The member's totals after a sale: JIN_E -= stored value, JI_FEN += points,
// XIAO_FEI_SHU_LIANG += quantity, XIAO_FEI_JIN_E += amount due,
// XIAO_FEI_CI_SHU += 1, XIAO_FEI_RI_QI := the date text. With guardBalance
// the row changes only while its balance covers the stored value.
int Apply_Member_Sale(Connection& c, int memberId, Currency storedValue, Currency points, Currency quantity,
                      Currency due, const QString& dateText, bool guardBalance);
// JIN_E += balance, CI_SHU += times (a member top-up).
int Apply_Member_Top_Up(Connection& c, int memberId, Currency balance, Currency times);
// JIN_E -= amount of the gift card, only while its balance covers it.
int Reduce_Gift_Card(Connection& c, int giftCardId, Currency amount);
// CI_SHU -= times of a count card, only while it holds that many.
int Deduct_Member_Times(Connection& c, int memberId, Currency times);

// The member row as stored now.
struct Member_Values {
    int id = 0;
    QString card, name, level;
    Currency balance, times, points, spend, rate, pointsRatio;
};
std::optional<Member_Values> Read_Member(Connection& c, int memberId);

// The level the member's spend reaches (HUI_YUAN_GUI_ZE_BIAO, highest
// threshold first): written to the member (LEI_XING, ZHE_KOU_LV, JI_FEN_BI,
// MIAN_SHUI) whenever a rule is reached. True when this sale crossed the
// reached rule's threshold (spend - due < threshold <= spend).
bool Apply_Member_Level(Connection& c, int memberId, Currency spend, Currency due);

// Binds the values in order, runs the prepared statement; DbError on failure.
void Exec_Prepared(QSqlQuery& q, const QVariantList& values);
