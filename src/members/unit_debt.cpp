/*
 * Shows what customers owe over a date range, one summary line for each debtor, and books
 * repayments against those debts. A search opens the summary; its current line then loads that
 * debtor's debts and repayments, with their totals, in the background. The summary query keeps the
 * range as its parameters, and the detail lists read it back from there. Debts are negative
 * amounts and repayments positive ones in the same table, so a plain sum gives the balance. A
 * repayment must be stored before the summary is reopened and the receipt or cash drawer follows.
 */
#include "members/unit_debt.h"
#include "members/debt_rules.h"

#include "devices/cash_drawer.h"
#include "devices/receipt_printing.h"
#include "core/user_texts.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/lookup_sql.h"
#include "sale_model/sale_rules.h"
#include "widgets/till_identity.h"
#include "widgets/widget_factory.h"
#include "widgets/window_reads.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Cleared by the destructor, but only while it still points to the window being destroyed.
TForm_debts* form_debts = nullptr;

CORVANE_MODULE_WINDOW(TForm_debts, form_debts, Debts_Entries)

namespace {

// The constructor reads both check boxes from this file and their click handlers write it, so the
// path stands in one place.
QString debtOptionsFile() { return Program_Path(QStringLiteral("Privates/sort.ini")); }

// A debt total shows the largest amount a small shop reaches, a debt's minus
// sign included, whole in the box's own font.
void Debt_Fit_Total_Box(QLineEdit* box)
{
    // The frame width comes from the current style and counts on both sides; a box without a frame
    // adds none. With a 2 pixel frame and no text margins, the box is 4 + 0 + 0 + 2 * 2 = 8 pixels
    // wider than the sample amount.
    QStyleOptionFrame option;
    option.initFrom(box);
    const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QMargins text = box->textMargins();
    // The line edit keeps 2 pixels on either side of its text.
    box->setMinimumWidth(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("-9,999,999.99")) + 4 + text.left()
                         + text.right() + 2 * frame);
}

// One tab's strip under its grid: the repayment list's title at the left, a total at the right.
QWidget* debtStrip(QWidget* page, const char* titleName, QLabel*& totalLabel, const char* totalLabelName,
                   const QString& totalCaption, QLineEdit*& total, const char* totalName)
{
    // The total's label and box go back to the caller through the two reference parameters, as the
    // window changes or prints them later. The title label is not handed back; it can be found by
    // its object name. The strip belongs to the page.
    auto* strip = new QWidget(page);
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(6, 2, 6, 2);
    h->addWidget(Make<QLabel>(strip, titleName, QStringLiteral("历史还款明细：")));
    h->addStretch(1);
    totalLabel = Make<QLabel>(strip, totalLabelName, totalCaption);
    h->addWidget(totalLabel);
    total = Make_Summary_Box(strip, totalName, true);
    Debt_Fit_Total_Box(total);
    h->addWidget(total);
    return strip;
}

} // namespace

