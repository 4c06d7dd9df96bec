// The end-of-day window's look-ups, moves and exports of its three lists,
// the member behind a sale, and the printed day reports and slips.
#include "reports/unit_end_of_day.h"

#include "checkout/sales_slip.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include "core/csv.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/lookup_sql.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"

#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

namespace {

// Joined twice in Member_Summary, so each entry of the member box is set off from the next by an
// empty line.
const QString kCrLf = QStringLiteral("\r\n");

// Appends the entry at the end of the menu, so the order of calls is the order on screen. The
// owner is the context object of the connection: when it is destroyed, Qt drops the connection and
// the handler can no longer run on a dead window.
QAction* menuEntry(QMenu* menu, QObject* owner, const char* name, const QString& caption, std::function<void()> handler)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, owner, [handler] { handler(); });
    return a;
}

// A separator with an object name, so it can be looked up by name like the entries around it.
QAction* menuSeparator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Text of a field in the current row. A closed list, a list without rows and an unknown field name
// give the same empty string, so callers can read it without guards but cannot tell these cases
// from a blank field.
QString fieldText(TDataSet* ds, const char* name)
{
    if (!ds->Active() || ds->IsEmpty()) return QString();
    const TField* f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// Double-clicks on a panel flip the visibility of its two buttons.
class Panel_Double_Click : public QObject {
public:
    // The parent owns the filter, so no one has to delete it; the callback must stay valid as long
    // as the parent does.
    Panel_Double_Click(QObject* parent, std::function<void()> onDouble) : QObject(parent), m_onDouble(std::move(onDouble)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The double-click is consumed after the callback, so the panel itself does not see
            // it. Other events go on through the base class unchanged.
            m_onDouble();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onDouble;
};

} // namespace

void Tform_end_of_day::buildViews()
{
    // The three menus, their panels and the grid must exist before this runs. The entries are made
    // first and the buttons last, because each button keeps a pointer to the entry it triggers.
    QMenu* group = PopupMenu_XIAO_SHOU_BIAO_GROUP;
    // The entry that stands first before anything is added here. It is read once, and later
    // entries go in front of it; in a menu without entries it is null, and Qt then appends
    // instead.
    QAction* groupTail = group->actions().value(0);
    auto groupEntry = [&](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = new QAction(caption, group);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        // Inserting in front of the same fixed entry keeps the order of the calls: the first entry
        // made stays on top, the next comes right below it, and the entries already in the menu
        // follow.
        group->insertAction(groupTail, a);
        return a;
    };
    // The receipt list: find, print, export and move first; the member
    // entries and the receipts' own commands after them.
    MenuItem_Find_Receipt = groupEntry("MenuItem_Find_Receipt", QStringLiteral("查找小票"), [this] { MenuItem_Find_ReceiptClick(); });
    MenuItem_Print_Group_Report = groupEntry("MenuItem_Print_Group_Report", QStringLiteral("打印报表"),
                                             [this] { MenuItem_Print_Group_ReportClick(); });
    MenuItem_Print_Orders = groupEntry("MenuItem_Print_Orders", QStringLiteral("打印销售单"), [this] { MenuItem_Print_OrdersClick(); });
    MenuItem_Print_Shipping = groupEntry("MenuItem_Print_Shipping", QStringLiteral("打印送货单"),
                                         [this] { MenuItem_Print_ShippingClick(); });
    MenuItem_Export_Group_Data = groupEntry("MenuItem_Export_Group_Data", QStringLiteral("导出数据"),
                                            [this] { Export_Csv(*ZQuery_XIAO_SHOU_BIAO_GROUP, 0, windowTitle()); });
    MenuItem_GROUP_First = groupEntry("MenuItem_GROUP_First", QStringLiteral("最前一条"), [this] { Go_First(ZQuery_XIAO_SHOU_BIAO_GROUP); });
    MenuItem_GROUP_Last = groupEntry("MenuItem_GROUP_Last", QStringLiteral("最后一条"), [this] { Go_Last(ZQuery_XIAO_SHOU_BIAO_GROUP); });
    // Built by hand instead of with insertSeparator because the popup handler needs it as a
    // member: it is shown and hidden together with the two member entries below it.
    MenuItem11 = new QAction(group);
    MenuItem11->setSeparator(true);
    MenuItem11->setObjectName(QStringLiteral("MenuItem11"));
    group->insertAction(groupTail, MenuItem11);
    MenuItem_Member_Information1 = groupEntry("MenuItem_Member_Information1", QStringLiteral("会员信息"),
                                              [this] { MenuItem_Member_Information1Click(); });
    MenuItem_Member_Record = groupEntry("MenuItem_Member_Record", QStringLiteral("会员记录"), [this] { MenuItem_Member_RecordClick(); });
    // Divides the member entries from the commands that were in the menu before. It has no name
    // and stays visible when the member entries are hidden.
    group->insertSeparator(groupTail);

    QMenu* lines = PopupMenu_XIAO_SHOU_BIAO_DETIAL;
    menuSeparator(lines, "MenuItem_Separator_Detial");
    MenuItem_Print_Detial_Report = menuEntry(lines, this, "MenuItem_Print_Detial_Report", QStringLiteral("打印报表"),
                                             [this] { MenuItem_Print_Detial_ReportClick(); });
    // Runs the same handler as the receipt list's entry, so the slip is the same from either menu.
    MenuItem_Print_Orders1 = menuEntry(lines, this, "MenuItem_Print_Orders1", QStringLiteral("打印销售单"),
                                       [this] { MenuItem_Print_OrdersClick(); });
    MenuItem_Export_Detial_Data = menuEntry(lines, this, "MenuItem_Export_Detial_Data", QStringLiteral("导出数据"),
                                            [this] { Export_Csv(*ZQUERY_XIAO_SHOU_BIAO_DETIAL, 1, windowTitle()); });
    MenuItem_Go_First_Detial = menuEntry(lines, this, "MenuItem_Go_First_Detial", QStringLiteral("最前一条"),
                                         [this] { Go_First(ZQUERY_XIAO_SHOU_BIAO_DETIAL); });
    MenuItem_Go_Last_Detial = menuEntry(lines, this, "MenuItem_Go_Last_Detial", QStringLiteral("最后一条"),
                                        [this] { Go_Last(ZQUERY_XIAO_SHOU_BIAO_DETIAL); });

    QMenu* day = PopupMenu_XIAO_SHOU_BIAO_DETIAL1;
    menuSeparator(day, "MenuItem_Separator_Detial1");
    MenuItem_Find_Item = menuEntry(day, this, "MenuItem_Find_Item", QStringLiteral("查找内容"), [this] { MenuItem_Find_ItemClick(); });
    MenuItem_View_Orders = menuEntry(day, this, "MenuItem_View_Orders", QStringLiteral("转到小票"), [this] { MenuItem_View_OrdersClick(); });
    MenuItem_Refersh_Detail1 = menuEntry(day, this, "MenuItem_Refersh_Detail1", QStringLiteral("刷新显示"),
                                         [this] { MenuItem_Refersh_Detail1Click(); });
    MenuItem_Print_Detial_Report1 = menuEntry(day, this, "MenuItem_Print_Detial_Report1", QStringLiteral("打印报表"),
                                              [this] { MenuItem_Print_Detial_Report1Click(); });
    MenuItem_Export_Detial_Data1 = menuEntry(day, this, "MenuItem_Export_Detial_Data1", QStringLiteral("导出数据"),
                                             [this] { Export_Csv(*ZQUERY_XIAO_SHOU_BIAO_DETIAL1, 1, windowTitle()); });
    MenuItem_Go_First_Detial1 = menuEntry(day, this, "MenuItem_Go_First_Detial1", QStringLiteral("最前一条"),
                                          [this] { Go_First(ZQUERY_XIAO_SHOU_BIAO_DETIAL1); });
    MenuItem_Go_Last_Detial1 = menuEntry(day, this, "MenuItem_Go_Last_Detial1", QStringLiteral("最后一条"),
                                         [this] { Go_Last(ZQUERY_XIAO_SHOU_BIAO_DETIAL1); });
    MenuItem_MemberInformation1 = menuEntry(day, this, "MenuItem_MemberInformation1", QStringLiteral("会员信息"),
                                            [this] { MenuItem_MemberInformation1Click(); });
    // Goes through the action, not the handler, so a double-click does nothing while the entry is
    // disabled.
    DBGrid_XIAO_SHOU_BIAO_DETIAL1->OnDblClick = [this](TDBGrid&) { MenuItem_View_Orders->trigger(); };

    // "导出>>" / "打印>>" beside the three panels; each runs its menu entry,
    // so a disabled entry makes its button do nothing.
    auto button = [this](QWidget* panel, const char* name, const QString& caption, QAction* entry) {
        auto* b = Make<QPushButton>(panel, name, caption);
        // A click leaves the keyboard focus where it was, for example in the grid the user is
        // moving through.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [entry] {
            if (entry->isEnabled()) entry->trigger();
        });
        // The column count is read before the button is added, so each button opens a new column
        // at the right end of the first row. With columns 0 to 3 in use the count is 4: the first
        // button goes to column 4, the second to column 5. A panel without a grid layout skips
        // this step.
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
            const int row = 0;
            grid->addWidget(b, row, grid->columnCount());
        }
        return b;
    };
    // The entries are captured by pointer at this moment, so a menu entry created after its button
    // would leave the button with an unset pointer.
    BitBtn1 = button(Panel3, "BitBtn1", QStringLiteral("导出>>"), MenuItem_Export_Group_Data);
    BitBtn2 = button(Panel3, "BitBtn2", QStringLiteral("打印>>"), MenuItem_Print_Group_Report);
    BitBtn3 = button(Panel1, "BitBtn3", QStringLiteral("导出>>"), MenuItem_Export_Detial_Data);
    BitBtn4 = button(Panel1, "BitBtn4", QStringLiteral("打印>>"), MenuItem_Print_Detial_Report);
    BitBtn5 = button(Panel6, "BitBtn5", QStringLiteral("导出>>"), MenuItem_Export_Detial_Data1);
    BitBtn6 = button(Panel6, "BitBtn6", QStringLiteral("打印>>"), MenuItem_Print_Detial_Report1);
    // The day lines' two buttons start hidden and appear on a double-click on Panel6; the menu
    // entries for the same work stay available meanwhile.
    BitBtn5->hide();
    BitBtn6->hide();
    Panel6->installEventFilter(new Panel_Double_Click(this, [this] { Panel6DblClick(); }));
}

