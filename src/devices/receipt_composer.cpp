/*
 * Turns a receipt template and a sale's values into the finished text. composeReceipt drops the
 * lines whose values are lacking, thins the blank and separator lines left behind, fills the sale,
 * delivery and shop placeholders, and hands the result to expandItems, which repeats the lines
 * still holding a "[" for each sold item. The order matters: the dropping rules look for
 * placeholders that filling takes away, and item lines are known only by the brackets that filling
 * leaves. Items_List_Line builds the item lines that expandItems takes apart again.
 */
#include "devices/receipt_composer.h"

#include "devices/receipt_text_lines.h"
#include "core/currency.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <bitset>
#include <optional>
#include <vector>

namespace {

// Join_Receipt_Lines ends each line with this, whatever the template used. thin_blank_lines and
// expandItems count on exactly these two characters, so a change here must be followed there.
const QString CRLF = QStringLiteral("\r\n");
const QString TEXT_SECTION = QStringLiteral("Text");
const QString SHIPPING_SECTION = QStringLiteral("Shipping");

// The two exchange files of a sale's values: read from disk, or from the
// bytes just saved; each file's section is read once.
struct Receipt_Values {
    Ini_Section_Values text;
    Ini_Section_Values shipping;

    Receipt_Values()
        : text(TIniFile(Program_Path(QStringLiteral("receipts/receipt_text.ini"))).ReadSectionValues(TEXT_SECTION)),
          shipping(TIniFile(Program_Path(QStringLiteral("receipts/shipping_information.ini")))
                       .ReadSectionValues(SHIPPING_SECTION)) {}
    explicit Receipt_Values(const Receipt_Exchange_Files& f)
        : text(TIniFile(QStringLiteral("receipt_text.ini"), f.text).ReadSectionValues(TEXT_SECTION)),
          shipping(TIniFile(QStringLiteral("shipping_information.ini"), f.shipping).ReadSectionValues(SHIPPING_SECTION)) {}

    QString value(const QString& key) const { return text.value(key); }
    QString delivery(const QString& key) const { return shipping.value(key); }
    // An amount of either file (0 when missing); the rules test a key many
    // times, it is converted once.
    Currency amount(bool ofShipping, const QString& key) const
    {
        // The second hash belongs to the delivery file, so a key present in both files keeps two
        // amounts. The hashes grow inside a const method without a lock, so one object must stay
        // on one thread; composeReceipt makes its own for each call.
        QHash<QString, Currency>& known = amounts[ofShipping ? 1 : 0];
        auto it = known.constFind(key);
        if (it == known.cend()) {
            const QString read = ofShipping ? shipping.value(key, QStringLiteral("0")) : text.value(key, QStringLiteral("0"));
            it = known.insert(key, Text_To_Currency(read));
        }
        return *it;
    }

private:
    mutable QHash<QString, Currency> amounts[2];
};

// One rule that drops a template line when the sale lacks its value.
struct Drop_Rule {
    enum Kind { TextEmpty, AmountIs };
    Drop_Rule(Kind kind, bool shipping, const char* key1, const char* key2, int amount,
              const std::vector<const char*>& search)
        : kind(kind), shipping(shipping), k1(QString::fromUtf8(key1)), k2(QString::fromUtf8(key2)), amount(amount)
    {
        for (const char* s : search) this->search << QString::fromUtf8(s);
    }
    Kind kind;
    bool shipping;       // keys of the delivery file
    QString k1;
    QString k2;
    int amount;          // AmountIs: the sum that drops the line (0 or 100)
    // Any one of these in a line is enough for the rule to apply to it.
    QStringList search;

