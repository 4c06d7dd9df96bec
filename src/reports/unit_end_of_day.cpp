/*
 * Lists a shop's sales for a date range and a few filters: the receipts with the lines of the
 * chosen one on the first tab, all lines of the range on the second. BitBtn_SearchClick turns the
 * filter boxes into m_clause, opens both lists in the background and starts separate reads for the
 * totals and the takings, since the paged lists do not hold all their rows. Each search gets a new
 * run number, and list answers bearing an older one are dropped; the pending flags tell the status
 * line and finishTotals which figures are still missing. Moving in the receipt list reads that
 * receipt's lines through Receipt_Changed. Printing and the profit view first call
 * Complete_Totals, because they use the figures held in the boxes. Cost and profit stay masked or
 * hidden until m_profitShown is set, apart from the boxes, which unmaskForAdmin opens for the
 * admin code.
 */
#include "reports/unit_end_of_day.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include "widgets/date_presets.h"
#include "core/user_texts.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/lookup_statements.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "platform/machine_load.h"
#include "widgets/date_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

// Set back to null by the destructor, and there only if it still points at the window being
// destroyed.
Tform_end_of_day* form_end_of_day = nullptr;

CORVANE_MODULE_WINDOW(Tform_end_of_day, form_end_of_day, End_Of_Day_Entries)

const QStringList Cost_Profit_Fields = {QStringLiteral("CHENG_BEN_JIA"), QStringLiteral("CHENG_BEN_JIN_E"),
                                        QStringLiteral("LI_RUN_JIN_E")};

// Looks and widths for the columns of both line grids, matched by field name in Setup_Line_Grid.
// The number is a share of the window's width: at 1008 pixels 0.06 gives 60.48, rounded to 60. A
// share of 0 leaves the set-up's width at 0. An entry takes effect there only if the field also
// has a caption in Setup_Line_Grid's own table.
const QList<Line_Column_Style>& Line_Grid_Styles()
{
    const Qt::Alignment c = Qt::AlignCenter;
    const Qt::Alignment l = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
    // Static, so the entries stay where they are: Setup_Line_Grid keeps pointers into this list
    // while it builds its columns.
    static const QList<Line_Column_Style> styles = {
        {"ID", c, 0.05, false},
        {"LIU_SHUI_HAO", l, 0.05, false},
        {"HUI_YUAN_KA_HAO", {}, 0.05, false},
        {"ID1", {}, 0.06, false},
        {"TIAO_MA", {}, 0.1, false},
        {"PIN_MING", {}, 0.15, false},
        {"HUO_HAO", {}, 0.1, false},
        {"LEI_BIE", {}, 0.1, false},
        {"PIN_PAI", {}, 0.06, false},
        {"DAN_WEI", {}, 0.06, false},
        {"GUI_GE", {}, 0.06, false},
        {"YUAN_JIA", r, 0.06, false},
        {"SHU_LIANG", r, 0.06, false},
        {"ZHE_KOU_LV", r, 0.06, false},
        {"SHOU_JIA", r, 0.06, false},
        {"ZHE_KOU_JIN_E", r, 0.06, false},
        {"SHI_SHOU_JIN_E", r, 0, true},
        {"CHENG_BEN_JIN_E", r, 0, true},
        {"TI_CHENG_JIN_E", r, 0, false},
        {"LI_RUN_JIN_E", r, 0.06, true},
        {"JI_FEN", r, 0, false},
        {"TAX_VALUE3", {}, 0.07, false},
        {"XIAO_SHOU_YUAN", {}, 0.07, false},
        {"SHOU_YIN_YUAN", {}, 0.07, false},
        {"SHOU_YIN_TAI", {}, 0.07, false},
        {"GONG_SI_MING_CHENG", {}, 0.2, false},
    };
    return styles;
}

// Keeps the real text in the property boxValue and shows either that text or a star for each
// character. With the mask on, "12.50" shows as five stars while Box_Value still answers "12.50".
// An empty text shows as empty in both cases.
void Set_Box_Text(QLineEdit* box, const QString& text)
{
    box->setProperty("boxValue", text);
    box->setText(box->property("boxMasked").toBool() ? QString(text.size(), QLatin1Char('*')) : text);
}

// The flag has to be set first, because Set_Box_Text reads it to decide what to show. The text
// passed on comes from Box_Value and not from the box itself; otherwise unmasking would store the
// stars as the value.
void Set_Box_Masked(QLineEdit* box, bool masked)
{
    box->setProperty("boxMasked", masked);
    Set_Box_Text(box, Box_Value(box));
}

// Gives the value behind the mask. The box's own text is the answer only if Set_Box_Text has not
// been used on it yet. A box emptied through Set_Box_Text still has a valid, empty property, so it
// answers with an empty string.
QString Box_Value(const QLineEdit* box)
{
    const QVariant v = box->property("boxValue");
    return v.isValid() ? v.toString() : box->text();
}