// --- the receipt list's menu -------------------------------------------------------------

void Tform_end_of_day::PopupMenu_XIAO_SHOU_BIAO_GROUPPopup()
{
    TZQuery* g = ZQuery_XIAO_SHOU_BIAO_GROUP;
    const bool rows = g->Active() && !g->IsEmpty();
    // With a row to act on, the member entries show at first; the card check below may hide them
    // again.
    for (QAction* a : {MenuItem_Member_Information1, MenuItem_Member_Record, MenuItem11}) a->setVisible(rows);
    MenuItem_Add_Points->setVisible(false);
    // A sale without a card has no member to show, so the member entries give way to
    // MenuItem_Add_Points. A card of blanks counts as none. A closed list shows neither group.
    if (g->Active() && fieldText(g, "HUI_YUAN_KA_HAO").trimmed().isEmpty()) {
        for (QAction* a : {MenuItem_Member_Information1, MenuItem_Member_Record, MenuItem11}) a->setVisible(false);
        MenuItem_Add_Points->setVisible(true);
    }
}

void Tform_end_of_day::MenuItem_Find_ReceiptClick()
{
    TZQuery* g = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!g->Active()) return;
    QString answer;
    // A false return ends the search without a message, and so does a blank answer below; only a
    // search that was really made reports a failure.
    if (!Input_Box(QStringLiteral("查找"), QStringLiteral("请输入小票流水号："), answer, InputKind::Code)) return;
    if (answer.trimmed().isEmpty()) return;
    // The receipt number is a whole number: a text that is none finds nothing.
    bool isNumber = false;
    const qlonglong number = answer.toLongLong(&isNumber);
    // The tests run from left to right, so Locate is not called with the 0 that a failed
    // conversion leaves: "12a" goes straight to the message instead of looking for receipt 0. A
    // successful Locate has already moved the list to the receipt, so nothing more is done.
    if (!isNumber || g->IsEmpty() || !g->Locate(QStringLiteral("LIU_SHUI_HAO"), number))
        Show_Message(QStringLiteral("找不到此小票。"));
}