// Builds the window in an order its parts depend on: the grids before the queries and data sources
// that are linked to them, and all the widgets before the handlers that name them. No search runs
// here; the first one starts in FormShow.
TForm_debts::TForm_debts() : TModuleForm(QStringLiteral("form_debts"))
{
    QVBoxLayout* root = Module_Frame(QStringLiteral("欠账管理"), 1009, 546);

    // The filter bar.
    Panel_Top = Make<QWidget>(this, "Panel_Top");
    Panel_Top->setFixedHeight(49);
    auto* top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(6, 4, 6, 4);
    Add_Date_Strip(Panel_Top, top, ComboBox_Date, DateEdit_Min, DateEdit_Max,
                   {"ComboBox_Date", "Label1", "Label2", "Label3"});
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel_Top);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BitBtn_Search = button("BitBtn_Search", QStringLiteral("查询(F1)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("查找欠款人"));
    BitBtn_Export = button("BitBtn_Export", QStringLiteral("导出"));
    BitBtn_Print = button("BitBtn_Print", QStringLiteral("打印"));
    BitBtn_Close = button("BitBtn_Close", QStringLiteral("关闭(Esc)"));
    BitBtn_Export->hide();
    BitBtn_Print->hide();
    top->addWidget(BitBtn_Search);
    top->addWidget(BitBtn1);
    top->addStretch(1);
    top->addWidget(BitBtn_Export);
    top->addWidget(BitBtn_Print);
    top->addWidget(BitBtn_Close);
    root->addWidget(Panel_Top);

    // The summary and the debts in tabs, the repayments below the splitter.
    Splitter1 = Make<QSplitter>(this, "Splitter1", Qt::Vertical);
    PageControl1 = Make<QTabWidget>(Splitter1, "PageControl1");
    // The pages are made without a parent because addTab hands them to the tab widget, which owns
    // them from then on.
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("所有欠款汇总"));
    PageControl1->addTab(TabSheet2, QStringLiteral("当前欠款人历史明细(双击记录可查看详情)"));
    {
        auto* v = new QVBoxLayout(TabSheet1);
        v->setContentsMargins(0, 0, 0, 0);
        DBGrid_Debt_Group = Make<TDBGrid>(TabSheet1, "DBGrid_Debt_Group");
        v->addWidget(DBGrid_Debt_Group, 1);
        v->addWidget(debtStrip(TabSheet1, "Label4", Label_total_Debt, "Label_total_Debt", QStringLiteral("总计欠款金额："),
                               Edit_Total_Debt, "Edit_Total_Debt"));
    }
    {
        auto* v = new QVBoxLayout(TabSheet2);
        v->setContentsMargins(0, 0, 0, 0);
        DBGrid_Debt_Detail = Make<TDBGrid>(TabSheet2, "DBGrid_Debt_Detail");
        v->addWidget(DBGrid_Debt_Detail, 1);
        v->addWidget(debtStrip(TabSheet2, "Label5", Label_total_Debt1, "Label_total_Debt1", QStringLiteral("总欠款金额："),
                               Edit_Current_Debt, "Edit_Current_Debt"));
    }
    DBGrid_Pay_Detail = Make<TDBGrid>(Splitter1, "DBGrid_Pay_Detail");
    Splitter1->addWidget(PageControl1);
    Splitter1->addWidget(DBGrid_Pay_Detail);
    // The splitter shares out its real height in this proportion, so 234 to 200 gives the tabs a
    // little more than half.
    Splitter1->setSizes({234, 200});
    root->addWidget(Splitter1, 1);

    // The debtor strip and the repayment command.
    Panel6 = Make<QWidget>(this, "Panel6");
    Panel6->setFixedHeight(49);
    auto* bottom = new QHBoxLayout(Panel6);
    bottom->setContentsMargins(6, 4, 6, 4);
    CheckBox_debt_print_receipt = Make<QCheckBox>(Panel6, "CheckBox_debt_print_receipt", QStringLiteral("还款后打小票"));
    CheckBox_debt_open_cash_drawer = Make<QCheckBox>(Panel6, "CheckBox_debt_open_cash_drawer", QStringLiteral("还款后开钱箱"));
    Edit_Name = Make_Summary_Box(Panel6, "Edit_Name", true);
    Edit_Name->clear();
    Label_Total_Debts = Make<QLabel>(Panel6, "Label_Total_Debts", QStringLiteral("总欠款金额："));
    Edit_Total_Debts = Make_Summary_Box(Panel6, "Edit_Total_Debts");
    Label_Pay_Debts = Make<QLabel>(Panel6, "Label_Pay_Debts", QStringLiteral("总还款金额："));
    Edit_Pay_Debts = Make_Summary_Box(Panel6, "Edit_Pay_Debts");
    Edit_Current_Debts = Make_Summary_Box(Panel6, "Edit_Current_Debts", true);
    for (QLineEdit* box : {Edit_Total_Debts, Edit_Pay_Debts, Edit_Current_Debts}) Debt_Fit_Total_Box(box);
    BitBtn_Pay_Debts = Make<QPushButton>(Panel6, "BitBtn_Pay_Debts", QStringLiteral("现在还款(F2)"));
    QFont bold = BitBtn_Pay_Debts->font();
    bold.setBold(true);
    BitBtn_Pay_Debts->setFont(bold);
    bottom->addWidget(CheckBox_debt_print_receipt);
    bottom->addWidget(CheckBox_debt_open_cash_drawer);
    bottom->addStretch(1);
    bottom->addWidget(Make<QLabel>(Panel6, "Label_Name", QStringLiteral("客户姓名：")));
    bottom->addWidget(Edit_Name);
    bottom->addWidget(Label_Total_Debts);
    bottom->addWidget(Edit_Total_Debts);
    bottom->addWidget(Label_Pay_Debts);
    bottom->addWidget(Edit_Pay_Debts);
    bottom->addWidget(Make<QLabel>(Panel6, "Label_Current_Debts", QStringLiteral("当前欠款：")));
    bottom->addWidget(Edit_Current_Debts);
    bottom->addWidget(BitBtn_Pay_Debts);
    root->addWidget(Panel6);

    StatusBar1 = new TStatusBar(this, 0);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(StatusBar1);

    // Queries, data sources, grids, report data.
    ZQuery_Debt_Group = Make<Background_Query>(this, "ZQuery_Debt_Group");
    ZQuery_Debt_Detail = Make<Background_Query>(this, "ZQuery_Debt_Detail");
    ZQuery_Pay_Detail = Make<Background_Query>(this, "ZQuery_Pay_Detail");
    // Element 0 serves the debts and element 1 the repayments, as in the other methods that index
    // this array. Each needs its own reader, since both totals can be on their way at once.
    for (Detail_Totals& t : m_detailTotals) t.read = new Background_Read(this);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    // These three only show data. A repayment is written by its own statement in writeRepayment,
    // never through a list.
    for (Background_Query* q : {ZQuery_Debt_Group, ZQuery_Debt_Detail, ZQuery_Pay_Detail}) q->SetReadOnly(true);
    Datasource_Debt_Group = Link_List_Grid(this, "Datasource_Debt_Group", ZQuery_Debt_Group, DBGrid_Debt_Group, &frDBDataSet_Debt_Group);
    Datasource_Debt_Detail =
        Link_List_Grid(this, "Datasource_Debt_Detail", ZQuery_Debt_Detail, DBGrid_Debt_Detail, &frDBDataSet_Debt_Detail);
    Datasource_Pay_Detail = Link_List_Grid(this, "Datasource_Pay_Detail", ZQuery_Pay_Detail, DBGrid_Pay_Detail, &frDBDataSet_Pay_Detail);
    // This link drives the lower lists: a change of the summary's current line ends in openDetail
    // for both of them.
    Datasource_Debt_Group->OnDataChange = [this](TDataSource&) { Datasource_Debt_GroupDataChange(); };
    // The columns are laid out after each opening because setupGrid does nothing while a data set
    // is closed, and a background search opens it at a time not known here.
    ZQuery_Debt_Group->AfterOpen = [this](TDataSet&) { setupGrid(DBGrid_Debt_Group); };
    ZQuery_Debt_Detail->AfterOpen = [this](TDataSet&) { setupGrid(DBGrid_Debt_Detail); };
    ZQuery_Pay_Detail->AfterOpen = [this](TDataSet&) { setupGrid(DBGrid_Pay_Detail); };

    // Pop-up menus.
    PopupMenu_Debt_Group = Grid_Popup_Menu(this, DBGrid_Debt_Group, "PopupMenu_Debt_Group");
    MenuItem_Pay_Debts = Menu_Entry(PopupMenu_Debt_Group, "MenuItem_Pay_Debts", QStringLiteral("现在还款"));
    PopupMenu_Debt_Group->addSeparator();
    MenuItem_Export_Debt_Group = Menu_Entry(PopupMenu_Debt_Group, "MenuItem_Export_Debt_Group", QStringLiteral("导出数据"));
    MenuItem_Print_Debt_Group = Menu_Entry(PopupMenu_Debt_Group, "MenuItem_Print_Debt_Group", QStringLiteral("打印报表"));
    PopupMenu_Debt_Detail = Grid_Popup_Menu(this, DBGrid_Debt_Detail, "PopupMenu_Debt_Detail");
    Add_Export_Print_Entries(PopupMenu_Debt_Detail, MenuItem_Export_Debt_Detail, "MenuItem_Export_Debt_Detail",
                             MenuItem_Print_Debt_Detail, "MenuItem_Print_Debt_Detail");
    PopupMenu_Pay_Detail = Grid_Popup_Menu(this, DBGrid_Pay_Detail, "PopupMenu_Pay_Detail");
    Add_Export_Print_Entries(PopupMenu_Pay_Detail, MenuItem_Export_Pay_Detail, "MenuItem_Export_Pay_Detail",
                             MenuItem_Print_Pay_Detail, "MenuItem_Print_Pay_Detail");

    // Handlers.
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });
    Keep_Button(BitBtn_Pay_Debts, [this] { BitBtn_Pay_DebtsClick(); });
    // The menu entry clicks the button instead of calling the handler, so it takes the button's
    // path and has no effect while the button is disabled.
    connect(MenuItem_Pay_Debts, &QAction::triggered, this, [this] { BitBtn_Pay_Debts->click(); });
    connect(MenuItem_Export_Debt_Group, &QAction::triggered, this, [this] {
        // The summary needs no FetchAll here, unlike the two detail lists: it is not opened in
        // pages, and showSummaryTotal reads it to the end.
        if (Finish_Background_Search(ZQuery_Debt_Group)) Export_Csv(*ZQuery_Debt_Group, 0, windowTitle());
    });
    connect(MenuItem_Export_Debt_Detail, &QAction::triggered, this, [this] {
        if (finishDetail(ZQuery_Debt_Detail)) {
            // The detail list is read a page at a time; without this the file would hold just the
            // pages read so far.
            ZQuery_Debt_Detail->FetchAll();
            Export_Csv(*ZQuery_Debt_Detail, 0, windowTitle());
        }
    });
    connect(MenuItem_Export_Pay_Detail, &QAction::triggered, this, [this] {
        if (finishDetail(ZQuery_Pay_Detail)) {
            ZQuery_Pay_Detail->FetchAll();
            Export_Csv(*ZQuery_Pay_Detail, 0, windowTitle());
        }
    });
    connect(MenuItem_Print_Debt_Group, &QAction::triggered, this, [this] { MenuItem_Print_Debt_GroupClick(); });
    connect(MenuItem_Print_Debt_Detail, &QAction::triggered, this, [this] { MenuItem_Print_Debt_DetailClick(); });
    connect(MenuItem_Print_Pay_Detail, &QAction::triggered, this, [this] { MenuItem_Print_Pay_DetailClick(); });
    // Switching the tab is enough: making the line current has already started loading that
    // debtor's lists.
    DBGrid_Debt_Group->OnDblClick = [this](TDBGrid&) { PageControl1->setCurrentWidget(TabSheet2); };
    DBGrid_Debt_Detail->OnDblClick = [this](TDBGrid&) { DBGrid_Debt_DetailDblClick(); };

    // The two options, remembered per machine; each click writes its box.
    {
        // The box's present state is passed as the default, so a missing file or key leaves the
        // box as it was. Setting a box from code does not emit clicked, so reading the options
        // never writes them back.
        TIniFile ini(debtOptionsFile());
        for (QCheckBox* box : {CheckBox_debt_print_receipt, CheckBox_debt_open_cash_drawer})
            box->setChecked(ini.ReadBool(QStringLiteral("set"), box->objectName(), box->isChecked()));
    }
    for (QCheckBox* box : {CheckBox_debt_print_receipt, CheckBox_debt_open_cash_drawer})
        connect(box, &QCheckBox::clicked, this, [box] {
            // The object name is the key in the file. Renaming a box would therefore lose the
            // choice saved for it.
            TIniFile ini(debtOptionsFile());
            ini.WriteBool(QStringLiteral("set"), box->objectName(), box->isChecked());
        });

    // The totals show a formatted zero until the first search has brought real ones.
    const QString zero = Format_Money(Currency());
    for (QLineEdit* e : {Edit_Total_Debts, Edit_Pay_Debts, Edit_Current_Debts, Edit_Total_Debt, Edit_Current_Debt})
        e->setText(zero);
    Edit_Current_Debt->setReadOnly(false);
}

