// What the program's windows still send to the database on the window's
// thread (window_thread_watch.h), each with who moves it off.
#include "support/window_thread_watch.h"

const std::vector<Window_Thread_Exception>& Window_Thread_Exceptions()
{
    static const std::vector<Window_Thread_Exception> list = {
    };
    return list;
}