    // A text rule holds when both values are empty, so text under either key keeps the line. An
    // amount rule adds the two keys, a missing one counting 0: with TotalDiscountRate 100 and no
    // 总折扣率 the sum is 100, rule 24 holds, and the line that would show the rate goes.
    bool holds(const Receipt_Values& v) const
    {
        if (kind == TextEmpty) {
            const QString joined = shipping ? v.delivery(k1) + v.delivery(k2) : v.value(k1) + v.value(k2);
            return joined.isEmpty();
        }
        return v.amount(shipping, k1) + v.amount(shipping, k2) == Currency::fromInt(amount);
    }

};

Drop_Rule text(const char* k1, const char* k2, const std::vector<const char*>& search)
{
    return {Drop_Rule::TextEmpty, false, k1, k2, 0, search};
}
Drop_Rule ship(const char* k1, const char* k2, const std::vector<const char*>& search)
{
    return {Drop_Rule::TextEmpty, true, k1, k2, 0, search};
}
// Reads the receipt file, so the Shipping amount of rules 40 and 53 is taken from there and not
// from the delivery file.
Drop_Rule amount(const char* k1, const char* k2, int is, const std::vector<const char*>& search)
{
    return {Drop_Rule::AmountIs, false, k1, k2, is, search};
}

// The dropping rules, in their order; rules 1 to 40 make the first pass,
// each of 41 to 63 a pass of its own.
const std::vector<Drop_Rule>& drop_rules()
{
    // drop_lines goes by position, counted from 0: indexes 0 to 39 make the first pass, 0 to 9
    // also end it, and the rest get a pass each. A rule put in or taken out ahead of the end
    // shifts the part played by those behind it.
    static const std::vector<Drop_Rule> rules = {
        /*  1 */ text("Member Card Id", "会员卡号", {"[Member Card Id]", "[会员卡号]"}),
        /*  2 */ text("Member Name", "会员姓名", {"[Member Name]", "[会员姓名]"}),
        /*  3 */ text("Debtor", "欠账人", {"[Debtor]", "[欠账人]", "Sign:", "签字:"}),
        /*  4 */ text("Debtor", "欠账人姓名", {"[Debtor]", "[欠账人姓名]", "Sign:", "签字:"}),
        /*  5 */ text("Debtor Phone", "欠账人电话", {"[Debtor Phone]", "[欠账人电话]"}),
        /*  6 */ text("Warehouse", "仓库", {"[Warehouse]", "[仓库]"}),
        /*  7 */ amount("Current Points", "本次积分", 0, {"[Current Points]", "[本次积分]"}),
        /*  8 */ amount("Total Points", "总积分", 0, {"[Total Points]", "[总积分]"}),
        /*  9 */ amount("Card Balance", "卡余额", 0, {"[Card Balance]", "[卡余额]"}),
        /* 10 */ amount("Available Times", "可用次数", 0, {"[Available Times]", "[可用次数]"}),
        /* 11 */ amount("Tax1", "消费税1", 0, {"[Tax1]", "[消费税1]"}),
        /* 12 */ amount("Tax2", "消费税2", 0, {"[Tax2]", "[消费税2]"}),
        /* 13 */ amount("Tax3", "消费税3", 0, {"[Tax3]", "[消费税3]"}),
        /* 14 */ amount("Credit Card", "信用卡", 0, {"[Credit Card]", "[信用卡]"}),
        /* 15 */ amount("Debit Card", "微信", 0, {"[Debit Card]", "[微信]"}),
        /* 16 */ amount("Debit Card", "借记卡", 0, {"[Debit Card]", "[借记卡]"}),
        /* 17 */ amount("Balance", "会员卡", 0, {"[Balance]", "[会员卡]"}),
        /* 18 */ amount("Gift Card", "礼品卡", 0, {"[Gift Card]", "[礼品卡]"}),
        /* 19 */ amount("Check", "支付宝", 0, {"[Check]", "[支付宝]"}),
        /* 20 */ amount("Check", "支票", 0, {"[Check]", "[支票]"}),
        /* 21 */ amount("Balance", "余额", 0, {"[Balance]", "[余额]"}),
        // "[支付宝]" shows the Alipay amount, which the Check rules (19, 62)
        // test; a zero Paypal alone must not take the Alipay line away.
        /* 22 */ amount("Paypal", "支付宝", 0, {"[Paypal]"}),
        /* 23 */ amount("TotalDiscount", "总折扣", 0, {"[TotalDiscount]", "[总折扣]"}),
        /* 24 */ amount("TotalDiscountRate", "总折扣率", 100, {"[TotalDiscountRate]", "[总折扣率]"}),
        /* 25 */ amount("TotalDiscountRate", "总折扣率", 0, {"[TotalDiscountRate]", "[总折扣率]"}),
        /* 26 */ amount("Debt", "欠款", 0, {"[Debt]", "[欠款]"}),
        /* 27 */ amount("Debt", "欠账", 0, {"[Debt]", "[欠账]"}),
        /* 28 */ ship("Name", "收货人", {"[Consignee]", "[收货人]"}),
        /* 29 */ ship("Country", "国家", {"[Country]", "[国家]"}),
        /* 30 */ ship("State", "省份", {"[State]", "[省份]"}),
        /* 31 */ ship("City", "城市", {"[City]", "[城市]"}),
        /* 32 */ ship("Address", "地址", {"[Address]", "[地址]"}),
        /* 33 */ ship("Zip", "邮编", {"[Zip]", "[邮编]"}),
        /* 34 */ ship("Phone", "电话", {"[Phone]", "[电话]"}),
        /* 35 */ ship("Email", "邮箱", {"[Email]", "[邮箱]"}),
        /* 36 */ ship("IM", "网号", {"[IM]", "[网号]"}),
        /* 37 */ ship("SendCompany", "运送公司", {"[SendCompany]", "[运送公司]"}),
        /* 38 */ ship("SendPo", "运送单号", {"[SendPo]", "[运送单号]"}),
        /* 39 */ ship("SendDate", "运送日期", {"[SendDate]", "[运送日期]"}),
        /* 40 */ amount("Shipping", "运费", 0, {"[Shipping]", "[运费]"}),
        /* 41 */ text("Salesman", "销售员", {"[Salesman]", "[销售员]"}),
        /* 42 */ text("ReceiptNote", "小票备注", {"[ReceiptNote]", "[小票备注]"}),
        /* 43 */ text("Member Card Id", "会员卡号", {"[Member Card Id]", "[会员卡号]"}),
        /* 44 */ text("Debtor", "欠账人", {"[Debtor]", "[欠账人]"}),
        /* 45 */ text("Debtor", "欠账人姓名", {"[Debtor]", "[欠账人姓名]"}),
        /* 46 */ text("Debtor", "欠账人", {"Sign:", "签字:"}),
        /* 47 */ text("Debtor Phone", "欠账人电话", {"[Debtor Phone]", "[欠账人电话]"}),
        /* 48 */ text("Member Card Id", "会员卡号", {"[Current Points]", "[本次积分]"}),
        /* 49 */ text("Member Card Id", "会员卡号", {"[Total Points]", "[总积分]"}),
        /* 50 */ text("Member Card Id", "会员卡号", {"[Card Balance]", "[卡余额]"}),
        /* 51 */ text("Member Card Id", "会员卡号", {"[Available Times]", "[可用次数]"}),
        /* 52 */ amount("Debt", "欠款", 0, {"[Debt]", "[欠款]"}),
        /* 53 */ amount("Shipping", "运费", 0, {"[Shipping]", "[运费]"}),
        /* 54 */ amount("TotalDiscount", "总折扣", 0, {"[TotalDiscount]", "[总折扣]"}),
        /* 55 */ amount("TotalDiscountRate", "总折扣率", 100, {"[TotalDiscountRate]", "[总折扣率]"}),
        /* 56 */ amount("TotalDiscountRate", "总折扣率", 0, {"[TotalDiscountRate]", "[总折扣率]"}),
        /* 57 */ amount("Credit Card", "信用卡", 0, {"[Credit Card]", "[信用卡]"}),
        /* 58 */ amount("Debit Card", "微信", 0, {"[Debit Card]", "[微信]"}),
        /* 59 */ amount("Debit Card", "借记卡", 0, {"[Debit Card]", "[借记卡]"}),
        /* 60 */ amount("Balance", "会员卡", 0, {"[Balance]", "[会员卡]"}),
        /* 61 */ amount("Gift Card", "礼品卡", 0, {"[Gift Card]", "[礼品卡]"}),
        /* 62 */ amount("Check", "支付宝", 0, {"[Check]", "[支付宝]"}),
        /* 63 */ amount("Check", "支票", 0, {"[Check]", "[支票]"}),
    };
    return rules;
}

// The rules whose searched texts a line holds. A searched "[name]" (no
// bracket inside) is in the line exactly when it runs from one of the line's
// "[" to the first "]" after it, so each such run is looked up among the
// searched texts; the others ("Sign:") are searched for.
using Rule_Set = std::bitset<64>;
// The answer depends on the line alone; whether a rule holds for this sale is added by drop_lines.
Rule_Set rules_matching(const QString& line)
{
    struct Index {
        QHash<QString, Rule_Set> bracketed;
        QList<std::pair<QString, Rule_Set>> other;
    };
    // Built from drop_rules on the first call and only read afterwards, so calls on several
    // threads can share it without a lock.
    static const Index index = [] {
        Index x;
        const std::vector<Drop_Rule>& rules = drop_rules();
        for (size_t r = 0; r < rules.size(); ++r) {
            for (const QString& text : rules[r].search) {
                // Only a text with its single "[" at the start and its single "]" at the end can
                // be found by looking up runs.
                if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))
                    && text.indexOf(QLatin1Char('['), 1) < 0 && text.indexOf(QLatin1Char(']')) == text.size() - 1) {
                    // Rules that search the same text share an entry: "[Debt]" carries bits 25, 26
                    // and 51, for rules 26, 27 and 52.
                    x.bracketed[text].set(r);
                    continue;
                }
                // "Sign:" stands in rules 3, 4 and 46. Sharing one entry means a line is searched
                // for it once and not three times.
                auto it = std::find_if(x.other.begin(), x.other.end(), [&](const auto& o) { return o.first == text; });
                if (it == x.other.end()) it = x.other.insert(x.other.end(), {text, Rule_Set()});
                it->second.set(r);
            }
        }
        return x;
    }();
    Rule_Set found;
    // The search goes on behind the "[" and not behind the "]", so a stray bracket hides nothing:
    // "[[Debt]" gives the runs "[[Debt]" and "[Debt]", and the second is known.
    for (qsizetype open = line.indexOf(QLatin1Char('[')); open >= 0; open = line.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
        // With no "]" after this "[", there is none after a later one either.
        if (close < 0) break;
        const auto it = index.bracketed.constFind(QStringView(line).mid(open, close - open + 1).toString());
        if (it != index.bracketed.cend()) found |= *it;
    }
    for (const auto& [text, rules] : index.other)
        if (line.contains(text)) found |= rules;
    return found;
}

