#pragma once
// What the tests of the database's upkeep behind the till share
// (shell/database_upkeep.h): a shop as an older version left it, the
// upkeep held at a step of a phase while a test works beside it, and the
// read-backs that tell whether its work is whole and exact.
#include "shell/database_upkeep.h"

#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/item_fragments.h"
#include "core/pinyin.h"
#include "core/receipt_rows.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/index_bits.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>

// Items 1 to count as an older version wrote them, without a search code:
// K000001 "牛奶1号" ..., 100 in stock, sold above their cost.
inline void Insert_Uncoded_Items(Connection& c, int count)
{
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                               "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, CANG_KU, "
                               "JIN_JIA, LING_SHOU_JIA, HUI_YUAN_JIA, XIAO_SHOU_SHU_LIANG, KU_CUN_SHU_LIANG, ZHUANG_TAI, "
                               "CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, SHI_JIAN) VALUES (:I, 'K' || LPAD(:I, 6, '0'), "
                               "DECODE(MOD(:I, 3), 0, '牛奶', 1, '茶叶', '饼干') || :I || '号', '个', '', '类别' || MOD(:I, 20), "
                               "'一号仓', 0.001, 12.5 + MOD(:I, 9), 11, MOD(:I * 7, 1000), 100, 1, 1, 1, 1, "
                               "TIMESTAMP '2020-01-01 08:00:00'); I = I + 1; END END")
                    .arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
}

// The shop as the versions before the item search table, the receipt rows
// table and the search index left it, with such items and sale lines of
// receipts of four lines, each line selling one of them; the upgrade of the
// next start has all of that to do, and leaves the fills of so many rows to
// the upkeep.
inline void Make_Older_Shop(Connection& c, int items, int lines)
{
    Drop_Item_Search_Index(c);
    for (const char* sql : {"DROP TRIGGER SHANG_PIN_BIAO_JIAN_SUO", "DROP TABLE SHANG_PIN_JIAN_SUO_BIAO",
                            "DROP TRIGGER XIAO_SHOU_BIAO_LIU_SHUI_HANG", "DROP TABLE LIU_SHUI_HANG_BIAO",
                            "DELETE FROM SHENG_JI_JI_LU_BIAO WHERE BU_ZHOU IN ('FILL_SHANG_PIN_JIAN_SUO_BIAO', "
                            "'FILL_LIU_SHUI_HANG_BIAO')"})
        Sql_Exec(c, QString::fromLatin1(sql));
    Forget_Catalogue(c);
    Insert_Uncoded_Items(c, items);
    // Four lines a receipt, one receipt in seven with a shipping fee (their
    // rows count per line time), the fourth line of every fifth receipt a
    // minute later.
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE R INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                               "R = (I - 1) / 4 + 1; "
                               "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, SHU_LIANG, SHOU_JIA, "
                               "ZONG_JIN_E, SHI_SHOU_JIN_E, YUN_FEI, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, "
                               "YE_WU_LEI_XING, RI_QI, SHI_JIAN) VALUES (:I, :R, MOD(:I, %2) + 1, 'K' || LPAD(MOD(:I, %2) + 1, 6, '0'), "
                               "'商品', 1, 10, 10, 10, IIF(MOD(:R, 7) = 0, 2, NULL), '001', '01', '总店', 0, DATE '2024-05-01', "
                               "DATEADD(IIF(MOD(:R, 5) = 0 AND MOD(:I, 4) = 0, 1, 0) MINUTE TO "
                               "DATEADD(:R SECOND TO TIMESTAMP '2024-05-01 08:00:00'))); I = I + 1; END END")
                    .arg(lines)
                    .arg(items));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_XIAO_SHOU_BIAO_ID TO %1").arg(lines));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_LIU_SHUI_HAO_ID TO %1").arg((lines + 3) / 4));
}

