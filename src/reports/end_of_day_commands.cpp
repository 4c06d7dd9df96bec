// The commands of the end-of-day window that change or print a past sale:
// voids of a receipt or a line, receipt reprints.
#include "reports/unit_end_of_day.h"

#include "checkout/receipt_exchange.h"
#include "checkout/receipt_rebuild.h"
#include "checkout/shipping_details.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"

#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "core/document_send.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/database_wait.h"
#include "widgets/window_reads.h"

#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

const QString Confirm_Caption = QStringLiteral("确认");

// The payment columns in the void's order of tenders.
const char* const Tender_Columns[7] = {"XIAN_JIN_JIN_E", "XIN_YONG_KA_JIN_E", "CHU_ZHI_KA_JIN_E", "ZHI_PIAO_JIN_E",
                                       "DIAN_ZI_ZHANG_HU_JIN_E", "JIE_JI_KA_JIN_E", "LI_PIN_KA_JIN_E"};

// The column is found by name, so the statement that filled the record has to select it under
// exactly that name.
Currency moneyOf(const QSqlRecord& r, const char* name) { return Currency::fromVariant(r.value(QLatin1String(name))); }

// A member whose counters a void lowers, asked about before anything is
// written; empty when the card names no single member or the answer is No.
QString memberToReverse(Connection& c, const QString& card)
{
    // The trimmed card is used for both the lookup and the result, and the lookup ignores case, so
    // " a12 " finds the member stored as "A12".
    const QString trimmed = card.trimmed();
    if (trimmed.isEmpty()) return QString();
    QSqlQuery q = Sql_Exec(c, QStringLiteral("Select COUNT(*) FROM HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(?)"), {trimmed});
    // No match and several matches end the same way: the counters stay untouched, because no
    // single member could be charged with the change.
    if (!Fetch_Next(q) || q.value(0).toInt() != 1) return QString();
    // A No, which is also the default, only spares the member's counters; the callers carry on
    // with the void itself.
    if (Ask(QStringLiteral("删除会员积分记录 ？"), Confirm_Caption, DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        != DialogAnswer::Yes)
        return QString();
    return trimmed;
}

// Deletes one sale line by its id and gives its quantity back to stock; false
// when the line was already gone (nothing changed).
struct Deleted_Line {
    // Holds either one deleted line or, in voidReceipt, the sum of all deleted lines of one card.
    Currency quantity, amount, points;
    QString card;
};
// Must run inside the caller's transaction, since the delete and the stock update belong together.
// `out` is filled only when the result is true.
bool deleteLine(Connection& c, int id, Deleted_Line* out)
{
    // Read before the delete, because the stock, member and payment corrections all need figures
    // that vanish with the row.
    const auto row = Sql_Sole_Row(
        c, QStringLiteral("select ID1, SHU_LIANG, SHI_SHOU_JIN_E, JI_FEN, HUI_YUAN_KA_HAO from XIAO_SHOU_BIAO where ID=?"),
        {id});
    if (!row) return false;
    QSqlQuery del = Sql_Exec(c, QStringLiteral("DELETE FROM XIAO_SHOU_BIAO WHERE ID=?"), {id});
    // Another till may delete the line between the read and this statement. Checking the affected
    // rows keeps its quantity from going back to stock twice.
    if (del.numRowsAffected() != 1) return false;
    const Currency qty = moneyOf(*row, "SHU_LIANG");
    // Column 0 is ID1, the item's key; a line without one has no stock to correct. For a sold
    // quantity of 3, stock rises by 3 and the sold count falls by 3; a negative quantity moves
    // both the other way.
    if (!row->value(0).isNull())
        Sql_Exec(c,
                 QStringLiteral("UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+?, "
                                "XIAO_SHOU_SHU_LIANG=COALESCE(XIAO_SHOU_SHU_LIANG,0)-? WHERE ID=?"),
                 {QVariant::fromValue(qty), QVariant::fromValue(qty), row->value(0)});
    out->quantity = qty;
    out->amount = moneyOf(*row, "SHI_SHOU_JIN_E");
    out->points = moneyOf(*row, "JI_FEN");
    out->card = row->value(4).toString().trimmed();
    return true;
}

// Subtracts the voided figures, so negative ones raise the counters. `purchase` decides whether
// the number of purchases also drops by one: it must be true only once per receipt and card, not
// once per line.
void lowerMember(Connection& c, const QString& card, Currency quantity, Currency amount, Currency points, bool purchase)
{
    Sql_Exec(c,
             QStringLiteral("UPDATE HUI_YUAN_BIAO SET XIAO_FEI_SHU_LIANG=COALESCE(XIAO_FEI_SHU_LIANG,0)-?, "
                            "XIAO_FEI_JIN_E=COALESCE(XIAO_FEI_JIN_E,0)-?, XIAO_FEI_CI_SHU=COALESCE(XIAO_FEI_CI_SHU,0)-?, "
                            "JI_FEN=COALESCE(JI_FEN,0)-? WHERE UPPER(KA_HAO)=UPPER(?)"),
             {QVariant::fromValue(quantity), QVariant::fromValue(amount), purchase ? 1 : 0, QVariant::fromValue(points),
              card});
}

// The payment table takes the number as it is, while the debt table keeps it as text, hence the
// two ways of binding it.
void deleteReceiptRows(Connection& c, const QVariant& receipt)
{
    Sql_Exec(c, QStringLiteral("DELETE FROM ZHI_FU_BIAO WHERE LIU_SHUI_HAO=?"), {receipt});
    Sql_Exec(c, QStringLiteral("DELETE FROM QIAN_ZHANG_BIAO WHERE YE_WU_HAO_MA=?"), {receipt.toString()});
}

// Brings the receipt's payment row (and its debt) down by a voided line.
void correctPayment(Connection& c, const QVariant& receipt, Currency lineAmount)
{
    QSqlQuery q = Sql_Exec(c, Lookup_Sql::Payments_Of_Receipt, {receipt});
    QList<QSqlRecord> rows;
    while (Fetch_Next(q)) rows << q.record();
    // With no payment row, or with several, nothing shows which amounts the voided line belongs
    // to, so payment and debt both stay as they are.
    if (rows.size() != 1) return;
    const QSqlRecord& r = rows.first();
    Void_Payment before;
    before.due = moneyOf(r, "YING_SHOU_JIN_E");
    before.paid = moneyOf(r, "SHI_SHOU_JIN_E");
    before.change = moneyOf(r, "ZHAO_LING_JIN_E");
    // The order of Tender_Columns matters: Void_Line_Payment takes the reduction from index 0
    // upwards, so cash is used up before the other tenders.
    for (int i = 0; i < 7; ++i) before.tenders[i] = moneyOf(r, Tender_Columns[i]);
    // A debt is stored as a negative amount; the row with the lowest ID is taken and its sign
    // turned, so a stored -50 becomes a debt of 50.
    const auto debtRow = Sql_Sole_Row(
        c, QStringLiteral("select first 1 ID, ZONG_JIN_E from QIAN_ZHANG_BIAO where YE_WU_HAO_MA=? and ZONG_JIN_E<0 order by ID"),
        {receipt.toString()});
    if (debtRow) before.debt = -moneyOf(*debtRow, "ZONG_JIN_E");
    // Example without debt: due 100, cash 120, change 20, and a line of 30 is voided. Due becomes
    // 70, the cash falls by the excess of 50 to 70, paid becomes 70 and change 0.
    const Void_Payment after = Void_Line_Payment(before, lineAmount);
    // Due and the tenders are written as differences on top of the stored values, with NULL
    // counted as 0; paid is written as a final value and change is cleared.
    QString sql = QStringLiteral("UPDATE ZHI_FU_BIAO SET YING_SHOU_JIN_E=COALESCE(YING_SHOU_JIN_E,0)+?, "
                                 "SHI_SHOU_JIN_E=?, ZHAO_LING_JIN_E=0");
    // The values are positional: due, paid, the seven tenders in array order, then the row's ID. A
    // column added to the statement needs its value at the same place here.
    QVariantList params{QVariant::fromValue(after.due - before.due), QVariant::fromValue(after.paid)};
    for (int i = 0; i < 7; ++i) {
        // Column names cannot be bound as parameters; these come from the constant array, and only
        // the amounts are bound.
        const QString col = QString::fromLatin1(Tender_Columns[i]);
        sql += QStringLiteral(", ") + col + QStringLiteral("=COALESCE(") + col + QStringLiteral(",0)+?");
        params << QVariant::fromValue(after.tenders[i] - before.tenders[i]);
    }
    sql += QStringLiteral(" WHERE ID=?");
    params << r.value(QStringLiteral("ID"));
    Sql_Exec(c, sql, params);
    // The stored debt is negative, so a reduction is added: with a debt of 50 and a voided line of
    // 30, -50 + 30 leaves -20.
    if (debtRow && after.debt != before.debt)
        Sql_Exec(c, QStringLiteral("UPDATE QIAN_ZHANG_BIAO SET ZONG_JIN_E=ZONG_JIN_E+? WHERE ID=?"),
                 {QVariant::fromValue(before.debt - after.debt), debtRow->value(0)});
}

// Voids a receipt: its lines, read inside the transaction, with their stock,
// the counters of the cards asked about, its payment and debt rows.
void voidReceipt(Connection& c, const QVariant& receipt, const QStringList& cards)
{
    Write_Document(c, [&] {
        // The IDs are collected first, so that no open result is still walking the table while its
        // rows are deleted.
        QList<int> ids;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID"), {receipt});
        while (Fetch_Next(q)) ids << q.value(0).toInt();
        // Keyed by the upper-case card, so spellings that differ only in case share one sum. Lines
        // without a card gather under the empty key, which also records that something was
        // deleted.
        QHash<QString, Deleted_Line> perCard;
        for (int id : ids) {
            Deleted_Line line;
            // A line that is already gone adds nothing to the sums, so no member is lowered for
            // it.
            if (!deleteLine(c, id, &line)) continue;
            Deleted_Line& sum = perCard[line.card.toUpper()];
            sum.card = line.card;
            sum.quantity += line.quantity;
            sum.amount += line.amount;
            sum.points += line.points;
        }
        // One update per card: a receipt with four lines on the same card lowers that member's
        // number of purchases by 1, not by 4.
        for (const Deleted_Line& s : perCard)
            if (cards.contains(s.card, Qt::CaseInsensitive)) lowerMember(c, s.card, s.quantity, s.amount, s.points, true);
        // An empty map means that this run deleted no line, and the payment and debt rows are then
        // left alone.
        if (!perCard.isEmpty()) deleteReceiptRows(c, receipt);
    });
}

} // namespace

