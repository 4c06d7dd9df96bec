#include "inventory/stock_store.h"
#include "core/lookup_basics.h"

#include "inventory/stock_rules.h"
#include "window_base/document_entry.h"

#include "core/lookup_sql.h"
#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/sql_prepared.h"

#include <QElapsedTimer>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>
#include <memory>

namespace {

// Text is written as text, never as NULL.
QVariant text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
QVariant money(Currency v) { return QVariant::fromValue(v); }
QVariant idOrNull(const QVariant& id) { return id.isValid() ? id : QVariant(QMetaType::fromType<int>()); }

} // namespace

// --- warehouses ----------------------------------------------------------------------

QString Warehouse_Change_Text(Warehouse_Change r)
{
    switch (r) {
    case Warehouse_Change::Blank: return QStringLiteral("仓库名称不能为空。");
    case Warehouse_Change::Exists: return QStringLiteral("仓库名称已存在。");
    case Warehouse_Change::Same_Name: return QStringLiteral("新仓库名称和原仓库名称不能相同。");
    case Warehouse_Change::No_Old_Name: return QStringLiteral("仓库名称为空，不能编辑。");
    case Warehouse_Change::Done: break;
    }
    return QString();
}

bool Warehouse_Exists(Connection& c, const QString& name)
{
    return Sql_Value(c, QStringLiteral("select count(*) from CANG_KU_BIAO where UPPER(MING_CHENG)=UPPER(CAST(? AS VARCHAR(8191)))"),
                     {Lookup_Sql::Text(name.trimmed())})
               .toInt() > 0;
}

Warehouse_Change Add_Warehouse(Connection& c, const QString& name, const QString& operatorCode, int* newId)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return Warehouse_Change::Blank;
    if (Warehouse_Exists(c, n)) return Warehouse_Change::Exists;
    int id = 0;
    Write_Document(c, [&] {
        id = int(Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("CANG_KU_BIAO"))));
        Sql_Prepared(c, QStringLiteral("insert into CANG_KU_BIAO (ID,MING_CHENG,CAO_ZUO_YUAN,SHI_JIAN) "
                                       "values (?,?,?,CURRENT_TIMESTAMP)"))
            .run({id, n, operatorCode.trimmed()});
    });
    if (newId) *newId = id;
    return Warehouse_Change::Done;
}

