#include "core/document_number_upgrade.h"

#include "core/db_helpers.h"
#include "core/document.h"
#include "core/document_numbers.h"
#include "core/lookup_basics.h"
#include "core/program_paths.h"
#include "core/sql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSqlQuery>
#include <algorithm>

namespace Document_Numbers {

const QString Upgrade_Log_Relative_Path = QStringLiteral("logs/upgrade.log");

namespace {

// The one-time step of the table of the numbers: its rows filled from the
// lines, recorded in the upgrade's record (SHENG_JI_JI_LU_BIAO) with them.
const char* const Number_Table_Fill = "FILL_DAN_JU_HAO_BIAO";

QMutex g_renumberedMutex;
QList<Renumbered>& renumberedNotTold()
{
    static QList<Renumbered> list;
    return list;
}

QString timeText(const QVariant& v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QStringLiteral("时间不明");
}

// Appends the renumbered documents to the log file and keeps them to be told.
void tell(const QList<Renumbered>& renumbered)
{
    if (renumbered.isEmpty()) return;
    const QString path = Program_Path(Upgrade_Log_Relative_Path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile log(path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QString text;
        for (const Renumbered& r : renumbered) {
            text += QStringLiteral("%1 数据库升级：%2 %3 下有两张以上的单据，其中一张改为 %2 %4：%5")
                        .arg(now, r.caption)
                        .arg(r.from)
                        .arg(r.to)
                        .arg(r.what);
            if (r.leftUnder > 0)
                text += QStringLiteral("；%1 %2 下另有 %3 条记录无法分辨属于哪一张单据，放在其中最早的一张下").arg(r.caption).arg(r.from).arg(r.leftUnder);
            text += QStringLiteral("。\n");
        }
        log.write(text.toUtf8());
    } else {
        qWarning("the upgrade's log file cannot be written");
    }
    QMutexLocker lock(&g_renumberedMutex);
    renumberedNotTold() << renumbered;
}

// A row of a sale's number: its id, time, till and the transaction of its
// version.
struct Row {
    qint64 id = 0;
    QVariant time;
    QString till;
    qint64 version = 0;
};

QList<Row> readRows(Connection& c, const QString& sql, const QVariantList& params)
{
    QList<Row> rows;
    QSqlQuery q = Sql_Exec(c, sql, params);
    while (Fetch_Next(q))
        rows << Row{q.value(0).toLongLong(), q.value(1), q.value(2).toString().trimmed(), q.value(3).toLongLong()};
    return rows;
}

// The payment row (an index of payments) a row of the number belongs to,
// and whether it was told apart (see the header).
std::pair<int, bool> ownerOf(const Row& r, const QList<Row>& payments)
{
    QList<int> candidates;
    for (int i = 0; i < payments.size(); ++i) candidates << i;
    const auto narrow = [&](const std::function<bool(const Row&)>& same) {
        QList<int> kept;
        for (const int i : std::as_const(candidates))
            if (same(payments[i])) kept << i;
        if (!kept.isEmpty()) candidates = kept;
    };
    if (!r.time.isNull()) narrow([&](const Row& p) { return p.time == r.time; });
    if (candidates.size() > 1) narrow([&](const Row& p) { return p.version == r.version; });
    if (candidates.size() > 1 && !r.till.isEmpty()) narrow([&](const Row& p) { return p.till == r.till; });
    return {candidates.first(), candidates.size() == 1};
}

// Gives every sale but the first of each receipt number stored twice a
// number of its own (see the header), in one transaction.
QList<Renumbered> renumberSales(Connection& c)
{
    const bool debts = Table_Exists(c, QStringLiteral("QIAN_ZHANG_BIAO"));
    const bool debtTill = debts && Column_Exists(c, QStringLiteral("SHOU_YIN_TAI"), QStringLiteral("QIAN_ZHANG_BIAO"));
    const bool deliveries = Table_Exists(c, QStringLiteral("SONG_HUO_BIAO"));
    const bool marks = Table_Exists(c, QLatin1String(Document_Mark_Table));
    QList<Renumbered> done;
    Transaction t(c);
    QList<qint64> shared;
    {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select LIU_SHUI_HAO from ZHI_FU_BIAO where YE_WU_LEI_XING = 0 and LIU_SHUI_HAO > 0 "
                                                 "group by LIU_SHUI_HAO having count(*) > 1 order by LIU_SHUI_HAO"));
        while (Fetch_Next(q)) shared << q.value(0).toLongLong();
    }
    // The generator moved past the highest number stored once, then taken
    // step by step.
    bool past = false;
    for (const qint64 number : shared) {
        const QList<Row> payments =
            readRows(c,
                     QStringLiteral("select ID, SHI_JIAN, SHOU_YIN_TAI, RDB$RECORD_VERSION from ZHI_FU_BIAO "
                                    "where LIU_SHUI_HAO = ? and YE_WU_LEI_XING = 0 order by SHI_JIAN, ID"),
                     {number});
        if (payments.size() < 2) continue;
        // Every row of the number read before any is changed (a change gives
        // it a version of this transaction).
        struct Rows_Of {
            QString table;
            QString column;
            bool text = false;
            QList<Row> rows;
        };
        QList<Rows_Of> dependents;
        dependents << Rows_Of{QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("LIU_SHUI_HAO"), false,
                              readRows(c,
                                       QStringLiteral("select ID, SHI_JIAN, SHOU_YIN_TAI, RDB$RECORD_VERSION from XIAO_SHOU_BIAO "
                                                      "where LIU_SHUI_HAO = ? order by ID"),
                                       {number})};
        if (deliveries)
            dependents << Rows_Of{QStringLiteral("SONG_HUO_BIAO"), QStringLiteral("LIU_SHUI_HAO"), false,
                                  readRows(c,
                                           QStringLiteral("select ID, SHI_JIAN, CAST(NULL AS VARCHAR(1)), RDB$RECORD_VERSION "
                                                          "from SONG_HUO_BIAO where LIU_SHUI_HAO = ? order by ID"),
                                           {number})};
        if (debts)
            dependents << Rows_Of{QStringLiteral("QIAN_ZHANG_BIAO"), QStringLiteral("YE_WU_HAO_MA"), true,
                                  readRows(c,
                                           QStringLiteral("select ID, SHI_JIAN, %1, RDB$RECORD_VERSION from QIAN_ZHANG_BIAO "
                                                          "where YE_WU_HAO_MA = ? order by ID")
                                               .arg(debtTill ? QStringLiteral("SHOU_YIN_TAI") : QStringLiteral("CAST(NULL AS VARCHAR(1))")),
                                           {QString::number(number)})};
        // Each dependent row's sale; the rows not told apart are counted.
        QList<QList<int>> owners;
        int unsure = 0;
        for (const Rows_Of& d : dependents) {
            QList<int> of;
            for (const Row& r : d.rows) {
                const auto [owner, sure] = ownerOf(r, payments);
                of << owner;
                if (!sure) ++unsure;
            }
            owners << of;
        }
        const qsizetype first = done.size();
        for (int i = 1; i < payments.size(); ++i) {
            const Row& sale = payments[i];
            const qint64 fresh = past ? Next_Document_Number(c, Receipt()) : Next_Free(c, Receipt());
            past = true;
            Sql_Exec(c, QStringLiteral("update ZHI_FU_BIAO set LIU_SHUI_HAO = ? where ID = ?"), {fresh, sale.id});
            QStringList moved;
            for (int k = 0; k < dependents.size(); ++k) {
                const Rows_Of& d = dependents[k];
                int count = 0;
                for (int j = 0; j < d.rows.size(); ++j) {
                    if (owners[k][j] != i) continue;
                    Sql_Exec(c, QStringLiteral("update %1 set %2 = ? where ID = ?").arg(d.table, d.column),
                             {d.text ? QVariant(QString::number(fresh)) : QVariant(fresh), d.rows[j].id});
                    ++count;
                }
                if (count == 0) continue;
                if (d.table == QLatin1String("XIAO_SHOU_BIAO")) moved << QStringLiteral("%1 行商品").arg(count);
                else if (d.table == QLatin1String("SONG_HUO_BIAO")) moved << QStringLiteral("送货单");
                else moved << QStringLiteral("欠款");
            }
            // The sale's mark names its new number: a settle sent again finds it so.
            if (marks)
                Sql_Exec(c,
                         QStringLiteral("update %1 set DAN_HAO = ? where DAN_HAO = ? and RDB$RECORD_VERSION = ?")
                             .arg(QLatin1String(Document_Mark_Table)),
                         {fresh, number, sale.version});
            Renumbered r;
            r.caption = Receipt().caption;
            r.from = number;
            r.to = fresh;
            r.what = QStringLiteral("收银台 %1 %2 的销售").arg(sale.till.isEmpty() ? QStringLiteral("(无)") : sale.till, timeText(sale.time));
            if (!moved.isEmpty()) r.what += QStringLiteral("，连同") + moved.join(QStringLiteral("、"));
            done << r;
        }
        if (done.size() > first) done[first].leftUnder = unsure;
    }
    t.commit();
    return done;
}

// The generator of a kind of many lines moved past the highest number its
// lines hold (the table of the numbers is not filled yet).
void movePastLines(Connection& c, const Document_Number_Kind& kind)
{
    const qint64 highest =
        Sql_Value(c, QStringLiteral("select max(%1) from %2").arg(kind.column, kind.table)).toLongLong();
    const qint64 current = Current_Generator_Id(c, kind.generator);
    if (highest > current)
        Sql_Value(c, QStringLiteral("select GEN_ID(S_%1_ID, %2) from RDB$DATABASE").arg(kind.generator).arg(highest - current));
}

// The numbers of a kind whose lines more than one transaction wrote.
QList<qint64> numbersOfSeveralTransactions(Connection& c, const Document_Number_Kind& kind)
{
    QList<qint64> numbers;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select %1 from %2 where %1 is not null group by %1 "
                                             "having count(distinct RDB$RECORD_VERSION) > 1 order by %1")
                                  .arg(kind.column, kind.table));
    while (Fetch_Next(q)) numbers << q.value(0).toLongLong();
    return numbers;
}

