// The till's member find with N members (100,000 by default): a card swiped
// into the card box (keys held a few milliseconds, so no live list runs) and
// found with the find button, and the same by phone number, each beside the
// bare indexed statement of the same value in the same run, in alternating
// rounds (the order of the two flips every round). Prints medians and ratios.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_member_find [count]
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "sales/unit_sales.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Must give the same text as the LPAD expressions in Fill_Members: member 42 is VIP00000042 here
// and there. If the two differ, the bare statement finds no row and the run stops.
QString Card_Of(int i) { return QStringLiteral("VIP%1").arg(i, 8, 10, QLatin1Char('0')); }
QString Phone_Of(int i) { return QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')); }

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString Ms(double v) { return QString::number(v, 'f', 3); }

// Card and phone are built from the same number, so a find by phone has a known card to be checked
// against. ZHUANG_TAI is 1 because the bare statement asks for that value.
void Fill_Members(Connection& c, int count)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, DIAN_HUA, LEI_XING, ZHE_KOU_LV, JI_FEN, JIN_E, "
        "ZHUANG_TAI, MIAN_SHUI) VALUES "
        "(:i, 'VIP' || LPAD(:i, 8, '0'), 'NAME ' || :i, 'M', '139' || LPAD(:i, 8, '0'), 'A', 0, 10, 0, 1, 0); "
        "i = i + 1; END END").arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_HUI_YUAN_BIAO_ID TO %1").arg(count));
}

// Types the text as a card reader would, but on a pretended clock: now moves 4 between a key's
// press and its release, with no real waiting. The key code is 0, as the line edit takes the
// character from the event's text. Eleven characters move now by 44.
void Swipe(QLineEdit* box, const QString& text, int& now)
{
    box->clear();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
        now += 4;
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &release);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    QElapsedTimer fill;
    fill.start();
    Fill_Members(c, count);
    Ensure_Lookup_Indexes(c);
    // Index names are padded with blanks in the system table, hence the trim.
    QSqlQuery indexes = Sql_Exec(c, QStringLiteral(
        "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME='HUI_YUAN_BIAO'"));
    QStringList names;
    while (indexes.next()) names << indexes.value(0).toString();
    // An index keeps the selectivity worked out when it was built or last recomputed, and the
    // optimizer chooses by it. Recomputing after the fill makes it fit the filled table. An index
    // name can't be a bound value, so it is put into the text.
    for (const QString& index : names) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
    QTextStream(stdout) << count << " members filled and indexed in " << fill.elapsed() / 1000.0 << " s\n";

    // This and the two updates come before Load_Global_Settings and before the window is built, so
    // neither can pick up the earlier values.
    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).WriteString("Cashier", "ID", "01");
    Sql_Exec(c, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='BENCH'");
    Sql_Exec(c, "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHI_NENG_TI_SHI=1, HUI_YUAN_JIA_GE_LEI_XING=0");
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();

    auto* form = new Tform_sales;
    form_sales = form;
    form->resize(1024, 700);
    form->show();
    QCoreApplication::processEvents();
    int now = 1000;
    // The window gets the clock that Swipe moves, so how long a key seems held doesn't depend on
    // the machine's speed. It is held by reference: now must outlive the window, which is deleted
    // before main ends.
    form->Tick_Count = [&now] { return now; };

    struct Kind {
        const char* name;
        QString (*value)(int);
        // Goes into the statement's text, as a column name can't be bound; the value searched for
        // is bound.
        const char* column;
    };
    const QList<Kind> kinds{{"card", Card_Of, "KA_HAO"}, {"phone", Phone_Of, "DIAN_HUA"}};
    const int rounds = 200;
    for (const Kind& k : kinds) {
        QList<double> handlerMs;
        auto bare = [&](int i) {
            QElapsedTimer t;
            t.start();
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select * from HUI_YUAN_BIAO where UPPER(%1)=UPPER(?) and ZHUANG_TAI=1")
                                          .arg(QLatin1String(k.column)),
                                   {k.value(i)});
            int rows = 0;
            while (q.next()) ++rows;
            // The fill gives each number to one member, so anything but one row means the fill and
            // the lookup disagree.
            if (rows != 1) qFatal("member not found");
            return t.nsecsElapsed() / 1e6;
        };
        // The swipe is left out of the time. Two figures come from one timer: handlerMs stops when
        // click() returns, having run the handler directly, and the returned time goes on through
        // the events left queued, such as repainting.
        auto find = [&](int i) {
            Swipe(form->Edit_Card_Id, k.value(i), now);
            if (!form->ListBox_Members->isHidden()) qFatal("a swipe opened the member list");
            QElapsedTimer t;
            t.start();
            form->BitBtn_Find_Member->click();
            handlerMs << t.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            // The box must end with the card number whichever value was swiped: 13900000042 has to
            // become VIP00000042.
            if (form->Edit_Card_Id->text() != Card_Of(i)) qFatal("member not shown");
            return ms;
        };
        // Warms up both paths before the rounds; the times returned are dropped. It looks up
        // members 1 to 5, so count must be at least 5.
        for (int i = 1; i <= 5; ++i) {
            bare(i);
            find(i);
        }
        QList<double> bareMs, findMs;
        for (int round = 0; round < rounds; ++round) {
            // bounded(count) gives 0 to count - 1, and the 1 added matches the filled numbers. The
            // two sides draw separately, so one seldom finds its member's row already read in by
            // the other.
            const int a = 1 + int(QRandomGenerator::global()->bounded(count));
            const int b = 1 + int(QRandomGenerator::global()->bounded(count));
            if (round % 2 == 0) {
                bareMs << bare(a);
                findMs << find(b);
            } else {
                findMs << find(b);
                bareMs << bare(a);
            }
        }
        QTextStream(stdout) << "  (" << k.name << ": the find's handler alone " << Ms(Median(handlerMs)) << " ms)\n";
        const double mb = Median(bareMs), mf = Median(findMs);
        QTextStream(stdout) << "find by " << k.name << ": window " << Ms(mf) << " ms, bare statement " << Ms(mb)
                            << " ms, ratio " << QString::number(mb > 0 ? mf / mb : 0, 'f', 2) << "\n";
    }
    // Deleted while the connection is still open and now, which its clock refers to, still exists.
    delete form;
    form_sales = nullptr;
    Shared_Connection().close();
    return 0;
}
