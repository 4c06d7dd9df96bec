#pragma once
// List windows: module windows whose list page shows the rows of one table in
// a grid, with a toolbar of commands above it and a status line below, and
// whose editor page (TabSheet_Add) adds and edits one row. The employee,
// item, member, supplier, promo-code and gift-card windows are built on it.
//
// TListWindow builds the frame and runs what every list window does the same
// way; a window adds its own buttons, pop-up entries, editor page and rules.
// Components are named after the table T the window lists:
//
//   Panel_Top          toolbar (the window adds its buttons with Tool_Button)
//   PageControl1       pages without tabs: TabSheet_List, then the window's
//                      own pages (Add_Page("TabSheet_Add"))
//   DBGrid_T           the list grid (List_Grid), row numbers in its ID column
//   Panel1, BitBtn_Close   bottom of the list page, "关闭(Esc)"
//   StatusBar1         two panels: counts and current row, hints
//   ZQuery_T           the list query (List_Query), on the shared connection
//   ZQuery1            the work query
//   Datasource_T       links the list to the grid, the status line and the
//                      report data "frDBDataSet_T"
//   PopupMenu_DBGrid   the grid's pop-up menu (the window adds the entries)
//   PopupMenu_Sort, MenuItem_Sort   generated sort entries, rebuilt after
//                      every opening of the list (Sort_Submenu adds
//                      MenuItem_Sort to the grid's pop-up)
//   SpeedButton_Menu_Item   hidden; carries the sort entries' handler
//
// What the base does:
// - creation: the list query on the shared connection, sorted in memory on
//   the sort field; the search dialog finds the list as the target of the
//   window's component name;
// - after every opening of the list: grid set-up (Grid_Columns, then the saved
//   layout when layouts are remembered), the sort entries, List_After_Open;
// - on every change of the current row: the status line (Status_Panels;
//   the default texts while the list is empty or closed);
// - page switching (Show_Page): the list page takes List_Caption and sets up
//   the grid; Page_Shown tells the window; the caption also goes to the main
//   window's show-window entry; the grid layout is saved on a page change
//   and when the window closes;
// - keys: Esc on the list page clicks BitBtn_Close; on an editor page End
//   clicks BitBtn_Save, Insert BitBtn_Save_New, Home BitBtn_Copy_One, Esc
//   BitBtn_Cancel (each only when visible and enabled); Enter, Up and Down
//   move the focus between the inputs of an editor page;
// - Panel_Center of an editor page stays centred in its page;
// - Refresh_Module_Forms reopens the list on the same row;
// - the list opens off the window's thread (Open_List; Open_List_Now only
//   where a caller needs the rows on return);
// - a big table's list is paged (Set_List_Paged, one call before Open_List):
//   the grid reads rows as it scrolls; the search, filter and sort commands
//   narrow and order the statement itself, the search and filter dialogs'
//   off the window's thread (Open_List_Search); the status line's figures come
//   from one aggregate over the same statement (List_Totals); the batch
//   commands (export, print, Delete_Listed_Rows, For_Each_Listed_Key) act on
//   every row of the result, read or not;
// - the standard commands below, which the window binds to its buttons and
//   pop-up entries.
//
// A new list window:
//
//   class Tform_suppliers : public TListWindow, public Suppliers_Entries {
//   public:
//       Tform_suppliers() : TListWindow("form_suppliers", "GONG_YING_SHANG_BIAO") {
//           SpeedButton_Add = Tool_Button("SpeedButton_Add", "添加(&A)", hint, [this] { SpeedButton_AddClick(); });
//           SpeedButton_Search = Tool_Button("SpeedButton_Search", "查询(&S)", hint, [this] { Search_Command(); });
//           ...                                          // editor page on Add_Page("TabSheet_Add")
//           Open_List("Select * from GONG_YING_SHANG_BIAO", "ID");
//       }
//   protected:
//       QString List_Caption() const override { return "供应商列表"; }
//       QList<GridColumnSetup> Grid_Columns() const override { ... }
//       void Status_Panels(QString& first, QString& second) override { ... }
//   };
//   CORVANE_MODULE_WINDOW(Tform_suppliers, form_suppliers, Suppliers_Entries)
//   (with Show_List and Show_Add, the launcher's entry points: window_base/module_entries.h)
#include "window_base/module_form.h"
#include "window_base/window_parts.h"

