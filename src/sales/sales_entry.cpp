// Item entry of the sales window: the barcode read, the item line and the
// gift-card line.
#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/lookup_statements.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "item_entry/scale_barcodes.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "widgets/text_limits.h"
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

#include <sys/stat.h>

using namespace Sales_Window_Detail;

namespace {

// The till number file is read on every entry; what was read is kept while
// this program saved no file and the file's stamp stays the same (a file
// changed by another program has a new stamp).
struct Till_File_Memo {
    QString path;
    quint64 saves = 0;
    bool exists = false;
    struct stat stamp {};
    QString id;
};

bool Same_File_Stamp(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString Read_Till_Number_File(const QString& path)
{
    static Till_File_Memo memo;
    struct stat now {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &now) == 0;
    const quint64 saves = File_Save_Count();
    if (memo.path == path && memo.saves == saves && memo.exists == exists
        && (!exists || Same_File_Stamp(memo.stamp, now)))
        return memo.id;
    memo.id = TIniFile(path).ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"));
    memo.path = path;
    memo.saves = saves;
    memo.exists = exists;
    memo.stamp = now;
    return memo.id;
}

} // namespace

// ============================================================================
// Item entry
// ============================================================================

QString Tform_sales::Price_Text(Currency v) const { return Format_Money(Settings().Money_Format, v); }
QString Tform_sales::Quantity_Text(Currency v) const { return Format_Money(Settings().Quantity_Format, v); }

int Tform_sales::Tick() const { return Tick_Count ? Tick_Count() : monotonicTick(); }

bool Tform_sales::Ask_First_Run_Values()
{
    // Asked until answered: an empty answer is told and asked again, so the
    // scan that opened the questions is rung up once they are answered.
    // Cancel ends the entry; the scan stays in the barcode box.
    auto askUntilAnswered = [](const QString& caption, const QString& prompt, const QString& emptyText,
                               QString& reply) {
        for (;;) {
            if (!Input_Box(caption, prompt, reply)) return false;
            if (!reply.trimmed().isEmpty()) return true;
            Show_Message(emptyText);
        }
    };
    // The shop name, once per machine.
    if (Panel_Company_Name->text().trimmed().isEmpty()) {
        QString reply = Panel_Company_Name->text();
        if (!askUntilAnswered(QStringLiteral("店铺名称"), QStringLiteral("初次使用前，必须先输入您的店铺名称: "),
                              QStringLiteral("店铺名称不能为空！"), reply))
            return false;
        Sales_Store_Shop_Name(reply.trimmed());
        Change_Settings().Shop_Name = reply;
    } else {
        Change_Settings().Shop_Name = Panel_Company_Name->text();
    }
    Panel_Company_Name->setText(Settings().Shop_Name.trimmed());

    // The till number, once per machine.
    const QString idsPath = Program_Path(QStringLiteral("Privates\\cashier_id.ini"));
    Edit_Cashier_ID->setText(Read_Till_Number_File(idsPath));
    if (Edit_Cashier_ID->text().trimmed().isEmpty()) {
        QString reply;
        if (!askUntilAnswered(QStringLiteral("收银台编号"),
                              QStringLiteral("初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): "),
                              QStringLiteral("收银台编号不能为空！"), reply))
            return false;
        Edit_Cashier_ID->setText(reply);
        TIniFile(idsPath).WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), reply.trimmed());
        Change_Settings().Till_Id = reply;
    }
    return true;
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

    // What the entry writes is written in one transaction, ended before
    // anything is shown or posted.
    Lookup_Transaction lookups(this);

    // Scale barcode.
    const Scale_Reading scale = Decode_Scale_Barcode(code, Scale_Layout_From_Settings());
    code = scale.code;

    // The item look-ups are prepared once per connection (TLookupQuery).
    if (!m_itemLookup) m_itemLookup = new TLookupQuery(this);
    TLookupQuery* item = m_itemLookup;
    Connection& c = Shared_Connection();
    // An item id picked from the hit list.
    if (code.startsWith(QLatin1String("@-")) && Is_Numeric(code.mid(2))) {
        code = code.mid(2);
        item->Open_Lookup(c, QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(ID)=UPPER(?)and ZHUANG_TAI=1"),
                          {Lookup_Sql::Number(code)});
        if (item->RecordCount() != 1) {
            Not_Found();
            return;
        }
    } else {
        // Barcode, within the chosen warehouse.
        QString sql = QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 ");
        QVariantList params{Lookup_Sql::Text(code)};
        const QString warehouse = ComboBox_CANG_KU->currentText();
        const bool byWarehouse = !ComboBox_CANG_KU->isHidden() && warehouse != All_Warehouses
                              && !warehouse.trimmed().isEmpty();
        if (byWarehouse) {
            sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
            params << warehouse.trimmed();
        }
        item->Open_Lookup(c, sql, params);
        // Name, in any warehouse.
        if (item->IsEmpty())
            item->Open_Lookup(c, QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(PIN_MING)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 "),
                              {Lookup_Sql::Text(code)});
    }

    // Several hits, a gift card, nothing.
    const int hits = item->RecordCount();
    if (hits >= 2) {
        if (Find_Component(QStringLiteral("form_select_item"))) return;
        ListBox_Barcodes->hide();
        Open_Item_Picker(code.trimmed());
        return;
    }
    if (hits == 1) {
        Build_Item_Line(item, scale);
        return;
    }
    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    q->Close();
    q->SetSQL(Lookup_Sql::Gift_Card_By_Number);
    q->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(code));
    q->Open();
    if (q->RecordCount() == 1) {
        Build_Gift_Card_Line();
        return;
    }
    if (q->IsEmpty()) Not_Found();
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
    Build_Item_Line(&item, Decode_Scale_Barcode(Edit_Barcode->text().trimmed(), Scale_Layout_From_Settings()));
}

