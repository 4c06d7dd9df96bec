#pragma once
// The per-machine connection file "Privates\connection.ini" [Connection]
// (Ip, Port, File, and the database account: User, Password), the checks
// made before the login connects (free disk space, a database file named),
// and the help texts of a failed connection.
//
// Host empty: the embedded engine opens the database file of this machine
// (there is no server to start). Any host: the Firebird server at host and
// port; a port that refuses is told at once, one that does not answer is
// waited for a bounded time (the login, off its window's thread, Esc giving
// it up), then the help explains how to start the Firebird service.
#include "core/connection.h"

#include <QString>

struct Connection_File {
    QString ip;
    QString port;   // as written; "3050" by default
    QString file;   // database file on the server's machine
    // The database account the tills connect as; empty: the built-in one
    // (Database_User, Database_Password), so that a till set up before the
    // keys existed keeps working. A shop with several tills gives its server
    // a password of its own and names it here.
    QString user;
    QString password;
};

// As the login window reads it: File empty, then the program folder's
// "data.db" when that file exists.
Connection_File Read_Connection_File_For_Login();
// Writes the keys (trimmed texts; the account's keys only when they hold a
// value, removed otherwise). A file that names a password is readable by
// this machine's user alone.
void Write_Connection_File(const Connection_File& values);
QString Connection_File_Path();

// The program folder's "data.db".
QString Default_Database_File();

// Whether the text names a database file: a whole path ending in a file name.
// A file of this machine (no server address) needs an absolute path; a file
// on a server needs a folder and a name ("/srv/shop/data.db", "D:\\shop\\data.db").
bool Is_Database_Path(const QString& file, bool onServer);
// The message that refuses such a text.
QString Database_Path_Refusal(const QString& file);

// Parameters of the login window's connection: host, the port only when the
// text is not empty (false when it is not a number), database, the account
// (Set_Database_Account).
bool Login_Connection_Params(const Connection_File& shown, ConnectionParams* out);
// The account a connection file names (trimmed user, password as typed),
// the built-in one for what it leaves empty.
void Set_Database_Account(ConnectionParams& p, const QString& user, const QString& password);

// Free-space checks of a login attempt: the program folder's volume, then the
// volume of the database file when it exists on this machine. Below 100 MB:
// the message, the folder opened in the file manager, false. Unknown free
// space: a warning, and the check goes on.
bool Free_Space_Checks(const QString& databaseFile);
// The texts of the disk messages.
QString Disk_Full_Text(const QString& volumeRoot, const QString& folder);
QString Disk_Unknown_Text(const QString& volumeRoot);

// What the login says when no server answers: the address and port it
// tried and the reason (Server_Answers), then the help for starting the
// Firebird service on the server machine (followed by the contact text and
// " 。" CR LF).
QString Start_Server_Help_Text(const QString& host, int port, const QString& reason);
// The connection-trouble message (followed by the contact text and "。").
QString Connection_Trouble_Text();
