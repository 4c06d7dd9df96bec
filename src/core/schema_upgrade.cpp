#include "core/schema_upgrade.h"

#include "core/background_write.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/document_number_upgrade.h"
#include "core/engine_transactions.h"
#include "core/item_fragments.h"
#include "core/item_fragments_batch.h"
#include "core/item_fragments_fill.h"
#include "core/item_quantity_match.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/reader_user.h"
#include "core/receipt_rows.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDate>
#include <QGuiApplication>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLocale>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

namespace {

// The DDL of the tables the upgrade creates, columns in their fixed order.
const char* const kCreateXiaoShouLanSheZhi =
    "CREATE TABLE XIAO_SHOU_LAN_SHE_ZHI_BIAO (BEI_JING_YAN_SE INTEGER, ZI_TI_MING_CHENG VARCHAR(255), "
    "ZI_TI_DA_XIAO INTEGER, ZI_TI_YANG_SHI VARCHAR(255), ZI_TI_YAN_SE INTEGER, BIAO_TI_MING_CHENG VARCHAR(255), "
    "BIAO_TI_DA_XIAO INTEGER, BIAO_TI_YANG_SHI VARCHAR(255), BIAO_TI_YAN_SE INTEGER, GAO_LIANG_YAN_SE INTEGER, "
    "HANG_HAO INTEGER)";
const char* const kCreateJiFenDuiHuan =
    "CREATE TABLE JI_FEN_DUI_HUAN_BIAO (ID INTEGER NOT NULL PRIMARY KEY, DUI_HUAN_RI_QI DATE, KA_HAO VARCHAR(255), "
    "DUI_HUAN_JI_FEN D_MONEY, DUI_HUAN_NEI_RONG VARCHAR(255), GONG_SI_MING_CHENG VARCHAR(255), "
    "CAO_ZUO_REN VARCHAR(255), SHI_JIAN TIMESTAMP)";
const char* const kCreateQianZhang =
    "CREATE TABLE QIAN_ZHANG_BIAO (ID INTEGER NOT NULL PRIMARY KEY, KE_HU_XING_MING VARCHAR(255), "
    "YE_WU_LEI_XING VARCHAR(255), YE_WU_HAO_MA VARCHAR(255), ZONG_JIN_E D_MONEY, LIAN_XI_DIAN_HUA VARCHAR(255), "
    "LIAN_XI_DI_ZHI VARCHAR(255), CAO_ZUO_YUAN VARCHAR(255), SHI_JIAN TIMESTAMP)";
const char* const kCreateJiaoBan =
    "CREATE TABLE JIAO_BAN_BIAO (ID INTEGER NOT NULL PRIMARY KEY, GONG_SI_MING_CHENG VARCHAR(255), "
    "SHOU_YIN_YUAN VARCHAR(255), SHOU_YIN_TAI VARCHAR(255), YING_JIAO_JIN_E D_MONEY, SHI_JIAO_JIN_E D_MONEY, "
    "CHANG_DUAN_KUAN_JIN_E D_MONEY, RI_QI DATE, KAI_SHI_SHI_JIAN TIME, JIE_SHU_SHI_JIAN TIME, "
    "CAO_ZUO_YUAN VARCHAR(255), SHI_JIAN TIMESTAMP)";
const char* const kCreateDuoJiJiaGe =
    "CREATE TABLE DUO_JI_JIA_GE_BIAO (ID INTEGER NOT NULL PRIMARY KEY, ID1 INTEGER, TIAO_MA VARCHAR(100), "
    "PIN_MING VARCHAR(255), SHU_LIANG D_MONEY, JIA_GE D_MONEY, CANG_KU VARCHAR(100), RI_QI DATE, "
    "CAO_ZUO_YUAN VARCHAR(100), SHI_JIAN TIMESTAMP)";
const char* const kCreateKunBang =
    "CREATE TABLE KUN_BANG_BIAO (ID INTEGER NOT NULL PRIMARY KEY, DA_TIAO_MA VARCHAR(100), DA_PIN_MING VARCHAR(255), "
    "JIA_GE D_MONEY, ID1 INTEGER, TIAO_MA VARCHAR(100), PIN_MING VARCHAR(255), SHU_LIANG D_MONEY, DAN_JIA D_MONEY, "
    "CANG_KU VARCHAR(100), RI_QI DATE, CAO_ZUO_YUAN VARCHAR(100), SHI_JIAN TIMESTAMP)";
const char* const kCreatePanDian =
    "CREATE TABLE PAN_DIAN_BIAO (ID INTEGER NOT NULL PRIMARY KEY, DAN_HAO INTEGER, ID1 INTEGER, "
    "TIAO_MA VARCHAR(250), PIN_MING VARCHAR(250), DAN_WEI VARCHAR(250), GUI_GE VARCHAR(250), LEI_BIE VARCHAR(250), "
    "HUO_HAO VARCHAR(250), PIN_PAI VARCHAR(250), YAN_SE VARCHAR(250), CHI_MA VARCHAR(250), CAI_ZHI VARCHAR(250), "
    "CHAN_DI VARCHAR(250), KU_CUN_SHU_LIANG D_MONEY DEFAULT 0, PAN_DIAN_SHU_LIANG D_MONEY DEFAULT 0, "
    "KU_CUN_CHA_E D_MONEY DEFAULT 0, LING_SHOU_JIA D_MONEY DEFAULT 0, JIN_E D_MONEY DEFAULT 0, "
    "CAO_ZUO_YUAN VARCHAR(250), BEI_ZHU VARCHAR(250), RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateZhangHu =
    "CREATE TABLE ZHANG_HU_BIAO (ID INTEGER NOT NULL PRIMARY KEY, MING_CHENG VARCHAR(255), JIN_E D_MONEY DEFAULT 0, "
    "GONG_SI VARCHAR(255), BEI_ZHU VARCHAR(255), RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateShouZhi =
    "CREATE TABLE SHOU_ZHI_BIAO (ID INTEGER NOT NULL PRIMARY KEY, MING_CHENG VARCHAR(255), LEI_XING VARCHAR(255), "
    "JIN_E D_MONEY DEFAULT 0, GONG_SI VARCHAR(255), BEI_ZHU VARCHAR(255), RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateYingShouYingFu =
    "CREATE TABLE YING_SHOU_YING_FU_BIAO (ID INTEGER NOT NULL PRIMARY KEY, MING_CHENG VARCHAR(255), "
    "LEI_XING VARCHAR(255), JIN_E D_MONEY DEFAULT 0, ZHUANG_TAI VARCHAR(255), GONG_SI VARCHAR(255), "
    "BEI_ZHU VARCHAR(255), RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateHuiYuanGuiZe =
    "CREATE TABLE HUI_YUAN_GUI_ZE_BIAO (ID INTEGER NOT NULL PRIMARY KEY, XIAO_FEI_JIN_E D_MONEY DEFAULT 0, "
    "JI_BIE VARCHAR(250), ZHE_KOU_LV D_MONEY DEFAULT 0, JI_FEN_BI D_MONEY DEFAULT 0, MIAN_SHUI D_BOOLEAN, "
    "BEI_ZHU VARCHAR(250), RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateLeiBieGuiZe =
    "CREATE TABLE LEI_BIE_GUI_ZE_BIAO (ID INTEGER NOT NULL PRIMARY KEY, LEI_BIE VARCHAR(255), "
    "ZHE_KOU_LV D_MONEY DEFAULT 0, JI_FEN_BI D_MONEY DEFAULT 0, MIAN_SHUI D_BOOLEAN, BEI_ZHU VARCHAR(255), "
    "RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateCangKu =
    "CREATE TABLE CANG_KU_BIAO (ID INTEGER NOT NULL PRIMARY KEY, MING_CHENG VARCHAR(255), YUAN_GONG VARCHAR(100), "
    "CAO_ZUO_YUAN VARCHAR(50), SHI_JIAN TIMESTAMP)";
const char* const kCreateDiaoBo =
    "CREATE TABLE DIAO_BO_BIAO (ID INTEGER NOT NULL PRIMARY KEY, DAN_HAO INTEGER, ID1 INTEGER, "
    "TIAO_MA VARCHAR(250), PIN_MING VARCHAR(250), DAN_WEI VARCHAR(250), GUI_GE VARCHAR(250), LEI_BIE VARCHAR(250), "
    "HUO_HAO VARCHAR(250), PIN_PAI VARCHAR(250), YAN_SE VARCHAR(250), CHI_MA VARCHAR(250), CAI_ZHI VARCHAR(250), "
    "CHAN_DI VARCHAR(250), SHU_LIANG D_MONEY DEFAULT 0, DAN_JIA D_MONEY DEFAULT 0, JIN_E D_MONEY DEFAULT 0, "
    "DIAO_CHU_CANG_KU VARCHAR(250), DIAO_RU_CANG_KU VARCHAR(250), CAO_ZUO_YUAN VARCHAR(250), "
    "BEI_ZHU VARCHAR(250), RI_QI DATE, SHI_JIAN TIMESTAMP)";
const char* const kCreateChaiLing =
    "CREATE TABLE CHAI_LING_BIAO (ID INTEGER NOT NULL PRIMARY KEY, XIAO_TIAO_MA VARCHAR(100), "
    "DA_TIAO_MA VARCHAR(100), SHU_LIANG D_MONEY DEFAULT 0, QI_YONG D_BOOLEAN, SHI_JIAN TIMESTAMP)";
// The turn of the document writers (core/document.h): one row, ID 1.
const char* const kCreateDanJuPaiDui = "CREATE TABLE DAN_JU_PAI_DUI_BIAO (ID INTEGER NOT NULL PRIMARY KEY)";
// The documents' marks (core/document.h): a row per document written with
// one, the mark its key.
const char* const kCreateDanJuBiaoJi =
    "CREATE TABLE DAN_JU_BIAO_JI_BIAO (BIAO_JI CHAR(16) CHARACTER SET OCTETS NOT NULL PRIMARY KEY, DAN_HAO BIGINT, "
    "SHI_JIAN TIMESTAMP)";
// A returned line and the sold line it brought back (Lookup_Sql::Returned_Lines_Table).
const char* const kCreateTuiHuoHang = "CREATE TABLE TUI_HUO_HANG_BIAO (ID INTEGER NOT NULL PRIMARY KEY, YUAN_ID INTEGER NOT NULL)";
const char* const kCreateErWeiMa =
    "CREATE TABLE ER_WEI_MA_BIAO (WEI_XIN BLOB SUB_TYPE 0, ZHI_FU_BAO BLOB SUB_TYPE 0, "
    "CAO_ZUO_YUAN VARCHAR(100), SHI_JIAN TIMESTAMP)";

void exec(Connection& c, const QString& sql, const QVariantList& params = {})
{
    Sql_Exec(c, sql, params);
}

void createTableIfMissing(Connection& c, const QString& table, const char* ddl)
{
    if (!Table_Exists(c, table)) exec(c, QString::fromLatin1(ddl));
}

void createGeneratorIfMissing(Connection& c, const QString& generator)
{
    if (!Generator_Exists(c, generator)) Create_Generator(c, generator);
}

// Adds the column when the table lacks it; true when it was added. One
// statement: a cut leaves either no column or the whole step done.
bool addColumn(Connection& c, const QString& table, const QString& column, const QString& type)
{
    if (Column_Exists(c, column, table)) return false;
    if (!Table_Exists(c, table)) return false;
    Add_Column(c, column, table, type);
    return true;
}

// The name a column is added under until its step is complete.
QString pendingName(const QString& column) { return QStringLiteral("NEW$") + column; }

// What a step does besides adding its column: the fill of the existing rows
// ("%1" stands for the column; the statement must change only rows that
// still need it, e.g. "... WHERE %1 IS NULL") and the work to do before the
// step counts as done.
struct Step_Work {
    QString fill;
    QVariantList fillParams;
    std::function<void()> beforeDone;
};

// Add C type -> position, then the step's work. The column is added under its
// pending name, moved, filled, and takes its own name last: a start that
// finds the pending column (a start cut short) finishes the step from where
// it stopped, and a column under its own name is never touched again. The
// position is computed after the add, when the pending column is last (it
// is not last only when a cut run has moved it already); an empty position
// leaves the column last.
bool addColumnAt(Connection& c, const QString& table, const QString& column, const QString& type,
                 const std::function<int()>& position, const Step_Work& work = {})
{
    if (Column_Exists(c, column, table) || !Table_Exists(c, table)) return false;
    const QString pending = pendingName(column);
    Add_Column(c, pending, table, type);   // nothing when a cut run added it
    const QStringList order = Catalogue_Of(c).columns.value(table.toUpper());
    if (position && !order.isEmpty() && order.last() == pending.toUpper())
        Set_Column_Position(c, pending, table, position());
    if (!work.fill.isEmpty()) exec(c, work.fill.arg(pending), work.fillParams);
    if (work.beforeDone) work.beforeDone();
    Rename_Column(c, pending, column, table);
    return true;
}

bool addColumnAt(Connection& c, const QString& table, const QString& column, const QString& type, int position,
                 const Step_Work& work = {})
{
    return addColumnAt(c, table, column, type, [position] { return position; }, work);
}

// The fill of a new column with one value for every row.
Step_Work fillWith(const QString& table, const QString& value, const QVariantList& params = {})
{
    return {QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2 IS NULL").arg(table, QStringLiteral("%1"), value), params, {}};
}

int pos(Connection& c, const QString& table, const QString& column) { return Column_Position(c, column, table); }

// The table's column names in their stored order.
QStringList columnOrder(Connection& c, const QString& table)
{
    return Catalogue_Of(c).columns.value(table.toUpper());
}

// The table's column count without the pending columns at its end (a later
// step cut short before moving its column): what a move towards the end
// counts from, so that a start after the cut places columns as one never cut.
int placedColumnCount(Connection& c, const QString& table)
{
    QStringList order = columnOrder(c, table);
    const QString pending = pendingName(QString());
    while (!order.isEmpty() && order.last().startsWith(pending)) order.removeLast();
    return int(order.size());
}

// Where a column ends after "ALTER ... POSITION n": exactly at n (1-based),
// the columns in between shifting by one; last when n exceeds the count.
void simulateMove(QStringList& order, const QString& column, int position)
{
    const int from = order.indexOf(column.toUpper());
    if (from < 0 || position < 1) return;
    order.removeAt(from);
    order.insert(qMin(position - 1, int(order.size())), column.toUpper());
}

// The record of the one-time steps done on this database.
const char* const kCreateShengJiJiLu =
    "CREATE TABLE SHENG_JI_JI_LU_BIAO (BU_ZHOU VARCHAR(63) NOT NULL PRIMARY KEY, SHI_JIAN TIMESTAMP)";

// One step run once per database: its name and its statement.
struct Once_Step {
    QString name;
    QString sql;
};

// Runs each step not yet recorded: the statement and the record that it ran
// commit together, and a start that finds every record asks nothing more.
void runOnce(Connection& c, const QList<Once_Step>& steps)
{
    if (steps.isEmpty()) return;
    createTableIfMissing(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"), kCreateShengJiJiLu);
    QSet<QString> done;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select BU_ZHOU from SHENG_JI_JI_LU_BIAO"));
    while (q.next()) done.insert(q.value(0).toString().trimmed());
    q.finish();
    for (const Once_Step& step : steps) {
        if (done.contains(step.name)) continue;
        Transaction t(c);
        exec(c, step.sql);
        exec(c, QStringLiteral("insert into SHENG_JI_JI_LU_BIAO (BU_ZHOU, SHI_JIAN) values (?, CURRENT_TIMESTAMP)"),
             {step.name});
        t.commit();
    }
}

// Whether the table holds at most n rows (reading n + 1 at most).
bool rowsAtMost(Connection& c, const QString& table, int n)
{
    return Sql_Value(c, QStringLiteral("select count(*) from (select first %2 1 as N from %1)").arg(table).arg(n + 1)).toInt() <= n;
}

// The item search table (lookup_sql.h): the table, the trigger that keeps
// it, then its rows for the items there are. The trigger is in place before
// the fill reads the items, so that an item another till writes meanwhile
// is either read by the fill or written by the trigger (the fill skips the
// rows the trigger wrote). The fill and its record commit together. A shop
// of more than a few items has its search rows written by the index's fill
// steps behind the till (core/item_fragments_fill.h), which record it
// (Lookup_Sql::Item_Search_Table_Fill_Step).
const char* const kItemSearchTrigger = "SHANG_PIN_BIAO_JIAN_SUO";

QString itemSearchTriggerDdl()
{
    QStringList changed;
    for (const QString& column : Lookup_Sql::Item_Search_Table_Columns)
        changed << QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(column);
    return QStringLiteral(
               "CREATE TRIGGER %1 FOR SHANG_PIN_BIAO ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS "
               "BEGIN "
               "IF (DELETING) THEN DELETE FROM %2 WHERE ID = OLD.ID; "
               "ELSE IF (INSERTING OR NEW.ID IS DISTINCT FROM OLD.ID OR %3) THEN "
               "BEGIN "
               "IF (UPDATING AND NEW.ID IS DISTINCT FROM OLD.ID) THEN DELETE FROM %2 WHERE ID = OLD.ID; "
               "UPDATE OR INSERT INTO %2 (ID, WEN_ZI) VALUES (NEW.ID, %4) MATCHING (ID); "
               "END "
               "END")
        .arg(QLatin1String(kItemSearchTrigger), Lookup_Sql::Item_Search_Table,
             changed.join(QStringLiteral(" OR ")), Lookup_Sql::Item_Search_Text_Of(QStringLiteral("NEW.")));
}

// A definition whose body names its variables with ":" (a trigger or a
// procedure): sent as it stands, not prepared, for the driver would take
// each ":name" for a parameter of the statement.
void execBody(Connection& c, const QString& sql)
{
    Release_All_Lookups();
    QSqlQuery q(c.database());
    Sql_Statement_Seen(sql);
    const bool ok = q.exec(sql);
    Sql_Schema_Changed();
    if (!ok) throw Db_Error(q.lastError(), sql);
}

// The item search index (core/item_fragments.h): its tables, the
// procedures that set and clear an item's bits, the triggers that call
// them, the quantities' procedure. The fill of the items there are runs in
// steps after the upgrade (core/item_fragments_fill.h).
const char* const kFragmentTrigger = "SHANG_PIN_JIAN_SUO_WEI";
const char* const kNumberFragmentTrigger = "SHANG_PIN_BIAO_SHU_ZI_WEI";
const char* const kFragmentChange = "PIAN_DUAN_WEI_GAI";
const char* const kNumberFragmentChange = "SHU_ZI_PIAN_DUAN_WEI_GAI";
const char* const kFragmentIndex = "PIAN_DUAN_WEI_BIAO_PD";
const char* const kNumberFragmentIndex = "SHU_ZI_PIAN_DUAN_WEI_BIAO_PD";
const char* const kBitsFill = "FILL_WEI_HAO_BIAO";

// The objects of the first item fragment tables (a row per fragment and
// item, deleted and written again at every change), which the index
// replaces: triggers, procedure, tables, the price indexes of its number
// walk, and the records of their fills.
const char* const kOldTriggers[] = {"SHANG_PIN_JIAN_SUO_PIAN_DUAN", "SHANG_PIN_BIAO_SHU_ZI_PIAN_DUAN"};
const char* const kOldProcedure = "SHANG_PIN_SHU_ZHI_HAN";
const char* const kOldTables[] = {"SHANG_PIN_PIAN_DUAN_BIAO", "SHANG_PIN_SHU_ZI_PIAN_DUAN_BIAO", "WEI_ZHI_BIAO"};
const char* const kOldIndexes[] = {"SHANG_PIN_BIAO_LING_SHOU_JIA", "SHANG_PIN_BIAO_HUI_YUAN_JIA"};
const char* const kOldRecords[] = {"FILL_SHANG_PIN_PIAN_DUAN_BIAO", "FILL_WEI_ZHI_BIAO", "FILL_SHANG_PIN_SHU_ZI_PIAN_DUAN_BIAO"};

// Which of these names the database holds as a table, trigger, procedure,
// index or upgrade record: one statement.
QSet<QString> namesPresent(Connection& c, const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names) quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
    const QString in = quoted.join(QLatin1Char(','));
    QString sql = QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$RELATION_NAME in (%1) "
                                 "union all select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$TRIGGER_NAME in (%1) "
                                 "union all select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where RDB$PROCEDURE_NAME in (%1) "
                                 "union all select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$INDEX_NAME in (%1)")
                      .arg(in);
    if (Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO")))
        sql += QStringLiteral(" union all select trim(BU_ZHOU) from SHENG_JI_JI_LU_BIAO where BU_ZHOU in (%1)").arg(in);
    QSet<QString> present;
    QSqlQuery q = Sql_Exec(c, sql);
    while (q.next()) present.insert(q.value(0).toString());
    return present;
}

// The names the made index consists of (Item_Fragments_Ready).
QStringList indexNames()
{
    return {Lookup_Sql::Item_Fragment_Table, Lookup_Sql::Item_Number_Fragment_Table, Lookup_Sql::Item_Bit_Table,
            Lookup_Sql::Upgrade_Progress_Table, QLatin1String(kFragmentIndex), QLatin1String(kNumberFragmentIndex),
            QLatin1String(kFragmentChange), QLatin1String(kNumberFragmentChange), QLatin1String(kFragmentTrigger),
            QLatin1String(kNumberFragmentTrigger), Lookup_Sql::Item_Quantity_Match_Procedure, QLatin1String(kBitsFill)};
}

// The procedure that moves one item's bits in a fragment table from its
// old text to its new one (each upper case; a NULL key or text: none): the
// bits of the old text's fragments that the new one lacks cleared, those
// of the new text's fragments the old one lacked set (in place: a row is
// made only when its block first holds the fragment). A re-keyed item
// loses every bit of its old key and gains every bit of its new one. The
// fragments are the runs of three characters holding no joining character,
// each taken at its first place (Item_Text_Fragments).
QString changeProcedureDdl(const QString& name, const QString& table, int length)
{
    // The block and the bit of a key (Item_Block_Of, Item_Bit_Of).
    const QString offset = QString::number(Lookup_Sql::Item_Key_Offset);
    const QString keys = QString::number(Lookup_Sql::Item_Block_Keys);
    auto block = [&](const QString& key) { return QStringLiteral("(") + key + QStringLiteral(" + ") + offset + QStringLiteral(") / ") + keys; };
    auto bit = [&](const QString& key) {
        return QStringLiteral("BIN_SHL(CAST(1 AS BIGINT), MOD(") + key + QStringLiteral(" + ") + offset + QStringLiteral(", ") + keys
             + QStringLiteral("))");
    };
    // The walk over one text's fragments, the statement for each that the
    // other text lacks (the same key) or for each (another key).
    auto walk = [](const QString& text, const QString& other, const QString& statement) {
        return QStringLiteral("N = CHAR_LENGTH(") + text + QStringLiteral(") - 2; I = 1; WHILE (I <= N) DO BEGIN T = SUBSTRING(") + text
             + QStringLiteral(" FROM I FOR 3); IF (POSITION(ASCII_CHAR(1) IN T) = 0 AND POSITION(T IN ") + text
             + QStringLiteral(") = I AND (SAME = 0 OR ") + other + QStringLiteral(" IS NULL OR POSITION(T IN ") + other
             + QStringLiteral(") = 0)) THEN ") + statement + QStringLiteral(" I = I + 1; END ");
    };
    const QString clear = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET WEI = BIN_AND(WEI, :B) WHERE PIAN_DUAN = :T AND KUAI = :K;");
    const QString set = QStringLiteral("BEGIN UPDATE ") + table
                      + QStringLiteral(" SET WEI = BIN_OR(WEI, :B) WHERE PIAN_DUAN = :T AND KUAI = :K; IF (ROW_COUNT = 0) THEN INSERT INTO ")
                      + table + QStringLiteral(" (PIAN_DUAN, KUAI, WEI) VALUES (:T, :K, :B); END");
    const QString text = QStringLiteral("VARCHAR(") + QString::number(length) + QLatin1Char(')');
    return QStringLiteral("CREATE PROCEDURE ") + name + QStringLiteral(" (OI INTEGER, OU ") + text + QStringLiteral(", NI INTEGER, NU ")
         + text
         + QStringLiteral(") AS DECLARE T VARCHAR(3); DECLARE I INTEGER; DECLARE N INTEGER; DECLARE K INTEGER; "
                          "DECLARE B BIGINT; DECLARE SAME SMALLINT; "
                          "BEGIN SAME = IIF(OI IS NOT DISTINCT FROM NI, 1, 0); "
                          "IF (OI IS NOT NULL AND OU IS NOT NULL) THEN BEGIN K = ")
         + block(QStringLiteral("OI")) + QStringLiteral("; B = BIN_NOT(") + bit(QStringLiteral("OI")) + QStringLiteral("); ")
         + walk(QStringLiteral("OU"), QStringLiteral("NU"), clear)
         + QStringLiteral("END IF (NI IS NOT NULL AND NU IS NOT NULL) THEN BEGIN K = ") + block(QStringLiteral("NI"))
         + QStringLiteral("; B = ") + bit(QStringLiteral("NI")) + QStringLiteral("; ") + walk(QStringLiteral("NU"), QStringLiteral("OU"), set)
         + QStringLiteral("END END");
}

// The trigger on table that hands an item's change to the change
// procedure: its key and its text (an SQL expression over the row read
// with "OLD." or "NEW.") before and after, when the key or one of the
// columns the text is made of changed. The insert of the key a batch of new
// items marked in the transaction is left to the batch
// (core/item_fragments_batch.h).
QString changeTriggerDdl(const QString& name, const QString& table, int position, const QString& procedure,
                         const std::function<QString(const QString&)>& textOf, const QStringList& columns)
{
    QStringList changed{QStringLiteral("NEW.ID IS DISTINCT FROM OLD.ID")};
    for (const QString& column : columns) changed << QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(column);
    const QString oldText = QStringLiteral("UPPER(%1)").arg(textOf(QStringLiteral("OLD.")));
    const QString newText = QStringLiteral("UPPER(%1)").arg(textOf(QStringLiteral("NEW.")));
    return QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION %3 AS "
                          "BEGIN "
                          "IF (INSERTING) THEN BEGIN "
                          "IF (RDB$GET_CONTEXT('USER_TRANSACTION', '%8') IS DISTINCT FROM CAST(NEW.ID AS VARCHAR(16))) THEN "
                          "EXECUTE PROCEDURE %4 (NULL, NULL, NEW.ID, %7); END "
                          "ELSE IF (DELETING) THEN EXECUTE PROCEDURE %4 (OLD.ID, %6, NULL, NULL); "
                          "ELSE IF (%5) THEN EXECUTE PROCEDURE %4 (OLD.ID, %6, NEW.ID, %7); "
                          "END")
        .arg(name, table)
        .arg(position)
        .arg(procedure, changed.join(QStringLiteral(" OR ")), oldText, newText, Lookup_Sql::Item_Fragments_Batch_Mark);
}

// The look-up indexes the quantity procedure walks (Lookup_Indexes,
// core/item_quantity_match.h): units sold highest first, the stock, and the
// decimal parts of both.
const char* const kQuantityIndexes[] = {"SHANG_PIN_BIAO_XIAO_SHOU_DESC", "SHANG_PIN_BIAO_KU_CUN", "SHANG_PIN_KU_CUN_XIAO_SHU",
                                        "SHANG_PIN_XIAO_SHOU_XIAO_SHU"};

// The first fragment tables go, then the index is made where it is
// missing, each object on its own (a start cut short makes the rest).
// Whether the kept catalogue holds the index's tables and indexes (no
// statement); with the mark its fill writes last, the index is whole.
bool indexTablesKept(Connection& c)
{
    return Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO")) && Table_Exists(c, Lookup_Sql::Item_Fragment_Table) &&
           Table_Exists(c, Lookup_Sql::Item_Number_Fragment_Table) && Table_Exists(c, Lookup_Sql::Item_Bit_Table) &&
           Table_Exists(c, Lookup_Sql::Upgrade_Progress_Table) && Index_Exists(c, QLatin1String(kFragmentIndex)) &&
           Index_Exists(c, QLatin1String(kNumberFragmentIndex));
}

void ensureItemFragments(Connection& c)
{
    QStringList names = indexNames();
    for (const char* n : kOldTriggers) names << QLatin1String(n);
    for (const char* n : kOldTables) names << QLatin1String(n);
    for (const char* n : kOldIndexes) names << QLatin1String(n);
    for (const char* n : kOldRecords) names << QLatin1String(n);
    names << QLatin1String(kOldProcedure) << Lookup_Sql::Item_Fragments_Fill_Step << Item_Quantity_Match_Record;
    const QSet<QString> present = namesPresent(c, names);
    auto has = [&present](const QString& name) { return present.contains(name); };

    for (const char* n : kOldTriggers)
        if (has(QLatin1String(n))) exec(c, QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(n)));
    if (has(QLatin1String(kOldProcedure))) exec(c, QStringLiteral("DROP PROCEDURE %1").arg(QLatin1String(kOldProcedure)));
    for (const char* n : kOldTables)
        if (has(QLatin1String(n))) exec(c, QStringLiteral("DROP TABLE %1").arg(QLatin1String(n)));
    for (const char* n : kOldIndexes)
        if (has(QLatin1String(n))) exec(c, QStringLiteral("DROP INDEX %1").arg(QLatin1String(n)));
    for (const char* n : kOldRecords)
        if (has(QLatin1String(n))) exec(c, QStringLiteral("delete from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"), {QLatin1String(n)});

