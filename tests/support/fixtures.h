#pragma once
// Test fixtures: a fresh program folder holding a new embedded database made
// from the delivered scripts, and a private Firebird server on a loopback port.
#include "core/connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A temporary program folder with "data.db" made from schema/ (or that
// brought up to date by the upgrade), set as the program folder of this
// process while it lives. The database is made once per machine and copied,
// so a fixture costs a file copy.
class ProgramFolderFixture {
public:
    enum Start { None, Delivered, Upgraded };
    explicit ProgramFolderFixture(bool withDatabase = true);
    explicit ProgramFolderFixture(Start start);
    ~ProgramFolderFixture();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.path() + QStringLiteral("/data.db"); }
    ConnectionParams params() const;
    // Opens the shared connection on the folder's database.
    bool openShared();
private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// Path of a cached copy of a freshly created delivered database, and of one
// the upgrade brought up to date (made again for each build of the upgrade).
// Their commits are not synced to the disk, nor those of their copies.
QString Delivered_Database_Template(QString* error = nullptr);
QString Upgraded_Database_Template(QString* error = nullptr);

// A Firebird server of our own, started from the installed package's files in
// a temporary folder, listening on 127.0.0.1 at a free port. It can be
// killed as a crash kills it (killNow), started again on the same folder and
// port (restart), and stopped and let go on as SIGSTOP and SIGCONT do
// (pause, resume): a server that holds its connections and answers nothing.
class FirebirdServerFixture {
public:
    FirebirdServerFixture();
    ~FirebirdServerFixture();
    bool start(QString* error = nullptr);
    void stop();
    // SIGKILL, and the process reaped: the server's connections drop at once.
    void killNow();
    // Starts the server again on its folder and port after stop or killNow.
    bool restart(QString* error = nullptr);
    void pause();
    void resume();
    bool running() const { return m_pid > 0; }
    bool paused() const { return m_paused; }
    qint64 pid() const { return m_pid; }
    int port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    QString password() const { return QStringLiteral("corvanetest"); }
    // Params for a database file inside the server's folder.
    ConnectionParams params(const QString& fileName = QStringLiteral("data.db")) const;
    // Creates the delivered database in the server's folder.
    bool createDatabase(const QString& fileName, QString* error = nullptr);
    // Starts the server with the delivered database fileName in its folder.
    bool startWithDatabase(const QString& fileName, QString* error = nullptr)
    {
        return start(error) && createDatabase(fileName, error);
    }
private:
    bool launch(QString* error);
    QTemporaryDir m_dir;
    qint64 m_pid = 0;
    int m_port = 0;
    int m_portLock = -1;   // the claim on m_port (a locked file), for the fixture's life
    bool m_paused = false;
};

// The seed of a test's random choices: CORVANE_TEST_SEED when it is set (to
// replay a run), otherwise a new one. Printed either way, with how to replay.
quint32 Test_Seed();