// Works on the unfilled template, since the rules match on placeholders. A line goes only when a
// rule both matches its text and holds for the sale, so a line without any searched text is never
// touched here.
void drop_lines(QStringList& lines, const Receipt_Values& values)
{
    const std::vector<Drop_Rule>& rules = drop_rules();
    // Each rule needs a bit of its own; an index past the set would be undefined behaviour. The
    // check exists only in builds with assertions.
    Q_ASSERT(rules.size() <= Rule_Set().size());
    // Which rules hold depends on the files only.
    Rule_Set holds;
    for (size_t r = 0; r < rules.size(); ++r) holds[r] = rules[r].holds(values);
    // Which rules each line matches, kept beside the lines.
    QList<Rule_Set> matching;
    matching.reserve(lines.size());
    for (const QString& line : lines) matching << (rules_matching(line) & holds);
    // Both lists must lose the same index, or the lines further down would be judged by the bits
    // of a neighbour.
    auto drop = [&](int i) {
        lines.removeAt(i);
        matching.removeAt(i);
    };

    // First pass: rules 1 to 40 on every line, from the bottom up. A line
    // dropped by one of rules 1 to 10 ends the pass.
    bool stop = false;
    // Going upwards, a removal shifts only lines already looked at, so i still points at the right
    // one.
    for (int i = int(lines.size()) - 1; i >= 0 && !stop; --i) {
        for (size_t r = 0; r < 40; ++r) {
            if (matching[i][r]) {
                drop(i);
                // The first matching rule decides. A line with "[Total Points]" and "[Tax1]", both
                // zero, goes by rule 8 and ends the pass; one with "[Tax1]" alone goes by rule 11,
                // and the pass continues upwards.
                stop = r < 10;
                break;
            }
        }
    }
    // Then one pass per rule 41 to 63, each dropping at most the lowest match.
    for (size_t r = 40; r < rules.size(); ++r) {
        // Rule 52 repeats rule 26, so a zero "[Debt]" line above the one that ended the first pass
        // still goes. If two such lines are left, only the lower is taken.
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            if (matching[i][r]) {
                drop(i);
                break;
            }
        }
    }
}