    createTableIfMissing(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"), kCreateShengJiJiLu);
    const QString progress = Lookup_Sql::Upgrade_Progress_Table;
    if (!has(progress))
        exec(c, QStringLiteral("CREATE TABLE %1 (BU_ZHOU VARCHAR(63) NOT NULL PRIMARY KEY, JIN_DU BIGINT)").arg(progress));
    const QString bits = Lookup_Sql::Item_Bit_Table;
    if (!has(bits)) exec(c, QStringLiteral("CREATE TABLE %1 (N SMALLINT NOT NULL PRIMARY KEY, M BIGINT NOT NULL)").arg(bits));
    if (!has(QLatin1String(kBitsFill)))
        runOnce(c, {Once_Step{QLatin1String(kBitsFill),
                              QStringLiteral("INSERT INTO %1 (N, M) WITH RECURSIVE R (N) AS (SELECT 0 FROM RDB$DATABASE "
                                             "UNION ALL SELECT N + 1 FROM R WHERE N < %2) "
                                             "SELECT N, BIN_SHL(CAST(1 AS BIGINT), N) FROM R "
                                             "WHERE NOT EXISTS (SELECT 1 FROM %1 W WHERE W.N = R.N)")
                                  .arg(bits)
                                  .arg(Lookup_Sql::Item_Block_Keys - 1)}});
    struct Fragment_Table {
        QString table;
        const char* index;
        const char* change;
        const char* trigger;
        QString on;
        int position;
        std::function<QString(const QString&)> textOf;
        QStringList columns;
        int length;
    };
    const Fragment_Table tables[] = {
        {Lookup_Sql::Item_Fragment_Table, kFragmentIndex, kFragmentChange, kFragmentTrigger, Lookup_Sql::Item_Search_Table, 0,
         [](const QString& prefix) { return prefix + QStringLiteral("WEN_ZI"); }, {QStringLiteral("WEN_ZI")},
         Lookup_Sql::Item_Search_Text_Length},
        {Lookup_Sql::Item_Number_Fragment_Table, kNumberFragmentIndex, kNumberFragmentChange, kNumberFragmentTrigger,
         QStringLiteral("SHANG_PIN_BIAO"), 1, [](const QString& prefix) { return Lookup_Sql::Item_Number_Text_Of(prefix); },
         Lookup_Sql::Item_Number_Text_Columns(), Lookup_Sql::Item_Number_Text_Length},
    };
    for (const Fragment_Table& t : tables) {
        if (!has(t.table))
            exec(c, QStringLiteral("CREATE TABLE %1 (PIAN_DUAN VARCHAR(3) NOT NULL, KUAI INTEGER NOT NULL, WEI BIGINT NOT NULL)")
                        .arg(t.table));
        if (!has(QLatin1String(t.index)))
            exec(c, QStringLiteral("CREATE INDEX %1 ON %2 (PIAN_DUAN, KUAI)").arg(QLatin1String(t.index), t.table));
        if (!has(QLatin1String(t.change)))
            execBody(c, changeProcedureDdl(QLatin1String(t.change), t.table, t.length));
        if (!has(QLatin1String(t.trigger)))
            execBody(c, changeTriggerDdl(QLatin1String(t.trigger), t.on, t.position, QLatin1String(t.change), t.textOf,
                                         t.columns));
    }
    // The engine compiles a procedure as it is made and keeps its plans for
    // as long as the database stays open (until every attachment has let go,
    // on a server for days): an index made after it is not walked by it
    // before then, and each of its walks reads the whole item table instead.
    // Its indexes are made first; one that cannot be made now leaves the
    // procedure, and with it the index, for the next start (a search reads
    // the items meanwhile). An older procedure (one seek for every distinct
    // figure of the shop) is replaced once, its record written after it; one
    // that another till holds now is replaced at a later start, and finds
    // the same items meanwhile.
    const bool made = has(Lookup_Sql::Item_Quantity_Match_Procedure);
    if (!made || !has(Item_Quantity_Match_Record)) {
        QStringList quantityIndexes;
        for (const char* n : kQuantityIndexes) quantityIndexes << QLatin1String(n);
        Ensure_Lookup_Indexes(c, quantityIndexes);
        bool indexed = true;
        for (const QString& n : quantityIndexes) indexed = indexed && Index_Exists(c, n);
        if (!indexed && !made) return;
        if (indexed) {
            try {
                execBody(c, Item_Quantity_Match_Ddl());
                exec(c, QStringLiteral("insert into SHENG_JI_JI_LU_BIAO (BU_ZHOU, SHI_JIAN) values (?, CURRENT_TIMESTAMP)"),
                     {Item_Quantity_Match_Record});
            } catch (const DbError&) {
                if (!made) throw;
            }
        }
    }
    // A shop of a few items gets its index here, at once; a bigger one in
    // steps behind the till after the upgrade (shell/database_upkeep.h).
    if (!has(Lookup_Sql::Item_Fragments_Fill_Step)) {
        Item_Fragments_Fill fill(c);
        if (fill.Left_At_Most(Item_Fragments_Few))
            while (!fill.Whole()) fill.Step(Item_Fragments_Few);
    }
}

// What the upgrade's tables kept by triggers have already, in one statement
// (a start that finds it all asks nothing more): the item search table's
// trigger 1, its fill 2, the fragment index's mark of a whole fill 4, the
// record of the quantity procedure in force 8; the receipt rows table's
// trigger 16 (made after the table) and its fill 32.
int triggerTablesMade(Connection& c)
{
    const bool records = Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"));
    return Sql_Value(c,
                     QStringLiteral("select (select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?) "
                                    "+ 16 * (select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?) %1 from RDB$DATABASE")
                         .arg(records ? QStringLiteral("+ 2 * (select count(*) from SHENG_JI_JI_LU_BIAO where BU_ZHOU = '%1') "
                                                       "+ 4 * (select count(*) from SHENG_JI_JI_LU_BIAO where BU_ZHOU = '%2') "
                                                       "+ 8 * (select count(*) from SHENG_JI_JI_LU_BIAO where BU_ZHOU = '%3') "
                                                       "+ 32 * (select count(*) from SHENG_JI_JI_LU_BIAO where BU_ZHOU = '%4')")
                                            .arg(Lookup_Sql::Item_Search_Table_Fill_Step, Lookup_Sql::Item_Fragments_Fill_Step,
                                                 Item_Quantity_Match_Record, Receipt_Rows::Fill_Record)
                                      : QString()),
                     {QLatin1String(kItemSearchTrigger), Receipt_Rows::Trigger})
        .toInt();
}

void ensureItemSearchTable(Connection& c, int made)
{
    if (!Table_Exists(c, QStringLiteral("SHANG_PIN_BIAO"))) return;
    if (!Table_Exists(c, Lookup_Sql::Item_Search_Table))
        exec(c, QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, WEN_ZI VARCHAR(%2))")
                    .arg(Lookup_Sql::Item_Search_Table)
                    .arg(Lookup_Sql::Item_Search_Text_Length));
    if (!(made & 1)) exec(c, itemSearchTriggerDdl());
    if (!(made & 2) && rowsAtMost(c, QStringLiteral("SHANG_PIN_BIAO"), Item_Fragments_Few))
        runOnce(c, {Once_Step{Lookup_Sql::Item_Search_Table_Fill_Step,
                              QStringLiteral("INSERT INTO %1 (ID, WEN_ZI) SELECT P.ID, %2 FROM SHANG_PIN_BIAO P "
                                             "WHERE NOT EXISTS (SELECT 1 FROM %1 S WHERE S.ID = P.ID)")
                                  .arg(Lookup_Sql::Item_Search_Table, Lookup_Sql::Item_Search_Text_Of(QStringLiteral("P.")))}});
    // An index once filled whole whose tables and indexes are there: nothing
    // to make or drop.
    if ((made & 4) && (made & 8) && indexTablesKept(c)) return;
    ensureItemFragments(c);
}

