// Batch operations on the members the list shows.
#include "members/member_rules.h"
#include "members/unit_members.h"

#include "window_base/batch_changes.h"

#include "core/user_texts.h"
#include "core/dialogs.h"
#include "core/sql.h"
#include "platform/shell.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <exception>

namespace {

// The one set of replaceable handlers, built on first use. The menu handlers below test the entry
// they need before calling it, so an entry nobody set falls through to the main window, the
// built-in form or the not-yet message.
Member_Batch_Services& services()
{
    static Member_Batch_Services s;
    return s;
}

void notThereYet() { Show_Message(QStringLiteral("此功能尚未提供。")); }

} // namespace

// Replaces the whole set at once: an entry left empty in s is empty afterwards, even if an earlier
// set had filled it.
void Set_Member_Batch_Services(Member_Batch_Services s) { services() = std::move(s); }

void Tform_members::buildBatchMenu()
{
    MenuItem6 = PopupMenu_DBGrid->addMenu(QStringLiteral("批量置零"));
    MenuItem6->setObjectName(QStringLiteral("MenuItem6"));
    struct Zero {
        const char* name;
        const char* caption;
        const char* column;
        const char* what;
    };
    // The column names come only from this table. That matters because Zero_Listed_Members puts
    // the name into the SQL text itself. The caption and the question may differ, as for JIN_E.
    static const Zero zeros[] = {
        {"MenuItem_modify_zhekoulv", "折扣率", "ZHE_KOU_LV", "折扣率"},
        {"MenuItem_modify_jifenbi", "积分比", "JI_FEN_BI", "积分比"},
        {"MenuItem_modify_xiaofeicishu", "消费次数", "XIAO_FEI_CI_SHU", "消费次数"},
        {"MenuItem_modify_xiaofeishuliang", "消费数量", "XIAO_FEI_SHU_LIANG", "消费数量"},
        {"MenuItem_modify_xiaofeijine", "消费金额", "XIAO_FEI_JIN_E", "消费金额"},
        {"MenuItem_modify_dangqianjifen", "当前积分", "JI_FEN", "当前积分"},
        {"MenuItem_modify_zhanghuyue", "账户余额", "JIN_E", "可用金额"},
        {"MenuItem_modify_keyongcishu", "可用次数", "CI_SHU", "可用次数"},
    };
    for (const Zero& z : zeros) {
        const QString column = QString::fromLatin1(z.column);
        const QString question = QStringLiteral("要将当前列表中的会员") + QString::fromUtf8(z.what)
                                 + QStringLiteral("全部设置为0(不可恢复，需三次确认) ？");
        // The lambda keeps its own copies of column and question, because the loop's locals are
        // gone by the time the entry is clicked.
        Popup_Entry(MenuItem6, z.name, QString::fromUtf8(z.caption),
                    [this, column, question] { Zero_Listed_Members(column, question); });
    }
    MenuItem_batch_edit = Popup_Entry(PopupMenu_DBGrid, "MenuItem_batch_edit", QStringLiteral("批量修改"),
                                      [this] { MenuItem_batch_editClick(); });
}

// Returns true only when the whole batch went through; an empty list, a wrong password, a single
// No, a batch given up or an error returns false.
bool Tform_members::Zero_Listed_Members(const QString& column, const QString& question)
{
    if (!List_Has_Rows()) return false;
    // The admin password, typed masked (a test may answer for it).
    if (!(services().checkAdminPassword ? services().checkAdminPassword() : Check_Admin_Password(connection())))
        return false;
    // The same question comes three times with No as the default, so pressing Enter out of habit
    // cancels instead of zeroing.
    for (int i = 0; i < 3; ++i)
        if (!Ask_Yes_No(question, QStringLiteral("确认"), DialogDefault::No)) return false;
    // Every listed member (read by the grid or not) in one document
    // transaction; members that are not listed are never touched.
    const int id = List_Query->FieldByName(QStringLiteral("ID"))->AsInteger();
    try {
        // A column name cannot be a bound parameter, so it is filled in as text while the key
        // stays bound. JI_FEN gives "UPDATE HUI_YUAN_BIAO SET JI_FEN=0 WHERE ID=?".
        const QString statement = QStringLiteral("UPDATE HUI_YUAN_BIAO SET %1=0 WHERE ID=?").arg(column);
        if (For_Each_Listed_Key([statement](Connection& c, const QVariant& key) { Sql_Exec(c, statement, {key}); }) < 0)
            return false;
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e));
        return false;
    }
    // Puts the cursor back on the member that was current before the batch, by the ID read
    // beforehand, provided the list is still open and not empty.
    if (List_Query->Active() && !List_Query->IsEmpty()) List_Query->Locate(QStringLiteral("ID"), id);
    Show_Message(QStringLiteral("批量操作完成。"));
    return true;
}