// Between two lines, an even run of empty lines vanishes and an odd run
// leaves one.
QStringList thin_blank_lines(const QStringList& lines)
{
    QString joined = Join_Receipt_Lines(lines);
    // Two empty lines give "A\r\n\r\n\r\nB"; cutting out "\n\r\n\r" leaves "A\r\nB". With one
    // empty line the pattern does not occur and "A\r\n\r\nB" stays. The cut begins at one line's
    // "\n" and ends at another's "\r", so the halves left over join into a whole line end.
    joined.replace(QStringLiteral("\n\r\n\r"), QString());
    return Split_Receipt_Lines(joined);
}

// Five passes, each dropping the lower of the lowest two neighbouring lines
// that both hold a "-"; the fifth first drops a last line holding "-".
void thin_separator_lines(QStringList& lines)
{
    const QChar dash = QLatin1Char('-');
    // A run shrinks by one line a pass: four neighbouring dashed lines are down to one after three
    // passes, and the fifth removes even that one if it is the last line of the text.
    for (int pass = 1; pass <= 5; ++pass) {
        if (pass == 5 && !lines.isEmpty() && lines.last().contains(dash)) {
            lines.removeLast();
            // This was the fifth pass, so the loop ends here without looking for a pair.
            continue;
        }
        for (int i = int(lines.size()) - 1; i >= 1; --i) {
            if (lines[i].contains(dash) && lines[i - 1].contains(dash)) {
                lines.removeAt(i);
                break;
            }
        }
    }
}