// A mark by the number written with it and the transaction that wrote it.
using Mark_Key = QPair<qint64, qint64>;

// The marks written with the numbers, when: one read of the marks.
QHash<Mark_Key, QDateTime> marksOf(Connection& c, const QList<qint64>& numbers)
{
    QHash<Mark_Key, QDateTime> marks;
    constexpr qsizetype Chunk = 500;
    for (qsizetype at = 0; at < numbers.size(); at += Chunk) {
        QStringList list;
        for (qsizetype i = at; i < numbers.size() && i < at + Chunk; ++i) list << QString::number(numbers[i]);
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select DAN_HAO, RDB$RECORD_VERSION, SHI_JIAN from %1 where DAN_HAO in (%2)")
                                      .arg(QLatin1String(Document_Mark_Table), list.join(QLatin1Char(','))));
        while (Fetch_Next(q)) marks.insert(Mark_Key{q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(2).toDateTime());
    }
    return marks;
}

// Gives every marked document but the first under a number of the kind a
// number of its own (see the header), in the transaction open on c.
QList<Renumbered> renumberLines(Connection& c, const Document_Number_Kind& kind, const QList<qint64>& candidates,
                                const QHash<Mark_Key, QDateTime>& marks)
{
    QList<Renumbered> done;
    bool past = false;
    for (const qint64 number : candidates) {
        QMap<qint64, QList<qint64>> byVersion;
        {
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID, RDB$RECORD_VERSION from %1 where %2 = ? order by ID")
                                          .arg(kind.table, kind.column),
                                   {number});
            while (Fetch_Next(q)) byVersion[q.value(1).toLongLong()] << q.value(0).toLongLong();
        }
        // The documents: the transactions that wrote lines with a mark of the number.
        QList<qint64> documents;
        for (auto it = byVersion.cbegin(); it != byVersion.cend(); ++it)
            if (marks.contains(Mark_Key{number, it.key()})) documents << it.key();
        if (documents.size() < 2) continue;
        // The first written keeps the number.
        std::sort(documents.begin(), documents.end(), [&](qint64 a, qint64 b) {
            const QDateTime ta = marks.value(Mark_Key{number, a}), tb = marks.value(Mark_Key{number, b});
            return ta != tb ? ta < tb : a < b;
        });
        for (qsizetype i = 1; i < documents.size(); ++i) {
            const qint64 version = documents[i];
            if (!past) movePastLines(c, kind);
            past = true;
            const qint64 fresh = Next_Document_Number(c, kind);
            for (const qint64 id : byVersion.value(version))
                Sql_Exec(c, QStringLiteral("update %1 set %2 = ? where ID = ?").arg(kind.table, kind.column), {fresh, id});
            Sql_Exec(c,
                     QStringLiteral("update %1 set DAN_HAO = ? where DAN_HAO = ? and RDB$RECORD_VERSION = ?")
                         .arg(QLatin1String(Document_Mark_Table)),
                     {fresh, number, version});
            Renumbered r;
            r.caption = kind.caption;
            r.from = number;
            r.to = fresh;
            r.what = QStringLiteral("%1 保存的单据，%2 行")
                         .arg(timeText(marks.value(Mark_Key{number, version})))
                         .arg(byVersion.value(version).size());
            done << r;
        }
    }
    return done;
}

