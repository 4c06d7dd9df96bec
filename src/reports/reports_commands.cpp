// The statistics window's searches: first showing, the statement of a tab,
// its opening with totals and status line, the row labels, the pop-up
// commands, print and export.
#include "reports/unit_reports.h"

#include "window_base/main_window_link.h"

#include "core/user_texts.h"
#include "core/background_read.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/dialogs.h"
#include "core/lookup_sql.h"
#include "widgets/lookups.h"
#include "widgets/window_reads.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"

#include <QApplication>
#include <memory>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

namespace {

// Decodes a narrow literal as UTF-8, so the Chinese captions come out right while this source is
// stored and compiled as UTF-8.
QString Rc(const char* text) { return QString::fromUtf8(text); }
QString Rc_Money(Currency v) { return Format_Money(Current_Money_Format(), v); }
QString Rc_Quantity(Currency v) { return Format_Money(Current_Quantity_Format(), v); }

// Keeps the wait cursor while a statement runs.
struct Rc_Wait_Cursor {
    Rc_Wait_Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt keeps override cursors on a stack, so each set needs its own restore. Doing it in the
    // destructor covers early returns and exceptions as well.
    ~Rc_Wait_Cursor() { QApplication::restoreOverrideCursor(); }
};

// A pick list of a filter box: its "all" entry at once, the names read
// off the window's thread (a pick list of SHU_XING_BIAO holds one name a
// line of its column; a table's statement one name a row).
struct Rc_Pick_List {
    QComboBox* combo;
    QString sql;
    bool lines;
};

// The column name is pasted into the statement, not bound, so it must be one of the program's own
// names: "LEI_BIE" gives "SELECT LEI_BIE FROM SHU_XING_BIAO".
Rc_Pick_List Rc_Fill_Pick_List(QComboBox* combo, const QString& all, const char* column)
{
    combo->clear();
    combo->addItem(all);
    return {combo, QStringLiteral("SELECT %1 FROM SHU_XING_BIAO").arg(QLatin1String(column)), true};
}

Rc_Pick_List Rc_Fill_From_Table(QComboBox* combo, const QString& all, const QString& sql)
{
    combo->clear();
    combo->addItem(all);
    return {combo, sql, false};
}

// Works on the connection and plain strings alone and touches no widget, because it runs inside
// the background read. The name is expected in the statement's first column.
QStringList Rc_Read_Pick_List(Connection& c, const QString& sql, bool lines)
{
    QStringList names;
    QSqlQuery q = Sql_Exec(c, sql);
    // A line list takes the first row only. "\r\n" stands first in the pattern so that a Windows
    // line break counts as one; empty lines are dropped, so "A\r\nB\n\nC" gives A, B, C.
    if (lines) {
        if (Fetch_Next(q))
            for (const QString& line : q.value(0).toString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
                if (!line.isEmpty()) names << line;
    } else {
        // Trimming serves the test alone: a blank name is skipped, while a kept one goes into the
        // box exactly as stored, so that it still equals the column's value when it is bound.
        while (Fetch_Next(q))
            if (!q.value(0).toString().trimmed().isEmpty()) names << q.value(0).toString();
    }
    return names;
}

// Reads the pick lists on a connection of their own and adds each list's
// names under its "all" entry as they arrive: the entry chosen (or typed)
// meanwhile stays.
void Rc_Start_Pick_Lists(Background_Read& read, std::vector<Rc_Pick_List> lists)
{
    if (lists.empty()) return;
    // Sized before the read starts, so entry i of the names, the statements and the lists belong
    // together. Both callbacks share the vector, which therefore lives until the last of them is
    // gone.
    auto names = std::make_shared<std::vector<QStringList>>(lists.size());
    // The worker gets copies of the texts and flags; the combo pointers go to the finishing
    // callback alone, since widgets may be touched only on the window's thread.
    std::vector<std::pair<QString, bool>> statements;
    for (const Rc_Pick_List& l : lists) statements.emplace_back(l.sql, l.lines);
    read.start(
        Shared_Connection().params(),
        std::function<void(Connection&)>([names, statements](Connection& c) {
            for (size_t i = 0; i < statements.size(); ++i) (*names)[i] = Rc_Read_Pick_List(c, statements[i].first, statements[i].second);
        }),
        [names, lists](const QString& error) {
            // A failed read is silent: the boxes keep their "all" entry and the tab can still be
            // searched.
            if (!error.isEmpty()) return;
            // Appending leaves index 0 to the "all" entry and does not move the current index, so
            // a choice made while the names were being read still stands.
            for (size_t i = 0; i < lists.size(); ++i) lists[i].combo->addItems((*names)[i]);
        });
}

void Rc_Fill_Fixed(QComboBox* combo, const QStringList& items)
{
    combo->clear();
    combo->addItems(items);
}

// The first entry is not a number, which the search reads as no row limit.
const QStringList Rc_Record_Counts = {Rc("所有"), "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "200", "300", "500", "1000"};

} // namespace

// --- first showing -------------------------------------------------------------------

void Tform_reports::Tab_Show(int page)
{
    // The first showing fills the boxes and searches; later ones keep the rows. A tab whose search
    // failed or was stopped before it opened has no active query, so showing it again refills its
    // boxes and searches anew.
    Report_Tab& t = Tab(page);
    Set_Module_Caption(this, t.caption);
    if (!t.query->Active() && !Searching(page)) {
        // The boxes must be filled first, because the search reads their texts. It does not wait
        // for the names read in the background: the "all" entries are already in place.
        fillLists(page);
        Search_Click(page);
    }
    // Does nothing while the first search is still opening; the columns are then set when its rows
    // arrive. On a later showing it fits the widths to the window's present size.
    Setup_Grid_Columns(page);
}

void Tform_reports::fillLists(int page)
{
    // Fills the boxes of one tab. The position of a box in t.filters is also the position of its
    // text in the search's controls, so a list put into the wrong index would filter by the wrong
    // clause.
    Report_Tab& t = Tab(page);
    std::vector<Rc_Pick_List> lists;
    const QString suppliers = QStringLiteral("SELECT MING_CHENG FROM GONG_YING_SHANG_BIAO");
    const QString employees = QStringLiteral("SELECT DAI_MA FROM YUAN_GONG_BIAO");
    switch (page) {
    case Top_Sales:
    case Top_Returns:
        lists.push_back(Rc_Fill_Pick_List(t.filters[0], Rc("所有类别"), "LEI_BIE"));
        lists.push_back(Rc_Fill_From_Table(t.filters[1], Rc("所有供应商"), suppliers));
        lists.push_back(Rc_Fill_Pick_List(t.filters[2], Rc("所有店铺"), "GONG_SI_MING_CHENG"));
        // The search gets the index of the chosen order and not its text, so these items must stay
        // in the sequence of the tab's order keys. The same holds for the order lists of the other
        // tabs.
        Rc_Fill_Fixed(t.orderBy, {Rc("数量"), Rc("金额"), Rc("成本"), Rc("利润")});
        break;
    case Top_Members:
        lists.push_back(Rc_Fill_Pick_List(t.filters[0], Rc("所有级别"), "LEI_XING"));
        Rc_Fill_Fixed(t.filters[1], {Rc("所有"), Rc("男"), Rc("女")});
        lists.push_back(Rc_Fill_Pick_List(t.filters[2], Rc("所有店铺"), "GONG_SI_MING_CHENG"));
        Rc_Fill_Fixed(t.orderBy, {Rc("消费金额"), Rc("消费数量"), Rc("消费次数"), Rc("消费积分")});
        break;
    case Top_Employees:
        lists.push_back(Rc_Fill_From_Table(t.filters[0], Rc("所有员工"), employees));
        lists.push_back(Rc_Fill_Pick_List(t.filters[1], Rc("所有店铺"), "GONG_SI_MING_CHENG"));
        Rc_Fill_Fixed(t.orderBy, {Rc("销售金额"), Rc("销售数量"), Rc("销售成本"), Rc("销售利润")});
        break;
    case Profits:
        lists.push_back(Rc_Fill_Pick_List(t.filters[0], Rc("所有类别"), "LEI_BIE"));
        lists.push_back(Rc_Fill_Pick_List(t.filters[1], Rc("所有店铺"), "GONG_SI_MING_CHENG"));
        break;
    case Incomes:
        lists.push_back(Rc_Fill_From_Table(t.filters[0], Rc("所有收银员"), employees));
        lists.push_back(Rc_Fill_Pick_List(t.filters[1], Rc("所有店铺"), "GONG_SI_MING_CHENG"));
        // The indexes are what Incomes_Search takes: 0 for all, 1 for sales, 2 for top-ups.
        // Sorting or inserting items here would change which search runs.
        Rc_Fill_Fixed(t.kind, {Rc("所有收入"), Rc("商品销售"), Rc("会员充值")});
        Rc_Fill_Fixed(t.orderBy, {Rc("销售利润"), Rc("销售数量"), Rc("销售金额"), Rc("销售成本")});
        break;
    case Inventorys:
        lists.push_back(Rc_Fill_Pick_List(t.filters[0], Rc("所有类别"), "LEI_BIE"));
        // Filter 1 of this tab is skipped on purpose of the index: this list belongs to filter 2,
        // and filter 1 gets no list here.
        lists.push_back(Rc_Fill_From_Table(t.filters[2], Rc("所有供应商"), suppliers));
        Rc_Fill_Fixed(t.orderBy, {Rc("默认排列"), Rc("库存数量"), Rc("库存金额"), Rc("会员价库存"), Rc("库存成本"), Rc("库存利润")});
        break;
    default:
        break;
    }
    Rc_Start_Pick_Lists(*tabListsRead(page), std::move(lists));
    // Boxes that are still blank fall back to their first entry. ComboBox_CANG_KU is left as it
    // is; a blank warehouse box simply drops its clause from the search.
    for (QComboBox* c : t.filters)
        if (c != ComboBox_CANG_KU && c->currentText().isEmpty()) c->setCurrentIndex(0);
    if (t.kind && t.kind->currentText().isEmpty()) t.kind->setCurrentIndex(0);
    // The count is tested because a tab without order keys, such as Profits, has an empty order
    // box with nothing to select.
    if (t.orderBy->count() > 0 && t.orderBy->currentIndex() < 0) t.orderBy->setCurrentIndex(0);
    // Clearing the box also clears its text, so a count that is already there is saved first and
    // put back. A typed 25, which is not among the entries, survives this way; a blank box gets
    // the first entry, no limit.
    if (page != Profits) {
        const QString count = t.recordCount->currentText();
        t.recordCount->clear();
        t.recordCount->addItems(Rc_Record_Counts);
        if (count.isEmpty()) t.recordCount->setCurrentIndex(0);
        else t.recordCount->setEditText(count);
    }
    if (t.date) {
        Fill_Date_Preset_Combo(t.date);
        // The search reads the two date boxes, not the range behind the preset, so they must hold
        // their dates before the first search runs. The texts use the yyyy-MM-dd form.
        t.date->setCurrentIndex(Date_Preset_This_Month);
        const Date_Range r = Apply_Date_Preset(Date_Preset_This_Month, QDate::currentDate());
        t.dateMin->setText(r.from.toString(QStringLiteral("yyyy-MM-dd")));
        t.dateMax->setText(r.to.toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// --- the search ----------------------------------------------------------------------

Report_Search Tform_reports::Tab_Search(int page) const
{
    // Builds the description afresh on each call. It is asked for again when a search ends, just
    // to learn whether errors are shown, so it must stay cheap and free of side effects.
    switch (page) {
    case Top_Sales: return Top_Sales_Search();
    case Top_Returns: return Top_Returns_Search();
    case Top_Members: return Top_Members_Search();
    case Top_Employees: return Top_Employees_Search();
    case Profits: return Profits_Search();
    case Incomes: return Incomes_Search(Tab(page).kind->currentIndex());
    default: return Inventorys_Search();
    }
}

Report_Controls Tform_reports::Tab_Controls(int page) const
{
    // Takes a snapshot of the boxes on the window's thread; the statement built from it no longer
    // depends on them, and later edits do not change a running search.
    const Report_Tab& t = Tab(page);
    Report_Controls c;
    for (const QComboBox* f : t.filters) {
        c.filterTexts << f->currentText();
        // isHidden() tells whether the box itself was hidden. isVisible() would also be false for
        // each box of a tab that is not in front, and would wrongly switch off its warehouse
        // filter.
        c.filterVisible << !f->isHidden();
    }
    // Profits has no record count to read; the text stays empty, which means no row limit.
    if (page != Profits) c.recordCount = t.recordCount->currentText();
    c.orderIndex = t.orderBy->currentIndex();
    if (t.date) {
        c.dateFrom = t.dateMin->text();
        c.dateTo = t.dateMax->text();
        // "All dates" is taken to be the last preset. The count is tested because in an empty
        // combo the current index is -1 and the count less one is -1 too, which would look like a
        // match.
        c.allDates = t.date->count() > 0 && t.date->currentIndex() == t.date->count() - 1;
    }
    return c;
}

void Tform_reports::Search_Click(int page)
{
    // Stores the statement as the tab's base before opening it. Find builds on this base, and
    // openStatement compares with it to tell the tab's own search from a derived one, so it must
    // be set first.
    Report_Tab& t = Tab(page);
    const Report_Search search = Tab_Search(page);
    const Report_Statement st = Build_Report_Statement(search, Tab_Controls(page));
    t.statement = st.sql;
    t.params = st.params;
    // The saved statement of the zero-stock view belongs to the previous search. Were it kept,
    // clearing the check box would bring back the old rows.
    t.unhidden.clear();
    t.unhiddenParams.clear();
    openStatement(page, st.sql, st.params);
}

void Tform_reports::openStatement(int page, const QString& sql, const QVariantMap& params, bool counting)
{
    // The one way in for searches, finds, the zero-stock view and reopening. Whatever still runs
    // for the tab is cancelled before the query is closed and given its new text, so that no older
    // result can land in the new one.
    Report_Tab& t = Tab(page);
    // A new search drops the totals of the last one.
    t.totalsPending = false;
    // A totals callback that is already on its way carries the number of its own run. Raising the
    // number makes it drop its result, even when the cancel comes too late for it.
    ++t.totalsRun;
    if (Background_Read* read = m_totalsReads[size_t(page)]) read->cancel();
    if (t.counting) t.counting->cancel();
    t.query->Cancel_Opening();
    t.query->SetFiltered(false);
    t.query->Close();
    t.query->SetSQL(sql);
    t.query->SetParams(params);
    // shown is the statement behind the grid, which can be a find or the zero-stock view, while
    // t.statement stays the plain search. The totals are read from shown, so they follow what the
    // grid holds.
    t.shown = sql;
    t.shownParams = params;
    t.counted = false;
    hideRowLabels(page);
    // The statement runs on a connection of its own: the window paints and
    // takes keys meanwhile, Esc stops it.
    if (PageControl1->currentWidget() == t.sheet) {
        // The tabs share one status line, so only the tab in front writes to it; a search of a tab
        // behind it runs without touching the texts.
        StatusBar1->SetPanelText(0, Rc("正在查询..."));
        StatusBar1->SetPanelText(1, Rc("正在查询，按Esc键停止。"));
    }
    // The tab's own search of an item ranking is counted from its lines (a
    // find is a plain statement).
    if (counting && sql == t.statement && params == t.params && countRanking(page)) return;
    // An exception while starting takes the same road as an error reported later, so closing the
    // query, hiding the labels and the rule for showing messages are kept in one place.
    try {
        t.query->Open_In_Background([this, page](const QString& error) { statementOpened(page, error); });
    } catch (const std::exception& e) {
        statementOpened(page, User_Error_Text(e));
    }
}

void Tform_reports::statementOpened(int page, const QString& error)
{
    // Ends an opening, with an empty error for success. A failure in here, for example while
    // formatting the columns, is treated like a failed statement: the query is closed, and the
    // message appears only where the tab's search does not swallow errors.
    Report_Tab& t = Tab(page);
    const bool swallow = Tab_Search(page).swallowErrors;
    if (error.isEmpty()) {
        // The controls stay off while formats and totals are set, so the grid does not react to
        // half-prepared rows. Both ways out of the try block turn them on again; a missed one
        // would leave the grid dead.
        t.query->DisableControls();
        try {
            afterOpen(page);
            t.query->EnableControls();
            // Must follow EnableControls: with the controls still off, rowChanged would just hide
            // the row labels and return.
            rowChanged(page);
            return;
        } catch (const std::exception& e) {
            t.query->EnableControls();
            t.query->Close();
            hideRowLabels(page);
            if (PageControl1->currentWidget() == t.sheet) StatusBar1->Show_Default_Texts();
            if (!swallow) Show_Message(User_Error_Text(e));
            return;
        }
    }
    t.query->Close();
    hideRowLabels(page);
    if (PageControl1->currentWidget() == t.sheet) StatusBar1->Show_Default_Texts();
    if (!swallow) Show_Message(error);
}

bool Tform_reports::countRanking(int page)
{
    // Tries to count an item ranking from its sales lines instead of having the engine group it.
    // False means that nothing was changed and the caller has to open the statement itself; true
    // means that the count is running.
    if (page != Top_Sales && page != Top_Returns) return false;
    Report_Tab& t = Tab(page);
    // Counted without the row limit, which applies to the ranking at the end.
    static const QRegularExpression first(QStringLiteral("^select First ([0-9]+) "));
    // With "select First 20 TIAO_MA ..." the match takes the head up to the blank after 20,
    // leaving "select TIAO_MA ..." and a limit of 20. Without a match the statement is used as it
    // is, with -1 for no limit.
    const QRegularExpressionMatch m = first.match(t.statement);
    const QString unlimited = m.hasMatch() ? QStringLiteral("select ") + t.statement.mid(m.capturedLength()) : t.statement;
    // The fields go in the sequence of the total boxes, because showTotals assigns the sums to the
    // boxes by position.
    QStringList totals;
    for (const Report_Tab::Total& total : t.totals) totals << total.field;
    std::optional<Ranking_Plan> plan =
        Ranking_Plan_Of(unlimited, t.params, m.hasMatch() ? m.captured(1).toInt() : -1, totals);
    // No plan can be made for this statement. The tab's fields are changed only below this line,
    // so the caller can go on with the ordinary opening.
    if (!plan) return false;
    plan->maxGroups = Ranking_Max_Groups();
    // The grid shows what the lines' statement gives, counted.
    t.shown = plan->sql;
    // Tells Reopen_List_Queries that shown now holds the statement of the lines. Opening that one
    // directly would list single lines and not the ranking.
    t.counted = true;
    if (!t.counting) t.counting = new Background_Read(this);
    // The totals and the row count come with the last span.
    for (const Report_Tab::Total& total : t.totals) total.edit->clear();
    t.rows = 0;
    // Keeps the row count out of the status line until the last span is counted; otherwise it
    // would read as zero rows.
    t.totalsPending = true;
    // The worker fills the inner pointer and the finishing callback reads it. The outer one is the
    // slot they share, and it outlives this call because both callbacks hold it.
    auto result = std::make_shared<std::shared_ptr<Ranking_Rows>>();
    auto tooMany = std::make_shared<bool>(false);
    // The plan is copied into the worker, since the local one ends with this call. When the count
    // gives up on too many rows, the statement is opened with counting switched off; without that
    // argument the same search would be counted again and again.
    t.counting->start(
        Shared_Connection().params(),
        std::function<void(Background_Job&)>([this, page, plan = *plan, result, tooMany](Background_Job& job) {
            *result = Count_Ranking(
                job.connection(), plan, [&job] { return job.stopped(); },
                [this, page, &job](const Ranking_Progress& progress) {
                    // The worker may not touch widgets, so each interim result is posted to the
                    // window. The progress is captured by value because the reference is good only
                    // during this call.
                    job.post([this, page, progress] { showRankingSoFar(page, progress); });
                },
                tooMany.get());
        }),
        [this, page, result, tooMany](const QString& error) {
            // Too many rows to hold here: the engine groups the whole range,
            // as any other tab's statement is run.
            if (error.isEmpty() && *tooMany) openStatement(page, Tab(page).statement, Tab(page).params, false);
            else rankingCounted(page, *result, error);
        });
    // From here the callbacks own the search, and the caller must not open the query as well.
    return true;
}

void Tform_reports::showRankingSoFar(int page, const Ranking_Progress& progress)
{
    // Puts an interim ranking into the grid while the count goes on. It can run many times for one
    // search and leaves the total boxes blank.
    Report_Tab& t = Tab(page);
    // The row the user is on stays chosen where it still shows.
    const int recNo = t.query->Active() ? t.query->RecNo() : 0;
    t.query->DisableControls();
    try {
        t.query->Open_Ranking(progress.rows);
        // The position is limited to the rows there are: row 12 becomes row 8 in a ranking of 8.
        // Rows 0 and 1 need no move, as there is no earlier position to return to.
        if (recNo > 1) t.query->SetRecNo(qMin(recNo, t.query->RecordCount()));
    } catch (const std::exception&) {
        // An interim result that cannot be shown is not reported; the next span or the final
        // result opens the query again.
        t.query->Close();
    }
    t.query->EnableControls();
    // The grid has its columns once the controls are back on.
    formatColumns(page);
    // rowChanged leaves the status line alone while the count runs, so the progress texts set
    // below are not replaced by the summary of the row.
    rowChanged(page);
    if (PageControl1->currentWidget() == t.sheet) {
        StatusBar1->SetPanelText(0, Rc("正在统计..."));
        StatusBar1->SetPanelText(1, Rc("已统计") + QString::number(progress.lines)
                                        + Rc("条销售记录，正在统计其余的记录，按Esc键停止。"));
    }
}

void Tform_reports::rankingCounted(int page, const std::shared_ptr<Ranking_Rows>& rows, const QString& error)
{
    // Ends a count with its final rows, an error, or neither. Rows are shown with their totals; in
    // the other cases the query is closed, which also removes the interim ranking.
    Report_Tab& t = Tab(page);
    // Has to come before showTotals, which writes the row count: as long as totals are pending,
    // that count is left blank.
    t.totalsPending = false;
    ++t.totalsRun;
    QString failure = error;
    if (failure.isEmpty() && rows) {
        t.query->DisableControls();
        try {
            t.query->Open_Ranking(rows);
            // The totals list has the same layout as the one read from the engine, with the row
            // count first and then one sum for each box.
            showTotals(page, rows->totals);
            t.query->EnableControls();
            formatColumns(page);
            rowChanged(page);
            return;
        } catch (const std::exception& e) {
            t.query->EnableControls();
            failure = User_Error_Text(e);
        }
    }
    // Also reached without an error text when there are no rows to show; the message is then left
    // out, as there is nothing to tell.
    t.query->Close();
    hideRowLabels(page);
    if (PageControl1->currentWidget() == t.sheet) StatusBar1->Show_Default_Texts();
    if (!Tab_Search(page).swallowErrors && !failure.isEmpty()) Show_Message(failure);
}

bool Tform_reports::Searching(int page) const
{
    // A search is either a statement being opened or a ranking being counted. Totals still being
    // read do not count as searching. The counting object exists only on tabs that have counted
    // once.
    const Report_Tab& t = Tab(page);
    return t.query->Opening() || (t.counting && t.counting->running());
}

void Tform_reports::Stop_Search(int page)
{
    // Stops the opening or the count, and nothing else: when the rows are already there and just
    // the totals are being read, the method returns at once and that read goes on.
    Report_Tab& t = Tab(page);
    if (!Searching(page)) return;
    t.query->Cancel_Opening();
    // A ranking keeps the rows counted so far; it has no totals.
    if (t.counting) t.counting->cancel();
    t.totalsPending = false;
    // Gives up the run number too, so a totals callback from before the stop finds a different
    // number and writes nothing.
    ++t.totalsRun;
    if (PageControl1->currentWidget() == t.sheet) {
        StatusBar1->SetPanelText(0, Rc("查询已停止"));
        StatusBar1->SetPanelText(1, Look().Status_Default_Text);
    }
}

void Tform_reports::Finish_Search(int page)
{
    // Waits for the search to end, with the wait cursor on. The count is finished first and the
    // opening is tested afterwards, not as an alternative, because the end of a count can itself
    // start an opening.
    Report_Tab& t = Tab(page);
    Rc_Wait_Cursor wait;
    // A ranking with too many rows to count opens its statement next.
    if (t.counting && t.counting->running()) t.counting->finish();
    if (t.query->Opening()) t.query->Finish_Opening();
}

void Tform_reports::Complete_Search(int page)
{
    // The sequence matters: for an ordinary statement the totals read is started only after its
    // rows are open, so asking for the totals first would find nothing to wait for.
    Finish_Search(page);
    Complete_Totals(page);
}

void Tform_reports::formatColumns(int page)
{
    Report_Tab& t = Tab(page);
    Setup_Grid_Columns(page);
    static const char* quantities[] = {"SHU_LIANG", "CI_SHU", "KU_CUN_SHU_LIANG"};
    static const char* moneys[] = {"JIN_E", "CHENG_BEN", "LI_RUN", "YUN_FEI", "TAX_VALUE1", "TAX_VALUE2", "TAX_VALUE3",
                                   "JI_FEN", "XIAN_JIN", "LI_PIN_KA", "DIAN_ZI_ZHANG_HU", "SHI_SHOU", "ZHAO_LING",
                                   "YING_SHOU", "JIE_JI_KA", "ZHI_PIAO", "CHU_ZHI_KA", "XIN_YONG_KA", "KU_CUN_JIN_E",
                                   "HUI_YUAN_JIA_JIN_E", "KU_CUN_CHENG_BEN", "KU_CUN_LI_RUN"};
    // One list of names serves the seven tabs. A field that a tab's statement does not deliver is
    // not found and is passed over.
    for (const char* f : quantities)
        if (TField* field = t.query->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Quantity_Format());
    for (const char* f : moneys)
        if (TField* field = t.query->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Money_Format());
    // The rate gets the decimals of the money format followed by a percent sign.
    if (TField* rate = t.query->FindField(QStringLiteral("LI_RUN_LV")))
        rate->SetDisplayFormat(Current_Money_Format() + QLatin1Char('%'));
}

void Tform_reports::afterOpen(int page)
{
    // Prepares freshly opened rows and gets their totals in one of two ways: summed here when the
    // rows are complete and exact, or read by a second statement in the background.
    Report_Tab& t = Tab(page);
    formatColumns(page);

    // Totals and the row count over exactly the rows of the statement. A
    // result that the first page already holds whole is summed from its own
    // rows (exact fields only): the statement is not run a second time.
    bool exact = !t.query->CanFetchMore();
    // A single missing total field, or one of another type such as a floating-point number, sends
    // the whole tab to the second statement, because adding rounded values here could differ from
    // the engine's sum.
    for (const Report_Tab::Total& total : t.totals) {
        const TField* f = t.query->FindField(total.field);
        exact = exact && f
                && (f->DataType() == TFieldType::Currency || f->DataType() == TFieldType::Integer
                    || f->DataType() == TFieldType::LargeInt);
    }
    // Any earlier totals read is dropped before the way is chosen, so it cannot overwrite sums
    // that are worked out right here.
    t.totalsPending = false;
    ++t.totalsRun;
    if (Background_Read* read = m_totalsReads[size_t(page)]) read->cancel();
    if (exact) {
        std::vector<Currency> sums(size_t(t.totals.size()));
        t.rows = t.query->ViewRowCount();
        for (int r = 0; r < t.rows; ++r)
            t.query->WithViewRow(r, [&] {
                for (int i = 0; i < t.totals.size(); ++i) {
                    const TField* f = t.query->FieldByName(t.totals[i].field);
                    // Null values are left out, as SUM does in SQL, so both ways give the same
                    // total.
                    if (!f->IsNull()) sums[size_t(i)] += f->AsCurrency();
                }
            });
        for (int i = 0; i < t.totals.size(); ++i)
            t.totals[i].edit->setText(t.totals[i].quantity ? Rc_Quantity(sums[size_t(i)]) : Rc_Money(sums[size_t(i)]));
        // The row count is stored but not yet written to the status line; the caller's rowChanged
        // does that once the controls are on.
        return;
    }
    // Otherwise its first rows are painted at once and its totals are read
    // meanwhile on a connection of their own (the window stays usable).
    for (const Report_Tab::Total& total : t.totals) total.edit->clear();
    t.rows = 0;
    t.totalsPending = true;
    // The callback keeps this number. If run 7 is still being read when a new search raises the
    // counter to 8 or more, the result of run 7 is thrown away.
    const int run = ++t.totalsRun;
    QStringList fields;
    for (const Report_Tab::Total& total : t.totals) fields << total.field;
    auto sums = std::make_shared<QVariantList>();
    // The worker gets its own copies of the statement and its values, so the tab may change
    // meanwhile. The column count is one more than the totals, because the row count comes first:
    // four totals make five columns.
    tabTotalsRead(page)->start(
        Shared_Connection().params(),
        [sums, sql = Report_Totals_Sql(t.shown, fields), params = t.shownParams, columns = int(fields.size()) + 1](Connection& c) {
            *sums = readReportTotals(c, sql, params, columns);
        },
        [this, page, run, sums](const QString& error) {
            Report_Tab& tab = Tab(page);
            // Both tests are needed: the number catches a newer search, and the flag catches a
            // read whose totals are no longer wanted.
            if (tab.totalsRun != run || !tab.totalsPending) return;
            tab.totalsPending = false;
            if (!error.isEmpty()) {
                // The rows are already on screen and stay there; just the totals are missing, so
                // the query is not closed as it is after a failed search.
                if (!Tab_Search(page).swallowErrors) Show_Message(Rc("读取合计失败，请重新查询。"));
                return;
            }
            showTotals(page, *sums);
        });
}

void Tform_reports::Complete_Totals(int page)
{
    // Waits for totals that are still being read, so that the boxes are filled when this returns
    // after a successful read. Without pending totals it costs nothing.
    Report_Tab& t = Tab(page);
    if (!t.totalsPending) return;
    // Totals of a closed query have no rows to belong to, so the read is cancelled and not waited
    // for.
    if (!t.query->Active()) {
        tabTotalsRead(page)->cancel();
        t.totalsPending = false;
        return;
    }
    Rc_Wait_Cursor wait;
    tabTotalsRead(page)->finish();
}

Background_Read* Tform_reports::pageRead(std::array<Background_Read*, Page_Count>& reads, int page)
{
    // The reference is to the slot in the array, so a reader made here is kept for the next call.
    // It is made on first use and has the window as its parent, which deletes it.
    Background_Read*& read = reads[size_t(page)];
    if (!read) read = new Background_Read(this);
    return read;
}

Background_Read* Tform_reports::tabTotalsRead(int page) { return pageRead(m_totalsReads, page); }

// Lists and totals have separate readers, because on the first showing of a tab its lists may
// still be arriving when the totals read starts; with a shared one they would get in each other's
// way.
Background_Read* Tform_reports::tabListsRead(int page) { return pageRead(m_listReads, page); }

QVariantList Tform_reports::readReportTotals(Connection& c, const QString& sql, const QVariantMap& params, int columns)
{
    // Runs in the background on the connection it is given and must not touch the window. It
    // returns the first row's columns in order, or an empty list when there is no row.
    QSqlQuery q = Sql_Exec_Named(c, sql, params);
    QVariantList out;
    if (q.next())
        for (int i = 0; i < columns; ++i) out << q.value(i);
    return out;
}

void Tform_reports::showTotals(int page, const QVariantList& sums)
{
    Report_Tab& t = Tab(page);
    // Position 0 is the row count and position i + 1 the sum of box i. value() returns an invalid
    // variant beyond the end, so a list that is too short does not read out of range.
    t.rows = sums.value(0).toInt();
    for (int i = 0; i < t.totals.size(); ++i) {
        const Currency sum = Currency::fromVariant(sums.value(i + 1));
        t.totals[i].edit->setText(t.totals[i].quantity ? Rc_Quantity(sum) : Rc_Money(sum));
    }
    showRowCount(page);
}

void Tform_reports::Setup_Grid_Columns(int page)
{
    Report_Tab& t = Tab(page);
    // Without an open query or grid columns there is nothing to set up, so callers may come here
    // at any time.
    if (!t.query->Active() || t.grid->ColumnCount() < 1) return;
    const int w = width();
    const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
    // Widths are shares of the window's width: 0.08 of 1000 pixels gives 80. A positive share
    // comes to at least 2 pixels, while a share of 0 is passed on as 0, as for the profit column
    // of the two item rankings.
    auto col = [w](const char* field, const char* caption, double fraction, Qt::Alignment a = {}) {
        return GridColumnSetup{QString::fromLatin1(field), Rc(caption), fraction > 0 ? double(qMax(2, qRound(w * fraction))) : 0.0,
                               a, QString()};
    };
    QList<GridColumnSetup> columns;
    switch (page) {
    case Top_Sales:
    case Top_Returns:
        columns = {col("TIAO_MA", "条码", 0.10), col("PIN_MING", "品名", 0.15), col("HUO_HAO", "货号", 0.08),
                   col("DAN_WEI", "单位", 0.07), col("GUI_GE", "规格", 0.07), col("LEI_BIE", "类别", 0.10),
                   col("GONG_YING_SHANG", "供应商", page == Top_Sales ? 0.10 : 0.08),
                   col("SHU_LIANG", "销售数量", 0.08, page == Top_Sales ? r : Qt::Alignment()),
                   col("JIN_E", "销售金额", 0.08, r), col("CHENG_BEN", "销售成本", 0.08, r), col("LI_RUN", "销售利润", 0, r)};
        break;
    case Top_Members:
        columns = {col("KA_HAO", "卡号", 0.11), col("XING_MING", "姓名", 0.195), col("XING_BIE", "性别", 0.10),
                   col("LEI_XING", "类型", 0.15), col("CI_SHU", "消费次数", 0.10, r), col("SHU_LIANG", "消费数量", 0.10, r),
                   col("JIN_E", "消费金额", 0.10, r), col("JI_FEN", "消费积分", 0.10, r)};
        break;
    case Top_Employees:
        columns = {col("XIAO_SHOU_YUAN", "销售员", 0.317), col("JIN_E", "销售金额", 0.16, r),
                   col("SHU_LIANG", "销售数量", 0.16, r), col("CHENG_BEN", "销售成本", 0.16, r),
                   col("LI_RUN", "销售利润", 0.16, r)};
        break;
    case Profits:
        columns = {col("RI_QI", "销售日期", 0.16), col("SHU_LIANG", "销售数量", 0.16, r), col("JIN_E", "销售金额", 0.16, r),
                   col("CHENG_BEN", "销售成本", 0.16, r), col("LI_RUN", "销售利润", 0.16, r),
                   col("LI_RUN_LV", "利润率", 0.16, r)};
        break;
    case Incomes:
        columns = {col("RI_QI", "销售日期", 0.105), col("XIAN_JIN", "现金金额", 0.105, r), col("SHI_SHOU", "总收现金额", 0.105, r),
                   col("ZHAO_LING", "找零金额", 0.105, r), col("YING_SHOU", "* 现金收入", 0.105, r),
                   col("JIE_JI_KA", "微信收入", 0.105, r), col("ZHI_PIAO", "支付宝收入", 0.105, r),
                   col("CHU_ZHI_KA", "会员卡收入", 0.105, r), col("XIN_YONG_KA", "信用卡收入", 0.105, r)};
        break;
    case Inventorys:
        columns = {col("TIAO_MA", "条码", 0.08), col("PIN_MING", "品名", 0.12), col("HUO_HAO", "货号", 0.08),
                   col("DAN_WEI", "单位", 0.08), col("GUI_GE", "规格", 0.08), col("LEI_BIE", "类别", 0.08),
                   col("GONG_YING_SHANG", "供应商", 0.10), col("KU_CUN_SHU_LIANG", "库存数量", 0.07, r),
                   col("KU_CUN_JIN_E", "库存金额", 0.07, r), col("HUI_YUAN_JIA_JIN_E", "会员价库存", 0.07, r),
                   col("KU_CUN_CHENG_BEN", "库存成本", 0.07, r), col("KU_CUN_LI_RUN", "库存利润", 0.07, r)};
        break;
    default:
        break;
    }
    // m_settingUp is above zero just while the columns are being set, which marks these changes as
    // the program's own. The remembered layout is asked for only when the tab is in front.
    ++m_settingUp;
    ::Setup_Grid_Columns(t.grid, columns, Settings().Grid_Layout_Remembered && PageControl1->currentWidget() == t.sheet);
    --m_settingUp;
}

// --- the current row ------------------------------------------------------------------

void Tform_reports::rowChanged(int page)
{
    // Brings the status line and the row labels in step with the current row. It is also called
    // after each opening, so it must cope with closed queries, empty results and controls that are
    // off.
    Report_Tab& t = Tab(page);
    if (!t.query->Active() || t.query->ControlsDisabled()) {
        hideRowLabels(page);
        return;
    }
    // While a ranking is counted the status line says so.
    if (PageControl1->currentWidget() == t.sheet && !(t.counting && t.counting->running())) {
        if (t.query->IsEmpty()) {
            StatusBar1->Show_Default_Texts();
        } else {
            showRowCount(page);
            StatusBar1->SetPanelText(1, rowSummary(page));
        }
    }
    if (page == Top_Sales || page == Top_Returns || page == Inventorys) {
        if (t.query->IsEmpty()) {
            hideRowLabels(page);
            return;
        }
        // The two look-ups run once the cursor settles.
        m_labelPage = page;
        // Starting a running timer begins its interval again, so scrolling quickly through many
        // rows leads to one look-up, for the row where the cursor stops.
        m_labelTimer->start();
    }
}

void Tform_reports::showRowCount(int page)
{
    // Called from rowChanged and again when the totals arrive, whichever comes later writing the
    // number. A tab that is not in front, or one without rows, leaves the panel unchanged.
    const Report_Tab& t = Tab(page);
    if (PageControl1->currentWidget() != t.sheet || !t.query->Active() || t.query->IsEmpty()) return;
    // Until the totals are read the count is not known yet.
    StatusBar1->SetPanelText(0, t.totalsPending ? QString()
                                                : QStringLiteral("共 ") + QString::number(t.rows) + QStringLiteral(" 条"));
}

QString Tform_reports::rowSummary(int page) const
{
    // Needs an open query with a current row; rowChanged checks both before calling. The three
    // helpers read a field as text, as money and as a quantity, so each figure carries the same
    // format as in the total boxes.
    const TZQuery* q = Tab(page).query;
    auto text = [q](const char* f) { return q->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto m = [q](const char* f) { return Rc_Money(q->FieldByName(QString::fromLatin1(f))->AsCurrency()); };
    auto n = [q](const char* f) { return Rc_Quantity(q->FieldByName(QString::fromLatin1(f))->AsCurrency()); };
    const QString sep = QStringLiteral("  ");
    switch (page) {
    case Top_Sales:
    case Top_Returns:
        return Rc("条码：") + text("TIAO_MA") + sep + Rc("品名：") + text("PIN_MING") + sep + Rc("单位：") + text("DAN_WEI") + sep
               + Rc("规格：") + text("GUI_GE") + sep + Rc("类别：") + text("LEI_BIE") + sep + Rc("销售数量：") + n("SHU_LIANG")
               + sep + Rc("销售金额：") + m("JIN_E") + sep + Rc("销售成本：") + m("CHENG_BEN") + sep + Rc("销售利润：")
               + m("LI_RUN") + sep;
    case Top_Members:
        return Rc("卡号：") + text("KA_HAO") + sep + Rc("姓名：") + text("XING_MING") + sep + Rc("性别：") + text("XING_BIE")
               + sep + Rc("类型：") + text("LEI_XING") + sep + Rc("消费金额：") + m("JIN_E") + sep + Rc("消费数量：")
               + n("SHU_LIANG") + sep + Rc("消费次数：") + n("CI_SHU") + sep + Rc("消费积分：") + m("JI_FEN");
    case Top_Employees:
        return Rc("销售员：") + text("XIAO_SHOU_YUAN") + sep + Rc("销售金额：") + m("JIN_E") + sep + Rc("销售数量：")
               + n("SHU_LIANG") + sep + Rc("销售成本：") + m("CHENG_BEN") + sep + Rc("销售利润：") + m("LI_RUN");
    case Profits:
        return Rc("销售日期：") + text("RI_QI") + sep + Rc("销售数量：") + n("SHU_LIANG") + sep + Rc("销售金额：") + m("JIN_E")
               + sep + Rc("销售成本：") + m("CHENG_BEN") + sep + Rc("销售利润：") + m("LI_RUN");
    case Incomes:
        return Rc("日期：") + text("RI_QI") + sep + Rc("总收金额：") + m("SHI_SHOU") + sep + Rc("找零金额：") + m("ZHAO_LING")
               + sep + Rc("实收金额：") + m("YING_SHOU");
    default:
        return Rc("条码：") + text("TIAO_MA") + sep + Rc("品名：") + text("PIN_MING") + sep + Rc("单位：") + text("DAN_WEI") + sep
               + Rc("规格：") + text("GUI_GE") + sep + Rc("类别：") + text("LEI_BIE") + sep + Rc("库存数量：")
               + n("KU_CUN_SHU_LIANG") + sep + Rc("库存金额：") + m("KU_CUN_JIN_E") + sep + Rc("库存成本：")
               + m("KU_CUN_CHENG_BEN") + sep + Rc("库存利润：") + m("KU_CUN_LI_RUN");
    }
}

void Tform_reports::hideRowLabels(int page)
{
    // The two item rankings have a stock label and a purchase label. The inventory tab has the
    // purchase label alone, since its rows already show the stock; the other tabs have neither.
    if (page == Top_Sales) {
        Label_KU_CUN->hide();
        Label_JIN_HUO_RI_QI->hide();
    } else if (page == Top_Returns) {
        Label_KU_CUN1->hide();
        Label_JIN_HUO_RI_QI1->hide();
    } else if (page == Inventorys) {
        Label_JIN_HUO_RI_QI2->hide();
    }
}

void Tform_reports::Update_Row_Labels(int page)
{
    Report_Tab& t = Tab(page);
    // Raised even when nothing will be looked up, so that a pair still running for the previous
    // row finds its number out of date and does not fill the labels.
    ++m_labelRun;
    // -1 means that no row is waiting. startRowLabels then returns at once when an outdated pair
    // ends and asks for the next one.
    m_labelWantedPage = -1;
    if (!t.query->Active() || t.query->IsEmpty()) {
        hideRowLabels(page);
        return;
    }
    if (page != Top_Sales && page != Top_Returns && page != Inventorys) return;
    QVariantMap key;
    for (const char* f : {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE"}) {
        const QVariant v = t.query->FieldByName(QString::fromLatin1(f))->Value();
        // A field without a value is bound as an empty variant and not as an empty text, which
        // keeps null apart from "" in the key.
        key.insert(QString::fromLatin1(f), v.isValid() ? Lookup_Sql::Text(v.toString()) : QVariant());
    }
    m_labelWantedPage = page;
    m_labelWantedKey = key;
    // One pair runs at a time. With the cursor going from row A over B to C while A is being read,
    // just the latest wish is kept: C is looked up after A, and B is skipped.
    if (!m_stockLookup->Opening() && !m_purchaseLookup->Opening()) startRowLabels();
}

void Tform_reports::startRowLabels()
{
    const int page = m_labelWantedPage;
    if (page < 0) return;
    const int run = m_labelRun;
    // Stays null on the inventory tab, which switches off the stock look-up below as well as its
    // part of the result.
    QLabel* stock = page == Top_Sales ? Label_KU_CUN : page == Top_Returns ? Label_KU_CUN1 : nullptr;
    QLabel* purchase = page == Top_Sales ? Label_JIN_HUO_RI_QI : page == Top_Returns ? Label_JIN_HUO_RI_QI1 : Label_JIN_HUO_RI_QI2;
    // On a big shop the engine may first have to read the look-ups' index
    // pages from disk: they run on connections of their own, and the labels
    // change once both are read (a failed look-up hides its label). A row
    // asked for meanwhile is looked up next.
    auto show = [this, page, run, stock, purchase](const QString&) {
        // Both look-ups end in this function. The first to finish sees the other one still opening
        // and returns; the second finds both done and sets the labels in one go.
        if (m_stockLookup->Opening() || m_purchaseLookup->Opening()) return;
        // The cursor has moved on since the start. The results are for the old row, so they are
        // discarded and the row wanted now is looked up, if there is one.
        if (run != m_labelRun) {
            m_stockLookup->Close();
            m_purchaseLookup->Close();
            startRowLabels();
            return;
        }
        m_labelWantedPage = -1;
        if (stock) {
            // The stock is shown only for exactly one matching item. With none or several, no
            // single figure would be right for the row, so the label is hidden.
            if (m_stockLookup->Active() && m_stockLookup->RecordCount() == 1) {
                stock->setText(Rc("库存数量：    ")
                               + Rc_Money(m_stockLookup->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency())
                               + QStringLiteral("  "));
                stock->show();
            } else {
                stock->hide();
            }
        }
        if (m_purchaseLookup->Active() && !m_purchaseLookup->IsEmpty()) {
            purchase->setText(Rc("上次进货：    ") + m_purchaseLookup->FieldByName(QStringLiteral("RI_QI"))->AsString()
                              + (page == Inventorys ? QStringLiteral("    ") : QStringLiteral("   ")));
            purchase->show();
        } else {
            purchase->hide();
        }
        m_stockLookup->Close();
        m_purchaseLookup->Close();
    };
    try {
        m_stockLookup->Close();
        m_purchaseLookup->Close();
        if (stock) {
            m_stockLookup->SetSQL(Lookup_Sql::Items_By_Item_Key);
            m_stockLookup->SetParams(m_labelWantedKey);
            m_stockLookup->Open_In_Background(show);
        }
        m_purchaseLookup->SetSQL(Lookup_Sql::Last_Purchase_Of_Item_Key);
        m_purchaseLookup->SetParams(m_labelWantedKey);
        m_purchaseLookup->Open_In_Background(show);
    } catch (const std::exception&) {
        // If the second look-up fails to start, the first may already be running, so both are
        // cancelled before the labels are hidden.
        for (Background_Query* q : {m_stockLookup, m_purchaseLookup}) q->Cancel_Opening();
        m_labelWantedPage = -1;
        hideRowLabels(page);
    }
}

// Waits until no look-up is open any more. It deals with look-ups that have been started; a row
// whose timer has not yet fired is not looked up here.
void Tform_reports::Finish_Row_Labels()
{
    // A finished pair may start the next row's.
    while (m_stockLookup->Opening() || m_purchaseLookup->Opening())
        for (Background_Query* q : {m_stockLookup, m_purchaseLookup}) q->Finish_Opening();
}

// --- pop-up commands ---------------------------------------------------------------------

void Tform_reports::Find_Click(int page)
{
    // Replaces the grid's rows by those of the tab's search that match the text. The find runs on
    // the base statement, so a second find starts again from the full search and does not narrow
    // the first.
    Report_Tab& t = Tab(page);
    if (!t.query->Active()) return;
    const bool dated = page == Profits || page == Incomes;
    QString text;
    if (!Input_Box(Rc("查找"), dated ? Rc("请输入查找的日期：") : Rc("请输入查找的文字："), text, InputKind::Code)) return;
    if (text.trimmed().isEmpty()) {
        Show_Message(Rc("输入不能为空。"));
        return;
    }
    QStringList columns;
    switch (page) {
    case Top_Sales:
    case Top_Returns:
        columns = {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE", "GONG_YING_SHANG"};
        break;
    case Top_Members: columns = {"KA_HAO", "XING_MING", "XING_BIE"}; break;
    case Top_Employees: columns = {"XIAO_SHOU_YUAN"}; break;
    case Inventorys: columns = {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE"}; break;
    default: columns = {"RI_QI"}; break;
    }
    // Works on a copy: the derived statement still contains the search's own parameters, so their
    // values are needed too, and t.params must stay as it was for later finds.
    QVariantMap params = t.params;
    if (dated) {
        // A text that is not a date keeps no row.
        const QDate d = Report_Date(text, QDate());
        // An invalid date is bound as a null that still has the date type. In SQL a comparison
        // with null is not true for any row, so the find comes back empty and raises no error.
        params.insert(QStringLiteral("FIND_VALUE"), d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()));
    } else {
        params.insert(QStringLiteral("FIND_VALUE"), Lookup_Sql::Text(text));
    }
    // The find leaves the zero-stock view, so the statement saved for going back from it no longer
    // fits.
    t.unhidden.clear();
    openStatement(page, Report_Find_Sql(t.statement, columns, dated), params);
}

void Tform_reports::CheckBox_Hide_ZeroClick()
{
    Report_Tab& t = Tab(Inventorys);
    if (!t.query->Active() || t.query->IsEmpty()) return;
    if (CheckBox_Hide_Zero->isChecked()) {
        // A saved statement means that the zero rows are already hidden; wrapping the statement
        // again would save the hidden view as the one to go back to.
        if (!t.unhidden.isEmpty()) return;
        // Saves what the grid shows now and not the base search, so a find made before the box was
        // ticked is still in force when it is cleared.
        t.unhidden = t.shown;
        t.unhiddenParams = t.shownParams;
        openStatement(Inventorys, Report_Hide_Zero_Sql(t.unhidden), t.unhiddenParams);
    } else if (!t.unhidden.isEmpty()) {
        // Local copies are needed: openStatement takes references, and the saved fields are
        // cleared before the call so that the tab is no longer marked as hiding rows.
        const QString sql = t.unhidden;
        const QVariantMap params = t.unhiddenParams;
        t.unhidden.clear();
        t.unhiddenParams.clear();
        openStatement(Inventorys, sql, params);
    }
}

void Tform_reports::Copy_Barcode_Click(int page) { Copy_Barcode_Column(*Tab(page).query); }

void Tform_reports::Records_Click(int page)
{
    // Opens the window with the records behind the current row, chosen by what a row stands for:
    // an item, a member, an employee or a day.
    TZQuery* q = Tab(page).query;
    if (!q->Active() || q->IsEmpty() || !Main_Window()) return;
    auto text = [q](const char* f) { return q->FieldByName(QString::fromLatin1(f))->AsString(); };
    switch (page) {
    case Top_Sales:
    case Top_Returns:
    case Inventorys:
        Main_Window()->Open_Item_Records_Form(text("TIAO_MA").trimmed(), text("GUI_GE").trimmed(), text("DAN_WEI").trimmed());
        break;
    case Top_Members: Main_Window()->Open_Member_Records_Form(text("KA_HAO").trimmed()); break;
    case Top_Employees: Main_Window()->Open_Employee_Records_Form(QString(), text("XIAO_SHOU_YUAN")); break;
    default: {
        // The time is cut to midnight, and the same value serves as start and end, so the window
        // opens for the single day of the row.
        const QDateTime day(q->FieldByName(QStringLiteral("RI_QI"))->AsDateTime().date(), QTime(0, 0));
        Main_Window()->Open_End_Of_Day_Form(day, day);
        break;
    }
    }
}

void Tform_reports::Member_Payments_Click()
{
    TZQuery* q = Tab(Top_Members).query;
    if (!q->Active() || q->IsEmpty() || !Main_Window()) return;
    Main_Window()->Open_Member_Payment_Form(q->FieldByName(QStringLiteral("KA_HAO"))->AsString().trimmed());
}

void Tform_reports::Show_Inventory_Click(int page)
{
    TZQuery* q = Tab(page).query;
    if (!q->Active() || q->IsEmpty()) return;
    QVariantMap key;
    for (const char* f : {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE"})
        key.insert(QString::fromLatin1(f), Lookup_Sql::Text(q->FieldByName(QString::fromLatin1(f))->AsString()));
    // ZQuery1 is shared with Order_Records_Click, so it is closed before it gets another
    // statement.
    ZQuery1->Close();
    ZQuery1->SetSQL(Lookup_Sql::Items_By_Item_Key);
    ZQuery1->SetParams(key);
    // The item's stock read off the window's thread; given up, nothing is said.
    if (!Open_Waiting(this, *ZQuery1)) return;
    // Several matches are answered like none, because a single stock figure could not be tied to
    // the row.
    if (ZQuery1->RecordCount() == 1)
        Show_Message(Rc("库存数量：") + ZQuery1->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency().toPlainString()
                     + Rc(" 。 "));
    else
        Show_Message(Rc("未找到当前商品库存。"));
}

void Tform_reports::Order_Records_Click(int page)
{
    TZQuery* q = Tab(page).query;
    if (!q->Active() || q->IsEmpty()) return;
    // Both texts are taken before the wait below, so the caption built afterwards describes the
    // item that was looked up even if the grid's row changes meanwhile.
    const QString barcode = q->FieldByName(QStringLiteral("TIAO_MA"))->AsString();
    const QString name = q->FieldByName(QStringLiteral("PIN_MING"))->AsString();
    QVariantMap key;
    key.insert(QStringLiteral("TIAO_MA"), Lookup_Sql::Text(barcode));
    key.insert(QStringLiteral("PIN_MING"), Lookup_Sql::Text(name));
    ZQuery1->Close();
    ZQuery1->SetSQL(Lookup_Sql::Item_Id_By_Barcode_And_Name);
    ZQuery1->SetParams(key);
    // The item's id read off the window's thread; given up, no window opens.
    if (!Open_Waiting(this, *ZQuery1)) return;
    // An item that is not found leaves the id empty. With id 15, barcode 690 and name "Tea" the
    // text is "15 < 690 Tea >"; without an id it begins with the blank before "<".
    const QString id = ZQuery1->IsEmpty() ? QString() : ZQuery1->FieldByName(QStringLiteral("ID"))->AsString();
    ZQuery1->Close();
    if (Main_Window())
        Main_Window()->Open_Supplier_Records_Form(id + QStringLiteral(" < ") + barcode + QLatin1Char(' ') + name
                                                      + QStringLiteral(" >"),
                                                  QString());
}

// --- export and print -----------------------------------------------------------------------

void Tform_reports::Export_Click(int page)
{
    // A search still running is finished first, so the file does not hold an interim ranking. The
    // query is tested afterwards, because a search that fails on the way leaves it closed.
    Complete_Search(page);
    TZQuery* q = Tab(page).query;
    if (!q->Active()) return;
    Export_Csv(*q, 0, Tab(page).caption);
}

void Tform_reports::Print_Click(int page)
{
    Report_Tab& t = Tab(page);
    // Indexed by page, so the names must stay in the sequence of the tabs.
    static const char* files[Page_Count] = {"top_sales.lrf", "top_returns.lrf", "top_customers.lrf", "top_employees.lrf",
                                            "profits.lrf",   "incomes.lrf",     "inventorys.lrf"};
    const QString file = QString::fromLatin1(files[page]);
    // Has to come before the texts are gathered: the totals are copied from their boxes, which are
    // blank as long as a count or a totals read is going on.
    Complete_Search(page);
    if (!frReport1.load(file)) return;
    QList<QPair<QString, QString>> texts;
    QStringList valueMemos;
    // Reads the tab's date boxes, so it is called just in the cases of tabs that print a date
    // range; the member and inventory reports do without it.
    auto range = [&t](const QString& caption, const QString& dash) {
        return caption + t.dateMin->text() + dash + t.dateMax->text();
    };
    // Takes a total by its position in t.totals. Changing the sequence of a tab's totals would
    // print sums under the wrong memo without any error.
    auto totalText = [&t](int i) { return t.totals[i].label->text() + t.totals[i].edit->text(); };
    const QString pageText = Rc("第 [PAGE#] 页  共 [TOTALPAGES] 页");
    switch (page) {
    case Top_Sales:
    case Top_Returns:
        texts = {{"Memo_TIAO_MA", Rc("条码")}, {"Memo_PIN_MING", Rc("品名")}, {"Memo_LEI_BIE", Rc("类别")},
                 {"Memo_SHU_LIANG", Rc("数量")}, {"Memo_JIN_E", Rc("金额")}, {"Memo_CHENG_BEN", Rc("成本")},
                 {"Memo_LI_RUN", Rc("利润")}, {"Memo_RI_QI_FAN_WEI", range(Rc("日期："), QStringLiteral("-"))},
                 {"Memo_ZONG_SHU_LIANG", totalText(0)}, {"Memo_ZONG_JIN_E", totalText(1)},
                 {"Memo_ZONG_CHENG_BEN", totalText(2)}, {"Memo_ZONG_LI_RUN", totalText(3)},
                 {"Memo_Title", page == Top_Sales ? Rc("商品销售排行榜") : Rc("商品退货排行榜")}, {"MemoPage", pageText}};
        valueMemos = {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", "Memo_CHENG_BEN_VALUE", "Memo_LI_RUN_VALUE"};
        break;
    case Top_Members:
        texts = {{"Memo_KA_HAO", Rc("卡号")}, {"Memo_XING_MING", Rc("姓名")}, {"Memo_XING_BIE", Rc("性别")},
                 {"Memo_JI_BIE", Rc("类型")}, {"Memo_JIN_E", Rc("消费金额")}, {"Memo_SHU_LIANG", Rc("消费数量")},
                 {"Memo_CI_SHU", Rc("消费次数")}, {"Memo_JI_FEN", Rc("消费积分")}, {"Memo_ZONG_SHU_LIANG", totalText(0)},
                 {"Memo_ZONG_JIN_E", totalText(1)}, {"Memo_ZONG_CI_SHU", totalText(2)}, {"Memo_ZONG_JI_FEN", totalText(3)},
                 {"Memo_Title", Rc("会员消费排行榜")}, {"MemoPage", Rc("第 [Page#] 页   共 [TOTALPAGES] 页")}};
        valueMemos = {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", "Memo_CI_SHU_VALUE", "Memo_JI_FEN_VALUE"};
        break;
    case Top_Employees:
        texts = {{"Memo_XIAO_SHOU_YUAN", Rc("销售员")}, {"Memo_SHU_LIANG", Rc("销售数量")}, {"Memo_JIN_E", Rc("销售金额")},
                 {"Memo_CHENG_BEN", Rc("销售成本")}, {"Memo_LI_RUN", Rc("销售利润")},
                 {"Memo_RI_QI_FAN_WEI", range(Rc("日期："), QStringLiteral(" - "))}, {"Memo_ZONG_SHU_LIANG", totalText(0)},
                 {"Memo_ZONG_JIN_E", totalText(1)}, {"Memo_ZONG_CHENG_BEN", totalText(2)},
                 {"Memo_ZONG_LI_RUN", totalText(3)}, {"Memo_Title", Rc("员工业绩排行榜")}, {"MemoPage", pageText}};
        valueMemos = {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", "Memo_CHENG_BEN_VALUE", "Memo_LI_RUN_VALUE"};
        break;
    case Profits:
        texts = {{"Memo_RI_QI", Rc("销售日期")}, {"Memo_SHU_LIANG", Rc("销售数量")}, {"Memo_JIN_E", Rc("销售金额")},
                 {"Memo_CHENG_BEN", Rc("销售成本")}, {"Memo_LI_RUN", Rc("销售利润")},
                 {"Memo_RI_QI_FAN_WEI", range(Rc("日期："), QStringLiteral(" - "))}, {"Memo_ZONG_SHU_LIANG", totalText(0)},
                 {"Memo_ZONG_JIN_E", totalText(1)}, {"Memo_ZONG_CHENG_BEN", totalText(2)},
                 {"Memo_ZONG_LI_RUN", totalText(3)}, {"Memo_Title", Rc("销售利润统计")}, {"MemoPage", pageText}};
        valueMemos = {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", "Memo_CHENG_BEN_VALUE", "Memo_LI_RUN_VALUE"};
        break;
    case Incomes:
        texts = {{"Memo_RI_QI", Rc("日期")}, {"Memo_YING_SHOU", Rc("实收金额")}, {"Memo_SHI_SHOU", Rc("总收金额")},
                 {"Memo_ZHAO_LING", Rc("找零金额")}, {"Memo_RI_QI_FAN_WEI", range(Rc("销售日期："), QStringLiteral(" - "))},
                 {"Memo_ZONG_YING_SHOU", totalText(0)}, {"Memo_ZONG_SHI_SHOU", totalText(1)},
                 {"Memo_ZONG_ZHAO_LING", totalText(2)}, {"Memo_HUI_YUAN_KA", totalText(3)},
                 {"Memo_XIN_YONG_KA", totalText(4)}, {"Memo_WEI_XIN", totalText(5)}, {"Memo_ZHI_FU_BAO", totalText(6)},
                 {"Memo_Title", Rc("销售收入统计")}, {"MemoPage", pageText}};
        valueMemos = {"Memo_YING_SHOU_VALUE", "Memo_SHI_SHOU_VALUE", "Memo_ZHAO_LING_VALUE"};
        break;
    // The totals of this tab run quantity, cost, amount, member-price value, profit. Cost and
    // amount are thus the other way round from the item rankings, where the amount is number 1.
    default:
        texts = {{"Memo_TIAO_MA", Rc("条码")}, {"Memo_PIN_MING", Rc("品名")}, {"Memo_DAN_WEI", Rc("单位")},
                 {"Memo_GUI_GE", Rc("规格")}, {"Memo_KU_CUN_SHU_LIANG", Rc("库存数量")}, {"Memo_KU_CUN_CHENG_BEN", Rc("库存成本")},
                 {"Memo_KU_CUN_JIN_E", Rc("库存金额")}, {"Memo_KU_CUN_LI_RUN", Rc("库存利润")},
                 {"Memo_ZONG_SHU_LIANG", totalText(0)}, {"Memo_ZONG_CHENG_BEN", totalText(1)},
                 {"Memo_ZONG_JIN_E", totalText(2)}, {"Memo_HUI_YUAN_JIA_JIN_E", totalText(3)},
                 {"Memo_ZONG_LI_RUN", totalText(4)}, {"Memo_Title", Rc("商品库存统计")}, {"MemoPage", pageText}};
        valueMemos = {"Memo_KU_CUN_SHU_LIANG_VALUE", "Memo_KU_CUN_JIN_E_VALUE", "Memo_KU_CUN_CHENG_BEN_VALUE",
                      "Memo_KU_CUN_LI_RUN_VALUE"};
        break;
    }
    // Added after the switch because each case assigns the whole list and would wipe out anything
    // put in earlier.
    texts << QPair<QString, QString>{QStringLiteral("MemoDateTime"), Rc("打印时间: [Date] [Time]")};
    for (const auto& text : texts) frReport1.setText(text.first, text.second);
    for (const QString& memo : valueMemos) frReport1.setNumberFormat(memo, Current_Money_Format());
    // The grid loads its rows in pages, so the rest is fetched before the report walks through
    // them.
    if (t.query->Active()) t.query->FetchAll();
    frReport1.setDataSource(t.reportName, &t.report);
    frReport1.preview(this);
}

void Tform_reports::Reopen_List_Queries()
{
    // Runs again what each tab last showed, finds and the zero-stock view included. A tab that has
    // not searched yet has an empty statement and is left for its first showing.
    for (int page = 0; page < Page_Count; ++page) {
        Report_Tab& t = Tab(page);
        // A counted ranking goes back to its grouped statement, which openStatement recognises as
        // the tab's own search and tries to count afresh.
        if (t.counted) openStatement(page, t.statement, t.params);
        else if (!t.shown.isEmpty()) openStatement(page, t.shown, t.shownParams);
    }
}