namespace {

// The copies of a warehouse name the rename rewrites.
struct Name_Copy {
    const char* table;
    const char* column;
    const char* generator;
};
const Name_Copy Warehouse_Name_Copies[] = {
    {"SHANG_PIN_BIAO", "CANG_KU", "S_SHANG_PIN_BIAO_ID"}, {"XIAO_SHOU_BIAO", "CANG_KU", "S_XIAO_SHOU_BIAO_ID"},
    {"JIN_HUO_BIAO", "CANG_KU", "S_JIN_HUO_BIAO_ID"},     {"PAN_DIAN_BIAO", "CANG_KU", "S_PAN_DIAN_BIAO_ID"},
    {"YI_DONG_BIAO", "CANG_KU", "S_YI_DONG_BIAO_ID"},     {"DIAO_BO_BIAO", "DIAO_CHU_CANG_KU", "S_DIAO_BO_BIAO_ID"},
    {"DIAO_BO_BIAO", "DIAO_RU_CANG_KU", "S_DIAO_BO_BIAO_ID"}};

// The rows a table's generator has handed out (its size as the progress
// weighs it; 0 when it has none).
double generatorRows(Connection& c, const char* generator)
{
    try {
        return std::max(0.0, Sql_Value(c, QStringLiteral("select GEN_ID(%1, 0) from RDB$DATABASE").arg(QLatin1String(generator)))
                                 .toDouble());
    } catch (const DbError&) {
        return 0;
    }
}

// The time one step of a rename is sized to take: the windows paint and Esc
// is taken between the steps.
constexpr qint64 Rename_Step_Ms = 150;

// The keys the next step takes: as many as the last step's time says fit in
// Rename_Step_Ms (at most twice as many as before).
qint64 nextRenameSpan(qint64 span, qint64 ms)
{
    const qint64 fit = ms > 0 ? span * Rename_Step_Ms / ms : span * 2;
    return std::clamp<qint64>(fit, 16, std::min<qint64>(span * 2, 1 << 22));
}

// The rows of the warehouse the next step changes at most. A changed row
// (with the triggers it fires) costs far more than a row passed over, so a
// span of keys grown over other warehouses' rows would make the step that
// enters a stretch of the warehouse's own rows take seconds: the rows a
// step changes are bounded too, by what the last changed rows cost (at most
// twice as many as before; unchanged while no row was changed).
qint64 nextRenameRows(qint64 rows, int changed, qint64 ms)
{
    if (changed <= 0) return rows;
    const qint64 fit = ms > 0 ? qint64(changed) * Rename_Step_Ms / ms : qint64(changed) * 2;
    return std::clamp<qint64>(fit, 1, std::min<qint64>(std::max<qint64>(rows, changed) * 2, 1 << 22));
}

// Sets column to 'to' where it holds 'from' (letter case ignored), in steps
// of key ranges sized to take a fraction of a second each; after each step
// done(share of the table's keys passed, 0 to 1).
void renameInSteps(Connection& c, const Name_Copy& copy, const QString& from, const QString& to, double keys,
                   const std::function<void(double)>& done)
{
    const QString table = QString::fromLatin1(copy.table);
    Sql_Prepared next(c, Lookup_Sql::Next_Key_From(table));
    Sql_Prepared nth(c, Lookup_Sql::Nth_Key_Of_Name_In_Range(table, QString::fromLatin1(copy.column)));
    Sql_Prepared update(c, Lookup_Sql::Rename_In_Key_Range(table, QString::fromLatin1(copy.column)));
    qint64 at = std::numeric_limits<qint32>::min();
    // Small at first (the first rows may all be the warehouse's); a fast
    // step doubles them.
    qint64 span = 16;
    qint64 rows = 16;
    qint64 firstKey = 0;
    bool first = true;
    for (;;) {
        QSqlQuery& q = next.run({at});
        if (!Fetch_Next(q)) break;
        const qint64 start = q.value(0).toLongLong();
        if (first) firstKey = start;
        first = false;
        qint64 last = std::min<qint64>(start + span - 1, std::numeric_limits<qint32>::max());
        QElapsedTimer t;
        t.start();
        // The step ends at the warehouse's rows-th row when the span holds more.
        QSqlQuery& n = nth.run({rows, start, last, from});
        if (n.next() && n.value(1).toLongLong() >= rows) last = n.value(0).toLongLong();
        update.run({to, start, last, from});
        const qint64 ms = t.elapsed();
        span = nextRenameSpan(span, ms);
        rows = nextRenameRows(rows, update.changed(), ms);
        at = last + 1;
        if (done) done(keys > 0 ? std::min(1.0, double(last + 1 - firstKey) / keys) : 1.0);
        if (last >= std::numeric_limits<qint32>::max()) break;
    }
    if (done) done(1.0);
}

} // namespace

