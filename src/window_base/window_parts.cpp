/*
 * Builds and drives the pieces that list and record windows have in common: status line, hover
 * hints, row numbers, sort menus, background searches, totals and printing. A search goes through
 * Open_Search_In_Background, which writes the status line, starts the query and reports through
 * done. When the list must stand on a certain row, a Row_Reach is kept as a named child of the
 * query, and later calls find, replace or stop it by that name. The sort entries carry their field
 * in their object name: Build_Sort_Menus writes it and sortEntryField reads it back.
 */
#include "window_base/window_parts.h"
#include "window_base/main_window_link.h"
#include "window_base/steady_label_holder.h"

#include "widgets/dbgrid.h"
#include "widgets/form_helpers.h"
#include "core/background_query.h"
#include "core/background_read.h"
#include "core/background_write.h"
#include "core/dialogs.h"
#include "core/lookup_sql.h"
#include "core/user_texts.h"
#include "core/sql.h"
#include "widgets/date_presets.h"
#include "widgets/widget_factory.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "widgets/date_box.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

// --- status line -------------------------------------------------------------

TStatusBar::TStatusBar(QWidget* parent, int panels, int firstWidth) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    // Each panel sits in a steady holder with the panel's widths: a new
    // text repaints the panel without laying out the status line again.
    for (int i = 0; i < panels; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        auto* holder = new Steady_Label_Holder(panel, this);
        // A status line of one panel takes the other branch: its panel stretches and firstWidth is
        // not used.
        if (i == 0 && panels > 1) {
            panel->setFixedWidth(firstWidth);
            holder->setFixedWidth(firstWidth);
            panel->setAlignment(Qt::AlignCenter);
            addWidget(holder);
        } else {
            panel->setMinimumWidth(50);
            holder->setMinimumWidth(50);
            addWidget(holder, 1);
        }
        // The list keeps the labels, not the holders; a holder is reached through the label's
        // parentWidget(), and any change of width has to be made on both.
        m_panels << panel;
    }
    // The last panel (a row's details, a hint) takes two lines where one
    // would cut it at a narrow window's edge.
    if (QLabel* last = m_panels.value(panels - 1); last && panels > 1) {
        last->setWordWrap(true);
        // Two lines high whatever the text: a long text never makes the line taller.
        last->parentWidget()->setFixedHeight(2 * last->fontMetrics().lineSpacing() + 2);
    }
}

void TStatusBar::SetPanelText(int panel, const QString& text)
{
    // An index out of range is ignored. Show_Default_Texts relies on this when it writes the
    // second panel of a status line that has one.
    if (panel < 0 || panel >= m_panels.size()) return;
    QLabel* label = m_panels[panel];
    label->setText(text);
    // A panel of a fixed width grows to its whole text (a longer prefix, a count).
    if (panel < m_panels.size() - 1 && label->minimumWidth() == label->maximumWidth()) {
        const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 6;
        // The panel grows and does not shrink again. In a panel 100 pixels wide, a text that needs
        // 130 sets label and holder to 130, and a later text that needs 80 leaves them there.
        if (needed > label->width() && needed > label->maximumWidth()) {
            label->setFixedWidth(needed);
            label->parentWidget()->setFixedWidth(needed);
        }
    }
}

QString TStatusBar::PanelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TStatusBar::Show_Default_Texts()
{
    SetPanelText(0, Look().Status_Hint_Prefix);
    SetPanelText(1, Look().Status_Default_Text);
}

Status_Hints::Status_Hints(TStatusBar* bar, QObject* parent) : QObject(parent), m_bar(bar)
{
    // The callbacks test the QPointer at the time of the event, because the status line may be
    // deleted while controls are still being watched.
    m_show = [this](const QString& hint) {
        if (m_bar) m_bar->SetPanelText(1, hint);
    };
    m_reset = [this] {
        if (m_bar) m_bar->Show_Default_Texts();
    };
}

Status_Hints::Status_Hints(std::function<void(const QString&)> show, std::function<void()> reset, QObject* parent)
    : QObject(parent), m_show(std::move(show)), m_reset(std::move(reset))
{
}

