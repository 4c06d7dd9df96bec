// The sales window's side of Open_Sale: what the payment window and the
// delivery details dialog read of the open sale and do to it.
#include "sales/unit_sales.h"

#include "core/background_read.h"

#include "checkout/checkout_rows.h"
#include "checkout/shipping_details.h"
#include "core/unit_money.h"
#include "item_entry/unit_edit_sales_item.h"
#include "sales/sales_window_helpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Sales_Window_Detail;

namespace {

// The line editor reads the sale's member, hands the sale's discount back to
// its lines and its commit on a line of the sale to the sale.
const bool g_lineEditorLinkInstalled = [] {
    // The callbacks ask Open_Sale_Window() afresh on each call and capture nothing, because the
    // link is installed during static initialization and has to serve whichever sale window is
    // open when the line editor calls.
    Line_Editor_Sale_Link link;
    // Passing true limits this to a member for whom Member_Loaded() holds. With no open sale, no
    // such member or no ratio field, the ratio is zero.
    link.memberPointsRatio = []() -> Currency {
        if (Open_Sale* sale = Open_Sale_Window())
            if (TDataSet* member = sale->Sale_Member(true))
                if (const TField* ratio = member->FindField(QStringLiteral("JI_FEN_BI"))) return ratio->AsCurrency();
        return Currency();
    };
    // This raises the same flag that entering the rate box raises and entering the discount amount
    // box clears.
    link.saleLinesEdited = [] {
        if (auto* sales = dynamic_cast<Tform_sales*>(Open_Sale_Window())) sales->Discount_Rate_Drives = true;
    };
    // The dataset is compared by address, so lines that are not the open sale's own come back as
    // Not_The_Sale. Refused is kept for a line of the sale whose edit Commit_Line_Edit turned
    // down.
    link.commitSaleLine = [](TDataSet& lines, const Line_Edit_Commit& commit) {
        auto* sales = dynamic_cast<Tform_sales*>(Open_Sale_Window());
        if (!sales || &lines != sales->MemDataset_Sales) return Sale_Line_Commit::Not_The_Sale;
        return sales->Commit_Line_Edit(commit) ? Sale_Line_Commit::Taken : Sale_Line_Commit::Refused;
    };
    Set_Line_Editor_Sale_Link(std::move(link));
    return true;
}();
} // namespace

// Gathers two views of the sale: out.sale holds values from m_sale, while most of the text fields
// copy what the boxes show. It is const and does not go through Sale_Now(), so settings and member
// are those of the last refresh.
Sale_Settlement Tform_sales::Sale_For_Settlement() const
{
    Sale_Settlement out;
    Settle_Sale& sale = out.sale;
    // Every line as the open sale holds it, its header and its totals.
    const Sale_Model& open = m_sale;
    for (const Order_Money_Line& l : open.lines) sale.lines << Stored_Sale_Line(l);
    const Currency shipping = open.terms.shipping;
    const Sale_Sums sums = Sum_Sale_Lines(open);
    sale.memberCard = open.header.memberCard;
    if (open.member) sale.memberId = open.member->id;
    sale.cashier = open.header.cashier;
    sale.till = open.header.till;
    sale.total = Sale_Total(open);
    // The quantity and points of the sale are stored as the boxes show
    // them, in their formats' decimals.
    sale.quantity = Text_To_Currency(Quantity_Text(sums.quantity));
    sale.points = Text_To_Currency(Price_Text(sums.points));
    sale.shippingFee = shipping;
    // The sale's date (every line carries it); its warehouse that of the
    // line the cashier stands on.
    sale.date = open.header.date;
    // currentLine is -1 when the grid is empty; the warehouse then keeps its initial value.
    if (open.currentLine >= 0 && open.currentLine < open.lines.size())
        sale.warehouse = open.lines[open.currentLine].warehouse;
    out.salesman = open.header.salesman;
    out.hasShipping = Has_Shipping();
    out.cashierText = Edit_Cashier->text();
    // Read from the header and not from Edit_Cashier_ID, since a number still being typed there
    // has not reached the header.
    out.tillText = m_sale.header.till;
    out.subtotalText = Edit_Subtotal->text();
    out.discountText = Edit_Discount->text();
    out.discountRateText = Edit_Discount_Rate->text();
    out.taxText = Edit_Tax->text();
    out.shippingText = Edit_Shipping->text();
    out.totalText = Edit_Total->text();
    out.quantityText = Edit_Quantity->text();
    out.pointsText = Edit_Point->text();
    out.warehouseText = ComboBox_CANG_KU->currentText();
    out.salesmanText = ComboBox_Salesman->currentText();
    out.saleDateText = DateEdit1->text();
    return out;
}

