// Data initialisation: the tick rules of the window, the three confirmations,
// what each kind of data clears, the generators set back, and the clearing as
// one transaction that a missing column or generator does not break.
#include "devices/unit_initialize.h"

#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

const QString Nothing_Ticked = QStringLiteral("未选中任何数据。");
const QString Clear_Question = QStringLiteral("确认要清空数据(必须连续3次确认才能执行) ？");
const QString Done_Text = QStringLiteral("数据初始化完毕。");

const QDateTime In_Range(QDate(2024, 3, 1), QTime(10, 0));
// One hour before the window's default lower limit, midnight of 1999-01-01, so the row just misses
// the range.
const QDateTime Before_Range(QDate(1998, 12, 31), QTime(23, 0));

// A set makes the comparisons independent of the order in which the database returns rows.
QSet<int> ids(const QString& table)
{
    QSet<int> s;
    QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("SELECT ID FROM ") + table);
    while (q.next()) s.insert(q.value(0).toInt());
    return s;
}

// GEN_ID with a step of 0 reads the current value without advancing it. RDB$DATABASE is selected
// from because it holds exactly one row.
qint64 generator(const QString& name)
{
    return Sql_Value(Shared_Connection(), QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name)).toLongLong();
}

// Sets the last value handed out: after 4, the next step of 1 gives 5.
void setGenerator(const QString& name, int value)
{
    Sql_Exec(Shared_Connection(), QStringLiteral("SET GENERATOR %1 TO %2").arg(name).arg(value));
}

// Rows 1 and 2 inside the range, 3 with no time, 4 before the range.
void fillDated(const QString& table)
{
    Connection& c = Shared_Connection();
    // A null value that still carries the date-time type, bound to store NULL in SHI_JIAN.
    const QVariant noTime(QMetaType::fromType<QDateTime>());
    int id = 1;
    for (const QVariant& when : {QVariant(In_Range), QVariant(In_Range.addDays(30)), noTime, QVariant(Before_Range)})
        Sql_Exec(c, QStringLiteral("INSERT INTO %1 (ID, SHI_JIAN) VALUES (?, ?)").arg(table), {id++, when});
    // Matches the highest id just inserted, as if the rows had been numbered by the generator. The
    // name follows the pattern S_<table>_ID, so the table needs a generator of that name.
    setGenerator(QStringLiteral("S_%1_ID").arg(table), 4);
}

QString columnValue(const QString& table, const QString& column, int id)
{
    return Sql_Value(Shared_Connection(), QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(column, table), {id})
        .toString();
}

} // namespace

// Drives the real window against a database that init() opens anew for each test and data row.
// Answers must be queued in m_dialogs before BitBtn_OK is clicked, because the questions come up
// while the click is being handled. Afterwards a test compares three things: the dialogs shown,
// the ids left in the tables and the generator values. The helpers above use the same shared
// connection as the window.
class TestInitialize : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowOffersTheTwentyEightKinds();
    void nothingTickedAsksNothing();
    void hiddenSelectAllDoesNotCount();
    void memberTickCarriesPointsExchange();
    void pointsExchangeShownOnlyWithItsTable();
    void noToAnyConfirmationChangesNothing_data();
    void noToAnyConfirmationChangesNothing();
    void clearsRowsInRangeAndSetsGenerators();
    void employeesKeepTheAdministrator();
    void salesClearPaymentsAndAskForCounters();
    void pickListsLoseEveryRow();
    void missingColumnOrGeneratorDoesNotStopTheRun();
    void failingStatementChangesNothing();

private:
    std::unique_ptr<Tform_initialize> openWindow();
    void confirmAll();
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestInitialize::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestInitialize::cleanup()
{
    m_dialogs.reset();
    // The connection is closed before the fixture that opened it is destroyed.
    Shared_Connection().close();
    m_folder.reset();
}

// The window has to be shown, since a child widget reports isVisible() as false while its parent
// is hidden. The caller owns it and it is destroyed at the end of the test.
std::unique_ptr<Tform_initialize> TestInitialize::openWindow()
{
    std::unique_ptr<Tform_initialize> w(new Tform_initialize);
    w->show();
    return w;
}

// Queues the Yes answers for the three confirmations and must run before the click. Answers to
// further questions are queued after these, as the sales test does.
void TestInitialize::confirmAll()
{
    for (int i = 0; i < 3; ++i) m_dialogs->answer(DialogAnswer::Yes);
}

