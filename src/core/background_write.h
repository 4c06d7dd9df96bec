#pragma once
// A document written off the window's thread, while the window waits for it
// and still paints. The write (a function that calls Write_Document itself,
// document.h) runs on a connection of its own to the same database as the
// same user, in a thread of its own: the session kept beside the opening of
// that connection when called on the program's thread (Kept_Write_Session,
// the one the windows' saves write on too), else a session of its own
// (background_session.h).
// Meanwhile the calling thread turns a local event loop: every window
// paints, timers and results of reads run, the busy cursor shows; what the
// user types or clicks (keys, mouse buttons, the wheel, a window's close
// button) is dropped, in every window, so that the document cannot change
// while it is written and no second save, cancel or close starts. Input
// flows again the moment the write has ended, before the wait returns (a
// message box that other work opened meanwhile can then be answered).
//
//   Order_Save_Result saved;
//   Write_In_Background(Shared_Connection(), [&](Connection& c) { saved = Save_Purchase_Order(c, h, lines); });
//
// The call returns once the write has returned, on the caller's thread, and
// rethrows there what the write threw (a DbError just as the write gave it):
// to the caller it is the direct call. Nothing is cancelled: the write ends
// by itself, committed or rolled back whole by Write_Document (which reruns
// it after update conflicts, and after a link lost before its commit, on the
// write's connection). When the program is told to end meanwhile (every
// event loop ends), the call waits for the write before it returns. A
// connection that cannot be made raises DbError (connectionLost(), the text
// of Connection_Lost_Text: where it was tried and why it failed).
//
// What the write uses must be its own or a copy: the lines are read out of
// the window's dataset before the call, never in the write.
#include "core/connection.h"

#include <functional>
#include <memory>

class Background_Job;
class Background_Session;

// The write on its own connection to like's database (as like's user), the
// caller waiting as above. shown(true) runs before the wait (a status line's
// text), shown(false) after it, before the result or the error is handed
// over. Throws DbError("事务已经开始。") without writing while like has a
// transaction open (as Write_Document on like would: the write could wait
// for a lock of that transaction), and DbError when like is not connected
// or the write's connection cannot be opened.
void Write_In_Background(Connection& like, const std::function<void(Connection& c)>& write,
                         const std::function<void(bool writing)>& shown = {});

// True while a write of Write_In_Background, or of a window's road
// (widgets/database_wait.h, Run_Write_Waiting), runs (for tests).
bool Background_Write_Running();
// Counts a write as running while it lives.
struct Background_Write_Counted {
    Background_Write_Counted();
    ~Background_Write_Counted();
    Background_Write_Counted(const Background_Write_Counted&) = delete;
    Background_Write_Counted& operator=(const Background_Write_Counted&) = delete;
};

// The session (a connection of its own to like's database as like's user, on
// a thread of its own) that the writes beside this opening of like's
// connection run on, one after another: made at the first, kept between
// them, so that a write costs no attach, no catalogue read and no
// transaction start of its own (a settle is a few milliseconds); gone with
// that opening of like (a close hook). Program's thread only. A write that
// is given up while it waits (widgets/database_wait.h, Run_Write_Waiting)
// closes it, and the next write opens it anew.
std::shared_ptr<Background_Session> Kept_Write_Session(Connection& like);

// The connection of a write's job (Background_Session, Background_Read),
// opened on first use, that makes a lost link again (Write_Document): raises
// DbError as Background_Job::connection does (where the server was tried
// and why it failed).
Connection& Write_Connection(Background_Job& job);

// Closes the kept write sessions now (those not writing), and the windows'
// kept read sessions with them (Release_Kept_Sessions): a count of the
// database's other attachments must not meet them. The next write opens
// its session anew.
void Release_Kept_Writers();