namespace {

// Runs a list's set-up (open, columns, totals) with its controls off; they
// come back also after a failure.
template <class Set_Up>
void Eod_With_Controls_Off(TZQuery* list, Set_Up&& setUp)
{
    // Each DisableControls needs its EnableControls, on the failing path too. The exception is
    // passed on after the controls are back, so the caller still learns that the set-up failed.
    list->DisableControls();
    try {
        setUp();
    } catch (...) {
        list->EnableControls();
        throw;
    }
    list->EnableControls();
}

// The range Current_Filter puts in place of the two date boxes when the last entry of the date
// presets is selected and the caller asks for the lists' range.
const QDate All_From = Day_Every_Date_From;
const QDate All_To = Day_Every_Date_To;

// The format is asked for at each call and not kept, so figures written after a change of the
// money or quantity format follow the new one.
QString money(Currency v) { return Format_Money(Current_Money_Format(), v); }
QString quantity(Currency v) { return Format_Money(Current_Quantity_Format(), v); }

// Editable, so a user can type a value that is not on the list. NoInsert keeps Enter from adding
// the typed text to the entries, which come from the database through fillFilter.
QComboBox* filterCombo(QWidget* parent, const char* name, Value_Kind kind = Value_Kind::Text)
{
    auto* c = Make<QComboBox>(parent, name, kind);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(110);
    return c;
}

// The lines of a pick list of SHU_XING_BIAO.
QStringList pickListLines(Connection& c, const char* column)
{
    QStringList lines;
    // A column name cannot be bound as a parameter, so it is put into the statement's text; the
    // callers here pass fixed names. Just the first row counts. Its text holds one entry per line
    // with any kind of line end, and empty lines are dropped: "A\r\n\r\nB" gives A and B.
    const Lookup_Rows found = Read_Small(c, QStringLiteral("SELECT %1 FROM SHU_XING_BIAO").arg(QLatin1String(column)), {}, 1);
    if (!found.rows.isEmpty())
        for (const QString& line : found.rows.constFirst().value(0).toString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            if (!line.isEmpty()) lines << line;
    return lines;
}

// A filter box's entries: its "all" entry, then the names; what it shows stays.
void fillFilter(QComboBox* combo, const QString& first, const QStringList& names)
{
    // The text is taken before clear() wipes it. Adding to an empty combo box makes Qt select the
    // first entry, so the selection is removed again and the old text written back. A box that was
    // empty therefore stays empty and does not jump to the "all" entry, and text that is on no
    // list survives as well.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItem(first);
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace

// Builds the window in an order later steps rely on: widgets, menus, queries, then the data
// sources that join queries to grids, and the change handlers last. No data is read for the lists
// here; that starts from FormShow.
Tform_end_of_day::Tform_end_of_day() : TModuleForm(QStringLiteral("form_end_of_day"))
{
    setWindowTitle(QStringLiteral("每日明细"));
    resize(1008, 635);
    // Has two roles: the single reader of a dated search's totals, and the first of m_totalsParts
    // for a search over every date. As it is in that list, cancelTotalsReads stops both kinds of
    // pass.
    m_totalsRead = new Background_Read(this);
    // Every date's pass in up to four parts, as the machine has cores for
    // (each search takes as many as are idle then).
    m_totalsParts << m_totalsRead;
    while (m_totalsParts.size() < Day_Pass_Parts(QThread::idealThreadCount(), 0)) m_totalsParts << new Background_Read(this);
    // The takings and the day lines' own totals have readers apart from the list totals. So a find
    // that reopens the day lines can cancel m_lineTotalsRead and leave the other figures of the
    // search running.
    m_takingsRead = new Background_Read(this);
    m_lineTotalsRead = new Background_Read(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Filter panel.
    Panel5 = Make<QWidget>(this, "Panel5");
    Panel5->setFixedHeight(72);
    auto* filters = new QGridLayout(Panel5);
    ComboBox_Company_Name = filterCombo(Panel5, "ComboBox_Company_Name", Value_Kind::Shop_Name);
    ComboBox_Cashier_ID = filterCombo(Panel5, "ComboBox_Cashier_ID", Value_Kind::Till_Number);
    ComboBox_Cashier = filterCombo(Panel5, "ComboBox_Cashier");
    ComboBox_Salesman = filterCombo(Panel5, "ComboBox_Salesman");
    BitBtn_Search = Make<QPushButton>(Panel5, "BitBtn_Search", QStringLiteral("查询(F1)"));
    Label_Date = Make<QLabel>(Panel5, "Label_Date", QStringLiteral("日期范围："));
    ComboBox_Date = Make<QComboBox>(Panel5, "ComboBox_Date");
    DateEdit_Min = Make<Date_Box>(Panel5, "DateEdit_Min");
    DateEdit_Max = Make<Date_Box>(Panel5, "DateEdit_Max");
    DateEdit_Min->setDate(QDate::currentDate());
    DateEdit_Max->setDate(QDate::currentDate());
    Label_CANG_KU = Make<QLabel>(Panel5, "Label_CANG_KU", QStringLiteral("仓库："));
    ComboBox_CANG_KU = Make<QComboBox>(Panel5, "ComboBox_CANG_KU");
    // Places a label at the given column and its box one to the right, which is why the calls step
    // by two columns. The buddy link makes the letter after & in the caption an Alt shortcut into
    // the box.
    auto buddy = [&](const QString& text, QWidget* w, int row, int col) {
        auto* l = new QLabel(text, Panel5);
        l->setBuddy(w);
        filters->addWidget(l, row, col);
        filters->addWidget(w, row, col + 1);
    };
    buddy(QStringLiteral("店铺名称(&N)："), ComboBox_Company_Name, 0, 0);
    buddy(QStringLiteral("收银台(&C)："), ComboBox_Cashier_ID, 0, 2);
    buddy(QStringLiteral("收银员(&R)："), ComboBox_Cashier, 0, 4);
    buddy(QStringLiteral("销售员(&M)："), ComboBox_Salesman, 0, 6);
    filters->addWidget(BitBtn_Search, 0, 8);
    filters->addWidget(Label_Date, 1, 0);
    filters->addWidget(ComboBox_Date, 1, 1);
    buddy(QStringLiteral("从"), DateEdit_Min, 1, 2);
    buddy(QStringLiteral("到"), DateEdit_Max, 1, 4);
    filters->addWidget(Label_CANG_KU, 1, 6);
    filters->addWidget(ComboBox_CANG_KU, 1, 7);
    root->addWidget(Panel5);

    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("销售记录汇总"));
    PageControl1->addTab(TabSheet2, QStringLiteral("销售记录明细"));
    root->addWidget(PageControl1, 1);
    StatusBar1 = new TStatusBar(this);
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);

    // First tab: receipts, summary panel, lines of the current receipt.
    auto* tab1 = new QVBoxLayout(TabSheet1);
    tab1->setContentsMargins(0, 0, 0, 0);
    auto* Splitter1 = Make<QSplitter>(TabSheet1, "Splitter1", Qt::Vertical);
    DBGrid_XIAO_SHOU_BIAO_GROUP = Make<TDBGrid>(Splitter1, "DBGrid_XIAO_SHOU_BIAO_GROUP");
    auto* lower = new QWidget(Splitter1);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    Panel3 = Make<QWidget>(lower, "Panel3");
    auto* summary = new QGridLayout(Panel3);
    // Makes a read-only figure box. The first "0.00" goes through Set_Box_Text, so boxValue is set
    // from the start and Box_Value has a value to answer with.
    auto box = [](QWidget* parent, const char* name) {
        auto* e = Make<QLineEdit>(parent, name);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Set_Box_Text(e, QStringLiteral("0.00"));
        return e;
    };
    // Adds a caption and a figure box side by side. The new box is stored in e, but the label
    // pointer is stored only while label is null. A caller that reuses one scratch pointer sets it
    // back to null in between; a label whose pointer is not taken is still made and placed.
    auto place = [&](QGridLayout* grid, QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& e,
                     const char* name, int row, int col, bool shown = true) {
        e = box(grid->parentWidget(), name);
        auto* l = Make<QLabel>(grid->parentWidget(), labelName, caption);
        if (label == nullptr) label = l;
        grid->addWidget(l, row, col);
        grid->addWidget(e, row, col + 1);
        l->setVisible(shown);
        e->setVisible(shown);
    };
    QLabel* scratch = nullptr;
    place(summary, Label_Orders_Count, "Label_Orders_Count", QStringLiteral("销售单数："), Edit_Orders_Count,
          "Edit_Orders_Count", 0, 0);
    place(summary, Label_Sales_Quantity, "Label_Sales_Quantity", QStringLiteral("销售数量："), Edit_Sales_Quantity,
          "Edit_Sales_Quantity", 0, 2);
    place(summary, Label_Sales_Amount, "Label_Sales_Amount", QStringLiteral("销售金额："), Edit_Sales_Amount,
          "Edit_Sales_Amount", 0, 4);
    // Hidden, but part of the printed slip: showReceiptTotals fills the tax, shipping and total
    // boxes and Slip_Texts reads them. Removing a hidden box here would break both.
    place(summary, scratch, "Label_Sales_Tax_Hidden", QString(), Edit_Sales_Tax, "Edit_Sales_Tax", 0, 6, false);
    scratch = nullptr;
    place(summary, Label_Sales_Shipping, "Label_Sales_Shipping", QStringLiteral("运费金额："), Edit_Sales_Shipping,
          "Edit_Sales_Shipping", 0, 8, false);
    place(summary, Label_Total_Amount, "Label_Total_Amount", QStringLiteral("总计金额："), Edit_Total_Amount,
          "Edit_Total_Amount", 0, 10, false);
    place(summary, Label_Cash_Amount, "Label_Cash_Amount", QStringLiteral("实收现金："), Edit_Cash_Amount,
          "Edit_Cash_Amount", 1, 0);
    place(summary, Label_XIAN_JIN_JIN_E, "Label_XIAN_JIN_JIN_E", QStringLiteral("现金金额："), Edit_XIAN_JIN_JIN_E,
          "Edit_XIAN_JIN_JIN_E", 1, 2);
    place(summary, Label_CHONG_ZHI_JIN_E, "Label_CHONG_ZHI_JIN_E", QStringLiteral("充值收现："), Edit_CHONG_ZHI_JIN_E,
          "Edit_CHONG_ZHI_JIN_E", 1, 4);
    place(summary, Label_XIN_YONG_KA_JIN_E, "Label_XIN_YONG_KA_JIN_E", QStringLiteral("信用卡："),
          Edit_XIN_YONG_KA_JIN_E, "Edit_XIN_YONG_KA_JIN_E", 2, 0);
    place(summary, Label_CHU_ZHI_KA_JIN_E, "Label_CHU_ZHI_KA_JIN_E", QStringLiteral("会员卡："), Edit_CHU_ZHI_KA_JIN_E,
          "Edit_CHU_ZHI_KA_JIN_E", 2, 2);
    // Go by the caption, not the names: the box Edit_JIE_JI_KA_JIN_E holds the WeChat takings and
    // Edit_ZHI_PIAO_JIN_E in the next call holds the Alipay takings. showTakings and Slip_Texts
    // pair them the same way, so a change has to be made in all three places.
    place(summary, Label_Sales_tax, "Label_Sales_tax", QStringLiteral("微信："), Edit_JIE_JI_KA_JIN_E,
          "Edit_JIE_JI_KA_JIN_E", 2, 4);
    place(summary, Label_DIAN_ZI_ZHANG_HU_JIN_E, "Label_DIAN_ZI_ZHANG_HU_JIN_E", QStringLiteral("支付宝："),
          Edit_ZHI_PIAO_JIN_E, "Edit_ZHI_PIAO_JIN_E", 2, 6);
    for (const char* hidden : {"Label_JIE_JI_KA_JIN_E", "Label_ZHI_PIAO_JIN_E"})
        Make<QLabel>(Panel3, hidden)->hide();
    BitBtn_Print = Make<QPushButton>(Panel3, "BitBtn_Print", QStringLiteral("打印明细(&Z)"));
    summary->addWidget(BitBtn_Print, 1, 8);
    summary->addWidget(Make<QLabel>(Panel3, "Label1", QStringLiteral("当前销售单记录明细：")), 3, 0, 1, 4);
    lowerLayout->addWidget(Panel3);
    DBGrid_XIAO_SHOU_BIAO_DETIAL = Make<TDBGrid>(lower, "DBGrid_XIAO_SHOU_BIAO_DETIAL");
    lowerLayout->addWidget(DBGrid_XIAO_SHOU_BIAO_DETIAL, 1);
    Panel1 = Make<QWidget>(lower, "Panel1");
    auto* p1 = new QGridLayout(Panel1);
    // The totals of a line list (the receipt's lines, the day lines): the
    // same five boxes, named with the list's number.
    auto lineTotals = [&](QGridLayout* grid, const char* number, QLineEdit*& count, QLineEdit*& quantityBox,
                          QLineEdit*& amount, QLineEdit*& shipping, QLineEdit*& total) {
        // The edit member is a reference to the window's own pointer. Writing through it in
        // place() fills members such as Edit_Orders_Count1, even though the array itself is const.
        struct Line_Total_Box {
            const char* base;
            const char* caption;
            QLineEdit*& edit;
            int col;
            bool shown;
        };
        const Line_Total_Box boxes[] = {{"Orders_Count", "记录数：", count, 0, true},
                                        {"Sales_Quantity", "销售数量：", quantityBox, 2, true},
                                        {"Sales_Amount", "销售金额：", amount, 4, true},
                                        {"Sales_Shipping", "运费金额：", shipping, 6, false},
                                        {"Total_Amount", "总计金额：", total, 8, false}};
        for (const Line_Total_Box& b : boxes) {
            // The object names are put together from base and list number: "Label_",
            // "Orders_Count" and "1" give Label_Orders_Count1.
            const QByteArray label = QByteArray("Label_") + b.base + number;
            const QByteArray edit = QByteArray("Edit_") + b.base + number;
            QLabel* unused = nullptr;
            place(grid, unused, label.constData(), QString::fromUtf8(b.caption), b.edit, edit.constData(), 0, b.col, b.shown);
        }
    };
    lineTotals(p1, "1", Edit_Orders_Count1, Edit_Sales_Quantity1, Edit_Sales_Amount1, Edit_Sales_Shipping1,
               Edit_Total_Amount1);
    BitBtn_Print_Receipt = Make<QPushButton>(Panel1, "BitBtn_Print_Receipt", QStringLiteral("打印小票(&X)"));
    p1->addWidget(BitBtn_Print_Receipt, 0, 10);
    lowerLayout->addWidget(Panel1);
    tab1->addWidget(Splitter1);

    // Second tab: every line of the range.
    auto* tab2 = new QVBoxLayout(TabSheet2);
    tab2->setContentsMargins(0, 0, 0, 0);
    DBGrid_XIAO_SHOU_BIAO_DETIAL1 = Make<TDBGrid>(TabSheet2, "DBGrid_XIAO_SHOU_BIAO_DETIAL1");
    tab2->addWidget(DBGrid_XIAO_SHOU_BIAO_DETIAL1, 1);
    Panel6 = Make<QWidget>(TabSheet2, "Panel6");
    auto* p6 = new QGridLayout(Panel6);
    lineTotals(p6, "2", Edit_Orders_Count2, Edit_Sales_Quantity2, Edit_Sales_Amount2, Edit_Sales_Shipping2,
               Edit_Total_Amount2);
    QLabel* l6 = nullptr;
    place(p6, l6, "Label_Cost_Amount2", QStringLiteral("成本金额："), Edit_Cost_Amount2, "Edit_Cost_Amount2", 1, 0);
    l6 = nullptr;
    place(p6, l6, "Label_Profit_Amount2", QStringLiteral("利润金额："), Edit_Profit_Amount2, "Edit_Profit_Amount2", 1, 2);
    l6 = nullptr;
    place(p6, l6, "Label_Profit_Rate2", QStringLiteral("利润率："), Edit_Profit_Rate2, "Edit_Profit_Rate2", 1, 4);
    l6 = nullptr;
    place(p6, l6, "Label_Ti_Cheng", QStringLiteral("商品提成："), Edit_Ti_Cheng, "Edit_Ti_Cheng", 1, 6);
    // Cost, profit and profit rate start masked, in step with m_profitShown being off. The
    // commission box next to them is not masked.
    for (QLineEdit* e : {Edit_Cost_Amount2, Edit_Profit_Amount2, Edit_Profit_Rate2}) Set_Box_Masked(e, true);
    BitBtn_Show_Profit = Make<QPushButton>(Panel6, "BitBtn_Show_Profit", QStringLiteral("显示利润(&P)"));
    p6->addWidget(BitBtn_Show_Profit, 1, 8);
    tab2->addWidget(Panel6);

    // Menus.
    auto entry = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        return a;
    };
    PopupMenu_XIAO_SHOU_BIAO_GROUP = Make<QMenu>(this, "PopupMenu_XIAO_SHOU_BIAO_GROUP");
    MenuItem_Print_Receipt = entry(PopupMenu_XIAO_SHOU_BIAO_GROUP, "MenuItem_Print_Receipt", QStringLiteral("打印小票"),
                                   [this] { BitBtn_Print_ReceiptClick(); });
    MenuItem_Print_All_Receipt = entry(PopupMenu_XIAO_SHOU_BIAO_GROUP, "MenuItem_Print_All_Receipt",
                                       QStringLiteral("打印所有小票"), [this] { MenuItem_Print_All_ReceiptClick(); });
    MenuItem_Add_Points = entry(PopupMenu_XIAO_SHOU_BIAO_GROUP, "MenuItem_Add_Points", QStringLiteral("会员补积分"),
                                [this] { MenuItem_Add_PointsClick(); });
    // The credit is offered only for a receipt without a card.
    connect(PopupMenu_XIAO_SHOU_BIAO_GROUP, &QMenu::aboutToShow, this, [this] { PopupMenu_XIAO_SHOU_BIAO_GROUPPopup(); });
    PopupMenu_XIAO_SHOU_BIAO_GROUP->addSeparator();
    MenuItem_Delete_Group = entry(PopupMenu_XIAO_SHOU_BIAO_GROUP, "MenuItem_Delete_Group", QStringLiteral("删除记录"),
                                  [this] { MenuItem_Delete_GroupClick(); });
    PopupMenu_XIAO_SHOU_BIAO_DETIAL = Make<QMenu>(this, "PopupMenu_XIAO_SHOU_BIAO_DETIAL");
    MenuItem_Print_Receipt1 = entry(PopupMenu_XIAO_SHOU_BIAO_DETIAL, "MenuItem_Print_Receipt1", QStringLiteral("打印小票"),
                                    [this] { BitBtn_Print_ReceiptClick(); });
    MenuItem17 = entry(PopupMenu_XIAO_SHOU_BIAO_DETIAL, "MenuItem17", QStringLiteral("复制条码"),
                       [this] { Copy_Barcode_Column(*ZQUERY_XIAO_SHOU_BIAO_DETIAL); });
    PopupMenu_XIAO_SHOU_BIAO_DETIAL->addSeparator();
    MenuItem_DELETE_DETIAL = entry(PopupMenu_XIAO_SHOU_BIAO_DETIAL, "MenuItem_DELETE_DETIAL", QStringLiteral("删除记录"),
                                   [this] { MenuItem_DELETE_DETIALClick(); });
    PopupMenu_XIAO_SHOU_BIAO_DETIAL1 = Make<QMenu>(this, "PopupMenu_XIAO_SHOU_BIAO_DETIAL1");
    MenuItem_Print_Receipt2 = entry(PopupMenu_XIAO_SHOU_BIAO_DETIAL1, "MenuItem_Print_Receipt2",
                                    QStringLiteral("打印小票"), [this] { MenuItem_Print_Receipt2Click(); });
    MenuItem18 = entry(PopupMenu_XIAO_SHOU_BIAO_DETIAL1, "MenuItem18", QStringLiteral("复制条码"),
                       [this] { Copy_Barcode_Column(*ZQUERY_XIAO_SHOU_BIAO_DETIAL1); });
    PopupMenu_XIAO_SHOU_BIAO_DETIAL1->addSeparator();
    MenuItem_DELETE_DETIAL1 = entry(PopupMenu_XIAO_SHOU_BIAO_DETIAL1, "MenuItem_DELETE_DETIAL1",
                                    QStringLiteral("删除记录"), [this] { MenuItem_DELETE_DETIAL1Click(); });
    const QList<QPair<TDBGrid*, QMenu*>> popups = {{DBGrid_XIAO_SHOU_BIAO_GROUP, PopupMenu_XIAO_SHOU_BIAO_GROUP},
                                                   {DBGrid_XIAO_SHOU_BIAO_DETIAL, PopupMenu_XIAO_SHOU_BIAO_DETIAL},
                                                   {DBGrid_XIAO_SHOU_BIAO_DETIAL1, PopupMenu_XIAO_SHOU_BIAO_DETIAL1}};
    for (const auto& p : popups) {
        TDBGrid* grid = p.first;
        QMenu* menu = p.second;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position comes in the coordinates of the grid's viewport, not of its frame or
        // header, so it is mapped through viewport(); otherwise the menu would open beside the
        // click.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint& pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
    }

    // Data.
    auto query = [this](const char* name) {
        auto* q = new TZQuery(this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    // Paged: only the first rows are there after opening and further ones are read on demand.
    // RecordCount is then no measure of the whole list, which is why counts and sums come from
    // separate totals reads. The day lines below work the same way.
    ZQuery_XIAO_SHOU_BIAO_GROUP = Make<Background_Query>(this, "ZQuery_XIAO_SHOU_BIAO_GROUP");
    ZQuery_XIAO_SHOU_BIAO_GROUP->SetReadOnly(true);
    ZQuery_XIAO_SHOU_BIAO_GROUP->SetPaged(true);
    ZQUERY_XIAO_SHOU_BIAO_DETIAL = query("ZQUERY_XIAO_SHOU_BIAO_DETIAL");
    ZQUERY_XIAO_SHOU_BIAO_DETIAL->SetReadOnly(true);
    // The chosen receipt's lines: one statement run again for each receipt.
    ZQUERY_XIAO_SHOU_BIAO_DETIAL->SetKeepPrepared(true);
    ZQUERY_XIAO_SHOU_BIAO_DETIAL1 = Make<Background_Query>(this, "ZQUERY_XIAO_SHOU_BIAO_DETIAL1");
    ZQUERY_XIAO_SHOU_BIAO_DETIAL1->SetReadOnly(true);
    ZQUERY_XIAO_SHOU_BIAO_DETIAL1->SetPaged(true);
    ZQuery1 = query("ZQuery1");
    // Ties one data set to its grid and its report source, so grid and report follow the same
    // current row.
    auto source = [this](const char* name, TDataSet* ds, TDBGrid* grid, ReportDataSetSource* report) {
        auto* s = new TDataSource(this);
        s->setObjectName(QString::fromLatin1(name));
        s->SetDataSet(ds);
        grid->SetDataSource(s);
        grid->SetRowSelect(true);
        report->setDataSource(s);
        return s;
    };
    Datasource_XIAO_SHOU_BIAO_GROUP = source("Datasource_XIAO_SHOU_BIAO_GROUP", ZQuery_XIAO_SHOU_BIAO_GROUP,
                                             DBGrid_XIAO_SHOU_BIAO_GROUP, &frDBDataSet_XIAO_SHOU_BIAO_GROUP);
    Datasource_XIAO_SHOU_BIAO_DETIAL = source("Datasource_XIAO_SHOU_BIAO_DETIAL", ZQUERY_XIAO_SHOU_BIAO_DETIAL,
                                              DBGrid_XIAO_SHOU_BIAO_DETIAL, &frDBDataSet_XIAO_SHOU_BIAO_DETIAL);
    Datasource_XIAO_SHOU_BIAO_DETIAL1 = source("Datasource_XIAO_SHOU_BIAO_DETIAL1", ZQUERY_XIAO_SHOU_BIAO_DETIAL1,
                                               DBGrid_XIAO_SHOU_BIAO_DETIAL1, &frDBDataSet_XIAO_SHOU_BIAO_DETIAL1);
    // A second report source on the chosen receipt's lines, beside the one source() has just set
    // up; both follow the same query.
    frDBDataSet_Sales1.setDataSource(Datasource_XIAO_SHOU_BIAO_DETIAL);
    buildViews();
    Show_Row_Numbers(DBGrid_XIAO_SHOU_BIAO_DETIAL);
    Show_Row_Numbers(DBGrid_XIAO_SHOU_BIAO_DETIAL1);
    // A move in the receipt list may read a new set of lines, while a move in either line list
    // just refreshes the status line and the print entries. The destructor clears these handlers,
    // since they hold this window's pointer.
    Datasource_XIAO_SHOU_BIAO_GROUP->OnDataChange = [this](TDataSource&) { Receipt_Changed(); };
    Datasource_XIAO_SHOU_BIAO_DETIAL->OnDataChange = [this](TDataSource&) { lineChanged(ZQUERY_XIAO_SHOU_BIAO_DETIAL); };
    Datasource_XIAO_SHOU_BIAO_DETIAL1->OnDataChange = [this](TDataSource&) { lineChanged(ZQUERY_XIAO_SHOU_BIAO_DETIAL1); };

    // Handlers.
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    // Qt sends activated only for a choice made by the user. The setCurrentIndex(0) in FormShow
    // therefore does not run the preset over the dates the opener has set; with
    // currentIndexChanged it would.
    connect(ComboBox_Date, &QComboBox::activated, this, [this](int) { ComboBox_DateSelect(); });
    connect(BitBtn_Print, &QPushButton::clicked, this, [this] { BitBtn_PrintClick(); });
    connect(BitBtn_Print_Receipt, &QPushButton::clicked, this, [this] { BitBtn_Print_ReceiptClick(); });
    connect(BitBtn_Show_Profit, &QPushButton::clicked, this, [this] { BitBtn_Show_ProfitClick(); });
    for (TDBGrid* g : {DBGrid_XIAO_SHOU_BIAO_GROUP, DBGrid_XIAO_SHOU_BIAO_DETIAL, DBGrid_XIAO_SHOU_BIAO_DETIAL1})
        g->OnColumnResized = [this](TDBGrid&, int, int) {
            // Only a column the user resized is saved, not the set-up's widths.
            if (m_settingUp == 0 && isVisible()) saveLayouts();
        };

    Set_Hints({
        {BitBtn_Search, QStringLiteral("点击此按钮，查询销售明细。快捷键：Alt+S。")},
        {ComboBox_Company_Name, QStringLiteral("在此选择要查询的店铺名称。快速切入键：Alt+N。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {ComboBox_Cashier_ID, QStringLiteral("在此选择要查询收银台编号。快速切入键：Alt+C。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {ComboBox_Cashier, QStringLiteral("在此选择要查询的收银员。快速切入键：Alt+R。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {ComboBox_Salesman, QStringLiteral("在此选择要查询的销售员。快速切入键：Alt+M。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_Orders_Count, QStringLiteral("此外显示当前销售单列表总记录数。")},
        {Edit_Sales_Quantity, QStringLiteral("此外显示当前销售单列表销售总数量。")},
        {Edit_Sales_Amount, QStringLiteral("此外显示当前销售单列表所有销售总金额。")},
        {Edit_Orders_Count1, QStringLiteral("此外显示所选销售单的销售记录数。")},
        {Edit_Orders_Count2, QStringLiteral("此外显示所选销售单的销售记录数。")},
        {Edit_Sales_Quantity1, QStringLiteral("此外显示所选销售单的销售总数量。")},
        {Edit_Sales_Quantity2, QStringLiteral("此外显示所选销售单的销售总数量。")},
        {Edit_Sales_Amount1, QStringLiteral("此外显示所选销售单的销售总金额。")},
        {Edit_Sales_Amount2, QStringLiteral("此外显示所选销售单的销售总金额。")},
        {Edit_Cost_Amount2, QStringLiteral("此外显示所选销售单的销售总金额。")},
        {Edit_Profit_Amount2, QStringLiteral("此外显示所选销售单的销售总金额。")},
        {Edit_Profit_Rate2, QStringLiteral("此外显示所选销售单的销售总金额。")},
        {Edit_Ti_Cheng, QStringLiteral("此外显示所选销售单的销售总提成。")},
        {BitBtn_Show_Profit, QStringLiteral("点击此按钮，显示/隐藏利润。 快捷键：Alt+P。")},
        {BitBtn_Print_Receipt, QStringLiteral("点击此按钮，打印所选销售单小票。快捷键：Alt+X。")},
        {Edit_Cash_Amount, QStringLiteral("此外显示当前收现总金额，包含销售商品和会员充值，不包含会员储值卡消费。")},
        {Edit_XIAN_JIN_JIN_E, QStringLiteral("此外显示当前商品销售中现金收入金额。")},
        {Edit_CHONG_ZHI_JIN_E, QStringLiteral("此外显示当前会员充值中的现金收入金额。")},
        {Edit_XIN_YONG_KA_JIN_E, QStringLiteral("此外显示当前商品销售中信用卡收入金额。")},
        {Edit_CHU_ZHI_KA_JIN_E, QStringLiteral("此外显示当前商品销售中会员储值卡收入金额。")},
        {Edit_JIE_JI_KA_JIN_E, QStringLiteral("此外显示当前商品销售中微信收入金额。")},
        {Edit_ZHI_PIAO_JIN_E, QStringLiteral("此外显示当前商品销售中支付宝收入金额。")},
    });
    Use_Focus_Colors({ComboBox_Company_Name, ComboBox_Cashier_ID, ComboBox_Cashier, ComboBox_Salesman});
    StatusBar1->Show_Default_Texts();
}

// The running reads are cancelled first, because their callbacks hold this window's pointer. Then
// the change handlers go, so that data sets closing while the window is taken down do not call
// into it. The global pointer is cleared only if it still means this window.
Tform_end_of_day::~Tform_end_of_day()
{
    ZQuery_XIAO_SHOU_BIAO_GROUP->Cancel_Opening();
    ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Cancel_Opening();
    cancelTotalsReads();
    m_takingsRead->cancel();
    m_lineTotalsRead->cancel();
    for (TDataSource* s : {Datasource_XIAO_SHOU_BIAO_GROUP, Datasource_XIAO_SHOU_BIAO_DETIAL,
                           Datasource_XIAO_SHOU_BIAO_DETIAL1})
        s->OnDataChange = nullptr;
    if (form_end_of_day == this) form_end_of_day = nullptr;
}

// An invalid date leaves its box as it is, so a caller can set just one end of the range.
void Tform_end_of_day::Set_Dates(const QDate& from, const QDate& to)
{
    if (from.isValid()) DateEdit_Min->setDate(from);
    if (to.isValid()) DateEdit_Max->setDate(to);
}

// The times of day are dropped: the filter works on whole dates.
void Tform_end_of_day::Show_Period(const QDateTime& from, const QDateTime& to) { Set_Dates(from.date(), to.date()); }

// Coming back to the window reads the filter lists again, so names added elsewhere in the meantime
// appear. Before the first show this is skipped, as showEvent makes that first call itself. The
// event is handed on to the base class in either case.
bool Tform_end_of_day::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && Was_Shown()) {
        FormActivate();
    }
    return TModuleForm::event(e);
}

// On the first show FormShow sets up dates, warehouse box and first search before FormActivate
// refreshes the filter lists. Later shows skip both; the activation event then does the refresh.
void Tform_end_of_day::showEvent(QShowEvent* event)
{
    TModuleForm::showEvent(event);
    if (First_Show()) {
        FormShow();
        FormActivate();
    }
}

// The column widths are shares of the window's width, so all three grids are set up anew for each
// size. Before the first show there is nothing to lay out yet.
void Tform_end_of_day::resizeEvent(QResizeEvent* event)
{
    TModuleForm::resizeEvent(event);
    if (!Was_Shown()) return;
    Setup_Group_Grid();
    Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL);
    Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL1);
}

void Tform_end_of_day::FormShow()
{
    // The dates stay as the opener set them; "今天" is only shown.
    Fill_Date_Preset_Combo(ComboBox_Date);
    ComboBox_Date->setCurrentIndex(0);
    // The boxes are read off the window's thread (the window's opening);
    // the search reads the warehouse box, so it comes once that is filled.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, true, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    Read_And_Fill(this, {}, [this] { BitBtn_SearchClick(); });
    Setup_Group_Grid();
    Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL);
    Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL1);
    Set_Module_Caption(this, windowTitle());
    PageControl1->setCurrentWidget(TabSheet1);
}