// A placeholder's text, converted once (on each thread that composes).
const QString& placeholder(const char* utf8)
{
    // The hash goes by the pointer's address and not by the characters, so only texts that live as
    // long as the program, such as literals, may be passed. The reference returned should be used
    // at once, since a later insertion may move the stored strings.
    thread_local QHash<const char*, QString> known;
    auto it = known.find(utf8);
    if (it == known.end()) it = known.insert(utf8, QString::fromUtf8(utf8));
    return *it;
}

// The placeholders a text may hold, so that those it lacks are not looked
// for. A placeholder has no bracket inside, so each of its places runs from
// a "[" to the first "]" after it: the set of such runs holds every one
// present. While no run holds a second "[" and nothing put in holds a
// bracket, a replacement makes no new run and the set stays true; else it is
// read again after each replacement that puts in a bracket, and every
// placeholder is looked for while a run holds a second "[".
class Present_Placeholders {
public:
    explicit Present_Placeholders(const QString& text) { scan(text); }
    // Replaces the placeholder in the text (which this set describes) where
    // the text may hold it.
    void replace(QString& text, const QString& placeholder, const QString& value)
    {
        // A recorded run that has since been replaced may still be in the set; that costs one
        // search without a find and does no harm.
        if (!m_nested && !m_runs.contains(placeholder)) return;
        text.replace(placeholder, value);
        // A bracket in the value can form a run that was not there before, so the set is read
        // anew. A value without brackets cannot do so while no run is nested.
        if (value.contains(QLatin1Char('[')) || value.contains(QLatin1Char(']'))) scan(text);
    }

private:
    void scan(const QString& text)
    {
        m_runs.clear();
        m_nested = false;
        for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0; open = text.indexOf(QLatin1Char('['), open + 1)) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0) break;
            const QStringView run = QStringView(text).mid(open, close - open + 1);
            // In "[a[Debt]b]", putting 5 for "[Debt]" leaves "[a5b]", a run the set never saw.
            // That is why a nested text gives up the shortcut.
            if (run.indexOf(QLatin1Char('['), 1) >= 0) m_nested = true;
            m_runs.insert(run.toString());
        }
    }
    QSet<QString> m_runs;
    bool m_nested = false;
};

void replace_all(QString& text, std::initializer_list<const char*> placeholders, const QString& value,
                 Present_Placeholders& present)
{
    // The spellings in one list are alternatives for the same value; a template may use several of
    // them side by side.
    for (const char* p : placeholders) present.replace(text, placeholder(p), value);
}

// The "Total" value in capital money words.
QString total_in_words(const Receipt_Values& v)
{
    // The words are made from the number as Currency writes it, not from the text as the file
    // spells it.
    const Currency total = Text_To_Currency(v.value(QStringLiteral("Total")));
    return Amount_In_Chinese_Words(total.toPlainString());
}

QString weekday_name()
{
    // The day is today's by the machine's clock, named in the system's language; the sale's Date
    // value plays no part.
    return QLocale::system().dayName(QDate::currentDate().dayOfWeek(), QLocale::LongFormat);
}

