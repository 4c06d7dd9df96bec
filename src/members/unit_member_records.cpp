/*
 * Lists a member's sale lines and point redemptions for a date range, with totals and a line of
 * member data. A search reads the member line and the redemptions for the card box, then opens the
 * sale lines in the background; their arrival fills the totals and the status line. Moving through
 * the sale lines makes the member line and redemptions follow the current line's card.
 * m_followedCard stops repeated reads for one card, and m_lineCard with m_linePoints carries the
 * points from the member read to the redemption read that has to come right after it.
 */
#include "members/unit_member_records.h"

#include "members/unit_point_change.h"

#include "core/user_texts.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_sql.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/steady_label_holder.h"
#include "widgets/widget_factory.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

Tform_member_records* form_member_records = nullptr;

CORVANE_MODULE_WINDOW(Tform_member_records, form_member_records, Member_Records_Entries)

namespace {

// These two dates stand in for the date boxes when the last entry of the date combo is chosen, so
// the statement keeps its two date conditions and needs no form without them.
const QDate Records_All_Dates_From(1999, 1, 1);
const QDate Records_All_Dates_To(9999, 12, 31);

// The card condition of both lists: a card compared upper-cased on the
// look-up index, or every row with a card when it is blank.
QString Records_Card_Condition(const QString& card, const char* column, QVariantMap& params)
{
    // The column name goes into the statement text as it is and also serves as the parameter name,
    // so it must be a literal of the code. The card itself travels as a bound value.
    // HUI_YUAN_KA_HAO gives UPPER(HUI_YUAN_KA_HAO)=UPPER(CAST(:HUI_YUAN_KA_HAO AS VARCHAR(8191))).
    const QString c = QString::fromLatin1(column);
    // No parameter is added here, as the condition names none. A row whose card is NULL drops out
    // as well, since comparing NULL with '' is not true in SQL.
    if (card.isEmpty()) return QStringLiteral("(%1<>'')").arg(c);
    params.insert(c, Lookup_Sql::Text(card));
    return QStringLiteral("UPPER(%1)=UPPER(CAST(:%1 AS VARCHAR(8191)))").arg(c);
}

// A total box repainted only when its text changes.
void Records_Set_Total(QLineEdit* box, const QString& text)
{
    if (box->text() != text) box->setText(text);
}

QLineEdit* Records_Total_Box(QWidget* parent, const char* name)
{
    // A new box starts with a formatted zero, so it shows a number before the first search has
    // answered.
    QLineEdit* box = Make_Summary_Box(parent, name);
    box->setText(Format_Money(Settings().Money_Format, Currency()));
    return box;
}

QPushButton* Records_Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Make<QPushButton>(parent, name, caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Turns a statement with named parameters into one with question marks and a value list in the
// order the names occur. The map alone could not give that order: it sorts by name, which puts
// MAX_RI_QI before MIN_RI_QI and would swap the two dates. A one-card search gives card, from, to;
// a search over all cards gives from, to.
QPair<QString, QVariantList> Member_Records_Positional(const QString& sql, const QVariantMap& params)
{
    // The pattern knows nothing of quoted text, so a statement passed in must not hold a colon
    // followed by a letter inside a literal.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    QVariantList values;
    qsizetype last = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(last, m.capturedStart() - last) + QLatin1Char('?');
        // A name used twice puts its value in twice, one for each question mark. A name missing
        // from the map puts in an invalid QVariant, so the number of values still equals the
        // number of marks.
        values << params.value(m.captured(1));
        last = m.capturedEnd();
    }
    out += sql.mid(last);
    return {out, values};
}

// Builds the list statement and the totals statement from one shared condition and one parameter
// set, so the sums cover exactly the rows listed. The aliases JIN_E, CHENG_BEN and LI_RUN are the
// names under which the grid, the status line and the totals look the columns up.
Member_Records_Search Build_Member_Records_Search(const QString& card, const QDate& from, const QDate& to)
{
    Member_Records_Search s;
    // One card's lines are found by the card's index and only then compared
    // with the dates ("+0" keeps the date index out of it, which would read
    // every line of the range); all members' lines by the date index.
    const QString c = card.trimmed();
    const QString where = QStringLiteral(" from XIAO_SHOU_BIAO where ")
                        + Records_Card_Condition(c, "HUI_YUAN_KA_HAO", s.params)
                        + (c.isEmpty() ? QStringLiteral(" and (RI_QI>=:MIN_RI_QI and RI_QI<=:MAX_RI_QI)")
                                       : QStringLiteral(" and (RI_QI+0>=:MIN_RI_QI and RI_QI+0<=:MAX_RI_QI)"));
    // Both ends belong to the range: the same date in both finds the lines of that one day.
    s.params.insert(QStringLiteral("MIN_RI_QI"), from);
    s.params.insert(QStringLiteral("MAX_RI_QI"), to);
    s.rowsSql = QStringLiteral("select HUI_YUAN_KA_HAO,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,SHU_LIANG,SHI_SHOU_JIN_E AS JIN_E,"
                               "JI_FEN,CHENG_BEN_JIN_E AS CHENG_BEN,LI_RUN_JIN_E AS LI_RUN,RI_QI")
              + where;
    // The totals are read by position: the row count first, then the five sums in the order of the
    // column list in showSaleTotals. Reordering them here without changing that list would put
    // sums into the wrong boxes.
    s.totalsSql = QStringLiteral("select count(*) AS N_ROWS, sum(SHU_LIANG) AS SHU_LIANG, sum(SHI_SHOU_JIN_E) AS JIN_E, "
                                 "sum(CHENG_BEN_JIN_E) AS CHENG_BEN, sum(LI_RUN_JIN_E) AS LI_RUN, sum(JI_FEN) AS JI_FEN")
                + where;
    return s;
}

// Builds the redemption list and its totals for one card. A blank card is not widened to all cards
// as it is for the sale lines: the condition remains an equality. With an empty card box the
// redemptions therefore come from the card of the current sale line, through saleLineChanged.
Member_Records_Search Build_Point_Records_Search(const QString& card, const QDate& from, const QDate& to)
{
    Member_Records_Search s;
    s.params.insert(QStringLiteral("KA_HAO"), Lookup_Sql::Text(card.trimmed()));
    s.params.insert(QStringLiteral("MIN_RI_QI"), from);
    s.params.insert(QStringLiteral("MAX_RI_QI"), to);
    const QString where = QStringLiteral(" From JI_FEN_DUI_HUAN_BIAO Where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191))) "
                                         "and (DUI_HUAN_RI_QI>=:MIN_RI_QI and DUI_HUAN_RI_QI<=:MAX_RI_QI)");
    // The newest redemption comes first. The order belongs to the rows alone, as the totals
    // statement returns a single row.
    s.rowsSql = QStringLiteral("Select *") + where + QStringLiteral(" order by SHI_JIAN DESC");
    s.totalsSql = QStringLiteral("Select count(*) AS N_ROWS, sum(DUI_HUAN_JI_FEN) AS DUI_HUAN_JI_FEN") + where;
    return s;
}

Tform_member_records::Tform_member_records() : TModuleForm(QStringLiteral("form_member_records"))
{
    buildWindow();
    // Asked once for the life of the window, after buildWindow has made the widgets hidden below.
    // Open_Redemptions, setupGrids and Export_Redemptions test the flag, so a database without
    // this table gets an empty second page and no statement that names it.
    m_redemptionsTable = Table_Exists(Shared_Connection(), QStringLiteral("JI_FEN_DUI_HUAN_BIAO"));
    if (!m_redemptionsTable) {
        DBGrid_JI_FEN_DUI_HUAN->hide();
        Panel_Bottom->hide();
        Panel3->hide();
    }
    PageControl1->setCurrentIndex(0);
    // The entries must be there before one can be selected, and the selection must be made before
    // it is applied to the two date boxes. The first search then covers the current month.
    Fill_Date_Preset_Combo(ComboBox_Date);
    ComboBox_Date->setCurrentIndex(Date_Preset_This_Month);
    Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    StatusBar1->Show_Default_Texts();
}

Tform_member_records::~Tform_member_records()
{
    // The filters go first, so a resize while the window is being taken down no longer leads to
    // setupGrids.
    DBGrid_Member_Records->viewport()->removeEventFilter(this);
    DBGrid_JI_FEN_DUI_HUAN->viewport()->removeEventFilter(this);
    Save_Grid_Layout(DBGrid_Member_Records);
    Save_Grid_Layout(DBGrid_JI_FEN_DUI_HUAN);
    // Both callbacks hold this window's pointer, while the query is its child and is destroyed
    // only after this destructor has run. Emptied here, they cannot be called into a window that
    // is already half gone.
    ZQuery_Member_Records->AfterOpen = nullptr;
    ZQuery_Member_Records->AfterScroll = nullptr;
    if (form_member_records == this) form_member_records = nullptr;
}

// Creates the widgets, queries, menus and connections; the constructor calls it once, before
// anything else uses the members. Later steps rely on earlier ones: grids and queries have to
// exist before the data sources join them, and before the event filters and callbacks are set.
void Tform_member_records::buildWindow()
{
    QVBoxLayout* root = Module_Frame(QStringLiteral("会员消费记录和积分记录"), 864, 453);

    Panel_Top = Make<QWidget>(this, "Panel_Top");
    auto* top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(6, 4, 6, 4);
    Add_Date_Strip(Panel_Top, top, ComboBox_Date, DateEdit_Min, DateEdit_Max);
    Edit_Card_Id = Make<QLineEdit>(Panel_Top, "Edit_Card_Id", Value_Kind::Code);
    BitBtn_Search = Records_Button(Panel_Top, "BitBtn_Search", QStringLiteral("查询(F1)"));
    BitBtn_Close = Records_Button(Panel_Top, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    BitBtn_Change_Point = Records_Button(Panel_Top, "BitBtn_Change_Point", QStringLiteral("兑换积分(F2)"));
    BitBtn_Export = Records_Button(Panel_Top, "BitBtn_Export", QStringLiteral("导出"));
    BitBtn_Print = Records_Button(Panel_Top, "BitBtn_Print", QStringLiteral("打印"));
    for (QWidget* w : QList<QWidget*>{BitBtn_Change_Point, BitBtn_Export, BitBtn_Print}) w->hide();
    top->addWidget(new QLabel(QStringLiteral("会员卡号："), Panel_Top));
    top->addWidget(Edit_Card_Id, 1);
    top->addWidget(BitBtn_Search);
    top->addWidget(BitBtn_Close);
    top->addWidget(BitBtn_Change_Point);
    top->addWidget(BitBtn_Export);
    top->addWidget(BitBtn_Print);
    root->addWidget(Panel_Top);

    // The member line changes with every search: it sits in a holder, so a
    // new text lays out no other part of the window.
    Panel_Member_information = Make<QLabel>(this, "Panel_Member_information");
    Panel_Member_information->setFixedHeight(28);
    Panel_Member_information->setContentsMargins(6, 0, 6, 0);
    m_memberLineHolder = new Steady_Label_Holder(Panel_Member_information, this);
    m_memberLineHolder->setFixedHeight(28);
    root->addWidget(m_memberLineHolder);

    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    root->addWidget(PageControl1, 1);

    // The sale lines.
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    // The page is made without a parent; addTab hands it to the tab widget, which owns it from
    // then on.
    PageControl1->addTab(TabSheet1, QStringLiteral("会员积分记录"));
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(0, 0, 0, 0);
    DBGrid_Member_Records = Make<TDBGrid>(TabSheet1, "DBGrid_Member_Records");
    DBGrid_Member_Records->SetRowSelect(true);
    page1->addWidget(DBGrid_Member_Records, 1);
    auto* center = Make<QWidget>(TabSheet1, "Panel_Center");
    auto* totals = new QHBoxLayout(center);
    Edit_Sales_Quantity = Records_Total_Box(center, "Edit_Sales_Quantity");
    Edit_Sales_Amount = Records_Total_Box(center, "Edit_Sales_Amount");
    Edit_Cost_Amount = Records_Total_Box(center, "Edit_Cost_Amount");
    Edit_Profit_Amount = Records_Total_Box(center, "Edit_Profit_Amount");
    Edit_Point_Amount = Records_Total_Box(center, "Edit_Point_Amount");
    const QList<QPair<QString, QLineEdit*>> saleBoxes = {{QStringLiteral("总数量："), Edit_Sales_Quantity},
                                                         {QStringLiteral("总金额："), Edit_Sales_Amount},
                                                         {QStringLiteral("总成本："), Edit_Cost_Amount},
                                                         {QStringLiteral("总利润："), Edit_Profit_Amount},
                                                         {QStringLiteral("消费积分："), Edit_Point_Amount}};
    for (const auto& b : saleBoxes) {
        auto* label = new QLabel(b.first, center);
        totals->addWidget(label);
        totals->addWidget(b.second);
        // Cost and profit stay hidden together with their labels. showSums still writes to both
        // boxes, so they have to be created all the same.
        if (b.second == Edit_Cost_Amount || b.second == Edit_Profit_Amount) {
            label->hide();
            b.second->hide();
        }
    }
    totals->addStretch(1);
    SpeedButton1 = Records_Button(center, "SpeedButton1", QStringLiteral("导出列表"));
    SpeedButton3 = Records_Button(center, "SpeedButton3", QStringLiteral("打印列表"));
    totals->addWidget(SpeedButton1);
    totals->addWidget(SpeedButton3);
    page1->addWidget(center);

    // The redemptions.
    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("会员积分兑换记录"));
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(0, 0, 0, 0);
    Panel3 = Make<QWidget>(TabSheet2, "Panel3");
    auto* panel3 = new QVBoxLayout(Panel3);
    panel3->setContentsMargins(0, 0, 0, 0);
    DBGrid_JI_FEN_DUI_HUAN = Make<TDBGrid>(Panel3, "DBGrid_JI_FEN_DUI_HUAN");
    DBGrid_JI_FEN_DUI_HUAN->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_JI_FEN_DUI_HUAN);
    panel3->addWidget(DBGrid_JI_FEN_DUI_HUAN, 1);
    Panel_Bottom = Make<QWidget>(Panel3, "Panel_Bottom");
    auto* bottom = new QHBoxLayout(Panel_Bottom);
    Edit_Dui_Huan_Ci_Shu = Records_Total_Box(Panel_Bottom, "Edit_Dui_Huan_Ci_Shu");
    Edit_Dui_Huan_Ji_Fen = Records_Total_Box(Panel_Bottom, "Edit_Dui_Huan_Ji_Fen");
    Edit_Ke_Yong_Ji_Fen = Records_Total_Box(Panel_Bottom, "Edit_Ke_Yong_Ji_Fen");
    bottom->addWidget(new QLabel(QStringLiteral("总兑换次数："), Panel_Bottom));
    bottom->addWidget(Edit_Dui_Huan_Ci_Shu);
    bottom->addWidget(new QLabel(QStringLiteral("总兑换积分："), Panel_Bottom));
    bottom->addWidget(Edit_Dui_Huan_Ji_Fen);
    bottom->addWidget(new QLabel(QStringLiteral("总可用积分："), Panel_Bottom));
    bottom->addWidget(Edit_Ke_Yong_Ji_Fen);
    bottom->addStretch(1);
    SpeedButton4 = Records_Button(Panel_Bottom, "SpeedButton4", QStringLiteral("打印列表"));
    SpeedButton5 = Records_Button(Panel_Bottom, "SpeedButton5", QStringLiteral("导出列表"));
    bottom->addWidget(SpeedButton4);
    bottom->addWidget(SpeedButton5);
    panel3->addWidget(Panel_Bottom);
    page2->addWidget(Panel3);

