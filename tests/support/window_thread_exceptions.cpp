// What the program's windows still send to the database on the window's
// thread (window_thread_watch.h), each with who moves it off. Made by
// window_thread_exceptions.py from the watch's listing of a run of the whole
// suite (CORVANE_WINDOW_THREAD_LOG); an entry goes once no window sends its
// statement on the thread.
#include "support/window_thread_watch.h"

const std::vector<Window_Thread_Exception>& Window_Thread_Exceptions()
{
    static const std::vector<Window_Thread_Exception> list = {
        {R"re(select \* from GONG_SI_XIN_XI_BIAO)re",
         "form_home, form_main, form_setups",
         "w110r: the read goes off the window's thread"},
        {R"re(select \* (from|FROM) \w+_SHE_ZHI_BIAO)re",
         "form_home, form_main, form_setups (the shop's settings read as a window opens)",
         "w110r: the read goes off the window's thread"},
        {R"re(select ZHE_KOU_LV from YUAN_GONG_BIAO WHERE UPPER\(DAI_MA\)=UPPER\(\?\))re",
         "form_orders, form_return_exchange_item, form_sales",
         "w110r: the read goes off the window's thread"},
        {R"re(Select JI_FEN_BI from LEI_BIE_GUI_ZE_BIAO Where UPPER\(LEI_BIE\)=UPPER\(\?\))re",
         "reached from a timer or a finished read in test_return_exchange",
         "w110r: the read goes off the window's thread"},
    };
    return list;
}
