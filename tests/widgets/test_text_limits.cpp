// Text longer than its column: the column lengths as the catalogue gives
// them, the editors' check before a save (one message naming the box and
// its limit, the focus on the box, its text kept), the grid's post that
// refuses before sending, and the engine's own refusals turned into a
// Chinese sentence that names neither the engine's words nor the statement.
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/engine_watch.h"
#include "core/lookup_statements.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "widgets/text_limits.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// A message a user may read: no run of Latin letters (the engine's English,
// a statement, a table name) in it.
bool Reads_As_Chinese(const QString& text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    return !latin.match(text).hasMatch();
}

QString Too_Long(const QString& caption, int limit, int length)
{
    return QStringLiteral("“%1”最多只能输入 %2 个字符（现在是 %3 个），没有保存。请改短后再保存。")
        .arg(caption)
        .arg(limit)
        .arg(length);
}

int Item_Rows(Connection& c) { return Sql_Value(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO")).toInt(); }

} // namespace

class TestTextLimits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void columnLengths();
    void catalogueReadOffTheWindowThread();
    void charactersCounted();
    void boxesChecked_data();
    void boxesChecked();
    void firstBoxNamedInBindingOrder();
    void inputBoxText();
    void gridPostRefused();
    void engineRefusalsInChinese_data();
    void engineRefusalsInChinese();
    void lookupRefusalInChinese();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestTextLimits::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_folder->openShared());
    Upgrade_Schema(Shared_Connection());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestTextLimits::cleanupTestCase()
{
    m_dialogs.reset();
    Shared_Connection().close();
}

void TestTextLimits::init() { m_dialogs->clear(); }

void TestTextLimits::columnLengths()
{
    Connection& c = Shared_Connection();
    // The delivered columns (VARCHAR lengths of the schema).
    QCOMPARE(Column_Text_Length(c, "SHANG_PIN_BIAO", "TIAO_MA"), 100);
    QCOMPARE(Column_Text_Length(c, "shang_pin_biao", "pin_ming"), 255);
    QCOMPARE(Column_Text_Length(c, "HUI_YUAN_BIAO", "SHENG_RI"), 50);
    QCOMPARE(Column_Text_Length(c, "QIAN_XIANG_SHE_ZHI_BIAO", "COMAND1"), 10);
    // One the upgrade adds.
    QCOMPARE(Column_Text_Length(c, "CANG_KU_BIAO", "MING_CHENG"), 255);
    // Not text, or not there.
    QCOMPARE(Column_Text_Length(c, "SHANG_PIN_BIAO", "JIN_JIA"), 0);
    QCOMPARE(Column_Text_Length(c, "SHANG_PIN_BIAO", "TU_PIAN"), 0);
    QCOMPARE(Column_Text_Length(c, "SHANG_PIN_BIAO", "NO_SUCH_COLUMN"), 0);
    // A column added, renamed and dropped through the helpers is known at once.
    Add_Column(c, "TEST_TEXT", "SHUI_LV_BIAO", "VARCHAR(33)");
    QCOMPARE(Column_Text_Length(c, "SHUI_LV_BIAO", "TEST_TEXT"), 33);
    Rename_Column(c, "TEST_TEXT", "TEST_TEXT2", "SHUI_LV_BIAO");
    QCOMPARE(Column_Text_Length(c, "SHUI_LV_BIAO", "TEST_TEXT"), 0);
    QCOMPARE(Column_Text_Length(c, "SHUI_LV_BIAO", "TEST_TEXT2"), 33);
    Drop_Column(c, "TEST_TEXT2", "SHUI_LV_BIAO");
    QCOMPARE(Column_Text_Length(c, "SHUI_LV_BIAO", "TEST_TEXT2"), 0);
    // Read again from the database after a reopening: the same.
    Forget_Catalogue(c);
    QCOMPARE(Column_Text_Length(c, "SHANG_PIN_BIAO", "TIAO_MA"), 100);
}