    StatusBar1 = new TStatusBar(this);
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);

    // Queries: the sale lines read on demand.
    ZQuery_Member_Records = Make<Background_Query>(this, "ZQuery_Member_Records");
    // Counts and sums of long lists run through this separate reader, so they neither hold up the
    // sale lines nor share their connection.
    m_totalsRead = new Background_Read(this);
    ZQuery_Member_Records->SetReadOnly(true);
    // Paged reading means the query may hold just the first part of the result. Code that needs
    // all the lines has to check CanFetchMore or call FetchAll, as showSaleTotals and
    // Export_Sale_Lines do.
    ZQuery_Member_Records->SetPaged(true);
    // Searched again and again with other values: the statement stays prepared.
    ZQuery_Member_Records->SetKeepPrepared(true);
    Datasource_Member_Records = Make<TDataSource>(this, "Datasource_Member_Records");
    // One data source feeds both the grid and the printed report, so both work on the same query
    // and the same rows.
    Datasource_Member_Records->SetDataSet(ZQuery_Member_Records);
    DBGrid_Member_Records->SetDataSource(Datasource_Member_Records);
    frDBDataSet_Member_Records.setDataSource(Datasource_Member_Records);
    // This query runs no statement here: Open_Redemptions reads the rows off the window's thread
    // and then hands them over with Open_Rows. ZQuery1 is filled the same way for the member line.
    ZQuery_JI_FEN_DUI_HUAN = Make<TLookupQuery>(this, "ZQuery_JI_FEN_DUI_HUAN");
    Datasource_JI_FEN_DUI_HUAN = Make<TDataSource>(this, "Datasource_JI_FEN_DUI_HUAN");
    Datasource_JI_FEN_DUI_HUAN->SetDataSet(ZQuery_JI_FEN_DUI_HUAN);
    DBGrid_JI_FEN_DUI_HUAN->SetDataSource(Datasource_JI_FEN_DUI_HUAN);
    // The viewports are watched and not the window, since the columns are laid out for the grid's
    // own visible area. Both grids exist by now, which eventFilter needs for its comparisons.
    DBGrid_Member_Records->viewport()->installEventFilter(this);
    DBGrid_JI_FEN_DUI_HUAN->viewport()->installEventFilter(this);
    frDBDataSet_JI_FEN_BIAO.setDataSource(Datasource_JI_FEN_DUI_HUAN);
    ZQuery1 = Make<TLookupQuery>(this, "ZQuery1");
    // AfterOpen sets the number masks on the fields of the result just opened; AfterScroll lets
    // the status line, member line and redemptions follow the current row.
    ZQuery_Member_Records->AfterOpen = [this](TDataSet&) { saleLinesOpened(); };
    ZQuery_Member_Records->AfterScroll = [this](TDataSet&) { saleLineChanged(); };

    // Pop-up menus.
    PopupMenu_DBGrid_Member_Records = Grid_Popup_Menu(this, DBGrid_Member_Records, "PopupMenu_DBGrid_Member_Records");
    // Add_Export_Print_Entries fills these two pointers, so the connections to them have to come
    // after that call.
    QAction* exportLines = nullptr;
    QAction* printLines = nullptr;
    Add_Export_Print_Entries(PopupMenu_DBGrid_Member_Records, exportLines, "MenuItem_Export",
                             printLines, "MenuItem_Print");
    PopupMenu_DBGrid_JI_FEN_DUI_HUAN = Grid_Popup_Menu(this, DBGrid_JI_FEN_DUI_HUAN, "PopupMenu_DBGrid_JI_FEN_DUI_HUAN");
    QAction* exportPoints = nullptr;
    QAction* printPoints = nullptr;
    Add_Export_Print_Entries(PopupMenu_DBGrid_JI_FEN_DUI_HUAN, exportPoints, "MenuItem_Export_JI_FEN_BIAO",
                             printPoints, "MenuItem_Print_JI_FEN_BIAO");
    for (TDBGrid* grid : {DBGrid_Member_Records, DBGrid_JI_FEN_DUI_HUAN})
        grid->OnColumnResized = [](TDBGrid& g, int, int) { Save_Grid_Layout(&g); };

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(BitBtn_Change_Point, &QPushButton::clicked, this, [this] { BitBtn_Change_PointClick(); });
    // Button and menu entry lead to the same method, so a change there holds for both ways in.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Export_Sale_Lines(); });
    connect(exportLines, &QAction::triggered, this, [this] { Export_Sale_Lines(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Print_Sale_Lines(); });
    connect(printLines, &QAction::triggered, this, [this] { Print_Sale_Lines(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { Export_Redemptions(); });
    connect(exportPoints, &QAction::triggered, this, [this] { Export_Redemptions(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { Print_Redemptions(); });
    connect(printPoints, &QAction::triggered, this, [this] { Print_Redemptions(); });

    Set_Hints({
        {ComboBox_Date, QStringLiteral("在此选择要查询的日期范围。按Tab转到下一个输入框。")},
        {DateEdit_Min, QStringLiteral("在此选择要查询的开始日期。按Shift+Tab转到上一个输入框，按Tab转到下一个输入框。")},
        {DateEdit_Max, QStringLiteral("在此选择要查询的结束日期。按Shift+Tab转到上一个输入框，按Tab转到下一个输入框。")},
        {Edit_Card_Id, QStringLiteral("在此输入要查询的会员卡号。按Shift+Tab转到上一个输入框。")},
        {BitBtn_Search, QStringLiteral("点击此按钮开始查询。快捷键：F1。")},
        {BitBtn_Close, QStringLiteral("点击此按钮关闭本窗口。快捷键：ESC。")},
        {BitBtn_Change_Point, QStringLiteral("点击此按钮开始积分兑换。快捷键：F2。")},
        {Edit_Sales_Quantity, QStringLiteral("此处显示销售总数量。")},
        {Edit_Sales_Amount, QStringLiteral("此处显示销售总金额。")},
        {Edit_Cost_Amount, QStringLiteral("此处显示销售总成本。")},
        {Edit_Profit_Amount, QStringLiteral("此处显示销售总利润。")},
        {Edit_Point_Amount, QStringLiteral("此处显示消费总积分。")},
        {Edit_Dui_Huan_Ci_Shu, QStringLiteral("此处显示会员总兑换次数。")},
        {Edit_Dui_Huan_Ji_Fen, QStringLiteral("此处显示会员总兑换积分。")},
        {Edit_Ke_Yong_Ji_Fen, QStringLiteral("此处显示会员总可用积分。")},
    });
    Use_Focus_Colors({ComboBox_Date, DateEdit_Min, DateEdit_Max, Edit_Card_Id});
}

// Before the first showing only the card is set, and Window_Shown then searches with it. Searching
// here as well would run the same search twice. A window shown before gets no first showing again,
// so it has to search at once.
void Tform_member_records::Show_Records(const QString& card)
{
    Edit_Card_Id->setText(card);
    if (Was_Shown()) BitBtn_SearchClick();
}

void Tform_member_records::Window_Shown(bool first)
{
    // Just the first showing searches. Coming back to the window keeps the lists and the current
    // row, and only the columns are laid out anew.
    if (first) BitBtn_SearchClick();
    setupGrids();
}

// Lays the columns out again when either grid's visible area changes size. The event is not used
// up: it goes on to the base class, whose answer is returned.
bool Tform_member_records::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize
        && (watched == DBGrid_Member_Records->viewport() || watched == DBGrid_JI_FEN_DUI_HUAN->viewport()))
        setupGrids();
    return TModuleForm::eventFilter(watched, event);
}

// ---- search -----------------------------------------------------------------------------

void Tform_member_records::BitBtn_SearchClick()
{
    const QString card = Edit_Card_Id->text().trimmed();
    // The last entry of the combo means all dates, so an entry added after it would take over that
    // meaning. In that case the date boxes are not asked for the sale lines.
    const bool allDates = ComboBox_Date->currentIndex() == ComboBox_Date->count() - 1;
    const Member_Records_Search s = Build_Member_Records_Search(card, allDates ? Records_All_Dates_From : DateEdit_Min->date(),
                                                                allDates ? Records_All_Dates_To : DateEdit_Max->date());
    m_followedCard.clear();
    // The member line and the redemptions of the card box; then those of
    // the first line's member when the box is blank.
    Show_Member_Line(card);
    // With no card asked for, the text of the member shown before is removed, even if the read
    // above was given up and left it standing. The first sale line's member fills it again.
    if (card.isEmpty()) Panel_Member_information->clear();
    Open_Redemptions(card);
    // Done before the list statement changes: the search gets a new run number, a count still
    // running for the earlier search is cancelled, and its pending mark is dropped. Old totals are
    // thus kept apart from the new list.
    ++m_totalsRun;
    m_totalsRead->cancel();
    m_totalsPending = false;
    // A failure here is reported and ends the search before the background read starts. The member
    // line and redemptions above have already been read for the card box by then.
    try {
        ZQuery_Member_Records->Close();
        ZQuery_Member_Records->SetSQL(s.rowsSql);
        ZQuery_Member_Records->SetParams(s.params);
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e));
        return;
    }
    // The sale lines of any number of members: off the window's thread, the
    // first lines shown once they are there.
    Open_Search_In_Background(ZQuery_Member_Records, StatusBar1, [this, s](const QString& error) {
        // The search is captured by copy, because this part may run after the click handler has
        // returned and its locals are gone. After an error no totals are worked out.
        if (!error.isEmpty()) return;
        // The totals come first: they set m_saleLineCount, which saleLineChanged then writes into
        // the status line. In the other order the line would show the count of the search before.
        showSaleTotals(s);
        saleLineChanged();
        setupGrids();
    });
}

