/*
 * Stores purchase orders and undoes them, keeping the item table's stock in step with the purchase
 * rows. A save runs as one Write_Document block: it draws the order number, then takes the lines
 * in turn, matching each to an item, changing or creating that item and writing the row with a
 * flag that says whether stock was applied. The deletes read that flag to decide whether stock is
 * given back. Since a block can run again, the results it fills are set afresh inside it, and the
 * drawn numbers live in the Document_Send.
 */
#include "purchasing/order_store.h"

#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "core/unit_money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace {

// An unset price becomes 0 here, which suits a new item's columns. Updates of an existing item use
// orNull below instead, where unset has to mean "leave the stored price".
QVariant money(const std::optional<Currency>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant::fromValue(Currency());
}

// Text is written and compared as text, never as NULL: an empty spec must
// match an item whose spec is empty.
QVariant text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

Order_Save_Result Save_Purchase_Order(Connection& c, const Order_Header& header, const QList<Order_Line>& lines)
{
    // The send lasts for this call only, so calling again stores another order with numbers of its
    // own.
    Document_Send send;
    return Save_Purchase_Order(c, send, header, lines);
}

Order_Save_Result Save_Purchase_Order(Connection& c, Document_Send& send, const Order_Header& header,
                                      const QList<Order_Line>& lines)
{
    Order_Save_Result result;
    const bool byWarehouse = !header.warehouse.trimmed().isEmpty();
    // The placeholders are positional: the order of these fragments must match the order in which
    // params is filled for each line below.
    QStringList sets;
    if (header.updateStock) sets << QStringLiteral("KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+?");
    // A return leaves the item's cost price alone even when the header asks for the update.
    const bool updateCost = header.updateCost && header.mode == Order_Mode::Purchase;
    if (updateCost) sets << QStringLiteral("JIN_JIA=COALESCE(?,JIN_JIA)");
    if (header.updateRetail) sets << QStringLiteral("LING_SHOU_JIA=COALESCE(?,LING_SHOU_JIA)");
    if (header.updateMember) sets << QStringLiteral("HUI_YUAN_JIA=COALESCE(?,HUI_YUAN_JIA)");
    // The numbers the order draws, in the send: 0 the order's, 1 + i the new
    // item of line i, 1 + the lines the new supplier's. Drawn once, they are
    // kept when the transaction runs again and when the order is sent again.
    const int supplierNumber = 1 + int(lines.size());
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        // Reset at the start of each run, so lines gathered by a run that was rolled back are not
        // reported twice.
        result = Order_Save_Result();
        result.orderId = int(send.Number(0, c, Document_Numbers::Purchase()));
        // One order under the number: a second is refused here.
        Document_Numbers::Store_Number(c, Document_Numbers::Purchase(), result.orderId);
        const QString type = Purchase_Document_Type(header.mode);
        // Two rows are enough to tell a single match from an ambiguous one.
        Sql_Prepared match(c, QStringLiteral("select first 2 ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(?) AND UPPER(PIN_MING)=UPPER(?) "
                                         "AND UPPER(DAN_WEI)=UPPER(?) AND UPPER(GUI_GE)=UPPER(?)")
                              + (byWarehouse ? QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)") : QString()));
        Sql_Prepared exists(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO where ID=?"));
        // With no update chosen there is no SET list, so no statement is prepared and matched
        // items stay as they are.
        std::unique_ptr<Sql_Prepared> update;
        if (!sets.isEmpty())
            update = std::make_unique<Sql_Prepared>(c, QStringLiteral("update SHANG_PIN_BIAO set %1 where ID=?").arg(sets.join(u',')));
        std::unique_ptr<Sql_Prepared> newItem;
        Sql_Prepared row(c, QStringLiteral("insert into JIN_HUO_BIAO (ID,PI_CI_RI_QI,ID1,TIAO_MA,PIN_MING,HUO_HAO,LEI_BIE,CANG_KU,"
                                       "PIN_PAI,DAN_WEI,GUI_GE,YAN_SE,CHI_MA,CHAN_DI,CAI_ZHI,JIN_JIA,SHU_LIANG,JIN_E,"
                                       "GONG_YING_SHANG,LEI_XING,RI_QI,JING_SHOU_REN,BEI_ZHU,SHI_JIAN,GENG_XIN_KU_CUN) "
                                       "values (GEN_ID(S_JIN_HUO_BIAO_ID,1),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                       "CURRENT_TIMESTAMP,?)"));
        // NULL makes COALESCE(?,JIN_JIA) fall back to the stored price, so an empty price field on
        // a line does not wipe the item's price.
        auto orNull = [](const std::optional<Currency>& v) { return v ? QVariant::fromValue(*v) : QVariant(); };
        for (int lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
            Order_Line line = lines.at(lineIndex);
            const Currency q = Signed_Quantity(line.shuLiang.value_or(Currency()), header.mode);
            line.shuLiang = q;
            // Matching: exactly one item row by barcode, name, unit and spec.
            QVariantList mp{text(line.tiaoMa), text(line.pinMing), text(line.danWei), text(line.guiGe)};
            if (byWarehouse) mp << header.warehouse.trimmed();
            QSqlQuery& m = match.run(mp);
            QList<int> ids;
            while (m.next()) ids << m.value(0).toInt();
            // A single match replaces the ID the line came with. With none or several, the line's
            // own ID is kept and is checked against the table next.
            if (ids.size() == 1) line.id1 = ids.first();
            bool found = false;
            // The item may have been deleted since the line was entered; its ID is then not found
            // and the line creates a new item.
            if (line.id1.isValid()) {
                QSqlQuery& e = exists.run({line.id1.toInt()});
                found = e.next() && e.value(0).toInt() == 1;
            }
            bool stockApplied = false;
            if (found) {
                if (update) {
                    QVariantList params;
                    if (header.updateStock) params << QVariant::fromValue(q);
                    if (updateCost) params << orNull(line.jinJia);
                    if (header.updateRetail) params << orNull(line.lingShouJia);
                    if (header.updateMember) params << orNull(line.huiYuanJia);
                    params << line.id1.toInt();
                    // The change is relative to the stock at this moment: with 10 in stock a
                    // purchase of 4 gives 14, a return (-4) gives 6.
                    update->run(params);
                }
                stockApplied = header.updateStock;
            } else {
                if (!newItem)
                    newItem = std::make_unique<Sql_Prepared>(
                        c, QStringLiteral("insert into SHANG_PIN_BIAO (ID,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,CANG_KU,"
                                          "LING_SHOU_JIA,HUI_YUAN_JIA,JIN_JIA,KU_CUN_SHU_LIANG,GONG_YING_SHANG,"
                                          "SHI_XIAO_RI_QI,SHI_JIAN) values (?,?,?,?,?,?,?,?,?,?,?,?,?,CURRENT_TIMESTAMP)"));
                // Slot 0 is the order's number. With three lines the new items use slots 1 to 3
                // and a new supplier slot 4, so no two draws share a slot.
                const int id = int(send.Number(1 + lineIndex, c, Document_Numbers::Id_Of(QStringLiteral("SHANG_PIN_BIAO"))));
                line.id1 = id;
                newItem->run({id, text(line.tiaoMa), text(line.pinMing), text(line.danWei), text(line.guiGe),
                              text(line.leiBie), text(line.cangKu), money(line.lingShouJia), money(line.huiYuanJia),
                              money(line.jinJia), QVariant::fromValue(q), header.supplier, QDate(9999, 12, 31)});
                // A new item starts with the line's quantity whatever the stock box says.
                stockApplied = true;
            }
            // A line without a cost price is stored at cost 0 and amount 0. The amount takes the
            // quantity's sign: -3 at 2.50 is stored as -7.50.
            const Currency cost = line.jinJia.value_or(Currency());
            row.run({result.orderId, line.id1, text(line.tiaoMa), text(line.pinMing), text(line.huoHao), text(line.leiBie),
                     text(line.cangKu), text(line.pinPai), text(line.danWei), text(line.guiGe), text(line.yanSe),
                     text(line.chiMa), text(line.chanDi), text(line.caiZhi), QVariant::fromValue(cost), QVariant::fromValue(q),
                     QVariant::fromValue(q * cost), header.supplier, type, header.date, header.person, text(line.beiZhu),
                     stockApplied ? 1 : 0});
            result.lines << line;
        }
        // An unknown supplier: found by its exact name, letter case ignored.
        if (!header.supplier.isEmpty()
            && Sql_Value(c, QStringLiteral("select count(*) from GONG_YING_SHANG_BIAO where UPPER(MING_CHENG)=UPPER(?)"),
                         {header.supplier})
                       .toInt() == 0) {
            Sql_Exec(c, QStringLiteral("insert into GONG_YING_SHANG_BIAO (ID,SHI_JIAN,MING_CHENG) values (?,CURRENT_TIMESTAMP,?)"),
                     {send.Number(supplierNumber, c, Document_Numbers::Id_Of(QStringLiteral("GONG_YING_SHANG_BIAO"))),
                      header.supplier});
        }
        return result.orderId;
    });
    // This call wrote nothing, so whatever the block may have gathered is dropped and just the
    // stored order's number is reported.
    if (written.storedBefore) {
        result = Order_Save_Result();
        result.storedBefore = true;
        result.orderId = int(written.reference);
    }
    return result;
}

namespace {

// Gives back the stock of one row when it was applied, then deletes it.
bool reverseRow(Connection& c, int rowId)
{
    auto row = Sql_Sole_Row(c, QStringLiteral("select ID1, SHU_LIANG, GENG_XIN_KU_CUN from JIN_HUO_BIAO where ID=?"), {rowId});
    if (!row) return false;
    const QVariant applied = row->value(2);
    // A row whose flag is NULL counts as applied; an explicit 0 alone keeps the stock untouched.
    const bool stockApplied = applied.isNull() || applied.toInt() != 0;
    if (stockApplied && !row->value(0).isNull()) {
        // Subtracting the signed quantity undoes both kinds of document: a purchase of 4 takes 4
        // off the stock, a return stored as -4 puts 4 back.
        Sql_Exec(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)-COALESCE(?,0) where ID=?"),
                 {QVariant::fromValue(Currency::fromVariant(row->value(1))), row->value(0)});
    }
    Sql_Exec(c, QStringLiteral("delete from JIN_HUO_BIAO where ID=?"), {rowId});
    return true;
}

} // namespace

