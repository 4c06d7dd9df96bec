// The member list's CSV import on a big member file: the reading and
// checking of a file of new members (every card looked up among the stored
// ones, a batch of cards a statement, on the cards' index), beside the bare
// statements looking the same cards up, in the same run; rounds alternate
// which side runs first. Nothing is appended.
// Not a test; run by hand:
//   QT_QPA_PLATFORM=offscreen bench_member_import [members [file rows]]
// (1,000,000 members and 20,000 rows by default.)
#include "bench_support.h"

#include "core/csv.h"
#include "core/dataset.h"
#include "core/gbk.h"
#include "core/lookup_sql.h"
#include "core/session.h"
#include "core/sql.h"
#include "widgets/settings_cache.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000;

    QTemporaryDir dir;
    Connection& c = Open_Bench_Database(dir);
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                               "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) VALUES "
                               "(:i, 'M' || LPAD(:i, 8, '0'), 'NAME ' || :i, 1, 0); i = i + 1; END END")
                    .arg(members));
    Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX HUI_YUAN_BIAO_UPPER_KA_HAO"));

    // A file of new members: the table holds none of their cards.
    QString text = QStringLiteral("会员卡号,会员姓名\r\n");
    QStringList cards;
    for (int i = 1; i <= rows; ++i) {
        cards << QStringLiteral("N%1").arg(i, 8, 10, QLatin1Char('0'));
        text += QStringLiteral("\t%1,\t新会员%2\r\n").arg(cards.last()).arg(i);
    }
    const QString file = dir.filePath(QStringLiteral("members.csv"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the file");
        f.write(File_Text_Bytes(text));
    }
    TZQuery list(&c);
    list.SetSQL(QStringLiteral("Select ID, KA_HAO, XING_MING from HUI_YUAN_BIAO where ID=0"));
    list.Open();
    list.FieldByName(QStringLiteral("KA_HAO"))->SetDisplayLabel(QStringLiteral("会员卡号"));
    list.FieldByName(QStringLiteral("XING_MING"))->SetDisplayLabel(QStringLiteral("会员姓名"));

    out << "members: " << members << ", file rows: " << rows << "\n";
    QList<double> checked, unkeyed, bare;
    for (int round = 0; round < 5; ++round) {
        const auto import = [&] {
            QElapsedTimer t;
            t.start();
            CsvImport read;
            if (!Read_Csv_Import(list, file, false, read, QStringLiteral("HUI_YUAN_BIAO"))) qFatal("the file was refused");
            checked << t.nsecsElapsed() / 1e6;
            t.restart();
            if (!Read_Csv_Import(list, file, false, read)) qFatal("the file was refused");
            unkeyed << t.nsecsElapsed() / 1e6;
        };
        // The same look-ups as bare statements: a batch of cards a statement.
        const auto bareLookUps = [&] {
            QElapsedTimer t;
            t.start();
            for (qsizetype at = 0; at < cards.size(); at += 200) {
                const qsizetype n = qMin<qsizetype>(200, cards.size() - at);
                QVariantList batch;
                for (qsizetype i = 0; i < n; ++i) batch << cards.at(at + i);
                QSqlQuery q = Sql_Exec(c, Lookup_Sql::Stored_Key_Values(QStringLiteral("HUI_YUAN_BIAO"),
                                                                        QStringLiteral("KA_HAO"), int(n), 100),
                                       batch);
                if (q.next()) qFatal("a new card is stored");
            }
            bare << t.nsecsElapsed() / 1e6;
        };
        if (round % 2 == 0) {
            import();
            bareLookUps();
        } else {
            bareLookUps();
            import();
        }
    }
    out << "  file read and checked, every card looked up, median: " << QString::number(Median(checked), 'f', 1) << " ms\n"
        << "  of which the file read and checked without its key:  " << QString::number(Median(unkeyed), 'f', 1) << " ms\n"
        << "  bare look-ups of the cards, 200 a statement, median: " << QString::number(Median(bare), 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(Median(checked) / Median(bare), 'f', 2) << "\n";
    c.close();
    Set_Program_Folder(QString());
    return 0;
}