// The receipt rows table (core/receipt_rows.h): the table, the trigger that
// keeps it, then its rows for the lines there are. The trigger is in place
// before the fill reads the lines, so that a receipt another till writes
// meanwhile is either read by the fill or written by the trigger (the fill
// leaves the rows the trigger wrote). The fill and its record commit
// together. Made after every column of the sale lines is in place.
void ensureReceiptRows(Connection& c, int made)
{
    if (!Table_Exists(c, QStringLiteral("XIAO_SHOU_BIAO"))) return;
    if (!(made & 16)) {
        if (!Table_Exists(c, Receipt_Rows::Table)) exec(c, Receipt_Rows::Table_Ddl());
        execBody(c, Receipt_Rows::Trigger_Ddl());
    }
    // A shop of more lines has them filled in steps behind the till
    // (Receipt_Rows::Fill, core/receipt_rows.h).
    if (!(made & 32) && rowsAtMost(c, QStringLiteral("XIAO_SHOU_BIAO"), Receipt_Rows::Fill_At_Once))
        runOnce(c, {Once_Step{Receipt_Rows::Fill_Record, Receipt_Rows::Fill_Sql()}});
}

void reconnect(Connection& c)
{
    const ConnectionParams params = c.params();
    c.close();
    QString error;
    if (!c.open(params, &error)) throw DbError(error);
}