// --- the day lines' menu -----------------------------------------------------------------

void Tform_end_of_day::MenuItem_Find_ItemClick()
{
    if (!ZQUERY_XIAO_SHOU_BIAO_DETIAL1->Active()) return;
    QString answer;
    if (!Input_Box(QStringLiteral("查找"), QStringLiteral("请输入查找的文字："), answer, InputKind::Code)) return;
    // Unlike the receipt search, a blank answer is reported here, and the lines and the previous
    // find text stay as they were.
    if (answer.trimmed().isEmpty()) {
        Show_Message(QStringLiteral("输入不能为空。"));
        return;
    }
    // The text is kept as typed, with any outer blanks; trimming served only the emptiness test.
    // It is stored before the lines are opened again, and it stays set until another find replaces
    // it or the refresh entry clears it.
    m_findText = answer;
    // No line is passed to return to, since the line chosen before need not be among those found.
    openDayLines(QVariant(), true);
}

void Tform_end_of_day::MenuItem_Refersh_Detail1Click()
{
    TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    // Refreshing acts only on a list that is already open; it does not start a first search.
    if (!lines->Active()) return;
    // Back on the line chosen once the lines are there.
    const QVariant id = lines->IsEmpty() ? QVariant() : lines->FieldValue(QStringLiteral("ID"));
    // Refreshing also ends a find: the text is dropped before the lines are opened again. The
    // chosen line's ID had to be read earlier, while the old rows were still there.
    m_findText.clear();
    openDayLines(id, false);
}

