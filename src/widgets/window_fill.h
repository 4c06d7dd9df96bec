#pragma once
// What fills a window's controls from the database (a box's pick list, the
// warehouses, the staff, the shop's settings), read off the window's
// thread. read runs on a connection of the window's own (a kept
// Background_Session, its child) on a thread of its own and keeps what it
// read in what it holds itself (a shared pointer); fill then runs on the
// window's thread, while the window is there.
//
//   auto names = std::make_shared<QStringList>();
//   Read_And_Fill(this, [names](Connection& c) { *names = Warehouse_Box_Names(c); },
//                 [this, names] { Fill_Warehouse_Combo(ComboBox_CANG_KU, *names, true); });
//
// The reads added while the window is made and shown are its opening. They
// run together, one after another, as the window first shows (TModuleForm
// and TDialogForm run them at the end of their first show, so that show()
// returns with the window filled; Run_Window_Opening), or at the next turn
// of the event loop for a window nobody runs them for; the opening waits
// for them as a command does (database_wait.h: quietly up to
// Quiet_Wait_Ms, then with the notice over the window, Esc gives the
// opening up and the window closes). Then their fills run, in the order the
// reads were added (a fill with no read keeps its place in that order: work
// that needs the filled boxes). A read that fails closes the window with its
// message.
//
// A read added once the window has opened (an activation's fresh lists, a
// page's boxes) is waited for as a command's read is (Run_Command_Waiting:
// quietly, then with the notice over the window; Esc gives it up), then it
// fills; one added while another waits runs after it. One that fails or is
// given up leaves its controls as they were.
#include "core/connection.h"

#include <functional>
#include <memory>

class QWidget;

void Read_And_Fill(QWidget* window, std::function<void(Connection& c)> read, std::function<void()> fill);

// The window's gate, asked first on the opening's connection (a right the
// database holds): the refusal's text, or empty when it lets the employee
// in. A refusal says so (its text through the dialog service), nothing is
// filled and the window closes. Set before the window first shows.
void Set_Window_Opening_Gate(QWidget* window, std::function<QString(Connection& c)> gate);

// Runs the window's opening now, if it has not run: true once its fills
// have run (also when it had nothing to read), false when it was refused,
// given up or failed (the window is closing).
bool Run_Window_Opening(QWidget* window);

// True while the window's opening has not been filled: what must follow
// the opening (a list's search) is added as a fill of its own then.
bool Window_Opening_Pending(const QWidget* window);

// True while a read of the window has not filled yet (its opening due or
// under way, a later read not yet filled): for tests.
bool Window_Fills_Pending(const QWidget* window);

// The window whose fills a control's are: the control's module window or
// dialog (the nearest of it and its parents that is a window, or that a
// frame of the main window hosts).
QWidget* Fill_Window_Of(QWidget* control);

// Read_And_Fill with a value: read returns it (on the read's thread), fill
// takes it (on the window's).
template <class T, class Read, class Fill>
void Read_Value_And_Fill(QWidget* window, Read read, Fill fill)
{
    auto value = std::make_shared<T>();
    Read_And_Fill(
        window, [value, read](Connection& c) { *value = read(c); }, [value, fill] { fill(*value); });
}

class TZQuery;

// Read_And_Fill of a dataset: its statement and parameters as they stand
// now (Query_Read, window_reads.h) read off the thread, the query opened on
// the rows on the window's thread, then after (if any). A query whose
// statement changed meanwhile is left as it is, and after does not run.
void Open_And_Fill(QWidget* window, TZQuery* query, std::function<void()> after = {});