void Status_Hints::Set(QWidget* control, const QString& hint)
{
    if (!control) return;
    // The filter and the cleanup are installed with the first hint of a control; setting another
    // hint later just replaces the text.
    if (!m_hints.contains(control)) {
        control->installEventFilter(this);
        // Both tables are keyed by address, so the entries must go when the control does. A new
        // widget created at the same address would otherwise take over the old hint.
        connect(control, &QObject::destroyed, this, [this](QObject* o) {
            m_hints.remove(o);
            m_keepOnLeave.remove(o);
        });
    }
    m_hints.insert(control, hint);
}

bool Status_Hints::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_hints.constFind(watched);
    if (it != m_hints.constEnd()) {
        // Qt sends mouse moves with no button held only to widgets that have mouse tracking on.
        if (event->type() == QEvent::Enter || (m_followMoves && event->type() == QEvent::MouseMove)) {
            if (!it->isEmpty() && m_show) m_show(*it);
        } else if (event->type() == QEvent::Leave) {
            if (m_reset && !m_keepOnLeave.contains(watched)) m_reset();
        }
    }
    // The base class answers false, so the control still receives the event and works as usual.
    return QObject::eventFilter(watched, event);
}

// --- focus colours -----------------------------------------------------------------

namespace {

// Recolours one control when the focus comes or goes. It is a child of that control and is deleted
// with it. For a combo the same object also watches the line edit, and the colour still goes to
// the combo, because m_control is used and not the watched object.
class FocusColors : public QObject {
public:
    FocusColors(QWidget* control) : QObject(control), m_control(control) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // An invalid colour in Look() switches off this half of the recolouring; the exit
            // colour is tested separately.
            if (Look().Edit_Enter_Color.isValid()) Color_On_Enter(m_control, Look().Edit_Enter_Color);
        } else if (event->type() == QEvent::FocusOut) {
            if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(m_control, Look().Edit_Exit_Color);
        }
        return false;
    }
private:
    QWidget* m_control;
};

} // namespace

void Install_Focus_Colors(QWidget* control)
{
    if (!control) return;
    auto* filter = new FocusColors(control);
    control->installEventFilter(filter);
    // The line edit has to exist by now: if the combo is made editable after this call, its line
    // edit is not watched.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

void Install_Focus_Colors(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) Install_Focus_Colors(control);
}

// --- grid row numbers -------------------------------------------------------------

namespace {

// Takes the model column as the field's position in the dataset. The result is null for an index
// of another kind of model, such as a proxy, or for a model without a dataset, and such a column
// then counts as an ordinary one.
const TField* fieldOfColumn(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TDataSetModel*>(index.model());
    if (!model || !model->DataSet()) return nullptr;
    return model->DataSet()->Fields(index.column());
}

bool isRowNumberColumn(const QModelIndex& index)
{
    const TField* f = fieldOfColumn(index);
    return f && Is_Row_Number_Field(f->FieldName());
}

// Changes what is painted in the row-number column and refuses an editor there; the value in the
// dataset is not touched. The class is also the mark by which Grid_Shown_Text recognises a grid
// that numbers its rows.
class RowNumberDelegate : public TGridCellDelegate {
public:
    using TGridCellDelegate::TGridCellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (isRowNumberColumn(index)) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TGridCellDelegate::initStyleOption(option, index);
        // Model rows count from 0, so row 0 shows 1. The number follows the position, so after a
        // sort the first row shown is 1 again.
        if (isRowNumberColumn(index)) option->text = QString::number(index.row() + 1);
    }
};

} // namespace

bool Is_Row_Number_Field(const QString& fieldName)
{
    // Asked for every painted cell: compared in place, nothing allocated.
    return fieldName.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 || fieldName == QStringLiteral("编号");
}

void Show_Row_Numbers(TDBGrid* grid)
{
    if (!grid) return;
    // A view does not take ownership of its delegate, so the grid is made the parent and deletes
    // it.
    grid->setItemDelegate(new RowNumberDelegate(grid));
}

QString Grid_Shown_Text(const TDBGrid* grid, int row, int column)
{
    if (!grid) return QString();
    const QModelIndex index = grid->Model()->index(row, column);
    if (!index.isValid()) return QString();
    // The class has no Q_OBJECT macro, so qobject_cast cannot be used on it. Without this delegate
    // the grid paints the stored value, and CellText is the right answer even for the field "id".
    if (dynamic_cast<RowNumberDelegate*>(grid->itemDelegate()) && isRowNumberColumn(index))
        return QString::number(row + 1);
    return grid->CellText(row, column);
}

