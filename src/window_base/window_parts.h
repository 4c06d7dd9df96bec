#pragma once
// Parts that the module windows share, whether they are list windows with an
// editor page (TListWindow, list_window.h) or record windows that list rows
// over a date range:
//
//   TStatusBar        the two-panel status line (first panel 100 pixels,
//                     centred) with the program's default texts;
//   Status_Hints      the one-line hint a control writes into the status line
//                     while the mouse is over it;
//   Install_Focus_Colors   Look().Edit_Enter_Color / Look().Edit_Exit_Color on focus;
//   Show_Row_Numbers  the grid column of the field "ID" (or "编号") shows the
//                     row's position (1, 2, 3 ...) instead of its value;
//   Build_Sort_Menus / Sort_By_Menu_Entry   the generated sort entries
//                     ("MenuItem_Sort__" + field) and their shared handler;
//   Set_Module_Caption     the window caption, copied to the main window's
//                     show-window entry of the window;
//   the parts of the record windows (rows over a date range, with totals,
//   export and a printed list): the date strip, the grid's pop-up menu and
//   its export and print entries, the grid's data source, the printed list,
//   column widths as shares of the window, Enter through the filter boxes.
#include "core/connection.h"
#include "core/currency.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QAction;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;
class ReportDataSetSource;
class ReportEngine;

// --- status line -------------------------------------------------------------

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // panels: number of panels; the first is firstWidth pixels wide and centred,
    // the last takes the rest.
    explicit TStatusBar(QWidget* parent = nullptr, int panels = 2, int firstWidth = 100);
    int PanelCount() const { return int(m_panels.size()); }
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // First panel Look().Status_Hint_Prefix, second Look().Status_Default_Text.
    void Show_Default_Texts();
private:
    QList<QLabel*> m_panels;
};

// While the mouse is over a control, its hint stands in the status line's
// second panel; leaving the control puts the default texts back.
class Status_Hints : public QObject {
    Q_OBJECT
public:
    explicit Status_Hints(TStatusBar* bar, QObject* parent = nullptr);
    // A status line of the window's own: show puts a hint there, reset puts
    // the window's own texts back.
    Status_Hints(std::function<void(const QString&)> show, std::function<void()> reset, QObject* parent = nullptr);
    // An empty hint: entering changes nothing, leaving still resets.
    void Set(QWidget* control, const QString& hint);
    QString Hint(const QWidget* control) const { return m_hints.value(control); }
    bool Watches(const QWidget* control) const { return m_hints.contains(control); }
    // Moving the mouse over a control shows its hint again (after something
    // else wrote to the status line meanwhile).
    void Set_Follow_Mouse_Moves(bool on) { m_followMoves = on; }
    // Leaving this control leaves the status line as it is (the window
    // handles that leave itself).
    void Keep_On_Leave(QWidget* control) { m_keepOnLeave.insert(control); }
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    QPointer<TStatusBar> m_bar;
    std::function<void(const QString&)> m_show;
    std::function<void()> m_reset;
    bool m_followMoves = false;
    QHash<const QObject*, QString> m_hints;
    QSet<const QObject*> m_keepOnLeave;
};

// --- focus colours -----------------------------------------------------------------

// The control takes Look().Edit_Enter_Color while it has the focus and
// Look().Edit_Exit_Color when it loses it (Color_On_Enter / Color_On_Exit; read-only
// boxes keep their colour). For an editable combo the focus of its line edit
// counts.
void Install_Focus_Colors(QWidget* control);
void Install_Focus_Colors(const QList<QWidget*>& controls);

// --- grid row numbers -------------------------------------------------------------

// True for the field whose grid column shows row numbers: its name, lower-cased,
// is "id" or "编号".
bool Is_Row_Number_Field(const QString& fieldName);
// Makes the row-number column of the grid show each row's position (1 for the
// first row shown) instead of its value; the column cannot be edited in the grid.
void Show_Row_Numbers(TDBGrid* grid);
// The text the grid shows in a cell: the row number in the row-number
// column, the cell's text elsewhere.
QString Grid_Shown_Text(const TDBGrid* grid, int row, int column);

// --- sort entries --------------------------------------------------------------------

// Empties both menus and adds, for every visible field of the dataset in field
// order, an entry captioned with the field's display label: in popup one named
// "MenuItem_Sort__" + field name, in submenu one named "MenuItem_Sort1__" +
// field name (either menu may be null). Every entry runs chosen with itself.
void Build_Sort_Menus(TDataSet* ds, QMenu* popup, QMenu* submenu, std::function<void(QAction*)> chosen);
// The handler of the generated entries: only when the dataset is open and
// not empty and the sender is a menu entry; the field name is the part of the
// entry's name after the first "__"; when it names a field, the dataset is
// sorted on it in memory, ascending. True when sorted.
bool Sort_By_Menu_Entry(TDataSet* ds, QObject* sender);

