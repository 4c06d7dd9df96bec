#include "picker/picked_lines.h"

#include "checkout/open_sale.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "item_entry/item_record_row.h"
#include "sales/document_grid.h"
#include "core/background_session.h"
#include "sales/scan_reads.h"
#include "widgets/database_wait.h"
#include "widgets/window_reads.h"
#include "window_base/picker_targets.h"
#include "sale_model/sale_rules.h"
#include "item_entry/scale_barcodes.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <optional>

const QString Scale_Value_Not_Number_Text = QStringLiteral("称重条码中的金额或重量不是数字。");

namespace {

// The value digits of a scale barcode of the layout, or nothing when the
// text is not one.
std::optional<QString> Scale_Digits_Of(const QString& text, const Scale_Layout& l)
{
    if (!l.enabled || !text.startsWith(l.flag)) return std::nullopt;
    if (text.size() != l.flag.size() + l.itemDigits + l.valueDigits + l.checkDigits) return std::nullopt;
    const int at = int(l.flag.size()) + l.itemDigits;
    return text.mid(at, l.integerDigits) + text.mid(at + l.integerDigits, l.decimalDigits);
}

// The transaction a pack is opened in, off the window's thread on the
// picks' own session (kept between picks): the item's stock read again
// there and, when it is still out, the pack opened, the transaction left
// open; committed with the accepted line, rolled back when the line is
// refused, dropped with the session (the engine rolls it back) when the
// pick fails.
class Pack_Transaction {
public:
    ~Pack_Transaction()
    {
        if (m_open) session()->close();
    }
    // False when the wait for the server was given up (nothing opened).
    bool Open_If_Out(Item_Record_Values& values, Currency& unpacked)
    {
        const std::optional<Opened_Pack> opened =
            Open_Big_Pack_Waiting(*session(), Waiting_Window(), values.itemId, values.barcode, values.warehouse);
        if (!opened) return false;
        if (opened->stock) values.stock = *opened->stock;
        unpacked = opened->unpacked;
        m_open = opened->held;
        return true;
    }
    void commit() { end(true); }
    void rollback() { end(false); }

private:
    void end(bool keep)
    {
        if (!m_open) return;
        m_open = false;
        End_Scan_Pack(session(), Waiting_Window(), keep);
    }
    static Background_Session* session()
    {
        static QPointer<Background_Session> kept;
        if (!kept) {
            kept = new Background_Session(qApp);
            kept->Releasable();
        }
        return kept;
    }
    bool m_open = false;
};

// The terms of a picked line: the sale's values, the shop's settings, the
// item's category rule and tax rates and the target's sign, kind, salesman
// and tax-free step, with the scale reading.
Picked_Line_Terms Terms_Of(const Item_Record_Values& item, const Picked_Line_Target& target,
                           const Picked_Sale_Values& sale, const Scale_Reading& scale, const Scan_Item_Inputs& read)
{
    Picked_Line_Terms p;
    p.sign = target.sign < 0 ? -1 : 1;
    p.businessType = target.kind;
    Item_Entry_Terms& t = p.entry;
    const Shop_Settings& settings = Settings();
    t.priceType = sale.priceType;
    t.discountType = settings.Discount_Type;
    t.moneyFormat = settings.Money_Format;
    const QString rateBox = sale.discountRateText.trimmed();
    if (!rateBox.isEmpty()) t.typedRate = Text_To_Currency(rateBox);
    t.categoryRate = read.categoryRule.discountRate;
    t.categoryPointsRatio = read.categoryRule.pointsRatio;
    t.scale = scale;
    // The stock figure counts the line's own quantity only.
    t.quantityOnSale = Currency();
    t.mergeSameItem = settings.Merge_Same_Item;
    for (int k = 0; k < 3; ++k)
        if (!item.taxNames[k].trimmed().isEmpty()) t.taxRates[k] = read.taxRates[k];
    t.taxMode = settings.Tax_Mode;
    // A tax-free member (the sale's card, MIAN_SHUI 1) buys without taxes.
    const QString card = sale.card.trimmed();
    t.memberTaxFree = target.taxFreeStep && sale.memberTaxFree && !card.isEmpty() && card == sale.memberCard;
    t.shopPointsRatio = settings.Points_Ratio;
    if (sale.memberLoaded) t.memberPointsRatio = sale.memberPointsRatio;
    t.cashier = sale.cashier.trimmed();
    t.till = sale.till.trimmed();
    t.shopName = settings.Shop_Name;
    t.memberCard = card;
    t.salesman = target.salesman;
    t.time = QDateTime(sale.date, QTime(0, 0));
    p.quantityBreaksRead = true;
    p.quantityBreaks = read.quantityBreaks;
    return p;
}

} // namespace

Picked_Sale_Values Picked_Sale_Values_Of(Open_Sale& sale)
{
    Picked_Sale_Values v;
    const Open_Sale::Line_Settings settings = sale.Sale_Line_Settings();
    v.priceType = settings.priceType;
    v.discountRateText = settings.discountRateText;
    v.cashier = settings.cashier;
    v.till = settings.till;
    v.date = settings.date;
    v.card = sale.Member_Card_Text();
    // The member row the window holds; loaded while its card is typed too.
    if (TDataSet* m = sale.Sale_Member(false)) {
        v.memberCard = m->FieldByName(QStringLiteral("KA_HAO"))->AsString();
        v.memberLoaded = !v.card.isEmpty();
        if (const TField* f = m->FindField(QStringLiteral("JI_FEN_BI"))) v.memberPointsRatio = f->AsCurrency();
        const TField* f = m->FindField(QStringLiteral("MIAN_SHUI"));
        v.memberTaxFree = f && !f->IsNull() && f->AsInteger() == 1;
    }
    return v;
}

