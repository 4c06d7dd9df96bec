#include "window_base/list_window.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"

#include "core/background_read.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "core/lookup_basics.h"
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "core/user_texts.h"
#include "widgets/date_presets.h"
#include "widgets/form_helpers.h"
#include "core/shop_settings.h"
#include "widgets/unit_search.h"
#include "widgets/date_box.h"

#include <QAbstractButton>
#include <memory>
#include <QAction>
#include <QGridLayout>
#include <QPixmap>
#include <QLabel>
#include <QImage>
#include <QBoxLayout>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TListWindow::TListWindow(const QString& componentName, const QString& table, QWidget* parent)
    : TModuleForm(componentName, parent), m_table(table)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_Top = Make<QWidget>(this, "Panel_Top");
    Panel_Top->setFixedHeight(40);
    m_toolbar = new QHBoxLayout(Panel_Top);
    m_toolbar->setContentsMargins(4, 4, 4, 4);
    m_toolbar->setSpacing(2);
    m_toolbar->addStretch();
    root->addWidget(Panel_Top);

    SpeedButton_Menu_Item = Make<QPushButton>(Panel_Top, "SpeedButton_Menu_Item", QStringLiteral("菜单事件"));
    SpeedButton_Menu_Item->hide();

    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    Hide_All_Tabs(PageControl1);
    PageControl1->setDocumentMode(true);
    root->addWidget(PageControl1, 1);

    TabSheet_List = Add_Page("TabSheet_List", QStringLiteral("列表"));
    auto* listLayout = new QVBoxLayout(TabSheet_List);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    List_Grid = new TDBGrid(TabSheet_List);
    List_Grid->setObjectName(QStringLiteral("DBGrid_") + table);
    listLayout->addWidget(List_Grid, 1);
    Panel1 = Make<QWidget>(TabSheet_List, "Panel1");
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->addStretch();
    BitBtn_Close = Make<QPushButton>(Panel1, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    BitBtn_Close->setMinimumWidth(100);
    bottom->addWidget(BitBtn_Close);
    listLayout->addWidget(Panel1);

    StatusBar1 = new TStatusBar(this);
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);
    Set_Hint(BitBtn_Close, QStringLiteral("点击此按钮，关闭当前窗口。快捷键：Esc。"));
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });

    List_Query = new Background_Query(this);
    List_Query->setObjectName(QStringLiteral("ZQuery_") + table);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    // The totals of the status line are read again once the rows change.
    // Heard before the data source hears of the change: the status line it
    // asks for then waits for the new rows' first paint instead of counting
    // a new list before its rows are shown.
    const auto totalsGo = [this] {
        m_totalsKey.clear();
        ++m_rowsChanges;
    };
    for (auto signal : {&TDataSet::viewReset, &TDataSet::stateChanged}) connect(List_Query, signal, this, totalsGo);
    connect(List_Query, &TDataSet::viewRowRemoved, this, totalsGo);
    connect(List_Query, &TDataSet::viewRowInserted, this, totalsGo);
    List_Source = new TDataSource(this);
    List_Source->setObjectName(QStringLiteral("Datasource_") + table);
    List_Source->SetDataSet(List_Query);
    List_Grid->SetDataSource(List_Source);
    List_Grid->SetRowSelect(true);
    Show_Row_Numbers(List_Grid);
    List_Report_Data.setDataSource(List_Source);

    PopupMenu_DBGrid = Make<QMenu>(this, "PopupMenu_DBGrid");
    PopupMenu_Sort = Make<QMenu>(this, "PopupMenu_Sort");
    List_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List_Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!PopupMenu_DBGrid->isEmpty()) PopupMenu_DBGrid->popup(List_Grid->viewport()->mapToGlobal(pos));
    });

    List_Query->AfterOpen = [this](TDataSet&) {
        // A search's count of its rows is read, never shown.
        if (TField* counted = List_Query->FindField(Search_Count_Field)) counted->SetVisible(false);
        Setup_Grid();
        Rebuild_Sort_Menus();
        // A count stopped before is started again for the list read now.
        m_countingKey.clear();
        m_countStopped = false;
        List_After_Open();
    };
    // The rows' count of a paged list's status line, read off the window's
    // thread; a row deleted or added counts down or up, a list read again is
    // counted again.
    ZQuery_List_Count = new Background_Query(this);
    ZQuery_List_Count->setObjectName(QStringLiteral("ZQuery_List_Count"));
    ZQuery_List_Count->SetReadOnly(true);
    connect(List_Query, &TDataSet::viewReset, this, [this] { m_countKey.clear(); });
    auto rowsChanged = [this](int change) {
        // A count still running read the rows before the change.
        if (List_Counting()) {
            m_countingKey.clear();
            startListCount();
        } else if (!m_countKey.isEmpty()) {
            m_count += change;
        }
    };
    connect(List_Query, &TDataSet::viewRowRemoved, this, [rowsChanged] { rowsChanged(-1); });
    connect(List_Query, &TDataSet::viewRowInserted, this, [rowsChanged] { rowsChanged(1); });
    // A paged list shows its first screen before the totals of its status
    // line are read (an aggregate over every row of the list): while the
    // grid is on the screen, they wait for its paint.
    List_Source->OnDataChange = [this](TDataSource&) {
        if (!List_Paged() || !m_totalsKey.isEmpty() || !List_Has_Rows()) {
            Update_Status_Line();
            return;
        }
        if (m_statusPending) {
            // The rows are painted already: this change's status line now.
            if (!m_statusWaitsForPaint) pendingStatusLine();
            return;
        }
        m_statusPending = true;
        m_statusWaitsForPaint = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_statusWaitsForPaint || !List_Grid->isVisible()) {
                pendingStatusLine();
                return;
            }
            // Should no paint come, the status line is not left behind.
            QTimer::singleShot(Status_Line_Paint_Wait_Ms, this, [this] { pendingStatusLine(); });
        });
    };
    List_Grid->viewport()->installEventFilter(this);

    // Watched only now: the first page is current already, and the window's
    // own part is not built yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { pageChanged(); });

    // The search dialog narrows this window's list.
    const QString name = componentName;
    Register_List_Target(name, [name]() -> ListTarget {
        auto* w = dynamic_cast<TListWindow*>(Find_Module_Form(name));
        if (!w) return {};
        ListTarget t;
        t.query = w->List_Query;
        t.showAllButton = w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton_All"));
        t.openSearch = [w] { w->Open_List_Search(); };
        return t;
    });

    StatusBar1->Show_Default_Texts();
}