#include "core/background_query.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "widgets/form_helpers.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class Background_Read;

class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QImage;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

class TListWindow : public TModuleForm {
    Q_OBJECT
    Q_PROPERTY(bool listFilling READ List_Filling)
public:
    TListWindow(const QString& componentName, const QString& table, QWidget* parent = nullptr);
    ~TListWindow() override;

    QString Table_Name() const { return m_table; }

    // --- components ----------------------------------------------------------------
    QWidget* Panel_Top = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_List = nullptr;
    TDBGrid* List_Grid = nullptr;            // DBGrid_<table>
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    Background_Query* List_Query = nullptr;  // ZQuery_<table>
    TZQuery* ZQuery1 = nullptr;
    TDataSource* List_Source = nullptr;      // Datasource_<table>
    QMenu* PopupMenu_DBGrid = nullptr;
    QMenu* PopupMenu_Sort = nullptr;
    QMenu* MenuItem_Sort = nullptr;          // null until Sort_Submenu
    QPushButton* SpeedButton_Menu_Item = nullptr;
    ReportDataSetSource List_Report_Data;    // frDBDataSet_<table>
    ReportEngine frReport1;

    // --- pages ------------------------------------------------------------------------
    // Hides every tab and shows the page (the launcher's way as well).
    void Show_List_Page();
    // Hides every tab and shows the page; its page-shown work runs once.
    void Switch_To_Page(QWidget* page);
    bool On_Page(const QWidget* page) const;
    bool On_List_Page() const { return On_Page(TabSheet_List); }