void Tform_sales::Build_Item_Line(TDataSet* item, const Scale_Reading& scale)
{
    // The salesman box's text goes into the line: a text longer than the
    // lines' column is refused before the line is added (the box named, the
    // focus in it).
    if (!Check_Text_Columns(Shared_Connection(), {ComboBox_Salesman})) return End_Lookups();
    TMemDataset* ds = MemDataset_Sales;
    const QString itemId = item->FieldByName(QStringLiteral("ID"))->AsString();
    const double retail = item->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsFloat();

    // An amount barcode cannot be turned into a quantity without a price.
    if (!scale.amount.isZero() && Money(retail).isZero()) {
        End_Lookups();
        Show_Message(QStringLiteral("此商品零售价为0，不能按金额条码销售。"));
        Edit_Barcode->clear();
        Focus_Barcode();
        return;
    }

    // The quantity this entry adds.
    double entryQuantity = 1;
    if (!scale.amount.isZero())
        entryQuantity = Scale_Amount_Quantity(scale.amount, retail, Settings().Money_Format).toDouble();
    else if (!scale.weight.isZero())
        entryQuantity = scale.weight.toDouble();

    // The quantity of the item on the whole sale.
    double saleQuantity = entryQuantity;
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        ds->WithViewRow(r, [&] {
            if (S(ds, ID1) == itemId) saleQuantity += F(ds, SHU_LIANG);
        });

    // The line that takes the item.
    bool inserting = true;
    if (Settings().Merge_Same_Item && !ds->IsEmpty() && !S(ds, ID1).trimmed().isEmpty()) {
        if (S(ds, ID1) == itemId || ds->Locate(QString::fromLatin1(ID1), itemId)) {
            ds->Edit();
            inserting = false;
        }
    }
    if (inserting) ds->Append();
    // A failure while the line is built (a database error, a refused post)
    // cancels it: no half-built line is left for the next scan to post.
    Edit_Guard guard(ds);
    // The views hear of the line once it is filled in.
    Controls_Held held(ds);

    auto itemText = [&](const char* name) { return item->FieldByName(QLatin1String(name))->AsString(); };
    auto itemMoney = [&](const char* name) { return item->FieldByName(QLatin1String(name))->AsCurrency(); };
    auto itemReal = [&](const char* name) { return item->FieldByName(QLatin1String(name))->AsFloat(); };

    // Item fields and prices by price type.
    const int priceType = ComboBox_Price_Type->currentIndex();
    SetS(ds, ID1, itemId);
    SetS(ds, TIAO_MA, itemText("TIAO_MA"));
    SetS(ds, PIN_MING, itemText("PIN_MING"));
    SetS(ds, LEI_BIE, itemText("LEI_BIE"));
    SetS(ds, CANG_KU, itemText("CANG_KU"));
    SetC(ds, JIN_JIA, itemMoney("JIN_JIA"));
    SetF(ds, YUAN_JIA, retail);
    SetF(ds, SHOU_JIA, Price_For_Price_Type(priceType, retail, itemReal("HUI_YUAN_JIA"), itemReal("PI_FA_JIA"),
                                            itemReal("YUAN_GONG_JIA")));
    SetC(ds, CHENG_BEN_JIA, itemMoney("JIN_JIA"));
    if (inserting) {
        for (const char* flag : {CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG}) {
            const TField* f = item->FieldByName(QLatin1String(flag));
            SetV(ds, flag, f->IsNull() ? QVariant() : QVariant(f->AsBoolean()));
        }
    }

    // Discount rate.
    if (inserting) SetF(ds, ZHE_KOU_LV, Derived_Discount_Rate(F(ds, YUAN_JIA), F(ds, SHOU_JIA), Settings().Discount_Type));
    if (priceType == 0) {
        const QString rateBox = Edit_Discount_Rate->text().trimmed();
        SetF(ds, ZHE_KOU_LV, rateBox.isEmpty() ? No_Discount_Rate(Settings().Discount_Type) : Text_To_Currency(rateBox).toDouble());
    }
    const Category_Rule categoryRule = Sales_Category_Rule(S(ds, LEI_BIE));
    if (!categoryRule.discountRate.isZero()) SetF(ds, ZHE_KOU_LV, categoryRule.discountRate.toDouble());

    // Quantity and gross amount.
    const double listPrice = F(ds, YUAN_JIA);
    if (!scale.amount.isZero()) {
        const double q = Scale_Amount_Quantity(scale.amount, listPrice, Settings().Money_Format).toDouble();
        if (inserting) {
            SetF(ds, SHU_LIANG, q);
            SetC(ds, ZONG_JIN_E, scale.amount);
        } else {
            SetF(ds, SHU_LIANG, Money(listPrice).isZero() ? 0.0 : F(ds, SHU_LIANG) + q);
            SetC(ds, ZONG_JIN_E, C(ds, ZONG_JIN_E) + scale.amount);
        }
    } else {
        const double add = scale.weight.isZero() ? 1.0 : scale.weight.toDouble();
        SetF(ds, SHU_LIANG, inserting ? add : F(ds, SHU_LIANG) + add);
        SetC(ds, ZONG_JIN_E, Compute_Line_Amounts(listPrice, listPrice, F(ds, SHU_LIANG)).gross);
    }

    // Selling price, amounts, cost and profit.
    const bool discountable = Flag(ds, CAN_YU_DA_ZHE) == Tri_Flag::True;
    SetF(ds, SHOU_JIA, Price_From_Rate(listPrice, F(ds, ZHE_KOU_LV), Settings().Discount_Type, discountable));
    const Line_Amounts amounts = Compute_Line_Amounts(listPrice, F(ds, SHOU_JIA), F(ds, SHU_LIANG), C(ds, ZONG_JIN_E));
    SetC(ds, ZHE_KOU_JIN_E, amounts.discount);
    SetF(ds, SHI_SHOU_JIN_E, amounts.actual);
    // The item row at hand holds its commission and points (NULL: no value).
    auto itemValue = [&](const char* name) -> std::optional<Currency> {
        const TField* f = item->FieldByName(QLatin1String(name));
        if (f->IsNull()) return std::nullopt;
        return f->AsCurrency();
    };
    const Line_Profit profit = Compute_Line_Profit(F(ds, SHOU_JIA), C(ds, CHENG_BEN_JIA), F(ds, SHU_LIANG),
                                                   itemValue("TI_CHENG"));
    SetC(ds, CHENG_BEN_JIN_E, profit.cost);
    SetC(ds, TI_CHENG_JIN_E, profit.commission);
    SetC(ds, LI_RUN_JIN_E, profit.profit);

    // Stock left after this sale; an empty shelf may open a big pack.
    const Currency stock = itemMoney("KU_CUN_SHU_LIANG");
    Currency unpacked;
    if (stock <= Currency()) {
        if (m_lookups) m_lookups->begin();
        unpacked = Sales_Unpack_Bulk_Item(itemText("TIAO_MA"), itemText("CANG_KU"));
    }
    const double sold = Settings().Merge_Same_Item ? F(ds, SHU_LIANG) : saleQuantity;
    SetC(ds, KU_CUN_SHU_LIANG, Money(stock.toDouble() - sold) + unpacked);

    // Sale fields.
    SetS(ds, SHOU_YIN_YUAN, Edit_Cashier->text().trimmed());
    SetS(ds, SHOU_YIN_TAI, Edit_Cashier_ID->text().trimmed());
    SetS(ds, GONG_SI_MING_CHENG, Settings().Shop_Name);
    SetV(ds, SHI_JIAN, QDateTime(DateEdit1->date(), QTime(0, 0)));
    SetV(ds, JIA_GE_LEI_XING, priceType);
    SetS(ds, YE_WU_LEI_XING, QStringLiteral("0"));
    SetS(ds, HUI_YUAN_KA_HAO, Edit_Card_Id->text().trimmed());

    // Taxes.
    Apply_Line_Taxes({itemText("SHUI_LV1"), itemText("SHUI_LV2"), itemText("SHUI_LV3")});

    // Descriptive fields.
    for (const char* name : {HUO_HAO, LEI_BIE, CANG_KU, PIN_PAI, DAN_WEI, GUI_GE, YAN_SE, CHI_MA, CHAN_DI, CAI_ZHI,
                             GONG_YING_SHANG})
        SetS(ds, name, itemText(name));
    SetS(ds, XIAO_SHOU_YUAN, ComboBox_Salesman->currentText());

    // Points.
    const Points_Values known{itemValue("JI_FEN"), categoryRule.pointsRatio};
    SetC(ds, JI_FEN, Line_Points(&known));

    // Post: the line check and the totals run.
    held.release();
    ds->Post();
    End_Lookups();
    Edit_Barcode->clear();
    Focus_Barcode();
}