Picked_Line_Target Sale_Line_Target(Open_Sale& sale)
{
    Picked_Line_Target t;
    t.addLine = [&sale](const Item_Record_Values& item, const Picked_Line_Terms& terms) {
        return sale.Add_Picked_Line(item, terms);
    };
    t.entryText = [&sale] { return sale.Entry_Text(); };
    t.clearEntry = [&sale] { sale.Clear_Entry(); };
    t.sign = 1;
    t.opensPack = true;
    t.salesman = sale.Salesman();
    t.kind = QStringLiteral("0");
    t.taxFreeStep = true;
    // A paid sale still on screen gives way to a new one.
    t.clearLockedSale = [&sale] {
        if (!sale.Is_Sale_Open()) sale.Clear_Sale();
    };
    return t;
}

namespace {

// A line of a document grid of the return and exchange window.
Picked_Line_Target Grid_Line_Target(TDataSet& lines, QLineEdit* entry, const QString& salesman, int sign,
                                    const char* kind)
{
    Picked_Line_Target t;
    QPointer<TDataSet> grid(&lines);
    t.addLine = [grid](const Item_Record_Values& item, const Picked_Line_Terms& terms) {
        return grid && Add_Picked_Grid_Line(*grid, item, terms);
    };
    t.keepLineInputs = [grid](const Item_Record_Values& item, const Sales_Line_Input_Values& values) {
        if (Document_Grid_Controller* controller = grid ? Document_Grid_Controller::Of(grid) : nullptr)
            controller->Keep_Inputs(item.itemId, item.category, values);
    };
    QPointer<QLineEdit> box(entry);
    t.entryText = [box] { return box ? box->text() : QString(); };
    t.clearEntry = Clear_And_Focus(entry);
    t.sign = sign;
    t.opensPack = sign > 0;
    t.salesman = salesman.trimmed();
    t.kind = QString::fromLatin1(kind);
    t.taxFreeStep = false;
    return t;
}

} // namespace

Picked_Line_Target Return_Line_Target(TDataSet& returnLines, QLineEdit* entry, const QString& salesman)
{
    return Grid_Line_Target(returnLines, entry, salesman, -1, "-1");
}

Picked_Line_Target Exchange_Line_Target(TDataSet& exchangeLines, QLineEdit* entry, const QString& salesman)
{
    return Grid_Line_Target(exchangeLines, entry, salesman, 1, "-2");
}

Picked_Line_Result Pick_Into_Line(TDataSet& item, const Picked_Line_Target& target, const Picked_Sale_Values& sale,
                                  const Scan_Item_Inputs* read)
{
    // A locked sale is emptied first.
    if (target.clearLockedSale) target.clearLockedSale();

    // A scale barcode in the entry box gives an amount or a weight.
    const QString entryText = target.entryText ? target.entryText().trimmed() : QString();
    const Scale_Layout layout = Scale_Layout_From_Settings();
    Scale_Reading scale;
    if (const auto digits = Scale_Digits_Of(entryText, layout)) {
        for (const QChar ch : *digits) {
            if (!ch.isDigit()) {
                Show_Message(Scale_Value_Not_Number_Text);
                return Picked_Line_Result::Stopped;
            }
        }
        scale = Decode_Scale_Barcode(entryText, layout);
    }

    Item_Record_Values values = Item_Record_Of_Row(item);
    // What the line takes from other tables, as a scan reads it with its
    // item (read), else read here off the window's thread in one wait;
    // given up, nothing is written.
    Scan_Item_Inputs inputs;
    if (read) {
        inputs = *read;
    } else {
        auto reading = std::make_shared<Scan_Item_Inputs>();
        const bool lineInputs = bool(target.keepLineInputs);
        const auto readInputs = [reading, values, lineInputs](Connection& c) {
            *reading = Read_Item_Line_Inputs(c, values.itemId, values.category, values.taxNames, lineInputs);
        };
        // No window to wait over (a line built outside any): read here.
        if (QWidget* window = Waiting_Window()) {
            if (!Read_Waiting(window, readInputs)) return Picked_Line_Result::Stopped;
        } else {
            readInputs(Shared_Connection());
        }
        inputs = std::move(*reading);
    }
    if (target.keepLineInputs && inputs.lineInputs) target.keepLineInputs(values, *inputs.lineInputs);
    Pack_Transaction pack;
    try {
        Picked_Line_Terms terms = Terms_Of(values, target, sale, scale, inputs);
        // Stock. An item out of stock is read again, and only when it is
        // still out is a big pack opened (in a transaction that the line's
        // refusal rolls back).
        if (target.opensPack && values.stock <= Currency() && !pack.Open_If_Out(values, terms.entry.unpacked))
            return Picked_Line_Result::Stopped;
        // The target builds the line and posts it: its line check runs.
        if (!target.addLine(values, terms)) {
            pack.rollback();
            return Picked_Line_Result::Refused;
        }
        pack.commit();
    } catch (...) {
        pack.rollback();
        throw;
    }
    return Picked_Line_Result::Posted;
}

Picker_Close Pick_Into_Line_Target(Picker_Pick& pick, const Picked_Line_Target& target, const Picked_Sale_Values& sale)
{
    if (Pick_Into_Line(pick.item, target, sale) == Picked_Line_Result::Stopped) return Picker_Close::Stop;
    // After a single row the entry box is cleared and focused.
    if (pick.singleRow && target.clearEntry) target.clearEntry();
    return Picker_Close::Unless_Keep_Open;
}