TListWindow::~TListWindow()
{
    List_Query->AfterOpen = nullptr;
    List_Source->OnDataChange = nullptr;
}

// --- building ------------------------------------------------------------------------

namespace {
// A button of the tool bar: where the window is too narrow for every
// button at its usual width (a long tool bar on a 1024-pixel screen), the
// buttons give up their padding first and never their caption.
class Tool_Bar_Button : public QPushButton {
public:
    Tool_Bar_Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
    {
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }
    QSize minimumSizeHint() const override
    {
        QSize size = sizeHint();
        size.setWidth(qMin(size.width(), Caption_Width_Of(this)));
        return size;
    }
};
} // namespace

QPushButton* TListWindow::Tool_Button(const char* name, const QString& caption, const QString& hint,
                                      std::function<void()> handler, bool visible)
{
    auto* b = new Tool_Bar_Button(caption, Panel_Top);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    m_toolbar->insertWidget(m_toolbar->count() - 1, b);
    if (handler) connect(b, &QPushButton::clicked, this, [handler] { handler(); });
    if (!hint.isEmpty()) Set_Hint(b, hint);
    b->setVisible(visible);
    return b;
}

void TListWindow::Add_Tool_Widget(QWidget* widget)
{
    if (!widget) return;
    widget->setParent(Panel_Top);
    m_toolbar->insertWidget(m_toolbar->count() - 1, widget);
}

void TListWindow::Add_Tool_Date_Strip(QComboBox*& combo, QDateEdit*& from, QDateEdit*& to)
{
    Add_Tool_Widget(new QLabel(QStringLiteral("日期："), Panel_Top));
    combo = Make<QComboBox>(Panel_Top, "ComboBox_Date");
    Add_Tool_Widget(combo);
    Add_Tool_Widget(new QLabel(QStringLiteral("从"), Panel_Top));
    from = Make<Date_Box>(Panel_Top, "DateEdit_Min");
    Add_Tool_Widget(from);
    Add_Tool_Widget(new QLabel(QStringLiteral("到"), Panel_Top));
    to = Make<Date_Box>(Panel_Top, "DateEdit_Max");
    Add_Tool_Widget(to);
    Bind_Date_Preset_Combo(combo, from, to);
    combo->setCurrentIndex(Date_Preset_This_Month);
    Apply_Date_Preset(combo, from, to);
}

void TListWindow::Add_Foot_Total(QLabel*& label, QLineEdit*& box, const char* labelName, const char* boxName,
                                 const QString& caption)
{
    auto* foot = qobject_cast<QHBoxLayout*>(Panel1->layout());
    label = Make<QLabel>(Panel1, labelName, caption);
    box = Make_Summary_Box(Panel1, boxName);
    foot->insertWidget(m_footTotals++, label);
    foot->insertWidget(m_footTotals++, box);
}

QAction* TListWindow::Popup_Entry(QMenu* menu, const char* name, const QString& caption,
                                  std::function<void()> handler, bool visible)
{
    QAction* a = Menu_Entry(menu, name, caption);
    if (handler) connect(a, &QAction::triggered, this, [handler] { handler(); });
    a->setVisible(visible);
    return a;
}

QAction* TListWindow::Popup_Separator(QMenu* menu, bool visible)
{
    QAction* a = menu->addSeparator();
    a->setVisible(visible);
    return a;
}

QMenu* TListWindow::Sort_Submenu(const QString& caption)
{
    MenuItem_Sort = PopupMenu_DBGrid->addMenu(caption);
    MenuItem_Sort->setObjectName(QStringLiteral("MenuItem_Sort"));
    MenuItem_Sort->menuAction()->setObjectName(QStringLiteral("MenuItem_Sort"));
    return MenuItem_Sort;
}