TForm_debts::~TForm_debts()
{
    // The queries are children of the window and are destroyed by the base class, after this
    // destructor has run. Their handlers captured this, so they are taken off first; otherwise a
    // late call would reach a window already half gone.
    for (Background_Query* q : {ZQuery_Debt_Group, ZQuery_Debt_Detail, ZQuery_Pay_Detail}) q->AfterOpen = nullptr;
    Datasource_Debt_Group->OnDataChange = nullptr;
    if (form_debts == this) form_debts = nullptr;
}

// The first showing fills the dates and searches. The columns are set at every showing, because
// their widths are shares of the window's width.
void TForm_debts::Window_Shown(bool first)
{
    if (first) FormShow();
    Setup_Grid_Columns();
}

void TForm_debts::FormShow()
{
    PageControl1->setCurrentWidget(TabSheet1);
    Fill_Date_Preset_Combo(ComboBox_Date);
    // The last preset is the starting choice, and openSummary treats it specially: it tells
    // Debt_Date_Range whether this entry is selected. An entry added behind it would take over
    // that role.
    ComboBox_Date->setCurrentIndex(ComboBox_Date->count() - 1);
    Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    // The dates must be in place before this click, since the search reads them from the date
    // boxes.
    BitBtn_Search->click();
    Setup_Grid_Columns();
}

bool TForm_debts::FormKeyDown(QKeyEvent* event)
{
    // Ctrl, Alt, Shift and the like leave the key to others. The keypad flag is let through, so a
    // key pressed on the keypad still counts. True means the key was handled here.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    switch (event->key()) {
    case Qt::Key_F1: BitBtn_Search->click(); return true;
    case Qt::Key_F2: BitBtn_Pay_Debts->click(); return true;
    case Qt::Key_Escape:
        // A search running (the summary, or the chosen debtor's lists) is
        // stopped first; the next Esc closes.
        if (Stop_Background_Search(ZQuery_Debt_Group, StatusBar1)) return true;
        if (ZQuery_Debt_Detail->Opening() || ZQuery_Pay_Detail->Opening()) {
            Stop_Background_Search(ZQuery_Debt_Detail, StatusBar1);
            Stop_Background_Search(ZQuery_Pay_Detail, StatusBar1);
            return true;
        }
        BitBtn_Close->click();
        return true;
    default: return false;
    }
}

void TForm_debts::FormClose()
{
    // Closing can be reported more than once; the flag makes the three layouts be saved a single
    // time.
    if (m_layoutsSaved) return;
    m_layoutsSaved = true;
    for (TDBGrid* g : {DBGrid_Debt_Group, DBGrid_Debt_Detail, DBGrid_Pay_Detail}) Save_Grid_Layout(g);
}