// --- searches off the window's thread ------------------------------------------------

class Background_Query;
// Opens the query off the window's thread (Background_Query::Open_In_Background)
// with the status line saying so: "正在查询..." and "正在查询，按Esc键停止。".
// A failure puts the default texts back and shows its message; then done
// runs with the error (empty once the rows are there), when given.
void Open_Search_In_Background(Background_Query* query, TStatusBar* bar,
                               std::function<void(const QString& error)> done = {});
// Stops the query's running search in the engine, and its reading on to a
// row (Open_Search_On_Row); the status line says "查询已停止". False when
// none was running (Esc then does what it does otherwise).
bool Stop_Background_Search(Background_Query* query, TStatusBar* bar);
// Waits for the query's running search, the wait cursor up (a row of it is
// asked for); true when the query is open afterwards.
bool Finish_Background_Search(Background_Query* query);
// The generated sort entries' handler for a query that can open off the
// window's thread: a paged query (its sort is its statement's ORDER BY, read
// again from the first row) is sorted and opened again as
// Open_Search_In_Background opens a search; any other is sorted in memory
// as Sort_By_Menu_Entry sorts it. True when sorted or the sorted search
// started.
bool Sort_By_Menu_Entry_In_Background(Background_Query* query, QObject* sender, TStatusBar* bar,
                                      std::function<void(const QString& error)> done = {});

class Background_Read;
// A paged search read again (after a save, "show all") stands on a row
// wherever that row is in the list's order (the row whose field holds
// value). Made as the search starts; once its first rows are there and the
// row is not among them (start), one look off the window's thread says
// whether the list holds it; then the list reads on to it a page per turn of
// the event loop (each page read ahead on the query's own thread), so the
// window paints and takes keys and clicks meanwhile. A new search, the list
// closed or in another order, or the cursor moved by the user stop it, and
// so does deleting it. When it ends ended runs (found: the list stands on
// the row), and it deletes itself later (its object name cleared at once). Until then its
// property "Reading_On_To_Row" is true (for tests to wait on).
class Row_Reach : public QObject {
public:
    Row_Reach(Background_Query* query, TStatusBar* bar, QString field, QVariant value,
              std::function<void(bool found)> ended, QObject* parent);
    const QVariant& value() const { return m_value; }
    // Reading on to the row, or waiting for the search's first rows: a
    // kept row whose search was replaced otherwise (a sort) is no longer.
    bool running() const;
    // Once the search's first rows are there.
    void start();

private:
    void step();
    void end(bool found);
    QPointer<Background_Query> m_query;
    QPointer<TStatusBar> m_bar;
    QString m_field;
    QVariant m_value;
    std::function<void(bool found)> m_ended;
    Background_Read* m_look = nullptr;
    int m_recNo = 0;
    int m_rows = 0;   // rows looked at
    QString m_statement;
    QString m_barText;   // the status line's second panel before the reach
    bool m_started = false;
    bool m_over = false;
};

// Opens the query as Open_Search_In_Background does and stands on the row
// whose field holds value once the rows are there: at once among the rows
// read, else by a Row_Reach (a child of the query, which
// Stop_Background_Search stops too). done as there, with the first rows.
void Open_Search_On_Row(Background_Query* query, TStatusBar* bar, const QString& field, const QVariant& value,
                        std::function<void(const QString& error)> done = {});
// Stands the open list on the row whose field holds value (a find command):
// at once among the rows read, else reading on to it by a Row_Reach as
// Open_Search_On_Row does; found runs once that is known (true: the list
// stands on the row).
void Go_To_Row(Background_Query* query, TStatusBar* bar, const QString& field, const QVariant& value,
               std::function<void(bool found)> found);

// --- documents written off the window's thread ----------------------------------------

// While it lives (a document's save on the window's write road,
// window_base/kept_document.h) the status line says "正在保存..." and
// "正在保存，请稍候。"; its texts are put back afterwards.
class Saving_Shown {
public:
    explicit Saving_Shown(TStatusBar* bar);
    ~Saving_Shown();
    Saving_Shown(const Saving_Shown&) = delete;
    Saving_Shown& operator=(const Saving_Shown&) = delete;

private:
    static const QStringList& savingTexts();
    QPointer<TStatusBar> m_bar;
    QStringList m_before;
};

// --- captions ------------------------------------------------------------------------

// Sets the window's caption and the caption of the main window's show-window
// entry of this window (when the main window exists).
void Set_Module_Caption(QWidget* window, const QString& caption);

// --- list-window searches and summaries --------------------------------------------