void fill_placeholders(QString& t, const Receipt_Values& v, const QString& title, const QString& message)
{
    auto val = [&](const char* key) { return v.value(placeholder(key)); };
    auto ship = [&](const char* key) { return v.delivery(placeholder(key)); };
    // Describes t and nothing else, so each later change to t in this function has to go through
    // replace_all with this object.
    Present_Placeholders present(t);

    // Values go in one after another, so a placeholder inside a value is filled when its turn is
    // still to come: a ReceiptNote that holds "[Total]" shows the total, while "[Date]" in it
    // stays as written, because dates were filled before.
    replace_all(t, {"[Numberic]", "[单号]"}, val("Numberic"), present);
    replace_all(t, {"[Cashier_ID]", "[收银台]", "[收银台编号]"}, val("Cashier_ID"), present);
    replace_all(t, {"[Cashier]", "[收银员]"}, val("Cashier"), present);
    replace_all(t, {"[Date]", "[日期]"}, val("Date"), present);
    replace_all(t, {"[Time]", "[时间]"}, val("Time"), present);
    replace_all(t, {"[Subtotal]", "[小计]"}, val("Subtotal"), present);
    replace_all(t, {"[Quantity]", "[件数]"}, val("Quantity"), present);
    replace_all(t, {"[Tax]", "[消费税]"}, val("Tax"), present);
    replace_all(t, {"[Tax1]", "[消费税1]"}, val("Tax1"), present);
    replace_all(t, {"[Tax2]", "[消费税2]"}, val("Tax2"), present);
    replace_all(t, {"[Tax3]", "[消费税3]"}, val("Tax3"), present);
    replace_all(t, {"[Shipping]", "[运费]"}, val("Shipping"), present);
    replace_all(t, {"[ReceiptMemo]"}, val("ReceiptMemo"), present);
    replace_all(t, {"[ReceiptNote]", "[小票备注]"}, val("ReceiptNote"), present);
    replace_all(t, {"[Total]", "[合计]", "[总计]"}, val("Total"), present);
    replace_all(t, {"[应收]", "[应付]"}, val("Payable"), present);
    replace_all(t, {"[大写金额]", "[金额大写]"}, total_in_words(v), present);
    replace_all(t, {"[Cash]", "[现金]"}, val("Cash"), present);
    replace_all(t, {"[Credit Card]", "[信用卡]"}, val("Credit Card"), present);
    replace_all(t, {"[Debit Card]", "[微信]", "[借记卡]"}, val("Debit Card"), present);
    replace_all(t, {"[Gift Card]", "[礼品卡]"}, val("Gift Card"), present);
    replace_all(t, {"[Check]", "[支付宝]", "[支票]"}, val("Check"), present);
    replace_all(t, {"[Balance]", "[余额]", "[会员卡]", "[储值卡]"}, val("Balance"), present);
    replace_all(t, {"[Paypal]"}, val("Paypal"), present);
    replace_all(t, {"[Change]", "[找零]"}, val("Change"), present);
    replace_all(t, {"[Debt]", "[欠款]", "[欠账]"}, val("Debt"), present);
    replace_all(t, {"[Warehouse]", "[仓库]", "[仓库名称]"}, val("Warehouse"), present);
    replace_all(t, {"[PayAmount]", "[实付]", "[实收]"}, val("PayAmount"), present);
    replace_all(t, {"[TotalDiscount]", "[总折扣]"}, val("TotalDiscount"), present);
    replace_all(t, {"[TotalDiscountRate]", "[总折扣率]"}, val("TotalDiscountRate"), present);
    replace_all(t, {"[Salesman]", "[销售员]"}, val("Salesman"), present);
    replace_all(t, {"[Member Card Id]", "[会员卡号]"}, val("Member Card Id"), present);
    replace_all(t, {"[Member Name]", "[会员姓名]"}, val("Member Name"), present);
    replace_all(t, {"[Member Phone]", "[会员电话]"}, val("Member Phone"), present);
    replace_all(t, {"[Member Email]", "[会员邮箱]"}, val("Member Email"), present);
    replace_all(t, {"[Member City]", "[会员城市]"}, val("Member City"), present);
    replace_all(t, {"[Member State]", "[会员省份]"}, val("Member State"), present);
    replace_all(t, {"[Member Country]", "[会员国家]"}, val("Member Country"), present);
    replace_all(t, {"[Member Zip]", "[会员邮编]"}, val("Member Zip"), present);
    replace_all(t, {"[Member Address]", "[会员地址]"}, val("Member Address"), present);
    replace_all(t, {"[Current Points]", "[本次积分]"}, val("Current Points"), present);
    replace_all(t, {"[Total Points]", "[总积分]"}, val("Total Points"), present);
    replace_all(t, {"[Card Balance]", "[卡余额]"}, val("Card Balance"), present);
    replace_all(t, {"[Available Times]", "[可用次数]"}, val("Available Times"), present);
    replace_all(t, {"[Zip]", "[邮编]", "[邮政编码]"}, ship("Zip"), present);
    replace_all(t, {"[Debtor]", "[欠账人]", "[欠账人姓名]"}, val("Debtor"), present);
    replace_all(t, {"[Debtor Phone]", "[欠账人电话]"}, val("Debtor Phone"), present);
    replace_all(t, {"[Consignee]", "[收货人]"}, ship("Name"), present);
    replace_all(t, {"[Country]", "[国家]"}, ship("Country"), present);
    replace_all(t, {"[State]", "[省份]"}, ship("State"), present);
    replace_all(t, {"[City]", "[城市]"}, ship("City"), present);
    replace_all(t, {"[Address1]", "[地址1]"}, ship("Address1"), present);
    replace_all(t, {"[Address]", "[地址]"}, ship("Address"), present);
    replace_all(t, {"[Phone]", "[电话]"}, ship("Phone"), present);
    replace_all(t, {"[Email]", "[邮箱]"}, ship("Email"), present);
    replace_all(t, {"[IM]", "[网号]"}, ship("IM"), present);
    replace_all(t, {"[SendCompany]", "[运送公司]"}, ship("SendCompany"), present);
    replace_all(t, {"[SendPo]", "[运送单号]"}, ship("SendPo"), present);
    replace_all(t, {"[SendDate]", "[运送日期]"}, ship("SendDate"), present);

    QString shopTitle = title;
    // The title is a second text and needs a set of its own. The shop's name goes into it before
    // it enters the receipt, as the shop placeholders are not looked for in t.
    Present_Placeholders inTitle(shopTitle);
    replace_all(shopTitle, {"[Company Name]", "[Store Name]", "[公司名称]", "[店铺名称]"}, Settings().Shop_Name, inTitle);
    replace_all(t, {"[Receipt Title]", "[小票标题]"}, shopTitle, present);
    replace_all(t, {"[Additional Message]", "[附加文本]", "[附加消息]", "[底部文本]", "[底部消息]"}, message, present);
    // Coming after the title and the message, this also fills a weekday placeholder inside either,
    // as in the message "Happy [WeekDay]".
    replace_all(t, {"[Week]", "[WeekDay]", "[星期]", "[周几]", "[星期几]"}, weekday_name(), present);
}