// --- sort entries --------------------------------------------------------------------

void Build_Sort_Menus(TDataSet* ds, QMenu* popup, QMenu* submenu, std::function<void(QAction*)> chosen)
{
    for (QMenu* m : {popup, submenu}) {
        if (m) m->clear();   // deletes the entries the menu owns
    }
    // The menus are emptied before this test, so a closed dataset leaves no entries of an earlier
    // one behind.
    if (!ds || !ds->Active()) return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField* f = ds->Fields(i);
        if (!f->Visible()) continue;
        // Each prefix must end in the "__" that sortEntryField looks for and must not contain it
        // earlier.
        const struct { QMenu* menu; const char* prefix; } targets[] = {{popup, "MenuItem_Sort__"},
                                                                         {submenu, "MenuItem_Sort1__"}};
        for (const auto& t : targets) {
            if (!t.menu) continue;
            auto* a = new QAction(f->DisplayLabel(), t.menu);
            a->setObjectName(QLatin1String(t.prefix) + f->FieldName());
            // The action is its own context, so the connection ends when clear() deletes the
            // entry. The callback is copied into every entry and outlives this call.
            QObject::connect(a, &QAction::triggered, a, [a, chosen] { if (chosen) chosen(a); });
            t.menu->addAction(a);
        }
    }
}

namespace {
// The field a generated sort entry names, when the dataset is open, not
// empty and has it; empty otherwise.
QString sortEntryField(TDataSet* ds, QObject* sender)
{
    if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
    auto* entry = qobject_cast<QAction*>(sender);
    if (!entry) return QString();
    const QString name = entry->objectName();
    // The first "__" ends the prefix, so a field name may contain another one: in
    // "MenuItem_Sort__A__B" it is found at 13, and the text from 15 on is "A__B".
    const int at = name.indexOf(QLatin1String("__"));
    if (at < 0) return QString();
    const QString field = name.mid(at + 2);
    if (field.isEmpty() || !ds->FindField(field)) return QString();
    return field;
}
} // namespace

bool Sort_By_Menu_Entry(TDataSet* ds, QObject* sender)
{
    const QString field = sortEntryField(ds, sender);
    if (field.isEmpty()) return false;
    ds->Sort(field, TSortType::Ascending);
    return true;
}

// --- captions ------------------------------------------------------------------------

void Open_Search_In_Background(Background_Query* query, TStatusBar* bar, std::function<void(const QString& error)> done)
{
    bar->SetPanelText(0, QStringLiteral("正在查询..."));
    bar->SetPanelText(1, QStringLiteral("正在查询，按Esc键停止。"));
    // Handles both outcomes, whether the query calls it later or the catch below calls it at once.
    // The status line is held weakly because its window may be gone when the answer comes. On
    // success the searching texts stay until something else, such as done, writes the panels.
    auto opened = [bar = QPointer<TStatusBar>(bar), done](const QString& error) {
        if (!error.isEmpty()) {
            if (bar) bar->Show_Default_Texts();
            Show_Message(error);
        }
        if (done) done(error);
    };
    try {
        query->Open_In_Background(opened);
    } catch (const std::exception& e) {
        // A search that cannot even start is reported like one that failed later, so done may run
        // before this function returns.
        opened(User_Error_Text(e));
    }
}

namespace {
// The name marks the query's current reach. Row_Reach::end clears it, so an object that is just
// waiting for its deferred deletion is no longer taken for the current one.
const QString Search_Row_Reach = QStringLiteral("Search_Row_Reach");
const QString Reach_Status_Text = QStringLiteral("正在查询，按Esc键停止。");
Row_Reach* Search_Row_Reach_Of(const Background_Query* query)
{
    return query->findChild<Row_Reach*>(Search_Row_Reach, Qt::FindDirectChildrenOnly);
}
} // namespace

Row_Reach::Row_Reach(Background_Query* query, TStatusBar* bar, QString field, QVariant value,
                     std::function<void(bool found)> ended, QObject* parent)
    : QObject(parent), m_query(query), m_bar(bar), m_field(std::move(field)), m_value(std::move(value)),
      m_ended(std::move(ended))
{
    m_look = new Background_Read(this);
    setProperty("Reading_On_To_Row", true);
}