    // --- the list ------------------------------------------------------------------------
    // Closes the list, sets its statement and its sort (in memory, or the
    // statement's ORDER BY when paged), opens it off the window's thread as
    // Open_List_Search opens a search: the window shows and takes keys while
    // the rows come, Esc stops the read; the grid set-up, the sort entries,
    // List_After_Open and the status line follow once the first rows are
    // there. With keepId, the row of that ID is found (Go_To_Listed_Id) then.
    // params: values of the statement's named parameters.
    void Open_List(const QString& sql, const QString& sortField, const QVariantMap& params = {},
                   const QVariant& keepId = {});
    // Open_List with the rows there on return, read on the window's thread
    // (an engine transaction of its own there): only for a caller that uses
    // the rows at once and says why.
    void Open_List_Now(const QString& sql, const QString& sortField, const QVariantMap& params = {});
    // The list's statement as it stands read again off the window's thread
    // as a command's read is (a save's list, a filter the command goes on
    // with): its first rows there on return, the window waiting meanwhile
    // (quietly, then the notice over it; Esc gives the read up and the list
    // stays closed: false). While the window's opening is still due, the
    // list opens with it instead (false).
    bool Open_List_Waiting();
    // Paged list (the list query reads rows on demand; see above). Closes
    // the list; the next Open_List opens it paged.
    void Set_List_Paged(bool on);
    bool List_Paged() const { return List_Query->Paged(); }
    // Opens the list's statement as it stands (a search's) off the window's
    // thread: the window paints and takes keys meanwhile, the status line
    // says the search is running, the first rows are shown once they are
    // there; Esc stops it in the engine (Stop_List_Search).
    void Open_List_Search(const QVariant& keepId = {});
    bool List_Searching() const { return List_Query->Opening(); }
    // The list is still on its way to the screen: its rows being read, or
    // the count of its status line (which waits for the rows' first paint)
    // still to come.
    bool List_Filling() const { return List_Searching() || List_Counting() || m_statusPending; }
    void Stop_List_Search();
    // Aggregates ("count(*)", "sum(KU_CUN_SHU_LIANG)") over every row of the
    // list as it stands (its statement with its search or filter), in one
    // statement; kept until the list's rows change. Paged or not. Read off
    // the window's thread as a command's read is (Read_Waiting: the notice
    // after a moment, Esc gives it up: empty then).
    QVariantList List_Totals(const QStringList& aggregates);
    // The same aggregates for the status line: those kept for the rows as
    // they stand, else empty while they are read off the window's thread
    // (Start_List_Totals); the status line is shown again once they are in.
    QVariantList Status_Totals(const QStringList& aggregates);
    // The same aggregates read off the window's thread (they read every row
    // the list holds: seconds of the engine's work over a big table). show
    // hears them on the window's thread once they are in, unless a newer
    // call or the window's end came first; kept as List_Totals keeps them
    // (then heard at once). A failed read is told ("读取合计失败，请重新查询。").
    void Start_List_Totals(const QStringList& aggregates, std::function<void(const QVariantList& totals)> show);
    bool List_Totals_Pending() const { return m_listTotalsPending; }
    // Rows of the list: read or not when paged (count(*) of List_Totals).
    qint64 List_Row_Count();
    // The count of a paged list's rows for its status line, read off the
    // window's thread once the first rows are there (Status_Row_Count); the
    // status line says "正在查询..." meanwhile and Esc stops it.
    Background_Query* ZQuery_List_Count = nullptr;
    bool List_Counting() const { return ZQuery_List_Count->Opening(); }
    // The count of the rows listed as the status line shows it; -1 while
    // it is not known.
    qint64 Listed_Count() const { return m_countKey.isEmpty() ? -1 : m_count; }
    // Moves to the row of this ID after a reopen; a paged list looks only
    // among its first rows (false when not found there).
    bool Go_To_Listed_Id(const QVariant& id);
    // The key (ID) of every row of the list, read or not.
    QVariantList Listed_Keys();
    // The key (ID) and the given columns of every row of the list, read or
    // not, in one statement over the list's own: one list per row, the key
    // first.
    QList<QVariantList> Listed_Rows(const QStringList& columns);
    // That statement with its values, to be read on another connection
    // (Read_Listed_Rows: a write off the window's thread reads its rows
    // inside its own transaction).
    struct Listed_Statement {
        QString sql;
        QVariantList values;
        int width = 1;   // the key and the columns
    };
    Listed_Statement Listed_Rows_Statement(const QStringList& columns) const;
    static QList<QVariantList> Read_Listed_Rows(Connection& c, const Listed_Statement& s);
    // Runs f for every row of the list by its key, in one document
    // transaction (rerun whole on an update conflict) on the window's write
    // road (widgets/database_wait.h: f holds what it uses itself); the list
    // is read again afterwards. Returns the number of keys, -1 when the
    // wait was given up.
    int For_Each_Listed_Key(const std::function<void(Connection&, const QVariant& key)>& f);
    // Deletes every row of the list (as searched or filtered) from the
    // table, in one transaction on the window's write road; the number
    // deleted, -1 when the wait was given up.
    int Delete_Listed_Rows();
    QString List_Sql() const { return m_listSql; }
    bool List_Has_Rows() const { return List_Query->Active() && !List_Query->IsEmpty(); }
    // Grid set-up: the columns of Grid_Columns, then the saved layout when
    // layouts are remembered. Only while the grid has columns and the list
    // is open.
    void Setup_Grid();
    // Rebuilds the sort entries from the visible fields.
    void Rebuild_Sort_Menus();
    // The status line for the current row.
    void Update_Status_Line();