void Tform_end_of_day::MenuItem_View_OrdersClick()
{
    TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    if (!lines->Active() || lines->IsEmpty()) return;
    TZQuery* g = ZQuery_XIAO_SHOU_BIAO_GROUP;
    bool isNumber = false;
    // A line without a receipt number gives an empty text, which does not convert, and so ends in
    // the message below.
    const qlonglong number = fieldText(lines, "LIU_SHUI_HAO").trimmed().toLongLong(&isNumber);
    // The receipt is looked for only among the rows of the receipt list as it stands; no new
    // search is made. The page changes only after the receipt is found, so a failure leaves the
    // user on the line they started from.
    if (isNumber && g->Active() && !g->IsEmpty() && g->Locate(QStringLiteral("LIU_SHUI_HAO"), number)) {
        PageControl1->setCurrentWidget(TabSheet1);
        return;
    }
    Show_Message(QStringLiteral("未找到此销售单。"));
}

void Tform_end_of_day::Panel6DblClick()
{
    // isHidden tells whether the button itself was hidden, whatever its parents do, whereas
    // isVisible is also false while a parent is not shown. Both buttons start hidden and flip
    // together, so they stay in step.
    BitBtn5->setVisible(BitBtn5->isHidden());
    BitBtn6->setVisible(BitBtn6->isHidden());
}

// --- the member behind a sale -------------------------------------------------------------

QString Tform_end_of_day::Member_Summary(const QString& card)
{
    // Both sides are put in upper case, so a card typed or stored as "ab1" also matches "AB1". The
    // card is bound as a parameter, not written into the statement.
    QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("Select * from HUI_YUAN_BIAO where UPPER(KA_HAO)=UPPER(?)"),
                           {card});
    // Two rows are enough to tell a single match from a doubtful one, so reading stops there.
    QList<QSqlRecord> rows;
    while (Fetch_Next(q) && rows.size() < 2) rows << q.record();
    // No member and several members with the same card both give an empty text, which the callers
    // take as nothing to show. No member is picked at random from duplicates.
    if (rows.size() != 1) return QString();
    const QSqlRecord& r = rows.first();
    const QString mask = Current_Money_Format();
    // Date columns are printed in the program's short date form and lose any time part; other
    // values are printed as Qt converts them.
    auto text = [&r](const char* f) {
        const QVariant v = r.value(QLatin1String(f));
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDate().toString(Program_Date_Formats().shortDate);
        return v.toString();
    };
    // Also used for the counts, the quantity and the points, so these follow the money format's
    // decimals as well.
    auto money = [&r, &mask](const char* f) { return Format_Money(mask, Currency::fromVariant(r.value(QLatin1String(f)))); };
    const QStringList entries = {
        QStringLiteral("姓名: ") + text("XING_MING"),          QStringLiteral("性别: ") + text("XING_BIE"),
        QStringLiteral("电话: ") + text("DIAN_HUA"),           QStringLiteral("等级: ") + text("LEI_XING"),
        QStringLiteral("生日: ") + text("SHENG_RI"),           QStringLiteral("次数: ") + money("XIAO_FEI_CI_SHU"),
        QStringLiteral("数量: ") + money("XIAO_FEI_SHU_LIANG"), QStringLiteral("金额: ") + money("XIAO_FEI_JIN_E"),
        QStringLiteral("积分: ") + money("JI_FEN"),            QStringLiteral("账户余额: ") + money("JIN_E"),
        QStringLiteral("可用次数: ") + money("CI_SHU")};
    return entries.join(kCrLf + kCrLf);
}