// Before start() the reach counts as running while the query is still opening; after start() it
// counts until end() sets m_over.
bool Row_Reach::running() const { return !m_over && (m_started || (m_query && m_query->Opening())); }

// Notes the cursor, the row count and the statement, by which step() later sees whether the list
// is still the same, then asks the database whether the row is in the list at all. Without that
// question a value that is missing would make the list read every page to its end.
void Row_Reach::start()
{
    if (!m_query) return end(false);
    m_started = true;
    TZQuery& q = *m_query;
    m_recNo = q.RecNo();
    // The callers have already searched the rows read so far, so step() begins with the first row
    // after them.
    m_rows = q.ViewRowCount();
    m_statement = q.Statement_Text();
    if (m_bar) {
        m_barText = m_bar->PanelText(1);
        m_bar->SetPanelText(1, Reach_Status_Text);
    }
    // The list's statement without its order, its parameters' values in the
    // places they stand, and the row's value.
    QVariantList values;
    const QString inner = Sql_Positional(TZQuery::Without_Order_By(q.SQL()), [&q, &values](const QString& name) {
        values << q.ParamByName(name)->Value();
    });
    // The row's value goes last because its placeholder stands behind the whole inner statement:
    // select first 1 1 from (inner) L where L.field=?.
    values << m_value;
    // Shared by the two lambdas, which both run on after start() has returned: the first writes
    // the answer and the second reads it.
    auto held = std::make_shared<bool>(false);
    m_look->start(
        q.GetConnection().params(),
        std::function<void(Connection&)>([held, values, sql = QStringLiteral("select first 1 1 from (") + inner
                                                               + QStringLiteral(") L where L.") + m_field
                                                               + QStringLiteral("=?")](Connection& c) {
            *held = Sql_Value(c, sql, values).isValid();
        }),
        [this, held](const QString& error) {
            if (!error.isEmpty() || !*held) {
                end(false);
                return;
            }
            // Leaves the answer's callback before reading on. With this object as context, the
            // timer does not fire once the reach has been deleted.
            QTimer::singleShot(0, this, [this] { step(); });
        });
}

// Does one turn of the reading: checks that the list is still the one start() saw, compares the
// rows not looked at yet, then fetches one page and schedules the next turn. m_rows keeps its
// value between turns, so rows already compared are not compared again.
void Row_Reach::step()
{
    // A search or sort started, the list closed or in another order, or
    // the user on a row of his own choosing: the row is no longer looked for.
    if (!m_query || m_query->Opening() || !m_query->Active() || m_query->RecNo() != m_recNo
        || m_query->ViewRowCount() < m_rows || m_query->Statement_Text() != m_statement) {
        end(false);
        return;
    }
    TZQuery& q = *m_query;
    const int field = q.FieldByName(m_field)->Index();
    for (; m_rows < q.ViewRowCount(); ++m_rows) {
        if (q.ViewValue(m_rows, field) == m_value) {
            // View rows count from 0 and record numbers from 1: a match at view row 100 is record
            // 101.
            q.SetRecNo(m_rows + 1);
            end(true);
            return;
        }
    }
    // A fetch that brings no rows also ends the reach; otherwise the turns would go on without any
    // progress.
    if (!q.CanFetchMore() || q.FetchMore(Paged_Fetch_Rows) == 0) {
        end(false);
        return;
    }
    QTimer::singleShot(0, this, [this] { step(); });
}

void Row_Reach::end(bool found)
{
    // The status line as it was, unless the row reached has told its own.
    if (m_started && m_bar && m_bar->PanelText(1) == Reach_Status_Text) m_bar->SetPanelText(1, m_barText);
    m_over = true;
    setProperty("Reading_On_To_Row", false);
    setObjectName(QString());
    // Deletion is deferred because end() is called from this object's own methods and callbacks,
    // which are still on the stack.
    deleteLater();
    // Runs last, when the reach is already marked as over and has lost its name, so the callback
    // can start another search on the query without this reach being found.
    if (m_ended) m_ended(found);
}

