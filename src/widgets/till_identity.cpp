#include "widgets/till_identity.h"

#include "core/dialogs.h"
#include "core/document.h"
#include "widgets/database_wait.h"
#include "widgets/progress_window.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/user_texts.h"
#include "widgets/settings_cache.h"

#include <QFile>
#include <QList>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

const QString Till_File = QStringLiteral("Privates\\cashier_id.ini");

// The till number file is read on every scan; what was read is kept while
// this program saved no file and the file's stamp stays the same (a file
// changed by another program has a new stamp). Where the file is (its
// folders are matched whatever their letter case) is kept while the folders
// looked in to find it keep their stamps: a folder made, removed or renamed
// beside them moves one.
struct Stamp {
    bool exists = false;
    struct stat at {};
};

struct Till_File_Memo {
    QString folder;                           // the program folder the path was found in
    QList<std::pair<QString, Stamp>> looked;  // the folders looked in, as they were
    QString path;
    quint64 saves = 0;
    Stamp file;
    QString id;
};

bool Same_File_Stamp(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

Stamp Stamp_Of(const QString& path)
{
    Stamp s;
    s.exists = ::stat(QFile::encodeName(path).constData(), &s.at) == 0;
    return s;
}

bool Same_Stamp(const Stamp& a, const Stamp& b)
{
    return a.exists == b.exists && (!a.exists || Same_File_Stamp(a.at, b.at));
}

// Asked until answered with a text its kind takes (the input box refuses
// the rest itself); false on Cancel.
bool Ask_Until_Answered(const QString& caption, const QString& prompt, const QString& emptyText, Value_Kind kind,
                        QString& reply)
{
    for (;;) {
        if (!Input_Box(caption, prompt, reply, kind)) return false;
        if (!reply.trimmed().isEmpty()) return true;
        Show_Message(emptyText);
    }
}

} // namespace

QString Till_Number_In_File()
{
    static Till_File_Memo memo;
    const quint64 saves = File_Save_Count();
    bool placed = memo.saves == saves && memo.folder == Program_Folder() && !memo.looked.isEmpty();
    for (int i = 0; placed && i < memo.looked.size(); ++i)
        placed = Same_Stamp(memo.looked[i].second, Stamp_Of(memo.looked[i].first));
    if (!placed) {
        // The stamps first: a folder changed while the path is looked for
        // is looked in again next time.
        memo.looked.clear();
        for (const QString& folder : Program_Path_Folders(Till_File)) memo.looked.append({folder, Stamp_Of(folder)});
        memo.folder = Program_Folder();
        memo.path = Program_Path(Till_File);
    }
    const Stamp now = Stamp_Of(memo.path);
    if (placed && Same_Stamp(memo.file, now)) return memo.id;
    memo.id = TIniFile(memo.path).ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"));
    memo.saves = saves;
    memo.file = now;
    return memo.id;
}

void Store_Shop_Name(const QString& name)
{
    if (Is_Local_Server()) {
        // On the window's write road, the row looked for inside its transaction.
        Run_Write_Waiting([name](Connection& c) {
            Write_Document(c, [&] {
                if (Sql_Value(c, QStringLiteral("select count(*) from GONG_SI_XIN_XI_BIAO")).toInt() > 0)
                    Sql_Exec(c, QStringLiteral("update GONG_SI_XIN_XI_BIAO set MING_CHENG=?"), {name});
                else
                    Sql_Exec(c, QStringLiteral("insert into GONG_SI_XIN_XI_BIAO (MING_CHENG) values (?)"), {name});
            });
        });
    } else {
        TIniFile(Program_Path(QStringLiteral("settings\\company.ini")))
            .WriteString(QStringLiteral("Company"), QStringLiteral("Name"), name);
    }
}

QString Stored_Shop_Name(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select first 1 MING_CHENG from GONG_SI_XIN_XI_BIAO")).toString();
}