void deleteLayoutFile(const QString& relative)
{
    const QString path = Program_Path(relative);
    if (QFileInfo(path).isFile()) QFile::remove(path);
}

// A piece of the receipt template as first delivered, where a shop still has
// it (in its template and in the default), becomes the piece now delivered.
// A template the shop wrote itself is left. Both pieces are SQL text.
void replaceDeliveredReceiptText(Connection& c, const QString& delivered, const QString& now)
{
    for (const char* column : {"XIAO_PIAO_MO_BAN", "MO_REN_MO_BAN"}) {
        try {
            const QString col = QString::fromLatin1(column);
            exec(c, QStringLiteral("UPDATE XIAO_PIAO_SHE_ZHI_BIAO SET %1=REPLACE(%1,%2,%3) WHERE %1 CONTAINING %2")
                        .arg(col, delivered, now));
        } catch (const DbError&) {
        }
    }
}

// The debtor's name and phone first stood on one line, which the phone's
// dropping rule removes whole for a debtor without a phone: two lines now.
// The item line first showed the name alone: the unit and spec (规格)
// (the colour and size of a variant) follow it now.
void upgradeDeliveredReceiptTemplate(Connection& c)
{
    const QString crLf = QStringLiteral("||ASCII_CHAR(13)||ASCII_CHAR(10)||");
    replaceDeliveredReceiptText(c, QStringLiteral("'欠账人:[欠账人]  电话:[欠账人电话]'"),
                                QStringLiteral("'欠账人:[欠账人]'") + crLf + QStringLiteral("'欠账人电话:[欠账人电话]'"));
    replaceDeliveredReceiptText(c, QStringLiteral("'金额'") + crLf + QStringLiteral("'[品名]'") + crLf + QStringLiteral("'          [数量]'"),
                                QStringLiteral("'金额'") + crLf + QStringLiteral("'[品名] [单位] [规格]'") + crLf
                                    + QStringLiteral("'          [数量]'"));
}

// The watch of the stops of the upgrade running on this thread.
std::function<void(const Upgrade_Stop&)>& stopTold()
{
    thread_local std::function<void(const Upgrade_Stop&)> told;
    return told;
}