int Delete_Purchase_Order(Connection& c, int orderId)
{
    int deleted = 0;
    Write_Document(c, [&] {
        deleted = 0;
        // The IDs are collected before the first delete, so the rows are not removed while the
        // query over them is still being read.
        QList<int> ids;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID from JIN_HUO_BIAO where PI_CI_RI_QI=? order by ID"), {orderId});
        while (q.next()) ids << q.value(0).toInt();
        for (int id : ids)
            if (reverseRow(c, id)) ++deleted;
    });
    return deleted;
}

bool Delete_Purchase_Row(Connection& c, int rowId)
{
    bool done = false;
    Write_Document(c, [&] { done = reverseRow(c, rowId); });
    return done;
}

QList<Order_Line> Read_Purchase_Order(Connection& c, int orderId)
{
    QList<Order_Line> lines;
    QSqlQuery q = Sql_Exec(c,
                           QStringLiteral("select ID1,TIAO_MA,PIN_MING,HUO_HAO,LEI_BIE,CANG_KU,PIN_PAI,DAN_WEI,GUI_GE,YAN_SE,"
                                          "CHI_MA,CHAN_DI,CAI_ZHI,BEI_ZHU,JIN_JIA,SHU_LIANG from JIN_HUO_BIAO "
                                          "where PI_CI_RI_QI=? order by ID"),
                           {orderId});
    // NULL stays unset instead of turning into 0, so a reader can tell a missing price from a
    // price of zero.
    auto opt = [](const QVariant& v) -> std::optional<Currency> {
        if (v.isNull()) return std::nullopt;
        return Currency::fromVariant(v);
    };
    while (q.next()) {
        // The values are read by position, so they must follow the select's column order. Retail
        // and member price are not selected and stay unset.
        Order_Line l;
        if (!q.value(0).isNull()) l.id1 = q.value(0).toInt();
        l.tiaoMa = q.value(1).toString();
        l.pinMing = q.value(2).toString();
        l.huoHao = q.value(3).toString();
        l.leiBie = q.value(4).toString();
        l.cangKu = q.value(5).toString();
        l.pinPai = q.value(6).toString();
        l.danWei = q.value(7).toString();
        l.guiGe = q.value(8).toString();
        l.yanSe = q.value(9).toString();
        l.chiMa = q.value(10).toString();
        l.chanDi = q.value(11).toString();
        l.caiZhi = q.value(12).toString();
        l.beiZhu = q.value(13).toString();
        l.jinJia = opt(q.value(14));
        l.shuLiang = opt(q.value(15));
        lines << l;
    }
    return lines;
}

void Rename_Supplier(Connection& c, int supplierId, const QString& oldName, const QString& newName)
{
    Write_Document(c, [&] {
        Sql_Exec(c, QStringLiteral("update GONG_YING_SHANG_BIAO set MING_CHENG=? where ID=?"), {newName, supplierId});
        // A blank old name would match the rows that have no supplier and give them all the new
        // one. The comparison with the new name is case-sensitive, so a change from "abc" to "ABC"
        // still reaches the three tables.
        if (oldName.trimmed().isEmpty() || oldName == newName) return;
        for (const char* table : {"SHANG_PIN_BIAO", "JIN_HUO_BIAO", "XIAO_SHOU_BIAO"})
            Sql_Exec(c, QStringLiteral("update %1 set GONG_YING_SHANG=? where UPPER(GONG_YING_SHANG)=UPPER(?)")
                            .arg(QString::fromLatin1(table)),
                     {newName, oldName});
    });
}
