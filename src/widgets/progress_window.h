#pragma once
// A small window with a caption and a bar, shown over a window while long
// work runs on the program's thread: each step of the work calls Step with
// the share done, which moves the bar and lets every window paint (what the
// user types or clicks waits until the work is over).
#include <QString>

class QProgressDialog;
class QWidget;

class Progress_Window {
public:
    Progress_Window(QWidget* parent, const QString& caption);
    ~Progress_Window();
    Progress_Window(const Progress_Window&) = delete;
    Progress_Window& operator=(const Progress_Window&) = delete;
    // done: 0 to 1.
    void Step(double done);

private:
    QProgressDialog* m_dialog;
};
