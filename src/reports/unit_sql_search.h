#pragma once
// The free SQL window Tform_sql_search (global form_sql_search, caption
// "SQL数据查询"): one statement typed by the administrator, its result in a
// grid read on demand, find, sort, export, copy barcode and, behind the
// administrator's password, edit in place.
//
// What runs where. Whether the employee is the administrator is asked of the
// database off the window's thread, on a connection of the program's user
// (with the reader's name and password for anyone else, and for the
// administrator the server's type of the prepared statement); the
// statement counts as running meanwhile. Nothing of a statement is sent on
// the window's thread. The administrator's query is read as the reader's
// is (below), on a connection of the program's user and without the look
// at the grants: the rows arrive as they are read, Esc stops it. Any other
// statement of the administrator runs in its own transaction on a
// connection of its own, waited for as a settled sale is
// (Write_Waiting_In_Background: the windows paint, the notice shows after
// a moment, nothing is given up): it commits whole or not at all. Anyone
// else may run one query only: one SELECT (or WITH ... SELECT) statement,
// judged by its text past comments and quoted text before anything reaches
// the engine; a block (EXECUTE ...), several statements, and any other
// statement are refused. The query runs as the database's reader
// (reader_user.h), a user that may only read the shop's tables and no
// password, on a connection of its own in a thread of its own, in a
// read-only transaction ended before the rows are shown: the window stays
// usable meanwhile, and Esc or closing the window stops the statement in the
// engine. On that connection, once the statement is prepared and before it
// runs, the reader's grants are looked at (one read, Reader_Grants_Held;
// reader_user.h says why there): when the reader holds a grant that lets it
// read a password, no row is fetched, the grant is taken back on a
// connection of the program's user, off the window's thread too
// (Take_Back_Reader_Grants: one transaction, never cancelled in the engine;
// Esc gives it up at once and it commits whole or not at all on its own),
// and the statement is refused with a message naming it; one this till's
// user may not take back refuses every statement, with a message saying who
// must take it back, until it is gone. A query the engine refuses to the
// reader is answered with its reason (it would change data, call a
// procedure, step a generator, or read a table or view the reader may not
// read). Edit mode writes back, by key, only a result of one table that
// holds the table's primary key: with the administrator's password
// confirmed, the key and the statement are read again as the program's user
// off the window's thread (Run_Command_Waiting: Esc gives it up), and each
// edit is written by key on the window's write road (the dataset's, see
// widgets/database_wait.h).
//
// What the window holds. Whoever runs it, a result keeps at most
// Sql_Search_Held_Rows rows and no more than Sql_Search_Held_Bytes of values:
// the status line says where the list was cut and why. A value is measured
// before it is read (a blob by its length, then as its pieces come), never
// read whole first. A new statement and closing the window let go of the
// rows and hand their memory back to the system.
//
// How it shows them. The reader's rows reach the window as they are read,
// at most Sql_Search_Rows_At_Once at a turn of the window's loop, so that
// it paints and takes keys between them; until the last one is there the
// statement counts as running (Esc stops it, the rows shown stay) and the
// result's menu waits. A cell shows the start of a long value (the grid's
// Grid_Cell_Chars at most, painted as far as the cell has room); Enter or a
// double click on a cell shows its whole value (Tform_sql_value).
#include "window_base/module_entries.h"
#include "window_base/module_form.h"

#include "core/connection.h"
#include "core/dataset.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Background_Read;
class Background_Session;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class TDBGrid;
class TDataSet;
class TDataSource;
class TStatusBar;
class TZQuery;

// How long a non-administrator's statement waits for a lock (seconds), and
// how many rows and how many bytes of values a result holds at most.
constexpr int Sql_Search_Lock_Timeout = 3;
constexpr int Sql_Search_Held_Rows = 200000;
constexpr qint64 Sql_Search_Held_Bytes = qint64(64) * 1024 * 1024;
constexpr int Sql_Search_Rows_At_Once = 2000;