// --- the lists ------------------------------------------------------------------------

bool TForm_debts::openSummary(bool inBackground)
{
    // The range is half open, from the start inclusive to the end exclusive, as in the sum
    // writeRepayment reads (SHI_JIAN>=? and SHI_JIAN<?). The last argument tells whether the last
    // preset is chosen.
    const Debt_Range r = Debt_Date_Range(DateEdit_Min->date(), DateEdit_Max->date(),
                                         ComboBox_Date->currentIndex() == ComboBox_Date->count() - 1);
    Background_Query* q = ZQuery_Debt_Group;
    // Marks the coming rows as a new summary, so that Datasource_Debt_GroupDataChange loads the
    // detail lists again even when the same debtor is current. It must be raised before the query
    // opens and reports its first line.
    ++m_summaryGeneration;
    q->Close();
    q->SetSQL(Debt_Summary_Sql());
    // These values stay on the query and serve as the range of everything that follows: the detail
    // lists, their totals and the sum after a payoff. Moving the date boxes later changes none of
    // them until the next search.
    q->ParamByName(QStringLiteral("MIN_RI_QI"))->SetValue(r.from);
    q->ParamByName(QStringLiteral("BEFORE_RI_QI"))->SetValue(r.before);
    if (!inBackground) {
        // The waiting way is for callers that need the rows at once, the debtor search and the
        // repayment. False means the summary was not read, and the total box then keeps its old
        // text.
        if (!Open_Waiting(this, *q)) return false;
        showSummaryTotal();
        return true;
    }
    Open_Search_In_Background(q, StatusBar1, [this](const QString& error) {
        if (error.isEmpty()) showSummaryTotal();
    });
    // In the background this only says that the search was started; its outcome arrives in the
    // handler above.
    return true;
}

void TForm_debts::BitBtn_SearchClick() { openSummary(true); }

void TForm_debts::showSummaryTotal()
{
    // The summary holds every debtor of the range: the total is the sum of
    // their lines.
    TZQuery* q = ZQuery_Debt_Group;
    // Starts at zero, which is what the box shows when the query is not open. Lines of -100.00 and
    // -50.00 give -150.00.
    Currency total;
    if (q->Active()) {
        q->FetchAll();
        const int field = q->FieldByName(QStringLiteral("ZONG_JIN_E"))->Index();
        // The rows are read by number and the current record stays where it is. Walking with First
        // and Next would make one debtor after another current and start loading their lists.
        for (int row = 0; row < q->ViewRowCount(); ++row) total += Currency::fromVariant(q->ViewValue(row, field));
    }
    Edit_Total_Debt->setText(Format_Money(total));
}

void TForm_debts::setDetailTotal(bool debts, const QString& text)
{
    // The debt total stands in both boxes that name it (the printed debt list reads the strip's).
    if (debts) {
        Edit_Current_Debt->setText(text);
        Edit_Total_Debts->setText(text);
    } else {
        Edit_Pay_Debts->setText(text);
    }
}

void TForm_debts::showDetailTotal(bool debts, const QString& name, const QString& phone)
{
    // Taking a new run number and cancelling the reader retires a total still being read, so an
    // earlier result cannot overwrite the one worked out now.
    Detail_Totals& t = m_detailTotals[debts ? 0 : 1];
    ++t.run;
    t.read->cancel();
    t.pending = false;
    TZQuery* q = debts ? static_cast<TZQuery*>(ZQuery_Debt_Detail) : ZQuery_Pay_Detail;
    // A list short enough to be complete already needs no second statement. Otherwise the rows at
    // hand are only the first pages and their sum would be too small, so the database is asked for
    // the total.
    if (!q->CanFetchMore()) {
        // Every row is read: the total is theirs (the statement's SUM of the same rows).
        Currency total;
        const int field = q->FieldByName(QStringLiteral("ZONG_JIN_E"))->Index();
        for (int row = 0; row < q->ViewRowCount(); ++row) total += Currency::fromVariant(q->ViewValue(row, field));
        setDetailTotal(debts, Format_Money(total));
        return;
    }
    // The statement's named parameters become a positional list, filled in the order in which
    // Sql_Positional hands over the names. They are looked up in upper case, so the map's keys
    // must be upper case too; a name not in the map would give an empty value.
    QVariantList params;
    const QVariantMap values{{QStringLiteral("MIN_RI_QI"), ZQuery_Debt_Group->ParamByName(QStringLiteral("MIN_RI_QI"))->Value()},
                             {QStringLiteral("BEFORE_RI_QI"), ZQuery_Debt_Group->ParamByName(QStringLiteral("BEFORE_RI_QI"))->Value()},
                             {QStringLiteral("KE_HU_XING_MING"), name},
                             {QStringLiteral("LIAN_XI_DIAN_HUA"), phone}};
    const QString sql = Sql_Positional(Debt_Detail_Total_Sql(debts), [&](const QString& p) { params << values.value(p.toUpper()); });
    // Set before the read starts, so that finishDetail sees there is a total to wait for.
    t.pending = true;
    Start_Totals_Read<Currency>(
        *t.read, t.run, t.pending,
        [sql, params](Connection& c) { return Currency::fromVariant(Sql_Value(c, sql, params)); },
        [this, debts](const Currency& total) { setDetailTotal(debts, Format_Money(total)); });
}

bool TForm_debts::finishDetail(Background_Query* q)
{
    // The list has to come first: its completion handler is what starts the read of the total, so
    // pending is meaningful only afterwards. The result tells whether the list is open, not
    // whether the total could be read.
    Finish_Background_Search(q);
    Detail_Totals& t = m_detailTotals[q == ZQuery_Debt_Detail ? 0 : 1];
    if (t.pending) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        t.read->finish();
        QApplication::restoreOverrideCursor();
    }
    return q->Active();
}

