// ctest: one program per case
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/program_paths.h"
#include "core/document.h"
#include "core/document_number_upgrade.h"
#include "core/document_numbers.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/log_capture.h"

#include <QtTest>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Column order of every delivered table once the upgrade has run (from the
// second start on).
const QList<QPair<QString, QString>> kFinalOrders = {
    {"SHANG_PIN_BIAO", "ID,TIAO_MA,PIN_MING,HUO_HAO,JIAN_MA,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,JIN_JIA,LI_RUN_LV,LING_SHOU_JIA,ZHE_KOU_LV,HUI_YUAN_JIA,PI_FA_JIA,XIAO_SHOU_SHU_LIANG,KU_CUN_SHU_LIANG,KU_CUN_XIA_XIAN,TI_CHENG,JI_FEN,YUAN_GONG_JIA,SHUI_LV1,SHUI_LV2,SHUI_LV3,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,CAN_YU_DA_ZHE,CAN_YU_JI_FEN,CAN_YU_TI_CHENG,ZHUANG_TAI,CANG_KU,SHI_JIAN,SHI_XIAO_RI_QI,BEI_ZHU,TU_PIAN"},
    {"HUI_YUAN_BIAO", "ID,KA_HAO,MI_MA,JIAN_MA,XING_MING,XING_BIE,SHENG_RI,LEI_XING,ZHE_KOU_LV,JI_FEN_BI,JI_FEN,JIN_E,CI_SHU,XIAO_FEI_CI_SHU,XIAO_FEI_SHU_LIANG,XIAO_FEI_JIN_E,XIAO_FEI_RI_QI,DIAN_HUA,YOU_XIANG,DI_ZHI,IM_HAO,YOU_BIAN,CHENG_SHI,SHENG_FEN,GUO_JIA,MIAN_SHUI,GONG_SI_MING_CHENG,KAI_KA_RI_QI,JIE_SHU_RI_QI,SHI_JIAN,BEI_ZHU,ZHUANG_TAI,TU_PIAN"},
    {"YUAN_GONG_BIAO", "ID,DAI_MA,MI_MA,XING_MING,XING_BIE,ZHI_WU,YONG_JIN_LV,ZHE_KOU_LV,DIAN_HUA,YOU_XIANG,DI_ZHI,SHENG_FEN,CHENG_SHI,GUO_JIA,YOU_BIAN,IM_HAO,BEI_ZHU,SHENG_RI,SHENG_RI_NIAN,ZHUANG_TAI,TU_PIAN,SHI_JIAN,Q_XIAO_SHOU_KAI_DAN,Q_XIU_GAI_JIA_GE,Q_XIU_GAI_ZHE_KOU,Q_XIU_GAI_SHU_LIANG,Q_TUI_HUO_HUAN_HUO,Q_SHE_WEI_ZENG_PIN,Q_SHANG_PIN_MIAN_SHUI,Q_QIAN_ZHANG_XIAO_SHOU,Q_KU_CUN_YI_DONG,Q_FA_SONG_DUAN_XIN,Q_XIAN_SHI_JIN_JIA,Q_XI_TONG_RI_ZHI,Q_SHANG_PIN_GUAN_LI,Q_YING_SHOU_GUAN_LI,Q_HUI_YUAN_GUAN_LI,Q_YUAN_GONG_GUAN_LI,Q_SHOU_YIN_JIAO_BAN,Q_JIAO_BAN_GUAN_LI,Q_GONG_YING_SHANG_GUAN_LI,Q_JIN_HUO_GUAN_LI,Q_SHU_XING_GUAN_LI,Q_MEI_RI_MING_XI,Q_CHONG_JI_CHA_XUN,Q_SHU_JU_BEI_FEN,Q_SHU_JU_HUAN_YUAN,Q_SHU_JU_CHU_SHI_HUA,Q_XI_TONG_SHE_ZHI,Q_RUAN_JIAN_SHENG_JI,Q_YOU_HUI_MA_GUAN_LI,Q_LI_PIN_KA_GUAN_LI,Q_SHUI_LV_GUAN_LI,Q_XIU_GAI_ZONG_JI,Q_XIAO_SHOU_QIAN_ZHANG,Q_SHOU_ZHI_JI_LU,KAI_SHI_SHI_JIAN,Q_DIAN_PU_RI_JI,Q_KU_CUN_PAN_DIAN"},
    {"XIAO_SHOU_BIAO", "ID,LIU_SHUI_HAO,HUI_YUAN_KA_HAO,ID1,TIAO_MA,PIN_MING,HUO_HAO,LEI_BIE,PIN_PAI,DAN_WEI,GUI_GE,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,CAN_YU_DA_ZHE,CAN_YU_JI_FEN,CAN_YU_TI_CHENG,YUAN_JIA,SHU_LIANG,ZHE_KOU_LV,SHOU_JIA,CHENG_BEN_JIA,ZONG_JIN_E,ZHE_KOU_JIN_E,SHI_SHOU_JIN_E,CHENG_BEN_JIN_E,TI_CHENG_JIN_E,LI_RUN_JIN_E,JI_FEN,YUN_FEI,TAX_NAME1,TAX_RATE1,TAX_VALUE1,TAX_NAME2,TAX_RATE2,TAX_VALUE2,TAX_NAME3,TAX_RATE3,TAX_VALUE3,XIAO_SHOU_YUAN,SHOU_YIN_YUAN,SHOU_YIN_TAI,GONG_SI_MING_CHENG,GONG_YING_SHANG,YOU_HUI_MA,YE_WU_LEI_XING,JIA_GE_LEI_XING,BEI_ZHU1,RI_QI,CANG_KU,SHI_JIAN"},
    {"ZHI_FU_BIAO", "ID,YE_WU_LEI_XING,LIU_SHUI_HAO,HUI_YUAN_KA_HAO,XIAN_JIN_JIN_E,XIN_YONG_KA_JIN_E,XIN_YONG_KA_HAO,JIE_JI_KA_JIN_E,JIE_JI_KA_HAO,ZHI_PIAO_JIN_E,ZHI_PIAO_HAO,LI_PIN_KA_JIN_E,LI_PIN_KA_KA_HAO,CHU_ZHI_KA_JIN_E,CHU_ZHI_KA_HAO,DIAN_ZI_ZHANG_HU_JIN_E,DIAN_ZI_ZHANG_HU_HAO,YING_SHOU_JIN_E,SHI_SHOU_JIN_E,ZHAO_LING_JIN_E,SHOU_YIN_YUAN,SHOU_YIN_TAI,GONG_SI_MING_CHENG,XIAO_SHOU_YUAN,RI_QI,SHI_JIAN,CANG_KU,BEI_ZHU1"},
    {"SONG_HUO_BIAO", "ID,LIU_SHUI_HAO,ZONG_JIN_E,ZONG_JIAN_SHU,XING_MING,DI_ZHI,GUO_JIA,SHENG_FEN,CHENG_SHI,YOU_BIAN,DIAN_HUA,YOU_XIANG,IM_HAO,WU_LIU_GONG_SI,WU_LIU_DAN_HAO,YUN_SONG_RI_QI,CANG_KU,YUN_FEI,BEI_ZHU,SHI_JIAN"},
    {"JIN_HUO_BIAO", "ID,TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,JIN_JIA,SHU_LIANG,JIN_E,ZHE_KOU_LV,ZHE_KOU_E,FEE,SHI_SHOU_JIN_E,PI_CI_RI_QI,GONG_YING_SHANG,LEI_XING,JING_SHOU_REN,CANG_KU,RI_QI,BEI_ZHU,ID1,PIN_PAI,YAN_SE,CHI_MA,CHAN_DI,CAI_ZHI,SHI_JIAN,GENG_XIN_KU_CUN"},
    {"GONG_YING_SHANG_BIAO", "ID,MING_CHENG,XING_MING,XING_BIE,DIAN_HUA,CHUAN_ZHEN,YOU_XIANG,ZHANG_HU,DI_ZHI,CHENG_SHI,SHENG_FEN,GUO_JIA,YOU_BIAN,IM_HAO,WANG_ZHI,BEI_ZHU,ZHUANG_TAI,TU_PIAN,SHI_JIAN"},
    {"YI_DONG_BIAO", "ID,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,SHU_LIANG,DAN_JIA,JIN_E,YUAN_YIN,CANG_KU,CAO_ZUO_YUAN,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"SHUI_LV_BIAO", "ID,MING_CHENG,SHUI_LV,SHI_JIAN,BEI_ZHU,ZHUANG_TAI"},
    {"LI_PIN_KA_BIAO", "ID,KA_HAO,JIN_E,BEI_ZHU,ZHUANG_TAI,SHI_JIAN"},
    {"YOU_HUI_MA_BIAO", "ID,MING_CHENG,TIAO_JIAN,JIN_E,ZHE_KOU_LV,BEI_ZHU,ZHUANG_TAI,SHI_JIAN"},
    {"SHU_XING_BIAO", "DAN_WEI,GUI_GE,LEI_BIE,PIN_PAI,YAN_SE,CHI_MA,CHAN_DI,CAI_ZHI,LEI_XING,ZHI_WU,SHENG_FEN,CHENG_SHI,GUO_JIA,SHOU_YIN_TAI,GONG_SI_MING_CHENG,XING_BIE"},
    {"RI_ZHI_BIAO", "ID,SHI_JIAN"},
    {"JI_SHI_BIAO", "ID,SHI_JIAN"},
    {"SHOU_YIN_TAI_SHE_ZHI_BIAO", "JI_FEN_BI,ZHE_KOU_LEI_XING,LEI_JI_SHU_LIANG,DA_KAI_QIAN_XIANG,DA_YIN_XIAO_PIAO,DI_YU_JIN_JIA,XIAN_JIN_DENG_YING_FU,ZHI_NENG_TI_SHI,XIU_GAI_RI_QI,HUI_YUAN_TOU_ZHI,FU_SHU_XIAO_SHOU,XIAN_SHI_LIE_BIAO,HUI_YUAN_JIA_GE_LEI_XING,MO_LING_LEI_XING,DENG_SHOU_YIN_YUAN,HUI_YUAN_BU_TI_SHI,SHU_LIANG_MO_LING,ZHI_JIE_DA_YIN,HUO_BI_GE_SHI,SHU_LIANG_GE_SHI,SHUI_LV_LEI_XING,JI_SUAN_MO_SHI"},
    {"SHUI_LV_SHE_ZHI_BIAO", "SHUI_LV_MO_SHI"},
    {"TIAO_MA_CHENG_SHE_ZHI_BIAO", "QI_YONG,JIN_E_MA,ZHONG_LIANG_MA,BIAO_SHI_MA,TIAO_MA_WEI_SHU,JIN_E_ZHONG_LIANG_WEI_SHU,ZHENG_SHU_WEI_SHU,XIAO_SHU_WEI_SHU,SUI_JI_MA_WEI_SHU"},
    {"GONG_SI_XIN_XI_BIAO", "MING_CHENG,DI_ZHI,CHENG_SHI,SHENG_FEN,GUO_JIA,YOU_BIAN,DIAN_HUA,CHUAN_ZHEN,YOU_XIANG,WANG_ZHI"},
    {"DA_YIN_JI_SHE_ZHI_BIAO", "QI_YONG,QU_DONG_DA_YIN,DA_YIN_JI,RAW_MO_SHI,DUAN_KOU_DA_YIN,DUAN_KOU,CE_SHI_WEN_BEN"},
    {"QIAN_XIANG_SHE_ZHI_BIAO", "QI_YONG,QU_DONG_DA_KAI,DA_YIN_JI,COMAND1,COMAND2,COMAND3,COMAND4,COMAND5,DUAN_KOU_DA_KAI,DUAN_KOU,SCOMAND1,SCOMAND2,SCOMAND3,SCOMAND4,SCOMAND5,QIAN_XIANG_KA_DA_KAI,QIAN_XIANG_KA_WEN_JIAN"},
    {"XIAN_SHI_PING_SHE_ZHI_BIAO", "QI_YONG,DUAN_KOU,BO_TE_LV,CE_SHI_WEN_BEN"},
    {"XIAO_PIAO_SHE_ZHI_BIAO", "XIAO_PIAO_BIAO_TI,DI_BU_WEN_BEN,XIAO_PIAO_MO_BAN,MO_REN_MO_BAN"},
    {"DIAN_BIAO_SHE_ZHI_BIAO", "BEI_JING_YAN_SE,ZI_TI_MING_CHENG,ZI_TI_DA_XIAO,ZI_TI_YAN_SE,ZI_TI_YANG_SHI,DUI_QI_FANG_SHI"},

    // The tables the upgrade creates, with the columns later steps add.
    {"XIAO_SHOU_LAN_SHE_ZHI_BIAO", "BEI_JING_YAN_SE,ZI_TI_MING_CHENG,ZI_TI_DA_XIAO,ZI_TI_YANG_SHI,ZI_TI_YAN_SE,BIAO_TI_MING_CHENG,BIAO_TI_DA_XIAO,BIAO_TI_YANG_SHI,BIAO_TI_YAN_SE,GAO_LIANG_YAN_SE,HANG_HAO"},
    {"JI_FEN_DUI_HUAN_BIAO", "ID,DUI_HUAN_RI_QI,KA_HAO,DUI_HUAN_JI_FEN,DUI_HUAN_NEI_RONG,DUI_HUAN_SHU_LIANG,GONG_SI_MING_CHENG,CAO_ZUO_REN,SHI_JIAN"},
    {"QIAN_ZHANG_BIAO", "ID,KE_HU_XING_MING,YE_WU_LEI_XING,YE_WU_HAO_MA,ZONG_JIN_E,LIAN_XI_DIAN_HUA,LIAN_XI_DI_ZHI,CAO_ZUO_YUAN,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,SHOU_YIN_TAI,SHI_JIAN"},
    {"JIAO_BAN_BIAO", "ID,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,SHOU_YIN_TAI,YING_JIAO_JIN_E,SHI_JIAO_JIN_E,CHANG_DUAN_KUAN_JIN_E,RI_QI,KAI_SHI_SHI_JIAN,JIE_SHU_SHI_JIAN,CAO_ZUO_YUAN,SHI_JIAN"},
    {"DUO_JI_JIA_GE_BIAO", "ID,ID1,TIAO_MA,PIN_MING,SHU_LIANG,JIA_GE,CANG_KU,RI_QI,CAO_ZUO_YUAN,SHI_JIAN"},
    {"KUN_BANG_BIAO", "ID,DA_TIAO_MA,DA_PIN_MING,JIA_GE,ID1,TIAO_MA,PIN_MING,SHU_LIANG,DAN_JIA,CANG_KU,RI_QI,CAO_ZUO_YUAN,SHI_JIAN"},
    {"PAN_DIAN_BIAO", "ID,DAN_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,HUO_HAO,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,KU_CUN_SHU_LIANG,PAN_DIAN_SHU_LIANG,KU_CUN_CHA_E,LING_SHOU_JIA,JIN_E,CAO_ZUO_YUAN,CANG_KU,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"ZHANG_HU_BIAO", "ID,MING_CHENG,JIN_E,GONG_SI,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"SHOU_ZHI_BIAO", "ID,MING_CHENG,LEI_XING,JIN_E,GONG_SI,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"YING_SHOU_YING_FU_BIAO", "ID,MING_CHENG,LEI_XING,JIN_E,ZHUANG_TAI,GONG_SI,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"HUI_YUAN_GUI_ZE_BIAO", "ID,XIAO_FEI_JIN_E,JI_BIE,ZHE_KOU_LV,JI_FEN_BI,MIAN_SHUI,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"LEI_BIE_GUI_ZE_BIAO", "ID,LEI_BIE,ZHE_KOU_LV,JI_FEN_BI,MIAN_SHUI,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"CANG_KU_BIAO", "ID,MING_CHENG,YUAN_GONG,CAO_ZUO_YUAN,SHI_JIAN"},
    {"DIAO_BO_BIAO", "ID,DAN_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,HUO_HAO,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,SHU_LIANG,DAN_JIA,JIN_E,DIAO_CHU_CANG_KU,DIAO_RU_CANG_KU,CAO_ZUO_YUAN,BEI_ZHU,RI_QI,SHI_JIAN"},
    {"CHAI_LING_BIAO", "ID,XIAO_TIAO_MA,DA_TIAO_MA,SHU_LIANG,CANG_KU,QI_YONG,SHI_JIAN"},
    {"ER_WEI_MA_BIAO", "WEI_XIN,ZHI_FU_BAO,CAO_ZUO_YUAN,SHI_JIAN"},
    {"SHENG_JI_JI_LU_BIAO", "BU_ZHOU,SHI_JIAN"},
    {"SHANG_PIN_JIAN_SUO_BIAO", "ID,WEN_ZI"},
    {"CHA_XUN_YONG_HU_BIAO", "YONG_HU,MI_MA,SHOU_QUAN"},
    {"DAN_JU_PAI_DUI_BIAO", "ID"},
    {"TUI_HUO_HANG_BIAO", "ID,YUAN_ID"},
    {"DAN_JU_HAO_BIAO", "SHENG_CHENG_QI,DAN_HAO,SHI_JIAN"},
};

const QStringList kCreatedGenerators = {
    "S_JI_FEN_DUI_HUAN_BIAO_ID", "S_QIAN_ZHANG_BIAO_ID", "S_JIAO_BAN_BIAO_ID", "S_DUO_JI_JIA_GE_BIAO_ID",
    "S_KUN_BANG_BIAO_ID", "S_PAN_DIAN_BIAO_ID", "S_PAN_DIAN_DAN_HAO_ID", "S_ZHANG_HU_BIAO_ID",
    "S_SHOU_ZHI_BIAO_ID", "S_YING_SHOU_YING_FU_BIAO_ID", "S_HUI_YUAN_GUI_ZE_BIAO_ID", "S_LEI_BIE_GUI_ZE_BIAO_ID",
    "S_CANG_KU_BIAO_ID", "S_DIAO_BO_BIAO_ID", "S_DIAO_BO_BIAO_DAN_HAO_ID", "S_CHAI_LING_BIAO_ID",
};

// The expression indexes the till's look-ups compare on.
struct Expected_Index { const char* name; const char* table; const char* expression; };
const Expected_Index kLookupIndexes[] = {
    {"SHANG_PIN_BIAO_UPPER_TIAO_MA", "SHANG_PIN_BIAO", "UPPER(TIAO_MA)"},
    {"SHANG_PIN_BIAO_UPPER_ID", "SHANG_PIN_BIAO", "UPPER(ID)"},
    {"SHANG_PIN_BIAO_UPPER_PIN_MING", "SHANG_PIN_BIAO", "UPPER(PIN_MING)"},
    {"SHANG_PIN_BIAO_UPPER_JIAN_MA", "SHANG_PIN_BIAO", "UPPER(JIAN_MA)"},
    {"SHANG_PIN_BIAO_UPPER_HUO_HAO", "SHANG_PIN_BIAO", "UPPER(HUO_HAO)"},
    {"DUO_JI_JIA_GE_UPPER_ID1", "DUO_JI_JIA_GE_BIAO", "UPPER(ID1)"},
};

QString columnOrder(Connection& c, const QString& table)
{
    QStringList names;
    QSqlQuery q = Sql_Exec(c, "select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME=? "
                              "order by RDB$FIELD_POSITION", {table});
    while (q.next()) names << q.value(0).toString().trimmed();
    return names.join(',');
}

int userTableCount(Connection& c)
{
    return Sql_Value(c, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0 and RDB$VIEW_BLR is null").toInt();
}

// Everything a definition change would show: column order, field types and
// the format versions of every user table.
QStringList definitionSnapshot(Connection& c)
{
    QStringList out;
    QSqlQuery q = Sql_Exec(c,
        "select trim(r.RDB$RELATION_NAME), r.RDB$FORMAT, "
        "(select count(*) from RDB$FORMATS f where f.RDB$RELATION_ID=r.RDB$RELATION_ID) "
        "from RDB$RELATIONS r where r.RDB$SYSTEM_FLAG=0 order by 1");
    while (q.next()) {
        const QString table = q.value(0).toString();
        out << QStringLiteral("%1 format %2 versions %3 columns %4")
                   .arg(table, q.value(1).toString(), q.value(2).toString(), columnOrder(c, table));
    }
    QSqlQuery g = Sql_Exec(c, "select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where RDB$SYSTEM_FLAG=0 order by 1");
    while (g.next()) out << QStringLiteral("generator ") + g.value(0).toString();
    return out;
}

// Records every DDL statement the database receives, failing ones included.
void installDdlLog(Connection& c)
{
    Sql_Exec(c, "CREATE TABLE TEST_DDL_LOG (SQL_TEXT BLOB SUB_TYPE 1)");
    Sql_Exec(c,
        "CREATE TRIGGER TEST_DDL_LOGGER ACTIVE BEFORE ANY DDL STATEMENT POSITION 0 AS "
        "BEGIN IN AUTONOMOUS TRANSACTION DO "
        "INSERT INTO TEST_DDL_LOG (SQL_TEXT) VALUES (RDB$GET_CONTEXT('DDL_TRIGGER', 'SQL_TEXT')); END");
    Sql_Exec(c, "DELETE FROM TEST_DDL_LOG");
}

QStringList ddlLog(Connection& c)
{
    QStringList out;
    QSqlQuery q = Sql_Exec(c, "select SQL_TEXT from TEST_DDL_LOG");
    while (q.next()) out << QString::fromUtf8(q.value(0).toByteArray());
    return out;
}

void writeFile(const QString& path, const QByteArray& content = "[x]\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void freshDatabaseReachesFinalOrder();
    void secondStartChangesNoDefinition();
    void olderDatabases_data();
    void olderDatabases();
    void failingStepStopsTheUpgrade();
    void upgradeCutAfterAnyStatement_data();
    void upgradeCutAfterAnyStatement();
    void upgradeOnTheServer();
    void everyLookupReadsAnIndex();
    void deliveredDebtorLineIsSplit();
    void deliveredItemLineShowsUnitAndSpec();
    void itemSearchTableFollowsTheItems();
    void documentNumbersStoredTwice_data();
    void documentNumbersStoredTwice();
};

void TestUpgrade::freshDatabaseReachesFinalOrder()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    QCOMPARE(userTableCount(c), 24);
    for (const QString& g : kCreatedGenerators) QVERIFY2(!Generator_Exists(c, g), qPrintable(g));

    for (int run = 1; run <= 3; ++run) {
        bool reset = false;
        Upgrade_Schema(c, &reset);
        QVERIFY(c.isConnected());
        // Only the first run meets columns that grid layouts do not know.
        QCOMPARE(reset, run == 1);
        QCOMPARE(userTableCount(c), 52);
        // The documents' marks, empty; the document writers' turn: its one
        // row, made once.
        QCOMPARE(Sql_Value(c, "select count(*) from DAN_JU_BIAO_JI_BIAO").toInt(), 0);
        QCOMPARE(Sql_Value(c, "select count(*) from DAN_JU_PAI_DUI_BIAO").toInt(), 1);
        QCOMPARE(Sql_Value(c, "select ID from DAN_JU_PAI_DUI_BIAO").toInt(), 1);
        for (const auto& [table, order] : kFinalOrders) {
            // The first start already reaches the final order.
            QString expected = order;
            QCOMPARE(QString(table + ": " + columnOrder(c, table)), QString(table + ": " + expected));
        }
        for (const QString& g : kCreatedGenerators) {
            QVERIFY2(Generator_Exists(c, g), qPrintable(g));
            QCOMPARE(Sql_Value(c, QString("select GEN_ID(%1,0) from RDB$DATABASE").arg(g)).toInt(), 0);
        }
    }
}

void TestUpgrade::secondStartChangesNoDefinition()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Upgrade_Schema(c);
    Upgrade_Schema(c);   // the order is stable from the second start on

    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, SHI_XIAO_RI_QI, LI_RUN_LV) values (1, '690', 'A', '2026-03-01', 12)");
    Sql_Exec(c, "insert into JIN_HUO_BIAO (ID, TIAO_MA, JIN_E, ZHE_KOU_LV, FEE, SHI_SHOU_JIN_E) values (1, '690', 10, 5, 2, 8)");
    // Rows written after the one-time fill keep what they hold.
    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (2, '691', 'B')");
    writeFile(Program_Path("Privates") + "/form_sales.DBGrid_Sales.ini");
    writeFile(Program_Path("Privates") + "/form_items.dbgrid_items.ini");

    // The look-ups' expression indexes are in place and active.
    for (const Expected_Index& index : kLookupIndexes) {
        QSqlQuery q = Sql_Exec(c, "select trim(RDB$RELATION_NAME), RDB$EXPRESSION_SOURCE, coalesce(RDB$INDEX_INACTIVE, 0) "
                                  "from RDB$INDICES where RDB$INDEX_NAME=?",
                               {index.name});
        QVERIFY2(q.next(), index.name);
        QCOMPARE(q.value(0).toString(), QString(index.table));
        QVERIFY2(q.value(1).toString().contains(index.expression), qPrintable(q.value(1).toString()));
        QCOMPARE(q.value(2).toInt(), 0);
    }

    const QStringList before = definitionSnapshot(c);
    installDdlLog(c);
    bool reset = false;
    Upgrade_Schema(c, &reset);
    QCOMPARE(ddlLog(c), QStringList());
    QVERIFY(!reset);
    QStringList after = definitionSnapshot(c);
    after.removeIf([](const QString& s) { return s.startsWith("TEST_DDL_LOG "); });
    QCOMPARE(after, before);
    // Rows and saved layouts are left alone.
    QCOMPARE(Sql_Value(c, "select SHI_XIAO_RI_QI from SHANG_PIN_BIAO where ID=1").toDate(), QDate(2026, 3, 1));
    QCOMPARE(Sql_Value(c, "select LI_RUN_LV from SHANG_PIN_BIAO where ID=1").toDouble(), 12.0);
    QVERIFY(Sql_Value(c, "select LI_RUN_LV from SHANG_PIN_BIAO where ID=2").isNull());
    QCOMPARE(Sql_Value(c, "select ZHE_KOU_LV||'/'||FEE||'/'||SHI_SHOU_JIN_E from JIN_HUO_BIAO").toString(),
             QString("5.0000/2.0000/8.0000"));
    QVERIFY(QFile::exists(Program_Path("Privates/form_sales.DBGrid_Sales.ini")));
    QVERIFY(QFile::exists(Program_Path("Privates/form_items.dbgrid_items.ini")));
}

