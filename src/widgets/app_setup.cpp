#include "widgets/app_setup.h"
#include "core/user_texts.h"
#include "core/connection.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema.h"
#include "widgets/progress_window.h"
#include "widgets/widget_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <exception>

CorvaneApplication::CorvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("corvane"));
    setOrganizationName(QStringLiteral("corvane"));
    Install_Widget_Services();
    QFont f = font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    setFont(f);
}

bool CorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // The silent exception: the handler stopped on purpose.
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e), QStringLiteral("错误"), DialogIcon::Error);
    }
    return false;
}

bool Prepare_Program_Folder(QString* error)
{
    QDir().mkpath(Program_Folder());
    Install_Shipped_Files();
    // A till whose connection file names a database server keeps its shop
    // there: no database of its own is made.
    const TIniFile connection(Program_Path(QStringLiteral("Privates/connection.ini")));
    if (!connection.ReadString(QStringLiteral("Connection"), QStringLiteral("Ip")).trimmed().isEmpty()) return true;
    QString db = Program_Path(QStringLiteral("data.db"));
    if (QFileInfo::exists(db)) return true;
    // Before any window: the user sees what the program is doing.
    Database_Work_Notice notice(nullptr, Preparing_Database_Text());
    return Create_Shop_Database(db, error);
}