void Tform_end_of_day::MenuItem_Member_Information1Click()
{
    TZQuery* g = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!g->Active() || g->IsEmpty()) return;
    // The card is taken from the list's current row and trimmed, so a field of blanks counts as no
    // card and does not reach the member look-up.
    const QString card = fieldText(g, "HUI_YUAN_KA_HAO").trimmed();
    if (card.isEmpty()) {
        Show_Message(QStringLiteral("会员卡号为空。"));
        return;
    }
    const QString summary = Member_Summary(card);
    // A card that fits no member, or more than one, ends silently here; only a missing card has
    // its own message.
    if (!summary.isEmpty()) Show_Message(summary);
}

void Tform_end_of_day::MenuItem_MemberInformation1Click()
{
    TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    if (!lines->Active() || lines->IsEmpty()) return;
    // The day lines' counterpart of MenuItem_Member_Information1Click. It reads the card from the
    // line itself, so the receipt list need not stand on the same sale, and a line without a card
    // is passed over without a message.
    const QString card = fieldText(lines, "HUI_YUAN_KA_HAO").trimmed();
    if (card.isEmpty()) return;
    const QString summary = Member_Summary(card);
    if (!summary.isEmpty()) Show_Message(summary);
}

void Tform_end_of_day::MenuItem_Member_RecordClick()
{
    TZQuery* g = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!g->Active() || g->IsEmpty()) return;
    const QString card = fieldText(g, "HUI_YUAN_KA_HAO").trimmed();
    if (card.isEmpty()) {
        Show_Message(QStringLiteral("会员卡号为空。"));
        return;
    }
    // The card is handed on without checking that a member has it. If no main window is
    // registered, nothing opens.
    if (Main_Window_Link* m = Main_Window()) m->Open_Member_Records_Form(card);
}

// --- printed reports and slips --------------------------------------------------------------

bool Tform_end_of_day::loadReport(const QString& file, const QString& missingMessage)
{
    // Comes before any text is set, because the reports copy their totals from the window's boxes
    // as they read at that moment.
    Complete_Totals();
    // The file is looked for first, so a missing one is reported here and the engine is not asked
    // to load it. The same message goes to the engine for its own use.
    if (!QFile::exists(Program_Path(QStringLiteral("reports/") + file))) {
        Show_Message(missingMessage);
        return false;
    }
    // On false the callers stop without a further message, so they set no texts on a report that
    // did not load.
    return frReport1.load(file, missingMessage);
}


