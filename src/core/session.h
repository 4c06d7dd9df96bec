#pragma once
// The login session shared by every window: one value, read through
// Session(). The login window, the main window's start and the renaming of
// the logged-in employee's code change it (Change_Session); tests set the
// employee they act as the same way. The operator a document records comes
// into its rule or step in the request.
#include <QDateTime>
#include <QString>

struct Login_Session {
    // The logged-in employee's code (YUAN_GONG_BIAO.DAI_MA), written into rows as operator.
    QString Employee_Code;
    // When the current employee logged in (the server's time), and that time
    // in the long time format (the hand-over window's start time).
    QDateTime Login_Time;
    QString Login_Time_Text;
};

const Login_Session& Session();
Login_Session& Change_Session();