void Tform_end_of_day::FormActivate()
{
    struct Filters {
        QStringList shops, tills, codes, warehouses;
    };
    // The lists are read in the background, so the window may have been destroyed by the time they
    // arrive. The guarded pointer turns null then, and the fill below returns before it touches a
    // widget.
    const QPointer<Tform_end_of_day> self = this;
    Read_Value_And_Fill<Filters>(
        this,
        [](Connection& c) {
            Filters f;
            f.shops = pickListLines(c, "GONG_SI_MING_CHENG");
            f.tills = pickListLines(c, "SHOU_YIN_TAI");
            // The employee codes, without blank ones, serve both the cashier and the salesman box.
            for (const QString& code : Employee_Codes(c))
                if (!code.trimmed().isEmpty()) f.codes << code;
            f.warehouses = Warehouse_Box_Names(c);
            return f;
        },
        [self](const Filters& f) {
            if (!self) return;
            fillFilter(self->ComboBox_Company_Name, QStringLiteral("所有店铺"), f.shops);
            fillFilter(self->ComboBox_Cashier_ID, QStringLiteral("所有收银台"), f.tills);
            fillFilter(self->ComboBox_Cashier, QStringLiteral("所有收银员"), f.codes);
            fillFilter(self->ComboBox_Salesman, QStringLiteral("所有销售员"), f.codes);
            QComboBox* warehouses = self->ComboBox_CANG_KU;
            // Refilling would lose the chosen warehouse, so its name is noted first. It is
            // selected again only if the box is enabled and the name is still on the list;
            // otherwise the selection made by Fill_Warehouse_Combo stands.
            const QString warehouse = warehouses->currentText();
            Fill_Warehouse_Combo(warehouses, f.warehouses, true);
            if (warehouses->isEnabled() && warehouses->findText(warehouse) >= 0)
                warehouses->setCurrentIndex(warehouses->findText(warehouse));
            self->Label_CANG_KU->setVisible(!warehouses->isHidden());
        });
}