// A window asks a column's length (a box's check at its save) after a
// definition changed: the catalogue the window's connection held is read
// again off the window's thread, and the window's thread sends nothing.
void TestTextLimits::catalogueReadOffTheWindowThread()
{
    Connection& c = Shared_Connection();
    (void)Catalogue_Of(c);
    QVERIFY(Catalogue_Held(c));
    struct Step {
        const char* definition;
        int length;   // of SHUI_LV_BIAO.TEST_WAITED afterwards
    };
    for (const Step& step : {Step{"ALTER TABLE SHUI_LV_BIAO ADD TEST_WAITED VARCHAR(21)", 21},
                             Step{"ALTER TABLE SHUI_LV_BIAO ALTER TEST_WAITED TYPE VARCHAR(34)", 34},
                             Step{"ALTER TABLE SHUI_LV_BIAO DROP TEST_WAITED", 0}}) {
        Sql_Exec(c, QString::fromLatin1(step.definition));
        QVERIFY2(!Catalogue_Held(c), step.definition);
        QStringList sentHere;
        int length = -1;
        {
            Engine_Call_Watch watch([&](const Engine_Call& call) {
                if (call.kind == Engine_Call::Kind::Statement || call.kind == Engine_Call::Kind::Fetch) sentHere << call.sql;
            });
            // As a window asks it: on its thread, in answer to an event.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                length = Column_Text_Length(c, "SHUI_LV_BIAO", "TEST_WAITED");
                loop.quit();
            });
            loop.exec();
        }
        QCOMPARE(length, step.length);
        QVERIFY2(sentHere.isEmpty(), qPrintable(sentHere.join(QStringLiteral("\n"))));
        // Held now: the next asks read nothing anywhere.
        QVERIFY(Catalogue_Held(c));
    }
    // The backup state of the database is no definition: what is held stays.
    Sql_Exec(c, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    Sql_Exec(c, QStringLiteral("ALTER DATABASE END BACKUP"));
    QVERIFY(Catalogue_Held(c));
}

void TestTextLimits::charactersCounted()
{
    QCOMPARE(Text_Characters(QString()), 0);
    QCOMPARE(Text_Characters(QStringLiteral("abc")), 3);
    QCOMPARE(Text_Characters(QStringLiteral("苹果")), 2);
    // A character beyond 16 bits is one character of the column.
    QCOMPARE(Text_Characters(QString::fromUcs4(U"😀a")), 2);
    QCOMPARE(Text_Characters(QString(QChar(0xD800))), 1);
}

void TestTextLimits::boxesChecked_data()
{
    QTest::addColumn<QString>("kind");      // the box
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("length");
    const QString han = QStringLiteral("苹");
    QTest::newRow("100 letters") << "line" << QString(100, 'A') << true << 100;
    QTest::newRow("101 letters") << "line" << QString(101, 'A') << false << 101;
    QTest::newRow("blanks around are not stored") << "line" << " " + QString(100, 'A') + "  " << true << 100;
    QTest::newRow("100 Chinese") << "line" << han.repeated(100) << true << 100;
    QTest::newRow("101 Chinese") << "line" << han.repeated(101) << false << 101;
    QTest::newRow("101 beyond 16 bits") << "line" << QString::fromUcs4(U"😀").repeated(101) << false << 101;
    QTest::newRow("combo 101") << "combo" << QString(101, 'b') << false << 101;
    QTest::newRow("memo 40000") << "memo" << QString(40000, 'c') << false << 40000;
}