void TestUpgrade::olderDatabases_data()
{
    // Each case starts from an up-to-date database, turns it into an older
    // shape, runs the upgrade once and checks the outcome.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("checks");        // query, expected text, ...
    QTest::addColumn<QStringList>("layoutFiles");   // created in Privates/ before the run
    QTest::addColumn<QStringList>("layoutsLeft");   // expected in Privates/ after it
    QTest::addColumn<bool>("reset");

    QTest::newRow("income table with SHOU_RU")
        << QStringList{"DROP TABLE SHOU_ZHI_BIAO",
                       "CREATE TABLE SHOU_ZHI_BIAO (ID INTEGER NOT NULL PRIMARY KEY, SHOU_RU D_MONEY, ZHI_CHU D_MONEY, SHI_JIAN TIMESTAMP)",
                       "SET GENERATOR S_SHOU_ZHI_BIAO_ID TO 7",
                       "INSERT INTO SHOU_ZHI_BIAO (ID, SHOU_RU) VALUES (7, 100)"}
        << "SHOU_ZHI_BIAO" << "ID,MING_CHENG,LEI_XING,JIN_E,GONG_SI,BEI_ZHU,RI_QI,SHI_JIAN"
        << QStringList{"select count(*) from SHOU_ZHI_BIAO", "0",
                       "select GEN_ID(S_SHOU_ZHI_BIAO_ID,0) from RDB$DATABASE", "0"}
        << QStringList{"form_income_expense.DBGrid_SHOU_ZHI_BIAO.ini"}
        << QStringList{"form_income_expense.DBGrid_SHOU_ZHI_BIAO.ini"} << false;

    QTest::newRow("purchase lines without ZHE_KOU_LV")
        << QStringList{"ALTER TABLE JIN_HUO_BIAO DROP ZHE_KOU_LV", "ALTER TABLE JIN_HUO_BIAO DROP ZHE_KOU_E",
                       "ALTER TABLE JIN_HUO_BIAO DROP FEE", "ALTER TABLE JIN_HUO_BIAO DROP SHI_SHOU_JIN_E",
                       "INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, JIN_E) VALUES (1, 'A', 12.5)",
                       "INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, JIN_E) VALUES (2, 'B', -3)"}
        << "JIN_HUO_BIAO"
        << "ID,TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,JIN_JIA,SHU_LIANG,JIN_E,ZHE_KOU_LV,ZHE_KOU_E,FEE,SHI_SHOU_JIN_E,PI_CI_RI_QI,GONG_YING_SHANG,LEI_XING,JING_SHOU_REN,CANG_KU,RI_QI,BEI_ZHU,ID1,PIN_PAI,YAN_SE,CHI_MA,CHAN_DI,CAI_ZHI,SHI_JIAN,GENG_XIN_KU_CUN"
        << QStringList{"select count(*) from JIN_HUO_BIAO where ZHE_KOU_LV=0 and ZHE_KOU_E=0 and FEE=0 and SHI_SHOU_JIN_E=JIN_E", "2"}
        << QStringList{"form_orders.DBGrid_JIN_HUO_BIAO.ini", "form_items.dbgrid_items.ini", "connection.ini",
                       "form_sales.DBGrid_Sales.ini"}
        << QStringList{"connection.ini"} << true;

    QTest::newRow("no CHAI_LING_BIAO")
        << QStringList{"DROP TABLE CHAI_LING_BIAO", "DROP GENERATOR S_CHAI_LING_BIAO_ID",
                       "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, SHI_XIAO_RI_QI) VALUES (1, 'A', '2024-01-01')",
                       "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA) VALUES (2, 'B')"}
        << "CHAI_LING_BIAO" << "ID,XIAO_TIAO_MA,DA_TIAO_MA,SHU_LIANG,CANG_KU,QI_YONG,SHI_JIAN"
        << QStringList{"select count(*) from SHANG_PIN_BIAO where SHI_XIAO_RI_QI='9999-12-31'", "2",
                       "select GEN_ID(S_CHAI_LING_BIAO_ID,0) from RDB$DATABASE", "0"}
        << QStringList{} << QStringList{} << false;

    QTest::newRow("a look-up index missing")
        << QStringList{"DROP INDEX SHANG_PIN_BIAO_UPPER_TIAO_MA",
                       "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA) VALUES (1, 'ab1')"}
        << "SHANG_PIN_BIAO" << kFinalOrders.first().second
        << QStringList{"select count(*) from RDB$INDICES where RDB$INDEX_NAME='SHANG_PIN_BIAO_UPPER_TIAO_MA' "
                       "and coalesce(RDB$INDEX_INACTIVE, 0)=0", "1",
                       "select count(*) from RDB$INDICES where RDB$RELATION_NAME='SHANG_PIN_BIAO' "
                       "and RDB$INDEX_NAME starting with 'SHANG_PIN_BIAO_UPPER_'", "6",
                       "select count(*) from RDB$INDICES where RDB$INDEX_NAME='SHANG_PIN_BIAO_XIAO_SHOU_DESC' "
                       "and RDB$INDEX_TYPE=1", "1",
                       "select count(*) from RDB$INDICES where RDB$RELATION_NAME='CHAI_LING_BIAO' "
                       "and RDB$EXPRESSION_SOURCE is not null", "2",
                       "select ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)='AB1'", "1"}
        << QStringList{} << QStringList{} << false;

    QTest::newRow("profit rate and points ratio left NULL by an older fill")
        << QStringList{"DELETE FROM SHENG_JI_JI_LU_BIAO",
                       "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA) VALUES (1, 'A')",
                       "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, LI_RUN_LV) VALUES (2, 'B', 15)",
                       "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO) VALUES (1, 'V1')",
                       "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, JI_FEN_BI) VALUES (2, 'V2', 2)"}
        << "SHANG_PIN_BIAO" << kFinalOrders.first().second
        << QStringList{"select list(ID||':'||LI_RUN_LV, ' ') from (select ID, LI_RUN_LV from SHANG_PIN_BIAO order by ID)",
                       "1:0.0000 2:15.0000",
                       "select list(ID||':'||JI_FEN_BI, ' ') from (select ID, JI_FEN_BI from HUI_YUAN_BIAO order by ID)",
                       "1:0.0000 2:2.0000",
                       "select count(*) from SHENG_JI_JI_LU_BIAO", "9"}
        << QStringList{} << QStringList{} << false;

    QTest::newRow("a table dropped and made again is read by the reader")
        << QStringList{"DROP TABLE ER_WEI_MA_BIAO"}
        << "ER_WEI_MA_BIAO" << "WEI_XIN,ZHI_FU_BAO,CAO_ZUO_YUAN,SHI_JIAN"
        << QStringList{"select count(*) from RDB$USER_PRIVILEGES p join CHA_XUN_YONG_HU_BIAO r on p.RDB$USER=r.YONG_HU "
                       "where p.RDB$RELATION_NAME='ER_WEI_MA_BIAO' and p.RDB$PRIVILEGE='S'",
                       "1"}
        << QStringList{} << QStringList{} << false;

    QTest::newRow("debts with obsolete columns")
        << QStringList{"DROP TABLE QIAN_ZHANG_BIAO",
                       "CREATE TABLE QIAN_ZHANG_BIAO (ID INTEGER NOT NULL PRIMARY KEY, KE_HU_XING_MING VARCHAR(255), "
                       "HUI_YUAN_KA_HAO VARCHAR(100), YE_WU_LEI_XING VARCHAR(255), YE_WU_HAO_MA VARCHAR(255), "
                       "ZONG_JIN_E D_MONEY, YI_FU_JIN_E D_MONEY, QIAN_KUAN_JIN_E D_MONEY, LIAN_XI_DIAN_HUA VARCHAR(255), "
                       "LIAN_XI_DI_ZHI VARCHAR(255), ZHUANG_TAI VARCHAR(20), BEI_ZHU VARCHAR(255), "
                       "CAO_ZUO_YUAN VARCHAR(255), SHI_JIAN TIMESTAMP)",
                       "INSERT INTO QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, ZONG_JIN_E, YI_FU_JIN_E, BEI_ZHU, CAO_ZUO_YUAN) "
                       "VALUES (3, '张三', 88.5, 10, 'x', 'admin')"}
        << "QIAN_ZHANG_BIAO"
        << "ID,KE_HU_XING_MING,YE_WU_LEI_XING,YE_WU_HAO_MA,ZONG_JIN_E,LIAN_XI_DIAN_HUA,LIAN_XI_DI_ZHI,CAO_ZUO_YUAN,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,SHOU_YIN_TAI,SHI_JIAN"
        << QStringList{"select KE_HU_XING_MING||'/'||ZONG_JIN_E||'/'||CAO_ZUO_YUAN from QIAN_ZHANG_BIAO where ID=3",
                       "张三/88.5000/admin"}
        << QStringList{} << QStringList{} << false;
}