void TestInitialize::windowOffersTheTwentyEightKinds()
{
    auto w = openWindow();
    QCOMPARE(w->objectName(), QStringLiteral("form_initialize"));
    QCOMPARE(w->windowTitle(), QStringLiteral("数据初始化"));
    QCOMPARE(w->Table_Check_Boxes.size(), 28);
    for (QCheckBox* box : w->Table_Check_Boxes) QVERIFY(!box->isChecked());
    // Object names are matched with letter case, and the boxes mix both styles. A misspelt name
    // makes findChild() return null.
    QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_SHANG_PIN_BIAO"))->text(), QStringLiteral("商品信息数据"));
    QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_duo_ji_jia_ge"))->text(), QStringLiteral("多级价格信息"));
    QCOMPARE(w->DateEdit_Min->date(), QDate(1999, 1, 1));
    QCOMPARE(w->DateEdit_Max->date(), QDate(9999, 12, 31));
    QVERIFY(!w->DateEdit_Min->isVisible());
    QVERIFY(!w->CheckBox_Select_All->isVisible());
    QVERIFY(!w->BitBtn_Backup->isVisible());
}

void TestInitialize::nothingTickedAsksNothing()
{
    auto w = openWindow();
    Window_Click(w->BitBtn_OK);
    // Without a tick the message comes first and alone: no confirmation is asked, and the window
    // stays open.
    QCOMPARE(m_dialogs->texts(), QStringList{Nothing_Ticked});
    QVERIFY(w->isVisible());
}

void TestInitialize::hiddenSelectAllDoesNotCount()
{
    fillDated(QStringLiteral("RI_ZHI_BIAO"));
    auto w = openWindow();
    // The double click ticks the select-all box and all the table boxes. The menu item then takes
    // the table ticks away but leaves select-all checked. OK must look at the table boxes only: it
    // reports that nothing is ticked, and the four rows stay.
    w->FormDblClick();
    QVERIFY(w->CheckBox_Select_All->isChecked());
    for (QCheckBox* box : w->Table_Check_Boxes) QVERIFY(box->isChecked());
    w->MenuItem_Cancel_Select_All_Checkbox->trigger();
    QVERIFY(w->CheckBox_Select_All->isChecked());
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->texts(), QStringList{Nothing_Ticked});
    QCOMPARE(ids(QStringLiteral("RI_ZHI_BIAO")).size(), 4);
}

void TestInitialize::memberTickCarriesPointsExchange()
{
    auto w = openWindow();
    Window_Click(w->CheckBox_HUI_YUAN_BIAO);
    QVERIFY(w->CheckBox_Ji_Fen_Dui_Huan_Biao->isChecked());
    // The second click unticks the member box, and the points exchange box has to follow in that
    // direction too.
    Window_Click(w->CheckBox_HUI_YUAN_BIAO);
    QVERIFY(!w->CheckBox_Ji_Fen_Dui_Huan_Biao->isChecked());
    w->MenuItem_Select_All_CheckBox->trigger();
    QVERIFY(w->CheckBox_Ji_Fen_Dui_Huan_Biao->isChecked());
}

void TestInitialize::pointsExchangeShownOnlyWithItsTable()
{
    {
        // The inner block destroys this window before the table is created; the window opened
        // afterwards is the one that has to find it.
        auto w = openWindow();
        QVERIFY(!w->CheckBox_Ji_Fen_Dui_Huan_Biao->isVisible());
    }
    Sql_Exec(Shared_Connection(), QStringLiteral("CREATE TABLE JI_FEN_DUI_HUAN_BIAO (ID INTEGER NOT NULL PRIMARY KEY, "
                                                 "SHI_JIAN TIMESTAMP)"));
    auto w = openWindow();
    QVERIFY(w->CheckBox_Ji_Fen_Dui_Huan_Biao->isVisible());
}

void TestInitialize::noToAnyConfirmationChangesNothing_data()
{
    QTest::addColumn<int>("yesCount");
    // The number is how many times Yes is answered before the No, so the rows end the run at the
    // first, second and third question.
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
    QTest::newRow("third") << 2;
}