void TForm_debts::openDetail(Background_Query* q, bool debts, const QString& name, const QString& phone)
{
    // The lists and totals shown are the chosen debtor's only: those of the
    // debtor before go at once, and so do reads of them still running.
    Detail_Totals& t = m_detailTotals[debts ? 0 : 1];
    ++t.run;
    t.read->cancel();
    t.pending = false;
    // An empty box, not a zero, stands for a total not known yet; a zero would read as nothing
    // owed.
    setDetailTotal(debts, QString());
    q->Close();
    q->SetSQL(Debt_Detail_Sql(debts));
    // Taken from the summary's query and not from the date boxes, so the details add up to the
    // line they belong to even if the dates were changed since the search.
    q->ParamByName(QStringLiteral("MIN_RI_QI"))->SetValue(ZQuery_Debt_Group->ParamByName(QStringLiteral("MIN_RI_QI"))->Value());
    q->ParamByName(QStringLiteral("BEFORE_RI_QI"))->SetValue(ZQuery_Debt_Group->ParamByName(QStringLiteral("BEFORE_RI_QI"))->Value());
    q->ParamByName(QStringLiteral("KE_HU_XING_MING"))->SetValue(name);
    q->ParamByName(QStringLiteral("LIAN_XI_DIAN_HUA"))->SetValue(phone);
    // Opens with the first page only. That is why showDetailTotal may have to ask for the sum, and
    // why export and print fetch the remaining rows first.
    q->SetPaged(true);
    // The name and phone are copied into the handler, which runs when the search ends, after this
    // call has returned.
    Open_Search_In_Background(q, StatusBar1, [this, debts, name, phone](const QString& error) {
        if (error.isEmpty()) showDetailTotal(debts, name, phone);
    });
}

void TForm_debts::Datasource_Debt_GroupDataChange()
{
    // Name and phone together identify a debtor; two customers with the same name but different
    // phones have separate lists.
    TZQuery* g = ZQuery_Debt_Group;
    if (!g->Active() || g->IsEmpty()) return;
    const QString name = g->FieldByName(QStringLiteral("KE_HU_XING_MING"))->AsString();
    const QString phone = g->FieldByName(QStringLiteral("LIAN_XI_DIAN_HUA"))->AsString();
    // A new current line or a reopened summary; not the summary grid's own set-up.
    if (m_filledGeneration == m_summaryGeneration && name == m_name && phone == m_phone) return;
    // Noted before anything is loaded, so further notices for the same line return above. With the
    // filled number at 2 and the summary at 3, the lists load even for the same debtor; with both
    // at 3, only another name or phone loads them.
    m_filledGeneration = m_summaryGeneration;
    Edit_Name->setText(name);
    // The balance is the summary line's own amount, so it is there at once while the two lists are
    // still being read.
    Edit_Current_Debts->setText(Format_Money(g->FieldByName(QStringLiteral("ZONG_JIN_E"))->AsCurrency()));
    m_name = name;
    m_phone = phone;
    openDetail(ZQuery_Debt_Detail, true, name, phone);
    openDetail(ZQuery_Pay_Detail, false, name, phone);
}

void TForm_debts::Setup_Grid_Columns()
{
    for (TDBGrid* grid : {DBGrid_Debt_Group, DBGrid_Debt_Detail, DBGrid_Pay_Detail}) setupGrid(grid);
}

void TForm_debts::setupGrid(TDBGrid* grid)
{
    TDataSet* ds = grid->DataSet();
    // This makes the method harmless at any time: a list not open yet is passed over here and gets
    // its columns from its AfterOpen handler.
    if (!ds || !ds->Active() || grid->ColumnCount() < 1) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString money = Current_Money_Format();
    // Widths are shares of the window's width, in pixels: the grid of the
    // page not shown has no width of its own yet.
    const auto share = [this](double part) { return Window_Width_Share(this, part); };
    // The summary has its own columns, with the phone and without a date. Its shares are 0.32 +
    // 0.32 + 0.30 = 0.94, so in a window 1000 pixels wide about 60 are left over. The two detail
    // lists share the layout below, at 0.90.
    if (grid == DBGrid_Debt_Group) {
        ::Setup_Grid_Columns(grid, {{QStringLiteral("KE_HU_XING_MING"), QStringLiteral("客户姓名"), share(0.32), {}, {}},
                                    {QStringLiteral("LIAN_XI_DIAN_HUA"), QStringLiteral("联系电话"), share(0.32), {}, {}},
                                    {QStringLiteral("ZONG_JIN_E"), QStringLiteral("欠款金额"), share(0.30), right, money}});
        return;
    }
    ::Setup_Grid_Columns(grid, {{QStringLiteral("KE_HU_XING_MING"), QStringLiteral("客户姓名"), share(0.30), {}, {}},
                                {QStringLiteral("ZONG_JIN_E"), QStringLiteral("金额"), share(0.30), right, money},
                                {QStringLiteral("SHI_JIAN"), QStringLiteral("日期"), share(0.30), {}, {}}});
    // Hidden, but named in the exports.
    if (TField* f = ds->FindField(QStringLiteral("LIAN_XI_DIAN_HUA"))) f->SetDisplayLabel(QStringLiteral("联系电话"));
    // FindField gives null for a field the data set does not have, so a list without this column
    // is simply left alone.
    if (TField* f = ds->FindField(QStringLiteral("LIAN_XI_DI_ZHI"))) f->SetDisplayLabel(QStringLiteral("联系地址"));
}

