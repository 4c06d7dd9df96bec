#include "window_base/batch_changes.h"

#include "window_base/employee_rights.h"
#include "window_base/list_window.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"

#include "core/document.h"
#include "core/sql_prepared.h"
#include "widgets/database_wait.h"

#include <memory>

#include <QPointer>

bool Check_Admin_Password(Connection& c) { return Confirm_Admin_Password(c); }

bool Confirm_Three_Times(const QString& text, bool numberedCaptions)
{
    for (int i = 1; i <= 3; ++i) {
        const QString caption = numberedCaptions ? QStringLiteral("第%1次 确认").arg(i) : QStringLiteral("确认");
        if (!Ask_Yes_No(text, caption, DialogDefault::No)) return false;
    }
    return true;
}

namespace {
// Thrown inside the run's transaction to roll it back after refused rows.
struct Batch_Rows_Refused {};
} // namespace

Walk_Result Walk_Listed_Rows(TListWindow& list, const QStringList& readColumns, const QString& setClause,
                             const std::function<QVariantList(const Listed_Row&)>& values)
{
    TZQuery* q = list.List_Query;
    // A paged list keeps its statement open in a transaction of its own.
    // While that transaction lives the engine keeps the old version of every
    // row the run changes, and the next run over the same rows pays for
    // collecting them (seconds for thousands of rows). So the statement is
    // ended before the run and the list read again afterwards, on the row it
    // stood on.
    // Read again off the window's thread as the run's own read (the list's
    // statement as it stands), on the row it stood on.
    const bool reopen = q->Active();
    QVariant place;
    if (reopen && !q->IsEmpty() && q->FindField(QStringLiteral("ID")))
        place = q->FieldByName(QStringLiteral("ID"))->Value();
    if (reopen && q->Paged()) q->Close();
    const auto readListAgain = [&list, reopen, &place] {
        if (!reopen) return;
        if (list.Open_List_Waiting()) list.Go_To_Listed_Id(place);
    };
    const QString sql = QStringLiteral("update ") + list.Table_Name() + QStringLiteral(" set ") + setClause +
                        QStringLiteral(" where ID=?");
    const TListWindow::Listed_Statement listed = list.Listed_Rows_Statement(readColumns);
    // Off the window's thread, in one transaction: what it uses is its own.
    auto walked = std::make_shared<Walk_Result>();
    try {
        const bool ended = Run_Write_Waiting([sql, listed, values, walked](Connection& w) {
            try {
                Write_Document(w, [&] {
                    // The rows and the values read inside the transaction: a
                    // rerun after another till's change reads them afresh.
                    const QList<QVariantList> rows = TListWindow::Read_Listed_Rows(w, listed);
                    Walk_Result& r = *walked;
                    r.rows = int(rows.size());
                    r.refused = 0;
                    r.firstError.clear();
                    Sql_Prepared update(w, sql);
                    Listed_Row row;
                    for (const QVariantList& listedRow : rows) {
                        row.key = listedRow.value(0);
                        row.values = listedRow.mid(1);
                        QVariantList bound = values(row);
                        bound << row.key;
                        try {
                            update.run(bound);
                        } catch (const DbError& e) {
                            // Another writer: the whole run again (Write_Document).
                            if (Is_Update_Conflict(e)) throw;
                            if (r.refused++ == 0) r.firstError = e.message();
                        }
                    }
                    if (r.refused > 0) throw Batch_Rows_Refused{};
                });
            } catch (const Batch_Rows_Refused&) {
            }
        });
        if (!ended) walked->givenUp = true;
    } catch (...) {
        // The run's own error is the one to tell.
        try {
            readListAgain();
        } catch (...) {
        }
        throw;
    }
    readListAgain();
    return *walked;
}

QString Walk_Refused_Text(const Walk_Result& result)
{
    return QStringLiteral("有 ") + QString::number(result.refused) + QStringLiteral(" 条记录不能修改：") +
           result.firstError + QStringLiteral("\n没有修改任何记录。");
}

void Open_Batch_Edit_Form(TListWindow& list, const QString& tableKey)
{
    if (!list.List_Has_Rows()) return;
    const QString name = Batch_Edit_Entries::Component_Name();
    if (!Dialog_Form_Registered(name)) {
        Show_Message(QStringLiteral("此功能尚未提供。"));
        return;
    }
    if (!Check_Admin_Password(list.List_Query->GetConnection())) return;
    QDialog* d = Create_Dialog_Form(name);
    if (!d) return;
    if (auto* entries = dynamic_cast<Batch_Edit_Entries*>(d)) entries->Set_Target(&list, tableKey);
    QPointer<QDialog> guard(d);
    d->exec();
    if (guard) delete guard.data();
    Clear_Form_Global(name);
}