Warehouse_Change Rename_Warehouse(Connection& c, int id, const QString& oldName, const QString& newName,
                                  const QString& operatorCode, const std::function<void(double)>& progress)
{
    const QString from = oldName.trimmed();
    const QString to = newName.trimmed();
    if (from.isEmpty()) return Warehouse_Change::No_Old_Name;
    if (to.isEmpty()) return Warehouse_Change::Blank;
    if (from.toLower() == to.toLower()) return Warehouse_Change::Same_Name;
    if (Warehouse_Exists(c, to)) return Warehouse_Change::Exists;
    // The progress weighs each copy by its table's keys.
    std::vector<double> weights;
    double all = 0;
    for (const Name_Copy& copy : Warehouse_Name_Copies) {
        weights.push_back(generatorRows(c, copy.generator) + 1);
        all += weights.back();
    }
    Write_Document(c, [&] {
        Sql_Prepared(c, QStringLiteral("update CANG_KU_BIAO set MING_CHENG=?, CAO_ZUO_YUAN=?, SHI_JIAN=CURRENT_TIMESTAMP "
                                       "where ID=?"))
            .run({to, operatorCode.trimmed(), id});
        double before = 0;
        for (size_t i = 0; i < std::size(Warehouse_Name_Copies); ++i) {
            const double weight = weights[i];
            renameInSteps(c, Warehouse_Name_Copies[i], from, to, weight - 1, [&](double share) {
                if (progress) progress((before + share * weight) / all);
            });
            before += weight;
        }
    });
    return Warehouse_Change::Done;
}

// --- count sheets --------------------------------------------------------------------

Count_Save_Result Save_Count_Sheet(Connection& c, const Count_Header& header, const QList<Count_Line>& lines)
{
    Document_Send send;
    return Save_Count_Sheet(c, send, header, lines);
}

Count_Save_Result Save_Count_Sheet(Connection& c, Document_Send& send, const Count_Header& header,
                                   const QList<Count_Line>& lines)
{
    Count_Save_Result result;
    const bool byWarehouse = !header.warehouse.trimmed().isEmpty();
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        result = Count_Save_Result();
        // The number is drawn once and kept when the transaction is run
        // again, and when the sheet is sent again.
        const int sheetNo = int(send.Number(0, c, Document_Numbers::Count_Sheet()));
        result.sheetNo = sheetNo;
        // One sheet under the number: a second is refused here.
        Document_Numbers::Store_Number(c, Document_Numbers::Count_Sheet(), sheetNo);
        Sql_Prepared row(c, QStringLiteral("insert into PAN_DIAN_BIAO (ID,DAN_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,"
                                           "HUO_HAO,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,KU_CUN_SHU_LIANG,PAN_DIAN_SHU_LIANG,"
                                           "KU_CUN_CHA_E,LING_SHOU_JIA,JIN_E,CAO_ZUO_YUAN,CANG_KU,BEI_ZHU,RI_QI,SHI_JIAN) "
                                           "values (GEN_ID(S_PAN_DIAN_BIAO_ID,1),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        Sql_Prepared stock(c, Count_Stock_Statement(header.accumulate, byWarehouse));
        for (int i = 0; i < lines.size(); ++i) {
            const Count_Line& l = lines.at(i);
            row.run({sheetNo, idOrNull(l.id1), text(l.tiaoMa), text(l.pinMing), text(l.danWei), text(l.guiGe),
                     text(l.leiBie), text(l.huoHao), text(l.pinPai), text(l.yanSe), text(l.chiMa), text(l.caiZhi),
                     text(l.chanDi), money(l.stock), money(l.counted), money(l.difference), money(l.retail),
                     money(l.amount), header.person, text(l.cangKu), text(l.beiZhu), header.date,
                     l.shiJian.isValid() ? QVariant(l.shiJian) : QVariant(QDateTime::currentDateTime())});
            if (!header.updateStock) continue;
            // A line without an item id touches no row.
            if (!l.id1.isValid()) {
                result.unchanged << i;
                continue;
            }
            QVariantList p{money(l.counted), l.id1};
            if (byWarehouse) p << header.warehouse.trimmed();
            stock.run(p);
            if (stock.changed() < 1) result.unchanged << i;
        }
        return sheetNo;
    });
    if (written.storedBefore) {
        result = Count_Save_Result();
        result.storedBefore = true;
        result.sheetNo = int(written.reference);
    }
    return result;
}