void TestUpgrade::olderDatabases()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QStringList, checks);
    QFETCH(QStringList, layoutFiles);
    QFETCH(QStringList, layoutsLeft);
    QFETCH(bool, reset);

    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Upgrade_Schema(c);
    for (const QString& s : setup) Sql_Exec(c, s);
    const QString privates = Program_Dir("Privates");
    for (const QString& name : layoutFiles) writeFile(privates + "/" + name);

    bool resetFlag = false;
    Upgrade_Schema(c, &resetFlag);
    QVERIFY(c.isConnected());
    QCOMPARE(resetFlag, reset);
    QCOMPARE(columnOrder(c, table), columns);
    for (int i = 0; i + 1 < checks.size(); i += 2)
        QCOMPARE(QString(checks[i] + " -> " + Sql_Value(c, checks[i]).toString()), QString(checks[i] + " -> " + checks[i + 1]));
    QStringList left = QDir(privates).entryList(QDir::Files, QDir::Name);
    QStringList expectedLeft = layoutsLeft;
    expectedLeft.sort();
    QCOMPARE(left, expectedLeft);
}

void TestUpgrade::failingStepStopsTheUpgrade()
{
    // Without GUO_JIA the pick-list columns would go to position 0: the
    // upgrade stops there with the database's error; earlier steps stay done
    // and later ones do not run.
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "ALTER TABLE SHU_XING_BIAO DROP GUO_JIA");
    QVERIFY_THROWS_EXCEPTION(DbError, Upgrade_Schema(c));
    QVERIFY(Column_Exists(c, "HUO_BI_GE_SHI", "SHOU_YIN_TAI_SHE_ZHI_BIAO"));
    QVERIFY(Column_Exists(c, "XIAO_SHOU_YUAN", "ZHI_FU_BIAO"));
    QVERIFY(!Table_Exists(c, "PAN_DIAN_BIAO"));
    QVERIFY(!Table_Exists(c, "ER_WEI_MA_BIAO"));
}