void Open_Search_On_Row(Background_Query* query, TStatusBar* bar, const QString& field, const QVariant& value,
                        std::function<void(const QString& error)> done)
{
    // Deleting an earlier reach stops it silently: its ended callback does not run.
    delete Search_Row_Reach_Of(query);
    if (!value.isValid() || value.isNull()) {
        Open_Search_In_Background(query, bar, std::move(done));
        return;
    }
    // Made before the search starts, so that a stop during the opening finds it. Another search or
    // a stop may delete it before the answer comes, hence the QPointer.
    QPointer<Row_Reach> reach = new Row_Reach(query, bar, field, value, {}, query);
    reach->setObjectName(Search_Row_Reach);
    Open_Search_In_Background(query, bar, [query, bar = QPointer<TStatusBar>(bar), field, value, reach, done](const QString& error) {
        const bool found = error.isEmpty() && query->Active()
                        && query->Locate_Within(field, value, query->ViewRowCount());
        if (done) done(error);
        // The callback above may have started another search, which deletes this reach, so it is
        // tested again before use.
        if (!reach) return;
        // When nothing more can be fetched, the rows read are the whole list and the row is not in
        // it; reading on could not find it.
        if (found || !error.isEmpty() || !query->Active() || !query->CanFetchMore()) {
            delete reach.data();
            return;
        }
        reach->start();
    });
}

// The callback runs before the return when the rows already read settle the answer, and later from
// Row_Reach::end otherwise. If the reach is deleted first, by a stop or another search, the
// callback does not run at all.
void Go_To_Row(Background_Query* query, TStatusBar* bar, const QString& field, const QVariant& value,
               std::function<void(bool found)> found)
{
    delete Search_Row_Reach_Of(query);
    if (!query->Active() || query->Opening()) return found(false);
    if (query->Locate_Within(field, value, query->ViewRowCount())) return found(true);
    if (!query->CanFetchMore()) return found(false);
    auto* reach = new Row_Reach(query, bar, field, value, std::move(found), query);
    reach->setObjectName(Search_Row_Reach);
    reach->start();
}

bool Stop_Background_Search(Background_Query* query, TStatusBar* bar)
{
    if (Row_Reach* reach = Search_Row_Reach_Of(query)) {
        // Must be asked before the delete. While the query is still opening, the reach is merely
        // waiting; the result is then false and the code below cancels the opening itself.
        const bool reaching = reach->running() && !query->Opening();
        delete reach;
        if (reaching) {
            bar->Show_Default_Texts();
            // Show_Default_Texts writes the first panel too, so this text has to follow it.
            bar->SetPanelText(0, QStringLiteral("查询已停止"));
            return true;
        }
    }
    if (!query->Opening()) return false;
    query->Cancel_Opening();
    bar->Show_Default_Texts();
    bar->SetPanelText(0, QStringLiteral("查询已停止"));
    return true;
}

bool Sort_By_Menu_Entry_In_Background(Background_Query* query, QObject* sender, TStatusBar* bar,
                                      std::function<void(const QString& error)> done)
{
    // The field is taken while the query is still open: sortEntryField refuses a closed dataset,
    // and Close() comes further down.
    const QString field = sortEntryField(query, sender);
    if (field.isEmpty()) return false;
    if (!query->Paged()) {
        query->Sort(field, TSortType::Ascending);
        // For an unpaged query the sort is complete here, so done runs before the return.
        if (done) done(QString());
        return true;
    }
    // Closed, the sort is only kept: the opening reads in the new order.
    query->Close();
    query->Sort(field, TSortType::Ascending);
    Open_Search_In_Background(query, bar, std::move(done));
    return true;
}

bool Finish_Background_Search(Background_Query* query)
{
    if (query->Opening()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        query->Finish_Opening();
        QApplication::restoreOverrideCursor();
    }
    return query->Active();
}

Saving_Shown::Saving_Shown(TStatusBar* bar) : m_bar(bar)
{
    if (!bar) return;
    // Stops at the shorter of the texts and the panels, so m_before holds exactly the panels that
    // were overwritten. With a null status line it stays empty and the destructor does nothing.
    for (int i = 0; i < savingTexts().size() && i < bar->PanelCount(); ++i) {
        m_before << bar->PanelText(i);
        bar->SetPanelText(i, savingTexts().at(i));
    }
}

Saving_Shown::~Saving_Shown()
{
    if (!m_bar) return;
    for (int i = 0; i < m_before.size() && i < m_bar->PanelCount(); ++i)
        // A panel that a read finished meanwhile wrote keeps its text.
        if (m_bar->PanelText(i) == savingTexts().at(i)) m_bar->SetPanelText(i, m_before.at(i));
}