namespace {

int runOverSavedSheet(Connection& c, Document_Send* send, int sheetNo, const QString& statement, bool withCount,
                      const QString& warehouse)
{
    int unchanged = 0;
    const bool byWarehouse = !warehouse.trimmed().isEmpty();
    const auto write = [&]() -> qint64 {
        unchanged = 0;
        QList<QPair<QVariant, QVariant>> rows;
        Sql_Prepared read(c, QStringLiteral("select ID1, PAN_DIAN_SHU_LIANG from PAN_DIAN_BIAO where DAN_HAO=? order by ID"));
        QSqlQuery& q = read.run({sheetNo});
        while (q.next()) rows << qMakePair(q.value(0), q.value(1));
        Sql_Prepared stock(c, statement);
        for (const auto& r : rows) {
            if (r.first.isNull()) {
                ++unchanged;
                continue;
            }
            QVariantList p;
            if (withCount) p << QVariant::fromValue(Currency::fromVariant(r.second));
            p << r.first;
            if (byWarehouse) p << warehouse.trimmed();
            stock.run(p);
            if (stock.changed() < 1) ++unchanged;
        }
        return sheetNo;
    };
    if (!send) {
        Write_Document(c, [&] { write(); });
        return unchanged;
    }
    if (Write_Document(c, *send, write).storedBefore) return -1;
    return unchanged;
}

} // namespace

int Write_Saved_Count(Connection& c, Document_Send& send, int sheetNo, bool accumulate, const QString& warehouse)
{
    // Added counts are added once however often the command is sent.
    return runOverSavedSheet(c, &send, sheetNo, Count_Stock_Statement(accumulate, !warehouse.trimmed().isEmpty()), true,
                             warehouse);
}

int Write_Saved_Count(Connection& c, int sheetNo, bool accumulate, const QString& warehouse)
{
    Document_Send send;
    return Write_Saved_Count(c, send, sheetNo, accumulate, warehouse);
}

int Clear_Saved_Count_Stock(Connection& c, int sheetNo, const QString& warehouse)
{
    QString sql = QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=0 where ID=?");
    if (!warehouse.trimmed().isEmpty()) sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
    return runOverSavedSheet(c, nullptr, sheetNo, sql, false, warehouse);
}

// --- transfers -----------------------------------------------------------------------

namespace {

// "insert into SHANG_PIN_BIAO (...) select ... from SHANG_PIN_BIAO where ID=?":
// a copy of the source row with a new id, the target warehouse, the moved
// quantity as its stock, nothing sold yet (the units sold are the source
// warehouse's), the time now and no picture. Parameters: id, warehouse,
// stock, source id.
QString copyRowStatement(Connection& c)
{
    const QSqlRecord r = c.database().record(QStringLiteral("SHANG_PIN_BIAO"));
    QStringList names, values;
    for (int i = 0; i < r.count(); ++i) {
        const QString n = r.fieldName(i).toUpper();
        names << n;
        if (n == QLatin1String("ID")) values << QStringLiteral("CAST(? AS INTEGER)");
        else if (n == QLatin1String("CANG_KU")) values << QStringLiteral("CAST(? AS VARCHAR(255))");
        else if (n == QLatin1String("KU_CUN_SHU_LIANG")) values << QStringLiteral("CAST(? AS NUMERIC(18,4))");
        else if (n == QLatin1String("XIAO_SHOU_SHU_LIANG")) values << QStringLiteral("0");
        else if (n == QLatin1String("SHI_JIAN")) values << QStringLiteral("CURRENT_TIMESTAMP");
        else if (n == QLatin1String("TU_PIAN")) values << QStringLiteral("NULL");
        else values << n;
    }
    // The parameters in the order of the columns.
    QString sql = QStringLiteral("insert into SHANG_PIN_BIAO (%1) select %2 from SHANG_PIN_BIAO where ID=?")
                      .arg(names.join(u','), values.join(u','));
    return sql;
}

QList<int> copyRowParamOrder(Connection& c)
{
    // 0 id, 1 warehouse, 2 stock: in the order the columns stand.
    const QSqlRecord r = c.database().record(QStringLiteral("SHANG_PIN_BIAO"));
    QList<int> order;
    for (int i = 0; i < r.count(); ++i) {
        const QString n = r.fieldName(i).toUpper();
        if (n == QLatin1String("ID")) order << 0;
        else if (n == QLatin1String("CANG_KU")) order << 1;
        else if (n == QLatin1String("KU_CUN_SHU_LIANG")) order << 2;
    }
    return order;
}

const QString kMatchNullSafe = QStringLiteral(
    "UPPER(TIAO_MA)=UPPER(?) and UPPER(COALESCE(DAN_WEI,''))=UPPER(?) and UPPER(COALESCE(GUI_GE,''))=UPPER(?) and ZHUANG_TAI=1");

} // namespace