void Tform_sales::Build_Gift_Card_Line()
{
    // The salesman box as for an item line.
    if (!Check_Text_Columns(Shared_Connection(), {ComboBox_Salesman})) return End_Lookups();
    TZQuery* card = ZQuery_SHANG_PIN_BIAO;
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) ds->Open();
    const QString number = card->FieldByName(QStringLiteral("KA_HAO"))->AsString();
    const Currency amount = card->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
    ds->Append();
    Edit_Guard guard(ds);
    SetS(ds, ID1, QStringLiteral("-1"));
    SetS(ds, PIN_MING, number);
    SetS(ds, TIAO_MA, number);
    SetF(ds, YUAN_JIA, amount.toDouble());
    SetC(ds, JIN_JIA, amount);
    SetF(ds, SHU_LIANG, 1);
    SetF(ds, ZHE_KOU_LV, No_Discount_Rate(Settings().Discount_Type));
    SetV(ds, CAN_YU_DA_ZHE, true);
    SetV(ds, CAN_YU_JI_FEN, true);
    SetV(ds, CAN_YU_TI_CHENG, false);
    SetC(ds, ZONG_JIN_E, Compute_Line_Amounts(F(ds, YUAN_JIA), F(ds, YUAN_JIA), F(ds, SHU_LIANG)).gross);
    SetF(ds, SHOU_JIA, Price_From_Rate(F(ds, YUAN_JIA), F(ds, ZHE_KOU_LV), Settings().Discount_Type, true));
    const Line_Amounts a = Compute_Line_Amounts(F(ds, YUAN_JIA), F(ds, SHOU_JIA), F(ds, SHU_LIANG), C(ds, ZONG_JIN_E));
    SetC(ds, ZHE_KOU_JIN_E, a.discount);
    SetF(ds, SHI_SHOU_JIN_E, a.actual);
    SetC(ds, KU_CUN_SHU_LIANG, Currency());
    SetS(ds, XIAO_SHOU_YUAN, ComboBox_Salesman->currentText().trimmed());
    SetS(ds, SHOU_YIN_YUAN, Edit_Cashier->text().trimmed());
    SetS(ds, SHOU_YIN_TAI, Edit_Cashier_ID->text().trimmed());
    SetS(ds, GONG_SI_MING_CHENG, Settings().Shop_Name);
    SetV(ds, SHI_JIAN, QDateTime(DateEdit1->date(), QTime(0, 0)));
    SetV(ds, JIA_GE_LEI_XING, ComboBox_Price_Type->currentIndex());
    SetS(ds, YE_WU_LEI_XING, QStringLiteral("0"));
    SetS(ds, HUI_YUAN_KA_HAO, Edit_Card_Id->text().trimmed());
    SetS(ds, GONG_YING_SHANG, QString());
    SetS(ds, CANG_KU, ComboBox_CANG_KU->currentText().trimmed());
    SetC(ds, CHENG_BEN_JIA, Currency());
    SetC(ds, CHENG_BEN_JIN_E, Currency());
    SetC(ds, TI_CHENG_JIN_E, Currency());
    SetC(ds, LI_RUN_JIN_E, Compute_Line_Profit(F(ds, SHOU_JIA), Currency(), F(ds, SHU_LIANG), std::nullopt).profit);
    for (const char* n : {Tax_Name1, Tax_Name2, Tax_Name3}) SetS(ds, n, QString());
    for (const char* n : {Tax_Rate1, Tax_Value1, Tax_Rate2, Tax_Value2, Tax_Rate3, Tax_Value3}) SetC(ds, n, Currency());
    SetC(ds, JI_FEN, Line_Points());
    ds->Post();
    End_Lookups();
    Edit_Barcode->clear();
    Focus_Barcode();
}