bool stepDone(Connection& c, const char* step)
{
    if (!Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"))) return false;
    return Sql_Value(c, QStringLiteral("select 1 from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"), {QLatin1String(step)}).isValid();
}

// The table of the numbers of many lines, made and filled once, the pairs
// of older versions renumbered first.
void ensureNumberTable(Connection& c)
{
    if (!Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO")) || stepDone(c, Number_Table_Fill)) return;
    if (!Table_Exists(c, Number_Table)) Sql_Exec(c, Number_Table_Ddl());
    QList<Document_Number_Kind> kinds;
    for (const Document_Number_Kind& k : Line_Kinds())
        if (Table_Exists(c, k.table) && Generator_Exists(c, QStringLiteral("S_%1_ID").arg(k.generator))) kinds << k;
    QList<Renumbered> done;
    {
        Transaction t(c);
        QList<QList<qint64>> candidates;
        QList<qint64> all;
        for (const Document_Number_Kind& k : std::as_const(kinds)) {
            candidates << numbersOfSeveralTransactions(c, k);
            all << candidates.last();
        }
        const QHash<Mark_Key, QDateTime> marks =
            all.isEmpty() || !Table_Exists(c, QLatin1String(Document_Mark_Table)) ? QHash<Mark_Key, QDateTime>() : marksOf(c, all);
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const Document_Number_Kind& k = kinds[i];
            if (!marks.isEmpty()) done << renumberLines(c, k, candidates[i], marks);
            Sql_Exec(c, QStringLiteral("insert into %1 (SHENG_CHENG_QI, DAN_HAO, SHI_JIAN) select distinct '%2', %3, CURRENT_TIMESTAMP "
                                       "from %4 l where l.%3 is not null and not exists (select 1 from %1 d "
                                       "where d.SHENG_CHENG_QI = '%2' and d.DAN_HAO = l.%3)")
                            .arg(Number_Table, k.generator, k.column, k.table));
        }
        Sql_Exec(c, QStringLiteral("insert into SHENG_JI_JI_LU_BIAO (BU_ZHOU, SHI_JIAN) values (?, CURRENT_TIMESTAMP)"),
                 {QLatin1String(Number_Table_Fill)});
        t.commit();
    }
    tell(done);
    for (const Document_Number_Kind& k : std::as_const(kinds)) Move_Past_Stored(c, k);
}

// One sale per receipt number: the index, the sales of a number stored twice
// renumbered first.
void ensureReceiptIndex(Connection& c, const std::function<void(const QString& ddl)>& makeIndex)
{
    if (!Table_Exists(c, QStringLiteral("ZHI_FU_BIAO")) || Index_Exists(c, Receipt_Index)) return;
    // A sale another till stores meanwhile under a number stored already
    // (a till of an older version) refuses the index again: once more.
    for (int round = 0; round < 3; ++round) {
        const QList<Renumbered> now = renumberSales(c);
        tell(now);
        try {
            makeIndex(Receipt_Index_Ddl());
            return;
        } catch (const DbError& e) {
            if (!Taken_Kind(e)) {
                qWarning("the index of one sale per receipt number cannot be made now; the next start makes it");
                return;
            }
        }
    }
    qWarning("the index of one sale per receipt number is not made yet; the next start makes it");
}

} // namespace