void TestInitialize::noToAnyConfirmationChangesNothing()
{
    QFETCH(int, yesCount);
    fillDated(QStringLiteral("RI_ZHI_BIAO"));
    auto w = openWindow();
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_RI_ZHI_BIAO")));
    for (int i = 0; i < yesCount; ++i) m_dialogs->answer(DialogAnswer::Yes);
    m_dialogs->answer(DialogAnswer::No);
    Window_Click(w->BitBtn_OK);
    QStringList expected;
    // One question more than there were Yes answers: with yesCount 1, Yes and No make two
    // questions, and the last caption carries the number 2. A third question would break the
    // comparison.
    for (int i = 0; i <= yesCount; ++i) expected << Clear_Question;
    QCOMPARE(m_dialogs->texts(), expected);
    QCOMPARE(m_dialogs->entries().last().caption, QStringLiteral("第%1次 确认").arg(yesCount + 1));
    QVERIFY(w->isVisible());
    QCOMPARE(ids(QStringLiteral("RI_ZHI_BIAO")).size(), 4);
}

void TestInitialize::clearsRowsInRangeAndSetsGenerators()
{
    fillDated(QStringLiteral("RI_ZHI_BIAO"));
    fillDated(QStringLiteral("GONG_YING_SHANG_BIAO"));
    fillDated(QStringLiteral("JI_SHI_BIAO"));
    auto w = openWindow();
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_RI_ZHI_BIAO")));
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_GONG_YING_SHANG_BIAO")));
    confirmAll();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{Done_Text});
    QVERIFY(!w->isVisible());
    // Rows without a time and rows before 1999 stay; the generator follows the
    // highest id left.
    QCOMPARE(ids(QStringLiteral("RI_ZHI_BIAO")), (QSet<int>{3, 4}));
    // Rows 3 and 4 are left, so the highest id is 4.
    QCOMPARE(generator(QStringLiteral("S_RI_ZHI_BIAO_ID")), 4);
    // The set needs its outer parentheses: QCOMPARE is a macro, and the comma inside {3, 4} would
    // otherwise split its arguments.
    QCOMPARE(ids(QStringLiteral("GONG_YING_SHANG_BIAO")), (QSet<int>{3, 4}));
    // Unticked kinds are untouched.
    QCOMPARE(ids(QStringLiteral("JI_SHI_BIAO")).size(), 4);

    // An emptied table starts again at id 1.
    Sql_Exec(Shared_Connection(), QStringLiteral("DELETE FROM RI_ZHI_BIAO WHERE SHI_JIAN IS NULL OR SHI_JIAN<?"),
             {QDateTime(QDate(1999, 1, 1), QTime(0, 0))});
    // With rows 3 and 4 deleted, id 9 is the only row and lies in the range. Clearing it leaves no
    // highest id, so the generator goes from 4 to 0 and the next step gives 1. Initialize_Data()
    // is called directly here, without the window and its confirmations.
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO RI_ZHI_BIAO (ID, SHI_JIAN) VALUES (9, ?)"), {In_Range});
    Initialize_Data(Shared_Connection(), {QStringLiteral("RI_ZHI_BIAO")}, QDateTime(QDate(1999, 1, 1), QTime(0, 0)),
                    QDateTime(QDate(9999, 12, 31), QTime(0, 0)));
    QCOMPARE(ids(QStringLiteral("RI_ZHI_BIAO")), QSet<int>());
    QCOMPARE(generator(QStringLiteral("S_RI_ZHI_BIAO_ID")), 0);
}

void TestInitialize::employeesKeepTheAdministrator()
{
    Connection& c = Shared_Connection();
    // Puts all existing employees inside the range, so that the date cannot be what saves the one
    // that stays.
    Sql_Exec(c, QStringLiteral("UPDATE YUAN_GONG_BIAO SET SHI_JIAN=?"), {In_Range});
    for (int id : {5, 6})
        Sql_Exec(c, QStringLiteral("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, SHI_JIAN) VALUES (?, ?, ?)"),
                 {id, QStringLiteral("e%1").arg(id), In_Range});
    // Read before the run, while all rows are there. The kept row is the one with the lowest id,
    // and the generator is set to that id.
    const int lowest = Sql_Value(c, QStringLiteral("SELECT MIN(ID) FROM YUAN_GONG_BIAO")).toInt();
    auto w = openWindow();
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_YUAN_GONG_BIAO")));
    confirmAll();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{Done_Text});
    QCOMPARE(ids(QStringLiteral("YUAN_GONG_BIAO")), QSet<int>{lowest});
    QCOMPARE(generator(QStringLiteral("S_YUAN_GONG_BIAO_ID")), lowest);
}