namespace {

// The rows the upgrade fills, as the delivered database holds them.
const QStringList kOldRows = {
    "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIN_JIA, LING_SHOU_JIA) VALUES (1, 'A1', '甲', 2, 3)",
    "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) VALUES (2, 'B2', '乙')",
    "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHE_KOU_LV) VALUES (1, '8001', '张三', 95)",
    "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) VALUES (2, '8002', '李四')",
    "INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, JIN_E) VALUES (1, 'A1', 12.5)",
    "INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, JIN_E) VALUES (2, 'B2', -3)",
    "INSERT INTO YI_DONG_BIAO (ID, TIAO_MA, SHU_LIANG) VALUES (1, 'A1', 4)",
};

// Everything an upgrade leaves: each table's columns in order with its rows,
// the generators with their values, the files in Privates.
QStringList upgradeOutcome(Connection& c)
{
    QStringList out;
    QSqlQuery t = Sql_Exec(c, "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0 "
                              "and RDB$VIEW_BLR is null order by 1");
    QStringList tables;
    while (t.next()) tables << t.value(0).toString();
    for (const QString& table : tables) {
        out << table + ": " + columnOrder(c, table);
        // What differs by nature from one upgrade to another: the reader's
        // random name and password (their shape and its grants count), the
        // time a one-time step was recorded.
        QString select = QString("select * from %1").arg(table);
        if (table == "CHA_XUN_YONG_HU_BIAO")
            select = "select char_length(YONG_HU), char_length(MI_MA), SHOU_QUAN, (select count(*) from RDB$USER_PRIVILEGES p "
                     "where p.RDB$USER=r.YONG_HU and p.RDB$PRIVILEGE='S') from CHA_XUN_YONG_HU_BIAO r";
        if (table == "SHENG_JI_JI_LU_BIAO") select = "select BU_ZHOU from SHENG_JI_JI_LU_BIAO";
        QSqlQuery rows = Sql_Exec(c, select);
        QStringList lines;
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << (rows.isNull(i) ? QString("NULL") : rows.value(i).toString());
            lines << "  " + values.join('|');
        }
        lines.sort();
        out << lines;
    }
    QSqlQuery g = Sql_Exec(c, "select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where RDB$SYSTEM_FLAG=0 order by 1");
    QStringList generators;
    while (g.next()) generators << g.value(0).toString();
    for (const QString& name : generators)
        out << name + "=" + Sql_Value(c, QString("select GEN_ID(%1,0) from RDB$DATABASE").arg(name)).toString();
    out << "Privates: " + QDir(Program_Dir("Privates")).entryList(QDir::Files, QDir::Name).join(',');
    return out;
}