Transfer_Save_Result Save_Transfer(Connection& c, const Transfer_Header& header, const QList<Transfer_Line>& lines)
{
    Document_Send send;
    return Save_Transfer(c, send, header, lines);
}

const QString Transfer_Not_Moved_Before_Text = QStringLiteral("上一次保存时未能调拔。");

namespace {

// Thrown inside the transfer's transaction when no line could be moved:
// nothing is written, the mark neither.
struct No_Line_Moved {};

// The lines a stored transfer sheet holds: its rows, in the order written,
// matched line by line (barcode, quantity and target warehouse).
QList<int> storedTransferLines(Connection& c, int sheetNo, const QList<Transfer_Line>& lines)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select TIAO_MA, SHU_LIANG, DIAO_RU_CANG_KU from DIAO_BO_BIAO where DAN_HAO=? order by ID"),
                           {sheetNo});
    struct Row {
        QString code;
        Currency quantity;
        QString to;
    };
    QList<Row> rows;
    while (q.next()) rows << Row{q.value(0).toString(), Currency::fromVariant(q.value(1)), q.value(2).toString().trimmed()};
    QList<int> moved;
    int at = 0;
    for (int i = 0; i < lines.size() && at < rows.size(); ++i) {
        const Transfer_Line& l = lines.at(i);
        const Row& r = rows.at(at);
        if (r.code == text(l.tiaoMa).toString() && r.quantity == l.quantity
            && r.to.compare(l.to.trimmed(), Qt::CaseInsensitive) == 0) {
            moved << i;
            ++at;
        }
    }
    return moved;
}

} // namespace