void TListWindow::Popup_Head_Entries(const Popup_Head& h)
{
    QMenu* m = PopupMenu_DBGrid;
    const auto keep = [](auto** where, auto* made) {
        if (where) *where = made;
    };
    keep(h.addEntry, Popup_Entry(m, "MenuItem_Add", QStringLiteral("添加"), h.add));
    keep(h.editEntry, Popup_Entry(m, "MenuItem_Edit", QStringLiteral("编辑"), h.edit));
    keep(h.removeEntry, Popup_Entry(m, "MenuItem_Delete", QStringLiteral("删除"), h.remove));
    keep(h.locateEntry, Popup_Entry(m, "MenuItem_Locate", QStringLiteral("查找"), h.locate));
    keep(h.searchEntry, Popup_Entry(m, "MenuItem_Search", QStringLiteral("查询"), h.search));
    Sort_Submenu();
    QMenu* goTo = m->addMenu(QStringLiteral("转到"));
    goTo->setObjectName(QStringLiteral("MenuItem_Go_To"));
    keep(h.goToMenu, goTo);
    keep(h.goFirstEntry, Popup_Entry(goTo, h.goFirstName, QStringLiteral("最前一条"), [this] { Go_First_Command(); }));
    keep(h.goLastEntry, Popup_Entry(goTo, h.goLastName, QStringLiteral("最后一条"), [this] { Go_Last_Command(); }));
}

void TListWindow::Editor_Foot_Buttons(QBoxLayout* row, const QList<QPushButton*>& buttons, const QList<QPushButton*>& saves,
                                      const std::function<void(const QString&)>& save)
{
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(120);
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
    }
    for (QPushButton* b : saves) {
        const QString name = b->objectName();
        Keep_Button(b, [save, name] { save(name); });
    }
}

void TListWindow::Add_Editor_Page(QWidget*& page, QWidget*& center, QVBoxLayout*& column, QHBoxLayout*& row,
                                  QGridLayout*& inputs)
{
    page = Add_Page("TabSheet_Add", QStringLiteral("添加"));
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* area = Make<QWidget>(page, "Panel_Area");
    column->addWidget(area, 1);
    center = Make<QWidget>(area, "Panel_Center");
    row = new QHBoxLayout(center);
    inputs = new QGridLayout;
    row->addLayout(inputs);
}

void TListWindow::Show_Picture(QLabel* box, const QImage& picture)
{
    if (picture.isNull()) box->clear();
    else box->setPixmap(QPixmap::fromImage(picture));
}

QWidget* TListWindow::Add_Page(const char* name, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    PageControl1->addTab(page, caption);
    return page;
}

QString TListWindow::Status_Pairs(const QList<QPair<QString, QString>>& pairs) const
{
    QString s = QStringLiteral("  序号：") + QString::number(List_Query->RecNo());
    for (const auto& p : pairs) s += QStringLiteral("    ") + p.first + p.second;
    return s;
}

// --- pages ------------------------------------------------------------------------

bool TListWindow::On_Page(const QWidget* page) const { return page && PageControl1->currentWidget() == page; }

bool TListWindow::On_Editor_Page() const
{
    const QWidget* page = PageControl1->currentWidget();
    return page && page != TabSheet_List;
}

void TListWindow::Show_List_Page() { Switch_To_Page(TabSheet_List); }

void TListWindow::Switch_To_Page(QWidget* page)
{
    if (!page) return;
    m_shownPage = nullptr;
    Show_Page(page->objectName());
    // The page control tells nothing when the page was current already.
    if (m_shownPage != page && PageControl1->currentWidget() == page) pageChanged();
}

void TListWindow::pageChanged()
{
    QWidget* page = PageControl1->currentWidget();
    if (!page) return;
    // Leaving the list: its layout is kept (when layouts are remembered).
    if (isVisible() && List_Query->Active()) Save_Grid_Layout(List_Grid);
    m_shownPage = page;
    if (page == TabSheet_List) {
        Set_Module_Caption(this, List_Caption());
        Setup_Grid();
    }
    centerEditorPanels();
    Page_Shown(page);
}

void TListWindow::centerEditorPanels()
{
    const auto panels = PageControl1->findChildren<QWidget*>(QStringLiteral("Panel_Center"));
    for (QWidget* p : panels) {
        QWidget* parent = p->parentWidget();
        if (!parent) continue;
        if (!parent->property("corvane_centres").toBool()) {
            parent->setProperty("corvane_centres", true);
            parent->installEventFilter(this);
        }
        Center_In_Parent(p);
    }
}

void TListWindow::showEvent(QShowEvent* event)
{
    TModuleForm::showEvent(event);
    Setup_Grid();
    centerEditorPanels();
}

void TListWindow::resizeEvent(QResizeEvent* event)
{
    TModuleForm::resizeEvent(event);
    Setup_Grid();
}

void TListWindow::pendingStatusLine()
{
    if (!m_statusPending) return;
    m_statusPending = false;
    m_statusWaitsForPaint = false;
    Update_Status_Line();
}

