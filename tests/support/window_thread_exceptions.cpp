// What the program's windows still send to the database on the window's
// thread (window_thread_watch.h), each with who moves it off. Made by
// window_thread_exceptions.py from the watch's listing of a run of the whole
// suite (CORVANE_WINDOW_THREAD_LOG); an entry goes once no window sends its
// statement on the thread.
#include "support/window_thread_watch.h"

const std::vector<Window_Thread_Exception>& Window_Thread_Exceptions()
{
    static const std::vector<Window_Thread_Exception> list = {
    };
    return list;
}