// Three outcomes: nullopt when the read did not complete, otherwise whether the employee has the
// right. Callers must not treat nullopt as a plain No.
std::optional<bool> Tform_end_of_day::readAdministrator()
{
    // Shared with the reading lambda, so the flag lives as long as either side still holds it.
    auto administrator = std::make_shared<bool>(false);
    if (!Read_Waiting(this, [administrator, code = Session().Employee_Code](Connection& c) {
            *administrator = Employee_Is_Administrator(c, code);
        }))
        return std::nullopt;
    return *administrator;
}

// Checks the right first and asks for confirmation last, with No as the default. A false result
// means that nothing may be deleted; any message due has been shown by then.
bool Tform_end_of_day::confirmVoid(bool administratorRule)
{
    // With the rule on, the employee needs the administrator right and no password can replace it.
    // With it off, the user "admin" passes at once and anyone else has to get through the
    // administrator password.
    if (administratorRule) {
        const std::optional<bool> administrator = readAdministrator();
        // The read did not complete, so the right is unknown: the void stops without claiming that
        // the right is missing.
        if (!administrator) return false;
        if (!*administrator) {
            Show_Message(QStringLiteral("当前用户无执行此操作的权限，请以管理员admin身份登陆执行此操作。"));
            return false;
        }
    } else if (Session().Employee_Code.trimmed() != QLatin1String("admin") && !Confirm_Admin_Password(Shared_Connection())) {
        return false;
    }
    return Ask(QStringLiteral("删除记录 ？"), Confirm_Caption, DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
           == DialogAnswer::Yes;
}

// All questions come before the write: permission, confirmation, then each member card. The write
// gets only copies of the answers, so no dialog is open while the transaction runs.
void Tform_end_of_day::MenuItem_Delete_GroupClick()
{
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!group->Active() || group->IsEmpty()) return;
    if (!confirmVoid(false)) return;
    const QVariant receipt = group->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
    // An SQL comparison with NULL matches no row, so a group without a receipt number could not be
    // voided by it.
    if (receipt.isNull()) return;
    Connection& c = Shared_Connection();
    // Every card of the receipt's lines, asked about once each.
    QStringList cards;
    {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select distinct HUI_YUAN_KA_HAO from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"),
                               {receipt});
        while (Fetch_Next(q)) {
            const QString card = memberToReverse(c, q.value(0).toString());
            if (!card.isEmpty() && !cards.contains(card, Qt::CaseInsensitive)) cards << card;
        }
    }
    // A void is the same however often it runs: the rows are read and
    // deleted inside it, so a void sent again after a commit whose answer
    // was lost finds them gone and changes nothing. Its message promises
    // nothing more (Document_Outcome_Unmarked_Text); the search is not run.
    try {
        if (!Run_Write_Waiting([receipt, cards](Connection& w) { voidReceipt(w, receipt, cards); })) return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e));
        return;
    }
    // Reloads the lists and their totals, which still show the deleted rows.
    BitBtn_Search->click();
}

