#pragma once
// A small window with a caption and a bar, shown over a window while long
// work runs on the program's thread: each step of the work calls Step with
// the share done, which moves the bar and lets every window paint (what the
// user types or clicks waits until the work is over).
//
// Work that may be stopped (one transaction that a stop rolls back) gives a
// stop question: Esc is then taken while the work runs, the question is
// asked at the next step, and a yes makes that step throw Progress_Stopped.
// Every other key and click still waits.
#include "core/connection.h"
#include "core/sql_watch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

// The window and control that had the keyboard before a progress window
// took it, given it back when the progress window goes (the window system
// need not: the keys would reach no window at all).
struct Progress_Focus_Return {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
    void Take();
    void Give_Back();
};

// Thrown by Step when the user asked to stop and said yes.
struct Progress_Stopped {};

class Progress_Window {
public:
    Progress_Window(QWidget* parent, const QString& caption);
    Progress_Window(QWidget* parent, const QString& caption, const QString& stopQuestion);
    ~Progress_Window();
    Progress_Window(const Progress_Window&) = delete;
    Progress_Window& operator=(const Progress_Window&) = delete;
    // done: 0 to 1. Throws Progress_Stopped (see above).
    void Step(double done);
    // Stoppable work run on a connection of its own to like's database, in
    // a thread of its own, while this window shows: the program's thread
    // only moves the bar, paints and takes Esc, so no step of the work holds
    // the windows, however long a step takes. work(c, step) calls step(done)
    // between its steps. After a yes to the stop question the work's next
    // step throws Progress_Stopped and the statement under way is cancelled
    // in the engine; the call returns once the work has ended, throwing
    // Progress_Stopped when the stop ended it, else what the work threw (a
    // DbError as the work gave it). DbError("事务已经开始。") without any work
    // while like has a transaction open (the work could wait for its locks).
    // The program told to end (Termination_Requested) stops the work as a
    // yes does, without the question. Without a stop question nothing stops
    // the work: what the user types or clicks meanwhile is dropped.
    void Run_In_Background(Connection& like,
                           const std::function<void(Connection& c, const std::function<void(double done)>& step)>& work);

private:
    class Stop_Key;
    Progress_Focus_Return m_return;
    QProgressDialog* m_dialog;
    QString m_stopQuestion;
    Stop_Key* m_stopKey = nullptr;
};

// A small window saying what the program does while database work of
// unknown length runs on the program's thread (a new shop's database made or
// completed): the text, a bar running to and fro, the busy cursor. It shows
// at once, or (At_First_Change) at the first statement of the work that
// defines or changes a database object, so that work which finds nothing to
// change shows nothing. While it shows, the work's statements let the
// windows paint (what the user types or clicks, and the end-of-session
// signal, wait until the work is over); it goes when it goes out of scope.
class Database_Work_Notice {
public:
    enum class Show { Now, At_First_Change };
    Database_Work_Notice(QWidget* parent, const QString& text, Show when = Show::Now);
    ~Database_Work_Notice();
    Database_Work_Notice(const Database_Work_Notice&) = delete;
    Database_Work_Notice& operator=(const Database_Work_Notice&) = delete;
    bool Shown() const { return m_shown; }
    // Shows it now, if not yet (work whose statements run on another
    // thread, which this notice's watch does not see); with text, saying it.
    void Show_Now();
    void Show_Now(const QString& text);
    // Says again the text it was made with (what Show_Now(text) said is
    // over), if it shows.
    void Say_Own_Text();

private:
    void show();
    void paint();
    QPointer<QWidget> m_parent;
    QString m_ownText;
    QString m_text;
    bool m_shown = false;
    QPointer<QProgressDialog> m_dialog;   // goes with its parent window
    Progress_Focus_Return m_return;
    QElapsedTimer m_lastPaint;
    Sql_Statement_Watch m_watch;
};

// What the notice says while a new shop's database is made or completed.
QString Preparing_Database_Text();

// Database work of unknown length (a shop database brought up to date at a
// login) on a connection of its own to like's database, in a thread of its
// own (Write_In_Background): the windows' thread only paints meanwhile,
// however long one of the work's statements takes, and what the user types
// or clicks is dropped. The notice with text shows at once, or
// (At_First_Change) at the work's first statement that defines or changes
// a database object, over the window that waits (the modal box in front,
// else the active window, else the focus's window, as the work starts).
// Returns once the work has returned; rethrows what it
// threw (a DbError as it gave it).
void Run_Database_Work_In_Background(Connection& like, const QString& text, Database_Work_Notice::Show when,
                                     const std::function<void(Connection& c)>& work);
// From the work's thread: the notice of the database work running now
// shows at once and says text (a step that stops the shop: what it does and
// for how long); an empty text (that step is over) makes a notice shown
// say its own text again. Nothing when no such work runs.
void Tell_Database_Work(const QString& text);

// The window that waits for database work: the modal box in front (a
// settle's payment dialog), else the active window, else the window of the
// focus. A notice shows over it, not under a box a window manager keeps
// above windows without a parent.
QWidget* Waiting_Window();

// What the notice says while a document waits for the database server.
QString Waiting_For_Server_Text();
// After how long a document written off the window's thread shows that it
// waits (milliseconds).
constexpr int Waiting_Notice_Ms = 300;

// A document the user waits on (a sale settled), written off the window's
// thread by Write_In_Background: the windows paint and what the user clicks
// is dropped meanwhile, so that nothing else starts; the keys typed are
// held as every wait holds them (Wait_Key_Hold, widgets/key_burst_guard.h:
// kept for the window in front and its control they were typed into, acting
// there once the write has ended and that window can take them, else
// dropped; Esc does nothing, as nothing is given up). It is quick as
// a rule and shows nothing; once it has not returned for Waiting_Notice_Ms
// (the server does not answer, another till holds a lock) the notice with
// text shows until it returns, over the window that waits (the modal box in
// front, a settle's payment dialog, else the active window, else the
// focus's window, as the write starts; none if that window has gone).
// Returns or throws as the write did.
void Write_Waiting_In_Background(Connection& like, const QString& text, const std::function<void(Connection& c)>& write);