void Tform_member_records::showSaleTotals(const Member_Records_Search& s)
{
    // Lines that all came with the first read are summed as they are; more
    // lines than that are summed by the server over the same conditions.
    TZQuery* q = ZQuery_Member_Records;
    // The order is fixed by two partners: the totals statement delivers its sums in it, and
    // showSums picks them by index, 0 for the quantity up to 4 for the points.
    const QStringList columns = {QStringLiteral("SHU_LIANG"), QStringLiteral("JIN_E"), QStringLiteral("CHENG_BEN"),
                                 QStringLiteral("LI_RUN"), QStringLiteral("JI_FEN")};
    if (!q->CanFetchMore()) {
        Sale_Totals t;
        // Nothing is left to fetch, so the rows held are the whole result and the server need not
        // be asked again.
        t.rows = q->RecordCount();
        for (const QString& column : columns) {
            const int field = q->FieldByName(column)->Index();
            Currency sum;
            // Added as Currency and not as a floating number. Three lines with JIN_E of 10, 20 and
            // 5.50 give 35.50 at index 1; an empty list gives five zeros.
            for (int row = 0; row < q->ViewRowCount(); ++row) sum += Currency::fromVariant(q->ViewValue(row, field));
            t.sums << sum;
        }
        showSums(t);
        return;
    }
    // More lines than the first read: the lines are shown first, the totals
    // statement runs meanwhile on a connection of its own.
    for (QLineEdit* e : {Edit_Sales_Quantity, Edit_Sales_Amount, Edit_Cost_Amount, Edit_Profit_Amount, Edit_Point_Amount})
        e->clear();
    // The count stays 0 and the boxes stay blank until the server has answered, so the figures of
    // the search before are not read as those of this list.
    m_saleLineCount = 0;
    m_totalsPending = true;
    // This statement is run directly through Sql_Exec with a plain value list, so the named
    // parameters are first turned into question marks.
    const auto [totalsSql, totalsParams] = Member_Records_Positional(s.totalsSql, s.params);
    Start_Totals_Read<Sale_Totals>(
        *m_totalsRead, m_totalsRun, m_totalsPending,
        [sql = totalsSql, params = totalsParams, columns](Connection& c) {
            // This part works on the connection it is given and on captured copies of the
            // statement, values and column names. It must not touch the window or its widgets, as
            // it runs off their thread.
            QSqlQuery r = Sql_Exec(c, sql, params);
            Sale_Totals t;
            if (!r.next()) return t;
            t.rows = r.value(0).toLongLong();
            // Column 0 is the row count, so sum i stands in column i + 1: JIN_E, with index 1, is
            // read from column 2. A sum over no rows is NULL in SQL.
            for (int i = 0; i < columns.size(); ++i) t.sums << Currency::fromVariant(r.value(i + 1));
            return t;
        },
        [this](const Sale_Totals& t) {
            showSums(t);
            // The status line was written while the count was still 0, so it is written again now
            // that the count is known.
            saleLineChanged();
        });
}

