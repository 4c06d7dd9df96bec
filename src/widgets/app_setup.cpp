#include "widgets/app_setup.h"
#include "core/user_texts.h"
#include "core/connection.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema.h"
#include "core/sql.h"
#include "widgets/key_burst_guard.h"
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
    // A scanner's burst goes only into a box that takes a code.
    Install_Key_Guards();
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

namespace {

// A shop database this program made at a start and nobody has logged in to
// since: its size when made. A till started once before its connection file
// named the server keeps no such file once it works on the server.
const QString Unused_Database_Mark = QStringLiteral("Privates/unused_database.ini");
const QString Unused_Section = QStringLiteral("data.db");

// What a shop database holds: none of a shop's items, sales, payments,
// members, purchases, suppliers, debts, incomes or hand-overs and no
// employee but the administrator; some of them; or unknown (it cannot be
// read now: another program has it open, it is damaged).
enum class Shop_Data { None, Some, Unknown };

Shop_Data Data_In(const QString& db)
{
    ConnectionParams params;
    params.database = db;
    Connection c(QStringLiteral("corvane_unused_database_check"));
    if (!c.open(params, nullptr)) return Shop_Data::Unknown;
    Shop_Data found = Shop_Data::None;
    try {
        for (const char* table : {"SHANG_PIN_BIAO", "XIAO_SHOU_BIAO", "ZHI_FU_BIAO", "HUI_YUAN_BIAO", "JIN_HUO_BIAO",
                                  "GONG_YING_SHANG_BIAO", "QIAN_ZHANG_BIAO", "SHOU_ZHI_BIAO", "JIAO_BAN_BIAO"})
            if (Sql_Value(c, QStringLiteral("select count(*) from (select first 1 1 as R from %1)").arg(QLatin1String(table)))
                    .toInt()
                != 0)
                found = Shop_Data::Some;
        if (Sql_Value(c, QStringLiteral("select count(*) from YUAN_GONG_BIAO")).toInt() > 1) found = Shop_Data::Some;
    } catch (const DbError&) {
        found = Shop_Data::Unknown;
    }
    c.close();
    return found;
}

// The till works on a server: its own "data.db" goes when this program made
// it and nobody has used it (its mark, its size unchanged, no shop data in
// it), and the connection does not name that very file. A database found in
// use keeps its place for good: its mark goes and it is never looked at
// again; one that cannot be read now is looked at again at the next start.
void Remove_Unused_Database(const QString& serverFile)
{
    const QString db = Program_Path(QStringLiteral("data.db"));
    const QString mark = Program_Path(Unused_Database_Mark);
    if (!QFileInfo::exists(mark)) return;
    const QFileInfo file(db);
    if (!file.exists()) {
        QFile::remove(mark);
        return;
    }
    if (QDir::cleanPath(serverFile.trimmed()) == QDir::cleanPath(file.absoluteFilePath())) return;
    const TIniFile ini(mark);
    if (ini.ReadString(Unused_Section, QStringLiteral("Size")) != QString::number(file.size())) {
        QFile::remove(mark);
        return;
    }
    switch (Data_In(db)) {
    case Shop_Data::None:
        if (QFile::remove(db)) QFile::remove(mark);
        break;
    case Shop_Data::Some:
        QFile::remove(mark);
        break;
    case Shop_Data::Unknown:
        break;
    }
}

} // namespace

bool Prepare_Program_Folder(QString* error)
{
    QDir().mkpath(Program_Folder());
    Install_Shipped_Files();
    // A till whose connection file names a database server keeps its shop
    // there: no database of its own is made, and one an earlier start made
    // before the file was written goes when nobody has used it.
    const TIniFile connection(Program_Path(QStringLiteral("Privates/connection.ini")));
    if (!connection.ReadString(QStringLiteral("Connection"), QStringLiteral("Ip")).trimmed().isEmpty()) {
        Remove_Unused_Database(connection.ReadString(QStringLiteral("Connection"), QStringLiteral("File")));
        return true;
    }
    QString db = Program_Path(QStringLiteral("data.db"));
    if (QFileInfo::exists(db)) return true;
    // Before any window: the user sees what the program is doing.
    Database_Work_Notice notice(nullptr, Preparing_Database_Text());
    if (!Create_Shop_Database(db, error)) return false;
    Program_Dir(QStringLiteral("Privates"));
    TIniFile(Program_Path(Unused_Database_Mark)).WriteString(Unused_Section, QStringLiteral("Size"),
                                                             QString::number(QFileInfo(db).size()));
    return true;
}

void Note_Local_Database_Used()
{
    const QString mark = Program_Path(Unused_Database_Mark);
    if (QFileInfo::exists(mark)) QFile::remove(mark);
}
