#pragma once
// The user's wait for database work that runs off the window's thread and
// that the user may give up (the login's statements, the lock screen's
// password): the settle's wait (Write_Waiting_In_Background,
// progress_window.h) with Esc. While it waits this thread turns a local
// event loop: every window paints, timers and the results of reads run;
// what the user types or clicks is dropped in every window, so that nothing
// else starts; once the work has not ended for Waiting_Notice_Ms the notice
// (Database_Work_Notice, over the waiting window) says that it waits for
// the server and what Esc does. Esc, or closing the notice, gives the work
// up: the wait runs the caller's giveUp (which drops the work:
// Background_Read::cancel, Background_Session::close; it ends on its own
// thread, never waited for) and returns false at once. So does the program
// told to end (every event loop ends). The waiting window's own close is
// its own to take or refuse (a window that closes ends the wait with End
// and finds itself closing); every other window's is refused meanwhile.
//
//   Database_Wait wait(this, text);
//   session.run(p, command, [&](std::exception_ptr f) { failure = f; wait.End(); });
//   if (!wait.Wait([&] { session.close(); })) return;   // given up
#include "core/background_read.h"
#include "core/background_session.h"
#include "widgets/progress_window.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QEventLoop;
class QWidget;

class Database_Wait : public QObject {
public:
    Database_Wait(QWidget* window, const QString& text);
    ~Database_Wait() override;
    // The work has ended (its done, on this thread): the wait returns true.
    void End();
    // Until End (true) or until given up (false, after giveUp has run).
    bool Wait(const std::function<void()>& giveUp);
    bool Waiting() const { return m_loop != nullptr; }
    // The keys typed meanwhile into the waiting window (Esc aside, which
    // gives up) are kept instead of dropped (Wait_Key_Hold,
    // widgets/key_burst_guard.h): once the caller has finished (the wait
    // has returned and the caller's step has ended) they act in their
    // order where they were typed, as the keyboard gives them (a scan
    // typed while the scan before it waits is rung up after it; "*", "3"
    // and Enter give the line editor "*" opens its quantity). Clicks are
    // still dropped, and the waiting window's close is refused too (the
    // step that waits is still under way in it).
    void Keep_Keys() { m_keepKeys = true; }
    // The caller waited already (Background_Session::finishWithin): the
    // notice shows Waiting_Notice_Ms after the work started all the same.
    void Waited_Already(int ms) { m_waited = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveUp();
    QPointer<QWidget> m_window;
    QString m_text;
    bool m_ended = false;
    bool m_givenUp = false;
    bool m_keepKeys = false;
    int m_waited = 0;
    QEventLoop* m_loop = nullptr;
    Database_Work_Notice* m_notice = nullptr;
};

// How long work that is quick as a rule is waited for without a turn of the
// loop (Background_Session::finishWithin) before the wait turns one: below
// the notice's delay, so that a quick answer leaves the window's loop as it
// was and only a slow one lets it turn.
constexpr int Quiet_Wait_Ms = 200;

// What the notice says while the login waits for the server.
QString Login_Waiting_Text();
// What it says while a window's command waits for it (Esc gives the
// command up, the window stays).
QString Command_Waiting_Text();

// A command of a window run on session (a connection of its own to params'
// database, on a thread of its own) while the window waits for it: quietly
// (no turn of the loop) up to Quiet_Wait_Ms, which is how a quick answer
// leaves the window's loop as it was; then in a Database_Wait with text
// over window (keys typed meanwhile kept for afterwards with keepKeys).
// False when the user gave it up (the session is closed; the command ends
// on its own thread). What the command threw is thrown here; a link lost
// since the session's last command is tried once more on a new one. The
// command keeps its answer in what it holds itself (a shared pointer).
bool Run_Command_Waiting(Background_Session& session, QWidget* window, const QString& text,
                         const ConnectionParams& params, const std::function<void(Background_Job& job)>& command,
                         bool keepKeys = false);

// What a window says when the clerk gave up the wait for a write that may
// still be stored once the server answers: a document kept with its mark
// (window_base/kept_document.h), stored once however often it is saved
// again; and any other write (a delete, a rename, settings), which promises
// nothing.
QString Document_Given_Up_Text();
QString Write_Given_Up_Text();

class Write_Under_Way;

// The one road of a window's write (a save, a delete, a void, a rename, a
// change of settings): write(c) runs on the session kept for the writes
// beside the shared connection (core/background_write.h,
// Kept_Write_Session), off the window's thread, while the window waits as
// Run_Command_Waiting waits: quietly up to Quiet_Wait_Ms, then with the
// notice (Command_Waiting_Text) over the waiting window (Waiting_Window);
// what the user types or clicks meanwhile is dropped and no window closes.
// Esc (or the program told to end) gives the wait up, not the write: a
// write whose first statement has not gone yet (the server not answering
// its attach) writes nothing; one under way is never cancelled in the
// engine and ends on its own thread, each of its documents whole or not at
// all (Write_Document). The call then shows givenUpText (none when empty or
// the program is ending), hands the write over to underWay when given, and
// returns false. Else it returns once the write has returned, throwing what
// it threw (a link lost between two writes is tried once more, never a
// commit whose answer was lost). write uses only what it holds itself
// (copies, shared pointers): it may outlive the window. A query's Post and
// Delete on the shared connection (core/dataset.h, TZQuery::Set_Write_Road)
// take this road too, each in a transaction of its own, unless a
// transaction of the window's own is open there; given up, the edit is
// refused (EAbort).
bool Run_Write_Waiting(std::function<void(Connection& c)> write, const QString& givenUpText = Write_Given_Up_Text(),
                       std::shared_ptr<Write_Under_Way>* underWay = nullptr);

// A write whose wait was given up (Run_Write_Waiting), still going on on its
// own thread. Used on the program's thread.
class Write_Under_Way {
public:
    // True once the write has returned (told at a turn of the loop after).
    bool Landed() const { return m_landed; }
    // Waits for it as Run_Write_Waiting waits: true once it has returned;
    // false when given up again (givenUpText shown as there).
    bool Wait(const QString& givenUpText);

private:
    friend bool Run_Write_Waiting(std::function<void(Connection&)>, const QString&, std::shared_ptr<Write_Under_Way>*);
    bool m_landed = false;
    Database_Wait* m_wait = nullptr;
};

// A read a window starts when it is made, whose answer a command needs
// later (the lock screen's password at OK): work runs on a connection of
// its own (Background_Read), and the command waits for it only when it
// has not returned yet (Database_Wait). The work keeps its answer in what
// it holds itself (a shared pointer the window keeps too).
class Awaited_Read : public QObject {
public:
    explicit Awaited_Read(QObject* parent = nullptr) : QObject(parent) {}
    void Start(const ConnectionParams& params, std::function<void(Connection& c)> work);
    // True once the work has returned, waiting for it with the notice's
    // text while it has not; false when the user gave the wait up (the
    // read is dropped). A read that failed, or was given up, is started
    // again first. Error(): why it failed (empty when it returned).
    bool Wait(QWidget* window, const QString& text);
    QString Error() const { return m_error; }

private:
    Background_Read m_read;
    ConnectionParams m_params;
    std::function<void(Connection&)> m_work;
    bool m_returned = false;
    QString m_error;
    Database_Wait* m_wait = nullptr;
};
