// Every look-up statement of the program fed over-long, multi-byte and
// number-looking texts, bound as the program binds them: none raises, each
// finds the right rows or none.
#include "core/lookup_sql.h"
#include "widgets/lookups.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using Hits = QHash<QString, int>;

namespace {

// The rows the look-ups can find.
const QStringList kRows = {
    "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) VALUES (7, '6901234567892', '苹果', 1)",
    "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) VALUES (2147483647, 'MAXID', '最大', 1)",
    "INSERT INTO DUO_JI_JIA_GE_BIAO (ID, ID1, TIAO_MA, SHU_LIANG, JIA_GE) VALUES (1, 7, '6901234567892', 10, 5)",
    "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, DIAN_HUA) VALUES (1, '8001', '张三', '13800000000')",
    "INSERT INTO LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) VALUES (1, 'G100', 50)",
    // A member named by 200 characters beyond the basic plane (400 UTF-16
    // units; 200 characters of the column's 255): NameOf200Wide().
    "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI) VALUES (2, '8002', :WIDE, 1)",
    "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, ID1, TIAO_MA, PIN_MING, XIAO_SHOU_YUAN, "
    "SHOU_YIN_YUAN, RI_QI, SHI_JIAN) VALUES (1, 5, '8001', 7, '6901234567892', '苹果', 'admin', 'admin', "
    "'2026-01-02', '2026-01-02 10:00:00')",
    "INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, RI_QI, SHI_JIAN) VALUES (1, 5, '8001', "
    "'2026-01-02', '2026-01-02 10:00:00')",
};

QString NameOf200Wide() { return QString::fromUcs4(U"\U00020000").repeated(200); }

// The parameters that take a number (compared as one) and those that take a
// date; every other parameter takes the typed text.
const QStringList kNumberParams = {"ID", "ID1", "LIU_SHUI_HAO"};
const QStringList kDateParams = {"RI_QI", "MIN_RI_QI", "MAX_RI_QI"};

QVariant bound(const QString& param, const QString& text)
{
    if (param == "RI_QI") return QDate(2026, 1, 2);
    if (param == "MIN_RI_QI") return QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    if (param == "MAX_RI_QI") return QDateTime(QDate(2026, 1, 3), QTime(0, 0));
    if (kNumberParams.contains(param)) return Lookup_Sql::Number(text);
    return Lookup_Sql::Text(text);
}

QStringList params(const QString& sql)
{
    static const QRegularExpression re(":([A-Z_0-9]+)");
    QStringList out;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!out.contains(name)) out << name;
    }
    return out;
}

// The number of rows the statement finds with every parameter bound from
// `text`; raises DbError when the database refuses it.
int found(Connection& c, const QString& sql, const QString& text)
{
    QSqlQuery q(c.database());
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    for (const QString& p : params(sql)) q.bindValue(":" + p, bound(p, text));
    if (!q.exec()) throw DbError(q.lastError().text());
    int n = 0;
    while (q.next()) ++n;
    if (q.lastError().isValid()) throw DbError(q.lastError().text());
    return n;
}

} // namespace

class TestHostileLookups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyLookup_data();
    void everyLookup();
    void memberFindCountsCharacters();
    void numberText_data();
    void numberText();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    Connection m_c;
};

void TestHostileLookups::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_c.open(m_folder->params()));
    Upgrade_Schema(m_c);
    for (const QString& s : kRows) {
        if (s.contains(QLatin1String(":WIDE"))) Sql_Exec(m_c, QString(s).replace(QLatin1String(":WIDE"), QLatin1String("?")), {NameOf200Wide()});
        else Sql_Exec(m_c, s);
    }
}

void TestHostileLookups::cleanupTestCase() { m_c.close(); }

void TestHostileLookups::everyLookup_data()
{
    // The typed text and, per statement, the rows it must find (statements
    // not named find none).
    QTest::addColumn<QString>("text");
    QTest::addColumn<Hits>("hits");
    const QString longAscii(101, 'A');
    const QString longChinese = QString("苹").repeated(300);
    // 101 bytes of UTF-8 end inside the 34th character.
    const QString cutInside = QString("苹").repeated(34);
    QTest::newRow("101 letters") << longAscii << Hits{};
    QTest::newRow("300 Chinese characters") << longChinese << Hits{};
    QTest::newRow("34 Chinese characters") << cutInside << Hits{};
    QTest::newRow("past the parameter's length") << QString(Lookup_Sql::Max_Text + 1, 'x') << Hits{};
    QTest::newRow("EAN-13 barcode")
        << "6901234567892"
        << Hits{{"Item_By_Barcode", 1}, {"Item_Id_By_Barcode", 1}, {"Item_Stock_By_Barcode", 1},
                               {"Sale_Lines_Between item", 1}, {"Sale_Lines_Between employee item", 0},
                               {"Items_By_Barcode_Prefix", 1}};
    QTest::newRow("item id") << "7"
                             << Hits{{"Item_By_Code", 1}, {"Item_Any_State_By_Code", 1},
                                                    {"Quantity_Tiers_Of_Item", 1}, {"Sale_Lines_Between item", 1},
                                                    {"Items_By_Code_Prefix", 1}};
    QTest::newRow("item id with zeros") << "007"
                                        << Hits{{"Item_By_Code", 1}, {"Item_Any_State_By_Code", 1},
                                                               {"Quantity_Tiers_Of_Item", 1},
                                                               {"Sale_Lines_Between item", 1},
                                                               {"Items_By_Code_Prefix", 1}};
    QTest::newRow("largest id") << "2147483647"
                                << Hits{{"Item_By_Code", 1}, {"Item_Any_State_By_Code", 1}, {"Items_By_Code_Prefix", 1}};
    QTest::newRow("past the largest id") << "123456789012" << Hits{};
    QTest::newRow("negative number") << "-123456789012" << Hits{};
    QTest::newRow("decimal") << "7.5" << Hits{};
    QTest::newRow("item name") << "苹果"
                               << Hits{{"Item_By_Name", 1}, {"Sale_Lines_Between item", 1}, {"Items_By_Name_Prefix", 1}};
    QTest::newRow("card") << "8001"
                          << Hits{{"Member_Id_By_Card", 1}, {"Member_Name_By_Card", 1}, {"Member_By_Card", 1},
                                                 {"Sale_Lines_Of_Member", 1}, {"Payments_Of_Member", 1}};
    QTest::newRow("employee") << "ADMIN"
                              << Hits{{"Sale_Lines_Between employee", 1}};
    QTest::newRow("quote") << "O'Neil" << Hits{};
    // Counted as the engine counts: a character beyond the basic plane is
    // one, not two.
    QTest::newRow("a name of 200 characters beyond the basic plane")
        << NameOf200Wide() << Hits{{"Member_By_Name", 1}};
    QTest::newRow("the longest text, beyond the basic plane")
        << QString::fromUcs4(U"\U00020000").repeated(Lookup_Sql::Max_Text) << Hits{};
}