bool TListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The grid paints its rows now; the status line's totals come after.
    if (event->type() == QEvent::Paint && m_statusWaitsForPaint && watched == List_Grid->viewport()) {
        m_statusWaitsForPaint = false;
        QTimer::singleShot(0, this, [this] { pendingStatusLine(); });
    }
    if (event->type() == QEvent::Resize && watched->property("corvane_centres").toBool()) {
        if (auto* w = qobject_cast<QWidget*>(watched))
            if (auto* p = w->findChild<QWidget*>(QStringLiteral("Panel_Center"), Qt::FindDirectChildrenOnly))
                Center_In_Parent(p);
    }
    return TModuleForm::eventFilter(watched, event);
}

// --- the list ------------------------------------------------------------------------

void TListWindow::setListStatement(const QString& sql, const QString& sortField, const QVariantMap& params)
{
    m_listSql = sql;
    m_sortField = sortField;
    List_Query->Close();
    List_Query->SetSQL(sql);
    if (!params.isEmpty()) List_Query->SetParams(params);
    List_Query->Sort(sortField, TSortType::Ascending);
}

void TListWindow::Open_List(const QString& sql, const QString& sortField, const QVariantMap& params,
                            const QVariant& keepId)
{
    setListStatement(sql, sortField, params);
    Open_List_Search(keepId);
}

void TListWindow::Open_List_Now(const QString& sql, const QString& sortField, const QVariantMap& params)
{
    setListStatement(sql, sortField, params);
    List_Query->Open();
}

namespace {
void Keep_Row(TListWindow* window, const QVariant& id);
void Reach_Kept_Row(TListWindow* window);
bool Stop_Row_Reach(TListWindow* window);
QVariant Kept_Row_Id(const TListWindow* window);
} // namespace

bool TListWindow::Open_List_Waiting()
{
    if (Window_Opening_Pending(this)) {
        Open_List_Search();
        return false;
    }
    Stop_Row_Reach(this);
    Database_Wait wait(this, Command_Waiting_Text());
    // A given-up opening is cancelled: its done never runs after the wait.
    bool opened = false;
    bool heard = false;
    Open_Search_In_Background(List_Query, StatusBar1, [&wait, &opened, &heard](const QString& error) {
        heard = true;
        opened = error.isEmpty();
        wait.End();
    });
    if (!heard && !List_Query->Opening()) return List_Query->Active();
    if (!wait.Wait([this] { Stop_List_Search(); })) return false;
    return opened && List_Query->Active();
}

void TListWindow::Open_List_Search(const QVariant& keepId)
{
    // Asked while the window opens: once its opening has filled it (its
    // gate let the employee in, the boxes the search reads are filled).
    if (Window_Opening_Pending(this)) {
        Read_And_Fill(this, {}, [this, keepId] { Open_List_Search(keepId); });
        return;
    }
    Stop_Row_Reach(this);
    if (!keepId.isValid() || keepId.isNull()) {
        Open_Search_In_Background(List_Query, StatusBar1);
        return;
    }
    // The row is kept from now on: a show-all or refresh while the rows are
    // still coming keeps it as well.
    Keep_Row(this, keepId);
    Open_Search_In_Background(List_Query, StatusBar1, [this, keepId](const QString& error) {
        if (!error.isEmpty() || !List_Query->Active()) {
            Stop_Row_Reach(this);
            return;
        }
        // Among the first rows, or further down the list's order: then the
        // list shows at once and reads on to the row.
        if (List_Paged() && List_Query->CanFetchMore()) {
            if (List_Query->Locate_Within(QStringLiteral("ID"), keepId, List_Query->ViewRowCount())) Stop_Row_Reach(this);
            else Reach_Kept_Row(this);
            return;
        }
        Stop_Row_Reach(this);
        Go_To_Listed_Id(keepId);
    });
}

void TListWindow::Stop_List_Search()
{
    const bool searching = Stop_Background_Search(List_Query, StatusBar1);
    if (Stop_Row_Reach(this) && !searching) {
        StatusBar1->Show_Default_Texts();
        StatusBar1->SetPanelText(0, QStringLiteral("查询已停止"));
    }
}

namespace {
// The row a list read again stands on: the one it is still on its way to,
// else the current one.
QVariant Listed_Place(const TListWindow* w)
{
    const QVariant kept = Kept_Row_Id(w);
    if (kept.isValid()) return kept;
    if (w->List_Has_Rows() && w->List_Query->FindField(QStringLiteral("ID")))
        return w->List_Query->FieldValue(QStringLiteral("ID"));
    return {};
}
} // namespace

void TListWindow::Set_List_Paged(bool on)
{
    List_Query->SetPaged(on);
    // The search and filter commands wrap the statement: rows are still
    // written to the window's table.
    List_Query->SetTableName(on ? m_table : QString());
}