void TestTextLimits::boxesChecked()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(int, length);
    QWidget page;
    auto* other = new QLineEdit(&page);
    auto* line = new QLineEdit(&page);
    auto* combo = new QComboBox(&page);
    combo->setEditable(true);
    auto* memo = new QPlainTextEdit(&page);
    Bind_Text_Columns(QStringLiteral("SHANG_PIN_BIAO"), {{line, "TIAO_MA", QStringLiteral("*  条码：")},
                                                         {combo, "HUO_HAO", QStringLiteral("货号")},
                                                         {memo, "TIAO_MA", QStringLiteral("备注:")}});
    QWidget* box = kind == "line" ? static_cast<QWidget*>(line) : kind == "combo" ? static_cast<QWidget*>(combo) : memo;
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
    if (auto* cb = qobject_cast<QComboBox*>(box)) cb->setEditText(text);
    if (auto* m = qobject_cast<QPlainTextEdit*>(box)) m->setPlainText(text);
    page.show();
    QApplication::setActiveWindow(&page);
    other->setFocus();
    const int before = Item_Rows(Shared_Connection());
    QCOMPARE(Check_Text_Columns(Shared_Connection(), &page), fits);
    if (fits) {
        QVERIFY(m_dialogs->messages().isEmpty());
        return;
    }
    const QString caption = kind == "line" ? "条码" : kind == "combo" ? "货号" : "备注";
    QCOMPARE(m_dialogs->messages(), QStringList{Too_Long(caption, 100, length)});
    // The box keeps its text and has the focus; nothing was sent.
    QCOMPARE(Text_Box_Text(box), text.trimmed());
    QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(Item_Rows(Shared_Connection()), before);
}

void TestTextLimits::firstBoxNamedInBindingOrder()
{
    QWidget page;
    auto* second = new QLineEdit(&page);
    auto* first = new QLineEdit(&page);
    Bind_Text_Column(first, "HUI_YUAN_BIAO", "KA_HAO", "卡号");
    Bind_Text_Column(second, "HUI_YUAN_BIAO", "XING_MING", "姓名");
    first->setText(QString(101, '1'));
    second->setText(QString(256, 'x'));
    QVERIFY(!Check_Text_Columns(Shared_Connection(), &page));
    QCOMPARE(m_dialogs->messages(), QStringList{Too_Long("卡号", 100, 101)});
    // The listed boxes only.
    m_dialogs->clear();
    QVERIFY(!Check_Text_Columns(Shared_Connection(), {second}));
    QCOMPARE(m_dialogs->messages(), QStringList{Too_Long("姓名", 255, 256)});
    // A box of no known column is never refused.
    auto* unknown = new QLineEdit(&page);
    Bind_Text_Column(unknown, "HUI_YUAN_BIAO", "NO_SUCH_COLUMN", "无");
    unknown->setText(QString(5000, 'x'));
    m_dialogs->clear();
    QVERIFY(Check_Text_Columns(Shared_Connection(), {unknown}));
}

void TestTextLimits::inputBoxText()
{
    // The narrowest of the columns a name is copied into.
    Connection& c = Shared_Connection();
    QVERIFY(Check_Text_Length(c, "仓库名称", QString(100, 'w'), {{"CANG_KU_BIAO", "MING_CHENG"}, {"SHANG_PIN_BIAO", "CANG_KU"}}));
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(!Check_Text_Length(c, "仓库名称", QString(101, 'w'), {{"CANG_KU_BIAO", "MING_CHENG"}, {"SHANG_PIN_BIAO", "CANG_KU"}}));
    QCOMPARE(m_dialogs->messages(), QStringList{Too_Long("仓库名称", 100, 101)});
}