void TForm_debts::BitBtn1Click()
{
    QString answer;
    if (!Input_Box(QStringLiteral("查找欠款人"), QStringLiteral("请输入要查找的欠款人名字："), answer, InputKind::Code)) return;
    // Blanks around the name are dropped, and an answer of blanks alone ends the search without a
    // message.
    answer = answer.trimmed();
    if (answer.isEmpty()) return;
    PageControl1->setCurrentWidget(TabSheet1);
    // A summary already open or still being read is used as it is. Only when that gives none is it
    // opened here, and waited for, because Locate needs the rows.
    if (!Finish_Background_Search(ZQuery_Debt_Group)) openSummary(false);
    if (ZQuery_Debt_Group->IsEmpty()) return;
    // A hit makes the debtor's line current, which in turn loads their debts and repayments. Upper
    // and lower case are taken as equal.
    if (!ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING"), answer, loCaseInsensitive))
        Show_Message(QStringLiteral("未找到此名字的欠款人。"));
}

// --- the repayment ----------------------------------------------------------------------

void TForm_debts::BitBtn_Pay_DebtsClick()
{
    // A repayment whose save's outcome was not known is sent again as it
    // was confirmed, without asking again.
    TZQuery* g = ZQuery_Debt_Group;
    // Comes before the checks of the current line: a kept repayment has to be settled first, even
    // if the summary is closed or empty now. The null argument tells writeRepayment to use the
    // kept values.
    if (m_repayment.Kept()) {
        writeRepayment(nullptr);
        return;
    }
    if (!g->Active() || g->IsEmpty()) return;
    Repayment r;
    r.debt = g->FieldByName(QStringLiteral("ZONG_JIN_E"))->AsCurrency();
    // Debts are negative, so zero or more means that nothing is owed: -100.00 goes on, 0.00 and
    // 20.00 stop here.
    if (r.debt >= Currency()) {
        Show_Message(QStringLiteral("当前客户无欠款。"));
        return;
    }
    // Name and phone are taken as values and not as texts, so that a null stays a null in the new
    // row. As an empty text it would no longer match the debtor's other rows.
    r.name = g->FieldByName(QStringLiteral("KE_HU_XING_MING"))->Value();
    r.phone = g->FieldByName(QStringLiteral("LIAN_XI_DIAN_HUA"))->Value();
    const QString name = r.name.toString();
    if (!Ask_Yes_No(QStringLiteral("对当前客户 ") + name + QStringLiteral(" 执行还款操作 ？"), QStringLiteral("确认"),
                    DialogDefault::Yes)) return;
    // The proposal made from the debt is both the input's starting text and part of its prompt.
    // The answer is kept as typed, since the success message quotes it, while the amount is worked
    // out from it.
    const QString proposal = Repayment_Proposal_Text(r.debt);
    r.answer = proposal;
    if (!Input_Box(QStringLiteral("还款金额 (客户：") + name + QStringLiteral(")"),
                   QStringLiteral("请输入本次还款金额(欠款金额") + proposal + QStringLiteral(")："), r.answer, InputKind::Money))
        return;
    // (The input box takes no amount beyond what its kind holds: a barcode typed in is none.)
    r.amount = Repayment_Amount(r.answer);
    // The debt is read from the summary again instead of taken from r.debt: the dialogs above wait
    // for the user, and the current line may have changed meanwhile.
    const Repayment_Check check = Check_Repayment(r.amount, g->FieldByName(QStringLiteral("ZONG_JIN_E"))->AsCurrency());
    if (check != Repayment_Check::Accepted) {
        Show_Message(Repayment_Check_Message(check));
        return;
    }
    // The money is booked under this shop and till: asked on a new machine.
    if (!Ensure_Till_Identity()) return;
    // The address of the debtor's newest debt: its list still being read is waited for.
    if (finishDetail(ZQuery_Debt_Detail) && !ZQuery_Debt_Detail->IsEmpty())
        r.address = ZQuery_Debt_Detail->FieldByName(QStringLiteral("LIAN_XI_DI_ZHI"))->Value();
    // Without any debt row in the detail list the address stays unset, and the repayment is
    // written all the same.
    writeRepayment(&r);
}

// Stores a newly confirmed repayment, or with a null argument the kept one. After a successful
// save it reopens the summary, works out what is still owed, tells the user and then prints the
// receipt and opens the drawer if those boxes are ticked. A failed save leaves before all of that.
void TForm_debts::writeRepayment(const Repayment* confirmed)
{
    // The repayment row, in one transaction, with its mark; its id drawn in
    // it and kept when the repayment is sent again.
    // Off the window's thread: what it writes besides the values is copied.
    const auto write = [employee = Session().Employee_Code, shop = Settings().Shop_Name,
                        till = Settings().Till_Id](Connection& c, const Repayment& v, Document_Send& send) -> qint64 {
        // The row carries the server's clock, so repayments taken at several tills fall into the
        // date ranges by one common time.
        const QDateTime now = Server_Now(c);
        return Write_Document(c, send, [&]() -> qint64 {
                   const int id = int(send.Number(0, c, Document_Numbers::Id_Of(QStringLiteral("QIAN_ZHANG_BIAO"))));
                   // The amount is stored positive among negative debts: -100.00 and a repayment
                   // of 30.00 add up to -70.00. The employee goes into two columns, CAO_ZUO_YUAN
                   // and SHOU_YIN_YUAN, so the ten values must keep exactly this order.
                   Sql_Exec(c,
                            QStringLiteral("insert into QIAN_ZHANG_BIAO (ID,KE_HU_XING_MING,LIAN_XI_DIAN_HUA,LIAN_XI_DI_ZHI,ZONG_JIN_E,"
                                           "YE_WU_LEI_XING,YE_WU_HAO_MA,CAO_ZUO_YUAN,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,SHOU_YIN_TAI,SHI_JIAN) "
                                           "values (?,?,?,?,?,'3','',?,?,?,?,?)"),
                            {id, v.name, v.phone, v.address, v.amount.toVariant(), employee, shop, employee, till, now});
                   return id;
               })
            .reference;
    };
    // The kept repayment compared with the debtor chosen now: another one
    // chosen meanwhile is told (the kept repayment is not theirs).
    TZQuery* g = ZQuery_Debt_Group;
    // A copy, so putting the currently chosen name and phone into it for the comparison does not
    // touch the kept values.
    Repayment now = confirmed ? *confirmed : m_repayment.Kept_Values();
    if (!confirmed && g->Active() && !g->IsEmpty()) {
        now.name = g->FieldByName(QStringLiteral("KE_HU_XING_MING"))->Value();
        now.phone = g->FieldByName(QStringLiteral("LIAN_XI_DIAN_HUA"))->Value();
    }
    std::optional<Kept_Document<Repayment>::Sent> sent;
    try {
        // Send decides what is really written, a new repayment or the one kept from before, and
        // hands back those values. Database errors come as exceptions and end the method with a
        // message, before any receipt.
        sent = m_repayment.Send(now, write);
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e));
        return;
    }
    // No result means that nothing was sent, so no success may be reported and no receipt printed.
    if (!sent) return;
    // From here on the values that were sent count, not those in now, which may carry the name of
    // another debtor chosen meanwhile.
    const Repayment& r = sent->values;
    const QString name = r.name.toString();
    const QString phone = r.phone.toString();

    // The summary again; the same debtor (name and phone) when it still owes.
    const bool summaryRead = openSummary(false);
    bool found = false;
    Currency remaining;
    if (g->Active() && !g->IsEmpty()) {
        // The walk makes line after line current. With the controls disabled the window does not
        // follow it and no detail lists are loaded on the way; once enabled, it picks up the line
        // where the walk ended.
        g->DisableControls();
        for (g->First(); !g->Eof(); g->Next()) {
            if (g->FieldByName(QStringLiteral("KE_HU_XING_MING"))->AsString() == name
                && g->FieldByName(QStringLiteral("LIAN_XI_DIAN_HUA"))->AsString() == phone) {
                found = true;
                remaining = g->FieldByName(QStringLiteral("ZONG_JIN_E"))->AsCurrency();
                // Leaving the loop here keeps the debtor's line current, so their lists are the
                // ones shown afterwards.
                break;
            }
        }
        // The walk has run off the end; going back to the first line leaves a valid current
        // record.
        if (!found) g->First();
        g->EnableControls();
    }
    if (found) {
        Show_Message(Repayment_Success_Message(r.answer, remaining));
    } else {
        // Paid off: what the debtor's rows in the range add up to now (0, or
        // above when another till took a repayment at the same time).
        remaining = r.debt + r.amount;
        // The reckoned rest is the old debt plus the repayment, for example -100.00 + 100.00 =
        // 0.00. The sum from the table replaces it only when the summary was read, as it uses that
        // query's range.
        if (summaryRead) {
            // Read off the window's thread; given up, the sum stays the one
            // reckoned here.
            auto sum = std::make_shared<QVariant>();
            // The order matches the four question marks in the statement: start, end, name, phone.
            const QVariantList params = {g->ParamByName(QStringLiteral("MIN_RI_QI"))->Value(),
                                         g->ParamByName(QStringLiteral("BEFORE_RI_QI"))->Value(), r.name, r.phone};
            // The result travels through a shared pointer copied into the read. If the wait is
            // given up while the read still runs, it writes into memory that still exists.
            if (Read_Waiting(this, [sum, params](Connection& c) {
                    // IS NOT DISTINCT FROM also matches null with null, which a plain = does not;
                    // otherwise a debtor without a phone would have no matching rows.
                    const Lookup_Rows rows = Read_Small(
                        c, QStringLiteral("select SUM(ZONG_JIN_E) from QIAN_ZHANG_BIAO where (SHI_JIAN>=? and SHI_JIAN<?) "
                                          "and KE_HU_XING_MING IS NOT DISTINCT FROM ? and LIAN_XI_DIAN_HUA IS NOT DISTINCT FROM ?"),
                        params, 1);
                    // A SUM over no rows still returns one row, holding null. The null test below
                    // then keeps the reckoned amount.
                    if (!rows.rows.isEmpty()) *sum = rows.rows.constFirst().value(0);
                })
                && sum->isValid() && !sum->isNull())
                remaining = Currency::fromVariant(*sum);
        }
        // The summary not read again: the debt as it stands after this repayment.
        if (!summaryRead && remaining < Currency()) Show_Message(Repayment_Success_Message(r.answer, remaining));
        else Show_Message(name + QStringLiteral("客户欠款已付清，不再显示。"));
    }
    // The receipt shows the debt before, the amount paid and the rest, for example -100.00, 30.00
    // and -70.00. Its time is this machine's clock, while the stored row has the server's.
    if (CheckBox_debt_print_receipt->isChecked())
        Print_Receipt(Repayment_Receipt_Text(name, r.debt, r.amount, remaining, QDateTime::currentDateTime(), Current_Money_Format()), 1);
    if (CheckBox_debt_open_cash_drawer->isChecked()) Open_Cash_Drawer();
    if (sent->changed) Show_Message(Kept_Document_Sent_Text);
}