// Makes an index. An index of a big table is seconds of the engine's
// sorting: on the windows' thread, it is made on a connection and thread of
// their own while they paint (the definition, as every one, makes each
// connection's kept catalogue read afresh). An upgrade already off that
// thread makes it there.
// apart: in a transaction of its own, rolled back whole when the engine
// refuses the index (a unique index over duplicates).
void makeIndex(Connection& c, const QString& ddl, bool apart = false)
{
    // A build that stops the shop is told as it begins, and again once it
    // is over, whether it was made or refused (Upgrade_Stop_Watch).
    struct Told {
        Upgrade_Stop stop;
        ~Told()
        {
            if (stop.rows <= 0 || !stopTold()) return;
            stop.over = true;
            stopTold()(stop);
        }
    } told;
    if (stopTold()) {
        static const QRegularExpression on(QStringLiteral("\\bON\\s+([A-Za-z0-9_$]+)"), QRegularExpression::CaseInsensitiveOption);
        const QString table = on.match(ddl).captured(1).toUpper();
        const QString generator = QStringLiteral("S_%1_ID").arg(table);
        if (!table.isEmpty() && Generator_Exists(c, generator)) {
            Upgrade_Stop& stop = told.stop;
            stop.table = table;
            stop.rows = Sql_Value(c, QStringLiteral("select GEN_ID(%1, 0) from RDB$DATABASE").arg(generator)).toLongLong();
            stop.seconds = Index_Build_Seconds_Per_Million_Rows * double(std::max<qint64>(0, stop.rows)) / 1e6;
            if (stop.rows > 0) stopTold()(stop);
        }
    }
    const auto run = [&ddl, apart](Connection& on) {
        if (apart) Exec_Definition_No_Wait(on, ddl);
        else Sql_Exec(on, ddl);
    };
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread() && !c.inTransaction())
        Write_In_Background(c, run);
    else
        run(c);
}