// Holds the upkeep's thread between two steps of a phase, once its share
// has reached `at`, until released (the test works beside it meanwhile);
// every step boundary's phase and share is kept. Installed for the upkeeps
// started while it lives; a hold still armed or held as it goes lets go.
class Upkeep_Hold {
public:
    using Phase = Database_Upkeep::Phase;
    Upkeep_Hold() : m(std::make_shared<State>())
    {
        // The upkeep keeps its own copy: the state lives as long as it runs.
        Database_Upkeep::Between_Steps = [s = m](Phase phase, double done) {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->seen << qMakePair(phase, done);
            if (s->armed && phase == s->phase && done >= s->at) {
                s->armed = false;
                s->held = true;
                s->heldAt = done;
                s->changed.wait(lock, [&] { return !s->held; });
            }
        };
    }
    ~Upkeep_Hold()
    {
        {
            std::lock_guard<std::mutex> lock(m->mutex);
            m->armed = false;
        }
        Release();
        Database_Upkeep::Between_Steps = {};
    }
    // The next boundary of the phase at `at` or beyond holds.
    void Arm(Phase phase, double at = 0)
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->phase = phase;
        m->at = at;
        m->armed = true;
    }
    bool Held() const
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        return m->held;
    }
    double Held_At() const
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        return m->heldAt;
    }
    // Lets a held upkeep go on (an armed hold stays armed).
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m->mutex);
            m->held = false;
        }
        m->changed.notify_all();
    }
    QList<QPair<Phase, double>> Seen() const
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        return m->seen;
    }
    bool Saw(Phase phase) const
    {
        for (const auto& s : Seen())
            if (s.first == phase) return true;
        return false;
    }
    // The first share told of the phase (-1: none).
    double First_Of(Phase phase) const
    {
        for (const auto& s : Seen())
            if (s.first == phase) return s.second;
        return -1;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->seen.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        QList<QPair<Phase, double>> seen;
        Phase phase = Phase::None;
        double at = 0;
        double heldAt = -1;
        bool armed = false;
        bool held = false;
    };
    std::shared_ptr<State> m;
};

// What is not as it must be once the upkeep is through (empty: nothing):
// every item's search code the code of its name; its search row its text,
// one an item; the index's bits exactly those of the items' texts, each
// fragment's row of a block once; the receipt rows those the upgrade's one
// statement gives for the lines there are; each recorded whole.
inline QStringList Upkeep_Faults(Connection& c)
{
    QStringList faults;
    {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID, PIN_MING, JIAN_MA from SHANG_PIN_BIAO"));
        int wrong = 0;
        QString first;
        while (q.next()) {
            const QString want = Pinyin_Search_Code(q.value(1).toString()).left(100);
            if (q.value(2).isNull() || q.value(2).toString() != want) {
                if (!wrong++) first = q.value(0).toString() + QLatin1Char(' ') + q.value(2).toString();
            }
        }
        if (wrong) faults << QStringLiteral("%1 search codes wrong (item %2)").arg(wrong).arg(first);
    }
    const int searchRows = Sql_Value(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO P full join %1 S on S.ID = P.ID "
                                                       "where S.ID is null or P.ID is null or S.WEN_ZI is distinct from %2")
                                            .arg(Lookup_Sql::Item_Search_Table, Lookup_Sql::Item_Search_Text_Of(QStringLiteral("P."))))
                               .toInt();
    if (searchRows) faults << QStringLiteral("%1 search rows wrong").arg(searchRows);
    for (const QString& table : {Lookup_Sql::Item_Fragment_Table, Lookup_Sql::Item_Number_Fragment_Table}) {
        if (Index_Bits_Held(c, table) != Index_Bits_Expected(c, table)) faults << table + QStringLiteral(" bits wrong");
        if (Sql_Value(c, QStringLiteral("select count(*) from (select PIAN_DUAN, KUAI from %1 group by 1, 2 having count(*) > 1)").arg(table))
                .toInt())
            faults << table + QStringLiteral(" rows doubled");
    }
    if (Item_Fragments_State(c) != Item_Index::Whole) faults << QStringLiteral("index not whole");
    if (!Receipt_Rows::Whole(c)) faults << QStringLiteral("receipt rows not whole");
    // The receipt rows as they are, then as the one statement makes them
    // from the lines (in a transaction rolled back).
    const auto rows = [&c] {
        QStringList out;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select LIU_SHUI_HAO, HANG_SHU, YUN_FEI from %1 order by 1").arg(Receipt_Rows::Table));
        while (q.next()) out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        return out;
    };
    const QStringList held = rows();
    {
        Transaction t(c);   // rolled back as it goes
        Sql_Exec(c, QStringLiteral("delete from %1").arg(Receipt_Rows::Table));
        Sql_Exec(c, Receipt_Rows::Fill_Sql());
        if (rows() != held) faults << QStringLiteral("receipt rows differ from the lines'");
    }
    return faults;
}