// Shared by both ways of totalling. value() gives a zero Currency for an index the list does not
// have, so totals that came back without a row show zeros and do not read past the end.
void Tform_member_records::showSums(const Sale_Totals& t)
{
    m_saleLineCount = t.rows;
    const QList<Currency>& sums = t.sums;
    Records_Set_Total(Edit_Sales_Quantity, Format_Money(Settings().Quantity_Format, sums.value(0)));
    Records_Set_Total(Edit_Sales_Amount, Format_Money(Settings().Money_Format, sums.value(1)));
    Records_Set_Total(Edit_Cost_Amount, Format_Money(Settings().Money_Format, sums.value(2)));
    Records_Set_Total(Edit_Profit_Amount, Format_Money(Settings().Money_Format, sums.value(3)));
    Records_Set_Total(Edit_Point_Amount, Format_Money(Settings().Money_Format, sums.value(4)));
}

void Tform_member_records::saleLinesOpened()
{
    TZQuery* q = ZQuery_Member_Records;
    // Looked up with FindField, which allows for a missing field: a column absent from the result
    // is passed over without a format.
    if (TField* f = q->FindField(QStringLiteral("SHU_LIANG"))) f->SetDisplayFormat(Settings().Quantity_Format);
    for (const char* name : {"JIN_E", "CHENG_BEN", "LI_RUN", "JI_FEN"})
        if (TField* f = q->FindField(QString::fromLatin1(name))) f->SetDisplayFormat(Settings().Money_Format);
}

