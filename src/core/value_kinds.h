#pragma once
// What a box, an input box or a grid cell edits, and the one rule of that
// value wherever it is typed: its bounds, whether a scanner's burst goes in,
// and the messages it refuses with.
//
// The kind is given where the box is made (Make<W>(parent, "Name", kind),
// widgets/widget_factory.h; an input box's InputKind; a grid column's field);
// a box given none is free text and refuses a scan.
#include <QDate>
#include <QString>

enum class Value_Kind {
    Text,         // a name, a note, a setting, a rate or a count no rule here bounds
    Password,     // text shown masked
    Money,        // an amount of money: a tender, a total, a discount, a fee, a commission
    Price,        // a unit price: retail, member, wholesale, purchase price
    Quantity,     // a quantity of goods
    Till_Number,  // this till's number
    Shop_Name,    // the shop's name
    Code,         // a barcode, a card, a member, a gift card, a promo code, a document number, a search text
    Date,         // a date or a time
    Shipping_Fee, // a sale's shipping fee: money, never below zero
    Rate,         // a rate in percent, 0 to 100: a discount rate, a tax rate, a commission rate
    Member_Rate,  // a member's discount rate: 1 to 100, or 0 for none
    Points,       // member points: bounded like money (a return takes points back)
    Points_Ratio, // points given for each unit of money spent: never below zero
    Count,        // a count of times or of labels: 0 to 999,999
};

// A barcode scanner types a code and Enter within milliseconds; a box of
// this kind takes it (Code alone).
bool Kind_Takes_Scans(Value_Kind kind);
// What a scanner's burst into a box of this kind is refused with: the money
// message for money, prices and fees, the plain one for the rest; empty for a
// kind that takes codes.
QString Kind_Scan_Refusal(Value_Kind kind);
extern const QString Amount_Burst_Text;     // "金额框不能扫描条码，请用键盘输入金额。"
extern const QString Box_Burst_Text;        // "此框不能扫描条码，请用键盘输入。"

// The largest quantity, unit price and amount of money a value may take, in
// absolute value (a returned line is negative). They keep a line exact to
// four decimals in the real fields and leave the money columns
// (NUMERIC(18,4)) room for the sum of a sale of millions of lines; a barcode
// typed into a quantity or price box is far above them.
inline constexpr double Max_Quantity_Value = 999999;
inline constexpr double Max_Price_Value = 9999999;
inline constexpr double Max_Money_Value = 99999999;
// The largest total, order discount or shipping fee a sale holds.
inline constexpr double Max_Sale_Amount_Value = 9999999999;
// The largest count of times or labels.
inline constexpr double Max_Count_Value = 999999;

// The number a box's text stands for, read as Text_To_Currency reads it but
// without its range: a long barcode typed into a box stays a long number.
double Typed_Number(const QString& text);
// The refusal of a number beyond a bound, named as the box is called
// ("数量不能大于999999。", "数量不能小于-999999。"); empty when it fits (a value
// that rounds to the bound at four decimals fits).
QString Bound_Refusal(double value, double bound, const QString& name);

// A till number as typed: what the tills are numbered with ("01", "02",
// "00" for a machine that takes no money; one to Max_Till_Number_Length
// letters or digits). Empty when it is one, else the refusal (a barcode
// typed or scanned into the box is none).
inline constexpr int Max_Till_Number_Length = 4;
QString Till_Number_Refusal(const QString& text);
// A shop name as typed: a barcode (8 or more digits and nothing else) is
// refused; empty when the name stands.
QString Shop_Name_Refusal(const QString& text);

// The kind of a value kept in a column of the shop's tables, by the name
// the tables give such columns: SHU_LIANG and *_SHU_LIANG quantities, *_JIA
// unit prices (GUO_JIA, a country, is none), *JIN_E amounts of money, TIAO_MA, *KA_HAO, YOU_HUI_MA and
// LIU_SHUI_HAO codes, RI_QI and SHI_JIAN dates and times; any other text.
// A grid's cell edits its column's kind.
Value_Kind Column_Value_Kind(const QString& column);

// A day as a date box takes it typed: the program's own "2026-02-28" (the
// month and the day of one or two digits, "-", "/" or "." between them, the
// same both times) or its eight digits "20260228". Invalid for any other
// text and for a day that does not exist ("2026-02-30", "2026-13-01").
QDate Typed_Date(const QString& text);
// The refusal of what a date box holds: empty when it is a day that exists
// within first..last (Typed_Date), else the message naming the text (an empty
// box is asked for a date).
QString Date_Box_Refusal(const QString& text, const QDate& first, const QDate& last);

// A date or a time as typed (a date box's, a time box's, a date cell's): a
// day that exists ("2026-02-28", "2026-2-28 8:30"), or a time of day
// ("08:30:00"). Empty when it is one, else the refusal naming the text: a
// day that does not exist ("2026-02-30", "2026-13-01") or a barcode is none.
QString Date_Text_Refusal(const QString& text);
// A shipping fee as typed: never below zero, and no more than a sale holds
// ("运费不能小于0。", "运费不能大于9999999999。"); empty when it stands.
QString Shipping_Fee_Refusal(double fee);

// A rate in percent (Value_Kind::Rate): 0 to 100, "折扣率不能小于0。",
// "折扣率不能超过100。" (named as the box is called); empty when it stands.
QString Rate_Refusal(double rate, const QString& name);
// A member's discount rate (Value_Kind::Member_Rate): 0 for no discount, else
// 1 to 100; below 1 and above 0: "折扣率不能小于1(不打折请输入0)。".
QString Member_Rate_Refusal(double rate, const QString& name);
// A value never below zero and at most bound ("积分比不能小于0。").
QString Non_Negative_Refusal(double value, double bound, const QString& name);

// The refusal of a value typed into a box of the kind; empty when it stands.
// An empty text stands (what an empty box means is its window's to say).
// name is what the box is called in the bound's message; empty: the kind's
// own ("金额", "单价", "数量", "运费", "折扣率", "积分", "积分比", "次数").
QString Value_Refusal(Value_Kind kind, const QString& text, const QString& name = QString());