// --- the sale behind a debt ----------------------------------------------------------------

void TForm_debts::DBGrid_Debt_DetailDblClick()
{
    TZQuery* d = ZQuery_Debt_Detail;
    if (!d->Active() || d->IsEmpty()) return;
    // ZQuery1 is shared with Show_Receipt_Lines, so it is closed before it gets a new statement.
    ZQuery1->Close();
    ZQuery1->SetSQL(QStringLiteral("select * from QIAN_ZHANG_BIAO where SHI_JIAN=:SHI_JIAN"));
    // The detail row is traced back to its table row by its exact time.
    ZQuery1->ParamByName(QStringLiteral("SHI_JIAN"))->SetValue(d->FieldByName(QStringLiteral("SHI_JIAN"))->Value());
    if (!Open_Waiting(this, *ZQuery1)) return;
    // Two rows written at the same moment would leave it open which sale is meant, so anything but
    // a single match shows nothing.
    if (ZQuery1->RecordCount() != 1) return;
    const QString number = ZQuery1->FieldByName(QStringLiteral("YE_WU_HAO_MA"))->AsString();
    // The number has been copied out by now; the query must be free again, because the call below
    // uses it for the sale's lines.
    ZQuery1->Close();
    if (!number.trimmed().isEmpty()) Show_Receipt_Lines(number);
}

void TForm_debts::Show_Receipt_Lines(const QString& receiptNumber)
{
    const QString number = receiptNumber.trimmed();
    if (number.isEmpty()) return;
    // Files from an earlier receipt are removed before the look-up, so a number that is not found
    // does not leave the previous receipt's data behind. A file that does not exist is passed
    // over.
    for (const char* file : {"receipts/items_list.txt", "receipts/shipping_information.ini", "receipts/receipt_text.ini"}) {
        const QString path = Program_Path(QString::fromLatin1(file));
        if (QFile::exists(path)) QFile::remove(path);
    }
    ZQuery1->Close();
    ZQuery1->SetSQL(QStringLiteral("Select * from XIAO_SHOU_BIAO WHERE LIU_SHUI_HAO=:LIU_SHUI_HAO"));
    // The receipt number is a number column: a text that is none finds no sale.
    ZQuery1->ParamByName(QStringLiteral("LIU_SHUI_HAO"))->SetValue(Lookup_Sql::Number(number));
    if (!Open_Waiting(this, *ZQuery1)) return;
    if (ZQuery1->IsEmpty()) {
        ZQuery1->Close();
        Show_Message(QStringLiteral("此小票号不存在."));
        return;
    }
    auto field = [this](const char* name) { return ZQuery1->FieldByName(QString::fromLatin1(name)); };
    ZQuery1->First();
    // Number, cashier and time are taken once, from the first line, and head the whole receipt.
    const QString shownNumber = field("LIU_SHUI_HAO")->AsString();
    const QString cashier = field("SHOU_YIN_YUAN")->AsString();
    const QDateTime when = field("SHI_JIAN")->AsDateTime();
    QList<Receipt_View_Line> lines;
    // The loop starts on that same first line, as First was called above and nothing has moved
    // since. One output line is made for each row of the sale.
    for (; !ZQuery1->Eof(); ZQuery1->Next())
        lines << Receipt_View_Line{field("PIN_MING")->AsString(), field("SHOU_JIA")->AsCurrency(),
                                   field("SHU_LIANG")->AsCurrency(), field("SHI_SHOU_JIN_E")->AsCurrency()};
    // All that the text needs has been copied, so the query is not held open while the message
    // waits for the user.
    ZQuery1->Close();
    Show_Message(Receipt_View_Text(shownNumber, cashier, when, lines, Current_Money_Format(), Look().Receipt_Pad_Width));
}