void Tform_end_of_day::ComboBox_DateSelect() { Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max); }

// Reads the filter boxes into one value, which the search passes on to code on other threads that
// cannot touch widgets. With listRange the last preset stands for every date; the takings ask
// without it and get the dates in the two boxes.
Day_Filter Tform_end_of_day::Current_Filter(bool listRange) const
{
    Day_Filter f;
    f.shop = ComboBox_Company_Name->currentText();
    f.till = ComboBox_Cashier_ID->currentText();
    f.cashier = ComboBox_Cashier->currentText();
    f.salesman = ComboBox_Salesman->currentText();
    f.warehouse = ComboBox_CANG_KU->currentText();
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the window or a parent is not on screen, and the warehouse would then drop out of the
    // filter.
    f.warehouseShown = !ComboBox_CANG_KU->isHidden();
    f.from = DateEdit_Min->date();
    f.to = DateEdit_Max->date();
    // The "every date" choice is recognised by its place, not its text: it has to stay the last
    // entry of the preset box. With n entries it is index n - 1, and the test on count() keeps an
    // empty box, whose index is -1, from matching.
    if (listRange && ComboBox_Date->count() > 0 && ComboBox_Date->currentIndex() == ComboBox_Date->count() - 1) {
        f.from = All_From;
        f.to = All_To;
    }
    return f;
}

// Starts a new search in fixed steps: note the filter, drop all reads of the search before, open
// both lists in the background, then start the totals. It returns while the lists are still being
// read; groupArrived and dayLinesArrived go on from there.
void Tform_end_of_day::BitBtn_SearchClick()
{
    const Day_Filter f = Current_Filter(true);
    // Kept for the life of the search. Finds, the totals passes and finishTotals all work from
    // this clause, so editing a filter box later does not change what belongs to the lists on
    // screen.
    m_clause = Day_List_Clause(f);
    const bool warehouseOn = Warehouse_Filter_On(f);
    ++m_totalsRun;
    cancelTotalsReads();
    m_takingsRead->cancel();
    m_totalsPending = false;
    m_takingsPending = false;
    ++m_lineTotalsRun;
    m_lineTotalsRead->cancel();
    m_lineTotalsPending = false;
    // Has to be emptied before dayLinesClause() is called below; otherwise the new search's day
    // lines would still be narrowed by the last find.
    m_findText.clear();

    // The receipt list and the day lines are read off the window's thread,
    // each on a connection of its own: the window paints and takes keys
    // meanwhile, and Esc stops them.
    const int run = ++m_searchRun;
    // Taken out and cleared in one step, so the jump to a wanted receipt happens for this search
    // and not again for the next one.
    const QVariant receipt = std::exchange(m_receiptToFind, QVariant());
    // Both flags go up before either list is opened. Each arrival lowers its own and calls
    // searchArrived only if the other is down too; if the second flag were raised later, a quick
    // first answer would take the search for finished.
    m_groupOpening = true;
    m_linesOpening = true;
    Background_Query* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    Background_Query* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    lines->Cancel_Opening();
    group->Close();
    group->SetSQL(Receipt_List_Sql(m_clause, warehouseOn));
    group->SetParams(m_clause.params);
    const Day_Clause lineClause = dayLinesClause();
    lines->SetFiltered(false);
    lines->Close();
    lines->SetSQL(All_Lines_Sql(lineClause));
    lines->SetParams(lineClause.params);
    Open_Search_In_Background(group, StatusBar1, [this, run, receipt](const QString& error) {
        if (run != m_searchRun) return;
        if (!error.isEmpty()) {
            // Told once: the day lines of a failed search are not read on.
            m_groupOpening = m_linesOpening = false;
            ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Cancel_Opening();
            stopTotals();
            return;
        }
        groupArrived(run, receipt);
    });
    // Opening the receipt list can already have run its callback, or let another search start. A
    // changed run number or a lowered flag means there is nothing left to open here.
    if (run != m_searchRun || !m_linesOpening) return;
    try {
        lines->Open_In_Background([this, run](const QString& error) {
            if (run != m_searchRun) return;
            if (!error.isEmpty()) {
                m_groupOpening = m_linesOpening = false;
                ZQuery_XIAO_SHOU_BIAO_GROUP->Cancel_Opening();
                stopTotals();
                StatusBar1->Show_Default_Texts();
                Show_Message(error);
                return;
            }
            dayLinesArrived(run);
        });
    } catch (const std::exception& e) {
        // The day lines could not even be started. The receipt list is stopped as well, so a
        // search shows either both lists or none.
        m_groupOpening = m_linesOpening = false;
        group->Cancel_Opening();
        StatusBar1->Show_Default_Texts();
        Show_Message(User_Error_Text(e));
        return;
    }
    // The totals and the takings (passes over every line and payment of the
    // range, long over every date even for a short list) are read beside
    // the lists, each on a connection of its own: the lists' rows show as
    // soon as they are there, the boxes as soon as theirs are.
    clearSearchTotals();
    startTotals(warehouseOn);
}

