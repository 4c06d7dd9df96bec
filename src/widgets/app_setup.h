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
// creates "data.db" from the delivered scripts when the folder has none.
bool Prepare_Program_Folder(QString* error);