// The status line's text for a result cut at `rows` rows (its bound of rows
// or of bytes); empty when nothing was cut.
QString Sql_Search_Cut_Text(Held_Cut cut, int rows);
// Why the engine refused the reader's query, for the user (engineText: the
// engine's own words, never shown; c: the shop database, asked whether a
// view without passwords stands beside a table refused).
QString Sql_Search_Refusal(Connection& c, const QString& engineText);

// The steps of an employee's statement, told on the thread that runs them
// to a hook the tests set (to hold the statement there while they act):
// the employee asked after (administrator or not), then as the reader:
// before and after its connection is opened, the statement prepared, the
// look at the grants passed, the statement run before its first row is
// fetched; and the take-back after a look that found a grant. The
// administrator's query takes the same steps but the look; a statement of
// the administrator that is no query is told Writing as it is sent.
enum class Sql_Search_Step {
    Employee_Read,
    Before_Attach,
    Attached,
    Prepared,
    Looked,
    Before_First_Fetch,
    Taking_Back,
    Writing
};
void Set_Sql_Search_Step_Hook(std::function<void(Sql_Search_Step)> hook);

// The primary key columns of a table, in key order (empty: none).
QStringList Sql_Primary_Key(Connection& c, const QString& table);
// True when some field of the current row shows exactly the text.
bool Row_Shows_Text(const TDataSet& ds, const QString& text);

// What a typed text is, past comments, quoted text and blanks: one query
// (SELECT or WITH first, nothing after a closing ';'), a block or several
// statements (EXECUTE first, or more after a ';'), or another statement.
enum class Typed_Statement { Query, Block, Other };
Typed_Statement Typed_Statement_Kind(const QString& sql);


class Tform_sql_search : public TModuleForm, public Sql_Search_Entries {
    Q_OBJECT
public:
    Tform_sql_search();
    ~Tform_sql_search() override;

    QLineEdit* Edit_SQL = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem_Find = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem_Export = nullptr;
    QAction* MenuItem_Edit_Mode = nullptr;
    QMenu* MenuItem_Sort = nullptr;
    QPushButton* SpeedButton_Menu_Item = nullptr;
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource1 = nullptr;

    void BitBtn_SearchClick();
    void MenuItem_FindClick();
    void MenuItem_Edit_ModeClick();
    void MenuItem_ExportClick();
    void Sort_Click(QObject* sender);
    // True while the result shown is one the reader read.
    bool Result_Is_Guarded() const;
    // True while the reader's statement runs (until its rows are shown).
    bool Statement_Running() const;
    // Stops the reader's statement in the engine (nothing when none runs).
    void Stop_Statement();

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

    // The rows of the result shown now (0 when none is open).
    int Result_Rows() const;
    // Shows the whole value of a cell of the result in a window of its own.
    void Show_Value(int row, int column);

private:
    // The reader's rows read and not yet shown (shared with its thread).
    struct Arriving_Rows;
    void afterOpen();
    void endResult();
    bool resultOpen() const;
    // The result is open and every row of it is there.
    bool resultComplete() const;
    void runAdministratorsChange(const QString& text);
    void runAsReader(const QString& text, const ConnectionParams& params, const std::shared_ptr<Arriving_Rows>& arriving);
    // The query read off the window's thread on a connection of params
    // (the reader's, or the program's own for the administrator), its rows
    // arriving as they are read.
    void runQuery(const QString& text, const ConnectionParams& params, const std::shared_ptr<Arriving_Rows>& arriving);
    void takeBackAndRefuse(const QStringList& held, const std::shared_ptr<Arriving_Rows>& arriving);
    void takeArrivedRows(const std::shared_ptr<Arriving_Rows>& arriving);
    void endArriving();
    // Says in the status line where the result was cut (nothing when it
    // was not).
    void showCut();
    Background_Read* m_read = nullptr;
    // Edit mode's read of the key and of the statement again.
    Background_Session* m_editRead = nullptr;
    std::shared_ptr<Arriving_Rows> m_arriving;   // null when none arrive
    bool m_readerResult = false;
    Held_Cut m_elsewhereCut = Held_Cut::None;   // of rows read off the window's thread
};

extern Tform_sql_search* form_sql_search;