void upgrade(Connection& c, bool& resetGridLayouts)
{
    const quint64 definitionsAtStart = Sql_Schema_Generation();
    const QString tillOptions = QStringLiteral("SHOU_YIN_TAI_SHE_ZHI_BIAO");
    const QString employees = QStringLiteral("YUAN_GONG_BIAO");
    const QString items = QStringLiteral("SHANG_PIN_BIAO");
    const QString members = QStringLiteral("HUI_YUAN_BIAO");
    const QString saleLines = QStringLiteral("XIAO_SHOU_BIAO");
    const QString payments = QStringLiteral("ZHI_FU_BIAO");
    const QString writeOffs = QStringLiteral("YI_DONG_BIAO");
    const QString purchases = QStringLiteral("JIN_HUO_BIAO");
    const QString debts = QStringLiteral("QIAN_ZHANG_BIAO");
    const QString boolean = QStringLiteral("D_BOOLEAN");
    const QString money = QStringLiteral("D_MONEY");

    // Till options.
    addColumn(c, tillOptions, QStringLiteral("MO_LING_LEI_XING"), QStringLiteral("INTEGER"));
    addColumnAt(c, tillOptions, QStringLiteral("FU_SHU_XIAO_SHOU"), boolean, 6);
    addColumnAt(c, tillOptions, QStringLiteral("DI_YU_JIN_JIA"), boolean, 6);
    addColumnAt(c, tillOptions, QStringLiteral("XIAN_JIN_DENG_YING_FU"), boolean, 7);
    addColumnAt(c, tillOptions, QStringLiteral("ZHI_NENG_TI_SHI"), boolean, 8);
    addColumnAt(c, tillOptions, QStringLiteral("XIU_GAI_RI_QI"), boolean, 9);
    addColumnAt(c, tillOptions, QStringLiteral("HUI_YUAN_TOU_ZHI"), boolean, 10);
    addColumn(c, tillOptions, QStringLiteral("DENG_SHOU_YIN_YUAN"), boolean);
    addColumn(c, tillOptions, QStringLiteral("HUI_YUAN_BU_TI_SHI"), boolean);
    addColumn(c, tillOptions, QStringLiteral("SHU_LIANG_MO_LING"), boolean);
    addColumn(c, tillOptions, QStringLiteral("ZHI_JIE_DA_YIN"), boolean);
    addColumn(c, tillOptions, QStringLiteral("HUO_BI_GE_SHI"), QStringLiteral("VARCHAR(50)"));
    addColumn(c, tillOptions, QStringLiteral("SHU_LIANG_GE_SHI"), QStringLiteral("VARCHAR(50)"));

    createTableIfMissing(c, QStringLiteral("XIAO_SHOU_LAN_SHE_ZHI_BIAO"), kCreateXiaoShouLanSheZhi);

    createGeneratorIfMissing(c, QStringLiteral("S_JI_FEN_DUI_HUAN_BIAO_ID"));
    createTableIfMissing(c, QStringLiteral("JI_FEN_DUI_HUAN_BIAO"), kCreateJiFenDuiHuan);

    createGeneratorIfMissing(c, QStringLiteral("S_QIAN_ZHANG_BIAO_ID"));
    createTableIfMissing(c, debts, kCreateQianZhang);

    // Obsolete debt columns (their data is lost).
    if (Table_Exists(c, debts)) {
        for (const char* col : {"HUI_YUAN_KA_HAO", "YI_FU_JIN_E", "QIAN_KUAN_JIN_E", "ZHUANG_TAI", "BEI_ZHU"})
            if (Column_Exists(c, QString::fromLatin1(col), debts)) Drop_Column(c, QString::fromLatin1(col), debts);
    }
    addColumnAt(c, debts, QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("VARCHAR(255)"), 9);
    addColumnAt(c, debts, QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("VARCHAR(100)"), 10);
    addColumnAt(c, debts, QStringLiteral("SHOU_YIN_TAI"), QStringLiteral("VARCHAR(100)"), 11);

    addColumnAt(c, employees, QStringLiteral("Q_QIAN_ZHANG_XIAO_SHOU"), boolean, 30);
    addColumnAt(c, employees, QStringLiteral("Q_YING_SHOU_GUAN_LI"), boolean, 31);
    addColumnAt(c, employees, QStringLiteral("KAI_SHI_SHI_JIAN"), QStringLiteral("VARCHAR(20)"), 50);

    createGeneratorIfMissing(c, QStringLiteral("S_JIAO_BAN_BIAO_ID"));
    createTableIfMissing(c, QStringLiteral("JIAO_BAN_BIAO"), kCreateJiaoBan);
    createGeneratorIfMissing(c, QStringLiteral("S_DUO_JI_JIA_GE_BIAO_ID"));
    createTableIfMissing(c, QStringLiteral("DUO_JI_JIA_GE_BIAO"), kCreateDuoJiJiaGe);
    createGeneratorIfMissing(c, QStringLiteral("S_KUN_BANG_BIAO_ID"));
    createTableIfMissing(c, QStringLiteral("KUN_BANG_BIAO"), kCreateKunBang);

    const QString shifts = QStringLiteral("JIAO_BAN_BIAO");
    addColumnAt(c, shifts, QStringLiteral("KAI_SHI_SHI_JIAN"), QStringLiteral("TIME"), 9);
    addColumnAt(c, shifts, QStringLiteral("JIE_SHU_SHI_JIAN"), QStringLiteral("TIME"), 10);
    addColumnAt(c, shifts, QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("VARCHAR(255)"), 11);

    addColumnAt(c, employees, QStringLiteral("Q_SHOU_YIN_JIAO_BAN"), boolean, 35);
    addColumnAt(c, employees, QStringLiteral("Q_JIAO_BAN_GUAN_LI"), boolean, 36);
    addColumnAt(c, employees, QStringLiteral("Q_XIU_GAI_ZONG_JI"), boolean, 50);

    // Members: card dates before the note; then the note and the status last
    // but one, in that order. The two moves of every start run only when
    // they would change the order, so an ordered table sees no DDL.
    addColumnAt(c, members, QStringLiteral("KAI_KA_RI_QI"), QStringLiteral("DATE"),
                [&] { return pos(c, members, QStringLiteral("BEI_ZHU")) - 1; });
    addColumnAt(c, members, QStringLiteral("JIE_SHU_RI_QI"), QStringLiteral("DATE"),
                [&] { return pos(c, members, QStringLiteral("BEI_ZHU")) - 1; });
    {
        const int count = placedColumnCount(c, members);
        const QStringList before = columnOrder(c, members);
        QStringList after = before;
        simulateMove(after, QStringLiteral("BEI_ZHU"), count - 1);
        simulateMove(after, QStringLiteral("ZHUANG_TAI"), count - 1);
        if (after != before) {
            Set_Column_Position(c, QStringLiteral("BEI_ZHU"), members, count - 1);
            Set_Column_Position(c, QStringLiteral("ZHUANG_TAI"), members, placedColumnCount(c, members) - 1);
        }
    }

    const QString zero = QStringLiteral("0");
    addColumnAt(c, items, QStringLiteral("LI_RUN_LV"), money, 8, fillWith(items, zero));
    addColumnAt(c, items, QStringLiteral("KU_CUN_XIA_XIAN"), money, 14, fillWith(items, zero));
    addColumnAt(c, items, QStringLiteral("TI_CHENG"), money, 15, fillWith(items, zero));

    addColumnAt(c, saleLines, QStringLiteral("TI_CHENG_JIN_E"), money,
                [&] { return pos(c, saleLines, QStringLiteral("CHENG_BEN_JIN_E")) + 1; });

    addColumnAt(c, items, QStringLiteral("JI_FEN"), money, 16, fillWith(items, QStringLiteral(":JI_FEN_BI"), {0}));
    addColumnAt(c, items, QStringLiteral("SHI_XIAO_RI_QI"), QStringLiteral("DATE"), 17);

    // Stock write-offs.
    if (Column_Exists(c, QStringLiteral("YI_DONG_BIAN_HAO"), writeOffs))
        Drop_Column(c, QStringLiteral("YI_DONG_BIAN_HAO"), writeOffs);
    addColumnAt(c, writeOffs, QStringLiteral("ID1"), QStringLiteral("INTEGER"),
                [&] { return pos(c, writeOffs, QStringLiteral("ID")) + 1; });
    addColumnAt(c, writeOffs, QStringLiteral("DAN_WEI"), QStringLiteral("VARCHAR(255)"),
                [&] { return pos(c, writeOffs, QStringLiteral("PIN_MING")) + 1; });
    addColumnAt(c, writeOffs, QStringLiteral("GUI_GE"), QStringLiteral("VARCHAR(255)"),
                [&] { return pos(c, writeOffs, QStringLiteral("DAN_WEI")) + 1; });
    addColumnAt(c, writeOffs, QStringLiteral("DAN_JIA"), money,
                [&] { return pos(c, writeOffs, QStringLiteral("SHU_LIANG")) + 1; });
    addColumnAt(c, writeOffs, QStringLiteral("JIN_E"), money,
                [&] { return pos(c, writeOffs, QStringLiteral("DAN_JIA")) + 1; },
                {{}, {}, [&] {
                     Set_Column_Position(c, QStringLiteral("RI_QI"), writeOffs, Table_Column_Count(c, writeOffs) - 1);
                 }});

    addColumnAt(c, QStringLiteral("JI_FEN_DUI_HUAN_BIAO"), QStringLiteral("DUI_HUAN_SHU_LIANG"), money,
                [&] { return pos(c, QStringLiteral("JI_FEN_DUI_HUAN_BIAO"), QStringLiteral("DUI_HUAN_NEI_RONG")) + 1; });

    {
        const int wanted = pos(c, items, QStringLiteral("HUI_YUAN_JIA")) + 1;
        if (pos(c, items, QStringLiteral("PI_FA_JIA")) != wanted)
            Set_Column_Position(c, QStringLiteral("PI_FA_JIA"), items, wanted);
    }

    addColumnAt(c, members, QStringLiteral("MI_MA"), QStringLiteral("VARCHAR(100)"),
                [&] { return pos(c, members, QStringLiteral("KA_HAO")) + 1; });
    addColumnAt(c, members, QStringLiteral("JI_FEN_BI"), money,
                [&] { return pos(c, members, QStringLiteral("ZHE_KOU_LV")) + 1; }, fillWith(members, zero));

    addColumnAt(c, payments, QStringLiteral("XIAO_SHOU_YUAN"), QStringLiteral("VARCHAR(100)"),
                [&] { return pos(c, payments, QStringLiteral("SHI_JIAN")) - 1; });

    const QString pickLists = QStringLiteral("SHU_XING_BIAO");
    addColumnAt(c, pickLists, QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("Blob sub_type 1"),
                [&] { return pos(c, pickLists, QStringLiteral("GUO_JIA")) + 1; });
    addColumnAt(c, pickLists, QStringLiteral("SHOU_YIN_TAI"), QStringLiteral("Blob sub_type 1"),
                [&] { return pos(c, pickLists, QStringLiteral("GUO_JIA")) + 1; });

    createGeneratorIfMissing(c, QStringLiteral("S_PAN_DIAN_BIAO_ID"));
    createGeneratorIfMissing(c, QStringLiteral("S_PAN_DIAN_DAN_HAO_ID"));
    createTableIfMissing(c, QStringLiteral("PAN_DIAN_BIAO"), kCreatePanDian);

    addColumnAt(c, employees, QStringLiteral("Q_KU_CUN_YI_DONG"), boolean, 31);
    addColumnAt(c, employees, QStringLiteral("Q_KU_CUN_PAN_DIAN"), boolean, std::function<int()>(),
                {{}, {}, [&] { Set_Column_Position(c, QStringLiteral("Q_YING_SHOU_GUAN_LI"), employees, 33); }});

    // Column order checks of every start (a move to the place a column
    // already has is skipped by Set_Column_Position).
    if (pos(c, items, QStringLiteral("GONG_YING_SHANG")) != 6)
        Set_Column_Position(c, QStringLiteral("GONG_YING_SHANG"), items, pos(c, items, QStringLiteral("LEI_BIE")) + 1);
    if (pos(c, items, QStringLiteral("HUO_HAO")) != 4)
        Set_Column_Position(c, QStringLiteral("HUO_HAO"), items, pos(c, items, QStringLiteral("PIN_MING")) + 1);
    if (pos(c, purchases, QStringLiteral("HUO_HAO")) != 4)
        Set_Column_Position(c, QStringLiteral("HUO_HAO"), purchases, pos(c, purchases, QStringLiteral("PIN_MING")) + 1);
    if (pos(c, saleLines, QStringLiteral("HUO_HAO")) != 7)
        Set_Column_Position(c, QStringLiteral("HUO_HAO"), saleLines, pos(c, saleLines, QStringLiteral("PIN_MING")) + 1);

    if (!Table_Exists(c, QStringLiteral("ZHANG_HU_BIAO"))) {
        Create_Generator(c, QStringLiteral("S_ZHANG_HU_BIAO_ID"));
        exec(c, QString::fromLatin1(kCreateZhangHu));
    }
    // The old income table (with SHOU_RU) is replaced; its rows are lost.
    if (Column_Exists(c, QStringLiteral("SHOU_RU"), QStringLiteral("SHOU_ZHI_BIAO"))) {
        Drop_Generator(c, QStringLiteral("S_SHOU_ZHI_BIAO_ID"));
        Drop_Table(c, QStringLiteral("SHOU_ZHI_BIAO"));
    }
    struct Created { const char* table; const char* generator; const char* ddl; };
    const Created ledgers[] = {
        {"SHOU_ZHI_BIAO", "S_SHOU_ZHI_BIAO_ID", kCreateShouZhi},
        {"YING_SHOU_YING_FU_BIAO", "S_YING_SHOU_YING_FU_BIAO_ID", kCreateYingShouYingFu},
        {"HUI_YUAN_GUI_ZE_BIAO", "S_HUI_YUAN_GUI_ZE_BIAO_ID", kCreateHuiYuanGuiZe},
        {"LEI_BIE_GUI_ZE_BIAO", "S_LEI_BIE_GUI_ZE_BIAO_ID", kCreateLeiBieGuiZe},
    };
    for (const Created& t : ledgers) {
        if (Table_Exists(c, QString::fromLatin1(t.table))) continue;
        Create_Generator(c, QString::fromLatin1(t.generator));
        exec(c, QString::fromLatin1(t.ddl));
    }

    addColumnAt(c, items, QStringLiteral("JIAN_MA"), QStringLiteral("VARCHAR(100)"), 4);

    addColumnAt(c, items, QStringLiteral("ZHE_KOU_LV"), money, 13,
                {{}, {}, [] {
                     deleteLayoutFile(QStringLiteral("Privates/form_sales.DBGrid_Sales.ini"));
                     deleteLayoutFile(QStringLiteral("Privates/form_select_item.DBGrid_SHANG_PIN_BIAO.ini"));
                 }});

    // The steps below reset every saved grid layout: the layouts go before
    // the step is done, so that a start cut short after it has no layout of
    // the old columns left either.
    if (addColumnAt(c, members, QStringLiteral("JIAN_MA"), QStringLiteral("VARCHAR(100)"), 4,
                    {{}, {}, [] {
                         deleteLayoutFile(QStringLiteral("Privates/form_members.DBGrid_HUI_YUAN_BIAO.ini"));
                         deleteLayoutFile(QStringLiteral("Privates/form_select_member.DBGrid_HUI_YUAN_BIAO.ini"));
                         Delete_Saved_Grid_Layouts();
                     }})) {
        reconnect(c);
        resetGridLayouts = true;
    }

    // Each step of several columns runs while any of its columns is missing.
    const auto anyMissing = [&](const QString& table, std::initializer_list<const char*> columns) {
        if (!Table_Exists(c, table)) return false;
        for (const char* column : columns)
            if (!Column_Exists(c, QString::fromLatin1(column), table)) return true;
        return false;
    };
    if (Table_Exists(c, tillOptions)
        && (anyMissing(tillOptions, {"SHUI_LV_LEI_XING", "JI_SUAN_MO_SHI"})
            || anyMissing(employees, {"Q_XI_TONG_RI_ZHI"}))) {
        Delete_Saved_Grid_Layouts();
        addColumn(c, tillOptions, QStringLiteral("SHUI_LV_LEI_XING"), boolean);
        addColumn(c, tillOptions, QStringLiteral("JI_SUAN_MO_SHI"), boolean);
        addColumnAt(c, employees, QStringLiteral("Q_XI_TONG_RI_ZHI"), boolean, 32);
        reconnect(c);
        resetGridLayouts = true;
    }

    if (anyMissing(purchases, {"ZHE_KOU_LV", "ZHE_KOU_E", "FEE", "SHI_SHOU_JIN_E"})) {
        Delete_Saved_Grid_Layouts();
        addColumnAt(c, purchases, QStringLiteral("ZHE_KOU_LV"), money, 11, fillWith(purchases, zero));
        addColumnAt(c, purchases, QStringLiteral("ZHE_KOU_E"), money, 12, fillWith(purchases, zero));
        addColumnAt(c, purchases, QStringLiteral("FEE"), money, 13, fillWith(purchases, zero));
        addColumnAt(c, purchases, QStringLiteral("SHI_SHOU_JIN_E"), money, 14,
                    fillWith(purchases, QStringLiteral("JIN_E")));
        reconnect(c);
        resetGridLayouts = true;
    }

    if (resetGridLayouts) Delete_Saved_Grid_Layouts();

    addColumnAt(c, employees, QStringLiteral("Q_FA_SONG_DUAN_XIN"), boolean, 32);
    addColumnAt(c, employees, QStringLiteral("Q_XIAN_SHI_JIN_JIA"), boolean, 33);

    // Warehouse columns.
    const QString warehouse = QStringLiteral("CANG_KU");
    const QString v100 = QStringLiteral("VARCHAR(100)");
    struct After { const char* table; const char* column; };
    const After warehouseAfter[] = {
        {"SHANG_PIN_BIAO", "ZHUANG_TAI"}, {"XIAO_SHOU_BIAO", "RI_QI"}, {"JIN_HUO_BIAO", "JING_SHOU_REN"},
        {"PAN_DIAN_BIAO", "CAO_ZUO_YUAN"}, {"YI_DONG_BIAO", "YUAN_YIN"}, {"ZHI_FU_BIAO", "SHI_JIAN"},
        {"SONG_HUO_BIAO", "YUN_SONG_RI_QI"},
    };
    for (const After& a : warehouseAfter) {
        const QString table = QString::fromLatin1(a.table);
        const QString column = QString::fromLatin1(a.column);
        addColumnAt(c, table, warehouse, v100, [&] { return pos(c, table, column) + 1; });
    }
    addColumnAt(c, writeOffs, QStringLiteral("CAO_ZUO_YUAN"), v100, 12);

    if (!Table_Exists(c, QStringLiteral("CANG_KU_BIAO"))) {
        Create_Generator(c, QStringLiteral("S_CANG_KU_BIAO_ID"));
        exec(c, QString::fromLatin1(kCreateCangKu));
    }
    if (!Table_Exists(c, QStringLiteral("DIAO_BO_BIAO"))) {
        Create_Generator(c, QStringLiteral("S_DIAO_BO_BIAO_ID"));
        Create_Generator(c, QStringLiteral("S_DIAO_BO_BIAO_DAN_HAO_ID"));
        exec(c, QString::fromLatin1(kCreateDiaoBo));
    }
    // Runs once per database: the run that creates the unpack rules sets every
    // item's expiry date to "never".
    // The table is made last: a start cut short before it does the move and
    // the dates again (the same values), one after it finds the step done.
    if (!Table_Exists(c, QStringLiteral("CHAI_LING_BIAO"))) {
        Create_Generator(c, QStringLiteral("S_CHAI_LING_BIAO_ID"));
        // Moved once, from before the warehouse (a second move would not land
        // where the first did).
        if (pos(c, items, QStringLiteral("SHI_XIAO_RI_QI")) < pos(c, items, warehouse))
            Set_Column_Position(c, QStringLiteral("SHI_XIAO_RI_QI"), items, pos(c, items, warehouse) + 1);
        exec(c, QStringLiteral("UPDATE SHANG_PIN_BIAO SET SHI_XIAO_RI_QI=:SHI_XIAO_RI_QI"), {QDate(9999, 12, 31)});
        exec(c, QString::fromLatin1(kCreateChaiLing));
    }
    addColumnAt(c, QStringLiteral("CHAI_LING_BIAO"), warehouse, v100, 5);

    // The note column of payments and sale lines is renamed once; a rename
    // already done is not tried again, and any error here is ignored.
    for (const char* table : {"ZHI_FU_BIAO", "XIAO_SHOU_BIAO"}) {
        try {
            const QString t = QString::fromLatin1(table);
            if (Column_Exists(c, QStringLiteral("BEI_ZHU"), t) && !Column_Exists(c, QStringLiteral("BEI_ZHU1"), t))
                exec(c, QStringLiteral("alter table %1 alter bei_zhu to bei_zhu1").arg(t.toLower()));
        } catch (const DbError&) {
        }
    }

    createTableIfMissing(c, QStringLiteral("ER_WEI_MA_BIAO"), kCreateErWeiMa);
    createTableIfMissing(c, Lookup_Sql::Returned_Lines_Table, kCreateTuiHuoHang);

    // Whether a purchase row's stock was applied (0: saved with the stock box
    // unticked; NULL, every older row: applied). Always the last column.
    addColumn(c, purchases, QStringLiteral("GENG_XIN_KU_CUN"), boolean);

    upgradeDeliveredReceiptTemplate(c);

    // The document writers' turn; its one row is written by a one-time step
    // below.
    createTableIfMissing(c, QLatin1String(Document_Turn_Table), kCreateDanJuPaiDui);
    // The documents' marks.
    createTableIfMissing(c, QLatin1String(Document_Mark_Table), kCreateDanJuBiaoJi);

    // An older upgrade added these columns and filled them apart: one that
    // was cut between the two left NULL in the rows of the day. The fill
    // runs once more, where it is still missing.
    {
        QList<Once_Step> fills;
        if (Column_Exists(c, QStringLiteral("LI_RUN_LV"), items))
            fills << Once_Step{QStringLiteral("FILL_SHANG_PIN_BIAO_LI_RUN_LV"),
                               QStringLiteral("UPDATE SHANG_PIN_BIAO SET LI_RUN_LV=0 WHERE LI_RUN_LV IS NULL")};
        if (Column_Exists(c, QStringLiteral("JI_FEN_BI"), members))
            fills << Once_Step{QStringLiteral("FILL_HUI_YUAN_BIAO_JI_FEN_BI"),
                               QStringLiteral("UPDATE HUI_YUAN_BIAO SET JI_FEN_BI=0 WHERE JI_FEN_BI IS NULL")};
        fills << Once_Step{QStringLiteral("FILL_DAN_JU_PAI_DUI_BIAO"),
                           QStringLiteral("UPDATE OR INSERT INTO %1 (ID) VALUES (1) MATCHING (ID)")
                               .arg(QLatin1String(Document_Turn_Table))};
        runOnce(c, fills);
    }

    {
        const int made = triggerTablesMade(c);
        ensureItemSearchTable(c, made);
        ensureReceiptRows(c, made);
    }

    // Every document number unique (core/document_number_upgrade.h).
    Document_Numbers::Ensure_Unique_Document_Numbers(c, [&c](const QString& ddl) { makeIndex(c, ddl, true); });

    // The user of the free statements of non-administrators: last but for
    // the indexes, so that it may read every table made above (a table
    // dropped and made again under its old name included).
    Ensure_Reader_User(c, Sql_Schema_Generation() != definitionsAtStart);

    Ensure_Lookup_Indexes(c);
}

} // namespace