const QStringList& Saving_Shown::savingTexts()
{
    static const QStringList texts{QStringLiteral("正在保存..."), QStringLiteral("正在保存，请稍候。")};
    return texts;
}

void Set_Module_Caption(QWidget* window, const QString& caption)
{
    if (!window) return;
    window->setWindowTitle(caption);
    if (!Main_Window()) return;
    // Entries are matched by the window's object name, ignoring case, so the name must be set
    // before this call. The window's own title is changed even when there is no main window.
    for (const auto& entry : Main_Window()->Show_Window_Entries())
        if (entry.first && entry.second.compare(window->objectName(), Qt::CaseInsensitive) == 0)
            entry.first->setText(caption);
}

// --- list-window searches and summaries --------------------------------------------

bool Template_Filter_Applies(const Template_Filter& filter)
{
    const QString t = filter.boxText.trimmed();
    // The word counts anywhere in the text, so a box that shows "所有客户" drops its clause just as an
    // empty one does.
    if (t.isEmpty() || t.contains(QStringLiteral("所有"))) return false;
    if (filter.warehouse && (!filter.boxVisible || filter.boxText == QStringLiteral("所有仓库"))) return false;
    return true;
}

QString Search_Template_Where(const QString& whereTemplate, const QList<Template_Filter>& filters)
{
    QString where = whereTemplate.toUpper();
    for (const Template_Filter& f : filters) {
        // A column "Name" gives the clause "NAME=:NAME". When the filter applies it becomes
        // "NAME=CAST(:NAME AS VARCHAR(8191))"; when not, it is removed with the "AND " before it.
        // The template must be written with exactly this spacing, or the clause is not found and
        // stays as it was.
        const QString column = f.column.toUpper();
        const QString clause = column + QStringLiteral("=:") + column;
        if (!Template_Filter_Applies(f)) {
            where.replace(QStringLiteral("AND ") + clause, QString(), Qt::CaseInsensitive);
            continue;
        }
        // The typed text is compared whole, cast past any column's length (a
        // longer text than the column, or a cut character, finds nothing);
        // one longer than the cast finds nothing and is never sent.
        where.replace(clause,
                      f.boxText.trimmed().size() > Lookup_Sql::Max_Text
                          ? QStringLiteral("1=0")
                          : column + QStringLiteral("=CAST(:") + column + QStringLiteral(" AS VARCHAR(8191))"),
                      Qt::CaseInsensitive);
    }
    where.replace(QStringLiteral("( AND "), QStringLiteral("("));
    where.remove(QStringLiteral("WHERE (     )"));
    return where.trimmed();
}

List_Summary Sql_List_Summary(Connection& c, const QString& fromWhere, const QVariantMap& params,
                              const QString& quantityColumn, const QString& amountColumn)
{
    // Named parameters become positional ones in the order they occur.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    // The rest of the statement is added after arg(), so a percent sign in it, as in a LIKE
    // pattern, is not read as a place marker. The two columns are inserted as SQL text and may be
    // expressions.
    QString sql = QStringLiteral("select count(*), sum(%1), sum(%2) ").arg(quantityColumn, amountColumn) + fromWhere;
    QVariantList values;
    QString bound;
    qsizetype last = 0;
    // Walks through the names from left to right and adds one value for each. "D>=:A and D<=:B and
    // E=:A" becomes "D>=? and D<=? and E=?" with the values of A, B and A, so a name used twice is
    // bound twice.
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        bound += sql.mid(last, m.capturedStart() - last) + u'?';
        last = m.capturedEnd();
        // A name that params does not hold still adds an invalid value, which keeps the values in
        // step with the placeholders.
        QVariant v;
        for (auto p = params.constBegin(); p != params.constEnd(); ++p)
            if (p.key().compare(m.captured(1), Qt::CaseInsensitive) == 0) v = p.value();
        values << v;
    }
    bound += sql.mid(last);
    QSqlQuery q = Sql_Exec(c, bound, values);
    List_Summary s;
    // Without a GROUP BY the database returns one row even for an empty list, with the count 0 and
    // both sums null.
    if (q.next()) {
        s.count = q.value(0).toLongLong();
        s.quantity = Currency::fromVariant(q.value(1));
        s.amount = Currency::fromVariant(q.value(2));
        if (!s.quantity.isZero()) s.averagePrice = s.amount / s.quantity;
    }
    return s;
}