    // --- standard commands ----------------------------------------------------------
    // Search dialog on the list (caller key = the table name), from the
    // second field on.
    void Search_Command();
    // Pops the sort entries up at the mouse, 30 pixels left and 12 below.
    void Sort_Command();
    // Handler of the generated sort entries (SpeedButton_Menu_ItemClick).
    void SpeedButton_Menu_ItemClick(QObject* sender);
    // Undoes a search: the list's own statement again, unfiltered, staying
    // on the row with the same ID (a paged list reads it off the window's
    // thread and finds the row when the rows are there).
    void Show_All_Command();
    // CSV export of the shown columns from the given field on.
    void Export_Command(int firstField = 1);
    // CSV import into the list (file dialog; new IDs from the table's
    // generator): a read of the list still running is waited for; a list
    // not open takes nothing (List_Closed_Import_Text).
    void Import_Command();
    static inline const QString List_Closed_Import_Text =
        QStringLiteral("列表没有打开（查询已停止或失败），不能导入。请先显示列表，再导入。");
    // Prints the shown rows through a report template (Print_List): waits
    // for the list and its totals, loads the template (a missing file is
    // reported by the report engine with missingMessage when given), sets
    // the texts of its named objects as texts gives them then, previews.
    // False when not printed. moneyObjects: the value objects shown with
    // Money_Format.
    bool Print_Command(const QString& templateFile, const std::function<List_Print_Texts()>& texts,
                       const QString& missingMessage = QString(), const QStringList& moneyObjects = {});
    // Asks for a value (input box) and moves to the first row whose field
    // equals the trimmed answer, letter case ignored; notFound when none.
    void Locate_Command(const QString& caption, const QString& prompt, const QString& field,
                        const QString& notFound);
    // Deletes the current row after Confirm_Delete's question, unless
    // Delete_Refused says no. Nothing on an empty or closed list.
    void Delete_Command();
    void Go_First_Command();
    void Go_Last_Command();
    // Grid editing on or off (the hidden "编辑模式" entry): when the list is
    // open and not empty, toggles the entry's check mark; checked: no row
    // selection, the grid editable except its row-number column.
    void Edit_Mode_Command(QAction* entry);

    // --- what the main window calls -----------------------------------------------------
    void Reopen_List_Queries() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

protected:
    // --- what a window provides ---------------------------------------------------------
    virtual QString List_Caption() const = 0;
    virtual QList<GridColumnSetup> Grid_Columns() const = 0;
    // After the list opened, the grid was set up and the sort entries rebuilt.
    virtual void List_After_Open() {}
    // The status line of the current row; default: "共 n 项  " and the record number.
    virtual void Status_Panels(QString& first, QString& second);
    // The rows' count for the status line without a read on the window's
    // thread: the rows of a list read whole, a search's own count, or the
    // count read off the window's thread; -1 while that is not known (the
    // count is started then, and the status line is shown again when it
    // arrives).
    qint64 Status_Row_Count();
    // The status line while the count runs (true), as Status_Panels gives it.
    bool Status_Counting_Panels(QString& first, QString& second);
    // Stops a count still running.
    void Stop_List_Count();
    // Asked before the delete question; true when the window refused (and
    // told the user).
    virtual bool Delete_Refused() { return false; }
    // A page became the current page (after the base's own work for it).
    virtual void Page_Shown(QWidget* page) { Q_UNUSED(page); }
    // Enter, Up or Down on an editor page, before the default move between
    // inputs; true when the window moved the focus itself.
    virtual bool Editor_Focus_Key(QWidget* focus, int key) { Q_UNUSED(focus); Q_UNUSED(key); return false; }

