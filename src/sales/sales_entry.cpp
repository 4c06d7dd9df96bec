// Item entry of the sales window: the barcode read, the item line and the
// gift-card line.
#include "sales/unit_sales.h"

#include "item_entry/item_record_row.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/local_server.h"
#include "core/lookup_statements.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "item_entry/scale_barcodes.h"
#include "sale_model/item_lines.h"
#include "sales/sale_line_rows.h"
#include "sales/sales_services.h"
#include "sales/scan_reads.h"
#include "widgets/window_reads.h"
#include "core/background_session.h"
#include "widgets/database_wait.h"
#include "sales/sales_window_helpers.h"
#include "widgets/text_limits.h"
#include "widgets/till_identity.h"
#include "window_base/main_window_link.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTextStream>

using namespace Sales_Window_Detail;

// ============================================================================
// Item entry
// ============================================================================

QString Tform_sales::Price_Text(Currency v) const { return Format_Money(Settings().Money_Format, v); }
QString Tform_sales::Quantity_Text(Currency v) const { return Format_Money(Settings().Quantity_Format, v); }

int Tform_sales::Tick() const { return Tick_Count ? Tick_Count() : monotonicTick(); }

bool Tform_sales::Ask_First_Run_Values()
{
    // Asked until answered (an empty or refused answer is told and asked
    // again), so the scan that opened the questions is rung up once they are
    // answered. Cancel ends the entry; the scan stays in the barcode box.
    Till_Identity id{Panel_Company_Name->text(), Till_Number_In_File()};
    Edit_Cashier_ID->setText(id.till);
    const bool known = Ask_Till_Identity(id);
    // The shop name, once per machine: the sign shows what was answered.
    Change_Settings().Shop_Name = id.shop;
    Panel_Company_Name->setText(Settings().Shop_Name.trimmed());
    // The till number, once per machine.
    Edit_Cashier_ID->setText(id.till);
    return known;
}

void Tform_sales::BitBtn_Read_BarcodeClick()
{
    Stop_Hit_Search();
    if (!Ask_First_Run_Values()) return;

    // Nothing typed.
    if (Edit_Barcode->text().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入商品条码。"));
        Edit_Barcode->clear();
        Focus_Barcode();
        return;
    }

    // A scan while a paid sale is still shown starts a new sale.
    QString code = Edit_Barcode->text().trimmed();
    if (!DBGrid_Sales->isEnabled()) BitBtn_Empty_ItemsClick();
    if (Edit_Barcode->text() != code) Edit_Barcode->setText(code);

    // The look-ups, off the window's thread (Read_Scan): given up, the scan
    // stays in the barcode box.
    const Scale_Reading scale = Decode_Scale_Barcode(code, Scale_Layout_From_Settings());
    const QString warehouse = ComboBox_CANG_KU->currentText();
    const bool byWarehouse = !ComboBox_CANG_KU->isHidden() && warehouse != All_Warehouses && !warehouse.trimmed().isEmpty();
    Scan_Request request = Scan_Request_Of(scale.code, byWarehouse ? warehouse : QString());
    request.opensPack = true;
    request.amountBarcode = !scale.amount.isZero();
    Scan_Found found;
    if (!Read_Scan(this, request, found)) return;
    code = request.code;

    // What the entry writes is written in one transaction, ended before
    // anything is shown or posted: a big pack the scan opened waits there
    // for the line.
    Lookup_Transaction lookups(this);
    if (found.inputs && found.inputs->packHeld) lookups.Hold_Scan_Pack();

    // Several hits, a gift card, nothing.
    const int hits = int(found.items.rows.size());
    if (request.byId && hits != 1) {
        Not_Found();
        return;
    }
    if (hits >= 2) {
        if (Find_Component(QStringLiteral("form_select_item"))) return;
        ListBox_Barcodes->hide();
        Open_Item_Picker(code.trimmed());
        return;
    }
    if (hits == 1) {
        // The item look-up's dataset holds the row the line is built from.
        if (!m_itemLookup) m_itemLookup = new TLookupQuery(this);
        m_itemLookup->Open_Rows(std::move(found.items));
        Build_Item_Line(m_itemLookup, scale, found.inputs ? &*found.inputs : nullptr);
        return;
    }
    if (found.giftCards.rows.size() == 1) {
        const Lookup_Rows& card = found.giftCards;
        Build_Gift_Card_Line(card.rows[0].value(card.indexOf(QStringLiteral("KA_HAO"))).toString(),
                             Currency::fromVariant(card.rows[0].value(card.indexOf(QStringLiteral("JIN_E")))),
                             found.giftCardInputs ? *found.giftCardInputs : Sales_Line_Input_Values{});
        return;
    }
    if (found.giftCards.rows.isEmpty()) Not_Found();
}

