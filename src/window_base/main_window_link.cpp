#include "window_base/main_window_link.h"

const QString Default_App_Title = QStringLiteral("Corvane电脑收银系统");
const QString Default_Status_Hint_Prefix = QStringLiteral("信息提示：");
const QString Default_Contact_Text = QStringLiteral("客服电话：400-000-0000");
const QString Default_Contact_Email = QStringLiteral("support@corvane.example");
const QString Default_App_Version = QStringLiteral("18.88");
const QString Default_Buy_Url = QStringLiteral("https://www.corvane.example/shop");
const QString Default_Web_Site = QStringLiteral("www.corvane.example");

QString App_Title = Default_App_Title;
QString Status_Hint_Prefix = Default_Status_Hint_Prefix;
QString Contact_Text = Default_Contact_Text;
QString Contact_Email = Default_Contact_Email;
QString App_Version = Default_App_Version;
QString Buy_Url = Default_Buy_Url;
QString Web_Site = Default_Web_Site;
QString Status_Default_Text;

int Receipt_Pad_Width = 2;
int Receipt_Total_Pad_Width = 0;
QColor Edit_Enter_Color;
QColor Edit_Exit_Color;
QString Add_Entry_Text = QStringLiteral("[ 添加 ]");
QString Login_Time_Text;

namespace {
Main_Window_Link* g_mainWindow = nullptr;
}

Main_Window_Link* Main_Window() { return g_mainWindow; }

void Set_Main_Window(Main_Window_Link* window) { g_mainWindow = window; }