    // --- building ----------------------------------------------------------------------
    // A toolbar button (added to Panel_Top in call order) with its status hint.
    QPushButton* Tool_Button(const char* name, const QString& caption, const QString& hint,
                             std::function<void()> handler, bool visible = true);
    // Any other control of the toolbar (a warehouse combo, a label), placed
    // after the buttons added so far.
    void Add_Tool_Widget(QWidget* widget);
    // The date filter of the toolbar: "日期：" with the preset combo
    // (ComboBox_Date), "从" DateEdit_Min, "到" DateEdit_Max, on "本月".
    void Add_Tool_Date_Strip(QComboBox*& combo, QDateEdit*& from, QDateEdit*& to);
    // A total of the list page's foot, its caption and read-only box placed
    // after the totals added so far, in front of the close button.
    void Add_Foot_Total(QLabel*& label, QLineEdit*& box, const char* labelName, const char* boxName, const QString& caption);
    // An entry of a pop-up menu, named, with its handler.
    QAction* Popup_Entry(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler,
                         bool visible = true);
    QAction* Popup_Separator(QMenu* menu, bool visible = true);
    // The "排序" submenu of the grid's pop-up (MenuItem_Sort).
    QMenu* Sort_Submenu(const QString& caption = QStringLiteral("排序"));
    // The entries the grid's pop-up of a list with an editor begins with:
    // "添加" (MenuItem_Add), "编辑" (MenuItem_Edit), "删除" (MenuItem_Delete),
    // "查找" (MenuItem_Locate), "查询" (MenuItem_Search), each running its
    // handler; the sort submenu; "转到" (MenuItem_Go_To) with "最前一条" and
    // "最后一条" (named as given), which go to the first and the last row.
    // Each entry is stored where its pointer points (when not null).
    struct Popup_Head {
        std::function<void()> add, edit, remove, locate, search;
        QAction** addEntry = nullptr;
        QAction** editEntry = nullptr;
        QAction** removeEntry = nullptr;
        QAction** locateEntry = nullptr;
        QAction** searchEntry = nullptr;
        QMenu** goToMenu = nullptr;
        QAction** goFirstEntry = nullptr;
        QAction** goLastEntry = nullptr;
        const char* goFirstName = "MenuItem_Go_To_First";
        const char* goLastName = "MenuItem_Go_To_Last";
    };
    void Popup_Head_Entries(const Popup_Head& head);
    // The buttons at the foot of an editor page, added to row in order: at
    // least 120 pixels wide, reached with Tab and not taken by a click (a
    // click on a save leaves the focus in the box, so the save itself applies
    // the box's rule); each of saves keeps the page (Keep_Button: its boxes are
    // checked by their kinds first) and runs save with its object name.
    void Editor_Foot_Buttons(QBoxLayout* row, const QList<QPushButton*>& buttons, const QList<QPushButton*>& saves,
                             const std::function<void(const QString&)>& save);
    // The editor page TabSheet_Add ("添加") as the list windows lay it out:
    // a column without margins (column) whose area (Panel_Area) takes the
    // room, and in it Panel_Center, a row (row) that begins with the grid of
    // the inputs (inputs).
    void Add_Editor_Page(QWidget*& page, QWidget*& center, QVBoxLayout*& column, QHBoxLayout*& row,
                         QGridLayout*& inputs);
    // A picture box of an editor page shows the picture (nothing for a null one).
    static void Show_Picture(QLabel* box, const QImage& picture);
    // A page of PageControl1 (its tab is never shown).
    QWidget* Add_Page(const char* name, const QString& caption);
    // "  序号：" + record number, then "    " + label + value for each pair.
    QString Status_Pairs(const QList<QPair<QString, QString>>& pairs) const;
    // The editor pages: keys and focus moves act on these pages.
    bool On_Editor_Page() const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setListStatement(const QString& sql, const QString& sortField, const QVariantMap& params);
    void pageChanged();
    void centerEditorPanels();
    // The status line the last change of rows left pending, once.
    void pendingStatusLine();
    // The key of the list's rows (its statement and values) and the count
    // of them read off the window's thread.
    QString listKey() const;
    void startListCount();

    QString m_table;
    QString m_listSql;
    // List_Totals kept for one statement, its values and one state of the rows.
    QString m_totalsKey;
    QString m_sortMenusKey;   // the fields the sort entries were built for
    QVariantList m_totals;
    // Start_List_Totals: its read, the newest call and whether its totals
    // are still to come.
    Background_Read* m_listTotalsRead = nullptr;
    int m_listTotalsRun = 0;
    bool m_listTotalsPending = false;
    // Status_Totals: the totals its read is on its way for (or failed for).
    QString m_statusTotalsKey;
    // Moves on at every change of the list's rows (the totals kept go).
    quint64 m_rowsChanges = 0;
    bool m_statusPending = false;
    // The pending status line waits for the grid's paint (see the constructor).
    bool m_statusWaitsForPaint = false;
    static constexpr int Status_Line_Paint_Wait_Ms = 200;
    QString m_sortField;
    QHBoxLayout* m_toolbar = nullptr;
    int m_footTotals = 0;
    QWidget* m_shownPage = nullptr;
    QString m_countKey;      // the list whose count m_count is; empty: none
    qint64 m_count = 0;
    QString m_countingKey;   // the list being counted, or whose count was stopped
    bool m_countStopped = false;   // Esc stopped the count: none starts until the list is read again
};
