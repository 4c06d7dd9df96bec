/*
 * Keeps one program look and one main window pointer for the whole process, handed out through
 * free functions.
 */
#include "window_base/main_window_link.h"

const QString Default_App_Title = QStringLiteral("Corvane电脑收银系统");
const QString Default_Status_Hint_Prefix = QStringLiteral("信息提示：");
const QString Default_Contact_Text = QStringLiteral("客服电话：400-000-0000");
const QString Default_Contact_Email = QStringLiteral("support@corvane.example");
const QString Default_App_Version = QStringLiteral("18.88");
const QString Default_Buy_Url = QStringLiteral("https://www.corvane.example/shop");
const QString Default_Web_Site = QStringLiteral("www.corvane.example");

const QString Add_Entry_Text = QStringLiteral("[ 添加 ]");

namespace {

Main_Window_Link* g_mainWindow = nullptr;

Program_Look& look()
{
    // Filled on the first call, so the defaults above must be constructed by then; fields not set
    // here keep their initial values, such as Receipt_Pad_Width 2.
    static Program_Look l = [] {
        Program_Look d;
        d.App_Title = Default_App_Title;
        d.Status_Hint_Prefix = Default_Status_Hint_Prefix;
        d.Contact_Text = Default_Contact_Text;
        d.Contact_Email = Default_Contact_Email;
        d.App_Version = Default_App_Version;
        d.Buy_Url = Default_Buy_Url;
        d.Web_Site = Default_Web_Site;
        return d;
    }();
    return l;
}

} // namespace

const Program_Look& Look() { return look(); }

// Same object as Look(), so a change shows through references already held.
Program_Look& Change_Look() { return look(); }

Main_Window_Link* Main_Window() { return g_mainWindow; }

// Takes no ownership; a later call replaces the pointer, null clears it.
void Set_Main_Window(Main_Window_Link* window) { g_mainWindow = window; }