// --- printed lists ---------------------------------------------------------------------------

bool TForm_debts::printList(const QString& file, TZQuery* q, const std::function<List_Print_Texts()>& texts,
                            const QString& dataSet, const ReportDataSetSource* source)
{
    // A list still being read is waited for (with its total).
    if (q == ZQuery_Debt_Group) Finish_Background_Search(ZQuery_Debt_Group);
    else finishDetail(static_cast<Background_Query*>(q));
    // A list that could not be read, or was stopped, prints nothing; false tells the caller so.
    if (!q->Active()) return false;
    List_Print print;
    print.templateFile = file;
    print.missingMessage = QStringLiteral("找不到报表文件") + file;
    // Captured by reference, which holds only because Print_List is called before this method
    // returns. The time and page lines common to all three reports are added here.
    print.texts = [&texts] {
        return texts() + List_Print_Texts{{QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
                                          {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")}};
    };
    // The named object gets the shop's current money format, so amounts look as they do in the
    // grids.
    print.numberObjects = {QStringLiteral("Memo_JIN_E_VALUE")};
    print.numberFormat = Current_Money_Format();
    print.dataSet = dataSet;
    print.source = source;
    print.fetchAll = q;   // a detail list is read a page at a time
    print.clearSources = true;
    return Print_List(frReport1, this, print);
}

bool TForm_debts::MenuItem_Print_Debt_GroupClick()
{
    // The summary and its total (printed with it) as the search running will have them.
    Finish_Background_Search(ZQuery_Debt_Group);
    // The texts are handed over as a function, not as a finished list: the total is read from its
    // box when the report asks for it, after the waiting is done.
    return printList(
        QStringLiteral("debt_group.lrf"), ZQuery_Debt_Group,
        [&] {
            return List_Print_Texts{
                {QStringLiteral("Memo_XING_MING"), QStringLiteral("客户姓名")},
                {QStringLiteral("Memo_DIAN_HUA"), QStringLiteral("联系电话")},
                {QStringLiteral("Memo_JIN_E"), QStringLiteral("欠款金额")},
                {QStringLiteral("Memo_RI_QI_FAN_WEI"),
                 QStringLiteral("日期: ") + DateEdit_Min->text() + QStringLiteral(" - ") + DateEdit_Max->text()},
                {QStringLiteral("Memo_ZONG_JIN_E"), Label_total_Debt->text() + Edit_Total_Debt->text()},
                {QStringLiteral("Memo_Title"), QStringLiteral("应收款汇总表")},
            };
        },
        QStringLiteral("frDBDataSet_Debt_Group"), &frDBDataSet_Debt_Group);
}

bool TForm_debts::MenuItem_Print_Debt_DetailClick()
{
    // The list and its total (printed with it) as they will be.
    finishDetail(ZQuery_Debt_Detail);
    // The file name must fit the list: the template's objects are filled by the names given below,
    // and its rows come from the data set named last.
    return printList(
        QStringLiteral("debt_detail.lrf"), ZQuery_Debt_Detail,
        [&] {
            // Unlike the summary report this one has address and time columns and carries the
            // debtor's name in its title.
            return List_Print_Texts{
                {QStringLiteral("Memo_XING_MING"), QStringLiteral("客户姓名")},
                {QStringLiteral("Memo_DIAN_HUA"), QStringLiteral("联系电话")},
                {QStringLiteral("Memo_DI_ZHI"), QStringLiteral("联系地址")},
                {QStringLiteral("Memo_JIN_E"), QStringLiteral("欠款金额")},
                {QStringLiteral("Memo_SHI_JIAN"), QStringLiteral("时间")},
                {QStringLiteral("Memo_ZONG_JIN_E"), Label_Total_Debts->text() + Edit_Total_Debts->text()},
                {QStringLiteral("Memo_Title"), QStringLiteral("客户 ") + Edit_Name->text() + QStringLiteral(" 欠款明细表")},
            };
        },
        QStringLiteral("frDBDataSet_Debt_Detail"), &frDBDataSet_Debt_Detail);
}

bool TForm_debts::MenuItem_Print_Pay_DetailClick()
{
    // Waits for the list and its total alike, as the total box is empty while the read is running
    // and would be printed so.
    finishDetail(ZQuery_Pay_Detail);
    return printList(
        QStringLiteral("pay_detail.lrf"), ZQuery_Pay_Detail,
        [&] {
            // Same objects as in the debt detail report, with repayment captions and the total
            // from Edit_Pay_Debts, the one box that setDetailTotal fills for repayments.
            return List_Print_Texts{
                {QStringLiteral("Memo_XING_MING"), QStringLiteral("客户姓名")},
                {QStringLiteral("Memo_DIAN_HUA"), QStringLiteral("联系电话")},
                {QStringLiteral("Memo_DI_ZHI"), QStringLiteral("联系地址")},
                {QStringLiteral("Memo_JIN_E"), QStringLiteral("还款金额")},
                {QStringLiteral("Memo_SHI_JIAN"), QStringLiteral("时间")},
                {QStringLiteral("Memo_ZONG_JIN_E"), Label_Pay_Debts->text() + Edit_Pay_Debts->text()},
                {QStringLiteral("Memo_Title"), QStringLiteral("客户 ") + Edit_Name->text() + QStringLiteral(" 还款明细表")},
            };
        },
        QStringLiteral("frDBDataSet_Pay_Detail"), &frDBDataSet_Pay_Detail);
}