QString Missing_Report_Message(const QString& fileName)
{
    return QStringLiteral("找不到报表文件") + fileName + QStringLiteral("。");
}

QLineEdit* Make_Summary_Box(QWidget* parent, const char* name, bool bold)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setText(QStringLiteral("0.00"));
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
    if (bold) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    return e;
}

// --- record windows ------------------------------------------------------------------

void Add_Date_Strip(QWidget* parent, QBoxLayout* row, QComboBox*& combo, QDateEdit*& from, QDateEdit*& to,
                    const Date_Strip_Names& names)
{
    combo = Make<QComboBox>(parent, names.comboName);
    // The names of the two date boxes are fixed, unlike the combo's, so windows with two strips
    // should tell the boxes apart by the pointers returned.
    from = Make<Date_Box>(parent, "DateEdit_Min");
    to = Make<Date_Box>(parent, "DateEdit_Max");
    Bind_Date_Preset_Combo(combo, from, to);
    auto caption = [parent](const char* name, const QString& text) {
        auto* l = new QLabel(text, parent);
        if (name) l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    if (names.dateCaption) row->addWidget(caption(names.dateLabel, QStringLiteral("日期：")));
    row->addWidget(combo);
    row->addWidget(caption(names.fromLabel, QStringLiteral("从")));
    row->addWidget(from);
    row->addWidget(caption(names.toLabel, QStringLiteral("到")));
    row->addWidget(to);
}

QMenu* Grid_Popup_Menu(QWidget* owner, TDBGrid* grid, const char* name)
{
    auto* menu = Make<QMenu>(owner, name);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position relative to the viewport, so mapping it from the
    // grid itself would shift the menu by the headers. The menu is the context, so the connection
    // ends with it.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [menu, grid](const QPoint& pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
    return menu;
}

QAction* Menu_Entry(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void Add_Export_Print_Entries(QMenu* menu, QAction*& exportEntry, const char* exportName, QAction*& printEntry,
                              const char* printName)
{
    exportEntry = Menu_Entry(menu, exportName, QStringLiteral("导出数据"));
    menu->addSeparator();
    printEntry = Menu_Entry(menu, printName, QStringLiteral("打印报表"));
}

TDataSource* Link_List_Grid(QObject* owner, const char* name, TDataSet* ds, TDBGrid* grid, ReportDataSetSource* report,
                            bool rowSelect)
{
    auto* source = Make<TDataSource>(owner, name);
    source->SetDataSet(ds);
    grid->SetDataSource(source);
    if (rowSelect) grid->SetRowSelect(true);
    if (report) report->setDataSource(source);
    return source;
}

double Window_Width_Share(const QWidget* window, double part)
{
    // A share of 0.15 in a window 1000 pixels wide gives 150; a share of 0.001 would give 1 and is
    // raised to 2.
    return double(std::max(2L, std::lround(part * window->width())));
}

bool Move_On_From_Boxes(QWidget* form, int key, const QList<QWidget*>& boxes)
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w : boxes) {
        // isAncestorOf does not count a widget as its own ancestor, so the box itself is compared
        // separately.
        if (focus == w || (focus && w->isAncestorOf(focus))) {
            Move_Focus_On_Key(form, key, true);
            return true;
        }
    }
    return false;
}

bool Print_List(ReportEngine& report, QWidget* parent, const List_Print& print)
{
    // A page never goes out without the figures it prints.
    Finish_Figures_Reads(parent);
    const bool loaded = print.missingMessage.isEmpty() ? report.load(print.templateFile)
                                                       : report.load(print.templateFile, print.missingMessage);
    if (!loaded) return false;
    if (print.texts)
        for (const auto& t : print.texts()) report.setText(t.first, t.second);
    for (const QString& name : print.numberObjects) report.setNumberFormat(name, print.numberFormat);
    // A paged list holds just the pages read so far, so the remaining rows must be fetched before
    // the preview or they would be missing from the print.
    if (print.fetchAll && print.fetchAll->Active()) print.fetchAll->FetchAll();
    // Has to come before setDataSource, or it would drop the source just given.
    if (print.clearSources) report.clearDataSources();
    report.setDataSource(print.dataSet, print.source);
    report.preview(parent);
    return true;
}
