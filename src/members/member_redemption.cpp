/*
 * Takes points from a member and records what they were given for. The check functions return a
 * message, or empty text when nothing is wrong; Write_Redemption runs the line check again itself
 * before it writes. Inside Write_Document it draws the row ids, reads the member, lowers the
 * points under a condition, inserts the rows, lowers the stock if asked and reads the new points
 * back. A send stored before gets its result from the member's present row instead. The slip only
 * formats the figures it is given.
 */
#include "members/member_redemption.h"
#include "core/lookup_basics.h"

#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/picker_targets.h"

#include <QSqlQuery>

namespace {
QVariant bind(Currency v) { return Sql_Bind_Value(QVariant::fromValue(v)); }
}

// A line's points are its whole cost, so the quantity plays no part: 3 pieces for 50 points and 1
// piece for 20 make 70. An empty list gives 0.
Currency Redemption_Total(const QList<Redemption_Line>& lines)
{
    Currency total;
    for (const Redemption_Line& l : lines) total = total + l.points;
    return total;
}

// Points equal to the total are enough. With goods, a total of 0 is not refused here; the lines
// have their own check.
QString Check_Redemption(Currency memberPoints, Currency total, bool withGoods)
{
    if (!withGoods && total <= Currency()) return QStringLiteral("请输入要兑换的积分。");
    if (memberPoints < total) return QStringLiteral("可用积分小于兑换积分，请重新计算兑换积分。");
    return QString();
}

QString Check_Redemption_Lines(const QList<Redemption_Line>& lines)
{
    for (const Redemption_Line& l : lines) {
        // A remainder of the raw value over Scale is a fractional part: 1.5 is refused, 2 passes.
        // The quantity is judged before the points, and an empty list passes.
        if (l.quantity <= Currency() || l.quantity.raw() % Currency::Scale != 0) return Redemption_Quantity_Refused;
        if (l.points <= Currency() || l.points.raw() % Currency::Scale != 0) return Redemption_Points_Refused;
    }
    return QString();
}

Redemption_Result Write_Redemption(Connection& c, const Redemption_Request& r)
{
    Document_Send send;
    return Write_Redemption(c, send, r);
}

Redemption_Result Write_Redemption(Connection& c, Document_Send& send, const Redemption_Request& r)
{
    // Lines that would give points or stock back are never written.
    if (const QString refusal = Check_Redemption_Lines(r.lines); !refusal.isEmpty()) throw DbError(refusal);
    // With lines, r.total is ignored, so the points taken equal the sum of the points in the rows
    // written.
    const Currency total = r.lines.isEmpty() ? r.total : Redemption_Total(r.lines);
    // What a rerun must not take again: the rows' ids (kept in the send for
    // the redemption sent again too) and the time.
    const QDateTime now = Server_Now(c);
    Redemption_Result result;
    // The lambda fills result by reference and assigns the card and both point figures anew, so a
    // rerun leaves nothing from the run before.
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        QList<int> ids;
        // One id per line, but at least one: no lines still need an id for the single row, three
        // lines need three. The index ties each id to its row when the send is repeated.
        for (int i = 0; i < qMax(1, int(r.lines.size())); ++i)
            ids << int(send.Number(i, c, Document_Numbers::Id_Of(QStringLiteral("JI_FEN_DUI_HUAN_BIAO"))));
        QSqlQuery member = Sql_Exec(c, QStringLiteral("select KA_HAO, JI_FEN from HUI_YUAN_BIAO where ID=?"), {r.memberId});
        if (!Fetch_Next(member)) throw DbError(QStringLiteral("会员卡号不存在，请重新输入。"));
        // The rows below take this stored card, so the member has to be read before they are
        // inserted.
        result.card = member.value(0).toString();
        // Serves the result only. Whether the points suffice is decided by the UPDATE, as another
        // till may spend some between the two statements.
        result.pointsBefore = Currency::fromVariant(member.value(1));
        // The points are taken only while the member still has them.
        QSqlQuery taken =
            Sql_Exec(c, QStringLiteral("UPDATE HUI_YUAN_BIAO SET JI_FEN=COALESCE(JI_FEN,0)-? WHERE ID=? AND COALESCE(JI_FEN,0)>=?"),
                     {bind(total), r.memberId, bind(total)});
        // With 80 points and a total of 100 the WHERE matches no row, and the throw comes before
        // any redemption row or stock change.
        if (taken.numRowsAffected() != 1) throw DbError(QStringLiteral("可用积分小于兑换积分，请重新计算兑换积分。"));
        const QString insert = QStringLiteral(
            "INSERT INTO JI_FEN_DUI_HUAN_BIAO (ID, DUI_HUAN_RI_QI, KA_HAO, DUI_HUAN_JI_FEN, DUI_HUAN_NEI_RONG, "
            "DUI_HUAN_SHU_LIANG, GONG_SI_MING_CHENG, CAO_ZUO_REN, SHI_JIAN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Date, card, shop, operator and time are the same for each row of one redemption; only
        // the arguments differ.
        auto row = [&](int id, Currency points, const QString& content, Currency quantity) {
            Sql_Exec(c, insert,
                     {id, r.date, result.card, bind(points), content, bind(quantity), r.shopName.trimmed(),
                      r.operatorCode.trimmed(), now});
        };
        if (r.lines.isEmpty()) {
            // Without goods the one row carries the whole total, the request's content and a
            // quantity of 0.
            row(ids.first(), total, r.content, Currency());
        } else {
            for (int i = 0; i < r.lines.size(); ++i) {
                const Redemption_Line& l = r.lines[i];
                row(ids[i], l.points, l.name, l.quantity);
                if (r.lowerStock)
                    Sql_Exec(c, QStringLiteral("UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG-? WHERE ID=?"),
                             {bind(l.quantity), l.itemId});
            }
        }
        // Read back after the update, so the figure is what the database holds and not a
        // subtraction from the earlier read.
        result.pointsAfter =
            Currency::fromVariant(Sql_Value(c, QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {r.memberId}));
        return ids.first();
    });
    if (written.storedBefore) {
        // Drops whatever a run of the lambda may have left. The points before are then reckoned
        // backwards: 30 now and a total of 100 give 130. If the member is gone, the card stays
        // empty and the points 0.
        result = Redemption_Result();
        result.storedBefore = true;
        if (const auto member = Sql_Sole_Row(c, QStringLiteral("select KA_HAO, JI_FEN from HUI_YUAN_BIAO where ID=?"), {r.memberId})) {
            result.card = member->value(0).toString();
            result.pointsAfter = Currency::fromVariant(member->value(1));
            result.pointsBefore = result.pointsAfter + total;
        }
    }
    return result;
}

QString Redemption_Slip_Text(const QString& card, Currency before, Currency redeemed, Currency after,
                             const QString& content, const QString& dateText)
{
    const QString rule = QStringLiteral("---------------------------");
    const QStringList lines = {QStringLiteral("积分兑换小票"),
                               rule,
                               QStringLiteral("会员卡号：") + card.trimmed(),
                               QStringLiteral("总 积 分：") + Format_Money(before),
                               QStringLiteral("本次兑换：") + Format_Money(redeemed),
                               QStringLiteral("可用积分：") + Format_Money(after),
                               QStringLiteral("兑换商品：") + content.trimmed(),
                               rule,
                               QStringLiteral("兑换日期：") + dateText};
    // The join adds no break after the last line, so the first of the four ends the date and three
    // blank lines follow.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n\r\n\r\n");
}