void Tform_sales::End_Lookups()
{
    if (m_lookups) m_lookups->commit();
}

void Tform_sales::Undo_Lookups()
{
    if (m_lookups) m_lookups->rollback();
}

void Tform_sales::Not_Found()
{
    End_Lookups();
    Beep(500, 100);
    Show_Message(QStringLiteral("找不到此商品。"));
    Edit_Barcode->clear();
    Focus_Barcode();
}

void Tform_sales::Open_Item_Picker(const QString& searchText)
{
    End_Lookups();
    if (Find_Component(QStringLiteral("form_select_item"))) return;
    if (!pickerOpener()) {
        Show_Message(Not_Available);
        return;
    }
    pickerOpener()(searchText, ComboBox_CANG_KU->currentText());
}

void Tform_sales::Add_Item_Line(TDataSet& item)
{
    if (!MemDataset_Sales->Active()) MemDataset_Sales->Open();
    // A big pack opened for the line is kept with it, undone with its refusal.
    Lookup_Transaction lookups(this);
    Build_Item_Line(&item, Decode_Scale_Barcode(Edit_Barcode->text().trimmed(), Scale_Layout_From_Settings()));
}

Item_Entry_Terms Tform_sales::Entry_Terms() const
{
    Item_Entry_Terms t;
    t.priceType = m_sale.terms.priceType;
    t.discountType = Settings().Discount_Type;
    t.moneyFormat = Settings().Money_Format;
    // A new line takes the rate its box shows, also one typed and not yet
    // given to the lines there are.
    const QString rateBox = Edit_Discount_Rate->text().trimmed();
    if (!rateBox.isEmpty()) t.typedRate = Text_To_Currency(rateBox);
    t.mergeSameItem = Settings().Merge_Same_Item;
    t.taxMode = Settings().Tax_Mode;
    t.memberTaxFree = Member_Tax_Exempt();
    t.shopPointsRatio = Settings().Points_Ratio;
    if (Member_Loaded())
        if (const TField* f = ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("JI_FEN_BI"))) t.memberPointsRatio = f->AsCurrency();
    // The sale's header.
    t.cashier = m_sale.header.cashier;
    t.till = m_sale.header.till;
    t.shopName = Settings().Shop_Name;
    t.memberCard = m_sale.header.memberCard;
    t.time = QDateTime(m_sale.header.date, QTime(0, 0));
    return t;
}

bool Tform_sales::Take_Back_Line(Order_Money_Line line)
{
    line.time = QDateTime(m_sale.header.date, QTime(0, 0));
    // The commission and points inputs are looked up as the line enters
    // (the member's and the shop's ratios are the sale's), off the window's
    // thread; given up, the line stays where it was.
    QList<Order_Money_Line> entering{line};
    QList<std::optional<Order_Money_Line::Quantity_Breaks>> breaks;
    if (!Read_Sales_Line_Inputs(this, entering, &breaks)) return false;
    return Put_Sale_Line(entering.constFirst(), -1, &breaks.constFirst());
}

QList<int> Tform_sales::Add_Returned_Lines(const QList<Order_Money_Line>& lines)
{
    if (lines.isEmpty()) return {};
    // A paid sale still shown gives way to a new one.
    if (!DBGrid_Sales->isEnabled()) BitBtn_Empty_ItemsClick();
    QList<Order_Money_Line> entering = lines;
    // Their inputs and quantity breaks off the window's thread, in one
    // wait; given up, none is added.
    QList<std::optional<Order_Money_Line::Quantity_Breaks>> breaks;
    if (!Read_Sales_Line_Inputs(this, entering, &breaks)) {
        QList<int> all;
        for (int i = 0; i < lines.size(); ++i) all << i;
        return all;
    }
    for (int i = 0; i < entering.size(); ++i) Line_Enters(entering[i], i < breaks.size() ? &breaks[i] : nullptr);
    const Sale_Command_Result r = Add_Sale_Lines(Sale_Now(), entering);
    QList<int> refused;
    if (r.refused()) {
        // All or none: each line the check refused says why.
        for (const Refused_Line& line : r.refusedLines) {
            refused << line.position;
            Refuse_Line_Change(line.text);
        }
        return refused;
    }
    Take_Line_Result(r);
    return refused;
}

