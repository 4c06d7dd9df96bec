// The member picker with N members (100,000 by default): a search typed and
// sent until its first rows are in the list, beside the bare statement that
// reads the same first rows; and the member records window: one card's sale
// lines among M sale lines (1,000,000 by default) with their totals, beside
// the bare statement of the card's lines on the card's index. Alternating rounds (the
// order flips every round); prints medians and ratios.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_member_picker [members] [sale lines]
#include "support/search_wait.h"
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "widgets/date_presets.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "members/unit_member_records.h"
#include "members/unit_select_member.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

QString Card_Of(int i) { return QStringLiteral("VIP%1").arg(i, 8, 10, QLatin1Char('0')); }

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString Ms(double v) { return QString::number(v, 'f', 3); }

void Fill(Connection& c, int members, int lines)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, DIAN_HUA, LEI_XING, ZHE_KOU_LV, JI_FEN, JIN_E, "
        "XIAO_FEI_JIN_E, ZHUANG_TAI, MIAN_SHUI) VALUES "
        "(:i, 'VIP' || LPAD(:i, 8, '0'), 'NAME ' || :i, 'M', '139' || LPAD(:i, 8, '0'), 'A', 0, 10, 0, :i, 1, 0); "
        "i = i + 1; END END").arg(members));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_HUI_YUAN_BIAO_ID TO %1").arg(members));
    // Sale lines spread over the members and over two years of days.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, SHU_LIANG, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, "
        "LI_RUN_JIN_E, JI_FEN, HUI_YUAN_KA_HAO, RI_QI, SHI_JIAN) VALUES "
        "(:i, :i, 'B' || MOD(:i, 5000), 'ITEM', 1, 9.5, 5, 4.5, 9, 'VIP' || LPAD(MOD(:i, %2) + 1, 8, '0'), "
        "DATEADD(-MOD(:i, 730) DAY TO CURRENT_DATE), CURRENT_TIMESTAMP); "
        "i = i + 1; END END").arg(lines).arg(members));
}

// Rounds alternating which side goes first, each side on a member of its
// own; prints both medians and their ratio.
void Alternate_Rounds(const char* what, int rounds, int members, const std::function<double(int)>& bare,
                      const std::function<double(int)>& window)
{
    QList<double> bareMs, windowMs;
    for (int round = 0; round < rounds; ++round) {
        const int a = 1 + int(QRandomGenerator::global()->bounded(members));
        const int b = 1 + int(QRandomGenerator::global()->bounded(members));
        if (round % 2 == 0) {
            bareMs << bare(a);
            windowMs << window(b);
        } else {
            windowMs << window(b);
            bareMs << bare(a);
        }
    }
    const double mb = Median(bareMs), mw = Median(windowMs);
    QTextStream(stdout) << what << ": window " << Ms(mw) << " ms, bare statement " << Ms(mb) << " ms, ratio "
                        << QString::number(mb > 0 ? mw / mb : 0, 'f', 2) << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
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
    Fill(c, members, lines);
    Ensure_Lookup_Indexes(c);
    for (const char* table : {"HUI_YUAN_BIAO", "XIAO_SHOU_BIAO"}) {
        QSqlQuery indexes = Sql_Exec(c, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME='%1'")
                                            .arg(QLatin1String(table)));
        QStringList names;
        while (indexes.next()) names << indexes.value(0).toString();
        for (const QString& index : names) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
    }
    QTextStream(stdout) << members << " members and " << lines << " sale lines filled and indexed in "
                        << fill.elapsed() / 1000.0 << " s\n";
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
    const int rounds = 40;

    // --- the picker: a name searched, first rows shown -----------------------------
    {
        auto* picker = new Tform_select_member;
        picker->resize(960, 453);
        picker->show();
        QCoreApplication::processEvents();
        auto bare = [&](int i) {
            Member_Picker_Filter f;
            f.base = Member_Picker_Filter::Search;
            f.text = QStringLiteral("NAME %1").arg(i);
            const Member_Picker_Statement s = Member_Picker_Sql(f);
            QElapsedTimer t;
            t.start();
            QString sql = s.sql;
            sql.replace(QStringLiteral("select "), QStringLiteral("select first 100 "));
            sql.replace(QStringLiteral(":S"), QStringLiteral("?"));
            QSqlQuery q = Sql_Exec(c, sql, QVariantList(Sql_Placeholder_Count(sql), f.text));
            int rows = 0;
            while (q.next()) ++rows;
            if (rows < 1) qFatal("member not found");
            return t.nsecsElapsed() / 1e6;
        };
        auto search = [&](int i) {
            QElapsedTimer t;
            t.start();
            picker->Edit_Search_Text->setText(QStringLiteral("NAME %1").arg(i));
            picker->BitBtn_Search->click();
            // The search is read off the window's thread.
            Wait_For_Searches(picker);
            const double ms = t.nsecsElapsed() / 1e6;
            if (picker->ZQuery_HUI_YUAN_BIAO->IsEmpty()) qFatal("member not listed");
            return ms;
        };
        Alternate_Rounds("picker search to first rows", rounds, members, bare, search);
        delete picker;
    }

    // --- the records of one card ---------------------------------------------------------
    {
        auto* records = new Tform_member_records;
        form_member_records = records;
        records->resize(1000, 600);
        records->show();
        QCoreApplication::processEvents();
        // Every date ("所有").
        records->ComboBox_Date->setCurrentIndex(records->ComboBox_Date->count() - 1);
        Apply_Date_Preset(records->ComboBox_Date, records->DateEdit_Min, records->DateEdit_Max);
        auto bare = [&](int i) {
            QElapsedTimer t;
            t.start();
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select HUI_YUAN_KA_HAO,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,SHU_LIANG,"
                                                     "SHI_SHOU_JIN_E,JI_FEN,RI_QI from XIAO_SHOU_BIAO where "
                                                     "UPPER(HUI_YUAN_KA_HAO)=UPPER(CAST(? AS VARCHAR(8191))) "
                                                     "and RI_QI+0>=? and RI_QI+0<=?"),
                                   {Card_Of(i), QDate(1999, 1, 1), QDate(9999, 12, 31)});
            int rows = 0;
            while (q.next()) ++rows;
            if (rows < 1) qFatal("no lines");
            return t.nsecsElapsed() / 1e6;
        };
        QList<double> searched;   // of the window's time: the search until its paint
        auto show = [&](int i) {
            QElapsedTimer t;
            t.start();
            records->Edit_Card_Id->setText(Card_Of(i));
            records->BitBtn_Search->click();
            searched << t.nsecsElapsed() / 1e6;
            // The records are read off the window's thread.
            Wait_For_Reads(records);
            QCoreApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            if (records->ZQuery_Member_Records->IsEmpty()) qFatal("no lines shown");
            return ms;
        };
        Alternate_Rounds("one card's records", rounds, members, bare, show);
        QTextStream(stdout) << "  of which the search before its paint: " << Ms(Median(searched)) << " ms\n";
        delete records;
        form_member_records = nullptr;
    }
    Shared_Connection().close();
    return 0;
}