bool Item_Search_Table_Ready(Connection& c)
{
    if (!Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO")) || !Table_Exists(c, Lookup_Sql::Item_Search_Table))
        return false;
    // While the index is checked (after a session that did not end) its
    // search rows are checked too: no search starts from them until then.
    const QString checked = Table_Exists(c, Lookup_Sql::Upgrade_Progress_Table)
                                ? QStringLiteral(" and not exists (select 1 from %1 where BU_ZHOU = '%2')")
                                      .arg(Lookup_Sql::Upgrade_Progress_Table, Lookup_Sql::Item_Fragments_Check_Step)
                                : QString();
    return Sql_Value(c, QStringLiteral("select 1 from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?") + checked,
                     {Lookup_Sql::Item_Search_Table_Fill_Step})
        .isValid();
}

Item_Index Item_Fragments_State(Connection& c)
{
    if (!Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"))) return Item_Index::Missing;
    // The usual answer in one plain read: the mark of a whole fill, the
    // tables and indexes from the kept catalogue.
    if (indexTablesKept(c) && Item_Fragments_Whole(c)) return Item_Index::Whole;
    QStringList names = indexNames();
    names << Lookup_Sql::Item_Search_Table_Fill_Step << Lookup_Sql::Item_Fragments_Fill_Step;
    const QSet<QString> present = namesPresent(c, names);
    names.removeLast();
    for (const QString& name : names)
        if (!present.contains(name)) return Item_Index::Missing;
    return present.contains(Lookup_Sql::Item_Fragments_Fill_Step) ? Item_Index::Whole : Item_Index::Filling;
}

bool Item_Fragments_Ready(Connection& c) { return Item_Fragments_State(c) != Item_Index::Missing; }

void Drop_Item_Search_Index(Connection& c)
{
    Forget_Catalogue(c);
    const QStringList quantityIndexes = {QStringLiteral("SHANG_PIN_BIAO_KU_CUN"), QStringLiteral("SHANG_PIN_KU_CUN_XIAO_SHU"),
                                         QStringLiteral("SHANG_PIN_XIAO_SHOU_XIAO_SHU")};
    const QSet<QString> present = namesPresent(c, indexNames() + quantityIndexes);
    auto drop = [&](const QString& kind, const QString& name) {
        if (present.contains(name)) exec(c, QStringLiteral("DROP %1 %2").arg(kind, name));
    };
    drop(QStringLiteral("TRIGGER"), QLatin1String(kFragmentTrigger));
    drop(QStringLiteral("TRIGGER"), QLatin1String(kNumberFragmentTrigger));
    drop(QStringLiteral("PROCEDURE"), QLatin1String(kFragmentChange));
    drop(QStringLiteral("PROCEDURE"), QLatin1String(kNumberFragmentChange));
    drop(QStringLiteral("PROCEDURE"), Lookup_Sql::Item_Quantity_Match_Procedure);
    for (const QString& table : {Lookup_Sql::Item_Fragment_Table, Lookup_Sql::Item_Number_Fragment_Table,
                                 Lookup_Sql::Item_Bit_Table, Lookup_Sql::Upgrade_Progress_Table})
        drop(QStringLiteral("TABLE"), table);
    for (const QString& index : quantityIndexes) drop(QStringLiteral("INDEX"), index);
    if (Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO")))
        exec(c, QStringLiteral("delete from SHENG_JI_JI_LU_BIAO where BU_ZHOU in (?, ?, ?)"),
             {QLatin1String(kBitsFill), Lookup_Sql::Item_Fragments_Fill_Step, Item_Quantity_Match_Record});
    Forget_Catalogue(c);
    Sql_Schema_Changed();
}

QList<Lookup_Index> Lookup_Indexes()
{
    // Expressions as the look-up statements (lookup_sql.h) compare them.
    auto idx = [](const char* name, const char* table, const char* expression) {
        return Lookup_Index{QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(expression)};
    };
    return {
        // Items: code, barcode, name.
        idx("SHANG_PIN_BIAO_UPPER_TIAO_MA", "SHANG_PIN_BIAO", "UPPER(TIAO_MA)"),
        idx("SHANG_PIN_BIAO_UPPER_ID", "SHANG_PIN_BIAO", "UPPER(ID)"),
        idx("SHANG_PIN_BIAO_UPPER_PIN_MING", "SHANG_PIN_BIAO", "UPPER(PIN_MING)"),
        // The live hit list's prefix passes with the pinyin search on.
        idx("SHANG_PIN_BIAO_UPPER_JIAN_MA", "SHANG_PIN_BIAO", "UPPER(JIAN_MA)"),
        idx("SHANG_PIN_BIAO_UPPER_HUO_HAO", "SHANG_PIN_BIAO", "UPPER(HUO_HAO)"),
        idx("DUO_JI_JIA_GE_UPPER_ID1", "DUO_JI_JIA_GE_BIAO", "UPPER(ID1)"),
        // The item list's category filter (LEI_BIE = ?).
        idx("SHANG_PIN_BIAO_LEI_BIE", "SHANG_PIN_BIAO", "LEI_BIE"),
        // Members: card, phone, name; gift cards by number.
        idx("HUI_YUAN_BIAO_UPPER_KA_HAO", "HUI_YUAN_BIAO", "UPPER(KA_HAO)"),
        idx("HUI_YUAN_BIAO_UPPER_DIAN_HUA", "HUI_YUAN_BIAO", "UPPER(DIAN_HUA)"),
        idx("HUI_YUAN_BIAO_UPPER_XING_MING", "HUI_YUAN_BIAO", "UPPER(XING_MING)"),
        idx("LI_PIN_KA_BIAO_UPPER_KA_HAO", "LI_PIN_KA_BIAO", "UPPER(KA_HAO)"),
        // Sale lines: receipt number, date, time, member card.
        idx("XIAO_SHOU_BIAO_LIU_SHUI_HAO", "XIAO_SHOU_BIAO", "LIU_SHUI_HAO"),
        Lookup_Index{QStringLiteral("XIAO_SHOU_BIAO_LSH_DESC"), QStringLiteral("XIAO_SHOU_BIAO"),
                     QStringLiteral("LIU_SHUI_HAO"), true},
        // A till's lines (the sales window's last receipt number).
        idx("XIAO_SHOU_BIAO_UPPER_SYT", "XIAO_SHOU_BIAO", "UPPER(SHOU_YIN_TAI)"),
        idx("XIAO_SHOU_BIAO_RI_QI", "XIAO_SHOU_BIAO", "RI_QI"),
        idx("XIAO_SHOU_BIAO_SHI_JIAN", "XIAO_SHOU_BIAO", "SHI_JIAN"),
        idx("XIAO_SHOU_BIAO_UPPER_KA_HAO", "XIAO_SHOU_BIAO", "UPPER(HUI_YUAN_KA_HAO)"),
        // Payments: the same.
        idx("ZHI_FU_BIAO_LIU_SHUI_HAO", "ZHI_FU_BIAO", "LIU_SHUI_HAO"),
        idx("ZHI_FU_BIAO_RI_QI", "ZHI_FU_BIAO", "RI_QI"),
        idx("ZHI_FU_BIAO_SHI_JIAN", "ZHI_FU_BIAO", "SHI_JIAN"),
        idx("ZHI_FU_BIAO_UPPER_KA_HAO", "ZHI_FU_BIAO", "UPPER(HUI_YUAN_KA_HAO)"),
        // The item picker: a category, the list by units sold (highest first).
        idx("SHANG_PIN_BIAO_UPPER_LEI_BIE", "SHANG_PIN_BIAO", "UPPER(LEI_BIE)"),
        Lookup_Index{QStringLiteral("SHANG_PIN_BIAO_XIAO_SHOU_DESC"), QStringLiteral("SHANG_PIN_BIAO"),
                     QStringLiteral("XIAO_SHOU_SHU_LIANG"), true},
        // The containing search's walk over the values of the quantities it
        // searches and over their decimal parts (core/item_fragments.h;
        // units sold on the index above). A sale changes a decimal part's
        // key only where the quantity sold is not whole.
        idx("SHANG_PIN_BIAO_KU_CUN", "SHANG_PIN_BIAO", "KU_CUN_SHU_LIANG"),
        idx("SHANG_PIN_KU_CUN_XIAO_SHU", "SHANG_PIN_BIAO", "KU_CUN_SHU_LIANG - TRUNC(KU_CUN_SHU_LIANG)"),
        idx("SHANG_PIN_XIAO_SHOU_XIAO_SHU", "SHANG_PIN_BIAO", "XIAO_SHOU_SHU_LIANG - TRUNC(XIAO_SHOU_SHU_LIANG)"),
        // Unpack rules by big and small barcode.
        idx("CHAI_LING_UPPER_DA_TIAO_MA", "CHAI_LING_BIAO", "UPPER(DA_TIAO_MA)"),
        idx("CHAI_LING_UPPER_XIAO_TIAO_MA", "CHAI_LING_BIAO", "UPPER(XIAO_TIAO_MA)"),
        // Debts by time stamp (the day's takings) and by receipt (voids,
        // reprints); deliveries by receipt.
        idx("QIAN_ZHANG_BIAO_SHI_JIAN", "QIAN_ZHANG_BIAO", "SHI_JIAN"),
        idx("QIAN_ZHANG_BIAO_YE_WU_HAO_MA", "QIAN_ZHANG_BIAO", "YE_WU_HAO_MA"),
        idx("SONG_HUO_BIAO_LIU_SHUI_HAO", "SONG_HUO_BIAO", "LIU_SHUI_HAO"),
        // Point redemptions: member card (re-keyed with the member's card).
        idx("JI_FEN_DUI_HUAN_UPPER_KA_HAO", "JI_FEN_DUI_HUAN_BIAO", "UPPER(KA_HAO)"),
        // Purchase lines: order number and time; supplier names, which every
        // supplier rename compares in items, purchase and sale lines.
        idx("JIN_HUO_BIAO_PI_CI_RI_QI", "JIN_HUO_BIAO", "PI_CI_RI_QI"),
        idx("JIN_HUO_BIAO_SHI_JIAN", "JIN_HUO_BIAO", "SHI_JIAN"),
        idx("SHANG_PIN_BIAO_GYS_UPPER", "SHANG_PIN_BIAO", "UPPER(GONG_YING_SHANG)"),
        idx("JIN_HUO_BIAO_GYS_UPPER", "JIN_HUO_BIAO", "UPPER(GONG_YING_SHANG)"),
        // The supplier boxes of the purchase list and supply records.
        idx("JIN_HUO_BIAO_GONG_YING_SHANG", "JIN_HUO_BIAO", "GONG_YING_SHANG"),
        idx("XIAO_SHOU_BIAO_GYS_UPPER", "XIAO_SHOU_BIAO", "UPPER(GONG_YING_SHANG)"),
        // Count sheets and transfers: the rows of one sheet by its number.
        idx("PAN_DIAN_BIAO_DAN_HAO", "PAN_DIAN_BIAO", "DAN_HAO"),
        idx("DIAO_BO_BIAO_DAN_HAO", "DIAO_BO_BIAO", "DAN_HAO"),
        // Promo codes by name (the till and the duplicate check of the codes window).
        idx("YOU_HUI_MA_UPPER_MING_CHENG", "YOU_HUI_MA_BIAO", "UPPER(MING_CHENG)"),
        // Hand-overs and income and expense entries by business date.
        idx("JIAO_BAN_BIAO_RI_QI", "JIAO_BAN_BIAO", "RI_QI"),
        idx("SHOU_ZHI_BIAO_RI_QI", "SHOU_ZHI_BIAO", "RI_QI"),
        // The statistics window's last purchase of a report row's item.
        idx("JIN_HUO_BIAO_UPPER_TIAO_MA", "JIN_HUO_BIAO", "UPPER(TIAO_MA)"),
        // Purchase lines by item name (type-ahead boxes) and by date (the
        // purchase list's month).
        idx("JIN_HUO_BIAO_UPPER_PIN_MING", "JIN_HUO_BIAO", "UPPER(PIN_MING)"),
        idx("JIN_HUO_BIAO_RI_QI", "JIN_HUO_BIAO", "RI_QI"),
        // The debts window: a debtor's debts and repayments by name.
        idx("QIAN_ZHANG_BIAO_UPPER_KE_HU", "QIAN_ZHANG_BIAO", "UPPER(KE_HU_XING_MING)"),
        // The item sales records: the lines of one barcode, newest first.
        idx("XIAO_SHOU_BIAO_UPPER_TIAO_MA", "XIAO_SHOU_BIAO", "UPPER(TIAO_MA)"),
        Lookup_Index{QStringLiteral("XIAO_SHOU_BIAO_SHI_JIAN_DESC"), QStringLiteral("XIAO_SHOU_BIAO"),
                     QStringLiteral("SHI_JIAN"), true},
        // The returns of a sold line (a receipt loaded for a return).
        idx("TUI_HUO_HANG_BIAO_YUAN_ID", "TUI_HUO_HANG_BIAO", "YUAN_ID"),
    };
}

QString Lookup_Index_Ddl(const Lookup_Index& i)
{
    // An expression (with a bracket) takes a computed-by index.
    if (i.expression.contains(QLatin1Char('(')))
        return QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (%3)").arg(i.name, i.table, i.expression);
    if (i.descending) return QStringLiteral("CREATE DESCENDING INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.expression);
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.expression);
}

int Ensure_Lookup_Indexes(Connection& c, const QStringList& names)
{
    int created = 0;
    for (const Lookup_Index& i : Lookup_Indexes()) {
        if (!names.isEmpty() && !names.contains(i.name)) continue;
        if (!Table_Exists(c, i.table) || Index_Exists(c, i.name)) continue;
        const QString ddl = Lookup_Index_Ddl(i);
        try {
            makeIndex(c, ddl);
            ++created;
        } catch (const DbError&) {
            // Another till holds the table: the look-ups still work, only
            // slower, and the next start tries again.
        }
    }
    return created;
}

Upgrade_Stop_Watch::Upgrade_Stop_Watch(std::function<void(const Upgrade_Stop&)> told) { stopTold() = std::move(told); }

Upgrade_Stop_Watch::~Upgrade_Stop_Watch() { stopTold() = nullptr; }

QString Upgrade_Stop_Text(const Upgrade_Stop& stop)
{
    if (stop.over || stop.seconds < 1) return QString();
    static const QHash<QString, QString> names{{QStringLiteral("SHANG_PIN_BIAO"), QStringLiteral("商品")},
                                               {QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("销售明细")},
                                               {QStringLiteral("ZHI_FU_BIAO"), QStringLiteral("收款记录")},
                                               {QStringLiteral("HUI_YUAN_BIAO"), QStringLiteral("会员")},
                                               {QStringLiteral("JIN_HUO_BIAO"), QStringLiteral("进货明细")},
                                               {QStringLiteral("LI_PIN_KA_BIAO"), QStringLiteral("礼品卡")},
                                               {QStringLiteral("DUO_JI_JIA_GE_BIAO"), QStringLiteral("多级价格")}};
    const int seconds = int(stop.seconds + 0.5);
    const QString time = seconds < 120 ? QStringLiteral("%1 秒").arg(seconds) : QStringLiteral("%1 分钟").arg((seconds + 30) / 60);
    return QStringLiteral("正在升级数据库：为%1（%2 行）建立索引，约需 %3。这一步要独占数据库，期间不能收银，请稍候...")
        .arg(names.value(stop.table.toUpper(), QStringLiteral("数据表")))
        .arg(QLocale(QLocale::English).toString(stop.rows))
        .arg(time);
}

void Delete_Saved_Grid_Layouts()
{
    const QStringList names = Find_Files(Program_Path(QStringLiteral("privates")), QStringLiteral(".ini"));
    for (const QString& name : names) {
        const QString lower = name.toLower();
        if (!lower.contains(QLatin1String("dbgrid_"))) continue;
        const QString path = Program_Path(QStringLiteral("privates/") + lower + QStringLiteral(".ini"));
        if (QFileInfo(path).isFile()) QFile::remove(path);
    }
}

void Upgrade_Schema(Connection& c, bool* resetGridLayouts)
{
    bool reset = resetGridLayouts ? *resetGridLayouts : false;
    // The catalogue is read afresh for the upgrade (another till may have
    // changed a definition since it was read).
    Forget_Catalogue(c);
    const quint64 before = Sql_Schema_Generation();
    struct Keep {
        Connection& c; bool* out; bool& value;
        ~Keep()
        {
            if (out) *out = value;
            // What was known about the tables' columns may be out of date now
            // (also after a step that failed half-way, or a change by another
            // attachment); the catalogue the upgrade has just kept current
            // stays so.
            const quint64 now = Sql_Schema_Generation();
            Sql_Schema_Changed();
            Keep_Catalogue_Across(c, now);
        }
    } keep{c, resetGridLayouts, reset};
    upgrade(c, reset);
    // The order checks of one pass can still find work that a pass over the
    // result would do (the item code column behind the name): when this pass
    // changed any definition, run the steps once more, so that the next start
    // of any till finds nothing to change.
    if (Sql_Schema_Generation() != before) upgrade(c, reset);
}
