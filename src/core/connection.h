#pragma once
// One Qt SQL connection to the shop database (Firebird through QIBASE).
// Host empty: the embedded engine opens the database file by path (one till).
// Any host, "127.0.0.1" and "localhost" included: the Firebird server at
// host/port (several tills share one database there).
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <map>
#include <stdexcept>

struct ConnectionParams {
    QString host;          // empty = embedded engine
    int port = 3050;
    QString database;      // file path on the server's machine
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("masterkey");
};

// Database errors that reach the caller ("the error is not caught here").
// nativeCode: the engine's code as the driver reports it (for Firebird the
// SQLCODE, "-913" for a deadlock or an update conflict); empty when the
// error did not come from the engine.
//
// message() is what a user may read. An error of the program's own (built
// from a text) carries that text. An error of the engine (Engine, Db_Error)
// carries a Chinese sentence naming what went wrong (a text longer than its
// column, a conflict with another till, a lost connection ...), never the
// engine's English text or the statement. The engine's text stays in
// detail(), for the callers that tell faults apart by it and the few that
// report a file's fault in the engine's own words; the statement in
// statement(), for a debugger only. Neither is ever written to the error
// output or a log as it stands: the log gets Loggable_Engine_Text.
//
// connectionLost(): the link to the database is gone (the server stopped,
// killed or started again, the network cut, the database shut down): the
// engine said so, or the connection could not be made again. What the
// statement did is undone unless it was a commit under way
// (Write_Document tells that case apart).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& nativeCode = QString(), bool connectionLost = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(message), m_nativeCode(nativeCode),
          m_lost(connectionLost) {}
    // An error of the engine: its own text and the statement (or call) it
    // came from.
    static DbError Engine(const QString& engineText, const QString& nativeCode, const QString& context = QString());
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    QString statement() const { return m_statement; }
    QString nativeCode() const { return m_nativeCode; }
    bool fromEngine() const { return m_fromEngine; }
    bool connectionLost() const { return m_lost; }
private:
    QString m_message;
    QString m_detail;
    QString m_statement;
    QString m_nativeCode;
    bool m_fromEngine = false;
    bool m_lost = false;
};
// The error of a failed statement or call (DbError::Engine), keeping the
// engine's code; context (the statement) goes to statement() only.
DbError Db_Error(const QSqlError& error, const QString& context = QString());
// The Chinese sentence a user reads for an error of the engine, by its code
// and, where one code covers several faults, its text.
QString Engine_Error_Message(const QString& engineText, const QString& nativeCode);
// The engine's text as the log may hold it: its own words (the kinds of
// statements and objects, privileges, the English of its sentences, codes,
// lines and columns) and nothing else. What it quotes (values, names, a
// file), what follows an "unknown", every word of the statement it came
// from and every other name (the objects it names from its catalogue) are
// left out, so that nothing typed into a statement, a password included,
// nor a name of one, reaches the error output.
QString Loggable_Engine_Text(const QString& engineText, const QString& statement = QString());
// True when the engine refused a text longer than its column (or cut inside
// a character on its way there).
bool Is_Text_Too_Long(const DbError& e);

// Waits at most ms until no connection of this process is attached to the
// database of params (those let go on other threads close within moments);
// true when none is.
bool Wait_Until_Not_Attached(const ConnectionParams& params, int ms);

// True for the engine's text of a link to the database that is gone: the
// server gone away or started again, the network cut, the attachment shut
// down or no longer known.
bool Is_Connection_Lost_Text(const QString& engineText);
// The reason the engine (or the network) gave for a connection that could
// not be made, as a short Chinese phrase: refused, no answer, no route, an
// unknown address, cut, a database that is shut down or not there.
QString Connection_Failure_Reason(const QString& engineText);
// What the user reads when the link to the database was lost and cannot be
// made again now: the server's address and port (or the database file of
// this machine) and the reason, and that trying again once the server is
// back is all it takes. One line.
QString Connection_Lost_Text(const ConnectionParams& params, const QString& reason);
// Whether a server answers at host:port (a TCP connection is accepted)
// within the time; when not, *reason says why (Connection_Failure_Reason).
bool Server_Answers(const QString& host, int port, int timeoutMs, QString* reason = nullptr);