namespace {

// A label's caption followed by the text of its box, both found by name.
QString captioned(const QWidget* window, const QString& label, const QString& box)
{
    // A label or box that is not found adds nothing to the text, so a wrong name shows up as a
    // missing piece on the print and not as an error.
    const auto* l = window->findChild<QLabel*>(label);
    const auto* b = window->findChild<QLineEdit*>(box);
    return (l ? l->text() : QString()) + (b ? b->text() : QString());
}

// The five totals of a panel: the receipt list's (suffix ""), the current
// receipt's ("1") or the day lines' ("2").
void setPanelTotals(ReportEngine& r, const QWidget* window, const QString& suffix)
{
    // The memo names are the same in the three list reports; only the window's side changes with
    // the suffix. The left name is the memo in the report, the right one the stem shared by a
    // label and its box.
    const QList<QPair<const char*, const char*>> totals = {{"Memo_XIAO_SHOU_DAN_SHU", "Orders_Count"},
                                                           {"Memo_XIAO_SHOU_SHU_LIANG", "Sales_Quantity"},
                                                           {"Memo_XIAO_SHOU_JIN_E", "Sales_Amount"},
                                                           {"Memo_YUN_FEI_JIN_E", "Sales_Shipping"},
                                                           {"Memo_HE_JI_JIN_E", "Total_Amount"}};
    for (const auto& t : totals) {
        // For example "Orders_Count" with suffix "2" reads Label_Orders_Count2 and
        // Edit_Orders_Count2 and fills Memo_XIAO_SHOU_DAN_SHU. Renaming one of these widgets
        // therefore empties its part of the print without a build error.
        const QString base = QString::fromLatin1(t.second) + suffix;
        r.setText(QString::fromLatin1(t.first), captioned(window, QStringLiteral("Label_") + base, QStringLiteral("Edit_") + base));
    }
}

// The captions and page texts the three list reports share.
void setListCaptions(ReportEngine& r, const QDateEdit* from, const QDateEdit* to, bool lineReport)
{
    // Only the two reports of sale lines have item columns; the receipt report sets its own extra
    // captions after this.
    if (lineReport) {
        r.setText(QStringLiteral("Memo_TIAO_MA"), QStringLiteral("条码"));
        r.setText(QStringLiteral("Memo_PIN_MING"), QStringLiteral("品名"));
        r.setText(QStringLiteral("Memo_LEI_BIE"), QStringLiteral("类别"));
        r.setText(QStringLiteral("Memo_SHOU_JIA"), QStringLiteral("售价"));
    }
    r.setText(QStringLiteral("Memo_SHU_LIANG"), QStringLiteral("数量"));
    r.setText(QStringLiteral("Memo_JIN_E"), QStringLiteral("金额"));
    r.setText(QStringLiteral("Memo_RI_QI"), QStringLiteral("日期"));
    // The range is taken from the date boxes as they read when printing, in their own display
    // format.
    r.setText(QStringLiteral("Memo_RI_QI_FAN_WEI"), QStringLiteral("销售日期：") + from->text() + QStringLiteral(" - ") + to->text());
    // The bracketed names are passed on as plain text here and on the next line; this code does
    // not put values in their place.
    r.setText(QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]"));
    r.setText(QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页"));
}

} // namespace

bool Tform_end_of_day::startListReport(const QString& file, const QString& missingMessage, bool lineReport,
                                       const QString& panel)
{
    // The report is loaded first and the shared texts are set on it afterwards. Callers add their
    // own memos after this returns true and finish with previewListReport.
    if (!loadReport(file, missingMessage)) return false;
    setListCaptions(frReport1, DateEdit_Min, DateEdit_Max, lineReport);
    setPanelTotals(frReport1, this, panel);
    return true;
}

void Tform_end_of_day::previewListReport(const QString& title, const char* thirdValueMemo, const QString& sourceName,
                                         const ReportDataSource* rows)
{
    // The window has one report object for its prints, so a print runs from loading through texts
    // and data to the preview before another one starts.
    ReportEngine& r = frReport1;
    r.setText(QStringLiteral("Memo_Title"), title);
    // Quantity and amount columns are common to the three reports; the third numeric column is the
    // points for receipts and the unit price for lines.
    for (const char* f : {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", thirdValueMemo})
        r.setNumberFormat(QString::fromLatin1(f), Current_Money_Format());
    // The rows are passed as a pointer to a member of the window, so they outlive the preview
    // opened below.
    r.setDataSource(sourceName, rows);
    r.preview(this);
}

void Tform_end_of_day::MenuItem_Print_Group_ReportClick()
{
    if (!startListReport(QStringLiteral("day_sales_group.lrf"), QStringLiteral("找不到报表文件day_sales_group.lrf"), false,
                         QString()))
        return;
    ReportEngine& r = frReport1;
    r.setText(QStringLiteral("Memo_LIU_SHUI_HAO"), QStringLiteral("流水号"));
    r.setText(QStringLiteral("Memo_HUI_YUAN_KA_HAO"), QStringLiteral("会员卡号"));
    r.setText(QStringLiteral("Memo_JI_FEN"), QStringLiteral("积分"));
    r.setText(QStringLiteral("Memo_SHOU_YIN_YUAN"), QStringLiteral("收银员"));
    r.setText(QStringLiteral("Memo_XIAO_SHOU_YUAN"), QStringLiteral("销售员"));
    // Memo, label and box are listed together because their names do not follow one pattern: the
    // WeChat figure stands in the debit-card box and the Alipay figure in the cheque box, as in
    // Day_Takings. Deriving one name from another would print the wrong tender.
    const QList<std::tuple<const char*, const char*, const char*>> takings = {
        {"Memo_WEI_XIN_JIN_E", "Label_Sales_tax", "Edit_JIE_JI_KA_JIN_E"},
        {"Memo_ZHI_FU_BAO_JIN_E", "Label_DIAN_ZI_ZHANG_HU_JIN_E", "Edit_ZHI_PIAO_JIN_E"},
        {"Memo_HUI_YUAN_KA_JIN_E", "Label_CHU_ZHI_KA_JIN_E", "Edit_CHU_ZHI_KA_JIN_E"},
        {"Memo_XIN_YONG_KA_JIN_E", "Label_XIN_YONG_KA_JIN_E", "Edit_XIN_YONG_KA_JIN_E"},
        {"Memo_XIAN_JIN_JIN_E", "Label_XIAN_JIN_JIN_E", "Edit_XIAN_JIN_JIN_E"},
        {"Memo_SHI_SHOU_XIAN_JIN", "Label_Cash_Amount", "Edit_Cash_Amount"},
        {"Memo_CHONG_ZHI_SHOU_XIAN", "Label_CHONG_ZHI_JIN_E", "Edit_CHONG_ZHI_JIN_E"}};
    for (const auto& [memo, label, box] : takings)
        r.setText(QString::fromLatin1(memo), captioned(this, QString::fromLatin1(label), QString::fromLatin1(box)));
    previewListReport(QStringLiteral("每日销售单汇总表 ( ") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text()
                          + QStringLiteral(" ) "),
                      "Memo_JI_FEN_VALUE", QStringLiteral("frDBDataSet_XIAO_SHOU_BIAO_GROUP"), &frDBDataSet_XIAO_SHOU_BIAO_GROUP);
}

void Tform_end_of_day::MenuItem_Print_Detial_ReportClick()
{
    // Suffix "1" picks the current receipt's totals, which belong to the lines printed here.
    if (!startListReport(QStringLiteral("day_sales_detial.lrf"), QStringLiteral("找不到报表文件day_sales_detial.lrf。"), true,
                         QStringLiteral("1")))
        return;
    // The number is read from the lines and not from the receipt list, so the title names the
    // receipt whose lines are printed.
    previewListReport(QStringLiteral("每日销售单详情表 (单号：") + fieldText(ZQUERY_XIAO_SHOU_BIAO_DETIAL, "LIU_SHUI_HAO")
                          + QStringLiteral(")"),
                      "Memo_SHOU_JIA_VALUE", QStringLiteral("frDBDataSet_XIAO_SHOU_BIAO_DETIAL"), &frDBDataSet_XIAO_SHOU_BIAO_DETIAL);
}

void Tform_end_of_day::MenuItem_Print_Detial_Report1Click()
{
    // Suffix "2" picks the totals of the day lines.
    if (!startListReport(QStringLiteral("day_sales_detial1.lrf"), QStringLiteral("找不到报表文件day_sales_detial1.lrf。"), true,
                         QStringLiteral("2")))
        return;
    // Cost and profit print only while the window shows them.
    const bool masked = Edit_Profit_Amount2->property("boxMasked").toBool();
    // These three figures are set only for this report, and the state of the profit box decides
    // for all of them together.
    for (const char* name : {"Cost_Amount", "Profit_Amount", "Profit_Rate"}) {
        // The digit belongs to the window's names only: "Cost_Amount" becomes "Cost_Amount2" for
        // the widgets, while the report's memo stays Memo_Cost_Amount.
        const QString base = QString::fromLatin1(name) + QLatin1Char('2');
        const QString text = masked ? captioned(this, QStringLiteral("Label_") + base, QString()) + QStringLiteral("******")
                                    : captioned(this, QStringLiteral("Label_") + base, QStringLiteral("Edit_") + base);
        frReport1.setText(QStringLiteral("Memo_") + QString::fromLatin1(name), text);
    }
    previewListReport(QStringLiteral("销售单详情表"), "Memo_SHOU_JIA_VALUE", QStringLiteral("frDBDataSet_XIAO_SHOU_BIAO_DETIAL1"),
                      &frDBDataSet_XIAO_SHOU_BIAO_DETIAL1);
}

void Tform_end_of_day::MenuItem_Print_OrdersClick()
{
    if (!loadReport(QStringLiteral("sales1.lrf"), QStringLiteral("找不到报表文件sales1.lrf。"))) return;
    ReportEngine& r = frReport1;
    TZQuery* g = ZQuery_XIAO_SHOU_BIAO_GROUP;
    Sales_Slip_Texts slip;
    // The heading comes from the receipt list's current row, but the cashier and the total come
    // from the current receipt's lines and their total box. The slip is right only while both
    // lists stand on the same receipt.
    slip.shop = fieldText(g, "GONG_SI_MING_CHENG");
    slip.number = fieldText(g, "LIU_SHUI_HAO");
    // The receipt holds only the card number, so the customer's name is looked up from it.
    slip.customer = Member_Name_By_Card(fieldText(g, "HUI_YUAN_KA_HAO"));
    slip.date = fieldText(g, "RI_QI");
    slip.cashier = fieldText(ZQUERY_XIAO_SHOU_BIAO_DETIAL, "SHOU_YIN_YUAN");
    slip.total = Edit_Sales_Amount1->text();
    // Money and quantity have formats of their own on the slip, unlike the list reports, where one
    // format serves both.
    Set_Sales_Slip_Texts(r, slip, Current_Money_Format(), Current_Quantity_Format());
    r.setDataSource(QStringLiteral("frDBDataSet_Sales1"), &frDBDataSet_Sales1);
    r.preview(this);
}

void Tform_end_of_day::MenuItem_Print_ShippingClick()
{
    // The delivery row comes first: without one there is nothing to print.
    QList<QSqlRecord> rows;
    {
        // The receipt number is bound as a parameter; without a current receipt a null is bound in
        // its place. The query lives only in this block, so it is finished before a message or the
        // preview opens.
        QSqlQuery q = Sql_Exec(Shared_Connection(), Lookup_Sql::Deliveries_Of_Receipt,
                               {ZQuery_XIAO_SHOU_BIAO_GROUP->Active() && !ZQuery_XIAO_SHOU_BIAO_GROUP->IsEmpty()
                                    ? ZQuery_XIAO_SHOU_BIAO_GROUP->FieldValue(QStringLiteral("LIU_SHUI_HAO"))
                                    : QVariant()});
        while (Fetch_Next(q) && rows.size() < 2) rows << q.record();
    }
    // Several deliveries for one receipt are refused like none at all, since nothing here could
    // choose between them. Reading stopped at two rows, which is enough to know.
    if (rows.size() != 1) {
        Show_Message(QStringLiteral("找不到送货信息。"));
        return;
    }
    // The report is loaded only now, so a receipt without a delivery does not cost a load.
    if (!loadReport(QStringLiteral("shipping.lrf"), QStringLiteral("找不到报表文件shipping.lrf。"))) return;
    const QSqlRecord& row = rows.first();
    // The same date rule as in Member_Summary: short date form without the time, other values as
    // Qt converts them.
    auto value = [&row](const char* f) {
        const QVariant v = row.value(QLatin1String(f));
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDate().toString(Program_Date_Formats().shortDate);
        return v.toString();
    };
    ReportEngine& r = frReport1;
    // Each entry holds the memo's name, its caption and its value. The shipping fee is the only
    // one put through the money format, as the others are texts or dates.
    const QList<std::tuple<const char*, QString, QString>> pairs = {
        {"Memo_Consignee", QStringLiteral("收货人："), value("XING_MING")},
        {"Memo_Address", QStringLiteral("地址："), value("DI_ZHI")},
        {"Memo_Country", QStringLiteral("国家："), value("GUO_JIA")},
        {"Memo_State", QStringLiteral("省份："), value("SHENG_FEN")},
        {"Memo_City", QStringLiteral("城市："), value("CHENG_SHI")},
        {"Memo_Zip", QStringLiteral("邮编："), value("YOU_BIAN")},
        {"Memo_Phone", QStringLiteral("电话："), value("DIAN_HUA")},
        {"Memo_Email", QStringLiteral("邮箱："), value("YOU_XIANG")},
        {"Memo_IM", QStringLiteral("QQ号："), value("IM_HAO")},
        {"Memo_Send_Company", QStringLiteral("运送公司："), value("WU_LIU_GONG_SI")},
        {"Memo_Send_Po", QStringLiteral("运送单号："), value("WU_LIU_DAN_HAO")},
        {"Memo_Send_Date", QStringLiteral("运送日期："), value("YUN_SONG_RI_QI")},
        {"Memo_Send_Amount", QStringLiteral("运    费："),
         Format_Money(Current_Money_Format(), Currency::fromVariant(row.value(QStringLiteral("YUN_FEI"))))},
    };
    r.setText(QStringLiteral("Memo_Title"), QStringLiteral("送货单"));
    for (const auto& [name, caption, text] : pairs) {
        // One name serves two memos: Memo_City takes the caption and Memo_City_Value the text, so
        // the report file must hold both for every entry of the table.
        r.setText(QString::fromLatin1(name), caption);
        r.setText(QString::fromLatin1(name) + QStringLiteral("_Value"), text);
    }
    r.setText(QStringLiteral("Memo_Print_Date"), QStringLiteral("打印时间: [Date] [Time]"));
    r.preview(this);
}