// Brings the status line, member line and redemptions in step with the current sale line. It runs
// when the current row moves, when a search has delivered its lines, and when late totals arrive,
// so it has to bear being called again for the same row.
void Tform_member_records::saleLineChanged()
{
    TZQuery* q = ZQuery_Member_Records;
    // Without a current line there is no card to follow, so the member line and redemptions stay
    // as the search set them from the card box.
    if (!q->Active() || q->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    auto text = [q](const char* f) { return q->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto money = [q](const char* f, const QString& mask) {
        return Format_Money(mask, q->FieldByName(QString::fromLatin1(f))->AsCurrency());
    };
    StatusBar1->SetPanelText(0, QStringLiteral("共 ") + QString::number(m_saleLineCount) + QStringLiteral(" 条"));
    StatusBar1->SetPanelText(1, QStringLiteral("条码：") + text("TIAO_MA") + QStringLiteral("  品名：") + text("PIN_MING")
                                    + QStringLiteral("  单位：") + text("DAN_WEI") + QStringLiteral("  规格：") + text("GUI_GE")
                                    + QStringLiteral("  数量：") + money("SHU_LIANG", Settings().Quantity_Format)
                                    + QStringLiteral("  金额：") + money("JIN_E", Settings().Money_Format) + QStringLiteral("  积分：")
                                    + money("JI_FEN", Settings().Money_Format));
    // The member line and the redemptions follow the line's member.
    const QString card = text("HUI_YUAN_KA_HAO").trimmed();
    // Cards are trimmed, so one made up of spaces counts as blank. Such a line clears the member
    // text and starts no reads.
    if (card.isEmpty()) {
        Panel_Member_information->clear();
        return;
    }
    // Moving among lines of one member reads nothing again. Case is ignored just as in the
    // statements, which compare with UPPER: after following "a001", a line with "A001" ends here.
    if (card.compare(m_followedCard, Qt::CaseInsensitive) == 0) return;
    // The order matters: the member read leaves the card and its points in m_lineCard and
    // m_linePoints, and Open_Redemptions uses them up.
    Show_Member_Line(card);
    Open_Redemptions(card);
}

void Tform_member_records::Show_Member_Line(const QString& card)
{
    // Noted before the read, so a read that fails or is given up is not tried again for each
    // further line of the same card.
    m_followedCard = card;
    // Read off the window's thread; given up, the line stays as it was.
    auto rows = std::make_shared<Lookup_Rows>();
    // The rows are shared with the reading function by a counted pointer, so they stay valid for
    // as long as either side holds them, even when the wait is given up.
    try {
        // Two rows are enough to tell that the card is not one member's.
        if (!Read_Waiting(this, [rows, card](Connection& c) {
                *rows = Read_Small(c,
                                   QStringLiteral("Select KA_HAO,XING_MING,XING_BIE,SHENG_RI,LEI_XING,XIAO_FEI_CI_SHU,XIAO_FEI_SHU_LIANG,"
                                                  "XIAO_FEI_JIN_E,JI_FEN,JIN_E,CI_SHU,KAI_KA_RI_QI from HUI_YUAN_BIAO "
                                                  "where UPPER(KA_HAO)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                   {Lookup_Sql::Text(card)}, 2);
            }))
            return;
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e));
        return;
    }
    // The raw rows are moved into a query, which lets the code below take values by field name and
    // type.
    ZQuery1->Open_Rows(std::move(*rows));
    // The redemption page's available points are the same row's when the
    // card box asked for this card (Open_Redemptions, right after).
    m_lineCard = card;
    // Points count only when exactly one member has the card; otherwise they are zero, as with no
    // match or with "a1" and "A1" both stored, which the UPPER comparison finds together.
    m_linePoints = ZQuery1->RecordCount() == 1 ? ZQuery1->FieldByName(QStringLiteral("JI_FEN"))->AsCurrency() : Currency();
    // A card that is unknown or not unique has no single member to describe, so the line is hidden
    // and not filled from the first row.
    if (ZQuery1->RecordCount() != 1) {
        showMemberLine(false);
        ZQuery1->Close();
        return;
    }
    // Both helpers read ZQuery1's current row, so the query must stay open until all the texts are
    // put together; it is closed right after.
    auto t = [this](const char* f) { return ZQuery1->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto n = [this](const char* f) { return Format_Money(Settings().Money_Format, ZQuery1->FieldByName(QString::fromLatin1(f))->AsCurrency()); };
    const QStringList pairs = {QStringLiteral("卡号：") + t("KA_HAO"),
                               QStringLiteral("姓名：") + t("XING_MING"),
                               QStringLiteral("性别：") + t("XING_BIE"),
                               QStringLiteral("生日：") + t("SHENG_RI"),
                               QStringLiteral("等级：") + t("LEI_XING"),
                               QStringLiteral("消费次数：") + n("XIAO_FEI_CI_SHU"),
                               QStringLiteral("消费数量：") + n("XIAO_FEI_SHU_LIANG"),
                               QStringLiteral("消费金额：") + n("XIAO_FEI_JIN_E"),
                               QStringLiteral("当前积分：") + n("JI_FEN"),
                               QStringLiteral("账户余额：") + n("JIN_E"),
                               QStringLiteral("可用次数：") + n("CI_SHU"),
                               QStringLiteral("开卡日期：") + t("KAI_KA_RI_QI")};
    ZQuery1->Close();
    Panel_Member_information->setText(pairs.join(QStringLiteral("  ")));
    showMemberLine(true);
}

void Tform_member_records::showMemberLine(bool on)
{
    // The holder takes the line's place in the window.
    Panel_Member_information->setVisible(on);
    m_memberLineHolder->setVisible(on);
}

void Tform_member_records::Open_Redemptions(const QString& card)
{
    // Without the table the second page is hidden. The sale lines and the member line work on
    // their own.
    if (!m_redemptionsTable) return;
    const Member_Records_Search s = Build_Point_Records_Search(card, DateEdit_Min->date(), DateEdit_Max->date());
    // The member line read just before is used once.
    const std::optional<QString> lineCard = std::exchange(m_lineCard, std::nullopt);
    Currency available;
    // The redemptions, and the points of the card box's member unless the
    // member line just read has them, read off the window's thread; given
    // up, the list stays as it was.
    const QString boxCard = Edit_Card_Id->text().trimmed();
    // True when the member line just read was that of the card box, so its points serve here and
    // one read is saved. With an empty box and a sale line of card A001 it is false, and the same
    // holds when the member read was given up and left no card.
    const bool pointsRead = lineCard && *lineCard == boxCard;
    struct Read {
        Lookup_Rows redemptions, points;
    };
    // Both results live in one shared record, for the same reason as in Show_Member_Line. Nothing
    // in the window changes until the wait has ended well.
    auto read = std::make_shared<Read>();
    try {
        const auto [rowsSql, rowsParams] = Member_Records_Positional(s.rowsSql, s.params);
        if (!Read_Waiting(this, [read, sql = rowsSql, params = rowsParams, pointsRead, boxCard](Connection& c) {
                read->redemptions = Read_Small(c, sql, params);
                if (!pointsRead)
                    read->points = Read_Small(c, QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where UPPER(KA_HAO)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                              {Lookup_Sql::Text(boxCard)}, 2);
            }))
            return;
        ZQuery_JI_FEN_DUI_HUAN->Open_Rows(std::move(read->redemptions));
        // Every redemption of the range is read: the totals are theirs.
        Currency redeemed;
        // If the column is absent the sum stays zero, while the number of redemptions is still
        // shown.
        if (TField* f = ZQuery_JI_FEN_DUI_HUAN->FindField(QStringLiteral("DUI_HUAN_JI_FEN"))) {
            f->SetDisplayFormat(Settings().Money_Format);
            for (int row = 0; row < ZQuery_JI_FEN_DUI_HUAN->ViewRowCount(); ++row)
                redeemed += Currency::fromVariant(ZQuery_JI_FEN_DUI_HUAN->ViewValue(row, f->Index()));
        }
        // The count goes through the money mask like its neighbours, so it is first made a
        // Currency. Two redemptions of 100 and 50 points put 2 in this box and 150 in the next.
        Records_Set_Total(Edit_Dui_Huan_Ci_Shu, Format_Money(Settings().Money_Format, Currency::fromInt(ZQuery_JI_FEN_DUI_HUAN->RecordCount())));
        Records_Set_Total(Edit_Dui_Huan_Ji_Fen, Format_Money(Settings().Money_Format, redeemed));
        // The points still available belong to the card of the card box.
        if (pointsRead) available = m_linePoints;
        else if (read->points.rows.size() == 1) available = Currency::fromVariant(read->points.rows.constFirst().value(0));
    } catch (const std::exception& e) {
        // The available points are written after the try block, so a failed read leaves that box
        // unchanged.
        Show_Message(User_Error_Text(e));
        return;
    }
    Records_Set_Total(Edit_Ke_Yong_Ji_Fen, Format_Money(Settings().Money_Format, available));
    setupGrids();
}

// Called after openings, showings and resizes. A grid whose query is closed or that has no columns
// yet is passed over, and a later call sets it up, so callers need not check the state first.
void Tform_member_records::setupGrids()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    if (ZQuery_Member_Records->Active() && DBGrid_Member_Records->ColumnCount() > 0)
        Setup_Grid_Columns(DBGrid_Member_Records,
                           {{QStringLiteral("HUI_YUAN_KA_HAO"), QStringLiteral("会员卡号"), 0.10, {}, {}},
                            {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.21, {}, {}},
                            {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.10, {}, {}},
                            {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), 0.10, {}, {}},
                            {QStringLiteral("GUI_GE"), QStringLiteral("规格"), 0.10, right, {}},
                            {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0.10, right, Settings().Quantity_Format},
                            {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0.10, right, Settings().Money_Format},
                            {QStringLiteral("JI_FEN"), QStringLiteral("积分"), 0, right, Settings().Money_Format},
                            {QStringLiteral("RI_QI"), QStringLiteral("销售日期"), 0, {}, {}}},
                           true);
    // The table flag is tested as well, since this query is never filled when the table is absent.
    if (m_redemptionsTable && ZQuery_JI_FEN_DUI_HUAN->Active() && DBGrid_JI_FEN_DUI_HUAN->ColumnCount() > 0)
        Setup_Grid_Columns(DBGrid_JI_FEN_DUI_HUAN,
                           {{QStringLiteral("ID"), QStringLiteral("序号"), 0.08, Qt::AlignCenter, {}},
                            {QStringLiteral("DUI_HUAN_RI_QI"), QStringLiteral("兑换日期"), 0.12, {}, {}},
                            {QStringLiteral("KA_HAO"), QStringLiteral("会员卡号"), 0.08, {}, {}},
                            {QStringLiteral("DUI_HUAN_JI_FEN"), QStringLiteral("兑换积分"), 0.08, right, Settings().Money_Format},
                            {QStringLiteral("DUI_HUAN_NEI_RONG"), QStringLiteral("兑换商品"), 0.18, {}, {}},
                            {QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("店铺名称"), 0.16, {}, {}},
                            {QStringLiteral("CAO_ZUO_REN"), QStringLiteral("操作员"), 0.12, {}, {}},
                            {QStringLiteral("SHI_JIAN"), QStringLiteral("操作时间"), 0.15, {}, {}}},
                           true);
}

// ---- commands ------------------------------------------------------------------------------

void Tform_member_records::BitBtn_Change_PointClick()
{
    // One redemption dialog at a time: if a component of that name is found, another press of F2
    // does nothing.
    if (Find_Component(QStringLiteral("form_point_change"))) return;
    // The dialog is a child of this window and could be destroyed while exec runs its own event
    // loop. QPointer then turns null, and deleting null does nothing, where a plain pointer would
    // be deleted twice.
    QPointer<Tform_point_change> dialog = new Tform_point_change(this);
    dialog->Edit_Dui_Huan_Ka_Hao->setText(Edit_Card_Id->text().trimmed());
    dialog->exec();
    delete dialog.data();
    // The lists and totals show the new state, redeemed or not.
    BitBtn_SearchClick();
}

void Tform_member_records::Export_Sale_Lines()
{
    // A search still running is brought to its end first; if that does not succeed, no list is
    // written. FetchAll then reads the remaining pages, as otherwise just the lines fetched so far
    // would be in the file.
    if (!Finish_Background_Search(ZQuery_Member_Records)) return;
    ZQuery_Member_Records->FetchAll();
    Export_Csv(*ZQuery_Member_Records, 0, windowTitle());
}

void Tform_member_records::Export_Redemptions()
{
    // The redemptions were handed over complete by Open_Redemptions, so there is nothing to finish
    // or fetch; they only need to have been opened once.
    if (!m_redemptionsTable || !ZQuery_JI_FEN_DUI_HUAN->Active()) return;
    Export_Csv(*ZQuery_JI_FEN_DUI_HUAN, 1, windowTitle());
}

bool Tform_member_records::Print_Sale_Lines()
{
    // The lines as the search running will have them (the print waits for
    // their totals).
    Finish_Background_Search(ZQuery_Member_Records);
    List_Print print;
    print.templateFile = QStringLiteral("member_records.lrf");
    print.missingMessage = Missing_Report_Message(print.templateFile);
    print.fetchAll = ZQuery_Member_Records;
    // Taken from the date boxes at the time of printing, so the printed range is what they show
    // now.
    const QString range = QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text();
    // A function and not a finished list, so the total boxes are read when the texts are asked for
    // and not here, where they may still be blank. It captures locals by reference and is
    // therefore valid only until this method returns.
    print.texts = [&] {
        return List_Print_Texts{
            {QStringLiteral("Memo_TIAO_MA"), QStringLiteral("条码")},
            {QStringLiteral("Memo_PIN_MING"), QStringLiteral("品名")},
            {QStringLiteral("Memo_DAN_WEI"), QStringLiteral("单位")},
            {QStringLiteral("Memo_GUI_GE"), QStringLiteral("规格")},
            {QStringLiteral("Memo_SHU_LIANG"), QStringLiteral("数量")},
            {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
            {QStringLiteral("Memo_JI_FEN"), QStringLiteral("积分")},
            {QStringLiteral("Memo_RI_QI_FAN_WEI"), range},
            {QStringLiteral("Memo_ZONG_SHU_LIANG"), QStringLiteral("总数量：") + Edit_Sales_Quantity->text()},
            {QStringLiteral("Memo_ZONG_JIN_E"), QStringLiteral("总金额：") + Edit_Sales_Amount->text()},
            {QStringLiteral("Memo_ZONG_JI_FEN"), QStringLiteral("消费积分：") + Edit_Point_Amount->text()},
            {QStringLiteral("Memo_Title"), QStringLiteral("会员消费积分记录表 ") + Edit_Card_Id->text().trimmed()},
            {QStringLiteral("MemoDateTime"), QStringLiteral("打印时间: [Date] [Time]")},
            {QStringLiteral("MemoPage"), QStringLiteral("第 [PAGE#] 页  共 [TOTALPAGES] 页")},
        };
    };
    print.numberObjects = {QStringLiteral("Memo_SHU_LIANG_VALUE"), QStringLiteral("Memo_JIN_E_VALUE"),
                           QStringLiteral("Memo_JI_FEN_VALUE")};
    print.numberFormat = Settings().Money_Format;
    print.dataSet = QStringLiteral("frDBDataSet_Member_Records");
    print.source = &frDBDataSet_Member_Records;
    return Print_List(frReport1, this, print);
}

bool Tform_member_records::Print_Redemptions()
{
    // Unlike the sale lines, this print sets no fetchAll and finishes no search, because the
    // redemption rows are already all in memory.
    List_Print print;
    print.templateFile = QStringLiteral("point_records.lrf");
    print.missingMessage = Missing_Report_Message(print.templateFile);
    const QString range = QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text();
    // The three totals come from the boxes that Open_Redemptions filled, so the print shows the
    // same figures as the window.
    print.texts = [&] {
        return List_Print_Texts{
            {QStringLiteral("Memo_RI_QI"), QStringLiteral("兑换日期")},
            {QStringLiteral("Memo_KA_HAO"), QStringLiteral("会员卡号")},
            {QStringLiteral("Memo_JI_FEN"), QStringLiteral("兑换积分")},
            {QStringLiteral("Memo_NEI_RONG"), QStringLiteral("兑换商品")},
            {QStringLiteral("Memo_SHI_JIAN"), QStringLiteral("操作时间")},
            {QStringLiteral("Memo_RI_QI_FAN_WEI"), range},
            {QStringLiteral("Memo_DUI_HUAN_CI_SHU"), QStringLiteral("总兑换次数：") + Edit_Dui_Huan_Ci_Shu->text()},
            {QStringLiteral("Memo_DUI_HUAN_JI_FEN"), QStringLiteral("总兑换积分：") + Edit_Dui_Huan_Ji_Fen->text()},
            {QStringLiteral("Memo_KE_YONG_JI_FEN"), QStringLiteral("总可用积分：") + Edit_Ke_Yong_Ji_Fen->text()},
            {QStringLiteral("Memo_Title"), QStringLiteral("会员积分兑换记录表 ") + Edit_Card_Id->text().trimmed()},
            {QStringLiteral("MemoDateTime"), QStringLiteral("打印时间: [Date] [Time]")},
            {QStringLiteral("MemoPage"), QStringLiteral("第 [PAGE#] 页  共 [TOTALPAGES] 页")},
        };
    };
    print.numberObjects = {QStringLiteral("Memo_JI_FEN_VALUE")};
    print.numberFormat = Settings().Money_Format;
    print.dataSet = QStringLiteral("frDBDataSet_JI_FEN_BIAO");
    print.source = &frDBDataSet_JI_FEN_BIAO;
    return Print_List(frReport1, this, print);
}

bool Tform_member_records::FormKeyDown(QKeyEvent* event)
{
    // Combinations such as Ctrl+F1 or Shift+Enter are left to others. The keypad flag is let
    // through because the Enter key of the number pad carries it.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    const int key = event->key();
    switch (key) {
    case Qt::Key_F1:
        // Goes through the button, so the key does nothing while the button is disabled.
        BitBtn_Search->click();
        return true;
    case Qt::Key_F2:
        // The button is hidden; the key still opens the dialog.
        BitBtn_Change_PointClick();
        return true;
    case Qt::Key_Escape:
        // A search running is stopped first; the next Esc closes.
        if (!Stop_Background_Search(ZQuery_Member_Records, StatusBar1)) BitBtn_Close->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The helper's answer is passed on, so a key it does not take, such as one pressed in a
        // grid, can still do its usual work there.
        return Move_On_From_Boxes(this, key, {ComboBox_Date, DateEdit_Min, DateEdit_Max, Edit_Card_Id});
    default:
        return false;
    }
}