struct Upgrade_Cut {};

} // namespace

// The statements that write, in the order an uncut upgrade sends them, in
// two shares (each a case of its own): the cuts of the first share, then
// those of the rest (whose runs go further each, hence the larger first
// share).
void TestUpgrade::upgradeCutAfterAnyStatement_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("cut in the first statements") << 0.0 << 0.6;
    QTest::newRow("cut in the last statements") << 0.6 << 1.0;
}

void TestUpgrade::upgradeCutAfterAnyStatement()
{
    // The upgrade of a delivered database is cut before each statement that
    // writes (as a kill after the one before it would leave it) and started
    // again on a new connection, until a run completes: the outcome equals
    // that of an upgrade never cut, columns, values and layouts alike. The
    // statements before the case's share run uncut; those after it are cut
    // only in the last share's case (with any the cut runs send anew).
    QFETCH(double, from);
    QFETCH(double, to);
    auto prepare = [](ProgramFolderFixture& f, Connection& c) {
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(c.open(f.params()));
        for (const QString& s : kOldRows) Sql_Exec(c, s);
        for (const char* name : {"form_sales.DBGrid_Sales.ini", "form_members.DBGrid_HUI_YUAN_BIAO.ini",
                                 "form_orders.DBGrid_JIN_HUO_BIAO.ini", "connection.ini"})
            writeFile(Program_Dir("Privates") + "/" + name);
    };
    const auto writes = [](const QString& sql) {
        return !sql.trimmed().startsWith("select", Qt::CaseInsensitive);
    };
    // A statement as the cuts know it: the reader's name (drawn at random
    // for each database) left out, so that a statement of the uncut run is
    // the same statement in the cut runs.
    const auto statementOf = [](const QString& sql) {
        static const QRegularExpression readerName(QStringLiteral("CORVANE_R_[A-Z0-9]+"));
        return QString(sql).replace(readerName, QStringLiteral("CORVANE_R_?"));
    };

    QStringList expected;
    QStringList statements;
    {
        ProgramFolderFixture f;
        Connection c;
        prepare(f, c);
        Set_Sql_Statement_Observer([&](const QString& sql, int) { if (writes(sql)) statements << statementOf(sql); });
        Upgrade_Schema(c);
        Set_Sql_Statement_Observer({});
        expected = upgradeOutcome(c);
    }
    QVERIFY(statements.size() > 50);
    QStringList distinct;
    for (const QString& sql : statements)
        if (!distinct.contains(sql)) distinct << sql;
    const int lo = int(distinct.size() * from);
    const int hi = to >= 1.0 ? int(distinct.size()) : int(distinct.size() * to);
    const QStringList share = distinct.mid(lo, hi - lo);
    QVERIFY(!share.isEmpty());
    const bool last = hi == distinct.size();

    ProgramFolderFixture f;
    Connection c;
    prepare(f, c);
    QSet<QString> cutBefore(distinct.begin(), distinct.begin() + lo);
    const auto shareCut = [&] {
        return std::all_of(share.begin(), share.end(), [&](const QString& sql) { return cutBefore.contains(sql); });
    };
    int cuts = 0;
    for (;;) {
        bool cut = false;
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            if (!writes(sql) || cutBefore.contains(statementOf(sql)) || (!last && shareCut())) return;
            cutBefore.insert(statementOf(sql));
            throw Upgrade_Cut{};
        });
        try {
            Upgrade_Schema(c);
        } catch (const Upgrade_Cut&) {
            cut = true;
        }
        Set_Sql_Statement_Observer({});
        if (!cut) break;
        ++cuts;
        QVERIFY2(cuts <= statements.size() + 10, "the upgrade does not come to an end");
        const ConnectionParams params = c.params();
        c.close();
        QVERIFY(c.open(params));
    }
    QStringList neverCut;
    for (const QString& sql : share)
        if (!cutBefore.contains(sql)) neverCut << sql.simplified().left(120);
    QVERIFY2(cuts >= share.size() && neverCut.isEmpty(),
             qPrintable(QString::number(cuts) + " cuts; never cut before:\n" + neverCut.join('\n')));
    const QStringList outcome = upgradeOutcome(c);
    for (int i = 0; i < qMax(outcome.size(), expected.size()); ++i)
        QVERIFY2(outcome.value(i) == expected.value(i),
                 qPrintable("\n  cut:   " + outcome.value(i) + "\n  uncut: " + expected.value(i)));
    // The filled columns hold their starting values.
    QCOMPARE(Sql_Value(c, "select count(*) from SHANG_PIN_BIAO where LI_RUN_LV=0 and KU_CUN_XIA_XIAN=0 and TI_CHENG=0 "
                          "and JI_FEN=0 and SHI_XIAO_RI_QI='9999-12-31'").toInt(), 2);
    QCOMPARE(Sql_Value(c, "select count(*) from HUI_YUAN_BIAO where JI_FEN_BI=0").toInt(), 2);
    QCOMPARE(Sql_Value(c, "select count(*) from JIN_HUO_BIAO where ZHE_KOU_LV=0 and ZHE_KOU_E=0 and FEE=0 "
                          "and SHI_SHOU_JIN_E=JIN_E").toInt(), 2);
    QCOMPARE(Sql_Value(c, "select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME starting with 'NEW$'").toInt(), 0);
}

void TestUpgrade::upgradeOnTheServer()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase("shop.fdb", &error), qPrintable(error));
    Connection c;
    QVERIFY2(c.open(server.params("shop.fdb"), &error), qPrintable(error));
    QCOMPARE(c.params().host, QString("127.0.0.1"));
    bool reset = false;
    Upgrade_Schema(c, &reset);
    QVERIFY(reset);
    QVERIFY(c.isConnected());   // reconnected to the server
    Upgrade_Schema(c, &reset);
    QCOMPARE(userTableCount(c), 52);
    for (const auto& [table, order] : kFinalOrders)
        QCOMPARE(QString(table + ": " + columnOrder(c, table)), QString(table + ": " + order));
    c.close();
}

