#pragma once
// Process set-up shared by the program and the window tests.
#include <QApplication>

// The application object: an exception that an event handler does not catch
// is shown as a message (the framework's default error box) instead of ending
// the program.
class CorvaneApplication : public QApplication {
public:
    CorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Makes the program folder, copies the shipped files that are missing and
// creates "data.db" from the delivered scripts when the folder has none and
// the connection file names no server. When it names one, a "data.db" that
// an earlier start made and nobody logged in to (no shop data in it) is
// removed.
bool Prepare_Program_Folder(QString* error);
// A login has opened this machine's own database: its "data.db" is in use
// and is never removed for being unused.
void Note_Local_Database_Used();