// Spaces and control characters up to code 32 count as blank, and so does an empty text. A wider
// space with a higher code, such as the ideographic one, counts as content.
bool blank(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 32) return false;
    return true;
}

// Drops every trailing character whose code is 32 or less.
QString trim_right_controls(QString s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).unicode() <= 32) --n;
    s.truncate(n);
    return s;
}

struct Item_Placeholder {
    const char* text;
    // Position of the value in an item line, counted from 0 between the "!" marks.
    int field;
};

// The numbers must agree with the order in which the caller gives its values to Items_List_Line.
// For the item "Tea!2.50!3!7.50", "[Price]" becomes 2.50, "[Amount]" 7.50, and "[unit]", field 7,
// becomes empty because the line ends before it.
const Item_Placeholder item_placeholders[] = {
    {"[Desc]", 0},         {"[Price]", 1},      {"[Qty]", 2},       {"[SalePrice]", 4},
    {"[DiscountRate]", 5}, {"[DisRate]", 5},    {"[Discount]", 6},  {"[Dis]", 6},
    {"[Amount]", 3},       {"[品名]", 0},       {"[单价]", 1},      {"[售价]", 1},
    {"[数量]", 2},         {"[金额]", 3},       {"[原价]", 4},      {"[折率]", 5},
    {"[折扣率]", 5},       {"[折扣]", 6},       {"[折扣额]", 6},    {"[折扣金额]", 6},
    {"[单位]", 7},         {"[unit]", 7},       {"[规格]", 8},      {"[spec]", 8},
    {"[备注]", 9},         {"[note]", 9},       {"[条码]", 10},     {"[barcode]", 10},
    {"[货号]", 11},        {"[no]", 11},        {"[序号]", 12},     {"[id]", 12},
};

} // namespace

namespace {
// A receipt file's bytes as its text.
QString receiptFileText(QByteArray data)
{
    // The UTF-8 byte order mark is no part of the first line. The bytes were passed by value, so
    // the caller's copy keeps it.
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    return QString::fromUtf8(data);
}
} // namespace

QString Read_Receipt_File(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty text as an empty file; a caller that must
    // tell them apart has to check for itself.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return receiptFileText(f.readAll());
}

QStringList Split_Receipt_Lines(const QString& text)
{
    QStringList lines;
    const int n = int(text.size());
    int start = 0;
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // A CRLF pair is one line end. In "A\r\nB" the break is met at index 1, this step
            // moves to 2, and the next line starts at 3. Without it an empty line would appear
            // between A and B.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Only text behind the last line end makes a further line, so "A\r\n" gives one line and not
    // an empty second one, and an empty text gives none.
    if (start < n) lines << text.mid(start);
    return lines;
}

QString Join_Receipt_Lines(const QStringList& lines)
{
    QString out;
    // The last line gets its end too, so splitting the result gives the same lines back, provided
    // none of them holds a line break itself.
    for (const QString& l : lines) out += l + CRLF;
    return out;
}

namespace {
// The sold lines from itemLines, else from the files given, else from disk;
// the sale's values from the files given, else from disk.
QString composeReceipt(const QString& receiptTemplate, const QString& title, const QString& message,
                       const QStringList* itemLines, const Receipt_Exchange_Files* files = nullptr);
} // namespace

QString Compose_Receipt(const QString& receiptTemplate, const QString& title, const QString& message)
{
    return composeReceipt(receiptTemplate, title, message, nullptr);
}

QString Compose_Receipt(const QString& receiptTemplate, const QString& title, const QString& message,
                        const QStringList& itemLines)
{
    return composeReceipt(receiptTemplate, title, message, &itemLines);
}

QString Compose_Receipt(const QString& receiptTemplate, const QString& title, const QString& message,
                        const Receipt_Exchange_Files& files)
{
    return composeReceipt(receiptTemplate, title, message, nullptr, &files);
}