// Returns the path of the written file, or an empty string when the list is closed or the file
// could not be written.
QString Tform_members::MenuItem_Export_MobileClick()
{
    TZQuery* q = List_Query;
    if (!q->Active()) return QString();
    QStringList phones;
    // The export walks the grid's own query. The bookmark and the disabled controls keep the
    // clerk's row in place and the grid still, so the row is restored before the controls are
    // enabled again.
    const TBookmark mark = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) phones << q->FieldByName(QStringLiteral("DIAN_HUA"))->AsString();
    q->GotoBookmark(mark);
    q->EnableControls();
    const QString path = Desktop_Folder() + Mobile_Numbers_File_Name(QDateTime::currentDateTime());
    QFile file(path);
    // QFile buffers its writes, so a full disk may show only at the flush; that is why the flush
    // is part of the test. Truncate replaces an existing file of the same name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(Mobile_Numbers_File_Text(phones).toUtf8()) < 0 || !file.flush()) {
        Show_Message(QStringLiteral("无法写入文件：") + path);
        return QString();
    }
    file.close();
    Show_Message(QStringLiteral("会员手机号已导出，保存在：") + path);
    Open_Document(path);
    return path;
}

void Tform_members::MenuItem_batch_editClick()
{
    if (services().batchEdit) return services().batchEdit(this);
    Open_Batch_Edit_Form(*this, QStringLiteral("HUI_YUAN_BIAO"));
}

// Works on the list's current row. A handler that was set goes first, then the main window, and
// the message comes only when there is neither.
void Tform_members::MenuItem_Send_SMSClick()
{
    if (!List_Has_Rows()) return;
    // The member's number, and the name as the start of the message.
    const QString phone = List_Query->FieldByName(QStringLiteral("DIAN_HUA"))->AsString().trimmed();
    const QString name = List_Query->FieldByName(QStringLiteral("XING_MING"))->AsString().trimmed();
    if (services().openSms) return services().openSms(phone, name);
    if (Main_Window_Link* main = Main_Window()) return main->Open_Sms_Form(phone, name);
    notThereYet();
}

void Tform_members::SpeedButton_LocateClick()
{
    // An empty SMS window: the numbers and the text are typed or picked there.
    if (services().openSms) return services().openSms(QString(), QString());
    if (Main_Window_Link* main = Main_Window()) return main->Open_Sms_Form(QString(), QString());
    notThereYet();
}

void Tform_members::MenuItem_Member_RecordsClick()
{
    if (!List_Has_Rows()) return;
    const QString card = List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString().trimmed();
    if (services().openRecords) return services().openRecords(card);
    // The records window through the main window's opener (its right and hosting).
    if (Main_Window_Link* main = Main_Window()) return main->Open_Member_Records_Form(card);
    notThereYet();
}

// Takes the card number of the current row and tries the same chain as the records entry: the set
// handler, the main window, the message.
void Tform_members::MenuItem_member_paymentClick()
{
    if (!List_Has_Rows()) return;
    const QString card = List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString().trimmed();
    if (services().openPayments) return services().openPayments(card);
    // Without a service of its own the main window's opener shows the records.
    if (Main_Window_Link* main = Main_Window()) return main->Open_Member_Payment_Form(card);
    notThereYet();
}