void TestUpgrade::everyLookupReadsAnIndex()
{
    // The plan of every look-up statement of the program, on an upgraded
    // database: none reads a whole table.
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Upgrade_Schema(c);
    for (const Lookup_Index& index : Lookup_Indexes()) QVERIFY2(Index_Exists(c, index.name), qPrintable(index.name));
    for (const auto& [name, sql] : Lookup_Sql::All()) {
        const QString plan = Statement_Plan(c, sql);
        QVERIFY2(plan.startsWith("PLAN"), qPrintable(name + ": " + plan));
        QVERIFY2(!plan.contains("NATURAL"), qPrintable(name + ": " + plan));
    }
    // The steps of work over a whole big table go down the primary key.
    for (const auto& [table, column] : QList<std::pair<QString, QString>>{
             {"SHANG_PIN_BIAO", "CANG_KU"}, {"XIAO_SHOU_BIAO", "CANG_KU"}, {"JIN_HUO_BIAO", "CANG_KU"},
             {"PAN_DIAN_BIAO", "CANG_KU"}, {"YI_DONG_BIAO", "CANG_KU"}, {"DIAO_BO_BIAO", "DIAO_CHU_CANG_KU"},
             {"DIAO_BO_BIAO", "DIAO_RU_CANG_KU"}}) {
        for (const QString& sql : {Lookup_Sql::Next_Key_From(table), Lookup_Sql::Rename_In_Key_Range(table, column),
                                   Lookup_Sql::Nth_Key_Of_Name_In_Range(table, column)}) {
            const QString plan = Statement_Plan(c, sql);
            QVERIFY2(plan.contains("RDB$PRIMARY") && !plan.contains("NATURAL"), qPrintable(sql + ": " + plan));
        }
    }
    // The till's last receipt walks the receipt numbers from the top.
    QVERIFY2(Statement_Plan(c, Lookup_Sql::Last_Receipt_Of_Till).contains("XIAO_SHOU_BIAO_LSH_DESC"),
             qPrintable(Statement_Plan(c, Lookup_Sql::Last_Receipt_Of_Till)));
    // Whether the till has lines: down its index, never collecting them all.
    QVERIFY2(Statement_Plan(c, Lookup_Sql::Till_Has_Sale_Lines).contains("ORDER XIAO_SHOU_BIAO_UPPER_SYT"),
             qPrintable(Statement_Plan(c, Lookup_Sql::Till_Has_Sale_Lines)));
    // The supplier boxes step from name to name down the supplier index.
    for (const QString& sql : {Lookup_Sql::Purchase_Supplier_First, Lookup_Sql::Purchase_Supplier_After,
                               Lookup_Sql::Purchase_Line_Without_Supplier}) {
        const QString plan = Statement_Plan(c, sql);
        QVERIFY2(plan.contains("JIN_HUO_BIAO_GONG_YING_SHANG") && !plan.contains("NATURAL"), qPrintable(sql + ": " + plan));
    }
    // Type-ahead look-ups read down their column's index in its order (and
    // stop after their first rows).
    for (const QString& sql : {Lookup_Sql::Items_By_Code_Prefix, Lookup_Sql::Items_By_Barcode_Prefix,
                               Lookup_Sql::Items_By_Name_Prefix, Lookup_Sql::Items_By_Search_Code_Prefix,
                               Lookup_Sql::Purchase_Barcodes_By_Prefix, Lookup_Sql::Purchase_Items_By_Name_Prefix}) {
        const QString plan = Statement_Plan(c, sql);
        QVERIFY2(plan.contains("ORDER") && !plan.contains("SORT"), qPrintable(sql + ": " + plan));
    }
    // The check itself: a comparison without its index reads the table.
    QVERIFY(Statement_Plan(c, "select * from HUI_YUAN_BIAO where UPPER(YOU_XIANG)=UPPER(:X)").contains("NATURAL"));
}

// The debtor line as first delivered (name and phone on one line) becomes two
// lines, in the shop's template and in the default; a line the shop wrote
// itself stays; a second start changes nothing more.
void TestUpgrade::deliveredDebtorLineIsSplit()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    const QString old = QStringLiteral("单号:[单号]\r\n欠账人:[欠账人]  电话:[欠账人电话]\r\n欠款:[欠款]\r\n");
    const QString split = QStringLiteral("单号:[单号]\r\n欠账人:[欠账人]\r\n欠账人电话:[欠账人电话]\r\n欠款:[欠款]\r\n");
    const QString own = QStringLiteral("欠账人:[欠账人] 电话:[欠账人电话]\r\n");
    Sql_Exec(c, "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?, MO_REN_MO_BAN=?", {old.toUtf8(), old.toUtf8()});
    Upgrade_Schema(c);
    auto text = [&](const char* column) {
        return QString::fromUtf8(Sql_Value(c, QStringLiteral("select %1 from XIAO_PIAO_SHE_ZHI_BIAO").arg(QLatin1String(column)))
                                     .toByteArray());
    };
    QCOMPARE(text("XIAO_PIAO_MO_BAN"), split);
    QCOMPARE(text("MO_REN_MO_BAN"), split);
    Upgrade_Schema(c);
    QCOMPARE(text("XIAO_PIAO_MO_BAN"), split);
    Sql_Exec(c, "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?", {own.toUtf8()});
    Upgrade_Schema(c);
    QCOMPARE(text("XIAO_PIAO_MO_BAN"), own);
}

// The item block as first delivered (the name alone on its line) shows the
// unit and spec (规格), a variant's colour and size, after the name; an
// item block the shop wrote itself stays; a second start changes nothing more.
void TestUpgrade::deliveredItemLineShowsUnitAndSpec()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    auto text = [&](const char* column) {
        return QString::fromUtf8(Sql_Value(c, QStringLiteral("select %1 from XIAO_PIAO_SHE_ZHI_BIAO").arg(QLatin1String(column)))
                                     .toByteArray());
    };
    // A new shop's template is the one now delivered.
    QVERIFY2(text("XIAO_PIAO_MO_BAN").contains(QStringLiteral("金额\r\n[品名] [单位] [规格]\r\n          [数量]  [单价]  [金额]\r\n")),
             qPrintable(text("XIAO_PIAO_MO_BAN")));
    QCOMPARE(text("MO_REN_MO_BAN"), text("XIAO_PIAO_MO_BAN"));
    const QString old = QStringLiteral("品名      数量    单价    金额\r\n[品名]\r\n          [数量]  [单价]  [金额]\r\n合计\r\n");
    const QString now =
        QStringLiteral("品名      数量    单价    金额\r\n[品名] [单位] [规格]\r\n          [数量]  [单价]  [金额]\r\n合计\r\n");
    const QString own = QStringLiteral("[品名]\r\n[数量] [金额]\r\n");
    Sql_Exec(c, "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?, MO_REN_MO_BAN=?", {old.toUtf8(), old.toUtf8()});
    Upgrade_Schema(c);
    QCOMPARE(text("XIAO_PIAO_MO_BAN"), now);
    QCOMPARE(text("MO_REN_MO_BAN"), now);
    Upgrade_Schema(c);
    QCOMPARE(text("XIAO_PIAO_MO_BAN"), now);
    Sql_Exec(c, "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?", {own.toUtf8()});
    Upgrade_Schema(c);
    QCOMPARE(text("XIAO_PIAO_MO_BAN"), own);
}

// The item search table holds the searched text of the items written before
// the upgrade, and follows every item written, changed and deleted after it;
// a change of anything else (the stock at every sale) does not write it.
void TestUpgrade::itemSearchTableFollowsTheItems()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    for (const QString& s : kOldRows) Sql_Exec(c, s);
    QVERIFY(!Item_Search_Table_Ready(c));
    Upgrade_Schema(c);
    QVERIFY(Item_Search_Table_Ready(c));
    const auto texts = [&c] {
        QStringList out;
        QSqlQuery q = Sql_Exec(c, "select ID, WEN_ZI from SHANG_PIN_JIAN_SUO_BIAO order by ID");
        while (q.next()) out << q.value(0).toString() + "=" + q.value(1).toString().replace(QChar(1), QChar('|'));
        return out;
    };
    // Barcode, name, article number, unit, spec, category, supplier and
    // warehouse, in that order.
    QCOMPARE(texts(), (QStringList{"1=A1|甲||||||", "2=B2|乙||||||"}));

    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, HUO_HAO, DAN_WEI, GUI_GE, LEI_BIE, GONG_YING_SHANG, "
                "CANG_KU) values (3, 'C3', '丙', 'H-3', '瓶', '500ml', '饮料', '甲公司', '总店')");
    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (4, 'D4', '丁')");
    Sql_Exec(c, "update SHANG_PIN_BIAO set PIN_MING='甲乙' where ID=1");
    Sql_Exec(c, "update SHANG_PIN_BIAO set LEI_BIE='零食', TIAO_MA=null where ID=2");
    Sql_Exec(c, "update SHANG_PIN_BIAO set ID=5 where ID=4");
    QCOMPARE(texts(), (QStringList{"1=A1|甲乙||||||", "2=|乙||||零食||", "3=C3|丙|H-3|瓶|500ml|饮料|甲公司|总店",
                                   "5=D4|丁||||||"}));
    Sql_Exec(c, "delete from SHANG_PIN_BIAO where ID=5");
    Sql_Exec(c, "update SHANG_PIN_BIAO set CANG_KU='分店' where ID=3");
    QCOMPARE(texts(), (QStringList{"1=A1|甲乙||||||", "2=|乙||||零食||", "3=C3|丙|H-3|瓶|500ml|饮料|甲公司|分店"}));

    const QString version = "select RDB$RECORD_VERSION from SHANG_PIN_JIAN_SUO_BIAO where ID=3";
    const QVariant before = Sql_Value(c, version);
    Sql_Exec(c, "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG-1, XIAO_SHOU_SHU_LIANG=XIAO_SHOU_SHU_LIANG+1 "
                "where ID=3");
    QCOMPARE(Sql_Value(c, version), before);
    Sql_Exec(c, "update SHANG_PIN_BIAO set GUI_GE='1L' where ID=3");
    QVERIFY(Sql_Value(c, version) != before);
}