namespace {
QString expandItems(const QString& workingText, const QStringList* itemLines);

QString composeReceipt(const QString& receiptTemplate, const QString& title, const QString& message,
                       const QStringList* itemLines, const Receipt_Exchange_Files* files)
{
    // Nothing is read from disk for a blank template.
    if (blank(receiptTemplate)) return QString();
    // Left empty at first because the two branches below need different constructors, and the
    // default one would read the disk.
    std::optional<Receipt_Values> read;
    QStringList fileItems;
    if (files) {
        read.emplace(*files);
        fileItems = Split_Receipt_Lines(receiptFileText(files->items));
        // Lines handed in by the caller come first. The pointer may refer to fileItems, which
        // lives until this function returns.
        if (!itemLines) itemLines = &fileItems;
    } else {
        read.emplace();
    }
    const Receipt_Values& values = *read;
    QStringList lines = Split_Receipt_Lines(receiptTemplate);
    // Dropping can leave empty lines and separators next to each other, which the two thinning
    // steps then clear up. Thinning separators before filling also means that a date or negative
    // amount put in later cannot pass for a separator by its "-".
    drop_lines(lines, values);
    lines = thin_blank_lines(lines);
    thin_separator_lines(lines);
    QString working = Join_Receipt_Lines(lines);
    fill_placeholders(working, values, title, message);
    return expandItems(working, itemLines);
}
} // namespace

// The text needs CRLF line ends, the last line included, for the item block to be found in it.
QString Expand_Receipt_Items(const QString& workingText) { return expandItems(workingText, nullptr); }

QString Expand_Receipt_Items(const QString& workingText, const QStringList& itemLines)
{
    return expandItems(workingText, &itemLines);
}

namespace {
QString expandItems(const QString& workingText, const QStringList* itemLines)
{
    const QStringList lines = Split_Receipt_Lines(workingText);
    int first = -1, last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // A "[" alone decides, so plain lines between the first and the last such line belong to
        // the block and are repeated with it. A block of two lines and three items gives six lines
        // when each copy's last line keeps some text.
        if (lines[i].contains(QLatin1Char('['))) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return workingText;

    QString block = Join_Receipt_Lines(lines.mid(first, last - first + 1));
    // Takes off the final "\n" and leaves the "\r". The same is done to the expanded text, so the
    // "\n" that stays behind in the receipt completes the last item line.
    block.chop(1);
    if (block.size() <= 1) return workingText;

    QStringList items;
    if (itemLines) {
        items = *itemLines;
    } else {
        const QString itemsPath = Program_Path(QStringLiteral("receipts/items_list.txt"));
        // Without the file there are no items, which is not reported as an error.
        if (QFile::exists(itemsPath)) items = Split_Receipt_Lines(Read_Receipt_File(itemsPath));
    }

    QStringList copies;
    // The block is scanned once, and each item starts from a copy of the result, since replacing a
    // value with brackets changes the set.
    const Present_Placeholders inBlock(block);
    for (const QString& item : items) {
        // Empty parts are kept, so "Tea!!3" still has 3 as field 2 and an empty price.
        const QStringList fields = item.split(QLatin1Char('!'));
        QString copy = block;
        Present_Placeholders present = inBlock;
        for (const Item_Placeholder& p : item_placeholders)
            present.replace(copy, placeholder(p.text), p.field < fields.size() ? fields[p.field] : QString());
        // Takes away the "\r" the block ends in, and with it lines left empty at the end: when
        // "[note]" stands alone on the last line and the item has no note, no gap follows.
        copies << trim_right_controls(copy);
    }
    QString itemsText = Join_Receipt_Lines(copies);
    itemsText.chop(1);

    QString result = workingText;
    // Every "[" of the text lies inside the block, so it occurs just once. With the block
    // "[Desc]\r" and the items Tea and Milk, "A\r\n[Desc]\r\nB\r\n" becomes
    // "A\r\nTea\r\nMilk\r\nB\r\n".
    result.replace(block, itemsText);
    return result;
}
} // namespace

QString Items_List_Field(const QString& value)
{
    QString v = value;
    // The plain mark separates the fields, and one inside a value would push the values behind it
    // one place on. The full-width mark looks alike on paper and does not split.
    v.replace(QLatin1Char('!'), QChar(0xFF01));
    // The pair goes first, so it becomes one space and not two. No line break may remain, because
    // each item has to stay on a single line of the list.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

QString Items_List_Line(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    // An empty value still gets its place, so the values behind it keep the numbers that
    // item_placeholders refers to.
    for (const QString& f : fields) out << Items_List_Field(f);
    return out.join(QLatin1Char('!'));
}