void TestTextLimits::gridPostRefused()
{
    Connection& c = Shared_Connection();
    Sql_Exec(c, "INSERT INTO GONG_YING_SHANG_BIAO (ID, MING_CHENG, DIAN_HUA) VALUES (9001, '甲', '1')");
    TZQuery q(&c);
    q.SetSQL("select * from GONG_YING_SHANG_BIAO where ID=9001");
    q.Open();
    q.FieldByName("DIAN_HUA")->SetDisplayLabel("电话");
    q.Edit();
    q.FieldByName("DIAN_HUA")->SetAsString(QString(101, '9'));
    try {
        q.Post();
        QFAIL("an over-long text was posted");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), Too_Long("电话", 100, 101));
        QVERIFY(!e.fromEngine());
    }
    q.Cancel();
    QCOMPARE(Sql_Value(c, "select DIAN_HUA from GONG_YING_SHANG_BIAO where ID=9001").toString(), QString("1"));
    // A text that fits is written.
    q.Edit();
    q.FieldByName("DIAN_HUA")->SetAsString(QString(100, '8'));
    q.Post();
    QCOMPARE(Sql_Value(c, "select DIAN_HUA from GONG_YING_SHANG_BIAO where ID=9001").toString(), QString(100, '8'));
}

void TestTextLimits::engineRefusalsInChinese_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("message");
    const QString tooLong = QStringLiteral("输入的文字超过了允许的长度（或含有无法保存的字符），没有保存。请改短后再试。");
    const QString insert = QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) VALUES (?, ?, ?)");
    QTest::newRow("101 letters") << insert << QVariantList{7001, QString(101, 'A'), "x"} << tooLong;
    QTest::newRow("300 Chinese") << insert << QVariantList{7002, "1", QString("苹").repeated(300)} << tooLong;
    // 450 bytes of UTF-8 for a column of 400: cut inside a character.
    QTest::newRow("cut inside a character") << insert << QVariantList{7003, QString("苹").repeated(150), "x"} << tooLong;
    QTest::newRow("same key") << "INSERT INTO SHUI_LV_BIAO (ID, MING_CHENG) VALUES (1, 'a')" << QVariantList{}
                              << QStringLiteral("数据库中已有相同的记录，没有保存。");
    QTest::newRow("number too big") << "SELECT CAST(1e30 AS NUMERIC(18,4)) FROM RDB$DATABASE" << QVariantList{}
                                    << QStringLiteral("输入的数字超出了允许的范围，没有保存。");
}

void TestTextLimits::engineRefusalsInChinese()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, message);
    Connection& c = Shared_Connection();
    Sql_Exec(c, "UPDATE OR INSERT INTO SHUI_LV_BIAO (ID, MING_CHENG) VALUES (1, 'a') MATCHING (ID)");
    const int before = Item_Rows(c);
    try {
        Sql_Value(c, sql, params);
        QFAIL("the engine took it");
    } catch (const DbError& e) {
        QVERIFY(e.fromEngine());
        QCOMPARE(e.message(), message);
        QVERIFY2(Reads_As_Chinese(e.message()), qPrintable(e.message()));
        QCOMPARE(QString::fromUtf8(e.what()), message);
        // The engine's words stay for the log, the statement with the
        // error only (never in the log).
        QCOMPARE(e.statement(), sql);
        QVERIFY(!e.detail().contains(sql));
        QVERIFY(e.detail() != e.message());
    }
    QCOMPARE(Item_Rows(c), before);
    // A text of the program's own is shown as it stands.
    const DbError own(QStringLiteral("要保存的记录已不存在。"));
    QCOMPARE(own.message(), QStringLiteral("要保存的记录已不存在。"));
    QVERIFY(!own.fromEngine());
}

void TestTextLimits::lookupRefusalInChinese()
{
    // A look-up run by the client library itself: the same sentence.
    Connection& c = Shared_Connection();
    try {
        Run_Lookup(c, "select ID from SHANG_PIN_BIAO where TIAO_MA=?", {QString(101, 'A')});
        QFAIL("the engine took it");
    } catch (const DbError& e) {
        QVERIFY(e.fromEngine());
        QVERIFY(Is_Text_Too_Long(e));
        QVERIFY2(Reads_As_Chinese(e.message()), qPrintable(e.message()));
        QVERIFY(e.statement().contains("TIAO_MA"));
    }
}

QTEST_MAIN(TestTextLimits)
#include "test_text_limits.moc"