QString Claim_Shop_Name(Connection& c, const QString& name)
{
    QString shop;
    Write_Document(c, [&] {
        shop = name;
        const int named = Sql_Exec(c, QStringLiteral("update GONG_SI_XIN_XI_BIAO set MING_CHENG=? "
                                                     "where MING_CHENG is null or trim(MING_CHENG)=''"),
                                   {name})
                              .numRowsAffected();
        if (named > 0) return;
        if (Sql_Value(c, QStringLiteral("select count(*) from GONG_SI_XIN_XI_BIAO")).toInt() == 0) {
            Sql_Exec(c, QStringLiteral("insert into GONG_SI_XIN_XI_BIAO (MING_CHENG) values (?)"), {name});
            return;
        }
        // Another till named the shop first.
        shop = Stored_Shop_Name(c);
    });
    return shop;
}

namespace {

// The shop's name as its database holds it, read off the window's thread
// while the window waits for it; nothing when the wait was given up (Esc: the
// read ends on its own thread and keeps what it holds itself).
std::optional<QString> Stored_Shop_Name_Waiting()
{
    Connection& c = Shared_Connection();
    if (!c.isConnected() || c.inTransaction()) return Stored_Shop_Name(c);
    auto shop = std::make_shared<QString>();
    Background_Session session;
    if (!Run_Command_Waiting(session, Waiting_Window(), Command_Waiting_Text(), c.params(),
                             [shop](Background_Job& job) { *shop = Stored_Shop_Name(job.connection()); }))
        return std::nullopt;
    return *shop;
}

} // namespace

bool Ask_Till_Identity(Till_Identity& id)
{
    try {
        if (id.shop.trimmed().isEmpty()) {
            // The shop is named once, by the first till asked: what another
            // till answered since this one started is taken without asking.
            const std::optional<QString> before = Stored_Shop_Name_Waiting();
            if (!before) return false;
            QString stored = *before;
            if (stored.trimmed().isEmpty()) {
                QString reply = id.shop;
                if (!Ask_Until_Answered(QStringLiteral("店铺名称"), QStringLiteral("初次使用前，必须先输入您的店铺名称: "),
                                        QStringLiteral("店铺名称不能为空！"), Value_Kind::Shop_Name, reply))
                    return false;
                const QString name = reply.trimmed();
                // Named on the window's write road (given up: the claim ends
                // on its own thread, and the road stops here).
                const auto claimed = std::make_shared<QString>();
                if (!Run_Write_Waiting([name, claimed](Connection& c) { *claimed = Claim_Shop_Name(c, name); }))
                    return false;
                stored = *claimed;
                // Answered meanwhile by another till: the shop keeps its name.
                if (stored != name)
                    Show_Message(QStringLiteral("其他收银台已输入店铺名称“") + stored.trimmed()
                                 + QStringLiteral("”，本机使用此名称。"));
            }
            // A machine whose own company file names its shop names it so.
            const QString companyFile = Program_Path(QStringLiteral("settings\\company.ini"));
            if (!Is_Local_Server() && QFile::exists(companyFile)) {
                TIniFile company(companyFile);
                if (company.ReadString(QStringLiteral("Company"), QStringLiteral("Name")).trimmed().isEmpty())
                    company.WriteString(QStringLiteral("Company"), QStringLiteral("Name"), stored);
            }
            Change_Settings().Shop_Name = stored;
            id.shop = stored;
        }
        if (id.till.trimmed().isEmpty()) {
            QString reply;
            if (!Ask_Until_Answered(QStringLiteral("收银台编号"),
                                    QStringLiteral("初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): "),
                                    QStringLiteral("收银台编号不能为空！"), Value_Kind::Till_Number, reply))
                return false;
            const QString till = reply.trimmed();
            TIniFile(Program_Path(Till_File)).WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), till);
            Change_Settings().Till_Id = till;
            id.till = till;
        }
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QString(), DialogIcon::Error);
        return false;
    }
    return true;
}

bool Ensure_Till_Identity()
{
    Till_Identity id{Settings().Shop_Name, Till_Number_In_File()};
    if (!id.shop.trimmed().isEmpty() && !id.till.trimmed().isEmpty()) return true;
    if (!Ask_Till_Identity(id)) return false;
    // The windows that show the shop or the till (the sales window's sign and
    // till box) show the answers.
    try {
        Load_Global_Settings();
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
    return true;
}
