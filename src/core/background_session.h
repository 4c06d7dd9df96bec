#pragma once
// One connection kept on a thread of its own across several commands: a
// Background_Read (background_read.h) whose work runs the owner's commands
// one after another on the read's connection until the session is let go.
// For a window that sends nothing to the engine on its own thread and
// keeps one attachment from one command to the next (the login: the
// attach, the employees' check and the start of the shift on one
// attachment, which also keeps the database open in the engine until the
// main window has opened its own).
//
// A command gets the read's Background_Job: job.connection() opens the
// connection at the first command that asks for it (and again at a later
// one when it could not be opened), job.openError() says why it could not.
// done(failure) runs on the owner's thread once the command has returned
// (failure: what it threw; empty when it returned). A link found lost by a
// command ends the session after that command (its connection does not
// attach anew by itself): the next run opens a new one.
//
// close() drops the session at once as Background_Read::cancel drops a
// read, never waiting for the engine: the command under way is cancelled in
// the engine and ends on its own thread, where what it had open is rolled
// back (a document it writes is written whole or not at all), and its done
// never runs. So a command uses only what it holds itself (copies, shared
// pointers), never the window: it may outlive it.
#include "core/background_read.h"

#include <QList>

#include <exception>
#include <functional>
#include <memory>

class Background_Session : public QObject {
public:
    explicit Background_Session(QObject* parent = nullptr);
    ~Background_Session() override;
    Background_Session(const Background_Session&) = delete;
    Background_Session& operator=(const Background_Session&) = delete;

    // Runs command on the session's thread, then done on this one. A
    // session on other params, or one still running a command, is closed
    // first.
    void run(const ConnectionParams& params, std::function<void(Background_Job& job)> command,
             std::function<void(std::exception_ptr failure)> done);
    // True from run until its done has run (or the session was closed).
    bool busy() const { return m_busy; }
    // True while the session's connection is open, as its last command left it.
    bool isConnected() const;
    // The engine's number of the session's attachment (its
    // CURRENT_CONNECTION), asked once it is open; 0 before.
    qint64 attachmentId() const;
    // The database of the last run.
    const ConnectionParams& params() const { return m_params; }
    // Lets the session go at once (above).
    void close();
    // Waits at most ms, without turning this thread's event loop, for the
    // command of the last run to return; when it has, its done runs now
    // (nothing else queued on this thread runs meanwhile) and the result is
    // true. For a command that is quick as a rule: what waits on it stays
    // one step of the event loop, and only a slow engine makes the caller
    // wait in a loop of its own (Database_Wait).
    bool finishWithin(int ms);
    // A session kept between a window's commands, not its login's: closed
    // by Release_Kept_Sessions (a count of the database's other
    // attachments must not meet it). Its next run opens it anew.
    void Releasable();

    struct Shared;

private:
    friend void Release_Kept_Sessions();
    Background_Read m_read;
    std::shared_ptr<Shared> m_shared;
    ConnectionParams m_params;
    std::function<void(std::exception_ptr)> m_done;
    bool m_busy = false;
    bool m_releasable = false;
};

// Closes every Releasable session of the program's thread now.
void Release_Kept_Sessions();
// The engine's numbers of the attachments of the Releasable sessions of the
// program's thread open now: this program's own, never another till's.
QList<qint64> Kept_Session_Attachments();
