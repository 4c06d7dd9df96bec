#pragma once
// The statements of one cash sale written straight, for the benchmarks that
// set the settle beside them: the statements prepared once per sale inside
// its transaction (as the settle routine does), the values bound directly.
// One line per item id, each of 1 piece at 10.00 (cost 4.00), paid with
// 50.00 over the total; and the same lines in a table of the sales window's
// fields, for the settle routine.
#include "checkout/sale_lines.h"
#include "core/connection.h"
#include "core/currency.h"
#include "core/dataset.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace Bench {

inline QSqlQuery prepare(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    return q;
}

inline void exec(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw DbError(q.lastError().text());
}

// The same rows and changes as the settle routine, written straight: the
// statements prepared once per sale inside its transaction (as the settle
// routine does), the values bound directly.
struct Bare_Statements {
    QSqlQuery number, payment, line, stock;
    explicit Bare_Statements(Connection& c)
        : number(prepare(c, QStringLiteral("Select GEN_ID(S_LIU_SHUI_HAO_ID,1) from RDB$DATABASE"))),
          payment(prepare(c, QStringLiteral(
                                 "INSERT INTO ZHI_FU_BIAO (ID,YE_WU_LEI_XING,LIU_SHUI_HAO,HUI_YUAN_KA_HAO,XIAN_JIN_JIN_E,"
                                 "XIN_YONG_KA_JIN_E,XIN_YONG_KA_HAO,JIE_JI_KA_JIN_E,JIE_JI_KA_HAO,ZHI_PIAO_JIN_E,ZHI_PIAO_HAO,"
                                 "LI_PIN_KA_JIN_E,LI_PIN_KA_KA_HAO,CHU_ZHI_KA_JIN_E,CHU_ZHI_KA_HAO,DIAN_ZI_ZHANG_HU_JIN_E,"
                                 "DIAN_ZI_ZHANG_HU_HAO,YING_SHOU_JIN_E,SHI_SHOU_JIN_E,ZHAO_LING_JIN_E,SHOU_YIN_YUAN,"
                                 "SHOU_YIN_TAI,GONG_SI_MING_CHENG,RI_QI,SHI_JIAN,CANG_KU,BEI_ZHU1) VALUES "
                                 "(GEN_ID(S_ZHI_FU_BIAO_ID,1),0,?,'',?,0,'',0,'',0,'',0,'',0,'',0,'',?,?,?,?,?,?,?,?,'','')"))),
          line(prepare(c, QStringLiteral(
                              "INSERT INTO XIAO_SHOU_BIAO (ID,LIU_SHUI_HAO,HUI_YUAN_KA_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,"
                              "SHU_LIANG,YUAN_JIA,SHOU_JIA,ZONG_JIN_E,SHI_SHOU_JIN_E,CHENG_BEN_JIA,CHENG_BEN_JIN_E,"
                              "LI_RUN_JIN_E,CAN_YU_DA_ZHE,CAN_YU_JI_FEN,SHOU_YIN_YUAN,SHOU_YIN_TAI,GONG_SI_MING_CHENG,"
                              "YE_WU_LEI_XING,RI_QI,SHI_JIAN) VALUES (GEN_ID(S_XIAO_SHOU_BIAO_ID,1),?,'',?,?,?,?,?,?,?,?,"
                              "?,?,?,?,1,1,?,?,?,0,?,?)"))),
          stock(prepare(c, QStringLiteral("UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG = KU_CUN_SHU_LIANG - ?, "
                                          "XIAO_SHOU_SHU_LIANG = XIAO_SHOU_SHU_LIANG + ? WHERE ID = ?")))
    {
    }
};

struct Bare {
    void sale(Connection& c, const QList<int>& items)
    {
        const QDateTime now = QDateTime::currentDateTime();
        c.begin();
        Bare_Statements s(c);
        QSqlQuery& number = s.number;
        QSqlQuery& payment = s.payment;
        QSqlQuery& line = s.line;
        QSqlQuery& stock = s.stock;
        exec(number, {});
        number.next();
        const int n = number.value(0).toInt();
        exec(payment, {n, 10.0 * items.size() + 50, 10.0 * items.size(), 10.0 * items.size() + 50, 50.0, QStringLiteral("admin"),
                       QStringLiteral("01"), QStringLiteral("测试小店"), now.date(), now});
        for (int i = 0; i < items.size(); ++i)
            exec(line, {n, items[i], QStringLiteral("69%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i),
                        QStringLiteral("个"), 1.0, 10.0, 10.0, 10.0, 10.0, 4.0, 4.0, 6.0, QStringLiteral("admin"),
                        QStringLiteral("01"), QStringLiteral("测试小店"), now.date(), now});
        for (int i = 0; i < items.size(); ++i) exec(stock, {1.0, 1.0, items[i]});
        c.commit();
    }
};

// The same sale's lines as the sales window holds them, for the settle
// routine: one line per item id in a table of the sales window's fields.
inline void Fill_Sale_Lines(TMemDataset& t, const QList<int>& items)
{
    using namespace Sale_Line;
    Define_Sale_Lines(t);
    for (int i = 0; i < items.size(); ++i) {
        t.Append();
        auto set = [&](const char* f, const QVariant& v) { t.FieldByName(QLatin1String(f))->SetValue(v); };
        set(ID1, QString::number(items[i]));
        set(TIAO_MA, QStringLiteral("69%1").arg(i, 4, 10, QLatin1Char('0')));
        set(PIN_MING, QStringLiteral("商品%1").arg(i));
        set(DAN_WEI, QStringLiteral("个"));
        set(SHU_LIANG, 1.0);
        set(YUAN_JIA, 10.0);
        set(SHOU_JIA, 10.0);
        set(SHI_SHOU_JIN_E, 10.0);
        set(ZONG_JIN_E, QVariant::fromValue(Currency::fromInt(10)));
        set(CHENG_BEN_JIA, QVariant::fromValue(Currency::fromInt(4)));
        set(CHENG_BEN_JIN_E, QVariant::fromValue(Currency::fromInt(4)));
        set(CAN_YU_DA_ZHE, true);
        set(CAN_YU_JI_FEN, true);
        set(SHI_JIAN, QDateTime::currentDateTime());
        t.Post();
    }
}

} // namespace Bench