namespace {
// The list's statement without its order, and its parameter values in
// order of the markers ('?' in place of every ":NAME").
QString listStatement(const TZQuery& q, QVariantList& values)
{
    return Sql_Positional(TZQuery::Without_Order_By(q.SQL()), [&q, &values](const QString& name) {
        values << q.ParamByName(name)->Value();
    });
}

// A paged list read again (after a save, "show all") stands on the row it
// stood on wherever that row is in the list's order (Row_Reach,
// window_parts.h): kept from the search's start, the status line put back
// when it ends; Esc and the window's end stop it too.
const QString List_Row_Reach = QStringLiteral("List_Row_Reach");

Row_Reach* Row_Reach_Of(const TListWindow* window)
{
    return window->findChild<Row_Reach*>(List_Row_Reach, Qt::FindDirectChildrenOnly);
}

void Keep_Row(TListWindow* window, const QVariant& id)
{
    Stop_Row_Reach(window);
    auto* reach = new Row_Reach(window->List_Query, window->StatusBar1, QStringLiteral("ID"), id,
                                [window](bool) { window->Update_Status_Line(); }, window);
    reach->setObjectName(List_Row_Reach);
}

void Reach_Kept_Row(TListWindow* window)
{
    if (Row_Reach* reach = Row_Reach_Of(window)) reach->start();
}

bool Stop_Row_Reach(TListWindow* window)
{
    Row_Reach* reach = Row_Reach_Of(window);
    if (!reach) return false;
    delete reach;
    return true;
}

QVariant Kept_Row_Id(const TListWindow* window)
{
    const Row_Reach* reach = Row_Reach_Of(window);
    return reach && reach->running() ? reach->value() : QVariant();
}
} // namespace

namespace {
// The statement of aggregates over every row of the list as it stands, its
// values, and the key its totals are kept under.
struct Totals_Statement {
    QString sql;
    QVariantList values;
    QString key;
};

Totals_Statement totalsStatement(const TZQuery& list, const QStringList& aggregates)
{
    Totals_Statement t;
    const QString inner = listStatement(list, t.values);
    t.key = aggregates.join(QLatin1Char('|')) + QLatin1Char('\n') + inner;
    for (const QVariant& v : t.values) t.key += QLatin1Char('\n') + v.toString();
    t.sql = QStringLiteral("select ") + aggregates.join(QStringLiteral(", ")) + QStringLiteral(" from (") + inner
            + QStringLiteral(") L");
    return t;
}
} // namespace

QVariantList TListWindow::List_Totals(const QStringList& aggregates)
{
    const Totals_Statement t = totalsStatement(*List_Query, aggregates);
    if (t.key == m_totalsKey) return m_totals;
    auto found = std::make_shared<Lookup_Rows>();
    if (!Read_Waiting(this, [found, sql = t.sql, values = t.values](Connection& c) { *found = Read_Small(c, sql, values, 1); }))
        return {};
    QVariantList totals;
    if (!found->rows.isEmpty())
        for (int i = 0; i < aggregates.size(); ++i) totals << found->rows.constFirst().value(i);
    m_totals = totals;
    m_totalsKey = t.key;
    return totals;
}

QVariantList TListWindow::Status_Totals(const QStringList& aggregates)
{
    const Totals_Statement t = totalsStatement(*List_Query, aggregates);
    if (t.key == m_totalsKey) return m_totals;
    // One read for these rows: a failed one (told) is not asked again
    // until the rows change.
    const QString asked = t.key + QStringLiteral("\n#") + QString::number(m_rowsChanges);
    if (asked == m_statusTotalsKey) return {};
    m_statusTotalsKey = asked;
    Start_List_Totals(aggregates, [this](const QVariantList&) { Update_Status_Line(); });
    return {};
}

void TListWindow::Start_List_Totals(const QStringList& aggregates, std::function<void(const QVariantList&)> show)
{
    const Totals_Statement t = totalsStatement(*List_Query, aggregates);
    const QString key = t.key;
    ++m_listTotalsRun;
    if (key == m_totalsKey) {
        if (m_listTotalsRead) m_listTotalsRead->cancel();
        m_listTotalsPending = false;
        show(m_totals);
        return;
    }
    if (!m_listTotalsRead) m_listTotalsRead = new Background_Read(this);
    m_listTotalsPending = true;
    const int columns = int(aggregates.size());
    Start_Totals_Read<QVariantList>(
        *m_listTotalsRead, m_listTotalsRun, m_listTotalsPending,
        [sql = t.sql, values = t.values, columns](Connection& c) {
            QSqlQuery q = Sql_Exec(c, sql, values);
            QVariantList totals;
            if (Fetch_Next(q))
                for (int i = 0; i < columns; ++i) totals << q.value(i);
            return totals;
        },
        [this, key, rows = m_rowsChanges, show = std::move(show)](const QVariantList& totals) {
            // Kept only for the rows they were read of.
            if (rows == m_rowsChanges) {
                m_totals = totals;
                m_totalsKey = key;
            }
            show(totals);
        });
}

qint64 TListWindow::List_Row_Count()
{
    if (!List_Query->Active()) return 0;
    if (!List_Paged()) return List_Query->RecordCount();
    // A search counted its rows in the same pass.
    if (TField* counted = List_Query->FindField(Search_Count_Field))
        return List_Query->IsEmpty() ? 0 : counted->AsLargeInt();
    return List_Totals({QStringLiteral("count(*)")}).value(0).toLongLong();
}

TListWindow::Listed_Statement TListWindow::Listed_Rows_Statement(const QStringList& columns) const
{
    Listed_Statement s;
    const QString inner = listStatement(*List_Query, s.values);
    QString select = QStringLiteral("select L.ID");
    for (const QString& column : columns) select += QStringLiteral(", L.") + column;
    s.sql = select + QStringLiteral(" from (") + inner + QStringLiteral(") L");
    s.width = int(columns.size()) + 1;
    return s;
}