Transfer_Save_Result Save_Transfer(Connection& c, Document_Send& send, const Transfer_Header& header,
                                   const QList<Transfer_Line>& lines)
{
    Transfer_Save_Result result;
    const QStringList warehouses = Warehouse_Names(c);
    QString copySql;     // read from the table's columns when first needed
    QList<int> copyOrder;
    // The numbers the sheet draws, in the send: 0 the sheet's, 1 + i the
    // new target row of line i. Drawn once, kept across the runs and when
    // the sheet is sent again.
    // The sheet's number is drawn when its first line moves, and its row
    // of the numbers written then (one sheet under a number).
    bool numberStored = false;
    const auto sheetNumber = [&] {
        const int number = int(send.Number(0, c, Document_Numbers::Transfer()));
        if (!numberStored) Document_Numbers::Store_Number(c, Document_Numbers::Transfer(), number);
        numberStored = true;
        return number;
    };
    Document_Write written;
    try {
        written = Write_Document(c, send, [&]() -> qint64 {
            result = Transfer_Save_Result();
            numberStored = false;
            // Statements prepared when a line first needs them (once per transaction).
            std::map<QString, std::unique_ptr<Sql_Prepared>> prepared;
            auto stmt = [&](const QString& sql) -> Sql_Prepared& {
                auto& p = prepared[sql];
                if (!p) p = std::make_unique<Sql_Prepared>(c, sql);
                return *p;
            };
            const QString byId = QStringLiteral("select first 2 ID, CANG_KU from SHANG_PIN_BIAO where ID=? and ZHUANG_TAI=1");
            const QString byCode = QStringLiteral("select first 2 ID, CANG_KU from SHANG_PIN_BIAO where ") + kMatchNullSafe;
            const QString inWarehouse = QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
            Sql_Prepared& target = stmt(QStringLiteral("select first 2 ID from SHANG_PIN_BIAO where ") + kMatchNullSafe + inWarehouse);
            Sql_Prepared& gain = stmt(QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+? where ID=?"));
            Sql_Prepared& lose = stmt(QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)-? where ID=?"));
            Sql_Prepared& row = stmt(QStringLiteral("insert into DIAO_BO_BIAO (ID,DAN_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,HUO_HAO,"
                                                    "PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,SHU_LIANG,DAN_JIA,JIN_E,DIAO_CHU_CANG_KU,"
                                                    "DIAO_RU_CANG_KU,CAO_ZUO_YUAN,BEI_ZHU,RI_QI,SHI_JIAN) "
                                                    "values (GEN_ID(S_DIAO_BO_BIAO_ID,1),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < lines.size(); ++i) {
                const Transfer_Line& l = lines.at(i);
                const QString from = l.from.trimmed();
                QString to;
                if (const auto refusal = Transfer_Warehouse_Refusal(from, l.to, warehouses, &to)) {
                    result.refused << qMakePair(i, refusal->message);
                    continue;
                }
                const QString code = l.tiaoMa, unit = l.danWei.isNull() ? QStringLiteral("") : l.danWei,
                              spec = l.guiGe.isNull() ? QStringLiteral("") : l.guiGe;
                QVariantList sp = l.id1.isValid() ? QVariantList{l.id1} : QVariantList{text(code), unit, spec};
                if (!from.isEmpty()) sp << from;
                QSqlQuery* s = &stmt((l.id1.isValid() ? byId : byCode) + (from.isEmpty() ? QString() : inWarehouse)).run(sp);
                QList<QPair<int, QString>> sources;
                while (s->next()) sources << qMakePair(s->value(0).toInt(), s->value(1).toString());
                if (sources.size() != 1) {
                    result.refused << qMakePair(i, QStringLiteral("调出仓库中找不到此商品。"));
                    continue;
                }
                QSqlQuery& t = target.run({text(code), unit, spec, to});
                QList<int> targets;
                while (t.next()) targets << t.value(0).toInt();
                if (targets.size() > 1) {
                    result.refused << qMakePair(i, QStringLiteral("调入仓库中有多条相同商品。"));
                    continue;
                }
                const int sheetNo = sheetNumber();
                result.sheetNo = sheetNo;
                const int sourceId = sources.first().first;
                if (targets.isEmpty()) {
                    const int newId = int(send.Number(1 + i, c, Document_Numbers::Id_Of(QStringLiteral("SHANG_PIN_BIAO"))));
                    if (copySql.isEmpty()) {
                        copySql = copyRowStatement(c);
                        copyOrder = copyRowParamOrder(c);
                    }
                    const QVariantList byKind{newId, to, money(l.quantity)};
                    QVariantList p;
                    for (int k : copyOrder) p << byKind.at(k);
                    p << sourceId;
                    stmt(copySql).run(p);
                } else {
                    gain.run({money(l.quantity), targets.first()});
                }
                lose.run({money(l.quantity), sourceId});
                const QString sourceWarehouse = from.isEmpty() ? sources.first().second.trimmed() : from;
                row.run({sheetNo, sourceId, text(code), text(l.pinMing), unit, spec, text(l.leiBie), text(l.huoHao),
                         text(l.pinPai), text(l.yanSe), text(l.chiMa), text(l.caiZhi), text(l.chanDi), money(l.quantity),
                         money(l.price), money(l.quantity * l.price), sourceWarehouse, to, header.person, text(l.beiZhu),
                         header.date, l.shiJian.isValid() ? QVariant(l.shiJian) : QVariant(QDateTime::currentDateTime())});
                result.moved << i;
            }
            if (result.moved.isEmpty()) throw No_Line_Moved{};
            return result.sheetNo;
        });
    } catch (const No_Line_Moved&) {
        return result;
    }
    if (written.storedBefore) {
        result = Transfer_Save_Result();
        result.storedBefore = true;
        result.sheetNo = int(written.reference);
        result.moved = storedTransferLines(c, result.sheetNo, lines);
        for (int i = 0; i < lines.size(); ++i)
            if (!result.moved.contains(i)) result.refused << qMakePair(i, Transfer_Not_Moved_Before_Text);
    }
    return result;
}

// --- write-offs ----------------------------------------------------------------------

Write_Off_Result Save_Write_Off(Connection& c, const Write_Off& w, int* newId)
{
    Document_Send send;
    return Save_Write_Off(c, send, w, newId);
}

namespace {
// Thrown inside the write-off's transaction when it is refused: nothing is
// written, the mark neither.
struct Write_Off_Refused {};
} // namespace

Write_Off_Result Save_Write_Off(Connection& c, Document_Send& send, const Write_Off& w, int* newId)
{
    Write_Off_Result result = Write_Off_Result::Saved;
    qint64 id = 0;
    try {
        const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
            result = Write_Off_Result::Saved;
            // The check and the lowering in one statement.
            Sql_Prepared lower(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)-? "
                                                 "where ID=? and COALESCE(KU_CUN_SHU_LIANG,0)>=?"));
            lower.run({money(w.quantity), w.itemId, money(w.quantity)});
            if (lower.changed() < 1) {
                const bool exists =
                    Sql_Value(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO where ID=?"), {w.itemId}).toInt() == 1;
                result = exists ? Write_Off_Result::Over_Stock : Write_Off_Result::No_Item;
                throw Write_Off_Refused{};
            }
            const QString warehouse =
                Sql_Value(c, QStringLiteral("select CANG_KU from SHANG_PIN_BIAO where ID=?"), {w.itemId}).toString();
            // The row's id is drawn once: kept across the runs and when the
            // write-off is sent again.
            const qint64 rowId = send.Number(0, c, Document_Numbers::Id_Of(QStringLiteral("YI_DONG_BIAO")));
            Sql_Prepared(c, QStringLiteral("insert into YI_DONG_BIAO (ID,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,SHU_LIANG,DAN_JIA,JIN_E,"
                                           "YUAN_YIN,CANG_KU,CAO_ZUO_YUAN,BEI_ZHU,RI_QI,SHI_JIAN) "
                                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,CURRENT_TIMESTAMP)"))
                .run({rowId, w.itemId, w.tiaoMa.trimmed(), w.pinMing.trimmed(), w.danWei.trimmed(), w.guiGe.trimmed(),
                      money(w.quantity), money(w.price), money(w.quantity * w.price), w.yuanYin.trimmed(),
                      text(warehouse), w.caoZuoYuan.trimmed(), w.beiZhu.trimmed(), w.date});
            return rowId;
        });
        id = written.reference;
        result = Write_Off_Result::Saved;
    } catch (const Write_Off_Refused&) {
    }
    if (newId) *newId = result == Write_Off_Result::Saved ? int(id) : 0;
    return result;
}

bool Delete_Write_Off(Connection& c, int id)
{
    bool found = false;
    Write_Document(c, [&] {
        found = false;
        const auto r = Sql_Sole_Row(c, QStringLiteral("select ID1, SHU_LIANG from YI_DONG_BIAO where ID=?"), {id});
        if (!r) return;
        found = true;
        if (!r->value(0).isNull())
            Sql_Prepared(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+? where ID=?"))
                .run({QVariant::fromValue(Currency::fromVariant(r->value(1))), r->value(0)});
        Sql_Prepared(c, QStringLiteral("delete from YI_DONG_BIAO where ID=?")).run({id});
    });
    return found;
}
