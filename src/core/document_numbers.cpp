/*
 * Describes each kind of number by its generator, table and column, and builds from that the
 * statements that read the highest stored number and the definitions by which Firebird refuses a
 * duplicate. A refusal travels back the other way: its text is matched against the index, key and
 * table names used here, which gives the kind whose generator has fallen behind. Highest_Stored
 * feeds Move_Past_Stored, which Next_Free runs before it draws. Nothing is cached but constant
 * descriptions and patterns; the numbers themselves are read from the database each time.
 */
#include "core/document_numbers.h"

#include "core/db_helpers.h"
#include "core/sql.h"

#include <QRegularExpression>

namespace Document_Numbers {

// These names serve both the definitions below and the search through the engine's error text in
// Taken_Kind_Of_Text. After a rename, a database that already has the index or key under the old
// name would report duplicates that are no longer recognised.
const QString Receipt_Index = QStringLiteral("ZHI_FU_BIAO_DAN_HAO_WEI_YI");
const QString Number_Table = QStringLiteral("DAN_JU_HAO_BIAO");
const QString Number_Table_Key = QStringLiteral("DAN_JU_HAO_BIAO_WEI_YI");
const QString Numbers_Clash_Text =
    QStringLiteral("单据号一再与其他收银台同时保存的单据相同，本单没有保存，请稍后再保存一次。");

namespace {

// A sale's receipt number on its payment row; NULL on every other row.
const char* const Sale_Number = "IIF(YE_WU_LEI_XING = 0 AND LIU_SHUI_HAO > 0, LIU_SHUI_HAO, NULL)";

// Firebird's SQLCODE of a duplicate in a unique key or index.
constexpr int Sqlcode_Duplicate = -803;

Document_Number_Kind kind(const char* generator, const char* table, const char* column, Document_Number_Kind::Unique unique,
                          const char* caption)
{
    // Only the caption holds Chinese text and needs UTF-8; the database names are plain ASCII.
    return Document_Number_Kind{QString::fromLatin1(generator), QString::fromLatin1(table), QString::fromLatin1(column),
                                unique, QString::fromUtf8(caption)};
}

} // namespace

const Document_Number_Kind& Receipt()
{
    static const Document_Number_Kind k =
        kind("LIU_SHUI_HAO", "ZHI_FU_BIAO", "LIU_SHUI_HAO", Document_Number_Kind::Unique::Receipt_Index, "小票号");
    return k;
}

const Document_Number_Kind& Purchase()
{
    static const Document_Number_Kind k =
        kind("PI_CI", "JIN_HUO_BIAO", "PI_CI_RI_QI", Document_Number_Kind::Unique::Number_Table, "进货单号");
    return k;
}

const Document_Number_Kind& Count_Sheet()
{
    static const Document_Number_Kind k =
        kind("PAN_DIAN_DAN_HAO", "PAN_DIAN_BIAO", "DAN_HAO", Document_Number_Kind::Unique::Number_Table, "盘点单号");
    return k;
}

const Document_Number_Kind& Transfer()
{
    static const Document_Number_Kind k =
        kind("DIAO_BO_BIAO_DAN_HAO", "DIAO_BO_BIAO", "DAN_HAO", Document_Number_Kind::Unique::Number_Table, "调拔单号");
    return k;
}

QList<Document_Number_Kind> Line_Kinds() { return {Purchase(), Count_Sheet(), Transfer()}; }

// A duplicate id in a table missing from this list gets no kind from Taken_Kind_Of_Text. A table
// whose ids documents begin to draw has to be added here, in upper case, as the name in the
// engine's text is compared exactly.
const QStringList& Id_Tables()
{
    static const QStringList tables{
        // Ids a document keeps across its sends (Document_Send::Number).
        QStringLiteral("SHANG_PIN_BIAO"), QStringLiteral("HUI_YUAN_BIAO"), QStringLiteral("GONG_YING_SHANG_BIAO"),
        QStringLiteral("YI_DONG_BIAO"), QStringLiteral("QIAN_ZHANG_BIAO"), QStringLiteral("JIAO_BAN_BIAO"),
        QStringLiteral("SHOU_ZHI_BIAO"), QStringLiteral("JI_FEN_DUI_HUAN_BIAO"),
        // Ids drawn in the transaction that stores them.
        QStringLiteral("ZHANG_HU_BIAO"), QStringLiteral("CANG_KU_BIAO"), QStringLiteral("SHUI_LV_BIAO"),
        QStringLiteral("JIN_HUO_BIAO"), QStringLiteral("PAN_DIAN_BIAO"), QStringLiteral("DIAO_BO_BIAO"),
        QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("ZHI_FU_BIAO"), QStringLiteral("SONG_HUO_BIAO"),
    };
    return tables;
}

Document_Number_Kind Id_Of(const QString& table)
{
    // Kinds are compared by generator, case included, so hui_yuan_biao has to become HUI_YUAN_BIAO
    // to equal the kind found from an engine error.
    const QString t = table.trimmed().toUpper();
    return Document_Number_Kind{t, t, QStringLiteral("ID"), Document_Number_Kind::Unique::Primary_Key, QString()};
}

qint64 Next_Document_Number(Connection& c, const Document_Number_Kind& kind)
{
    return Next_Generator_Id(c, kind.generator);
}

// Both columns form the key, so purchase order 57 and transfer 57 can stand side by side while a
// second purchase order 57 is refused.
QString Number_Table_Ddl()
{
    // Descending: a kind's highest number is the first key of its range.
    return QStringLiteral("CREATE TABLE %1 (SHENG_CHENG_QI VARCHAR(31) NOT NULL, DAN_HAO INTEGER NOT NULL, "
                          "SHI_JIAN TIMESTAMP, CONSTRAINT %2 PRIMARY KEY (SHENG_CHENG_QI, DAN_HAO) "
                          "USING DESCENDING INDEX %2)")
        .arg(Number_Table, Number_Table_Key);
}

// Firebird admits many NULL keys to a unique index, so the rows Sale_Number turns into NULL do not
// clash with each other although they share the table with the sales.
QString Receipt_Index_Ddl()
{
    // Descending: the highest number is the index's first key.
    return QStringLiteral("CREATE UNIQUE DESCENDING INDEX %1 ON ZHI_FU_BIAO COMPUTED BY (%2)")
        .arg(Receipt_Index, QLatin1String(Sale_Number));
}

QString Highest_Stored_Sql(const Document_Number_Kind& kind)
{
    switch (kind.unique) {
    case Document_Number_Kind::Unique::Receipt_Index:
        // Repeats the expression of the index definition, since Firebird uses an expression index
        // only where the query has the same expression.
        return QStringLiteral("select max(%1) from ZHI_FU_BIAO").arg(QLatin1String(Sale_Number));
    case Document_Number_Kind::Unique::Number_Table:
        // The generator's part is one of the kinds' own names, never typed.
        return QStringLiteral("select first 1 DAN_HAO from %1 where SHENG_CHENG_QI = '%2' "
                              "order by SHENG_CHENG_QI desc, DAN_HAO desc")
            .arg(Number_Table, kind.generator);
    case Document_Number_Kind::Unique::Primary_Key:
        break;
    }
    return QStringLiteral("select max(%1) from %2").arg(kind.column, kind.table);
}

qint64 Highest_Stored(Connection& c, const Document_Number_Kind& kind)
{
    // Before the upgrade made the table of the numbers, the lines hold them.
    if (kind.unique == Document_Number_Kind::Unique::Number_Table && !Table_Exists(c, Number_Table)) {
        if (!Table_Exists(c, kind.table)) return 0;
        // On an empty table max gives NULL, which toLongLong turns into 0.
        return Sql_Value(c, QStringLiteral("select max(%1) from %2").arg(kind.column, kind.table)).toLongLong();
    }
    if (!Table_Exists(c, kind.unique == Document_Number_Kind::Unique::Number_Table ? Number_Table : kind.table)) return 0;
    return Sql_Value(c, Highest_Stored_Sql(kind)).toLongLong();
}

qint64 Move_Past_Stored(Connection& c, const Document_Number_Kind& kind)
{
    const qint64 highest = Highest_Stored(c, kind);
    const qint64 current = Current_Generator_Id(c, kind.generator);
    if (highest <= current) return current;
    qWarning("the generator S_%s_ID stood at %lld, below the highest number stored, %lld: moved past it",
             qPrintable(kind.generator), current, highest);
    // The step is relative: with 120 stored and the generator at 100 it adds 20 and returns 120,
    // so the next draw gives 121. Two tills that both read 100 add 20 twice and reach 140, which
    // leaves a gap in the numbers but repeats none.
    return Sql_Value(c, QStringLiteral("select GEN_ID(S_%1_ID, %2) from RDB$DATABASE").arg(kind.generator).arg(highest - current))
        .toLongLong();
}

qint64 Next_Free(Connection& c, const Document_Number_Kind& kind)
{
    Move_Past_Stored(c, kind);
    return Next_Document_Number(c, kind);
}

std::optional<Document_Number_Kind> Taken_Kind_Of_Text(const QString& engineText, const QString& nativeCode)
{
    bool ok = false;
    // An empty or non-numeric code converts to 0 and ends here too. The code tells only that
    // something was a duplicate; the names in the text tell what.
    if (nativeCode.trimmed().toInt(&ok) != Sqlcode_Duplicate || !ok) return std::nullopt;
    if (engineText.contains(Receipt_Index, Qt::CaseInsensitive)) return Receipt();
    if (engineText.contains(Number_Table_Key, Qt::CaseInsensitive)) {
        // The generator is read from the refused key: "SHENG_CHENG_QI" = 'PI_CI' leads to
        // Purchase(). The pattern takes only capitals and underscores, so a line kind whose
        // generator name holds a digit would not be found.
        static const QRegularExpression generator(QStringLiteral("\"SHENG_CHENG_QI\"\\s*=\\s*'([A-Z_]+)'"));
        const QRegularExpressionMatch m = generator.match(engineText);
        if (!m.hasMatch()) return std::nullopt;
        for (const Document_Number_Kind& k : Line_Kinds())
            if (k.generator == m.captured(1)) return k;
        return std::nullopt;
    }
    // A row's id: "violation of PRIMARY or UNIQUE KEY constraint ... on
    // table "T"", "Problematic key value is ("ID" = 5)".
    static const QRegularExpression idKey(
        QStringLiteral("on table \"([A-Z0-9_$]+)\"[\\s\\S]*Problematic key value is \\(\"ID\" = "));
    const QRegularExpressionMatch m = idKey.match(engineText);
    // The refused id itself is not kept, because Move_Past_Stored reads the highest stored one
    // anew.
    if (m.hasMatch() && Id_Tables().contains(m.captured(1))) return Id_Of(m.captured(1));
    return std::nullopt;
}

std::optional<Document_Number_Kind> Taken_Kind(const DbError& e)
{
    if (!e.fromEngine()) return std::nullopt;
    return Taken_Kind_Of_Text(e.detail(), e.nativeCode());
}

void Store_Number(Connection& c, const Document_Number_Kind& kind, qint64 number)
{
    if (!Table_Exists(c, Number_Table)) return;
    // No look-up comes before the insert: the key decides, also against a row of another
    // transaction that this one cannot see.
    Sql_Exec(c, QStringLiteral("insert into %1 (SHENG_CHENG_QI, DAN_HAO, SHI_JIAN) values (?, ?, CURRENT_TIMESTAMP)").arg(Number_Table),
             {kind.generator, number});
}

} // namespace Document_Numbers