void TestHostileLookups::everyLookup()
{
    QFETCH(QString, text);
    QFETCH(Hits, hits);
    // The statements that find rows regardless of the text.
    const Hits always = {{"Sale_Lines_Of_Day", 1}, {"Sale_Lines_Between", 1},
                                        {"Payments_Of_Day", 1}, {"Payments_Between", 1},
                                        {"Item_Records_Between", 1},
                                        // The fixture's two items have no search code.
                                        {"Item_Without_Search_Code", 1}, {"Items_Lacking_Search_Code", 2},
                                        // A count is one row, whatever it counts.
                                        {"Items_In_Key_Range_Count", 1}};
    for (const auto& [name, sql] : Lookup_Sql::All()) {
        int n = -1;
        try {
            n = found(m_c, sql, text);
        } catch (const DbError& e) {
            QFAIL(qPrintable(name + ": " + e.message()));
        }
        const int expected = hits.value(name, always.value(name, 0));
        QVERIFY2(n == expected, qPrintable(QString("%1 found %2, not %3").arg(name).arg(n).arg(expected)));
    }
    // The live hit list and the search dialog: the text contained in a column.
    for (const QString& sql :
         {QString("select ID from SHANG_PIN_BIAO WHERE ((TIAO_MA containing CAST(:S AS VARCHAR(8191)))or"
                  "(PIN_MING containing CAST(:S AS VARCHAR(8191))))"),
          QString("select ID from HUI_YUAN_BIAO WHERE (KA_HAO containing CAST(:S AS VARCHAR(8191)))")}) {
        try {
            found(m_c, sql, text);
        } catch (const DbError& e) {
            QFAIL(qPrintable(sql + ": " + e.message()));
        }
    }
    // The existence tests of the editors.
    QCOMPARE(Item_Barcode_Exists(m_c, text), hits.value("Item_Id_By_Barcode") > 0);
    QCOMPARE(Member_Card_Exists(m_c, text), hits.value("Member_Id_By_Card") > 0);
}

void TestHostileLookups::memberFindCountsCharacters()
{
    // The till's member find binds its text as Member_Find_Text: a name of
    // 200 characters beyond the basic plane is within the name's 255 and
    // finds its member; 256 characters are past every column.
    const QString name = NameOf200Wide();
    QSqlQuery q(m_c.database());
    QVERIFY(q.prepare(Lookup_Sql::Active_Member_By_Card_Name_Or_Phone));
    for (const char* p : {":KA_HAO", ":XING_MING", ":DIAN_HUA"}) q.bindValue(QLatin1String(p), Lookup_Sql::Member_Find_Text(name));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("KA_HAO")).toString(), QStringLiteral("8002"));
    QVERIFY(Lookup_Sql::Member_Find_Text(QString::fromUcs4(U"\U00020000").repeated(256)).isNull());
    QCOMPARE(Lookup_Sql::Text(QString::fromUcs4(U"\U00020000").repeated(Lookup_Sql::Max_Text)).toString().size(),
             2 * Lookup_Sql::Max_Text);
    QVERIFY(Lookup_Sql::Text(QString::fromUcs4(U"\U00020000").repeated(Lookup_Sql::Max_Text + 1)).isNull());
}

void TestHostileLookups::numberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("bound");
    const QVariant none(QMetaType::fromType<QString>());
    QTest::newRow("plain") << "7" << QVariant("7");
    QTest::newRow("zeros and blanks") << " 007 " << QVariant("7");
    QTest::newRow("plus") << "+7" << QVariant("7");
    QTest::newRow("whole decimal") << "7.00" << QVariant("7");
    QTest::newRow("negative") << "-3" << QVariant("-3");
    QTest::newRow("largest") << "2147483647" << QVariant("2147483647");
    QTest::newRow("past the largest") << "2147483648" << none;
    QTest::newRow("past 64 bits") << "99999999999999999999999" << none;
    QTest::newRow("fraction") << "7.5" << none;
    QTest::newRow("letters") << "7a" << none;
    QTest::newRow("empty") << "" << none;
}

void TestHostileLookups::numberText()
{
    QFETCH(QString, text);
    QFETCH(QVariant, bound);
    const QVariant v = Lookup_Sql::Number(text);
    QCOMPARE(v.isNull(), bound.isNull());
    if (!bound.isNull()) QCOMPARE(v.toString(), bound.toString());
}

QTEST_MAIN(TestHostileLookups)
#include "test_hostile_lookups.moc"