void TestUpgrade::documentNumbersStoredTwice_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

// A database of an older version: documents of every kind stored under one
// number (a generator's steps lost with a killed server). The upgrade gives
// every document but the first of a number its own, above every number
// stored, nothing lost:
// - sales: each payment row with the lines, delivery and debt that are its
//   own, told apart by their time, by the transaction that wrote them with
//   the payment row (sales of one time and one till), by their till (rows
//   that each committed alone); rows nothing tells apart stay with the
//   first sale, and the message says so;
// - orders, count sheets and transfers: each document written with its mark
//   takes a number with its lines; a line of no marked transaction stays.
// Each move is in the log file and in the message after the login, old
// number and new; no engine text reaches the error output. The database
// then refuses a second document under a number; top-ups and change credits
// keep their shared number 0. A second start changes nothing.
void TestUpgrade::documentNumbersStoredTwice()
{
    QFETCH(bool, onServer);
    std::unique_ptr<FirebirdServerFixture> server;
    ProgramFolderFixture f(ProgramFolderFixture::Upgraded);
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ConnectionParams params = f.params();
    QString error;
    if (onServer) {
        server = std::make_unique<FirebirdServerFixture>();
        QVERIFY2(server->start(&error), qPrintable(error));
        QVERIFY(QFile::copy(f.databasePath(), server->folder() + "/older.fdb"));
        params = server->params("older.fdb");
    }
    Connection c;
    QVERIFY2(c.open(params, &error), qPrintable(error));
    // The version before had neither the receipts' index nor the numbers' table.
    Sql_Exec(c, "DROP INDEX " + Document_Numbers::Receipt_Index);
    Sql_Exec(c, "DROP TABLE " + Document_Numbers::Number_Table);
    Sql_Exec(c, "delete from SHENG_JI_JI_LU_BIAO where BU_ZHOU = 'FILL_DAN_JU_HAO_BIAO'");
    Forget_Catalogue(c);
    (void)Document_Numbers::Take_Renumbered();
    const QDateTime t0(QDate(2024, 5, 6), QTime(10, 0, 0, 125));
    int id = 1000;
    // A sale's rows, each committed alone (as older versions wrote them).
    auto sale = [&](int number, const QString& till, const QDateTime& at, const QList<int>& quantities, bool debt) {
        Sql_Exec(c, "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, SHOU_YIN_TAI, SHI_JIAN, YING_SHOU_JIN_E) "
                    "values (?, 0, ?, ?, ?, ?)",
                 {++id, number, till, at, 10 * quantities.size()});
        for (const int q : quantities)
            Sql_Exec(c, "insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHOU_YIN_TAI, RI_QI, SHI_JIAN, SHU_LIANG) "
                        "values (?, ?, ?, ?, ?, ?)",
                     {++id, number, till, at.date(), at, q});
        if (debt) {
            Sql_Exec(c, "insert into SONG_HUO_BIAO (ID, LIU_SHUI_HAO, SHI_JIAN, XING_MING) values (?, ?, ?, ?)",
                     {++id, number, at, till});
            Sql_Exec(c, "insert into QIAN_ZHANG_BIAO (ID, YE_WU_LEI_XING, YE_WU_HAO_MA, ZONG_JIN_E, SHOU_YIN_TAI, SHI_JIAN) "
                        "values (?, '0', ?, -5, ?, ?)",
                     {++id, QString::number(number), till, at});
        }
    };
    // A sale written as the settle writes it: one transaction, with its mark.
    auto settled = [&](int number, const QString& till, const QDateTime& at, const QList<int>& quantities, bool debt) {
        Write_Document(c, Document_Mark::New(), [&]() -> qint64 {
            sale(number, till, at, quantities, debt);
            return number;
        });
    };
    sale(269, "01", t0.addSecs(60), {7}, true);          // the later sale of 269
    sale(269, "02", t0, {1, 2}, true);                    // the first
    sale(270, "01", t0.addSecs(120), {3}, false);
    sale(270, "02", t0.addSecs(120), {4}, false);        // the same time, another till
    sale(271, "01", t0.addSecs(180), {5}, false);
    settled(275, "03", t0.addSecs(200), {10, 11}, false);
    settled(275, "03", t0.addSecs(200), {12}, true);     // the same time and till, its own transaction
    sale(280, "04", t0.addSecs(220), {13}, false);
    sale(280, "04", t0.addSecs(220), {14}, false);       // nothing tells these two apart
    sale(300, "02", t0.addSecs(240), {6}, false);
    sale(300, "01", t0.addSecs(241), {8}, true);
    sale(300, "02", t0.addSecs(242), {9}, false);
    for (int i = 0; i < 3; ++i)
        Sql_Exec(c, "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, SHI_JIAN) values (?, 1, 0, ?)", {++id, t0});
    Sql_Exec(c, "SET GENERATOR S_LIU_SHUI_HAO_ID TO 268");
    // Documents of many lines, each written in its transaction with its
    // mark: lines of barcode code under number.
    auto document = [&](const char* table, const char* column, const char* quantity, int number, const QStringList& codes) {
        Write_Document(c, Document_Mark::New(), [&]() -> qint64 {
            for (const QString& code : codes)
                Sql_Exec(c, QStringLiteral("insert into %1 (ID, %2, TIAO_MA, %3) values (?, ?, ?, 1)").arg(table, column, quantity),
                         {++id, number, code});
            return number;
        });
    };
    document("JIN_HUO_BIAO", "PI_CI_RI_QI", "SHU_LIANG", 5, {"X1", "X2"});
    document("JIN_HUO_BIAO", "PI_CI_RI_QI", "SHU_LIANG", 5, {"Y1"});
    // A line an older version wrote under 5 without a mark, on its own.
    Sql_Exec(c, "insert into JIN_HUO_BIAO (ID, PI_CI_RI_QI, TIAO_MA, SHU_LIANG) values (?, 5, 'OLD', 1)", {++id});
    document("JIN_HUO_BIAO", "PI_CI_RI_QI", "SHU_LIANG", 6, {"Z1"});
    Sql_Exec(c, "SET GENERATOR S_PI_CI_ID TO 4");
    document("PAN_DIAN_BIAO", "DAN_HAO", "PAN_DIAN_SHU_LIANG", 3, {"P1"});
    document("PAN_DIAN_BIAO", "DAN_HAO", "PAN_DIAN_SHU_LIANG", 3, {"Q1", "Q2"});
    Sql_Exec(c, "SET GENERATOR S_PAN_DIAN_DAN_HAO_ID TO 2");
    document("DIAO_BO_BIAO", "DAN_HAO", "SHU_LIANG", 8, {"R1"});
    document("DIAO_BO_BIAO", "DAN_HAO", "SHU_LIANG", 8, {"S1"});
    Sql_Exec(c, "SET GENERATOR S_DIAO_BO_BIAO_DAN_HAO_ID TO 7");
    const int marks = Sql_Value(c, "select count(*) from DAN_JU_BIAO_JI_BIAO").toInt();

    Log_Capture log;
    Upgrade_Schema(c);
    const QStringList output = log.lines();
    for (const char* engine : {"803", "duplicate", "UNIQUE KEY", "Problematic"})
        QVERIFY2(output.filter(QLatin1String(engine), Qt::CaseInsensitive).isEmpty(), qPrintable(output.join('\n')));
    QVERIFY(Index_Exists(c, Document_Numbers::Receipt_Index));
    QVERIFY(Table_Exists(c, Document_Numbers::Number_Table));
    // Sales: moved past the highest number stored, in number order.
    auto numberOf = [&](int quantity) {
        return Sql_Value(c, "select LIU_SHUI_HAO from XIAO_SHOU_BIAO where SHU_LIANG = ?", {quantity}).toInt();
    };
    const QList<QPair<int, int>> lines = {{1, 269}, {2, 269}, {7, 301}, {3, 270}, {4, 302}, {5, 271}, {10, 275},
                                          {11, 275}, {12, 303}, {13, 280}, {14, 280}, {6, 300}, {8, 305}, {9, 306}};
    for (const auto& [quantity, number] : lines) QCOMPARE(numberOf(quantity), number);
    // Each payment row its own number and till; deliveries and debts with
    // their sales.
    QCOMPARE(Sql_Value(c, "select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING = 0").toInt(), 12);
    QCOMPARE(Sql_Value(c, "select count(distinct LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING = 0").toInt(), 12);
    QCOMPARE(Sql_Value(c, "select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING = 1 and LIU_SHUI_HAO = 0").toInt(), 3);
    const QList<QPair<int, QString>> tills = {{269, "02"}, {301, "01"}, {270, "01"}, {302, "02"}, {275, "03"}, {303, "03"},
                                              {280, "04"}, {304, "04"}, {300, "02"}, {305, "01"}, {306, "02"}};
    for (const auto& [number, till] : tills)
        QCOMPARE(Sql_Value(c, "select SHOU_YIN_TAI from ZHI_FU_BIAO where LIU_SHUI_HAO = ? and YE_WU_LEI_XING = 0", {number})
                     .toString(),
                 till);
    QCOMPARE(Sql_Value(c, "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO = 275").toInt(), 20);
    QCOMPARE(Sql_Value(c, "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO = 303").toInt(), 10);
    QCOMPARE(Sql_Value(c, "select XING_MING from SONG_HUO_BIAO where LIU_SHUI_HAO = 269").toString(), QString("02"));
    QCOMPARE(Sql_Value(c, "select XING_MING from SONG_HUO_BIAO where LIU_SHUI_HAO = 301").toString(), QString("01"));
    QCOMPARE(Sql_Value(c, "select XING_MING from SONG_HUO_BIAO where LIU_SHUI_HAO = 303").toString(), QString("03"));
    QCOMPARE(Sql_Value(c, "select XING_MING from SONG_HUO_BIAO where LIU_SHUI_HAO = 305").toString(), QString("01"));
    QCOMPARE(Sql_Value(c, "select SHOU_YIN_TAI from QIAN_ZHANG_BIAO where YE_WU_HAO_MA = '269'").toString(), QString("02"));
    QCOMPARE(Sql_Value(c, "select SHOU_YIN_TAI from QIAN_ZHANG_BIAO where YE_WU_HAO_MA = '301'").toString(), QString("01"));
    QCOMPARE(Sql_Value(c, "select SHOU_YIN_TAI from QIAN_ZHANG_BIAO where YE_WU_HAO_MA = '303'").toString(), QString("03"));
    QCOMPARE(Sql_Value(c, "select count(*) from QIAN_ZHANG_BIAO").toInt(), 4);
    QCOMPARE(Sql_Value(c, "select count(*) from XIAO_SHOU_BIAO").toInt(), 14);
    // The receipt rows follow their lines.
    QCOMPARE(Sql_Value(c, "select count(*) from LIU_SHUI_HANG_BIAO where LIU_SHUI_HAO = 301").toInt(), 1);
    QCOMPARE(Sql_Value(c, "select count(*) from LIU_SHUI_HANG_BIAO where LIU_SHUI_HAO in (275, 303, 304)").toInt(), 2);
    // The next sale's number comes after them; the highest is read down
    // the index.
    QCOMPARE(Current_Generator_Id(c, "LIU_SHUI_HAO"), 306);
    QCOMPARE(Document_Numbers::Highest_Stored(c, Document_Numbers::Receipt()), 306);
    QVERIFY2(Statement_Plan(c, Document_Numbers::Highest_Stored_Sql(Document_Numbers::Receipt())).contains(Document_Numbers::Receipt_Index),
             qPrintable(Statement_Plan(c, Document_Numbers::Highest_Stored_Sql(Document_Numbers::Receipt()))));
    // Orders, count sheets, transfers: the later marked document moved with
    // its lines, the unmarked line stayed, each number one document.
    auto linesUnder = [&](const char* table, const char* column, int number) {
        QStringList codes;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select TIAO_MA from %1 where %2 = ? order by TIAO_MA").arg(table, column), {number});
        while (q.next()) codes << q.value(0).toString();
        return codes;
    };
    QCOMPARE(linesUnder("JIN_HUO_BIAO", "PI_CI_RI_QI", 5), (QStringList{"OLD", "X1", "X2"}));
    QCOMPARE(linesUnder("JIN_HUO_BIAO", "PI_CI_RI_QI", 6), QStringList{"Z1"});
    QCOMPARE(linesUnder("JIN_HUO_BIAO", "PI_CI_RI_QI", 7), QStringList{"Y1"});
    QCOMPARE(linesUnder("PAN_DIAN_BIAO", "DAN_HAO", 3), QStringList{"P1"});
    QCOMPARE(linesUnder("PAN_DIAN_BIAO", "DAN_HAO", 4), (QStringList{"Q1", "Q2"}));
    QCOMPARE(linesUnder("DIAO_BO_BIAO", "DAN_HAO", 8), QStringList{"R1"});
    QCOMPARE(linesUnder("DIAO_BO_BIAO", "DAN_HAO", 9), QStringList{"S1"});
    // The moved documents' marks name their new numbers.
    QCOMPARE(Sql_Value(c, "select count(*) from DAN_JU_BIAO_JI_BIAO").toInt(), marks);
    for (const int moved : {303, 7, 4, 9})
        QCOMPARE(Sql_Value(c, "select count(*) from DAN_JU_BIAO_JI_BIAO where DAN_HAO = ?", {moved}).toInt(), 1);
    QCOMPARE(Sql_Value(c, "select count(*) from DAN_JU_BIAO_JI_BIAO where DAN_HAO = 275").toInt(), 1);
    QCOMPARE(Sql_Value(c, "select list(DAN_HAO) from (select DAN_HAO from DAN_JU_HAO_BIAO where SHENG_CHENG_QI = 'PI_CI' order by 1)")
                 .toString(),
             QString("5,6,7"));
    for (const auto& [generator, at] : QList<QPair<QString, int>>{{"PI_CI", 7}, {"PAN_DIAN_DAN_HAO", 4}, {"DIAO_BO_BIAO_DAN_HAO", 9}})
        QCOMPARE(Current_Generator_Id(c, generator), at);
    // What is told on screen and kept in the log file, old number and new.
    const QList<Document_Numbers::Renumbered> told = Document_Numbers::Take_Renumbered();
    QStringList moves;
    for (const Document_Numbers::Renumbered& r : told) moves << QStringLiteral("%1 %2 %3").arg(r.caption).arg(r.from).arg(r.to);
    QCOMPARE(moves, (QStringList{"小票号 269 301", "小票号 270 302", "小票号 275 303", "小票号 280 304", "小票号 300 305",
                                 "小票号 300 306", "进货单号 5 7", "盘点单号 3 4", "调拔单号 8 9"}));
    const QString text = Document_Numbers::Renumbered_Text(told);
    for (const char* part : {"小票号 269 改为 301（收银台 01 2024-05-06 10:01:00 的销售，连同1 行商品、送货单、欠款）",
                             "小票号 270 改为 302（收银台 02 2024-05-06 10:02:00 的销售，连同1 行商品）",
                             "小票号 275 改为 303（收银台 03 2024-05-06 10:03:20 的销售，连同1 行商品、送货单、欠款）",
                             "小票号 280 改为 304（收银台 04 2024-05-06 10:03:40 的销售）；小票号 280 下另有 2 条记录无法分辨属于哪一张单据，放在其中最早的一张下",
                             "进货单号 5 改为 7", "盘点单号 3 改为 4", "调拔单号 8 改为 9", "logs/upgrade.log"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
    QFile logFile(Program_Path("logs/upgrade.log"));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(logFile.readAll()).split('\n', Qt::SkipEmptyParts);
    logFile.close();
    QCOMPARE(logged.size(), 9);
    for (const char* part : {"小票号 269 下有两张以上的单据，其中一张改为 小票号 301", "小票号 300 下有两张以上的单据，其中一张改为 小票号 306",
                             "进货单号 5 下有两张以上的单据，其中一张改为 进货单号 7：", "调拔单号 8 下有两张以上的单据，其中一张改为 调拔单号 9"})
        QVERIFY2(logged.filter(QString::fromUtf8(part)).size() == 1, qPrintable(logged.join('\n')));
    // A second document under a number is refused; number 0 is shared.
    try {
        Sql_Exec(c, "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO) values (?, 0, 271)", {++id});
        QFAIL("a second sale under 271 was stored");
    } catch (const DbError& e) {
        QVERIFY(Document_Numbers::Taken_Kind(e) == Document_Numbers::Receipt());
    }
    Sql_Exec(c, "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO) values (?, 1, 0)", {++id});
    for (const Document_Number_Kind& k : Document_Numbers::Line_Kinds()) {
        try {
            Document_Numbers::Store_Number(c, k, Current_Generator_Id(c, k.generator));
            QFAIL(qPrintable("a second document under a number of " + k.generator));
        } catch (const DbError& e) {
            QVERIFY(Document_Numbers::Taken_Kind(e) == k);
        }
    }
    // The next start: nothing to do.
    Upgrade_Schema(c);
    QVERIFY(Document_Numbers::Take_Renumbered().isEmpty());
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(logFile.readAll()).split('\n', Qt::SkipEmptyParts).size(), 9);
    QVERIFY(Index_Exists(c, Document_Numbers::Receipt_Index));
    c.close();
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