void TestInitialize::salesClearPaymentsAndAskForCounters()
{
    Connection& c = Shared_Connection();
    int id = 1;
    // Sales and payments share the numbers 101 to 103. Rows 1 and 2 lie in the range and row 3
    // before it, so 103 is the highest number left in both tables.
    for (const QDateTime& when : {In_Range, In_Range, Before_Range}) {
        Sql_Exec(c, QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHI_JIAN) VALUES (?, ?, ?)"),
                 {id, 100 + id, when});
        Sql_Exec(c, QStringLiteral("INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, SHI_JIAN) VALUES (?, ?, ?)"),
                 {id, 100 + id, when});
        ++id;
    }
    setGenerator(QStringLiteral("S_ZHI_FU_BIAO_ID"), 3);
    setGenerator(QStringLiteral("S_LIU_SHUI_HAO_ID"), 103);
    Sql_Exec(c, QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, XIAO_SHOU_SHU_LIANG) VALUES (1, 7)"));
    Sql_Exec(c, QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E) "
                               "VALUES (1, 3, 4, 5)"));
    auto w = openWindow();
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_XIAO_SHOU_BIAO")));
    confirmAll();
    // These follow the three Yes from confirmAll() and are used in the order of the questions:
    // product quantity No, member visits Yes, member quantity No, member amount Yes. So 7 and 4
    // must survive below, while 3 and 5 become 0.
    for (DialogAnswer a : {DialogAnswer::No, DialogAnswer::Yes, DialogAnswer::No, DialogAnswer::Yes})
        m_dialogs->answer(a);
    // No question waits for the user while the write transaction is open.
    int askedInTransaction = 0;
    m_dialogs->onEntry = [&](const ScriptedDialogs::Entry&) {
        if (c.inTransaction()) ++askedInTransaction;
    };
    Window_Click(w->BitBtn_OK);
    // The hook refers to local variables of this test, while m_dialogs lives on until cleanup(),
    // so it is taken off again.
    m_dialogs->onEntry = nullptr;
    QCOMPARE(askedInTransaction, 0);
    // Skips the three confirmations; what remains are the questions about the counters.
    QCOMPARE(m_dialogs->questions().mid(3),
             (QStringList{"同步清零商品数据中的已售数量 ？", "同步清零会员数据中的消费次数 ？",
                          "同步清零会员数据中的消费数量 ？", "同步清零会员数据中的消费金额 ？"}));
    QCOMPARE(m_dialogs->messages(), QStringList{Done_Text});
    QCOMPARE(ids(QStringLiteral("XIAO_SHOU_BIAO")), QSet<int>{3});
    QCOMPARE(ids(QStringLiteral("ZHI_FU_BIAO")), QSet<int>{3});
    QCOMPARE(generator(QStringLiteral("S_XIAO_SHOU_BIAO_ID")), 3);
    QCOMPARE(generator(QStringLiteral("S_LIU_SHUI_HAO_ID")), 103);
    // The payments' own generator is left alone.
    QCOMPARE(generator(QStringLiteral("S_ZHI_FU_BIAO_ID")), 3);
    QCOMPARE(columnValue("SHANG_PIN_BIAO", "XIAO_SHOU_SHU_LIANG", 1).toDouble(), 7.0);
    QCOMPARE(columnValue("HUI_YUAN_BIAO", "XIAO_FEI_CI_SHU", 1).toDouble(), 0.0);
    QCOMPARE(columnValue("HUI_YUAN_BIAO", "XIAO_FEI_SHU_LIANG", 1).toDouble(), 4.0);
    QCOMPARE(columnValue("HUI_YUAN_BIAO", "XIAO_FEI_JIN_E", 1).toDouble(), 0.0);
}

void TestInitialize::pickListsLoseEveryRow()
{
    // Makes sure there are rows to lose; on an empty table the final count of 0 would prove
    // nothing.
    QVERIFY(Sql_Value(Shared_Connection(), QStringLiteral("SELECT COUNT(*) FROM SHU_XING_BIAO")).toInt() > 0);
    auto w = openWindow();
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_SHU_XING_BIAO")));
    confirmAll();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{Done_Text});
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("SELECT COUNT(*) FROM SHU_XING_BIAO")).toInt(), 0);
}