QList<QVariantList> TListWindow::Read_Listed_Rows(Connection& c, const Listed_Statement& s)
{
    QSqlQuery q = Sql_Exec(c, s.sql, s.values);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(s.width);
        for (int i = 0; i < s.width; ++i) row << q.value(i);
        rows << row;
    }
    if (q.lastError().isValid()) throw Db_Error(q.lastError());
    return rows;
}

QList<QVariantList> TListWindow::Listed_Rows(const QStringList& columns)
{
    return Read_Listed_Rows(List_Query->GetConnection(), Listed_Rows_Statement(columns));
}

QVariantList TListWindow::Listed_Keys()
{
    QVariantList keys;
    for (const QVariantList& row : Listed_Rows({})) keys << row.value(0);
    return keys;
}

int TListWindow::For_Each_Listed_Key(const std::function<void(Connection&, const QVariant& key)>& f)
{
    const Listed_Statement listed = Listed_Rows_Statement({});
    auto count = std::make_shared<int>(0);
    if (!Run_Write_Waiting([listed, f, count](Connection& c) {
            Write_Document(c, [&] {
                // The keys read inside the transaction: a rerun reads them afresh.
                const QList<QVariantList> rows = Read_Listed_Rows(c, listed);
                *count = int(rows.size());
                for (const QVariantList& row : rows) f(c, row.value(0));
            });
        }))
        return -1;
    if (List_Query->Active()) {
        const QVariant place = Listed_Place(this);
        if (Open_List_Waiting()) Go_To_Listed_Id(place);
    }
    return *count;
}