void Tform_end_of_day::MenuItem_DELETE_DETIALClick() { Void_Sale_Line(ZQUERY_XIAO_SHOU_BIAO_DETIAL); }
void Tform_end_of_day::MenuItem_DELETE_DETIAL1Click() { Void_Sale_Line(ZQUERY_XIAO_SHOU_BIAO_DETIAL1); }

// Serves both detail lists. The list supplies only the line's ID, receipt and card; the amounts
// are read again in deleteLine, so a stale list cannot lead to wrong corrections.
void Tform_end_of_day::Void_Sale_Line(TZQuery* list)
{
    if (!list->Active() || list->IsEmpty()) return;
    // The list decides the check: the first detail list demands the administrator right, the other
    // accepts the administrator password.
    if (!confirmVoid(list == ZQUERY_XIAO_SHOU_BIAO_DETIAL)) return;
    // The fields are copied out here because the write works on these values and not on the
    // window's list.
    const int id = list->FieldByName(QStringLiteral("ID"))->AsInteger();
    const QVariant receipt = list->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
    Connection& c = Shared_Connection();
    const QString card = memberToReverse(c, list->FieldByName(QStringLiteral("HUI_YUAN_KA_HAO"))->AsString());
    // The line is read and deleted inside the void: sent again, it finds
    // the line gone and changes nothing (see MenuItem_Delete_GroupClick).
    try {
        if (!Run_Write_Waiting([id, receipt, card](Connection& w) {
                Write_Document(w, [&] {
                    Deleted_Line line;
                    if (deleteLine(w, id, &line)) {
                        // Counted after the delete and in the same transaction, so 0 means that
                        // this was the receipt's last line.
                        const int left =
                            Sql_Value(w, QStringLiteral("select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {receipt})
                                .toInt();
                        correctPayment(w, receipt, line.amount);
                        // The purchase itself is taken back only with the last line: voiding a
                        // three-line receipt line by line passes false, false, true and lowers the
                        // count by 1 in all.
                        if (!card.isEmpty()) lowerMember(w, card, line.quantity, line.amount, line.points, left == 0);
                        // Without lines the receipt is void as a whole, so the payment and debt
                        // rows just corrected are removed too.
                        if (left == 0) deleteReceiptRows(w, receipt);
                    }
                });
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e));
        return;
    }
    BitBtn_Search->click();
}

// --- points credit ---------------------------------------------------------------

void Tform_end_of_day::MenuItem_Add_PointsClick()
{
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!group->Active() || group->IsEmpty()) return;
    // A receipt already credited to a card is left alone; points are added only where the card was
    // missing.
    if (!group->FieldByName(QStringLiteral("HUI_YUAN_KA_HAO"))->AsString().trimmed().isEmpty()) return;
    QString typed;
    if (!Input_Box(QStringLiteral("输入"), QStringLiteral("请输入会员卡号："), typed, InputKind::Code)) return;
    const QVariant receipt = group->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
    const QString card = typed.trimmed();
    if (card.isEmpty()) {
        Show_Message(QStringLiteral("会员卡号不能为空。"));
        return;
    }
    Connection& c = Shared_Connection();
    QSqlQuery m = Sql_Exec(c, QStringLiteral("select ID, JI_FEN_BI from HUI_YUAN_BIAO where UPPER(KA_HAO)=UPPER(CAST(? AS VARCHAR(8191)))"),
                           {Lookup_Sql::Text(card)});
    QList<QSqlRecord> members;
    while (Fetch_Next(m)) members << m.record();
    // Several members with the same card are refused like an unknown card, since the points could
    // go to only one of them.
    if (members.size() != 1) {
        Show_Message(QStringLiteral("会员卡号不存在。"));
        return;
    }
    // The member's ratio and ID are read once here, so every line of the receipt is credited by
    // the same ratio and to the same member.
    const Currency memberRatio = moneyOf(members.first(), "JI_FEN_BI");
    const QVariant memberId = members.first().value(0);
    // Off the window's thread: the lines read and credited in one
    // transaction; only a line without a card takes this one.
    auto total = std::make_shared<Currency>();
    try {
        if (!Run_Write_Waiting([total, receipt, card, memberRatio, memberId, ratio = Settings().Points_Ratio](Connection& w) {
                // The total starts from zero inside the body, so a repeated run could not add to
                // the sum of an earlier one.
                Write_Document(w, [&] {
                    *total = Currency();
                    QSqlQuery q = Sql_Exec(w, QStringLiteral("select ID, ID1, JI_FEN, SHI_SHOU_JIN_E from XIAO_SHOU_BIAO "
                                                             "where LIU_SHUI_HAO=? order by ID"),
                                           {receipt});
                    // The lines are fetched completely before the loop updates the same table.
                    QList<QSqlRecord> lines;
                    while (Fetch_Next(q)) lines << q.record();
                    for (const QSqlRecord& line : lines) {
                        // Points already stored on the line are kept; only a zero is worked out
                        // anew from the amount paid and the shop, item and member ratios.
                        Currency points = moneyOf(line, "JI_FEN");
                        if (points.isZero())
                            points = Credited_Line_Points(moneyOf(line, "SHI_SHOU_JIN_E"), ratio,
                                                          Item_Points_By_Id(w, line.value(QStringLiteral("ID1"))), memberRatio);
                        // Only a line that has no card yet takes this one: a stale list
                        // or a second till never credits twice.
                        QSqlQuery u = Sql_Exec(w,
                                               QStringLiteral("UPDATE XIAO_SHOU_BIAO SET HUI_YUAN_KA_HAO=?, JI_FEN=? WHERE ID=? "
                                                              "AND TRIM(COALESCE(HUI_YUAN_KA_HAO,''))=''"),
                                               {card, QVariant::fromValue(points), line.value(QStringLiteral("ID"))});
                        // Only lines that really took the card count: with points of 10, 5 and 5
                        // where the second line already has a card, the member gets 15.
                        if (u.numRowsAffected() == 1) *total += points;
                    }
                    // The member is raised once by the sum, in the same transaction as the lines,
                    // so the balance and the line points cannot drift apart.
                    Sql_Exec(w, QStringLiteral("UPDATE HUI_YUAN_BIAO SET JI_FEN=COALESCE(JI_FEN,0)+? WHERE ID=?"),
                             {QVariant::fromValue(*total), memberId});
                });
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e));
        return;
    }
    // Searched again, on the receipt once the list is there.
    m_receiptToFind = receipt;
    BitBtn_Search->click();
    Show_Message(QStringLiteral("对会员 ") + typed + QStringLiteral(" 补积分 ") + total->toPlainString()
                 + QStringLiteral(" 成功。"));
}

// --- reprints ---------------------------------------------------------------------

void Tform_end_of_day::BitBtn_Print_ReceiptClick()
{
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!group->Active() || group->IsEmpty()) return;
    Rebuild_Receipt(group->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString());
}

void Tform_end_of_day::MenuItem_Print_Receipt2Click()
{
    TZQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
    if (!lines->Active() || lines->IsEmpty()) return;
    Rebuild_Receipt(lines->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString());
}

void Tform_end_of_day::MenuItem_Print_All_ReceiptClick()
{
    TZQuery* group = ZQuery_XIAO_SHOU_BIAO_GROUP;
    if (!group->Active() || group->IsEmpty()) return;
    // Has to come before the question, which quotes m_groupRows as the number of receipts.
    Complete_Totals();
    if (Ask(QStringLiteral("确认打印所有 ") + QString::number(m_groupRows) + QStringLiteral(" 张小票 ？"),
            Confirm_Caption, DialogButtons::YesNo, DialogDefault::Yes, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    // The loop below moves the list's current row; the bookmark brings the user back to the
    // selected one.
    const TBookmark back = group->GetBookmark();
    // Keeps the attached widgets from following every step. Both ways out of the loop must enable
    // them again, or the window would stay frozen on old contents.
    group->DisableControls();
    try {
        for (group->First(); !group->Eof(); group->Next())
            Rebuild_Receipt(group->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString());
    } catch (...) {
        // The row is restored before the controls are enabled, so the widgets come back on the
        // original selection; the error then goes on to the caller.
        if (back.isValid()) group->GotoBookmark(back);
        group->EnableControls();
        throw;
    }
    if (back.isValid()) group->GotoBookmark(back);
    group->EnableControls();
    // The short form of the day's summary closes the run. Rebuild_Receipt reports no result, so
    // this slip follows even when a receipt was not found.
    Print_Receipt(Day_Summary_Slip(Slip_Texts(), true), 1);
}

// Shared by the single reprints and the print-all loop: reads the stored rows, composes the text
// from them, then prints it.
void Tform_end_of_day::Rebuild_Receipt(const QString& receiptNumber)
{
    if (receiptNumber.trimmed().isEmpty()) return;
    // The receipt's rows are read off the window's thread; the files are
    // written and the receipt composed here. Given up, nothing is printed.
    auto rows = std::make_shared<Stored_Receipt_Rows>();
    if (!Read_Waiting(this, [rows, receiptNumber](Connection& c) {
            *rows = Read_Stored_Receipt(c, receiptNumber, Receipt_Rebuild_Rules::End_Of_Day());
        }))
        return;
    // Reading and composing must use the same rules, as the rows were fetched to suit them. An
    // empty result means that no such receipt is stored.
    const std::optional<QString> text = Rebuild_Stored_Receipt(*rows, receiptNumber, Receipt_Rebuild_Rules::End_Of_Day());
    if (!text) {
        Show_Message(QStringLiteral("此小票号不存在."));
        return;
    }
    Print_Receipt(*text, 1);
}