// These rows are the grid's view of m_sale.lines, and the commit callback above recognizes the
// sale by this very object.
TDataSet& Tform_sales::Sale_Lines() { return *MemDataset_Sales; }

QString Tform_sales::Salesman() const { return m_sale.header.salesman; }

QString Tform_sales::Member_Card_Text() const { return m_sale.header.memberCard; }

// With typedCardOnly the answer rests on Member_Loaded(); without it, the query must be open with
// exactly one row, so 0 or 2 rows give nullptr. The query stays the window's, and a later member
// read changes what the pointer shows.
TDataSet* Tform_sales::Sale_Member(bool typedCardOnly)
{
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    if (typedCardOnly) return Member_Loaded() ? m : nullptr;
    return m->Active() && m->RecordCount() == 1 ? m : nullptr;
}

// isHidden() tells whether the box itself was hidden, so it still counts as shown while the whole
// window is not on screen.
bool Tform_sales::Member_Info_Shown() const { return !GroupBox_Member_Info->isHidden(); }
QString Tform_sales::Shop_Name_Text() const { return Panel_Company_Name->text().trimmed(); }
QString Tform_sales::Till_Text() const { return m_sale.header.till; }
bool Tform_sales::Is_Picture_Mode() const { return m_pictureMode; }
// The grid's enabled state is the mark of an open sale: Lock_Paid_Sale() turns it off, and
// Add_No_Barcode_Line() reads it to empty a paid sale first.
bool Tform_sales::Is_Sale_Open() const { return DBGrid_Sales->isEnabled(); }
QString Tform_sales::Shipping_Fee_Text() const { return Edit_Shipping->text(); }
// The caption alone decides, not the fee: a free delivery with a caption counts, a fee with a
// blank caption does not.
bool Tform_sales::Has_Shipping() const { return !Label_Shipping_Information->text().trimmed().isEmpty(); }

QString Tform_sales::Find_Member(const QString& card)
{
    // Setting the text also updates the header's card through textChanged. click() runs its
    // handlers before returning, so the text read afterwards is what the search left in the box.
    Edit_Card_Id->setText(card);
    BitBtn_Find_Member->click();
    return Edit_Card_Id->text();
}

void Tform_sales::Refresh_Member(bool showInformation)
{
    TZQuery* q = ZQuery_HUI_YUAN_BIAO;
    if (!Read_Member_Again()) return;
    // Unless exactly one member was read, the label keeps its earlier text.
    if (!showInformation || q->RecordCount() != 1) return;
    const QString crlf = QStringLiteral("\r\n");
    auto t = [&](const char* f) { return q->FieldByName(QLatin1String(f))->AsString(); };
    auto n = [&](const char* f) { return Format_Money(Current_Money_Format(), q->FieldByName(QLatin1String(f))->AsCurrency()); };
    Label_Member_Information->setText(
        QStringLiteral("姓名: ") + t("XING_MING") + QStringLiteral(" 性别:") + t("XING_BIE") + QStringLiteral(" 等级:")
        + t("LEI_XING") + crlf + QStringLiteral("次数:") + n("XIAO_FEI_CI_SHU") + QStringLiteral(" 数量:")
        + n("XIAO_FEI_SHU_LIANG") + QStringLiteral(" 金额:") + n("XIAO_FEI_JIN_E") + crlf + QStringLiteral("余额:") + n("JIN_E")
        + QStringLiteral(" 余次:") + n("CI_SHU") + QStringLiteral(" 积分:") + n("JI_FEN") + crlf + QStringLiteral("备    注：")
        + t("BEI_ZHU") + crlf + QStringLiteral("上次消费：") + t("XIAO_FEI_RI_QI") + crlf + QStringLiteral("开卡日期：")
        + t("KAI_KA_RI_QI"));
}

