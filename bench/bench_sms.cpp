// The day's sales message on a big sale history: N sale lines (1,000,000 by
// default) over a year, this till's and cashier's share of today among
// them. Send_Daily_Sales_Sms (reading "sms.ini", summing today's lines,
// posting to a loopback gateway that answers at once) beside the bare
// indexed sums statement, in alternating rounds.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_sms [lines]
#include "bench_support.h"

#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/lookup_sql.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "members/sms_gateway.h"
#include "members/sms_senders.h"

#include <QApplication>
#include <QHostAddress>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

namespace {

// Line i = 1 falls on today and higher ids go further back. The ids follow one another, so the
// table must hold no such rows beforehand.
void Fill_Sales(Connection& c, int lines, const QDate& today)
{
    // With 1,000,000 lines this is 2739 a day, so ids 1 to 2739 are today's. The floor of 1 keeps
    // the division in the SQL from dividing by zero when there are fewer than 365 lines.
    const int perDay = std::max(1, lines / 365);
    // Every third id goes to till 02 and every fifth to clerk, which leaves 8 of every 15 lines to
    // till 01 and admin: 1461 of today's 2739. Adding 0.5 to the timestamp puts each sale at noon.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE d DATE; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "d = DATEADD(DAY, -((i - 1) / %2), DATE '%3'); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHU_LIANG, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, TI_CHENG_JIN_E, "
        "LI_RUN_JIN_E, SHOU_YIN_TAI, SHOU_YIN_YUAN, RI_QI, SHI_JIAN) "
        "VALUES (:i, :i / 4 + 1, 1, 10, 6, 0.5, 4, IIF(MOD(:i, 3) = 0, '02', '01'), IIF(MOD(:i, 5) = 0, 'clerk', 'admin'), "
        ":d, CAST(:d AS TIMESTAMP) + 0.5); "
        "i = i + 1; END END")
                    .arg(lines)
                    .arg(perDay)
                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    // The folder is deleted when this object is destroyed, so it stays in scope until main ends.
    QTemporaryDir dir;
    Connection& c = Open_Bench_Database(dir);
    const QDate today = QDate::currentDate();
    QElapsedTimer fill;
    fill.start();
    Fill_Sales(c, lines, today);
    // This runs after the fill but before the elapsed time is read, so the printed time includes
    // it.
    Ensure_Lookup_Indexes(c);
    out << lines << " sale lines in " << fill.elapsed() << " ms\n";

    // A gateway on the loopback that answers "0" at once.
    QTcpServer gateway;
    // Port 0 lets the system pick a free port; serverPort() supplies it to the settings and to
    // each send.
    gateway.listen(QHostAddress::LocalHost, 0);
    // These handlers run on this thread and main never calls exec(), so they answer only while
    // events are processed during a send.
    QObject::connect(&gateway, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = gateway.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n0");
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    TIniFile ini(Sms_Ini_Path());
    ini.WriteString("set", "ghostname", "127.0.0.1");
    ini.WriteInteger("set", "gport", gateway.serverPort());
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{
             {"ck3", "1"}, {"edit1", "13800000000"}, {"name", "A"}, {"pass", "P"}, {"sign", "G"}, {"txt3", "[金额] [利润]"}})
        ini.WriteString("set1", key, value);
    // Till and cashier must match values that Fill_Sales writes, or the sums would cover no rows.
    Change_Settings().Till_Id = QStringLiteral("01");
    Change_Session().Employee_Code = QStringLiteral("admin");

    auto bare = [&] {
        // Fetching the row keeps its cost inside the timing.
        QSqlQuery q = Sql_Exec(c, Lookup_Sql::Daily_Sales_Of_Cashier, {today, Settings().Till_Id, Session().Employee_Code});
        q.next();
    };
    auto send = [&] {
        if (!Send_Daily_Sales_Sms(QStringLiteral("127.0.0.1"), gateway.serverPort(), QString(), false))
            qFatal("the daily message was not sent");
    };
    // One untimed run of each side keeps first-use costs out of the rounds.
    bare();
    send();
    QList<double> bareTimes, sendTimes;
    for (int round = 0; round < 7; ++round) {
        bareTimes << Times(1, [&](int) { bare(); });
        sendTimes << Times(1, [&](int) { send(); });
    }
    const double b = Median(bareTimes), s = Median(sendTimes);
    out << "daily sums, bare statement: " << b << " ms\n";
    out << "Send_Daily_Sales_Sms (sums, file, loopback post): " << s << " ms (" << (b > 0 ? s / b : 0) << "x)\n";
    out << "plan: " << Statement_Plan(c, Lookup_Sql::Daily_Sales_Of_Cashier) << "\n";
    return 0;
}