void Ensure_Unique_Document_Numbers(Connection& c, const std::function<void(const QString& ddl)>& makeIndex)
{
    ensureReceiptIndex(c, makeIndex);
    try {
        ensureNumberTable(c);
    } catch (const DbError& e) {
        // Another till holds a table the step changes: the next start does it.
        if (c.inTransaction()) c.rollback();
        qWarning("the table of the document numbers is not filled yet; the next start fills it");
    }
}

QList<Renumbered> Take_Renumbered()
{
    QMutexLocker lock(&g_renumberedMutex);
    QList<Renumbered> out;
    out.swap(renumberedNotTold());
    return out;
}

QString Renumbered_Text(const QList<Renumbered>& renumbered)
{
    if (renumbered.isEmpty()) return QString();
    // A long list shows its first documents; the log file holds them all.
    constexpr int Shown = 12;
    QStringList lines;
    for (int i = 0; i < renumbered.size() && i < Shown; ++i) {
        const Renumbered& r = renumbered[i];
        QString line = QStringLiteral("%1 %2 改为 %3（%4）").arg(r.caption).arg(r.from).arg(r.to).arg(r.what);
        if (r.leftUnder > 0)
            line += QStringLiteral("；%1 %2 下另有 %3 条记录无法分辨属于哪一张单据，放在其中最早的一张下").arg(r.caption).arg(r.from).arg(r.leftUnder);
        lines << line;
    }
    if (renumbered.size() > Shown) lines << QStringLiteral("……共 %1 张单据改了单号").arg(renumbered.size());
    return QStringLiteral("升级数据库时发现有的单据号下存了两张以上的单据，已给后存的单据改为新的单号，没有丢失任何记录：\n")
         + lines.join(QLatin1Char('\n'))
         + QStringLiteral("\n这些改动也记在程序目录的 %1 文件中。").arg(Upgrade_Log_Relative_Path);
}

} // namespace Document_Numbers