// Reaches the single pass too, as m_totalsRead is the first of the parts.
void Tform_end_of_day::cancelTotalsReads()
{
    for (Background_Read* r : m_totalsParts) r->cancel();
}

// Cancelling alone is not enough: the flags have to come down as well, or showRowCount would go on
// naming these figures as being counted and finishTotals would read them. The day lines' own
// totals after a find are not part of this.
void Tform_end_of_day::stopTotals()
{
    cancelTotalsReads();
    m_takingsRead->cancel();
    m_totalsPending = false;
    m_takingsPending = false;
}

// Takes up the finished receipt list. A failure is told and the totals are stopped, but the
// arrival still counts, so the search can come to its end.
void Tform_end_of_day::groupArrived(int run, const QVariant& receipt)
{
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    m_groupOpening = false;
    try {
        formatGroupList(group);
        // The totals and the takings are read meanwhile (or are there).
        if (receipt.isValid() && !group->IsEmpty()) group->Locate(QStringLiteral("LIU_SHUI_HAO"), receipt);
        // Called by hand, because changes reported while the list was still opening were ignored.
        // If Locate has already caused the lines to be read, this call finds the same number and
        // skips the reading.
        Receipt_Changed();
    } catch (const std::exception& e) {
        stopTotals();
        Show_Message(User_Error_Text(e));
    }
    // The run is checked once more here since Receipt_Changed waits for a read, and a new search
    // can begin during that wait.
    if (run == m_searchRun && !m_linesOpening) searchArrived();
}

void Tform_end_of_day::dayLinesArrived(int run)
{
    m_linesOpening = false;
    Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL1);
    if (run == m_searchRun && !m_groupOpening) searchArrived();
}

void Tform_end_of_day::searchArrived()
{
    // Both lists are there: the status line of the day lines' row, as the
    // search leaves it, then the totals and takings are read.
    unmaskForAdmin();
    lineChanged(ZQUERY_XIAO_SHOU_BIAO_DETIAL1);
    // lineChanged leaves m_countShown alone when there are no day lines and puts up the default
    // texts. The count last chosen is then written again, with what is still being counted.
    showRowCount(m_countShown);
}

bool Tform_end_of_day::Searching() const
{
    return ZQuery_XIAO_SHOU_BIAO_GROUP->Opening() || ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Opening();
}

// Waits for both lists instead of leaving them to arrive in the background. It does nothing about
// figures of a receipt list that has more pages to fetch; Complete_Totals is the call that waits
// for those too.
void Tform_end_of_day::Finish_Search()
{
    // Each arrival runs on its own; the second starts the totals.
    Finish_Background_Search(ZQuery_XIAO_SHOU_BIAO_GROUP);
    Finish_Background_Search(ZQUERY_XIAO_SHOU_BIAO_DETIAL1);
    // A receipt list all on its first page is there with its boxes filled.
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    // With false, totals started by a find or a refresh of the day lines are left running.
    if ((m_totalsPending || m_takingsPending) && group->Active() && !group->CanFetchMore()) finishTotals(false);
}

// Answers false if no list is being read, and FormKeyDown relies on that: Esc then closes the
// window. Raising m_searchRun makes callbacks of the stopped search return at once.
bool Tform_end_of_day::Stop_Search()
{
    if (!Searching()) return false;
    ++m_searchRun;
    m_groupOpening = m_linesOpening = false;
    ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Cancel_Opening();
    // If the receipt list was no longer the one being read, only the day lines were stopped, and
    // the status text has to be set here.
    if (!Stop_Background_Search(ZQuery_XIAO_SHOU_BIAO_GROUP, StatusBar1)) {
        StatusBar1->Show_Default_Texts();
        StatusBar1->SetPanelText(0, QStringLiteral("查询已停止"));
    }
    // The search's totals are not counted on either.
    stopTotals();
    return true;
}

// Starts the list totals and the takings side by side. Needs m_clause and the run number of the
// current search and leaves the boxes to the callbacks.
void Tform_end_of_day::startTotals(bool warehouseOn)
{
    // The totals pass runs on a connection of its own: the lists' first rows
    // are painted at once and the window stays usable meanwhile.
    const Day_Clause clause = m_clause;
    const Day_Filter takings = Current_Filter(false);
    // The takings are read beside the lists' totals, each on a connection of
    // its own; the status line says which are still being counted.
    m_totalsPending = true;
    // Both flags are raised before the reads start, since each read is handed its flag and
    // showRowCount below reads them.
    m_takingsPending = true;
    if (clause.everyDate) {
        // Every line of the shop: with no filter on, the list's rows from
        // the receipt rows table and one plain read of the lines; else the
        // pass in parts side by side, as many as the machine has idle cores
        // for now, each the receipts of a range of numbers down the
        // receipt-number index.
        struct Planned {
            QList<QList<Receipt_Numbers>> parts;
            Currency firstLineShipping;
        };
        // Never more parts than there are readers: with four readers, an answer of 6 gives 4 parts
        // and an answer of 2 gives 2, leaving the other readers idle.
        const int parts = std::min(int(m_totalsParts.size()), Day_Pass_Parts(QThread::idealThreadCount(), Machine_Load()));
        // Runs in three steps: one read plans the number ranges and fetches the shipping figure,
        // each part is then summed by its own reader, and the sums are joined at the end. The
        // shipping is carried by the plan and added once when joining, not by each part.
        Start_Split_Totals_Read<Day_Search_Totals, Planned>(
            m_totalsParts, m_totalsRun, m_totalsPending,
            [clause, warehouseOn, parts](Connection& c) {
                return Planned{Every_Date_Parts(c, clause, warehouseOn, parts),
                               First_Line_Shipping(c, clause.where, clause.params, clause.everyDate)};
            },
            [clause, warehouseOn](Connection& c, const QList<Receipt_Numbers>& part) {
                return Read_Day_List_Part(c, clause, warehouseOn, part);
            },
            [](const Planned& planned, const QList<Day_Search_Totals>& totals) {
                return Day_List_Totals_Of(totals, planned.firstLineShipping);
            },
            [this](const Day_Search_Totals& t) { applyListTotals(t); });
    } else {
        // A limited range takes one undivided pass, with the same ending in applyListTotals as the
        // split one.
        Start_Totals_Read<Day_Search_Totals>(
            *m_totalsRead, m_totalsRun, m_totalsPending,
            [clause, warehouseOn](Connection& c) { return Read_Day_List_Totals(c, clause, warehouseOn); },
            [this](const Day_Search_Totals& t) { applyListTotals(t); });
    }
    // Shares m_totalsRun with the list totals, so a new search outdates both, but has its own
    // flag, so either can be shown while the other is still being read.
    Start_Totals_Read<Day_Takings>(
        *m_takingsRead, m_totalsRun, m_takingsPending, [takings](Connection& c) { return Compute_Day_Takings(c, takings); },
        [this](const Day_Takings& t) {
            showTakings(t);
            showRowCount(m_countShown);
        });
    showRowCount(m_countShown);
}

// Split pass, single pass and the direct read in finishTotals all end here. One result fills the
// receipt boxes and the day lines' boxes together, so the two cannot come from different searches.
void Tform_end_of_day::applyListTotals(const Day_Search_Totals& t)
{
    showReceiptTotals(t.receipts);
    // The day lines narrowed by a find meanwhile have totals of their own.
    if (m_findText.isEmpty()) {
        showLineTotals(t.lines, Edit_Orders_Count2, Edit_Sales_Quantity2, Edit_Sales_Amount2, Edit_Sales_Shipping2,
                       Edit_Total_Amount2, true);
        unmaskForAdmin();
    }
    showRowCount(m_countShown);
}

// Opens just the three boxes; the cost and profit columns of the grid still follow m_profitShown.
// It has to run after showLineTotals, which sets the masks again from m_profitShown.
void Tform_end_of_day::unmaskForAdmin()
{
    if (Session().Employee_Code.trimmed() == QLatin1String("admin"))
        for (QLineEdit* e : {Edit_Cost_Amount2, Edit_Profit_Amount2, Edit_Profit_Rate2}) Set_Box_Masked(e, false);
}

// For commands that need final figures: on return the lists have been waited for and the totals
// read, or an error has been shown.
void Tform_end_of_day::Complete_Totals()
{
    Finish_Search();
    finishTotals(true);
}