namespace {
// The conditions of a list statement over one table: "select * from TABLE
// [where W]" narrowed by any number of "select * from (...) L where C"
// (TZQuery::Narrow_Statement). False when the statement has another shape.
// The conditions come in the order of the statement's text, so its
// parameter markers keep their order.
bool listConditions(const QString& sql, const QString& table, QStringList& conditions)
{
    static const QRegularExpression narrowed(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s*\\((.*)\\)\\s*L\\s+where\\s+(.*?);?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression plain(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*(?:where\\s+(.*?))?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList outer;   // outermost first
    QString text = TZQuery::Without_Order_By(sql);
    for (;;) {
        const QRegularExpressionMatch m = narrowed.match(text);
        if (!m.hasMatch()) break;
        outer.prepend(m.captured(2).trimmed());
        text = TZQuery::Without_Order_By(m.captured(1));
    }
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch() || m.captured(1).compare(table, Qt::CaseInsensitive) != 0) return false;
    conditions.clear();
    if (!m.captured(2).trimmed().isEmpty()) conditions << m.captured(2).trimmed();
    conditions << outer;
    return true;
}
} // namespace

int TListWindow::Delete_Listed_Rows()
{
    const TZQuery& q = *List_Query;
    // One DELETE over the list's own WHERE (its table named L, as the
    // narrowing conditions name it), so it runs on the same indexes as the
    // list; a statement of another shape deletes by the keys it lists.
    QString sql;
    QStringList conditions;
    if (listConditions(q.SQL(), m_table, conditions)) {
        sql = QStringLiteral("delete from ") + m_table + QStringLiteral(" L");
        if (!conditions.isEmpty())
            sql += QStringLiteral(" where (") + conditions.join(QStringLiteral(") and (")) + QStringLiteral(")");
    } else {
        sql = QStringLiteral("delete from ") + m_table + QStringLiteral(" where ID in (select L.ID from (") +
              TZQuery::Without_Order_By(q.SQL()) + QStringLiteral(") L)");
    }
    QVariantList values;
    sql = Sql_Positional(sql, [&q, &values](const QString& name) { values << q.ParamByName(name)->Value(); });
    auto deleted = std::make_shared<int>(0);
    if (!Run_Write_Waiting([sql, values, deleted](Connection& w) {
            Write_Document(w, [&] { *deleted = Sql_Exec(w, sql, values).numRowsAffected(); });
        }))
        return -1;
    if (List_Query->Active()) Open_List_Waiting();
    return *deleted;
}

void TListWindow::Setup_Grid()
{
    if (!List_Grid || List_Grid->ColumnCount() < 1 || !List_Query->Active()) return;
    Setup_Grid_Columns(List_Grid, Grid_Columns(), true);
}

void TListWindow::Rebuild_Sort_Menus()
{
    // A list read again with the same fields shown keeps its entries.
    QString key = QString::number(quintptr(MenuItem_Sort), 16);
    int shown = 0;
    if (List_Query->Active()) {
        for (int i = 0; i < List_Query->FieldCount(); ++i) {
            const TField* f = List_Query->Fields(i);
            if (!f->Visible()) continue;
            key += QLatin1Char('\n') + f->FieldName() + QLatin1Char('\t') + f->DisplayLabel();
            ++shown;
        }
    }
    if (key == m_sortMenusKey && PopupMenu_Sort->actions().size() == shown
        && (!MenuItem_Sort || MenuItem_Sort->actions().size() == shown))
        return;
    Build_Sort_Menus(List_Query, PopupMenu_Sort, MenuItem_Sort,
                     [this](QAction* entry) { SpeedButton_Menu_ItemClick(entry); });
    m_sortMenusKey = key;
}

void TListWindow::Update_Status_Line()
{
    if (!List_Query->Active()) return;
    if (List_Query->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    QString first, second;
    Status_Panels(first, second);
    StatusBar1->SetPanelText(0, first);
    StatusBar1->SetPanelText(1, second);
}

void TListWindow::Status_Panels(QString& first, QString& second)
{
    const qint64 count = Status_Row_Count();
    if (count < 0 && Status_Counting_Panels(first, second)) return;
    // Stopped or failed: the count is not known.
    first = count < 0 ? StatusBar1->PanelText(0) : QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 项  ");
    second = Status_Pairs({});
}

qint64 TListWindow::Status_Row_Count()
{
    if (!List_Query->Active()) return 0;
    // A list read whole, or a search that counted its rows in its own pass.
    if (!List_Paged() || List_Query->FindField(Search_Count_Field)) return List_Row_Count();
    if (!List_Query->CanFetchMore()) return List_Query->RecordCount();   // every row is here
    if (!m_countKey.isEmpty() && m_countKey == listKey()) return m_count;
    startListCount();
    return -1;
}

bool TListWindow::Status_Counting_Panels(QString& first, QString& second)
{
    if (!List_Counting()) return false;
    first = QStringLiteral("正在查询...");
    second = QStringLiteral("正在查询，按Esc键停止。");
    return true;
}

QString TListWindow::listKey() const
{
    if (!List_Query->Active()) return QString();
    QString key = List_Query->SQL();
    for (int i = 0; i < List_Query->ParamCount(); ++i) key += QLatin1Char('\n') + List_Query->Params(i)->Value().toString();
    return key;
}

void TListWindow::startListCount()
{
    const QString key = listKey();
    if (key.isEmpty() || key == m_countKey || key == m_countingKey || m_countStopped) return;
    Stop_List_Count();
    m_countingKey = key;
    // The list's own statement and values, its order dropped.
    ZQuery_List_Count->SetSQL(QStringLiteral("select count(*) as N from (") + TZQuery::Without_Order_By(List_Query->SQL())
                              + QStringLiteral(") L"));
    for (int i = 0; i < List_Query->ParamCount(); ++i)
        if (TParam* p = ZQuery_List_Count->FindParam(List_Query->Params(i)->Name())) p->SetValue(List_Query->Params(i)->Value());
    Open_Search_In_Background(ZQuery_List_Count, StatusBar1, [this, key](const QString& error) {
        // A failure is told; the count stays unknown until the list is read
        // again.
        if (!error.isEmpty()) return;
        const qint64 n = ZQuery_List_Count->FieldByName(QStringLiteral("N"))->AsLargeInt();
        ZQuery_List_Count->Close();
        if (key != listKey()) return;   // another list meanwhile
        m_count = n;
        m_countKey = key;
        m_countingKey.clear();
        Update_Status_Line();
    });
}

void TListWindow::Stop_List_Count()
{
    ZQuery_List_Count->Cancel_Opening();
    ZQuery_List_Count->Close();
    m_countingKey.clear();
}

// --- standard commands ----------------------------------------------------------

void TListWindow::Search_Command()
{
    // The dialog offers the list's columns: a list still being searched is
    // waited for, one not open is read first off the window's thread; given
    // up, no dialog shows.
    if (List_Query->Opening()) {
        if (!Finish_Background_Search(List_Query)) return;
    } else if (!List_Query->Active() && !Open_List_Waiting()) {
        return;
    }
    Open_Search_Dialog(List_Query, m_table, 1);
}

void TListWindow::Sort_Command() { PopupMenu_Sort->popup(QCursor::pos() + QPoint(-30, 12)); }

void TListWindow::SpeedButton_Menu_ItemClick(QObject* sender)
{
    // A paged list's sort reads the table again in the new order: off the
    // window's thread, as a search.
    Sort_By_Menu_Entry_In_Background(List_Query, sender, StatusBar1);
}

void TListWindow::Show_All_Command()
{
    const QVariant id = Listed_Place(this);
    List_Query->SetFiltered(false);
    List_Query->Close();
    List_Query->SetSQL(m_listSql);
    if (List_Paged()) {
        Open_List_Search(id);
        return;
    }
    if (Open_List_Waiting()) Go_To_Listed_Id(id);
}

bool TListWindow::Go_To_Listed_Id(const QVariant& id)
{
    if (!id.isValid() || id.isNull() || id.toInt() == 0 || !List_Query->Active()) return false;
    // A paged list keeps its place only near the top: reading a million rows
    // up to a row deep down is no reason to wait; it starts at the top then.
    if (List_Paged()) return List_Query->Locate_Within(QStringLiteral("ID"), id, Paged_Keep_Place_Rows);
    return List_Query->Locate(QStringLiteral("ID"), id);
}

void TListWindow::Export_Command(int firstField)
{
    // Every row of the list, not only those read so far; a search still
    // running is waited for.
    Finish_Background_Search(List_Query);
    if (List_Query->Active()) List_Query->FetchAll();
    Export_Csv(*List_Query, firstField, windowTitle());
}

void TListWindow::Import_Command()
{
    // The rows go into the list: a read still running is waited for; a list
    // that is not open (its read was stopped or failed) takes none.
    if (!Finish_Background_Search(List_Query)) {
        Show_Message(List_Closed_Import_Text);
        return;
    }
    Import_Csv_Dialog(*List_Query, m_table);
}

bool TListWindow::Print_Command(const QString& templateFile, const std::function<List_Print_Texts()>& texts,
                                const QString& missingMessage, const QStringList& moneyObjects)
{
    Finish_Background_Search(List_Query);
    List_Print print;
    print.templateFile = templateFile;
    print.missingMessage = missingMessage;
    print.texts = texts;
    print.numberObjects = moneyObjects;
    print.numberFormat = Settings().Money_Format;
    print.dataSet = QStringLiteral("frDBDataSet_") + m_table;
    print.source = &List_Report_Data;
    print.fetchAll = List_Query;
    return Print_List(frReport1, this, print);
}

void TListWindow::Locate_Command(const QString& caption, const QString& prompt, const QString& field,
                                 const QString& notFound)
{
    QString answer;
    if (!Input_Box(caption, prompt, answer, InputKind::Code)) return;
    const QString wanted = answer.trimmed();
    if (wanted.isEmpty()) return;
    if (!List_Query->Active() && !Open_List_Waiting()) return;
    if (List_Query->IsEmpty() || !List_Query->Locate(field, wanted, loCaseInsensitive)) Show_Message(notFound);
}

void TListWindow::Delete_Command()
{
    if (!List_Has_Rows()) return;
    if (Delete_Refused()) return;
    Confirm_Delete(List_Query);
}

void TListWindow::Go_First_Command() { Go_First(List_Query); }

void TListWindow::Go_Last_Command() { Go_Last(List_Query); }

void TListWindow::Edit_Mode_Command(QAction* entry)
{
    if (!entry) return;
    if (!List_Has_Rows()) {
        // The entry toggled itself when it was chosen: nothing to switch.
        entry->setChecked(false);
        List_Grid->SetRowSelect(true);
        List_Grid->SetReadOnly(true);
        return;
    }
    const bool editing = entry->isChecked();
    List_Grid->SetRowSelect(!editing);
    List_Grid->SetReadOnly(!editing);
}

// --- what the main window calls -----------------------------------------------------

void TListWindow::Reopen_List_Queries()
{
    // A paged list is read again off the window's thread, found on its row
    // by ID once the rows are there; a list read whole is read again off it
    // as well, on its row by ID when the rows are there.
    if (!List_Query->SQL().contains(QLatin1String("select"), Qt::CaseInsensitive)) return;
    const QVariant id = Listed_Place(this);
    if (!List_Paged()) {
        List_Query->SetFiltered(false);
        List_Query->Close();
        if (Open_List_Waiting()) Go_To_Listed_Id(id);
        return;
    }
    List_Query->SetFiltered(false);
    List_Query->Close();
    Open_List_Search(id);
}

bool TListWindow::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (On_List_Page()) {
        if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // A search or count running (or the list reading on to the row
            // it stood on) is stopped first; the next Esc closes.
            const bool countStopped = Stop_Background_Search(ZQuery_List_Count, StatusBar1);
            if (countStopped) m_countStopped = true;
            if (List_Searching() || Kept_Row_Id(this).isValid()) {
                Stop_List_Search();
                return true;
            }
            if (countStopped) return true;
            return Click_Control(QStringLiteral("BitBtn_Close"));
        }
        return false;
    }
    if (!On_Editor_Page()) return false;
    // Home moves the caret in a box that holds text (the copy stays on its button); End saves from any box.
    if (Text_Box_Keeps_Key(event)) return false;
    QWidget* page = PageControl1->currentWidget();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        const char* button = nullptr;
        switch (key) {
        case Qt::Key_End: button = "BitBtn_Save"; break;
        case Qt::Key_Insert: button = "BitBtn_Save_New"; break;
        case Qt::Key_Home: button = "BitBtn_Copy_One"; break;
        case Qt::Key_Escape: button = "BitBtn_Cancel"; break;
        default: break;
        }
        if (button) {
            auto* b = page->findChild<QAbstractButton*>(QString::fromLatin1(button));
            if (!b || !b->isVisible() || !b->isEnabled()) return key == Qt::Key_Escape;
            b->click();
            return true;
        }
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (mods != Qt::NoModifier || !(enter || key == Qt::Key_Up || key == Qt::Key_Down)) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !page->isAncestorOf(focus)) return false;
    if (Editor_Focus_Key(focus, key)) return true;
    if (enter) {
        // A tick or a choice walks on as the boxes do; Enter presses a button.
        if (auto* b = qobject_cast<QAbstractButton*>(focus);
            b && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) {
            b->click();
            return true;
        }
    }
    Move_Focus_On_Key(page, key, true);
    return QApplication::focusWidget() != focus;
}

void TListWindow::FormClose()
{
    if (List_Query->Active()) Save_Grid_Layout(List_Grid);
}