void Tform_sales::Set_Line_Notes(const QString& note)
{
    Sale_Line_Stamp stamp;
    stamp.note = note;
    // Only the note is set on the stamp. Stamp_Lines() does nothing on an empty sale and otherwise
    // runs as a sale command, so refusals are shown and the totals summed again.
    Stamp_Lines(stamp);
}

void Tform_sales::Show_Shipping(const QString& caption, Currency fee)
{
    Label_Shipping_Information->setText(caption);
    // The fee goes into the sale; the total is summed again (taxes
    // included).
    Set_Shipping_Term(fee);
    // This must follow Set_Shipping_Term(), because Lines_Total() sums the model and not the
    // boxes. A refused fee has become zero there, so the total then carries no shipping.
    Edit_Total->setText(Price_Text(Lines_Total()));
    const bool shown = !caption.trimmed().isEmpty();
    // One button replaces the other, by the same blank-caption test as Has_Shipping().
    BitBtn_Shipping_Items->setVisible(!shown);
    BitBtn_Shipping_PopupMenu->setVisible(shown);
}

void Tform_sales::Show_Paid_Sale(const Paid_Sale& paid)
{
    // A read of the last number started before this sale would show an older one.
    if (m_receiptNumberRead) m_receiptNumberRead->cancel();
    Edit_Receipt_Id->setText(QString::number(paid.receiptNumber));
    const QString format = Current_Money_Format();
    Edit_Ying_Fu->setText(Format_Money(format, paid.due));
    Edit_Shi_Shou->setText(Format_Money(format, paid.paid));
    Edit_Zhao_Ling->setText(Format_Money(format, paid.change));
    // The sale's delivery details have been stored with it.
    Forget_Shipping_Details();
}

void Tform_sales::Lock_Paid_Sale() { Set_Sale_Boxes_Enabled(false); }

void Tform_sales::Set_Sale_Boxes_Enabled(bool enabled)
{
    // This line is what Is_Sale_Open() reports, so locking the boxes and closing the sale to
    // changes go together.
    DBGrid_Sales->setEnabled(enabled);
    // Disabling a group box disables the widgets inside it too. Edit_Barcode is not in the list.
    for (QWidget* w : std::initializer_list<QWidget*>{
             DateEdit1, Edit_Promo_Code, ComboBox_Salesman, Edit_Receipt_Id, Edit_Cashier_ID, Edit_Cashier, Edit_Card_Id,
             GroupBox_Member_Info, GroupBox_Ship_Info, ComboBox_Price_Type, Edit_Quantity, Edit_Subtotal,
             Edit_Discount_Rate, Edit_Discount, Edit_Point, Edit_Shipping, Edit_Tax_Rate, Edit_Tax, Edit_Total})
        w->setEnabled(enabled);
}

// Goes through the button so that its handlers run as for a cashier's click; a disabled button
// would do nothing.
void Tform_sales::Clear_Sale() { BitBtn_Empty_Items->click(); }

void Tform_sales::Focus_Entry() { Focus_Barcode(); }

Open_Sale::Line_Settings Tform_sales::Sale_Line_Settings() const
{
    Line_Settings s;
    s.priceType = m_sale.terms.priceType;
    // The rate is passed as the box's text, while the other settings come from the sale model.
    s.discountRateText = Edit_Discount_Rate->text();
    s.cashier = m_sale.header.cashier;
    s.till = m_sale.header.till;
    s.date = m_sale.header.date;
    return s;
}

QString Tform_sales::Entry_Text() const { return Edit_Barcode->text(); }

void Tform_sales::Clear_Entry()
{
    Edit_Barcode->clear();
    Focus_Barcode();
}