void TestInitialize::missingColumnOrGeneratorDoesNotStopTheRun()
{
    fillDated(QStringLiteral("GONG_YING_SHANG_BIAO"));
    fillDated(QStringLiteral("RI_ZHI_BIAO"));
    fillDated(QStringLiteral("JI_SHI_BIAO"));
    fillDated(QStringLiteral("LI_PIN_KA_BIAO"));
    // Both drops come after fillDated(), which writes SHI_JIAN and sets the generator and would
    // fail without them.
    Drop_Generator(Shared_Connection(), QStringLiteral("S_RI_ZHI_BIAO_ID"));
    Drop_Column(Shared_Connection(), QStringLiteral("SHI_JIAN"), QStringLiteral("JI_SHI_BIAO"));
    // 40 is far from the highest id, so the 4 expected below shows that the generator is set back
    // even when no row of its table is deleted.
    setGenerator(QStringLiteral("S_JI_SHI_BIAO_ID"), 40);
    auto w = openWindow();
    // The object name here is Ji_Shi_Biao in mixed case, although the table is JI_SHI_BIAO. The
    // broken tables stand between two intact ones.
    for (const char* box : {"CheckBox_GONG_YING_SHANG_BIAO", "CheckBox_RI_ZHI_BIAO", "CheckBox_Ji_Shi_Biao",
                            "CheckBox_LI_PIN_KA_BIAO"})
        Window_Click(w->findChild<QCheckBox*>(QString::fromLatin1(box)));
    confirmAll();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(m_dialogs->messages(), QStringList{Done_Text});
    QCOMPARE(ids(QStringLiteral("GONG_YING_SHANG_BIAO")), (QSet<int>{3, 4}));
    QCOMPARE(ids(QStringLiteral("RI_ZHI_BIAO")), (QSet<int>{3, 4}));
    // A table without a time column has no row in any range.
    QCOMPARE(ids(QStringLiteral("JI_SHI_BIAO")), (QSet<int>{1, 2, 3, 4}));
    QCOMPARE(generator(QStringLiteral("S_JI_SHI_BIAO_ID")), 4);
    // Tables after the broken ones were processed too.
    QCOMPARE(ids(QStringLiteral("LI_PIN_KA_BIAO")), (QSet<int>{3, 4}));
}

void TestInitialize::failingStatementChangesNothing()
{
    Connection& c = Shared_Connection();
    fillDated(QStringLiteral("SHANG_PIN_BIAO"));
    fillDated(QStringLiteral("GONG_YING_SHANG_BIAO"));
    // The exception has to exist before the trigger that names it. The trigger then makes any
    // delete from this table fail with the text "kept", which the error dialog must pass on.
    Sql_Exec(c, QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    Sql_Exec(c, QStringLiteral("CREATE TRIGGER T_KEEP FOR GONG_YING_SHANG_BIAO BEFORE DELETE AS BEGIN "
                               "EXCEPTION E_KEEP; END"));
    auto w = openWindow();
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_SHANG_PIN_BIAO")));
    Window_Click(w->findChild<QCheckBox*>(QStringLiteral("CheckBox_GONG_YING_SHANG_BIAO")));
    confirmAll();
    Window_Click(w->BitBtn_OK);
    // Exactly one message, so the error is not followed by the completion text.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->messages().first().contains(QStringLiteral("kept")));
    QVERIFY(w->isVisible());
    // The items cleared before the failure are back, their generator untouched.
    QCOMPARE(ids(QStringLiteral("SHANG_PIN_BIAO")).size(), 4);
    QCOMPARE(generator(QStringLiteral("S_SHANG_PIN_BIAO_ID")), 4);
    QCOMPARE(ids(QStringLiteral("GONG_YING_SHANG_BIAO")).size(), 4);
    // The shared connection must not be left inside the failed transaction, or later statements
    // would run in it.
    QVERIFY(!c.inTransaction());
}

// QTEST_MAIN creates the application object before the tests run; widgets cannot be constructed
// without it.
QTEST_MAIN(TestInitialize)
#include "test_initialize.moc"