void Tform_sales::Build_Item_Line(TDataSet* item, const Scale_Reading& scale, const Scan_Item_Inputs* inputs)
{
    // The salesman box's text goes into the line: a text longer than the
    // lines' column is refused before the line is added (the box named, the
    // focus in it).
    if (!Check_Text_Columns(Shared_Connection(), {ComboBox_Salesman})) return End_Lookups();
    const Item_Record_Values v = Item_Record_Of_Row(*item);

    // An amount barcode cannot be turned into a quantity without a price.
    if (!scale.amount.isZero() && v.retail.isZero()) {
        End_Lookups();
        Show_Message(QStringLiteral("此商品零售价为0，不能按金额条码销售。"));
        Edit_Barcode->clear();
        Focus_Barcode();
        return;
    }

    Item_Entry_Terms t = Entry_Terms();
    t.scale = scale;
    t.salesman = ComboBox_Salesman->currentText();
    // What the scan read with the item, else read now.
    const Category_Rule categoryRule = inputs ? inputs->categoryRule : Sales_Category_Rule(v.category);
    t.categoryRate = categoryRule.discountRate;
    t.categoryPointsRatio = categoryRule.pointsRatio;
    for (int k = 0; k < 3; ++k)
        if (!v.taxNames[k].trimmed().isEmpty()) t.taxRates[k] = inputs ? inputs->taxRates[k] : Sales_Active_Tax_Rate(v.taxNames[k]);

    // The open sale; the item's quantity on it.
    const Sale_Model& sale = Sale_Now();
    for (const Order_Money_Line& l : sale.lines)
        if (l.itemId == v.itemId) t.quantityOnSale += l.quantity;

    // The line that takes the item: the current one or the item's first,
    // when the shop merges the same item.
    const int row = Settings().Merge_Same_Item ? Sale_Merge_Line(sale, v.itemId) : -1;

    // An empty shelf may open a big pack off the window's thread: the scan's
    // own step did, else it is opened here on the scan's session, held there
    // for the line's entry to keep or undo.
    if (v.stock <= Currency()) {
        if (inputs && inputs->unpacked) {
            t.unpacked = *inputs->unpacked;
        } else if (!inputs && m_lookups) {
            // On the session the scan's own step reads on (and holds its pack on).
            const std::optional<Opened_Pack> opened =
                Open_Big_Pack_Waiting(Window_Read_Session(this), this, v.itemId, v.barcode, v.warehouse);
            if (!opened) return End_Lookups();
            if (opened->held) m_lookups->Hold_Scan_Pack();
            t.unpacked = opened->unpacked;
        }
    }

    const bool inSale = row >= 0 && row < sale.lines.size();
    Put_Sale_Line(Item_Sale_Line(v, t, inSale ? &sale.lines[row] : nullptr), inSale ? row : -1,
                  inputs ? &inputs->quantityBreaks : nullptr);
    End_Lookups();
    Edit_Barcode->clear();
    Focus_Barcode();
}

void Tform_sales::Build_Gift_Card_Line(const QString& number, Currency amount, const Sales_Line_Input_Values& inputs)
{
    // The salesman box as for an item line.
    if (!Check_Text_Columns(Shared_Connection(), {ComboBox_Salesman})) return End_Lookups();
    Gift_Card_Values v;
    v.number = number;
    v.amount = amount;
    v.itemPoints = inputs.itemPoints;
    Item_Entry_Terms t = Entry_Terms();
    t.salesman = ComboBox_Salesman->currentText().trimmed();
    t.categoryPointsRatio = inputs.categoryRatio;
    Order_Money_Line line = Gift_Card_Sale_Line(v, t, ComboBox_CANG_KU->currentText().trimmed());
    line.commissionPerUnit = inputs.commission;
    Put_Sale_Line(line, -1);
    End_Lookups();
    Edit_Barcode->clear();
    Focus_Barcode();
}