// Brings outstanding totals in now, on the window's thread if a background read cannot deliver
// them. With lineTotals false, the day lines' own totals after a find are not waited for.
void Tform_end_of_day::finishTotals(bool lineTotals)
{
    if (!m_totalsPending && !m_takingsPending && !(lineTotals && m_lineTotalsPending)) return;
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    // Totals of a list no longer there are dropped.
    if (!group->Active()) {
        cancelTotalsReads();
        m_takingsRead->cancel();
        m_totalsPending = false;
        m_takingsPending = false;
    }
    if (!ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Active()) {
        m_lineTotalsRead->cancel();
        m_lineTotalsPending = false;
    }
    // Asked a second time because dropping the totals of closed lists may have left nothing to
    // wait for; the wait cursor is then not put up.
    if (!m_totalsPending && !m_takingsPending && !(lineTotals && m_lineTotalsPending)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The reads under way hand their figures over now.
    try {
        // Every date's parts are dropped and the pass read here whole.
        if (m_clause.everyDate && m_totalsPending) cancelTotalsReads();
        // For a limited range finish() is tried first and hands over what the running read has.
        // Only if it cannot, and the figures are still wanted, are they read here. The flag is
        // tested after finish(), as that call may settle it.
        if ((m_clause.everyDate || !m_totalsRead->finish()) && m_totalsPending) {
            // Lowered before the figures are applied: applyListTotals ends in showRowCount, which
            // would otherwise still report these totals as being counted and hide the row count.
            // The two blocks below keep the same order.
            m_totalsPending = false;
            applyListTotals(
                Read_Day_List_Totals(Shared_Connection(), m_clause, group->FindField(QStringLiteral("CANG_KU")) != nullptr));
        }
        if (!m_takingsRead->finish() && m_takingsPending) {
            m_takingsPending = false;
            showTakings(Compute_Day_Takings(Shared_Connection(), Current_Filter(false)));
            showRowCount(m_countShown);
        }
        // Repeats the read that startLineTotals began, which is why it left its clause and its
        // unmask choice in members.
        if (lineTotals && !m_lineTotalsRead->finish() && m_lineTotalsPending) {
            m_lineTotalsPending = false;
            showDayLineTotals(Read_Line_Totals(Shared_Connection(), m_lineTotalsClause.where, m_lineTotalsClause.params,
                                               m_clause.everyDate),
                              m_lineTotalsUnmasked);
        }
    } catch (const std::exception&) {
        // All three flags come down, so the next command does not wait for the same failed
        // figures. The cursor is restored before the message, which would otherwise stand under a
        // wait cursor.
        m_totalsPending = false;
        m_takingsPending = false;
        m_lineTotalsPending = false;
        QApplication::restoreOverrideCursor();
        Show_Message(QStringLiteral("读取合计失败，请重新查询。"));
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Emptied and not set to zero, so that a figure still being counted cannot be taken for a real
// 0.00. The boxes of the single receipt are left out; Receipt_Changed fills them with the
// receipt's lines.
void Tform_end_of_day::clearSearchTotals()
{
    m_groupRows = 0;
    m_dayLineRows = 0;
    for (QLineEdit* e : {Edit_Orders_Count, Edit_Sales_Quantity, Edit_Sales_Amount, Edit_Sales_Tax, Edit_Sales_Shipping,
                         Edit_Total_Amount, Edit_Cash_Amount, Edit_XIAN_JIN_JIN_E, Edit_CHONG_ZHI_JIN_E,
                         Edit_XIN_YONG_KA_JIN_E, Edit_CHU_ZHI_KA_JIN_E, Edit_JIE_JI_KA_JIN_E, Edit_ZHI_PIAO_JIN_E,
                         Edit_Orders_Count2, Edit_Sales_Quantity2, Edit_Sales_Amount2, Edit_Sales_Shipping2,
                         Edit_Total_Amount2, Edit_Cost_Amount2, Edit_Profit_Amount2, Edit_Profit_Rate2, Edit_Ti_Cheng})
        Set_Box_Text(e, QString());
}

// Writes the first status panel for one list and remembers that list, so a totals read ending
// later can call this again with m_countShown. A list that is null, closed or empty is remembered
// as well, but the panel stays as it is.
void Tform_end_of_day::showRowCount(TZQuery* list)
{
    m_countShown = list;
    if (!list || !list->Active() || list->IsEmpty()) return;
    // The lists read their rows on demand: the counts come from their
    // totals, unknown until those are read.
    int rows = list->RecordCount();
    if (list == ZQuery_XIAO_SHOU_BIAO_GROUP) rows = m_groupRows;
    else if (list == ZQUERY_XIAO_SHOU_BIAO_DETIAL1) rows = m_dayLineRows;
    // The day lines' count comes from the search's totals pass, or from
    // their own totals once a find or a refresh read them again.
    bool pending = false;
    if (list == ZQuery_XIAO_SHOU_BIAO_GROUP) pending = m_totalsPending;
    else if (list == ZQUERY_XIAO_SHOU_BIAO_DETIAL1) pending = m_lineTotalsPending || (m_totalsPending && m_findText.isEmpty());
    // With 250 day lines counted and the takings still running, the panel reads "共 250 条
    // 正在统计收款合计...". While the list's own count is pending, the first half and the two spaces are
    // left out, so a not yet known 0 is not shown as a count.
    QString text = pending ? QString() : QStringLiteral("共 ") + QString::number(rows) + QStringLiteral(" 条");
    // What is still being counted.
    QStringList counting;
    if (m_totalsPending) counting << QStringLiteral("单据与明细合计");
    if (m_takingsPending) counting << QStringLiteral("收款合计");
    if (m_lineTotalsPending) counting << QStringLiteral("明细合计");
    if (!counting.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("  ")) + QStringLiteral("正在统计")
                + counting.join(QStringLiteral("、")) + QStringLiteral("...");
    StatusBar1->SetPanelText(0, text);
}

Day_Clause Tform_end_of_day::dayLinesClause() const
{
    // A find narrows the search's lines to those with one of the named
    // columns equal to the text (bound, never pasted).
    const TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    // The columns a find may use are picked from the fields the list has. m_clause itself is not
    // changed, so each find narrows the whole search and not the result of the find before.
    QStringList fields;
    for (int i = 0; i < lines->FieldCount(); ++i) fields << lines->Fields(i)->FieldName();
    return Day_Line_Find_Clause(m_clause, Day_Line_Find_Columns(fields), m_findText);
}

// Reads the day lines again for the same search, using m_findText as it stands at the call. The
// receipt list and its totals are not touched, and m_searchRun stays, since this is no new search.
void Tform_end_of_day::openDayLines(const QVariant& keepId, bool adminUnmasked)
{
    // Read off the window's thread as a search reads them: the status line
    // says so and Esc stops it.
    Background_Query* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    // Worked out before Close(), while the fields it looks at are those of the list on screen.
    const Day_Clause clause = dayLinesClause();
    ++m_lineTotalsRun;
    m_lineTotalsRead->cancel();
    m_lineTotalsPending = false;
    lines->SetFiltered(false);
    lines->Close();
    lines->SetSQL(All_Lines_Sql(clause));
    lines->SetParams(clause.params);
    Open_Search_In_Background(lines, StatusBar1, [this, clause, keepId, adminUnmasked](const QString& error) {
        if (error.isEmpty()) dayLinesReopened(clause, keepId, adminUnmasked);
    });
}

void Tform_end_of_day::dayLinesReopened(const Day_Clause& clause, const QVariant& keepId, bool adminUnmasked)
{
    TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL1);
    // Returns to the line the user was on, if an ID was given. The look is limited to
    // Paged_Keep_Place_Rows, as an unlimited one could pull page after page of a long list; if the
    // line is not found the list stays where it opened.
    if (keepId.isValid() && !keepId.isNull() && !lines->IsEmpty())
        lines->Locate_Within(QStringLiteral("ID"), keepId, Paged_Keep_Place_Rows);
    // The search's own lines whose totals its pass still counts (or whose
    // receipt list is still coming) get them from there.
    if (m_findText.isEmpty() && (m_totalsPending || m_groupOpening)) {
        if (adminUnmasked) unmaskForAdmin();
    } else {
        startLineTotals(clause, adminUnmasked);
    }
    lineChanged(lines);
}

// The day lines differ from the search's own after a find, so their totals need a read of their
// own. The clause and the unmask choice are also kept in members, so finishTotals can make the
// same read itself.
void Tform_end_of_day::startLineTotals(const Day_Clause& clause, bool adminUnmasked)
{
    const bool everyDate = m_clause.everyDate;
    m_lineTotalsClause = clause;
    m_lineTotalsUnmasked = adminUnmasked;
    m_lineTotalsPending = true;
    for (QLineEdit* e : {Edit_Orders_Count2, Edit_Sales_Quantity2, Edit_Sales_Amount2, Edit_Sales_Shipping2,
                         Edit_Total_Amount2, Edit_Cost_Amount2, Edit_Profit_Amount2, Edit_Profit_Rate2, Edit_Ti_Cheng})
        Set_Box_Text(e, QString());
    m_dayLineRows = 0;
    Start_Totals_Read<Day_Totals>(
        *m_lineTotalsRead, m_lineTotalsRun, m_lineTotalsPending,
        [clause, everyDate](Connection& c) { return Read_Line_Totals(c, clause.where, clause.params, everyDate); },
        [this, adminUnmasked](const Day_Totals& t) { showDayLineTotals(t, adminUnmasked); });
}

// The order counts: showLineTotals masks the cost and profit boxes again, so unmasking has to
// follow it. The last call renews the status line with the new row count.
void Tform_end_of_day::showDayLineTotals(const Day_Totals& t, bool adminUnmasked)
{
    showLineTotals(t, Edit_Orders_Count2, Edit_Sales_Quantity2, Edit_Sales_Amount2, Edit_Sales_Shipping2,
                   Edit_Total_Amount2, true);
    if (adminUnmasked) unmaskForAdmin();
    showRowCount(m_countShown);
}

void Tform_end_of_day::formatGroupList(TZQuery* list)
{
    Setup_Group_Grid();
    // A column the list does not have gives a null field and is skipped. The formats are set on
    // the fields, so they also hold for columns Setup_Group_Grid does not lay out.
    for (const char* f : {"SHU_LIANG"})
        if (TField* field = list->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Quantity_Format());
    for (const char* f : {"ZONG_JIN_E", "ZHE_KOU_JIN_E", "SHI_SHOU_JIN_E", "TAX1", "TAX2", "TAX3", "JI_FEN", "YUN_FEI"})
        if (TField* field = list->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Money_Format());
}

void Tform_end_of_day::showReceiptTotals(const Day_Totals& t)
{
    m_groupRows = t.rows;
    Set_Box_Text(Edit_Orders_Count, quantity(Currency::fromInt(t.rows)));   // counts in the quantity format: 3 receipts read "3.00"
    Set_Box_Text(Edit_Sales_Quantity, quantity(t.quantity));
    Set_Box_Text(Edit_Sales_Amount, money(t.amount));
    Set_Box_Text(Edit_Sales_Tax, money(t.tax));
    Set_Box_Text(Edit_Sales_Shipping, money(t.shipping));
    Set_Box_Text(Edit_Total_Amount, money(t.total()));
}

void Tform_end_of_day::fillLineTotals(const QString& where, const QVariantMap& params, QLineEdit* count,
                                      QLineEdit* quantityBox, QLineEdit* amount, QLineEdit* shipping, QLineEdit* total,
                                      bool dayLines)
{
    // Runs on the shared connection and holds up the window until it is done; Receipt_Changed uses
    // it for a receipt too long to be read in one page. The every-date hint is passed on for day
    // lines only, since one receipt's clause has nothing to do with the search's range.
    const Day_Totals t = Read_Line_Totals(Shared_Connection(), where, params, dayLines && m_clause.everyDate);
    showLineTotals(t, count, quantityBox, amount, shipping, total, dayLines);
}

void Tform_end_of_day::showLineTotals(const Day_Totals& t, QLineEdit* count, QLineEdit* quantityBox, QLineEdit* amount,
                                      QLineEdit* shipping, QLineEdit* total, bool dayLines)
{
    Set_Box_Text(count, quantity(Currency::fromInt(t.rows)));
    // Kept for showRowCount, which cannot count a paged list by its rows.
    if (dayLines) m_dayLineRows = t.rows;
    Set_Box_Text(quantityBox, quantity(t.quantity));
    Set_Box_Text(amount, money(t.amount));
    Set_Box_Text(shipping, money(t.shipping));
    Set_Box_Text(total, money(t.total()));
    // The boxes below exist for the day lines alone. Without this return, choosing a receipt would
    // overwrite the cost and profit of the whole range with those of one receipt.
    if (!dayLines) return;
    Set_Box_Text(Edit_Cost_Amount2, money(t.cost));
    Set_Box_Text(Edit_Profit_Amount2, money(t.profit));
    Set_Box_Text(Edit_Profit_Rate2, quantity(Profit_Rate(t.profit, t.amount)) + QLatin1Char('%'));
    Set_Box_Text(Edit_Ti_Cheng, money(t.commission));
    // New figures fall back to the mask the profit view asks for. Callers that want the boxes open
    // for the admin code call unmaskForAdmin afterwards.
    for (QLineEdit* e : {Edit_Cost_Amount2, Edit_Profit_Amount2, Edit_Profit_Rate2}) Set_Box_Masked(e, !m_profitShown);
}

// Adds up rows already in memory, without a statement. Right only if the list has no further
// pages, which Receipt_Changed checks first. Missing columns and null values count as nothing, and
// the three tax columns go into one sum.
Day_Totals Totals_Of_Read_Lines(TDataSet& lines)
{
    Day_Totals t;
    TField* id = lines.FindField(QStringLiteral("ID"));
    // Hides the money() formatter inside this function: here it finds a field by name and may give
    // null.
    auto money = [&lines](const char* name) { return lines.FindField(QString::fromLatin1(name)); };
    TField* quantity = money("SHU_LIANG");
    TField* amount = money("SHI_SHOU_JIN_E");
    TField* fee = money("YUN_FEI");
    TField* cost = money("CHENG_BEN_JIN_E");
    TField* profit = money("LI_RUN_JIN_E");
    TField* commission = money("TI_CHENG_JIN_E");
    const TField* taxes[] = {money("TAX_VALUE1"), money("TAX_VALUE2"), money("TAX_VALUE3")};
    qint64 firstId = 0;
    t.rows = lines.ViewRowCount();
    for (int r = 0; r < t.rows; ++r) {
        lines.WithViewRow(r, [&] {
            auto add = [](Currency& sum, const TField* f) {
                if (f && !f->IsNull()) sum += f->AsCurrency();
            };
            add(t.quantity, quantity);
            add(t.amount, amount);
            add(t.cost, cost);
            add(t.profit, profit);
            add(t.commission, commission);
            for (const TField* tax : taxes) add(t.tax, tax);
            // The shipping fee is taken from one line, not summed: the one with the lowest ID,
            // wherever it stands. For IDs 12, 10, 11 with fees 5, 8, 0 the first row sets 5, the
            // second replaces it with 8 as 10 is below 12, and the third changes nothing. Without
            // an ID column the row number is the key, so the first row counts.
            const qint64 key = id ? id->AsLargeInt() : r;
            if (r == 0 || key < firstId) {
                firstId = key;
                t.shipping = fee && !fee->IsNull() ? fee->AsCurrency() : Currency();
            }
        });
    }
    return t;
}

// Shows the lines and totals of the current receipt. It is called often, by grid moves and by
// groupArrived, so it reads only if the receipt differs from the one the lines belong to. The call
// waits for its read, and other calls can come in during that time.
void Tform_end_of_day::Receipt_Changed()
{
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    // A search's receipt list is taken up once it is all there.
    if (!group->Active() || group->ControlsDisabled() || ZQuery_XIAO_SHOU_BIAO_GROUP->Opening()) return;
    // An empty list gives an invalid number. That differs from a number stored earlier, so the
    // lines of the receipt shown last are replaced and do not stay on screen.
    const QVariant number = group->IsEmpty() ? QVariant() : group->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
    TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL;
    // The lines query carries the number it was filled for in its receipt property. The window's
    // requery property forces a new read of the same receipt, for lines that have changed.
    const bool same = lines->Active() && lines->property("receipt") == number && !property("requery").toBool();
    if (!same) {
        // The receipt's lines are read off the window's thread, waited for
        // as a command's read is (a quick answer as one step). A receipt
        // chosen meanwhile (its answer handed on) is read after this one.
        if (m_readingLines) {
            // Only a mark is left, and the receipt is not noted: the later call asks the list for
            // its current row. Several moves during one read thus cost one more read, for the last
            // receipt chosen.
            m_linesAgain = true;
            return;
        }
        const QString sql = QStringLiteral("Select * from XIAO_SHOU_BIAO WHERE LIU_SHUI_HAO=:LIU_SHUI_HAO");
        // Shared with the reading lambda, so the rows stay alive for it even if this function
        // stops waiting and returns.
        auto rows = std::make_shared<Lookup_Rows>();
        bool read = false;
        {
            // Lowers m_readingLines at the end of this block, also if the read throws. A flag left
            // up would keep later receipts from being read at all.
            const QScopedValueRollback<bool> reading(m_readingLines, true);
            read = Read_Waiting(this, [rows, sql, number](Connection& c) { *rows = Read_Small(c, sql, {number}); });
        }
        if (m_linesAgain) {
            m_linesAgain = false;
            // Run from the event loop and not called directly, so this call first finishes with
            // its own receipt and the two do not nest.
            QTimer::singleShot(0, this, [this] { Receipt_Changed(); });
        }
        // Without an answer the old lines stay, and so does their receipt number. As the number is
        // stored only after the new rows are in, the next call tries again.
        if (!read) return;
        QVariantMap p;
        p.insert(QStringLiteral("LIU_SHUI_HAO"), number);
        Eod_With_Controls_Off(lines, [&] {
            lines->Close();
            lines->SetSQL(sql);
            lines->SetParams(p);
            lines->Open_Rows_Read_Elsewhere(rows->fields, std::move(rows->rows), false);
            lines->setProperty("receipt", number);
            // A receipt's few lines are all read: their totals come from
            // them (the fee of the first line in ID order), no statement.
            if (!lines->CanFetchMore())
                showLineTotals(Totals_Of_Read_Lines(*lines), Edit_Orders_Count1, Edit_Sales_Quantity1, Edit_Sales_Amount1,
                               Edit_Sales_Shipping1, Edit_Total_Amount1, false);
            else
                fillLineTotals(QStringLiteral("WHERE LIU_SHUI_HAO=:LIU_SHUI_HAO"), p, Edit_Orders_Count1, Edit_Sales_Quantity1,
                               Edit_Sales_Amount1, Edit_Sales_Shipping1, Edit_Total_Amount1, false);
        });
        // The grid has its columns once the controls are back on: their
        // captions and widths are set after.
        Setup_Line_Grid(DBGrid_XIAO_SHOU_BIAO_DETIAL);
    }
    // With no receipt there are no fields to read for the status line, so the default texts are
    // shown instead.
    if (group->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    showRowCount(group);
    StatusBar1->SetPanelText(
        1, QStringLiteral("小票流水号：") + group->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString()
               + QStringLiteral("  会员卡号：") + group->FieldByName(QStringLiteral("HUI_YUAN_KA_HAO"))->AsString()
               + QStringLiteral("  数量：") + quantity(group->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency())
               + QStringLiteral("  金额：") + money(group->FieldByName(QStringLiteral("SHI_SHOU_JIN_E"))->AsCurrency())
               + QStringLiteral("  日期：") + group->FieldByName(QStringLiteral("RI_QI"))->AsString());
}

void Tform_end_of_day::lineChanged(TZQuery* list)
{
    if (!list->Active()) return;
    const bool rows = !list->IsEmpty();
    if (list == ZQUERY_XIAO_SHOU_BIAO_DETIAL) {
        BitBtn_Print_Receipt->setEnabled(rows);
        MenuItem_Print_Receipt->setEnabled(rows);
    } else {
        MenuItem_Print_Receipt1->setEnabled(rows);
    }
    // The fields below belong to a current row, so an empty list has to leave before they are
    // read. showRowCount is not reached either, and m_countShown keeps the list it had.
    if (!rows) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    auto text = [list](const char* f) { return list->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto amount = [list](const char* f) { return list->FieldByName(QString::fromLatin1(f))->AsCurrency(); };
    showRowCount(list);
    StatusBar1->SetPanelText(1, QStringLiteral("  序号：") + QString::number(list->RecNo()) + QStringLiteral("    条码：")
                                    + text("TIAO_MA") + QStringLiteral("  品名：") + text("PIN_MING")
                                    + QStringLiteral("  售价：") + money(amount("SHOU_JIA")) + QStringLiteral("  数量：")
                                    + quantity(amount("SHU_LIANG")) + QStringLiteral("  金额：")
                                    + money(amount("SHI_SHOU_JIN_E")) + QStringLiteral("  收银台：") + text("SHOU_YIN_TAI")
                                    + QStringLiteral("  收银员：") + text("SHOU_YIN_YUAN") + QStringLiteral("  销售员：")
                                    + text("XIAO_SHOU_YUAN") + QStringLiteral("  日期：") + text("RI_QI"));
}

// Sets captions, widths and formats of the receipt list. Called after each opening and at each
// change of size; until the list is open it has no columns and the call does nothing.
void Tform_end_of_day::Setup_Group_Grid()
{
    TDBGrid* grid = DBGrid_XIAO_SHOU_BIAO_GROUP;
    TZQuery* q = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (grid->ColumnCount() < 1 || !q->Active()) return;
    const int w = width();
    // Turns a share of the window into pixels, at least 2, so that no column vanishes in a narrow
    // window: at 1008 pixels 0.08 gives 80.64, rounded to 81.
    auto px = [w](double factor) { return double(qMax(2, qRound(w * factor))); };
    const Qt::Alignment c = Qt::AlignCenter;
    const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
    // The list has this column only if the search took the warehouse in, so the field itself tells
    // which layout is needed.
    const bool warehouse = q->FindField(QStringLiteral("CANG_KU")) != nullptr;
    QList<GridColumnSetup> columns = {
        {QStringLiteral("LIU_SHUI_HAO"), QStringLiteral("小票号"), px(0.08), c, {}},
        {QStringLiteral("HUI_YUAN_KA_HAO"), QStringLiteral("会员卡号"), px(0.182), {}, {}},
        {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), px(0.1), r, Current_Quantity_Format()},
        {QStringLiteral("ZONG_JIN_E"), QStringLiteral("总金额"), px(0.1), r, Current_Money_Format()},
        {QStringLiteral("ZHE_KOU_JIN_E"), QStringLiteral("折扣金额"), px(0.1), r, Current_Money_Format()},
        {QStringLiteral("SHI_SHOU_JIN_E"), QStringLiteral("实收金额"), px(0.1), r, Current_Money_Format()},
        {QStringLiteral("JI_FEN"), QStringLiteral("积分"), px(0.1), r, Current_Money_Format()},
        {QStringLiteral("YUN_FEI"), QStringLiteral("运费"), px(0.1), r, Current_Money_Format()},
        {QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("店铺名称"), px(0.2), {}, {}},
        {QStringLiteral("RI_QI"), QStringLiteral("销售日期"), warehouse ? 0.0 : px(0.1), {}, {}},
    };
    // The remembered layout is used just while the tab this grid is on is in front.
    const bool load = Settings().Grid_Layout_Remembered && PageControl1->currentWidget() == TabSheet1;
    // Setting widths makes the grid report resized columns, and the handler would save them as if
    // the user had dragged them. It saves nothing while this is above zero. A count and not a
    // flag, so one set-up inside another would not end the block too early.
    ++m_settingUp;
    Setup_Grid_Columns(grid, columns, load);
    --m_settingUp;
}

// Serves both line grids, which share fields, captions and styles. They differ in when a saved
// layout is loaded and in whether applyCostGuard may show cost and profit.
void Tform_end_of_day::Setup_Line_Grid(TDBGrid* grid)
{
    TDataSet* q = grid->DataSet();
    if (grid->ColumnCount() < 1 || !q || !q->Active()) return;
    static const QList<QPair<const char*, const char*>> captions = {
        {"ID", "序号"},         {"LIU_SHUI_HAO", "小票号"}, {"HUI_YUAN_KA_HAO", "会员卡号"},
        {"TIAO_MA", "条码"},    {"PIN_MING", "品名"},       {"HUO_HAO", "货号"},
        {"DAN_WEI", "单位"},    {"GUI_GE", "规格"},         {"LEI_BIE", "类别"},
        {"YUAN_JIA", "零售价"}, {"ZHE_KOU_LV", "折扣%"},    {"SHOU_JIA", "售价"},
        {"SHU_LIANG", "数量"},  {"SHI_SHOU_JIN_E", "销售金额"}, {"JI_FEN", "积分"},
        {"SHOU_YIN_YUAN", "收银员"}, {"SHOU_YIN_TAI", "收银台"}, {"XIAO_SHOU_YUAN", "销售员"},
        {"GONG_SI_MING_CHENG", "店铺名称"}, {"BEI_ZHU1", "备注"}, {"SHI_JIAN", "销售时间"},
        {"RI_QI", "销售日期"}, {"TI_CHENG_JIN_E", "提成金额"},
        {"CHENG_BEN_JIN_E", "成本金额"}, {"LI_RUN_JIN_E", "利润金额"}, {"CHENG_BEN_JIA", "进价"},
    };
    // Joins the two tables by field name: captions decide which columns are set up, styles add
    // alignment and width where there is an entry. A field without a style, or with a share of 0
    // such as SHI_SHOU_JIN_E, keeps the set-up's width of 0.
    QHash<QString, const Line_Column_Style*> styles;
    for (const Line_Column_Style& s : Line_Grid_Styles()) styles.insert(QString::fromLatin1(s.field), &s);
    const int w = width();
    QList<GridColumnSetup> columns;
    for (const auto& c : captions) {
        const QString field = QString::fromLatin1(c.first);
        GridColumnSetup setup{field, QString::fromUtf8(c.second), 0, {}, {}};
        if (const Line_Column_Style* s = styles.value(field)) {
            setup.alignment = s->alignment;
            if (s->width > 0) setup.width = qMax(2, qRound(w * s->width));
        }
        columns << setup;
    }
    // Points are shown in the money format and the discount rate in the quantity format. Both
    // lists below skip fields this query does not have.
    const QString moneyFormat = Current_Money_Format();
    for (const char* f : {"ZONG_JIN_E", "ZHE_KOU_JIN_E", "SHI_SHOU_JIN_E", "YUN_FEI", "JI_FEN", "TAX_RATE1", "TAX_RATE2",
                          "TAX_RATE3", "TAX_VALUE1", "TAX_VALUE2", "TAX_VALUE3", "YUAN_JIA", "SHOU_JIA", "CHENG_BEN_JIA",
                          "CHENG_BEN_JIN_E", "LI_RUN_JIN_E", "TI_CHENG_JIN_E"})
        if (TField* field = q->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(moneyFormat);
    for (const char* f : {"SHU_LIANG", "ZHE_KOU_LV"})
        if (TField* field = q->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Quantity_Format());
    const QWidget* page = PageControl1->currentWidget();
    const bool load = Settings().Grid_Layout_Remembered
                      && ((grid == DBGrid_XIAO_SHOU_BIAO_DETIAL && page == TabSheet1)
                          || (grid == DBGrid_XIAO_SHOU_BIAO_DETIAL1 && page == TabSheet2));
    ++m_settingUp;
    Setup_Grid_Columns(grid, columns, load);
    // Has to come after Setup_Grid_Columns: a saved layout loaded there can make the cost and
    // profit columns visible again. It stays inside the m_settingUp bracket, so that a resize it
    // causes is not saved.
    applyCostGuard(grid);
    --m_settingUp;
}

void Tform_end_of_day::applyCostGuard(TDBGrid* grid)
{
    // The receipt's own lines keep these columns hidden even with the profit view on; just the day
    // lines' grid can show them.
    TDataSet* q = grid->DataSet();
    if (!q) return;
    // Cost and profit show only in the cost and profit view, whatever a
    // saved layout held.
    for (const QString& name : Cost_Profit_Fields)
        if (TField* f = q->FindField(name)) f->SetVisible(m_profitShown && grid == DBGrid_XIAO_SHOU_BIAO_DETIAL1);
}

// Called when the user resizes a column and when the window closes. The layout is first saved as
// shown and the visible marks are then overwritten in the file, so the grid on screen is not
// disturbed.
void Tform_end_of_day::saveLayouts()
{
    // A saved layout never keeps the cost and profit columns shown: they are
    // written hidden whatever the view shows now.
    for (TDBGrid* g : {DBGrid_XIAO_SHOU_BIAO_GROUP, DBGrid_XIAO_SHOU_BIAO_DETIAL, DBGrid_XIAO_SHOU_BIAO_DETIAL1}) {
        Save_Grid_Layout(g);
        TDataSet* ds = g->DataSet();
        const QString file = Grid_Layout_File(g);
        // Without an open data set there are no fields to take an index from, and without a file
        // there is nothing to correct.
        if (!ds || !ds->Active() || !QFile::exists(file)) continue;
        TIniFile ini(file);
        // The marks are kept by field index and not by name, so they hold for the column order of
        // the statement that was open when the layout was saved.
        const QString section = Grid_Owner_Name(g) + QLatin1Char('.') + g->objectName() + QStringLiteral(".Visible");
        for (const QString& name : Cost_Profit_Fields)
            if (TField* f = ds->FindField(name)) ini.WriteBool(section, QString::number(f->Index()), false);
    }
}

// Turns the cost and profit view on or off. The totals are waited for first, so the boxes hold
// their figures by the time the mask is lifted.
void Tform_end_of_day::BitBtn_Show_ProfitClick()
{
    Complete_Totals();
    if (!ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Active()) return;
    // The administrator check is for showing only; hiding needs none. An empty answer from
    // readAdministrator means the question could not be settled, and the view stays as it is. A
    // clear "no" still leaves the way by the administrator's password.
    if (!m_profitShown) {
        const std::optional<bool> administrator = readAdministrator();
        if (!administrator) return;
        if (!*administrator && !Confirm_Admin_Password(Shared_Connection())) return;
    }
    // Switched only after all checks. Columns and boxes both follow this one flag, so the two
    // steps below have to stay together, or the grid and the boxes would disagree.
    m_profitShown = !m_profitShown;
    applyCostGuard(DBGrid_XIAO_SHOU_BIAO_DETIAL1);
    for (QLineEdit* e : {Edit_Cost_Amount2, Edit_Profit_Amount2, Edit_Profit_Rate2}) Set_Box_Masked(e, !m_profitShown);
}

// The one place that fills the takings boxes, from the background read and from finishTotals
// alike. WeChat goes to Edit_JIE_JI_KA_JIN_E and Alipay to Edit_ZHI_PIAO_JIN_E, matching the
// captions given in the constructor.
void Tform_end_of_day::showTakings(const Day_Takings& t)
{
    Set_Box_Text(Edit_Cash_Amount, money(t.cashReceived));
    Set_Box_Text(Edit_XIAN_JIN_JIN_E, money(t.salesCash));
    Set_Box_Text(Edit_XIN_YONG_KA_JIN_E, money(t.creditCard));
    Set_Box_Text(Edit_JIE_JI_KA_JIN_E, money(t.weChat));
    Set_Box_Text(Edit_ZHI_PIAO_JIN_E, money(t.alipay));
    Set_Box_Text(Edit_CHONG_ZHI_JIN_E, money(t.topUpCash));
    Set_Box_Text(Edit_CHU_ZHI_KA_JIN_E, money(t.storedValue));
}

// Gathers the slip from what the window shows, without reading the database. The caller has to run
// Complete_Totals first, or figures still being counted would be printed as empty.
Day_Slip_Texts Tform_end_of_day::Slip_Texts() const
{
    Day_Slip_Texts t;
    t.dateCaption = Label_Date->text();
    t.dateFrom = DateEdit_Min->text();
    t.dateTo = DateEdit_Max->text();
    t.shop = ComboBox_Company_Name->currentText();
    t.till = ComboBox_Cashier_ID->currentText();
    t.cashier = ComboBox_Cashier->currentText();
    t.salesman = ComboBox_Salesman->currentText();
    // Joins a caption and the value behind any mask: "销售单数：" and "3.00" give "销售单数：3.00".
    auto line = [](const QLabel* l, const QLineEdit* e) { return l->text() + Box_Value(e); };
    t.ordersCount = line(Label_Orders_Count, Edit_Orders_Count);
    t.salesQuantity = line(Label_Sales_Quantity, Edit_Sales_Quantity);
    t.salesAmount = line(Label_Sales_Amount, Edit_Sales_Amount);
    // The tax has its caption written out here, because its hidden label was made with an empty
    // text and is not kept in a member.
    t.salesTax = QStringLiteral("税收金额：") + Box_Value(Edit_Sales_Tax);
    t.salesShipping = line(Label_Sales_Shipping, Edit_Sales_Shipping);
    t.totalAmount = line(Label_Total_Amount, Edit_Total_Amount);
    t.weChat = line(Label_Sales_tax, Edit_JIE_JI_KA_JIN_E);
    t.alipay = line(Label_DIAN_ZI_ZHANG_HU_JIN_E, Edit_ZHI_PIAO_JIN_E);
    t.storedValue = line(Label_CHU_ZHI_KA_JIN_E, Edit_CHU_ZHI_KA_JIN_E);
    t.creditCard = line(Label_XIN_YONG_KA_JIN_E, Edit_XIN_YONG_KA_JIN_E);
    t.salesCash = line(Label_XIAN_JIN_JIN_E, Edit_XIAN_JIN_JIN_E);
    t.topUpCash = line(Label_CHONG_ZHI_JIN_E, Edit_CHONG_ZHI_JIN_E);
    t.cashReceived = line(Label_Cash_Amount, Edit_Cash_Amount);
    return t;
}

void Tform_end_of_day::BitBtn_PrintClick()
{
    // Fills boxes still waiting for their figures before Slip_Texts copies them onto the slip.
    Complete_Totals();
    Print_Receipt(Day_Summary_Slip(Slip_Texts(), false), 1);
}

// Returns true in one case only, when Esc has stopped a search; the other keys go on to the widget
// that has the focus.
bool Tform_end_of_day::FormKeyDown(QKeyEvent* event)
{
    // The window watches keys without consuming them.
    switch (event->key()) {
    case Qt::Key_F1:
        if (event->modifiers() == Qt::NoModifier) BitBtn_Search->click();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter searches only with the focus on the search button, so it keeps its usual meaning
        // in the filter boxes and grids.
        if (BitBtn_Search->isVisible() && BitBtn_Search->hasFocus()) BitBtn_Search->click();
        break;
    case Qt::Key_Escape:
        // A search running is stopped first; the next Esc closes.
        if (event->modifiers() == Qt::NoModifier && Stop_Search()) return true;
        // Queued, so the window closes after this key event has been dealt with and not in the
        // middle of its handling.
        QMetaObject::invokeMethod(this, [this] { Close_Form(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

void Tform_end_of_day::FormClose() { saveLayouts(); }