// Starts the database client once, on the calling thread: its first attach
// takes SIGTERM and SIGINT for the client's own shut-down (which unloads the
// engine under a program still ending); they are taken back at once. Called
// before a connection is first opened off the window's thread, so a signal
// never lands between the client's taking and the taking back there. It
// asks nothing of any server nor of the engine (a millisecond): a window
// may call it as it shows.
void Start_Database_Client();

// A connection opened and not closed by its owner stays that owner's while
// the database server comes and goes. Once the engine has reported a lost
// link (on any connection of the process), the next statement sent outside
// a transaction through the SQL helpers (Sql_Exec, the look-ups and small
// reads, a dataset's opening, Write_Document, begin) asks the attachment
// whether it still stands, and attaches anew with the same parameters when
// it does not (reconnectIfLost): what was kept for the old opening (prepared
// look-ups, the catalogue, open cursors, the writers' turn) is let go as
// close() lets it go, and the opening's serial changes. A read that failed
// on the lost link is run again on the new one; a write is reported, never
// run again here (Write_Document decides). While no server answers, the old
// attachment stays (every statement keeps failing, isConnected() stays
// true) and the error says where the connection was tried and why it failed.
class Connection {
public:
    explicit Connection(const QString& name = QString());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const ConnectionParams& params, QString* error = nullptr);
    void close();
    // True while opened by its owner (the attachment may be lost meanwhile).
    bool isConnected() const;
    // See above: nothing while a transaction of ours is open, or the
    // connection was not opened or was closed by its owner, or it does not
    // reconnect (setReconnects). Raises DbError (connectionLost(), the text
    // of Connection_Lost_Text) when it is lost and cannot be made again now.
    void reconnectIfLost();
    // Attaches anew now, whatever the old attachment's state (the same
    // outside a transaction only); DbError as above.
    void reconnect();
    // A connection that must not come back by itself (a stopped read's,
    // which may have been cut off the engine on purpose) says so.
    void setReconnects(bool on) { m_reconnects = on; }
    QSqlDatabase database() const;
    const ConnectionParams& params() const { return m_params; }
    QString name() const { return m_name; }
    // The protocol name the clock helper reads.
    QString protocol() const { return m_protocol; }
    void setProtocol(const QString& p) { m_protocol = p; }

    // Transactions: a document is written in one of these.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Different for every opening of any connection of the process (0 while
    // closed): what is kept about a database is kept for one opening.
    quint64 openSerial() const { return m_openSerial; }
    // The engine's number of this opening's attachment (its
    // CURRENT_CONNECTION), asked once per opening; 0 while closed or when
    // the engine does not answer. From the connection's own thread only.
    qint64 attachmentId() const;

    // Work run before the connection closes (statements still open on it
    // are finished there); the id removes it again.
    int addCloseHook(std::function<void()> hook);
    void removeCloseHook(int id);

private:
    // The database registered under dbName attached with params; false
    // with the engine's text.
    static bool attach(const QString& dbName, const ConnectionParams& params, QString* error);
    // Lets go of what was kept for the opening and of its attachment.
    void detach();
    void registerAttachment();
    // True when the attachment answers the engine's question about itself.
    bool attachmentAnswers() const;
    std::map<int, std::function<void()>> m_closeHooks;
    int m_nextHook = 1;
    QString m_name;
    // The Qt SQL registration of the current attachment: the connection's
    // name, with a suffix after a reconnect.
    QString m_dbName;
    ConnectionParams m_params;
    QString m_protocol = QStringLiteral("firebird-2.1");
    bool m_inTransaction = false;
    quint64 m_openSerial = 0;
    // Opened by the owner and not closed by it since.
    bool m_owned = false;
    bool m_reconnects = true;
    // The lost links the process had seen when this connection last knew
    // its attachment to stand.
    quint64 m_lossesChecked = 0;
    mutable qint64 m_attachmentId = 0;
};

// The shared connection (form_main->ZConnection1).
Connection& Shared_Connection();

// Runs all statements, then commits; rolls back and rethrows on any error.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.begin(); }
    ~Transaction() { if (!m_done) { try { m_c.rollback(); } catch (...) {} } }
    void commit() { m_c.commit(); m_done = true; }
private:
    Connection& m_c;
    bool m_done = false;
};