// One filter of a search template: the column its clause compares
// ("AND " + column + "=:" + column) and the text of its box.
struct Template_Filter {
    QString column;
    QString boxText;
    bool warehouse = false;     // also dropped when hidden or exactly "所有仓库"
    bool boxVisible = true;
};
// The search-template rule of the document lists: upper-cases the WHERE
// template, removes the clause of every filter whose box is blank or shows an
// "所有" entry, then "( AND " becomes "(" and an emptied "WHERE (     )"
// disappears. The date clause is never removed. The clause of a filter that
// stays compares its column with the text cast to VARCHAR(8191) (a text
// longer than that becomes "1=0", without its parameter).
QString Search_Template_Where(const QString& whereTemplate, const QList<Template_Filter>& filters);
// Whether a filter's clause stays in the statement.
bool Template_Filter_Applies(const Template_Filter& filter);

// The totals of a list, computed by the database over the same FROM and
// WHERE text (and parameters) as the rows shown.
struct List_Summary {
    qint64 count = 0;
    Currency quantity;
    Currency amount;
    Currency averagePrice;   // amount / quantity, 0 when the quantity is 0
};
// fromWhere: "from T where ..." with named parameters in params (by name).
List_Summary Sql_List_Summary(Connection& c, const QString& fromWhere, const QVariantMap& params,
                              const QString& quantityColumn, const QString& amountColumn);

// A summary box: a read-only single-line edit with the button-face colour
// and the text "0.00" (bold when asked), named.
QLineEdit* Make_Summary_Box(QWidget* parent, const char* name, bool bold = false);

// The message of a list print whose template is missing:
// "找不到报表文件" + file name + "。".
QString Missing_Report_Message(const QString& fileName);

// --- record windows ------------------------------------------------------------------

// The date filter of a dated list: the preset combo (ComboBox_Date unless
// named otherwise; choosing a preset fills the boxes), DateEdit_Min and
// DateEdit_Max, created on parent and added to row after the caption "日期："
// (unless dateCaption is off), "从" before the first box and "到" before the
// second. The captions take the object names given (null: none).
struct Date_Strip_Names {
    const char* comboName = "ComboBox_Date";
    const char* dateLabel = nullptr;
    const char* fromLabel = nullptr;
    const char* toLabel = nullptr;
    bool dateCaption = true;
};
void Add_Date_Strip(QWidget* parent, QBoxLayout* row, QComboBox*& combo, QDateEdit*& from, QDateEdit*& to,
                    const Date_Strip_Names& names = {});

// A grid's pop-up menu, named, created on owner: it opens where the grid is
// right-clicked.
QMenu* Grid_Popup_Menu(QWidget* owner, TDBGrid* grid, const char* name);
// A named entry at the end of a menu.
QAction* Menu_Entry(QMenu* menu, const char* name, const QString& caption);
// The entries "导出数据" and "打印报表" of a list's pop-up menu, named, a
// separator between them.
void Add_Export_Print_Entries(QMenu* menu, QAction*& exportEntry, const char* exportName, QAction*& printEntry,
                              const char* printName);

// A named data source on owner that shows the dataset in the grid (whole
// rows selected when rowSelect) and gives its rows to the printed list.
TDataSource* Link_List_Grid(QObject* owner, const char* name, TDataSet* ds, TDBGrid* grid, ReportDataSetSource* report,
                            bool rowSelect = true);

// A column width that is a share of the window's width, in pixels (at least
// 2): the grid of a page not shown yet has no width of its own.
double Window_Width_Share(const QWidget* window, double part);

// Enter (or another move key) in one of the filter boxes, or in a child of
// one: the focus moves on as Move_Focus_On_Key moves it; true when it did.
bool Move_On_From_Boxes(QWidget* form, int key, const QList<QWidget*>& boxes);

// A printed list: waits for the figures its window reads off the thread
// (its totals: Finish_Figures_Reads, core/background_read.h), loads the
// template (a missing one is reported with missingMessage, or the engine's
// own message when that is empty), sets the texts of its named objects, as
// texts gives them once the figures are in, and the number format of the
// value objects, reads every row of fetchAll (a paged list) when given,
// gives the rows of one data set (the data sets given before are dropped
// first when clearSources is set) and shows the preview. False when the
// template is missing.
using List_Print_Texts = QList<QPair<QString, QString>>;
struct List_Print {
    QString templateFile;
    QString missingMessage;
    std::function<List_Print_Texts()> texts;
    QStringList numberObjects;
    QString numberFormat;
    QString dataSet;
    const ReportDataSetSource* source = nullptr;
    TDataSet* fetchAll = nullptr;
    bool clearSources = false;
};
bool Print_List(ReportEngine& report, QWidget* parent, const List_Print& print);
